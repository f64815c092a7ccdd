#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savestate.h"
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

TEST_F(FrellingtonSaves, AnUnreadableSlotLeavesTheGameAsItWas) {
	engine->_logic->_r0_flags = 0x42;
	engine->_bexelX = 77;
	Testing::WarningLog log;
	EXPECT_EQ((int)engine->loadGameState(9).getCode(), 17);
	Bytes shortFile = writePayload(PayloadFields());
	shortFile.resize(1000);
	ASSERT_TRUE(writeSaveFile(*host, "qj08.sav", shortFile));
	EXPECT_EQ((int)engine->loadGameState(8).getCode(), 17);
	EXPECT_EQ(engine->_logic->_r0_flags, 0x42);
	EXPECT_EQ(engine->_bexelX, 77);
	ASSERT_GE(log.messages.size(), 2u);
	EXPECT_TRUE(log.messages[0].contains("Can't read savegame slot 9"));
}

TEST_F(FrellingtonSaves, RestartLoadsTheRestartState) {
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
