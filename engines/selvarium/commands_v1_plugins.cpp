// The dialect-1 plug-in command factory: 75 names, matched whole and without regard to case.
#include "selvarium/commands_v1_plugins.h"

#include <float.h>
#include <stdlib.h>

#include "common/textconsole.h"
#include "selvarium/commands_v1.h"
#include "selvarium/script.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

// The yes variable is written first, so if a script passes the same name twice the no value stays:
// a true result leaves it at 0.
void setYesNo(const Common::String &yes, const Common::String &no, bool result) {
	g_engine->setVariable(yes, result ? 1 : 0);
	g_engine->setVariable(no, result ? 0 : 1);
}

// The index is not checked here; the caller must know that the argument exists.
int32 intArg(const PluginArgs &args, uint i) {
	return parseInt(args[i]);
}

// Text that is not a number gives 0, as atof does, and "1e50" gives FLT_MAX.
float floatArg(const PluginArgs &args, uint i) {
	double d = atof(args[i].c_str());
	// Narrowing a double beyond the float range is undefined: clamp it.
	if (d > FLT_MAX)
		return FLT_MAX;
	// The lower bound is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the
	// most negative one.
	if (d < -FLT_MAX)
		return -FLT_MAX;
	return (float)d;
}

namespace {

// Only a short list is refused; extra arguments pass and are left to the command's constructor.
void checkArgumentCount(const Common::String &name, const PluginArgs &args, uint minArgs, int lineNo) {
	if (args.size() < minArgs)
		scriptError("plugin command %s at line %d needs %u arguments, got %u", name.c_str(), lineNo, minArgs, (uint)args.size());
}

} // End of anonymous namespace

// The lists are searched in the order given, so a name present in two of them would be built from
// the earlier one.
CommandPtr createV1PluginCommand(const Common::String &name, const Common::Array<Common::String> &args, int lineNo) {
	const PluginCommandList lists[] = {
		variablePluginCommands(), timePluginCommands(), mediaPluginCommands(),
		inventoryPluginCommands(), chestPluginCommands(), flowPluginCommands(),
	};
	for (const PluginCommandList &list : lists) {
		for (uint i = 0; i < list.count; i++) {
			const PluginCommandInfo &info = list.entries[i];
			if (!name.equalsIgnoreCase(info.name))
				continue;
			// This must come before build, because constructors such as Add's index the arguments
			// without a check.
			checkArgumentCount(name, args, info.minArgs, lineNo);
			return CommandPtr(info.build(args));
		}
	}
	scriptError("unhandled plugin command %s at line %d", name.c_str(), lineNo);
}

} // End of namespace Selvarium
