// The state file and the save files: names, the settings record, the VM ranges kept across
// runs and modules, saving and loading a game, damaged and missing files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/dialogs.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/mover_game.h"
#include "vemra/metaengine.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

Bytes readSave(const Common::String &name) {
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(name));
	Bytes b;
	if (!in)
		return b;
	b.resize((uint32)in->size());
	in->read(b.data(), b.size());
	return b;
}

bool sameBytes(const Bytes &a, const Bytes &b) {
	return a.size() == b.size() && (a.empty() || !memcmp(a.data(), b.data(), a.size()));
}

void writeSave(const Common::String &name, const Bytes &b) {
	Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(name, true));
	ASSERT_TRUE(out);
	out->write(b.data(), b.size());
	out->finalize();
}

// Where the object records of a save's first screen lie. They follow the settings record, the
// ranges, the screen's number, its 24 cells and the count: an action record is 22 bytes and its
// storage, a picture's 26. A record cut short ends the list.
Common::Array<uint32> screenZeroRecords(const Bytes &save) {
	const uint32 countAt = 92 + 4 + 72;
	Common::Array<uint32> at;
	const uint32 count = save.size() >= countAt + 4 ? READ_LE_UINT32(save.data() + countAt) : 0;
	for (uint32 i = 0, pos = countAt + 4; i < count && pos + 22 < save.size(); i++) {
		at.push_back(pos);
		pos += (save[pos + 2] & kObjAction) ? 22 + READ_LE_UINT32(save.data() + pos + 18) : 26;
	}
	return at;
}

// The mover game with a module of the given number of screens, their backgrounds given as many
// times as listed.
Bytes moverGameOfScreens(uint32 screens, const Common::Array<uint32> &backgrounds = Common::Array<uint32>()) {
	GameWriter g;
	MoverGame::writeModule(g.module(0), MoverGame::countClicks(), MoverGame::showSprite(MoverGame::kSpriteButton), screens,
	                       backgrounds);
	return g.bytes();
}

// A run of the mover game on a host that keeps its save folder between runs.
struct GameRun {
	explicit GameRun(Testing::TestHost &h, const Bytes &file = MoverGame::runFile())
	    : engine(&h.system(), vemraGameDescription()) {
		EXPECT_TRUE(h.writeGameFile("vemra.exe", file.data(), file.size()));
		EXPECT_TRUE(engine.init("vemra.exe"));
	}
	uint32 u32(uint32 a) { return engine.vm.memory().getU32(a); }
	void set(uint32 a, uint32 v) { engine.vm.memory().setU32(a, v); }
	uint8 step() { return engine.update(Common::Point(), Common::Point(0, 47), Common::Point(0, 47), kNoInput, kNoInput, kNoInput, true); }
	// Slot 1's save made after the given number of steps, each going on.
	Bytes savedAfter(int steps) {
		for (int i = 0; i < steps; i++)
			EXPECT_EQ(1, step());
		EXPECT_TRUE(engine.writeSaveFile(1));
		return readSave("VEMRA1.sav");
	}
	Object *mover() {
		for (uint32 i = 0; i < engine.objects.size(); i++)
			if (engine.objects[i].isActionObject() && engine.objects[i].typeId == MoverGame::kMoverType)
				return &engine.objects[i];
		return nullptr;
	}
	VemraEngine engine;
};

// Loads, in slot 2, the save `good` with its word at `field` set to `value`: true when it loads.
// A refusal is told once, naming the file, and leaves the mover where it stood.
bool loadsWithWord(GameRun &r, const Bytes &good, uint32 field, int16 value) {
	Bytes file = good;
	WRITE_LE_UINT16(file.data() + field, (uint16)value);
	writeSave("VEMRA2.sav", file);
	GUI::GuiManager::instance().clearRecords();
	EXPECT_TRUE(r.mover());
	const Common::Point cell = r.mover() ? r.mover()->cell : Common::Point();
	const bool loaded = r.engine.loadSaveFile(2);
	const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
	EXPECT_EQ(loaded ? 0u : 1u, told.size());
	if (!loaded) {
		EXPECT_TRUE(!told.empty() && told[0].encode().contains("VEMRA2.sav"));
		EXPECT_TRUE(r.mover() && r.mover()->cell == cell) << "the mover stays where it stood";
	}
	return loaded;
}

TEST(VemraSaves, FileNames) {
	const struct {
		const char *run;
		uint32 n;
		const char *ext, *name;
	} cases[] = {
		{ "game.exe", 0, "sav", "GAME0.sav" }, { "vemra.exe", 1, "sav", "VEMRA1.sav" },
		{ "data.bin", 3, "sav", "DATA.BIN3.sav" }, { "Setup.Exe.bak", 12, "dat", "SETUP12.dat" },
	};
	for (const auto &c : cases)
		EXPECT_STREQ(c.name, VemraEngine::makeSaveName(c.run, c.n, c.ext).c_str());
}

TEST(VemraSaves, TheSettingsRecordLayout) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	e.saveExt = "ABCD";
	e.systemProc.inputFlags = 2;
	e.moduleToLoad = 0x01020304;
	e.screenToShow = 7;
	e.bgCount = 3;
	e.soundEnabled = true;
	e.moviesEnabled = true;
	e.cdTrack = 9;
	e.scrollX = -2;
	e.scrollTrackObject = -1;
	e.scrollSpeedStep = -5;
	e.scrollMarginBottom = 6;
	e.savedFrameCounter = 0xA0B0C0D0;
	e.currentMidiTrack = 0xFFFFFFFF;
	e.cursorSprite = 12;
	e.systemProc.keySlots[11] = 0x5A;
	byte rec[VemraEngine::kSettingsSize];
	e.writeSettings(rec);
	const struct {
		uint32 at;
		byte value;
	} bytes[] = { { 0, 'A' }, { 3, 'D' }, { 4, 2 }, { 5, 0 }, { 8, 4 }, { 9, 3 }, { 11, 1 }, { 12, 7 }, { 16, 3 },
	              { 20, 1 }, { 21, 0 }, { 23, 1 }, { 25, 9 }, { 28, 0xFE }, { 31, 0xFF }, { 36, 0xFF }, { 37, 0xFF },
	              { 42, 0xFB }, { 43, 0xFF }, { 47, 6 }, { 52, 0xD0 }, { 55, 0xA0 }, { 56, 0xFF }, { 60, 12 }, { 75, 0x5A } };
	for (const auto &b : bytes)
		EXPECT_EQ(b.value, rec[b.at]) << b.at;
	// Read back, every field returns but the extension: only the run file names the state file.
	VemraEngine back(&host.system(), vemraGameDescription());
	back.saveExt = "OWN";
	back.readSettings(rec, sizeof(rec), 24);
	EXPECT_STREQ("OWN", back.saveExt.c_str());
	EXPECT_EQ(0x01020304u, back.moduleToLoad);
	EXPECT_EQ(-2, back.scrollX);
	EXPECT_EQ(-1, back.scrollTrackObject);
	EXPECT_EQ(-5, back.scrollSpeedStep);
	EXPECT_EQ(0xA0B0C0D0u, back.savedFrameCounter);
	EXPECT_EQ(12, back.cursorSprite);
	EXPECT_EQ(0x5A, back.systemProc.keySlots[11]);
	EXPECT_FALSE(back.musicEnabled);
	EXPECT_TRUE(back.moviesEnabled);
}

