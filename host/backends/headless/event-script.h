#ifndef BACKENDS_HEADLESS_EVENT_SCRIPT_H
#define BACKENDS_HEADLESS_EVENT_SCRIPT_H

#include "common/array.h"
#include "common/str.h"

#include <vector>

namespace Backends {

// One input event of a script. type takes the numbers of Common::EventType (1 key down, 2 key up,
// 3 mouse move, 4/5 left down/up, 6/7 right down/up, 8/9 wheel up/down, 10 quit, 13/14 middle
// down/up, 16 return to launcher, 20/21 custom action start/end, 31/32 and 33/34 the first and
// second extra (X) mouse button down/up, 36/37 focus gained/lost).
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
	// A key down the window repeats while the key is held (Common::Event::kbdRepeat).
	bool repeat = false;
	int x = 0, y = 0;
	bool hasMouse = false;
	int customType = 0;
	// A dialog's "press": the widget pressed (type kPressWidget).
	Common::String widget;
	// A dialog's "wait": the milliseconds the dialog stays open (type kDialogWait).
	uint32 waitMillis = 0;
};

// The types of a dialog's "press" and "wait" events, which are no events of the event manager.
const int kPressWidget = -1;
const int kDialogWait = -2;
// The longest wait a dialog's "wait" asks for: a day.
const uint32 kMaxDialogWaitMillis = 86400000;

// Timed input for the headless system.
//
// Text form, one event a line; '#' starts a comment, blank lines are skipped, words are split by
// spaces or tabs. A line starts with its time: a number of milliseconds, or "f<N>" for "once N
// frames were presented". Then one of
//   key <keycode> [ascii]     key down then key up (no ascii: the key code's usual character)
//   keydown <keycode> [ascii] key down only
//   keyup <keycode> [ascii]   key up only
//   keyrepeat <keycode> [ascii]  key down marked as the window's repeat of the key held
//   move <x> <y>              mouse move
//   click <x> <y>             move there, left down, left up
//   rclick <x> <y>            move there, right down, right up
//   mclick <x> <y>            move there, middle down, middle up
//   x1click|x2click <x> <y>   move there, the extra button down, up
//   ldown|lup|rdown|rup|mdown|mup|x1down|x1up|x2down|x2up <x> <y>   single button events
//   wheelup|wheeldown <x> <y> wheel
//   quit | rtl                quit / return to launcher
//   custom <action>           custom engine action start then end
//   focusin | focusout        focus gained / lost
//   type <text>               each character of the text (the rest of the line, its words
//                             joined by one space, in UTF-8) pressed and let go; a character
//                             past ASCII comes with no key (KEYCODE_INVALID), as an input
//                             method gives it, and one past U+FFFF is refused (a key event's
//                             character holds 16 bits)
//   dialog <event>            any of the events above, given to the host's dialog (the main
//                             menu, the save chooser, a message) that is open when it falls due
//   dialog press <widget>     the dialog's button of that name pressed, as a click on it
//                             ("GlobalMenu.Save"); a button that is not offered is warned of
//   dialog wait <ms>          the dialog left open that long (at most a day), as a player leaves
//                             a window: the clock, the timers and the sound card go on meanwhile;
//                             a dialog that closes itself after a while (a timed message) ends
//                             the wait then, and a stop (--stop-at) that falls in it cancels the
//                             dialog as a closed window does
// A key code may also be written as a single quoted character: key 'a'; and with the modifiers
// held before it, each followed by '+': key ctrl+286 (Ctrl+F5), key shift+ctrl+'s'.
// Modifiers: ctrl, alt, shift, meta.
// Numbers stand for what the event carries: times from 0 to 4294967295 ms, frames from 0 to
// 2147483647, positions from -32768 to 32767, key codes those of Common::KeyCode (0 to
// KEYCODE_LAST - 1), characters from 0 to 65535, actions from 0 to 2147483647; a number outside its range is refused with its line. A script holds at
// most kMaxEvents events (a line that would pass them is refused).
// Events fire in order of their due point; events with the same due point keep the order in
// which they were written (a timed event and a frame-counted one both due fire in that order
// too). The game never sees a dialog event: a dialog that opens while the engine runs takes the
// dialog events that are due then, in the order written, and closes as it does without them
// when it is left open; those due later wait for a later dialog.
//
// Adding an event due no earlier than those of its kind, and taking one, cost the same however
// many events the script holds; a script's text is sorted once, whatever the order of its lines.
class EventScript {
public:
	// The most events a script holds, the game's and the dialogs' together.
	static const uint32 kMaxEvents = 1u << 20;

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
		return now < nextMillis() && frames < nextFrame();
	}
	// For how many milliseconds after now takeDue(.., frames) is known to find nothing (0 when
	// that is not known): the clock may reach now + that before an event falls due.
	uint32 knownQuietMillis(uint32 now, uint32 frames) const {
		return knownNothingDue(now, frames) ? nextMillis() - now - 1 : 0;
	}
	// The game's events not yet taken (the dialogs' are not counted).
	uint32 pending() const { return _timed.pending() + _framed.pending(); }
	// The game's events not yet taken, in the order they fire when all are due.
	Common::Array<ScriptEvent> events() const;
	// The dialogs' events not yet taken, in the order written.
	Common::Array<ScriptEvent> dialogEvents() const;
	void clear() {
		_timed.clear();
		_framed.clear();
		_dialog.clear();
		_framedTaken.clear();
		_serial = 0;
	}

