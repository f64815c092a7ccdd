#ifndef DRAV_METAENGINE_H
#define DRAV_METAENGINE_H

#include "engines/advancedDetector.h"

#include "drav/detection.h"

namespace Drav {

// What the host asks of the engine outside a running game: name, game files, key map and the
// extra option, and the engine object for a detected game.
class DravMetaEngine : public AdvancedMetaEngine<DRAVGameDescription> {
public:
	~DravMetaEngine() override {}
	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	SaveStateList listSaves(const char *target) const override;
	int getMaximumSaveSlot() const override;
	bool removeSaveState(const char *target, int slot) const override;
	Common::String getSavegameFile(int slot, const char *target = nullptr) const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const DRAVGameDescription *desc) const override;
};

// Game files are "<target>-<description>.<slot>"; slot -99 gives the listing pattern. A slot
// with no file is looked for as "<target>-game.<slot>".
Common::String dravSavegameFile(int slot, const char *target);
bool dravRemoveSaveState(const char *target, int slot);
// The file of another name in the slot a game file's name ends in, which a save under that name
// takes the place of; empty when there is none (or the name is not one of a slot).
Common::String dravSaveReplaced(const char *target, const Common::String &name);

} // End of namespace Drav

#endif
