#ifndef COMMON_EVENTS_H
#define COMMON_EVENTS_H

#include "common/keyboard.h"
#include "common/rect.h"
#include "common/array.h"
#include "common/list.h"
#include "common/queue.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/str.h"

#include <atomic>

namespace Common {

class Keymapper;

// Event kinds. Engines compare raw numbers, so every value is fixed; new kinds take free numbers.
enum EventType {
	EVENT_INVALID = 0,
	EVENT_KEYDOWN = 1,
	EVENT_KEYUP = 2,
	EVENT_MOUSEMOVE = 3,
	EVENT_LBUTTONDOWN = 4,
	EVENT_LBUTTONUP = 5,
	EVENT_RBUTTONDOWN = 6,
	EVENT_RBUTTONUP = 7,
	EVENT_WHEELUP = 8,
	EVENT_WHEELDOWN = 9,
	EVENT_QUIT = 10,
	// The screen size, format or scaling changed; engines that keep screen-sized state refresh it.
	EVENT_SCREEN_CHANGED = 11,
	EVENT_PREDICTIVE_DIALOG = 12,
	EVENT_MBUTTONDOWN = 13,
	EVENT_MBUTTONUP = 14,
	// The user asked for the host's main menu.
	EVENT_MAINMENU = 15,
	EVENT_RETURN_TO_LAUNCHER = 16,
	EVENT_MUTE = 17,
	EVENT_VIRTUAL_KEYBOARD = 18,
	// A file was dropped on the window; its path is in Event::path.
	EVENT_DROP_FILE = 19,
	EVENT_CUSTOM_ENGINE_ACTION_START = 20,
	EVENT_CUSTOM_ENGINE_ACTION_END = 21,
	EVENT_CUSTOM_BACKEND_ACTION_START = 22,
	EVENT_CUSTOM_BACKEND_ACTION_END = 23,
	EVENT_CUSTOM_BACKEND_ACTION_AXIS = 24,
	EVENT_JOYAXIS_MOTION = 25,
	EVENT_JOYBUTTON_DOWN = 26,
	EVENT_JOYBUTTON_UP = 27,
	EVENT_CLIPBOARD_UPDATE = 28,
	EVENT_CUSTOM_BACKEND_HARDWARE = 29,
	// Opens the engine's debugger console (raised by the console key).
	EVENT_DEBUGGER = 30,
	EVENT_X1BUTTONDOWN = 31,
	EVENT_X1BUTTONUP = 32,
	EVENT_X2BUTTONDOWN = 33,
	EVENT_X2BUTTONUP = 34,
	// The set of input devices changed (a joystick was plugged in or out).
	EVENT_INPUT_CHANGED = 35,
	EVENT_FOCUS_GAINED = 36,
	EVENT_FOCUS_LOST = 37,
	// First number free for engine- or host-defined kinds. The host posts it with customType
	// holding a timer id where an engine asks for timer events.
	EVENT_USER_FIRST_AVAILABLE = 1000,
	EVENT_TIMER = 1000
};

typedef uint32 CustomEventType;

// Joystick buttons as the back end reports them (game-controller layout).
enum JoystickButton {
	JOYSTICK_BUTTON_INVALID = -1,
	JOYSTICK_BUTTON_A = 0,
	JOYSTICK_BUTTON_B = 1,
	JOYSTICK_BUTTON_X = 2,
	JOYSTICK_BUTTON_Y = 3,
	JOYSTICK_BUTTON_BACK = 4,
	JOYSTICK_BUTTON_GUIDE = 5,
	JOYSTICK_BUTTON_START = 6,
	JOYSTICK_BUTTON_LEFT_STICK = 7,
	JOYSTICK_BUTTON_RIGHT_STICK = 8,
	JOYSTICK_BUTTON_LEFT_SHOULDER = 9,
	JOYSTICK_BUTTON_RIGHT_SHOULDER = 10,
	JOYSTICK_BUTTON_DPAD_UP = 11,
	JOYSTICK_BUTTON_DPAD_DOWN = 12,
	JOYSTICK_BUTTON_DPAD_LEFT = 13,
	JOYSTICK_BUTTON_DPAD_RIGHT = 14
};

struct JoystickState {
	byte axis = 0;
	int16 position = 0;   // -32768..32767
	byte button = 0;
};

// Mouse-button bits of EventManager::getButtonState().
enum {
	MOUSE_BUTTON_LEFT_BIT = 1 << 0,
	MOUSE_BUTTON_RIGHT_BIT = 1 << 1,
	MOUSE_BUTTON_MIDDLE_BIT = 1 << 2
};

struct Event {
	EventType type = EVENT_INVALID;
	// On a key-down: true when the back end repeats a held key.
	bool kbdRepeat = false;
	KeyState kbd;
	// Position of every mouse event, in pixels of the current screen mode.
	Point mouse;
	// Motion since the previous mouse event.
	Point relMouse;
	// The action number of custom action events; the timer id of EVENT_TIMER.
	CustomEventType customType = 0;
	JoystickState joystick;
	// File path of EVENT_DROP_FILE.
	String path;

