// Room 2, the donut shop: a waitress sells a donut for one dollar and a box of donuts for ten,
// and a biker gang trades a chain for a candy bar. After the Merrifest the gang is gone and the
// other guests change from visit to visit.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The bought and told bits stay set in this room's code. The two counter bits last only until the
// goods are picked up, and kShopGuestsDrawn lasts for one visit.
enum {
	kShopCandyBarGiven = 0x01,
	kShopDonutBought = 0x02,
	kShopBoxBought = 0x04,
	kShopWaresTold = 0x08,
	kShopPricesTold = 0x10,
	kShopDonutOnCounter = 0x20,
	kShopBoxOnCounter = 0x40,
	kShopGuestsDrawn = 0x80
};

// _merrifestListFlags2: the Merrifest has taken place.
const byte kMerrifestHeld = 0x08;

// Before the Merrifest both guest draws hold this value: no geeks, the second table.
const byte kGuestsBeforeMerrifest = 10;

const int kDollar = 28;
const int kFreshDonut = 31;
const int kDayOldDonut = 32;
const int kOldDonuts = 41;
const int kChain = 54;
const int kCandyBar = 67;
const int kBoxPrice = 10;

// The waitress's replies stand to the right, the gang's to the left.
const int kLastGangLine = 299;

} // End of anonymous namespace

void GameLogic::r2_refreshRoomBackground() {
	// The guests are drawn once per visit and kept, since the background is refreshed several
	// times during a visit and they must not change in between. Leaving through object 109 clears
	// the bit.
	if (!(_r2_flags & kShopGuestsDrawn)) {
		if (_merrifestListFlags2 & kMerrifestHeld) {
			_r2_geeksRandom = _engine->getRandom(10);
			_r2_tableRandom = _engine->getRandom(10);
		} else {
			_r2_geeksRandom = _r2_tableRandom = kGuestsBeforeMerrifest;
		}
		_r2_flags |= kShopGuestsDrawn;
	}
	// Draws run from 0 to 9, so the geeks appear for seven values out of ten and the second table
	// for five, 5 to 9. The fixed value 10 falls outside the first range and inside the second.
	if (_r2_geeksRandom <= 6)
		_engine->drawRoomImageToBackground("geeks.pcx", 152, 72);
	// With object 111 gone, the gang can be neither talked to nor given anything.
	if (_merrifestListFlags2 & kMerrifestHeld)
		_engine->moveObjectToNowhere(111);
	else
		_engine->drawRoomImageToBackground("gang.pcx", 0, 68);
	// One of the two tables stands at the window; the other one's static object is hidden, so a
	// table placed on an earlier visit is not drawn over this visit's.
	if (_r2_tableRandom > 4) {
		_engine->setStaticRoomObjectPosition(2, 1, 1, -1, 103);
		_engine->setStaticRoomObjectPosition(2, 2, 2, 92, 88);
		_engine->drawRoomImageToBackgroundTransparent("table2.pcx", 92, 88);
		_engine->moveObjectToRoom(112, 2);
	} else {
		_engine->moveObjectToNowhere(112);
		_engine->setStaticRoomObjectPosition(2, 2, 2, -1, 88);
		_engine->setStaticRoomObjectPosition(2, 1, 1, 92, 103);
	}
	_engine->drawRoomImageToBackground("wait1.pcx", 237, 69);
	// The box has three states: not yet bought, bought and waiting on the counter, and taken away,
	// when neither picture is drawn.
	if (!(_r2_flags & kShopBoxBought))
		_engine->drawRoomImageToBackground("box.pcx", 265, 83);
	else if (_r2_flags & kShopBoxOnCounter)
		_engine->drawRoomImageToBackground("cbox.pcx", 226, 91);
	if (_r2_flags & kShopDonutOnCounter)
		_engine->drawRoomImageToBackground("donut.pcx", 232, 95);
}

int GameLogic::r2_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 109:
		return 14;
	case 115:
		return 36;
	case 116:
		// The box yields two items: the day-old donut is added here and the old donuts come
		// through pickupObject.
		_engine->moveObjectToRoom(kDayOldDonut, kRoomInventory);
		_engine->pickupObject(116, _r2_flags, kShopBoxOnCounter, kOldDonuts);
		// Elsewhere the bit handed to pickupObject means taken, but here it means still on the
		// counter. It is therefore cleared after the call, and before the room is entered again.
		_r2_flags &= ~kShopBoxOnCounter;
		_engine->changeRoom(_engine->_currentRoomNumber);
		return -1;
	case 117:
		_engine->pickupObject(117, _r2_flags, kShopDonutOnCounter, kFreshDonut);
		_r2_flags &= ~kShopDonutOnCounter;
		_engine->changeRoom(_engine->_currentRoomNumber);
		return -1;
	case 119:
		return 35;
	case 120:
		return 34;
	case 121:
		return 7;
	case 122:
		return 33;
	default:
		return 0;
	}
}

