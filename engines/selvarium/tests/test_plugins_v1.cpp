#include <gtest/gtest.h>

#include "gui/dialogs.h"

#include <sys/stat.h>

#include "common/config-manager.h"
#include "common/ptr.h"
#include "common/str-array.h"
#include "testing/failing_saves.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "fixtures/vr_writer.h"
#include "selvarium/commands_v1.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// Every plug-in name with the number of arguments its command reads.
// Set and LoadSave choose their form by the count, so no shorter list is refused for them.
const struct {
	const char *name;
	uint args;
} kPluginNames[] = {
	{ "Add", 3 }, { "AddCoffreObject", 1 }, { "AddObject", 3 }, { "AfficheCoffre", 0 }, { "AfficheImage", 3 },
	{ "AffichePorteF", 1 }, { "AfficheSelection", 0 }, { "CarteDestination", 2 }, { "ChangeCurseur", 1 },
	{ "CopyVar", 2 }, { "Cmp", 4 }, { "Discocier", 1 }, { "DrawTextSelection", 0 }, { "End", 0 }, { "ExeDemo", 1 },
	{ "GetMonde4", 2 }, { "SetMonde4", 1 }, { "Init", 2 }, { "Init2", 1 }, { "IsPresent", 3 }, { "KillTimer", 0 },
	{ "InitCoffre", 0 }, { "IsHere", 0 }, { "LoadCoffre", 0 }, { "SaveCoffre", 0 }, { "SelectPorteF", 2 },
	{ "SelectCoffre", 2 }, { "Op", 3 }, { "Set", 2 }, { "Preload", 1 }, { "LoadSave", 3 }, { "Save", 1 },
	{ "LoadSave_Capture_Context", 0 }, { "LoadSave_Context_Restored", 2 }, { "LoadSave_Enter_Script", 2 },
	{ "LoadSave_Init_Slots", 1 }, { "LoadSave_Load", 1 }, { "LoadSave_Save", 1 }, { "LoadSave_Set_Context_Label", 1 },
	{ "LoadSave_Draw_Slot", 4 }, { "LoadSave_Test_Slot", 3 }, { "LoadVariable", 0 }, { "MemoryRelease", 0 },
	{ "MultiCD_Set_Transition_Script", 1 }, { "MultiCD_If_Next_Script", 2 }, { "MultiCD_Use_Install_Path", 1 },
	{ "MultiCD_Set_Next_Script", 1 }, { "PauseTimer", 2 }, { "Play_AnimBloc", 3 }, { "Play_AnimBloc_Number", 4 },
	{ "Play_Movie", 1 }, { "Reset", 0 }, { "Restart", 0 }, { "RemoveObject", 1 }, { "Rollover", 1 },
	{ "RolloverMalette", 1 }, { "RolloverSecretaire", 1 }, { "PorteFRollover", 1 }, { "SaveVariable", 0 },
	{ "Select", 3 }, { "Set_Global_Pan", 1 }, { "Set_Global_Volume", 1 }, { "Scroll", 1 }, { "StartCible", 2 },
	{ "StopAffiche", 0 }, { "Stop_AnimBloc", 1 }, { "StopCible", 0 }, { "TestCible", 2 }, { "DoAction", 2 },
	{ "StartTimer", 1 }, { "Sub", 3 }, { "Until", 2 }, { "UpdateStage", 0 }, { "While", 1 }, { "Waves", 0 },
};

Common::String argList(uint n) {
	Common::String s;
	for (uint i = 0; i < n; i++)
		s += i ? ",1" : "1";
	return s;
}

// A dialect-1 script whose one test (number 1) runs the plug-in lines as one block; the
// plug-in lines start at line 4 after the declarations.
Common::String pluginScript(const Common::StringArray &declared, std::initializer_list<const char *> lines) {
	Common::String s;
	for (const Common::String &v : declared)
		s += "[bool]=" + v + "\n";
	s += "[warp]=a.vr\n[test]=1\nplugin\n";
	for (const char *l : lines)
		s += Common::String(l) + "\n";
	s += "endplugin\n";
	return s;
}

Common::StringArray names(std::initializer_list<const char *> list) {
	Common::StringArray a;
	for (const char *n : list)
		a.push_back(n);
	return a;
}

} // End of anonymous namespace

