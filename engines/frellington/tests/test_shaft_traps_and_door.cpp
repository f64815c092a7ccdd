/*
 * Plays rooms 37, 38 and 39 through their verbs and checks flags, object rooms, actor positions
 * and painted pixels. Each fixture writes room files whose pictures are flat colours, so one
 * background pixel can tell which picture was drawn last. The tests often set flag bits and then
 * enter the room, because entering draws it from those flags; then they put an object number into
 * the engine and call a verb handler. Climbing times are read from the test host's clock.
 */
#include <gtest/gtest.h>

#include "fixtures/story_rooms.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// --- Room 37, the ladder shaft ---

const byte kDial = 30; // + position
const byte kOpenSafe = 40, kNoKeys = 41, kNoMoney = 42;

// Bits of _r37_flags as these tests use them: 0x01 the lower level, 0x02 the lock open, 0x04 the
// safe open, 0x08 the keys taken, 0x10 the money taken, 0x20 set on leaving by object 373.
class FrellingtonShaft : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		for (int d = 0; d < 8; d++)
			pictures.push_back(solidPicture(Common::String::format("lock%d", d), 4, 4, kDial + d));
		pictures.push_back(solidPicture("opensafe", 30, 30, kOpenSafe));
		pictures.push_back(solidPicture("nokeys", 4, 4, kNoKeys));
		pictures.push_back(solidPicture("nomoney", 4, 4, kNoMoney));
		for (int i = 0; i < 4; i++) {
			pictures.push_back(solidPicture(Common::String::format("wclimb%d", i), 20, 40, 150 + i));
			pictures.push_back(solidPicture(Common::String::format("gclimb%d", i), 20, 40, 160 + i));
		}
		for (const char *prefix : { "wgetldr", "ggetldr", "wgetldl", "ggetldl" })
			for (int i = 0; i < 3; i++)
				pictures.push_back(solidPicture(Common::String::format("%s%d", prefix, i), 20, 40, 170 + i));
		writeRoomFiles(37, pictures);
		writeRoomFiles(17, Common::Array<GxlMember>());
		// The lower level's walk mask: walkable only in its lower half.
		const Bytes lower = writeMaskRect(0, 75, 319, 149);
		ASSERT_TRUE(host->writeGameFile("r98.msk", lower.data(), lower.size()));
		onlyRooms({ 37 });
	}
	// On the lower level in front of the safe.
	void enterLowerLevel() {
		// The bit has to be set before entering, since it chooses the level that the room shows.
		logic()._r37_flags |= 0x01;
		enterRoom(37);
	}
	// Object 379 is the dial: a push takes its position down by one and a pull up by one, modulo
	// 8. This leaves _objectNumber at 379, so a caller that goes on with the handle must set 378
	// again.
	void turn(bool pull, int times) {
		engine->_objectNumber = 379;
		for (int i = 0; i < times; i++)
			EXPECT_EQ(pull ? logic().handleVerbPull() : logic().handleVerbPush(), -1);
	}
	bool lockOpen() { return (logic()._r37_flags & 0x02) != 0; }
	bool carried(int object) { return engine->getObjectRoom(object) == kRoomInventory; }
};

// The dial goes from 0 to 5, 2, 6, 6, 5 and 5 over the six steps; the turns of 8 are full rounds
// and leave it where it was. The lock is checked before each step, so it must not open early.
TEST_F(FrellingtonShaft, TheCombinationOpensTheLockFromDialZero) {
	enterLowerLevel();
	const struct {
		bool pull;
		int times;
	} combination[] = { { false, 3 }, { true, 5 }, { false, 4 }, { true, 8 }, { false, 1 }, { true, 8 } };
	for (size_t step = 0; step < ARRAYSIZE(combination); step++) {
		EXPECT_FALSE(lockOpen()) << step;
		turn(combination[step].pull, combination[step].times);
	}
	EXPECT_TRUE(lockOpen());
	// -3 + 5 - 4 + 8 - 1 + 8 = 13: the dial stands at 5 and shows it.
	EXPECT_EQ(logic()._r37_safeDialPosition, 5);
	EXPECT_EQ(background(109, 97), kDial + 5);
	// The handle opens the safe.
	engine->_objectNumber = 378;
	// Pulling the handle swaps the objects: handle, dial and 380 leave, and 375 to 377 appear. The
	// open safe is painted over the dial, so (109, 97) changes colour too.
	EXPECT_EQ(logic().handleVerbPull(), -1);
	EXPECT_EQ(logic()._r37_flags & 0x04, 0x04);
	for (int object : { 378, 379, 380 })
		EXPECT_EQ(engine->getObjectRoom(object), kRoomNowhere) << object;
	for (int object : { 375, 376, 377 })
		EXPECT_EQ(engine->getObjectRoom(object), 37) << object;
	EXPECT_EQ(background(92, 84), kOpenSafe);
	EXPECT_EQ(background(109, 97), kOpenSafe);
}

