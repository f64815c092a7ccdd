/*
 * Answers the host's questions about the engine and creates the engine object for a detected game.
 * The saved-game methods work on files alone, without a running engine: both the listing and the
 * query for one slot get text and thumbnail through describeSave. The key map turns host inputs
 * into the mouse, key and quit events that the game receives.
 */
#include "selvarium/metaengine.h"

#include <stdlib.h>

#include "common/action.h"
#include "common/algorithm.h"
#include "common/keymap.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/translation.h"

#include "selvarium/detection.h"
#include "selvarium/savegame.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// The option is tied to the GUI flag that each detection row carries, so it is offered for every
// game in the table. It is off by default.
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_ORIGINAL_SAVELOAD,
	  { "Use original save/load screens", "Use the original save/load screens instead of the Tavrino ones",
	    "original_menus", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

// The action sends the fixed key event whatever input the player later maps to it, so game code
// needs to know only that key.
Common::Action *keyAction(const char *id, const char *label, Common::KeyCode key, const char *input) {
	Common::Action *action = new Common::Action(id, _(label));
	action->addDefaultInputMapping(input);
	action->setKeyEvent(Common::KeyState(key));
	return action;
}

} // End of anonymous namespace

const char *SelvariumMetaEngine::getName() const {
	return "selvarium";
}

// Slot numbers run from 0 to 10 inclusive, which makes eleven slots; listSaves drops files with
// higher numbers.
int SelvariumMetaEngine::getMaximumSaveSlot() const {
	return 10;
}

bool SelvariumMetaEngine::hasFeature(MetaEngineFeature f) const {
	return f == kSupportsListSaves || f == kSupportsLoadingDuringStartup || f == kSavesSupportMetaInfo ||
	       f == kSavesSupportThumbnail || f == kSimpleSavesNames;
}

const ADExtraGuiOptionsMap *SelvariumMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

// The new engine is handed over through the pointer, and the caller owns it.
Common::Error SelvariumMetaEngine::createInstance(OSystem *system, Engine **engine, const ADGameDescription *desc) const {
	*engine = new SelvariumEngine(system, desc);
	return Common::kNoError;
}

Common::KeymapArray SelvariumMetaEngine::initKeymaps(const char *target) const {
	(void)target;
	Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "selvarium", _("Default keymap for Selvarium"));

	Common::Action *action = new Common::Action(Common::kStandardActionLeftClick, _("Action"));
	action->addDefaultInputMapping("MOUSE_LEFT");
	action->addDefaultInputMapping("JOY_A");
	action->addDefaultInputMapping("RETURN");
	action->setLeftClickEvent();
	keymap->addAction(action);

	action = new Common::Action(Common::kStandardActionRightClick, _("Inventory"));
	action->addDefaultInputMapping("MOUSE_RIGHT");
	action->addDefaultInputMapping("TAB");
	action->addDefaultInputMapping("JOY_B");
	action->setRightClickEvent();
	keymap->addAction(action);

	action = new Common::Action("QUIT", _("Quit game"));
	action->addDefaultInputMapping("C+q");
	action->setQuitEvent();
	keymap->addAction(action);

	action = new Common::Action(Common::kStandardActionSkip, _("Skip cutscene"));
	action->addDefaultInputMapping("SPACE");
	action->addDefaultInputMapping("JOY_Y");
	action->setKeyEvent(Common::KeyState(Common::KEYCODE_SPACE, ' ', 0));
	keymap->addAction(action);

	keymap->addAction(keyAction("QUICKSAVE", "Quick save", Common::KEYCODE_F5, "F5"));
	keymap->addAction(keyAction("QUICKLOAD", "Quick load", Common::KEYCODE_F8, "F8"));

	action = keyAction(Common::kStandardActionOpenMainMenu, "Menu", Common::KEYCODE_ESCAPE, "ESCAPE");
	action->addDefaultInputMapping("JOY_START");
	keymap->addAction(action);

	keymap->addAction(keyAction("HINT", "Show hints", Common::KEYCODE_h, "h"));
	return Common::Keymap::arrayOf(keymap);
}

SaveStateList SelvariumMetaEngine::listSaves(const char *target) const {
	return listSaveFiles(
		getSavegameFilePattern(target),
		[&](const Common::String &name) {
			const int dot = name.findLastOf('.');
			if (dot < 0)
				return -1;
			// The slot is the decimal number after the last dot: 007 gives 7, while 012 is above
			// the maximum and gives -1, as does a name without a dot.
			const int slot = atoi(name.c_str() + dot + 1);
			return slot <= getMaximumSaveSlot() ? slot : -1;
		},
		[&](int slot) { return getSavegameFile(slot, target); },
		[&](const Common::String &name, SaveStateDescriptor &desc) {
			return describeSave(*g_system->getSavefileManager(), name, desc);
		});
}

SaveStateDescriptor SelvariumMetaEngine::querySaveMetaInfos(const char *target, int slot) const {
	Common::SaveFileManager &saves = *g_system->getSavefileManager();
	const Common::String name = getSavegameFile(slot, target);
	int64 fileSize = 0;
	// Opens the file just to learn whether it exists. The temporary pointer closes it again before
	// describeSave opens it by name; a missing file yields an empty descriptor.
	if (!Common::ScopedPtr<Common::InSaveFile>(saves.openForLoadingStart(name, 0, fileSize)))
		return SaveStateDescriptor();
	SaveStateDescriptor desc(this, slot, Common::U32String());
	// A file that holds no readable record is described by its slot alone.
	describeSave(saves, name, desc);
	return desc;
}

bool SelvariumMetaEngine::describeSave(Common::SaveFileManager &saves, const Common::String &name, SaveStateDescriptor &desc) {
	// Set before anything is read, so a save with a damaged record can still be deleted from the
	// listing.
	desc.setDeletableFlag(true);
	GameState state;
	// A thumbnail of a size no game makes is damage: scaled to the listing's width it could
	// take far more memory than the file's bytes.
	if (!readSaveFileHead(saves, name, state) || !isGameThumbnailSize(state.width, state.height))
		return false;
	Common::String text = state.game + " " + state.datetime;
	// Line breaks become spaces to keep the description on one line.
	for (uint i = 0; i < text.size(); i++)
		if (text[i] == '\n')
			text.setChar(' ', i);
	desc.setDescription(Common::U32String(text, Common::kWindows1252));
	const Graphics::PixelFormat rgb565(2, 5, 6, 5, 0, 11, 5, 0, 0);
	// The thumbnail is scaled to a width of 160 in 16-bit colour. It may be null, and the save is
	// then still described by its text.
	Common::ScopedPtr<Graphics::ManagedSurface> thumb(state.getThumbnail(rgb565, 160));
	if (thumb) {
		Common::ScopedPtr<Graphics::Surface> copy(new Graphics::Surface());
		copy->copyFrom(thumb->rawSurface());
		// The descriptor takes over the copied surface, which therefore must not be freed here;
		// thumb is freed on return.
		desc.setThumbnail(copy.release());
	}
	return true;
}

} // End of namespace Selvarium
