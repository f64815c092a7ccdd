// The dialect-2 command set run from real scripts against the engine: each case is a few
// lines of a test, and what the engine, the run and the warnings show afterwards.

#include <gtest/gtest.h>

#include "gui/dialogs.h"

#include <functional>
#include <math.h>
#include <sys/stat.h>

#include "common/events.h"
#include "common/ptr.h"
#include "testing/failing_saves.h"
#include "fixtures/effect_writers.h"
#include "fixtures/fake_video.h"
#include "fixtures/game_builder.h"
#include "fixtures/media_writers.h"
#include "fixtures/script_writer.h"
#include "fixtures/vr_writer.h"
#include "selvarium/savegame.h"
#include "selvarium/commands_v2.h"
#include "selvarium/selvarium.h"
#include "testing/testing.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// Variables x and v (v = 7), warps hall.vr (tests 0 to 2) and yard.vr. Test 0 holds the case's
// lines followed by "x = 99" when reached, so a case sees whether its list ran on.
// extraTests: more tests of hall.vr.
Common::String caseScript(const Common::String &lines, const Common::String &extraTests = "") {
	return "[var]:x\n"
	       "[var]:v=7\n"
	       "[var]:reached\n"
	       "[warp]:hall.vr\n"
	       "[test]:-1\n"
	       "[test]:0\n" +
	       lines +
	       "reached = 1\n"
	       "[test]:2\n"
	       "x = 9\n" +
	       extraTests +
	       "[warp]:yard.vr\n"
	       "[test]:-1\n";
}

// Enters the warp as a frame does.
void enter(SelvariumEngine &engine, const char *warp) {
	engine.goToWarp(warp, false);
	engine.tick(0.0f);
	ASSERT_EQ(Common::String(warp), engine.currentWarp()->vrFile);
}

bool near(float a, float b) {
	return fabsf(a - b) < 1e-5f;
}

struct Seen {
	SelvariumEngine &engine;
	Testing::TestHost &host;
	const WarningLog &warnings;
	bool reached() const { return engine.getVariable("reached") == 1; }
};

struct Case {
	const char *lines;
	std::function<bool(const Seen &)> check;
};

// files: more game files for the cases to use.
void runCases(const Case *cases, uint count, const std::function<void(GameBuilder &)> &files = nullptr) {
	for (uint i = 0; i < count; i++) {
		const Case &c = cases[i];
		ScriptEngine run(2);
		WarningLog warnings;
		GameBuilder(run.host()).pcx("arrow.pcx", 10, 6, 255, 255, 255);
		GameBuilder(run.host()).bytes("a.wav", wavFile(2000));
		GameBuilder(run.host()).bytes("m.wav", wavFile(2000));
		if (files) {
			GameBuilder game(run.host());
			files(game);
		}
		run.loadEngineScript(caseScript(c.lines));
		enter(run.engine(), "hall.vr");
		warnings.clear();
		run.runTest(0);
		Seen seen{ run.engine(), run.host(), warnings };
		EXPECT_TRUE(c.check(seen)) << c.lines;
	}
}

} // End of anonymous namespace

