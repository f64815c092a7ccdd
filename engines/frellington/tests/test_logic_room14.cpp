/*
 * Follows the robot's story through the street views 14 and 19 and locker room 20, then the
 * guards' greeting, quiz and beam in room 17. The story lives in _r19_flags: 0x04 lets the remote
 * control work, 0x01 marks the explosion as due, 0x08 that it has happened and 0x10 that the chip
 * is taken. Longer actions run as room events, where a verb, an answer or a room entry sets
 * _roomEventNum and runRoomEvent() carries it out. The order therefore matters: flags first, then
 * the entry, then the event.
 */
#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// These are the objects that reset() takes from both actors; anything else a test carries would
// have to join that list.
const int kPotatoChip = 34;
const int kPassCard = 60;
const int kSinusPotion = 69;
const int kRemoteControl = 73;

// The warehouse district's two street views and locker room, and the guards' hall; the maze and
// the ladder shaft are entered only as bare rooms.
class FrellingtonWarehouses : public RoomLogicTest {
protected:
	void SetUp() override {
		RoomLogicTest::SetUp();
		// The billboard and the robot have the numbers 96 and 97 in room 19 as well, so one
		// expected value serves both street views.
		writeRoom(14, RoomPictures().solid("bboard", 96).solid("robot", 97).blank({ "scroll" }));
		RoomPictures store;
		store.frames("prue", 2).frames("rob1", 21).frames("rob2", 18).frames("rob3", 15).frames("pruego", 9);
		store.solid("bboard", 96).solid("robot", 97).solid("prue0", 98);
		writeRoom(19, store);
		RoomPictures lockers;
		// newbackg fills the whole picture, so where it is drawn the pixels without a picture of
		// their own read 100 instead of 0.
		lockers.frames("expl", 66).solid("expl0", 99).solid("newbackg", 100, 320, 150).solid("robjunk", 101).solid("nochip", 102);
		lockers.solid("crate", 103).solid("mtalk1", 104).blank({ "robpc", "ssman" });
		writeRoom(20, lockers);
		writeRoom(17, RoomPictures().solid("guard1", 105).solid("guard2", 106).frames("beam", 13));
		writeRoom(24, RoomPictures().blank({ "laddup", "ladddn" }));
		writeRoom(37, RoomPictures().blank({ "ladder0", "ladder1" }));
		// Done before the first test needs it, because the guards' exit leads into room 24 and a
		// passed quiz into room 37. What is tested is the arrival there, not what those rooms do.
		withoutRoomLogic({ 24, 37 });
		enterRoom(14);
	}
	// The story flags are parameters because the entry at the end already reads them. laboratory
	// defaults to 0x10, with which the robot stands in the street; passing 0x00 gives streets
	// without robot or Pruett. The list flags are cleared here, so a test sets those afterwards
	// and has the room drawn or entered again.
	void reset(int room, byte flags = 0, byte laboratory = 0x10) {
		engine->initRoomObjects();
		engine->initStaticRoomObjects();
		for (int object : { kPotatoChip, kPassCard, kSinusPotion, kRemoteControl }) {
			engine->setBexelInventoryItemQuantity(object, 0);
			engine->setFennickInventoryItemQuantity(object, 0);
		}
		logic()._r19_flags = flags;
		logic()._r1_flags1 = laboratory;
		logic()._r19_bexelX = logic()._r19_fennickX = 0;
		logic()._merrifestListFlags1 = logic()._merrifestListFlags2 = 0;
		logic()._r17_dialogCount = 0;
		logic()._r17_eventFlag = false;
		logic()._r37_flags = 0;
		engine->selectActorBexel();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(180, 120);
		enterRoom(room);
		// Room 17 sets its greeting event on entry, so reset(17) leaves the guards silent, which
		// the quiz relies on. To see the greeting, a test resets to another room and enters 17
		// itself.
		engine->_roomEventNum = 0;
		engine->_dialogChoices[0] = -1;
		engine->_currentText.clear();
	}
	// The lone choice 1 marks an untouched list: "1" from choices() afterwards means the line
	// offered nothing new.
	Answer chooseInDialog(int line) {
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, -1, -1, -1, -1);
		return choose(line);
	}
};

