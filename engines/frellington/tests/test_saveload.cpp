#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savestate.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "testing/failing_saves.h"
#include "testing/other_run_saves.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

class FrellingtonSaves : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		ASSERT_TRUE(writeStartupFiles(*host));
		ASSERT_TRUE(writeMenuArchive(*host));
		engine.reset(newEngineWithSurfaces());
		engine->_musicEnabled = false;
		engine->startGame();
	}
	Bytes slotFile(int slot) {
		Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(savegameFileName(slot)));
		Bytes b;
		if (in) {
			b.resize((uint32)in->size());
			b.resize(in->read(b.data(), b.size()));
		}
		return b;
	}
	// A click on the game menu at (x, y).
	void menuClick(int x, int y) {
		engine->_mouseClickX = x;
		engine->_mouseClickY = y;
		engine->handleMouseLeftClick();
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonSaves, ASaveHoldsThePayloadThenTheHeader) {
	engine->_bexelX = 201;
	engine->_hoverObjectNumber = -2;
	engine->moveObjectToNowhere(78);
	engine->_logic->_r8_flags = 0x11;
	engine->setDialogChoices(7, 8, -1, -1, -1);
	ASSERT_EQ(engine->saveGameState(5, "Cellar").getCode(), Common::kNoError);
	const Bytes file = slotFile(5);
	ASSERT_GT(file.size(), 1150u);
	EXPECT_EQ(file[0], 201);
	EXPECT_EQ(file[1], 0);
	EXPECT_EQ(file[17], 0xFE); // -2 in 16 bits
	EXPECT_EQ(file[18], 0xFF);
	EXPECT_EQ(file[39], 7);
	EXPECT_EQ(file[41], 8);
	EXPECT_EQ(file[43], 0xFF);
	EXPECT_EQ(file[50], 5); // Bexel's dollars
	EXPECT_EQ(file[299 + 2 * 78], 254);
	EXPECT_EQ(file[299 + 2 * 28], 99);
	EXPECT_EQ(file[299 + 2 * 0], 100);
	EXPECT_EQ(file[1107 + 17], 0x11);
	EXPECT_EQ(memcmp(&file[1135], "TAVRINO_BEXELS\0", 15), 0);
	EXPECT_EQ(memcmp(&file[1151], "Cellar\0", 7), 0);

	// The launcher lists it.
	FrellingtonMetaEngine meta;
	const SaveStateList list = meta.listSaves("testgame");
	ASSERT_EQ(list.size(), 1u);
	EXPECT_EQ(list[0].getSaveSlot(), 5);
	EXPECT_EQ(list[0].getDescription(), Common::U32String("Cellar"));

	// A null description.
	ASSERT_TRUE(engine->_logic->saveSavegame(5, nullptr));
	const Bytes unnamed = slotFile(5);
	EXPECT_EQ(memcmp(&unnamed[1151], "Unnamed savegame  5\0", 20), 0);
}

// The launcher lists the file each slot loads, once: a name of another letter case is not the
// slot's file, and a file whose header does not read is listed by its name, its load refused.
TEST_F(FrellingtonSaves, TheListHoldsTheFileEachSlotLoads) {
	engine->_bexelX = 201;
	ASSERT_EQ(engine->saveGameState(5, "Cellar").getCode(), Common::kNoError);
	const Bytes good = slotFile(5);
	Bytes foreign = good;
	memcpy(&foreign[1135], "TAVRINO_OTHERS", 14);
	Bytes cut = good;
	cut.resize(1100);
	ASSERT_TRUE(writeSaveFile(*host, "QJ05.SAV", good));  // beside qj05.sav
	ASSERT_TRUE(writeSaveFile(*host, "Qj07.sav", good));  // alone
	ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", Bytes(20, 0)));
	ASSERT_TRUE(writeSaveFile(*host, "qj09.sav", cut));
	ASSERT_TRUE(writeSaveFile(*host, "qj10.sav", foreign));  // the game's payload, without its header

	const struct {
		int slot;
		const char *told;  // a part of the line, and of the load's refusal
		bool loads;
	} want[] = {
		{ 5, "Cellar", true },
		{ 8, "qj08.sav", false },
		{ 9, "qj09.sav", false },
		{ 10, "Unknown", true },
	};
	FrellingtonMetaEngine meta;
	const SaveStateList list = meta.listSaves("testgame");
	ASSERT_EQ(list.size(), ARRAYSIZE(want));
	for (uint i = 0; i < list.size(); ++i) {
		SCOPED_TRACE(want[i].slot);
		EXPECT_EQ(list[i].getSaveSlot(), want[i].slot);
		EXPECT_TRUE(list[i].getDescription().encode().contains(want[i].told)) << list[i].getDescription().encode().c_str();
		engine->_bexelX = 77;
		const Common::Error e = engine->loadGameState(want[i].slot);
		if (want[i].loads) {
			EXPECT_EQ(e.getCode(), Common::kNoError);
			EXPECT_EQ(engine->_bexelX, 201);
		} else {
			EXPECT_NE(e.getCode(), Common::kNoError);
			EXPECT_TRUE(e.getExtra().contains(want[i].told)) << e.getExtra().c_str();
			EXPECT_EQ(engine->_bexelX, 77);
		}
	}
}

