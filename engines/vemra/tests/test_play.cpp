// A module stepped as the game runs: objects act on the grid, their graphics slide over their
// frames, the screen shows them, clicks reach the object under the pointer.

#include <gtest/gtest.h>

#include "common/crc.h"
#include "common/ptr.h"
#include "graphics/screen.h"
#include "testing/testing.h"
#include "testing/failing_saves.h"

#include "fixtures/mover_game.h"
#include "fixtures/vm_assembler.h"
#include "vemra/metaengine.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

struct Game {
	Game() : engine(&host.system(), vemraGameDescription()) {
		const Bytes file = MoverGame::runFile();
		EXPECT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		EXPECT_TRUE(engine.init("vemra.exe"));
	}
	Object *actionObject(uint8 type) {
		for (uint32 i = 0; i < engine.objects.size(); i++)
			if (engine.objects[i].isActionObject() && engine.objects[i].typeId == type)
				return &engine.objects[i];
		return nullptr;
	}
	uint8 step(Common::Point pointer = Common::Point(0, 47), uint8 action = kNoInput) {
		return engine.update(Common::Point(), pointer, pointer, action, kNoInput, kNoInput, true);
	}
	Testing::TestHost host;
	VemraEngine engine;
};

// The screen the game should show: the background with the mover's frame at (x, 16) and the
// button at its cell, each square with its transparent hole.
uint32 expectedScreenCrc(int moverX, int frame) {
	const int w = MoverGame::kGridWidth * MoverGame::kCell, h = MoverGame::kGridHeight * MoverGame::kCell;
	Common::Array<byte> pixels(w * h, MoverGame::kBackgroundColour);
	auto square = [&](int left, int top, byte colour) {
		for (int y = 0; y < MoverGame::kCell; y++)
			for (int x = 0; x < MoverGame::kCell; x++)
				if (!(x >= 6 && x < 10 && y >= 6 && y < 10) && left + x >= 0 && left + x < w)
					pixels[(top + y) * w + left + x] = colour;
	};
	square(MoverGame::buttonCell().x * MoverGame::kCell, MoverGame::buttonCell().y * MoverGame::kCell, 40);
	square(moverX, MoverGame::moverStart().y * MoverGame::kCell, (byte)(MoverGame::kFirstFrameColour + frame));
	return Common::CRC32::checksum(pixels.data(), pixels.size());
}

uint32 screenCrc(const Graphics::Screen &s) {
	return Common::CRC32::checksum((const byte *)s.rawSurface().getPixels(), s.w * s.h);
}

TEST(VemraPlay, TheMoverMovesACellAndItsGraphicSlidesOverTheFrames) {
	Game g;
	ASSERT_TRUE(g.engine.gameLoaded);
	Object *mover = g.actionObject(MoverGame::kMoverType);
	ASSERT_TRUE(mover);
	EXPECT_EQ(MoverGame::moverStart(), mover->cell);
	Object *gfx = g.engine.objectAt(mover->linkedGfx);
	ASSERT_TRUE(gfx);
	EXPECT_EQ(mover->baseGfx, mover->linkedGfx);
	EXPECT_EQ(mover->index, gfx->ownerIndex);
	EXPECT_EQ(Common::Point(16, 16), gfx->pixelPos);

	// A move starts the slide from the old cell: the graphic moves a quarter cell per step
	// over its four frames, and when the sequence has ended the mover moves on.
	const struct {
		int cellX, frame, pixelX;
	} steps[] = { { 2, 0, 20 }, { 2, 1, 24 }, { 2, 2, 28 }, { 2, 3, 32 }, { 3, 0, 36 }, { 3, 1, 40 }, { 3, 2, 44 }, { 3, 3, 48 }, { 4, 0, 52 } };
	for (uint i = 0; i < ARRAYSIZE(steps); i++) {
		SCOPED_TRACE(i + 1);
		ASSERT_EQ(1, g.step());
		EXPECT_EQ(steps[i].cellX, mover->cell.x);
		EXPECT_EQ(1, mover->cell.y);
		EXPECT_EQ(steps[i].frame, gfx->frame);
		EXPECT_EQ(steps[i].pixelX, gfx->pixelPos.x);
		EXPECT_EQ(16, gfx->pixelPos.y);
		EXPECT_EQ(MoverGame::kMoverType, g.engine.grid.at(steps[i].cellX, 1).typeId);
		EXPECT_EQ(kEmptyType, g.engine.grid.at(steps[i].cellX - 1, 1).typeId);
		EXPECT_EQ(expectedScreenCrc(steps[i].pixelX, steps[i].frame), screenCrc(*g.engine.screen));
	}
	// The frame counter of the VM's input block counts the steps.
	EXPECT_EQ(ARRAYSIZE(steps), g.engine.vm.memory().getU32(g.engine.vmFrameCounterAddr));
}

