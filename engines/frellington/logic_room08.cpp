// Room 8, the mansion hall with its fountain, and behind it room 21, the corridor, and room 22,
// the study. Each visit to the hall brings its owner in for a conversation: before the Merrifest
// it ends on the town map, afterwards it may lead to the sinus potion and fifteen dollars, and
// once the trap room's rag has been pulled his speech ends the game.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The hall door's bit means closed while the cabinets' bits mean open, so with no bits set the
// door stands open and both cabinets are shut.
enum {
	kHallDoorClosed = 0x01,
	kStudyCabinet1Open = 0x02,
	kStudyCabinet2Open = 0x04,
	kHallOwnerSeen = 0x08,
	kHallTurnedAway = 0x10,
	kHallGameOver = 0x20,
	kHallGreetedAfterMerrifest = 0x40,
	kHallOwnerGone = 0x80
};

// The three masks have the same value but test different flag bytes, so they are not
// interchangeable.
const byte kMerrifestHeld = 0x08;  // _merrifestListFlags2
const byte kTrapRagPulled = 0x08;  // _r38_flags
const byte kSewerMapTaken = 0x02;  // _r29_flags

const int kDollar = 28;
const int kSewerMap = 37;
const int kSinusPotion = 69;

const int kHallDoor = 171;
const int kStudyMap = 292;

// Every reply of the hall stands here.
const int kReplyX = 200, kReplyY = 30;

} // End of anonymous namespace

void GameLogic::r8_reply(const char *file, int first, int count) {
	_engine->displayTextLines(file, first, kReplyX, kReplyY, count);
}

void GameLogic::r8_leave() {
	// The owner has to count as unseen again, or r8_refreshRoomBackground would not bring him in
	// on the next visit. The ways out to the map in this room go through here for that reason.
	_r8_flags &= ~kHallOwnerSeen;
	_engine->stopRoomAnimations();
	_engine->_gameState = kStateMap;
}

void GameLogic::r8_refreshRoomBackground() {
	if (!(_r8_flags & kHallDoorClosed))
		_engine->drawRoomImageToBackground("opendoor.pcx", 259, 51);
	// The owner comes in once per visit, unless he has gone for good; the pulled rag overrides
	// that and brings him back for the final speech. The seen bit keeps a mere reload, such as
	// after closing the door, from starting him again.
	if (!(_r8_flags & kHallOwnerSeen) && (!(_r8_flags & kHallOwnerGone) || (_r38_flags & kTrapRagPulled)))
		_engine->_roomEventNum = 1;
	if (!_engine->_roomAnimationsActive)
		r8_initRoomAnimations();
}

void GameLogic::r22_refreshRoomBackground() {
	if (_r8_flags & kStudyCabinet1Open)
		_engine->drawRoomImageToBackground("cab1open.pcx", 258, 69);
	if (_r8_flags & kStudyCabinet2Open)
		_engine->drawRoomImageToBackground("cab2open.pcx", 206, 52);
	// The map's bit is kept in _r29_flags, not with the cabinets in _r8_flags; r8_handleVerbPickUp
	// passes the same byte and bit when the map is taken.
	if (_r29_flags & kSewerMapTaken)
		_engine->drawRoomImageToBackground("nomap.pcx", 209, 87);
}

void GameLogic::r8_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "fount", 9);
	_engine->setAnimationTimer(0, 300, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r8_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 9, 85, 38);
}

void GameLogic::r8_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

// The flag is changed before the load because r8_refreshRoomBackground draws the open door by it.
// Note the reversed sense: opening clears the bit.
void GameLogic::r8_openCloseDoor(bool open) {
	_engine->drawActorReachObject(kHallDoor, 0);
	if (open)
		_r8_flags &= ~kHallDoorClosed;
	else
		_r8_flags |= kHallDoorClosed;
	_engine->loadRoomBackground();
}

void GameLogic::r8_openCloseCabinetDoor1(bool open) {
	_engine->drawActorReachObject(kHallDoor, 0);
	if (open)
		_r8_flags |= kStudyCabinet1Open;
	else
		_r8_flags &= ~kStudyCabinet1Open;
	_engine->loadRoomBackground();
}

void GameLogic::r8_openCloseCabinetDoor2(bool open) {
	_engine->drawActorReachObject(kHallDoor, 0);
	if (open)
		_r8_flags |= kStudyCabinet2Open;
	else
		_r8_flags &= ~kStudyCabinet2Open;
	_engine->loadRoomBackground();
}