TEST_F(FrellingtonSaves, ReloadingRestoresTheGame) {
	engine->moveObjectToNowhere(78);
	engine->moveObjectToRoom(13, 103);
	engine->_logic->_r0_flags = 0x05;
	engine->_logic->_r39_flags = 0x80;
	engine->setDialogChoices(3, -1, -1, -1, -1);
	engine->setBexelInventoryItemQuantity(33, 2);
	engine->moveObjectToRoom(33, 99);
	engine->_firstObjectNumber = -1;
	ASSERT_EQ(engine->saveGameState(3, "x").getCode(), Common::kNoError);

	engine->initRoomObjects();
	engine->_logic->_r0_flags = 0;
	engine->_logic->_r39_flags = 0;
	engine->setDialogChoices(1, 1, 1, 1, 1);
	engine->setBexelInventoryItemQuantity(33, 0);
	engine->_firstObjectNumber = 12;
	ASSERT_EQ(engine->loadGameState(3).getCode(), Common::kNoError);
	EXPECT_EQ(engine->getObjectRoom(78), -2);
	EXPECT_EQ(engine->getObjectRoom(13), 103);
	EXPECT_EQ(engine->getObjectRoom(33), 99);
	EXPECT_EQ(engine->_logic->_r0_flags, 0x05);
	EXPECT_EQ(engine->_logic->_r39_flags, 0x80);
	EXPECT_EQ(engine->_dialogChoices[0], 3);
	EXPECT_EQ(engine->_dialogChoices[1], -1);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(33), 3);
	EXPECT_EQ(engine->_firstObjectNumber, -1);
	EXPECT_EQ(engine->_currentRoomNumber, 0);
}

// The play time a save keeps goes on with the game it loads, so the next save of a long game
// shows the hours before the load too; a payload without a header keeps the play time as it was.
TEST_F(FrellingtonSaves, ALoadGoesOnFromThePlayTimeOfTheSave) {
	const uint32 fiveHours = (5 * 3600 + 17) * 1000 + 999;  // a long game: 5:00:17 and a bit
	engine->setTotalPlayTime(fiveHours);
	ASSERT_EQ(engine->saveGameState(4, "Late").getCode(), Common::kNoError);
	const Bytes saved = slotFile(4);
	ASSERT_GT(saved.size(), kSavegamePayloadSize + 4);
	Bytes longest = saved;  // a play time in seconds past what the host's milliseconds hold
	memset(&longest[longest.size() - 4], 0xFF, 4);
	Bytes headerless = saved;
	memcpy(&headerless[kSavegameHeaderOffset], "TAVRINO_OTHERS", 14);

	const uint32 before = 60000;  // a minute into the game the load replaces
	const struct {
		const char *what;
		const Bytes &file;
		uint32 playTime;
	} cases[] = {
		{ "the game's own save", saved, (5 * 3600 + 17) * 1000 },
		{ "a play time of the most seconds", longest, 0xFFFFFFFFu },
		{ "no header", headerless, before },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(writeSaveFile(*host, savegameFileName(6), c.file));
		engine->setTotalPlayTime(before);
		ASSERT_EQ(engine->loadGameState(6).getCode(), Common::kNoError);
		EXPECT_EQ(engine->getTotalPlayTime(), c.playTime);
	}

	// Saved again after the load, the slot shows the hours of the game loaded.
	ASSERT_TRUE(writeSaveFile(*host, savegameFileName(6), saved));
	engine->setTotalPlayTime(before);
	ASSERT_EQ(engine->loadGameState(6).getCode(), Common::kNoError);
	ASSERT_EQ(engine->saveGameState(7, "Later").getCode(), Common::kNoError);
	FrellingtonMetaEngine meta;
	EXPECT_EQ(meta.querySaveMetaInfos("testgame", 7).getPlayTimeMSecs(), (5u * 3600 + 17) * 1000);

	// A new game (the restart state) starts its play time afresh.
	const Bytes restart = writePayload(PayloadFields());
	ASSERT_TRUE(host->writeGameFile("qj.rst", restart.data(), restart.size()));
	engine->setTotalPlayTime(fiveHours);
	ASSERT_TRUE(engine->_logic->loadSavegame(0, true));
	EXPECT_EQ(engine->getTotalPlayTime(), 0u);
}

