#include <gtest/gtest.h>

#include "common/events.h"
#include "common/keymapper.h"

#include <thread>

using namespace Common;

namespace {

Event keyEvent(EventType type, KeyCode code, uint8 flags = 0) {
	Event e(type);
	e.kbd = KeyState(code, defaultAsciiForKeyCode(code), flags);
	return e;
}

Event mouseEvent(EventType type, int16 x, int16 y) {
	Event e(type);
	e.mouse = Point(x, y);
	return e;
}

// Drains the manager until pollEvent answers false and returns the types seen.
Array<int> drain(EventManager &em) {
	Array<int> types;
	Event e;
	while (em.pollEvent(e))
		types.push_back(e.type);
	return types;
}

} // namespace

// Engines compare and translate raw numbers, so these values must never move.
TEST(EventNumbers, FixedValues) {
	const struct { int actual, expected; } cases[] = {
		{ EVENT_KEYDOWN, 1 }, { EVENT_KEYUP, 2 }, { EVENT_MOUSEMOVE, 3 },
		{ EVENT_LBUTTONDOWN, 4 }, { EVENT_LBUTTONUP, 5 }, { EVENT_RBUTTONDOWN, 6 }, { EVENT_RBUTTONUP, 7 },
		{ EVENT_WHEELUP, 8 }, { EVENT_WHEELDOWN, 9 }, { EVENT_QUIT, 10 }, { EVENT_PREDICTIVE_DIALOG, 12 },
		{ EVENT_MBUTTONDOWN, 13 }, { EVENT_MBUTTONUP, 14 }, { EVENT_RETURN_TO_LAUNCHER, 16 },
		{ EVENT_CUSTOM_ENGINE_ACTION_START, 20 }, { EVENT_CUSTOM_ENGINE_ACTION_END, 21 },
		{ EVENT_FOCUS_GAINED, 36 }, { EVENT_FOCUS_LOST, 37 }, { EVENT_TIMER, 1000 },
		{ KEYCODE_BACKSPACE, 8 }, { KEYCODE_TAB, 9 }, { KEYCODE_RETURN, 13 }, { KEYCODE_ESCAPE, 27 },
		{ KEYCODE_a, 97 }, { KEYCODE_z, 122 }, { KEYCODE_DELETE, 127 }, { KEYCODE_KP0, 256 },
		{ KEYCODE_KP9, 265 }, { KEYCODE_KP_PERIOD, 266 }, { KEYCODE_KP_ENTER, 271 }, { KEYCODE_KP_EQUALS, 272 },
		{ KEYCODE_UP, 273 }, { KEYCODE_LEFT, 276 }, { KEYCODE_PAGEDOWN, 281 }, { KEYCODE_F1, 282 },
		{ KEYCODE_F15, 296 }, { KEYCODE_F18, 299 }, { KEYCODE_NUMLOCK, 300 }, { KEYCODE_RSHIFT, 303 },
		{ KEYCODE_LALT, 308 }, { KEYCODE_LSUPER, 311 }, { KEYCODE_RSUPER, 312 }, { KEYCODE_COMPOSE, 314 },
		{ KEYCODE_PRINT, 316 }, { KEYCODE_UNDO, 322 }, { KEYCODE_SLEEP, 323 }, { KEYCODE_VOLUMEUP, 326 },
		{ KEYCODE_AC_SEARCH, 341 }, { KEYCODE_AUDIONEXT, 348 }, { KEYCODE_AUDIOPLAYPAUSE, 353 },
		{ KEYCODE_AUDIOMUTE, 354 }, { KBD_CTRL, 1 }, { KBD_ALT, 2 }, { KBD_SHIFT, 4 }, { KBD_META, 8 },
		{ KBD_NUM, 16 }, { KBD_CAPS, 32 }, { ASCII_F1, 315 }, { ASCII_F5, 319 }, { ASCII_F15, 329 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.actual, c.expected);
}

TEST(KeyState, CharacterFromKeyCodeAndFlags) {
	const struct { KeyCode code; uint16 ascii; } cases[] = {
		{ KEYCODE_a, 'a' }, { KEYCODE_SPACE, ' ' }, { KEYCODE_ESCAPE, 27 }, { KEYCODE_F1, 315 },
		{ KEYCODE_F5, 319 }, { KEYCODE_F15, 329 }, { KEYCODE_F16, 0 }, { KEYCODE_UP, 0 }, { KEYCODE_KP1, 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(KeyState(c.code).ascii, c.ascii) << c.code;

	KeyState k(KEYCODE_x, 'X', KBD_SHIFT | KBD_CTRL | KBD_CAPS);
	EXPECT_TRUE(k.hasFlags(KBD_SHIFT | KBD_CTRL));
	EXPECT_FALSE(k.hasFlags(KBD_SHIFT | KBD_ALT));
	// Lock states do not make two key states differ; held modifiers do.
	EXPECT_EQ(k, KeyState(KEYCODE_x, 'X', KBD_SHIFT | KBD_CTRL));
	EXPECT_NE(k, KeyState(KEYCODE_x, 'X', KBD_SHIFT));
}

TEST(EventManager, TracksMouseButtonsAndModifiers) {
	EventManager em;
	const struct { Event ev; int buttons; int16 x, y; int mods; } steps[] = {
		{ mouseEvent(EVENT_MOUSEMOVE, 10, 20), 0, 10, 20, 0 },
		{ mouseEvent(EVENT_LBUTTONDOWN, 11, 21), 1, 11, 21, 0 },
		{ mouseEvent(EVENT_RBUTTONDOWN, 12, 22), 3, 12, 22, 0 },
		{ mouseEvent(EVENT_MBUTTONDOWN, 13, 23), 7, 13, 23, 0 },
		{ keyEvent(EVENT_KEYDOWN, KEYCODE_LSHIFT, KBD_SHIFT), 7, 13, 23, KBD_SHIFT },
		{ mouseEvent(EVENT_LBUTTONUP, 14, 24), 6, 14, 24, KBD_SHIFT },
		{ keyEvent(EVENT_KEYUP, KEYCODE_LSHIFT, 0), 6, 14, 24, 0 },
	};
	for (const auto &s : steps)
		em.addEvent(s.ev);
	for (const auto &s : steps) {
		Event e;
		ASSERT_TRUE(em.pollEvent(e));
		EXPECT_EQ(e.type, s.ev.type);
		EXPECT_EQ(em.getButtonState(), s.buttons) << "after event " << s.ev.type;
		EXPECT_EQ(em.getMousePos(), Point(s.x, s.y));
		EXPECT_EQ(em.getModifierState(), s.mods);
	}
}

namespace {

// A map of the game's: F1 a custom action, Return a left click.
Keymap *heldGameMap() {
	Keymap *km = new Keymap(Keymap::kKeymapTypeGame, "held-test", U32String("Test"));
	Action *a = new Action("ACT", U32String("Act"));
	a->setCustomEngineActionEvent(7);
	a->addDefaultInputMapping("F1");
	km->addAction(a);
	a = new Action("CLICK", U32String("Click"));
	a->setLeftClickEvent();
	a->addDefaultInputMapping("RETURN");
	km->addAction(a);
	return km;
}

struct Polled {
	EventType type;
	KeyCode key;
	CustomEventType action;
};

void expectPolled(EventManager &em, const Polled *expected, size_t count) {
	for (size_t i = 0; i < count; ++i) {
		SCOPED_TRACE(testing::Message() << "event " << i);
		Event e;
		ASSERT_TRUE(em.pollEvent(e));
		EXPECT_EQ(expected[i].type, e.type);
		if (expected[i].key != KEYCODE_INVALID) {
			EXPECT_EQ(expected[i].key, e.kbd.keycode);
		}
		if (e.type == EVENT_CUSTOM_ENGINE_ACTION_END || e.type == EVENT_CUSTOM_ENGINE_ACTION_START) {
			EXPECT_EQ(expected[i].action, e.customType);
		}
		if (e.type == EVENT_LBUTTONUP || e.type == EVENT_MBUTTONUP) {
			EXPECT_EQ(Point(50, 60), e.mouse);
		}
	}
	Event e;
	EXPECT_FALSE(em.pollEvent(e));
}

} // namespace

// The window loses the input (another window took it, the player switched desktops) with
// buttons and keys down: the window never reports their releases. The game gets them before the
// focus lost, where the pointer was, every one once: a button held through the key mapper's
// click, a custom action, a button and keys the game got as they were. A release the window
// reports later after all, waiting already or coming afterwards, is dropped; the next press is
// the game's again. Without this a game that keeps its own record of what is down (a drag, a
// walk while held, a key held for a menu) takes them for held until pressed anew.
TEST(EventManager, FocusLostLetsGoOfWhatTheGameHeld) {
	for (const bool releasesWaiting : { true, false }) {
		SCOPED_TRACE(releasesWaiting ? "the window's releases already waiting" : "the window's releases later");
		EventManager em;
		em.getKeymapper()->addGameKeymap(heldGameMap());
		for (const Event &e : { mouseEvent(EVENT_LBUTTONDOWN, 30, 40), mouseEvent(EVENT_MBUTTONDOWN, 30, 40),
		                        keyEvent(EVENT_KEYDOWN, KEYCODE_a, KBD_SHIFT | KBD_CAPS),
		                        keyEvent(EVENT_KEYDOWN, KEYCODE_F1, KBD_CAPS), keyEvent(EVENT_KEYDOWN, KEYCODE_RETURN, KBD_CAPS),
		                        mouseEvent(EVENT_MOUSEMOVE, 50, 60) })
			em.addEvent(e);
		em.addEvent(Event(EVENT_FOCUS_LOST));
		Event repeat = keyEvent(EVENT_KEYDOWN, KEYCODE_a, KBD_CAPS);
		repeat.kbdRepeat = true;
		const Event late[] = {
			repeat, mouseEvent(EVENT_LBUTTONUP, 70, 80), keyEvent(EVENT_KEYUP, KEYCODE_a, KBD_CAPS),
			keyEvent(EVENT_KEYUP, KEYCODE_F1, KBD_CAPS), mouseEvent(EVENT_MBUTTONUP, 70, 80),
			keyEvent(EVENT_KEYUP, KEYCODE_RETURN, KBD_CAPS)
		};
		if (releasesWaiting)
			for (const Event &e : late)
				em.addEvent(e);
		const Polled held[] = {
			{ EVENT_LBUTTONDOWN, KEYCODE_INVALID, 0 }, { EVENT_MBUTTONDOWN, KEYCODE_INVALID, 0 },
			{ EVENT_KEYDOWN, KEYCODE_a, 0 }, { EVENT_CUSTOM_ENGINE_ACTION_START, KEYCODE_INVALID, 7 },
			{ EVENT_LBUTTONDOWN, KEYCODE_INVALID, 0 }, { EVENT_MOUSEMOVE, KEYCODE_INVALID, 0 },
			// The mapper's actions in the order pressed, then the rest the game holds.
			{ EVENT_LBUTTONUP, KEYCODE_INVALID, 0 }, { EVENT_CUSTOM_ENGINE_ACTION_END, KEYCODE_INVALID, 7 },
			{ EVENT_LBUTTONUP, KEYCODE_INVALID, 0 }, { EVENT_MBUTTONUP, KEYCODE_INVALID, 0 },
			{ EVENT_KEYUP, KEYCODE_a, 0 }, { EVENT_FOCUS_LOST, KEYCODE_INVALID, 0 },
		};
		expectPolled(em, held, ARRAYSIZE(held));
		EXPECT_EQ(0, em.getButtonState());
		EXPECT_EQ(KBD_CAPS, em.getModifierState());

		if (!releasesWaiting)
			for (const Event &e : late)
				em.addEvent(e);
		for (const Event &e : { mouseEvent(EVENT_LBUTTONDOWN, 50, 60), mouseEvent(EVENT_LBUTTONUP, 50, 60),
		                        keyEvent(EVENT_KEYDOWN, KEYCODE_a), keyEvent(EVENT_KEYUP, KEYCODE_a) })
			em.addEvent(e);
		const Polled after[] = {
			{ EVENT_LBUTTONDOWN, KEYCODE_INVALID, 0 }, { EVENT_LBUTTONUP, KEYCODE_INVALID, 0 },
			{ EVENT_KEYDOWN, KEYCODE_a, 0 }, { EVENT_KEYUP, KEYCODE_a, 0 },
		};
		expectPolled(em, after, ARRAYSIZE(after));
		EXPECT_EQ(0, em.getButtonState());
	}
}

// The same while a host dialog is open (the main menu over a piece dragged): the dialog takes
// the focus lost, and the game gets the releases of what it held once the dialog closed.
TEST(EventManager, FocusLostInADialogLetsGoOfWhatTheGameHeldAfterIt) {
	EventManager em;
	em.getKeymapper()->addGameKeymap(heldGameMap());
	for (const Event &e : { mouseEvent(EVENT_LBUTTONDOWN, 50, 60), keyEvent(EVENT_KEYDOWN, KEYCODE_b),
	                        keyEvent(EVENT_KEYDOWN, KEYCODE_F1) })
		em.addEvent(e);
	Event polled;
	while (em.pollEvent(polled)) {
	}
	ASSERT_EQ(MOUSE_BUTTON_LEFT_BIT, em.getButtonState());
	List<Event> ended = em.inputTakenByHost(Event(EVENT_FOCUS_LOST));
	// The window's releases, after the focus came back, in the dialog and after it.
	for (const Event &e : em.inputTakenByHost(mouseEvent(EVENT_LBUTTONUP, 70, 80)))
		ended.push_back(e);
	for (const Event &e : ended)
		em.pushEvent(e);
	for (const Event &e : { keyEvent(EVENT_KEYUP, KEYCODE_b), keyEvent(EVENT_KEYUP, KEYCODE_F1) })
		em.addEvent(e);
	const Polled expected[] = {
		{ EVENT_LBUTTONUP, KEYCODE_INVALID, 0 }, { EVENT_CUSTOM_ENGINE_ACTION_END, KEYCODE_INVALID, 7 },
		{ EVENT_KEYUP, KEYCODE_b, 0 },
	};
	expectPolled(em, expected, ARRAYSIZE(expected));
	EXPECT_EQ(0, em.getButtonState());
}

// What the game took for pressed when a host dialog opened (a piece dragged with the button
// held, a key walking the hero) and the dialog took the release of: the game gets that release
// once, afterwards; releases of what the game never saw pressed, or saw released, stay the
// dialog's. The button state follows the releases handed on.
TEST(EventManager, ReleasesADialogTookOfWhatTheGameHeldAreHandedOnOnce) {
	EventManager em;
	for (const Event &e : { mouseEvent(EVENT_LBUTTONDOWN, 40, 50), mouseEvent(EVENT_MBUTTONDOWN, 40, 50),
	                        keyEvent(EVENT_KEYDOWN, KEYCODE_b), keyEvent(EVENT_KEYDOWN, KEYCODE_c),
	                        keyEvent(EVENT_KEYUP, KEYCODE_c) })
		em.addEvent(e);
	Event polled;
	while (em.pollEvent(polled)) {
	}
	ASSERT_EQ(MOUSE_BUTTON_LEFT_BIT | MOUSE_BUTTON_MIDDLE_BIT, em.getButtonState());

	const struct {
		Event release;
		bool handedOn;
		int buttonsAfter;
	} steps[] = {
		{ mouseEvent(EVENT_LBUTTONUP, 60, 70), true, MOUSE_BUTTON_MIDDLE_BIT },
		{ mouseEvent(EVENT_LBUTTONUP, 60, 70), false, MOUSE_BUTTON_MIDDLE_BIT },
		{ mouseEvent(EVENT_RBUTTONUP, 60, 70), false, MOUSE_BUTTON_MIDDLE_BIT },
		{ mouseEvent(EVENT_MBUTTONUP, 60, 70), true, 0 },
		{ keyEvent(EVENT_KEYUP, KEYCODE_b), true, 0 },
		{ keyEvent(EVENT_KEYUP, KEYCODE_b), false, 0 },
		{ keyEvent(EVENT_KEYUP, KEYCODE_c), false, 0 },
		{ keyEvent(EVENT_KEYUP, KEYCODE_d), false, 0 },
	};
	for (const auto &s : steps) {
		SCOPED_TRACE(testing::Message() << "release " << s.release.type << " of key " << s.release.kbd.keycode);
		const List<Event> ended = em.inputTakenByHost(s.release);
		ASSERT_EQ(s.handedOn ? 1u : 0u, ended.size());
		if (s.handedOn) {
			EXPECT_EQ(s.release.type, ended.front().type);
			EXPECT_EQ(s.release.kbd.keycode, ended.front().kbd.keycode);
		}
		for (const Event &e : ended)
			em.pushEvent(e);
		while (em.pollEvent(polled)) {
		}
		EXPECT_EQ(s.buttonsAfter, em.getButtonState());
	}
}

// A press a host dialog took (the click on Resume, the Return that closes it) closes the dialog
// before its release comes: the release, and the key's repeats before it, are dropped when they
// come, never handed to the game, which did not see the press; the next press of the input is the game's, release and all, even when
// the release the dialog waited for never came. What the game held stays its own.
TEST(EventManager, TheReleaseOfAPressADialogTookIsNotTheGames) {
	EventManager em;
	em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_b));
	Event polled;
	ASSERT_TRUE(em.pollEvent(polled));
	for (const Event &press : { mouseEvent(EVENT_LBUTTONDOWN, 160, 70), mouseEvent(EVENT_RBUTTONDOWN, 160, 70),
	                            keyEvent(EVENT_KEYDOWN, KEYCODE_RETURN), keyEvent(EVENT_KEYDOWN, KEYCODE_ESCAPE),
	                            keyEvent(EVENT_KEYDOWN, KEYCODE_b) })
		EXPECT_TRUE(em.inputTakenByHost(press).empty());

	// After the dialog: Return held a moment longer, the Escape pressed anew by the player, the
	// others let go.
	Event repeat = keyEvent(EVENT_KEYDOWN, KEYCODE_RETURN);
	repeat.kbdRepeat = true;
	for (const Event &e : { mouseEvent(EVENT_LBUTTONUP, 160, 70), repeat, keyEvent(EVENT_KEYUP, KEYCODE_RETURN),
	                        keyEvent(EVENT_KEYDOWN, KEYCODE_ESCAPE), keyEvent(EVENT_KEYUP, KEYCODE_ESCAPE),
	                        mouseEvent(EVENT_RBUTTONUP, 160, 70), keyEvent(EVENT_KEYUP, KEYCODE_b),
	                        mouseEvent(EVENT_LBUTTONDOWN, 10, 10), mouseEvent(EVENT_LBUTTONUP, 10, 10),
	                        keyEvent(EVENT_KEYUP, KEYCODE_RETURN) })
		em.addEvent(e);
	const struct {
		EventType type;
		KeyCode key;
	} expected[] = {
		{ EVENT_KEYDOWN, KEYCODE_ESCAPE }, { EVENT_KEYUP, KEYCODE_ESCAPE }, { EVENT_KEYUP, KEYCODE_b },
		{ EVENT_LBUTTONDOWN, KEYCODE_INVALID }, { EVENT_LBUTTONUP, KEYCODE_INVALID }, { EVENT_KEYUP, KEYCODE_RETURN },
	};
	for (const auto &x : expected) {
		ASSERT_TRUE(em.pollEvent(polled));
		EXPECT_EQ(x.type, polled.type);
		if (x.key != KEYCODE_INVALID) {
			EXPECT_EQ(x.key, polled.kbd.keycode);
		}
	}
	EXPECT_FALSE(em.pollEvent(polled));
	EXPECT_EQ(0, em.getButtonState());
}

TEST(EventManager, QuitSetsStateAndIsRedeliveredOncePerDrain) {
	const struct { EventType type; bool launcher; } cases[] = {
		{ EVENT_QUIT, false }, { EVENT_RETURN_TO_LAUNCHER, true },
	};
	for (const auto &c : cases) {
		EventManager em;
		em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
		em.addEvent(Event(c.type));
		em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_b));

		Event e;
		ASSERT_TRUE(em.pollEvent(e));
		EXPECT_FALSE(em.shouldQuit());
		ASSERT_TRUE(em.pollEvent(e));
		EXPECT_EQ(e.type, c.type);
		EXPECT_TRUE(em.shouldQuit());
		EXPECT_EQ((bool)em.shouldReturnToLauncher(), c.launcher);
		// The events behind the quit stay queued.
		ASSERT_TRUE(em.pollEvent(e));
		EXPECT_EQ(e.kbd.keycode, KEYCODE_b);
		EXPECT_FALSE(em.pollEvent(e));

		// Every later drain starts with one more quit, then ends.
		for (int round = 0; round < 2; ++round)
			EXPECT_EQ(drain(em), Array<int>({ (int)c.type }));

		// New events after the repeated quit still arrive.
		em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_c));
		EXPECT_EQ(drain(em), Array<int>({ (int)c.type, EVENT_KEYDOWN }));

		em.resetQuit();
		EXPECT_FALSE(em.shouldQuit());
		EXPECT_FALSE(em.shouldReturnToLauncher());
		EXPECT_TRUE(drain(em).empty());
	}
}

