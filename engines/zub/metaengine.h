/*
 * Declares the class through which the host starts the engine, with ZubGameDescription as the
 * template argument so that createInstance receives the engine's own record, title and features
 * included.
 */
#ifndef ZUB_METAENGINE_H
#define ZUB_METAENGINE_H

#include "engines/advancedDetector.h"

#include "zub/detection.h"

namespace Zub {

class ZubMetaEngine : public AdvancedMetaEngine<ZubGameDescription> {
public:
	~ZubMetaEngine() override {}
	const char *getName() const override;
	const Common::DebugChannelDef *getDebugChannels() const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ZubGameDescription *description) const override;
};

} // End of namespace Zub

#endif
