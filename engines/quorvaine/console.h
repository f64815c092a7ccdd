#ifndef QUORVAINE_CONSOLE_H
#define QUORVAINE_CONSOLE_H

#include "common/str.h"
#include "common/str-array.h"
#include "gui/debugger.h"

namespace Quorvaine {

class Script;
struct CommandRecord;

// Limits of the action-tag trace printed by DEBUG_ACTIONS.
const uint kTraceStepBudget = 128;
const uint kTraceMaxDepth = 16;
const uint kTraceMaxLines = 256;

// Lines of the tree of script commands reached from an action tag, each indented by two
// spaces per level. Loops, unresolved tags and the step and depth limits end a branch with a
// line saying so; after kTraceMaxLines lines one truncation line ends the trace.
Common::StringArray traceActionTag(const Script &script, const Common::String &tag);

// The one-line summary of a command's arguments (empty for a command without any).
Common::String summarizeCommand(const CommandRecord &command);

// Parses the words after DEBUG_COMMAND into a command record; false with the error text.
bool parseDebugCommandWords(int argc, const char **argv, CommandRecord &command, Common::String &error);

// The engine's debug console: the about line, four overlay switches, the action-tag
// inspector, a hand-made script command and a room jump across the game's discs.
class Console : public GUI::Debugger {
public:
	Console();
	~Console() override;

private:
	bool Cmd_about(int argc, const char **argv);
	bool Cmd_debugCombat(int argc, const char **argv);
	bool Cmd_debugPathfinding(int argc, const char **argv);
	bool Cmd_debugTimers(int argc, const char **argv);
	bool Cmd_debugActions(int argc, const char **argv);
	bool Cmd_debugCommand(int argc, const char **argv);
	bool Cmd_debugRoom(int argc, const char **argv);
	bool Cmd_gotoRoom(int argc, const char **argv);
};

} // End of namespace Quorvaine

#endif