TEST(CommandsV2Test, VariablesStoredStateAndLogs) {
	const Case cases[] = {
		{ "Add(x, 5, y)\n", [](const Seen &s) {
			 return s.engine.getVariable("x") == 5 && s.warnings.messages().size() == 1 &&
			        s.warnings.contains("get y - variable was not declared") && s.reached();
		 } },
		{ "add(x, v, -2)\n", [](const Seen &s) { return s.engine.getVariable("x") == 5; } },
		{ "Sub(x, 0, 1)\n", [](const Seen &s) { return s.engine.getVariable("x") == -1; } },
		{ "Sub(x, -2147483648, 1)\n", [](const Seen &s) { return s.engine.getVariable("x") == 2147483647; } },
		{ "Store_State(3, v)\nRetrieve_State(3, x)\n", [](const Seen &s) { return s.engine.getVariable("x") == 7; } },
		{ "Store_State(256, v)\n", [](const Seen &s) { return s.warnings.contains("stored state 256 out of range") && s.reached(); } },
		{ "Call(2)\n", [](const Seen &s) { return s.engine.getVariable("x") == 9 && s.reached(); } },
		{ "Call(5)\n", [](const Seen &s) { return s.warnings.contains("invalid test id 5") && s.reached(); } },
		{ "Add_Item(key, v)\n", [](const Seen &s) { return s.warnings.contains("add_item key 7") && s.reached(); } },
		{ "Use_Item(key)\n", [](const Seen &s) { return s.warnings.contains("use_item key"); } },
		{ "Remove_Item(key)\n", [](const Seen &s) { return s.warnings.contains("remove_item key"); } },
		{ "Drop_Item(a, b)\n", [](const Seen &s) { return s.warnings.messages().size() == 1 && s.warnings.contains("drop_item"); } },
		{ "Display_Message(1, v)\n", [](const Seen &s) { return s.warnings.contains("display_message 1 7"); } },
		{ "Leave_Save()\n", [](const Seen &s) { return s.warnings.contains("leave save") && s.reached(); } },
		{ "Load_Context()\nSave_Context()\nQuit_URL(http://example.invalid/)\n",
		  [](const Seen &s) { return s.warnings.messages().empty() && s.reached(); } },
		{ "Exit_Game()\n", [](const Seen &s) { return s.engine.shouldQuit() && s.reached(); } },
		{ "Continue_Game()\n", [](const Seen &s) { return s.engine.nextScript().empty() && s.reached(); } },
		{ "Enter_Level()\n", [](const Seen &s) { return s.reached(); } },
	};
	runCases(cases, ARRAYSIZE(cases));
}

// A test that calls itself stops at the nesting limit; tests that each call the next level
// twice would double their work at every level, and stop after a bounded count of commands in
// all, sooner when each reads a picture of the whole screen. Either way the whole test ends
// (the commands after the first call never run) with a warning, and the next test runs in full.
TEST(CommandsV2Test, CallsNestAndCountAsTheirCaller) {
	// Each of its calls runs inside 60 nested conditionals.
	Common::String deep;
	for (int i = 0; i < 60; i++)
		deep += "[ifand]:d=0\n";
	deep += "Add(n, n, 1)\nCall(3)\nafter = 1\n";
	for (int i = 0; i < 60; i++)
		deep += "[endif]\n";
	const struct {
		const char *detail;
		Common::String test3;
		const char *warning;
		int mostRuns;
	} cases[] = {
		{ "a test that calls itself", "Add(n, n, 1)\nCall(3)\nafter = 1\n", "tests nested deeper than 32", 40 },
		{ "a test that calls itself from deep conditionals", deep, "tests nested deeper than 32", 40 },
		{ "a test that calls itself twice", "Add(n, n, 1)\nAdd(d, d, 1)\n[ifand]:d<16\nCall(3)\nCall(3)\n[endif]\nSub(d, d, 1)\n",
		  "ran more than", 5000 },
		{ "a test that loads a picture and calls itself twice",
		  "Add(n, n, 1)\nSprite_Load(s, big.pcx)\nAdd(d, d, 1)\n[ifand]:d<16\nCall(3)\nCall(3)\n[endif]\nSub(d, d, 1)\n",
		  "ran more than", 100 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.detail);
		ScriptEngine run(2);
		WarningLog warnings;
		GameBuilder(run.host()).pcx("big.pcx", 640, 480, 10, 20, 30);
		run.loadEngineScript(caseScript("Call(3)\n", Common::String("[var]:n\n[var]:d\n[var]:after\n[test]:3\n") + c.test3));
		enter(run.engine(), "hall.vr");
		warnings.clear();
		run.runTest(0);
		SelvariumEngine &e = run.engine();
		EXPECT_GT(e.getVariable("n"), 1);
		EXPECT_LE(e.getVariable("n"), c.mostRuns);
		EXPECT_EQ(0, e.getVariable("after"));
		EXPECT_EQ(0, e.getVariable("reached"));
		EXPECT_TRUE(warnings.contains(c.warning));
		run.runTest(2);
		EXPECT_EQ(9, e.getVariable("x"));
	}
}

