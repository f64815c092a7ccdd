/*
 * Checks the maze, room 24, against a hand-written table of its 77 cells: where the openings lead,
 * what is drawn and where the two actors end up. The fixture writes pictures of solid colours, so
 * one pixel read back tells which picture lies there. Most tests set the current cell and the
 * arrival opening, enter the room, then use an opening through its object number, 306 plus the
 * opening, and read the room, positions and maze state that result. Those two state fields carry
 * the player's place from cell to cell and through the rooms outside. The ladder tests also
 * measure time on the host's clock and look at the last frame drawn.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "fixtures/story_rooms.h"
#include "frellington/room_objects.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// The maze as its plan gives it: per cell the links of openings 0 to 6.
const char *const kPlan[77] = {
	"-5 -1 14 -1 23 -1 -1",
	"-1 -1 37 45 2 52 -1",
	"-1 -1 24 4 22 64 -1",
	"-1 -1 12 -1 -1 -1 -1",
	"-1 -1 -1 73 62 13 80",
	"-1 -1 15 93 -1 63 -1",
	"-1 -1 44 55 25 108 -1",
	"-1 -1 -1 43 119 119 -1",
	"46 126 132 -1 -1 133 -1",
	"-1 -1 142 53 153 -1 -1",
	"-1 -1 -1 65 -1 -1 -1",
	"-1 -1 75 -1 74 -1 -1",
	"-1 -1 -1 -1 -1 -1 81",
	"-1 -1 82 85 165 -1 -1",
	"-1 -1 92 -1 177 -1 181",
	"-1 -1 177 94 192 208 211",
	"-1 -1 222 237 242 134 -1",
	"-1 -1 144 -1 152 -1 -1",
	"-1 146 -1 -1 -1 -1 -1",
	"-1 -1 154 195 -1 193 -1",
	"-1 -1 -1 155 -1 253 -1",
	"-1 156 263 -3 -1 275 -1",
	"-1 -1 162 285 294 -1 -1",
	"-1 -1 282 -1 163 -1 -1",
	"-1 306 164 -1 -1 319 -1",
	"-1 -1 -1 208 -1 -1 -1",
	"-1 -1 324 212 273 -1 -1",
	"-1 -1 332 264 -1 215 -1",
	"-1 -1 237 293 342 223 -1",
	"-1 -1 345 283 224 -1 -1",
	"-1 -1 353 -1 365 -1 241",
	"-1 -1 245 -1 -1 -1 -1",
	"-1 -1 -4 333 262 382 -1",
	"-1 -1 272 323 -1 392 -1",
	"-1 -1 284 409 -1 292 -1",
	"-1 -1 -2 302 363 -1 -1",
	"-1 -1 412 354 -1 304 -1",
	"-1 -1 -1 -1 -1 -1 -1",
	"-1 -1 325 434 433 -1 -1",
	"-1 -1 335 394 393 -1 -1",
	"-1 -1 485 343 -1 -1 -1",
	"-1 -1 362 414 413 444 -1",
	"-1 -1 455 435 432 -1 -1",
	"-1 -1 424 384 383 423 -1",
	"-1 -1 -1 -1 415 -1 -1",
	"-1 -1 463 -1 478 422 -1",
	"-1 -1 -1 452 -1 478 -1",
	"-1 -1 454 465 -1 -1 -1",
	"-1 -1 -1 -1 -1 409 -1",
	"-1 -1 583 563 -4 505 -1",
	"-1 -1 552 -6 515 495 -1",
	"-1 -1 542 535 524 504 -1",
	"-1 -1 -1 -1 514 534 -1",
	"-1 -1 -1 -1 525 513 -1",
	"-1 -1 512 544 543 555 -1",
	"-1 -1 502 -7 -1 545 -1",
	"-1 -1 572 493 -1 -1 -1",
	"-1 -1 562 -1 -1 -1 -1",
	"-1 -1 -1 492 -1 -1 591",
	"-1 586 605 -1 -1 644 -1",
	"-1 -1 612 615 623 592 -1",
	"-1 -1 602 625 622 603 -1",
	"-1 -1 614 604 634 613 -1",
	"-1 -1 -1 -1 624 -1 -1",
	"-1 -1 -1 -1 595 -8 650",
	"646 -1 663 -1 655 654 -1",
	"-1 -1 675 652 735 -1 -1",
	"-1 -1 685 693 715 662 -1",
	"-1 -1 702 712 703 672 -1",
	"-1 -1 695 673 713 692 -1",
	"-1 -1 682 684 724 714 -1",
	"-1 -1 683 694 705 674 -1",
	"-1 -1 723 722 704 -10 -1",
	"-1 -1 745 -1 -1 664 -1",
	"-1 -1 755 -1 -1 732 -1",
	"-1 -1 765 -1 -1 742 -1",
	"-1 -1 -9 -1 -1 752 -1",};

// Reads the numbers of the row one after another, each strtol going on where the last one stopped,
// and returns the last one read. For cell 7, opening 4 the loop runs five times over -1 -1 -1 43
// 119 and gives 119. The cell must be 0 to 76 and the opening 0 to 6: past the end of a row strtol
// finds no number and returns 0, which would read as a link to cell 0.
int planLink(int cell, int opening) {
	const char *p = kPlan[cell];
	char *end = nullptr;
	int link = 0;
	for (int i = 0; i <= opening; i++) {
		link = (int)strtol(p, &end, 10);
		p = end;
	}
	return link;
}

// Colours of the maze pictures: the opening pictures of the three series, their backgrounds,
// the climbing frames and the ceilings.
byte holeColour(const char *prefix, int i) {
	// Openings 0 to 6 give 110 to 116, 120 to 126 and 130 to 136, so the colour tells both the
	// series and the opening, and stays below the backgrounds that begin at 140.
	return (byte)((!strcmp(prefix, "hole") ? 110 : !strcmp(prefix, "bhole") ? 120 : 130) + i);
}
const byte kBrickBackground = 140, kRoundBackground = 141;
// The climbing and step-off values are the colours of frame 0; SetUp adds the frame number, which
// gives 150 to 153 and 160 to 163 for climbing, 170 to 172 and 180 to 182 for stepping off. A new
// frame must not run into the next group.
const byte kBexelClimb = 150, kFennickClimb = 160, kBexelStepOff = 170, kFennickStepOff = 180, kCeiling = 190;

// Screen corners of the seven openings, both corners belonging to the box. The boxes do not
// overlap, so a corner pixel shows one opening or the background.
const struct {
	int x1, y1, x2, y2;
} kOpeningBoxes[7] = {
	{ 58, 16, 146, 30 }, { 170, 16, 257, 30 }, { 0, 49, 39, 131 }, { 67, 47, 139, 114 },
	{ 177, 47, 249, 114 }, { 278, 49, 319, 131 }, { 58, 128, 147, 146 },
};

class FrellingtonMaze : public StoryRoomTest {
protected:
	void SetUp() override {
		StoryRoomTest::SetUp();
		Common::Array<GxlMember> pictures;
		pictures.push_back(solidPicture("bbackg", 320, 150, kBrickBackground));
		pictures.push_back(solidPicture("rbackg", 320, 150, kRoundBackground));
		for (const char *prefix : { "hole", "bhole", "rhole" }) {
			for (int i = 0; i < 7; i++) {
				const auto &b = kOpeningBoxes[i];
				// The corners are inclusive, hence the + 1: opening 0 is 146 - 58 + 1 = 89 wide
				// and 15 high. The pixel at x2, y2 is then the last one the picture covers.
				pictures.push_back(solidPicture(Common::String::format("%s%d", prefix, i), b.x2 - b.x1 + 1, b.y2 - b.y1 + 1,
				                                holeColour(prefix, i)));
			}
		}
		for (int i = 0; i < 4; i++) {
			pictures.push_back(solidPicture(Common::String::format("wclimb%d", i), 20, 40, kBexelClimb + i));
			pictures.push_back(solidPicture(Common::String::format("gclimb%d", i), 20, 40, kFennickClimb + i));
		}
		for (int i = 0; i < 3; i++) {
			pictures.push_back(solidPicture(Common::String::format("wgetlad%d", i), 20, 40, kBexelStepOff + i));
			pictures.push_back(solidPicture(Common::String::format("ggetlad%d", i), 20, 40, kFennickStepOff + i));
		}
		// The four ceilings share one colour, so a test can see that a ceiling is drawn but not
		// which one.
		for (const char *ceiling : { "ceil0", "ceil1", "rceil0", "rceil1" })
			pictures.push_back(solidPicture(ceiling, 60, 12, kCeiling));
		writeRoomFiles(24, pictures);
		// The rooms the maze leads to, and its side rooms.
		for (int room : { 11, 17, 25, 26, 27, 28, 29, 34, 35, 36, 38, 39 })
			writeRoomFiles(room, Common::Array<GxlMember>());
		onlyRooms({ 24 });
	}
	// Both fields must be set before the room is entered, because entering reads them to choose
	// the openings and to place the actors or start a ladder event.
	void enterCell(int cell, int arrival) {
		logic()._r24_mazePosition = cell;
		logic()._r24_mazeRoomNumber = arrival;
		enterRoom(24);
	}
	// The index counts within room 24: the map gives the place of the room's first object in the
	// array that holds the static objects.
	int staticX(int index) { return engine->_staticRoomObjects[kStaticRoomObjectsMap[24].first + index]._x; }
};

// Calls the link step alone, without a change of room, so the raw codes it leaves can be compared
// with the table.
TEST_F(FrellingtonMaze, EveryLinkOfThePlanLeadsWhereItSays) {
	for (int cell = 0; cell < 77; cell++) {
		for (int opening = 0; opening < 7; opening++) {
			// A link of 0 or more is the target cell times 10 plus the opening arrived at: opening
			// 2 of cell 0 holds 14, cell 1 by opening 4, and opening 4 of cell 1 holds 2, the way
			// back to cell 0 by opening 2. A link of -1 is no opening, and lower values are exits.
			const int link = planLink(cell, opening);
			// Set again for each opening, since following a link moves the position to another
			// cell.
			logic()._r24_mazePosition = cell;
			// 99 is neither an arrival digit (0 to 9) nor an exit code (-2 to -10 plus 20, so 18
			// to 10), so finding it unchanged proves that a missing opening did nothing.
			logic()._r24_mazeRoomNumber = 99;
			logic().r24_useMazeHole(opening);
			if (link == -1) {
				EXPECT_EQ(logic()._r24_mazeRoomNumber, 99) << cell << " " << opening;
				EXPECT_EQ(logic()._r24_mazePosition, cell) << cell << " " << opening;
			} else if (link < -1) {
				// An exit: the code of the exit, the cell kept.
				EXPECT_EQ(logic()._r24_mazeRoomNumber, link + 20) << cell << " " << opening;
				EXPECT_EQ(logic()._r24_mazePosition, cell) << cell << " " << opening;
			} else {
				EXPECT_EQ(logic()._r24_mazeRoomNumber, link % 10) << cell << " " << opening;
				EXPECT_EQ(logic()._r24_mazePosition, link / 10) << cell << " " << opening;
			}
		}
	}
}

TEST_F(FrellingtonMaze, EachCellShowsExactlyTheOpeningsItHas) {
	for (int cell = 0; cell < 77; cell++) {
		// As a use of an opening leaves them: the ladders hidden.
		engine->setStaticRoomObjectPosition(24, 0, 2, -1, 132);
		// Entering must come after the ladders are hidden: a ladder shown for the previous cell
		// would otherwise keep its x, and the check for -1 below would fail.
		enterCell(cell, 3);
		// Cells 0 to 48 have no background picture and show colour 0, cells 49 to 58 the brick one
		// and cells from 59 on the round one. The opening pictures change at the same cells.
		const byte base = cell >= 59 ? kRoundBackground : cell >= 49 ? kBrickBackground : 0;
		const char *prefix = cell >= 59 ? "rhole" : cell >= 49 ? "bhole" : "hole";
		for (int opening = 0; opening < 7; opening++) {
			const bool present = planLink(cell, opening) != -1;
			const auto &b = kOpeningBoxes[opening];
			EXPECT_EQ(engine->getObjectRoom(306 + opening), present ? 24 : kRoomNowhere) << cell << " " << opening;
			EXPECT_EQ(background(b.x1, b.y1), present ? holeColour(prefix, opening) : base) << cell << " " << opening;
			EXPECT_EQ(background(b.x2, b.y2), present ? holeColour(prefix, opening) : base) << cell << " " << opening;
		}
		// The ladders stand under the ceiling holes and in the floor hole, and no one walks there.
		const struct {
			int opening, staticIndex, x, y, maskX, maskY;
		} ladders[] = { { 0, 0, 95, 18, 100, 132 }, { 1, 1, 206, 18, 210, 132 }, { 6, 2, 95, 26, 60, 140 } };
		for (const auto &l : ladders) {
			const bool present = planLink(cell, l.opening) != -1;
			EXPECT_EQ(staticX(l.staticIndex), present ? l.x : -1) << cell << " " << l.opening;
			// The left ladder's foot lies within the floor hole.
			const bool blocked = present || (l.opening == 0 && planLink(cell, 6) != -1);
			// Cell 4 shows why: it has no opening 0, so the left ladder is hidden, but its opening
			// 6 still blocks the point 100, 132.
			EXPECT_EQ(engine->walkIsPixelWalkable(l.maskX, l.maskY), !blocked) << cell << " " << l.opening;
		}
		// Every cell series keeps the rest of its picture.
		EXPECT_EQ(background(160, 140), base) << cell;
	}
}

TEST_F(FrellingtonMaze, ActorsArriveAtTheOpeningTheyCameThrough) {
	const struct {
		int arrival;
		int bexelX, bexelY, fennickX, fennickY;
		int event;
	} cases[] = {
		{ 0, -1, -1, -1, -1, 1 },        { 1, -1, -1, -1, -1, 2 },       { 2, 43, 139, 49, 129, 0 },
		{ 3, 91, 123, 110, 123, 0 },     { 4, 199, 124, 223, 124, 0 },   { 5, 279, 140, 267, 128, 0 },
		{ 6, 54, 128, 152, 128, 0 },
	};
	for (const auto &c : cases) {
		// Arrivals 2 to 6 must leave the event at 0, so a number left by an earlier case has to be
		// cleared first.
		engine->_roomEventNum = 0;
		// Cell 8 serves for all arrivals, though it lacks openings 3, 4 and 6: the places depend
		// on the arrival alone. By a ceiling hole (0 or 1) both actors are put at -1 and an event
		// is set to bring them down the ladder.
		enterCell(8, c.arrival);
		EXPECT_EQ(engine->_bexelX, c.bexelX) << c.arrival;
		EXPECT_EQ(engine->_bexelY, c.bexelY) << c.arrival;
		EXPECT_EQ(engine->_fennickX, c.fennickX) << c.arrival;
		EXPECT_EQ(engine->_fennickY, c.fennickY) << c.arrival;
		EXPECT_EQ(engine->_roomEventNum, c.event) << c.arrival;
	}
}

TEST_F(FrellingtonMaze, ExitsLeadIntoTheirRoomsAndBackThroughTheirOpening) {
	const struct {
		int cell, opening;
		int room;
		int bexelX, bexelY, fennickX, fennickY;
		int returnOpening;
	} cases[] = {
		{ 72, 5, 38, 276, 104, 287, 105, 5 }, { 76, 2, 17, 273, 112, 264, 106, 2 }, { 64, 5, 36, 293, 118, 281, 110, 5 },
		{ 55, 3, 35, 43, 109, 25, 112, 3 },   { 50, 3, 34, 164, 91, 153, 90, 3 },   { 0, 0, 11, 124, 131, 135, 140, 0 },
		{ 32, 2, 39, 279, 140, 267, 128, 2 }, { 49, 4, 39, 279, 140, 267, 128, 2 }, { 21, 3, 28, 307, 114, 310, 105, 3 },
		{ 35, 2, 29, 77, 59, 83, 51, 2 },
	};
	for (const auto &c : cases) {
		enterCell(c.cell, 3);
		// Placed in its side room first, so that finding it nowhere afterwards shows that the exit
		// hid it.
		engine->moveObjectToRoom(320, 27);
		engine->_objectNumber = 306 + c.opening;
		EXPECT_EQ(logic().handleVerbUse(), -1) << c.cell << " " << c.opening;
		EXPECT_EQ(engine->_currentRoomNumber, c.room) << c.cell << " " << c.opening;
		EXPECT_EQ(engine->_bexelX, c.bexelX) << c.cell << " " << c.opening;
		EXPECT_EQ(engine->_bexelY, c.bexelY) << c.cell << " " << c.opening;
		EXPECT_EQ(engine->_fennickX, c.fennickX) << c.cell << " " << c.opening;
		EXPECT_EQ(engine->_fennickY, c.fennickY) << c.cell << " " << c.opening;
		// The exit code has given way to the opening used, so that coming back arrives there.
		// Cells 32 and 49 both leave by -4 into room 39, and only the kept cell and opening, 2 or
		// 4, tell the ways back apart.
		EXPECT_EQ(logic()._r24_mazeRoomNumber, c.returnOpening) << c.cell << " " << c.opening;
		EXPECT_EQ(logic()._r24_mazePosition, c.cell) << c.cell << " " << c.opening;
		// Leaving the maze hides the side rooms' wall holes.
		EXPECT_EQ(engine->getObjectRoom(320), kRoomNowhere) << c.cell << " " << c.opening;
	}
}

TEST_F(FrellingtonMaze, OpeningsIntoTheSideRoomsAndOnToOtherCells) {
	const struct {
		int cell, opening;
		int room, newCell, arrival;
		int holeObject, holeRoom, holeIndex;
	} cases[] = {
		// Both openings of cell 7 lead into room 27 at cell 11.
		{ 7, 4, 27, 11, 9, 320, 27, 4 },
		{ 7, 5, 27, 11, 9, 320, 27, 4 },
		// Cells 14 and 15 both lead into room 25 at cell 17.
		{ 14, 4, 25, 17, 7, 315, 25, 1 },
		{ 15, 2, 25, 17, 7, 315, 25, 1 },
		{ 6, 5, 26, 10, 8, -1, -1, -1 },
		{ 2, 4, 24, 2, 2, -1, -1, -2 },
		{ 8, 1, 24, 12, 6, -1, -1, -2 },
	};
	for (const auto &c : cases) {
		// -2 marks the index as untouched: moves within room 24 must leave it so, while entering
		// room 26 sets -1 and rooms 25 and 27 set the index of their hole.
		logic()._r25_holeIndex = -2;
		enterCell(c.cell, 3);
		engine->_objectNumber = 306 + c.opening;
		EXPECT_EQ(logic().handleVerbUse(), -1) << c.cell << " " << c.opening;
		EXPECT_EQ(engine->_currentRoomNumber, c.room) << c.cell << " " << c.opening;
		EXPECT_EQ(logic()._r24_mazePosition, c.newCell) << c.cell << " " << c.opening;
		// Arrival digits 7, 8 and 9 stand for rooms 25, 26 and 27 instead of an opening: link 108
		// is cell 10 in room 26. Link 22 leads cell 2 back into itself by opening 2.
		EXPECT_EQ(logic()._r24_mazeRoomNumber, c.arrival) << c.cell << " " << c.opening;
		EXPECT_EQ(logic()._r25_holeIndex, c.holeIndex) << c.cell << " " << c.opening;
		if (c.holeObject != -1) {
			EXPECT_EQ(engine->getObjectRoom(c.holeObject), c.holeRoom) << c.cell << " " << c.opening;
		}
	}
}

TEST_F(FrellingtonMaze, OtherObjectsGetTheDefaultAnswer) {
	enterCell(0, 2);
	// 305 and 313 are the numbers just outside the openings' 306 to 312. The answer 0 means not
	// handled here, where a used opening gives -1.
	for (int object : { 305, 313, 100 }) {
		engine->_objectNumber = object;
		EXPECT_EQ(logic().handleVerbUse(), 0) << object;
		EXPECT_EQ(engine->_currentRoomNumber, 24) << object;
	}
}

TEST_F(FrellingtonMaze, TheLeftCeilingHoleOfTheFirstCellClimbsUpIntoTheSquare) {
	enterCell(0, 2);
	engine->_objectNumber = 306;
	const uint32 start = host->millis();
	EXPECT_EQ(logic().handleVerbUse(), -1);
	// 3 frames stepping onto the ladder and 40 climbing, 200 ms each.
	EXPECT_GE(host->millis() - start, 43u * 200u);
	// With the bound above this allows 8600 to 8799 ms, so one frame too few or too many fails.
	EXPECT_LT(host->millis() - start, 44u * 200u);
	EXPECT_EQ(logic()._r24_mazePosition, 0);
	EXPECT_EQ(logic()._r24_mazeRoomNumber, 0);
	EXPECT_EQ(engine->_currentRoomNumber, 11);
	EXPECT_EQ(engine->_bexelX, 124);
	EXPECT_EQ(engine->_bexelY, 131);
	EXPECT_EQ(engine->_fennickX, 135);
	EXPECT_EQ(engine->_fennickY, 140);
}

TEST_F(FrellingtonMaze, ClickingUseOnTheLeftCeilingHoleLeadsUpIntoTheSquare) {
	enterCell(0, 2);
	const auto click = [&](int x, int y) {
		// The click is queued at the present time, so that the single pass of the main loop that
		// follows can take it.
		host->events().addClick(host->millis(), x, y);
		engine->mainLoopPass();
	};
	click(3 + 24 * 3 + 5, 175); // use
	// Lies inside the box of opening 0, so the verb chosen by the first click is applied to object
	// 306.
	click(100, 20);
	EXPECT_EQ(engine->_currentRoomNumber, 11);
	EXPECT_EQ(logic()._r24_mazeRoomNumber, 0);
	EXPECT_EQ(logic()._r24_mazePosition, 0);
	EXPECT_EQ(engine->_bexelX, 124);
	EXPECT_EQ(engine->_bexelY, 131);
	EXPECT_EQ(engine->_fennickX, 135);
	EXPECT_EQ(engine->_fennickY, 140);
}

TEST_F(FrellingtonMaze, ClimbingUpEndsWithBothActorsOnTheLadderUnderTheOpaqueCeiling) {
	enterCell(0, 2);
	logic().r24_climbLadder(92, 72, 90, -50, 0);
	// Frame 39: Bexel's picture 3 above the screen, Fennick's 3 at y -8, the ceiling over both.
	EXPECT_EQ(screen(100, 5), kCeiling);
	// Fennick's picture is 40 high, so from y -8 it reaches down to y 31. Row 25 is his, and row
	// 32, below both him and the opening's box, shows the bare background.
	EXPECT_EQ(screen(100, 25), kFennickClimb + 3);
	EXPECT_EQ(screen(100, 32), 0);
	EXPECT_EQ(screen(60, 20), 110); // the opening picture of the background
}

TEST_F(FrellingtonMaze, ComingBackFromTheSquareBothActorsClimbDown) {
	enterCell(0, 0);
	ASSERT_EQ(engine->_roomEventNum, 1);
	const uint32 start = host->millis();
	// Called directly, the handler leaves the last frame on the screen for the checks below and
	// does not set the landing places.
	logic().r24_handleRoomEvent(92, 72, -43, 90, 38, 0);
	// 51 frames on the ladder and 3 of Fennick stepping off, 200 ms each.
	EXPECT_GE(host->millis() - start, 54u * 200u);
	EXPECT_LT(host->millis() - start, 55u * 200u);
	// The last frame: Fennick's first step-off picture beside Bexel standing.
	EXPECT_EQ(screen(92, 90), kFennickStepOff);
	// With the check above, these are the first and last pixels of a 20 by 40 picture at 92, 90,
	// which fixes its place and size.
	EXPECT_EQ(screen(111, 129), kFennickStepOff);
	EXPECT_EQ(screen(52, 88), 10);
	EXPECT_EQ(engine->_bexelX, 0);
	EXPECT_EQ(engine->_fennickX, 0);
	// The event as the main loop runs it ends with both actors at their landing places.
	engine->_roomEventNum = 2;
	// Event 2 is the descent from the right ceiling hole, set by hand here although the cell was
	// entered by the left one.
	runRoomEvent();
	EXPECT_EQ(engine->_bexelX, 167);
	EXPECT_EQ(engine->_bexelY, 136);
	EXPECT_EQ(engine->_fennickX, 250);
	EXPECT_EQ(engine->_fennickY, 136);
}

TEST_F(FrellingtonMaze, ADamagedCellNumberStartsAgainAtTheFirstCell) {
	// -1 and 77 are the nearest numbers outside the cells 0 to 76. Cell 0 is recognised by its
	// openings: it has opening 0, object 306, and lacks opening 1, object 307.
	for (int cell : { -1, 77, 3000 }) {
		enterCell(cell, 2);
		EXPECT_EQ(logic()._r24_mazePosition, 0) << cell;
		EXPECT_EQ(engine->getObjectRoom(306), 24) << cell;
		EXPECT_EQ(engine->getObjectRoom(307), kRoomNowhere) << cell;
	}
}

} // End of anonymous namespace