TEST_F(FrellingtonShaft, ClickingTheCombinationIntoTheDialOpensTheSafe) {
	enterLowerLevel();
	engine->setBexelPosition(180, 141);
	engine->setFennickPosition(160, 137);
	// The flag was set directly instead of by climbing down, which would have brought these
	// objects in, so they are placed here to be found by a click.
	engine->moveObjectToRoom(378, 37);
	engine->moveObjectToRoom(379, 37);
	// A left click as the player makes it: the main loop takes it on its next pass.
	const auto click = [&](int x, int y) {
		host->events().addClick(host->millis(), x, y);
		engine->mainLoopPass();
	};
	const int pushVerb = 3 + 24 * 5 + 5, pullVerb = 3 + 24 * 6 + 5;
	const struct {
		int verb, times;
	} combination[] = { { pushVerb, 3 }, { pullVerb, 5 }, { pushVerb, 4 }, { pullVerb, 8 }, { pushVerb, 1 }, { pullVerb, 8 } };
	for (const auto &step : combination) {
		click(step.verb, 175);
		for (int i = 0; i < step.times; i++)
			click(112, 100);
	}
	EXPECT_TRUE(lockOpen());
	EXPECT_EQ(logic()._r37_safeDialPosition, 5);
	EXPECT_EQ(background(109, 97), kDial + 5);
}

TEST_F(FrellingtonShaft, WrongTurnsRestartTheCombination) {
	const struct {
		const char *what;
		int dialBefore;
		bool pull;
		int times;
		// The direction is the one wanted next, 0 for push and 1 for pull. Two pushes from 0 give
		// count 2 and dial 6; the third completes the step, so the count returns to 0, the
		// direction becomes 1 and the dial is at 5. A fourth push drops the step back to 0 but
		// still moves the dial to 4.
		int step, count, direction, dialAfter;
	} cases[] = {
		// Only from dial 0 can a combination begin; the wrong turns still move the dial.
		{ "first turn off zero", 2, false, 1, 0, 0, 0, 1 },
		{ "first turn off zero, pulled", 6, true, 1, 0, 0, 0, 7 },
		{ "the wrong way", 0, true, 1, 0, 0, 0, 1 },
		// The step advances at its count, so a fourth push is already the wrong way.
		{ "one push too many", 0, false, 4, 0, 0, 0, 4 },
		{ "two right", 0, false, 2, 0, 2, 0, 6 },
		{ "the first step", 0, false, 3, 1, 0, 1, 5 },
	};
	for (const auto &c : cases) {
		logic()._r37_safeDialPosition = c.dialBefore;
		// The cases share one engine, so progress left by the one before would count as turns
		// already made.
		logic()._r37_safeTurnCount = logic()._r37_safeCombinationStep = logic()._r37_safeTurnDirection = 0;
		enterLowerLevel();
		turn(c.pull, c.times);
		EXPECT_EQ(logic()._r37_safeCombinationStep, c.step) << c.what;
		EXPECT_EQ(logic()._r37_safeTurnCount, c.count) << c.what;
		EXPECT_EQ(logic()._r37_safeTurnDirection, c.direction) << c.what;
		EXPECT_EQ(logic()._r37_safeDialPosition, c.dialAfter) << c.what;
		EXPECT_EQ(background(109, 97), kDial + c.dialAfter) << c.what;
	}
}

