/*
 * Checks the verbs, dialogs, events and drawing of rooms 25 to 30 against archives built by the
 * fixtures from small one-colour pictures, so that one background pixel tells which picture was
 * drawn there. A test puts the logic's flags or index and the engine's event number in a known
 * state, enters the room, then calls a handler or runs the pending event and reads the outcome
 * from the engine's fields. Engine and logic keep their state through a whole test, so the loops
 * over cases set again what an earlier case may have changed. Colour 0 stands for bare background,
 * which is why no picture looked for by its colour uses it.
 */
#include <gtest/gtest.h>

#include "fixtures/story_rooms.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// --- Rooms 25 to 27, the maze's side rooms ---

const byte kHoleColours[2] = { 60, 61 };

// Gives the three side rooms the same two hole pictures. A pixel's colour therefore tells only
// whether the hole's index is even or odd; the room and the place on screen tell the rest.
class FrellingtonSideRooms : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("hole0", 8, 8, kHoleColours[0]));
		pictures.push_back(solidPicture("hole1", 8, 8, kHoleColours[1]));
		for (int room : { 25, 26, 27 })
			writeRoomFiles(room, pictures);
		// Room 24, the maze, gets an archive without pictures because the openings of the side
		// rooms lead there.
		writeRoomFiles(24, Common::Array<GxlMember>());
		onlyRooms({ 25, 26, 27 });
	}
};

// Each room owns two neighbouring indices: 0 and 1 belong to room 25, 2 and 3 to room 26, 4 and 5
// to room 27. Index 3 is thus drawn in room 26 at (183, 59) with the picture hole1, colour 61.
TEST_F(FrellingtonSideRooms, TheHoleIsDrawnWhereItsIndexSays) {
	const struct {
		int room, holeIndex, x, y;
	} cases[] = {
		{ 25, 0, 79, 48 }, { 25, 1, 289, 37 }, { 26, 2, 63, 52 }, { 26, 3, 183, 59 }, { 27, 4, 274, 50 }, { 27, 5, 75, 64 },
	};
	for (const auto &c : cases) {
		logic()._r25_holeIndex = c.holeIndex;
		enterRoom(c.room);
		EXPECT_EQ(background(c.x, c.y), kHoleColours[c.holeIndex % 2]) << c.holeIndex;
		// The picture is 8 by 8, so an offset of 7 reaches its last pixel, while the pixel left of
		// x must still be background. For index 3 that means 61 at (190, 66) and 0 at (182, 59).
		EXPECT_EQ(background(c.x + 7, c.y + 7), kHoleColours[c.holeIndex % 2]) << c.holeIndex;
		EXPECT_EQ(background(c.x - 1, c.y), 0) << c.holeIndex;
	}
	// Without a hole only the background.
	logic()._r25_holeIndex = -1;
	enterRoom(25);
	// The places of all six holes are read, not just the two of room 25, so a hole drawn at
	// another room's place would show up too.
	for (const auto &c : cases)
		EXPECT_EQ(background(c.x, c.y), 0) << c.holeIndex;
}

TEST_F(FrellingtonSideRooms, EveryRedrawPutsTheActorsBackInTheMiddle) {
	for (int room : { 25, 26, 27 }) {
		logic()._r25_holeIndex = -1;
		// Both actors start away from the middle, so the positions expected below can only come
		// from the room's own drawing.
		engine->setBexelPosition(20, 100);
		engine->setFennickPosition(40, 100);
		enterRoom(room);
		EXPECT_EQ(engine->_bexelX, 150) << room;
		EXPECT_EQ(engine->_bexelY, 125) << room;
		EXPECT_EQ(engine->_fennickX, 180) << room;
		EXPECT_EQ(engine->_fennickY, 125) << room;
		engine->setBexelPosition(20, 100);
		engine->setFennickPosition(40, 100);
		// Reloading the background without changing the room moves the actors as well. Code that
		// redraws one of these rooms must expect to lose the positions they had.
		engine->loadRoomBackground();
		EXPECT_EQ(engine->_bexelX, 150) << room;
		EXPECT_EQ(engine->_fennickX, 180) << room;
	}
}