TEST(VemraSaves, TheStateFileKeepsListZeroAcrossRunsAndListOneWithinARun) {
	Testing::TestHost host;
	{
		GameRun r(host);
		EXPECT_TRUE(g_system->getSavefileManager()->exists("VEMRA0.SAV"));
		EXPECT_FALSE(r.engine.freshStart);
		r.set(MoverGame::clickCounter(), 0x11223344);
		r.set(MoverGame::runMemory(), 0x55667788);
		// A module change keeps both lists.
		ASSERT_TRUE(r.engine.loadModule(0));
		EXPECT_EQ(0x11223344u, r.u32(MoverGame::clickCounter()));
		EXPECT_EQ(0x55667788u, r.u32(MoverGame::runMemory()));
		// The way out: the whole record with the four switches on.
		r.engine.soundEnabled = r.engine.inputEnabled = false;
		r.engine.scrollTrackObject = -1;
		r.engine.moviesEnabled = r.engine.musicEnabled = r.engine.soundEnabled = r.engine.inputEnabled = true;
		r.engine.freshStart = true;
		ASSERT_TRUE(r.engine.writeStateFile());
	}
	const Bytes state = readSave("VEMRA0.SAV");
	ASSERT_EQ(76u + 4 + 4, state.size());
	EXPECT_EQ(0, memcmp(state.data(), "SAV", 4));
	EXPECT_EQ(3, state[4]);
	for (int i = 20; i < 24; i++)
		EXPECT_EQ(1, state[i]) << i;
	EXPECT_EQ(0xFF, state[36]);
	EXPECT_EQ(0xFF, state[37]);
	EXPECT_EQ(0x44, state[76]);
	EXPECT_EQ(0x88, state[80]);
	{
		// The next run reads the record and list 0; list 1 starts at zero.
		GameRun r(host);
		EXPECT_EQ(0x11223344u, r.u32(MoverGame::clickCounter()));
		EXPECT_EQ(0u, r.u32(MoverGame::runMemory()));
		EXPECT_EQ(-1, r.engine.scrollTrackObject);
		EXPECT_TRUE(r.engine.soundEnabled);
	}
	{
		// A damaged state file is replaced at the start of a run.
		writeSave("VEMRA0.SAV", bytesOf({ 'S', 'A', 'V' }));
		GameRun r(host);
		EXPECT_TRUE(r.engine.gameLoaded);
		EXPECT_EQ(84u, readSave("VEMRA0.SAV").size());
	}
}

TEST(VemraSaves, TheWayOutRecordsEverySwitchOn) {
	Testing::TestHost host;
	{
		// A state file from an earlier run with the four switches off.
		GameRun first(host);
	}
	Bytes old = readSave("VEMRA0.SAV");
	ASSERT_GE(old.size(), 76u);
	for (int i = 20; i < 24; i++)
		old[i] = 0;
	writeSave("VEMRA0.SAV", old);
	VemraMetaEngine meta;
	{
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, &vemraGameDescription()->desc));
		ASSERT_TRUE(engine);
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
	}
	const Bytes state = readSave("VEMRA0.SAV");
	ASSERT_GE(state.size(), 76u);
	for (int i = 20; i < 24; i++)
		EXPECT_EQ(1, state[i]) << i;
}

// A file in the state file's place that the game did not write (one of zeros, another game's,
// the game's own with another extension in its record) is not taken: its settings would switch
// the mouse and keys off for good, since each exit writes them back. At the start of a run it is
// told, naming the file, and replaced by the game's own; within a run a module change fails on
// it, naming it, the file left as it is.
TEST(VemraSaves, AStateFileOfAnotherGameIsNotTaken) {
	Testing::TestHost host;
	{
		GameRun first(host);
	}
	const Bytes own = readSave("VEMRA0.SAV");
	ASSERT_EQ(84u, own.size());
	ASSERT_EQ(3, own[4]);
	Bytes otherGame = own, otherExt = own;
	memcpy(otherGame.data(), "TVSG\x00\x01\x00\x02", 8);
	memcpy(otherExt.data(), "DAT", 3);
	const struct {
		const char *name;
		Bytes file;
	} foreign[] = {
		{ "zeros", Bytes(84, 0) },
		{ "another game's file", otherGame },
		{ "another extension", otherExt },
	};
	for (const auto &f : foreign) {
		SCOPED_TRACE(f.name);
		writeSave("VEMRA0.SAV", f.file);
		{
			Testing::WarningLog log;
			GameRun r(host);
			EXPECT_TRUE(r.engine.gameLoaded);
			EXPECT_EQ(1u, log.messages.size());
			for (const Common::String &m : log.messages)
				EXPECT_TRUE(m.contains("VEMRA0.SAV")) << m.c_str();
			// The run's settings are the run file's: the keys and the mouse are on.
			EXPECT_EQ(3, r.engine.systemProc.inputFlags);
			EXPECT_TRUE(r.engine.inputEnabled);
			EXPECT_TRUE(sameBytes(own, readSave("VEMRA0.SAV")));
			// Put in place during the run, the next module change stops on it.
			writeSave("VEMRA0.SAV", f.file);
			r.engine.loadFailure.clear();
			EXPECT_FALSE(r.engine.loadModule(0));
			EXPECT_TRUE(r.engine.loadFailure.contains("VEMRA0.SAV")) << r.engine.loadFailure.c_str();
			EXPECT_TRUE(sameBytes(f.file, readSave("VEMRA0.SAV")));
		}
	}
}

