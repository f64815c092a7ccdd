#ifndef QUORVAINE_METAENGINE_H
#define QUORVAINE_METAENGINE_H

#include "engines/advancedDetector.h"

namespace Quorvaine {

// One row of the gameplay key map: action id, label, the engine action number it raises, and
// up to two default inputs.
struct GameplayActionInfo {
	const char *id;
	const char *label;
	uint32 event;
	const char *firstInput;
	const char *secondInput;
};

const uint kGameplayActionCount = 15;
extern const GameplayActionInfo kGameplayActions[kGameplayActionCount];
extern const char *const kGameplayKeymapId; // "quorvaine-gameplay"

// What the host asks of the engine before a game runs; creates the engine object.
class QuorvaineMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	~QuorvaineMetaEngine() override {}
	const char *getName() const override;
	const char *getEngineName() const override { return "Quorvaine"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
	int getAutosaveSlot() const override;
	int getMaximumSaveSlot() const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	bool hasFeature(MetaEngineFeature feature) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const override;
};

} // End of namespace Quorvaine

#endif
