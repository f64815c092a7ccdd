#ifndef VOSK_METAENGINE_H
#define VOSK_METAENGINE_H

#include "engines/advancedDetector.h"

#include "vosk/detection.h"

namespace Vosk {

// The custom engine actions that the key map "vosk-keys" delivers.
enum VoskAction {
	kVoskActionNone = 0,
	kVoskActionEscape = 1,
	kVoskActionConfirm = 2,
	kVoskActionOptions = 3,
	kVoskActionPause = 4,
	kVoskActionFastMode = 5,
	kVoskActionKeyRightClick = 6,
	kVoskActionUp = 7,
	kVoskActionDown = 8,
	kVoskActionLeft = 9,
	kVoskActionRight = 10,
	kVoskActionUpLeft = 11,
	kVoskActionUpRight = 12,
	kVoskActionDownLeft = 13,
	kVoskActionDownRight = 14,
	kVoskActionConfirmQuit = 15,
	kVoskActionCancelQuit = 16
};

// One row of "vosk-keys": the action id, its label, its code, up to three default inputs (the
// confirm-quit row's first input is chosen by the target's language) and whether it repeats.
struct VoskKeyActionInfo {
	const char *id;
	const char *label;
	VoskAction code;
	const char *inputs[3];
	bool repeats;
};

const uint kVoskKeyActionCount = 16;
extern const VoskKeyActionInfo kVoskKeyActions[kVoskKeyActionCount];

// The key of the confirm-quit action for a target: "s" when its language is Spanish, else "y".
const char *confirmQuitKey(const char *target);

class VoskMetaEngine : public AdvancedMetaEngine<VoskGameDescription> {
public:
	~VoskMetaEngine() override {}
	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	bool getSavegameThumbnail(Graphics::Surface &thumb) override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	bool hasFeature(MetaEngineFeature feature) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const VoskGameDescription *description) const override;
};

} // End of namespace Vosk

#endif