int GameLogic::r8_handleVerbOpen() {
	switch (_engine->_objectNumber) {
	case kHallDoor:
		// The answer 1 means that the door is open already; r8_handleVerbClose uses the same
		// number for one that is shut already.
		if (!(_r8_flags & kHallDoorClosed))
			return 1;
		r8_openCloseDoor(true);
		return -1;
	case 293:
		if (_r8_flags & kStudyCabinet1Open)
			return 1;
		r8_openCloseCabinetDoor1(true);
		return -1;
	case 294:
		if (_r8_flags & kStudyCabinet2Open)
			return 1;
		r8_openCloseCabinetDoor2(true);
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r8_handleVerbClose() {
	switch (_engine->_objectNumber) {
	case kHallDoor:
		if (_r8_flags & kHallDoorClosed)
			return 1;
		r8_openCloseDoor(false);
		return -1;
	case 293:
		if (!(_r8_flags & kStudyCabinet1Open))
			return 1;
		r8_openCloseCabinetDoor1(false);
		return -1;
	case 294:
		if (!(_r8_flags & kStudyCabinet2Open))
			return 1;
		r8_openCloseCabinetDoor2(false);
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r8_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kHallDoor:
		// A closed door is first shown opening, then the actors leave through it.
		if (_r8_flags & kHallDoorClosed)
			r8_openCloseDoor(true);
		r8_leave();
		return -1;
	case 172:
	case 284:
	case 285:
	case 291:
		// The walk there has already started the scrolling room change.
		return -1;
	case 176:
		return 14;
	case 177:
		return 15;
	case 178:
		return 16;
	case 180:
		return 17;
	case 286:
	case 287:
		return 9;
	case 288:
	case 289:
		return 18;
	case 295:
		return 19;
	case 296:
		return 1;
	case 298:
	case 300:
		return 20;
	default:
		return 0;
	}
}

int GameLogic::r8_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 171:
	case 172:
	case 297:
		return 8;
	case 173:
		return 25;
	case 176:
	case 284:
		return 14;
	case 177:
	case 178:
	case 285:
	case 291:
		return 7;
	case 286:
	case 287:
	case 288:
	case 289:
	case 290:
		return 12;
	case kStudyMap:
		_engine->pickupObject(kStudyMap, _r29_flags, kSewerMapTaken, kSewerMap);
		return -1;
	case 298:
	case 299:
		return 16;
	case 300:
		return 26;
	default:
		return 0;
	}
}

void GameLogic::r8_handleRoomEvent1() {
	// Set before anything else, so that background loads during the scene do not request it again.
	_r8_flags |= kHallOwnerSeen;
	_engine->playAnimation("mwalk0", 0, 23, 0, 94, 0, 100);
	_engine->playAnimation("mwalk1", 0, 10, 188, 66, 0, 100);
	// The rag comes before the other tests, so the game ends whether or not the Merrifest has
	// taken place or the owner has gone.
	if (_r38_flags & kTrapRagPulled) {
		r8_reply("c04r", 349, 9);
		_r8_flags |= kHallGameOver;
		return;
	}
	// Having the potion adds one choice, 477 at the first greeting and 481 at later ones. Without
	// it that slot holds -1 and stays empty.
	const bool potion = _engine->getObjectRoom(kSinusPotion) == kRoomInventory;
	if (!(_merrifestListFlags2 & kMerrifestHeld)) {
		// Once choice 9 or 10 has been made, a visit before the Merrifest offers no dialog and
		// ends on the map.
		if (_r8_flags & kHallTurnedAway) {
			r8_reply("c04r", 19, 2);
			_engine->displayText("c04", 17, 0, -1, -1, 0);
			_engine->waitSeconds(2);
			r8_leave();
		} else {
			r8_reply("c04r", 10, 2);
			_engine->setDialogChoices(9, 10, 11, -1, -1);
			_engine->startDialog();
		}
		return;
	}
	if (_r8_flags & kHallGreetedAfterMerrifest) {
		r8_reply("c04r2", 17, 1);
		_engine->setDialogChoices(478, 479, 480, potion ? 481 : -1, -1);
		_engine->startDialog();
		return;
	}
	// The bit is set before the long greeting, so that later visits get the short one with choices
	// 478 to 481.
	_r8_flags |= kHallGreetedAfterMerrifest;
	r8_reply("c04r2", 0, 3);
	_engine->playAnimation("spit", 0, 6, 179, 66, 0, 100);
	r8_reply("c04r2", 3, 3);
	_engine->setDialogChoices(473, 474, 475, 476, potion ? 477 : -1);
	_engine->startDialog();
}

void GameLogic::r8_handleRoomEvent2() {
	_engine->displayTextLines("c04", 12, -1, -1, 4);
	r8_reply("c04r", 16, 3);
	_engine->displayText("c04", 16, 0, -1, -1, 0);
	_engine->waitSeconds(1);
	r8_leave();
}

