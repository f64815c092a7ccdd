/*
 * Answers the host outside a running game. Each answer stands alone: an engine is created on
 * request, default settings are registered, and the key map is built from one table of actions and
 * event numbers. The save list takes the host's entries first and then adds the game's own files
 * it finds, their slots counted from kOwnSaveSlotBase.
 */
#include "tovan/metaengine.h"

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/savestate.h"

#include "tovan/detection.h"
#include "tovan/options_widget.h"
#include "tovan/tovan.h"

namespace Tovan {

// The event number decides how initKeymaps treats a row: events 1 and 2 get the host's standard
// click ids, which is why those two rows carry a null id.
const TovanActionInfo kTovanActions[kTovanActionCount] = {
	{ nullptr, "Interact", 1, "JOY_A", nullptr },           // the host's standard left click
	{ nullptr, "Change cursor mode", 2, "JOY_B", nullptr }, // the host's standard right click
	{ "SKIP", "Skip", 3, "ESCAPE", "JOY_X" },
	{ "INVENTORY", "Inventory", 4, "i", "JOY_LEFT_SHOULDER" },
	{ "MENU", "Menu", 5, "n", "JOY_RIGHT_SHOULDER" },
	{ "GAMESPEED", "Cycle game speed", 6, "C+t", nullptr },
	{ "GMM", "Open options menu", 7, "F5", nullptr },
	{ "HELP", "Help / map", 8, "F1", nullptr }
};

const char *const kHotspotActionId = "HOTSPOTS";

namespace {

// The game's own save files: "KJRPVRPL0100", a name length byte and the name.
const char kOwnSaveMagic[] = "KJRPVRPL0100";
// Bounds both the bytes requested from a file and the name buffer in listSaves.
const uint kOwnSaveNameMax = 20;

} // End of anonymous namespace

const char *TovanMetaEngine::getName() const {
	return "tovan";
}

const Common::DebugChannelDef *TovanMetaEngine::getDebugChannels() const {
	return tovanDebugChannels();
}

Common::Error TovanMetaEngine::createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const {
	*engine = new TovanEngine(system, description);
	return Common::kNoError;
}

bool TovanMetaEngine::hasFeature(MetaEngineFeature f) const {
	return checkExtendedSaves(f) || f == kSupportsLoadingDuringStartup;
}

GUI::OptionsContainerWidget *TovanMetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                                       const Common::String &domain) const {
	return new TovanOptionsWidget(boss, name, domain);
}

void TovanMetaEngine::registerDefaultSettings(const Common::String &target) const {
	(void)target;
	// A default answers only while the configuration has no value for the key, so a player's
	// choice wins.
	ConfMan.registerDefault("original_menus", false);
	ConfMan.registerDefault("enhancements", 7);
	ConfMan.registerDefault("tovan_game_speed_mode", 0);
}

Common::KeymapArray TovanMetaEngine::initKeymaps(const char *target) const {
	Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "tovan", _("Tovan"));
	for (uint i = 0; i < kTovanActionCount; i++) {
		const TovanActionInfo &info = kTovanActions[i];
		const char *id = info.id;
		if (info.event == 1)
			id = Common::kStandardActionLeftClick;
		else if (info.event == 2)
			id = Common::kStandardActionRightClick;
		Common::Action *action = new Common::Action(id, _(info.label));
		action->setCustomEngineActionEvent(info.event);
		if (info.firstInput)
			action->addDefaultInputMapping(info.firstInput);
		if (info.secondInput)
			action->addDefaultInputMapping(info.secondInput);
		keymap->addAction(action);
	}
	// The hotspot action appears only when the host has the feature on for this target; a null
	// target is asked about as an empty name.
	if (MetaEngine::hotspotsEnabled(target ? target : "")) {
		Common::Action *action = new Common::Action(kHotspotActionId, _("Show hotspots"));
		action->setCustomEngineActionEvent(kHotspotActionEvent);
		action->addDefaultInputMapping("h");
		keymap->addAction(action);
	}
	return Common::Keymap::arrayOf(keymap);
}

SaveStateList TovanMetaEngine::listSaves(const char *target) const {
	SaveStateList list = MetaEngine::listSaves(target);
	// Only the game writes the slots of its own files (the engine refuses a host save there).
	for (SaveStateDescriptor &d : list)
		if (isOwnSaveSlot(d.getSaveSlot()))
			d.setWriteProtectedFlag(true);
	Common::SaveFileManager *saves = g_system ? g_system->getSavefileManager() : nullptr;
	if (!saves)
		return list;
	// Only the magic and the name are read from each of the game's own files.
	for (int n = 0; n < kOwnSaveSlotCount; n++) {
		// At most 33 bytes are asked for: 12 of magic, 1 of length and 20 of name.
		const Common::ScopedPtr<Common::InSaveFile> file = openOwnSaveFile(*saves, n, 12 + 1 + kOwnSaveNameMax);
		if (!file)
			continue;
		char magic[12];
		if (file->read(magic, 12) == 12 && memcmp(magic, kOwnSaveMagic, 12) == 0) {
			uint len = file->readByte();
			// A length byte of 25 is cut to 20, which leaves the last byte of the buffer for the
			// terminator.
			if (len > kOwnSaveNameMax)
				len = kOwnSaveNameMax;
			char name[kOwnSaveNameMax + 1] = {};
			// A file that ends early gives fewer bytes than len, so the terminator follows what
			// was really read.
			const uint got = file->read(name, len);
			name[got] = 0;
			const int slot = n + kOwnSaveSlotBase;
			// An entry already listed for the slot wins, so the game's file does not add a second
			// one.
			bool present = false;
			for (const SaveStateDescriptor &d : list)
				present = present || d.getSaveSlot() == slot;
			if (!present) {
				list.push_back(SaveStateDescriptor(this, slot, Common::U32String(Common::String::format("[DOS] %s", name), Common::kDos850)));
				list.back().setWriteProtectedFlag(true);
			}
		}
	}
	return list;
}

} // End of namespace Tovan
