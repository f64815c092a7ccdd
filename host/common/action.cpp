/*
 * Stores the ids of the standard actions and fills in the event an action raises; each setter
 * replaces the whole event, so the last call decides.
 */
#include "common/action.h"

namespace Common {

// The extern declarations in the header give these const pointers external linkage; without them
// each would be local here and other users would fail to link.
const char *const kStandardActionLeftClick = "LCLK";
const char *const kStandardActionMiddleClick = "MCLK";
const char *const kStandardActionRightClick = "RCLK";
const char *const kStandardActionInteract = "INTRCT";
const char *const kStandardActionSkip = "SKIP";
const char *const kStandardActionPause = "PAUSE";
const char *const kStandardActionMoveUp = "UP";
const char *const kStandardActionMoveDown = "DOWN";
const char *const kStandardActionMoveLeft = "LEFT";
const char *const kStandardActionMoveRight = "RIGHT";
const char *const kStandardActionOpenMainMenu = "MENU";
const char *const kStandardActionLoad = "LOAD";
const char *const kStandardActionSave = "SAVE";
const char *const kStandardActionOpenSettings = "OPTS";
const char *const kStandardActionEE = "WTF";
const char *const kStandardActionCut = "CUT";
const char *const kStandardActionCopy = "COPY";
const char *const kStandardActionPaste = "PASTE";

Action::Action(const char *i, const U32String &label) : id(nullptr), description(label), _id(i) {
	// Set in the body because id is declared before _id, so _id is not yet constructed when id is
	// initialized.
	id = _id.c_str();
}

void Action::setEvent(EventType type) {
	event = Event(type);
}

void Action::setKeyEvent(const KeyState &key) {
	event = Event(EVENT_KEYDOWN);
	// The key goes in after the fresh event, whose assignment would otherwise overwrite it.
	event.kbd = key;
}

void Action::setCustomEngineActionEvent(CustomEventType type) {
	event = Event(EVENT_CUSTOM_ENGINE_ACTION_START);
	event.customType = type;
}

void Action::setCustomBackendActionEvent(CustomEventType type) {
	event = Event(EVENT_CUSTOM_BACKEND_ACTION_START);
	event.customType = type;
}

} // End of namespace Common
