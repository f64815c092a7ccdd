/*
 * Declares the object through which the host asks for the engine's name, options and debug
 * channels and has the engine for a detected game created.
 */
#ifndef QUON_METAENGINE_H
#define QUON_METAENGINE_H

#include "engines/advancedDetector.h"

namespace Quon {

class QuonMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	bool hasFeature(MetaEngineFeature feature) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const override;
};

} // End of namespace Quon

#endif