TEST_F(FrellingtonSideRooms, OpeningsLeadBackIntoTheMaze) {
	const struct {
		// Where an opening leads depends on the maze cell as well as on the object: 313 leads from
		// cell 17 to cell 14, but from cell 23 to cell 28. Two openings can also share a cell and
		// differ only in the arrival, as 319 and 320 do from cell 11, both reaching cell 7 with
		// arrivals 5 and 4.
		int cell, room, object;
		int newCell, arrival;
	} cases[] = {
		{ 17, 25, 313, 14, 4 }, { 17, 25, 315, 15, 2 }, { 23, 25, 313, 28, 2 }, { 23, 25, 314, 16, 3 },
		{ 20, 26, 316, 15, 5 }, { 20, 26, 318, 25, 3 }, { 47, 26, 317, 45, 4 }, { 47, 26, 316, 46, 5 },
		{ 11, 27, 319, 7, 5 },  { 11, 27, 320, 7, 4 },  { 40, 27, 321, 34, 3 }, { 40, 27, 319, 48, 5 },
	};
	for (const auto &c : cases) {
		// The verb overwrites the cell with the new one, so it has to be set again before each
		// case.
		logic()._r24_mazePosition = c.cell;
		enterRoom(c.room);
		engine->_objectNumber = c.object;
		EXPECT_EQ(logic().handleVerbUse(), -1) << c.cell << " " << c.object;
		EXPECT_EQ(engine->_currentRoomNumber, 24) << c.cell << " " << c.object;
		EXPECT_EQ(logic()._r24_mazePosition, c.newCell) << c.cell << " " << c.object;
		EXPECT_EQ(logic()._r24_mazeRoomNumber, c.arrival) << c.cell << " " << c.object;
	}
	enterRoom(25);
	// 312 and 322 lie just outside the openings' range of 313 to 321. An object the room does not
	// know gives 0 and changes no room, where a handled one gives -1.
	for (int object : { 312, 322, 100 }) {
		engine->_objectNumber = object;
		EXPECT_EQ(logic().handleVerbUse(), 0) << object;
		EXPECT_EQ(engine->_currentRoomNumber, 25) << object;
	}
}

// A cell has one of three effects: it puts exactly one hole object in its room and sets the index,
// it clears the index to -1 with no hole, or it leaves the index alone. The hole objects end up
// nowhere unless chosen. Cell 47, for example, gives index 2 and object 317 in room 26, with the
// other five nowhere.
TEST_F(FrellingtonSideRooms, TheCellLeftFromChoosesTheWallHole) {
	const int holes[] = { 314, 315, 317, 318, 320, 321 };
	const struct {
		int position;
		int object, room, holeIndex;
	} cases[] = {
		{ 3, -1, -1, -1 },     { 10, -1, -1, -1 },    { 31, -1, -1, -1 },    { 11, 320, 27, 4 },  { 17, 315, 25, 1 },
		{ 20, 318, 26, 3 },    { 23, 314, 25, 0 },    { 40, 321, 27, 5 },    { 47, 317, 26, 2 },
		// Any other cell (an exit) hides the holes and keeps the index.
		{ 0, -1, -1, 9 },      { 72, -1, -1, 9 },
	};
	for (const auto &c : cases) {
		// 9 is neither a hole's index (0 to 5) nor -1, so finding it after the call proves that
		// the index was not written.
		logic()._r25_holeIndex = 9;
		// The six objects are first put in a room, so that finding them nowhere afterwards shows
		// that the call moved them.
		for (int hole : holes)
			engine->moveObjectToRoom(hole, 25);
		logic().r25_updateMazeRoomHole(c.position);
		EXPECT_EQ(logic()._r25_holeIndex, c.holeIndex) << c.position;
		for (int hole : holes)
			EXPECT_EQ(engine->getObjectRoom(hole), hole == c.object ? c.room : kRoomNowhere) << c.position << " " << hole;
	}
}