TEST_F(FrellingtonWarehouses, TheStreetsShowBillboardsRobotAndPruett) {
	const struct {
		// The robot needs 0x10 in laboratory and no 0x08 in flags. Pruett needs the same 0x10, but
		// goes with 0x04 in the first list or 0x08 in the second, so he can outstay the robot, as
		// in the third row. The billboards depend on 0x08 in the first list alone.
		byte laboratory, flags, list1, list2;
		bool robot, pruett, billboards;
	} cases[] = {
		{ 0x00, 0x00, 0x00, 0x00, false, false, false }, { 0x10, 0x00, 0x00, 0x00, true, true, false },
		{ 0x10, 0x08, 0x00, 0x00, false, true, false },  { 0x10, 0x08, 0x04, 0x00, false, false, false },
		{ 0x10, 0x00, 0x00, 0x08, true, false, false },  { 0x00, 0x00, 0x08, 0x00, false, false, true },
	};
	for (const auto &c : cases) {
		const Common::String what = Common::String::format("%d %d %d %d", c.laboratory, c.flags, c.list1, c.list2);
		reset(19, c.flags, c.laboratory);
		logic()._merrifestListFlags1 = c.list1;
		logic()._merrifestListFlags2 = c.list2;
		// reset() entered the room before the list flags were set, so the background is loaded
		// again to make the room follow them.
		engine->loadRoomBackground();
		EXPECT_EQ(background(57, 76), c.robot ? 97 : 0) << what.c_str();
		EXPECT_EQ(engine->getObjectRoom(268), c.robot ? 19 : kRoomNowhere) << what.c_str();
		EXPECT_EQ(background(273, 84), c.pruett ? 98 : 0) << what.c_str();
		EXPECT_EQ(engine->getObjectRoom(269), c.pruett ? 19 : kRoomNowhere) << what.c_str();
		EXPECT_EQ(background(32, 38), c.billboards ? 96 : 0) << what.c_str();
		EXPECT_EQ(engine->getObjectRoom(272), c.billboards ? 19 : kRoomNowhere) << what.c_str();
		// Objects 271 and 272 replace each other, as 233 and 234 do in room 14: with the
		// billboards up one is in the room, without them the other.
		EXPECT_EQ(engine->getObjectRoom(271), c.billboards ? kRoomNowhere : 19) << what.c_str();
		// No reset() here, so the second street view has to come to the same result from the same
		// flags. Its pictures stand 112 pixels further right: the robot is probed at 57 + 112 =
		// 169 and the billboard at 32 + 112 = 144.
		enterRoom(14);
		EXPECT_EQ(background(169, 76), c.robot ? 97 : 0) << what.c_str();
		EXPECT_EQ(engine->getObjectRoom(232), c.robot ? 14 : kRoomNowhere) << what.c_str();
		EXPECT_EQ(background(144, 38), c.billboards ? 96 : 0) << what.c_str();
		EXPECT_EQ(engine->getObjectRoom(234), c.billboards ? 14 : kRoomNowhere) << what.c_str();
		EXPECT_EQ(engine->getObjectRoom(233), c.billboards ? kRoomNowhere : 14) << what.c_str();
	}
}

