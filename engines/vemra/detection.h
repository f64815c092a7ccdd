#ifndef VEMRA_DETECTION_H
#define VEMRA_DETECTION_H

// The game description: the host's record, the run file as its first file entry, and the
// engine version of the game's runtime.

#include "engines/advancedDetector.h"

namespace Vemra {

struct VemraGameDescription {
	ADGameDescription desc;
	uint32 engineVersion;
};

class VemraMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	VemraMetaEngineDetection();
	const char *getName() const override { return "vemra"; }
	const char *getEngineName() const override { return "Vemra"; }
	const char *getOriginalCopyright() const override { return "Vemra (C) its original authors"; }
};

// The first row of the detection table, for tests and tools that start the engine directly.
const VemraGameDescription *vemraGameDescription();

} // End of namespace Vemra

#endif