// The room changes since the stage show count on over a long game; the stage's door and Harlan's
// scene ask only whether more than 20 have passed, and a reload answers as the saved game did:
// a count past what the payload's byte holds does not come back as a few changes.
TEST_F(FrellingtonSaves, TheRoomChangesCountedComeBackOnTheSameSideOfTwenty) {
	const struct {
		int saved;
		bool moreThanTwenty;
	} cases[] = { { 0, false }, { 20, false }, { 21, true }, { 255, true }, { 256, true }, { 276, true }, { 100000, true } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.saved);
		engine->_roomChangeCount = c.saved;
		ASSERT_EQ(engine->saveGameState(4, "x").getCode(), Common::kNoError);
		engine->_roomChangeCount = c.moreThanTwenty ? 0 : 99;
		ASSERT_EQ(engine->loadGameState(4).getCode(), Common::kNoError);
		// The load enters the saved room, a change of its own.
		EXPECT_EQ(engine->_roomChangeCount - 1 > 20, c.moreThanTwenty);
		if (c.saved < 255) {
			EXPECT_EQ(engine->_roomChangeCount - 1, c.saved);
		}
	}
}

// The host's load while the game menu is open closes the menu as the menu's own load does: the
// game goes on in room play, taking clicks on the room again.
// A room event of the game left (the basement's menu of a new game, due at its next pass) is not
// carried into the loaded game: the loaded room sets its own.
TEST_F(FrellingtonSaves, ALoadDropsTheRoomEventOfTheGameLeft) {
	engine->_logic->_r0_flags |= 0x02; // the planning has started: the basement opens no menu
	ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "planning").getCode());
	engine->_logic->_r0_flags &= ~0x02;
	engine->_roomEventNum = 1;
	ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
	EXPECT_EQ(0, engine->_roomEventNum);
	engine->mainLoopPass();
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_FALSE((bool)engine->_logic->_menuSurface);

	// Without the planning, the loaded basement opens its menu as a new game's does.
	engine->_logic->_r0_flags &= ~0x02;
	ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "new").getCode());
	ASSERT_EQ(Common::kNoError, engine->loadGameState(4).getCode());
	EXPECT_EQ(1, engine->_roomEventNum);
}

// A line the game left was showing (a look's answer stays up until the next walk or verb) is not
// drawn over the loaded room: the loaded game shows none, whether the host loads or the game menu.
TEST_F(FrellingtonSaves, ALoadDropsTheLineTheGameLeftWasShowing) {
	ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "quiet").getCode());
	for (bool fromMenu : { false, true }) {
		SCOPED_TRACE(fromMenu ? "game menu" : "host");
		engine->_currentText = "an answer";
		engine->_isTextVisible = true;
		if (fromMenu) {
			engine->_useOriginalSaveLoad = true;
			engine->_logic->r0_handleRoomEvent1();
			menuClick(150, 60); // row 2: load
			menuClick(100, 65); // slot 3
		} else {
			ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
		}
		ASSERT_EQ(kStateRoom, engine->_gameState);
		EXPECT_FALSE(engine->_isTextVisible);
	}
}

// A game saved while Bexel is out of the room (hidden by a scene) and Fennick plays loads with the
// room's walk mask, so Fennick walks as he did, whatever mask the game left had.
TEST_F(FrellingtonSaves, AGameWithOnlyFennickInTheRoomLoadsTheRoomsWalkMask) {
	PayloadFields f;
	f.bexelX = -1;
	f.currentActor = 0;
	ASSERT_TRUE(writeSaveFile(*host, "qj03.sav", writePayload(f)));
	engine->fillRoomMaskArea(0, 0, 319, 149, true);
	ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
	EXPECT_TRUE(engine->walkIsPixelWalkable(147, 111));
	EXPECT_TRUE(engine->walkTo(200, 120, -1, -1, -1));
	EXPECT_EQ(engine->_fennickX, 200);
	EXPECT_EQ(engine->_fennickY, 120);
}

TEST_F(FrellingtonSaves, AHostLoadInTheGameMenuClosesIt) {
	ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "room play").getCode());
	engine->_logic->r0_handleRoomEvent1();
	ASSERT_EQ(engine->_gameState, kStateMenu);
	ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_FALSE((bool)engine->_logic->_menuSurface);
}