// Goto_Warp ends the list only when the warp changes; Go_Back always ends it.
TEST(CommandsV2Test, WarpsAndGoingBack) {
	const Case cases[] = {
		{ "Goto_Warp(yard.vr)\n", [](const Seen &s) { return !s.reached() && s.engine.nextWarp() == 1; } },
		{ "Goto_Warp(hall.vr)\n", [](const Seen &s) { return s.reached() && s.engine.nextWarp() == -1; } },
		{ "Goto_Warp(nowhere.vr)\n", [](const Seen &s) { return s.reached() && s.warnings.contains("gotowarp: no warp nowhere.vr"); } },
		{ "Go_Back()\n", [](const Seen &s) { return !s.reached() && s.warnings.contains("return: empty history stack"); } },
	};
	runCases(cases, ARRAYSIZE(cases));

	// Going and coming back through the history.
	ScriptEngine run(2);
	run.loadEngineScript(caseScript("") + "[test]:0\nGo_Back()\nreached = 1\n");
	enter(run.engine(), "hall.vr");
	ExecutionContext ctx;
	createV2Command("Goto_Warp", { "yard.vr" }, 1)->exec(ctx);
	EXPECT_FALSE(ctx.running);
	run.engine().tick(0.0f);
	EXPECT_EQ("yard.vr", run.engine().currentWarp()->vrFile);
	run.runTest(0, 1);
	EXPECT_EQ(0, run.engine().getVariable("reached"));
	run.engine().tick(0.0f);
	EXPECT_EQ("hall.vr", run.engine().currentWarp()->vrFile);
}

TEST(CommandsV2Test, CursorsKeysAndTheView) {
	const Case cases[] = {
		// Missing hot spots give -1, -1: the picture's centre.
		{ "Cursor_Load(3, arrow.pcx)\nCursor_Set(_ON_TEST, 3)\n", [](const Seen &s) {
			 const SelvariumEngine::CachedCursor *c = s.engine.loadCursor("arrow.pcx", 0, 0);
			 return s.engine.defaultCursor(1) == "arrow.pcx" && c && c->hotspot == Common::Point(5, 3);
		 } },
		{ "Cursor_Load(v, arrow.pcx, 1, 2)\nCursor_Set(_ON_IDDLE, v)\n", [](const Seen &s) {
			 const SelvariumEngine::CachedCursor *c = s.engine.loadCursor("arrow.pcx", 0, 0);
			 return s.engine.defaultCursor(0) == "arrow.pcx" && c && c->hotspot == Common::Point(1, 2);
		 } },
		// Kinds compare case-sensitively, unlike command names.
		{ "Cursor_Load(3, arrow.pcx)\nCURSOR_SET(_on_iddle, 3)\n", [](const Seen &s) {
			 return s.warnings.contains("invalid cursor type _on_iddle") && s.engine.defaultCursor(0) != "arrow.pcx" && s.reached();
		 } },
		{ "Load_Cursors()\n", [](const Seen &s) { return s.warnings.contains("Load_Cursors is not implemented for this game"); } },
		{ "Limit_View(10, 20)\n", [](const Seen &s) {
			 const float pi = 3.1415927f;
			 AngleY expected(-pi / 2);
			 expected.setRange(pi / 2 - 20 * pi / 180, pi / 2 - 10 * pi / 180);
			 return near(s.engine.angleY().rangeMin(), expected.rangeMin()) && near(s.engine.angleY().rangeMax(), expected.rangeMax());
		 } },
		{ "Set_View_Angle(180, v)\n", [](const Seen &s) {
			 return near(s.engine.angleX().angle(), 7.0f * 3.1415927f / 180.0f) && near(s.engine.angleY().angle(), -3.1415927f / 2);
		 } },
	};
	runCases(cases, ARRAYSIZE(cases));
}

