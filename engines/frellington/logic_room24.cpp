// Room 24, the sewer maze: one room that shows any of 77 cells. Each cell has up to seven
// openings (two ceiling holes with ladders, one at each side, two in the back wall, one in the
// floor); using one moves the actors through the link table to another cell, into one of the
// side rooms 25 to 27, or out of the maze. Climbing through the ceiling holes is composed frame
// by frame on a work surface.

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

#include "common/textconsole.h"

namespace Frellington {

namespace {

const int kMazeOpeningCount = 7;
// Object numbers 306 to 312 stand for openings 0 to 6, in the order of the columns of kMazeLinks.
const int kFirstOpeningObject = 306;

// A link of the maze table: -1 no such opening; L >= 0 leads to cell L / 10 arriving by code
// L % 10 (openings 0 to 6, side rooms 25 to 27 for 7 to 9); L <= -2 leaves the maze with
// arrival code L + 20.
const int16 kMazeLinks[kMazeCellCount][kMazeOpeningCount] = {
	{ -5, -1, 14, -1, 23, -1, -1 },     // 0
	{ -1, -1, 37, 45, 2, 52, -1 },      // 1
	{ -1, -1, 24, 4, 22, 64, -1 },      // 2
	{ -1, -1, 12, -1, -1, -1, -1 },     // 3
	{ -1, -1, -1, 73, 62, 13, 80 },     // 4
	{ -1, -1, 15, 93, -1, 63, -1 },     // 5
	{ -1, -1, 44, 55, 25, 108, -1 },    // 6
	{ -1, -1, -1, 43, 119, 119, -1 },   // 7
	{ 46, 126, 132, -1, -1, 133, -1 },  // 8
	{ -1, -1, 142, 53, 153, -1, -1 },   // 9
	{ -1, -1, -1, 65, -1, -1, -1 },     // 10
	{ -1, -1, 75, -1, 74, -1, -1 },     // 11
	{ -1, -1, -1, -1, -1, -1, 81 },     // 12
	{ -1, -1, 82, 85, 165, -1, -1 },    // 13
	{ -1, -1, 92, -1, 177, -1, 181 },   // 14
	{ -1, -1, 177, 94, 192, 208, 211 }, // 15
	{ -1, -1, 222, 237, 242, 134, -1 }, // 16
	{ -1, -1, 144, -1, 152, -1, -1 },   // 17
	{ -1, 146, -1, -1, -1, -1, -1 },    // 18
	{ -1, -1, 154, 195, -1, 193, -1 },  // 19
	{ -1, -1, -1, 155, -1, 253, -1 },   // 20
	{ -1, 156, 263, -3, -1, 275, -1 },  // 21
	{ -1, -1, 162, 285, 294, -1, -1 },  // 22
	{ -1, -1, 282, -1, 163, -1, -1 },   // 23
	{ -1, 306, 164, -1, -1, 319, -1 },  // 24
	{ -1, -1, -1, 208, -1, -1, -1 },    // 25
	{ -1, -1, 324, 212, 273, -1, -1 },  // 26
	{ -1, -1, 332, 264, -1, 215, -1 },  // 27
	{ -1, -1, 237, 293, 342, 223, -1 }, // 28
	{ -1, -1, 345, 283, 224, -1, -1 },  // 29
	{ -1, -1, 353, -1, 365, -1, 241 },  // 30
	{ -1, -1, 245, -1, -1, -1, -1 },    // 31
	{ -1, -1, -4, 333, 262, 382, -1 },  // 32
	{ -1, -1, 272, 323, -1, 392, -1 },  // 33
	{ -1, -1, 284, 409, -1, 292, -1 },  // 34
	{ -1, -1, -2, 302, 363, -1, -1 },   // 35
	{ -1, -1, 412, 354, -1, 304, -1 },  // 36
	{ -1, -1, -1, -1, -1, -1, -1 },     // 37
	{ -1, -1, 325, 434, 433, -1, -1 },  // 38
	{ -1, -1, 335, 394, 393, -1, -1 },  // 39
	{ -1, -1, 485, 343, -1, -1, -1 },   // 40
	{ -1, -1, 362, 414, 413, 444, -1 }, // 41
	{ -1, -1, 455, 435, 432, -1, -1 },  // 42
	{ -1, -1, 424, 384, 383, 423, -1 }, // 43
	{ -1, -1, -1, -1, 415, -1, -1 },    // 44
	{ -1, -1, 463, -1, 478, 422, -1 },  // 45
	{ -1, -1, -1, 452, -1, 478, -1 },   // 46
	{ -1, -1, 454, 465, -1, -1, -1 },   // 47
	{ -1, -1, -1, -1, -1, 409, -1 },    // 48
	{ -1, -1, 583, 563, -4, 505, -1 },  // 49
	{ -1, -1, 552, -6, 515, 495, -1 },  // 50
	{ -1, -1, 542, 535, 524, 504, -1 }, // 51
	{ -1, -1, -1, -1, 514, 534, -1 },   // 52
	{ -1, -1, -1, -1, 525, 513, -1 },   // 53
	{ -1, -1, 512, 544, 543, 555, -1 }, // 54
	{ -1, -1, 502, -7, -1, 545, -1 },   // 55
	{ -1, -1, 572, 493, -1, -1, -1 },   // 56
	{ -1, -1, 562, -1, -1, -1, -1 },    // 57
	{ -1, -1, -1, 492, -1, -1, 591 },   // 58
	{ -1, 586, 605, -1, -1, 644, -1 },  // 59
	{ -1, -1, 612, 615, 623, 592, -1 }, // 60
	{ -1, -1, 602, 625, 622, 603, -1 }, // 61
	{ -1, -1, 614, 604, 634, 613, -1 }, // 62
	{ -1, -1, -1, -1, 624, -1, -1 },    // 63
	{ -1, -1, -1, -1, 595, -8, 650 },   // 64
	{ 646, -1, 663, -1, 655, 654, -1 }, // 65
	{ -1, -1, 675, 652, 735, -1, -1 },  // 66
	{ -1, -1, 685, 693, 715, 662, -1 }, // 67
	{ -1, -1, 702, 712, 703, 672, -1 }, // 68
	{ -1, -1, 695, 673, 713, 692, -1 }, // 69
	{ -1, -1, 682, 684, 724, 714, -1 }, // 70
	{ -1, -1, 683, 694, 705, 674, -1 }, // 71
	{ -1, -1, 723, 722, 704, -10, -1 }, // 72
	{ -1, -1, 745, -1, -1, 664, -1 },   // 73
	{ -1, -1, 755, -1, -1, 732, -1 },   // 74
	{ -1, -1, 765, -1, -1, 742, -1 },   // 75
	{ -1, -1, -9, -1, -1, 752, -1 },    // 76
};

// Where the actors stand after arriving through opening 0 to 6; -1 hides an actor (the arrivals
// through the ceiling are drawn by the climbing-down event).
const struct {
	int bexelX, bexelY, fennickX, fennickY;
} kMazeArrivals[kMazeOpeningCount] = {
	{ -1, -1, -1, -1 }, { -1, -1, -1, -1 }, { 43, 139, 49, 129 }, { 91, 123, 110, 123 },
	{ 199, 124, 223, 124 }, { 279, 140, 267, 128 }, { 54, 128, 152, 128 },
};

// The top-left corners of the opening pictures.
const struct {
	int x, y;
} kOpeningPictures[kMazeOpeningCount] = {
	{ 58, 16 }, { 170, 16 }, { 0, 49 }, { 67, 47 }, { 177, 47 }, { 278, 49 }, { 58, 128 },
};

// Codes below 10 are openings and side rooms. Link -10 gives 10, the first entry of kMazeExits,
// and -2 gives 18, the last; -1 can't be an exit because it marks a missing opening.
const int kFirstExitCode = 10;
const int kExitCount = 9;

// The exits of the maze by arrival code 10 to 18: the room, the actors' places there and the
// opening through which they come back into the maze.
const struct {
	int room;
	int bexelX, bexelY, fennickX, fennickY;
	// Goes into _r24_mazeRoomNumber on leaving. The cell is kept, so the actors come back to the
	// cell they left.
	int returnOpening;
} kMazeExits[kExitCount] = {
	{ 38, 276, 104, 287, 105, 5 }, { 17, 273, 112, 264, 106, 2 }, { 36, 293, 118, 281, 110, 5 },
	{ 35, 43, 109, 25, 112, 3 },   { 34, 164, 91, 153, 90, 3 },   { 11, 124, 131, 135, 140, 0 },
	{ 39, 279, 140, 267, 128, 2 }, { 28, 307, 114, 310, 105, 3 }, { 29, 77, 59, 83, 51, 2 },
};

// The cells with the brick and the round series of pictures.
const int kFirstBrickCell = 49;
// Cells 0 to 48 use the plain series, 49 to 58 brick, 59 to 76 round. Tests on a cell must ask for
// round first, since those cells also pass the brick test.
const int kFirstRoundCell = 59;

const int kWorkWidth = 320;
const int kWorkHeight = 150;
const uint32 kClimbFrameMillis = 200;

// The opening pictures of a cell's series.
Common::String openingPicture(int cell, int opening) {
	const char *prefix = cell >= kFirstRoundCell ? "rhole" : cell >= kFirstBrickCell ? "bhole" : "hole";
	return Common::String::format("%s%d.pcx", prefix, opening);
}

// The ceiling pictures the climbs draw over the ladder.
Common::String ceilingPicture(int cell, int hole) {
	// The ceilings have just two series: brick and round cells share "rceil".
	return Common::String::format("%s%d", cell >= kFirstBrickCell ? "rceil" : "ceil", hole);
}

// count pictures "prefix0" ... of the room archive.
void loadPictures(GxlArchive *archive, const char *prefix, Common::ScopedPtr<QJSurface> *pictures, int count) {
	// Loading into an array that is already filled replaces its pictures; the scoped pointers free
	// the old ones. Both climbs use this to go from Bexel's ladder pictures to Fennick's.
	for (int i = 0; i < count; i++)
		pictures[i] = archive->loadRoomSurface(Common::String::format("%s%d", prefix, i).c_str());
}

} // End of anonymous namespace

// The cell number is used as an index into kMazeLinks, so code that reads the table gets it from
// here. A number out of range is reset to 0 in the member too, not only in the result.
int GameLogic::r24_mazeCell() {
	if (_r24_mazePosition < 0 || _r24_mazePosition >= kMazeCellCount) {
		warning("Maze cell %d out of range, back to the first cell", _r24_mazePosition);
		_r24_mazePosition = 0;
	}
	return _r24_mazePosition;
}

// An invalid cell or opening gives the same -1 as a missing opening, so callers have a single case
// to test.
int GameLogic::r24_mazeLink(int cell, int opening) {
	if (cell < 0 || cell >= kMazeCellCount || opening < 0 || opening >= kMazeOpeningCount)
		return -1;
	return kMazeLinks[cell][opening];
}

// Turns a link into the two members that describe the maze state. From cell 0, opening 2 has link
// 14: cell 1, arriving by code 4. Opening 0 has -5: code 15, room 11, and the cell stays 0. Link
// 37 sets cell 3 with code 7, side room 25.
void GameLogic::r24_useMazeHole(int opening) {
	const int link = r24_mazeLink(r24_mazeCell(), opening);
	if (link == -1)
		return; // not an opening of this cell
	if (link < 0) {
		_r24_mazeRoomNumber = link + 20;
	} else {
		_r24_mazeRoomNumber = link % 10;
		_r24_mazePosition = link / 10;
	}
}

// The climb has to come before r24_useMazeHole, because it picks its ceiling picture by the
// current cell and draws on the background still in view.
int GameLogic::r24_handleVerbUse() {
	const int opening = _engine->_objectNumber - kFirstOpeningObject;
	if (opening < 0 || opening >= kMazeOpeningCount)
		return 0;
	if (opening == 0)
		r24_climbLadder(92, 72, 90, -50, 0);
	else if (opening == 1)
		r24_climbLadder(203, 183, 90, -50, 1);
	// Takes the ladder and floor pieces away. r24_refreshRoomBackground only puts in those the new
	// cell has, so pieces of the old cell would otherwise stay.
	_engine->setStaticRoomObjectPosition(24, 0, 1, -1, 132);
	_engine->setStaticRoomObjectPosition(24, 2, 2, -1, 144);
	r24_useMazeHole(opening);
	// A copy, because the exit branch overwrites the member with the way back.
	const int arrival = _r24_mazeRoomNumber;
	if (arrival > 6)
		r25_updateMazeRoomHole(_r24_mazePosition);
	if (arrival >= 7 && arrival <= 9) {
		// Codes 7, 8 and 9 become rooms 25, 26 and 27.
		_engine->changeRoom(25 + arrival - 7);
	} else if (arrival >= kFirstExitCode && arrival < kFirstExitCode + kExitCount) {
		const auto &exit = kMazeExits[arrival - kFirstExitCode];
		_r24_mazeRoomNumber = exit.returnOpening;
		_engine->setBexelPosition(exit.bexelX, exit.bexelY);
		_engine->setFennickPosition(exit.fennickX, exit.fennickY);
		_engine->changeRoom(exit.room);
	} else {
		// Another cell is the same room entered again; the refresh then draws it and places the
		// actors by the arrival code.
		_engine->changeRoom(24);
	}
	return -1;
}

// Builds the cell from the table: wall series, openings with their objects, then the actors'
// places. It depends on _r24_mazePosition and _r24_mazeRoomNumber being set before the room is
// entered.
void GameLogic::r24_refreshRoomBackground() {
	const int cell = r24_mazeCell();
	if (cell >= kFirstRoundCell)
		_engine->drawRoomImageToBackground("rbackg.pcx", 0, 0);
	else if (cell >= kFirstBrickCell)
		_engine->drawRoomImageToBackground("bbackg.pcx", 0, 0);
	for (int i = 0; i < kMazeOpeningCount; i++) {
		const int object = kFirstOpeningObject + i;
		if (kMazeLinks[cell][i] == -1) {
			// The seven objects are shared by all cells, so those without an opening here must be
			// removed explicitly.
			_engine->moveObjectToNowhere(object);
			continue;
		}
		_engine->moveObjectToRoom(object, 24);
		_engine->drawRoomImageToBackground(openingPicture(cell, i).c_str(), kOpeningPictures[i].x, kOpeningPictures[i].y);
		if (i == 0) {
			_engine->setStaticRoomObjectPosition(24, 0, 0, 95, 18);
			_engine->fillRoomMaskArea(87, 128, 116, 136, true);
		} else if (i == 1) {
			_engine->setStaticRoomObjectPosition(24, 1, 1, 206, 18);
			_engine->fillRoomMaskArea(199, 128, 227, 136, true);
		} else if (i == 6) {
			_engine->setStaticRoomObjectPosition(24, 2, 2, 95, 26);
			_engine->fillRoomMaskArea(58, 128, 147, 146, true);
		}
	}
	const int arrival = _r24_mazeRoomNumber;
	// The side room codes 7 to 9 are no openings and have no entry in kMazeArrivals, so the
	// actors' places are left as they are.
	if (arrival >= 0 && arrival < kMazeOpeningCount) {
		_engine->setBexelPosition(kMazeArrivals[arrival].bexelX, kMazeArrivals[arrival].bexelY);
		_engine->setFennickPosition(kMazeArrivals[arrival].fennickX, kMazeArrivals[arrival].fennickY);
	}
	// The actors are hidden after these two arrivals and appear only when the event has them climb
	// down the ladder.
	if (arrival == 0)
		_engine->_roomEventNum = 1;
	else if (arrival == 1)
		_engine->_roomEventNum = 2;
}

void GameLogic::r24_showClimbFrame(const QJSurface &work) {
	_engine->_screen->drawSurface(&work, 0, 0);
	_engine->waitMillis(kClimbFrameMillis);
}

// Shows both actors climbing down, Bexel first. startY and endY are the heights on the ladder;
// landFrame is the frame at which Bexel steps off and must fit the distance.
void GameLogic::r24_handleRoomEvent(int ladderX, int standX, int startY, int endY, int landFrame, int hole) {
	GxlArchive *archive = _engine->_roomGxl.get();
	Common::ScopedPtr<QJSurface> bexelClimb[4], fennickClimb[4], stepOff[3];
	loadPictures(archive, "wclimb", bexelClimb, 4);
	loadPictures(archive, "gclimb", fennickClimb, 4);
	loadPictures(archive, "wgetlad", stepOff, 3);
	QJSurface work(kWorkWidth, kWorkHeight);
	Common::ScopedPtr<QJSurface> ceiling(archive->loadRoomSurface(ceilingPicture(r24_mazeCell(), hole).c_str()));
	const QJSurface *bexelStanding = _engine->_bexelStandSprites[0].get();

	int bexelY = startY, fennickY = startY;
	// Runs until Fennick is down. From -43 to 90 is 133, or 19 steps of 7. Bexel moves on even
	// frames from 0 and is down at frame 36; Fennick starts at frame 14, 49 pixels behind, and is
	// down at frame 50, the last one.
	for (int n = 0; fennickY < endY; n++) {
		if (n % 2 == 0) {
			bexelY += 7;
			if (n > 12)
				fennickY += 7;
		}
		work.drawSurface(_engine->_backgroundSurface.get(), 0, 0);
		work.drawSurfaceTransparent(fennickClimb[n % 4].get(), ladderX, fennickY);
		// With landFrame 38, Bexel climbs up to frame 37, steps off in frames 38 to 40 and stands
		// from 41 on. The index counts down from 2 to 0, as the pictures show someone getting on
		// the ladder.
		if (n < landFrame)
			work.drawSurfaceTransparent(bexelClimb[n % 4].get(), ladderX, bexelY);
		else if (n > landFrame + 2)
			work.drawSurfaceTransparent(bexelStanding, standX - 20, endY - 2);
		else
			work.drawSurfaceTransparent(stepOff[landFrame + 2 - n].get(), standX, endY);
		// Drawn last, so that the climbers come out from behind the edge of the hole.
		work.drawSurfaceTransparent(ceiling.get(), ladderX - 10, 0);
		r24_showClimbFrame(work);
	}

	// Fennick steps off the ladder.
	loadPictures(archive, "ggetlad", stepOff, 3);
	for (int k = 2; k >= 0; k--) {
		work.drawSurface(_engine->_backgroundSurface.get(), 0, 0);
		work.drawSurfaceTransparent(stepOff[k].get(), standX + 20, endY);
		work.drawSurfaceTransparent(bexelStanding, standX - 20, endY - 2);
		r24_showClimbFrame(work);
	}
	// Both x at 0: the following drawActors draws both actors.
	_engine->_bexelX = 0;
	_engine->_fennickX = 0;
}

// The way up, again with Bexel first. Each frame is composed completely on the work surface before
// it is shown, starting from the background, so nothing of the previous frame remains.
void GameLogic::r24_climbLadder(int ladderX, int standX, int startY, int endY, int hole) {
	GxlArchive *archive = _engine->_roomGxl.get();
	Common::ScopedPtr<QJSurface> bexelClimb[4], fennickClimb[4], stepOn[3];
	loadPictures(archive, "wclimb", bexelClimb, 4);
	loadPictures(archive, "wgetlad", stepOn, 3);
	QJSurface work(kWorkWidth, kWorkHeight);
	Common::ScopedPtr<QJSurface> ceiling(archive->loadRoomSurface(ceilingPicture(r24_mazeCell(), hole).c_str()));
	const QJSurface *fennickStanding = _engine->_fennickStandSprites[0].get();

	// Bexel steps onto the ladder while Fennick waits.
	for (int k = 0; k < 3; k++) {
		work.drawSurface(_engine->_backgroundSurface.get(), 0, 0);
		work.drawSurfaceTransparent(stepOn[k].get(), standX, startY);
		work.drawSurfaceTransparent(fennickStanding, standX + 40, startY - 10);
		r24_showClimbFrame(work);
	}

	loadPictures(archive, "gclimb", fennickClimb, 4);
	loadPictures(archive, "ggetlad", stepOn, 3);
	int bexelY = startY, fennickY = startY;
	// Ends with Bexel's climb: 90 to -50 is 140, or 20 steps of 7 on the odd frames, the last at
	// frame 39. Fennick's height changes from frame 13 on, when he is on the ladder.
	for (int n = 0; bexelY > endY; n++) {
		if (n % 2 == 1) {
			bexelY -= 7;
			if (n > 12)
				fennickY -= 7;
		}
		work.drawSurface(_engine->_backgroundSurface.get(), 0, 0);
		work.drawSurfaceTransparent(bexelClimb[n % 4].get(), ladderX, bexelY);
		// Fennick waits through frame 9, gets on in frames 10 to 12 with pictures 0 to 2, and
		// climbs from 13 on.
		if (n <= 9)
			work.drawSurfaceTransparent(fennickStanding, standX + 40, fennickY - 10);
		else if (n <= 12)
			work.drawSurfaceTransparent(stepOn[n - 10].get(), standX + 20, fennickY);
		else
			work.drawSurfaceTransparent(fennickClimb[n % 4].get(), ladderX, fennickY);
		work.drawSurface(ceiling.get(), ladderX - 10, 0);
		r24_showClimbFrame(work);
	}
}

void GameLogic::r24_handleRoomEvent1() {
	// Ladder and standing place, 92 and 72, are those r24_handleVerbUse passes for climbing up
	// through the same hole; change them together. The second hole does the same with 203 and 183.
	r24_handleRoomEvent(92, 72, -43, 90, 38, 0);
	_engine->drawActors(0, 1, 1, 0, 65, 136, 145, 136);
}

void GameLogic::r24_handleRoomEvent2() {
	r24_handleRoomEvent(203, 183, -43, 90, 38, 1);
	_engine->drawActors(0, 1, 1, 0, 167, 136, 250, 136);
}

} // End of namespace Frellington
