// Rooms 14 and 19, two street views of the warehouse district, and room 20, the warehouse's
// locker room: Pruett explains the remote control, the robot walks into the warehouse and
// explodes there, and after the Merrifest a man in the locker room gives the sinus potion.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// Bits of _r19_flags, used by rooms 14, 19 and 20. kRobotWalkedOff is set only between the robot's
// walk and the explosion; the other bits are not cleared in these rooms.
enum {
	kRobotWalkedOff = 0x01,
	kPruettAnswered266 = 0x02,
	kPruettExplainedRemote = 0x04,
	kRobotExploded = 0x08,
	kLockerChipTaken = 0x10,
	kLockerPotionGiven = 0x20
};

const byte kLaboratoryRobotPhase = 0x10; // _r1_flags1
const byte kChecklistAdDone = 0x08;      // _merrifestListFlags1: the billboards change
const byte kChecklistPruettGone = 0x04;  // _merrifestListFlags1
const byte kMerrifestHeld = 0x08;        // _merrifestListFlags2

const int kPotatoChip = 34;
const int kSinusPotion = 69;
const int kRemoteControl = 73;

// Where the walk that follows the robot into the warehouse ends: the actor who used the remote
// control, then the other.
const int kRobotWalkX = 259, kRobotWalkY = 130, kRobotWalkOtherX = 250, kRobotWalkOtherY = 120;

const int kDockRobot = 232;
const int kDockBillboard = 233;
const int kDockNewBillboard = 234;
const int kStoreRobot = 268;
const int kPruett = 269;
const int kStoreBillboard = 271;
const int kStoreNewBillboard = 272;
const int kLockerMan = 275;
const int kLockerCrate = 277;
const int kLockerChip = 278;
const int kLockerRemains = 279;
const int kLockerMunchies = 282;
const int kLockerFood = 283;

const int kPruettTextX = 275, kPruettTextY = 30;
const int kManTextX = 300, kManTextY = 20;

const int kPruettMenu[5] = { 256, 257, 258, 259, 260 };
const int kManMenu[4] = { 457, 458, 459, 460 };

} // End of anonymous namespace

// Swaps the billboard objects of both street views whichever one is being drawn, so the two stay
// in step. Only the picture's x differs: 144 in room 14 and 32 in room 19, the same shift of 112
// as between the robot's 169 and 57.
void GameLogic::r14_drawBillboards(int x) {
	if (!(_merrifestListFlags1 & kChecklistAdDone))
		return;
	_engine->moveObjectToRoom(kDockNewBillboard, 14);
	_engine->moveObjectToNowhere(kDockBillboard);
	_engine->moveObjectToRoom(kStoreNewBillboard, 19);
	_engine->moveObjectToNowhere(kStoreBillboard);
	_engine->drawRoomImageToBackground("bboard.pcx", x, 38);
}

// True from the laboratory's robot phase until the explosion, the time in which the robot stands
// in the street.
bool GameLogic::r14_isRobotPhase() const {
	return (_r1_flags1 & kLaboratoryRobotPhase) && !(_r19_flags & kRobotExploded);
}

void GameLogic::r14_refreshRoomBackground() {
	r14_drawBillboards(144);
	if (!r14_isRobotPhase()) {
		_engine->moveObjectToNowhere(kDockRobot);
		_engine->moveObjectToNowhere(kPruett);
	} else {
		_engine->drawRoomImageToBackground("robot.pcx", 169, 76);
		_engine->moveObjectToRoom(kDockRobot, 14);
		_engine->moveObjectToRoom(kPruett, 19);
	}
}

void GameLogic::r19_refreshRoomBackground() {
	r14_drawBillboards(32);
	if (!r14_isRobotPhase()) {
		_engine->moveObjectToNowhere(kStoreRobot);
	} else {
		_engine->drawRoomImageToBackground("robot.pcx", 57, 76);
		_engine->moveObjectToRoom(kStoreRobot, 19);
	}
	// Unlike r14_isRobotPhase this doesn't test kRobotExploded. r20_handleRoomEvent sets that bit
	// before it returns to room 19, where Pruett still has three lines to speak and an animation
	// to play before he goes.
	if (!(_r1_flags1 & kLaboratoryRobotPhase) || (_merrifestListFlags1 & kChecklistPruettGone) ||
	    (_merrifestListFlags2 & kMerrifestHeld)) {
		_engine->moveObjectToNowhere(kPruett);
	} else {
		_engine->drawRoomImageToBackground("prue0.pcx", 273, 84);
		_engine->moveObjectToRoom(kPruett, 19);
	}
}

