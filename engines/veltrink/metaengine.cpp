/*
 * Adapts the engine to the host's plugin interface. Save slots become files through
 * SaveLoadManager, and both the save list and the single-slot query read the same header, the list
 * keeping just its description. Starting a game copies the detected record, settles the
 * translation language from the configuration and creates the engine last, so a refused game
 * leaves no engine behind. Key maps are built afresh on each call. The methods keep no state
 * between calls: what varies comes from their arguments and ConfMan.
 */
#include "veltrink/metaengine.h"

#include "common/action.h"
#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/gui-options.h"
#include "common/keymap.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/savestate.h"

#include "veltrink/fantranslations_detection.h"
#include "veltrink/options_widget.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

#include <stdlib.h>

namespace Veltrink {

namespace {

struct ControllerAction {
	const char *id;
	const char *label;
	Common::KeyCode key;
	const char *input1;
	const char *input2;
};

// The diagonals sit on the corner keys of the number pad and have no gamepad default, so their
// second input is an empty string.
const ControllerAction kControllerActions[] = {
	{ "CTRL_A", "Controller Button A", Common::KEYCODE_a, "a", "JOY_A" },
	{ "CTRL_B", "Controller Button B", Common::KEYCODE_b, "b", "JOY_B" },
	{ "CTRL_C", "Controller Button C", Common::KEYCODE_c, "c", "JOY_X" },
	{ "CTRL_START", "Controller Start Button", Common::KEYCODE_SPACE, "SPACE", "JOY_START" },
	{ "CTRL_UP", "Controller Up", Common::KEYCODE_UP, "UP", "JOY_UP" },
	{ "CTRL_DOWN", "Controller Down", Common::KEYCODE_DOWN, "DOWN", "JOY_DOWN" },
	{ "CTRL_LEFT", "Controller Left", Common::KEYCODE_LEFT, "LEFT", "JOY_LEFT" },
	{ "CTRL_RIGHT", "Controller Right", Common::KEYCODE_RIGHT, "RIGHT", "JOY_RIGHT" },
	{ "CTRL_UP_LEFT", "Controller Up Left", Common::KEYCODE_KP7, "UP_LEFT", "" },
	{ "CTRL_UP_RIGHT", "Controller Up Right", Common::KEYCODE_KP9, "UP_RIGHT", "" },
	{ "CTRL_DOWN_LEFT", "Controller Down Left", Common::KEYCODE_KP1, "DOWN_LEFT", "" },
	{ "CTRL_DOWN_RIGHT", "Controller Down Right", Common::KEYCODE_KP3, "DOWN_RIGHT", "" }
};

const ADExtraGuiOptionsMap kNoExtraGuiOptions[] = { AD_EXTRA_GUI_OPTIONS_TERMINATOR };

} // End of anonymous namespace

const char *VeltrinkMetaEngine::getName() const {
	return "veltrink";
}

bool VeltrinkMetaEngine::hasFeature(MetaEngineFeature f) const {
	// Compares the enum's numeric value, so the answer depends on the order of MetaEngineFeature:
	// 0 to 7 are supported, 8 and up are not.
	return (int)f >= 0 && (int)f <= 7;
}

const ADExtraGuiOptionsMap *VeltrinkMetaEngine::getAdvancedExtraGuiOptions() const {
	return kNoExtraGuiOptions;
}

SaveStateList VeltrinkMetaEngine::listSaves(const char *target) const {
	return listSaveFiles(
		Common::String(target) + ".###",
		[&](const Common::String &name) {
			// Without this test a shorter name would make the pointer below start before the
			// string.
			if (name.size() < 3)
				return -1;
			// The last three characters are the slot, read as decimal despite leading zeros: a
			// name ending in ".042" gives 42.
			const int slot = atoi(name.c_str() + name.size() - 3);
			return slot <= getMaximumSaveSlot() ? slot : -1;
		},
		[&](int slot) { return SaveLoadManager::getSavegameFilename(slot, target); },
		[&](const Common::String &name, SaveStateDescriptor &desc) {
			// The scoped pointer closes the file on every way out, including a header that can't
			// be read.
			Common::ScopedPtr<Common::InSaveFile> file(SaveLoadManager::openSaveHeader(name));
			SaveLoadManager::SaveHeader header;
			if (!file || !SaveLoadManager::readSaveHeader(file.get(), header))
				return false;
			desc.setDescription(Common::U32String(header.description));
			return true;
		});
}

SaveStateDescriptor VeltrinkMetaEngine::querySaveMetaInfos(const char *target, int slot) const {
	// This blank descriptor is what the caller gets for a slot out of range, a file that doesn't
	// open or an unreadable header.
	SaveStateDescriptor desc(this, slot, Common::U32String());
	if (slot >= 0 && slot <= getMaximumSaveSlot()) {
		Common::ScopedPtr<Common::InSaveFile> file(
			SaveLoadManager::openSaveHeader(SaveLoadManager::getSavegameFilename(slot, target)));
		SaveLoadManager::SaveHeader header;
		if (file && SaveLoadManager::readSaveHeader(file.get(), header)) {
			desc.setDescription(Common::U32String(header.description));
			desc.setThumbnail(header.thumbnail);
			// The host keeps milliseconds in 32 bits: a longer play time shows as the most they hold.
			desc.setPlayTime((uint32)MIN<uint64>((uint64)header.playTime * 1000, 0xFFFFFFFF));
			// The header counts years from 1900 and months from 0, so a stored 99 and 11 become
			// 1999 and 12. The day needs no correction.
			desc.setSaveDate((int)header.dateTime[5] + 1900, (int)header.dateTime[4] + 1, (int)header.dateTime[3]);
			desc.setSaveTime((int)header.dateTime[2], (int)header.dateTime[1]);
		}
	}
	// Set outside the range check, so the autosave slot is protected even while it has no file.
	desc.setWriteProtectedFlag(slot == getAutosaveSlot());
	return desc;
}

bool VeltrinkMetaEngine::removeSaveState(const char *target, int slot) const {
	if (slot < 0 || slot > getMaximumSaveSlot())
		return false;
	return g_system->getSavefileManager()->removeSavefile(SaveLoadManager::getSavegameFilename(slot, target));
}

Common::Error VeltrinkMetaEngine::createInstance(OSystem *system, Engine **engine,
                                                 const VeltrinkGameDescription *desc) const {
	// Work on a copy: the detection entry is const and must stay as it was for the next start.
	GameDescription record = desc->game;
	record.language = (int8)desc->desc.language;
	record.platform = (int8)desc->desc.platform;
	// The fan translations for the platform are offered as languages of the game.
	Common::List<Common::Language> translations =
		FanTranslationHandlerDetection::listTranslations((Common::Platform)record.platform, nullptr);
	// Without a translation for this platform the game's stored GUI options are left untouched.
	if (!translations.empty()) {
		// The game's own language joins the list, so that the player can also choose to play
		// untranslated.
		translations.push_back((Common::Language)record.language);
		Common::Array<Common::Language> languages;
		for (Common::Language l : translations)
			languages.push_back(l);
		Common::updateGameGUIOptions(desc->desc.guiOptions ? desc->desc.guiOptions : "",
		                             Common::getGameGUIOptionsDescriptionLanguages(languages),
		                             Common::getGameGUIOptionsDescriptionPlatform((Common::Platform)record.platform));
	}
	const Common::Language configured = Common::parseLanguage(ConfMan.get("language"));
	// -1 stands for no translation and is used when the configured language is the game's own.
	record.translationLanguage = configured == (Common::Language)record.language ? (int8)-1 : (int8)configured;
	// A flag at bit 24 or above refuses the game: 0x01000000 gives 1 here, 0x00FFFFFF gives 0. The
	// test must stay ahead of the allocation.
	if ((record.gameFlags >> 24) != 0)
		return Common::kUnsupportedGameidError;
	*engine = new VeltrinkEngine(system, record);
	return Common::kNoError;
}

GUI::OptionsContainerWidget *VeltrinkMetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss,
                                                                         const Common::String &name,
                                                                         const Common::String &target) const {
	// The choice follows the platform stored for this target, not the running game, since the page
	// can be opened before an engine exists.
	if (Common::parsePlatform(ConfMan.get("platform", target)) == Common::kPlatformConsoleCD)
		return new VeltrinkOptionsWidget(boss, name, target);
	return MetaEngine::buildEngineOptionsWidget(boss, name, target);
}

