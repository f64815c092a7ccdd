#ifndef SELVARIUM_METAENGINE_H
#define SELVARIUM_METAENGINE_H

#include "engines/advancedDetector.h"

namespace Selvarium {

// What the host asks of the engine outside a running game: name, extra option, key map,
// saved-game listing, and the engine object for a detected game.
class SelvariumMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	~SelvariumMetaEngine() override {}
	const char *getName() const override;
	SaveStateList listSaves(const char *target) const override;
	int getMaximumSaveSlot() const override;
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ADGameDescription *desc) const override;

private:
	// Fills desc from the record of a save file; false when the file holds no readable record.
	static bool describeSave(Common::SaveFileManager &saves, const Common::String &name, SaveStateDescriptor &desc);
};

} // End of namespace Selvarium

#endif