// A source fed from another thread while it is polled hands out every event once, in the order
// added; emptied by polls or by clear, it has none.
TEST(ArtificialEventSource, FedFromAnotherThreadWhilePolled) {
	ArtificialEventSource source;
	const int n = 2000;
	std::thread feeder([&source]() {
		for (int i = 0; i < n; ++i)
			source.addEvent(mouseEvent(EVENT_MOUSEMOVE, (int16)i, 0));
	});
	Array<int> seen, expected;
	Event e;
	while ((int)seen.size() < n) {
		if (source.pollEvent(e))
			seen.push_back(e.mouse.x);
		else
			std::this_thread::yield();
	}
	feeder.join();
	for (int i = 0; i < n; ++i)
		expected.push_back(i);
	EXPECT_EQ(seen, expected);
	EXPECT_FALSE(source.hasEvents());
	EXPECT_FALSE(source.pollEvent(e));

	source.addEvent(mouseEvent(EVENT_MOUSEMOVE, 1, 0));
	source.addEvent(mouseEvent(EVENT_MOUSEMOVE, 2, 0));
	EXPECT_TRUE(source.hasEvents());
	source.clear();
	EXPECT_FALSE(source.hasEvents());
	EXPECT_FALSE(source.pollEvent(e));
	source.addEvent(mouseEvent(EVENT_MOUSEMOVE, 3, 0));
	ASSERT_TRUE(source.pollEvent(e));
	EXPECT_EQ(e.mouse.x, 3);
}

