// Room 37, the ladder shaft: the actors climb down from room 17, climb down a second ladder to a
// safe with a six-step combination dial, and climb back up and out. Every climb is composed frame
// by frame from pictures of both actors over the room's background.

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// _r37_flags
const byte kLowerLevel = 0x01;
const byte kLockOpen = 0x02;
const byte kSafeOpen = 0x04;
const byte kKeysTaken = 0x08;
const byte kMoneyTaken = 0x10;
const byte kClimbedOut = 0x20;

const int kLadderOut = 373;
const int kLadderDown = 374;
const int kMoneyInSafe = 375;
const int kKeysInSafe = 376;
const int kMagazines = 377;
const int kHandle = 378;
const int kLock = 379;
const int kSafe = 380;
const int kLadderUp = 381;

const int kSetOfKeys = 42;
const int kMoney = 75;

// The lower level's walk mask.
const int kLowerLevelMask = 98;

// The dial's combination: the first number pushed, then the directions alternate.
const int kCombination[6] = { 3, 5, 4, 8, 1, 8 };
const int kDialPositions = 8;

const int kWorkWidth = 320;
const int kWorkHeight = 150;

// A climb's pictures: both actors on the ladder and stepping on or off it.
struct ClimbPictures {
	// The climb and step pictures are owned here and freed when the climb method returns. The two
	// standing pictures belong to the engine and are only borrowed.
	Common::ScopedPtr<QJSurface> bexelClimb[4], fennickClimb[4], bexelStep[3], fennickStep[3];
	const QJSurface *bexelStanding, *fennickStanding;

	ClimbPictures(FrellingtonEngine *engine, const char *bexelStepName, const char *fennickStepName) {
		GxlArchive *archive = engine->_roomGxl.get();
		for (int i = 0; i < 4; i++) {
			// The numbers complete the names, so this loads wclimb0 to wclimb3; the step names get
			// 0 to 2.
			bexelClimb[i] = archive->loadRoomSurface(Common::String::format("wclimb%d", i).c_str());
			fennickClimb[i] = archive->loadRoomSurface(Common::String::format("gclimb%d", i).c_str());
		}
		for (int i = 0; i < 3; i++) {
			bexelStep[i] = archive->loadRoomSurface(Common::String::format("%s%d", bexelStepName, i).c_str());
			fennickStep[i] = archive->loadRoomSurface(Common::String::format("%s%d", fennickStepName, i).c_str());
		}
		bexelStanding = engine->_bexelStandSprites[0].get();
		fennickStanding = engine->_fennickStandSprites[0].get();
	}
};

// One picture of a frame and where it goes.
struct Placed {
	// Borrowed from ClimbPictures, which must outlive the frame.
	const QJSurface *picture;
	int x, y;
};

const uint32 kClimbFrameMillis = 200;

} // End of anonymous namespace

// One frame of a climb: the background with the two pictures over it, in this order.
static void showClimbFrame(FrellingtonEngine *engine, QJSurface &work, const Placed &first, const Placed &second) {
	// Redrawing the whole background wipes the previous frame's pictures. The second picture
	// covers the first where they overlap.
	work.drawSurface(engine->_backgroundSurface.get(), 0, 0);
	work.drawSurfaceTransparent(first.picture, first.x, first.y);
	work.drawSurfaceTransparent(second.picture, second.x, second.y);
	engine->_screen->drawSurface(&work, 0, 0);
	engine->waitMillis(kClimbFrameMillis);
}

void GameLogic::r37_refreshRoomBackground() {
	if (!(_r37_flags & kLowerLevel)) {
		// On the upper level the actors have no place until r37_climbEnterLadderDown has brought
		// them in and set both positions. Turning the dial and pulling the handle happen on the
		// lower level, so their reloads don't raise the event again.
		_engine->_bexelX = -1;
		_engine->_fennickX = -1;
		_engine->_roomEventNum = 1;
	}
	if (_r37_flags & kSafeOpen) {
		_engine->drawRoomImageToBackground("opensafe.pcx", 92, 84);
		// The emptied spots are laid over the open safe, so they must follow it.
		if (_r37_flags & kKeysTaken)
			_engine->drawRoomImageToBackground("nokeys.pcx", 101, 95);
		if (_r37_flags & kMoneyTaken)
			_engine->drawRoomImageToBackground("nomoney.pcx", 102, 102);
	} else {
		_engine->drawRoomImageToBackground(Common::String::format("lock%d.pcx", _r37_safeDialPosition).c_str(), 109, 97);
	}
}

