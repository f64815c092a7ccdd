// Dialect-1 plug-in commands for the script timer, waits, scheduled tests and the timed
// target test.
#include "common/debug.h"

#include "selvarium/commands_v1_plugins.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// Both values are converted when the command is built, so later changes to script variables do not
// affect them.
class StartTimer : public Command {
public:
	// The size test comes first so that a missing second argument is not read. "30" alone shows
	// the timer, "30, 0" hides it, and "30, 1" shows it.
	explicit StartTimer(const PluginArgs &a) : _seconds(floatArg(a, 0)), _shown(a.size() < 2 || intArg(a, 1) != 0) {}
	void exec(ExecutionContext &) const override {
		debug("starttimer %g %d", _seconds, _shown);
		g_engine->startTimer(_seconds, _shown);
	}

private:
	float _seconds;
	bool _shown;
};

// The flags stay integers for the log, and any value other than 0 counts as true.
class PauseTimer : public Command {
public:
	explicit PauseTimer(const PluginArgs &a) : _paused(intArg(a, 0)), _disarmed(intArg(a, 1)) {}
	void exec(ExecutionContext &) const override {
		debug("pausetimer %d %d", _paused, _disarmed);
		g_engine->pauseTimer(_paused != 0, _disarmed != 0);
	}

private:
	int32 _paused, _disarmed;
};

class KillTimer : public Command {
public:
	explicit KillTimer(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		debug("killtimer");
		g_engine->killTimer();
	}
};

// The variable is kept by name for the engine to look at, while the target is a number fixed at
// build time.
class Until : public Command {
public:
	explicit Until(const PluginArgs &a) : _variable(a[0]), _target(intArg(a, 1)) {}
	void exec(ExecutionContext &) const override { g_engine->until(_variable, _target); }

private:
	Common::String _variable;
	int32 _target;
};

// Despite the name there is no condition or loop: the engine is asked to wait for a number of
// seconds, fractions included.
class While : public Command {
public:
	explicit While(const PluginArgs &a) : _seconds(floatArg(a, 0)) {}
	void exec(ExecutionContext &) const override { g_engine->wait(_seconds); }

private:
	float _seconds;
};

// The test is handed to scheduleTest without the execution context, so nothing here stops the
// current list.
class ChangeCurseur : public Command {
public:
	explicit ChangeCurseur(const PluginArgs &a) : _test(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		debug("changecurseur %d", _test);
		g_engine->scheduleTest(_test);
	}

private:
	int32 _test;
};

// After the name and the period comes a list of any length. Arguments "a, 500, 100, 200" give
// period 500 and windows 100 and 200, in script order.
class StartCible : public Command {
public:
	explicit StartCible(const PluginArgs &a) : _name(a[0]), _period(intArg(a, 1)) {
		// With just two arguments the loop does not run and the engine gets an empty list.
		for (uint i = 2; i < a.size(); i++)
			_windows.push_back(intArg(a, i));
	}
	void exec(ExecutionContext &) const override { g_engine->startCible(_name, _period, _windows); }

private:
	Common::String _name;
	int32 _period;
	Common::Array<int32> _windows;
};

class StopCible : public Command {
public:
	explicit StopCible(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->stopCible(); }
};

// Nothing is decided here: the engine receives both variable names, in the order hit, miss.
class TestCible : public Command {
public:
	explicit TestCible(const PluginArgs &a) : _hit(a[0]), _miss(a[1]) {}
	void exec(ExecutionContext &) const override { g_engine->testCible(_hit, _miss); }

private:
	Common::String _hit, _miss;
};

// The count must cover the highest index a constructor reads without checking. StartTimer has 1
// because its second argument is optional.
const PluginCommandInfo kTimeCommands[] = {
	{ "StartTimer", 1, buildPluginCommand<StartTimer> },
	{ "PauseTimer", 2, buildPluginCommand<PauseTimer> },
	{ "KillTimer", 0, buildPluginCommand<KillTimer> },
	{ "Until", 2, buildPluginCommand<Until> },
	{ "While", 1, buildPluginCommand<While> },
	{ "ChangeCurseur", 1, buildPluginCommand<ChangeCurseur> },
	{ "StartCible", 2, buildPluginCommand<StartCible> },
	{ "StopCible", 0, buildPluginCommand<StopCible> },
	{ "TestCible", 2, buildPluginCommand<TestCible> },
};

} // End of anonymous namespace

// The row count is deduced from the array type, so a new row needs no other change. The table is
// static, so the returned pointer stays valid.
PluginCommandList timePluginCommands() {
	return pluginCommandList(kTimeCommands);
}

} // End of namespace Selvarium
