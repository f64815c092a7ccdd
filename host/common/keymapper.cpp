/*
 * Turns key, mouse button, wheel and joystick button events into the events of the actions bound
 * to them. Binding names such as "C+F5" are parsed into the same HardwareInput form that incoming
 * events are converted to, and the two are compared by identity. mapEvent looks a press up in the
 * enabled key maps, emits the action's event and records the press in _held; its release is
 * answered from _held, not by a new lookup. _keymaps and _parsed run parallel by index, and _held
 * points into the key maps, so code that drops a map has to keep all three in step.
 */
#include "common/keymapper.h"

#include <string.h>

namespace Common {

const char *const Keymapper::kEngineDefaultKeymapId = "engine-default";
const char *const Keymapper::kGlobalKeymapId = "global";

// Reduces an input to what bindings are compared by. The typed character and the lock states are
// left out, so a key pressed with Caps Lock on still finds its binding, while held modifiers have
// to match exactly.
HardwareInput::Identity HardwareInput::identity() const {
	Identity id;
	id.type = type;
	if (type == kTypeKey) {
		id.code = key.keycode;
		id.modifiers = key.flags & KBD_NON_STICKY;
	} else {
		id.code = type == kTypeNone ? 0 : button;
		id.modifiers = 0;
	}
	return id;
}

namespace {

// The table ends with a null name, which is what stops the search in parseKey; new entries go
// before it.
struct KeyName {
	const char *name;
	KeyCode code;
};

// Names of keys that type no single printable character, and a few aliases.
const KeyName kKeyNames[] = {
	{ "BACKSPACE", KEYCODE_BACKSPACE }, { "TAB", KEYCODE_TAB }, { "CLEAR", KEYCODE_CLEAR },
	{ "RETURN", KEYCODE_RETURN }, { "PAUSE", KEYCODE_PAUSE }, { "ESCAPE", KEYCODE_ESCAPE },
	{ "SPACE", KEYCODE_SPACE }, { "DELETE", KEYCODE_DELETE },
	{ "KP0", KEYCODE_KP0 }, { "KP1", KEYCODE_KP1 }, { "KP2", KEYCODE_KP2 }, { "KP3", KEYCODE_KP3 },
	{ "KP4", KEYCODE_KP4 }, { "KP5", KEYCODE_KP5 }, { "KP6", KEYCODE_KP6 }, { "KP7", KEYCODE_KP7 },
	{ "KP8", KEYCODE_KP8 }, { "KP9", KEYCODE_KP9 },
	{ "KP_PERIOD", KEYCODE_KP_PERIOD }, { "KP_DIVIDE", KEYCODE_KP_DIVIDE },
	{ "KP_MULTIPLY", KEYCODE_KP_MULTIPLY }, { "KP_MINUS", KEYCODE_KP_MINUS },
	{ "KP_PLUS", KEYCODE_KP_PLUS }, { "KP_ENTER", KEYCODE_KP_ENTER }, { "KP_EQUALS", KEYCODE_KP_EQUALS },
	{ "UP", KEYCODE_UP }, { "DOWN", KEYCODE_DOWN }, { "RIGHT", KEYCODE_RIGHT }, { "LEFT", KEYCODE_LEFT },
	{ "UP_LEFT", KEYCODE_KP7 }, { "UP_RIGHT", KEYCODE_KP9 },
	{ "DOWN_LEFT", KEYCODE_KP1 }, { "DOWN_RIGHT", KEYCODE_KP3 },
	{ "INSERT", KEYCODE_INSERT }, { "HOME", KEYCODE_HOME }, { "END", KEYCODE_END },
	{ "PAGEUP", KEYCODE_PAGEUP }, { "PAGEDOWN", KEYCODE_PAGEDOWN },
	{ "F1", KEYCODE_F1 }, { "F2", KEYCODE_F2 }, { "F3", KEYCODE_F3 }, { "F4", KEYCODE_F4 },
	{ "F5", KEYCODE_F5 }, { "F6", KEYCODE_F6 }, { "F7", KEYCODE_F7 }, { "F8", KEYCODE_F8 },
	{ "F9", KEYCODE_F9 }, { "F10", KEYCODE_F10 }, { "F11", KEYCODE_F11 }, { "F12", KEYCODE_F12 },
	{ "F13", KEYCODE_F13 }, { "F14", KEYCODE_F14 }, { "F15", KEYCODE_F15 }, { "F16", KEYCODE_F16 },
	{ "F17", KEYCODE_F17 }, { "F18", KEYCODE_F18 },
	{ "NUMLOCK", KEYCODE_NUMLOCK }, { "CAPSLOCK", KEYCODE_CAPSLOCK }, { "SCROLLOCK", KEYCODE_SCROLLOCK },
	{ "RSHIFT", KEYCODE_RSHIFT }, { "LSHIFT", KEYCODE_LSHIFT }, { "RCTRL", KEYCODE_RCTRL },
	{ "LCTRL", KEYCODE_LCTRL }, { "RALT", KEYCODE_RALT }, { "LALT", KEYCODE_LALT },
	{ "RMETA", KEYCODE_RMETA }, { "LMETA", KEYCODE_LMETA }, { "LSUPER", KEYCODE_LSUPER },
	{ "RSUPER", KEYCODE_RSUPER }, { "MODE", KEYCODE_MODE }, { "COMPOSE", KEYCODE_COMPOSE },
	{ "HELP", KEYCODE_HELP }, { "PRINT", KEYCODE_PRINT }, { "SYSREQ", KEYCODE_SYSREQ },
	{ "BREAK", KEYCODE_BREAK }, { "MENU", KEYCODE_MENU }, { "POWER", KEYCODE_POWER },
	{ "EURO", KEYCODE_EURO }, { "UNDO", KEYCODE_UNDO },
	{ nullptr, KEYCODE_INVALID }
};

// parseHardwareInput searches this table up to its null name. Unlike keys, these inputs carry no
// modifiers.
struct ButtonName {
	const char *name;
	HardwareInput::Type type;
	int button;
};

const ButtonName kButtonNames[] = {
	{ "MOUSE_LEFT", HardwareInput::kTypeMouseButton, HardwareInput::kMouseLeft },
	{ "MOUSE_RIGHT", HardwareInput::kTypeMouseButton, HardwareInput::kMouseRight },
	{ "MOUSE_MIDDLE", HardwareInput::kTypeMouseButton, HardwareInput::kMouseMiddle },
	{ "MOUSE_WHEEL_UP", HardwareInput::kTypeMouseButton, HardwareInput::kMouseWheelUp },
	{ "MOUSE_WHEEL_DOWN", HardwareInput::kTypeMouseButton, HardwareInput::kMouseWheelDown },
	{ "JOY_A", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_A },
	{ "JOY_B", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_B },
	{ "JOY_X", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_X },
	{ "JOY_Y", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_Y },
	{ "JOY_BACK", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_BACK },
	{ "JOY_GUIDE", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_GUIDE },
	{ "JOY_START", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_START },
	{ "JOY_LEFT_STICK", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_LEFT_STICK },
	{ "JOY_RIGHT_STICK", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_RIGHT_STICK },
	{ "JOY_LEFT_SHOULDER", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_LEFT_SHOULDER },
	{ "JOY_RIGHT_SHOULDER", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_RIGHT_SHOULDER },
	{ "JOY_UP", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_DPAD_UP },
	{ "JOY_DOWN", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_DPAD_DOWN },
	{ "JOY_LEFT", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_DPAD_LEFT },
	{ "JOY_RIGHT", HardwareInput::kTypeJoystickButton, JOYSTICK_BUTTON_DPAD_RIGHT },
	{ nullptr, HardwareInput::kTypeNone, 0 }
};

// Parses a key name without modifier prefixes; key is left untouched on failure. A single
// character stands for itself, anything longer has to be in kKeyNames.
bool parseKey(const String &name, KeyState &key) {
	if (name.size() == 1) {
		unsigned char c = (unsigned char)name[0];
		// Only 33 to 126 are accepted as single characters; the space key has to be written as
		// SPACE.
		if (c <= 32 || c >= 127)
			return false;
		if (c >= 'A' && c <= 'Z') {
			// There are no key codes for capitals, so a capital means the letter key with shift:
			// 'C' (67) becomes 67 - 65 + 97 = 99, KEYCODE_c, plus KBD_SHIFT.
			key = KeyState((KeyCode)(c - 'A' + 'a'), c, KBD_SHIFT);
			return true;
		}
		key = KeyState((KeyCode)c, c, 0);
		return true;
	}
	for (const KeyName *k = kKeyNames; k->name; ++k) {
		if (name == k->name) {
			key = KeyState(k->code);
			return true;
		}
	}
	return false;
}

} // End of anonymous namespace

// Button names are tried whole before any prefix is cut off, so a modifier in front of one, as in
// "C+MOUSE_LEFT", makes the parse fail. On failure input is left as an empty HardwareInput.
// "C+S+F5" gives KEYCODE_F5 with KBD_CTRL | KBD_SHIFT, that is 1 | 4 = 5.
bool parseHardwareInput(const String &name, HardwareInput &input) {
	input = HardwareInput();
	if (name.empty())
		return false;
	for (const ButtonName *b = kButtonNames; b->name; ++b) {
		if (name == b->name) {
			input.type = b->type;
			input.button = b->button;
			return true;
		}
	}
	// Modifier prefixes: a letter and '+' each, as long as something follows.
	uint8 flags = 0;
	String rest = name;
	// Requiring more than two characters lets '+' itself be the key: "C++" loses "C+" and leaves
	// "+", while "C+" alone is not split and then fails as an unknown key name.
	while (rest.size() > 2 && rest[1] == '+') {
		char m = rest[0];
		uint8 f = m == 'C' ? KBD_CTRL : m == 'A' ? KBD_ALT : m == 'S' ? KBD_SHIFT : m == 'M' ? KBD_META : 0;
		if (!f)
			return false;
		flags |= f;
		rest = rest.substr(2);
	}
	KeyState key;
	if (!parseKey(rest, key))
		return false;
	// Added to the flags rather than assigned, because parseKey may have set shift already: "C+a"
	// is ctrl with a, "C+A" is ctrl and shift with a.
	key.flags |= flags;
	input.type = HardwareInput::kTypeKey;
	input.key = key;
	return true;
}

// Returns false for events that are no bindable input, mouse movement for example; input is then
// empty and pressed means nothing. The release cases clear pressed and fall into the press case,
// so both directions yield the same input.
bool hardwareInputFromEvent(const Event &event, HardwareInput &input, bool &pressed) {
	input = HardwareInput();
	pressed = true;
	switch (event.type) {
	case EVENT_KEYUP:
		pressed = false;
		// fall through
	case EVENT_KEYDOWN:
		input.type = HardwareInput::kTypeKey;
		// The character is set to 0 and the lock states are masked off, so neither differs between
		// two presses of the same key.
		input.key = KeyState(event.kbd.keycode, 0, event.kbd.flags & KBD_NON_STICKY);
		return true;
	case EVENT_LBUTTONUP:
		pressed = false;
		// fall through
	case EVENT_LBUTTONDOWN:
		input.type = HardwareInput::kTypeMouseButton;
		input.button = HardwareInput::kMouseLeft;
		return true;
	case EVENT_RBUTTONUP:
		pressed = false;
		// fall through
	case EVENT_RBUTTONDOWN:
		input.type = HardwareInput::kTypeMouseButton;
		input.button = HardwareInput::kMouseRight;
		return true;
	case EVENT_MBUTTONUP:
		pressed = false;
		// fall through
	case EVENT_MBUTTONDOWN:
		input.type = HardwareInput::kTypeMouseButton;
		input.button = HardwareInput::kMouseMiddle;
		return true;
	case EVENT_WHEELUP:
		input.type = HardwareInput::kTypeMouseButton;
		input.button = HardwareInput::kMouseWheelUp;
		return true;
	case EVENT_WHEELDOWN:
		input.type = HardwareInput::kTypeMouseButton;
		input.button = HardwareInput::kMouseWheelDown;
		return true;
	case EVENT_JOYBUTTON_UP:
		pressed = false;
		// fall through
	case EVENT_JOYBUTTON_DOWN:
		input.type = HardwareInput::kTypeJoystickButton;
		input.button = event.joystick.button;
		return true;
	default:
		return false;
	}
}

// Both maps are global, and findAction searches a class in order of addition, so the default game
// map wins over the global one when both bind the same input.
Keymapper::Keymapper() {
	Keymap *def = new Keymap(Keymap::kKeymapTypeGlobal, kEngineDefaultKeymapId, U32String("Default game keymap"));
	Action *act = new Action(kStandardActionLeftClick, U32String("Left click"));
	act->setLeftClickEvent();
	act->addDefaultInputMapping("MOUSE_LEFT");
	def->addAction(act);
	act = new Action(kStandardActionRightClick, U32String("Right click"));
	act->setRightClickEvent();
	act->addDefaultInputMapping("MOUSE_RIGHT");
	def->addAction(act);
	addGlobalKeymap(def);

	Keymap *global = new Keymap(Keymap::kKeymapTypeGlobal, kGlobalKeymapId, U32String("Global keymap"));
	act = new Action(kStandardActionOpenMainMenu, U32String("Main menu"));
	act->setEvent(EVENT_MAINMENU);
	// Matches F5 with ctrl alone; with shift held as well the identity differs and the menu is not
	// opened.
	act->addDefaultInputMapping("C+F5");
	global->addAction(act);
	addGlobalKeymap(global);
}

Keymapper::~Keymapper() {
}

// Takes ownership of the key map. A map whose id is already present replaces the old one in the
// same slot, so ids stay unique and the search order is kept.
void Keymapper::addKeymap(Keymap *keymap) {
	if (!keymap)
		return;
	for (uint32 i = 0; i < _keymaps.size(); ++i) {
		// Adding the same object twice has to do nothing: resetting the slot or pushing it again
		// would upset its single ownership.
		if (_keymaps[i].get() == keymap)
			return;
		if (_keymaps[i]->getId() == keymap->getId()) {
			// Has to come before the reset, since entries in _held point to actions that the old
			// map owns.
			forgetKeymap(_keymaps[i].get());
			_keymaps[i].reset(keymap);
			// The cache has to be dropped by hand. parsedMap compares only counts, so a new map
			// with as many actions and names as the old would otherwise be served bindings that
			// point to the old map's actions.
			_parsed[i] = ParsedMap();
			return;
		}
	}
	_keymaps.push_back(ScopedPtr<Keymap>(keymap));
	_parsed.push_back(ParsedMap());
}

void Keymapper::addGameKeymap(Keymap *keymap) {
	addKeymap(keymap);
}

void Keymapper::addGlobalKeymap(Keymap *keymap) {
	addKeymap(keymap);
}

// Drops the held presses of a map that is about to go. No release events are raised for them; when
// such an input is let go, mapEvent finds nothing held and passes the release through as it came.
void Keymapper::forgetKeymap(Keymap *keymap) {
	for (uint32 i = 0; i < _held.size();) {
		// After an erase the next entry moves into slot i, so i advances only when nothing was
		// removed.
		if (_held[i].keymap == keymap)
			_held.erase(_held.begin() + i);
		else
			++i;
	}
}

void Keymapper::removeKeymap(const String &id) {
	for (uint32 i = 0; i < _keymaps.size(); ++i) {
		if (_keymaps[i]->getId() == id) {
			// Held entries go first, while the map still exists; then both arrays lose the same
			// index so that they stay parallel.
			forgetKeymap(_keymaps[i].get());
			_keymaps.erase(_keymaps.begin() + i);
			_parsed.erase(_parsed.begin() + i);
			return;
		}
	}
}

Keymap *Keymapper::getKeymap(const String &id) const {
	for (uint32 i = 0; i < _keymaps.size(); ++i)
		if (_keymaps[i]->getId() == id)
			return _keymaps[i].get();
	return nullptr;
}

// Removes the maps of type game; gui and global maps stay, with their order and cached bindings.
void Keymapper::cleanupGameKeymaps() {
	for (uint32 i = 0; i < _keymaps.size();) {
		if (_keymaps[i]->getType() == Keymap::kKeymapTypeGame) {
			forgetKeymap(_keymaps[i].get());
			_keymaps.erase(_keymaps.begin() + i);
			_parsed.erase(_parsed.begin() + i);
		} else {
			++i;
		}
	}
}

// Returns the parsed bindings of one map, parsing its names again only when the number of actions
// or the number of names of an action has changed. With counts {1, 2}, adding a name to the first
// action gives {2, 2} and a new parse. This lets actions and bindings be added after the map was
// registered.
const Keymapper::ParsedMap &Keymapper::parsedMap(uint32 index) {
	ParsedMap &parsed = _parsed[index];
	const Keymap::ActionArray &actions = _keymaps[index]->getActions();
	// The sizes are compared first because the loop below indexes nameCounts by action.
	bool current = parsed.nameCounts.size() == actions.size();
	for (uint32 a = 0; current && a < actions.size(); ++a)
		current = parsed.nameCounts[a] == actions[a]->getDefaultInputMapping().size();
	if (current)
		return parsed;

	parsed.bindings.clear();
	parsed.nameCounts.resize(actions.size());
	for (uint32 a = 0; a < actions.size(); ++a) {
		const StringArray &names = actions[a]->getDefaultInputMapping();
		// Counts names, not parsed bindings. If one of three names does not parse, storing 2
		// instead of 3 would make the cache look outdated at every lookup.
		parsed.nameCounts[a] = names.size();
		for (uint32 n = 0; n < names.size(); ++n) {
			HardwareInput bound;
			// A name that does not parse is skipped without affecting the action's other bindings.
			if (parseHardwareInput(names[n], bound)) {
				ParsedMap::Binding b;
				b.key = bound.identity();
				b.action = actions[a];
				parsed.bindings.push_back(b);
			}
		}
	}
	return parsed;
}

// Returns the first matching action, and sets keymap only then. Within a map, bindings are tried
// in the order of actions and then of their names, so the earlier one wins a conflict.
Action *Keymapper::findAction(const HardwareInput &input, Keymap *&keymap) {
	// Game maps first, then gui, then global maps; in each class the order of addition.
	static const Keymap::KeymapType kOrder[] = {
		Keymap::kKeymapTypeGame, Keymap::kKeymapTypeGui, Keymap::kKeymapTypeGlobal
	};
	const HardwareInput::Identity key = input.identity();
	for (int t = 0; t < ARRAYSIZE(kOrder); ++t) {
		for (uint32 i = 0; i < _keymaps.size(); ++i) {
			Keymap *km = _keymaps[i].get();
			if (km->getType() != kOrder[t] || !km->isEnabled())
				continue;
			const Array<ParsedMap::Binding> &bindings = parsedMap(i).bindings;
			for (uint32 b = 0; b < bindings.size(); ++b) {
				if (bindings[b].key == key) {
					keymap = km;
					return bindings[b].action;
				}
			}
		}
	}
	return nullptr;
}

// Builds the event that ends a press. It returns false for events without a counterpart, such as
// EVENT_MAINMENU; release is then just a copy of press and is not to be sent.
bool Keymapper::releaseEvent(const Event &press, Event &release) {
	release = press;
	switch (press.type) {
	case EVENT_KEYDOWN: release.type = EVENT_KEYUP; return true;
	case EVENT_LBUTTONDOWN: release.type = EVENT_LBUTTONUP; return true;
	case EVENT_RBUTTONDOWN: release.type = EVENT_RBUTTONUP; return true;
	case EVENT_MBUTTONDOWN: release.type = EVENT_MBUTTONUP; return true;
	case EVENT_X1BUTTONDOWN: release.type = EVENT_X1BUTTONUP; return true;
	case EVENT_X2BUTTONDOWN: release.type = EVENT_X2BUTTONUP; return true;
	case EVENT_JOYBUTTON_DOWN: release.type = EVENT_JOYBUTTON_UP; return true;
	case EVENT_CUSTOM_ENGINE_ACTION_START: release.type = EVENT_CUSTOM_ENGINE_ACTION_END; return true;
	case EVENT_CUSTOM_BACKEND_ACTION_START: release.type = EVENT_CUSTOM_BACKEND_ACTION_END; return true;
	default:
		return false;
	}
}

// Ends the action held by input and appends its release event to out. It returns true whenever an
// entry was found, even if the action has no release event and out stays as it was; the caller
// then treats the raw release as used up.
bool Keymapper::releaseHeld(const HardwareInput &input, const Event &ev, List<Event> &out) {
	// Keys match by key code alone, since modifiers may be let go first.
	for (uint32 i = 0; i < _held.size(); ++i) {
		const HardwareInput &h = _held[i].input;
		bool same = h.type == input.type &&
		            (h.type == HardwareInput::kTypeKey ? h.key.keycode == input.key.keycode : h.button == input.button);
		if (!same)
			continue;
		Event release;
		if (releaseEvent(_held[i].action->event, release)) {
			// The position comes from the releasing event, as the pointer may have moved since the
			// press.
			release.mouse = ev.mouse;
			release.relMouse = ev.relMouse;
			out.push_back(release);
		}
		_held.erase(_held.begin() + i);
		return true;
	}
	return false;
}

// Ends the action held by a released input without looking at _enabled. Unlike mapEvent, it
// returns an empty list when nothing was held instead of passing the event through.
List<Event> Keymapper::endHeldAction(const Event &release) {
	List<Event> out;
	HardwareInput input;
	bool pressed;
	if (hardwareInputFromEvent(release, input, pressed) && !pressed)
		releaseHeld(input, release, out);
	return out;
}

// Ends everything held, oldest first, and appends each input to inputs so that the caller knows
// which ones were let go.
List<Event> Keymapper::endAllHeldActions(const Point &mouse, Array<HardwareInput> &inputs) {
	List<Event> out;
	Event at;
	at.mouse = mouse;
	while (!_held.empty()) {
		// A copy, because releaseHeld erases the entry it would refer to. The front entry always
		// matches itself, so each pass removes one and the loop ends.
		const HardwareInput input = _held.front().input;
		inputs.push_back(input);
		releaseHeld(input, at, out);
	}
	return out;
}

// Returns the events to deliver in place of ev: usually one, none for a swallowed repeat or a
// release with no counterpart, and two for a wheel step whose action has a release event.
List<Event> Keymapper::mapEvent(const Event &ev) {
	List<Event> out;
	HardwareInput input;
	bool pressed;
	if (!hardwareInputFromEvent(ev, input, pressed)) {
		out.push_back(ev);
		return out;
	}
	if (!_enabled) {
		// Switched off (a game's own text entry): inputs pass as they are, but the release of
		// one pressed before still ends the action it holds.
		if (pressed || !releaseHeld(input, ev, out))
			out.push_back(ev);
		return out;
	}

	// Wheel steps are a press without release.
	bool oneShot = input.type == HardwareInput::kTypeMouseButton &&
	               (input.button == HardwareInput::kMouseWheelUp || input.button == HardwareInput::kMouseWheelDown);

	if (!pressed) {
		// The release of an input held through an action ends that action.
		if (!releaseHeld(input, ev, out))
			out.push_back(ev);
		return out;
	}

	Keymap *km = nullptr;
	Action *action = findAction(input, km);
	if (!action) {
		// An unbound press passes unchanged and is not recorded in _held.
		out.push_back(ev);
		return out;
	}
	if (ev.type == EVENT_KEYDOWN && ev.kbdRepeat && !action->shouldTriggerOnKbdRepeats())
		return out;

	// Starts from the action's event, so the original key or button does not show; only the mouse
	// data and the repeat mark are carried over.
	Event mapped = action->event;
	mapped.mouse = ev.mouse;
	mapped.relMouse = ev.relMouse;
	// Whatever the action raises (a key, the start of a custom action), a repeat of the key
	// held stays one, so that the game can tell it from a press.
	mapped.kbdRepeat = ev.kbdRepeat;
	out.push_back(mapped);

	// No release will follow a wheel step, so the action's release is sent at once and nothing is
	// put in _held, where it would stay.
	if (oneShot) {
		Event release;
		if (releaseEvent(action->event, release)) {
			release.mouse = ev.mouse;
			out.push_back(release);
		}
		return out;
	}
	// Remember the press once (repeats do not stack).
	for (uint32 i = 0; i < _held.size(); ++i)
		if (_held[i].input == input)
			return out;
	// The map is stored along with the action so that forgetKeymap can find the entry before the
	// action is freed.
	_held.push_back(Held{input, action, km});
	return out;
}

} // End of namespace Common