// Jump keys: two names bind slots, three only warn (while the script loads), the rest are fatal.
TEST(CommandsV2Test, JumpKeysAndFadeKinds) {
	{
		ScriptEngine run(2);
		WarningLog warnings;
		run.loadEngineScript(caseScript("Set_Jump_Key(_KEY_RIGHT_CLIC, yard.vr)\nSet_Jump_Key(_KEY_SPACE, yard.vr)\n"));
		EXPECT_TRUE(warnings.contains("unhandled key name: _KEY_SPACE"));
		enter(run.engine(), "hall.vr");
		run.runTest(0);
		Common::Event click(Common::EVENT_RBUTTONUP);
		run.engine().handleEvent(click);
		EXPECT_EQ(1, run.engine().nextWarp()) << "the right click leads to the bound warp";
	}
	{
		// Escape alone binds slot 0 to no warp: the right click's binding stays.
		ScriptEngine run(2);
		run.loadEngineScript(caseScript("Set_Jump_Key(_KEY_RIGHT_CLIC, yard.vr)\nSet_Jump_Key(_KEY_ESCAPE)\n"));
		enter(run.engine(), "hall.vr");
		run.runTest(0);
		run.engine().handleEvent(Common::Event(Common::EVENT_RBUTTONUP));
		EXPECT_EQ(1, run.engine().nextWarp());
	}
	const struct {
		const char *line;
		const char *fatal;
	} fatal[] = {
		{ "Set_Jump_Key(_KEY_B, yard.vr)", "unhandled key name: _KEY_B" },
		{ "Set_Jump_Key(_key_escape)", "unhandled key name: _key_escape" },
		{ "Fade(_FADE_SIDEWAYS, 4)", "unknown fade type: _FADE_SIDEWAYS" },
		{ "Fade(_fade_in, 4)", "unknown fade type: _fade_in" },
	};
	for (const auto &f : fatal) {
		Testing::TestHost host;
		EXPECT_TRUE(Testing::expectFatalError([&] { Common::ScopedPtr<Script>(loadScript(caseScript(Common::String(f.line) + "\n"), 2)); }, f.fatal)) << f.line;
	}
}

// A save made in a script entered after another one's panorama loads, and comes back to a warp
// of its own script: to the script's last panorama, or where the game stood when it has shown
// none yet.
TEST(CommandsV2Test, ASaveMadeAfterTheScriptChangedLoadsIntoItsOwnScript) {
	ScriptEngine run(2);
	GameBuilder game(run.host());
	game.cubePicture("hall.vr", 80);
	game.cubePicture("yard.vr", 90);
	game.flatPicture("menu.vr", 60);
	game.cubePicture("dome.vr", 70);
	game.text("menu.lst", "[warp]:menu.vr\n[test]:-1\n[test]:0\nSave_Slot(3, menu)\n"
	                      "[warp]:dome.vr\n[test]:-1\n");
	// The panorama left is warp 2 of its script, of which the new script has none.
	run.loadEngineScript(caseScript("", "[warp]:porch.vr\n[test]:-1\n"));
	SelvariumEngine &engine = run.engine();
	enter(engine, "hall.vr");
	enter(engine, "yard.vr");
	ASSERT_EQ(2, engine.warpIdx());

	WarningLog warnings;
	engine.setNextScript("menu.lst");
	engine.tick(0.0f);
	ASSERT_EQ(Common::String("menu.vr"), engine.currentWarp()->vrFile);
	const struct {
		const char *what;
		const char *warp; // entered before saving, or null
		int32 comesBackTo;
	} cases[] = { { "no panorama of the script shown", nullptr, 0 }, { "the script's panorama shown", "dome.vr", 1 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.warp) {
			enter(engine, c.warp);
			enter(engine, "menu.vr");
		}
		run.runTest(0);
		const Common::Error err = engine.loadGameState(3);
		ASSERT_EQ(Common::kNoError, err.getCode()) << err.getDesc().c_str();
		ASSERT_TRUE(engine.enterScript());
		EXPECT_EQ(c.comesBackTo, engine.nextWarp());
	}
	EXPECT_TRUE(warnings.messages().empty()) << warnings.messages()[0].c_str();
}

