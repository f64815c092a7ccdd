#ifndef LOMVAR_DETECTION_H
#define LOMVAR_DETECTION_H

// The game description: the host's record and a mark for editions the engine refuses to run.

#include "engines/advancedDetector.h"

namespace Lomvar {

struct LomvarGameDescription {
	ADGameDescription desc;
	// Nonzero: a detected edition that the engine does not run.
	uint32 unsupported;
};

class LomvarMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	LomvarMetaEngineDetection();
	const char *getName() const override { return "lomvar"; }
	const char *getEngineName() const override { return "Lomvar"; }
	const char *getOriginalCopyright() const override { return "Lomvar (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

// The game's debug channel: disc changes and data access.
enum { kDebugMedia = 1 };

const Common::DebugChannelDef *lomvarDebugChannels();

// Rows of the detection table, for tests and tools that start the engine directly: 0 the
// Japanese edition, 1 the Korean edition.
const LomvarGameDescription *lomvarGameDescription(uint index);

} // End of namespace Lomvar

#endif