TEST(VemraSaves, SavingAndLoadingAGame) {
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	for (int i = 0; i < 3; i++)
		ASSERT_EQ(1, r.step());
	const Common::Point savedCell = r.mover()->cell;
	const int16 savedFrame = e.objectAt(r.mover()->linkedGfx)->frame;
	r.set(MoverGame::clickCounter(), 7);
	r.set(MoverGame::runMemory(), 8);
	r.set(MoverGame::saveMemory(), 9);
	r.set(MoverGame::saveMemory() + 4, 10);
	e.scrollTrackObject = -1;
	e.soundEnabled = false;
	const uint32 frames = r.u32(e.vmFrameCounterAddr);
	ASSERT_TRUE(e.writeSaveFile(1));
	const Bytes save = readSave("VEMRA1.sav");
	// The record, 4 + 4 + 8 bytes of ranges, then screen 0: its number, 24 cells, 2 objects...
	ASSERT_GT(save.size(), 76u + 16 + 4 + 24 * 3 + 4);
	EXPECT_EQ(7, save[76]);
	EXPECT_EQ(9, save[84]);
	EXPECT_EQ(0u, READ_LE_UINT32(save.data() + 92));
	EXPECT_EQ(4u, READ_LE_UINT32(save.data() + 92 + 4 + 72));
	EXPECT_EQ(0xFFFF, READ_LE_UINT16(save.data() + 36));
	EXPECT_EQ(0, save[20]);
	// The game goes on after the save, with its objects where they were.
	EXPECT_EQ(savedCell, r.mover()->cell);
	for (int i = 0; i < 6; i++)
		ASSERT_EQ(1, r.step());
	EXPECT_NE(savedCell, r.mover()->cell);
	r.set(MoverGame::clickCounter(), 70);
	r.set(MoverGame::saveMemory(), 90);
	// Loading brings back the grid, the objects and the ranges; the switches stay as they are.
	e.soundEnabled = true;
	ASSERT_TRUE(e.loadSaveFile(1));
	EXPECT_TRUE(e.needReload);
	EXPECT_TRUE(e.soundEnabled);
	EXPECT_EQ(savedCell, r.mover()->cell);
	EXPECT_EQ(MoverGame::kMoverType, e.grid.at(savedCell).typeId);
	EXPECT_EQ(kEmptyType, e.grid.at(savedCell.x + 2, savedCell.y).typeId);
	Object *gfx = e.objectAt(r.mover()->linkedGfx);
	ASSERT_TRUE(gfx);
	EXPECT_EQ(savedFrame, gfx->frame);
	EXPECT_TRUE(gfx->imagePos);
	EXPECT_EQ(7u, r.u32(MoverGame::clickCounter()));
	EXPECT_EQ(8u, r.u32(MoverGame::runMemory()));
	EXPECT_EQ(9u, r.u32(MoverGame::saveMemory()));
	EXPECT_EQ(10u, r.u32(MoverGame::saveMemory() + 4));
	EXPECT_EQ(frames, r.u32(e.vmFrameCounterAddr));
	EXPECT_EQ(-1, e.scrollTrackObject);
	EXPECT_FALSE(e.freshStart);
	EXPECT_FALSE(e.loadingSave);
	// The game steps on from there.
	EXPECT_EQ(1, r.step());
}

// Saves made in each module of a game of two (before and after the change to the second) load
// back from either module and in a run started again: each into its own module, its memory as
// saved, nothing told.
TEST(VemraSaves, SavesMadeAcrossAModuleChangeLoadBackFromEitherModule) {
	GameWriter g;
	MoverGame::writeModule(g.module(0));
	MoverGame::writeModule(g.module(1), MoverGame::countClicks(), MoverGame::showSprite(MoverGame::kSpriteButton), 1,
	                       Common::Array<uint32>(), 1);
	const Bytes file = g.bytes();
	Testing::TestHost host;
	GUI::GuiManager::instance().clearRecords();
	{
		GameRun r(host, file);
		for (uint32 module = 0; module < 2; module++) {
			SCOPED_TRACE(module);
			if (module) {
				ASSERT_TRUE(r.engine.loadModule(module));
			}
			for (int i = 0; i < 2; i++)
				ASSERT_EQ(1, r.step());
			r.set(MoverGame::saveMemory(), 100 + module);
			ASSERT_TRUE(r.engine.writeSaveFile(module + 1));
		}
		// From module 1: slot 1, then slot 2 from module 0, then slot 2 again from module 1.
		for (uint32 slot : { 1u, 2u, 2u }) {
			SCOPED_TRACE(slot);
			r.set(MoverGame::saveMemory(), 0);
			ASSERT_TRUE(r.engine.loadSaveFile(slot));
			EXPECT_EQ(slot - 1, r.engine.currentModule);
			EXPECT_EQ(99u + slot, r.u32(MoverGame::saveMemory()));
			EXPECT_EQ(1, r.step());
		}
	}
	for (uint32 slot : { 1u, 2u }) {
		SCOPED_TRACE(Common::String::format("slot %u in a run started again", slot).c_str());
		GameRun again(host, file);
		ASSERT_TRUE(again.engine.loadSaveFile(slot));
		EXPECT_EQ(slot - 1, again.engine.currentModule);
		EXPECT_EQ(99u + slot, again.u32(MoverGame::saveMemory()));
		EXPECT_EQ(1, again.step());
	}
	EXPECT_TRUE(GUI::GuiManager::instance().getErrorLog().empty());
}

// A loaded game starts the track and shows the cursor its file holds, not those of the game
// that played before it; a refused one leaves the running game's.
TEST(VemraSaves, ALoadedGameBringsItsOwnTrackAndCursor) {
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	e.musicEnabled = true;
	e.currentMidiTrack = 0xFFFFFFFF;
	e.setCursor(MoverGame::kSpriteButton, false);
	ASSERT_EQ(MoverGame::kSpriteButton, e.cursorSprite);
	ASSERT_TRUE(e.writeSaveFile(1));
	const Bytes good = readSave("VEMRA1.sav");
	Bytes damaged = good;
	damaged[8] = 9; // module 9
	writeSave("VEMRA2.sav", damaged);

	e.setCursor(MoverGame::kSpriteMover, false);
	e.currentMidiTrack = 3;
	EXPECT_FALSE(e.loadSaveFile(2));
	EXPECT_EQ(MoverGame::kSpriteMover, e.cursorSprite);
	EXPECT_EQ(3u, e.currentMidiTrack);

	e.currentMidiTrack = 3;
	ASSERT_TRUE(e.loadSaveFile(1));
	EXPECT_EQ(MoverGame::kSpriteButton, e.cursorSprite);
	EXPECT_EQ(0xFFFFFFFFu, e.currentMidiTrack);
}

