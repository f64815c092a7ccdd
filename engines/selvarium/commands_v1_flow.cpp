// Dialect-1 plug-in commands for the game's save screens and the game flow.
#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "selvarium/commands_v1_plugins.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// The save screens' slots 1 to 8 that hold a save get their card; true when the slot holds
// one.
bool drawSaveCardIfPresent(int32 slot) {
	if (!g_engine->testSaveSlot(slot))
		return false;
	g_engine->drawSaveCard(slot);
	return true;
}

// A failed load or save is told and the game goes on as it was.
void checkState(const Common::Error &result, const char *what, int32 slot) {
	// Only kNoError counts as success. The message joins what, slot and the engine's description,
	// so a failed load of slot 3 begins "loading state failed 3:". Nothing is returned, so the
	// calling command cannot tell the two outcomes apart.
	if (result.getCode() != Common::kNoError)
		g_engine->tellStateFailure(Common::String::format("%s state failed %d: %s", what, slot, result.getDesc().c_str()), result);
}

// Shared by LoadSave_Save and Save; the false tells saveGameState that this is not an autosave.
void saveSlot(int32 slot) {
	checkState(g_engine->saveGameState(slot, Common::String(), false), "saving", slot);
}

// slot, yes, no: whether the slot is usable (drawing its card), or the loaded and restarted
// tests for slots 98 and 99; var and a level number or a variable: see exec.
class LoadSave : public Command {
public:
	// The whole list is kept because its length picks the form of the command at run time; the
	// other classes here that use arguments pull them apart in the constructor.
	explicit LoadSave(const PluginArgs &a) : _args(a) {}
	void exec(ExecutionContext &) const override {
		if (_args.size() == 3)
			slotQuery();
		else if (_args.size() == 2)
			levelOrCards();
		else
			listArguments();
	}

private:
	void slotQuery() const {
		int32 slot = parseInt(_args[0]);
		const Common::String &yes = _args[1], &no = _args[2];
		debug("loadsave %d %s %s", slot, yes.c_str(), no.c_str());
		bool restarted = g_engine->wasRestarted(), loaded = g_engine->wasLoaded();
		debug("engine status, loaded: %d, restarted: %d", loaded, restarted);
		int32 result = 0;
		// Only 1 to 8 are looked up as saves, and a yes also draws the card: with slot 3 in use,
		// its card appears and setYesNo gets true. 98 and 99 are questions, not slots: 98 gives
		// true while wasLoaded is false, 99 while wasRestarted is false. Any other number warns
		// and counts as no.
		if (slot >= 1 && slot <= 8)
			result = drawSaveCardIfPresent(slot) ? 1 : 0;
		else if (slot == 98)
			result = loaded ? 0 : 1;
		else if (slot == 99)
			result = restarted ? 0 : 1;
		else
			warning("LoadSave slot %d", slot);
		setYesNo(yes, no, result != 0);
	}

	// The first character of the second argument decides. A digit makes it a level number: with
	// "4", var becomes 1 on level 4 and 0 on another. Anything else is taken as a variable name,
	// even a number with a leading minus sign.
	void levelOrCards() const {
		const Common::String &var = _args[0], &second = _args[1];
		debug("loadsave %s %s", var.c_str(), second.c_str());
		if (!second.empty() && Common::isDigit((byte)second[0])) {
			g_engine->setVariable(var, parseInt(second) == g_engine->currentLevel() ? 1 : 0);
			return;
		}
		int32 value = g_engine->getVariable(var);
		// The value is moved: var is read, cleared, and only then is second written. Clearing
		// first matters when both names are the same, since the value would otherwise end as 0. A
		// value of 0 also draws the cards.
		g_engine->setVariable(var, 0);
		g_engine->setVariable(second, value);
		if (value == 0)
			for (int32 slot = 1; slot <= 8; slot++)
				drawSaveCardIfPresent(slot);
	}

	// Reached with any count but two or three: lists what the script passed and changes nothing.
	void listArguments() const {
		warning("LoadSave, %u args", (uint)_args.size());
		for (uint i = 0; i < _args.size(); i++)
			warning("LoadSave %u: %s", i, _args[i].c_str());
	}

	PluginArgs _args;
};

