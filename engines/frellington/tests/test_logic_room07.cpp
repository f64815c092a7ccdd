/*
 * Plays through a street and the two rooms joined to it (7, 15 and 16), checking return values,
 * state flags, object rooms, actor positions and single background pixels. The fixture gives each
 * state picture a solid colour of its own, so one pixel read tells which picture was drawn. Tests
 * start from reset(), set the flags they need, then act through a verb, a talk, a dialog choice or
 * a fresh room entry. Flags that decide what a room shows have to be set before that room is
 * entered.
 */
#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// The studio street, its reception and costume room; the stage behind the reception is entered
// only as a bare room.
class FrellingtonStudioStreet : public RoomLogicTest {
protected:
	// The pictures of all four rooms are written before the first room is entered. Room 30 has its
	// logic switched off, so going there checks the way in and nothing of what happens on that
	// stage.
	void SetUp() override {
		RoomLogicTest::SetUp();
		RoomPictures street;
		street.solid("bboard", 65).solid("opendoor", 66).solid("tolby0", 67).solid("tolby1", 68);
		street.blank({ "clouds", "bldg", "sky", "trees", "car" });
		writeRoom(7, street);
		writeRoom(15, RoomPictures().blank({ "counter", "table", "couch" }));
		writeRoom(16, RoomPictures().solid("nocape", 69).solid("nohat", 70).blank({ "boxes1", "boxes2", "boxes3", "clothes" }));
		writeRoom(30, RoomPictures().blank({ "camera" }));
		withoutRoomLogic({ 30 });
		enterRoom(7);
	}
	// Clears the flags before entering the room, so it is drawn in its starting state; the text
	// goes last, so that later checks see what the test itself produced. The game state and the
	// room change count are not assigned here: tests that depend on them set them after this call.
	void reset(int room) {
		engine->initRoomObjects();
		logic()._r7_flags = 0;
		logic()._merrifestListFlags1 = logic()._merrifestListFlags2 = 0;
		logic()._r30_flags = 0;
		engine->selectActorBexel();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(180, 120);
		enterRoom(room);
		engine->_currentText.clear();
	}
};

TEST_F(FrellingtonStudioStreet, TheStreetShowsTheBillboardDoorAndProtesters) {
	// Bit 0x08 of the first list swaps object 163 for 164 and shows colour 65; the same bit of the
	// second list takes the protesters away; 0x04 opens the door. The last row sets all three and
	// expects 65, 66 and 0.
	const struct {
		byte list1, list2, flags;
		byte billboard, door, protesters;
		int billboardObject;
		bool protestersThere;
	} cases[] = {
		{ 0x00, 0x00, 0x00, 0, 0, 67, 163, true },
		{ 0x08, 0x00, 0x00, 65, 0, 67, 164, true },
		{ 0x00, 0x00, 0x04, 0, 66, 67, 163, true },
		{ 0x08, 0x08, 0x04, 65, 66, 0, 164, false },
	};
	for (const auto &c : cases) {
		// Starting in another room makes the later enterRoom(7) a real arrival with the flags
		// already in place. They must be set after this call, which zeroes them.
		reset(15);
		logic()._merrifestListFlags1 = c.list1;
		logic()._merrifestListFlags2 = c.list2;
		logic()._r7_flags = c.flags;
		enterRoom(7);
		EXPECT_EQ(background(68, 39), c.billboard) << (int)c.list1 << " " << (int)c.list2 << " " << (int)c.flags;
		EXPECT_EQ(background(155, 73), c.door) << (int)c.flags;
		EXPECT_EQ(background(197, 68), c.protesters) << (int)c.list2;
		EXPECT_EQ(engine->getObjectRoom(c.billboardObject), 7);
		// 163 and 164 stand in for each other: whichever is not expected in the street must be
		// nowhere.
		EXPECT_EQ(engine->getObjectRoom(c.billboardObject == 163 ? 164 : 163), kRoomNowhere);
		EXPECT_EQ(engine->getObjectRoom(166), c.protestersThere ? 7 : kRoomNowhere);
		// The clouds and the protesters move only while the protesters are there.
		EXPECT_EQ(engine->_roomAnimationsActive, c.protestersThere);
	}
}