TEST_F(FrellingtonWarehouses, TheLockerRoomFollowsTheRobotsStory) {
	const struct {
		// The rows follow the story. 0x05 has the explosion due, 0x04 shows the crate still whole,
		// 0x0C shows the junk with the chip in it, and 0x1C the junk after the chip is taken. In
		// the last row 0x08 in the second list overrides all of that with the new background and
		// the man. In the picture columns 0 means that picture is not expected.
		byte laboratory, flags, list2;
		int event;
		byte expl, back, junk, chipGone, crate;
		int chip, remains, man, crateObject;
		const char *crateStatic, *robpc, *ssman;
	} cases[] = {
		{ 0x10, 0x05, 0x00, 1, 99, 0, 0, 0, 0, kRoomNowhere, kRoomNowhere, kRoomNowhere, kRoomNowhere, "crate at (-1, 84)",
		  "robpc at (-1, 95)", "ssman at (-1, 64)" },
		{ 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, kRoomNowhere, kRoomNowhere, kRoomNowhere, kRoomNowhere, "crate at (-1, -1)",
		  "robpc at (-1, -1)", "ssman at (-1, 64)" },
		{ 0x10, 0x04, 0x00, 0, 0, 0, 0, 0, 103, kRoomNowhere, kRoomNowhere, kRoomNowhere, 20, "crate at (103, 84)",
		  "robpc at (-1, -1)", "ssman at (-1, 64)" },
		{ 0x10, 0x0C, 0x00, 0, 0, 0, 101, 0, 0, 20, 20, kRoomNowhere, kRoomNowhere, "crate at (-1, -1)", "robpc at (72, 95)",
		  "ssman at (-1, 64)" },
		{ 0x10, 0x1C, 0x00, 0, 0, 0, 101, 102, 0, kRoomNowhere, 20, kRoomNowhere, kRoomNowhere, "crate at (-1, -1)",
		  "robpc at (72, 95)", "ssman at (-1, 64)" },
		{ 0x10, 0x0C, 0x08, 0, 0, 100, 100, 100, 100, kRoomNowhere, kRoomNowhere, 20, kRoomNowhere, "crate at (-1, -1)",
		  "robpc at (-1, -1)", "ssman at (176, 64)" },
	};
	for (const auto &c : cases) {
		const Common::String what = Common::String::format("%d %d %d", c.laboratory, c.flags, c.list2);
		// Goes to the street and not to the locker room, so that the entry into room 20 below is
		// the first one made with the list flags set.
		reset(19, c.flags, c.laboratory);
		logic()._merrifestListFlags2 = c.list2;
		// After the Merrifest whatever was left of the story goes.
		if (c.list2) {
			// Puts the crate, the chip and the remains into the room on purpose. The row expects
			// them nowhere, so the entry itself must have removed them.
			engine->moveObjectToRoom(277, 20);
			engine->moveObjectToRoom(278, 20);
			engine->moveObjectToRoom(279, 20);
		}
		engine->changeRoom(20);
		EXPECT_EQ(engine->_roomEventNum, c.event) << what.c_str();
		// A picture expected at the pixel wins, otherwise the background's number is expected. The
		// first row gives 99 for expl0, the second falls back to 0.
		EXPECT_EQ(background(40, 32), c.expl ? c.expl : c.back) << what.c_str();
		EXPECT_EQ(background(38, 93), c.junk ? c.junk : c.back) << what.c_str();
		EXPECT_EQ(background(139, 108), c.chipGone ? c.chipGone : c.back) << what.c_str();
		EXPECT_EQ(background(103, 84), c.crate ? c.crate : c.back) << what.c_str();
		// While the explosion is due, the event will still change the room, so only the pictures
		// and the event number are compared in that row.
		if (!c.event) {
			EXPECT_EQ(engine->getObjectRoom(278), c.chip) << what.c_str();
			EXPECT_EQ(engine->getObjectRoom(279), c.remains) << what.c_str();
			EXPECT_EQ(engine->getObjectRoom(275), c.man) << what.c_str();
			EXPECT_EQ(engine->getObjectRoom(277), c.crateObject) << what.c_str();
			EXPECT_EQ(staticObject(20, 0), c.crateStatic) << what.c_str();
			EXPECT_EQ(staticObject(20, 1), c.robpc) << what.c_str();
			EXPECT_EQ(staticObject(20, 2), c.ssman) << what.c_str();
		}
	}
}