	Event() {}
	explicit Event(EventType t) : type(t) {}
};

// Whether an event is a mouse event whose position is meaningful.
bool isMouseEvent(const Event &event);

// Something that produces hardware events: a back end's window system, a test, a recorder.
class EventSource {
public:
	virtual ~EventSource() {}
	// Takes the next event; false when none is waiting.
	virtual bool pollEvent(Event &event) = 0;
	// False for sources whose events must not pass through the key mapper.
	virtual bool allowMapping() const { return true; }
	// True only when pollEvent would find nothing now and change nothing: a source that can
	// tell so cheaply spares a poll of the manager its lock. Asked on the polling thread.
	virtual bool knownEmpty() const { return false; }
	// For how many milliseconds of the system's clock moving on from now (and nothing else
	// happening: no frame presented, no event added) pollEvent would still find nothing, at
	// every point of the way: 0 when the source cannot tell. Asked on the polling thread.
	virtual uint32 quietMillis() const { return 0; }
};

// An event source that hands out the events given to addEvent, in order. Thread-safe, so a
// back end thread may add while the engine thread polls. A poll that finds it empty takes no
// lock: the queue's length is kept apart, and an event added meanwhile is simply the next one.
class ArtificialEventSource : public EventSource {
public:
	void addEvent(const Event &event);
	bool pollEvent(Event &event) override;
	bool hasEvents() const { return _queued.load(std::memory_order_acquire) != 0; }
	void clear();
private:
	mutable Mutex _mutex;
	Queue<Event> _queue;
	// The queue's length, changed only under the lock.
	std::atomic<uint32> _queued{0};
};

// Called instead of delivering the console key.
typedef void (*DebuggerKeyProc)(void *refCon);
// Called instead of delivering EVENT_MAINMENU.
typedef void (*MainMenuProc)(void *refCon);

// The engine's view of input. Hardware events come from the registered sources (and from
// addEvent), pass through the key mapper and are handed out one at a time by pollEvent, which
// also keeps the mouse position, button and modifier state and the quit state.
//
// The window reports no releases once it lost the input: before an EVENT_FOCUS_LOST the game
// gets the releases of every action, mouse button and key it holds (the actions' through the key
// mapper), at the pointer's last position; the window's own releases of them, should they come
// after all, are dropped, up to the input's next press.
//
// Quit handling: a polled EVENT_QUIT sets shouldQuit(); a polled EVENT_RETURN_TO_LAUNCHER sets
// both shouldQuit() and shouldReturnToLauncher(). Events behind it stay queued. While the quit
// is pending (until resetQuit), it is delivered again once per drain: after pollEvent has
// answered false, the next pollEvent hands out one more quit (or return-to-launcher) event, then
// the queue continues. So a loop that drains until false always ends, and a nested menu that
// only reacts to quit events still sees one at its first poll.
//
// A poll that would find nothing anywhere (no processed event waiting, no quit pending, the
// artificial source empty and every source knownEmpty) answers false without the lock; the
// sources are registered and removed on the polling thread.
class EventManager {
public:
	EventManager();
	virtual ~EventManager();
	EventManager(const EventManager &) = delete;
	EventManager &operator=(const EventManager &) = delete;

	// Adds a hardware event source, polled in the order registered. With autoFree the manager
	// deletes it at destruction or removal.
	void registerSource(EventSource *source, bool autoFree = false);
	void unregisterSource(EventSource *source);

	// Feeds one hardware event (it passes through the key mapper like those of the sources).
	virtual void addEvent(const Event &event);

	virtual bool pollEvent(Event &event);
	// For how many milliseconds of the system's clock moving on from now a poll would still find
	// nothing, at every point of the way, as long as nothing is added or presented meanwhile: 0
	// unless a poll now would find nothing and every source can tell (see
	// EventSource::quietMillis). A loop that polls each millisecond while it waits may wait that
	// many more at once.
	uint32 quietMillis() const;
	// Puts an already processed event back: it is delivered after those already waiting, before
	// newer hardware events, without passing through the key mapper again.
	virtual void pushEvent(const Event &event);

