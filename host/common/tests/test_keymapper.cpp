/*
 * Checks how binding names turn into hardware inputs and how a Keymapper turns hardware events
 * into action events or hands them on unchanged. Small builders make events and heap-allocated
 * maps; a mapper takes such a map through addGameKeymap or addKeymap and answers mapEvent with a
 * list of events. The mapper remembers held inputs, so the tests depend on the order of press,
 * state change and release, and mostly start each scenario with a new mapper. The last test
 * instead changes one mapper step by step and compares it with a plain linear search over its
 * current maps.
 */
#include <gtest/gtest.h>

#include "common/keymapper.h"

using namespace Common;

TEST(HardwareInputNames, ParseToKeysAndButtons) {
	typedef HardwareInput H;
	// The code column holds a key code or a button number, depending on the type. Case and
	// position decide what a letter means: "A" alone is the a key with Shift, "a" has no modifier,
	// and the A in "A+F4" is Alt. Diagonals such as "DOWN_RIGHT" land on keypad keys, here KP3.
	const struct { const char *name; H::Type type; int code; uint8 flags; } cases[] = {
		{ "MOUSE_LEFT", H::kTypeMouseButton, H::kMouseLeft, 0 },
		{ "MOUSE_RIGHT", H::kTypeMouseButton, H::kMouseRight, 0 },
		{ "MOUSE_MIDDLE", H::kTypeMouseButton, H::kMouseMiddle, 0 },
		{ "JOY_A", H::kTypeJoystickButton, JOYSTICK_BUTTON_A, 0 },
		{ "JOY_RIGHT_SHOULDER", H::kTypeJoystickButton, JOYSTICK_BUTTON_RIGHT_SHOULDER, 0 },
		{ "JOY_LEFT", H::kTypeJoystickButton, JOYSTICK_BUTTON_DPAD_LEFT, 0 },
		{ "a", H::kTypeKey, KEYCODE_a, 0 },
		{ "1", H::kTypeKey, KEYCODE_1, 0 },
		{ "/", H::kTypeKey, KEYCODE_SLASH, 0 },
		{ "A", H::kTypeKey, KEYCODE_a, KBD_SHIFT },
		{ "C+f", H::kTypeKey, KEYCODE_f, KBD_CTRL },
		{ "C+S+x", H::kTypeKey, KEYCODE_x, KBD_CTRL | KBD_SHIFT },
		{ "A+F4", H::kTypeKey, KEYCODE_F4, KBD_ALT },
		{ "F5", H::kTypeKey, KEYCODE_F5, 0 },
		{ "F18", H::kTypeKey, KEYCODE_F18, 0 },
		{ "KP1", H::kTypeKey, KEYCODE_KP1, 0 },
		{ "KP_ENTER", H::kTypeKey, KEYCODE_KP_ENTER, 0 },
		{ "RETURN", H::kTypeKey, KEYCODE_RETURN, 0 },
		{ "SPACE", H::kTypeKey, KEYCODE_SPACE, 0 },
		{ "ESCAPE", H::kTypeKey, KEYCODE_ESCAPE, 0 },
		{ "PAGEDOWN", H::kTypeKey, KEYCODE_PAGEDOWN, 0 },
		{ "UP", H::kTypeKey, KEYCODE_UP, 0 },
		{ "DOWN_RIGHT", H::kTypeKey, KEYCODE_KP3, 0 },
		{ "UP_LEFT", H::kTypeKey, KEYCODE_KP7, 0 },
		{ "RSHIFT", H::kTypeKey, KEYCODE_RSHIFT, 0 },
		{ "LALT", H::kTypeKey, KEYCODE_LALT, 0 },
	};
	for (const auto &c : cases) {
		HardwareInput in;
		ASSERT_TRUE(parseHardwareInput(c.name, in)) << c.name;
		EXPECT_EQ(in.type, c.type) << c.name;
		// Only keys carry modifier flags; for mouse and joystick rows the number is in the button
		// member, so key is left unread.
		if (c.type == H::kTypeKey) {
			EXPECT_EQ(in.key.keycode, c.code) << c.name;
			EXPECT_EQ(in.key.flags, c.flags) << c.name;
		} else {
			EXPECT_EQ(in.button, c.code) << c.name;
		}
	}
	// Names must match completely and in their exact case: a modifier with no key after it, an
	// unknown modifier, trailing letters and lower-case "f5" are each refused rather than parsed
	// in part.
	for (const char *bad : { "", "C+", "X+f", "MOUSE_LEFTX", "FOO", "f5", "C+C+", "\x01" }) {
		HardwareInput in;
		EXPECT_FALSE(parseHardwareInput(bad, in)) << bad;
	}
}