TEST_F(FrellingtonWarehouses, TheWarehouseVerbs) {
	const struct {
		int room;
		VerbCase verb;
	} cases[] = {
		{ 14, { Verb::Use, 235, -1, 1 } },    { 14, { Verb::Use, 236, -1, 28 } },   { 20, { Verb::Use, 280, -1, 29 } },
		{ 20, { Verb::Use, 282, -1, 30 } },   { 20, { Verb::Use, 283, -1, 30 } },   { 14, { Verb::Use, 230, -1, 0 } },
		{ 19, { Verb::Use, 270, -1, 0 } },    { 14, { Verb::PickUp, 230, -1, 7 } }, { 19, { Verb::PickUp, 273, -1, 7 } },
		{ 14, { Verb::PickUp, 233, -1, 8 } }, { 14, { Verb::PickUp, 234, -1, 8 } }, { 19, { Verb::PickUp, 271, -1, 8 } },
		{ 19, { Verb::PickUp, 272, -1, 8 } }, { 14, { Verb::PickUp, 236, -1, 14 } }, { 19, { Verb::PickUp, 270, -1, 14 } },
		{ 20, { Verb::PickUp, 276, -1, 14 } }, { 20, { Verb::PickUp, 279, -1, 49 } }, { 20, { Verb::PickUp, 281, -1, 12 } },
		{ 20, { Verb::PickUp, 282, -1, 28 } }, { 20, { Verb::PickUp, 283, -1, 28 } }, { 19, { Verb::PickUp, 268, -1, 0 } },
		{ 19, { Verb::Push, 268, -1, 0 } },   { 19, { Verb::Open, 273, -1, 0 } },   { 19, { Verb::Give, 269, 73, 0 } },
		{ 17, { Verb::PickUp, 387, -1, 0 } }, { 17, { Verb::Use, 387, -1, 0 } },    { 17, { Verb::Push, 389, -1, 0 } },
	};
	for (const auto &c : cases) {
		// With laboratory 0x00 several of these objects are not in their rooms, the remains 279
		// among them, yet the verbs are answered: doVerb() goes by the object number and the
		// current room.
		reset(c.room, 0x00, 0x00);
		EXPECT_EQ(doVerb(c.verb.verb, c.verb.object, c.verb.first), c.verb.result)
		    << c.room << " " << verbName(c.verb.verb) << " " << c.verb.object;
	}
	// Either car opens the town map from the first street view.
	for (int room : { 14, 19 }) {
		reset(room, 0x00, 0x00);
		// The car in room 19 changes to room 14 before the map opens, so both cars end in the same
		// place.
		EXPECT_EQ(doVerb(Verb::Use, room == 14 ? 231 : 274), -1);
		EXPECT_EQ(engine->_currentRoomNumber, 14) << room;
		EXPECT_EQ(engine->_gameState, kStateMap) << room;
	}
	// Into the warehouse and out.
	reset(19, 0x00, 0x00);
	EXPECT_EQ(doVerb(Verb::Use, 273), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 20);
	EXPECT_EQ(engine->_bexelX, 177);
	EXPECT_EQ(engine->_fennickY, 98);
	// Carries on from the locker room entered above; a reset() in between would lose the way in
	// that is being retraced.
	EXPECT_EQ(doVerb(Verb::Use, 276), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 19);
	EXPECT_EQ(engine->_bexelX, 256);
	EXPECT_EQ(engine->_fennickY, 87);
	// The POTATO chip among the remains.
	reset(20, 0x0C);
	// Taking the chip adds 0x10, so 0x0C becomes 0x1C, and nochip is drawn at once. That is the
	// same picture the locker room shows when entered later with 0x1C.
	EXPECT_EQ(doVerb(Verb::PickUp, 278), -1);
	EXPECT_EQ(logic()._r19_flags, 0x1C);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kPotatoChip), 1);
	EXPECT_EQ(background(139, 108), 102);
}