TEST(VemraPlay, ClicksReachTheObjectUnderThePointer) {
	Game g;
	Object *button = g.actionObject(MoverGame::kClickType);
	Object *mover = g.actionObject(MoverGame::kMoverType);
	ASSERT_TRUE(button && mover);
	VM::MemAccess &m = g.engine.vm.memory();
	const Common::Point onButton(MoverGame::buttonCell().x * 16 + 3, 4), elsewhere(3, 40);
	const struct {
		Common::Point pointer;
		uint8 action;
		uint8 buttonInput, moverInput;
		uint32 clicks;
	} cases[] = {
		{ onButton, kActionLeft, 0x90, 0x90, 1 },   // left click on it
		{ onButton, kNoInput, 0x10, 0x00, 1 },      // the pointer rests on it
		{ onButton, kActionPress, 0x20, 0x00, 1 },  // a button goes down on it
		{ elsewhere, kActionLeft, 0x00, 0x90, 1 },  // a click elsewhere
		{ onButton, kActionRight, 0xA0, 0xA0, 1 },  // right click: not what it counts
		{ onButton, kActionLeft, 0x90, 0x90, 2 },
	};
	for (uint i = 0; i < ARRAYSIZE(cases); i++) {
		SCOPED_TRACE(i);
		ASSERT_EQ(1, g.step(cases[i].pointer, cases[i].action));
		EXPECT_EQ(cases[i].buttonInput, button->inputFlags);
		EXPECT_EQ(cases[i].moverInput, mover->inputFlags);
		EXPECT_EQ(cases[i].clicks, m.getU32(MoverGame::clickCounter()));
	}
	EXPECT_EQ(130, g.engine.systemProc.lastClickEvent);
	EXPECT_EQ(MoverGame::buttonCell(), g.engine.clickCell);
}

TEST(VemraPlay, AScriptLoadsTheModuleAgain) {
	Game g;
	for (int i = 0; i < 5; i++)
		ASSERT_EQ(1, g.step());
	EXPECT_NE(MoverGame::moverStart(), g.actionObject(MoverGame::kMoverType)->cell);
	g.engine.vm.memory().setU32(MoverGame::clickCounter(), 3);
	// System call 14 from byte code: the module loads afresh and the script ends at once.
	const byte script[] = { 29, 0, 0, 0, 0, 33, 54, 14, 0, 0, 0, 29, 9, 0, 0, 0, 0 };
	g.engine.vm.writeMemory(0x70000, script, sizeof(script));
	EXPECT_EQ(0u, g.engine.vm.doScript(0x70000, nullptr));
	EXPECT_TRUE(g.engine.needReload);
	EXPECT_EQ(MoverGame::moverStart(), g.actionObject(MoverGame::kMoverType)->cell);
	// The state file carried list 0 across the module change.
	EXPECT_EQ(3u, g.engine.vm.memory().getU32(MoverGame::clickCounter()));
	EXPECT_EQ(1, g.step());
	EXPECT_FALSE(g.engine.needReload);
}

// The mover game made as the tavrino program makes it, for its run loop.
VemraEngine *runLoopEngine(Testing::TestHost &host, Common::ScopedPtr<Engine> &engine) {
	const Bytes file = MoverGame::runFile();
	if (!host.writeGameFile("vemra.exe", file.data(), file.size()))
		return nullptr;
	VemraMetaEngine meta;
	engine.reset(host.createEngine(meta, &vemraGameDescription()->desc));
	return static_cast<VemraEngine *>(engine.get());
}

