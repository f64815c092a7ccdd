/*
 * Drives the engine's mouse, verb, inventory and dialog handling by setting its fields as the
 * input code would and calling the handlers directly. A test sets the mouse position, verb or
 * object numbers, calls a handler, then reads back the state, the current text or the width of the
 * drawn verb line. The fixture starts a new game for each test, with Bexel as the actor, so no
 * test depends on another.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/font.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/screen.h"
#include "frellington/sound.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// The engine set up as run leaves it in room 0, without running the main loop.
class FrellingtonVerbs : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		ASSERT_TRUE(writeStartupFiles(*host));
		for (const char *file : { "c00", "c01", "c02w", "c02g", "c03", "c04", "c05", "c06", "c08", "c09", "c10", "c11" })
			ASSERT_TRUE(writeMessages(*host, file, 80));
		engine.reset(newEngineWithSurfaces());
		engine->_sound.reset(new SoundManager(engine.get(), host->mixer()));
		for (const char *sound : { "sv02.snd", "sv18.snd", "sv28.snd", "sv31.snd", "sv32.snd", "sv47.snd" })
			ASSERT_TRUE(host->writeGameFile(sound, Bytes(90, 0x80).data(), 90));
		engine->startGame();
	}
	// Declared before engine and so destroyed after it, as the engine's SoundManager was given
	// this host's mixer.
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonVerbs, HoveringAnObjectNamesVerbAndObject) {
	RoomObject *stairs = engine->getRoomObject(78);
	ASSERT_EQ(stairs->_roomNumber, 0);
	engine->_verbNumber = 2;
	engine->_mouseX = 100;
	engine->_mouseY = 50;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, 78);
	EXPECT_EQ(verbLineWidth(), fixtureTextWidth("look at stairs"));
	// The same object again: the line is not drawn again.
	engine->_screen->fillRect(0, 153, 316, 162, 0);
	// The line has just been wiped, so a width of 0 shows that an unchanged hover object draws
	// nothing. Moving off the object changes it to -1 and draws the bare verb.
	engine->updateMouseMove();
	EXPECT_EQ(verbLineWidth(), 0);
	engine->_mouseY = 120;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, -1);
	EXPECT_EQ(verbLineWidth(), fixtureTextWidth("look at"));
}

TEST_F(FrellingtonVerbs, TheInventoryShowsBexelsDollarsAndGiveHandsThemAllToFennick) {
	EXPECT_EQ(engine->_inventoryItemsCount, 0);
	engine->_mouseClickY = 190;
	engine->selectVerbNumber(270); // the inventory icon
	ASSERT_EQ(engine->_inventoryItemsCount, 1);
	EXPECT_EQ(engine->_inventoryItems[0], 28);
	EXPECT_EQ(*(byte *)engine->_inventorySurface->getBasePtr(5, 5), 101);
	engine->_verbNumber = 2;
	engine->_mouseX = 10;
	engine->_mouseY = 10;
	engine->updateMouseMove();
	EXPECT_EQ(engine->_hoverObjectNumber, 28);
	EXPECT_EQ(verbLineWidth(), fixtureTextWidth("look at 5 dollars"));

	// Give: the dollars first, then Fennick.
	engine->_mouseClickY = 170;
	// Verbs are 24 pixels wide in the bar: x 195 / 24 gives verb 8.
	engine->selectVerbNumber(8 * 24 + 3);
	EXPECT_EQ(engine->_verbNumber, 8);
	EXPECT_EQ(engine->_inventoryItemsCount, 1); // open already: left open
	// Giving takes two calls of handleVerb(): the first remembers the object in
	// _firstObjectNumber, the second names the receiver, moves the whole quantity and resets the
	// number to -1.
	engine->_objectNumber = 28;
	engine->handleVerb(1);
	EXPECT_EQ(engine->_firstObjectNumber, 28);
	EXPECT_EQ(engine->_firstObjectName, "5 dollar");
	engine->_objectNumber = kObjectFennick;
	engine->handleVerb(1);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(28), 0);
	EXPECT_EQ(engine->getFennickInventoryItemQuantity(28), 5);
	EXPECT_EQ(engine->_firstObjectNumber, -1);
	EXPECT_EQ(engine->_currentText, "c08 line 1");
	// Bexel holds nothing now: the rebuilt panel is empty.
	EXPECT_EQ(engine->_inventoryItemsCount, 0);

	// The drumstick cannot be handed over.
	engine->changeActor();
	EXPECT_TRUE(engine->isActorFennick());
	engine->_objectNumber = 38;
	engine->handleVerb(1);
	engine->_objectNumber = kObjectBexel;
	engine->handleVerb(1);
	EXPECT_EQ(engine->getFennickInventoryItemQuantity(38), 1);
	EXPECT_EQ(engine->_currentText, "c08 line 2");
}

TEST_F(FrellingtonVerbs, PickingGiveOpensThePanelOtherVerbsLeaveIt) {
	engine->_mouseClickY = 170;
	engine->selectVerbNumber(2 * 24 + 3);
	// The count serves as the sign of an open panel: it stays 0 until the panel is filled, then is
	// 1 for Bexel's dollars.
	EXPECT_EQ(engine->_inventoryItemsCount, 0);
	engine->selectVerbNumber(10 * 24 + 3);
	EXPECT_EQ(engine->_inventoryItemsCount, 0);
	engine->selectVerbNumber(8 * 24 + 3);
	EXPECT_EQ(engine->_inventoryItemsCount, 1);
	engine->selectVerbNumber(9 * 24 + 3);
	EXPECT_EQ(engine->_inventoryItemsCount, 1);
	EXPECT_EQ(engine->_verbNumber, 9);
	engine->selectVerbNumber2(5 * 24 + 10);
	EXPECT_EQ(engine->_verbNumber2, 5);
}

TEST_F(FrellingtonVerbs, VerbResultsShowTheirMessages) {
	struct Case {
		int verb;
		int object;
		int first;
		const char *text;
	};
	// With first at -1 the verb acts on the object alone; otherwise "use" combines the two. For
	// looking at object 80 the line is 80 - 27 = 53.
	const Case cases[] = {
		{ 1, 79, -1, "c01 line 0" },   // an object without a handler answers 0
		{ 1, kObjectFennick, -1, "c01 line 29" },
		{ 1, kObjectBexel, -1, "c01 line 30" },
		{ 2, 80, -1, "c02w line 53" }, // look at: line object - 27
		{ 2, kObjectFennick, -1, "c02w line 0" },
		{ 3, 80, 45, "c03 line 44" },  // first 45 on anything but 196
		{ 3, 80, 70, "c03 line 45" },
		{ 3, 80, 62, "c03 line 48" },
		{ 3, kObjectFennick, -1, "c03 line 31" },
		{ 5, 80, -1, "c05 line 0" },
		{ 6, 80, -1, "c06 line 0" },
		{ 9, 80, -1, "c09 line 0" },
		{ 10, 80, -1, "c10 line 0" },
	};
	for (const Case &c : cases) {
		engine->_currentText.clear();
		engine->_verbNumber = c.verb;
		engine->_objectNumber = c.object;
		engine->_firstObjectNumber = c.first;
		engine->handleVerb(1);
		EXPECT_EQ(engine->_currentText, c.text) << c.verb << " on " << c.object;
		EXPECT_EQ(engine->_firstObjectNumber, -1) << c.verb << " on " << c.object;
	}
	// "use" on a first-object candidate only remembers it.
	engine->_currentText.clear();
	engine->_verbNumber = 3;
	engine->_objectNumber = 45;
	engine->_firstObjectNumber = -1;
	engine->setBexelInventoryItemQuantity(45, 1);
	engine->handleVerb(1);
	EXPECT_EQ(engine->_firstObjectNumber, 45);
	EXPECT_EQ(engine->_firstObjectName, "plungers");
	EXPECT_TRUE(engine->_currentText.empty());
	// The sounds of the results play: pick up 0, push 0, pull 0, open 0, close 0.
	EXPECT_EQ(host->playedSounds().size(), 5u);
}

TEST_F(FrellingtonVerbs, DialogLinesAreChosenByTheMouse) {
	engine->setDialogChoices(3, 4, 5, -1, -1);
	engine->startDialog();
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_selectedDialogChoice, -9);
	engine->handleDialogMouseClick(); // nothing highlighted yet
	EXPECT_EQ(engine->_gameState, kStateDialog);
	// Hovering stores a negative mark, -14 for this line, and a click replaces it with the choice
	// set for that line. Here that is -1, so the dialog stays open; at y 161 it is the second
	// choice, 4.
	engine->_mouseY = 180; // the fourth line: empty
	engine->updateMouseMove();
	EXPECT_EQ(engine->_selectedDialogChoice, -14);
	engine->handleDialogMouseClick();
	EXPECT_EQ(engine->_selectedDialogChoice, -1);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	engine->_mouseY = 161;
	engine->updateMouseMove();
	engine->handleDialogMouseClick();
	EXPECT_EQ(engine->_selectedDialogChoice, 4);
}

TEST_F(FrellingtonVerbs, TheMenuAreaKeepsTheMouse) {
	engine->setMouseBounds(113, 205, 20, 135);
	// The arguments are left, right, top, bottom with the last pixel included, while Rect excludes
	// its right and bottom edges: 205 becomes 206 and 135 becomes 136.
	EXPECT_EQ(engine->_mouseBounds, Common::Rect(113, 20, 206, 136));
	// Changing the actor in room 31 does nothing.
	engine->_currentRoomNumber = 31;
	engine->changeActor();
	EXPECT_TRUE(engine->isActorBexel());
}

} // End of anonymous namespace
