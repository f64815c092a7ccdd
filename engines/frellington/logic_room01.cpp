// Room 1, Dr. Wimble's laboratory: a screen over a safe, a cage of mice with a lever, a machine
// that zaps a day-old donut, and the machine sequence that runs while Dr. Wimble demonstrates
// his invention.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r1_flags1
enum {
	// Set by r1_pullScreen and not cleared in this room. The safe and the remote are drawn only
	// while it is set.
	kLabScreenDown = 0x01,
	kLabSafeOpen = 0x02,
	kLabRemoteTaken = 0x04,
	kLabPlonKitTaken = 0x08,
	// Stays set once the mice are out, while kLabCageOpen follows the lever up and down. Freed
	// without open means a closed, empty cage.
	kLabMiceFreed = 0x10,
	kLabCageOpen = 0x20,
	// Set together with kLabRobotGone when Dr. Wimble leaves. From then on r1_handleVerbPull no
	// longer calls him in.
	kLabWimbleGone = 0x40,
	kLabRobotGone = 0x80
};

// _r1_flags2
enum {
	kLabWimbleHere = 0x01,
	kLabDonutInMachine = 0x02,
	kLabCordTaken = 0x04,
	kLabMachineZapped = 0x08
};

const byte kMerrifestTookPlace = 0x08; // in _merrifestListFlags2

} // End of anonymous namespace

// Builds one of two separate layouts from the flags alone, so a method that changes the room sets
// its flags before it reloads the background.
void GameLogic::r1_refreshRoomBackground() {
	FrellingtonEngine *e = _engine;
	if (_merrifestListFlags2 & kMerrifestTookPlace) {
		e->loadRoomMask(97);
		e->drawRoomImageToBackground("norobot.pcx", 64, 68);
		e->drawRoomImageToBackground("machine.pcx", 82, 50);
		if (_r1_flags2 & kLabDonutInMachine)
			e->drawRoomImageToBackground("donon.pcx", 86, 104);
		if (!(_r1_flags2 & kLabCordTaken))
			e->drawRoomImageToBackground("cord.pcx", 143, 106);
		// Object 90 stays in the room until the machine has zapped the donut. After that the cord,
		// object 92, is put within reach until it is taken, and the smaller mask area from x 175
		// is filled only once the cord is gone.
		if (!(_r1_flags2 & kLabMachineZapped)) {
			e->moveObjectToRoom(90, 1);
			e->drawRoomImageToBackground("wimble2.pcx", 127, 82);
			e->fillRoomMaskArea(100, 0, 319, 149, true);
		} else {
			e->moveObjectToNowhere(90);
			if (_r1_flags2 & kLabCordTaken)
				e->fillRoomMaskArea(175, 0, 319, 149, true);
			else
				e->moveObjectToRoom(92, 1);
		}
		if (!(_r1_flags1 & kLabPlonKitTaken))
			e->drawRoomImageToBackground("plonkit.pcx", 32, 80);
		// These objects belong to the layout before the Merrifest, among them the lever 96, the
		// screen 99 and the safe 105. Clearing them here keeps their verbs from answering in the
		// later layout.
		for (int object : { 96, 97, 100, 99, 102, 107, 106, 108, 105, 103, 94 })
			e->moveObjectToNowhere(object);
		e->moveObjectToRoom(91, 1);
	} else {
		if (_r1_flags1 & kLabScreenDown) {
			e->drawRoomImageToBackground("screenup.pcx", 118, 53);
			if (_r1_flags1 & kLabSafeOpen) {
				e->drawRoomImageToBackground("safeopen.pcx", 131, 69);
				if (!(_r1_flags1 & kLabRemoteTaken))
					e->drawRoomImageToBackground("remote.pcx", 138, 78);
			}
		}
		if (!(_r1_flags1 & kLabPlonKitTaken))
			e->drawRoomImageToBackground("plonkit.pcx", 32, 80);
		// The open cage is tested first because kLabMiceFreed is set in both cases. With neither
		// flag set nothing is drawn here, as r1_updateRoomAnimations draws the mice.
		if (_r1_flags1 & kLabCageOpen)
			e->drawRoomImageToBackground("emptycg.pcx", 180, 66);
		else if (_r1_flags1 & kLabMiceFreed)
			e->drawRoomImageToBackground("emptycls.pcx", 179, 67);
		if (_r1_flags2 & kLabWimbleHere)
			e->drawRoomImageToBackground((_r1_flags1 & kLabPlonKitTaken) ? "qelin10.pcx" : "scin10.pcx", 0, 78);
		if (_r1_flags1 & kLabRobotGone)
			e->drawRoomImageToBackground("norobot.pcx", 64, 68);
		if (_r1_eventActive) {
			static const char *const kStepPictures[] = { "tt011.pcx", "tt111.pcx", "tt211.pcx", "tt311.pcx", "tt46.pcx",
			                                             "tt56.pcx", "tt66.pcx", "tt011.pcx" };
			// The counter already points at the next step, so this picture is the one the finished
			// step ended on. Counter 6 gives index 4, tt46.pcx, the end of step 4's successor,
			// step 5. The range check keeps the index within the eight entries.
			if (_r1_eventCounter >= 2 && _r1_eventCounter <= 9)
				e->drawRoomImageToBackground(kStepPictures[_r1_eventCounter - 2], 119, 81);
		}
	}
	// Background reloads happen often within a visit. The check keeps them from loading the
	// sprites and setting the timers again.
	if (!e->_roomAnimationsActive)
		r1_initRoomAnimations();
}