void GameLogic::r20_refreshRoomBackground() {
	// This comes first because the room is entered here only to show the explosion. The first
	// picture is put up, the event is scheduled, and the objects are left alone until the room is
	// entered normally.
	if (_r19_flags & kRobotWalkedOff) {
		_engine->drawRoomImageToBackground("expl0.pcx", 40, 32);
		_engine->_roomEventNum = 1;
		return;
	}
	// Takes both static pieces away, so each branch below has to put back just the one that
	// belongs to its state.
	_engine->setStaticRoomObjectPosition(20, 0, 1, -1, -1);
	// The latest state is tested first: the robot phase bit may still be set after the explosion,
	// and both after the Merrifest.
	if (_merrifestListFlags2 & kMerrifestHeld) {
		_engine->drawRoomImageToBackground("newbackg.pcx", 0, 0);
		_engine->setStaticRoomObjectPosition(20, 2, 2, 176, 64);
		_engine->moveObjectToRoom(kLockerMan, 20);
		for (int object : { kLockerCrate, kLockerChip, kLockerRemains, kLockerMunchies, kLockerFood })
			_engine->moveObjectToNowhere(object);
	} else if (_r19_flags & kRobotExploded) {
		_engine->drawRoomImageToBackground("robjunk.pcx", 38, 93);
		_engine->setStaticRoomObjectPosition(20, 1, 1, 72, 95);
		// The chip lies in the junk picture, so taking it is shown by a patch drawn over it. The
		// object follows the same bit, which r14_handleVerbPickUp hands to pickupObject.
		if (_r19_flags & kLockerChipTaken) {
			_engine->drawRoomImageToBackground("nochip.pcx", 139, 108);
			_engine->moveObjectToNowhere(kLockerChip);
		} else {
			_engine->moveObjectToRoom(kLockerChip, 20);
		}
		_engine->moveObjectToRoom(kLockerRemains, 20);
		_engine->moveObjectToNowhere(kLockerCrate);
	} else if (_r1_flags1 & kLaboratoryRobotPhase) {
		_engine->drawRoomImageToBackground("crate.pcx", 103, 84);
		_engine->setStaticRoomObjectPosition(20, 0, 0, 103, 84);
		_engine->moveObjectToRoom(kLockerCrate, 20);
	}
}

// Serves rooms 14, 19 and 20. As in room 13, -1 means that the method has acted itself and 0 that
// there is nothing for this object.
int GameLogic::r14_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kRemoteControl:
		// The tests run from the last state to the first: after the explosion the answer is 56
		// even if Pruett never explained the remote control, and before his explanation it is 55
		// in any room.
		if (_r19_flags & kRobotExploded)
			return 56;
		if (!(_r19_flags & kPruettExplainedRemote))
			return 55;
		// The explosion in the locker room follows the robot's walk from the street only.
		if (_engine->_currentRoomNumber == 20 && !(_r19_flags & kRobotWalkedOff))
			return 0;
		// The robot isn't moved here. The walk is left to the room event, while 54 goes back to
		// the caller.
		_engine->_roomEventNum = 1;
		return 54;
	case 231:
	case 274:
		// The town map is opened from the first street view whichever one the actors are in.
		_engine->_currentRoomNumber = 14;
		_engine->_gameState = kStateMap;
		return -1;
	case 235:
		return 1;
	case 236:
		return 28;
	case 273:
		// Places in room 20, the room being entered; case 276 does the same for the way back to
		// room 19.
		_engine->setBexelPosition(177, 101);
		_engine->setFennickPosition(168, 98);
		_engine->changeRoom(20);
		return -1;
	case 276:
		_engine->setBexelPosition(256, 83);
		_engine->setFennickPosition(250, 87);
		_engine->changeRoom(19);
		return -1;
	case 280:
		return 29;
	case 282:
	case 283:
		return 30;
	default:
		return 0;
	}
}

int GameLogic::r14_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 230:
	case 273:
		return 7;
	case 233:
	case 234:
	case 271:
	case 272:
		return 8;
	case 236:
	case 270:
	case 276:
		return 14;
	case kLockerChip:
		_engine->pickupObject(kLockerChip, _r19_flags, kLockerChipTaken, kPotatoChip);
		return -1;
	case kLockerRemains:
		return 49;
	case 281:
		return 12;
	case 282:
	case 283:
		return 28;
	default:
		return 0;
	}
}

