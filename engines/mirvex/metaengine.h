/*
 * Declares the row type of the key table and the metaengine class whose overrides the launcher
 * calls for keymaps, features and engine creation.
 */
#ifndef MIRVEX_METAENGINE_H
#define MIRVEX_METAENGINE_H

#include "engines/advancedDetector.h"

#include "mirvex/detection.h"

namespace Mirvex {

// One row of the key map "mirvex-keys".
struct MirvexKeyActionInfo {
	const char *id;
	const char *label;
	int code;
	const char *input;
};

// Sizes the table and bounds the loop in initKeymaps; with fewer rows than this, zeroed rows would
// be turned into actions.
const uint kMirvexKeyActionCount = 6;
extern const MirvexKeyActionInfo kMirvexKeyActions[kMirvexKeyActionCount];

class MirvexMetaEngine : public AdvancedMetaEngine<MirvexGameDescription> {
public:
	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	bool hasFeature(MetaEngineFeature feature) const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const MirvexGameDescription *description) const override;
};

} // End of namespace Mirvex

#endif
