// Room 10, the corner shop seen from the counter: the salesgirl sells a lottery ticket,
// jawbreakers or gum for a dollar each, and swaps a winning ticket for a candy bar.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The bits of _r10_flags drive both the pictures and the rules. A paid bit turns into its taken
// bit when the goods leave the shelf, the ticket and candy bar bits last until the thing is picked
// up, and the money bit is raised only for a single redraw.
enum {
	kShopMoneyShown = 0x01,
	kShopTicketWaiting = 0x02,
	kShopGumPaid = 0x04,
	kShopJawbreakersPaid = 0x08,
	kShopGumTaken = 0x10,
	kShopJawbreakersTaken = 0x20,
	kShopCandyBarOnCounter = 0x40
	// 0x80 belongs to the unused ticket's close-up.
};

// These values equal the dialog choices 0 to 2, which r10_handleDialogSelect stores unchanged in
// _r10_selectedItemToBuy. Renumbering one side breaks the other; -1 there means that nothing is
// chosen.
enum { kItemTicket = 0, kItemJawbreakers = 1, kItemGum = 2 };

const int kDollar = 28;
const int kUnusedTicket = 29;
const int kWinningTicket = 53;
const int kJawbreakers = 63;
const int kCandyBar = 67;
const int kGum = 68;

const int kSalesgirl = 181;
const int kCounterTicket = 190;
const int kCounterCandyBar = 191;

const int kReplyX = 320, kReplyY = 70;

} // End of anonymous namespace

// The tests are independent, so several things can show at once, later ones painted over earlier
// ones.
void GameLogic::r10_refreshRoomBackground() {
	if (_r10_flags & kShopTicketWaiting)
		_engine->drawRoomImageToBackground("cticket.pcx", 147, 100);
	if (_r10_flags & kShopMoneyShown)
		_engine->drawRoomImageToBackground("money.pcx", 136, 100);
	if (_r10_flags & kShopCandyBarOnCounter)
		_engine->drawRoomImageToBackground("candybar.pcx", 135, 100);
	if (_r10_flags & kShopGumTaken)
		_engine->drawRoomImageToBackground("nogum.pcx", 248, 88);
	if (_r10_flags & kShopJawbreakersTaken)
		_engine->drawRoomImageToBackground("nojawb.pcx", 271, 88);
}

// Shows a thing on the counter for one redraw. A lottery ticket that was already waiting there
// stays shown afterwards.
void GameLogic::r10_refreshObject(byte bit) {
	// The redraw has to happen between setting and restoring the bit. With flags 0x06, showing the
	// money gives 0x07 for the redraw and 0x06 afterwards; showing the ticket, bit 0x02, leaves
	// 0x06 throughout.
	const byte before = _r10_flags & bit;
	_r10_flags |= bit;
	_engine->loadRoomBackground();
	_r10_flags = (_r10_flags & ~bit) | before;
}

void GameLogic::r10_salesgirlSays(int line) {
	_engine->displayText("c04r", line, 0, kReplyX, kReplyY, 0);
}

int GameLogic::r10_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case kSalesgirl:
		return _engine->isActorBexel() ? 17 : 18;
	case 182:
		// Gum leaves the shelf only against a payment made through the dialog. Taking it uses the
		// payment up, so a second try without paying gets the salesgirl's remark again.
		if (_r10_flags & kShopGumPaid)
			r10_handleVerbPickUpGum();
		else
			r10_salesgirlSays(6);
		return -1;
	case 183:
		if (_r10_flags & kShopJawbreakersPaid)
			r10_handleVerbPickUpJawbreakers();
		else
			r10_salesgirlSays(7);
		return -1;
	case 184:
		return 54;
	case 185:
		return 16;
	case 186:
		return 53;
	case 187:
	case 188:
		return 15;
	case 189:
		return 8;
	// No payment is tested here, because r10_buyItem puts this object on the counter only in the
	// course of a purchase.
	case kCounterTicket:
		r10_handleVerbPickUpTicket();
		return -1;
	case kCounterCandyBar:
		r10_handleVerbPickUpCandyBar();
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r10_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case kSalesgirl:
		return _engine->isActorBexel() ? 21 : 22;
	case 184:
		return 68;
	case 185:
		return 69;
	case 186:
		return 67;
	case 187:
	case 188:
		return 23;
	case 189:
		_engine->_gameState = kStateMap;
		return -1;
	case 182:
	case 183:
	case kCounterTicket:
	case kCounterCandyBar:
		return 3;
	default:
		return 0;
	}
}

