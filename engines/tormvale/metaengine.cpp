/*
 * Connects the engine to the launcher and the save dialogs: it names the engine, creates it,
 * states which features it has and offers its extra game options.
 */
#include "tormvale/metaengine.h"

#include "tormvale/detection.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// Each entry ties a checkbox to a configuration key, off by default. "original_menus" is the key
// doOptionsMenuAction reads, so the spelling must match.
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_ORIGINAL_MENUS,
	  { "Use original menus",
	    "Use the original save/load, sound volume and text and music screens instead of the Tavrino ones",
	    "original_menus", false, 0, 0 } },
	{ GAMEOPTION_MIDI_MUSIC,
	  { "Use MIDI music", "Play the MIDI soundtrack through the selected music device instead of the digital one",
	    "midi_music", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

const char *TormvaleMetaEngine::getName() const {
	return "tormvale";
}

bool TormvaleMetaEngine::getSavegameThumbnail(Graphics::Surface &thumb) {
	// The running game makes its own: the game screen kept behind the menu when the menu is open.
	if (TormvaleEngine *engine = dynamic_cast<TormvaleEngine *>(g_engine)) {
		engine->getSavegameThumbnail(thumb);
		return true;
	}
	return AdvancedMetaEngine<ADGameDescription>::getSavegameThumbnail(thumb);
}

int TormvaleMetaEngine::getMaximumSaveSlot() const {
	return 999;
}

// A range test that depends on the order of MetaEngineFeature: every value between the two ends
// counts as supported.
bool TormvaleMetaEngine::hasFeature(MetaEngineFeature f) const {
	return (int)f >= kSupportsListSaves && (int)f <= kSavesUseExtendedFormat;
}

const ADExtraGuiOptionsMap *TormvaleMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

// The new engine passes to the caller through the pointer.
Common::Error TormvaleMetaEngine::createInstance(OSystem *system, Engine **engine,
                                                 const ADGameDescription *desc) const {
	*engine = new TormvaleEngine(system, desc);
	return Common::kNoError;
}

} // End of namespace Tormvale
