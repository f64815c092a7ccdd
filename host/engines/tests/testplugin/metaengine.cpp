#include "metaengine.h"

#include "testrect.h"

namespace TestRect {

namespace {

const PlainGameDescriptor kGames[] = {
	{ "testrect", "Test Rectangle" },
	{ nullptr, nullptr }
};

const ADGameDescription kDescriptions[] = {
	{ "testrect", "", AD_ENTRY1("testrect.dat", nullptr), Common::UNK_LANG, Common::kPlatformUnknown, ADGF_NO_FLAGS, GUIO_NONE },
	// A second edition of the same title, found beside the first in one folder.
	{ "testrect", "", AD_ENTRY1("testrect.amg", nullptr), Common::EN_ANY, Common::kPlatformAmiga, ADGF_NO_FLAGS, GUIO_NONE },
	// An edition known by the size of its file.
	{ "testrect", "Boxed", AD_ENTRY1s("testrect.box", nullptr, 4), Common::EN_ANY, Common::kPlatformDOS, ADGF_NO_FLAGS, GUIO_NONE },
	AD_TABLE_END_MARKER
};

const Common::DebugChannelDef kChannels[] = {
	{ 1, "drawing", "Rectangle drawing" },
	{ 2, "input", "Mouse input" },
	DEBUG_CHANNEL_END
};

} // End of anonymous namespace

const ADGameDescription *testRectDescription() {
	return &kDescriptions[0];
}

TestRectMetaEngineDetection::TestRectMetaEngineDetection()
	: AdvancedMetaEngineDetection(kDescriptions, sizeof(ADGameDescription), kGames) {
}

const Common::DebugChannelDef *TestRectMetaEngine::getDebugChannels() const {
	return kChannels;
}

bool TestRectMetaEngine::hasFeature(MetaEngineFeature f) const {
	return f == kSupportsLoadingDuringStartup || checkExtendedSaves(f);
}

Common::Error TestRectMetaEngine::createInstance(OSystem *syst, Engine **engine, const ADGameDescription *desc) const {
	*engine = new TestRectEngine(syst, desc);
	return Common::kNoError;
}

} // End of namespace TestRect
