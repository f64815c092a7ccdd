// Room 13, the restaurant where Pazo guards the hallway to room 18, the kitchen with the pizza
// machine. Once the Merrifest has taken place the restaurant is new and a film crew talks.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// Bits of _r13_flags, which rooms 13 and 18 share, so a new bit for one room must not reuse a
// value of the other.
enum {
	kKitchenPizzaTaken = 0x01,
	kKitchenTubeTaken = 0x02,
	kRestaurantPazoGone = 0x04,
	kRestaurantPazoAnswered = 0x08,
	kRestaurantCrewSeen = 0x10
};

const byte kMerrifestHeld = 0x08; // _merrifestListFlags2

const int kLuckySausage = 39;
const int kTicketToRome = 44;
const int kTube = 49;
const int kCheesePizza = 77;

const int kPazo = 219;

// The walk mask of the new restaurant.
const int kNewRestaurantMask = 96;

const int kReplyX = 200, kReplyY = 30;
const int kCrewTextX = 160, kCrewTextY = 20;

} // End of anonymous namespace

// The order matters. Pazo's picture depends on the flag as it stood on entry, and the new
// restaurant is drawn afterwards, on top. Once the Merrifest has been held Pazo counts as gone
// even if he was never given the ticket, and that opens the hallway in r13_handleVerbUse.
void GameLogic::r13_refreshRoomBackground() {
	if (!(_r13_flags & kRestaurantPazoGone))
		_engine->drawRoomImageToBackground("ptalk0.pcx", 72, 60);
	if (!(_merrifestListFlags2 & kMerrifestHeld))
		return;
	_r13_flags |= kRestaurantPazoGone;
	_engine->drawRoomImageToBackground("newbackg.pcx", 0, 0);
	// The old tables and rail go, the new pieces come.
	_engine->setStaticRoomObjectPosition(13, 0, 3, -1, -1);
	_engine->setStaticRoomObjectPosition(13, 4, 4, 96, 53);
	_engine->setStaticRoomObjectPosition(13, 5, 5, 0, 94);
	_engine->loadRoomMask(kNewRestaurantMask);
	// Until r13_handleRoomEvent has set this bit, each redraw of the new restaurant schedules the
	// crew's event again.
	if (!(_r13_flags & kRestaurantCrewSeen))
		_engine->_roomEventNum = 1;
}

// The two pictures work in opposite ways: the pizza is painted in while it is still there, the
// missing tube once it has been taken.
void GameLogic::r18_refreshRoomBackground() {
	if (!(_r13_flags & kKitchenPizzaTaken))
		_engine->drawRoomImageToBackground("pizza.pcx", 18, 92);
	if (_r13_flags & kKitchenTubeTaken)
		_engine->drawRoomImageToBackground("notube.pcx", 71, 63);
	// The background can be redrawn while the machine is running; the test keeps the sprites from
	// being loaded and the timer from being set a second time.
	if (!_engine->_roomAnimationsActive)
		r18_initRoomAnimations();
}

void GameLogic::r18_initRoomAnimations() {
	// The 9 must match the modulo in r18_updateRoomAnimations, which cycles through sprites 0 to
	// 8: a timer counter of 10 draws sprite 1.
	_engine->loadAnimationSpriteRange(0, "machine", 9);
	_engine->setAnimationTimer(0, 1000, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r18_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 9, 115, 51);
}

void GameLogic::r18_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

// Serves the objects of rooms 13 and 18 alike. The result is -1 when the method has acted itself,
// 0 for an object without a case, and otherwise a number left to the caller.
int GameLogic::r13_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 218:
		_engine->_gameState = kStateMap;
		return -1;
	case 221:
		if (_r13_flags & kRestaurantPazoGone) {
			_engine->setBexelPosition(67, 110);
			_engine->setFennickPosition(56, 109);
			_engine->changeRoom(18);
		} else {
			_engine->displayTextLines("c03", 49, 200, 30, 1);
		}
		return -1;
	case 222:
	case 223:
	case 224:
	case 225:
		return 24;
	case 226:
	case 227:
	case 228:
		return 1;
	case 229:
		return 25;
	case 263:
		// Stops what r18_refreshRoomBackground started, before the change to room 13.
		r18_uninitRoomAnimations();
		_engine->setBexelPosition(93, 78);
		_engine->setFennickPosition(102, 77);
		_engine->changeRoom(13);
		return -1;
	case 264:
	case 267:
		return 3;
	case 265:
		return 26;
	case 266:
		return 27;
	default:
		return 0;
	}
}

int GameLogic::r13_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 218:
	case 263:
		return 7;
	case 221:
	case 265:
		return 8;
	case 222:
	case 223:
	case 224:
	case 225:
		return 27;
	case 229:
	case 266:
		return 14;
	case 264:
		// The bit passed here is the one r18_refreshRoomBackground tests to draw the picture
		// without the tube.
		_engine->pickupObject(264, _r13_flags, kKitchenTubeTaken, kTube);
		return 6;
	case 267:
		_engine->pickupObject(267, _r13_flags, kKitchenPizzaTaken, kCheesePizza);
		return 5;
	default:
		return 0;
	}
}

void GameLogic::r13_handleVerbTalkTo() {
	// Stays -1 for anyone but Pazo, so the caller finds no choices to offer.
	_engine->_dialogChoices[0] = -1;
	if (_engine->_objectNumber == kPazo) {
		_engine->walkTo(98, 84, 6, 101, 80);
		_engine->setDialogChoices(183, 184, 185, 186, 187);
	}
}

