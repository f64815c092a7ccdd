/*
 * Keeps every added action in two arrays with equal order, one that owns it and a plain one that
 * getActions hands out and findAction searches by id.
 */
#include "common/keymap.h"

#include <string.h>

namespace Common {

Keymap::Keymap(KeymapType type, const String &id, const U32String &description)
	: _type(type), _id(id), _description(description) {
}

Keymap::~Keymap() {
}

void Keymap::addAction(Action *action) {
	if (!action)
		return;
	_ownedActions.push_back(ScopedPtr<Action>(action));
	_actions.push_back(action);
}

Action *Keymap::findAction(const char *id) {
	if (!id)
		return nullptr;
	for (uint32 i = 0; i < _actions.size(); ++i)
		if (_actions[i]->id && strcmp(_actions[i]->id, id) == 0)
			return _actions[i];
	return nullptr;
}

} // End of namespace Common