TEST(VemraPlay, TheRunLoopTurnsHostClicksIntoInput) {
	Testing::TestHost host;
	Common::ScopedPtr<Engine> engine;
	VemraEngine *v = runLoopEngine(host, engine);
	ASSERT_TRUE(v);
	host.events().addClick(300, MoverGame::buttonCell().x * 16 + 8, 2);
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 20).getCode());
	EXPECT_EQ(1u, v->vm.memory().getU32(MoverGame::clickCounter()));
	// Twenty frames at ten steps a second: the mover has gone some cells.
	Object *mover = nullptr;
	for (uint32 i = 0; i < v->objects.size(); i++)
		if (v->objects[i].isActionObject() && v->objects[i].typeId == MoverGame::kMoverType)
			mover = &v->objects[i];
	ASSERT_TRUE(mover);
	EXPECT_GT(mover->cell.x, MoverGame::moverStart().x);
}

// Counts the loads a click brings: of save files, and of modules (each reads the state file).
// Should a load come back again and again, the step asks to quit, so that the test ends.
class LoadCountingEngine : public VemraEngine {
public:
	LoadCountingEngine(OSystem *system) : VemraEngine(system, vemraGameDescription()) {}
	int saveLoads = 0;
	int moduleLoads = 0;

protected:
	bool loadSaveFile(uint32 slot) override {
		saveLoads++;
		return VemraEngine::loadSaveFile(slot);
	}
	bool loadStateFile() override {
		moduleLoads++;
		return VemraEngine::loadStateFile();
	}
	bool updateVMInputFrameStates() override {
		return saveLoads + moduleLoads < 8 && VemraEngine::updateVMInputFrameStates();
	}
};

Object *moverOf(VemraEngine &e) {
	for (uint32 i = 0; i < e.objects.size(); i++)
		if (e.objects[i].isActionObject() && e.objects[i].typeId == MoverGame::kMoverType)
			return &e.objects[i];
	return nullptr;
}

// The time to the next step is counted from the last one: a step made a second before the
// clock wrapped (here the clock reads a few ms past 0) is followed by the next, not by a wait
// of 49 days.
TEST(VemraPlay, TheStepsGoOnAcrossTheClocksWrap) {
	Testing::TestHost host;
	Common::ScopedPtr<Engine> engine;
	VemraEngine *v = runLoopEngine(host, engine);
	ASSERT_TRUE(v);
	ASSERT_LT(host.millis(), 1000u);
	v->lastFrameTime = 0u - 1000;
	host.system().setStopMillis(5000); // ends the run should it wait
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 20).getCode());
	EXPECT_EQ(20u, host.frameCount());
	Object *mover = moverOf(*v);
	ASSERT_TRUE(mover);
	EXPECT_GT(mover->cell.x, MoverGame::moverStart().x);
}

TEST(VemraPlay, AClickThatLoadsLoadsOnceAndTheGamePlaysOn) {
	// The button loads save slot 1 (system call 49, sub-code 2) or module 0 (system call 14).
	// The step is repeated on the loaded data, without the click: the restored button does
	// not load again, and the mover goes on from where the load put it.
	const struct {
		const char *name;
		Bytes action;
		int saveLoads, moduleLoads;
	} cases[] = {
		{ "a save", Assembler(0).op(MOV_EAX, 1).op(PUSH).op(MOV_EAX, 2).op(PUSH).op(CALL_FUNC, 49).op(MOV_EAX, 1).op(EXIT).code(), 1, 1 },
		{ "a module", Assembler(0).op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 14).op(MOV_EAX, 1).op(EXIT).code(), 0, 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		const Bytes file = MoverGame::runFile(c.action);
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		Common::Point savedCell;
		{
			// Slot 1 holds the game after twelve steps.
			VemraEngine e(&host.system(), vemraGameDescription());
			ASSERT_TRUE(e.init("vemra.exe"));
			for (int i = 0; i < 12; i++)
				ASSERT_EQ(1, e.update(Common::Point(), Common::Point(0, 47), Common::Point(0, 47), kNoInput, kNoInput, kNoInput, true));
			savedCell = moverOf(e)->cell;
			ASSERT_TRUE(e.writeSaveFile(1));
		}
		const Common::Point from = c.saveLoads ? savedCell : MoverGame::moverStart();
		ASSERT_NE(MoverGame::moverStart(), savedCell);

		LoadCountingEngine e(&host.system());
		host.events().addClick(700, MoverGame::buttonCell().x * 16 + 8, 2);
		EXPECT_EQ(Common::kNoError, host.runEngine(&e, 30).getCode());
		EXPECT_EQ(30u, host.framesAtQuitRequest()); // the game ran until the host asked it to quit
		EXPECT_EQ(c.saveLoads, e.saveLoads);
		EXPECT_EQ(c.moduleLoads, e.moduleLoads);
		Object *mover = moverOf(e);
		ASSERT_TRUE(mover);
		// About twenty steps after the load: the mover went on by some cells, not all of them.
		EXPECT_GT(mover->cell.x, from.x);
		EXPECT_LT(mover->cell.x, MoverGame::kGridWidth - 1);
	}
}