// A save that cannot be written (no file can be made, every write fails, the file fails as it is
// finished) is told naming the file, by the host as by the game menu's slots; the slot keeps the
// save it held.
TEST_F(FrellingtonSaves, AFailedSaveIsToldNamingItsFile) {
	ASSERT_EQ(Common::kNoError, engine->saveGameState(5, "kept").getCode());
	const Bytes kept = slotFile(5);
	const Testing::FailingSaves::Fault faults[] = { Testing::FailingSaves::kCannotOpen,
		                                            Testing::FailingSaves::kWritesFail,
		                                            Testing::FailingSaves::kFailsAtFinish };
	const char *const told = "Can't create savegame slot 5: qj05.sav could not be written.";
	for (Testing::FailingSaves::Fault fault : faults) {
		SCOPED_TRACE((int)fault);
		Testing::FailingSaves *saves = new Testing::FailingSaves(host->saveDir());
		saves->fault = fault;
		host->system().setSaveFileManager(saves);
		const Common::Error e = engine->saveGameState(5, "lost");
		EXPECT_EQ(17, (int)e.getCode());
		EXPECT_EQ(told, e.getExtra());

		engine->_useOriginalSaveLoad = true;
		engine->_logic->r0_handleRoomEvent1();
		menuClick(150, 80); // row 3: save
		GUI::GuiManager::instance().clearRecords();
		menuClick(100, 95); // slot 5
		const Common::U32StringArray &log = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(1u, log.size());
		EXPECT_EQ(told, log[0].encode());
		EXPECT_EQ(kStateRoom, engine->_gameState);
		host->system().setSaveFileManager(new Common::DefaultSaveFileManager(host->saveDir()));
		EXPECT_EQ(kept, slotFile(5));
	}
}

// Another run of the game saves in the free slot the host's chooser gave, while this run writes
// its own save there: that save is kept, and this one is told as not made.
TEST_F(FrellingtonSaves, ASaveIntoAFreeSlotKeepsTheOneAnotherRunMadeThereMeanwhile) {
	ASSERT_EQ(Common::kNoError, engine->saveGameState(6, "other").getCode());
	const Bytes other = slotFile(6);
	ASSERT_TRUE(g_system->getSavefileManager()->removeSavefile(savegameFileName(6)));
	Testing::OtherRunSaves *saves = new Testing::OtherRunSaves(host->saveDir(), savegameFileName(6),
	                                                           Common::String((const char *)other.data(), other.size()),
	                                                           Testing::OtherRunSaves::kWhileSaving);
	host->system().setSaveFileManager(saves);
	GUI::GuiManager::instance().clearRecords();
	GUI::MessageDialog::setHeadlessAnswer(0);
	GUI::SaveLoadChooser::setScriptedChoice(6, Common::U32String("mine"));
	EXPECT_FALSE(engine->saveGameDialog());
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	GUI::MessageDialog::setHeadlessAnswer(-1);
	ASSERT_TRUE(saves->arrived());
	EXPECT_EQ(other, slotFile(6));
	EXPECT_EQ(1u, GUI::GuiManager::instance().getErrorLog().size());
}

