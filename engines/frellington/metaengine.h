#ifndef FRELLINGTON_METAENGINE_H
#define FRELLINGTON_METAENGINE_H

// What the launcher asks of the game: the engine for a detected edition, the saved games
// "qj00.sav" to "qj99.sav" with their descriptions, and the option of the game's own save and
// load screens.

#include "engines/advancedDetector.h"

namespace Frellington {

class FrellingtonMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	~FrellingtonMetaEngine() override {}
	const char *getName() const override;
	SaveStateList listSaves(const char *target) const override;
	int getMaximumSaveSlot() const override;
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *syst, Engine **engine, const ADGameDescription *desc) const override;
};

// "qj%02d.sav".
Common::String savegameFileName(int slot);

} // End of namespace Frellington

#endif