TEST(VemraPlay, AStepRepeatedAfterAScreenSwitchTakesTheSameClick) {
	// The button counts the clicks it takes; at the first it shows game screen 0 again
	// (system call 15), which repeats the step: the repeat takes the same click once more.
	Assembler a(0);
	a.op(LDD_EDI, MoverGame::clickCounter()).op(INC).op(STD_EDI, MoverGame::clickCounter()).op(DEC);
	a.op(BR, 4 + 6).op(MOV_EAX, 1).op(EXIT);
	a.op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 15).op(MOV_EAX, 1).op(EXIT);
	Testing::TestHost host;
	const Bytes file = MoverGame::runFile(a.code());
	ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
	LoadCountingEngine e(&host.system());
	host.events().addClick(700, MoverGame::buttonCell().x * 16 + 8, 2);
	EXPECT_EQ(Common::kNoError, host.runEngine(&e, 30).getCode());
	EXPECT_EQ(2u, e.vm.memory().getU32(MoverGame::clickCounter()));
	EXPECT_EQ(1, e.moduleLoads);
}

// Counts the MIDI tracks a looping script asks for. Should the script not be stopped, the
// engine reloads once it has asked for more tracks than the scripts may run instructions, so
// that the test ends.
class TrackCountingEngine : public VemraEngine {
public:
	TrackCountingEngine(OSystem *system) : VemraEngine(system, vemraGameDescription()) {}
	uint32 tracks = 0;

protected:
	bool playMidiTrack(uint32) override {
		if (++tracks > (uint32)VM::kInstructionBudget)
			vm.needReload = true;
		return true;
	}
};

TEST(VemraPlay, AScriptThatNeverEndsIsStoppedAndTheGamePlaysOn) {
	// A loop that asks for MIDI track 0 and jumps back, in the button's creation script or in
	// its action script (run by a click): it is stopped with a warning that names it, and the
	// game plays on until the host asks it to quit.
	auto loop = [](bool withGraphic) {
		Assembler a(0);
		if (withGraphic)
			a.op(MOV_EAX, MoverGame::kSpriteButton).op(PUSH).op(CALL_FUNC, 19);
		const uint32 top = a.here();
		a.op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 16);
		a.op(JMP, top - (a.here() + 1));
		return a.op(EXIT).code();
	};
	const struct {
		const char *name;
		Bytes action, creation;
		bool click;
	} cases[] = {
		{ "creation script", MoverGame::countClicks(), loop(true), false },
		{ "action script", loop(false), MoverGame::showSprite(MoverGame::kSpriteButton), true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		const Bytes file = MoverGame::runFile(c.action, c.creation);
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		TrackCountingEngine e(&host.system());
		if (c.click)
			host.events().addClick(300, MoverGame::buttonCell().x * 16 + 8, 2);
		Testing::WarningLog log("The script at");
		EXPECT_EQ(Common::kNoError, host.runEngine(&e, 20).getCode());
		EXPECT_EQ(20u, host.framesAtQuitRequest());
		ASSERT_EQ(MoverGame::kClickType + 1u, e.objectTypes.size());
		const ObjectAction &button = e.objectTypes[MoverGame::kClickType];
		ASSERT_EQ(1u, button.actions.size());
		const int32 script = c.click ? button.actions[0].actionScript : button.script1;
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains(Common::String::format("0x%X ", (uint32)script))) << log.messages[0].c_str();
		// Four instructions a round: the loop ran until the step's budget was spent (the
		// button's condition script took a few of it first).
		EXPECT_LE(e.tracks, (uint32)VM::kInstructionBudget / 4);
		EXPECT_GT(e.tracks, (uint32)VM::kInstructionBudget / 4 - 8);
		Object *mover = moverOf(e);
		ASSERT_TRUE(mover);
		EXPECT_GT(mover->cell.x, MoverGame::moverStart().x);
	}
}