// Puts back Pruett's main menu after a side question, so its five choices are kept in one place.
void GameLogic::r19_setPruettMenu() {
	_engine->setDialogChoices(kPruettMenu[0], kPruettMenu[1], kPruettMenu[2], kPruettMenu[3], kPruettMenu[4]);
}

void GameLogic::r19_setManMenu() {
	_engine->setDialogChoices(kManMenu[0], kManMenu[1], kManMenu[2], kManMenu[3], -1);
}

void GameLogic::r19_handleVerbTalkTo() {
	// Objects other than Pruett and the man in the locker room leave this at -1, so there is
	// nothing to choose.
	_engine->_dialogChoices[0] = -1;
	switch (_engine->_objectNumber) {
	case kPruett:
		r19_setPruettMenu();
		break;
	case kLockerMan:
		_engine->drawRoomImageToScreen("mtalk1.pcx", 184, 68);
		_engine->displayTextLines("c04r", 487, kManTextX, kManTextY, 2);
		_engine->setDialogChoices(449, 450, 451, 452, -1);
		break;
	default:
		break;
	}
}

// Sends the robot into the warehouse, then moves the scene to room 20 without the actors. The flag
// must be set before changeRoom, because r20_refreshRoomBackground uses it to pick the explosion.
void GameLogic::r19_handleRoomEvent() {
	_engine->waitSeconds(2);
	_engine->_isTextVisible = false;
	_engine->walkTo(kRobotWalkX, kRobotWalkY, 5, kRobotWalkOtherX, kRobotWalkOtherY);
	_engine->playAnimation("rob1", 0, 21, 27, 76, 0, 100);
	_engine->playAnimation("rob2", 0, 18, 143, 52, 0, 100);
	_engine->playAnimation("rob3", 0, 15, 198, 53, 0, 100);
	// Saved after the walk, so these are the places where the actors should reappear. Only x is
	// kept, since only x is overwritten with the -1 that hides them.
	_r19_bexelX = _engine->_bexelX;
	_r19_fennickX = _engine->_fennickX;
	_engine->_bexelX = -1;
	_engine->_fennickX = -1;
	_r19_flags |= kRobotWalkedOff;
	_engine->changeRoom(20);
}

// Works out the two saved x places from the constants of the walk instead of from the engine. With
// Bexel as the current actor he gets 259 and Fennick 250; with Fennick it is the other way round.
// Outside the time between walk and explosion it changes nothing.
void GameLogic::r19_keepPlacesOfRobotWalk() {
	if (!(_r19_flags & kRobotWalkedOff))
		return;
	const bool bexel = _engine->isActorBexel();
	_r19_bexelX = bexel ? kRobotWalkX : kRobotWalkOtherX;
	_r19_fennickX = bexel ? kRobotWalkOtherX : kRobotWalkX;
}

// Second half of the robot's walk: shows the explosion, brings the actors back to room 19 and lets
// Pruett leave.
void GameLogic::r20_handleRoomEvent() {
	_engine->waitSeconds(1);
	_engine->playAnimation("expl", 0, 36, 40, 32, 0, 150);
	// The animation is split in two so that the sound starts in the middle of it.
	_engine->playSound("ss17.snd", 0);
	_engine->playAnimation("expl", 37, 29, 40, 32, 0, 150);
	// Clearing the walk bit matters as much as setting the other: if it stayed, the next visit to
	// room 20 would schedule the explosion again.
	_r19_flags = (_r19_flags & ~kRobotWalkedOff) | kRobotExploded;
	// Undoes the -1 that hid the actors, before room 19 is shown.
	_engine->_bexelX = _r19_bexelX;
	_engine->_fennickX = _r19_fennickX;
	_engine->_isTextVisible = false;
	_engine->changeRoom(19);
	_engine->displayTextLines("c04r", 221, kPruettTextX, kPruettTextY, 3);
	_engine->playAnimation("pruego", 0, 9, 273, 79, 0, 100);
	_engine->moveObjectToNowhere(kPruett);
	setMerrifestStatus(7);
	// Redraws the street now that Pruett's object is gone and the status has been set.
	_engine->loadRoomBackground();
}