int GameLogic::r37_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case kMoneyInSafe:
		_engine->pickupObject(kMoneyInSafe, _r37_flags, kMoneyTaken, kMoney);
		return 42;
	case kKeysInSafe:
		_engine->pickupObject(kKeysInSafe, _r37_flags, kKeysTaken, kSetOfKeys);
		return 43;
	case kMagazines:
		return _engine->isActorBexel() ? 40 : 41;
	default:
		return 0;
	}
}

int GameLogic::r37_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kLadderOut:
		r37_climbExitLadderUp();
		_r37_flags |= kClimbedOut;
		// r37_climbExitLadderUp leaves both actors at the top without placing them, so the room
		// change has to follow it.
		_engine->changeRoom(17);
		return -1;
	case kLadderDown:
		r37_climbLadderDown();
		return -1;
	case kLadderUp:
		r37_climbLadderUp();
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r37_handleVerbPush() {
	if (_engine->_objectNumber != kLock)
		return 0;
	r37_pushPullSafeLock(false);
	return -1;
}

int GameLogic::r37_handleVerbPull() {
	switch (_engine->_objectNumber) {
	case kLock:
		r37_pushPullSafeLock(true);
		return -1;
	case kHandle:
		// The handle moves only after the full combination, and any further turn of the dial locks
		// it again.
		if (!(_r37_flags & kLockOpen))
			return 1;
		r37_pullHandle();
		return -1;
	default:
		return 0;
	}
}

void GameLogic::r37_pushPullSafeLock(bool pull) {
	// Direction 0 is a push and 1 a pull. It flips as soon as a number is complete, so one turn
	// too many counts as a wrong direction.
	const bool wrongDirection = _r37_safeTurnDirection != (pull ? 1 : 0);
	// A new attempt must begin with the dial at 0.
	const bool notFromZero = _r37_safeTurnCount == 0 && _r37_safeCombinationStep == 0 && _r37_safeDialPosition != 0;
	// The range checks also keep the step a valid index into kCombination.
	if (wrongDirection || notFromZero || _r37_safeCombinationStep < 0 || _r37_safeCombinationStep >= 6) {
		_r37_flags &= ~kLockOpen;
		// A wrong turn starts the combination over, and is not itself counted as the first turn of
		// the new attempt. The dial still moves below, so it must be brought back to 0 first.
		_r37_safeTurnCount = _r37_safeCombinationStep = _r37_safeTurnDirection = 0;
	} else if (++_r37_safeTurnCount == kCombination[_r37_safeCombinationStep]) {
		_r37_safeCombinationStep++;
		_r37_safeTurnCount = 0;
		_r37_safeTurnDirection ^= 1;
	}
	// The second modulo is for pushes below zero, as % keeps the sign in C++: from 0 a push gives
	// -1, then -1 + 8 = 7. The right sequence moves the dial from 0 to 5, 2, 6, 6, 5 and 5.
	_r37_safeDialPosition = ((_r37_safeDialPosition + (pull ? 1 : -1)) % kDialPositions + kDialPositions) % kDialPositions;
	if (_r37_safeCombinationStep == 6) {
		// Six flips have brought the direction back to push. With the count and step at 0 and the
		// dial at 5, the next turn in either direction fails the checks above and clears
		// kLockOpen.
		_r37_safeTurnCount = _r37_safeCombinationStep = 0;
		_r37_flags |= kLockOpen;
	}
	_engine->loadRoomBackground();
}