TEST(EventManager, PushedEventsKeepOrderAndSkipTheKeymapper) {
	EventManager em;
	Keymap *km = new Keymap(Keymap::kKeymapTypeGame, "game", U32String("Game"));
	Action *act = new Action("ACT", U32String("Act"));
	act->setCustomEngineActionEvent(7);
	act->addDefaultInputMapping("a");
	km->addAction(act);
	em.getKeymapper()->addGameKeymap(km);

	em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_b));
	Event e;
	ASSERT_TRUE(em.pollEvent(e));
	// Deferred events go back in the order they came and before hardware events added later.
	em.pushEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
	em.pushEvent(mouseEvent(EVENT_MOUSEMOVE, 5, 5));
	em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_a));

	ASSERT_TRUE(em.pollEvent(e));
	EXPECT_EQ(e.type, EVENT_KEYDOWN);
	EXPECT_EQ(e.kbd.keycode, KEYCODE_a);
	ASSERT_TRUE(em.pollEvent(e));
	EXPECT_EQ(e.type, EVENT_MOUSEMOVE);
	ASSERT_TRUE(em.pollEvent(e));
	EXPECT_EQ(e.type, EVENT_CUSTOM_ENGINE_ACTION_START);
	EXPECT_EQ(e.customType, 7u);
	EXPECT_FALSE(em.pollEvent(e));
}