// A loaded side room shows the wall hole of the loaded game (the one whose object lies in the
// room), whatever hole the game left last showed.
TEST_F(FrellingtonSideRooms, ALoadedSideRoomShowsTheHoleOfTheLoadedGame) {
	const struct {
		int room, cell, holeIndex, x, y;
	} cases[] = {
		{ 26, 20, 3, 183, 59 }, // hole 318 in room 26
		{ 25, 23, 0, 79, 48 },  // hole 314 in room 25
		{ 25, 3, -1, 0, 0 },    // no hole
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.cell);
		// This sets both the index and the hole object's room, and so has to come before the entry
		// that draws the room and the save that records it.
		logic().r25_updateMazeRoomHole(c.cell);
		enterRoom(c.room);
		ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "side room").getCode());
		// The game left goes on to show room 27's second hole.
		logic().r25_updateMazeRoomHole(40);
		ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
		// Just before the load the index is 5, from cell 40. For the save made in cell 20 it must
		// be 3 again, or the loaded room would be drawn with the wrong hole.
		EXPECT_EQ(logic()._r25_holeIndex, c.holeIndex);
		EXPECT_EQ(background(75, 64), 0); // room 27's second hole is not drawn
		// The row without a hole has only fillers for x and y, so its pixel is not looked at.
		if (c.holeIndex != -1) {
			EXPECT_EQ(background(c.x, c.y), kHoleColours[c.holeIndex % 2]);
		}
	}
}

// --- Room 28, the lizard hall ---

const byte kLizardGone = 70;

// Supplies the picture series of the lizard hall and an empty room 24 for its exit. Only the last
// picture of the leaving, repxit10, has colour 70; its earlier frames are 71 and the other series
// 72 to 75, so no frame in between can pass for the finished leaving.
class FrellingtonLizardHall : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		for (int i = 0; i <= 10; i++)
			pictures.push_back(solidPicture(Common::String::format("repxit%d", i), 20, 20, i == 10 ? kLizardGone : 71));
		for (int i = 0; i < 6; i++)
			pictures.push_back(solidPicture(Common::String::format("reptalk%d", i), 10, 10, 72));
		for (int i = 0; i <= 4; i++)
			pictures.push_back(solidPicture(Common::String::format("scepter%d", i), 10, 10, 73));
		for (int i = 0; i <= 10; i++)
			pictures.push_back(solidPicture(Common::String::format("zapwg%d", i), 10, 10, 74));
		for (int i = 0; i <= 3; i++)
			pictures.push_back(solidPicture(Common::String::format("crysgun%d", i), 10, 10, 75));
		writeRoomFiles(28, pictures);
		writeRoomFiles(24, Common::Array<GxlMember>());
		onlyRooms({ 28 });
	}
};

// Two bits act independently: 0x01 keeps the lizard's speech from being started again, and 0x02
// draws the lizard as gone. With 0x02 alone the speech is still due although the lizard is gone.
TEST_F(FrellingtonLizardHall, TheLizardSpeaksOnTheFirstVisitAndIsGoneAfterItsLeaving) {
	const struct {
		byte flags;
		int event;
		bool gone;
	} cases[] = { { 0x00, 1, false }, { 0x01, 0, false }, { 0x03, 0, true }, { 0x02, 1, true } };
	for (const auto &c : cases) {
		logic()._r28_flags = c.flags;
		// Entering the room is expected to leave 0 when no speech is due, so the 1 from an earlier
		// case must not linger.
		engine->_roomEventNum = 0;
		enterRoom(28);
		EXPECT_EQ(engine->_roomEventNum, c.event) << int(c.flags);
		EXPECT_EQ(background(0, 33), c.gone ? kLizardGone : 0) << int(c.flags);
		// The picture is 20 by 20 and starts at (0, 33), which makes (19, 52) its last pixel.
		EXPECT_EQ(background(19, 52), c.gone ? kLizardGone : 0) << int(c.flags);
	}
}

TEST_F(FrellingtonLizardHall, OnlyTheExitIsOfUse) {
	enterRoom(28);
	for (int object : { 322, 323, 325, 326 }) {
		engine->_objectNumber = object;
		EXPECT_EQ(logic().handleVerbUse(), 0) << object;
	}
	engine->_objectNumber = 324;
	EXPECT_EQ(logic().handleVerbUse(), -1);
	EXPECT_EQ(engine->_currentRoomNumber, 24);
}