// All 75 names build their command in any letter case; an argument list shorter than the
// command reads is refused when the script loads, naming the command and the line.
TEST(SelvariumPluginsV1, FactoryKnowsEveryName) {
	ASSERT_EQ(75u, ARRAYSIZE(kPluginNames));
	for (const auto &n : kPluginNames) {
		Common::String name = n.name, lower = n.name, upper = n.name;
		lower.toLowercase();
		upper.toUppercase();
		for (const Common::String &written : { name, lower, upper }) {
			Common::String line = written + "(" + argList(n.args) + ")";
			Common::ScopedPtr<Script> script(loadScript(pluginScript({}, { line.c_str() }), 1));
			ASSERT_TRUE(script);
			EXPECT_EQ(1u, script->getWarp(0)->getTest(1)->scope.size()) << written.c_str();
		}
		if (n.args == 0 || name == "Set" || name == "LoadSave")
			continue;
		Common::String shortLine = name + "(" + argList(n.args - 1) + ")";
		Common::String message = Common::String::format("plugin command %s at line 4 needs %u arguments", n.name, n.args);
		EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<Script>(loadScript(pluginScript({}, { shortLine.c_str() }), 1)); },
		                                      message.c_str()))
			<< shortLine.c_str();
	}
}

// Names are matched whole: a prefix, a misspelling and the built-in "not" are unknown.
TEST(SelvariumPluginsV1, UnknownNamesAreFatalNamingTheLine) {
	const struct {
		const char *line;
		const char *message;
	} cases[] = {
		{ "Play_Anim(a, v, 1)", "unhandled plugin command Play_Anim at line 5" },
		{ "Play_AnimBlocs(a, v, 1)", "unhandled plugin command Play_AnimBlocs at line 5" },
		{ "Not(v)", "unhandled plugin command Not at line 5" },
		{ "Set()", "invalid plugin set signature" },
		{ "Set(a, b, c)", "invalid plugin set signature" },
	};
	for (const auto &c : cases)
		EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<Script>(loadScript(pluginScript({}, { "Init2(v)", c.line }), 1)); }, c.message))
			<< c.line;
}

// The variable commands, run from a plug-in block.
TEST(SelvariumPluginsV1, VariableCommands) {
	const struct {
		const char *what;
		const char *line;
		int32 x; // the value of x before the line runs
		int32 r, yes, no;
	} cases[] = {
		{ "add numbers", "Add(r, 2, +5)", 0, 7, 0, 0 },
		{ "add a variable", "Add(r, x, 3)", 4, 7, 0, 0 },
		{ "sums wrap", "Add(r, 2147483647, 1)", 0, INT32_MIN, 0, 0 },
		{ "sub", "Sub(r, 2, x)", 5, -3, 0, 0 },
		{ "copyvar", "CopyVar(x, r)", 9, 9, 0, 0 },
		{ "op copies the raw value", "Op(yes, no, x)", 7, 0, 7, 0 },
		{ "op of 0", "Op(yes, no, x)", 0, 0, 0, 1 },
		{ "set name=value", "Set(r=7)", 0, 7, 0, 0 },
		{ "set a variable", "Set(r, x)", 6, 6, 0, 0 },
		{ "set a negative number", "Set(r, -3)", 0, -3, 0, 0 },
		{ "init 2", "Init(2, r)", 0, 1, 0, 0 },
		{ "init 3", "Init(3, r)", 0, 0, 0, 0 },
		{ "cmp, five arguments", "Cmp(yes, no, 3, >=, x)", 3, 0, 1, 0 },
		{ "cmp >=3 split", "Cmp(yes, no, x, >=3)", 2, 0, 0, 1 },
		{ "cmp <> with a variable", "Cmp(yes, no, 4, <>x)", 4, 0, 0, 1 },
		{ "cmp <5", "Cmp(yes, no, x, <5)", 4, 0, 1, 0 },
		{ "cmp ==5", "Cmp(yes, no, x, ==5)", 5, 0, 1, 0 },
		{ "cmp, six arguments split the fourth", "Cmp(yes, no, x, <=5, 9, 9)", 5, 0, 1, 0 },
		{ "cmp !=", "Cmp(yes, no, x, !=, 1)", 1, 0, 0, 1 },
	};
	for (const auto &c : cases) {
		ScriptEngine se(1);
		se.loadEngineScript(pluginScript(names({ "x", "r", "yes", "no" }), { c.line }));
		se.engine().setVariable("r", 0);
		se.engine().setVariable("x", c.x);
		se.runTest(1);
		EXPECT_EQ(c.r, se.engine().getVariable("r")) << c.what;
		EXPECT_EQ(c.yes, se.engine().getVariable("yes")) << c.what;
		EXPECT_EQ(c.no, se.engine().getVariable("no")) << c.what;
	}

	// "=5" splits into the operator "=", which stops the program, naming the script, when the
	// command runs.
	ScriptEngine bad(1);
	bad.loadEngineScript(pluginScript(names({ "yes", "no" }), { "Cmp(yes, no, 5, =5)" }));
	EXPECT_TRUE(Testing::expectFatalError([&] { bad.runTest(1); }, "test.lst: invalid cmp op ="));
}

