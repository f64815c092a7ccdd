#ifndef TESTRECT_METAENGINE_H
#define TESTRECT_METAENGINE_H

#include "engines/advancedDetector.h"

namespace TestRect {

// The game is found by its one data file "testrect.dat" (any size, any content).
class TestRectMetaEngineDetection : public AdvancedMetaEngineDetection {
public:
	TestRectMetaEngineDetection();
	const char *getName() const override { return "testrect"; }
	const char *getEngineName() const override { return "Test Rectangle"; }
	const char *getOriginalCopyright() const override { return "Test Rectangle (C) the host's developers"; }
};

class TestRectMetaEngine : public AdvancedMetaEngine<ADGameDescription> {
public:
	const char *getName() const override { return "testrect"; }
	const char *getEngineName() const override { return "Test Rectangle"; }
	const Common::DebugChannelDef *getDebugChannels() const override;
	bool hasFeature(MetaEngineFeature f) const override;
	Common::Error createInstance(OSystem *syst, Engine **engine, const ADGameDescription *desc) const override;
};

// The detection table's one row.
const ADGameDescription *testRectDescription();

} // End of namespace TestRect

#endif