namespace {

// The ASCII value comes from the key code alone, so flags such as Shift do not alter it. The fixed
// position (7, 8) lets a test see whether a mapped event keeps the mouse position of the key event
// behind it.
Event key(EventType type, KeyCode code, uint8 flags = 0, bool repeat = false) {
	Event e(type);
	e.kbd = KeyState(code, defaultAsciiForKeyCode(code), flags);
	e.kbdRepeat = repeat;
	e.mouse = Point(7, 8);
	return e;
}

// The event type alone says which mouse button is meant. The position differs from that of key()
// so that it is recognisable in results.
Event button(EventType type) {
	Event e(type);
	e.mouse = Point(30, 40);
	return e;
}

// A game map with one action of each kind of event.
Keymap *gameMap() {
	// The mapper keeps its maps in ScopedPtr, so a map handed over belongs to that mapper; every
	// mapper therefore needs a fresh call of this function.
	Keymap *km = new Keymap(Keymap::kKeymapTypeGame, "game-test", U32String("Test"));
	Action *a = new Action("CUSTOM", U32String("Custom"));
	// The number 5 comes back as customType in both the start and the end event, which is how the
	// tests recognise this action.
	a->setCustomEngineActionEvent(5);
	a->addDefaultInputMapping("");
	a->addDefaultInputMapping("a");
	a->addDefaultInputMapping("JOY_A");
	km->addAction(a);
	a = new Action("CLICK", U32String("Click"));
	a->setLeftClickEvent();
	a->addDefaultInputMapping("RETURN");
	km->addAction(a);
	a = new Action("MOVE", U32String("Move"));
	// Raising keypad 8 instead of Up lets a test tell a mapped event from one that merely passed
	// through.
	a->setKeyEvent(KeyState(KEYCODE_KP8, KEYCODE_KP8, 0));
	a->addDefaultInputMapping("UP");
	// No other action in this map allows repeats, so a repeated "a" is dropped while a repeated Up
	// raises its key again.
	a->allowKbdRepeats();
	km->addAction(a);
	a = new Action("QUIT", U32String("Quit"));
	a->setQuitEvent();
	a->addDefaultInputMapping("C+q");
	km->addAction(a);
	a = new Action("PIND", U32String("Predictive"));
	a->setPredictiveInputEvent();
	a->addDefaultInputMapping("MOUSE_MIDDLE");
	km->addAction(a);
	a = new Action("RIGHT", U32String("Right"));
	// The default map also has a right-click action, so 9 in the result shows that the game map
	// was asked first.
	a->setCustomEngineActionEvent(9);
	a->addDefaultInputMapping("MOUSE_RIGHT");
	km->addAction(a);
	return km;
}

// An expected event. KEYCODE_INVALID in code means the key is not compared; custom is compared
// every time and is 0 for events that are not custom actions.
struct Out {
	EventType type;
	uint32 custom;
	KeyCode code;
};

} // namespace

