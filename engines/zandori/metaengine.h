/*
 * Declares what the launcher can ask of this engine: its name, features and options, a new engine
 * object, and a savegame picture, which needs an engine that is already running.
 */
#ifndef ZANDORI_METAENGINE_H
#define ZANDORI_METAENGINE_H

#include "engines/advancedDetector.h"

#include "zandori/detection.h"

namespace Zandori {

class ZandoriMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	~ZandoriMetaEngine() override {}
	const char *getName() const override;
	bool getSavegameThumbnail(Graphics::Surface &thumb) override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const override;
};

} // End of namespace Zandori

#endif