TEST(VemraSaves, SavingLeavesTheRunningPassItsObjects) {
	// A script saves while its object acts: the pool, the acting object and the paused and
	// focused ones stay where they are.
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	Object *mover = r.mover();
	ASSERT_TRUE(mover);
	e.curObject = mover;
	e.pausedObject = mover;
	e.inputFocusObject = mover;
	const uint8 flags = mover->flags;
	const uint32 count = e.objects.size();
	ASSERT_TRUE(e.writeSaveFile(3));
	EXPECT_EQ(mover, r.mover());
	EXPECT_EQ(mover, e.curObject);
	EXPECT_EQ(mover, e.pausedObject);
	EXPECT_EQ(mover, e.inputFocusObject);
	EXPECT_EQ(flags, mover->flags);
	EXPECT_EQ(count, e.objects.size());
	// A module load replaces the pool: nothing points into the old one.
	ASSERT_TRUE(e.loadModule(0));
	EXPECT_EQ(nullptr, e.pausedObject);
	EXPECT_EQ(nullptr, e.inputFocusObject); // no object of input mode 3 in the game
	EXPECT_EQ(nullptr, e.curObject);
}

TEST(VemraSaves, MissingDamagedAndUnwritableFiles) {
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	EXPECT_FALSE(e.loadSaveFile(4));
	EXPECT_TRUE(e.deleteSaveFile(4));
	ASSERT_TRUE(e.writeSaveFile(4));
	const Bytes good = readSave("VEMRA4.sav");
	EXPECT_TRUE(e.deleteSaveFile(4));
	EXPECT_FALSE(g_system->getSavefileManager()->exists("VEMRA4.sav"));

	// The state file holds 5 and 6 from a module change; the game has counted on since.
	r.set(MoverGame::clickCounter(), 5);
	r.set(MoverGame::runMemory(), 6);
	ASSERT_TRUE(e.loadModule(0));
	const Bytes state = readSave("VEMRA0.SAV");
	ASSERT_EQ(76u + 4 + 4, state.size());
	ASSERT_EQ(5, state[76]);
	ASSERT_EQ(6, state[80]);
	r.set(MoverGame::clickCounter(), 7);

	// Cut short, naming a module that does not exist, or with another state file's name in
	// its record, the file is refused: the state file is as it was, the module goes on as it
	// was, its memory, grid and objects as they were (the mover a step further each time).
	Bytes otherModule = good;
	otherModule[8] = 9;
	// Module numbers whose directory ids, a byte, are the common stream's and module 0's.
	Bytes commonStream = good, module0Again = good;
	commonStream[8] = 255;
	module0Again[9] = 1;
	Bytes otherName = Bytes(good.data(), 92 + 4 + 10);
	otherName[0] = 'X';
	// A screen to show that the module does not have.
	Bytes screen5 = good, screenMax = good;
	screen5[12] = 5;
	memset(screenMax.data() + 12, 0xFF, 4);
	// Screen 0's first object (after the record, the ranges, the screen's number, 24 cells and
	// the count) marked free: the game parks only objects in use.
	Bytes freeObject = good;
	freeObject[76 + 16 + 4 + 72 + 4 + 2] &= ~kObjInUse;
	// Files of the save's size that the game did not write.
	Bytes otherGame = good;
	memcpy(otherGame.data(), "TVSG\x00\x01\x00\x02", 8);
	const struct {
		const char *name;
		Bytes file;
	} damaged[] = {
		{ "10 bytes", Bytes(good.data(), 10) },
		{ "80 bytes", Bytes(good.data(), 80) },
		{ "100 bytes", Bytes(good.data(), 100) },
		{ "in the grid", Bytes(good.data(), 92 + 4 + 10) },
		{ "3 bytes short", Bytes(good.data(), (uint32)good.size() - 3) },
		{ "module 9", otherModule },
		{ "module 255", commonStream },
		{ "module 256", module0Again },
		{ "another state file", otherName },
		{ "screen 5", screen5 },
		{ "screen 0xFFFFFFFF", screenMax },
		{ "a parked object not in use", freeObject },
		{ "zeros", Bytes((uint32)good.size(), 0) },
		{ "another game's file", otherGame },
	};
	r.set(MoverGame::saveMemory(), 9);
	for (const auto &d : damaged) {
		SCOPED_TRACE(d.name);
		ASSERT_TRUE(r.mover());
		const Common::Point cell = r.mover()->cell;
		writeSave("VEMRA5.sav", d.file);
		GUI::GuiManager::instance().clearRecords();
		EXPECT_FALSE(e.loadSaveFile(5));
		// The player is told once, with the file's name.
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(1u, told.size());
		EXPECT_TRUE(told[0].encode().contains("VEMRA5.sav")) << told[0].encode().c_str();
		EXPECT_FALSE(e.loadingSave);
		EXPECT_FALSE(e.freshStart);
		EXPECT_STREQ("SAV", e.saveExt.c_str());
		EXPECT_EQ(0u, e.currentModule);
		EXPECT_EQ(0, e.currentScreen);
		const Bytes now = readSave("VEMRA0.SAV");
		EXPECT_TRUE(now.size() == state.size() && !memcmp(now.data(), state.data(), state.size()));
		EXPECT_EQ(7u, r.u32(MoverGame::clickCounter()));
		EXPECT_EQ(6u, r.u32(MoverGame::runMemory()));
		EXPECT_EQ(9u, r.u32(MoverGame::saveMemory()));
		ASSERT_TRUE(r.mover());
		EXPECT_EQ(cell, r.mover()->cell);
		EXPECT_EQ(MoverGame::kMoverType, e.grid.at(cell).typeId);
		EXPECT_EQ(1, r.step());
	}
	// The next module change writes the memory the game holds.
	ASSERT_TRUE(e.loadModule(0));
	EXPECT_EQ(7, readSave("VEMRA0.SAV")[76]);

	// A save that cannot be written is told to the player, naming its file, as a refused load
	// is: the game's own screen may go on as if it had saved. Nothing is left in the slot.
	const Common::String blocker = host.saveDir() + "/VEMRA6.sav"; // a folder in the file's place
	ASSERT_EQ(0, mkdir(blocker.c_str(), 0700));
	GUI::GuiManager::instance().clearRecords();
	EXPECT_FALSE(e.writeSaveFile(6));
	const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
	ASSERT_EQ(1u, told.size());
	EXPECT_TRUE(told[0].encode().contains("VEMRA6.sav")) << told[0].encode().c_str();
	EXPECT_FALSE(g_system->getSavefileManager()->exists("VEMRA6.sav"));
	EXPECT_EQ(1, r.step());

	// A state file that cannot be written is reported.
	e.saveExt = "no/such";
	e.freshStart = true;
	EXPECT_FALSE(e.writeStateFile());
	e.freshStart = false;
	EXPECT_TRUE(e.writeStateFile()); // nothing to carry along: the file does not exist
}