// Each row feeds a sequence of events to a new mapper and compares everything it returns, so a
// dropped or an extra event fails the row as well.
TEST(Keymapper, MapsBoundInputsAndPassesTheRest) {
	Event joyDown(EVENT_JOYBUTTON_DOWN);
	joyDown.joystick.button = JOYSTICK_BUTTON_A;
	Event joyUp(EVENT_JOYBUTTON_UP);
	joyUp.joystick.button = JOYSTICK_BUTTON_A;

	// The quit row shows why a release is matched to its press and not looked up by modifiers.
	// Control+q raises EVENT_QUIT; the later release of q has flags 0 and so no longer looks like
	// "C+q". It must still count as the end of that press and yield nothing, since quit has no
	// release event, instead of leaking out as a key-up.
	const struct { const char *what; Array<Event> in; Array<Out> out; } cases[] = {
		{ "custom action press and release", { key(EVENT_KEYDOWN, KEYCODE_a), key(EVENT_KEYUP, KEYCODE_a) },
		  { { EVENT_CUSTOM_ENGINE_ACTION_START, 5, KEYCODE_INVALID }, { EVENT_CUSTOM_ENGINE_ACTION_END, 5, KEYCODE_INVALID } } },
		{ "joystick button", { joyDown, joyUp },
		  { { EVENT_CUSTOM_ENGINE_ACTION_START, 5, KEYCODE_INVALID }, { EVENT_CUSTOM_ENGINE_ACTION_END, 5, KEYCODE_INVALID } } },
		{ "unbound key", { key(EVENT_KEYDOWN, KEYCODE_b), key(EVENT_KEYUP, KEYCODE_b) },
		  { { EVENT_KEYDOWN, 0, KEYCODE_b }, { EVENT_KEYUP, 0, KEYCODE_b } } },
		{ "bound key with other modifiers is another input", { key(EVENT_KEYDOWN, KEYCODE_a, KBD_CTRL) },
		  { { EVENT_KEYDOWN, 0, KEYCODE_a } } },
		{ "lock states do not matter", { key(EVENT_KEYDOWN, KEYCODE_a, KBD_NUM) },
		  { { EVENT_CUSTOM_ENGINE_ACTION_START, 5, KEYCODE_INVALID } } },
		{ "key raises a click", { key(EVENT_KEYDOWN, KEYCODE_RETURN), key(EVENT_KEYUP, KEYCODE_RETURN) },
		  { { EVENT_LBUTTONDOWN, 0, KEYCODE_INVALID }, { EVENT_LBUTTONUP, 0, KEYCODE_INVALID } } },
		{ "key raises another key, repeats allowed",
		  { key(EVENT_KEYDOWN, KEYCODE_UP), key(EVENT_KEYDOWN, KEYCODE_UP, 0, true), key(EVENT_KEYUP, KEYCODE_UP) },
		  { { EVENT_KEYDOWN, 0, KEYCODE_KP8 }, { EVENT_KEYDOWN, 0, KEYCODE_KP8 }, { EVENT_KEYUP, 0, KEYCODE_KP8 } } },
		{ "repeats dropped when not allowed",
		  { key(EVENT_KEYDOWN, KEYCODE_a), key(EVENT_KEYDOWN, KEYCODE_a, 0, true), key(EVENT_KEYUP, KEYCODE_a) },
		  { { EVENT_CUSTOM_ENGINE_ACTION_START, 5, KEYCODE_INVALID }, { EVENT_CUSTOM_ENGINE_ACTION_END, 5, KEYCODE_INVALID } } },
		{ "quit on press only, Control released first",
		  { key(EVENT_KEYDOWN, KEYCODE_q, KBD_CTRL), key(EVENT_KEYUP, KEYCODE_q, 0) },
		  { { EVENT_QUIT, 0, KEYCODE_INVALID } } },
		{ "middle button raises the predictive dialog", { button(EVENT_MBUTTONDOWN), button(EVENT_MBUTTONUP) },
		  { { EVENT_PREDICTIVE_DIALOG, 0, KEYCODE_INVALID } } },
		{ "game map wins over the default map", { button(EVENT_RBUTTONDOWN), button(EVENT_RBUTTONUP) },
		  { { EVENT_CUSTOM_ENGINE_ACTION_START, 9, KEYCODE_INVALID }, { EVENT_CUSTOM_ENGINE_ACTION_END, 9, KEYCODE_INVALID } } },
		{ "default map keeps the left button a click", { button(EVENT_LBUTTONDOWN), button(EVENT_LBUTTONUP) },
		  { { EVENT_LBUTTONDOWN, 0, KEYCODE_INVALID }, { EVENT_LBUTTONUP, 0, KEYCODE_INVALID } } },
		{ "mouse move passes", { button(EVENT_MOUSEMOVE) }, { { EVENT_MOUSEMOVE, 0, KEYCODE_INVALID } } },
	};
	for (const auto &c : cases) {
		// A new mapper per row keeps an input left held by one row, such as the lone press of
		// Control+a, from affecting the next.
		Keymapper mapper;
		mapper.addGameKeymap(gameMap());
		Array<Event> got;
		for (const Event &e : c.in)
			for (const Event &m : mapper.mapEvent(e))
				got.push_back(m);
		// The counts must agree before the loop below may index the expected events.
		ASSERT_EQ(got.size(), c.out.size()) << c.what;
		for (uint32 i = 0; i < got.size(); ++i) {
			EXPECT_EQ(got[i].type, c.out[i].type) << c.what << " #" << i;
			EXPECT_EQ(got[i].customType, c.out[i].custom) << c.what << " #" << i;
			if (c.out[i].code != KEYCODE_INVALID) {
				EXPECT_EQ(got[i].kbd.keycode, c.out[i].code) << c.what << " #" << i;
			}
			// The mapped event keeps the hardware event's mouse position (the same in each case).
			EXPECT_EQ(got[i].mouse, c.in[0].mouse) << c.what << " #" << i;
		}
	}
}