TEST(EventManager, PurgeRemovesOnlyItsKind) {
	// The pushed custom action is queued before the hardware events, so it leads.
	const struct { bool mouse; Array<int> left; } cases[] = {
		{ true, { EVENT_CUSTOM_ENGINE_ACTION_START, EVENT_KEYDOWN, EVENT_QUIT } },
		{ false, { EVENT_MOUSEMOVE, EVENT_LBUTTONDOWN, EVENT_QUIT, EVENT_WHEELUP } },
	};
	for (const auto &c : cases) {
		EventManager em;
		em.addEvent(mouseEvent(EVENT_MOUSEMOVE, 1, 1));
		em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
		em.addEvent(mouseEvent(EVENT_LBUTTONDOWN, 1, 1));
		em.addEvent(Event(EVENT_QUIT));
		em.pushEvent(Event(EVENT_CUSTOM_ENGINE_ACTION_START));
		em.addEvent(mouseEvent(EVENT_WHEELUP, 1, 1));
		if (c.mouse)
			em.purgeMouseEvents();
		else
			em.purgeKeyboardEvents();
		EXPECT_EQ(drain(em), c.left) << (c.mouse ? "mouse" : "keyboard");
	}
}

namespace {
struct ConsoleKeyLog {
	int calls = 0;
};
void onConsoleKey(void *refCon) {
	static_cast<ConsoleKeyLog *>(refCon)->calls++;
}
} // namespace

