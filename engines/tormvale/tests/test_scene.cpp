#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

Bytes program(const Common::Array<Asm> &scripts) {
	Common::Array<Bytes> codes;
	for (const Asm &a : scripts)
		codes.push_back(a.bytes());
	return scriptBytes(codes);
}

Asm a() {
	return Asm();
}

Asm endInit() {
	return a().op(k_op_stopScript).k(0);
}

// setGlobal(var, sys var n).
Asm sysToGlobal(int16 var, int16 n) {
	return a().op(k_op_setGlobalVar).w(var).op(k_op_getSysVar).w(n);
}

// Two modules. Module 2: its program sets module variable 5 to 55; its entry program goes on to
// the scene asked for; scene 0 (script 1 goes to scene 1); scene 1 notes its previous scene and goes to
// module 3, scene 7 from script 1; script 2 of scene 0 sleeps. Module 3: its entry program notes the sys variables and goes
// on; scene 7 notes module variable 5.
Common::Array<GameEntry> twoModules() {
	return {
		{ "SM02", 0, program({ a().op(k_op_setModuleVar).w(5).k(55).then(endInit()), a().incGlobal(30).loop() }) },
		{ "SM02", 1, program({ a().op(k_op_gotoScene).k(2).op(k_op_getSysVar).w(4) }) },
		{ "SM02", 2, program({ a().setGlobal(1, 100).then(endInit()), a().op(k_op_gotoScene).k(2).k(1),
		                       a().sleep(30000) }) },
		{ "SM02", 3, program({ a().setGlobal(3, 300)
		                           .op(k_op_setModuleVar).w(6).op(k_op_getSysVar).w(4)
		                           .then(endInit()),
		                       a().op(k_op_gotoScene).k(3).k(7) }) },
		{ "SM03", 0, program({ endInit() }) },
		{ "SM03", 1, program({ sysToGlobal(20, 4).then(sysToGlobal(21, 5)).then(sysToGlobal(22, 7))
		                           .then(sysToGlobal(23, 8))
		                           .op(k_op_gotoScene).k(3).op(k_op_getSysVar).w(4) }) },
		// Entry programs that go on to no scene of the game.
		{ "SM06", 0, program({ endInit() }) },
		{ "SM06", 1, program({ a().op(k_op_gotoScene).k(-1).op(k_op_getSysVar).w(4) }) },
		{ "SM08", 0, program({ endInit() }) },
		{ "SM08", 1, program({ a().op(k_op_gotoScene).k(99).k(0) }) },
		{ "SM09", 0, program({ endInit() }) },
		{ "SM09", 1, program({ a().op(k_op_gotoScene).k(2).k(-5) }) },
		{ "SM10", 0, program({ endInit() }) },
		{ "SM10", 1, program({ a().op(k_op_gotoScene).k(-1).k(-1) }) },
		{ "SM03", 9, program({ a().setGlobal(24, 1)
		                           .op(k_op_setGlobalVar).w(25).op(k_op_getModuleVar).w(5)
		                           .then(endInit()) }) },
	};
}

class TormvaleScenes : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E', twoModules()));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->_menuActive = false;
		engine->_gameStarted = true;
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// A new game's way in: module 2, scene 0, through the module's entry program.
	TormvaleEngine &inScene0() {
		TormvaleEngine &e = *engine;
		e.applyScreenPalette(); // the start palette is on the screen, as after the menu's frames
		e._newModuleNum = 2;
		e._newSceneNum = 0;
		e.checkForSceneChange();
		EXPECT_EQ(2, e._currModuleNum);
		EXPECT_EQ(-1, e._currSceneNum);
		e.checkForSceneChange();
		EXPECT_EQ(0, e._currSceneNum);
		return e;
	}
	int16 g(int16 var) { return engine->getGlobalScriptVar(var); }
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleScenes, ANewModuleStartsWithItsEntryProgram) {
	TormvaleEngine &e = inScene0();
	EXPECT_EQ(100, g(1));
	EXPECT_EQ(55, e.getModuleScriptVar(5));
	EXPECT_EQ(2, e._prevModuleNum);
	EXPECT_EQ(-1, e._prevSceneNum);
	EXPECT_TRUE(e._sceneActive);
	EXPECT_FALSE(e._inputReady);
	EXPECT_EQ(-1, e._newModuleNum);
	EXPECT_EQ(-1, e._newSceneNum);
	EXPECT_FALSE(e._cursorOverride);
	// The first picture is drawn on a black palette except colours 240 to 255.
	const Common::Array<byte> pal = host().palette();
	EXPECT_EQ(0, pal[3 * 1]);
	EXPECT_EQ(239, pal[3 * 241]);
	EXPECT_FALSE(e._paletteChanged);
}

TEST_F(TormvaleScenes, GotoSceneChangesAtTheEndOfTheFrame) {
	TormvaleEngine &e = inScene0();
	e.startScript(0, 1);
	e.startScript(1, 1);
	e.startScript(0, 2);
	e.runFrame();
	// The scene program stopped at once, the module program had its step, and the change came last.
	EXPECT_EQ(1, e._currSceneNum);
	EXPECT_EQ(0, e._prevSceneNum);
	EXPECT_EQ(1, g(30));
	EXPECT_EQ(300, g(3));
	// The same module keeps its program and variables.
	EXPECT_EQ(55, e.getModuleScriptVar(5));
	EXPECT_EQ(0, e.getModuleScriptVar(6));
	EXPECT_EQ(kScriptRunning, e.getScript(1, 1).status);
	EXPECT_EQ(kScriptFree, e.getScript(0, 1).status);
}