TEST_F(FrellingtonWarehouses, TheRemoteControlWorksOnlyOnceExplainedAndFromTheStreet) {
	const struct {
		// 54 sets off the robot, 55 is the answer before 0x04 is set and 56 the one after the
		// explosion. 0x0C has both bits and still gives 56, so the explosion is looked at before
		// the explanation.
		int room;
		byte flags;
		int result;
		int event;
	} cases[] = {
		{ 19, 0x08, 56, 0 }, { 19, 0x0C, 56, 0 }, { 19, 0x00, 55, 0 }, { 14, 0x00, 55, 0 },
		{ 19, 0x04, 54, 1 }, { 14, 0x04, 54, 1 },
		// In the locker room before the robot has walked off: the default answer, no explosion.
		{ 20, 0x04, 0, 0 },
	};
	for (const auto &c : cases) {
		reset(c.room, c.flags);
		carry(kRemoteControl);
		EXPECT_EQ(doVerb(Verb::Use, kRemoteControl), c.result) << c.room << " " << (int)c.flags;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.room << " " << (int)c.flags;
		// Using the remote control changes no flag by itself; it only makes event 1 due, and the
		// event then moves the story on.
		EXPECT_EQ(logic()._r19_flags, c.flags) << c.room;
	}
	// Room 14 has no event of its own: nothing follows there.
	reset(14, 0x04);
	doVerb(Verb::Use, kRemoteControl);
	runRoomEvent();
	EXPECT_EQ(engine->_currentRoomNumber, 14);
	EXPECT_EQ(logic()._r19_flags, 0x04);
}

// The explosion takes two events in two rooms. The first, in the street, adds 0x01 to 0x04 and
// changes to the locker room, where the entry with 0x05 makes event 1 due again. The second
// returns to the street and trades 0x01 for 0x08, which gives 0x0C.
TEST_F(FrellingtonWarehouses, TheRobotWalksOffAndExplodes) {
	reset(19, 0x04);
	carry(kRemoteControl);
	EXPECT_EQ(doVerb(Verb::Use, kRemoteControl), 54);
	runRoomEvent();
	// The walk-off leaves both actors hidden in the locker room with the explosion due.
	EXPECT_EQ(engine->_currentRoomNumber, 20);
	EXPECT_EQ(logic()._r19_flags, 0x05);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_fennickX, -1);
	// With the actors hidden at x -1, their own positions no longer tell where they stood, so the
	// places are kept here for the return: 259 and 250 come back after the second event.
	EXPECT_EQ(logic()._r19_bexelX, 259);
	EXPECT_EQ(logic()._r19_fennickX, 250);
	EXPECT_EQ(engine->_roomEventNum, 1);
	runRoomEvent();
	EXPECT_EQ(engine->_currentRoomNumber, 19);
	EXPECT_EQ(logic()._r19_flags, 0x0C);
	EXPECT_EQ(engine->_bexelX, 259);
	EXPECT_EQ(engine->_fennickX, 250);
	// The explosion also takes Pruett away, and 0x04 in the first list keeps him away on later
	// entries. Both pixels read 0, so neither he nor the robot is left in the street.
	EXPECT_EQ(engine->getObjectRoom(269), kRoomNowhere);
	EXPECT_EQ(logic()._merrifestListFlags1, 0x04);
	EXPECT_EQ(engine->_currentText, "c04r line 223");
	EXPECT_EQ(background(57, 76), 0);
	EXPECT_EQ(background(273, 84), 0);
}

// A game saved while the explosion is due (the actors hidden in the locker room) loads with the
// explosion putting the actors back where the robot's walk left them, whoever used the remote
// control, whatever the game left kept.
TEST_F(FrellingtonWarehouses, AGameSavedBeforeTheExplosionPutsTheActorsBackWhereTheWalkEnded) {
	for (bool bexel : { true, false }) {
		SCOPED_TRACE(bexel ? "Bexel" : "Fennick");
		reset(19, 0x04);
		if (!bexel)
			engine->selectActorFennick();
		carry(kRemoteControl);
		ASSERT_EQ(doVerb(Verb::Use, kRemoteControl), 54);
		runRoomEvent();
		ASSERT_EQ(engine->_currentRoomNumber, 20);
		// Saved at the moment when both actors have x -1, so the loaded positions alone could not
		// bring them back.
		ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "explosion due").getCode());
		// The game left goes on elsewhere, keeping places of its own.
		reset(14);
		// Values that fit neither actor: if the explosion used what the running game holds, the
		// actors would end at 17 and 23 and the checks below would fail.
		logic()._r19_bexelX = 17;
		logic()._r19_fennickX = 23;
		ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
		// reset() left the event number at 0, so the 1 comes from loading the game.
		ASSERT_EQ(engine->_roomEventNum, 1);
		runRoomEvent();
		EXPECT_EQ(engine->_currentRoomNumber, 19);
		// The selected actor ends at 259 and the other at 250, so the two numbers swap when
		// Fennick used the remote control. Bexel's y tells the same: 130 when he used it, 120 when
		// he did not.
		EXPECT_EQ(engine->_bexelX, bexel ? 259 : 250);
		EXPECT_EQ(engine->_fennickX, bexel ? 250 : 259);
		EXPECT_EQ(engine->_bexelY, bexel ? 130 : 120);
		EXPECT_EQ(logic()._r19_flags, 0x0C);
	}
}