// Takes the event as a pointer to one of Action's setter methods, for events such as mouse clicks
// that have no key code. The action is handed to the keymap and not deleted here.
void VeltrinkMetaEngine::addKeymapAction(Common::Keymap *keymap, const char *id, const Common::U32String &label,
                                         void (Common::Action::*setEvent)(), const char *input1, const char *input2) {
	Common::Action *action = new Common::Action(id, label);
	(action->*setEvent)();
	action->addDefaultInputMapping(input1);
	action->addDefaultInputMapping(input2);
	keymap->addAction(action);
}

void VeltrinkMetaEngine::addKeymapAction(Common::Keymap *keymap, const char *id, const Common::U32String &label,
                                         const Common::KeyState &event, const char *input1, const char *input2) {
	Common::Action *action = new Common::Action(id, label);
	action->setKeyEvent(event);
	action->addDefaultInputMapping(input1);
	action->addDefaultInputMapping(input2);
	keymap->addAction(action);
}

Common::KeymapArray VeltrinkMetaEngine::initKeymaps(const char *target) const {
	(void)target;
	Common::KeymapArray maps;
	Common::Keymap *lightGun = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "zvlightgun", _("Veltrink - Lightgun"));
	addKeymapAction(lightGun, Common::kStandardActionLeftClick, _("Lightgun Fire Button"),
	                &Common::Action::setLeftClickEvent, "MOUSE_LEFT", "JOY_LEFT_SHOULDER");
	addKeymapAction(lightGun, Common::kStandardActionRightClick, _("Lightgun Start Button"),
	                &Common::Action::setRightClickEvent, "MOUSE_RIGHT", "JOY_RIGHT_SHOULDER");
	maps.push_back(lightGun);

	Common::Keymap *controller =
		new Common::Keymap(Common::Keymap::kKeymapTypeGame, "zvcontroller", _("Veltrink - Controller"));
	// The table holds plain strings, so labels are translated here, in the language current when
	// the maps are built.
	for (const ControllerAction &a : kControllerActions) {
		// The key code doubles as the character code; no modifiers.
		addKeymapAction(controller, a.id, _(a.label), Common::KeyState(a.key, (uint16)a.key, 0), a.input1, a.input2);
	}
	maps.push_back(controller);
	return maps;
}

} // End of namespace Veltrink