	virtual Point getMousePos() const;
	// Bit 0 left, bit 1 right, bit 2 middle (MOUSE_BUTTON_*_BIT).
	virtual int getButtonState() const;
	// KBD_* flags of the last key event.
	virtual int getModifierState() const;

	virtual int shouldQuit() const;
	virtual int shouldReturnToLauncher() const;
	virtual void resetQuit();
	virtual void resetReturnToLauncher();

	// Drops queued (not yet polled) mouse events, or keyboard events (key down/up and custom
	// engine action events).
	virtual void purgeMouseEvents();
	virtual void purgeKeyboardEvents();

	virtual Keymapper *getKeymapper();

	// The console key is Ctrl+Alt+D. When a handler is set, a key-down of that key calls it
	// instead of being delivered (its key-up is dropped as well); without a handler it is an
	// ordinary key.
	void setDebuggerKeyHandler(DebuggerKeyProc proc, void *refCon);
	static bool isDebuggerKey(const KeyState &key);

	// An input a host dialog or the console took from the window while it was open. A release
	// ends what was pressed before it (an action of the key mapper, the console key, a key or
	// mouse button the game got as it was) as it would have here: the answer is the events the
	// game is to get for it once the dialog closed. A press is the host's: its release, when it
	// comes after the dialog closed, is dropped (until the input is pressed anew). A focus lost
	// ends everything the game holds, as below.
	List<Event> inputTakenByHost(const Event &input);

	// The host's main menu (EVENT_MAINMENU, from the global key map's Ctrl+F5): when a handler
	// is set, pollEvent calls it for such an event instead of handing the event out, without
	// the lock held, and then goes on with the events behind it. While the handler runs, a
	// further EVENT_MAINMENU is dropped. Without a handler the event is delivered as any other.
	void setMainMenuHandler(MainMenuProc proc, void *refCon);

private:
	// pollEvent without the main-menu handling.
	bool pollQueued(Event &event);
	void fetchHardwareEvents();
	void queueMapped(const Event &hardware, bool allowMapping);
	// Called under the lock whenever _pending changed.
	void pendingChanged() { _pendingEmpty.store(_pending.empty(), std::memory_order_release); }
	// A poll now would answer false and change nothing.
	bool knownIdle() const;
	void updateState(const Event &event);
	static void forgetKey(Array<KeyCode> &keys, KeyCode key);
	// Under the lock: whether the event releases a press the host took (and forgets that press),
	// and forgets such a press when the game gets a press of its own of the input.
	bool takeHostRelease(const Event &release);
	void forgetHostPress(const Event &press);
	// Under the lock, for a focus lost: the releases of the actions the key mapper holds (their
	// inputs' own releases, should they come, are dropped), and the releases of the buttons and
	// keys the game holds besides (taken off the button state and the keys held now).
	List<Event> endActionsHeld(const Point &mouse);
	void releaseWhatTheGameHolds(List<Event> &out);
	// Under the lock: the input of a release handed to the game in place of the window's is
	// let go; its release from the window, waiting or yet to come, is dropped.
	void dropLaterRelease(const Event &release);

	struct SourceEntry {
		EventSource *source;
		ScopedPtr<EventSource> owned; // source, when registered with autoFree
	};
	mutable Mutex _mutex;
	// Declared before the sources, so that the owned sources go first.
	ScopedPtr<Keymapper> _keymapper;
	Array<SourceEntry> _sources;
	ArtificialEventSource _artificial;
	List<Event> _pending;
	// Whether _pending is empty, changed only under the lock, read without it.
	std::atomic<bool> _pendingEmpty{true};

	Point _mousePos;
	// Where the last mouse event the sources gave put the pointer (ahead of _mousePos by the
	// events waiting).
	Point _queuedMouse;
	int _buttonState = 0;
	int _modifierState = 0;
	// The keys the game got a press of and no release yet.
	Array<KeyCode> _heldKeys;
	// Changed only under the lock, read without it: engines ask for them all the time.
	std::atomic<bool> _shouldQuit{false};
	std::atomic<bool> _shouldReturnToLauncher{false};
	bool _redeliverQuit = false;

	DebuggerKeyProc _debuggerProc = nullptr;
	void *_debuggerRefCon = nullptr;
	// The presses a host dialog or the console took (the console key among them) whose release
	// has not come yet: the keys, and the mouse buttons as bits of the button state.
	Array<KeyCode> _hostKeys;
	int _hostButtons = 0;

	MainMenuProc _mainMenuProc = nullptr;
	void *_mainMenuRefCon = nullptr;
	bool _inMainMenu = false;
};

} // End of namespace Common

#endif