// A new script starts at its first warp also when the place shown when it came is a picture
// of the same name (the same script loaded again, or another one): that place belongs to the
// script replaced. A save made there comes back to it.
TEST(CommandsV2Test, ANewScriptEntersItsFirstWarpOfTheNameOfThePlaceLeft) {
	ScriptEngine run(2);
	GameBuilder game(run.host());
	game.cubePicture("hall.vr", 80);
	game.cubePicture("yard.vr", 90);
	// Its hall.vr has one test, the first script's three.
	game.text("next.lst", "[var]:arrived\n"
	                      "[warp]:hall.vr\n[test]:-1\narrived = 1\n[test]:0\nSave_Slot(4, next)\n");
	run.loadEngineScript(caseScript(""));
	SelvariumEngine &engine = run.engine();
	enter(engine, "hall.vr");

	WarningLog warnings;
	for (const char *script : { "test.lst", "next.lst" }) {
		SCOPED_TRACE(script);
		engine.setNextScript(script);
		engine.tick(0.0f);
		ASSERT_TRUE(engine.script() && engine.script()->numWarps() >= 1);
		EXPECT_EQ(engine.script()->getWarp(0), engine.currentWarp()) << "the place shown is the new script's";
	}
	EXPECT_EQ(1, engine.getVariable("arrived")) << "its warp's default test ran";

	run.runTest(0);
	const Common::Error err = engine.loadGameState(4);
	ASSERT_EQ(Common::kNoError, err.getCode()) << err.getDesc().c_str();
	ASSERT_TRUE(engine.enterScript());
	EXPECT_EQ(0, engine.nextWarp());
	EXPECT_TRUE(warnings.messages().empty()) << warnings.messages()[0].c_str();
}

// Save slots from the game's own screens: a failed save only warns, a failed load too (the
// game stays as it was), and Test_Slot sees the saves made.
TEST(CommandsV2Test, SaveSlots) {
	ScriptEngine run(2);
	GameBuilder game(run.host());
	game.cubePicture("hall.vr", 80);
	WarningLog warnings;
	run.loadEngineScript(caseScript("Test_Slot(v, card, x)\n", "[test]:3\nSave_Slot(7, chapter2)\nreached = 3\n"
	                                                            "[test]:4\nLoad_Slot(5)\nreached = 4\n"));
	enter(run.engine(), "hall.vr");
	run.runTest(0);
	EXPECT_EQ(0, run.engine().getVariable("x")) << "no save in slot 7 yet";
	EXPECT_FALSE(run.engine().findSpritePicture("card")) << "no card without a save";

	run.runTest(3);
	EXPECT_EQ(3, run.engine().getVariable("reached"));
	EXPECT_TRUE(warnings.messages().empty());
	run.engine().setVariable("x", 5);
	run.runTest(0);
	EXPECT_EQ(1, run.engine().getVariable("x")) << "slot 7 has a save";
	// The sprite shows the save's thumbnail, upright and unscaled.
	GameState saved;
	ASSERT_TRUE(run.engine().readSaveSlot(7, saved));
	Common::ScopedPtr<Graphics::ManagedSurface> thumb(saved.getThumbnail(run.engine().pixelFormat(), 0));
	const Graphics::ManagedSurface *card = run.engine().findSpritePicture("CARD");
	ASSERT_TRUE(thumb && card);
	EXPECT_EQ(thumb->w, card->w);
	EXPECT_EQ(thumb->h, card->h);
	EXPECT_EQ(thumb->getPixel(0, 0), card->getPixel(0, 0));
	EXPECT_EQ(thumb->getPixel(thumb->w - 1, thumb->h - 1), card->getPixel(card->w - 1, card->h - 1));
	EXPECT_FALSE(run.engine().capturedContext().empty()) << "the context was captured for the save";

	// A save folder that takes no new file makes the save fail: a warning, and the list goes on.
	Testing::FailingSaves *failing = new Testing::FailingSaves(run.host().saveDir());
	run.host().system().setSaveFileManager(failing);
	failing->fault = Testing::FailingSaves::kCannotOpen;
	run.engine().setVariable("reached", 0);
	g_gui.clearRecords();
	run.runTest(3);
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	EXPECT_TRUE(g_gui.getErrorLog()[0].encode().contains(run.engine().getSaveStateName(7)));
	EXPECT_TRUE(warnings.contains("saving to slot 7 failed: ")) << (warnings.messages().empty() ? "" : warnings.messages()[0].c_str());
	EXPECT_EQ(3, run.engine().getVariable("reached"));

	warnings.clear();
	run.runTest(4);
	EXPECT_TRUE(warnings.contains("loading state failed 5"));
	ASSERT_EQ(2u, g_gui.getErrorLog().size());
	EXPECT_TRUE(g_gui.getErrorLog()[1].encode().contains(run.engine().getSaveStateName(5)));
	EXPECT_EQ(4, run.engine().getVariable("reached"));
	EXPECT_EQ("hall.vr", run.engine().currentWarp()->vrFile);
}

