#ifndef COMMON_KEYMAP_H
#define COMMON_KEYMAP_H

#include "common/action.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"

namespace Common {

class Keymap;
typedef Array<Keymap *> KeymapArray;

// A named set of actions with their bindings. A key map owns its actions.
class Keymap {
public:
	enum KeymapType {
		kKeymapTypeGlobal = 0,
		kKeymapTypeGui = 1,
		kKeymapTypeGame = 2
	};
	typedef Array<Action *> ActionArray;

	Keymap(KeymapType type, const String &id, const U32String &description);
	~Keymap();
	Keymap(const Keymap &) = delete;
	Keymap &operator=(const Keymap &) = delete;

	// Takes ownership of the action.
	void addAction(Action *action);
	// The action with that id, or null.
	Action *findAction(const char *id);
	const ActionArray &getActions() const { return _actions; }

	KeymapType getType() const { return _type; }
	const String &getId() const { return _id; }
	const U32String &getDescription() const { return _description; }

	// New key maps are enabled.
	void setEnabled(bool enabled) { _enabled = enabled; }
	bool isEnabled() const { return _enabled; }

	static KeymapArray arrayOf(Keymap *keymap) { return KeymapArray(1, keymap); }

private:
	KeymapType _type;
	String _id;
	U32String _description;
	Array<ScopedPtr<Action> > _ownedActions;
	ActionArray _actions; // the same actions, as handed out by getActions()
	bool _enabled = true;
};

} // End of namespace Common

#endif
