#ifndef NIBRA_DETECTION_H
#define NIBRA_DETECTION_H

// The game description: the host's record followed by the version of the title's runtime
// (1, 2 or 3; 3 is the newest).

#include "engines/advancedDetector.h"

namespace Nibra {

struct NibraGameDescription {
	ADGameDescription desc;
	byte engineVersion;
};

class NibraMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	NibraMetaEngineDetection();
	const char *getName() const override { return "nibra"; }
	const char *getEngineName() const override { return "Nibra"; }
	const char *getOriginalCopyright() const override { return "Nibra (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

enum {
	kDebugImGui = 100008 // the tool windows of the actor viewer
};

const Common::DebugChannelDef *nibraDebugChannels();

// The row of the detection table for a game id (null when there is none), for tests and tools
// that start the engine directly.
const NibraGameDescription *nibraGameDescription(const char *gameId);

} // End of namespace Nibra

#endif