namespace {

// The one sound the case started: its table entry and what the mixer was given.
struct Started {
	const SelvariumEngine::Sound *sound;
	const Testing::PlayedSound *played;
};

Started started(const Seen &s, const char *name) {
	auto it = s.engine.sounds().find(name);
	const bool one = s.host.playedSounds().size() == 1;
	return Started{ it == s.engine.sounds().end() ? nullptr : &it->second, one ? &s.host.playedSounds()[0] : nullptr };
}

// A sound of the given type, channel volume and loop value, not positioned.
bool plain(const Seen &s, const char *name, Audio::Mixer::SoundType type, int volume, int loops) {
	const Started st = started(s, name);
	return st.sound && st.played && st.played->type == (int)type && st.played->channelVolume == volume &&
	       st.sound->loops == loops && !st.sound->spatial;
}

} // End of anonymous namespace

// Every sound command ends in one call of the engine's sound table; only the type, volume,
// loop value, 3-D flag and angle differ. Volumes keep their low 8 bits.
TEST(CommandsV2Test, SoundsAndMusic) {
	const Audio::Mixer::SoundType kMusic = Audio::Mixer::kMusicSoundType, kSfx = Audio::Mixer::kSFXSoundType;
	const Case cases[] = {
		{ "Play_Music(m.wav)\n", [=](const Seen &s) { return plain(s, "m.wav", kMusic, 100, 0); } },
		{ "Play_Music(m.wav, v, 1)\n", [=](const Seen &s) { return plain(s, "m.wav", kMusic, 7, 1); } },
		{ "Play_Sound(a.wav)\n", [=](const Seen &s) { return plain(s, "a.wav", kSfx, 100, 0); } },
		{ "sh_Play_Sound(a.wav, 300, -1)\n", [=](const Seen &s) { return plain(s, "a.wav", kSfx, 44, -1); } },
		{ "Play_Amb(a.wav, 60)\n", [=](const Seen &s) { return plain(s, "a.wav", kMusic, 60, 0); } },
		{ "Play_3DSound(a.wav, 90, 0, 0, 2)\n", [=](const Seen &s) {
			 const Started st = started(s, "a.wav");
			 return st.sound && st.played && st.played->type == (int)kMusic && st.played->channelVolume == 100 &&
			        st.sound->loops == 2 && st.sound->spatial && st.sound->angle == 90.0f;
		 } },
		{ "Delay_Sound(a.wav, 2.5, 80, 1)\n", [=](const Seen &s) {
			 return s.warnings.contains("delay sound stub, delay: 2.5s") && plain(s, "a.wav", kSfx, 80, 1);
		 } },
		{ "Play_Sound(a.wav)\nPlay_Music(m.wav)\nStop_Music(m.wav)\n", [](const Seen &s) {
			 return s.engine.sounds().size() == 1 && s.engine.sounds().contains("a.wav");
		 } },
		{ "Play_Sound(a.wav)\nStop_Sound(a.wav)\n", [](const Seen &s) { return s.engine.sounds().empty(); } },
		{ "Play_Sound(a.wav)\nStop_Delay(a.wav)\n", [](const Seen &s) {
			 return s.engine.sounds().empty() && s.warnings.contains("stop delay a.wav stub");
		 } },
		{ "Play_Sound(a.wav)\nPlay_Music(m.wav)\nStop_All_Sounds(x, y)\n", [](const Seen &s) { return s.engine.sounds().empty() && s.reached(); } },
	};
	runCases(cases, ARRAYSIZE(cases));
}

