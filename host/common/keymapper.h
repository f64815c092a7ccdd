#ifndef COMMON_KEYMAPPER_H
#define COMMON_KEYMAPPER_H

#include "common/keymap.h"
#include "common/hashmap.h"
#include "common/ptr.h"

namespace Common {

// One physical input a binding refers to.
struct HardwareInput {
	enum Type {
		kTypeNone = 0,
		kTypeKey,
		kTypeMouseButton,
		kTypeJoystickButton
	};
	enum MouseButton {
		kMouseLeft = 0,
		kMouseRight = 1,
		kMouseMiddle = 2,
		kMouseWheelUp = 3,
		kMouseWheelDown = 4
	};
	Type type = kTypeNone;
	KeyState key;     // kTypeKey: key code and the held modifiers (KBD_NON_STICKY part)
	int button = 0;   // kTypeMouseButton: MouseButton; kTypeJoystickButton: JoystickButton

	// What tells inputs apart: the type, the key code or button and, for keys, the held
	// modifiers (KBD_NON_STICKY part).
	struct Identity {
		int type;
		int code;
		uint8 modifiers;
		bool operator==(const Identity &o) const { return code == o.code && type == o.type && modifiers == o.modifiers; }
	};
	Identity identity() const;
	bool operator==(const HardwareInput &o) const { return identity() == o.identity(); }
};

// Parses an input name into an input: "MOUSE_LEFT"/"MOUSE_RIGHT"/"MOUSE_MIDDLE",
// "MOUSE_WHEEL_UP"/"MOUSE_WHEEL_DOWN", "JOY_A".."JOY_RIGHT", key names ("RETURN", "F5", "KP1",
// "UP", ...), single characters ("a", "1", "/"; an upper-case letter is that key with Shift), and
// modifier prefixes "C+" (Control), "A+" (Alt), "S+" (Shift), "M+" (Meta) in any combination
// before a key ("C+f", "C+S+x"). "UP_LEFT", "UP_RIGHT", "DOWN_LEFT", "DOWN_RIGHT" are the
// keypad's diagonal keys 7, 9, 1, 3. False for an unknown name and for "".
bool parseHardwareInput(const String &name, HardwareInput &input);
// The input a hardware event presses or releases; false for events that are no input press.
bool hardwareInputFromEvent(const Event &event, HardwareInput &input, bool &pressed);

// Turns hardware events into the events of the bound actions.
//
// Enabled game maps are searched first (in the order added), then gui and global maps. While
// the mapper and a map are enabled, an input bound in that map raises its action's event: a
// custom engine action gives EVENT_CUSTOM_ENGINE_ACTION_START on press and ..._END on release
// with the action number in customType; a click action gives the button down/up event at the
// mouse position of the hardware event; a key action gives that key's down/up events. Inputs
// bound nowhere enabled pass through unchanged. A release goes to the action its press raised,
// whatever the maps' or the mapper's state or the modifiers at release time. Key repeats of a bound key are
// dropped unless the action allows them; an action's event raised by a repeat is marked as one
// (kbdRepeat), a custom action's start as well as a key's down.
class Keymapper {
public:
	Keymapper();
	~Keymapper();
	Keymapper(const Keymapper &) = delete;
	Keymapper &operator=(const Keymapper &) = delete;

	// The host's default key map, always present as a global map: left and right click on the
	// mouse buttons.
	static const char *const kEngineDefaultKeymapId; // "engine-default"
	// The host's global key map, always present as a global map: the standard action
	// kStandardActionOpenMainMenu on Ctrl+F5, raising EVENT_MAINMENU.
	static const char *const kGlobalKeymapId; // "global"

	// The mapper takes ownership of the maps it is given. A map whose id is already present
	// replaces the old one.
	void addGameKeymap(Keymap *keymap);
	void addGlobalKeymap(Keymap *keymap);
	void addKeymap(Keymap *keymap);
	// Removes and deletes the map.
	void removeKeymap(const String &id);
	// The map with that id, or null.
	Keymap *getKeymap(const String &id) const;
	const Array<ScopedPtr<Keymap> > &getKeymaps() const { return _keymaps; }
	// Removes and deletes every game map (the engine is ending).
	void cleanupGameKeymaps();

	// Switches all mapping off (events pass through) and on.
	void setEnabled(bool enabled) { _enabled = enabled; }
	bool isEnabled() const { return _enabled; }

	// The events one hardware event turns into (none for a dropped repeat).
	List<Event> mapEvent(const Event &ev);
	// A release that does not reach the game (a host dialog that opened while the input was held
	// takes it): the action held through that input ends, with the action's release event when it
	// has one. Nothing for an input no action holds.
	List<Event> endHeldAction(const Event &release);
	// The window lost the input (focus lost): every action held ends, with its release event
	// when it has one (at the pointer's position mouse), and the inputs that held them are added
	// to inputs.
	List<Event> endAllHeldActions(const Point &mouse, Array<HardwareInput> &inputs);

private:
	// A map's bindings parsed into inputs, in the order they are searched (actions in order,
	// each action's names in order; names that parse to nothing left out). Actions are only
	// ever appended to a map and names to an action, so the parse stands while every count
	// still matches.
	struct ParsedMap {
		struct Binding {
			HardwareInput::Identity key;
			Action *action;
		};
		Array<Binding> bindings;
		Array<uint32> nameCounts; // per action of the map, the names it had when parsed
	};
	// The parsed bindings of _keymaps[index], parsed again first if the map changed.
	const ParsedMap &parsedMap(uint32 index);
	Action *findAction(const HardwareInput &input, Keymap *&keymap);
	void forgetKeymap(Keymap *keymap);
	static bool releaseEvent(const Event &press, Event &release);
	// Ends the action held through input, its release event (when it has one) into out; false
	// when no action holds the input.
	bool releaseHeld(const HardwareInput &input, const Event &ev, List<Event> &out);

	Array<ScopedPtr<Keymap> > _keymaps;
	Array<ParsedMap> _parsed; // one per map of _keymaps, at the same index
	bool _enabled = true;
	// Inputs currently held through an action, so their release reaches the same action.
	struct Held {
		HardwareInput input;
		Action *action;
		Keymap *keymap;
	};
	Array<Held> _held;
};

} // End of namespace Common

#endif