// Set splits a single argument at its last equals sign; not toggles between 0 and 1.
TEST(SelvariumPluginsV1, SetAndNot) {
	ScriptEngine se(1);
	se.loadEngineScript("[bool]=flag\n[warp]=a.vr\n[test]=1\nplugin\nSet(a=b=7)\nendplugin\nnot flag\n");
	se.engine().declareVariable("a=b");
	se.engine().setVariable("flag", 7);
	se.runTest(1);
	EXPECT_EQ(7, se.engine().getVariable("a=b"));
	EXPECT_EQ(0, se.engine().getVariable("flag"));
	se.runTest(1);
	EXPECT_EQ(1, se.engine().getVariable("flag"));
}

// The snapshot covers the variables that variable.txt lists.
TEST(SelvariumPluginsV1, SaveAndLoadVariables) {
	ScriptEngine se(1);
	ASSERT_TRUE(se.host().writeGameFile("variable.txt", "kept\n*\n"));
	se.loadEngineScript("[bool]=kept\n[warp]=a.vr\n[test]=1\nplugin\nSaveVariable()\nendplugin\n"
	                    "[test]=2\nplugin\nLoadVariable()\nendplugin\n");
	se.engine().variables().loadVariableTxt();
	se.engine().setVariable("kept", 3);
	se.runTest(1);
	se.engine().setVariable("kept", 8);
	se.runTest(2);
	EXPECT_EQ(3, se.engine().getVariable("kept"));
}

// The timer, wait and target commands pass their converted arguments to the engine.
TEST(SelvariumPluginsV1, TimerAndTargetCommands) {
	ScriptEngine se(1);
	se.loadEngineScript(scriptText({
		"[bool]=hit", "[bool]=miss", "[bool]=r",
		"[warp]=a.vr",
		"[test]=1", "plugin", "StartTimer(2.5)", "endplugin",
		"[test]=2", "plugin", "StartTimer(10, 0)", "PauseTimer(5, 0)", "endplugin",
		"[test]=3", "plugin", "KillTimer()", "ChangeCurseur(7)", "While(0)", "Until(r, 0)", "endplugin",
		"[test]=4", "plugin", "StartCible(target, 10, 1, 3, 6, 8)", "endplugin",
		"[test]=5", "plugin", "TestCible(hit, miss)", "endplugin",
		"[test]=6", "plugin", "StartCible(target, 10)", "TestCible(hit, miss)", "StopCible()", "endplugin",
	}));
	SelvariumEngine &e = se.engine();
	se.runTest(1);
	EXPECT_FLOAT_EQ(2.5f, e.timerLeft());
	EXPECT_TRUE(e.timerShown());
	se.runTest(2);
	EXPECT_FLOAT_EQ(10.0f, e.timerLeft());
	EXPECT_FALSE(e.timerShown());
	EXPECT_EQ(7, e.timerFlags()) << "paused and still armed";
	uint32 before = se.host().millis();
	se.runTest(3);
	EXPECT_EQ(0, e.timerFlags());
	EXPECT_EQ(7, e.scheduledTest());
	EXPECT_EQ(before, se.host().millis()) << "no time waited";

	se.runTest(4);
	se.host().advanceTime(7000);
	se.runTest(5);
	EXPECT_EQ(1, e.getVariable("hit")) << "7 s lies in the window (6, 8)";
	se.runTest(6);
	EXPECT_EQ(0, e.getVariable("hit")) << "no windows";
	EXPECT_EQ(1, e.getVariable("miss"));
	EXPECT_FALSE(e.cibleActive());
}