// Sprites 0 to 9 are the term pictures and 10 to 14 the mice; r1_updateRoomAnimations relies on
// these slots. Timer 0 drives the first set, timer 1 the mice and timer 2 the demonstration.
void GameLogic::r1_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "term", 10);
	_engine->loadAnimationSpriteRange(10, "mice", 5);
	_engine->setAnimationTimer(0, 1000, 0);
	_engine->setAnimationTimer(1, 400, 0);
	_engine->setAnimationTimer(2, 5000, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r1_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 10, 270, 47);
	if (!(_r1_flags1 & kLabMiceFreed) && _engine->isAnimationTimerExpired(1))
		_engine->drawAnimationSprite(10 + _engine->getRandom(5), 179, 67);
	// Timer 2 only posts the step number as the room event; the step itself is played by
	// r1_handleRoomEvent, which also moves the counter on.
	if (_r1_eventActive && _engine->isAnimationTimerExpired(2))
		_engine->_roomEventNum = _r1_eventCounter;
}

void GameLogic::r1_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
	_engine->loadPalette(_engine->_m01Gxl.get(), "wstand0.pcx");
}

// A result of -1 means the action was carried out here, and 0 means the room has no answer of its
// own for the object.
int GameLogic::r1_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 89: return 14;
	case 92:
		_engine->pickupObject(92, _r1_flags2, kLabCordTaken, 70);
		return -1;
	case 93: return 45;
	case 95: return 46;
	case 96: return 60;
	case 97: return 44;
	case 98: return 10;
	case 99:
	case 108: return 12;
	case 100: return 7;
	case 101:
		_engine->pickupObject(101, _r1_flags1, kLabPlonKitTaken, 62);
		return -1;
	case 102: return 8;
	case 104:
		_engine->pickupObject(104, _r1_flags1, kLabRemoteTaken, 73);
		return -1;
	case 106: return 11;
	default: return 0;
	}
}

int GameLogic::r1_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 89:
		// The room's animations are stopped and the palette is loaded again before the map takes
		// over.
		r1_uninitRoomAnimations();
		_engine->_gameState = kStateMap;
		return -1;
	case 91:
		// Only the day-old donut, item 32, starts the machine. Item 31 gets an answer, and other
		// items end in -1 with nothing done.
		if (_engine->_firstObjectNumber == 31)
			return 75;
		if (_engine->_firstObjectNumber == 32)
			r1_useDayOldDonutWithMachine();
		return -1;
	case 98: return 5;
	case 99: return 78;
	case 101:
	case 104: return 3;
	case 106: return 7;
	case 108: return 6;
	default: return 0;
	}
}

