#ifndef BACKENDS_HEADLESS_EVENT_SCRIPT_H
#define BACKENDS_HEADLESS_EVENT_SCRIPT_H

#include "common/array.h"
#include "common/str.h"

namespace Backends {

// One input event of a script. type takes the numbers of Common::EventType (1 key down, 2 key up,
// 3 mouse move, 4/5 left down/up, 6/7 right down/up, 8/9 wheel up/down, 10 quit, 13/14 middle
// down/up, 16 return to launcher, 20/21 custom action start/end, 36/37 focus gained/lost).
struct ScriptEvent {
	// Due when the clock reaches atMillis, or, when afterFrame >= 0, once that many frames were
	// presented (atMillis is then unused).
	uint32 atMillis = 0;
	int32 afterFrame = -1;
	int type = 0;
	int keycode = 0;
	// 0: the key code's usual character (Common::defaultAsciiForKeyCode).
	uint16 ascii = 0;
	uint8 flags = 0;
	int x = 0, y = 0;
	bool hasMouse = false;
	int customType = 0;
	// A dialog's "press": the widget pressed (type kPressWidget).
	Common::String widget;
};

// The type of a dialog's "press" event, which is no event of the event manager.
const int kPressWidget = -1;

// Timed input for the headless system.
//
// Text form, one event a line; '#' starts a comment, blank lines are skipped, words are split by
// spaces or tabs. A line starts with its time: a number of milliseconds, or "f<N>" for "once N
// frames were presented". Then one of
//   key <keycode> [ascii]     key down then key up (no ascii: the key code's usual character)
//   keydown <keycode> [ascii] key down only
//   keyup <keycode> [ascii]   key up only
//   move <x> <y>              mouse move
//   click <x> <y>             move there, left down, left up
//   rclick <x> <y>            move there, right down, right up
//   mclick <x> <y>            move there, middle down, middle up
//   ldown|lup|rdown|rup <x> <y>   single button events
//   wheelup|wheeldown <x> <y> wheel
//   quit | rtl                quit / return to launcher
//   custom <action>           custom engine action start then end
//   focusin | focusout        focus gained / lost
//   type <text>               each character of the text (the rest of the line, its words
//                             joined by one space) pressed and let go
//   dialog <event>            any of the events above, given to the host's dialog (the main
//                             menu, the save chooser, a message) that is open when it falls due
//   dialog press <widget>     the dialog's button of that name pressed, as a click on it
//                             ("GlobalMenu.Save"); a button that is not offered is warned of
// A key code may also be written as a single quoted character: key 'a'; and with the modifiers
// held before it, each followed by '+': key ctrl+286 (Ctrl+F5), key shift+ctrl+'s'.
// Modifiers: ctrl, alt, shift, meta.
// Events fire in order of their due point; events with the same due point keep the order in
// which they were written. The game never sees a dialog event: a dialog that opens while the
// engine runs takes the dialog events that are due then, in the order written, and closes as it
// does without them when it is left open; those due later wait for a later dialog.
class EventScript {
public:
	// Appends the events of text; false with a message naming the line on the first bad line
	// (events of the lines before it are kept).
	bool parse(const Common::String &text, Common::String *errorMessage = nullptr);
	bool loadFile(const Common::String &path, Common::String *errorMessage = nullptr);

	void add(const ScriptEvent &ev);
	// Helpers for scripts written in code.
	void addKey(uint32 atMillis, int keycode, uint16 ascii = 0, uint8 flags = 0);
	void addClick(uint32 atMillis, int x, int y, bool right = false);
	void addMove(uint32 atMillis, int x, int y);
	void addQuit(uint32 atMillis);
	void addReturnToLauncher(uint32 atMillis);
	void addCustomAction(uint32 atMillis, int action);

	// Takes the first event due at time now with frames presented, in firing order.
	bool takeDue(uint32 now, uint32 frames, ScriptEvent &out);
	// The same for the events meant for a dialog.
	bool takeDueDialogEvent(uint32 now, uint32 frames, ScriptEvent &out);
	// True when takeDue(now, frames) is known to find nothing, without looking at the events
	// (false may still find nothing).
	bool knownNothingDue(uint32 now, uint32 frames) const {
		return _nextKnown && now < _nextMillis && frames < _nextFrame;
	}
	// For how many milliseconds after now takeDue(.., frames) is known to find nothing (0 when
	// that is not known): the clock may reach now + that before an event falls due.
	uint32 knownQuietMillis(uint32 now, uint32 frames) const {
		return knownNothingDue(now, frames) ? _nextMillis - now - 1 : 0;
	}
	// The game's events not yet taken (the dialogs' are not counted).
	uint32 pending() const { return _events.size(); }
	const Common::Array<ScriptEvent> &events() const { return _events; }
	const Common::Array<ScriptEvent> &dialogEvents() const { return _dialogEvents; }
	void clear() {
		_events.clear();
		_dialogEvents.clear();
		_nextKnown = false;
	}

private:
	static bool isDue(const ScriptEvent &e, uint32 now, uint32 frames) {
		return e.afterFrame >= 0 ? frames >= (uint32)e.afterFrame : now >= e.atMillis;
	}

	Common::Array<ScriptEvent> _events;
	// In the order written.
	Common::Array<ScriptEvent> _dialogEvents;
	// The earliest due point of each kind among _events (while _nextKnown), so that a poll with
	// nothing due does not look at every event.
	bool _nextKnown = false;
	uint32 _nextMillis = 0;
	uint32 _nextFrame = 0;
};

} // End of namespace Backends

#endif