TEST_F(FrellingtonLizardHall, TheLizardHandsOverTheSquirtGunAndAsksItsQuestion) {
	// The event must end in the same state whichever actor is active when it starts.
	for (bool bexel : { true, false }) {
		// The first pass sets bit 0x01 and puts object 52 in the inventory. Without undoing both,
		// the second pass would have no event to run and would find the object already there.
		logic()._r28_flags = 0;
		engine->moveObjectToNowhere(52);
		if (bexel)
			engine->selectActorBexel();
		else
			engine->selectActorFennick();
		enterRoom(28);
		runRoomEvent();
		EXPECT_EQ(logic()._r28_flags, 0x01) << bexel;
		EXPECT_EQ(engine->getObjectRoom(52), kRoomInventory) << bexel;
		EXPECT_EQ(engine->_bexelX, 172) << bexel;
		EXPECT_EQ(engine->_bexelY, 136) << bexel;
		EXPECT_EQ(engine->_fennickX, 142) << bexel;
		EXPECT_EQ(engine->_fennickY, 136) << bexel;
		EXPECT_EQ(engine->_gameState, kStateDialog) << bexel;
		EXPECT_EQ(engine->_dialogChoices[0], 18) << bexel;
		EXPECT_EQ(engine->_dialogChoices[3], 21) << bexel;
		// Four choices, 18 to 21, are offered; -1 marks the unused fifth slot.
		EXPECT_EQ(engine->_dialogChoices[4], -1) << bexel;
		EXPECT_EQ(engine->_currentText, "c04r line 34") << bexel;
	}
}

TEST_F(FrellingtonLizardHall, TheLizardsDialog) {
	const struct {
		int line;
		bool again;
		int reply1, reply2;
		int gameState, event, choice0;
	} cases[] = {
		{ 18, true, 35, -1, kStateDialog, 0, 22 }, { 21, true, 35, -1, kStateDialog, 0, 22 },
		{ 22, false, 36, 37, kStateRoom, 2, 1 },   { 26, false, 36, 37, kStateRoom, 2, 1 },
		{ 17, false, -1, -1, kStateDialog, 0, 1 }, { 27, false, -1, -1, kStateDialog, 0, 1 },
	};
	enterRoom(28);
	for (const auto &c : cases) {
		engine->_gameState = kStateDialog;
		engine->_roomEventNum = 0;
		// The list starts with 1, which is no line of this dialog, so a first choice of 1
		// afterwards shows that the handler left the list alone.
		engine->setDialogChoices(1, 2, -1, -1, -1);
		engine->_selectedDialogChoice = c.line;
		// These have no starting values, so the handler must write all five on each path, with -1
		// for a missing reply and, when there is no reply at all, for the position.
		int x, y, r1, r2, r3;
		EXPECT_EQ(logic().handleDialogSelect(x, y, r1, r2, r3), c.again) << c.line;
		EXPECT_EQ(r1, c.reply1) << c.line;
		EXPECT_EQ(r2, c.reply2) << c.line;
		EXPECT_EQ(r3, -1) << c.line;
		EXPECT_EQ(x, r1 == -1 ? -1 : 150) << c.line;
		EXPECT_EQ(y, r1 == -1 ? -1 : 10) << c.line;
		EXPECT_EQ(engine->_gameState, c.gameState) << c.line;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.line;
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.line;
	}
}

TEST_F(FrellingtonLizardHall, TheLizardLeavesForGood) {
	// With the first visit marked as done, entering does not start the speech, and event 2 can be
	// set by hand as the dialog's last lines do.
	logic()._r28_flags = 0x01;
	engine->selectActorFennick();
	enterRoom(28);
	engine->_roomEventNum = 2;
	runRoomEvent();
	// The leaving adds 0x02 to the 0x01 already there, which keeps the lizard gone on later
	// entries.
	EXPECT_EQ(logic()._r28_flags, 0x03);
	EXPECT_EQ(engine->getObjectRoom(322), kRoomNowhere);
	// Both actors had their say; the active one is the same again.
	EXPECT_EQ(engine->_currentText, "c04 line 28");
	EXPECT_TRUE(engine->isActorFennick());
	EXPECT_FALSE(engine->_isTextVisible);
	EXPECT_EQ(background(0, 33), kLizardGone);
}

// --- Room 29, the laboratory ---

const byte kAcid = 80, kDoctor = 81, kCoil = 82, kTorch = 92, kMachine = 96;

