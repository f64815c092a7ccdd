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

// Builds the game-specific command of one line of a plug-in block from its name (matched whole,
// in any case) and argument texts. An unknown name, or fewer arguments than the command reads,
// is fatal, naming the line lineNo.
CommandPtr createV1PluginCommand(const Common::String &name, const Common::Array<Common::String> &args, int lineNo);

} // End of namespace Selvarium

#endif