int GameLogic::r2_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 109:
		// Makes the next visit draw its guests afresh.
		_r2_flags &= ~kShopGuestsDrawn;
		_engine->_gameState = kStateMap;
		return -1;
	case 110:
		return 1;
	case 113:
	case 114:
		return 39;
	case 115:
		return 38;
	case 119:
	case 120:
		return 79;
	case 121:
		return 40;
	case 122:
		return 41;
	default:
		return 0;
	}
}

void GameLogic::r2_handleVerbTalkTo() {
	switch (_engine->_objectNumber) {
	case 111:
		_engine->setDialogChoices(296, 297, 298, 187, -1);
		break;
	case 112:
		_engine->displayTextLines("c04", 299, -1, -1, 1);
		break;
	case 118:
		// With both goods bought the waitress has nothing left to sell, so she says one line and
		// no choices are set.
		if ((_r2_flags & kShopDonutBought) && (_r2_flags & kShopBoxBought)) {
			_engine->displayTextLines("c04r", 409, 270, 20, 1);
			break;
		}
		_engine->displayTextLines("c04r", 391, 270, 20, 1);
		if ((_r2_flags & kShopWaresTold) && (_r2_flags & kShopPricesTold)) {
			if (_r2_flags & kShopDonutBought)
				_engine->setDialogChoices(385, 386, -1, -1, -1);
			else if (_r2_flags & kShopBoxBought)
				_engine->setDialogChoices(384, 386, -1, -1, -1);
			else
				_engine->setDialogChoices(384, 385, 386, -1, -1);
		} else {
			_engine->setDialogChoices(365, 366, 367, 368, -1);
		}
		break;
	default:
		break;
	}
}

int GameLogic::r2_handleVerbGive() {
	if (_engine->_objectNumber == 111 && _engine->_firstObjectNumber == kCandyBar) {
		r2_giveCandyBarToBikerGang();
		return -1;
	}
	return 0;
}

// Each actor carries separate money, and only the dollars of the one in control count towards a
// price.
int GameLogic::r2_activeActorDollars() const {
	return _engine->isActorBexel() ? _engine->getBexelInventoryItemQuantity(kDollar)
	                               : _engine->getFennickInventoryItemQuantity(kDollar);
}

// The result tells whether the dialog goes on. Purchases show their own lines and leave reply1 at
// -1, so no text position is set for them.
bool GameLogic::r2_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int line = _engine->_selectedDialogChoice;
	const bool candyBarGiven = (_r2_flags & kShopCandyBarGiven) != 0;
	bool again = false;
	switch (line) {
	case 187:
		if (candyBarGiven) {
			reply1 = 295;
		} else {
			reply1 = 287;
			reply2 = 296;
		}
		_engine->_gameState = kStateRoom;
		break;
	case 296:
	case 297:
		if (candyBarGiven) {
			reply1 = line - 4;
		} else {
			reply1 = line - 12;
			reply2 = 296;
		}
		_engine->_gameState = kStateRoom;
		break;
	case 298:
		if (candyBarGiven) {
			// Only this question, asked after the candy bar was given, changes the Merrifest
			// status.
			setMerrifestStatus(3);
			reply1 = 294;
		} else {
			reply1 = 286;
			reply2 = 296;
		}
		_engine->_gameState = kStateRoom;
		break;
	case 365:
		reply1 = 392;
		_r2_flags |= kShopWaresTold;
		_engine->setDialogChoices(369, 370, 366, -1, -1);
		again = true;
		break;
	case 366:
	case 386:
		_engine->_gameState = kStateRoom;
		break;
	case 367:
		reply1 = 393;
		reply2 = 394;
		_engine->setDialogChoices(372, 373, 374, 375, -1);
		again = true;
		break;
	case 368:
		reply1 = 395;
		_engine->_gameState = kStateRoom;
		break;
	case 369:
	case 384:
		if (r2_activeActorDollars() < 1) {
			reply1 = 579;
			again = true;
		} else {
			r2_handleDialogSelect369();
		}
		_engine->_gameState = kStateRoom;
		break;
	case 370:
		reply1 = 398;
		_engine->_gameState = kStateRoom;
		break;
	case 372:
	case 373:
		reply1 = line + 27;
		again = true;
		break;
	case 374:
		reply1 = 401;
		_engine->setDialogChoices(369, 370, 366, -1, -1);
		again = true;
		break;
	case 375:
		reply1 = 402;
		_engine->setDialogChoices(376, 377, 378, -1, -1);
		again = true;
		break;
	case 376:
		reply1 = 403;
		_engine->setDialogChoices(372, 373, 374, 375, -1);
		again = true;
		break;
	case 377:
		reply1 = 404;
		reply2 = 405;
		_r2_flags |= kShopPricesTold;
		if (r2_activeActorDollars() >= kBoxPrice)
			_engine->setDialogChoices(379, 366, -1, -1, -1);
		else
			_engine->setDialogChoices(380, 366, -1, -1, -1);
		again = true;
		break;
	case 378:
		reply1 = 410;
		again = true;
		break;
	case 379:
		reply1 = 406;
		_engine->setDialogChoices(381, 382, 383, -1, -1);
		again = true;
		break;
	case 380:
		reply1 = 407;
		_engine->setDialogChoices(369, 370, 366, -1, -1);
		again = true;
		break;
	case 381:
		r2_handleDialogSelect385();
		_engine->_gameState = kStateRoom;
		break;
	case 382:
		reply1 = 400;
		again = true;
		break;
	case 383:
		reply1 = 408;
		_engine->setDialogChoices(369, 370, 366, -1, -1);
		again = true;
		break;
	case 385:
		if (r2_activeActorDollars() < kBoxPrice) {
			reply1 = 579;
			again = true;
		} else {
			r2_handleDialogSelect385();
		}
		_engine->_gameState = kStateRoom;
		break;
	default:
		break;
	}
	if (reply1 != -1) {
		// Choices up to 299 are spoken to the gang and the higher ones to the waitress, so the
		// chosen line alone settles where the reply stands.
		textX = line > kLastGangLine ? 260 : 70;
		textY = line > kLastGangLine ? 20 : 30;
	}
	return again;
}