// A load shows the loaded game's verb bar: the picture of its current actor ("winter" for
// Bexel, "ginter" for Fennick, solid colours 2 and 3 in the fixture), its verb on the verb line
// with the first object of a "use" chosen, whichever way the game is loaded; not the bar of the
// game left.
TEST_F(FrellingtonSaves, ALoadShowsTheVerbBarOfTheLoadedGame) {
	PayloadFields f;
	f.currentActor = 1; // Bexel
	Bytes restart = writePayload(f);
	restart[21] = 3; // use
	ASSERT_TRUE(host->writeGameFile("qj.rst", restart.data(), restart.size()));
	auto barColour = [] {
		Graphics::Surface *vga = g_system->lockScreen();
		const byte c = *(byte *)vga->getBasePtr(318, 152);
		g_system->unlockScreen();
		return c;
	};
	enum Way { kHostInPlay, kHostInGameMenu, kGameMenuSlot, kGameMenuRestart };
	struct Case {
		Way way;
		const char *name;
		byte barAfter;
		const char *lineAfter;
	};
	// The save: Fennick's, "use" with the dollars (object 28) chosen first. The restart state:
	// Bexel's, "use" with nothing chosen.
	const Case cases[] = {
		{ kHostInPlay, "host in play", 3, "use 5 dollar" },
		{ kHostInGameMenu, "host in the game menu", 3, "use 5 dollar" },
		{ kGameMenuSlot, "game menu's slot", 3, "use 5 dollar" },
		{ kGameMenuRestart, "game menu's restart", 2, "use" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		engine->_currentActorNum = 0; // Fennick
		engine->setFennickInventoryItemQuantity(28, 5);
		engine->_verbNumber = 3;
		engine->_firstObjectNumber = 28;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(2, "use").getCode());

		// The game goes on as Bexel, looking.
		engine->_currentActorNum = 1;
		engine->_firstObjectNumber = -1;
		engine->_hoverObjectNumber = kObjectNone;
		engine->drawInterface(2);
		ASSERT_EQ(2, barColour());
		ASSERT_EQ(fixtureTextWidth("look at"), verbLineWidth());

		switch (c.way) {
		case kHostInPlay:
			ASSERT_EQ(Common::kNoError, engine->loadGameState(2).getCode());
			break;
		case kHostInGameMenu:
			engine->_logic->r0_handleRoomEvent1();
			ASSERT_EQ(Common::kNoError, engine->loadGameState(2).getCode());
			break;
		case kGameMenuSlot:
			engine->_useOriginalSaveLoad = true;
			engine->_logic->r0_handleRoomEvent1();
			menuClick(150, 60); // row 2: load
			menuClick(100, 50); // slot 2
			break;
		case kGameMenuRestart:
			engine->_logic->r0_handleRoomEvent1();
			menuClick(150, 90); // row 4: restart
			break;
		}
		ASSERT_EQ(kStateRoom, engine->_gameState);
		EXPECT_EQ(c.barAfter, barColour());
		EXPECT_EQ(fixtureTextWidth(c.lineAfter), verbLineWidth());
	}

	// A game the menu returns to a dialog in shows the dialog's lines there: the bar cleared to
	// colour 0 and Bexel's lines in colour 11.
	ASSERT_TRUE(writeMessages(*host, "c04", 10));
	Bytes dialog = writePayload(PayloadFields());
	dialog[33] = kStateDialog;
	dialog[39] = 4;
	dialog[40] = 0;
	ASSERT_TRUE(writeSaveFile(*host, "qj05.sav", dialog));
	engine->_useOriginalSaveLoad = true;
	engine->_logic->r0_handleRoomEvent1();
	menuClick(150, 60); // row 2: load
	menuClick(100, 95); // slot 5
	ASSERT_EQ(kStateDialog, engine->_gameState);
	EXPECT_EQ(0, barColour());
	bool lineDrawn = false;
	{
		Graphics::Surface *vga = g_system->lockScreen();
		for (int y = 152; y < 161 && !lineDrawn; y++)
			for (int x = 0; x < 320 && !lineDrawn; x++)
				lineDrawn = *(byte *)vga->getBasePtr(x, y) == 11;
		g_system->unlockScreen();
	}
	EXPECT_TRUE(lineDrawn);
	engine->_gameState = kStateRoom;

	// A game saved giving with the inventory closed loads as it was: the verb is not chosen
	// again, which would open the inventory.
	engine->_verbNumber = 8;
	engine->_firstObjectNumber = -1;
	ASSERT_EQ(0, engine->_inventoryItemsCount);
	ASSERT_EQ(Common::kNoError, engine->saveGameState(2, "give").getCode());
	engine->_verbNumber = 2;
	ASSERT_EQ(Common::kNoError, engine->loadGameState(2).getCode());
	EXPECT_EQ(8, engine->_verbNumber);
	EXPECT_EQ(0, engine->_inventoryItemsCount);
	EXPECT_EQ(fixtureTextWidth("give"), verbLineWidth());
}

