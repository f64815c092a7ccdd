/*
 * Declares the engine's entry point for the detection framework, overriding what the advanced
 * detector leaves to each engine: its name, features, save slots, thumbnails, extra options and
 * the creation of the engine itself.
 */
#ifndef TORMVALE_METAENGINE_H
#define TORMVALE_METAENGINE_H

#include "engines/advancedDetector.h"

namespace Tormvale {

class TormvaleMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	~TormvaleMetaEngine() override {}
	const char *getName() const override;
	bool getSavegameThumbnail(Graphics::Surface &thumb) override;
	int getMaximumSaveSlot() const override;
	bool hasFeature(MetaEngineFeature f) const override;
	const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const override;
	Common::Error createInstance(OSystem *system, Engine **engine, const ADGameDescription *desc) const override;
};

} // End of namespace Tormvale

#endif