// A key held through an action that allows repeats: the action's event raised by each repeat
// says so, whatever the action raises, so that a game can tell a repeat from a press (a held
// Return confirms once).
TEST(Keymapper, RepeatsStayMarkedWhateverTheActionRaises) {
	Keymapper mapper;
	Keymap *km = new Keymap(Keymap::kKeymapTypeGame, "repeats", U32String("Repeats"));
	Action *a = new Action("CONFIRM", U32String("Confirm"));
	a->setCustomEngineActionEvent(2);
	a->addDefaultInputMapping("RETURN");
	a->allowKbdRepeats();
	km->addAction(a);
	a = new Action("CLICK", U32String("Click"));
	a->setLeftClickEvent();
	a->addDefaultInputMapping("SPACE");
	a->allowKbdRepeats();
	km->addAction(a);
	mapper.addGameKeymap(km);
	const struct { KeyCode key; EventType type; } cases[] = {
		{ KEYCODE_RETURN, EVENT_CUSTOM_ENGINE_ACTION_START },
		{ KEYCODE_SPACE, EVENT_LBUTTONDOWN },
	};
	for (const auto &c : cases) {
		// The plain press comes before the repeat, as it does for a key really held down, and the
		// flag on the result must follow the flag on the input.
		for (const bool repeat : { false, true }) {
			List<Event> out = mapper.mapEvent(key(EVENT_KEYDOWN, c.key, 0, repeat));
			ASSERT_EQ(1u, out.size());
			EXPECT_EQ(c.type, out.front().type);
			EXPECT_EQ(repeat, out.front().kbdRepeat) << c.type;
		}
	}
}

