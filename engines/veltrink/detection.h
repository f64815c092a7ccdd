#ifndef VELTRINK_DETECTION_H
#define VELTRINK_DETECTION_H

// The game description: the host's record followed by the engine's own 16-byte record.

#include "common/language.h"
#include "common/platform.h"
#include "engines/advancedDetector.h"

namespace Veltrink {

// What the engine takes from the detection entry and the configuration.
struct GameDescription {
	uint32 gameFlags;        // a non-zero leading byte marks the entry as not supported
	uint32 soundDeviceFlags; // handed to the sound engine
	int8 language;           // Common::Language
	int8 platform;           // Common::Platform
	uint8 unused;
	uint8 version;           // non-zero: the edition whose data counts 50 frames a second
	int8 translationLanguage; // fan-translation language, -1 for none
	uint8 reserved[3];
};

struct VeltrinkGameDescription {
	ADGameDescription desc;
	GameDescription game;
};

class VeltrinkMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	VeltrinkMetaEngineDetection();
	const char *getName() const override { return "veltrink"; }
	const char *getEngineName() const override { return "Veltrink"; }
	const char *getOriginalCopyright() const override { return "Veltrink (C) its original authors"; }
};

// The first row of the detection table, for tests and tools that start the engine directly.
const VeltrinkGameDescription *veltrinkGameDescription();

} // End of namespace Veltrink

#endif