// A slot that is missing or cut short is refused, the player told why, naming the file, whether
// the host loads it or the game's own menu does; the game is as it was.
TEST_F(FrellingtonSaves, AnUnreadableSlotLeavesTheGameAsItWas) {
	engine->_logic->_r0_flags = 0x42;
	engine->_bexelX = 77;
	struct Case {
		int size; // -1: no file
		const char *told;
	};
	const Case cases[] = {
		{ -1, "Can't read savegame slot 2: there is no saved game qj02.sav." },
		{ 1000, "qj02.sav is too short for a saved game: it holds 1000 of the 1135 bytes of one." },
		{ 0, "qj02.sav is too short for a saved game: it holds 0 of the 1135 bytes of one." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		Common::SaveFileManager *saves = g_system->getSavefileManager();
		saves->removeSavefile("qj02.sav");
		if (c.size >= 0) {
			Bytes shortFile = writePayload(PayloadFields());
			shortFile.resize(c.size);
			ASSERT_TRUE(writeSaveFile(*host, "qj02.sav", shortFile));
		}
		Testing::WarningLog log;
		const Common::Error e = engine->loadGameState(2);
		EXPECT_EQ((int)e.getCode(), 17);
		EXPECT_EQ(c.told, e.getExtra());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(c.told, log.messages[0]);

		// The game's own load list tells it too, and its game menu is back.
		engine->_useOriginalSaveLoad = true;
		engine->_logic->r0_handleRoomEvent1();
		menuClick(150, 60); // row 2: load
		GUI::GuiManager::instance().clearRecords();
		menuClick(100, 50); // slot 2
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(1u, told.size());
		EXPECT_EQ(c.told, told[0].encode());
		EXPECT_EQ(engine->_logic->_saveLoadMenuMode, 0);
		EXPECT_EQ(engine->_gameState, kStateMenu);
		engine->_logic->menuExit();
		EXPECT_EQ(engine->_logic->_r0_flags, 0x42);
		EXPECT_EQ(engine->_bexelX, 77);
	}
}

// A save that is there but that the system cannot read (a failing disc or network share) is
// refused with what failed, naming the file, not told as a missing one; the game is as it was.
TEST_F(FrellingtonSaves, ASaveTheSystemCannotReadIsToldAsSuch) {
	engine->_bexelX = 77;
	ASSERT_TRUE(writeSaveFile(*host, "qj02.sav", writePayload(PayloadFields())));
	Testing::FailingSaves *failing = new Testing::FailingSaves(host->saveDir());
	failing->fault = Testing::FailingSaves::kReadsFail;
	host->system().setSaveFileManager(failing);
	Testing::WarningLog log;
	const Common::Error e = engine->loadGameState(2);
	EXPECT_NE(Common::kNoError, e.getCode());
	EXPECT_TRUE(e.getExtra().hasPrefix("Can't read savegame slot 2: Cannot read save file ")) << e.getExtra().c_str();
	EXPECT_TRUE(e.getExtra().contains("qj02.sav: Input/output error")) << e.getExtra().c_str();
	EXPECT_EQ(engine->_bexelX, 77);
}

// A save whose fields name a room, verb, state, maze cell or song the game does not have is
// refused as damaged before anything changes, whether the host loads it or its dialog does;
// the player is told what is wrong with it.
TEST_F(FrellingtonSaves, ADamagedSaveIsRefusedWithTheGameUntouched) {
	struct Case {
		uint32 at;
		int value;
		bool word;
		const char *message;
	};
	const Case cases[] = {
		{ 16, 200, false, "it names room 200, the game's rooms are 0 to 39." },
		{ 16, 40, false, "it names room 40, the game's rooms are 0 to 39." },
		{ 16, 7, false, "it names room 7, whose archive r07.GXL the game does not have." },
		{ 16, 10, false, "it names room 10, whose walk mask r10.msk the game does not have." },
		{ 21, 0, false, "it names verb 0, the verbs are 1 to 10." },
		{ 21, 11, false, "it names verb 11, the verbs are 1 to 10." },
		{ 22, 12, false, "it names right-button verb 12, the verb bar's icons are 0 to 11." },
		{ 22, 255, false, "it names right-button verb 255, the verb bar's icons are 0 to 11." },
		{ 17, 404, true, "it names object 404 as the one under the pointer, the objects are -4 to 403." },
		{ 19, -5, true, "it names object -5 as the one clicked, the objects are -4 to 403." },
		{ 23, 32767, true, "it names object 32767 as the one chosen first, the objects are -4 to 403." },
		{ 23, -32768, true, "it names object -32768 as the one chosen first, the objects are -4 to 403." },
		{ 33, 4, false, "it names game state 4, which the game cannot go on from." },
		{ 33, 6, false, "it names game state 6, which the game cannot go on from." },
		{ 33, 7, false, "it names game state 7, which the game cannot go on from." },
		{ 33, 200, false, "it names game state 200, which the game cannot go on from." },
		{ 1124, 0x20, false, "it holds a game that has ended." },
		{ 34, 77, true, "it names maze cell 77, the maze's cells are 0 to 76." },
		{ 34, -1, true, "it names maze cell -1, the maze's cells are 0 to 76." },
		{ 0, 32767, true, "it places Bexel at (32767, 112), outside the room's 320x150 picture." },
		{ 0, -32000, true, "it places Bexel at (-32000, 112), outside the room's 320x150 picture." },
		{ 0, 320, true, "it places Bexel at (320, 112), outside the room's 320x150 picture." },
		{ 0, -2, true, "it places Bexel at (-2, 112), outside the room's 320x150 picture." },
		{ 2, 150, true, "it places Bexel at (94, 150), outside the room's 320x150 picture." },
		{ 2, -1, true, "it places Bexel at (94, -1), outside the room's 320x150 picture." },
		{ 4, 32767, true, "it places Fennick at (32767, 111), outside the room's 320x150 picture." },
		{ 4, -32000, true, "it places Fennick at (-32000, 111), outside the room's 320x150 picture." },
		{ 6, 32767, true, "it places Fennick at (147, 32767), outside the room's 320x150 picture." },
		{ 6, -32768, true, "it places Fennick at (147, -32768), outside the room's 320x150 picture." },
	};
	engine->_logic->_r0_flags = 0x42;
	engine->_bexelX = 77;
	engine->_verbNumber = 4;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Bytes payload = writePayload(PayloadFields());
		payload[c.at] = (byte)c.value;
		if (c.word)
			payload[c.at + 1] = (byte)(c.value >> 8);
		ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", payload));
		const Common::String expected = Common::String("qj08.sav is damaged: ") + c.message;
		Testing::WarningLog log;
		const Common::Error e = engine->loadGameState(8);
		EXPECT_EQ(17, (int)e.getCode());
		EXPECT_TRUE(e.getDesc().contains(expected)) << e.getDesc().c_str();
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(expected, log.messages[0]);

		// The host's load dialog refuses it too, and tells the player why.
		GUI::GuiManager::instance().clearRecords();
		GUI::SaveLoadChooser::setScriptedChoice(8);
		EXPECT_FALSE(engine->loadGameDialog());
		GUI::SaveLoadChooser::setScriptedChoice(-1);
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(1u, told.size());
		EXPECT_TRUE(told[0].encode().contains(expected)) << told[0].encode().c_str();

		EXPECT_EQ(engine->_logic->_r0_flags, 0x42);
		EXPECT_EQ(engine->_bexelX, 77);
		EXPECT_EQ(engine->_verbNumber, 4);
		EXPECT_EQ(engine->_currentRoomNumber, 0);
	}

	// A damaged restart state is refused the same way.
	Bytes rst = writePayload(PayloadFields());
	rst[16] = 99;
	ASSERT_TRUE(host->writeGameFile("qj.rst", rst.data(), rst.size()));
	engine->_bexelX = 78;
	EXPECT_FALSE(engine->_logic->loadSavegame(0, true));
	EXPECT_EQ(engine->_bexelX, 78);
}