void GameLogic::r2_bikerTalks(int reply) {
	_engine->playAnimationLoops("btalk", 0, 2, 95, 72, 0, 100, 4);
	_engine->displayTextLines("c04r", reply, 70, 30, 1);
}

void GameLogic::r2_giveCandyBarToBikerGang() {
	_engine->walkTo(128, 112, 6, 150, 100);
	_engine->playAnimation("getcb", 0, 1, 102, 79, 0, 150);
	_r2_flags |= kShopCandyBarGiven;
	_engine->moveObjectToNowhere(kCandyBar);
	_engine->refreshInventory(false);
	_engine->changeRoom(_engine->_currentRoomNumber);
	for (int reply = 288; reply <= 290; reply++)
		r2_bikerTalks(reply);
	_engine->playAnimation("givech", 0, 2, 94, 70, 0, 150);
	_engine->moveObjectToRoom(kChain, kRoomInventory);
	_engine->refreshInventory(false);
	_engine->changeRoom(_engine->_currentRoomNumber);
	r2_bikerTalks(291);
}

// Expects the caller to have checked for a dollar. The donut is only placed on the counter as
// object 117; it reaches the inventory when r2_handleVerbPickUp handles that object.
void GameLogic::r2_handleDialogSelect369() {
	_engine->displayTextLines("c04r", 396, 260, 20, 1);
	_engine->displayTextLines("c04", 371, -1, -1, 1);
	_engine->moveObjectToNowhere(kDollar);
	_engine->refreshInventory(true);
	_engine->displayTextLines("c04r", 397, 260, 20, 1);
	_engine->playAnimation("getdon", 0, 3, 222, 69, 0, 100);
	// Both bits are set before the room is entered again, so the refresh draws the donut on the
	// counter.
	_r2_flags |= kShopDonutBought | kShopDonutOnCounter;
	_engine->moveObjectToRoom(117, 2);
	_engine->changeRoom(_engine->_currentRoomNumber);
}

void GameLogic::r2_handleDialogSelect385() {
	// One call takes away one dollar, as in the sale of the single donut, so the price is paid in
	// ten calls. The callers make sure that the actor has that many.
	for (int i = 0; i < kBoxPrice; i++)
		_engine->moveObjectToNowhere(kDollar);
	_engine->refreshInventory(true);
	_engine->playAnimation("getbox", 0, 3, 226, 68, 0, 100);
	_r2_flags |= kShopBoxBought | kShopBoxOnCounter;
	// The box waits on the counter as object 116 until it is picked up. The waitress's closing
	// line comes last, after the room shows it there.
	_engine->moveObjectToRoom(116, 2);
	_engine->changeRoom(_engine->_currentRoomNumber);
	_engine->displayTextLines("c04r", 411, 260, 20, 1);
}

} // End of namespace Frellington