namespace {

// A flat warp whose picture holds two-frame animations of the given names; the script's
// test 1 runs the plug-in lines.
class AnimationGame {
public:
	AnimationGame(std::initializer_list<const char *> animations, std::initializer_list<const char *> lines) : _game(_host) {
		VRFileWriter w;
		w.addPicture(false, 100, uniformBlocks(false, 0, 0, 0));
		Common::Array<Common::Array<byte> > frames(2, animationFrame({ 0 }, { solidBlock(50, 0, 0) }));
		for (const char *name : animations)
			w.addAnimation(name, 2, frames);
		_game.bytes("a.vr", w.finish());
		_game.text("first.lst", pluginScript(names({ "n", "done", "y", "comefrom", "world", "place" }), lines));
		_engine.reset(_game.engine("virrowen"));
		EXPECT_EQ(Common::kNoError, _engine->startUp().getCode());
		_engine->tick(0.0f);
	}

	SelvariumEngine &engine() { return *_engine; }
	void run() {
		ExecutionContext ctx;
		_engine->currentWarp()->getTest(1)->scope.exec(ctx);
	}
	// The names of the animations now playing, and the speed of the last one found.
	Common::String playing(float *speed = nullptr) const {
		Common::String s;
		for (const VR::Animation &a : _engine->vr().animations) {
			if (!a.active)
				continue;
			s += (s.empty() ? "" : " ") + a.name;
			if (speed)
				*speed = a.speed;
		}
		return s;
	}

private:
	Testing::TestHost _host;
	GameBuilder _game;
	Common::ScopedPtr<SelvariumEngine> _engine;
};

} // End of anonymous namespace

// The animation commands: a number variable makes a four-digit name; the map commands decode
// the arrival place in "comefrom" (a marker of 10000000 removed first).
TEST(SelvariumPluginsV1, AnimationAndMapCommands) {
	const struct {
		const char *what;
		const char *line;
		int32 n, comefrom;
		const char *playing;
		float speed;
	} cases[] = {
		{ "three arguments play at 25", "Play_AnimBloc(water, done, 1)", 0, 0, "water", 25.0f },
		{ "a fourth argument is the speed", "Play_AnimBloc(WATER, done, 1, 12.5)", 0, 0, "water", 12.5f },
		{ "a number of four digits", "Play_AnimBloc_Number(ANIM, n, done, 1)", 7, 0, "ANIM0007", 25.0f },
		{ "a longer number", "Play_AnimBloc_Number(ANIM, n, done, 1, 5)", 12345, 0, "ANIM12345", 5.0f },
		{ "the map marker of the arrival place", "IsHere()", 0, 10000000 + 521, "P05S21", 20.0f },
		{ "too short a place plays nothing", "IsHere()", 0, 52, "", 0.0f },
	};
	for (const auto &c : cases) {
		AnimationGame g({ "water", "ANIM0007", "ANIM12345", "P05S21" }, { c.line });
		g.engine().setVariable("n", c.n);
		g.engine().setVariable("comefrom", c.comefrom);
		g.run();
		float speed = 0.0f;
		EXPECT_EQ(c.playing, g.playing(&speed)) << c.what;
		EXPECT_EQ(c.speed, speed) << c.what;
	}

	{
		AnimationGame g({ "water" }, { "Play_AnimBloc(water, done, 1)", "Stop_AnimBloc(water)" });
		g.run();
		EXPECT_EQ("water", g.playing()) << "stopped after its last frame";
		g.engine().renderVR(0.04f);
		EXPECT_EQ("", g.playing());
		EXPECT_EQ(1, g.engine().getVariable("done"));
	}

	const struct {
		int32 comefrom, world, place;
	} places[] = { { 312, 3, 12 }, { 4073, 4, 7 }, { 10000000 + 521, 5, 21 }, { 52, 5, -1 }, { 0, 0, -1 } };
	AnimationGame m({}, { "CarteDestination(world, place)" });
	for (const auto &p : places) {
		m.engine().setVariable("comefrom", p.comefrom);
		m.engine().setVariable("place", -1);
		m.run();
		EXPECT_EQ(p.world, m.engine().getVariable("world")) << p.comefrom;
		EXPECT_EQ(p.place, m.engine().getVariable("place")) << p.comefrom;
	}
}

// The sound settings take the value of their expression each time they run.
TEST(SelvariumPluginsV1, SoundSettings) {
	ScriptEngine se(1);
	se.loadEngineScript(pluginScript(names({ "x" }), { "Set_Global_Pan(x)", "Set_Global_Volume(+200)" }));
	for (int32 x : { 40, 250 }) {
		se.engine().setVariable("x", x);
		se.runTest(1);
		EXPECT_EQ(x, se.engine().globalPan());
	}
	EXPECT_EQ(200, ConfMan.getInt("music_volume"));
	EXPECT_EQ(200, ConfMan.getInt("sfx_volume"));
}