TEST(Keymapper, DisabledMapsAndMapperPassInputsThrough) {
	// Mapping needs both switches on; with either one off the key press arrives unchanged.
	const struct { bool mapperOn, mapOn; EventType expected; } cases[] = {
		{ true, true, EVENT_CUSTOM_ENGINE_ACTION_START },
		{ true, false, EVENT_KEYDOWN },
		{ false, true, EVENT_KEYDOWN },
	};
	for (const auto &c : cases) {
		Keymapper mapper;
		mapper.addGameKeymap(gameMap());
		// The map can still be changed after it was handed over, through the pointer that
		// getKeymap returns.
		mapper.getKeymap("game-test")->setEnabled(c.mapOn);
		mapper.setEnabled(c.mapperOn);
		List<Event> out = mapper.mapEvent(key(EVENT_KEYDOWN, KEYCODE_a));
		ASSERT_EQ(out.size(), 1u);
		EXPECT_EQ(out.front().type, c.expected);
	}

	// A release goes to the action its press raised, even when the map, or the whole mapper (a
	// game's text entry), was switched off meanwhile; the next press while off passes through.
	for (const bool wholeMapper : { false, true }) {
		SCOPED_TRACE(wholeMapper ? "the mapper off" : "the map off");
		Keymapper mapper;
		mapper.addGameKeymap(gameMap());
		// The result is not needed here; the call makes the mapper record "a" as held by action 5
		// before anything is switched off.
		mapper.mapEvent(key(EVENT_KEYDOWN, KEYCODE_a));
		if (wholeMapper)
			mapper.setEnabled(false);
		else
			mapper.getKeymap("game-test")->setEnabled(false);
		List<Event> out = mapper.mapEvent(key(EVENT_KEYUP, KEYCODE_a));
		ASSERT_EQ(out.size(), 1u);
		EXPECT_EQ(out.front().type, EVENT_CUSTOM_ENGINE_ACTION_END);
		EXPECT_EQ(out.front().customType, 5u);
		// The release above ended the held state, so this new press and its release find no
		// mapping and come out with their own types.
		for (const EventType type : { EVENT_KEYDOWN, EVENT_KEYUP }) {
			out = mapper.mapEvent(key(type, KEYCODE_a));
			ASSERT_EQ(out.size(), 1u);
			EXPECT_EQ(out.front().type, type);
		}
	}
}

TEST(Keymapper, ManagesMapsById) {
	Keymapper mapper;
	// A new mapper already holds this map, before any game map is added.
	Keymap *def = mapper.getKeymap("engine-default");
	ASSERT_NE(def, nullptr);
	EXPECT_TRUE(def->isEnabled());
	ASSERT_NE(def->findAction(kStandardActionLeftClick), nullptr);
	EXPECT_EQ(def->findAction(kStandardActionLeftClick)->event.type, EVENT_LBUTTONDOWN);
	EXPECT_EQ(def->findAction(kStandardActionRightClick)->event.type, EVENT_RBUTTONDOWN);
	EXPECT_EQ(mapper.getKeymap("missing"), nullptr);

	mapper.addGameKeymap(gameMap());
	// A map with an id already present replaces the old one (and releases its held inputs).
	mapper.mapEvent(key(EVENT_KEYDOWN, KEYCODE_a));
	// The replacement has no actions, so nothing in it could claim "a".
	Keymap *other = new Keymap(Keymap::kKeymapTypeGame, "game-test", U32String("Other"));
	mapper.addGameKeymap(other);
	EXPECT_EQ(mapper.getKeymap("game-test"), other);
	List<Event> out = mapper.mapEvent(key(EVENT_KEYUP, KEYCODE_a));
	ASSERT_EQ(out.size(), 1u);
	// Unlike a map that is only switched off, a replaced map gets no end event for its held key:
	// the release comes out as a plain key-up.
	EXPECT_EQ(out.front().type, EVENT_KEYUP);

	mapper.addGameKeymap(new Keymap(Keymap::kKeymapTypeGame, "second", U32String("Second")));
	// Removes both game maps, whatever their ids, and leaves the default map in place.
	mapper.cleanupGameKeymaps();
	EXPECT_EQ(mapper.getKeymap("game-test"), nullptr);
	EXPECT_EQ(mapper.getKeymap("second"), nullptr);
	EXPECT_NE(mapper.getKeymap("engine-default"), nullptr);

	mapper.removeKeymap("engine-default");
	EXPECT_EQ(mapper.getKeymap("engine-default"), nullptr);
	// With no maps left, a click still reaches the game because unmapped inputs pass through.
	out = mapper.mapEvent(button(EVENT_LBUTTONDOWN));
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out.front().type, EVENT_LBUTTONDOWN);
}

