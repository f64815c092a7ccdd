#ifndef COMMON_ACTION_H
#define COMMON_ACTION_H

#include "common/events.h"
#include "common/str.h"
#include "common/str-array.h"

namespace Common {

// Ids of the host's standard actions; engines use them for their own bindings of the same kind.
extern const char *const kStandardActionLeftClick;
extern const char *const kStandardActionMiddleClick;
extern const char *const kStandardActionRightClick;
extern const char *const kStandardActionInteract;
extern const char *const kStandardActionSkip;
extern const char *const kStandardActionPause;
extern const char *const kStandardActionMoveUp;
extern const char *const kStandardActionMoveDown;
extern const char *const kStandardActionMoveLeft;
extern const char *const kStandardActionMoveRight;
extern const char *const kStandardActionOpenMainMenu;
extern const char *const kStandardActionLoad;
extern const char *const kStandardActionSave;
extern const char *const kStandardActionOpenSettings;
extern const char *const kStandardActionEE;
extern const char *const kStandardActionCut;
extern const char *const kStandardActionCopy;
extern const char *const kStandardActionPaste;

// One thing the user can do, the event it raises and the inputs bound to it by default.
class Action {
public:
	// The id is copied, so it may come from a temporary string.
	Action(const char *id, const U32String &label);
	Action(const Action &) = delete;
	Action &operator=(const Action &) = delete;

	// Points into the action's own copy of the id.
	const char *id;
	U32String description;

	// The event raised while the input is pressed. For key, button and custom action events the
	// release raises the matching end event; a quit or predictive-dialog action raises nothing
	// on release.
	Event event;

	void setEvent(const Event &evt) { event = evt; }
	void setEvent(EventType type);
	void setKeyEvent(const KeyState &key);
	void setLeftClickEvent() { setEvent(EVENT_LBUTTONDOWN); }
	void setMiddleClickEvent() { setEvent(EVENT_MBUTTONDOWN); }
	void setRightClickEvent() { setEvent(EVENT_RBUTTONDOWN); }
	void setMouseWheelUpEvent() { setEvent(EVENT_WHEELUP); }
	void setMouseWheelDownEvent() { setEvent(EVENT_WHEELDOWN); }
	void setQuitEvent() { setEvent(EVENT_QUIT); }
	void setPredictiveInputEvent() { setEvent(EVENT_PREDICTIVE_DIALOG); }
	void setCustomEngineActionEvent(CustomEventType type);
	void setCustomBackendActionEvent(CustomEventType type);

	// Held keys bound to this action repeat it; without this call repeats are dropped.
	void allowKbdRepeats() { _shouldTriggerOnKbdRepeats = true; }
	bool shouldTriggerOnKbdRepeats() const { return _shouldTriggerOnKbdRepeats; }

	// Adds a default binding by input name ("MOUSE_LEFT", "C+f", "a", "F5", "KP1", "JOY_A", ...).
	// Names are kept in order; "" is kept but binds nothing.
	void addDefaultInputMapping(const String &hwId) { _defaultInputMapping.push_back(hwId); }
	const StringArray &getDefaultInputMapping() const { return _defaultInputMapping; }

private:
	String _id;
	bool _shouldTriggerOnKbdRepeats = false;
	StringArray _defaultInputMapping;
};

} // End of namespace Common

#endif