TEST(VemraPlay, ALoopThatWritesOrDeletesSavesIsStoppedAfterAFewOfThem) {
	// The button's action script writes (system call 49, sub-code 1) or deletes (sub-code 0)
	// save slot 1, asks for a MIDI track and jumps back: it is stopped with its warning after a
	// few dozen files, where a loop of plain instructions runs tens of thousands of rounds,
	// and the game plays on.
	for (uint32 operation : { 1u, 0u }) {
		SCOPED_TRACE(operation ? "write" : "delete");
		Assembler a(0);
		const uint32 top = a.here();
		a.op(MOV_EAX, 1).op(PUSH).op(MOV_EAX, operation).op(PUSH).op(CALL_FUNC, 49);
		a.op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 16);
		a.op(JMP, top - (a.here() + 1));
		const Bytes action = a.op(EXIT).code();
		Testing::TestHost host;
		const Bytes file = MoverGame::runFile(action);
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		TrackCountingEngine e(&host.system());
		host.events().addClick(300, MoverGame::buttonCell().x * 16 + 8, 2);
		Testing::WarningLog log("The script at");
		EXPECT_EQ(Common::kNoError, host.runEngine(&e, 20).getCode());
		EXPECT_EQ(20u, host.framesAtQuitRequest());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("was stopped")) << log.messages[0].c_str();
		EXPECT_GT(e.tracks, 0u);
		EXPECT_LE(e.tracks, 100u);
		EXPECT_EQ(operation == 1, g_system->getSavefileManager()->exists("VEMRA1.sav"));
	}
}

TEST(VemraPlay, ACreationScriptCannotLoadWhileTheScreenIsBuilt) {
	// The button's creation script, run while module 0 places its objects, asks for a module
	// load, a game screen switch or a saved game's load: refused with a warning, and the game
	// starts and plays.
	auto asking = [](uint32 call, bool withSubCode) {
		Assembler a(0);
		a.op(MOV_EAX, MoverGame::kSpriteButton).op(PUSH).op(CALL_FUNC, 19).op(MOV_EAX, 0).op(PUSH);
		if (withSubCode)
			a.op(MOV_EAX, 2).op(PUSH);
		return a.op(CALL_FUNC, call).op(MOV_EAX, 1).op(EXIT).code();
	};
	const struct {
		const char *name;
		Bytes creation;
	} cases[] = {
		{ "module load", asking(14, false) },
		{ "screen switch", asking(15, false) },
		{ "saved game load", asking(49, true) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		const Bytes file = MoverGame::runFile(MoverGame::countClicks(), c.creation);
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		{
			// A saved game in the slot the script names.
			VemraEngine first(&host.system(), vemraGameDescription());
			Testing::WarningLog quiet;
			ASSERT_TRUE(first.init("vemra.exe"));
			ASSERT_TRUE(first.writeSaveFile(0));
		}
		VemraEngine e(&host.system(), vemraGameDescription());
		Testing::WarningLog log;
		ASSERT_TRUE(e.init("vemra.exe"));
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("while a game screen is built: refused")) << log.messages[0].c_str();
		EXPECT_EQ(0, e.currentScreen);
		for (int i = 0; i < 5; i++)
			ASSERT_EQ(1, e.update(Common::Point(), Common::Point(0, 47), Common::Point(0, 47), kNoInput, kNoInput, kNoInput, true));
		ASSERT_TRUE(moverOf(e));
		EXPECT_EQ(MoverGame::moverStart().x + 2, moverOf(e)->cell.x); // a cell at the first step and the fifth
		EXPECT_EQ(1u, log.messages.size());
	}
}