// A save names its song by number, and every number has its song file: one this copy of the
// game lacks leaves the loaded game without music, with its music on or off, and the save loads.
TEST(FrellingtonSaveSongs, ASaveWhoseSongTheGameLacksLoadsWithoutMusic) {
	Testing::TestHost host;
	ASSERT_TRUE(writeStartupFiles(host));
	ASSERT_EQ(0, remove((host.gameDir() + "/metal1.xmi").c_str()));
	Common::ScopedPtr<FrellingtonEngine> engine(newEngineWithSurfaces());
	engine->_musicEnabled = false;
	engine->startGame();
	for (const byte musicOn : { 0, 1 }) {
		SCOPED_TRACE(musicOn);
		Bytes withSong = writePayload(PayloadFields());
		withSong[25] = musicOn;
		withSong[29] = 1;
		ASSERT_TRUE(writeSaveFile(host, "qj08.sav", withSong));
		Testing::WarningLog log;
		const Common::Error e = engine->loadGameState(8);
		EXPECT_EQ(Common::kNoError, e.getCode()) << e.getDesc().c_str();
		for (const Common::String &m : log.messages)
			EXPECT_FALSE(m.contains("damaged")) << m.c_str();
		EXPECT_EQ(engine->_musicEnabled, musicOn != 0);
		EXPECT_EQ(engine->_musicIndex, 1);
		engine->_musicEnabled = false;
	}
}

// The edges of what a save may hold still load.
TEST_F(FrellingtonSaves, SavesAtTheEdgesOfTheirFieldsLoad) {
	struct Case {
		uint32 at;
		int value;
		bool word;
	};
	const Case cases[] = { { 21, 1, false }, { 21, 10, false }, { 33, 1, false },   { 33, 5, false },
		                   { 34, 0, true },  { 34, 76, true },  { 16, 39, false },  { 1124, 0xDF, false },
		                   // The actors anywhere in the room, and out of it (x -1) whatever their y.
		                   { 0, 0, true },   { 0, 319, true },  { 2, 0, true },     { 2, 149, true },
		                   { 4, 0, true },   { 4, 319, true },  { 6, 0, true },     { 6, 149, true },
		                   // The right button's verb, and the objects: the verb line's marks and the last object.
		                   { 22, 0, false }, { 22, 11, false }, { 17, -4, true },   { 17, 403, true },
		                   { 19, -4, true }, { 19, 403, true }, { 23, -3, true },   { 23, 403, true } };
	ASSERT_TRUE(writeRoom(*host, 39, {}, writeMask(true)));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.at * 1000 + c.value);
		Bytes payload = writePayload(PayloadFields());
		payload[c.at] = (byte)c.value;
		if (c.word)
			payload[c.at + 1] = (byte)(c.value >> 8);
		ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", payload));
		EXPECT_TRUE(engine->_logic->loadSavegame(8, false));
	}
	// A panel held open lists what the loaded actor carries (Bexel: his dollars, object 28), not
	// the payload's list or the panel of the game left.
	Bytes open = writePayload(PayloadFields());
	open[14] = 3;
	for (int j = 0; j < 3; j++)
		open[49 + 5 * j] = (byte)(200 + j);
	ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", open));
	EXPECT_TRUE(engine->_logic->loadSavegame(8, false));
	EXPECT_EQ(1, engine->_inventoryItemsCount);
	EXPECT_EQ(28, engine->_inventoryItems[0]);
	// Without Bexel in the room its walk mask is not read, so it need not be there.
	Bytes hidden = writePayload(PayloadFields());
	hidden[16] = 10;
	hidden[0] = hidden[1] = 0xFF;
	ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", hidden));
	EXPECT_TRUE(engine->_logic->loadSavegame(8, false));
	hidden[2] = hidden[3] = 0x80;
	hidden[4] = hidden[5] = 0xFF;
	hidden[6] = hidden[7] = 0x7F;
	ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", hidden));
	EXPECT_TRUE(engine->_logic->loadSavegame(8, false));
}