void GameLogic::r8_handleRoomEvent3() {
	// Taking the potion away here also removes its choice from later greetings, since
	// r8_handleRoomEvent1 looks for it in the inventory.
	_engine->moveObjectToNowhere(kSinusPotion);
	_engine->refreshInventory(true);
	_engine->playAnimation("drink", 0, 25, 188, 64, 0, 100);
	r8_reply("c04r2", 21, 2);
	_engine->setDialogChoices(482, 483, 484, -1, -1);
	_engine->startDialog();
}

void GameLogic::r8_handleRoomEvent4() {
	r8_reply("c04r2", 39, 3);
	// After the next departure has cleared the seen bit, this one keeps the hall empty on later
	// visits until the rag is pulled.
	_r8_flags |= kHallOwnerGone;
	_engine->playAnimation("maygo", 0, 16, 178, 40, 0, 100);
}

// The owner spits and the actors are shown out: the lines given, then replies 552 and 553.
void GameLogic::r8_spitEnding(int firstLine, int lineCount, int &reply1, int &reply2) {
	// These lines are shown at once, while 552 and 553 are handed back through the reply
	// parameters for the caller to deal with.
	r8_reply("c04r2", firstLine, lineCount);
	_engine->playAnimation("spit", 0, 6, 179, 66, 0, 100);
	r8_leave();
	reply1 = 552;
	reply2 = 553;
}

bool GameLogic::r8_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	bool again = false;
	switch (_engine->_selectedDialogChoice) {
	case 9:
		// Choices 9 and 10 set this bit but 11 does not, so after 11 the next visit offers the
		// same three choices again.
		_r8_flags |= kHallTurnedAway;
		_engine->_roomEventNum = 2;
		reply1 = 12;
		reply2 = 13;
		reply3 = 14;
		break;
	case 10:
		_r8_flags |= kHallTurnedAway;
		_engine->_roomEventNum = 2;
		reply1 = 15;
		break;
	case 11:
		_engine->waitSeconds(1);
		r8_leave();
		break;
	case 478:
		r8_leave();
		break;
	case 473:
		r8_reply("c04r2", 6, 2);
		r8_spitEnding(14, 1, reply1, reply2);
		break;
	case 474:
		r8_reply("c04r2", 8, 2);
		r8_spitEnding(14, 1, reply1, reply2);
		break;
	case 475:
		r8_reply("c04r2", 10, 2);
		r8_spitEnding(14, 1, reply1, reply2);
		break;
	case 476:
		r8_spitEnding(12, 3, reply1, reply2);
		break;
	case 477:
	case 481:
		// Leads to r8_handleRoomEvent3, where the potion is drunk and choices 482 to 484 follow.
		_engine->_roomEventNum = 3;
		reply1 = 557;
		break;
	case 479:
		reply1 = 555;
		again = true;
		break;
	case 480:
		reply1 = 556;
		again = true;
		break;
	case 482:
		reply1 = 560;
		again = true;
		break;
	case 483:
		reply1 = 561;
		again = true;
		break;
	case 484:
		// Choices 482 and 483 just give a reply; this one moves the talk on towards the money.
		_engine->setDialogChoices(485, 486, 487, -1, -1);
		reply1 = 562;
		again = true;
		break;
	case 485:
	case 486:
	case 487:
		// The exchange is shown right here because it alternates between two text files, which
		// three reply numbers could not express.
		r8_reply("c04r2", 26, 1);
		_engine->displayTextLines("c04", 488, -1, -1, 7);
		r8_reply("c04r2", 27, 1);
		_engine->displayTextLines("c04", 495, -1, -1, 1);
		r8_reply("c04r2", 28, 1);
		_engine->displayTextLines("c04", 496, -1, -1, 2);
		r8_reply("c04r2", 29, 5);
		// One call for each of the fifteen dollars; the inventory is redrawn once afterwards.
		for (int i = 0; i < 15; i++)
			_engine->moveObjectToRoom(kDollar, kRoomInventory);
		_engine->refreshInventory(true);
		_engine->setDialogChoices(498, 499, 500, -1, -1);
		again = true;
		break;
	case 498:
		// Choices 498 to 500 differ only in their replies. Each requests r8_handleRoomEvent4, in
		// which the owner leaves.
		_engine->_roomEventNum = 4;
		_engine->_gameState = kStateRoom;
		reply1 = 571;
		again = true;
		break;
	case 499:
		_engine->_roomEventNum = 4;
		_engine->_gameState = kStateRoom;
		reply1 = 572;
		reply2 = 573;
		reply3 = 574;
		again = true;
		break;
	case 500:
		_engine->_roomEventNum = 4;
		_engine->_gameState = kStateRoom;
		reply1 = 575;
		again = true;
		break;
	default:
		break;
	}
	// Choices without a reply number, such as 11 and 478, leave the text position at -1 too.
	if (reply1 != -1) {
		textX = kReplyX;
		textY = kReplyY;
	}
	return again;
}

} // End of namespace Frellington
