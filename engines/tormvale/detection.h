#ifndef TORMVALE_DETECTION_H
#define TORMVALE_DETECTION_H

// Detection of the game by its archives.

#include "engines/advancedDetector.h"

namespace Tormvale {

// GUI option flags of the extra options "original_menus" and "midi_music".
#define GAMEOPTION_ORIGINAL_MENUS GUIO_GAMEOPTIONS1
#define GAMEOPTION_MIDI_MUSIC GUIO_GAMEOPTIONS2

class TormvaleMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	TormvaleMetaEngineDetection();
	const char *getName() const override { return "tormvale"; }
	const char *getEngineName() const override { return "Tormvale"; }
	const char *getOriginalCopyright() const override { return "Tormvale (C) its original authors"; }
};

// Rows of the detection table, for tests and tools that start the engine directly.
enum TormvaleEdition {
	kEditionEnglish = 0,
	kEditionGerman = 1,
	kEditionCount = 2
};
const ADGameDescription *tormvaleGameDescription(TormvaleEdition edition);

} // End of namespace Tormvale

#endif
