// Room 9, the video store: Halvard behind the counter hands over the contract once the man in the
// back, given the cape and the top hat, has done his trick.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// These bits live in _r9_flags and follow the man in the back. The first costume piece given sets
// 0x01, the second brings on the trick and 0x02, and the first mention of it through choice 246
// sets 0x04. Nothing in this room's code clears them.
enum {
	kStoreFirstCostumePiece = 0x01,
	kStoreTrickDone = 0x02,
	kStoreTrickReported = 0x04
};

// _merrifestListFlags1: the magic trick is on the checklist; the video is.
const byte kChecklistMagic = 0x01;
const byte kChecklistVideo = 0x02;
const byte kMerrifestHeld = 0x08; // _merrifestListFlags2

const int kTopHat = 43;
const int kCape = 48;
const int kLiorasContract = 66;
const int kContract = 71;

const int kHalvard = 256;
const int kStoreMan = 257;

// Halvard's first menu in each variant the talk-to may offer.
const int kHalvardMenus[3][5] = {
	{ 231, 232, 233, 240, 235 },
	{ 231, 232, 233, 234, 235 },
	{ 243, 232, 233, 244, 235 },
};

// The man's replies stand by him, Halvard's by the counter.
const int kManTextX = 250, kManTextY = 25;
const int kHalvardTextX = 150, kHalvardTextY = 15;

} // End of anonymous namespace

// The man stays in the picture until the magic trick is on the checklist.
void GameLogic::r9_refreshRoomBackground() {
	if (!(_merrifestListFlags1 & kChecklistMagic))
		_engine->drawRoomImageToBackground("man.pcx", 211, 59);
	// A redraw while the sign is already running must not load its sprites and reset its timer,
	// hence the test.
	if (!_engine->_roomAnimationsActive)
		r9_initRoomAnimations();
}

void GameLogic::r9_initRoomAnimations() {
	// The three sign pictures take slots 0 to 2. r9_updateRoomAnimations counts modulo 3 over
	// them, so the two numbers have to change together.
	_engine->loadAnimationSpriteRange(0, "sign", 3);
	_engine->setAnimationTimer(0, 1000, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r9_updateRoomAnimations() {
	if (_engine->isAnimationTimerExpired(0))
		_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 3, 124, 27);
}

void GameLogic::r9_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r9_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 255:
		return 7;
	case 256:
	case 257:
		return 29;
	case 258:
	case 262:
		return 8;
	case 259:
		return 58;
	case 260:
		return 59;
	case 261:
		return 57;
	default:
		return 0;
	}
}

// Returns -1 when the verb has been carried out here, 0 when the room has no answer for the
// object, and otherwise a number chosen by the object.
int GameLogic::r9_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 255:
		_engine->stopRoomAnimations();
		_engine->_gameState = kStateMap;
		return -1;
	case 256:
		return 72;
	case 257:
		return 68;
	case 259:
		return 73;
	case 260:
		return 74;
	default:
		return 0;
	}
}

int GameLogic::r9_handleVerbPush() {
	switch (_engine->_objectNumber) {
	case 256:
		return 5;
	case 257:
		return 6;
	default:
		return 0;
	}
}

// The walk comes before the look at the item, so Fennick goes over to the man for anything
// offered. Only the cape and the top hat are then taken; for the rest the result is 0.
int GameLogic::r9_handleVerbGive() {
	if (_engine->_objectNumber != kStoreMan)
		return 0;
	// Fennick is the one sent up to the man, whichever actor gives.
	if (_engine->isActorBexel())
		_engine->walkTo(_engine->_bexelX - 1, _engine->_bexelY, _engine->_actorDirection, 173, 86);
	else
		_engine->walkTo(173, 86, _engine->_actorDirection, _engine->_fennickX - 1, _engine->_fennickY);
	const int first = _engine->_firstObjectNumber;
	if (first != kCape && first != kTopHat)
		return 0;
	r9_giveCoatOrTopHatToMan();
	return -1;
}

// Which piece came first is not recorded, so cape and hat may be given in either order. The piece
// leaves the game before the inventory is refreshed, and only the second one gets past the early
// return to the trick.
void GameLogic::r9_giveCoatOrTopHatToMan() {
	_engine->moveObjectToNowhere(_engine->_firstObjectNumber);
	_engine->refreshInventory(true);
	if (!(_r9_flags & kStoreFirstCostumePiece)) {
		_engine->displayTextLines("c04r", 199, kManTextX, kManTextY, 1);
		_r9_flags |= kStoreFirstCostumePiece;
		return;
	}
	_engine->displayTextLines("c04r", 200, kManTextX, kManTextY, 2);
	// The three calls join up: pictures 0 to 16 forwards, then 16 and 15 five times over, then 14
	// back down to 0. A negative count runs backwards from the start picture, so changing one call
	// means adjusting its neighbours.
	_engine->playAnimation("strick", 0, 17, 191, 32, 0, 100);
	_engine->playAnimationLoops("strick", 16, -2, 191, 32, 0, 100, 5);
	_engine->playAnimation("strick", 14, -15, 191, 32, 0, 100);
	_engine->loadRoomBackground();
	_engine->displayTextLines("c04r", 202, kManTextX, kManTextY, 1);
	// This conversation is opened from the give verb and not from the talk-to, so the menu has to
	// be filled in before startDialog.
	_engine->setDialogChoices(246, 253, 254, 249, 255);
	_engine->startDialog();
	_r9_flags |= kStoreTrickDone;
}