// Sprites, the lens flare, the light map and fades: each command hands its converted arguments
// to the engine.
TEST(CommandsV2Test, SpritesLensAndLight) {
	const Case cases[] = {
		{ "Sprite_Load(card, arrow.pcx)\nSprite_Screen(2, card, 5, 6)\n", [](const Seen &s) {
			 const Graphics::ManagedSurface *pic = s.engine.findSpritePicture("card");
			 return pic && pic->w == 10 && pic->h == 6 && s.engine.sprite(2).name == "card" && s.engine.sprite(2).x == 5 &&
			        s.engine.sprite(2).y == 6;
		 } },
		{ "Sprite_LoadV(card, arrow.pcx)\nSprite_ScreenV(15, card, -3, 470)\n", [](const Seen &s) {
			 return s.engine.findSpritePicture("card") && s.engine.sprite(15).name == "card" && s.engine.sprite(15).x == -3 &&
			        s.engine.sprite(15).y == 470;
		 } },
		// A slot alone places an empty name at 0, 0: the slot shows nothing.
		{ "Sprite_Screen(3, card, 4, 4)\nSprite_Screen(3)\n", [](const Seen &s) {
			 return s.engine.sprite(3).name.empty() && s.engine.sprite(3).x == 0 && s.engine.sprite(3).y == 0 && s.reached();
		 } },
		{ "Sprite_Screen(16, card)\n", [](const Seen &s) { return s.warnings.contains("sprite slot 16 out of range") && s.reached(); } },
		{ "Set_Lens(7, arrow.pcx, 0.25)\n", [](const Seen &s) {
			 return s.engine.lens(7).name == "arrow.pcx" && s.engine.lens(7).factor == 0.25f;
		 } },
		{ "Set_Lensflare(90, 45)\n", [](const Seen &s) {
			 return s.engine.lensflareOn() && s.engine.lensflareX() == 1.5707964f && s.engine.lensflareY() == 0.7853982f;
		 } },
		// Numbers written as variables are read when the command runs, not when the script loads.
		{ "v = 3\nSet_Lens(v, arrow.pcx, 0.25)\n", [](const Seen &s) { return s.engine.lens(3).name == "arrow.pcx"; } },
		{ "Set_Lensflare(v, 45)\n", [](const Seen &s) {
			 return s.engine.lensflareOn() && near(s.engine.lensflareX(), 7.0f * (float)M_PI / 180.0f);
		 } },
		// A speed of 7 fades out in about 30 frames; 0, the speed of an unread variable, takes 255.
		{ "Fade(_FADE_OUT, v)\n", [](const Seen &s) { return s.host.millis() < 2000 && s.reached(); } },
		{ "Set_Lensflare(90, 45)\nSet_Lensflare(90)\n", [](const Seen &s) { return !s.engine.lensflareOn(); } },
		{ "Set_Lensflare(90, 45)\nSet_Lensflare()\n", [](const Seen &s) { return !s.engine.lensflareOn(); } },
		{ "Start_Light(light.raw)\n", [](const Seen &s) {
			 return s.engine.lightMap().size() == 640u * 480u && s.reached();
		 } },
		{ "Start_Light(light.raw)\nStop_Light(light.raw)\n", [](const Seen &s) { return s.engine.lightMap().empty() && s.reached(); } },
	};
	runCases(cases, ARRAYSIZE(cases), [](GameBuilder &game) { game.bytes("light.raw", lightEffectFile(0x80102030u, {})); });
}

