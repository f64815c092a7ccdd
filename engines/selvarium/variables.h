#ifndef SELVARIUM_VARIABLES_H
#define SELVARIUM_VARIABLES_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/list.h"
#include "common/str.h"
#include "common/types.h"

namespace GUI {
class Debugger;
}

namespace Selvarium {

// The named signed 32-bit script variables, looked up without regard to case, with a
// snapshot of the variables listed in "variable.txt" that the game can take and restore.
class Variables {
public:
	Variables();
	~Variables();

	// Reads the names the snapshot covers from "variable.txt" (up to a line "*"); a missing
	// file leaves the list empty.
	void loadVariableTxt();

	// Declares a variable with value 0; a name declared before (in any case) keeps its value.
	// The variable is shown in the console of the running engine, when it has one.
	void declare(const Common::String &name);
	bool declared(const Common::String &name) const;
	// An undeclared name reads as 0 with a warning; writing one is ignored.
	int32 get(const Common::String &name) const;
	void set(const Common::String &name, int32 value);
	// Forgets every declared variable (and takes them out of the console).
	void clear();

	// Take and restore the snapshot of the listed variables.
	void save();
	void load();

	const Common::Array<Common::String> &listedNames() const { return _listedNames; }

private:
	Variables(const Variables &) = delete;
	Variables &operator=(const Variables &) = delete;

	static GUI::Debugger *console();

	Common::Array<Common::String> _listedNames;
	Common::Array<int> _variableSnapshot;
	// A list so that an element never moves: the map and the console point into it.
	Common::List<int> _values;
	Common::HashMap<Common::String, int *, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _names;
};

} // End of namespace Selvarium

#endif