// Gives the laboratory a stool picture with a palette of its own and one colour to each animation
// frame. The coil has 82 to 91, the torch 92 to 95 and the machine 96 to 99, so the ranges do not
// overlap and a pixel names both the series and the frame.
class FrellingtonLaboratoryDoctor : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		Bytes palette = testPalette();
		// Bytes 3 to 5 are the red, green and blue of colour 1. A 9 there means the stool's
		// palette is in force, while the background's own palette has 1.
		palette[3] = palette[4] = palette[5] = 9;
		pictures.push_back(pcxMember("stool", writePcx(4, 4, Bytes(16, 1), palette)));
		pictures.push_back(solidPicture("acid", 6, 6, kAcid));
		pictures.push_back(solidPicture("doc1", 6, 6, kDoctor));
		for (int i = 0; i < 2; i++)
			pictures.push_back(solidPicture(Common::String::format("doc%d", i), 6, 6, kDoctor));
		for (int i = 0; i < 10; i++)
			pictures.push_back(solidPicture(Common::String::format("coil%d", i), 6, 6, kCoil + i));
		for (int i = 0; i < 4; i++) {
			pictures.push_back(solidPicture(Common::String::format("torch%d", i), 6, 6, kTorch + i));
			pictures.push_back(solidPicture(Common::String::format("machine%d", i), 6, 6, kMachine + i));
		}
		writeRoomFiles(29, pictures);
		writeRoomFiles(24, Common::Array<GxlMember>());
		onlyRooms({ 29 });
	}
};

TEST_F(FrellingtonLaboratoryDoctor, EveryEntryHasItsPaletteAnimationsAndTheDoctorsRemark) {
	enterRoom(29);
	EXPECT_EQ(engine->_palette[3], 9);
	EXPECT_EQ(engine->_roomEventNum, 1);
	EXPECT_TRUE(engine->_roomAnimationsActive);
	EXPECT_EQ(background(90, 81), kAcid);
	EXPECT_EQ(background(138, 69), kDoctor);
	runRoomEvent();
	EXPECT_EQ(engine->_currentText, "c04r line 365");
	// The three animations: the coil steps through its frames, the torch and the machine pick
	// one of theirs.
	for (int pass = 0; pass < 3; pass++) {
		host->advanceTime(1500);
		// The timers have to be brought up to date before the drawing, because the coil's frame
		// follows the counter of timer 0. A counter of 13 would show coil3, colour 85.
		engine->updateAnimationTimers();
		logic().updateRoomAnimations();
		EXPECT_EQ(background(134, 0), kCoil + engine->getAnimationTimerCounter(0) % 10) << pass;
		// Which frame of the torch and the machine comes up is not fixed, so the tests accept any
		// colour of the right series and no other.
		EXPECT_GE(background(0, 16), kTorch) << pass;
		EXPECT_LT(background(0, 16), kTorch + 4) << pass;
		EXPECT_GE(background(172, 46), kMachine) << pass;
		EXPECT_LT(background(172, 46), kMachine + 4) << pass;
	}
}

TEST_F(FrellingtonLaboratoryDoctor, TakingTheBeakerReloadsTheRoomWithoutThePaletteAndTheRemark) {
	enterRoom(29);
	// Entering has set the event to 1. It is cleared here so that a 0 after the pick-up shows that
	// the reload did not ask for the remark again.
	engine->_roomEventNum = 0;
	engine->_objectNumber = 329;
	EXPECT_EQ(logic().handleVerbPickUp(), -1);
	EXPECT_EQ(logic()._r29_flags, 0x01);
	// The beaker in the room and the one carried are two objects: 329 disappears and 50 takes its
	// place in the inventory.
	EXPECT_EQ(engine->getObjectRoom(329), kRoomNowhere);
	EXPECT_EQ(engine->getObjectRoom(50), kRoomInventory);
	EXPECT_EQ(engine->_roomEventNum, 0);
	EXPECT_EQ(engine->_palette[3], 1); // the background's own, not the stool's
	EXPECT_EQ(background(90, 81), 0);
	// Any other reload repeats both.
	engine->loadRoomBackground();
	// The pick-up holds back the palette and the remark for its own reload only, whereas the acid
	// stays away because bit 0x01 remains set.
	EXPECT_EQ(engine->_roomEventNum, 1);
	EXPECT_EQ(engine->_palette[3], 9);
	EXPECT_EQ(background(90, 81), 0);
}