int GameLogic::r10_handleVerbPush() {
	switch (_engine->_objectNumber) {
	case 184:
		return 3;
	case 185:
		return 4;
	default:
		return 0;
	}
}

int GameLogic::r10_handleVerbOpen() {
	switch (_engine->_objectNumber) {
	case 185:
		return 8;
	case 186:
		return 7;
	default:
		return 0;
	}
}

// Target and item must both match; everything else falls through to 0.
int GameLogic::r10_handleVerbGive() {
	if (_engine->_objectNumber == kSalesgirl && _engine->_firstObjectNumber == kWinningTicket) {
		r10_handleVerbGiveWinningTicketToSalesgirl();
		return -1;
	}
	return 0;
}

void GameLogic::r10_handleVerbTalkTo() {
	_engine->_dialogChoices[0] = -1;
	// Bexel is offered choice 5 where Fennick has 1, the jawbreakers. Choice 5 only brings
	// replies, so Bexel cannot start that purchase from this menu.
	if (_engine->_objectNumber == kSalesgirl)
		_engine->setDialogChoices(0, _engine->isActorBexel() ? 5 : 1, 2, 3, 4);
}

void GameLogic::r10_handleVerbPickUpGum() {
	// One assignment marks the gum as taken and the payment as used, for example 0x04 becomes
	// 0x10. It comes before the redraw, which then shows the gap on the shelf.
	_r10_flags = (_r10_flags | kShopGumTaken) & ~kShopGumPaid;
	_engine->moveObjectToRoom(kGum, kRoomInventory);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

void GameLogic::r10_handleVerbPickUpJawbreakers() {
	_r10_flags = (_r10_flags | kShopJawbreakersTaken) & ~kShopJawbreakersPaid;
	_engine->moveObjectToRoom(kJawbreakers, kRoomInventory);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

// The ticket is two objects, one on the counter and one in the inventory, and they are exchanged
// here. Clearing the waiting bit also lets the salesgirl talk business again, since
// r10_handleDialogSelect turns every choice away while it is set.
void GameLogic::r10_handleVerbPickUpTicket() {
	_r10_flags &= ~kShopTicketWaiting;
	_engine->moveObjectToNowhere(kCounterTicket);
	_engine->moveObjectToRoom(kUnusedTicket, kRoomInventory);
	_engine->refreshInventory(false);
	_engine->lookAtUnusedTicket();
}

void GameLogic::r10_handleVerbPickUpCandyBar() {
	_r10_flags &= ~kShopCandyBarOnCounter;
	_engine->moveObjectToNowhere(kCounterCandyBar);
	_engine->moveObjectToRoom(kCandyBar, kRoomInventory);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
}

// Needs the item in _r10_selectedItemToBuy, which the earlier choice 0, 1 or 2 has stored. A
// ticket is laid on the counter as an object, while gum and jawbreakers only get their paid bit
// and wait on the shelf for the pick-up verb.
void GameLogic::r10_buyItem() {
	r10_refreshObject(kShopMoneyShown);
	_engine->waitSeconds(1);
	if (_r10_selectedItemToBuy == kItemTicket) {
		_engine->playAnimation("getmon", 0, 5, 98, 7, 0, 100);
		_r10_flags |= kShopTicketWaiting;
		_engine->moveObjectToRoom(kCounterTicket, 10);
		_engine->playAnimation("puttick", 0, 4, 98, 7, 0, 100);
	} else {
		// Pictures 0 to 2 play first, the gesture comes in between, and 3 and 4 finish the
		// movement that the ticket branch plays in one go.
		_engine->playAnimation("getmon", 0, 3, 98, 7, 0, 100);
		_engine->displayText("c04r", 8, 0, 320, 115, 0);
		_engine->playAnimation("gest", 0, 7, 127, 7, 0, 200);
		_engine->playAnimation("getmon", 3, 2, 98, 7, 0, 100);
		_r10_flags |= _r10_selectedItemToBuy == kItemJawbreakers ? kShopJawbreakersPaid : kShopGumPaid;
	}
	// Every purchase costs the one dollar object, whatever was chosen.
	_engine->moveObjectToNowhere(kDollar);
	_engine->loadRoomBackground();
	_r10_selectedItemToBuy = -1;
}

void GameLogic::r10_handleVerbGiveWinningTicketToSalesgirl() {
	_engine->redrawInventory();
	// The winning ticket borrows the picture of the ticket on sale. r10_refreshObject puts the bit
	// back, so a bought ticket still lying there is not lost.
	r10_refreshObject(kShopTicketWaiting);
	_engine->waitSeconds(1);
	_engine->playAnimation("puttick", 3, -4, 98, 7, 0, 100);
	_engine->playAnimation("puttick", 0, 2, 98, 7, 0, 100);
	_engine->playAnimation("getmon", 3, -2, 98, 7, 0, 100);
	// Flag and object go together: the flag makes the candy bar visible, the object makes it
	// something to pick up. Both are set before the redraw.
	_r10_flags |= kShopCandyBarOnCounter;
	_engine->moveObjectToRoom(kCounterCandyBar, 10);
	_engine->moveObjectToNowhere(kWinningTicket);
	_engine->refreshInventory(false);
	_engine->loadRoomBackground();
	r10_salesgirlSays(9);
}

bool GameLogic::r10_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	if (_engine->_objectNumber != kSalesgirl)
		return false;
	bool again = false;
	// A bought ticket has to be picked up before anything else can be discussed, so whatever was
	// chosen gets reply 5 and the dialog ends.
	if (_r10_flags & kShopTicketWaiting) {
		reply1 = 5;
		_engine->_gameState = kStateRoom;
	} else {
		const int choice = _engine->_selectedDialogChoice;
		switch (choice) {
		case 0:
		case 1:
		case 2: {
			// The item is kept for the next menu, because choice 6 only says yes and no longer
			// tells what to.
			_r10_selectedItemToBuy = choice;
			// Only the active actor's own dollars count. With none, the sole choice is 8;
			// otherwise 6 buys and 7 declines.
			const int dollars = _engine->isActorBexel() ? _engine->getBexelInventoryItemQuantity(kDollar)
			                                            : _engine->getFennickInventoryItemQuantity(kDollar);
			if (dollars == 0)
				_engine->setDialogChoices(8, -1, -1, -1, -1);
			else
				_engine->setDialogChoices(6, 7, -1, -1, -1);
			reply1 = 3;
			again = true;
			break;
		}
		case 3:
			reply1 = 0;
			break;
		case 4:
			_engine->_gameState = kStateRoom;
			break;
		case 5:
			reply1 = 1;
			reply2 = 2;
			break;
		case 6:
			r10_buyItem();
			_engine->_gameState = kStateRoom;
			break;
		case 7:
		case 8:
			_r10_selectedItemToBuy = -1;
			// The talk-to builds the first menu again for the current actor. It can be reused
			// because _objectNumber is known to be the salesgirl at this point.
			r10_handleVerbTalkTo();
			if (choice == 8)
				reply1 = 4;
			break;
		default:
			break;
		}
	}
	if (reply1 != -1) {
		textX = kReplyX;
		textY = kReplyY;
	}
	return again;
}

} // End of namespace Frellington
