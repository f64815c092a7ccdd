/*
 * Drives the logic of rooms 8, 21 and 22 through a test engine and checks the flags, background
 * pixels, dialog menus and game states that come out. SetUp gives the state pictures colours of
 * their own, so one background pixel tells which picture was drawn. The tests put flags in place
 * with reset, run a verb, a dialog choice or a room event, and then read the results. They share
 * _r8_flags, where 0x01 is the closed front door, 0x08 marks the owner as already called in this
 * visit, and 0x10, 0x40 and 0x80 record how earlier meetings went.
 */
#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

const int kDollar = 28;
// Carrying this item adds one more choice to the owner's menus, 477 at the first meeting and 481
// at the later one.
const int kSinusPotion = 69;

// The mansion's hall, corridor and study.
class FrellingtonMansion : public RoomLogicTest {
protected:
	void SetUp() override {
		RoomLogicTest::SetUp();
		RoomPictures hall;
		// 71 is the colour looked for at (259, 51) when the door stands open; a closed door leaves
		// 0 there.
		hall.solid("opendoor", 71).frames("fount", 9).frames("mwalk0", 23).frames("mwalk1", 10).frames("spit", 6);
		hall.frames("drink", 25).frames("maygo", 16);
		writeRoom(8, hall);
		writeRoom(21, RoomPictures());
		writeRoom(22, RoomPictures().solid("cab1open", 72).solid("cab2open", 73).solid("nomap", 74).blank({ "chairs" }));
		enterRoom(8);
	}
	// Flags go in before enterRoom, so the room is entered and drawn with them. Flags of other
	// rooms are zeroed here, so a test that needs them must set them after this call.
	void reset(int room, byte flags) {
		engine->initRoomObjects();
		engine->setBexelInventoryItemQuantity(kSinusPotion, 0);
		engine->setFennickInventoryItemQuantity(kSinusPotion, 0);
		logic()._r8_flags = flags;
		logic()._r38_flags = logic()._r29_flags = 0;
		logic()._merrifestListFlags2 = 0;
		engine->selectActorBexel();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(180, 120);
		enterRoom(room);
		// Entering the hall may have queued the owner's event 1. Clearing it here lets a test see
		// just the events that its own action queues.
		engine->_roomEventNum = 0;
		// A first entry of -1 ends the list at once, so choices() reads as an empty string until
		// something sets a menu.
		engine->_dialogChoices[0] = -1;
		engine->_currentText.clear();
	}
};

// Bit 0x08 suppresses the event, and so does 0x80 unless _r38_flags has 0x08. So 0x80 with the
// trap bit gives event 1, while 0x88 with the same trap bit gives 0.
TEST_F(FrellingtonMansion, TheHallCallsItsOwnerInOncePerVisit) {
	const struct {
		byte flags, trap;
		byte door;
		int event;
	} cases[] = {
		{ 0x00, 0x00, 71, 1 }, { 0x01, 0x00, 0, 1 },  { 0x08, 0x00, 71, 0 }, { 0x80, 0x00, 71, 0 },
		{ 0x80, 0x08, 71, 1 }, { 0x88, 0x08, 71, 0 }, { 0x10, 0x00, 71, 1 },
	};
	for (const auto &c : cases) {
		// Starting from the corridor makes enterRoom(8) below a fresh entry whose event is still
		// there to read.
		reset(21, c.flags);
		// Has to follow reset, which zeroes this field, and precede the entry that reads it.
		logic()._r38_flags = c.trap;
		enterRoom(8);
		EXPECT_EQ(background(259, 51), c.door) << (int)c.flags << " " << (int)c.trap;
		EXPECT_EQ(engine->_roomEventNum, c.event) << (int)c.flags << " " << (int)c.trap;
		EXPECT_TRUE(engine->_roomAnimationsActive);
	}
	// The corridor and the study never call him.
	for (int room : { 21, 22 }) {
		// reset ends with the event number at 0, so a nonzero value after the next entry could
		// come only from that entry.
		reset(8, 0);
		enterRoom(room);
		EXPECT_EQ(engine->_roomEventNum, 0) << room;
	}
}