void GameLogic::r1_handleVerbTalkTo() {
	if (_engine->_objectNumber == 90) {
		_engine->displayTextLines("c04r", 412, 200, 30, 3);
		_engine->setDialogChoices(387, 388, 389, 386, -1);
	} else if (_engine->_objectNumber == 93) {
		_engine->displayTextLines("c04r", 112, 200, 30, 2);
		_engine->setDialogChoices(190, 191, 192, -1, -1);
	}
}

// Pushing undoes only the open cage. The mice stay freed, so the cage is then drawn closed and
// empty.
int GameLogic::r1_handleVerbPush() {
	if (_engine->_objectNumber != 96)
		return 0;
	if (!(_r1_flags1 & kLabCageOpen))
		return 1;
	_r1_flags1 &= ~kLabCageOpen;
	_engine->loadRoomBackground();
	return -1;
}

int GameLogic::r1_handleVerbPull() {
	// Until Dr. Wimble has left, a pull on whatever object brings him in or repeats his line,
	// unless his demonstration is running. The lever therefore first works during the
	// demonstration.
	if (!(_r1_flags1 & kLabWimbleGone) && !_r1_eventActive) {
		r1_checkDrWimble();
		return -1;
	}
	switch (_engine->_objectNumber) {
	case 96:
		if (_r1_flags1 & kLabCageOpen)
			return 2;
		r1_pullLever();
		return -1;
	case 99:
		// The check above lets a pull through either during the demonstration or after he has
		// left. Refusing the first case here means the screen comes down only once he is gone.
		if (_r1_eventActive)
			return 6;
		r1_pullScreen();
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r1_handleVerbOpen() {
	if (_engine->_objectNumber != 105)
		return 0;
	r1_openSafe();
	return -1;
}

int GameLogic::r1_handleVerbClose() {
	if (_engine->_objectNumber != 105)
		return 0;
	r1_closeSafe();
	return -1;
}

// The outputs start at -1, meaning unused. The replies share one text position, so exchanges that
// alternate between c04r and c04 lines are displayed directly instead.
bool GameLogic::r1_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	FrellingtonEngine *e = _engine;
	textX = textY = reply1 = reply2 = reply3 = -1;
	switch (e->_selectedDialogChoice) {
	case 190:
	case 191:
		e->displayTextLines("c04r", 114, 200, 30, 4);
		e->_gameState = kStateRoom;
		return false;
	case 192:
	case 386:
	case 394:
		e->_gameState = kStateRoom;
		return false;
	case 387:
		e->displayTextLines("c04r", 415, 200, 30, 3);
		e->displayTextLines("c04", 390, -1, -1, 1);
		return true;
	case 388:
		textX = 200;
		textY = 30;
		reply1 = 418;
		reply2 = 419;
		reply3 = 420;
		e->setDialogChoices(391, 392, 393, 394, -1);
		return true;
	case 389:
		textX = 200;
		textY = 30;
		reply1 = 421;
		reply2 = 422;
		reply3 = 423;
		return true;
	case 391:
		e->displayTextLines("c04r", 424, 200, 30, 1);
		e->displayTextLines("c04", 395, -1, -1, 4);
		e->displayTextLines("c04r", 425, 200, 30, 2);
		return true;
	case 392: {
		e->displayTextLines("c04r", 427, 200, 30, 4);
		const bool fresh = e->getObjectRoom(31) == kRoomInventory;
		const bool dayOld = e->getObjectRoom(32) == kRoomInventory;
		textX = 200;
		textY = 30;
		if (fresh || dayOld) {
			e->displayTextLines("c04r", 431, 200, 30, 1);
			e->displayTextLines("c04", 399, -1, -1, 1);
			if (fresh && dayOld)
				e->setDialogChoices(400, 401, -1, -1, -1);
			else
				e->setDialogChoices(fresh ? 400 : 401, -1, -1, -1, -1);
			reply1 = 433;
		} else {
			reply1 = 431;
		}
		return true;
	}
	case 393:
		textX = 200;
		textY = 30;
		reply1 = 432;
		return true;
	case 400:
		textX = 200;
		textY = 30;
		reply1 = 434;
		e->_gameState = kStateRoom;
		return false;
	case 401:
		textX = 200;
		textY = 30;
		reply1 = 435;
		reply2 = 436;
		e->_gameState = kStateRoom;
		return false;
	default:
		return false;
	}
}

void GameLogic::r1_pullScreen() {
	FrellingtonEngine *e = _engine;
	const bool bexel = e->isActorBexel();
	// A reference, so the writes below reach the active actor's own field. The walk needs the real
	// position, hence x becomes -1 only afterwards, for the length of the animation, and then gets
	// its new value.
	int32 &x = bexel ? e->_bexelX : e->_fennickX;
	const int32 y = bexel ? e->_bexelY : e->_fennickY;
	e->walkTo(x - 1, y, e->_actorDirection, 180, 115);
	x = -1;
	e->playAnimation(bexel ? "wscreen" : "gscreen", 0, 7, 117, 53, 0, 100);
	x = 121;
	e->moveObjectToNowhere(99);
	e->moveObjectToRoom(105, 1);
	_r1_flags1 |= kLabScreenDown;
	e->loadRoomBackground();
}

void GameLogic::r1_openSafe() {
	_engine->drawActorReachObject(105, 0);
	// Without this check, opening the safe again would bring back a remote that was already taken.
	if (!(_r1_flags1 & kLabRemoteTaken))
		_engine->moveObjectToRoom(104, 1);
	_r1_flags1 |= kLabSafeOpen;
	_engine->loadRoomBackground();
}

void GameLogic::r1_closeSafe() {
	_engine->drawActorReachObject(105, 0);
	// The remote cannot be picked up while the safe is closed; r1_openSafe puts it back if it is
	// still there to take.
	_engine->moveObjectToNowhere(104);
	_r1_flags1 &= ~kLabSafeOpen;
	_engine->loadRoomBackground();
}

void GameLogic::r1_pullLever() {
	FrellingtonEngine *e = _engine;
	// The escape plays once. A later pull, after the lever was pushed, only opens the cage again.
	if (!(_r1_flags1 & kLabMiceFreed)) {
		e->_bexelX = -1;
		_r1_flags1 |= kLabMiceFreed;
		e->playAnimation("freemc", 0, 2, 179, 67, 0, 100);
		e->playAnimation("fleemc", 0, 4, 174, 92, 0, 100);
		e->moveObjectToNowhere(97);
		e->_bexelX = 236;
	}
	_r1_flags1 |= kLabCageOpen;
	e->loadRoomBackground();
}

void GameLogic::r1_checkDrWimble() {
	FrellingtonEngine *e = _engine;
	// The entrance is played only when he is not yet in the room; the line at the end is shown on
	// each call.
	if (!(_r1_flags2 & kLabWimbleHere)) {
		e->walkTo(145, 123, 6, 165, 120);
		e->playAnimation((_r1_flags1 & kLabPlonKitTaken) ? "qelin" : "scin", 0, 11, 0, 78, 0, 150);
		_r1_flags2 |= kLabWimbleHere;
		e->moveObjectToRoom(93, 1);
		e->setStaticRoomObjectPosition(1, 1, 1, 91, 78);
		e->loadRoomBackground();
	}
	e->displayText("c04r", 137, 0, 170, 30, 0);
}

void GameLogic::r1_useDayOldDonutWithMachine() {
	FrellingtonEngine *e = _engine;
	e->moveObjectToNowhere(32);
	e->refreshInventory(true);
	_r1_flags2 |= kLabDonutInMachine;
	e->playAnimation("zap", 0, 32, 81, 47, 0, 30);
	// Set after the zap has played and before the room is entered again, so the refresh removes
	// object 90 and brings in the cord.
	_r1_flags2 |= kLabMachineZapped;
	e->changeRoom(e->_currentRoomNumber);
}

void GameLogic::r1_drWimbleLeaves() {
	FrellingtonEngine *e = _engine;
	e->displayTextLines("c04r", 134, 170, 30, 3);
	e->moveObjectToNowhere(93);
	e->moveObjectToNowhere(94);
	_r1_flags1 |= kLabWimbleGone | kLabRobotGone;
	_r1_flags2 &= ~kLabWimbleHere;
	e->playAnimation((_r1_flags1 & kLabPlonKitTaken) ? "qelout" : "scout", 0, 21, 3, 68, 0, 100);
	e->setStaticRoomObjectPosition(1, 1, 1, -1, 78);
	e->loadRoomBackground();
}

// Plays one step per call. A reset passes through -1 and 0 and leaves the counter at 1; nine
// further calls play steps 1 to 9.
void GameLogic::r1_handleRoomEvent(bool reset) {
	FrellingtonEngine *e = _engine;
	if (reset)
		_r1_eventCounter = -1;
	switch (_r1_eventCounter) {
	case -1:
		_r1_eventActive = true;
		_r1_eventCounter = 0;
		break;
	case 1:
		e->walkTo(209, 120, 7, 151, 127);
		e->fillRoomMaskArea(0, 0, 180, 149, true);
		e->_fennickX = -1;
		e->playAnimation("tt0", 0, 12, 119, 81, 0, 150);
		break;
	case 2:
		e->playAnimation("tt1", 0, 12, 119, 81, 0, 150);
		break;
	case 3:
		e->playAnimation("tt2", 0, 12, 119, 81, 0, 150);
		break;
	case 4:
		e->playAnimation("tt3", 0, 12, 119, 81, 0, 150);
		e->playAnimation("tt3", 8, 4, 119, 81, 0, 150);
		break;
	case 5:
		e->playAnimation("tt4", 0, 7, 119, 81, 0, 150);
		e->playAnimation("tt4", 3, 4, 119, 81, 0, 150);
		break;
	case 6:
		e->playAnimation("tt5", 0, 7, 119, 81, 0, 150);
		e->playAnimation("tt5", 3, 4, 119, 81, 0, 150);
		break;
	case 7:
		e->playAnimation("tt6", 0, 19, 119, 81, 0, 150);
		e->playAnimation("tt6", 7, 7, 119, 81, 0, 150);
		// Ends the step on frame 6, matching tt66.pcx, which the refresh draws while the counter
		// is 8.
		e->playAnimation("tt6", 6, 1, 119, 81, 0, 150);
		break;
	case 8:
		e->playAnimation("tt7", 0, 9, 119, 81, 0, 150);
		e->playAnimation("tt7", 1, 6, 119, 81, 0, 150);
		e->playAnimation("tt0", 11, 1, 119, 81, 0, 150);
		break;
	case 9:
		e->playAnimation("tt0", 10, -11, 119, 81, 0, 150);
		break;
	default:
		break;
	}
	if (_r1_eventCounter > 0) {
		e->displayText("c04r", _r1_eventCounter + 124, 0, 170, 30, 0);
		e->waitSeconds(2);
		e->_isTextVisible = false;
	}
	if (_r1_eventCounter == 9) {
		e->refreshActors();
		e->selectActorFennick();
		e->displayTextLines("c04", 199, -1, -1, 3);
		e->selectActorBexel();
		// Cleared before the background is loaded, so no step picture is drawn into it. Loading
		// the mask undoes the fill made in step 1.
		_r1_eventActive = false;
		_r1_eventCounter = -1;
		e->_fennickX = 146;
		e->loadRoomMask(e->_currentRoomNumber);
		e->loadRoomBackground();
		// He leaves only if the mice were freed. Otherwise he stays, and pulling things goes on
		// getting his line.
		if ((_r1_flags1 & kLabMiceFreed) && !(_r1_flags1 & kLabWimbleGone))
			r1_drWimbleLeaves();
	}
	// After step 9 this turns -1 into 0, so another demonstration has to begin with a reset.
	_r1_eventCounter++;
}

} // End of namespace Frellington