// Stops a run whose steps would never end after a bound of them, so that the test ends.
class StepCountingEngine : public VemraEngine {
public:
	StepCountingEngine(OSystem *system) : VemraEngine(system, vemraGameDescription()) {}
	uint32 steps = 0;

protected:
	bool updateVMInputFrameStates() override {
		return ++steps < 1000 && VemraEngine::updateVMInputFrameStates();
	}
};

uint32 stateFileSize() {
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading("VEMRA0.SAV"));
	return in ? (uint32)in->size() : 0;
}

TEST(VemraPlay, AModuleLoadThatFailsEndsTheRunWithItsError) {
	// The button loads a module (system call 14) that the run file does not hold, or module 0
	// while the save folder takes no file; or nothing is clicked and the folder takes no file
	// when the run ends and writes the state file. The run ends with an error naming the file,
	// at once, and the state file keeps the memory it held.
	const struct {
		const char *name;
		uint32 module;
		bool click, folderFails;
		const char *file;
	} cases[] = {
		{ "a module the run file does not hold", 7, true, false, "vemra.exe" },
		{ "the state file unwritable before the load", 0, true, true, "VEMRA0.SAV" },
		{ "the state file unwritable at the end", 0, false, true, "VEMRA0.SAV" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		const Bytes file = MoverGame::runFile(Assembler(0).op(MOV_EAX, c.module).op(PUSH).op(CALL_FUNC, 14).op(MOV_EAX, 1).op(EXIT).code());
		ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
		{
			// The state file of an earlier run.
			VemraEngine first(&host.system(), vemraGameDescription());
			ASSERT_TRUE(first.init("vemra.exe"));
		}
		const uint32 kept = stateFileSize();
		ASSERT_GT(kept, (uint32)VemraEngine::kSettingsSize);
		Testing::FailingSaves *failing = new Testing::FailingSaves(host.saveDir());
		host.system().setSaveFileManager(failing);
		if (c.folderFails)
			failing->fault = Testing::FailingSaves::kCannotOpen;
		StepCountingEngine e(&host.system());
		if (c.click)
			host.events().addClick(300, MoverGame::buttonCell().x * 16 + 8, 2);
		Testing::WarningLog quiet;
		const Common::Error result = host.runEngine(&e, 30);
		EXPECT_NE(Common::kNoError, result.getCode());
		EXPECT_TRUE(result.getDesc().contains(c.file)) << result.getDesc().c_str();
		EXPECT_LT(e.steps, 30u);
		EXPECT_EQ(kept, stateFileSize());
	}
}

TEST(VemraPlay, AScreenSwitchThatFailsIsNoStepRepeated) {
	// The button shows game screen 9, which the module does not have (system call 15): the
	// script ends, the game stays on its screen and the step ends as any other; repeated, the
	// step would take the same click again, and again. The mover goes on.
	const Bytes action = Assembler(0).op(MOV_EAX, 9).op(PUSH).op(CALL_FUNC, 15).op(MOV_EAX, 1).op(EXIT).code();
	Testing::TestHost host;
	const Bytes file = MoverGame::runFile(action);
	ASSERT_TRUE(host.writeGameFile("vemra.exe", file.data(), file.size()));
	StepCountingEngine e(&host.system());
	host.events().addClick(300, MoverGame::buttonCell().x * 16 + 8, 2);
	Testing::WarningLog log("Switch to game screen");
	EXPECT_EQ(Common::kNoError, host.runEngine(&e, 20).getCode());
	EXPECT_EQ(20u, host.framesAtQuitRequest());
	EXPECT_EQ(1u, log.messages.size());
	EXPECT_LT(e.steps, 30u);
	EXPECT_EQ(0, e.currentScreen);
	ASSERT_TRUE(moverOf(e));
	EXPECT_GT(moverOf(e)->cell.x, MoverGame::moverStart().x);
}

} // End of anonymous namespace