TEST(EventManager, ConsoleKeyCallsHandlerInsteadOfDelivering) {
	const struct { uint8 flags; bool handler; int calls; Array<int> delivered; } cases[] = {
		{ KBD_CTRL | KBD_ALT, true, 1, { EVENT_KEYDOWN } },                              // only the 'x' after it
		{ KBD_CTRL | KBD_ALT | KBD_NUM, true, 1, { EVENT_KEYDOWN } },                    // lock states do not matter
		{ KBD_CTRL, true, 0, { EVENT_KEYDOWN, EVENT_KEYUP, EVENT_KEYDOWN } },            // Ctrl+D is a plain key
		{ KBD_CTRL | KBD_ALT, false, 0, { EVENT_KEYDOWN, EVENT_KEYUP, EVENT_KEYDOWN } }, // no handler: plain key
	};
	for (const auto &c : cases) {
		EventManager em;
		ConsoleKeyLog log;
		if (c.handler)
			em.setDebuggerKeyHandler(onConsoleKey, &log);
		em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_d, c.flags));
		em.addEvent(keyEvent(EVENT_KEYUP, KEYCODE_d, c.flags));
		em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_x));
		EXPECT_EQ(drain(em), c.delivered);
		EXPECT_EQ(log.calls, c.calls);
	}
}

