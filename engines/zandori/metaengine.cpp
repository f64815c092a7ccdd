/*
 * Connects the engine to the launcher: it reports the engine's features and extra options, creates
 * the engine object and supplies the picture stored with a save. Most answers are fixed, but the
 * picture comes from the running engine through g_engine, so there is none before an engine exists
 * or before it has taken one.
 */
#include "zandori/metaengine.h"

#include "zandori/zandori.h"

namespace Zandori {

namespace {

// All four options default to off. The terminator has to stay last, since the table is handed over
// as a bare pointer without a length.
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_ORIGINAL_SAVELOAD,
	  { "Use original save/load screens", "Use the original save/load screens instead of the Tavrino ones",
	    "original_menus", false, 0, 0 } },
	{ GAMEOPTION_ALTERNATE_TIMING,
	  { "Alternate timing",
	    "Use Tavrino's alternate animation timing instead of the original game's slower walking and talking speed",
	    "alternate_timing", false, 0, 0 } },
	{ GAMEOPTION_PLAY_INTRO,
	  { "Play intro", "Play the game's intro sequence. Plays automatically the first time the game is launched.",
	    "play_intro", false, 0, 0 } },
	{ GAMEOPTION_DISABLE_SCREENSAVER,
	  { "Disable screensaver", "Disable original screensaver slider mini-game every 60 seconds.",
	    "disable_screensaver", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

const char *ZandoriMetaEngine::getName() const {
	return "zandori";
}

// The picture of the game screen taken when the menu opened, not the menu itself.
bool ZandoriMetaEngine::getSavegameThumbnail(Graphics::Surface &thumb) {
	if (!g_engine || !g_engine->_thumbnail.getPixels())
		return false;
	// The caller gets its own copy of the pixels, so the engine's picture may change afterwards.
	thumb.copyFrom(g_engine->_thumbnail);
	return true;
}

bool ZandoriMetaEngine::hasFeature(MetaEngineFeature f) const {
	return checkExtendedSaves(f) || f == kSupportsLoadingDuringStartup;
}

const ADExtraGuiOptionsMap *ZandoriMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

Common::Error ZandoriMetaEngine::createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const {
	*engine = new ZandoriEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Zandori