TEST_F(FrellingtonWarehouses, TalkingToPruettAndTheMan) {
	reset(19);
	EXPECT_EQ(talkTo(269), 256);
	EXPECT_EQ(choices(), "256 257 258 259 260");
	reset(20, 0x00, 0x00);
	// The man is there only with 0x08 in the second list. reset() has cleared it and entered the
	// room already, hence the second loading of the background.
	logic()._merrifestListFlags2 = 0x08;
	engine->loadRoomBackground();
	EXPECT_EQ(talkTo(275), 449);
	EXPECT_EQ(choices(), "449 450 451 452");
	EXPECT_EQ(engine->_currentText, "c04r line 488");
	EXPECT_EQ(talkTo(280), -1);
	// The guards.
	reset(17);
	// Both guards open the same dialog, and talkTo() returns its first line, 300.
	for (int guard : { 387, 388 }) {
		EXPECT_EQ(talkTo(guard), 300);
		EXPECT_EQ(choices(), "300 301 302 303");
	}
	EXPECT_EQ(talkTo(389), -1);
}

TEST_F(FrellingtonWarehouses, PruettsAndTheMansDialog) {
	const struct {
		int line;
		byte flags;
		bool again;
		int reply1, reply2, reply3;
		const char *choicesAfter;
		byte flagsAfter;
		int gameState;
	} cases[] = {
		{ 256, 0x00, true, 211, 212, -1, "1", 0x04, kStateDialog },
		{ 257, 0x00, true, 213, -1, -1, "261 262 263 264", 0x00, kStateDialog },
		{ 258, 0x00, true, 214, -1, -1, "1", 0x00, kStateDialog },
		{ 259, 0x00, true, 215, -1, -1, "266 268", 0x00, kStateDialog },
		{ 259, 0x02, true, 218, -1, -1, "1", 0x02, kStateDialog },
		{ 263, 0x02, true, 218, -1, -1, "256 257 258 259 260", 0x02, kStateDialog },
		{ 263, 0x00, true, 215, -1, -1, "266 268", 0x00, kStateDialog },
		{ 260, 0x00, false, -1, -1, -1, "1", 0x00, kStateRoom },
		{ 264, 0x00, false, -1, -1, -1, "1", 0x00, kStateRoom },
		{ 268, 0x00, false, -1, -1, -1, "1", 0x00, kStateRoom },
		{ 452, 0x00, false, -1, -1, -1, "1", 0x00, kStateRoom },
		{ 460, 0x00, false, -1, -1, -1, "1", 0x00, kStateRoom },
		{ 261, 0x00, true, -1, -1, -1, "256 257 258 259 260", 0x00, kStateDialog },
		{ 262, 0x00, true, 217, -1, -1, "256 257 258 259 260", 0x00, kStateDialog },
		{ 266, 0x00, true, 220, -1, -1, "256 257 258 259 260", 0x02, kStateDialog },
		{ 450, 0x00, true, 490, 492, 493, "453 454 455 456", 0x00, kStateDialog },
		{ 455, 0x00, true, 502, 503, 504, "457 458 459 460", 0x00, kStateDialog },
		{ 457, 0x00, true, 507, 508, 509, "461 462 463", 0x00, kStateDialog },
		{ 458, 0x00, true, 511, 512, 513, "1", 0x00, kStateDialog },
		{ 459, 0x00, true, 514, 515, -1, "469 470 471", 0x00, kStateDialog },
		{ 461, 0x00, true, -1, -1, -1, "1", 0x00, kStateDialog },
		{ 462, 0x00, true, 521, 522, 523, "1", 0x00, kStateDialog },
		{ 463, 0x00, true, 524, -1, -1, "457 458 459 460", 0x20, kStateDialog },
		{ 463, 0x20, true, 536, -1, -1, "457 458 459 460", 0x20, kStateDialog },
		{ 469, 0x00, true, 526, -1, -1, "1", 0x00, kStateDialog },
		{ 470, 0x00, true, 529, 530, 531, "457 458 459 460", 0x00, kStateDialog },
		{ 471, 0x00, true, 532, 533, 534, "457 458 459 460", 0x00, kStateDialog },
		{ 265, 0x00, false, -1, -1, -1, "1", 0x00, kStateDialog },
	};
	for (const auto &c : cases) {
		// The man's lines are asked from the street too, although he stands in room 20, so both
		// rooms have to answer the one set of lines.
		reset(19, c.flags, 0x00);
		const Answer a = chooseInDialog(c.line);
		EXPECT_EQ(a.again, c.again) << c.line;
		EXPECT_EQ(a.replies[0], c.reply1) << c.line;
		EXPECT_EQ(a.replies[1], c.reply2) << c.line;
		EXPECT_EQ(a.replies[2], c.reply3) << c.line;
		EXPECT_EQ(a.x, c.reply1 == -1 ? -1 : 275) << c.line;
		EXPECT_EQ(a.y, c.reply1 == -1 ? -1 : 30) << c.line;
		EXPECT_EQ(choices(), c.choicesAfter) << c.line;
		EXPECT_EQ(logic()._r19_flags, c.flagsAfter) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
	}
	// The man hands over the sinus potion once; the lines he says himself stand at (300, 20).
	reset(20, 0x00, 0x00);
	chooseInDialog(463);
	// The first answer set 0x20, and this one finds it. Without that flag the quantity would rise
	// to 2.
	chooseInDialog(463);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kSinusPotion), 1);
	chooseInDialog(454);
	EXPECT_EQ(engine->_currentText, "c04r line 501");
	EXPECT_EQ(engine->_currentTextX, 300);
}