// A parked action object of type 254 is refused, also in a module of more types than that: 254
// names the empty cell, and the game never makes an object of it. Type 253 of the same module
// is a type like any other.
TEST(VemraSaves, AnObjectOfTheEmptyTypeIsRefused) {
	GameWriter g;
	ResourceStreamWriter &w = g.module(0);
	MoverGame::writeModule(w, MoverGame::countClicks(), MoverGame::showSprite(MoverGame::kSpriteButton), 1,
	                       Common::Array<uint32>(), 0, 255);
	// Both as the mover is: action objects of one byte of storage.
	w.add(kResTypeAttributes, 253, bytesOf({ 1, 0x01, 5, 0 }));
	w.add(kResTypeAttributes, kEmptyType, bytesOf({ 1, 0x01, 5, 0 }));
	Testing::TestHost host;
	GameRun r(host, g.bytes());
	ASSERT_EQ(255u, r.engine.objectTypes.size());
	const Bytes good = r.savedAfter(1);
	uint32 mover = 0;
	for (uint32 at : screenZeroRecords(good))
		if ((good[at + 2] & kObjAction) && good[at + 8] == MoverGame::kMoverType)
			mover = at;
	ASSERT_NE(0u, mover);
	const int16 direction = (int16)(good[mover + 9] << 8);
	EXPECT_FALSE(loadsWithWord(r, good, mover + 8, (int16)(direction | kEmptyType)));
	EXPECT_TRUE(loadsWithWord(r, good, mover + 8, (int16)(direction | 253)));
}

// A save file or a state file larger than the game reads is refused without being read into
// memory: the save is told naming it and the game goes on; the state file fails the module change
// and stays as it is.
TEST(VemraSaves, AFileLargerThanTheGameReadsIsRefusedUnread) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	ASSERT_TRUE(e.loadModule(0));
	ASSERT_TRUE(e.writeSaveFile(5));
	const uint32 kLarge = 65u << 20;
	for (const char *name : { "VEMRA5.sav", "VEMRA0.SAV" }) {
		Bytes large = readSave(name);
		large.resize(kLarge, 0x5A);
		writeSave(name, large);
	}
	GUI::GuiManager::instance().clearRecords();
	bool loaded = true;
	size_t peak = Testing::heapPeakOf([&] { loaded = e.loadSaveFile(5); });
	EXPECT_FALSE(loaded);
	EXPECT_LT(peak, 4u << 20);
	const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
	ASSERT_EQ(1u, told.size());
	EXPECT_TRUE(told[0].encode().contains("VEMRA5.sav")) << told[0].encode().c_str();
	EXPECT_EQ(0, e.currentScreen);
	EXPECT_EQ(1, r.step());

	peak = Testing::heapPeakOf([&] { loaded = e.loadModule(0); });
	EXPECT_FALSE(loaded);
	EXPECT_LT(peak, 4u << 20);
	EXPECT_TRUE(e.loadFailure.contains("VEMRA0.SAV")) << e.loadFailure.c_str();
	int64 size = 0;
	Common::ScopedPtr<Common::InSaveFile> state(g_system->getSavefileManager()->openForLoadingStart("VEMRA0.SAV", 0, size));
	EXPECT_EQ((int64)kLarge, size);
}

// A game at the most it can hold: eight more loaded screens of the pool's 32,767 parked action
// objects with 256 bytes of storage each, a save of 73 MB. The game reads no save past 64 MB, so
// it writes none: the save is told, naming its file, the slot keeps the save it held and the
// game goes on.
TEST(VemraSaves, ASaveLargerThanTheGameReadsIsNotWritten) {
	Testing::TestHost host;
	GameRun r(host, moverGameOfScreens(9));
	VemraEngine &e = r.engine;
	const Bytes good = r.savedAfter(1);
	ASSERT_FALSE(good.empty());
	for (uint32 s = 1; s < 9; s++) {
		GameScreen &gs = e.gameScreens[s];
		gs.loaded = true;
		gs.objects.resize(VemraEngine::kMaxObjects);
		for (uint32 i = 0; i < gs.objects.size(); i++) {
			Object &o = gs.objects[i];
			o.index = (int16)i;
			o.flags = kObjInUse | kObjAction;
			o.typeId = MoverGame::kMoverType;
			o.storage.resize(256, 0x11);
		}
	}
	GUI::GuiManager::instance().clearRecords();
	EXPECT_FALSE(e.writeSaveFile(1));
	const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
	ASSERT_EQ(1u, told.size());
	EXPECT_TRUE(told[0].encode().contains("VEMRA1.sav")) << told[0].encode().c_str();
	EXPECT_TRUE(sameBytes(good, readSave("VEMRA1.sav"))) << "the slot keeps its save";
	EXPECT_EQ(1, r.step());
}

