/*
 * Drives the town map through a real engine on a headless test host, with small made-up archives
 * in place of the game's pictures. Each test starts in room 5 with the map state already set, then
 * opens the map by a main loop pass or a direct call. Items are chosen by a hover call followed by
 * a click call, and the results are read from the engine's fields, screen pixels and the palette.
 * Rooms 100 and up stand for the map's own screens.
 */
#include <gtest/gtest.h>

#include <utility>

#include "backends/graphics-init.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {


class FrellingtonTownMap : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		ASSERT_TRUE(writeStartupFiles(*host));
		ASSERT_TRUE(writeMapArchive(*host));
		ASSERT_TRUE(writeRoom(*host, 5, blankPictures({ "dresser" }), writeMask(true)));
		// The mansion hall with the pictures of its owner's scene.
		Common::Array<GxlMember> hall = blankPictures({ "opendoor" });
		// The number is appended to the prefix, so these are fount0 to fount8, mwalk00 to mwalk022
		// and mwalk10 to mwalk19.
		for (const auto &frames : { std::make_pair("fount", 9), std::make_pair("mwalk0", 23), std::make_pair("mwalk1", 10) })
			for (int i = 0; i < frames.second; i++)
				hall.push_back(pcxMember(Common::String::format("%s%d", frames.first, i), solidPcx(4, 4, 0)));
		ASSERT_TRUE(writeRoom(*host, 8, hall, writeMask(true)));
		ASSERT_TRUE(writeMessages(*host, "c04r", 360));
		ASSERT_TRUE(writeRoom(*host, 10, Common::Array<GxlMember>(), writeMask(true)));
		engine.reset(newEngineWithSurfaces());
		engine->_musicEnabled = false;
		engine->startGame();
		// These positions must survive the room change below: the tests look for 150 and 170 again
		// when the map keeps or restores them.
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(170, 118);
		engine->_logic->_r5_flags = 0x01; // Liora has come in already on this visit
		engine->changeRoom(5);
		engine->_roomEventNum = 0; // the basement's pending menu
		engine->_gameState = kStateMap;
	}
	// Returns the colour number, not the colour; it is copied out before the unlock, after which
	// the pointer must not be used.
	byte screenAt(int x, int y) {
		Graphics::Surface *vga = g_system->lockScreen();
		const byte v = *(byte *)vga->getBasePtr(x, y);
		g_system->unlockScreen();
		return v;
	}
	Common::ScopedPtr<Testing::TestHost> host;
	// Declared after the host so that it is destroyed first, while the host still exists.
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonTownMap, OpenedFromRoomFiveItMarksItsDistrict) {
	engine->mainLoopPass(); // state 1 in a room: the main loop opens the map
	EXPECT_EQ(engine->_currentRoomNumber, 100);
	EXPECT_EQ(engine->_gameMapRoomNumber, 5);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_gameMapBexelX, 150);
	EXPECT_TRUE(engine->_isMapPaletteAnimated);
	EXPECT_EQ(engine->_musicIndex, 2);
	// The marker's colour is 109: columns 84 and 86 have it, while 83 and 87 still show the
	// background's 1.
	EXPECT_EQ(screenAt(84, 28), 109);
	EXPECT_EQ(screenAt(86, 30), 109);
	EXPECT_EQ(screenAt(87, 30), 1);
	EXPECT_EQ(screenAt(83, 28), 1);

	// Hovering district 0 highlights its label; clicking zooms in and marks room 5 there.
	engine->_mouseX = 70;
	engine->_mouseY = 30;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, 0);
	EXPECT_EQ(engine->_currentMapItemNum, 0);
	EXPECT_EQ(screenAt(84, 49), 50);
	// Item -1 means no hover. The label pixel reads 50 while highlighted and 51 otherwise, and the
	// click takes no item, so 0 is hovered again before it.
	engine->gameMapHandleMouseMove(-1);
	EXPECT_EQ(screenAt(84, 49), 51);
	engine->gameMapHandleMouseMove(0);
	engine->gameMapHandleMouseClick();
	EXPECT_EQ(engine->_currentRoomNumber, 101);
	EXPECT_EQ(screenAt(53, 6), 71); // the last zoom frame
	EXPECT_EQ(screenAt(85, 72), 109);
	EXPECT_EQ(screenAt(125, 188), 2);

	// Back to the main map; another district marks nothing.
	engine->gameMapHandleMouseMove(22);
	engine->gameMapHandleMouseClick();
	EXPECT_EQ(engine->_currentRoomNumber, 100);
	EXPECT_EQ(screenAt(85, 72), 1);
	EXPECT_EQ(screenAt(84, 28), 109);
	engine->gameMapHandleMouseMove(1);
	engine->gameMapHandleMouseClick();
	EXPECT_EQ(engine->_currentRoomNumber, 102);
	EXPECT_EQ(screenAt(85, 72), 1);
	EXPECT_EQ(screenAt(69, 47), 1); // nor room 1's place on this map
}