TEST_F(FrellingtonShaft, TheHandleWaitsForTheLockAndAWrongTurnClosesItAgain) {
	enterLowerLevel();
	engine->_objectNumber = 378;
	EXPECT_EQ(logic().handleVerbPull(), 1);
	// The lock is opened by its bit alone with no turns entered, so the pull from dial 3 cannot
	// belong to a combination and must take the bit away.
	logic()._r37_flags |= 0x02;
	logic()._r37_safeDialPosition = 3;
	turn(true, 1); // from dial 3 with nothing entered: wrong
	EXPECT_FALSE(lockOpen());
	engine->_objectNumber = 378;
	EXPECT_EQ(logic().handleVerbPull(), 1);
	EXPECT_EQ(logic()._r37_flags & 0x04, 0);
}

TEST_F(FrellingtonShaft, TheShaftsVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object;
		bool bexel;
		int result;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 377, true, 40 }, { &GameLogic::handleVerbPickUp, "pick up", 377, false, 41 },
		{ &GameLogic::handleVerbPickUp, "pick up", 378, true, 0 },  { &GameLogic::handleVerbPush, "push", 378, true, 0 },
		{ &GameLogic::handleVerbPull, "pull", 380, true, 0 },       { &GameLogic::handleVerbUse, "use", 380, true, 0 },
		{ &GameLogic::handleVerbOpen, "open", 380, true, 0 },
	};
	for (const auto &c : cases) {
		enterLowerLevel();
		if (c.bexel)
			engine->selectActorBexel();
		else
			engine->selectActorFennick();
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
	}
	// What the open safe holds.
	logic()._r37_flags = 0x07;
	enterRoom(37);
	engine->moveObjectToRoom(375, 37);
	engine->moveObjectToRoom(376, 37);
	engine->_objectNumber = 375;
	// A taken object arrives in the inventory under another number: 375 becomes 75 and 376 becomes
	// 42. Each also sets its own bit, so 0x07 + 0x10 + 0x08 gives the final 0x1F.
	EXPECT_EQ(logic().handleVerbPickUp(), 42);
	EXPECT_TRUE(carried(75));
	EXPECT_EQ(background(102, 102), kNoMoney);
	engine->_objectNumber = 376;
	EXPECT_EQ(logic().handleVerbPickUp(), 43);
	EXPECT_TRUE(carried(42));
	EXPECT_EQ(background(101, 95), kNoKeys);
	EXPECT_EQ(logic()._r37_flags, 0x1F);
}

TEST_F(FrellingtonShaft, EveryVisitToTheUpperLevelReplaysTheClimbIn) {
	enterRoom(37);
	// Both actors stay off the room at -1 until the event has shown them climbing in.
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_fennickX, -1);
	ASSERT_EQ(engine->_roomEventNum, 1);
	const uint32 start = host->millis();
	runRoomEvent();
	// 24 frames on the ladder and 3 of Fennick stepping off.
	EXPECT_GE(host->millis() - start, 27u * 200u);
	// At 200 ms a frame, 27 frames make 5400 ms; the limits allow less than one frame more.
	EXPECT_LT(host->millis() - start, 28u * 200u);
	EXPECT_EQ(engine->_bexelX, 163);
	EXPECT_EQ(engine->_bexelY, 70);
	EXPECT_EQ(engine->_fennickX, 138);
	EXPECT_EQ(engine->_fennickY, 75);
	// A reload on the upper level asks for it again; on the lower one it does not.
	engine->loadRoomBackground();
	EXPECT_EQ(engine->_roomEventNum, 1);
	engine->_roomEventNum = 0;
	logic()._r37_flags = 0x01;
	engine->loadRoomBackground();
	EXPECT_EQ(engine->_roomEventNum, 0);
}

