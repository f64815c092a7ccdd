/*
 * Keeps script variables by name: the map leads to a slot in the list of values, and the console
 * is given the same slot. The names read from the file drive save and load, which go through get
 * and set. A listed name that is not declared is therefore saved as 0 and passed over on load.
 */
#include "selvarium/variables.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "gui/debugger.h"

namespace Selvarium {

Variables::Variables() {
}

Variables::~Variables() {
}

GUI::Debugger *Variables::console() {
	return ::g_engine ? ::g_engine->getDebugger() : nullptr;
}

void Variables::loadVariableTxt() {
	Common::File file;
	if (!file.open(Common::Path("variable.txt", '/'))) {
		debug("no variables.txt");
	} else {
		while (file.pos() < file.size()) {
			Common::String line = file.readLine();
			if (line == "*")
				break;
			_listedNames.push_back(line);
		}
	}
	// save and load index both arrays together, so their lengths must match. A load before any
	// save writes zeros.
	_variableSnapshot.resize(_listedNames.size(), 0);
}

void Variables::declare(const Common::String &name) {
	// A second slot would reset the variable and leave the console on the old one.
	if (_names.contains(name))
		return;
	_values.push_back(0);
	int *value = &_values.back();
	_names.setVal(name, value);
	if (GUI::Debugger *debugger = console())
		debugger->registerVar(name, value);
}

bool Variables::declared(const Common::String &name) const {
	return _names.contains(name);
}

int32 Variables::get(const Common::String &name) const {
	int *value = nullptr;
	if (!_names.tryGetVal(name, value)) {
		warning("get %s - variable was not declared", name.c_str());
		return 0;
	}
	return *value;
}

void Variables::set(const Common::String &name, int32 value) {
	int *slot = nullptr;
	if (!_names.tryGetVal(name, slot)) {
		debug("set %s %d - ignored, variable was not declared", name.c_str(), value);
		return;
	}
	debug("set %s %d", name.c_str(), value);
	*slot = value;
}

void Variables::clear() {
	_names.clear();
	_values.clear();
	// The console points into _values too, so its entries must go with them.
	if (GUI::Debugger *debugger = console())
		debugger->clearVars();
}

void Variables::save() {
	debug("saving %u variables", _listedNames.size());
	for (uint i = 0; i < _listedNames.size(); ++i)
		_variableSnapshot[i] = get(_listedNames[i]);
}

void Variables::load() {
	debug("loading %u variables", _listedNames.size());
	for (uint i = 0; i < _listedNames.size(); ++i)
		set(_listedNames[i], _variableSnapshot[i]);
}

} // End of namespace Selvarium
