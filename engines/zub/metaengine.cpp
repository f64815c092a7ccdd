/*
 * Connects the host to the engine: it names the plugin, offers the restored content option and
 * creates a ZUBEngine for the detected edition.
 */
#include "zub/metaengine.h"

#include "zub/zub.h"

namespace Zub {

namespace {

const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_RESTORED_CONTENT,
	  { "Restored content", "Show the restored scrapbook panels and voices after a case is solved", "restored_content",
	    false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

// The same name as in ZubMetaEngineDetection; the host pairs the two by it.
const char *ZubMetaEngine::getName() const {
	return "zub";
}

const Common::DebugChannelDef *ZubMetaEngine::getDebugChannels() const {
	return zubDebugChannels();
}

const ADExtraGuiOptionsMap *ZubMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

Common::Error ZubMetaEngine::createInstance(OSystem *system, Engine **engine, const ZubGameDescription *description) const {
	*engine = new ZUBEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Zub
