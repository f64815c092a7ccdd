/*
 * Answers the host's questions about the engine and maps save slots to file names. The slot lives
 * only in the three digits at the end of a name, and the text before them is the description, so
 * finding, listing, deleting and replacing saves all work by parsing or matching names.
 * dravSavegameFile is the shared step: the other save functions build on it, and all of them use
 * targetOrName so that a null target means the engine's own name. The key map and the extra option
 * are fixed tables handed to the host.
 */
#include "drav/metaengine.h"

#include <stdlib.h>

#include "common/action.h"
#include "common/algorithm.h"
#include "common/keymap.h"
#include "common/punycode.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/translation.h"
#include "common/util.h"

#include "drav/drav.h"

namespace Drav {

namespace {

const char kName[] = "drav";

// The option is off by default, and the terminator must stay last because the list carries no
// length.
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_ORIGINAL_SAVELOAD,
	  { "Use original save/load screens", "Use the original save/load screens instead of the Tavrino ones",
	    "original_menus", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

Common::String targetOrName(const char *target) {
	return target ? Common::String(target) : Common::String(kName);
}

} // End of anonymous namespace

// For target "drav" and slot 5 this looks for "drav-*.005" and returns the first match, or
// "drav-game.005" when there is none. The result therefore need not exist on disk. In the listing
// pattern each # matches one digit.
Common::String dravSavegameFile(int slot, const char *target) {
	Common::String t = targetOrName(target);
	if (slot == -99)
		return t + "-*.###";
	Common::StringArray files =
		g_system->getSavefileManager()->listSavefiles(Common::String::format("%s-*.%03d", t.c_str(), slot));
	if (!files.empty())
		return files[0];
	return Common::String::format("%s-game.%03d", t.c_str(), slot);
}

bool dravRemoveSaveState(const char *target, int slot) {
	return g_system->getSavefileManager()->removeSavefile(dravSavegameFile(slot, target));
}

Common::String dravSaveReplaced(const char *target, const Common::String &name) {
	const Common::String t = targetOrName(target);
	const size_t n = name.size();
	// The shortest valid name has the target, a dash, a dot and three digits, hence 5 more than
	// the target. This length test must come first: it keeps n - 4 and n - 3 from wrapping below
	// zero.
	if (n < t.size() + 5 || !name.hasPrefix(t + "-") || name[n - 4] != '.')
		return Common::String();
	for (size_t i = n - 3; i < n; i++)
		if (!Common::isDigit(name[i]))
			return Common::String();
	// With "drav-Start.005" on disk, saving as "drav-Cave.005" returns the former. The same name
	// gives nothing, as the save overwrites it, and the listing check drops the "-game" name made
	// up for an empty slot.
	const Common::String old = dravSavegameFile(atoi(name.c_str() + n - 3), t.c_str());
	if (old == name || g_system->getSavefileManager()->listSavefiles(old).empty())
		return Common::String();
	return old;
}

const char *DravMetaEngine::getName() const {
	return kName;
}

const Common::DebugChannelDef *DravMetaEngine::getDebugChannels() const {
	return dravDebugChannels();
}

// The largest number the three-digit suffix can hold.
int DravMetaEngine::getMaximumSaveSlot() const {
	return 999;
}

bool DravMetaEngine::hasFeature(MetaEngineFeature f) const {
	return f == kSupportsListSaves || f == kSupportsLoadingDuringStartup || f == kSupportsDeleteSave;
}

const ADExtraGuiOptionsMap *DravMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

Common::Error DravMetaEngine::createInstance(OSystem *system, Engine **engine, const DRAVGameDescription *desc) const {
	*engine = new DravEngine(system, desc);
	return Common::kNoError;
}

Common::String DravMetaEngine::getSavegameFile(int slot, const char *target) const {
	return dravSavegameFile(slot, target);
}

bool DravMetaEngine::removeSaveState(const char *target, int slot) const {
	return dravRemoveSaveState(target, slot);
}

SaveStateList DravMetaEngine::listSaves(const char *target) const {
	const Common::String t = targetOrName(target);
	// A save's description is the part of its name between the target and the slot.
	return listSaveFiles(
		dravSavegameFile(-99, t.c_str()),
		[&](const Common::String &f) { return f.size() < t.size() + 5 ? -1 : atoi(f.c_str() + f.size() - 3); },
		[&](int slot) { return dravSavegameFile(slot, t.c_str()); },
		[&](const Common::String &f, SaveStateDescriptor &desc) {
			// Skips the target and dash and drops the dot and digits: "drav-Cave.005" has 13
			// characters, so 4 are taken from position 5, giving "Cave".
			const Common::String name = f.substr(t.size() + 1, f.size() - t.size() - 5);
			Common::String text = Common::punycode_decodefilename(name).encode(Common::kUtf8);
			// A name that decodes to nothing is shown as it stands, so the entry is not left
			// blank.
			if (text.empty())
				text = name;
			desc.setDescription(Common::U32String(text, Common::kUtf8));
			return true;
		});
}

Common::KeymapArray DravMetaEngine::initKeymaps(const char *target) const {
	(void)target;
	Common::Keymap *keymap =
		new Common::Keymap(Common::Keymap::kKeymapTypeGame, "drav-default", _("Drav's Gambol keymappings"));

	Common::Action *action = new Common::Action(Common::kStandardActionLeftClick, _("Left click"));
	action->setLeftClickEvent();
	action->addDefaultInputMapping("MOUSE_LEFT");
	action->addDefaultInputMapping("JOY_A");
	keymap->addAction(action);

	action = new Common::Action(Common::kStandardActionMiddleClick, _("Middle click"));
	action->setMiddleClickEvent();
	action->addDefaultInputMapping("MOUSE_MIDDLE");
	keymap->addAction(action);

	action = new Common::Action(Common::kStandardActionRightClick, _("Right click"));
	action->setRightClickEvent();
	action->addDefaultInputMapping("MOUSE_RIGHT");
	action->addDefaultInputMapping("JOY_B");
	keymap->addAction(action);

	// Has no default input, so it does nothing until the player binds a key to it.
	action = new Common::Action("PIND", _("Predictive input dialog"));
	action->setPredictiveInputEvent();
	action->allowKbdRepeats();
	keymap->addAction(action);

	static const struct {
		const char *id;
		const char *label;
		Common::KeyCode key;
		const char *input;
	} kMoves[] = {
		{ Common::kStandardActionMoveUp, "Up", Common::KEYCODE_KP8, "JOY_UP" },
		{ Common::kStandardActionMoveDown, "Down", Common::KEYCODE_KP2, "JOY_DOWN" },
		{ Common::kStandardActionMoveLeft, "Left", Common::KEYCODE_KP4, "JOY_LEFT" },
		{ Common::kStandardActionMoveRight, "Right", Common::KEYCODE_KP6, "JOY_RIGHT" },
	};
	// Each direction is sent to the game as a numeric keypad key, whatever input triggers it.
	// Repeats are allowed so that a held direction goes on sending the key.
	for (const auto &m : kMoves) {
		action = new Common::Action(m.id, _(m.label));
		action->setKeyEvent(Common::KeyState(m.key, (uint16)m.key, 0));
		action->addDefaultInputMapping(m.input);
		action->allowKbdRepeats();
		keymap->addAction(action);
	}
	return Common::Keymap::arrayOf(keymap);
}

} // End of namespace Drav
