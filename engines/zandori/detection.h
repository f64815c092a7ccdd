#ifndef ZANDORI_DETECTION_H
#define ZANDORI_DETECTION_H

// The game table: the program file and the main room file identify the game.

#include "engines/advancedDetector.h"

#define GAMEOPTION_ORIGINAL_SAVELOAD GUIO_GAMEOPTIONS1
#define GAMEOPTION_ALTERNATE_TIMING GUIO_GAMEOPTIONS2
#define GAMEOPTION_PLAY_INTRO GUIO_GAMEOPTIONS3
#define GAMEOPTION_DISABLE_SCREENSAVER GUIO_GAMEOPTIONS4

namespace Zandori {

class ZandoriMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	ZandoriMetaEngineDetection();
	const char *getName() const override { return "zandori"; }
	const char *getEngineName() const override { return "Zandori"; }
	const char *getOriginalCopyright() const override { return "Zandori (C) its original authors"; }
};

// The first row of the game table, for tests and tools that start the engine directly.
const ADGameDescription *zandoriGameDescription();

} // End of namespace Zandori

#endif