TEST_F(TormvaleScenes, AModuleChangeResetsTheModuleVariables) {
	TormvaleEngine &e = inScene0();
	e.startScript(0, 1);
	e.runFrame(); // to scene 1
	e.startScript(0, 1);
	e.runFrame(); // to module 3: its entry program runs first
	EXPECT_EQ(3, e._currModuleNum);
	EXPECT_EQ(-1, e._currSceneNum);
	EXPECT_EQ(7, g(20)); // sys var 4: the scene asked for
	EXPECT_EQ(3, g(21)); // sys var 5: the new module
	EXPECT_EQ(-1, g(22));
	EXPECT_EQ(3, g(23));
	EXPECT_EQ(-1, e.getModuleScriptVar(5));
	EXPECT_EQ(-1, e.getModuleScriptVar(299));
	e.runFrame();
	EXPECT_EQ(7, e._currSceneNum);
	EXPECT_EQ(1, g(24));
	EXPECT_EQ(-1, g(25));
}

TEST_F(TormvaleScenes, AChangeWaitsForTheLeaveSceneScript) {
	TormvaleEngine &e = inScene0();
	e.startScript(0, 2);
	e.setLeaveSceneScript(0, 2);
	EXPECT_FALSE(e._inventoryStripEnabled);
	e._newModuleNum = 2;
	e._newSceneNum = 1;
	e.runFrame();
	e.runFrame();
	EXPECT_EQ(0, e._currSceneNum);
	e.stopScript(0, 2);
	e.runFrame();
	EXPECT_EQ(1, e._currSceneNum);
	EXPECT_EQ(-1, e._leaveSceneScriptIndex);
	// Only one of the two numbers set is never acted on.
	e._newModuleNum = 2;
	e._newSceneNum = -1;
	e.runFrame();
	EXPECT_EQ(1, e._currSceneNum);
}

TEST_F(TormvaleScenes, TheActorEntersFromTheSceneJustLeft) {
	TormvaleEngine &e = inScene0();
	e.startScript(0, 0); // any script to start; the scene's init script is done
	e.stopScript(0, 0);
	e._prevModuleNum = 2;
	e._prevSceneNum = 4;
	e.actorEntersScene(2, 5, 0, "SA02", 0, 0, 2);
	EXPECT_EQ(-1, e._enterSceneScriptIndex);
	EXPECT_EQ(0, e._userInputCounter);
	e.actorEntersScene(2, 4, 0, "SA02", 0, 0, 2);
	EXPECT_EQ(2, e._enterSceneScriptIndex);
	EXPECT_EQ(0, e._enterSceneScriptProgram);
	EXPECT_EQ(1, e._userInputCounter);
	EXPECT_EQ(kScriptRunning, e.getScript(0, 2).status);
	e.stopScript(0, 2);
	EXPECT_TRUE(e.isEnterSceneScriptFinished());
	EXPECT_EQ(0, e._userInputCounter);
	EXPECT_TRUE(e._inventoryStripEnabled);
}

// A scene change to a module or scene the game does not have would leave a black screen that
// takes no input: the program asking for it stops the game, naming its archive, pak and slot.
TEST_F(TormvaleScenes, AChangeToNoSceneOfTheGameIsAnError) {
	TormvaleEngine &e = *engine;
	const struct {
		int16 module;
		const char *message;
	} cases[] = {
		{ 6, "KSVGA.KRO: SM06 slot 1: ScriptOpcodes::op_gotoScene() Module -1 scene 0 is none of the game's" },
		{ 8, "KSVGA.KRO: SM08 slot 1: ScriptOpcodes::op_gotoScene() Module 99 scene 0" },
		{ 9, "KSVGA.KRO: SM09 slot 1: ScriptOpcodes::op_gotoScene() Module 2 scene -5" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.module);
		e._newModuleNum = c.module;
		e._newSceneNum = 0;
		EXPECT_TRUE(Testing::expectFatalError([&] {
			e.checkForSceneChange();
			e.runFrame();
		}, c.message));
	}
	// Asking for no change at all is no error.
	e._newModuleNum = 10;
	e._newSceneNum = 0;
	e.checkForSceneChange();
	e.runFrame();
	EXPECT_EQ(10, e._currModuleNum);
}

// A game saved on the way in to a module loads back: in its entry program (an autosave there is
// the game's own) and in the scene it goes on to.
TEST_F(TormvaleScenes, AGameSavedOnTheWayIntoAModuleLoadsBack) {
	TormvaleEngine &e = *engine;
	auto saveAndLoad = [&]() {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(Common::kNoError, e.saveGameStream(&out).getCode());
		Common::MemoryReadStream in(out.getData(), out.size());
		const Common::Error result = e.loadGameStream(&in);
		EXPECT_EQ(Common::kNoError, result.getCode()) << result.getExtra().c_str();
	};
	e._newModuleNum = 2;
	e._newSceneNum = 0;
	e.checkForSceneChange();
	ASSERT_EQ(-1, e._currSceneNum);
	saveAndLoad();
	EXPECT_EQ(2, e._currModuleNum);
	EXPECT_EQ(-1, e._currSceneNum);
	// The entry program goes on to scene 0.
	e.runFrame();
	e.runFrame();
	EXPECT_EQ(0, e._currSceneNum);
	saveAndLoad();
	EXPECT_EQ(0, e._currSceneNum);
}
