/*
 * Follows the fountain puzzle of room 11 from its first step to the way into the sewers, and
 * checks how it can be taken apart again. Its whole state is in _r11_flags: 0x01 Fennick on the
 * lamp post, 0x02 cord laid, 0x04 kit placed, 0x08 cord plugged in, 0x10 fountain drained. Tests
 * start from a chosen combination through reset, act with doVerb, then compare flags, object
 * rooms, actor positions and pixels. Flags and room objects are set separately, so a test that
 * starts in the middle must also place the objects it needs.
 */
#include <gtest/gtest.h>

#include "fixtures/room_logic.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Inventory numbers. Once laid in the square, the cord and the kit are the separate room objects
// 192 and 193.
const int kPlungers = 45;
const int kPlonKit = 62;
const int kExtensionCord = 70;

// The square with the fountain; City Hall and the sewers are entered only as bare rooms.
class FrellingtonSquare : public RoomLogicTest {
protected:
	void SetUp() override {
		RoomLogicTest::SetUp();
		RoomPictures square;
		square.frames("water", 4).frames("plunge", 18).frames("plugin", 6).frames("usecord", 7).frames("plonwt", 15).frames("elec", 15);
		// The state pictures in colours of their own, replacing the blank frames of those names.
		square.solid("fillbag", 82).solid("plugin5", 83).solid("plunge15", 84).solid("cord", 85).solid("plonkit", 86);
		square.solid("bag", 87);
		writeRoom(11, square);
		writeRoom(24, RoomPictures().blank({ "laddup", "ladddn" }));
		writeRoom(32, RoomPictures().blank({ "wall", "wall2" }));
		// Entering these rooms would otherwise run logic of their own; the tests need just the
		// change of room.
		withoutRoomLogic({ 24, 32 });
		enterRoom(11);
	}
	void reset(byte flags, bool fennick = false) {
		engine->initRoomObjects();
		// Draining moves the bag, which is a static object, so its starting position has to be
		// restored as well.
		engine->initStaticRoomObjects();
		for (int object : { kPlungers, kPlonKit, kExtensionCord }) {
			engine->setBexelInventoryItemQuantity(object, 0);
			engine->setFennickInventoryItemQuantity(object, 0);
		}
		logic()._r11_flags = flags;
		if (fennick)
			engine->selectActorFennick();
		else
			engine->selectActorBexel();
		engine->setBexelPosition(150, 130);
		engine->setFennickPosition(180, 130);
		// Entered after flags and actor are set, so the picture and the water animation match the
		// requested state.
		enterRoom(11);
		engine->_currentText.clear();
	}
};

// The lamp post has two pictures: 0x01 alone gives 84, and adding 0x08 gives 83. In 0x12 the cord
// is still drawn, but the fountain shows 82 and its animation is off.
TEST_F(FrellingtonSquare, TheSquareShowsThePuzzlesState) {
	const struct {
		byte flags;
		byte fountain, post, cord, kit;
		bool water;
	} cases[] = {
		{ 0x00, 0, 0, 0, 0, true },      { 0x01, 0, 84, 0, 0, true },    { 0x0B, 0, 83, 85, 0, true },
		{ 0x0F, 0, 83, 85, 86, true },   { 0x12, 82, 0, 85, 0, false },
	};
	for (const auto &c : cases) {
		reset(c.flags);
		EXPECT_EQ(background(45, 92), c.fountain) << (int)c.flags;
		EXPECT_EQ(background(192, 62), c.post) << (int)c.flags;
		EXPECT_EQ(background(114, 140), c.cord) << (int)c.flags;
		EXPECT_EQ(background(116, 125), c.kit) << (int)c.flags;
		EXPECT_EQ(engine->_roomAnimationsActive, c.water) << (int)c.flags;
	}
}