TEST(Keymap, HoldsActionsInOrder) {
	Keymap km(Keymap::kKeymapTypeGame, "k", U32String("K"));
	// Pins the numeric value of the enumerator, so reordering the enumeration fails here.
	EXPECT_EQ(Keymap::kKeymapTypeGame, 2);
	for (const char *id : { "ONE", "TWO", "THREE" })
		km.addAction(new Action(id, U32String(id)));
	ASSERT_EQ(km.getActions().size(), 3u);
	EXPECT_STREQ(km.getActions()[1]->id, "TWO");
	// The lookup returns the very object held in the list, not a copy.
	EXPECT_EQ(km.findAction("THREE"), km.getActions()[2]);
	EXPECT_EQ(km.findAction("FOUR"), nullptr);
	// The array refers to the same map, which lives on the stack here, so the pointers must be
	// equal.
	KeymapArray arr = Keymap::arrayOf(&km);
	ASSERT_EQ(arr.size(), 1u);
	EXPECT_EQ(arr[0], &km);

	// Ids built at run time stay valid after their source string is gone.
	{
		String dynamicId = String::format("CHOICE%d", 3);
		km.addAction(new Action(dynamicId.c_str(), U32String("Choice")));
	}
	EXPECT_NE(km.findAction("CHOICE3"), nullptr);

	Action a("X", U32String("X"));
	for (const char *m : { "a", "", "C+f" })
		a.addDefaultInputMapping(m);
	// Mappings are kept as text, in the order added; turning them into inputs is a separate step.
	EXPECT_EQ(a.getDefaultInputMapping(), StringArray({ "a", "", "C+f" }));
}

