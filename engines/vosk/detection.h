#ifndef VOSK_DETECTION_H
#define VOSK_DETECTION_H

// Detection of the game's editions by the table file and the edition's main data file.

#include "engines/advancedDetector.h"

namespace Vosk {

// GUI option flag of the extra option "original_menus".
#define GAMEOPTION_ORIGINAL_MENUS "\xdf\x80"

// Bits of VoskGameDescription::features.
enum VoskGameFeature {
	kFeatureEndSequence = 1, // the end sequence runs after the main loop; demo limits
	kFeatureAdLib = 2,       // CMF music on the FM driver; without it the edition is a CD edition
	kFeatureSpeech = 4       // the edition has speech
};

// The host's detection record followed by the engine's own fields.
struct VoskGameDescription {
	ADGameDescription desc;
	int32 version;             // edition 1 to 5; 3 is the floppy edition
	uint32 features;           // VoskGameFeature bits
	const char *dataFileName;  // the main data file with the resources
	const char *soundFileName; // the file with the sound effects and speech samples
};

class VoskMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	VoskMetaEngineDetection();
	const char *getName() const override { return "vosk"; }
	const char *getEngineName() const override { return "Vosk"; }
	const char *getOriginalCopyright() const override { return "Vosk (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *voskDebugChannels();

// Rows of the detection table, for tests and tools that start the engine directly.
enum VoskEdition {
	kEditionCD = 0,       // version 4, speech, CD audio
	kEditionCDEnd = 1,    // version 5, speech, end sequence
	kEditionFloppy = 2,   // version 3, AdLib music
	kEditionCount = 3
};
const VoskGameDescription *voskGameDescription(VoskEdition edition);

} // End of namespace Vosk

#endif