TEST_F(FrellingtonTownMap, ADestinationEntersItsRoomAtTheTablesPositions) {
	engine->gameMapOpen();
	engine->gameMapHandleMouseMove(9); // "lio": room 5
	engine->gameMapHandleMouseClick();
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_EQ(engine->_currentRoomNumber, 5);
	// The actors stand at the destination's own coordinates, not at the 150 and 170 they had when
	// the map opened.
	EXPECT_EQ(engine->_bexelX, 291);
	EXPECT_EQ(engine->_bexelY, 105);
	EXPECT_EQ(engine->_fennickX, 312);
	EXPECT_EQ(engine->_fennickY, 102);
	EXPECT_FALSE(engine->_isMapPaletteAnimated);
	EXPECT_EQ(engine->_musicIndex, 0);

	// "jun": room 10 without actors.
	engine->_gameState = kStateMap;
	engine->gameMapOpen();
	engine->gameMapHandleMouseMove(17);
	engine->gameMapHandleMouseClick();
	EXPECT_EQ(engine->_currentRoomNumber, 10);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_fennickX, -1);
}

TEST_F(FrellingtonTownMap, TheReturnButtonGoesBackToTheSameRoom) {
	engine->gameMapOpen();
	engine->gameMapHandleMouseMove(6);
	EXPECT_EQ(engine->_currentMapItemNum, 6);
	byte p[768];
	g_system->getPaletteManager()->grabPalette(p, 0, 256);
	// Three bytes per entry: entry 36 has its red at byte 108 and its green at 109. This button is
	// highlighted through the palette, not by redrawn pixels.
	EXPECT_EQ(p[36 * 3], 252);
	engine->gameMapHandleMouseMove(-1);
	g_system->getPaletteManager()->grabPalette(p, 0, 256);
	EXPECT_EQ(p[36 * 3], 16);
	EXPECT_EQ(p[36 * 3 + 1], 84);
	engine->gameMapHandleMouseMove(6);
	engine->gameMapHandleMouseClick();
	EXPECT_EQ(engine->_currentRoomNumber, 5);
	EXPECT_EQ(engine->_bexelX, 150);
	EXPECT_EQ(engine->_bexelY, 120);
	EXPECT_EQ(engine->_fennickX, 170);
}

TEST_F(FrellingtonTownMap, TheWayToTheEndLeadsStraightToRoomEight) {
	// With this bit set, the same single pass that otherwise stops at map 100 goes on into room 8.
	engine->_logic->_r38_flags = 0x08;
	engine->mainLoopPass();
	EXPECT_EQ(engine->_currentRoomNumber, 8);
	EXPECT_EQ(engine->_bexelX, 243);
	EXPECT_EQ(engine->_fennickY, 95);
	EXPECT_EQ(engine->_gameState, kStateRoom);
	// The owner's final speech ends the game, and the map is not opened again.
	EXPECT_EQ(engine->_roomEventNum, 1);
	engine->mainLoopPass();
	EXPECT_EQ(engine->_currentRoomNumber, 8);
	EXPECT_EQ(engine->_currentText, "c04r line 357");
	EXPECT_TRUE(engine->gameEnded());
}

} // End of anonymous namespace