TEST_F(FrellingtonShaft, DownToTheSafeAndBackUpAndOut) {
	enterRoom(37);
	runRoomEvent();
	uint32 start = host->millis();
	engine->_objectNumber = 374;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	// 3 frames stepping on, 35 climbing, 3 stepping off.
	EXPECT_GE(host->millis() - start, 41u * 200u);
	EXPECT_LT(host->millis() - start, 42u * 200u);
	EXPECT_EQ(logic()._r37_flags, 0x01);
	EXPECT_EQ(engine->_bexelX, 135);
	EXPECT_EQ(engine->_bexelY, 141);
	EXPECT_EQ(engine->_fennickX, 160);
	EXPECT_EQ(engine->_fennickY, 137);
	// The climb exchanges the objects of the two levels. The safe is still closed, so its contents
	// 375 to 377 stay away.
	for (int object : { 378, 379, 380, 381 })
		EXPECT_EQ(engine->getObjectRoom(object), 37) << object;
	for (int object : { 373, 374, 375, 376, 377 })
		EXPECT_EQ(engine->getObjectRoom(object), kRoomNowhere) << object;
	// Shows that the mask of the lower level is in use: row 50 lies above its walkable part, which
	// starts at row 75. After the climb back the same point is walkable again.
	EXPECT_FALSE(engine->walkIsPixelWalkable(100, 50));
	EXPECT_TRUE(engine->walkIsPixelWalkable(100, 100));

	start = host->millis();
	engine->_objectNumber = 381;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	// 3, 32 and 3 frames.
	EXPECT_GE(host->millis() - start, 38u * 200u);
	EXPECT_LT(host->millis() - start, 39u * 200u);
	EXPECT_EQ(logic()._r37_flags, 0x00);
	EXPECT_EQ(engine->_bexelX, 156);
	EXPECT_EQ(engine->_bexelY, 75);
	EXPECT_EQ(engine->_fennickX, 178);
	EXPECT_EQ(engine->_fennickY, 75);
	for (int object : { 373, 374 })
		EXPECT_EQ(engine->getObjectRoom(object), 37) << object;
	for (int object : { 375, 376, 377, 378, 379, 380, 381 })
		EXPECT_EQ(engine->getObjectRoom(object), kRoomNowhere) << object;
	EXPECT_TRUE(engine->walkIsPixelWalkable(100, 50));

	start = host->millis();
	engine->_objectNumber = 373;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	// 3 and 20 frames.
	EXPECT_GE(host->millis() - start, 23u * 200u);
	EXPECT_LT(host->millis() - start, 24u * 200u);
	EXPECT_EQ(logic()._r37_flags, 0x20);
	EXPECT_EQ(engine->_currentRoomNumber, 17);
}

TEST_F(FrellingtonShaft, ClimbingDownToAnOpenSafeLeavesWhatWasTaken) {
	logic()._r37_flags = 0x0E; // lock and safe open, keys taken
	// Bit 0x01 is not set, so this is the upper level, and entering asks for the climb in;
	// clearing the event skips it.
	enterRoom(37);
	engine->_roomEventNum = 0;
	engine->_objectNumber = 374;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	// An open safe means no handle, dial or 380, and 376 stays away because its bit 0x08 is set.
	// The money bit 0x10 is not set, so 375 is still there.
	for (int object : { 378, 379, 380, 376 })
		EXPECT_EQ(engine->getObjectRoom(object), kRoomNowhere) << object;
	for (int object : { 375, 377, 381 })
		EXPECT_EQ(engine->getObjectRoom(object), 37) << object;
}

// --- Room 38, the villains' room ---

const byte kSecondBackground = 50, kHypno = 60;

// Bits of _r38_flags here: 0x01 set by entering, 0x02 the first trap done, 0x04 Liora's trap done,
// 0x08 the villains caught. Bit 0x01 of _r35_flags means that Liora is free.
class FrellingtonTrapRoom : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("backg2", 320, 150, kSecondBackground));
		pictures.push_back(solidPicture("nolior", 4, 4, 51));
		for (int i = 0; i < 20; i++)
			pictures.push_back(solidPicture(Common::String::format("hypno%d", i), 4, 4, kHypno + i));
		const struct {
			const char *name;
			int count;
		} anims[] = { { "atrap", 12 }, { "btrap", 25 }, { "apulrg", 28 }, { "bpulrg", 21 }, { "noo", 21 }, { "aendit", 10 }, { "bendit", 4 } };
		for (const auto &a : anims)
			for (int i = 0; i < a.count; i++)
				pictures.push_back(solidPicture(Common::String::format("%s%d", a.name, i), 4, 4, 90));
		writeRoomFiles(38, pictures);
		for (int room : { 8, 24 })
			writeRoomFiles(room, Common::Array<GxlMember>());
		onlyRooms({ 38 });
	}
	// The static objects of the rooms share one array; the map gives the position of this room's
	// first one, and index counts from there.
	int staticX(int index) { return engine->_staticRoomObjects[kStaticRoomObjectsMap[38].first + index]._x; }
	int staticY(int index) { return engine->_staticRoomObjects[kStaticRoomObjectsMap[38].first + index]._y; }
};

