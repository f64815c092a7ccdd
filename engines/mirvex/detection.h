#ifndef MIRVEX_DETECTION_H
#define MIRVEX_DETECTION_H

// Detection of the DOS and Macintosh editions by their text pages and level file.

#include "engines/advancedDetector.h"

namespace Mirvex {

struct MirvexGameDescription {
	ADGameDescription desc;
};

class MirvexMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	MirvexMetaEngineDetection();
	const char *getName() const override { return "mirvex"; }
	const char *getEngineName() const override { return "Mirvex"; }
	const char *getOriginalCopyright() const override { return "Mirvex (C) its original authors"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
};

const Common::DebugChannelDef *mirvexDebugChannels();

enum MirvexEdition {
	kEditionDOS = 0,
	kEditionMac = 1,
	kEditionCount = 2
};
const MirvexGameDescription *mirvexGameDescription(MirvexEdition edition);

enum MirvexDebugChannel {
	kDebugMirvex = 1
};

} // End of namespace Mirvex

#endif