int GameLogic::r13_handleVerbGive() {
	// _objectNumber is the receiver, _firstObjectNumber the thing given.
	if (_engine->_objectNumber == kPazo && _engine->_firstObjectNumber == kTicketToRome) {
		r13_giveTicketToRomeToPazo();
		return -1;
	}
	return 0;
}

// Trades the ticket for the lucky sausage. Both objects are moved before the inventory is
// refreshed. The flag is set before Pazo's leaving animation, so a later redraw no longer paints
// him and the hallway is open.
void GameLogic::r13_giveTicketToRomeToPazo() {
	_engine->moveObjectToNowhere(kTicketToRome);
	_engine->displayTextLines("c04r", 108, kReplyX, kReplyY, 2);
	_engine->displayTextLines("c04", 188, -1, -1, 1);
	_engine->displayTextLines("c04r", 110, kReplyX, kReplyY, 2);
	_engine->displayTextLines("c04", 189, -1, -1, 1);
	_engine->moveObjectToRoom(kLuckySausage, kRoomInventory);
	_engine->refreshInventory(false);
	_r13_flags |= kRestaurantPazoGone;
	_engine->playAnimation("pazogo", 0, 10, 60, 58, 0, 100);
	_engine->moveObjectToNowhere(kPazo);
	setMerrifestStatus(2);
	_engine->refreshActors();
}

void GameLogic::r13_handleRoomEvent() {
	_r13_flags |= kRestaurantCrewSeen;
	_engine->playAnimation("crew", 0, 17, 76, 59, 0, 100);
	_engine->displayTextLines("c04r", 453, kCrewTextX, kCrewTextY, 2);
	_engine->displayTextLines("c04", 420, -1, -1, 2);
	_engine->setDialogChoices(422, 423, 424, -1, -1);
	_engine->startDialog();
}

// The first time, the whole exchange is shown here and both replies stay -1; after that the bit is
// set and the caller gets replies 100 and 101 to show.
void GameLogic::r13_handleDialogSelect183(int &reply1, int &reply2) {
	if (_r13_flags & kRestaurantPazoAnswered) {
		reply1 = 100;
		reply2 = 101;
		return;
	}
	_engine->displayTextLines("c04r", 99, kReplyX, kReplyY, 1);
	_engine->displayTextLines("c04", 12, -1, -1, 3);
	_r13_flags |= kRestaurantPazoAnswered;
}

// Returns true while the dialogue goes on. Short answers go back as reply numbers, longer
// exchanges are shown here. A case that doesn't call setDialogChoices leaves the current menu in
// place.
bool GameLogic::r13_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int choice = _engine->_selectedDialogChoice;
	// The crew's lines the handler shows itself.
	const auto crewSays = [this](int first, int count) {
		_engine->displayTextLines("c04r", first, kCrewTextX, kCrewTextY, count);
	};
	const auto actorSays = [this](int first, int count) { _engine->displayTextLines("c04", first, -1, -1, count); };
	bool again = true;
	switch (choice) {
	case 183:
		r13_handleDialogSelect183(reply1, reply2);
		break;
	case 184:
		reply1 = 102;
		reply2 = 103;
		reply3 = 104;
		break;
	case 185:
		reply1 = 105;
		reply2 = 106;
		break;
	case 186:
		reply1 = 107;
		break;
	case 187:
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	case 422:
		// The second argument is a count of lines: 455 and 456 are spoken here, so the crew goes
		// on at 457.
		crewSays(455, 2);
		actorSays(425, 1);
		crewSays(457, 7);
		actorSays(426, 2);
		_engine->setDialogChoices(429, 430, 431, -1, -1);
		break;
	case 423:
		crewSays(464, 5);
		actorSays(428, 1);
		_engine->setDialogChoices(435, 436, 437, -1, -1);
		break;
	case 424:
		_engine->setDialogChoices(438, 439, 440, -1, -1);
		reply1 = 469;
		break;
	case 429:
		crewSays(470, 1);
		actorSays(432, 2);
		crewSays(471, 1);
		actorSays(434, 1);
		_engine->setDialogChoices(441, 442, 443, -1, -1);
		reply1 = 472;
		break;
	case 430:
	case 431:
		// Choice 430 gives reply 473 and 431 gives 474.
		reply1 = choice + 43;
		break;
	case 435:
	case 437:
		// Leads back to the crew's opening menu, the one r13_handleRoomEvent sets.
		_engine->setDialogChoices(422, 423, 424, -1, -1);
		reply1 = 475;
		break;
	case 436:
		reply1 = 476;
		break;
	case 438:
	case 439:
	case 440:
		_engine->setDialogChoices(422, 423, 424, -1, -1);
		reply1 = 477;
		break;
	case 441:
		reply1 = 478;
		reply2 = 479;
		break;
	case 442:
		reply1 = 480;
		reply2 = 481;
		break;
	case 443:
		crewSays(482, 3);
		actorSays(444, 1);
		crewSays(485, 1);
		_engine->setDialogChoices(445, 446, 447, -1, -1);
		break;
	case 445:
	case 446:
	case 447:
		crewSays(486, 1);
		actorSays(448, 1);
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	default:
		again = false;
		break;
	}
	// Without a reply the text place stays at -1 as well.
	if (reply1 != -1) {
		textX = kReplyX;
		textY = kReplyY;
	}
	return again;
}

} // End of namespace Frellington
