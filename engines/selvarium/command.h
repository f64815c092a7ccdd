#ifndef SELVARIUM_COMMAND_H
#define SELVARIUM_COMMAND_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Selvarium {

class Scope;

// The state that travels through every exec call of one run of a test (or of one subroutine).
// The engine makes a fresh one for every test it runs and drops it when the test returns.
struct ExecutionContext {
	// Commands run while this is true; a command clears it to stop the run.
	bool running = true;
	// The context was made by a gosub.
	bool inSubroutine = false;
	// The scope running now.
	const Scope *scope = nullptr;
	// The first scope run with this context; set once.
	const Scope *outermost = nullptr;
	// How many gosubs deep this context is (0 for a test's own run).
	uint depth = 0;
	// Set when a run was cut short because the gosub nesting limit or the count of commands was
	// reached: the gosub or call that made this context then stops its caller as well, so the
	// whole test ends.
	bool aborted = false;
	// The context of the test's own run, whose count of commands a nested context (of a
	// subroutine or a called test) shares; null in that run's own context.
	ExecutionContext *root = nullptr;
	// In the test's own run: the commands run so far by the test, its subroutines and the tests
	// it called included, and the engine's pixel work when its first command ran.
	uint32 commands = 0;
	bool started = false;
	uint64 pixelWorkAtStart = 0;
	ExecutionContext &rootContext() { return root ? *root : *this; }
	// A context for a subroutine or a called test run from this one.
	ExecutionContext nested() {
		ExecutionContext sub;
		sub.depth = depth + 1;
		sub.root = &rootContext();
		return sub;
	}
};

// Deepest gosub (or call) nesting a run may reach. A subroutine that reaches its own gosub
// again (a label placed before the gosub), or a test that calls itself, would otherwise nest
// without bound. A gosub that would go deeper warns and ends the whole test (every enclosing
// run stops).
enum { kMaxGosubDepth = 32 };

// The most commands a test may run, its subroutines and called tests included: nested runs
// that each run the next level more than once would otherwise multiply at every level. The
// pictures its commands read and draw count as the commands they are worth, so many pixels as
// one. A test that reaches it warns and ends as a whole.
enum { kMaxTestCommands = 10000, kPixelsPerCommand = 1024 };

// One script command: built once while the script loads, run any number of times.
class Command {
public:
	virtual ~Command();
	virtual void exec(ExecutionContext &ctx) const = 0;

	// The value of a command argument: a number when the text starts with a decimal digit,
	// '-' or '+' (its leading decimal number; a sign alone gives 0; values beyond the signed
	// 32-bit range are clamped to it), otherwise the script variable of that name (an empty
	// text is looked up as the variable with the empty name).
	static int valueOf(const Common::String &arg);
};

typedef Common::SharedPtr<Command> CommandPtr;

// The leading decimal number of a text the way the C library's atoi reads it (leading white
// space, an optional sign, digits; 0 when there are none), except that values beyond the
// signed 32-bit range are clamped to it instead of being undefined.
int32 parseInt(const Common::String &text);

// How many entries the lookups of labels, tests and animations by their names and numbers have
// looked at, since the program started: the work a script's names cost.
uint64 nameLookupSteps();
void countNameLookupStep();

// An ordered list of commands with named labels; itself a command, so blocks nest.
class Scope : public Command {
public:
	struct Label {
		Common::String name;
		// Position in the command list of the first command after the label.
		uint32 index;
	};

	~Scope() override;

	void exec(ExecutionContext &ctx) const override;
	// Runs from the command at start (nothing when start is at or past the end).
	void exec(ExecutionContext &ctx, uint start) const;
	// The first label whose name equals name without regard to case, or null.
	const Label *findLabel(const Common::String &name) const;

	void add(const CommandPtr &cmd) { _commands.push_back(cmd); }
	// Adds a label that points at the next command to be added.
	void addLabel(const Common::String &name);

	uint size() const { return _commands.size(); }
	bool empty() const { return _commands.empty(); }
	const Common::Array<CommandPtr> &commands() const { return _commands; }
	const Common::Array<Label> &labels() const { return _labels; }

private:
	Common::Array<CommandPtr> _commands;
	Common::Array<Label> _labels;
	// The first label of each name, ignoring case: a gosub finds it in one look.
	Common::HashMap<Common::String, uint32, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _labelIndex;
};

// gosub <label>: runs the rest of the outermost scope from the label in a new context.
class GoSub : public Command {
public:
	explicit GoSub(const Common::String &label) : _label(label) {}
	void exec(ExecutionContext &ctx) const override;
	const Common::String &label() const { return _label; }

private:
	Common::String _label;
};

// return: ends a subroutine, or outside one goes back to the previous warp.
class Return : public Command {
public:
	void exec(ExecutionContext &ctx) const override;
};

// end: stops the run and moves on to the pending or next level's script.
class EndScript : public Command {
public:
	void exec(ExecutionContext &ctx) const override;
};

} // End of namespace Selvarium

#endif
