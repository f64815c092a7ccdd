/*
 * Connects the engine to the launcher and its settings: it creates the engine, reports which
 * features it supports, offers one extra option and sets up the default input. initKeymaps builds
 * its second key map from kVoskKeyActions, whose codes reach the engine as custom actions, and
 * asks confirmQuitKey for the one key that depends on the language.
 */
#include "vosk/metaengine.h"

#include "common/action.h"
#include "common/config-manager.h"
#include "common/keymap.h"
#include "common/language.h"
#include "common/translation.h"

#include "vosk/vosk.h"

namespace Vosk {

// The row count must match kVoskKeyActionCount: an extra row doesn't compile, and a missing one
// leaves a row of null pointers that initKeymaps would still read. Fast mode doesn't repeat, so
// holding its key doesn't keep toggling it. The confirm-quit row has no inputs of its own because
// its key is added in initKeymaps.
const VoskKeyActionInfo kVoskKeyActions[kVoskKeyActionCount] = {
	{ "ESCAPE", "Escape", kVoskActionEscape, { "ESCAPE", "JOY_X", nullptr }, true },
	{ "CONFIRM", "Confirm", kVoskActionConfirm, { "RETURN", "KP_ENTER", nullptr }, true },
	{ "OPTIONS", "Options menu", kVoskActionOptions, { "SPACE", "JOY_Y", nullptr }, true },
	{ "PAUSE", "Pause", kVoskActionPause, { "p", nullptr, nullptr }, true },
	{ "FASTMODE", "Toggle fast mode", kVoskActionFastMode, { "C+f", nullptr, nullptr }, false },
	{ "KEYRIGHTCLICK", "Right click with the keyboard", kVoskActionKeyRightClick, { "INSERT", nullptr, nullptr }, true },
	{ "UP", "Up", kVoskActionUp, { "UP", "KP8", "JOY_UP" }, true },
	{ "DOWN", "Down", kVoskActionDown, { "DOWN", "KP2", "JOY_DOWN" }, true },
	{ "LEFT", "Left", kVoskActionLeft, { "LEFT", "KP4", "JOY_LEFT" }, true },
	{ "RIGHT", "Right", kVoskActionRight, { "RIGHT", "KP6", "JOY_RIGHT" }, true },
	{ "UPLEFT", "Up and left", kVoskActionUpLeft, { "HOME", "KP7", nullptr }, true },
	{ "UPRIGHT", "Up and right", kVoskActionUpRight, { "PAGEUP", "KP9", nullptr }, true },
	{ "DOWNLEFT", "Down and left", kVoskActionDownLeft, { "END", "KP1", nullptr }, true },
	{ "DOWNRIGHT", "Down and right", kVoskActionDownRight, { "PAGEDOWN", "KP3", nullptr }, true },
	{ "YES", "Confirm quit", kVoskActionConfirmQuit, { nullptr, nullptr, nullptr }, true },
	{ "NO", "Cancel quit", kVoskActionCancelQuit, { "n", nullptr, nullptr }, true }
};

namespace {

// The option is stored under "original_menus" and is off by default. The terminator has to stay
// last, since it marks the end of the list.
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_ORIGINAL_MENUS,
	  { "Use original save/load screens", "Use the original save/load screens instead of the Tavrino ones", "original_menus",
	    false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

// A null target, a target without a language setting and any language but Spanish give "y". The
// result is a string literal, so the caller must not free it.
const char *confirmQuitKey(const char *target) {
	if (target && ConfMan.hasKey("language", target) &&
	    Common::parseLanguage(ConfMan.get("language", target)) == Common::ES_ESP)
		return "s";
	return "y";
}

const char *VoskMetaEngine::getName() const {
	return "vosk";
}

const Common::DebugChannelDef *VoskMetaEngine::getDebugChannels() const {
	return voskDebugChannels();
}

// A running engine may supply a picture kept for its options menu. Without an engine, as in the
// launcher, or when it has none to give, the standard thumbnail is used.
bool VoskMetaEngine::getSavegameThumbnail(Graphics::Surface &thumb) {
	if (g_engine && g_engine->copyOptionsMenuThumbnail(thumb))
		return true;
	return AdvancedMetaEngine<VoskGameDescription>::getSavegameThumbnail(thumb);
}

// Adds loading during startup to what the extended save format already provides.
bool VoskMetaEngine::hasFeature(MetaEngineFeature feature) const {
	return checkExtendedSaves(feature) || feature == kSupportsLoadingDuringStartup;
}

const ADExtraGuiOptionsMap *VoskMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

// Builds two maps: mouse buttons and the game menu, then the engine's own keys. Each action goes
// into its map by pointer and is handed over with it, so nothing is deleted here.
Common::KeymapArray VoskMetaEngine::initKeymaps(const char *target) const {
	Common::Keymap *defaults = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "vosk-default", _("Default keymappings"));

	Common::Action *action = new Common::Action(Common::kStandardActionLeftClick, _("Left click"));
	action->setLeftClickEvent();
	action->addDefaultInputMapping("MOUSE_LEFT");
	action->addDefaultInputMapping("JOY_A");
	defaults->addAction(action);

	action = new Common::Action(Common::kStandardActionRightClick, _("Right click"));
	action->setRightClickEvent();
	action->addDefaultInputMapping("MOUSE_RIGHT");
	action->addDefaultInputMapping("JOY_B");
	defaults->addAction(action);

	action = new Common::Action(Common::kStandardActionOpenMainMenu, _("Game menu"));
	// The menu action arrives as an F5 key press, whichever input is mapped to it, unlike the
	// custom actions below.
	action->setKeyEvent(Common::KeyState(Common::KEYCODE_F5, Common::ASCII_F5));
	action->addDefaultInputMapping("F5");
	action->addDefaultInputMapping("JOY_LEFT_SHOULDER");
	action->allowKbdRepeats();
	defaults->addAction(action);

	Common::Keymap *keys = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "vosk-keys", _("Keyboard keymappings"));
	const char *yesKey = confirmQuitKey(target);
	for (const VoskKeyActionInfo &info : kVoskKeyActions) {
		action = new Common::Action(info.id, _(info.label));
		action->setCustomEngineActionEvent(info.code);
		// For a Spanish target this maps "s", otherwise "y"; the loop after it then adds nothing,
		// as the row's inputs are null.
		if (info.code == kVoskActionConfirmQuit)
			action->addDefaultInputMapping(yesKey);
		for (const char *input : info.inputs) {
			// Rows with fewer than three inputs are filled up with null, which must not be passed
			// on as a mapping.
			if (input)
				action->addDefaultInputMapping(input);
		}
		if (info.repeats)
			action->allowKbdRepeats();
		keys->addAction(action);
	}

	Common::KeymapArray maps;
	maps.push_back(defaults);
	maps.push_back(keys);
	return maps;
}

// The caller receives the new engine through the pointer and takes it over.
Common::Error VoskMetaEngine::createInstance(OSystem *system, Engine **engine, const VoskGameDescription *description) const {
	*engine = new VoskEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Vosk
