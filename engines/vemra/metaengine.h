#ifndef VEMRA_METAENGINE_H
#define VEMRA_METAENGINE_H

#include "engines/advancedDetector.h"

#include "vemra/detection.h"

namespace Vemra {

// No extra options, no key map, no host saves: the game keeps its own state and save files.
class VemraMetaEngine : public AdvancedMetaEngine<VemraGameDescription> {
public:
	~VemraMetaEngine() override {}
	const char *getName() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const VemraGameDescription *description) const override;
};

} // End of namespace Vemra

#endif
