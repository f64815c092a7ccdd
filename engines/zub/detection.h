#ifndef ZUB_DETECTION_H
#define ZUB_DETECTION_H

// Detection of the game's editions by their edition file.

#include "engines/advancedDetector.h"

namespace Zub {

// GUI option flag of the extra option "restored_content".
#define GAMEOPTION_RESTORED_CONTENT GUIO_GAMEOPTIONS1

// The two titles of the game.
enum ZubTitle {
	kTitleFirst = 1,
	kTitleSecond = 2
};

// Bits of ZubGameDescription::features.
enum ZubFeature {
	kFeatureFloppy = 1, // the first title's floppy edition
	kFeatureDemo = 2    // a demonstration edition
};

// The host's detection record followed by the engine's own fields.
struct ZubGameDescription {
	ADGameDescription desc;
	int title;       // ZubTitle
	uint32 features; // ZubFeature bits
};

enum ZubDebugChannel {
	kDebugZub = 1,
	kDebugScreens = 2
};

class ZubMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	ZubMetaEngineDetection();
	const char *getName() const override { return "zub"; }
	const char *getEngineName() const override { return "Zub"; }
	const char *getOriginalCopyright() const override { return "Zub (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *zubDebugChannels();

// Rows of the detection table, for tests and tools that start the engine directly.
enum ZubEdition {
	kEditionFirstDosCD = 0,
	kEditionFirstMacCD = 1,
	kEditionFirstFloppy = 2,
	kEditionSecondDos = 3,
	kEditionSecondMac = 4,
	kEditionFirstDosCDSpanish = 5,
	kEditionCount = 6
};
const ZubGameDescription *zubGameDescription(ZubEdition edition);
// The edition file that tells the edition apart.
const char *zubEditionFile(ZubEdition edition);

} // End of namespace Zub

#endif
