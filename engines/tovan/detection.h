#ifndef TOVAN_DETECTION_H
#define TOVAN_DETECTION_H

// Detection of the game's editions: the PC editions by their resource file, the planar-disk
// edition by its volume directory.

#include "engines/advancedDetector.h"

namespace Tovan {

class TovanMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	TovanMetaEngineDetection();
	const char *getName() const override { return "tovan"; }
	const char *getEngineName() const override { return "Tovan"; }
	const char *getOriginalCopyright() const override { return "Tovan (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *tovanDebugChannels();

// Rows of the detection table, for tests and tools that start the engine directly.
enum TovanEdition {
	kEditionFull = 0,
	kEditionDemo = 1,
	kEditionAmiga = 2
};
const ADGameDescription *tovanGameDescription(TovanEdition edition = kEditionFull);

} // End of namespace Tovan

#endif
