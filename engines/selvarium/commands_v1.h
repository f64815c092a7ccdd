#ifndef SELVARIUM_COMMANDS_V1_H
#define SELVARIUM_COMMANDS_V1_H

#include "common/array.h"
#include "common/str.h"
#include "selvarium/command.h"

namespace Selvarium {

class Parser;

// Builds the dialect-1 built-in command that the line starts with, reading its arguments with
// the parser; an empty pointer when the line starts with no built-in keyword.
CommandPtr parseV1Command(Parser &parser);

// Builds the game-specific command of one line of a plug-in block from its name and argument
// texts; lineNo is used in error messages.
//
// The game-specific command set is not built yet: every name gives a stand-in command that
// warns "plugin command %s is not implemented" each time it runs and lets the run go on.
CommandPtr createV1PluginCommand(const Common::String &name, const Common::Array<Common::String> &args, int lineNo);

} // End of namespace Selvarium

#endif