class LoadSave_Init_Slots : public Command {
public:
	explicit LoadSave_Init_Slots(const PluginArgs &a) : _n(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override { debug("LoadSave_Init_Slots %d", _n); }

private:
	int32 _n;
};

class LoadSave_Draw_Slot : public Command {
public:
	explicit LoadSave_Draw_Slot(const PluginArgs &a)
		: _slot(intArg(a, 0)), _face(intArg(a, 1)), _x(intArg(a, 2)), _y(intArg(a, 3)) {}
	void exec(ExecutionContext &) const override {
		debug("LoadSave_Draw_Slot %d %d %d %d", _slot, _face, _x, _y);
		g_engine->drawSlot(_slot, _face, _x, _y);
	}

private:
	int32 _slot, _face, _x, _y;
};

class LoadSave_Test_Slot : public Command {
public:
	explicit LoadSave_Test_Slot(const PluginArgs &a) : _slot(intArg(a, 0)), _yes(a[1]), _no(a[2]) {}
	void exec(ExecutionContext &) const override {
		// Unlike the three-argument LoadSave, this passes on any slot number, with no limit to 1
		// to 8, and draws no card.
		bool ok = g_engine->testSaveSlot(_slot);
		debug("LoadSave_Test_Slot %d %s %s -> %d", _slot, _yes.c_str(), _no.c_str(), ok);
		setYesNo(_yes, _no, ok);
	}

private:
	int32 _slot;
	Common::String _yes, _no;
};

class LoadSave_Capture_Context : public Command {
public:
	explicit LoadSave_Capture_Context(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		debug("LoadSave_Capture_Context");
		g_engine->captureContext();
	}
};

class LoadSave_Context_Restored : public Command {
public:
	explicit LoadSave_Context_Restored(const PluginArgs &a) : _from(a[0]), _to(a[1]) {}
	void exec(ExecutionContext &) const override {
		int32 value = g_engine->getVariable(_from);
		debug("LoadSave_Context_Restored: %s -> %d -> %s", _from.c_str(), value, _to.c_str());
		// Read, clear, write, as in LoadSave's two-argument form, so the value survives when _from
		// and _to name the same variable.
		g_engine->setVariable(_from, 0);
		g_engine->setVariable(_to, value);
	}

private:
	Common::String _from, _to;
};

class LoadSave_Enter_Script : public Command {
public:
	explicit LoadSave_Enter_Script(const PluginArgs &a) : _yes(a[0]), _no(a[1]) {}
	void exec(ExecutionContext &) const override {
		debug("LoadSave_Enter_Script %s, %s", _yes.c_str(), _no.c_str());
		// enterScript acts as well as answers, so it is called once and its result kept. Unlike
		// Preload, this leaves the command list running whichever way it went.
		bool ok = g_engine->enterScript();
		setYesNo(_yes, _no, ok);
	}

private:
	Common::String _yes, _no;
};

class LoadSave_Load : public Command {
public:
	explicit LoadSave_Load(const PluginArgs &a) : _slot(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		debug("LoadSave_Load %d", _slot);
		checkState(g_engine->loadGameState(_slot), "loading", _slot);
	}

private:
	int32 _slot;
};

class LoadSave_Save : public Command {
public:
	explicit LoadSave_Save(const PluginArgs &a) : _slot(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		debug("LoadSave_Save %d", _slot);
		saveSlot(_slot);
	}

private:
	int32 _slot;
};

class LoadSave_Set_Context_Label : public Command {
public:
	explicit LoadSave_Set_Context_Label(const PluginArgs &a) : _label(a[0]) {}
	void exec(ExecutionContext &) const override { g_engine->setContextLabel(_label); }

private:
	Common::String _label;
};

class Save : public Command {
public:
	explicit Save(const PluginArgs &a) : _slot(intArg(a, 0)) {}
	void exec(ExecutionContext &) const override {
		debug("Save %d", _slot);
		// Does in one command what LoadSave_Set_Context_Label, LoadSave_Capture_Context and
		// LoadSave_Save do apart, in that order and with a fixed label. Keep the save last, after
		// the label and the context have been handed over.
		g_engine->setContextLabel("Tessany");
		g_engine->captureContext();
		saveSlot(_slot);
	}

private:
	int32 _slot;
};

// A slot number: loads it. A variable name: enters the loaded context, telling the variable
// whether it did; then the rest of the command list is not run.
class Preload : public Command {
public:
	explicit Preload(const PluginArgs &a) : _arg(a[0]) {}
	void exec(ExecutionContext &ctx) const override {
		debug("preload %s", _arg.c_str());
		// "3" loads slot 3 and returns with no variable written; any other text, an empty one
		// included, goes on as the variable's name.
		if (!_arg.empty() && Common::isDigit((byte)_arg[0])) {
			const int32 slot = parseInt(_arg);
			checkState(g_engine->loadGameState(slot), "loading", slot);
			return;
		}
		bool ok = g_engine->enterScript();
		debug("preload: loaded: %d", ok);
		g_engine->setVariable(_arg, ok ? 1 : 0);
		// The one command in this group that uses the execution context. The variable is written
		// first, so it already holds 1 when the list stops; after a failed entry it holds 0 and
		// the list goes on.
		if (ok)
			ctx.running = false;
	}

private:
	Common::String _arg;
};

class MemoryRelease : public Command {
public:
	explicit MemoryRelease(const PluginArgs &) {}
	// Only logs; nothing is released.
	void exec(ExecutionContext &) const override { debug("MemoryRelease"); }
};

class Restart : public Command {
public:
	explicit Restart(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->restart(); }
};

class End : public Command {
public:
	explicit End(const PluginArgs &) {}
	void exec(ExecutionContext &) const override {
		debug("plugin end (quit)");
		g_engine->quitGame();
	}
};

class ExeDemo : public Command {
public:
	explicit ExeDemo(const PluginArgs &a) : _var(a[0]) {}
	void exec(ExecutionContext &) const override {
		debug("ExeDemo %s", _var.c_str());
		g_engine->setVariable(_var, 1);
	}

private:
	Common::String _var;
};

class MultiCD_Set_Next_Script : public Command {
public:
	explicit MultiCD_Set_Next_Script(const PluginArgs &a) : _script(a[0]) {}
	void exec(ExecutionContext &) const override {
		debug("MultiCD_Set_Next_Script %s", _script.c_str());
		g_engine->setNextScript(_script);
	}

private:
	Common::String _script;
};

class MultiCD_Set_Transition_Script : public Command {
public:
	explicit MultiCD_Set_Transition_Script(const PluginArgs &a) : _script(a[0]) {}
	// Only logs: unlike MultiCD_Set_Next_Script, the name is not passed to the engine.
	void exec(ExecutionContext &) const override { debug("MultiCD_Set_Transition_Script %s", _script.c_str()); }

private:
	Common::String _script;
};

class MultiCD_If_Next_Script : public Command {
public:
	explicit MultiCD_If_Next_Script(const PluginArgs &a) : _a(a[0]), _b(a[1]) {}
	// Only logs: no comparison is made and no variable is written.
	void exec(ExecutionContext &) const override { debug("MultiCD_If_Next_Script %s %s", _a.c_str(), _b.c_str()); }

private:
	Common::String _a, _b;
};

class MultiCD_Use_Install_Path : public Command {
public:
	explicit MultiCD_Use_Install_Path(const PluginArgs &a) : _path(a[0]) {}
	void exec(ExecutionContext &) const override { debug("MultiCD_Use_Install_Path %s", _path.c_str()); }

private:
	Common::String _path;
};

// The number equals the arguments a constructor reads without checking: 4 for LoadSave_Draw_Slot,
// but 0 for LoadSave, which sorts out its count in exec. Raise it when a constructor starts
// reading one more. One template builds all the classes, so even those without arguments take a
// PluginArgs.
const PluginCommandInfo kFlowCommands[] = {
	{ "LoadSave", 0, buildPluginCommand<LoadSave> },
	{ "LoadSave_Init_Slots", 1, buildPluginCommand<LoadSave_Init_Slots> },
	{ "LoadSave_Draw_Slot", 4, buildPluginCommand<LoadSave_Draw_Slot> },
	{ "LoadSave_Test_Slot", 3, buildPluginCommand<LoadSave_Test_Slot> },
	{ "LoadSave_Capture_Context", 0, buildPluginCommand<LoadSave_Capture_Context> },
	{ "LoadSave_Context_Restored", 2, buildPluginCommand<LoadSave_Context_Restored> },
	{ "LoadSave_Enter_Script", 2, buildPluginCommand<LoadSave_Enter_Script> },
	{ "LoadSave_Load", 1, buildPluginCommand<LoadSave_Load> },
	{ "LoadSave_Save", 1, buildPluginCommand<LoadSave_Save> },
	{ "LoadSave_Set_Context_Label", 1, buildPluginCommand<LoadSave_Set_Context_Label> },
	{ "Save", 1, buildPluginCommand<Save> },
	{ "Preload", 1, buildPluginCommand<Preload> },
	{ "MemoryRelease", 0, buildPluginCommand<MemoryRelease> },
	{ "Restart", 0, buildPluginCommand<Restart> },
	{ "End", 0, buildPluginCommand<End> },
	{ "ExeDemo", 1, buildPluginCommand<ExeDemo> },
	{ "MultiCD_Set_Next_Script", 1, buildPluginCommand<MultiCD_Set_Next_Script> },
	{ "MultiCD_Set_Transition_Script", 1, buildPluginCommand<MultiCD_Set_Transition_Script> },
	{ "MultiCD_If_Next_Script", 2, buildPluginCommand<MultiCD_If_Next_Script> },
	{ "MultiCD_Use_Install_Path", 1, buildPluginCommand<MultiCD_Use_Install_Path> },
};

} // End of anonymous namespace

// The one name offered outside; the classes stay in the anonymous namespace, so short names such
// as Save or End cannot clash with others.
PluginCommandList flowPluginCommands() {
	return pluginCommandList(kFlowCommands);
}

} // End of namespace Selvarium