// Cabinet bits are 0x02 and 0x04 of _r8_flags, but the map depends on 0x02 of _r29_flags. Flags
// 0x06 with 0x02 therefore show all three pictures: 72, 73 and 74.
TEST_F(FrellingtonMansion, TheStudyShowsItsCabinetsAndTheMap) {
	const struct {
		byte flags, sewer;
		byte cabinet1, cabinet2, map;
	} cases[] = { { 0x00, 0x00, 0, 0, 0 }, { 0x02, 0x00, 72, 0, 0 }, { 0x04, 0x00, 0, 73, 0 }, { 0x06, 0x02, 72, 73, 74 } };
	for (const auto &c : cases) {
		reset(22, c.flags);
		logic()._r29_flags = c.sewer;
		// The study was drawn inside reset, before _r29_flags changed, so it must be drawn again.
		engine->loadRoomBackground();
		EXPECT_EQ(background(258, 69), c.cabinet1) << (int)c.flags;
		EXPECT_EQ(background(206, 52), c.cabinet2) << (int)c.flags;
		EXPECT_EQ(background(209, 87), c.map) << (int)c.sewer;
	}
}

TEST_F(FrellingtonMansion, TheThreeRoomsVerbs) {
	const VerbCase cases[] = {
		{ Verb::Use, 172, -1, -1 },   { Verb::Use, 284, -1, -1 },   { Verb::Use, 285, -1, -1 },   { Verb::Use, 291, -1, -1 },
		{ Verb::Use, 176, -1, 14 },   { Verb::Use, 177, -1, 15 },   { Verb::Use, 178, -1, 16 },   { Verb::Use, 180, -1, 17 },
		{ Verb::Use, 286, -1, 9 },    { Verb::Use, 287, -1, 9 },    { Verb::Use, 288, -1, 18 },   { Verb::Use, 289, -1, 18 },
		{ Verb::Use, 295, -1, 19 },   { Verb::Use, 296, -1, 1 },    { Verb::Use, 298, -1, 20 },   { Verb::Use, 300, -1, 20 },
		{ Verb::Use, 297, -1, 0 },    { Verb::PickUp, 171, -1, 8 }, { Verb::PickUp, 172, -1, 8 }, { Verb::PickUp, 297, -1, 8 },
		{ Verb::PickUp, 173, -1, 25 }, { Verb::PickUp, 176, -1, 14 }, { Verb::PickUp, 284, -1, 14 },
		{ Verb::PickUp, 177, -1, 7 }, { Verb::PickUp, 178, -1, 7 }, { Verb::PickUp, 285, -1, 7 }, { Verb::PickUp, 291, -1, 7 },
		{ Verb::PickUp, 286, -1, 12 }, { Verb::PickUp, 290, -1, 12 }, { Verb::PickUp, 298, -1, 16 },
		{ Verb::PickUp, 299, -1, 16 }, { Verb::PickUp, 300, -1, 26 }, { Verb::PickUp, 180, -1, 0 },
		{ Verb::Open, 176, -1, 0 },   { Verb::Close, 176, -1, 0 },  { Verb::Push, 178, -1, 0 },   { Verb::Give, 171, 28, 0 },
	};
	// Every case starts from the corridor with no flags set, whichever of the three rooms its
	// object belongs to.
	expectVerbs(cases, [&] { reset(21, 0); });
	// The map of the study goes to the active actor.
	reset(22, 0);
	// Colour 74 belongs to the picture "nomap", which appears once the map is taken. Bexel
	// receives item 37 because reset made him the active actor.
	EXPECT_EQ(doVerb(Verb::PickUp, 292), -1);
	EXPECT_EQ(logic()._r29_flags, 0x02);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(37), 1);
	EXPECT_EQ(background(209, 87), 74);
}