TEST_F(FrellingtonLaboratoryDoctor, TheLaboratorysVerbs) {
	const struct {
		// The verb is a pointer to a member function, so one table can drive different handlers on
		// the same logic object.
		int (GameLogic::*verb)();
		const char *verbName;
		int object, result, room;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 330, 0, 29 }, { &GameLogic::handleVerbPickUp, "pick up", 328, 0, 29 },
		{ &GameLogic::handleVerbUse, "use", 329, 0, 29 },        { &GameLogic::handleVerbUse, "use", 331, 0, 29 },
		{ &GameLogic::handleVerbUse, "use", 328, -1, 24 },
	};
	// The row that leaves for room 24 must stay last, since the checks after the loop read the
	// state it leaves behind.
	for (const auto &c : cases) {
		enterRoom(29);
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_currentRoomNumber, c.room) << c.verbName << " " << c.object;
	}
	// Leaving stops the animations and takes the common palette again.
	EXPECT_FALSE(engine->_roomAnimationsActive);
	EXPECT_EQ(engine->_palette[3], 1);
}

// --- Room 30, the stage ---

const byte kGlamShow = 100, kHost = 101, kHostGone = 102, kOsmerBackground = 103, kOsmer = 104;

// Builds the stage, the rooms it leads to (15 by its exit, 31 by the first visit's event) and the
// separate archive from which the cut-scene takes its pictures.
class FrellingtonStage : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("glamshow", 8, 8, kGlamShow));
		pictures.push_back(solidPicture("bexelcon", 8, 8, kHost));
		pictures.push_back(solidPicture("notosk", 8, 8, kHostGone));
		// This picture is as wide as the screen and 150 high, so when it is drawn its colour
		// covers the places where the other stage pictures would be read.
		pictures.push_back(solidPicture("cbackg", 320, 150, kOsmerBackground));
		pictures.push_back(solidPicture("osmer", 8, 8, kOsmer));
		writeRoomFiles(30, pictures);
		for (int room : { 15, 31 })
			writeRoomFiles(room, Common::Array<GxlMember>());
		// The cut-scene's archive: Harlan's pictures 1 to 91.
		Common::Array<GxlMember> harlan;
		harlan.push_back(solidPicture("backg", 320, 150, 0));
		for (int i = 1; i <= 91; i++)
			harlan.push_back(solidPicture(Common::String::format("harlan%d", i), 4, 4, 110));
		const Bytes m06 = writeGxl(harlan);
		ASSERT_TRUE(host->writeGameFile("m06.GXL", m06.data(), m06.size()));
		onlyRooms({ 30 });
	}
};

TEST_F(FrellingtonStage, TheStageShowsItsStage) {
	// The flags choose the picture of the stage. With none set the first visit's event is due;
	// 0x02 alone shows the host, and adding 0x04 puts the picture of his absence elsewhere. 0x0B,
	// the state after the cut-scene, shows an empty stage, and 0x12 shows Osmer's close view.
	const struct {
		byte flags;
		int event;
		byte at105, at224, at160;
	} cases[] = {
		{ 0x00, 1, kGlamShow, 0, 0 },
		{ 0x02, 0, kGlamShow, kHost, 0 },
		{ 0x06, 0, kGlamShow, 0, kHostGone },
		{ 0x0B, 0, 0, 0, 0 },
		{ 0x12, 0, kOsmerBackground, kOsmerBackground, kOsmerBackground },
	};
	for (const auto &c : cases) {
		logic()._r30_flags = c.flags;
		engine->_roomEventNum = 0;
		enterRoom(30);
		EXPECT_EQ(engine->_roomEventNum, c.event) << int(c.flags);
		EXPECT_EQ(background(105, 12), c.at105) << int(c.flags);
		EXPECT_EQ(background(224, 30), c.at224) << int(c.flags);
		EXPECT_EQ(background(160, 33), c.at160) << int(c.flags);
	}
	// This relies on the last case, 0x12, still being on screen: Osmer is drawn over his
	// background.
	EXPECT_EQ(background(177, 102), kOsmer);
}