TEST_F(FrellingtonTrapRoom, TheRoomShowsLioraOnceSheIsFreeAndTheCaughtVillainsAtTheEnd) {
	const struct {
		byte r35, r38;
		bool animations;
		int liora;
		int static1X, static2X;
		byte background;
	} cases[] = {
		{ 0x00, 0x00, true, kRoomNowhere, -1, -1, 0 },
		{ 0x01, 0x00, true, 38, 220, -1, 0 },
		{ 0x01, 0x02, true, 38, 220, -1, 0 },
		// After Liora's trap (a saved game loaded there): she stays gone, her place empty.
		{ 0x01, 0x06, true, kRoomNowhere, -1, -1, 0 },
		{ 0x01, 0x0E, false, kRoomNowhere, -1, 166, kSecondBackground },
	};
	for (const auto &c : cases) {
		engine->stopRoomAnimations();
		logic()._r35_flags = c.r35;
		logic()._r38_flags = c.r38;
		engine->setStaticRoomObjectPosition(38, 0, 2, -1, 0);
		// Entering with 0x06 takes Liora away by itself. With 0x08 set the test removes her first,
		// as her trap would have done earlier.
		if (c.liora == kRoomNowhere && c.r38 & 0x08)
			engine->moveObjectToNowhere(391);
		enterRoom(38);
		EXPECT_EQ(logic()._r38_flags, c.r38 | 0x01) << int(c.r38);
		EXPECT_EQ(engine->_roomAnimationsActive, c.animations) << int(c.r38);
		EXPECT_EQ(engine->getObjectRoom(391), c.liora) << int(c.r38);
		EXPECT_EQ(staticX(1), c.static1X) << int(c.r38);
		EXPECT_EQ(staticX(2), c.static2X) << int(c.r38);
		EXPECT_EQ(background(300, 140), c.background) << int(c.r38);
		// The patch over Liora's place is expected only after her trap and before the end: 0x06 &
		// 0x0C is 0x04 and gives 51, while 0x0E leaves 0x0C and the second background shows there.
		EXPECT_EQ(background(168, 76), (c.r38 & 0x0C) == 0x04 ? 51 : c.background) << int(c.r38);
	}
	EXPECT_EQ(staticY(2), 94);
}

TEST_F(FrellingtonTrapRoom, TheHypnoBoardTurns) {
	enterRoom(38);
	for (int pass = 0; pass < 3; pass++) {
		host->advanceTime(650);
		// The timers must move before the animations are drawn, since the counter of timer 0 picks
		// the frame. The 20 frames repeat: a counter of 23 shows frame 3, colour 63.
		engine->updateAnimationTimers();
		logic().updateRoomAnimations();
		EXPECT_EQ(background(8, 38), kHypno + engine->getAnimationTimerCounter(0) % 20) << pass;
	}
}