// The script timer, movies and panorama animations.
TEST(CommandsV2Test, TimerMovieAndAnimations) {
	const Case timers[] = {
		{ "Start_Timer(10, yard.vr)\n", [](const Seen &s) {
			 return s.engine.timerLeft() == 10.0f && s.engine.timerShown() && s.engine.timerWarp() == "yard.vr" &&
			        s.engine.timerFlags() != 0 && s.reached();
		 } },
		{ "Start_Timer(2.5, yard.vr, _SHOW)\n", [](const Seen &s) { return s.engine.timerLeft() == 2.5f && s.engine.timerShown(); } },
		// The show flag is case-sensitive.
		{ "Start_Timer(10, yard.vr, _show)\n", [](const Seen &s) { return s.engine.timerFlags() != 0 && !s.engine.timerShown(); } },
		{ "Start_Timer(10, yard.vr)\nStop_Timer(now)\n", [](const Seen &s) { return s.engine.timerFlags() == 0 && s.reached(); } },
		// The list waits for the movie to end: its last of three frames at ten a second comes at
		// 200 ms.
		{ "Play_Movie(intro.smk)\n", [](const Seen &s) { return s.host.millis() >= 200 && s.warnings.messages().empty() && s.reached(); } },
		{ "Play_Movie(missing.smk)\n", [](const Seen &s) { return s.warnings.contains("can't open movie missing.smk") && s.reached(); } },
	};
	SelvariumEngine::setMovieDecoderFactory(makeFakeMovieDecoder);
	runCases(timers, ARRAYSIZE(timers), [](GameBuilder &game) { game.text("intro.smk", fakeMovie(8, 8, 3)); });
	SelvariumEngine::setMovieDecoderFactory(nullptr);

	// hall.vr holds the animations "water" and "fire" of two frames each.
	const auto animated = [](GameBuilder &game) {
		VRFileWriter w;
		w.addPicture(false, 100, uniformBlocks(false, 0, 0, 0));
		Common::Array<Common::Array<byte> > frames(2, animationFrame({ 0 }, { solidBlock(50, 0, 0) }));
		w.addAnimation("water", 2, frames);
		w.addAnimation("fire", 2, frames);
		game.bytes("hall.vr", w.finish());
	};
	// The animation's state, or null when the picture has none of that name.
	const auto anim = [](const Seen &s, const char *name) -> const VR::Animation * {
		for (const VR::Animation &a : s.engine.vr().animations)
			if (a.name == name)
				return &a;
		return nullptr;
	};
	const Case animations[] = {
		{ "Play_AnimBloc(water, done, 1)\n", [=](const Seen &s) {
			 const VR::Animation *a = anim(s, "water");
			 return a && a->active && a->speed == 25.0f && !anim(s, "fire")->active && s.reached();
		 } },
		{ "play_animbloc(WATER, done, 1, 12.5)\n", [=](const Seen &s) {
			 const VR::Animation *a = anim(s, "water");
			 return a && a->active && a->speed == 12.5f;
		 } },
		{ "Play_AnimBloc(water, done, 1)\nPlay_AnimBloc(fire, done, 1)\nStop_AnimBloc(water)\n", [=](const Seen &s) {
			 const VR::Animation *w = anim(s, "water"), *f = anim(s, "fire");
			 return w && f && (!w->active || w->stopRequested) && f->active && !f->stopRequested;
		 } },
		{ "Play_AnimBloc(smoke, done, 1)\nStop_AnimBloc(smoke)\n", [](const Seen &s) { return s.reached(); } },
	};
	runCases(animations, ARRAYSIZE(animations), animated);
}