TEST(VemraSaves, AScreenOfMoreObjectsThanThePoolTakesIsRefused) {
	// Screen 0 of a save made after three steps, with parked pictures added up to a count: as
	// many as the pool takes (32,767) is a save the game can make and loads; one more is not.
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	const Bytes good = r.savedAfter(3);
	const uint32 countAt = 92 + 4 + 72;
	const uint32 saved = READ_LE_UINT32(good.data() + countAt);
	ASSERT_EQ(4u, saved);
	for (uint32 count : { 32767u, 32768u }) {
		SCOPED_TRACE(count);
		Bytes file = good;
		WRITE_LE_UINT32(file.data() + countAt, count);
		for (uint32 i = saved; i < count; i++) {
			const byte record[26] = { (byte)i, (byte)(i >> 8), 0x01, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
			                          0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF };
			for (byte b : record)
				file.push_back(b);
		}
		writeSave("VEMRA2.sav", file);
		GUI::GuiManager::instance().clearRecords();
		const uint32 before = e.objects.size();
		const bool loaded = e.loadSaveFile(2);
		EXPECT_EQ(count <= VemraEngine::kMaxObjects, loaded);
		EXPECT_EQ(loaded ? 0u : 1u, GUI::GuiManager::instance().getErrorLog().size());
		EXPECT_EQ(loaded ? count : before, e.objects.size());
	}
}

TEST(VemraSaves, AParkedObjectAwayFromItsOwnPlaceIsRefusedOnEveryScreen) {
	// A module of two screens: the game leaves the mover's screen for the second, which parks
	// the first screen's objects, each at its own place, in the save. A parked record that names
	// another place is refused, in the screen shown as in one the game returns to later, before
	// anything of the file is applied.
	Testing::TestHost host;
	GameRun r(host, moverGameOfScreens(2));
	VemraEngine &e = r.engine;
	ASSERT_EQ(2u, e.gameScreens.size());
	for (int i = 0; i < 3; i++)
		ASSERT_EQ(1, r.step());
	ASSERT_TRUE(e.switchToGameScreen(1, false));
	ASSERT_TRUE(e.writeSaveFile(1));
	const Bytes good = readSave("VEMRA1.sav");
	// Screen 0 first: after the record and the ranges, its number, 24 cells, the count and the
	// objects, the first one's index first.
	ASSERT_EQ(0u, READ_LE_UINT32(good.data() + 92));
	ASSERT_EQ(4u, READ_LE_UINT32(good.data() + 92 + 4 + 72));
	ASSERT_EQ(0, READ_LE_UINT16(good.data() + 92 + 4 + 72 + 4));
	const Bytes shown = good;
	Bytes moved = good;
	WRITE_LE_UINT16(moved.data() + 92 + 4 + 72 + 4, 1);
	writeSave("VEMRA2.sav", moved);
	GUI::GuiManager::instance().clearRecords();
	EXPECT_FALSE(e.loadSaveFile(2));
	const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
	ASSERT_EQ(1u, told.size());
	EXPECT_TRUE(told[0].encode().contains("VEMRA2.sav")) << told[0].encode().c_str();
	EXPECT_EQ(1, e.currentScreen);
	EXPECT_EQ(nullptr, r.mover()) << "the mover stays parked in the screen left";

	// The good save loads, and the screen it parked brings its objects back when the game
	// returns to it.
	ASSERT_TRUE(e.loadSaveFile(1));
	EXPECT_EQ(1, e.currentScreen);
	ASSERT_TRUE(e.switchToGameScreen(0, false));
	ASSERT_TRUE(r.mover());
	EXPECT_EQ(1, r.step());
}