TEST_F(FrellingtonStudioStreet, TheThreeRoomsVerbs) {
	const VerbCase cases[] = {
		{ Verb::PickUp, 162, -1, 8 },  { Verb::PickUp, 240, -1, 8 },  { Verb::PickUp, 163, -1, 16 },
		{ Verb::PickUp, 164, -1, 16 }, { Verb::PickUp, 167, -1, 16 }, { Verb::PickUp, 166, -1, 55 },
		{ Verb::PickUp, 168, -1, 14 }, { Verb::PickUp, 238, -1, 14 }, { Verb::PickUp, 254, -1, 14 },
		{ Verb::PickUp, 169, -1, 7 },  { Verb::PickUp, 170, -1, 7 },  { Verb::PickUp, 247, -1, 7 },
		{ Verb::PickUp, 237, -1, 17 }, { Verb::PickUp, 243, -1, 17 }, { Verb::PickUp, 248, -1, 17 },
		{ Verb::PickUp, 239, -1, 24 }, { Verb::PickUp, 241, -1, 22 }, { Verb::PickUp, 242, -1, 21 },
		{ Verb::PickUp, 244, -1, 20 }, { Verb::PickUp, 245, -1, 23 }, { Verb::PickUp, 246, -1, 19 },
		{ Verb::PickUp, 165, -1, 0 },  { Verb::Use, 166, -1, 70 },    { Verb::Use, 169, -1, 11 },
		{ Verb::Use, 170, -1, 11 },    { Verb::Use, 240, -1, 11 },    { Verb::Use, 248, -1, 11 },
		{ Verb::Use, 244, -1, 12 },    { Verb::Use, 245, -1, 13 },    { Verb::Use, 251, -1, 3 },
		{ Verb::Use, 253, -1, 3 },     { Verb::Use, 237, -1, 0 },     { Verb::Push, 165, -1, 7 },
		{ Verb::Push, 166, -1, 0 },    { Verb::Open, 165, -1, 0 },    { Verb::Open, 240, -1, 0 },
		{ Verb::Pull, 165, -1, 0 },    { Verb::Close, 162, -1, 0 },   { Verb::Give, 237, 34, 0 },
	};
	// The rows name objects of all three rooms although the setup enters room 7, so these answers
	// must not depend on standing in the object's own room.
	expectVerbs(cases, [&] { reset(7); });
	EXPECT_EQ(engine->_currentRoomNumber, 7);
	// The car leaves for the town map.
	EXPECT_EQ(doVerb(Verb::Use, 165), -1);
	EXPECT_EQ(engine->_gameState, kStateMap);
	// With all flags clear the street's animations run, so finding them off shows that leaving
	// stopped them.
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

TEST_F(FrellingtonStudioStreet, DoorsAndWindowsLeadFromRoomToRoom) {
	// Each passage is tried with both Use and Open, which must act alike. Object 162 leads in and
	// sets 0x04, and 247 leads back and clears it; 168 and 254 join the street and the costume
	// room without touching the flags.
	const struct {
		Verb verb;
		int from, object;
		int to;
		int bexelX, bexelY, fennickX, fennickY;
		byte flagsAfter;
	} cases[] = {
		{ Verb::Use, 7, 162, 15, 16, 110, 0, 110, 0x04 },
		{ Verb::Open, 7, 162, 15, 16, 110, 0, 110, 0x04 },
		{ Verb::Use, 7, 168, 16, 206, 85, 227, 82, 0x00 },
		{ Verb::Open, 7, 168, 16, 206, 85, 227, 82, 0x00 },
		{ Verb::Use, 15, 247, 7, 155, 105, 142, 105, 0x00 },
		{ Verb::Open, 15, 247, 7, 155, 105, 142, 105, 0x00 },
		{ Verb::Use, 16, 254, 7, 89, 103, 100, 103, 0x00 },
		{ Verb::Open, 16, 254, 7, 89, 103, 100, 103, 0x00 },
	};
	for (const auto &c : cases) {
		reset(c.from);
		// Coming back through the reception's front door closes the street's door behind them.
		logic()._r7_flags = c.object == 247 ? 0x04 : 0x00;
		// -1 means the verb was carried out without a message number to show.
		EXPECT_EQ(doVerb(c.verb, c.object), -1) << verbName(c.verb) << " " << c.object;
		EXPECT_EQ(engine->_currentRoomNumber, c.to) << c.object;
		EXPECT_EQ(engine->_bexelX, c.bexelX) << c.object;
		EXPECT_EQ(engine->_bexelY, c.bexelY) << c.object;
		EXPECT_EQ(engine->_fennickX, c.fennickX) << c.object;
		EXPECT_EQ(engine->_fennickY, c.fennickY) << c.object;
		EXPECT_EQ(logic()._r7_flags, c.flagsAfter) << c.object;
		// For object 247 the flag starts as 0x04, so a pixel of 0 proves it was cleared by the
		// time the street was drawn; otherwise the open door's 66 would show.
		if (c.to == 7) {
			EXPECT_EQ(background(155, 73), 0) << c.object;
		}
	}
	// The costume room's own door leads nowhere.
	reset(16);
	EXPECT_EQ(doVerb(Verb::Use, 248), 11);
	EXPECT_EQ(engine->_currentRoomNumber, 16);
}

TEST_F(FrellingtonStudioStreet, TheBackDoorStaysShutWhileTheShowIsOn) {
	// The door is shut while 0x01 is set without 0x08 and at most 20 room changes have been
	// counted: 20 still gives message 11, 21 lets them through. With 0x09 it is open even at a
	// count of 0.
	const struct {
		byte showFlags;
		int changes;
		bool shut;
	} cases[] = {
		{ 0x00, 0, false }, { 0x01, 0, true }, { 0x01, 20, true }, { 0x01, 21, false },
		{ 0x09, 0, false }, { 0x08, 5, false },
	};
	for (const auto &c : cases) {
		reset(15);
		logic()._r30_flags = c.showFlags;
		// Set after reset(), so the room entry in there cannot shift the count off the 20/21
		// boundary under test.
		engine->_roomChangeCount = c.changes;
		const int result = doVerb(Verb::Use, 243);
		EXPECT_EQ(result, c.shut ? 11 : -1) << (int)c.showFlags << " " << c.changes;
		EXPECT_EQ(engine->_currentRoomNumber, c.shut ? 15 : 30) << (int)c.showFlags << " " << c.changes;
		if (!c.shut) {
			EXPECT_EQ(engine->_bexelX, 230);
			EXPECT_EQ(engine->_bexelY, 140);
			EXPECT_EQ(engine->_fennickX, 207);
			EXPECT_EQ(engine->_fennickY, 143);
		}
	}
}

TEST_F(FrellingtonStudioStreet, TheCapeAndTheHatAreTakenOnce) {
	// Each row starts with clear flags, so the result is exactly 0x01 or 0x02. The pixel goes from
	// 0 to the colour of the picture with the item missing.
	const struct {
		int object, inventory;
		byte flag;
		int message;
		int x, y;
		byte picture;
	} cases[] = { { 251, 48, 0x01, 3, 179, 58, 69 }, { 253, 43, 0x02, 4, 201, 59, 70 } };
	for (const auto &c : cases) {
		reset(16);
		EXPECT_EQ(background(c.x, c.y), 0) << c.object;
		EXPECT_EQ(doVerb(Verb::PickUp, c.object), c.message) << c.object;
		EXPECT_EQ(logic()._r7_flags, c.flag) << c.object;
		EXPECT_EQ(engine->getObjectRoom(c.object), kRoomNowhere) << c.object;
		EXPECT_EQ(engine->getBexelInventoryItemQuantity(c.inventory), 1) << c.object;
		EXPECT_EQ(background(c.x, c.y), c.picture) << c.object;
		// The first pixel check covers the change made on the spot; entering again checks that the
		// flag alone brings the same picture back.
		enterRoom(16);
		EXPECT_EQ(background(c.x, c.y), c.picture) << c.object;
	}
}

TEST_F(FrellingtonStudioStreet, TalkingToTheProtestersAndTheReceptionist) {
	reset(7);
	EXPECT_EQ(talkTo(166), -1);
	EXPECT_EQ(engine->_currentText, "c04r line 259");
	reset(15);
	// The second line depends on whether the POTATO chip is still nowhere.
	EXPECT_EQ(talkTo(237), 54);
	EXPECT_EQ(choices(), "54 55");
	// Room 20 matters just for not being nowhere: that turns the second choice from 55 into 56.
	engine->moveObjectToRoom(34, 20);
	EXPECT_EQ(talkTo(237), 54);
	EXPECT_EQ(choices(), "54 56");
	// The bit that clears the protesters from the street also replaces the receptionist's choices
	// with a single spoken line.
	logic()._merrifestListFlags2 = 0x08;
	EXPECT_EQ(talkTo(237), -1);
	EXPECT_EQ(engine->_currentText, "c04r2 line 43");
	EXPECT_EQ(talkTo(238), -1);
	// The costume room has nobody to talk to.
	reset(16);
	engine->_currentText.clear();
	// Talking to the protesters returned -1 too, so the return value alone cannot tell an answer
	// from silence.
	EXPECT_EQ(talkTo(237), -1);
	EXPECT_EQ(engine->_currentText, "");
}

TEST_F(FrellingtonStudioStreet, TheReceptionistsLinesEachEndTheDialog) {
	const struct {
		int line, reply;
	} cases[] = { { 54, 84 }, { 55, 85 }, { 56, 86 }, { 57, -1 } };
	for (const auto &c : cases) {
		reset(15);
		// The dialog state is set by hand because no talk was started; the return to the room
		// state then comes from the choice itself.
		engine->_gameState = kStateDialog;
		const Answer a = choose(c.line);
		EXPECT_FALSE(a.again) << c.line;
		EXPECT_EQ(a.replies[0], c.reply) << c.line;
		EXPECT_EQ(a.replies[1], -1) << c.line;
		EXPECT_EQ(a.x, c.reply == -1 ? -1 : 20) << c.line;
		EXPECT_EQ(a.y, c.reply == -1 ? -1 : 10) << c.line;
		EXPECT_EQ(engine->_gameState, kStateRoom) << c.line;
	}
	// The street and the costume room answer no dialog line.
	for (int room : { 7, 16 }) {
		reset(room);
		engine->_gameState = kStateDialog;
		const Answer a = choose(54);
		EXPECT_FALSE(a.again);
		EXPECT_EQ(a.replies[0], -1) << room;
		EXPECT_EQ(engine->_gameState, kStateDialog) << room;
	}
}

} // End of anonymous namespace