// A verb that changes something returns -1, and one that finds the work already done returns 1 and
// leaves the flags alone. Each object touches its own bit: opening 294 with 0x02 set gives 0x06,
// and closing 293 from there gives 0x04.
TEST_F(FrellingtonMansion, DoorsAndCabinetsOpenAndCloseOnce) {
	const struct {
		int room;
		Verb verb;
		int object;
		byte before;
		int result;
		byte after;
	} cases[] = {
		{ 8, Verb::Open, 171, 0x09, -1, 0x08 },  { 8, Verb::Open, 171, 0x08, 1, 0x08 },
		{ 8, Verb::Close, 171, 0x08, -1, 0x09 }, { 8, Verb::Close, 171, 0x09, 1, 0x09 },
		{ 22, Verb::Open, 293, 0x00, -1, 0x02 }, { 22, Verb::Open, 293, 0x02, 1, 0x02 },
		{ 22, Verb::Open, 294, 0x02, -1, 0x06 }, { 22, Verb::Open, 294, 0x04, 1, 0x04 },
		{ 22, Verb::Close, 293, 0x06, -1, 0x04 }, { 22, Verb::Close, 293, 0x04, 1, 0x04 },
		{ 22, Verb::Close, 294, 0x06, -1, 0x02 }, { 22, Verb::Close, 294, 0x02, 1, 0x02 },
	};
	for (const auto &c : cases) {
		reset(c.room, c.before);
		EXPECT_EQ(doVerb(c.verb, c.object), c.result) << verbName(c.verb) << " " << c.object << " " << (int)c.before;
		EXPECT_EQ(logic()._r8_flags, c.after) << verbName(c.verb) << " " << c.object << " " << (int)c.before;
	}
	// The corridor has no doors.
	reset(21, 0);
	EXPECT_EQ(doVerb(Verb::Open, 293), 0);
	// Using the closed front door opens it and leaves for the town map.
	reset(8, 0x09);
	// Leaving clears 0x08 along with the door bit, 0x09 to 0x00, so the next visit calls the owner
	// again. Opening the door without leaving keeps 0x08.
	EXPECT_EQ(doVerb(Verb::Use, 171), -1);
	EXPECT_EQ(logic()._r8_flags, 0x00);
	EXPECT_EQ(engine->_gameState, kStateMap);
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

// Bit 0x08 of _merrifestListFlags2 selects the second conversation, and 0x40 remembers that it has
// begun: flags 0x00 become 0x48 with menu 473 onwards, while 0x40 brings the menu from 478. With
// 0xC0 and the trap bit, the result is 0xE8 and the ending, which is checked after the loop and so
// needs that row last.
TEST_F(FrellingtonMansion, TheOwnersGreetingFollowsTheStory) {
	const struct {
		byte held, flags, trap;
		bool potion;
		byte flagsAfter;
		const char *text;
		const char *choicesAfter;
		int gameState;
	} cases[] = {
		{ 0x00, 0x00, 0x00, false, 0x08, "c04r line 11", "9 10 11", kStateDialog },
		{ 0x00, 0x10, 0x00, false, 0x10, "c04 line 17", "", kStateMap },
		{ 0x08, 0x00, 0x00, false, 0x48, "c04r2 line 5", "473 474 475 476", kStateDialog },
		{ 0x08, 0x00, 0x00, true, 0x48, "c04r2 line 5", "473 474 475 476 477", kStateDialog },
		{ 0x08, 0x40, 0x00, false, 0x48, "c04r2 line 17", "478 479 480", kStateDialog },
		{ 0x08, 0x40, 0x00, true, 0x48, "c04r2 line 17", "478 479 480 481", kStateDialog },
		{ 0x08, 0xC0, 0x08, false, 0xE8, "c04r line 357", "", kStateRoom },
	};
	for (const auto &c : cases) {
		reset(8, c.flags);
		logic()._merrifestListFlags2 = c.held;
		logic()._r38_flags = c.trap;
		if (c.potion)
			carry(kSinusPotion);
		// reset cleared the event that entering the hall had queued, so the greeting is requested
		// by hand.
		engine->_roomEventNum = 1;
		runRoomEvent();
		EXPECT_EQ(logic()._r8_flags, c.flagsAfter) << (int)c.held << " " << (int)c.flags << " " << c.potion;
		EXPECT_EQ(engine->_currentText, c.text) << (int)c.held << " " << (int)c.flags << " " << c.potion;
		EXPECT_EQ(choices(), c.choicesAfter) << (int)c.held << " " << (int)c.flags << " " << c.potion;
		EXPECT_EQ(engine->_gameState, c.gameState) << (int)c.held << " " << (int)c.flags << " " << c.potion;
	}
	// The final speech stops the main loop for the ending.
	EXPECT_TRUE(engine->gameEnded());
}

// Choices fall into groups: some leave for the map and clear 0x08, some queue event 2, 3 or 4 for
// a later scene, and some just answer. Choice 484 alone swaps the menu, and 12, which is no choice
// of his, changes nothing.
TEST_F(FrellingtonMansion, TheOwnersDialog) {
	const struct {
		int line;
		bool again;
		int reply1, reply2, reply3;
		byte flagsAfter;
		int event;
		int gameState;
		const char *choicesAfter;
	} cases[] = {
		{ 9, false, 12, 13, 14, 0x18, 2, kStateDialog, "1" },
		{ 10, false, 15, -1, -1, 0x18, 2, kStateDialog, "1" },
		{ 11, false, -1, -1, -1, 0x00, 0, kStateMap, "1" },
		{ 478, false, -1, -1, -1, 0x00, 0, kStateMap, "1" },
		{ 473, false, 552, 553, -1, 0x00, 0, kStateMap, "1" },
		{ 476, false, 552, 553, -1, 0x00, 0, kStateMap, "1" },
		{ 477, false, 557, -1, -1, 0x08, 3, kStateDialog, "1" },
		{ 481, false, 557, -1, -1, 0x08, 3, kStateDialog, "1" },
		{ 479, true, 555, -1, -1, 0x08, 0, kStateDialog, "1" },
		{ 480, true, 556, -1, -1, 0x08, 0, kStateDialog, "1" },
		{ 482, true, 560, -1, -1, 0x08, 0, kStateDialog, "1" },
		{ 483, true, 561, -1, -1, 0x08, 0, kStateDialog, "1" },
		{ 484, true, 562, -1, -1, 0x08, 0, kStateDialog, "485 486 487" },
		{ 498, true, 571, -1, -1, 0x08, 4, kStateRoom, "1" },
		{ 499, true, 572, 573, 574, 0x08, 4, kStateRoom, "1" },
		{ 500, true, 575, -1, -1, 0x08, 4, kStateRoom, "1" },
		{ 12, false, -1, -1, -1, 0x08, 0, kStateDialog, "1" },
	};
	for (const auto &c : cases) {
		reset(8, 0x08);
		engine->_gameState = kStateDialog;
		// A one-entry menu serves as a marker: a result of "1" proves that the choice left the
		// menu untouched.
		engine->setDialogChoices(1, -1, -1, -1, -1);
		const Answer a = choose(c.line);
		EXPECT_EQ(a.again, c.again) << c.line;
		EXPECT_EQ(a.replies[0], c.reply1) << c.line;
		EXPECT_EQ(a.replies[1], c.reply2) << c.line;
		EXPECT_EQ(a.replies[2], c.reply3) << c.line;
		// Replies are placed at (200, 30). Without a first reply both coordinates stay at -1.
		EXPECT_EQ(a.x, c.reply1 == -1 ? -1 : 200) << c.line;
		EXPECT_EQ(a.y, c.reply1 == -1 ? -1 : 30) << c.line;
		EXPECT_EQ(logic()._r8_flags, c.flagsAfter) << c.line;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
		EXPECT_EQ(choices(), c.choicesAfter) << c.line;
	}
}

TEST_F(FrellingtonMansion, FifteenDollarsGoToTheActiveActor) {
	for (int line : { 485, 486, 487 }) {
		reset(8, 0x48);
		engine->selectActorFennick();
		engine->setFennickInventoryItemQuantity(kDollar, 0);
		// reset doesn't touch dollars, so Bexel's amount is noted here and compared afterwards.
		// Fennick's is set to 0 above, which makes the 15 exact.
		const int bexelDollars = engine->getBexelInventoryItemQuantity(kDollar);
		engine->_gameState = kStateDialog;
		const Answer a = choose(line);
		EXPECT_TRUE(a.again) << line;
		EXPECT_EQ(a.replies[0], -1) << line;
		EXPECT_EQ(engine->getFennickInventoryItemQuantity(kDollar), 15) << line;
		EXPECT_EQ(engine->getBexelInventoryItemQuantity(kDollar), bexelDollars) << line;
		EXPECT_EQ(engine->getObjectRoom(kDollar), kRoomInventory) << line;
		EXPECT_EQ(choices(), "498 499 500") << line;
		EXPECT_EQ(engine->_currentText, "c04r2 line 33") << line;
	}
}

TEST_F(FrellingtonMansion, TheOwnersLaterScenes) {
	// Event 2: turned away to the town map.
	reset(8, 0x18);
	engine->_roomEventNum = 2;
	runRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04 line 16");
	EXPECT_EQ(engine->_gameState, kStateMap);
	EXPECT_EQ(logic()._r8_flags, 0x10);
	// Event 3: he drinks the potion.
	reset(8, 0x48);
	carry(kSinusPotion);
	engine->_roomEventNum = 3;
	runRoomEvent();
	EXPECT_EQ(engine->getObjectRoom(kSinusPotion), kRoomNowhere);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kSinusPotion), 0);
	EXPECT_EQ(engine->_currentText, "c04r2 line 22");
	EXPECT_EQ(choices(), "482 483 484");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	// Event 4: he leaves for good; later visits stay quiet.
	reset(8, 0x48);
	engine->_roomEventNum = 4;
	runRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04r2 line 41");
	// Event 4 adds 0x80 to 0x48.
	EXPECT_EQ(logic()._r8_flags, 0xC8);
	// Stands in for leaving the hall. With 0x08 gone, the silence of the next entry must come from
	// 0x80, as _r38_flags is 0.
	logic()._r8_flags &= ~0x08;
	enterRoom(8);
	EXPECT_EQ(engine->_roomEventNum, 0);
}

} // End of anonymous namespace
