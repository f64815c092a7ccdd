#ifndef SELVARIUM_COMMANDS_V1_PLUGINS_H
#define SELVARIUM_COMMANDS_V1_PLUGINS_H

// The families of dialect-1 plug-in commands. Each family's file keeps its command classes to
// itself and lists them with the number of arguments they read; the factory
// (createV1PluginCommand) looks a name up in every list.

#include "common/array.h"
#include "common/str.h"
#include "selvarium/command.h"

namespace Selvarium {

typedef Common::Array<Common::String> PluginArgs;

struct PluginCommandInfo {
	const char *name;
	// Arguments the command reads by position; a shorter list is refused when the script
	// loads. Commands that choose their form by the count check it themselves.
	uint minArgs;
	Command *(*build)(const PluginArgs &args);
};

struct PluginCommandList {
	const PluginCommandInfo *entries;
	uint count;
};

template<class T>
Command *buildPluginCommand(const PluginArgs &args) {
	return new T(args);
}

template<uint N>
PluginCommandList pluginCommandList(const PluginCommandInfo (&entries)[N]) {
	PluginCommandList list = { entries, N };
	return list;
}

PluginCommandList variablePluginCommands();
PluginCommandList timePluginCommands();
PluginCommandList mediaPluginCommands();
PluginCommandList inventoryPluginCommands();
PluginCommandList chestPluginCommands();
PluginCommandList flowPluginCommands();

// The dialect-1 built-in "not": the variable becomes 1 when it is 0, else 0.
CommandPtr makeNotCommand(const Common::String &variable);

// The script's way of reporting a test: the yes variable gets 1 or 0, the no variable the
// opposite.
void setYesNo(const Common::String &yes, const Common::String &no, bool result);

// Argument conversions made when a command is built: atoi (clamped to 32 bits) and atof
// (clamped to the float range).
int32 intArg(const PluginArgs &args, uint i);
float floatArg(const PluginArgs &args, uint i);

} // End of namespace Selvarium

#endif
