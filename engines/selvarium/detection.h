#ifndef SELVARIUM_DETECTION_H
#define SELVARIUM_DETECTION_H

#include "engines/advancedDetector.h"

namespace Selvarium {

// GUI option flag of the "original_menus" extra option.
#define GAMEOPTION_ORIGINAL_SAVELOAD "\xdf\x80"

// Recognises the panorama games by their first script or level file.
class SelvariumMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	SelvariumMetaEngineDetection();
	const char *getName() const override { return "selvarium"; }
	const char *getEngineName() const override { return "Selvarium"; }
	const char *getOriginalCopyright() const override { return "Selvarium (C) its original authors"; }
};

// The detection rows (ended by a row with a null game id); tests start the engine from them.
const ADGameDescription *selvariumGameDescriptions();
// The first row of the given game id, or null.
const ADGameDescription *findSelvariumGame(const char *gameId);

} // End of namespace Selvarium

#endif
