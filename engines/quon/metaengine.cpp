/*
 * Connects the host's launcher to the engine: it offers the two per-game options, names the debug
 * channels and builds the engine object that matches the detected game id. The option keys in the
 * table are the ones QuonEngine::run() reads back.
 */
#include "quon/metaengine.h"

#include "quon/detection.h"
#include "quon/festrel/festrel.h"
#include "quon/stubs.h"

namespace Quon {

namespace {

// The last string of each entry is the configuration key; changing it here alone would cut the
// option off from run().
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_EXTENDED_VIEWPORT,
	  { "Extended game resolution",
	    "This option allows the game to play at a slightly extended resolution. This is what the Mac and CDi "
	    "versions are supposed to play like.",
	    "extended_viewport", false, 0, 0 } },
	{ GAMEOPTION_TV_STANDARD_PAL,
	  { "PAL mode",
	    "This option makes the game run at 50 Hz, like on a PAL CD-i player. Otherwise it runs at 60 Hz, like on "
	    "an NTSC player.",
	    "tv_standard_pal", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

const char *QuonMetaEngine::getName() const {
	return "quon";
}

const Common::DebugChannelDef *QuonMetaEngine::getDebugChannels() const {
	return quonDebugChannels();
}

// No optional launcher feature is claimed, whichever is asked about.
bool QuonMetaEngine::hasFeature(MetaEngineFeature feature) const {
	(void)feature;
	return false;
}

const ADExtraGuiOptionsMap *QuonMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

// An id outside these three returns an error and leaves *engine unset.
Common::Error QuonMetaEngine::createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const {
	Common::String id = description->gameId;
	if (id == "festrel")
		*engine = new Festrel::FestrelEngine(system, description);
	else if (id == "dorvel")
		*engine = new Dorvel::DorvelEngine(system, description);
	else if (id == "sabrik")
		*engine = new Sabrik::SabrikEngine(system, description);
	else
		return Common::kUnsupportedGameidError;
	return Common::kNoError;
}

} // End of namespace Quon
