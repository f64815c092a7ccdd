#ifndef QUON_DETECTION_H
#define QUON_DETECTION_H

// Detection of the deliverable's games and editions.

#include "engines/advancedDetector.h"

namespace Quon {

// GUI option flags of the two extra options.
#define GAMEOPTION_EXTENDED_VIEWPORT "\xdf\x80"
#define GAMEOPTION_TV_STANDARD_PAL "\xdf\x81"

// Bit of the description flags that marks a demo.
const uint32 kDemoFlag = 0x40000000;

class QuonMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	QuonMetaEngineDetection();
	const char *getName() const override { return "quon"; }
	const char *getEngineName() const override { return "Quon"; }
	const char *getOriginalCopyright() const override { return "Quon (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *quonDebugChannels();

// Rows of the detection table, for tests and tools that start the engine directly.
enum QuonEdition {
	kEditionFestrelPC = 0,
	kEditionFestrelCDi = 1,
	kEditionDorvelPC = 2,
	kEditionSabrikPC = 3,
	kEditionCount = 4
};
const ADGameDescription *quonGameDescription(QuonEdition edition);

} // End of namespace Quon

#endif