void GameLogic::r37_pullHandle() {
	// kSafeOpen is not cleared again and the handle is taken away, so this runs once. That is why
	// the keys and the money can be placed without testing their taken flags.
	_r37_flags |= kSafeOpen;
	_engine->moveObjectToNowhere(kSafe);
	_engine->moveObjectToNowhere(kLock);
	_engine->moveObjectToNowhere(kHandle);
	_engine->moveObjectToRoom(kMagazines, 37);
	_engine->moveObjectToRoom(kKeysInSafe, 37);
	_engine->moveObjectToRoom(kMoneyInSafe, 37);
	_engine->loadRoomBackground();
}

void GameLogic::r37_climbEnterLadderDown() {
	ClimbPictures p(_engine, "wgetldr", "ggetldr");
	QJSurface work(kWorkWidth, kWorkHeight);
	// Both start above the top edge. Bexel goes down 7 pixels every second frame, from -39 in
	// frame 0 to 24 in frame 18, then steps off in frames 20 to 22; Fennick first moves in frame
	// 14.
	int yB = -46, yF = -46;
	for (int i = 0; i <= 23; i++) {
		if (i % 2 == 0) {
			yB += 7;
			if (i > 12)
				yF += 7;
		}
		const Placed fennick = { p.fennickClimb[i % 4].get(), 105, yF };
		Placed bexel;
		if (i <= 19)
			bexel = { p.bexelClimb[i % 4].get(), 105, yB };
		else if (i <= 22)
			bexel = { p.bexelStep[22 - i].get(), 105, 26 };
		else
			bexel = { p.bexelStanding, 151, 22 };
		showClimbFrame(_engine, work, fennick, bexel);
	}
	for (int k = 2; k >= 0; k--)
		showClimbFrame(_engine, work, { p.fennickStep[k].get(), 105, 26 }, { p.bexelStanding, 151, 22 });
	_engine->setBexelPosition(163, 70);
	_engine->setFennickPosition(138, 75);
	_engine->refreshActors();
}

void GameLogic::r37_climbLadderDown() {
	ClimbPictures p(_engine, "wgetldl", "ggetldl");
	QJSurface work(kWorkWidth, kWorkHeight);
	for (int k = 0; k < 3; k++)
		showClimbFrame(_engine, work, { p.bexelStep[k].get(), 168, 26 }, { p.fennickStanding, 140, 26 });
	int yB = 26, yF = 26;
	// Fennick's height ends the loop, as he follows. He waits through frame 11, steps on in frames
	// 12 to 14 and moves down from frame 16, reaching 96 in frame 34, the last.
	for (int i = 0; yF <= 91; i++) {
		if (i % 2 == 0) {
			yB += 7;
			if (i > 14)
				yF += 7;
		}
		Placed fennick, bexel;
		if (i <= 11)
			fennick = { p.fennickStanding, 135, yF };
		else if (i <= 14)
			fennick = { p.fennickStep[i - 12].get(), 168, 26 };
		else
			fennick = { p.fennickClimb[i % 4].get(), 187, yF };
		if (i <= 19)
			bexel = { p.bexelClimb[i % 4].get(), 187, yB };
		else if (i <= 22)
			bexel = { p.bexelStep[22 - i].get(), 168, 92 };
		else
			bexel = { p.bexelStanding, 135, 94 };
		showClimbFrame(_engine, work, fennick, bexel);
	}
	for (int k = 2; k >= 0; k--)
		showClimbFrame(_engine, work, { p.fennickStep[k].get(), 168, 90 }, { p.bexelStanding, 135, 94 });

	_engine->setBexelPosition(135, 141);
	_engine->setFennickPosition(160, 137);
	_engine->moveObjectToNowhere(kLadderOut);
	_engine->moveObjectToNowhere(kLadderDown);
	// r37_climbLadderUp takes every lower object out of the room, so the right set is rebuilt here
	// from the flags. Items already taken must not come back.
	if (_r37_flags & kSafeOpen) {
		_engine->moveObjectToNowhere(kSafe);
		_engine->moveObjectToNowhere(kLock);
		_engine->moveObjectToNowhere(kHandle);
		_engine->moveObjectToRoom(kMagazines, 37);
		if (!(_r37_flags & kKeysTaken))
			_engine->moveObjectToRoom(kKeysInSafe, 37);
		if (!(_r37_flags & kMoneyTaken))
			_engine->moveObjectToRoom(kMoneyInSafe, 37);
	} else {
		_engine->moveObjectToRoom(kSafe, 37);
		_engine->moveObjectToRoom(kLock, 37);
		_engine->moveObjectToRoom(kHandle, 37);
	}
	_engine->moveObjectToRoom(kLadderUp, 37);
	// The lower level has its own walk mask; r37_climbLadderUp loads the room's normal one again.
	_engine->loadRoomMask(kLowerLevelMask);
	_r37_flags |= kLowerLevel;
	_engine->refreshActors();
}