private:
	static const uint32 kNone = 0xFFFFFFFF;
	// An event with the number of its adding. A timed event also keeps the frame-counted event
	// it comes after when both are due (the one before it in the order of adding, see add()):
	// kNone for none.
	struct Entry {
		ScriptEvent event;
		uint32 serial;
		uint32 framedBefore;
	};
	// Events not yet taken, from head on; kept sorted by due point, then serial.
	struct Queue {
		Common::Array<Entry> entries;
		uint32 head = 0;

		uint32 pending() const { return entries.size() - head; }
		const Entry *front() const { return head < entries.size() ? &entries[head] : nullptr; }
		const Entry *back() const { return head < entries.size() ? &entries.back() : nullptr; }
		ScriptEvent take();
		void clear() {
			entries.clear();
			head = 0;
		}
	};

	static bool isFramed(const ScriptEvent &e) { return e.afterFrame >= 0; }
	static uint32 dueAt(const ScriptEvent &e) { return isFramed(e) ? (uint32)e.afterFrame : e.atMillis; }
	static bool isDue(const ScriptEvent &e, uint32 now, uint32 frames) {
		return isFramed(e) ? frames >= (uint32)e.afterFrame : now >= e.atMillis;
	}
	// The earliest due point of each kind among the game's events; 0xFFFFFFFF when there is none.
	uint32 nextMillis() const { return _timed.front() ? _timed.front()->event.atMillis : 0xFFFFFFFF; }
	uint32 nextFrame() const { return _framed.front() ? (uint32)_framed.front()->event.afterFrame : 0xFFFFFFFF; }
	uint32 held() const { return pending() + _dialog.pending(); }
	Queue &queueOf(const ScriptEvent &e) { return isFramed(e) ? _framed : _timed; }
	// Whether the timed event t fires before the first frame-counted event left when both are
	// due, framedTaken telling by serial the frame-counted events taken.
	static bool firesBefore(const Entry &t, const std::vector<bool> &framedTaken) {
		return t.framedBefore == kNone || (t.framedBefore < framedTaken.size() && framedTaken[t.framedBefore]);
	}
	static void markTaken(std::vector<bool> &framedTaken, uint32 serial) {
		if (framedTaken.size() <= serial)
			framedTaken.resize(serial + 1);
		framedTaken[serial] = true;
	}
	bool parseLines(const Common::String &text, Common::Array<ScriptEvent> &read, Common::String *errorMessage);
	// Adds the events, each as add() would in turn.
	void addAll(const Common::Array<ScriptEvent> &events);
	Entry makeEntry(const ScriptEvent &ev, uint32 framedBefore);

	Queue _timed, _framed;
	// In the order written.
	Queue _dialog;
	uint32 _serial = 0;
	// By serial: the frame-counted events taken.
	std::vector<bool> _framedTaken;
};

} // End of namespace Backends

#endif
