// Room 12, the waiting hall: Osmer, there only after the stage show, wants a POTATO chip, and the
// lawyer turns the two contracts and the business cards into the final contract.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// Without the business cards the lawyer only explains, which sets 0x02 and shortens later visits.
// With them he finishes the contract and sets 0x01, after which the refresh takes him out of the
// hall.
enum {
	kHallLawyerDone = 0x01,
	kHallLawyerExplained = 0x02
};

const byte kShowOver = 0x08;           // _r30_flags
const byte kChecklistOsmerFed = 0x02;  // _merrifestListFlags2

const int kPotatoChip = 34;
const int kFinalContract = 36;
const int kLiorasContract = 66;
const int kContract = 71;
const int kBusinessCards = 76;

const int kOsmer = 206;
const int kLawyer = 207;
const int kMan = 209;
const int kWoman = 211;
const int kFarmer = 212;

const int kReplyX = 50, kReplyY = 30;
const int kOsmerTextX = 250, kOsmerTextY = 20;

} // End of anonymous namespace

// Besides painting, this decides which people can be clicked on, so objects and pictures have to
// stay in step. Osmer is present only while the show is over and he has not been fed.
void GameLogic::r12_refreshRoomBackground() {
	if (!(_r30_flags & kShowOver) || (_merrifestListFlags2 & kChecklistOsmerFed)) {
		// The crowd is drawn afresh at every redraw, one of two pictures at equal odds.
		const int r = _engine->getRandom(10) % 2;
		_engine->setStaticRoomObjectPosition(12, 0, 0, 214, 69);
		_engine->setStaticRoomObjectPosition(12, 2, 2, -1, 69);
		_engine->moveObjectToNowhere(kOsmer);
		_engine->drawRoomImageToBackground(Common::String::format("people%d.pcx", r).c_str(), 73, 81);
		// Only picture 0 goes with the woman and the farmer, so their objects come and go with the
		// draw.
		if (r == 0) {
			_engine->moveObjectToRoom(kWoman, 12);
			_engine->moveObjectToRoom(kFarmer, 12);
		} else {
			_engine->moveObjectToNowhere(kWoman);
			_engine->moveObjectToNowhere(kFarmer);
		}
	} else {
		// With Osmer there the crowd is fixed to picture 0, and the woman and the farmer are both
		// present.
		_engine->drawRoomImageToBackground("people0.pcx", 73, 81);
		_engine->moveObjectToRoom(kWoman, 12);
		_engine->moveObjectToRoom(kFarmer, 12);
		_engine->moveObjectToRoom(kOsmer, 12);
		// The two static objects trade places: the one that is out of use gets an X of -1. The
		// other branch and r12_givePotatoChipToOsmer set the opposite pair, so all three have to
		// agree.
		_engine->setStaticRoomObjectPosition(12, 0, 0, -1, 69);
		_engine->setStaticRoomObjectPosition(12, 2, 2, 198, 69);
	}
	if (_r12_flags & kHallLawyerDone) {
		_engine->moveObjectToNowhere(kLawyer);
	} else {
		_engine->drawRoomImageToBackground("lawyer0.pcx", 55, 84);
		_engine->moveObjectToRoom(kLawyer, 12);
	}
}

int GameLogic::r12_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 205:
		return 7;
	case 213:
		return 31;
	case 214:
		return 16;
	case 215:
		return 14;
	case 216:
		return 21;
	case 217:
		return 30;
	default:
		return 0;
	}
}

int GameLogic::r12_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 205:
		_engine->_gameState = kStateMap;
		return -1;
	case 213:
		return 28;
	case 215:
		return 34;
	case 216:
	case 217:
		return 33;
	default:
		return 0;
	}
}

int GameLogic::r12_handleVerbGive() {
	if (_engine->_objectNumber == kOsmer && _engine->_firstObjectNumber == kPotatoChip) {
		r12_givePotatoChipToOsmer();
		return -1;
	}
	return 0;
}

// Two pictures played four times over. The callers run it before each of Osmer's lines, so the
// movement is finished when the text appears.
void GameLogic::r12_osmerTalks() {
	_engine->playAnimationLoops("ctalk", 0, 2, 203, 85, 0, 100, 4);
}

void GameLogic::r12_handleVerbTalkTo() {
	// r12_handleDialogSelect picks its replies by this number, so it has to be stored before any
	// menu opens.
	_r12_talkObjectNumber = _engine->_objectNumber;
	_engine->_dialogChoices[0] = -1;
	switch (_engine->_objectNumber) {
	case kOsmer: {
		// Having the chip in the inventory changes both the actor's line and Osmer's answer. Osmer
		// has no menu in either case, so slot 0 stays at -1.
		const bool chip = _engine->getObjectRoom(kPotatoChip) == kRoomInventory;
		r12_osmerTalks();
		_engine->displayTextLines("c04r", 358, kOsmerTextX, kOsmerTextY, 1);
		_engine->displayTextLines("c04", chip ? 52 : 341, -1, -1, 1);
		r12_osmerTalks();
		_engine->displayTextLines("c04r", chip ? 359 : 360, kOsmerTextX, kOsmerTextY, 1);
		break;
	}
	case kLawyer:
		// The lawyer moves through pictures 1 to 5 on being addressed. Each way out of the talk
		// plays 4 back to 0, which is the picture the background shows.
		_engine->playAnimation("lawyer", 1, 5, 55, 84, 0, 100);
		// Once he has explained what he needs, the questions are skipped and the talk goes
		// straight to the check for the cards.
		if (_r12_flags & kHallLawyerExplained) {
			_engine->displayTextLines("c04r", 234, kReplyX, kReplyY, 1);
			r12_talkToLawyer();
		} else {
			_engine->setDialogChoices(269, 270, 187, -1, -1);
		}
		break;
	case kMan:
	case kWoman:
	case kFarmer:
		_engine->setDialogChoices(269, 270, 187, -1, -1);
		break;
	case 210:
		_engine->displayTextLines("c04", 284, -1, -1, 1);
		break;
	default:
		break;
	}
}