// Flags and actor are part of each case because the answer depends on them. Use 196 with the
// plungers gives 43 for Bexel at 0x00 and 80 for Fennick at 0x10.
TEST_F(FrellingtonSquare, TheSquaresVerbs) {
	const struct {
		VerbCase verb;
		byte flags;
		bool fennick;
	} cases[] = {
		{ { Verb::PickUp, 192, -1, 38 }, 0x0B, false }, { { Verb::PickUp, 192, -1, 39 }, 0x0B, true },
		{ { Verb::PickUp, 194, -1, 14 }, 0, false },    { { Verb::PickUp, 201, -1, 14 }, 0, false },
		{ { Verb::PickUp, 195, -1, 16 }, 0, false },    { { Verb::PickUp, 196, -1, 30 }, 0, false },
		{ { Verb::PickUp, 197, -1, 7 }, 0, false },     { { Verb::PickUp, 203, -1, 7 }, 0, false },
		{ { Verb::PickUp, 198, -1, 8 }, 0, false },     { { Verb::PickUp, 199, -1, 33 }, 0, false },
		{ { Verb::PickUp, 202, -1, 33 }, 0, false },    { { Verb::PickUp, 204, -1, 34 }, 0, false },
		{ { Verb::Use, 192, 62, 47 }, 0x02, true },     { { Verb::Use, 192, 45, 0 }, 0x02, false },
		{ { Verb::Use, 195, 70, 7 }, 0x00, true },      { { Verb::Use, 195, 45, 0 }, 0x01, true },
		{ { Verb::Use, 195, 70, 46 }, 0x01, false },    { { Verb::Use, 196, 70, 0 }, 0x00, true },
		{ { Verb::Use, 196, 45, 43 }, 0x00, false },    { { Verb::Use, 196, 45, 80 }, 0x10, true },
		{ { Verb::Use, 202, 62, 0 }, 0x04, false },     { { Verb::Use, 203, 193, 47 }, 0x04, true },
		{ { Verb::Use, 204, -1, 0 }, 0x00, false },     { { Verb::Push, 194, -1, 7 }, 0x00, false },
		{ { Verb::Push, 196, -1, 0 }, 0x00, false },    { { Verb::Open, 201, -1, 0 }, 0x00, false },
	};
	for (const auto &c : cases) {
		reset(c.flags, c.fennick);
		EXPECT_EQ(doVerb(c.verb.verb, c.verb.object, c.verb.first), c.verb.result)
		    << verbName(c.verb.verb) << " " << c.verb.object << " with " << c.verb.first << " flags " << (int)c.flags;
		// These are the answers that change nothing, so the flags must come out as they went in.
		EXPECT_EQ(logic()._r11_flags, c.flags) << c.verb.object;
	}
	// An x of -1 keeps the bag out of the square until the fountain is drained.
	EXPECT_EQ(staticObject(11, 0), "bag at (-1, 106)");
	// The manhole cover comes away and shows the manhole.
	reset(0x12);
	// In play, draining brings the cover here. Flags alone don't, so it is placed by hand.
	engine->moveObjectToRoom(200, 11);
	EXPECT_EQ(doVerb(Verb::PickUp, 200), 37);
	EXPECT_EQ(engine->getObjectRoom(200), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(201), 11);
}

// One continuous run with no reset between steps: 0x00, 0x01, 0x0B, 0x0F, 0x12. Each step needs
// the flags, objects and active actor left by the one before.
TEST_F(FrellingtonSquare, TheFountainIsDrainedStepByStep) {
	reset(0, true);
	carry(kPlungers);
	carry(kExtensionCord);
	// Fennick climbs the lamp post.
	EXPECT_EQ(doVerb(Verb::Use, 196, kPlungers), -1);
	EXPECT_EQ(logic()._r11_flags, 0x01);
	// An x of -1 takes Fennick off the ground while he is up the post. Bexel is moved to (146,
	// 146) by the same action.
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_EQ(engine->_bexelX, 146);
	EXPECT_EQ(engine->_bexelY, 146);
	EXPECT_EQ(engine->getFennickInventoryItemQuantity(kPlungers), 1);
	// He plugs the cord in up there.
	EXPECT_EQ(doVerb(Verb::Use, 195, kExtensionCord), -1);
	// Plugging in adds 0x02 and 0x08 together, and object 192 takes the place of the carried cord.
	EXPECT_EQ(logic()._r11_flags, 0x0B);
	EXPECT_EQ(engine->getObjectRoom(192), 11);
	EXPECT_EQ(engine->getObjectRoom(kExtensionCord), kRoomNowhere);
	EXPECT_EQ(background(114, 140), 85);
	// Bexel sets the kit on the cord.
	engine->selectActorBexel();
	carry(kPlonKit);
	EXPECT_EQ(doVerb(Verb::Use, 192, kPlonKit), -1);
	EXPECT_EQ(logic()._r11_flags, 0x0F);
	EXPECT_EQ(engine->getObjectRoom(193), 11);
	EXPECT_EQ(engine->getObjectRoom(kPlonKit), kRoomNowhere);
	EXPECT_EQ(engine->_bexelX, 136);
	EXPECT_EQ(engine->_bexelY, 146);
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_TRUE(engine->_roomAnimationsActive);
	EXPECT_EQ(background(116, 125), 86);
	// And uses it with the fountain: the water goes, the cover and the bag come, Fennick comes down.
	EXPECT_EQ(doVerb(Verb::Use, 202, 193), -1);
	// Bits 0x01, 0x04 and 0x08 go, 0x10 comes and 0x02 stays: 0x0F becomes 0x12. The cord is
	// therefore still drawn, although object 192 has left the room.
	EXPECT_EQ(logic()._r11_flags, 0x12);
	EXPECT_EQ(engine->getObjectRoom(193), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(192), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(200), 11);
	EXPECT_EQ(engine->_bexelX, 117);
	EXPECT_EQ(engine->_bexelY, 135);
	EXPECT_EQ(engine->_fennickX, 205);
	EXPECT_EQ(engine->_fennickY, 148);
	EXPECT_FALSE(engine->_roomAnimationsActive);
	EXPECT_EQ(background(45, 92), 82);
	EXPECT_EQ(background(116, 125), 0);
	EXPECT_EQ(staticObject(11, 0), "bag at (97, 106)");
	// The walkable area changes with the drained fountain too: (100, 140) is blocked and (125,
	// 120) is free.
	EXPECT_FALSE(engine->walkIsPixelWalkable(100, 140));
	EXPECT_TRUE(engine->walkIsPixelWalkable(125, 120));
	// The plungers are no use any more.
	engine->selectActorFennick();
	EXPECT_EQ(doVerb(Verb::Use, 196, kPlungers), 80);
}