void GameLogic::r37_climbLadderUp() {
	ClimbPictures p(_engine, "wgetldl", "ggetldl");
	QJSurface work(kWorkWidth, kWorkHeight);
	for (int k = 0; k < 3; k++)
		showClimbFrame(_engine, work, { p.bexelStep[k].get(), 168, 90 }, { p.fennickStanding, 145, 89 });
	int yB = 92, yF = 92;
	// Here the moves fall on odd frames. Bexel gets from 92 to 57 by frame 9 and then steps off;
	// Fennick moves from frame 13 and reaches 22 in frame 31, which ends the loop.
	for (int i = 0; yF > 26; i++) {
		if (i % 2 == 1) {
			yB -= 7;
			if (i > 12)
				yF -= 7;
		}
		Placed bexel, fennick;
		if (i <= 9)
			bexel = { p.bexelClimb[i % 4].get(), 187, yB };
		else if (i <= 12)
			bexel = { p.bexelStep[12 - i].get(), 168, 26 };
		else
			bexel = { p.bexelStanding, 155, 26 };
		if (i <= 9)
			fennick = { p.fennickStanding, 145, yF - 3 };
		else if (i <= 12)
			fennick = { p.fennickStep[i - 10].get(), 168, 90 };
		else
			fennick = { p.fennickClimb[i % 4].get(), 187, yF };
		showClimbFrame(_engine, work, bexel, fennick);
	}
	for (int k = 2; k >= 0; k--)
		showClimbFrame(_engine, work, { p.fennickStep[k].get(), 168, 28 }, { p.bexelStanding, 155, 26 });

	_engine->moveObjectToRoom(kLadderOut, 37);
	_engine->moveObjectToRoom(kLadderDown, 37);
	// The safe's contents go too, whether taken or not, since r37_climbLadderDown puts back what
	// is still there.
	for (int object : { kSafe, kLock, kHandle, kLadderUp, kKeysInSafe, kMoneyInSafe, kMagazines })
		_engine->moveObjectToNowhere(object);
	_r37_flags &= ~kLowerLevel;
	_engine->loadRoomMask(_engine->_currentRoomNumber);
	_engine->setBexelPosition(156, 75);
	_engine->setFennickPosition(178, 75);
	_engine->refreshActors();
}

void GameLogic::r37_climbExitLadderUp() {
	ClimbPictures p(_engine, "wgetldr", "ggetldr");
	QJSurface work(kWorkWidth, kWorkHeight);
	for (int k = 0; k < 3; k++)
		showClimbFrame(_engine, work, { p.bexelStep[k].get(), 105, 24 }, { p.fennickStanding, 125, 21 });
	int yB = 24, yF = 24;
	// Bexel's height ends this loop: ten moves of 7 take her from 24 to -46 in frame 19, the
	// height at which the climb in begins. Fennick is then still on the ladder, at -4.
	for (int i = 0; yB >= -45; i++) {
		if (i % 2 == 1) {
			yB -= 7;
			if (i > 12)
				yF -= 7;
		}
		const Placed bexel = { p.bexelClimb[i % 4].get(), 105, yB };
		Placed fennick;
		if (i <= 9)
			fennick = { p.fennickStanding, 145, yF - 3 };
		else if (i <= 12)
			fennick = { p.fennickStep[i - 10].get(), 105, yF };
		else
			fennick = { p.fennickClimb[i % 4].get(), 105, yF };
		showClimbFrame(_engine, work, bexel, fennick);
	}
}

} // End of namespace Frellington