TEST_F(FrellingtonStage, TheStagesVerbs) {
	const struct {
		int (GameLogic::*verb)();
		const char *verbName;
		int object, result, room;
	} cases[] = {
		{ &GameLogic::handleVerbPickUp, "pick up", 382, 14, 30 }, { &GameLogic::handleVerbPickUp, "pick up", 385, 14, 30 },
		{ &GameLogic::handleVerbPickUp, "pick up", 383, 48, 30 }, { &GameLogic::handleVerbPickUp, "pick up", 384, 48, 30 },
		{ &GameLogic::handleVerbPickUp, "pick up", 386, 0, 30 },  { &GameLogic::handleVerbUse, "use", 383, 50, 30 },
		{ &GameLogic::handleVerbUse, "use", 384, 50, 30 },        { &GameLogic::handleVerbUse, "use", 385, 51, 30 },
		{ &GameLogic::handleVerbUse, "use", 381, 0, 30 },         { &GameLogic::handleVerbUse, "use", 382, -1, 15 },
	};
	for (const auto &c : cases) {
		// 0x0B is the state with both the first visit and the cut-scene done, so neither
		// interferes with the verbs.
		logic()._r30_flags = 0x0B;
		enterRoom(30);
		engine->_objectNumber = c.object;
		EXPECT_EQ((logic().*c.verb)(), c.result) << c.verbName << " " << c.object;
		EXPECT_EQ(engine->_currentRoomNumber, c.room) << c.verbName << " " << c.object;
	}
	// These are the positions in room 15, where the last row's exit has led.
	EXPECT_EQ(engine->_bexelX, 208);
	EXPECT_EQ(engine->_bexelY, 75);
	EXPECT_EQ(engine->_fennickX, 203);
	EXPECT_EQ(engine->_fennickY, 72);
}

TEST_F(FrellingtonStage, TheFirstVisitSendsBexelOnStage) {
	// Starting with Fennick makes the check for Bexel below prove that the event switches the
	// actor.
	engine->selectActorFennick();
	enterRoom(30);
	ASSERT_EQ(engine->_roomEventNum, 1);
	runRoomEvent();
	EXPECT_EQ(logic()._r30_flags, 0x02);
	EXPECT_TRUE(engine->isActorBexel());
	EXPECT_EQ(engine->_currentText, "c04r line 73");
	EXPECT_EQ(engine->_currentRoomNumber, 31);
	EXPECT_EQ(engine->_bexelX, -1);
	EXPECT_EQ(engine->_bexelY, -1);
	EXPECT_EQ(engine->_fennickX, -1);
	EXPECT_EQ(engine->_fennickY, -1);
}

TEST_F(FrellingtonStage, HarlanComesOnlyAfterMoreThanTwentyRoomChanges) {
	logic()._r30_flags = 0x03;
	// Entering the room counts as a change itself: 19 becomes 20, which is not yet more than
	// twenty, so nothing happens. Starting from 20, the next entry passes the limit.
	engine->_roomChangeCount = 19;
	enterRoom(30);
	EXPECT_EQ(engine->_roomChangeCount, 20);
	EXPECT_EQ(logic()._r30_flags, 0x03);
	EXPECT_EQ(engine->_gameState, kStateRoom);

	engine->_roomChangeCount = 20;
	engine->changeRoom(30);
	// The cut-scene ran and Osmer's dialog is open in front of his close view.
	EXPECT_EQ(logic()._r30_flags, 0x0B);
	EXPECT_EQ(engine->_currentRoomNumber, 30);
	// The cut-scene draws from its own archive, so the room's archive name must be in place again
	// when it ends.
	EXPECT_EQ(engine->_roomGxlName, "r30");
	EXPECT_EQ(background(0, 0), kOsmerBackground);
	EXPECT_EQ(engine->_bexelX, 210);
	EXPECT_EQ(engine->_bexelY, 146);
	EXPECT_EQ(engine->_fennickX, 238);
	EXPECT_EQ(engine->_fennickY, 142);
	EXPECT_EQ(engine->_musicIndex, 1);
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 343);
	EXPECT_EQ(engine->_dialogChoices[3], 346);
	EXPECT_EQ(engine->_dialogChoices[4], -1);
	EXPECT_EQ(engine->_currentText, "c04r line 366");
	// Once done, the stage stays quiet.
	engine->_roomChangeCount = 40;
	engine->_gameState = kStateRoom;
	// Bit 0x08, set by the cut-scene, now outweighs the count of 40, and the close view has given
	// way to the plain stage.
	enterRoom(30);
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_EQ(background(0, 0), 0);
}