TEST_F(FrellingtonTrapRoom, TheTrapsComeInTheirOrderAndTheRagCatchesTheVillains) {
	// Liora has to be free on entering, or she is not in the room for the second trap.
	logic()._r35_flags = 0x01;
	enterRoom(38);
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object, result;
	} early[] = {
		{ &GameLogic::handleVerbUse, "use", 391, 0 },  { &GameLogic::handleVerbPull, "pull", 392, 5 },
		{ &GameLogic::handleVerbUse, "use", 392, 7 },  { &GameLogic::handleVerbUse, "use", 397, 7 },
		{ &GameLogic::handleVerbUse, "use", 393, 76 }, { &GameLogic::handleVerbUse, "use", 398, 77 },
		{ &GameLogic::handleVerbUse, "use", 394, 0 },  { &GameLogic::handleVerbPull, "pull", 397, 0 },
	};
	for (const auto &c : early) {
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
	}
	// The first trap: Bexel used on himself here.
	engine->selectActorBexel();
	engine->_verbNumber = 3;
	engine->_objectNumber = kObjectBexel;
	engine->_firstObjectNumber = kObjectBexel;
	engine->handleVerbUse();
	EXPECT_EQ(logic()._r38_flags, 0x03);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_fennickX, -1);
	engine->_objectNumber = 392;
	// The rag still refuses: it needs Liora's trap done as well, and gives -1 only then.
	EXPECT_EQ(logic().handleVerbPull(), 5);
	// The second trap: Liora.
	engine->_objectNumber = 391;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(logic()._r38_flags, 0x07);
	EXPECT_EQ(engine->getObjectRoom(391), kRoomNowhere);
	EXPECT_EQ(staticX(1), -1);
	// The rag.
	engine->_objectNumber = 392;
	EXPECT_EQ(logic().handleVerbPull(), -1);
	EXPECT_EQ(logic()._r38_flags, 0x0F);
	EXPECT_EQ(engine->getObjectRoom(392), kRoomNowhere);
	EXPECT_FALSE(engine->_roomAnimationsActive);
	// The first trap left both actors at -1; after the rag they stand in the room again.
	EXPECT_EQ(engine->_bexelX, 126);
	EXPECT_EQ(engine->_bexelY, 137);
	EXPECT_EQ(engine->_fennickX, 209);
	EXPECT_EQ(engine->_fennickY, 132);
	EXPECT_EQ(background(300, 140), kSecondBackground);
	EXPECT_EQ(engine->_currentText, "c04r line 348");
	// From now on the town map leads straight into room 8.
	engine->_gameState = kStateMap;
	engine->gameMapOpen();
	EXPECT_EQ(engine->_currentRoomNumber, 8);
	EXPECT_EQ(engine->_gameState, kStateRoom);
}

TEST_F(FrellingtonTrapRoom, TheExitStopsTheBoard) {
	enterRoom(38);
	engine->_objectNumber = 390;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
	EXPECT_FALSE(engine->_roomAnimationsActive);
}

// --- Room 39, the hinged door ---

const byte kDoorGone = 70, kBexelShooting = 71, kFennickShooting = 72, kShot = 73;

// Object 400 with item 52 fires the shot if bit 0x01 of _r39_flags is set; 0x02 marks the door
// gone, and 0x04 and 0x08 that Bexel or Fennick is shooting.
class FrellingtonHingedDoor : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("shoot13", 8, 8, kDoorGone));
		pictures.push_back(solidPicture("wshoot", 8, 8, kBexelShooting));
		pictures.push_back(solidPicture("gshoot", 8, 8, kFennickShooting));
		// The shot's last frame is the picture of the door gone.
		for (int i = 0; i < 13; i++)
			pictures.push_back(solidPicture(Common::String::format("shoot%d", i), 8, 8, kShot));
		writeRoomFiles(39, pictures);
		writeRoomFiles(24, Common::Array<GxlMember>());
		onlyRooms({ 39 });
	}
};

