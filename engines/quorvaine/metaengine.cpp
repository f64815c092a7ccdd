/*
 * Describes the game to the host's launcher, covering its save slots, extra options and input
 * actions, and creates the engine. The gameplay actions live in one table from which initKeymaps
 * builds a keymap, so a row's control reaches the engine as that row's event number. The keymap is
 * handed over disabled.
 */
#include "quorvaine/metaengine.h"

#include "common/action.h"
#include "common/keymap.h"
#include "common/translation.h"

#include "quorvaine/detection.h"
#include "quorvaine/quorvaine.h"

namespace Quorvaine {

// The player's remapped keys are stored under this id, so a changed id would lose them.
const char *const kGameplayKeymapId = "quorvaine-gameplay";

// The number is the event the engine receives and does not follow the row order; actionRepeats
// tests the same numbers. A null input leaves that default out, so HIGHATTACK, with two nulls, has
// no key until the player maps one.
const GameplayActionInfo kGameplayActions[kGameplayActionCount] = {
	{ "LEFT", "Move left", 0, "LEFT", "JOY_LEFT" },
	{ "RIGHT", "Move right", 1, "RIGHT", "JOY_RIGHT" },
	{ "UP", "Move up", 2, "UP", "JOY_UP" },
	{ "DOWN", "Move down", 3, "DOWN", "JOY_DOWN" },
	{ "SPEEDUP", "Speed up", 6, "LALT", "RALT" },
	{ "INVENTORY", "Inventory", 7, "i", nullptr },
	{ "MENU", "Game menu", 8, "ESCAPE", "JOY_Y" },
	{ "HELP", "Help menu", 9, "F1", nullptr },
	{ "ATTACK", "Attack modifier", 4, "LCTRL", "RCTRL" },
	{ "HIGHATTACK", "High attack", 10, nullptr, nullptr },
	{ "MEDIUMATTACK", "Medium attack", 11, nullptr, nullptr },
	{ "LOWATTACK", "Low attack", 12, nullptr, nullptr },
	{ "EVADE", "Evasive movement modifier", 5, "RSHIFT", nullptr },
	{ "DUCK", "Duck", 13, nullptr, nullptr },
	{ "JUMP", "Jump", 14, nullptr, nullptr }
};

namespace {

// Inventory, game menu and help act once per press; everything else repeats while held.
bool actionRepeats(uint32 event) {
	return event != 7 && event != 8 && event != 9;
}

// The terminator row must stay last, since the host walks the list without a count.
const ADExtraGuiOptionsMap kExtraOptions[] = {
	{ GAMEOPTION_GORE,
	  { "Enable gore", "When disabled, the startup movie player follows the original GORE=NO censorship path.", "gore",
	    true, 0, 0 } },
	{ GAMEOPTION_SHOW_CD_CHANGE_PROMPTS,
	  { "Show CD change prompts",
	    "Display the original CD swap image and wait for a left click when the script requests disc 2 or 3.",
	    "show_cd_change_prompts", false, 0, 0 } },
	AD_EXTRA_GUI_OPTIONS_TERMINATOR
};

} // End of anonymous namespace

const char *QuorvaineMetaEngine::getName() const {
	return "quorvaine";
}

const Common::DebugChannelDef *QuorvaineMetaEngine::getDebugChannels() const {
	return quorvaineDebugChannels();
}

int QuorvaineMetaEngine::getAutosaveSlot() const {
	// No slot is set aside for autosaves, which leaves slot 0 to the player.
	return -1;
}

int QuorvaineMetaEngine::getMaximumSaveSlot() const {
	// The highest slot number, not a count: slots 0 to 24 make the 25 of
	// MenuSystem::kSaveSlotCount, so the two must change together.
	return 24;
}

bool QuorvaineMetaEngine::hasFeature(MetaEngineFeature feature) const {
	return checkExtendedSaves(feature) || feature == kSupportsLoadingDuringStartup;
}

const ADExtraGuiOptionsMap *QuorvaineMetaEngine::getAdvancedExtraGuiOptions() const {
	return kExtraOptions;
}

Common::KeymapArray QuorvaineMetaEngine::initKeymaps(const char *target) const {
	Common::KeymapArray keymaps = MetaEngine::initKeymaps(target);

	Common::Keymap *gameplay = new Common::Keymap(Common::Keymap::kKeymapTypeGame, kGameplayKeymapId, _("Gameplay"));

	Common::Action *action = new Common::Action(Common::kStandardActionLeftClick, _("Left click"));
	action->setLeftClickEvent();
	action->addDefaultInputMapping("MOUSE_LEFT");
	action->addDefaultInputMapping("JOY_A");
	// The keymap owns the action from here on, so the pointer can be reused for the next one.
	gameplay->addAction(action);

	action = new Common::Action(Common::kStandardActionRightClick, _("Right click"));
	action->setRightClickEvent();
	action->addDefaultInputMapping("MOUSE_RIGHT");
	action->addDefaultInputMapping("JOY_B");
	gameplay->addAction(action);

	for (uint i = 0; i < kGameplayActionCount; i++) {
		const GameplayActionInfo &info = kGameplayActions[i];
		action = new Common::Action(info.id, _(info.label));
		action->setCustomEngineActionEvent(info.event);
		if (actionRepeats(info.event))
			action->allowKbdRepeats();
		if (info.firstInput)
			action->addDefaultInputMapping(info.firstInput);
		if (info.secondInput)
			action->addDefaultInputMapping(info.secondInput);
		gameplay->addAction(action);
	}

	// Until the keymap is enabled, Escape, for one, is not turned into the MENU event.
	gameplay->setEnabled(false);
	keymaps.push_back(gameplay);
	return keymaps;
}

Common::Error QuorvaineMetaEngine::createInstance(OSystem *system, Engine **engine, const ADGameDescription *description) const {
	*engine = new QuorvaineEngine(system, description);
	return Common::kNoError;
}

} // End of namespace Quorvaine