// Only the cards are tested. The contracts were tested earlier: a first visit arrives through
// choice 279, which follows 274, and that is offered only with both contracts in the inventory.
// Later visits come through the explained bit that is set here.
void GameLogic::r12_talkToLawyer() {
	if (_engine->getObjectRoom(kBusinessCards) == kRoomInventory) {
		_engine->displayTextLines("c04", 281, -1, -1, 1);
		// All three papers go and the final contract arrives before the single inventory refresh.
		_engine->moveObjectToNowhere(kLiorasContract);
		_engine->moveObjectToNowhere(kContract);
		_engine->moveObjectToNowhere(kBusinessCards);
		_engine->moveObjectToRoom(kFinalContract, kRoomInventory);
		_engine->refreshInventory(true);
		_r12_flags |= kHallLawyerDone;
		setMerrifestStatus(8);
	} else {
		_engine->displayTextLines("c04", 282, -1, -1, 1);
		_engine->displayTextLines("c04r", 231, kReplyX, kReplyY, 2);
		_engine->displayTextLines("c04", 283, -1, -1, 1);
		_engine->displayTextLines("c04r", 233, kReplyX, kReplyY, 1);
		_r12_flags |= kHallLawyerExplained;
	}
	// Both branches end here, so callers need not close the lawyer's animation or set the room
	// state themselves.
	_engine->playAnimation("lawyer", 4, -5, 55, 84, 0, 100);
	_engine->_gameState = kStateRoom;
}

// The chip is taken first, then Osmer speaks two lines, the actor one, and Osmer two more before
// he walks off.
void GameLogic::r12_givePotatoChipToOsmer() {
	_engine->moveObjectToNowhere(kPotatoChip);
	_engine->refreshInventory(true);
	setMerrifestStatus(5);
	for (int reply : { 361, 362 }) {
		r12_osmerTalks();
		_engine->displayTextLines("c04r", reply, kOsmerTextX, kOsmerTextY, 1);
	}
	_engine->displayTextLines("c04", 342, -1, -1, 1);
	for (int reply : { 363, 364 }) {
		r12_osmerTalks();
		_engine->displayTextLines("c04r", reply, kOsmerTextX, kOsmerTextY, 1);
	}
	_engine->playAnimation("cwalk", 0, 13, 198, 84, 0, 100);
	// These lines leave the room as the refresh does without Osmer, since the background is not
	// loaded again here.
	_engine->setStaticRoomObjectPosition(12, 0, 0, 214, 69);
	_engine->setStaticRoomObjectPosition(12, 2, 2, -1, 69);
	_engine->moveObjectToNowhere(kOsmer);
	// The walk runs through pictures 0 to 12, and the last one is painted into the background to
	// remain visible.
	_engine->drawRoomImageToBackground("cwalk12.pcx", 198, 84);
}

bool GameLogic::r12_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int choice = _engine->_selectedDialogChoice;
	const int talker = _r12_talkObjectNumber;
	// The lawyer, the man, the woman and everyone else answer with replies of their own.
	const auto byTalker = [talker](int lawyer, int man, int woman, int others) {
		return talker == kLawyer ? lawyer : talker == kMan ? man : talker == kWoman ? woman : others;
	};
	bool again = true;
	switch (choice) {
	case 187:
	case 280:
		// Only the lawyer has a closing animation and a state change to make; for the others the
		// talk just ends.
		if (talker == kLawyer) {
			_engine->playAnimation("lawyer", 4, -5, 55, 84, 0, 100);
			_engine->_gameState = kStateRoom;
		}
		again = false;
		break;
	case 269:
		if (talker == kLawyer) {
			// Both contracts must be in the inventory for 274, the choice that leads on to the
			// final contract. With one or none of them 273 stands in its place.
			const bool papers = _engine->getObjectRoom(kLiorasContract) == kRoomInventory &&
			                    _engine->getObjectRoom(kContract) == kRoomInventory;
			_engine->setDialogChoices(271, 272, papers ? 274 : 273, -1, -1);
		}
		reply1 = byTalker(224, 236, 238, 240);
		break;
	case 270:
		reply1 = byTalker(225, 237, 239, 241);
		break;
	case 271:
	case 272:
	case 273:
		_engine->setDialogChoices(269, 270, 187, -1, -1);
		// Choices 271, 272 and 273 give replies 226, 227 and 228, and the first menu returns each
		// time.
		reply1 = choice - 45;
		break;
	case 274:
		_engine->displayTextLines("c04r", 235, kReplyX, kReplyY, 1);
		_engine->displayTextLines("c04", 275, -1, -1, 4);
		_engine->setDialogChoices(279, 280, -1, -1, -1);
		reply1 = 229;
		break;
	case 279:
		_engine->displayTextLines("c04r", 230, kReplyX, kReplyY, 1);
		// The status is set before r12_talkToLawyer, which may set another one when the cards are
		// at hand and also ends the conversation.
		setMerrifestStatus(10);
		r12_talkToLawyer();
		again = false;
		break;
	default:
		again = false;
		break;
	}
	if (reply1 != -1) {
		textX = kReplyX;
		textY = kReplyY;
	}
	return again;
}

} // End of namespace Frellington