TEST_F(FrellingtonWarehouses, TheGuardsGreetOnEveryRedrawAndBeamBack) {
	reset(14);
	// Entered after a reset() to room 14, because reset(17) would have cleared the greeting event
	// that is checked next.
	enterRoom(17);
	EXPECT_EQ(engine->_roomEventNum, 1);
	EXPECT_EQ(background(49, 79), 105);
	EXPECT_EQ(background(112, 79), 106);
	runRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04r line 297");
	EXPECT_EQ(choices(), "300 301 302 303");
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_bexelX, 71);
	EXPECT_EQ(engine->_bexelY, 118);
	// Coming back from the ladder shaft beams them in without a new greeting.
	reset(14);
	// 0x20 asks for the beam and makes the entry set event 3 in place of the greeting's 1. The
	// event clears just that bit, so 0x21 becomes 0x01 and the next entry will not beam again.
	logic()._r37_flags = 0x21;
	enterRoom(17);
	EXPECT_EQ(engine->_roomEventNum, 3);
	runRoomEvent();
	EXPECT_EQ(logic()._r37_flags, 0x01);
	EXPECT_EQ(engine->_bexelX, 71);
	EXPECT_EQ(engine->_bexelY, 117);
	EXPECT_EQ(engine->_fennickX, 90);
	EXPECT_EQ(engine->_fennickY, 117);
	EXPECT_FALSE(logic()._r17_eventFlag);
	EXPECT_EQ(engine->_roomEventNum, 0);
	// The exit leads back into the maze.
	EXPECT_EQ(doVerb(Verb::Use, 386), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
}