// The variant is a row of kHalvardMenus, 0 to 2. It is remembered so that r9_handleDialogSelect
// can bring the same menu back after a side branch.
void GameLogic::r9_setHalvardMenu(int variant) {
	_r9_dialogVariant = variant;
	const int *menu = kHalvardMenus[variant];
	_engine->setDialogChoices(menu[0], menu[1], menu[2], menu[3], menu[4]);
}

void GameLogic::r9_handleVerbTalkTo() {
	// Slot 0 is emptied first, so a branch that only shows text leaves no menu from an earlier
	// talk behind.
	_engine->_dialogChoices[0] = -1;
	switch (_engine->_objectNumber) {
	case kHalvard:
		// The order of the tests matters. The held state wins over everything and gives a single
		// line without a menu; Liora's contract in the inventory comes next, and the video on the
		// checklist only decides between the last two variants.
		if (_merrifestListFlags2 & kMerrifestHeld)
			_engine->displayTextLines("c04r2", 43, 250, 25, 1);
		else if (_engine->getObjectRoom(kLiorasContract) == kRoomInventory)
			r9_setHalvardMenu(0);
		else if (!(_merrifestListFlags1 & kChecklistVideo))
			r9_setHalvardMenu(1);
		else
			r9_setHalvardMenu(2);
		break;
	case kStoreMan:
		// After the trick the menu comes up at once. Before it, the small animation plays on each
		// talk and the background is loaded again to clear away its last picture.
		if (_r9_flags & kStoreTrickDone) {
			_engine->setDialogChoices(246, 253, 254, 249, 255);
			break;
		}
		_engine->displayTextLines("c04", 245, -1, -1, 1);
		_engine->displayTextLines("c04r", 192, kManTextX, kManTextY, 1);
		_engine->playAnimationLoops("utrick", 0, 2, 206, 58, 0, 100, 8);
		_engine->loadRoomBackground();
		_engine->displayTextLines("c04r", 193, kManTextX, kManTextY, 1);
		_engine->setDialogChoices(246, 247, 248, 249, 250);
		break;
	default:
		break;
	}
}

bool GameLogic::r9_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int choice = _engine->_selectedDialogChoice;
	bool again = true;
	switch (choice) {
	case 231:
	case 240:
		// Once the trick is on the checklist the contract changes hands here and three replies
		// follow. Otherwise the same question leads into the side menu 236 to 239, with 187 as the
		// way out.
		if (_merrifestListFlags1 & kChecklistMagic) {
			_engine->displayTextLines("c04r", 184, kHalvardTextX, kHalvardTextY, 2);
			_engine->setDialogChoices(241, 242, -1, -1, -1);
			_engine->moveObjectToRoom(kContract, kRoomInventory);
			reply1 = 186;
			reply2 = 187;
			reply3 = 188;
		} else {
			_engine->setDialogChoices(236, 237, 238, 239, 187);
			reply1 = 177;
		}
		break;
	case 232:
	case 234:
		reply1 = 178;
		break;
	case 233:
		reply1 = 179;
		break;
	case 236:
	case 237:
	case 238:
	case 239:
		// Variant 2 never leads here; the menu comes back as the talk-to offered it.
		r9_setHalvardMenu(MIN<int>(_r9_dialogVariant, 1));
		// The replies lie in the same order as the choices: 236 gives 180 and 239 gives 183.
		reply1 = choice - 56;
		again = false;
		break;
	case 241:
		setMerrifestStatus(6);
		_engine->_gameState = kStateRoom;
		reply1 = 189;
		again = false;
		break;
	case 187:
	case 235:
	case 242:
	case 250:
	case 255:
		_engine->_gameState = kStateRoom;
		again = false;
		break;
	case 243:
		reply1 = 190;
		break;
	case 244:
		reply1 = 191;
		break;
	case 246:
		// Three stages: 194 before the trick, 203 with the status change on the first mention
		// after it, and 204 from then on.
		if (!(_r9_flags & kStoreTrickDone)) {
			reply1 = 194;
		} else if (!(_r9_flags & kStoreTrickReported)) {
			setMerrifestStatus(9);
			_r9_flags |= kStoreTrickReported;
			reply1 = 203;
		} else {
			reply1 = 204;
		}
		break;
	case 247:
		reply1 = 195;
		break;
	case 248:
		_engine->displayTextLines("c04r", 196, kManTextX, kManTextY, 1);
		_engine->displayTextLines("c04", 251, -1, -1, 1);
		_engine->toggleActor();
		_engine->displayTextLines("c04", 252, -1, -1, 1);
		_engine->toggleActor();
		reply1 = 197;
		break;
	case 249:
		reply1 = (_r9_flags & kStoreTrickDone) ? 210 : 198;
		break;
	case 253:
		reply1 = 205;
		reply2 = 206;
		reply3 = 207;
		break;
	case 254:
		reply1 = 208;
		reply2 = 209;
		break;
	default:
		again = false;
		break;
	}
	if (reply1 != -1) {
		// Choices up to 244 are put to Halvard and those from 246 to the man, so 244 places the
		// reply at 150, 15 and 246 at 250, 25. Without a reply the coordinates stay at -1.
		textX = choice > 244 ? kManTextX : kHalvardTextX;
		textY = choice > 244 ? kManTextY : kHalvardTextY;
	}
	return again;
}

} // End of namespace Frellington