// Coming down clears 0x01 and 0x08 together, so 0x0B becomes 0x02: the cord stays laid but is no
// longer plugged in. The entrance row must be last, since the positions checked after the loop are
// the ones it leaves.
TEST_F(FrellingtonSquare, FennickComesDownFromThePostBeforeLeaving) {
	// Using the lamp post again, the car and the entrance all bring him down first.
	const struct {
		int object, first;
		byte flags;
		byte flagsAfter;
		int gameState, room;
	} cases[] = {
		{ 196, kPlungers, 0x01, 0x00, kStateRoom, 11 },
		{ 196, kPlungers, 0x0B, 0x02, kStateRoom, 11 },
		{ 194, -1, 0x0B, 0x02, kStateMap, 11 },
		{ 199, -1, 0x01, 0x00, kStateRoom, 32 },
	};
	for (const auto &c : cases) {
		reset(c.flags, true);
		// reset put him at x 180. This matches the position to the flag that says he is up the
		// post.
		engine->_fennickX = -1;
		EXPECT_EQ(doVerb(Verb::Use, c.object, c.first), -1) << c.object << " " << (int)c.flags;
		EXPECT_EQ(logic()._r11_flags, c.flagsAfter) << c.object << " " << (int)c.flags;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.object;
		EXPECT_EQ(engine->_currentRoomNumber, c.room) << c.object;
		if (c.room == 11) {
			EXPECT_EQ(engine->_fennickX, 205) << c.object;
			EXPECT_EQ(engine->_fennickY, 148) << c.object;
		}
	}
	// Through the entrance into City Hall.
	EXPECT_EQ(engine->_bexelX, 201);
	EXPECT_EQ(engine->_bexelY, 125);
	EXPECT_EQ(engine->_fennickX, 226);
	EXPECT_EQ(engine->_fennickY, 122);
	// The car also takes a placed kit back to the active actor.
	reset(0x06);
	// Flag 0x04 says the kit is placed, but the object itself must be in the room to be taken
	// back.
	engine->moveObjectToRoom(193, 11);
	EXPECT_EQ(doVerb(Verb::Use, 194), -1);
	EXPECT_EQ(logic()._r11_flags, 0x02);
	EXPECT_EQ(engine->getObjectRoom(193), kRoomNowhere);
	EXPECT_EQ(engine->getBexelInventoryItemQuantity(kPlonKit), 1);
	EXPECT_EQ(engine->_gameState, kStateMap);
}

// Picking up the cord clears 0x02, and also 0x04 when the kit sits on it, which returns the kit.
// From 0x03, Fennick ends at 0x00 because he comes down to do it, while Bexel leaves him up there
// at 0x01. None of the rows has 0x08: at 0x0B the verb table above gets a refusal, 38 or 39.
TEST_F(FrellingtonSquare, PickingUpTheCordTakesTheRigApart) {
	const struct {
		byte flags;
		bool fennick;
		byte flagsAfter;
		bool kitBack;
	} cases[] = {
		{ 0x02, false, 0x00, false }, { 0x03, true, 0x00, false }, { 0x03, false, 0x01, false }, { 0x06, false, 0x00, true },
	};
	for (const auto &c : cases) {
		reset(c.flags, c.fennick);
		engine->moveObjectToRoom(192, 11);
		if (c.flags & 0x04)
			engine->moveObjectToRoom(193, 11);
		EXPECT_EQ(doVerb(Verb::PickUp, 192), -1) << (int)c.flags << " " << c.fennick;
		EXPECT_EQ(logic()._r11_flags, c.flagsAfter) << (int)c.flags << " " << c.fennick;
		EXPECT_EQ(engine->getObjectRoom(192), kRoomNowhere);
		EXPECT_EQ(engine->getObjectRoom(kExtensionCord), kRoomInventory);
		// The kit comes back just in the 0x06 row. In the others it was never handed out, so it
		// stays nowhere.
		EXPECT_EQ(engine->getObjectRoom(kPlonKit), c.kitBack ? kRoomInventory : kRoomNowhere) << (int)c.flags;
		EXPECT_EQ(background(114, 140), 0);
	}
}

TEST_F(FrellingtonSquare, TheManholeLeadsIntoTheSewersToTheirOwnMusic) {
	reset(0x12);
	// Object 201 appears in play when the cover is lifted, so this shortcut places it directly on
	// a drained square.
	engine->moveObjectToRoom(201, 11);
	EXPECT_EQ(doVerb(Verb::Use, 201), -1);
	EXPECT_EQ(engine->_musicIndex, 3);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

} // End of anonymous namespace
