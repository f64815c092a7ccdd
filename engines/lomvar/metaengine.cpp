/*
 * Answers the host's questions about the engine, refuses a game marked unsupported before an
 * engine object is created, and builds the game's one key map. The key map comes from a table of
 * fixed actions and two parallel lists for the eight choices; both go through one helper that
 * makes a host action from an id, an event number and a label. Those event numbers are the
 * LomvarAction values, so the tables and that enum have to change together.
 */
#include "lomvar/metaengine.h"

#include "common/action.h"
#include "common/keymap.h"
#include "common/translation.h"

#include "lomvar/lomvar.h"
#include "lomvar/options_widget.h"

namespace Lomvar {

namespace {

const LomvarActionInfo kFixedActions[] = {
	{ "INTERACT", kActionInteract, "Interact", { "MOUSE_LEFT", "JOY_A", nullptr } },
	{ "ESCAPE", kActionEscape, "Escape", { "ESCAPE", "MOUSE_RIGHT", "JOY_B" } },
	{ "SKIP", kActionSkip, "Skip / Advance", { "SPACE", "JOY_X", nullptr } },
	{ "MOVE_CHOICE", kActionMoveChoice, "Move", { "9", "KP9", nullptr } }
};

const char *const kChoiceActionIds[8] = {
	"CHOICE1", "CHOICE2", "CHOICE3", "CHOICE4", "CHOICE5", "CHOICE6", "CHOICE7", "CHOICE8"
};

const char *const kChoiceActionLabels[8] = {
	"Choice 1", "Choice 2", "Choice 3", "Choice 4", "Choice 5", "Choice 6", "Choice 7", "Choice 8"
};

// Translates the label here, when the key map is built, so the tables above can hold plain
// literals.
Common::Action *makeAction(const char *id, uint32 event, const char *label) {
	Common::Action *action = new Common::Action(id, _(label));
	action->setCustomEngineActionEvent(event);
	return action;
}

} // End of anonymous namespace

const char *LomvarMetaEngine::getName() const {
	return "lomvar";
}

int LomvarMetaEngine::getMaximumSaveSlot() const {
	return 8;
}

bool LomvarMetaEngine::hasFeature(MetaEngineFeature f) const {
	// The engine loads the launcher's "save_slot" at start.
	return checkExtendedSaves(f) || f == kSupportsLoadingDuringStartup;
}

Common::Error LomvarMetaEngine::createInstance(OSystem *system, Engine **engine, const LomvarGameDescription *description) const {
	// Returns before *engine is written, so on this error the caller's pointer is left as it was.
	if (description->unsupported != 0)
		return Common::kUnsupportedGameidError;
	*engine = new QEXEngine(system, description);
	return Common::kNoError;
}

GUI::OptionsContainerWidget *LomvarMetaEngine::buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
                                                                        const Common::String &domain) const {
	return createTranslationOptionsWidget(boss, name, domain);
}

Common::KeymapArray LomvarMetaEngine::initKeymaps(const char *target) const {
	(void)target;
	Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGame, "qex-default", _("Grey Harbour Nights"));
	for (const LomvarActionInfo &info : kFixedActions) {
		Common::Action *action = makeAction(info.id, info.event, info.label);
		for (const char *input : info.inputs) {
			if (input)
				action->addDefaultInputMapping(input);
		}
		keymap->addAction(action);
	}
	for (int n = 1; n <= 8; n++) {
		// Choice n raises event n + 2: choice 1 gives 3 (kActionChoice1) and choice 8 gives 10,
		// just below kActionMoveChoice at 11.
		Common::Action *action = makeAction(kChoiceActionIds[n - 1], (uint32)(n + 2), kChoiceActionLabels[n - 1]);
		action->addDefaultInputMapping(Common::String::format("%d", n));
		action->addDefaultInputMapping(Common::String::format("KP%d", n));
		keymap->addAction(action);
	}
	return Common::Keymap::arrayOf(keymap);
}

} // End of namespace Lomvar