namespace {

// The action the mapper's maps bind to a press, by the plain rule: maps of each type in turn
// (game, gui, global), enabled ones in the order added, the first name of the first action
// that names the input.
const Action *boundAction(const Keymapper &mapper, const Event &press) {
	// This is the slow reference for the mapper's own lookup. It returns null both for an event
	// that is no hardware input and for an input nobody binds; in either case the test expects the
	// event to pass unchanged. It shares hardwareInputFromEvent and parseHardwareInput with the
	// code under test, so it checks the choice of action, not the parsing.
	HardwareInput input;
	bool pressed;
	if (!hardwareInputFromEvent(press, input, pressed))
		return nullptr;
	// Type is the outer loop, so it outranks the order of adding. In the first step of the test
	// below, F5 is named by the GUI map "u" and by the later game map "g2", and action 5 of "g2"
	// wins.
	for (Keymap::KeymapType type : { Keymap::kKeymapTypeGame, Keymap::kKeymapTypeGui, Keymap::kKeymapTypeGlobal }) {
		for (const ScopedPtr<Keymap> &km : mapper.getKeymaps()) {
			if (km->getType() != type || !km->isEnabled())
				continue;
			for (const Action *a : km->getActions()) {
				for (const String &name : a->getDefaultInputMapping()) {
					HardwareInput bound;
					// A name that does not parse is skipped and can never match. Returning at the
					// first match settles duplicates: "a" in both A1 and A3 of "g1" gives A1.
					if (parseHardwareInput(name, bound) && bound == input)
						return a;
				}
			}
		}
	}
	return nullptr;
}

// One number serves as the id ("A" and the number, for findAction) and as customType, so an event
// from the mapper identifies its action.
Action *customAction(uint32 number, std::initializer_list<const char *> names) {
	Action *a = new Action(String::format("A%u", number).c_str(), U32String("Action"));
	a->setCustomEngineActionEvent(number);
	for (const char *n : names)
		a->addDefaultInputMapping(n);
	return a;
}

Keymap *mapOf(Keymap::KeymapType type, const char *id, std::initializer_list<Action *> actions) {
	Keymap *km = new Keymap(type, id, U32String(id));
	for (Action *a : actions)
		km->addAction(a);
	return km;
}

// Every press of the sweep, then its release (wheel steps have none).
Array<Event> sweepPresses() {
	// Holds presses only; the test derives each release itself. Seven keys with five flag sets
	// make 35, and five mouse and two joystick events bring the total to 42 for each step.
	Array<Event> presses;
	for (KeyCode code : { KEYCODE_a, KEYCODE_b, KEYCODE_q, KEYCODE_F5, KEYCODE_RETURN, KEYCODE_UP, KEYCODE_KP7 })
		for (int flags : { 0, (int)KBD_SHIFT, (int)KBD_CTRL, (int)KBD_NUM, KBD_CTRL | KBD_SHIFT })
			presses.push_back(key(EVENT_KEYDOWN, code, (uint8)flags));
	for (EventType t : { EVENT_LBUTTONDOWN, EVENT_RBUTTONDOWN, EVENT_MBUTTONDOWN, EVENT_WHEELUP, EVENT_WHEELDOWN })
		presses.push_back(button(t));
	for (int b : { JOYSTICK_BUTTON_A, JOYSTICK_BUTTON_B }) {
		Event e(EVENT_JOYBUTTON_DOWN);
		e.joystick.button = b;
		presses.push_back(e);
	}
	return presses;
}

// Serves hardware events and action events alike. EVENT_INVALID means that no release exists,
// which is so for wheel steps and for actions that raise a single event.
EventType releaseOf(EventType press) {
	switch (press) {
	case EVENT_KEYDOWN: return EVENT_KEYUP;
	case EVENT_LBUTTONDOWN: return EVENT_LBUTTONUP;
	case EVENT_RBUTTONDOWN: return EVENT_RBUTTONUP;
	case EVENT_MBUTTONDOWN: return EVENT_MBUTTONUP;
	case EVENT_JOYBUTTON_DOWN: return EVENT_JOYBUTTON_UP;
	case EVENT_CUSTOM_ENGINE_ACTION_START: return EVENT_CUSTOM_ENGINE_ACTION_END;
	default: return EVENT_INVALID;
	}
}

} // namespace

