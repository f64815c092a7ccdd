#ifndef TOVAN_METAENGINE_H
#define TOVAN_METAENGINE_H

// What the host asks about the game before and around a run: the engine id, features, saved
// games (including the game's own save files), the key map, the default settings; and it
// creates the engine object.

#include "engines/advancedDetector.h"

namespace Tovan {

// One action of the "tovan" key map: id, label, event number and up to two default inputs.
struct TovanActionInfo {
	const char *id;
	const char *label;
	uint32 event;
	const char *firstInput;
	const char *secondInput;
};

static const uint kTovanActionCount = 8;
extern const TovanActionInfo kTovanActions[kTovanActionCount];

// The id of the extra action that toggles the host's hotspot display; the host has no standard
// action for it, so the key map carries its own (event number kHotspotActionEvent).
extern const char *const kHotspotActionId;
static const uint32 kHotspotActionEvent = 100;

class TovanMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	TovanMetaEngine() {}
	~TovanMetaEngine() override {}

	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	SaveStateList listSaves(const char *target) const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	void registerDefaultSettings(const Common::String &target) const override;
	// The game's settings page (TovanOptionsWidget); the host owns it.
	GUI::OptionsContainerWidget *buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                      const Common::String &domain) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const override;
};

} // End of namespace Tovan

#endif