namespace {

// A dialect-1 game at a flat warp whose script's tests run plug-in lines; saves go to the
// host's save folder.
class FlowGame {
public:
	explicit FlowGame(const char *gameId = "virrowen", const char *scriptName = "first.lst") : _game(_host) {
		_game.flatPicture("a.vr", 0);
		_game.text(scriptName, scriptText({
			"[bool]=yes", "[bool]=no", "[bool]=after", "[bool]=v", "[bool]=w", "[bool]=door",
			"[warp]=a.vr",
			"[test]=-1",
			"[test]=1", "plugin", "LoadSave(3, yes, no)", "endplugin",
			"[test]=2", "plugin", "LoadSave(98, yes, no)", "endplugin",
			"[test]=3", "plugin", "LoadSave(99, yes, no)", "endplugin",
			"[test]=4", "plugin", "LoadSave(v, 2)", "endplugin",
			"[test]=5", "plugin", "LoadSave(v, w)", "endplugin",
			"[test]=6", "plugin", "LoadSave(42, yes, no)", "LoadSave(a)", "endplugin",
			"[test]=7", "plugin", "LoadSave_Test_Slot(3, yes, no)", "LoadSave_Context_Restored(v, w)", "endplugin",
			"[test]=8", "plugin", "Save(3)", "Set(after, 1)", "endplugin",
			"[test]=9", "plugin", "LoadSave_Set_Context_Label(Mine)", "LoadSave_Capture_Context()", "LoadSave_Save(4)",
			"endplugin",
			"[test]=10", "plugin", "LoadSave_Load(6)", "Set(after, 1)", "endplugin",
			"[test]=11", "plugin", "Preload(v)", "Set(after, 1)", "endplugin",
			"[test]=12", "plugin", "LoadSave_Load(3)", "LoadSave_Enter_Script(yes, no)", "endplugin",
			"[test]=13", "plugin", "Preload(3)", "Preload(v)", "Set(after, 1)", "endplugin",
			"[test]=14", "plugin", "ExeDemo(v)", "MultiCD_Set_Transition_Script(x.lst)", "MultiCD_If_Next_Script(a, b)",
			"MultiCD_Use_Install_Path(c:\\game)", "LoadSave_Init_Slots(8)", "MemoryRelease()", "endplugin",
			"[test]=15", "plugin", "MultiCD_Set_Next_Script(next.lst)", "endplugin",
			"[test]=16", "plugin", "Restart()", "endplugin",
			"[test]=17", "plugin", "End()", "endplugin",
		}));
		_engine.reset(_game.engine(gameId));
		EXPECT_EQ(Common::kNoError, _engine->startUp().getCode());
		_engine->tick(0.0f);
	}

	Testing::TestHost &host() { return _host; }
	SelvariumEngine &engine() { return *_engine; }
	int32 var(const char *name) { return _engine->getVariable(name); }
	// Runs test n of the warp the game stands at in its script (after a load, the loaded
	// script's, before a frame enters it); false when the run was stopped.
	bool run(int n) {
		ExecutionContext ctx;
		_engine->script()->getWarp(_engine->warpIdx())->getTest(n)->scope.exec(ctx);
		return ctx.running;
	}

private:
	Testing::TestHost _host;
	GameBuilder _game;
	Common::ScopedPtr<SelvariumEngine> _engine;
};

} // End of anonymous namespace

// LoadSave by its arguments: a used slot (yes) or an empty one (no); 98 and 99 ask for the
// loaded and restarted flags; a level number compares with the current level; a variable
// moves its value on.
TEST(SelvariumPluginsV1, LoadSaveQueries) {
	FlowGame g;
	g.run(1);
	EXPECT_EQ(0, g.var("yes"));
	EXPECT_EQ(1, g.var("no"));
	ASSERT_EQ(Common::kNoError, g.engine().saveGameState(3, "three").getCode());
	g.run(1);
	EXPECT_EQ(1, g.var("yes"));
	EXPECT_EQ(0, g.var("no"));

	g.run(2);
	EXPECT_EQ(1, g.var("yes")) << "not loaded";
	g.run(3);
	EXPECT_EQ(1, g.var("yes")) << "not restarted";

	g.engine().setVariable("v", 5);
	g.run(5);
	EXPECT_EQ(0, g.var("v"));
	EXPECT_EQ(5, g.var("w"));

	WarningLog log;
	g.run(6);
	EXPECT_EQ(0, g.var("yes"));
	EXPECT_EQ(1, g.var("no"));
	EXPECT_TRUE(log.contains("LoadSave slot 42"));
	EXPECT_TRUE(log.contains("LoadSave, 1 args"));
	EXPECT_TRUE(log.contains("LoadSave 0: a"));

	g.engine().setVariable("v", 1);
	g.run(7);
	EXPECT_EQ(1, g.var("yes"));
	EXPECT_EQ(0, g.var("v"));
	EXPECT_EQ(1, g.var("w"));
}