// Most lines in the table answer and keep the dialog open; some offer a new list and some lead
// back. 343 brings reply 367 and a list from 347, and 347 brings reply 372 and the first list, 343
// to 346, again. A first choice of 1 means that the list set before the call was kept. The way out
// runs through 358, whose list starts at 361 and has 52 in its fourth slot.
TEST_F(FrellingtonStage, OsmersDialog) {
	const struct {
		int line;
		int reply1, reply2;
		int choice0, choice3;
	} stays[] = {
		{ 343, 367, -1, 347, -1 },  { 344, 368, -1, 350, 353 }, { 345, 369, 370, 354, 357 }, { 346, 371, -1, 1, -1 },
		{ 347, 372, -1, 343, 346 }, { 349, 374, -1, 343, 346 }, { 350, 375, -1, 343, 346 },  { 353, 375, -1, 343, 346 },
		{ 354, 376, 377, 1, -1 },   { 355, 378, -1, 358, -1 },  { 356, 379, -1, 1, -1 },     { 357, 380, -1, 1, -1 },
		{ 358, 381, -1, 361, 52 },  { 359, 382, -1, 1, -1 },    { 360, 383, 384, 1, -1 },
	};
	logic()._r30_flags = 0x0B;
	enterRoom(30);
	for (const auto &c : stays) {
		engine->_gameState = kStateDialog;
		engine->setDialogChoices(1, 2, -1, -1, -1);
		engine->_selectedDialogChoice = c.line;
		int x, y, r1, r2, r3;
		EXPECT_TRUE(logic().handleDialogSelect(x, y, r1, r2, r3)) << c.line;
		EXPECT_EQ(r1, c.reply1) << c.line;
		EXPECT_EQ(r2, c.reply2) << c.line;
		EXPECT_EQ(r3, -1) << c.line;
		EXPECT_EQ(x, 150) << c.line;
		EXPECT_EQ(y, 40) << c.line;
		EXPECT_EQ(engine->_dialogChoices[0], c.choice0) << c.line;
		EXPECT_EQ(engine->_dialogChoices[3], c.choice3) << c.line;
		EXPECT_EQ(engine->_gameState, kStateDialog) << c.line;
	}
	// The last lines end the dialog with Osmer's word and the actor's answer, then leave.
	for (int line : { 52, 361, 362, 363 }) {
		engine->_gameState = kStateDialog;
		engine->_roomEventNum = 0;
		engine->_selectedDialogChoice = line;
		int x, y, r1, r2, r3;
		// False with no reply means the handler has already shown the closing words itself. What
		// remains is event 2, which takes the actors off the stage.
		EXPECT_FALSE(logic().handleDialogSelect(x, y, r1, r2, r3)) << line;
		EXPECT_EQ(r1, -1) << line;
		EXPECT_EQ(engine->_currentText, "c04 line 364") << line;
		EXPECT_EQ(engine->_gameState, kStateRoom) << line;
		EXPECT_EQ(engine->_roomEventNum, 2) << line;
	}
	engine->_roomEventNum = 2;
	runRoomEvent();
	EXPECT_EQ(engine->_currentRoomNumber, 15);
	EXPECT_EQ(engine->_bexelX, 208);
	EXPECT_EQ(engine->_fennickY, 72);
	// Only this bit is compared. It must outlast the leaving, or the cut-scene could start again
	// on a later visit.
	EXPECT_EQ(logic()._r30_flags & 0x08, 0x08);
	// Other lines: nothing.
	engine->_gameState = kStateDialog;
	// 342 comes just before the dialog's first line, 343.
	engine->_selectedDialogChoice = 342;
	int x, y, r1, r2, r3;
	EXPECT_FALSE(logic().handleDialogSelect(x, y, r1, r2, r3));
	EXPECT_EQ(r1, -1);
}

} // End of anonymous namespace