// Bindings, maps and their states change between sweeps of presses; after each change every
// press raises the action the plain rule finds on the maps as they are then. Maps replaced or
// removed have the shape (actions and names per action) of the one taking their place.
TEST(Keymapper, FollowsChangesToMapsAndBindings) {
	// The steps build on one another and share one mapper, so their order matters. The lambdas
	// capture nothing, which lets them be stored as plain function pointers.
	const struct { const char *what; void (*change)(Keymapper &); } steps[] = {
		{ "as added", [](Keymapper &m) {
			// A1 and A3 both name "a", so A3 cannot be reached until a later step gives it a name
			// of its own.
			m.addGameKeymap(mapOf(Keymap::kKeymapTypeGame, "g1", { customAction(1, { "a", "JOY_A" }), customAction(2, { "C+q", "bogus" }),
			                                    customAction(3, { "a" }) }));
			m.addKeymap(mapOf(Keymap::kKeymapTypeGui, "u", { customAction(4, { "MOUSE_RIGHT", "F5" }), customAction(11, { "JOY_B", "KP7" }) }));
			// "A" means Shift with a, so it does not compete with the plain "a" of A1.
			m.addGameKeymap(mapOf(Keymap::kKeymapTypeGame, "g2", { customAction(5, { "F5", "A" }) }));
		} },
		{ "names added to actions", [](Keymapper &m) {
			// The action is changed directly, without any call on the mapper, so a lookup table
			// built during the first sweep would be out of date.
			m.getKeymap("g1")->findAction("A1")->addDefaultInputMapping("b");
			m.getKeymap("g1")->findAction("A3")->addDefaultInputMapping("MOUSE_WHEEL_UP");
		} },
		{ "an action added to a map", [](Keymapper &m) {
			// The right mouse button was named by A4 in the GUI map; this game map now takes it.
			m.getKeymap("g2")->addAction(customAction(6, { "MOUSE_RIGHT", "S+F5" }));
		} },
		{ "a map switched off", [](Keymapper &m) { m.getKeymap("g1")->setEnabled(false); } },
		{ "switched on, another replaced", [](Keymapper &m) {
			m.getKeymap("g1")->setEnabled(true);
			// The old "g2" had two actions with two names each (A5 and A6), and so does this one.
			// Noticing the change by counting actions and names would therefore fail.
			m.addGameKeymap(mapOf(Keymap::kKeymapTypeGame, "g2", { customAction(7, { "UP", "MOUSE_WHEEL_DOWN" }),
			                                    customAction(12, { "RETURN", "C+a" }) }));
		} },
		{ "the map before it removed", [](Keymapper &m) { m.removeKeymap("u"); } },
		{ "game maps cleaned up", [](Keymapper &m) { m.cleanupGameKeymaps(); } },
		{ "a game map added again", [](Keymapper &m) {
			// The three actions have 3, 2 and 2 names, the same as "g1" had when it was cleaned
			// up, so the shape again gives no hint of the change.
			m.addGameKeymap(mapOf(Keymap::kKeymapTypeGame, "g3", { customAction(8, { "KP7", "S+F5", "RETURN" }), customAction(9, { "", "x" }),
			                                    customAction(10, { "JOY_B", "C+S+q" }) }));
		} },
	};
	const Array<Event> presses = sweepPresses();
	Keymapper mapper;
	for (const auto &step : steps) {
		step.change(mapper);
		for (const Event &press : presses) {
			// The pointer stays valid through the press and its release, because maps change only
			// between sweeps.
			const Action *expected = boundAction(mapper, press);
			const char *what = step.what;
			const int kind = press.type, code = press.kbd.keycode, flags = press.kbd.flags;
			List<Event> out = mapper.mapEvent(press);
			ASSERT_FALSE(out.empty()) << what << " " << kind << "/" << code << "/" << flags;
			// An unbound press is expected back as it went in.
			const Event want = expected ? expected->event : press;
			EXPECT_EQ(out.front().type, want.type) << what << " " << kind << "/" << code << "/" << flags;
			EXPECT_EQ(out.front().customType, want.customType) << what << " " << kind << "/" << code << "/" << flags;
			// For a bound press this compares with the key code of the action's own event, so the
			// hardware key must not show through in a custom action.
			EXPECT_EQ(out.front().kbd.keycode, want.kbd.keycode) << what << " " << kind << "/" << code << "/" << flags;
			if (press.type == EVENT_WHEELUP || press.type == EVENT_WHEELDOWN)
				continue;
			// Only the type changes, so the modifiers match the press. Releasing each input at
			// once leaves nothing held when the next press or the next step comes.
			Event release = press;
			release.type = releaseOf(press.type);
			out = mapper.mapEvent(release);
			// An action without a release event (the host's main menu) raises nothing then.
			if (releaseOf(want.type) == EVENT_INVALID) {
				EXPECT_TRUE(out.empty()) << what << " release " << kind << "/" << code << "/" << flags;
				continue;
			}
			ASSERT_EQ(out.size(), 1u) << what << " release " << kind << "/" << code << "/" << flags;
			// For an unbound press this is the hardware release itself; for a custom action it is
			// the end event with the same number.
			EXPECT_EQ(out.front().type, releaseOf(want.type)) << what << " release " << kind << "/" << code;
			EXPECT_EQ(out.front().customType, want.customType) << what << " release " << kind << "/" << code;
		}
	}
}