namespace {
class ListSource : public EventSource {
public:
	ListSource(bool mapping) : _mapping(mapping) {}
	void add(const Event &e) { _events.push_back(e); }
	bool pollEvent(Event &event) override {
		if (_events.empty())
			return false;
		event = _events.front();
		_events.pop_front();
		return true;
	}
	bool allowMapping() const override { return _mapping; }
private:
	bool _mapping;
	List<Event> _events;
};
} // namespace

TEST(EventManager, SourcesFeedInOrderAndMayBypassMapping) {
	EventManager em;
	Keymap *km = new Keymap(Keymap::kKeymapTypeGame, "game", U32String("Game"));
	Action *act = new Action("ACT", U32String("Act"));
	act->setCustomEngineActionEvent(3);
	act->addDefaultInputMapping("a");
	km->addAction(act);
	em.getKeymapper()->addGameKeymap(km);

	ListSource *mapped = new ListSource(true);
	ListSource raw(false);
	em.registerSource(mapped, true);
	em.registerSource(&raw);
	mapped->add(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
	raw.add(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
	EXPECT_EQ(drain(em), Array<int>({ EVENT_CUSTOM_ENGINE_ACTION_START, EVENT_KEYDOWN }));

	em.unregisterSource(&raw);
	raw.add(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
	EXPECT_TRUE(drain(em).empty());
}

namespace {
// A source that says it is empty when told so, and counts the polls that reach it.
class QuietSource : public EventSource {
public:
	bool quiet = true;
	int polls = 0;
	List<Event> events;
	bool pollEvent(Event &event) override {
		polls++;
		if (events.empty())
			return false;
		event = events.front();
		events.pop_front();
		return true;
	}
	bool knownEmpty() const override { return quiet && events.empty(); }
};
} // namespace

// A poll that finds nothing anywhere, every source saying it is empty, does not reach the
// sources; anything else waiting sends it the long way, and it answers as it did.
TEST(EventManager, APollWithNothingAnywhereSparesTheSources) {
	enum Setup { kNothing, kSourceNotQuiet, kQueuedInTheSource, kAddedEvent, kPushedEvent, kQuitPending };
	const struct {
		const char *what;
		Setup setup;
		Array<int> delivered;
		int polls; // of the source while draining
	} cases[] = {
		{ "nothing", kNothing, {}, 0 },
		{ "the source does not know", kSourceNotQuiet, {}, 1 },
		{ "an event in the source", kQueuedInTheSource, { EVENT_KEYDOWN }, 2 },
		{ "an event added", kAddedEvent, { EVENT_KEYDOWN }, 1 },
		{ "an event pushed back", kPushedEvent, { EVENT_KEYUP }, 0 },
		{ "a quit polled before", kQuitPending, { EVENT_QUIT }, 1 },
	};
	for (const auto &c : cases) {
		EventManager em;
		QuietSource source;
		em.registerSource(&source);
		switch (c.setup) {
		case kNothing:
			break;
		case kSourceNotQuiet:
			source.quiet = false;
			break;
		case kQueuedInTheSource:
			source.events.push_back(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
			break;
		case kAddedEvent:
			em.addEvent(keyEvent(EVENT_KEYDOWN, KEYCODE_a));
			break;
		case kPushedEvent:
			em.pushEvent(keyEvent(EVENT_KEYUP, KEYCODE_a));
			break;
		case kQuitPending: {
			// The quit is taken, then the drain after it ends: the next one starts with it again.
			em.addEvent(Event(EVENT_QUIT));
			EXPECT_EQ(drain(em), Array<int>({ EVENT_QUIT })) << c.what;
			source.polls = 0;
			break;
		}
		}
		EXPECT_EQ(drain(em), c.delivered) << c.what;
		EXPECT_EQ(source.polls, c.polls) << c.what;
	}
}