// A save made in a dialog goes on with the dialog's lines, read from c04.txt: each line listed up
// to the first -1 must be one of the file's, or the save is refused, naming it, before anything
// changes. Out of a dialog the lines are set again before they are shown, so they are not read.
TEST_F(FrellingtonSaves, ADialogSaveWhoseLinesTheTextFileLacksIsRefused) {
	ASSERT_TRUE(writeMessages(*host, "c04", 40));
	struct Case {
		int state;
		int lines[5];
		const char *message; // null: taken
	};
	const Case cases[] = {
		{ 2, { 1000, -1, -1, -1, -1 }, "it names dialog line 1000, which the text file c04.txt (lines 0 to 39) does not have." },
		{ 2, { 40, -1, -1, -1, -1 }, "it names dialog line 40, which the text file c04.txt (lines 0 to 39) does not have." },
		{ 2, { -2, -1, -1, -1, -1 }, "it names dialog line -2, which the text file c04.txt (lines 0 to 39) does not have." },
		{ 2, { 0, 1, 2, 3, 32767 }, "it names dialog line 32767, which the text file c04.txt (lines 0 to 39) does not have." },
		{ 2, { 0, 39, -1, -1, -1 }, nullptr },
		{ 2, { 5, -1, 1000, -32768, 7 }, nullptr },
		{ 0, { 1000, -2, -1, -1, -1 }, nullptr },
	};
	engine->_logic->_r0_flags = 0x42;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.lines[0] * 10 + c.state);
		Bytes payload = writePayload(PayloadFields());
		payload[33] = (byte)c.state;
		for (int i = 0; i < 5; i++) {
			payload[39 + 2 * i] = (byte)c.lines[i];
			payload[40 + 2 * i] = (byte)(c.lines[i] >> 8);
		}
		ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", payload));
		Testing::WarningLog log;
		const Common::Error e = engine->loadGameState(8);
		if (!c.message) {
			EXPECT_EQ(Common::kNoError, e.getCode()) << e.getDesc().c_str();
			EXPECT_TRUE(log.messages.empty());
			engine->_logic->_r0_flags = 0x42;
			continue;
		}
		const Common::String expected = Common::String("qj08.sav is damaged: ") + c.message;
		EXPECT_EQ(17, (int)e.getCode());
		EXPECT_EQ(expected, e.getExtra());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(expected, log.messages[0]);
		EXPECT_EQ(engine->_logic->_r0_flags, 0x42);
		EXPECT_EQ(engine->_gameState, kStateRoom);
	}
}

TEST_F(FrellingtonSaves, RestartLoadsTheRestartState) {
	ASSERT_TRUE(writeRoom(*host, 3, {}, writeMask(true)));
	PayloadFields f;
	f.bexelX = 60;
	f.room = 3;
	f.r0Flags = 0x08;
	f.objectRoom78 = 0;
	f.bexelDollars = 4;
	const Bytes rst = writePayload(f);
	ASSERT_TRUE(host->writeGameFile("qj.rst", rst.data(), rst.size()));
	engine->moveObjectToNowhere(78);
	ASSERT_TRUE(engine->_logic->loadSavegame(0, true));
	EXPECT_EQ(engine->_bexelX, 60);
	EXPECT_EQ(engine->_currentRoomNumber, 3);
	EXPECT_EQ(engine->_logic->_r0_flags, 0x08);
	EXPECT_EQ(engine->getObjectRoom(78), 0);
	EXPECT_EQ(engine->getObjectRoom(79), -2);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(28), 4);
	EXPECT_FALSE(engine->_musicEnabled);
}

TEST(FrellingtonRestart, AMissingRestartStateStopsTheGame) {
	Testing::TestHost host;
	FrellingtonEngine bare(g_system, frellingtonGameDescription());
	GameLogic logic(&bare);
	EXPECT_TRUE(Testing::expectFatalError([&] { logic.loadSavegame(0, true); }, "FrellingtonEngine::loadSavegame() Could not open qj.rst"));
}

} // End of anonymous namespace
