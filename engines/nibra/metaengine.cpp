/*
 * Describes the engine to the launcher: its extra options with their defaults, the key mapping for
 * the toy's contacts, and the creation of the engine object. The contact table drives the keymap,
 * and each action carries its contact number plus one as a custom event, which the engine's event
 * loop turns back into a contact. The option table serves both the launcher's settings and the
 * registered defaults.
 */
#include "nibra/metaengine.h"

#include "common/action.h"
#include "common/config-manager.h"
#include "common/gui-options.h"
#include "common/keymap.h"
#include "common/translation.h"

#include "nibra/nibra.h"

namespace Nibra {

// The position in the table is the contact number, so entries must not be reordered: "POWER" at
// index 7 is bit 7 of the contact word. A null key leaves the contact unmapped until the player
// assigns one.
const ToyContactAction kToyContactActions[kToyContactCount] = {
	{ "SUN", "Sun", "u" },
	{ "ROLL", "Rolling cylinder", "SPACE" },
	{ "RED", "Red", "n" },
	{ "DRUM", "Drum", "r" },
	{ "TRUXEL", "Truxel phone", "1" },
	{ "PURPLE", "Purple", "z" },
	{ "PIANO", "Piano", "f" },
	{ "POWER", "On / off", "RETURN" },
	{ "ORANGE", "Orange", "x" },
	{ "MOON", "Moon", "j" },
	{ "DUBBO", "Dubbo phone", "3" },
	{ "YELLOW", "Yellow", "b" },
	{ "STOP", "Stop", "p" },
	{ "HANDSET", "Handset", "TAB" },
	{ "BLUE", "Blue", "v" },
	{ "TRUMPET", "Trumpet", "e" },
	{ "PIMBO", "Pimbo phone", "2" },
	{ "GREEN", "Green", "c" },
	{ "FLUTE", "Flute", "t" },
	{ "CONTACT19", "Keyboard contact 19", nullptr },
	{ "NIBRA", "Nibra phone", "5" },
	{ "CLOUD", "Rainy cloud", "m" },
	{ "MOXLE", "Moxle phone", "4" },
	{ "MUSIC", "Music", "g" }
};

namespace {

const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GUIO_GAMEOPTIONS1,
	  { "Force language setup screen on start-up",
	    "Show the original language setup screen every time the game starts", "force_language_setup", false, 0,
	    0 } },
	{ GUIO_GAMEOPTIONS2,
	  { "Skip intro", "Skip the intro sequence which precedes the interactive movie", "skip_intro", false, 0, 0 } },
	{ GUIO_GAMEOPTIONS3,
	  { "Use ImGui based virtual keyboard", "Show the interactive virtual Nibra keyboard implemented with ImGui",
	    "use_imgui_keyboard", true, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

const Common::DebugChannelDef *NibraMetaEngine::getDebugChannels() const {
	return nibraDebugChannels();
}

const char *NibraMetaEngine::getName() const {
	return "nibra";
}

const ADExtraGuiOptionsMap *NibraMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

void NibraMetaEngine::registerDefaultSettings(const Common::String &target) const {
	(void)target;
	// Stops at the entry whose flag is zero, so the table needs its terminator.
	for (const ADExtraGuiOptionsMap *o = kExtraOptions; o->guioFlag; o++)
		ConfMan.registerDefault(o->option.configOption, o->option.defaultState);
}

bool NibraMetaEngine::hasFeature(MetaEngineFeature f) const {
	(void)f;
	return false;
}

Common::KeymapArray NibraMetaEngine::initKeymaps(const char *target) const {
	(void)target;
	Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "nibra-keyboard", _("Nibra Keyboard"));
	for (uint k = 0; k < kToyContactCount; k++) {
		const ToyContactAction &info = kToyContactActions[k];
		Common::Action *action = new Common::Action(info.id, _(info.label));
		// Numbered from 1, since the event loop ignores 0: contact 13, the handset, is sent as 14.
		action->setCustomEngineActionEvent(k + 1);
		if (info.defaultKey)
			action->addDefaultInputMapping(info.defaultKey);
		keymap->addAction(action);
	}
	// The keymap owns the actions added to it and passes to the caller with the array.
	return Common::Keymap::arrayOf(keymap);
}

Common::Error NibraMetaEngine::createInstance(OSystem *system, Engine **engine, const NibraGameDescription *description) const {
	*engine = new NibraEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Nibra