TEST(SelvariumPluginsV1, LoadSaveComparesTheLevel) {
	for (int level : { 2, 3 }) {
		Common::String script = Common::String::format("0%dVR_%s\\tessany.lst", level, level == 2 ? "ILE" : "FALAISE");
		FlowGame g("tessany", "intro.lst");
		g.engine().setNextScript(script);
		EXPECT_EQ(level, g.engine().currentLevel());
		g.run(4);
		EXPECT_EQ(level == 2 ? 1 : 0, g.var("v")) << level;
	}
}

// Saving and loading: Save labels the save "Tessany"; a load brings the context back, which
// LoadSave_Enter_Script or Preload enter (Preload then ends the command list); a failed save
// or load warns and the list goes on.
TEST(SelvariumPluginsV1, SavesLoadsAndPreload) {
	FlowGame g;
	g.engine().setVariable("door", 4);
	g.run(8);
	EXPECT_EQ(1, g.var("after"));
	ASSERT_TRUE(g.engine().testSaveSlot(3));

	// Nothing loaded: Preload of a variable sets it to 0 and the list goes on.
	g.engine().setVariable("after", 0);
	EXPECT_TRUE(g.run(11));
	EXPECT_EQ(0, g.var("v"));
	EXPECT_EQ(1, g.var("after"));

	g.engine().setVariable("door", 0);
	g.run(12);
	EXPECT_EQ(1, g.var("yes"));
	EXPECT_EQ(4, g.var("door"));

	g.engine().setVariable("door", 0);
	g.engine().setVariable("after", 0);
	EXPECT_FALSE(g.run(13)) << "entering the loaded context ends the list";
	EXPECT_EQ(1, g.var("v"));
	EXPECT_EQ(0, g.var("after"));
	EXPECT_EQ(4, g.var("door"));

	// A slot with no save: the load fails, a warning says so and the list goes on.
	{
		WarningLog log;
		g_gui.clearRecords();
		g.engine().setVariable("after", 0);
		EXPECT_TRUE(g.run(10));
		EXPECT_TRUE(log.contains("loading state failed 6"));
		// The player is told too, with the save's name.
		ASSERT_EQ(1u, g_gui.getErrorLog().size());
		EXPECT_TRUE(g_gui.getErrorLog()[0].encode().contains(g.engine().getSaveStateName(6)));
		EXPECT_EQ(1, g.var("after"));
	}
	// A save that cannot be written keeps the old slot and the list goes on.
	{
		WarningLog log;
		// A save folder that takes no new file.
		Testing::FailingSaves *failing = new Testing::FailingSaves(g.host().saveDir());
		g.host().system().setSaveFileManager(failing);
		failing->fault = Testing::FailingSaves::kCannotOpen;
		g.engine().setVariable("after", 0);
		EXPECT_TRUE(g.run(8));
		EXPECT_TRUE(log.contains("saving state failed 3"));
		ASSERT_EQ(2u, g_gui.getErrorLog().size());
		EXPECT_TRUE(g_gui.getErrorLog()[1].encode().contains(g.engine().getSaveStateName(3)));
		EXPECT_EQ(1, g.var("after"));
		failing->fault = Testing::FailingSaves::kNoFault;
	}
	g.run(9);
	EXPECT_TRUE(g.engine().testSaveSlot(4));
}

// The game flow: the demo flag, the next script, restarting and quitting; the other
// multi-disc commands change nothing.
TEST(SelvariumPluginsV1, FlowCommands) {
	FlowGame g;
	g.run(14);
	EXPECT_EQ(1, g.var("v"));
	EXPECT_EQ("", g.engine().nextScript());
	g.run(15);
	EXPECT_EQ("next.lst", g.engine().nextScript());
	g.run(16);
	EXPECT_TRUE(g.engine().wasRestarted());
	EXPECT_FALSE(g.engine().shouldQuit());
	g.run(17);
	EXPECT_TRUE(g.engine().shouldQuit());
}