// Handles Pruett's choices, 256 to 268, and those of the man in the locker room, 449 to 471. It
// returns true while the dialogue goes on; lines that need several turns are shown here, the last
// ones mostly go back as replies.
bool GameLogic::r19_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int choice = _engine->_selectedDialogChoice;
	const auto manSays = [this](int first, int count) {
		_engine->displayTextLines("c04r", first, kManTextX, kManTextY, count);
	};
	const auto actorSays = [this](int first, int count) { _engine->displayTextLines("c04", first, -1, -1, count); };
	bool again = true;
	switch (choice) {
	case 256:
		// Without this choice r14_handleVerbUse refuses the remote control with 55.
		_r19_flags |= kPruettExplainedRemote;
		reply1 = 211;
		reply2 = 212;
		break;
	case 257:
		_engine->setDialogChoices(261, 262, 263, 264, -1);
		reply1 = 213;
		break;
	case 258:
		reply1 = 214;
		break;
	case 259:
	case 263:
		// The same question stands in both of Pruett's menus, as 259 in the main one and 263 in
		// the side one. Once 266 has been answered it just gets reply 218, and only 263 has to
		// switch back to the main menu.
		if (_r19_flags & kPruettAnswered266) {
			if (choice == 263)
				r19_setPruettMenu();
			reply1 = 218;
		} else {
			_engine->setDialogChoices(266, 268, -1, -1, -1);
			reply1 = 215;
		}
		break;
	case 260:
	case 264:
	case 268:
	case 452:
	case 460:
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	case 261:
		_engine->displayTextLines("c04r", 216, kPruettTextX, kPruettTextY, 1);
		actorSays(265, 1);
		r19_setPruettMenu();
		break;
	case 262:
		r19_setPruettMenu();
		reply1 = 217;
		break;
	case 266:
		_engine->displayTextLines("c04r", 219, kPruettTextX, kPruettTextY, 1);
		actorSays(267, 1);
		r19_setPruettMenu();
		_r19_flags |= kPruettAnswered266;
		reply1 = 220;
		break;
	case 449:
	case 450:
	case 451:
		_engine->setDialogChoices(453, 454, 455, 456, -1);
		// Choices 449, 450 and 451 get replies 489, 490 and 491, and all three go on with 492 and
		// 493.
		reply1 = choice + 40;
		reply2 = 492;
		reply3 = 493;
		break;
	case 453:
	case 454:
	case 455:
	case 456:
		manSays(choice + 41, 1);
		manSays(498, 4);
		r19_setManMenu();
		reply1 = 502;
		reply2 = 503;
		reply3 = 504;
		break;
	case 457:
		manSays(505, 2);
		_engine->setDialogChoices(461, 462, 463, -1, -1);
		reply1 = 507;
		reply2 = 508;
		reply3 = 509;
		break;
	case 458:
		manSays(510, 1);
		reply1 = 511;
		reply2 = 512;
		reply3 = 513;
		break;
	case 459:
		_engine->setDialogChoices(469, 470, 471, -1, -1);
		reply1 = 514;
		reply2 = 515;
		break;
	case 461:
		manSays(516, 2);
		actorSays(464, 4);
		manSays(518, 1);
		actorSays(468, 1);
		break;
	case 462:
		manSays(519, 2);
		reply1 = 521;
		reply2 = 522;
		reply3 = 523;
		break;
	case 463:
		// The potion is handed over once; asking again gives only reply 536. The bit is what
		// prevents a second one, not the inventory, so it holds even after the potion has been
		// used up.
		if (!(_r19_flags & kLockerPotionGiven)) {
			_engine->moveObjectToRoom(kSinusPotion, kRoomInventory);
			_engine->refreshInventory(true);
			_r19_flags |= kLockerPotionGiven;
			reply1 = 524;
		} else {
			reply1 = 536;
		}
		r19_setManMenu();
		break;
	case 469:
		manSays(525, 1);
		actorSays(472, 1);
		reply1 = 526;
		break;
	case 470:
		manSays(527, 2);
		r19_setManMenu();
		reply1 = 529;
		reply2 = 530;
		reply3 = 531;
		break;
	case 471:
		r19_setManMenu();
		reply1 = 532;
		reply2 = 533;
		reply3 = 534;
		break;
	default:
		again = false;
		break;
	}
	if (reply1 != -1) {
		textX = kPruettTextX;
		textY = kPruettTextY;
	}
	return again;
}

} // End of namespace Frellington