TEST_F(FrellingtonHingedDoor, TheDoorsVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		// firstObject is the item used on the object. Item 52 on object 400 with 0x01 set is not
		// in the table: that pair fires the shot, as the next test shows.
		int object, firstObject;
		byte flags;
		int result;
	} cases[] = {
		{ &GameLogic::handleVerbUse, "use", 400, 52, 0x00, 64 }, { &GameLogic::handleVerbUse, "use", 400, 50, 0x00, 65 },
		{ &GameLogic::handleVerbUse, "use", 400, 50, 0x01, 65 }, { &GameLogic::handleVerbUse, "use", 400, 42, 0x01, 0 },
		{ &GameLogic::handleVerbUse, "use", 401, 52, 0x01, 63 }, { &GameLogic::handleVerbUse, "use", 401, 52, 0x00, 64 },
		{ &GameLogic::handleVerbUse, "use", 401, 50, 0x00, 63 }, { &GameLogic::handleVerbUse, "use", 401, 42, 0x00, 0 },
		{ &GameLogic::handleVerbUse, "use", 402, 52, 0x01, 0 },  { &GameLogic::handleVerbOpen, "open", 402, 0, 0x00, 4 },
		{ &GameLogic::handleVerbOpen, "open", 400, 0, 0x00, 0 },
	};
	for (const auto &c : cases) {
		logic()._r39_flags = c.flags;
		enterRoom(39);
		engine->_objectNumber = c.object;
		engine->_firstObjectNumber = c.firstObject;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object << " " << c.firstObject << " " << int(c.flags);
		EXPECT_EQ(logic()._r39_flags, c.flags) << c.verbName << " " << c.object;
	}
	const struct {
		int object, cell, arrival;
	} exits[] = { { 399, 32, 2 }, { 403, 49, 4 } };
	// Both exits lead into the maze in room 24, but to different cells: 32 from object 399 and 49
	// from object 403.
	for (const auto &e : exits) {
		enterRoom(39);
		engine->_objectNumber = e.object;
		EXPECT_EQ(logic().handleVerbUse(), -1) << e.object;
		EXPECT_EQ(engine->_currentRoomNumber, 24) << e.object;
		EXPECT_EQ(logic()._r24_mazePosition, e.cell) << e.object;
		EXPECT_EQ(logic()._r24_mazeRoomNumber, e.arrival) << e.object;
	}
}

TEST_F(FrellingtonHingedDoor, TheAcidShotTakesTheDoorAway) {
	for (bool bexel : { true, false }) {
		// The first pass takes the door away, so flag, objects and exit 403 are put back for the
		// second actor.
		logic()._r39_flags = 0x01;
		for (int object : { 400, 401, 402 })
			engine->moveObjectToRoom(object, 39);
		engine->moveObjectToNowhere(403);
		if (bexel)
			engine->selectActorBexel();
		else
			engine->selectActorFennick();
		engine->setBexelPosition(150, 120);
		engine->setFennickPosition(200, 120);
		enterRoom(39);
		engine->_objectNumber = 400;
		engine->_firstObjectNumber = 52;
		EXPECT_EQ(logic().handleVerbUse(), -1) << bexel;
		// Bits 0x04 and 0x08 must be gone again; one left over would draw a shooter on the next
		// visit.
		EXPECT_EQ(logic()._r39_flags, 0x03) << bexel;
		for (int object : { 400, 401, 402 })
			EXPECT_EQ(engine->getObjectRoom(object), kRoomNowhere) << bexel << " " << object;
		EXPECT_EQ(engine->getObjectRoom(403), 39) << bexel;
		// The shooter is back where it stood, one pixel to the left.
		EXPECT_EQ(bexel ? engine->_bexelX : engine->_fennickX, bexel ? 149 : 199) << bexel;
		EXPECT_EQ(background(108, 49), kDoorGone) << bexel;
		// The shooter pictures are 8 wide, at x = 87 for Bexel and 88 for Fennick. Column 87 would
		// show a leftover of the first and column 95 one of the second.
		EXPECT_EQ(background(87, 90), 0) << bexel;
		EXPECT_EQ(background(95, 90), 0) << bexel;
	}
	// While the shot runs the shooter is drawn as its picture.
	const struct {
		byte flags;
		int x;
		byte colour;
	} pictures[] = { { 0x04, 87, kBexelShooting }, { 0x08, 88, kFennickShooting }, { 0x0C, 87, kBexelShooting } };
	// With both bits set, as in 0x0C, Bexel's picture is the one shown.
	for (const auto &p : pictures) {
		logic()._r39_flags = p.flags;
		enterRoom(39);
		EXPECT_EQ(background(p.x, 90), p.colour) << int(p.flags);
		EXPECT_EQ(background(p.x + 8, 90), 0) << int(p.flags);
	}
}

} // End of anonymous namespace