TEST(VemraSaves, AParkedLinkToAnObjectOfAnotherKindOrScreenIsRefused) {
	// The mover game parks two action objects, each with its picture. An action object's links
	// name pictures parked with it, a picture's owner an action object parked with it; a file
	// whose link names an object of the other kind, or none of the screen's, is refused.
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	const Bytes good = r.savedAfter(3);
	const Common::Array<uint32> at = screenZeroRecords(good);
	ASSERT_EQ(4u, at.size());
	int32 firstAction = -1, secondAction = -1, firstPicture = -1;
	for (uint32 i = 0; i < at.size(); i++) {
		if (good[at[i] + 2] & kObjAction)
			(firstAction == -1 ? firstAction : secondAction) = (int32)i;
		else if (firstPicture == -1)
			firstPicture = (int32)i;
	}
	ASSERT_NE(-1, secondAction);
	ASSERT_NE(-1, firstPicture);
	const uint32 base = at[firstAction] + 14, linked = at[firstAction] + 16, owner = at[firstPicture] + 24;
	const struct {
		const char *name;
		uint32 field;
		int16 value;
	} cases[] = {
		{ "pictures linked to an action object", linked, (int16)secondAction },
		{ "base picture an action object", base, (int16)secondAction },
		{ "picture past the screen's objects", linked, 4 },
		{ "picture -2", linked, -2 },
		{ "base picture 32767", base, 32767 },
		{ "owner a picture", owner, (int16)firstPicture },
		{ "owner past the screen's objects", owner, 4 },
		{ "owner -32768", owner, -32768 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FALSE(loadsWithWord(r, good, c.field, c.value));
	}
	ASSERT_TRUE(e.loadSaveFile(1));
	EXPECT_EQ(1, r.step());
}

TEST(VemraSaves, AParkedActionObjectOffTheGridOfATypeThatMakesNoneOrWithOtherStorageIsRefused) {
	// The mover game's two types make action objects, each with one byte of storage, on its
	// grid of 8 x 3 cells. A parked action object off the grid, of a type the module lacks, or
	// whose storage is not its type's, is refused.
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	ASSERT_EQ(2u, e.objectTypes.size());
	ASSERT_EQ(1u, e.objectTypes[MoverGame::kMoverType].storageSize);
	ASSERT_TRUE(e.writeSaveFile(1));
	const Bytes good = readSave("VEMRA1.sav");
	// The first object record of screen 0 (after the record, the ranges, its number, 24 cells
	// and the count): an action object, its cell at 4, its type at 8, its storage's length at
	// 18, then the byte.
	const uint32 at = 92 + 4 + 72 + 4;
	ASSERT_TRUE(good[at + 2] & kObjAction);
	ASSERT_EQ(1u, READ_LE_UINT32(good.data() + at + 18));
	Bytes type2 = good, type255 = good, noStorage = good, twoBytes = good;
	type2[at + 8] = 2;
	type255[at + 8] = 255;
	WRITE_LE_UINT32(noStorage.data() + at + 18, 0);
	noStorage.remove_at(at + 22);
	WRITE_LE_UINT32(twoBytes.data() + at + 18, 2);
	twoBytes.insert_at(at + 22, 0);
	Bytes column8 = good, columnMinus1 = good, row3 = good, row32767 = good;
	WRITE_LE_UINT16(column8.data() + at + 4, 8);
	WRITE_LE_UINT16(columnMinus1.data() + at + 4, 0xFFFF);
	WRITE_LE_UINT16(row3.data() + at + 6, 3);
	WRITE_LE_UINT16(row32767.data() + at + 6, 32767);
	const struct {
		const char *name;
		const Bytes &file;
	} cases[] = { { "type 2", type2 },       { "type 255", type255 },         { "no storage", noStorage },
		          { "two bytes", twoBytes }, { "column 8", column8 },         { "column -1", columnMinus1 },
		          { "row 3", row3 },         { "row 32767", row32767 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		writeSave("VEMRA2.sav", c.file);
		GUI::GuiManager::instance().clearRecords();
		EXPECT_FALSE(e.loadSaveFile(2));
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		EXPECT_EQ(1u, told.size());
		EXPECT_TRUE(!told.empty() && told[0].encode().contains("VEMRA2.sav"));
	}
	ASSERT_TRUE(e.loadSaveFile(1));
	EXPECT_EQ(1, r.step());
}

TEST(VemraSaves, APictureAtAFrameItsAnimationDoesNotReachIsRefused) {
	// The mover's picture runs its sprite's four frames, 0 to 3, one a pass, while the mover
	// moves. A parked picture at a frame before the first or past the last, or counting more
	// frames than a sprite has (255 at most), would count on for up to 65,535 passes with the
	// mover held; such a file is refused with the game as it was.
	Testing::TestHost host;
	GameRun r(host);
	VemraEngine &e = r.engine;
	const Bytes good = r.savedAfter(3);
	// A picture's record holds its frame at 16 and its count of frames at 18.
	int32 picture = -1;
	for (uint32 pos : screenZeroRecords(good))
		if (!(good[pos + 2] & kObjAction) && READ_LE_UINT16(good.data() + pos + 18) == MoverGame::kFrames)
			picture = (int32)pos;
	ASSERT_NE(-1, picture) << "the mover's picture is parked";
	const uint32 frameAt = (uint32)picture + 16, framesAt = (uint32)picture + 18;
	const struct {
		const char *name;
		uint32 field;
		int16 value;
		bool loads;
	} cases[] = {
		{ "at its first frame", frameAt, 0, true },
		{ "at its last frame", frameAt, MoverGame::kFrames - 1, true },
		{ "at frame -1", frameAt, -1, false },
		{ "at frame -32768", frameAt, -32768, false },
		{ "at the frame past its last", frameAt, MoverGame::kFrames, false },
		{ "at frame 32767", frameAt, 32767, false },
		{ "of 255 frames", framesAt, 255, true },
		{ "of 256 frames", framesAt, 256, false },
		{ "of 32767 frames", framesAt, 32767, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.loads, loadsWithWord(r, good, c.field, c.value));
		ASSERT_TRUE(e.loadSaveFile(1));
	}
	// The mover, loaded mid-move, goes on moving.
	const Common::Point cell = r.mover()->cell;
	for (int i = 0; i < 2 * MoverGame::kFrames; i++)
		ASSERT_EQ(1, r.step());
	EXPECT_GT(r.mover()->cell.x, cell.x);
}

TEST(VemraSaves, APictureWhoseOwnerIsGoneIsNotParked) {
	// The mover shows a one-shot picture over its lasting one; dropping the linked graphic
	// (call 30) and taking the mover off its cell leaves the lasting picture owned by a freed
	// record. Parking drops it: the screen left comes back when the game returns to it, and the
	// game's save of that moment loads, the game going on from it.
	Testing::TestHost host;
	GameRun r(host, moverGameOfScreens(2));
	VemraEngine &e = r.engine;
	ASSERT_EQ(1, r.step());
	Object *m = r.mover();
	ASSERT_TRUE(m);
	ASSERT_NE(-1, m->baseGfx);
	const int16 lasting = m->baseGfx;
	Object *once = e.getFreeObject();
	once->flags = 0x85;
	once->ownerIndex = m->index;
	m->linkedGfx = once->index;
	e.curObject = m;
	e.curObjIndex = m->index;
	VM::Context context(e.vm);
	e.vmCallDispatcher(context, 30);
	e.curObject = nullptr;
	e.curObjIndex = -1;
	e.removeObjectAtCoords(m->cell, false);
	ASSERT_EQ(nullptr, r.mover());
	ASSERT_EQ(0x81, e.objects[lasting].flags & 0x87);
	const uint32 inUse = 2; // the button and its picture
	ASSERT_TRUE(e.switchToGameScreen(1, false));
	ASSERT_EQ(inUse, e.gameScreens[0].objects.size());
	ASSERT_TRUE(e.switchToGameScreen(0, false));
	EXPECT_EQ(inUse, e.objects.size());

	ASSERT_TRUE(e.writeSaveFile(1));
	GUI::GuiManager::instance().clearRecords();
	EXPECT_TRUE(e.loadSaveFile(1));
	EXPECT_TRUE(GUI::GuiManager::instance().getErrorLog().empty());
	EXPECT_EQ(0, e.currentScreen);
	EXPECT_EQ(1, r.step());
}

TEST(VemraSaves, ASaveHoldsEachLoadedScreenOnceAndTheOneShown) {
	// Modules of one to three screens, each background given as many times as listed, the game
	// showing a screen (the objects stand on screen 0): the save holds a record of each screen
	// with a background, once, and of the one shown, which a script may switch to without one;
	// it loads and shows that screen. A file whose records name a screen twice is refused.
	const struct {
		Common::Array<uint32> backgrounds;
		uint32 shown, records;
	} modules[] = {
		{ { 1 }, 0, 1 },       { { 2 }, 0, 1 },       { { 2, 1 }, 0, 2 },
		{ { 3, 1, 1 }, 2, 3 }, { { 1, 0 }, 1, 2 },    { { 1, 0, 1 }, 0, 2 },
	};
	for (const auto &m : modules) {
		SCOPED_TRACE(testing::Message() << m.backgrounds.size() << " screens, showing " << m.shown << ", "
		                                << m.records << " records");
		Testing::TestHost host;
		GameRun r(host, moverGameOfScreens(m.backgrounds.size(), m.backgrounds));
		VemraEngine &e = r.engine;
		ASSERT_EQ(m.backgrounds.size(), e.gameScreens.size());
		if (m.shown != 0) {
			e.switchToGameScreen((int32)m.shown, false); // as the screen switch call does
			ASSERT_EQ((int32)m.shown, e.currentScreen);
		}
		const Bytes good = r.savedAfter(2);
		// The record's count of screen records at 16.
		EXPECT_EQ(m.records, READ_LE_UINT32(good.data() + 16));
		GUI::GuiManager::instance().clearRecords();
		EXPECT_TRUE(e.loadSaveFile(1));
		EXPECT_TRUE(GUI::GuiManager::instance().getErrorLog().empty());
		EXPECT_EQ((int32)m.shown, e.currentScreen);
		EXPECT_EQ(1, r.step());
		if (m.shown != 0)
			e.switchToGameScreen(0, false);
		ASSERT_TRUE(r.mover());
		EXPECT_EQ(1, r.step());
		if (m.records < 2)
			continue;
		// The second record (after the record, the ranges and the first record's objects) names
		// the first record's screen again.
		Bytes twice = good;
		uint32 at = 92;
		const uint32 first = READ_LE_UINT32(good.data() + at);
		at += 4 + 72;
		const uint32 count = READ_LE_UINT32(good.data() + at);
		at += 4;
		for (uint32 i = 0; i < count; i++)
			at += (good[at + 2] & kObjAction) ? 22 + READ_LE_UINT32(good.data() + at + 18) : 26;
		ASSERT_LT(first, READ_LE_UINT32(good.data() + at));
		WRITE_LE_UINT32(twice.data() + at, first);
		writeSave("VEMRA2.sav", twice);
		GUI::GuiManager::instance().clearRecords();
		EXPECT_FALSE(e.loadSaveFile(2));
		EXPECT_EQ(1u, GUI::GuiManager::instance().getErrorLog().size());
		EXPECT_EQ(1, r.step());
	}
}

TEST(VemraSaves, AnExtensionInASaveOrStateFileNeverRenamesTheStateFile) {
	// A save or state file whose record names the state file "sav" (slot 0's save) or a path
	// out of the save folder: the game's own state file VEMRA0.SAV is the one written, and
	// slot 0's save stays as it was. Such a save is none the game wrote, and is refused.
	const char *names[] = { "sav", "/../" };
	for (const char *name : names) {
		SCOPED_TRACE(name);
		Testing::TestHost host;
		Bytes slot0;
		{
			GameRun r(host);
			ASSERT_TRUE(r.engine.writeSaveFile(0));
			slot0 = readSave("VEMRA0.sav");
			ASSERT_TRUE(r.engine.writeSaveFile(1));
			Bytes renamed = readSave("VEMRA1.sav");
			memcpy(renamed.data(), name, strlen(name));
			writeSave("VEMRA5.sav", renamed);
			EXPECT_FALSE(r.engine.loadSaveFile(5));
			EXPECT_STREQ("SAV", r.engine.saveExt.c_str());
			ASSERT_TRUE(r.engine.loadModule(0));
			r.engine.freshStart = true;
			EXPECT_TRUE(r.engine.writeStateFile());
		}
		EXPECT_TRUE(sameBytes(slot0, readSave("VEMRA0.sav")));
		// The state file itself says so: the next run reads it and writes its own again.
		Bytes state = readSave("VEMRA0.SAV");
		ASSERT_GE(state.size(), 76u);
		memcpy(state.data(), name, strlen(name));
		writeSave("VEMRA0.SAV", state);
		{
			GameRun r(host);
			EXPECT_STREQ("SAV", r.engine.saveExt.c_str());
			ASSERT_TRUE(r.engine.loadModule(0));
			r.engine.freshStart = true;
			EXPECT_TRUE(r.engine.writeStateFile());
		}
		EXPECT_TRUE(sameBytes(slot0, readSave("VEMRA0.sav")));
	}
}

// A run file may name its state file "sav", the save slots' own extension: slot 0's file is
// then the state file. The game starts with it and keeps it from run to run; slot 0 neither
// writes, loads nor deletes it, each refusal told naming the file; the other slots save and load.
TEST(VemraSaves, AStateFileNamedAsTheSlotsIsNoSaveSlot) {
	Bytes file = MoverGame::runFile();
	const byte own[] = { 'S', 'A', 'V', 0, 3 };
	bool renamed = false;
	for (uint32 i = 0; !renamed && i + sizeof(own) <= file.size(); i++) {
		if (!memcmp(file.data() + i, own, sizeof(own))) {
			memcpy(file.data() + i, "sav", 3);
			renamed = true;
		}
	}
	ASSERT_TRUE(renamed);
	Testing::TestHost host;
	{
		GameRun r(host, file);
		ASSERT_TRUE(r.engine.gameLoaded);
		EXPECT_STREQ("sav", r.engine.saveExt.c_str());
		const Bytes state = readSave("VEMRA0.sav");
		ASSERT_GE(state.size(), 76u);
		EXPECT_EQ(0, memcmp(state.data(), "sav", 4));
		GUI::GuiManager::instance().clearRecords();
		Common::setQuietWarnings(true);
		EXPECT_FALSE(r.engine.writeSaveFile(0));
		EXPECT_FALSE(r.engine.loadSaveFile(0));
		EXPECT_FALSE(r.engine.deleteSaveFile(0));
		Common::setQuietWarnings(false);
		EXPECT_TRUE(sameBytes(state, readSave("VEMRA0.sav")));
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(3u, told.size());
		for (const Common::U32String &m : told)
			EXPECT_TRUE(m.encode().contains("VEMRA0.sav")) << m.encode().c_str();
		EXPECT_EQ(0u, r.engine.currentModule);
		EXPECT_EQ(0, r.engine.currentScreen);
		EXPECT_TRUE(r.engine.writeSaveFile(1));
		EXPECT_TRUE(r.engine.loadSaveFile(1));
		EXPECT_TRUE(r.engine.deleteSaveFile(1));
		EXPECT_TRUE(readSave("VEMRA1.sav").empty());
	}
	// The next run takes the state file it left.
	Testing::WarningLog log;
	GameRun next(host, file);
	EXPECT_TRUE(next.engine.gameLoaded);
	EXPECT_TRUE(log.messages.empty());
	EXPECT_FALSE(next.engine.freshStart);
}

} // End of anonymous namespace