TEST_F(FrellingtonWarehouses, TheGuardsQuiz) {
	// The pass card opens the quiz; without it the guards send the actors off.
	for (bool card : { false, true }) {
		reset(17);
		if (card)
			carry(kPassCard);
		const Answer a = chooseInDialog(301);
		EXPECT_EQ(a.again, card);
		EXPECT_EQ(a.replies[0], card ? 301 : -1);
		EXPECT_EQ(a.replies[1], card ? 302 : -1);
		EXPECT_EQ(choices(), card ? "306 307 308 309" : "1");
		EXPECT_EQ(engine->_gameState, card ? kStateDialog : kStateRoom);
		EXPECT_EQ(engine->_currentText, card ? "c04 line 305" : "c04 line 304");
	}
	// Four questions; a right answer counts whichever question it belongs to.
	const struct {
		// The first row holds the right answers 315, 317, 322 and 324. The second and third each
		// miss one, at the first and at the last question, so three right answers fail wherever
		// the mistake is; the last row has none right.
		int answers[4];
		int reply1, reply2;
		int event;
	} quizzes[] = {
		{ { 315, 317, 322, 324 }, 315, 316, 2 },
		{ { 312, 317, 322, 324 }, 314, -1, 0 },
		{ { 315, 317, 322, 327 }, 314, -1, 0 },
		{ { 314, 316, 320, 325 }, 314, -1, 0 },
	};
	for (const auto &q : quizzes) {
		reset(17);
		logic()._r17_dialogCount = 3;
		EXPECT_EQ(chooseInDialog(306).replies[0], 303);
		EXPECT_EQ(logic()._r17_dialogCount, 0);
		EXPECT_EQ(chooseInDialog(310).replies[0], 305);
		EXPECT_EQ(choices(), "312 313 314 315");
		const char *const next[] = { "316 317 318 319", "320 321 322 323", "324 325 326 327" };
		for (int i = 0; i < 3; i++) {
			// The first three answers lead to the next question whether they are right or wrong;
			// the result is given only after the fourth.
			EXPECT_TRUE(chooseInDialog(q.answers[i]).again);
			EXPECT_EQ(choices(), next[i]) << i;
		}
		const Answer last = chooseInDialog(q.answers[3]);
		EXPECT_FALSE(last.again);
		EXPECT_EQ(last.replies[0], q.reply1) << q.answers[0] << " " << q.answers[3];
		EXPECT_EQ(last.replies[1], q.reply2) << q.answers[0] << " " << q.answers[3];
		EXPECT_EQ(last.x, 70);
		EXPECT_EQ(last.y, 30);
		EXPECT_EQ(engine->_roomEventNum, q.event) << q.answers[0] << " " << q.answers[3];
		EXPECT_EQ(engine->_gameState, kStateRoom);
	}
	// Four right answers beam the actors up to the ladder shaft.
	runRoomEvent();
	reset(17);
	// With the count already at four, even 327, a wrong answer in the quizzes above, makes the
	// beam due. The last answer therefore judges by the count and not by its own line.
	logic()._r17_dialogCount = 4;
	chooseInDialog(324 + 3);
	EXPECT_EQ(engine->_roomEventNum, 2);
	runRoomEvent();
	EXPECT_EQ(engine->_currentRoomNumber, 37);
	// The other lines.
	const struct {
		// 300 and 302 are answered and keep the dialog going, while 303 ends it without a reply.
		// 311 and 328, the latter just past the last quiz answer 327, get no reply and return
		// false as well.
		int line;
		bool again;
		int reply;
	} lines[] = { { 300, true, 298 }, { 302, true, 299 }, { 303, false, -1 }, { 311, false, -1 }, { 328, false, -1 } };
	for (const auto &l : lines) {
		reset(17);
		const Answer a = chooseInDialog(l.line);
		EXPECT_EQ(a.again, l.again) << l.line;
		EXPECT_EQ(a.replies[0], l.reply) << l.line;
	}
}

} // End of anonymous namespace
