#ifndef DRAV_DETECTION_H
#define DRAV_DETECTION_H

// Detection of the game by its Macintosh program file.

#include "engines/advancedDetector.h"

namespace Drav {

// GUI option flag of the extra option "original_menus".
#define GAMEOPTION_ORIGINAL_SAVELOAD GUIO_GAMEOPTIONS1

// The host's detection record; its extra string is the edition string.
struct DRAVGameDescription {
	ADGameDescription desc;
};

enum DravDebugChannel {
	kDebugGraphics = 1,
	kDebugTables = 2
};

class DravMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	DravMetaEngineDetection();
	const char *getName() const override { return "drav"; }
	const char *getEngineName() const override { return "Drav"; }
	const char *getOriginalCopyright() const override { return "Drav (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *dravDebugChannels();

// Rows of the detection table, for tests and tools that start the engine directly.
enum DravEdition {
	kEditionFull = 0,
	kEditionDemo = 1,
	kEditionCount = 2
};
const DRAVGameDescription *dravGameDescription(DravEdition edition);

} // End of namespace Drav

#endif
