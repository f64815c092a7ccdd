// Room 11, the square before City Hall: Fennick climbs a lamp post with the plungers and plugs
// the extension cord in up there, Bexel sets the Plon Kit on the cord and drains the fountain
// with it, which brings up the manhole cover over the way into the sewers.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// The bits of _r11_flags record how far the set-up has come. Plugging in sets the cord and the
// plug bits together, but Fennick climbing down clears only his own two, so the cord may lie there
// without anyone holding the plug. The drained bit is never cleared in this room's code.
enum {
	kSquareFennickOnPost = 0x01,
	kSquareCordLaid = 0x02,
	kSquareKitOnCord = 0x04,
	kSquareFennickHoldsPlug = 0x08,
	kSquareFountainDrained = 0x10
};

const int kPlungers = 45;
const int kPlonKit = 62;
const int kExtensionCord = 70;

const int kSquareCord = 192;
const int kPlacedKit = 193;
const int kManholeCover = 200;
const int kManhole = 201;

const int kSewerMusic = 3;

} // End of anonymous namespace

void GameLogic::r11_refreshRoomBackground() {
	// The water runs only while the fountain is full. Once it is drained the still picture takes
	// the water's place at 45, 92, and the animations are not started again.
	if (!_engine->_roomAnimationsActive && !(_r11_flags & kSquareFountainDrained))
		r11_initRoomAnimations();
	else if (_r11_flags & kSquareFountainDrained)
		_engine->drawRoomImageToBackground("fillbag.pcx", 45, 92);
	// While Fennick holds the plug he is also on the post, with both bits set, so the plug picture
	// must be tested first.
	if (_r11_flags & kSquareFennickHoldsPlug)
		_engine->drawRoomImageToBackground("plugin5.pcx", 189, 60);
	else if (_r11_flags & kSquareFennickOnPost)
		_engine->drawRoomImageToBackground("plunge15.pcx", 190, 62);
	if (_r11_flags & kSquareCordLaid)
		_engine->drawRoomImageToBackground("cord.pcx", 114, 140);
	if (_r11_flags & kSquareKitOnCord)
		_engine->drawRoomImageToBackground("plonkit.pcx", 116, 125);
}

void GameLogic::r11_initRoomAnimations() {
	_engine->loadAnimationSpriteRange(0, "water", 4);
	// The kit takes slot 4, right behind the water in 0 to 3, so that r11_updateRoomAnimations can
	// put it back over each new water picture.
	_engine->loadAnimationSprite(4, "plonkit.pcx");
	_engine->setAnimationTimer(0, 800, 0);
	_engine->startRoomAnimations();
}

void GameLogic::r11_updateRoomAnimations() {
	if (!_engine->isAnimationTimerExpired(0))
		return;
	_engine->drawAnimationSprite(_engine->getAnimationTimerCounter(0) % 4, 45, 92);
	// The kit stands in front of the water.
	if (_r11_flags & kSquareKitOnCord)
		_engine->drawAnimationSprite(4, 116, 125);
}

void GameLogic::r11_uninitRoomAnimations() {
	_engine->stopRoomAnimations();
}

int GameLogic::r11_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case kSquareCord:
		// The cord stays where it is as long as Fennick holds its plug; the number returned
		// depends on the actor.
		if (_r11_flags & kSquareFennickHoldsPlug)
			return _engine->isActorBexel() ? 38 : 39;
		r11_pickUpExtensionCord();
		return -1;
	case 194:
	case kManhole:
		return 14;
	case 195:
		return 16;
	case 196:
		return 30;
	case 197:
	case 203:
		return 7;
	case 198:
		return 8;
	case 199:
	case 202:
		return 33;
	case 204:
		return 34;
	case kManholeCover:
		// Picking up the cover swaps it for the open manhole, which is the object that leads on to
		// room 24.
		_engine->moveObjectToNowhere(kManholeCover);
		_engine->moveObjectToRoom(kManhole, 11);
		return 37;
	default:
		return 0;
	}
}

int GameLogic::r11_handleVerbUse() {
	const int first = _engine->_firstObjectNumber;
	switch (_engine->_objectNumber) {
	case kSquareCord:
		if (first != kPlonKit)
			return 0;
		if (_engine->isActorFennick())
			return 47;
		r11_usePlonkitWithExtensionCord();
		return -1;
	case 194:
		// Before the two drive off, Fennick is fetched down and the kit goes back into the
		// inventory, so neither is left behind in the square.
		if (_r11_flags & kSquareFennickOnPost)
			r11_useCar1();
		if (_r11_flags & kSquareKitOnCord)
			r11_useCar2();
		_engine->stopRoomAnimations();
		_engine->_gameState = kStateMap;
		return -1;
	case 195:
		// The post is tested before the item, so from the ground the answer is 7 whatever is being
		// used.
		if (!(_r11_flags & kSquareFennickOnPost))
			return 7;
		if (first != kExtensionCord)
			return 0;
		if (_engine->isActorBexel())
			return 46;
		r11_useExtensionCordWithOutlet();
		return -1;
	case 196:
		if (first != kPlungers)
			return 0;
		if (_engine->isActorBexel())
			return 43;
		if (_r11_flags & kSquareFountainDrained)
			return 80;
		// Using the plungers a second time undoes the first: Fennick comes down again.
		if (_r11_flags & kSquareFennickOnPost)
			r11_useCar1();
		else
			r11_usePlungersWithLampPost();
		return -1;
	case 199:
		if (_r11_flags & kSquareFennickOnPost) {
			r11_useCar1();
			// r11_useCar1 has set Fennick down at the foot of the post, so the walk to the object
			// has to be made from there.
			_engine->walkToObject();
		}
		_engine->stopRoomAnimations();
		_engine->setBexelPosition(201, 125);
		_engine->setFennickPosition(226, 122);
		_engine->changeRoom(32);
		return -1;
	case kManhole:
		_engine->stopRoomAnimations();
		// changeMusic takes no argument, so the index has to be set first.
		_engine->_musicIndex = kSewerMusic;
		_engine->changeMusic();
		_engine->changeRoom(24);
		return -1;
	case 202:
	case 203:
		// What is used here is the kit already standing on the cord, not the one from the
		// inventory, so the cord step must have come before.
		if (first != kPlacedKit)
			return 0;
		if (_engine->isActorFennick())
			return 47;
		r11_usePlonkitWithFountain();
		return -1;
	default:
		return 0;
	}
}

int GameLogic::r11_handleVerbPush() {
	return _engine->_objectNumber == 194 ? 7 : 0;
}

void GameLogic::r11_usePlungersWithLampPost() {
	_engine->displayText("c04", 166, 0, -1, -1, 0);
	_engine->waitSeconds(1);
	_engine->_isTextVisible = false;
	// Bexel is made active just long enough to walk out of the way. Fennick has to be selected
	// again afterwards, as he is the one who climbs.
	_engine->selectActorBexel();
	_engine->walkTo(146, 146, 1, _engine->_fennickX, _engine->_fennickY);
	_engine->selectActorFennick();
	// An X of -1 takes his standing figure away while the animation shows him. The climb ends on
	// picture 15, the same one the background refresh draws from then on, and r11_useCar1 gives
	// him a position again.
	_engine->_fennickX = -1;
	_engine->playAnimation("plunge", 0, 16, 190, 62, 0, 150);
	_r11_flags |= kSquareFennickOnPost;
}

void GameLogic::r11_useExtensionCordWithOutlet() {
	_engine->_fennickX = -1;
	_engine->playAnimation("plugin", 0, 6, 189, 60, 0, 150);
	// The cord is painted straight into the current background, as no reload follows here. Later
	// reloads draw it from the flag set below.
	_engine->drawRoomImageToBackground("cord.pcx", 114, 140);
	_engine->moveObjectToRoom(kSquareCord, 11);
	_engine->moveObjectToNowhere(kExtensionCord);
	_engine->refreshInventory(true);
	_r11_flags |= kSquareCordLaid | kSquareFennickHoldsPlug;
}

void GameLogic::r11_usePlonkitWithExtensionCord() {
	_engine->walkTo(136, 146, 1, _engine->_fennickX, _engine->_fennickY);
	_engine->_bexelX = -1;
	_engine->_fennickX = -1;
	// The flag alone is lowered to keep the water from drawing during the scene; the loaded
	// sprites remain. It must be up again before loadRoomBackground, or the refresh would start
	// the animations a second time.
	_engine->_roomAnimationsActive = false;
	_engine->playAnimation("usecord", 0, 7, 106, 102, 0, 150);
	_engine->drawRoomImageToBackground("plonkit.pcx", 116, 125);
	_engine->moveObjectToRoom(kPlacedKit, 11);
	_engine->moveObjectToNowhere(kPlonKit);
	_engine->refreshInventory(true);
	_r11_flags |= kSquareKitOnCord;
	_engine->setBexelPosition(136, 146);
	_engine->_roomAnimationsActive = true;
	_engine->loadRoomBackground();
}

// The reverse of r11_usePlonkitWithExtensionCord: pictures 6 back to 0, the placed kit exchanged
// for the inventory one, and the bit cleared before the redraw.
void GameLogic::r11_useCar2() {
	_engine->walkTo(136, 146, 1, _engine->_fennickX, _engine->_fennickY);
	_engine->_bexelX = -1;
	_engine->_fennickX = -1;
	_engine->_roomAnimationsActive = false;
	_engine->playAnimation("usecord", 6, -7, 106, 102, 0, 150);
	_engine->moveObjectToNowhere(kPlacedKit);
	_engine->moveObjectToRoom(kPlonKit, kRoomInventory);
	_engine->refreshInventory(true);
	_r11_flags &= ~kSquareKitOnCord;
	_engine->setBexelPosition(136, 146);
	_engine->_roomAnimationsActive = true;
	_engine->loadRoomBackground();
}

// Brings Fennick down from the post. With the plug in hand the descent begins at picture 17,
// otherwise at 15, and both end at 0. The cord bit is left alone, so the cord keeps lying in the
// square.
void GameLogic::r11_useCar1() {
	if (_r11_flags & kSquareFennickHoldsPlug) {
		_engine->playAnimation("plunge", 17, -18, 190, 62, 0, 150);
		_r11_flags &= ~kSquareFennickHoldsPlug;
	} else {
		_engine->playAnimation("plunge", 15, -16, 190, 62, 0, 150);
	}
	_r11_flags &= ~kSquareFennickOnPost;
	_engine->setFennickPosition(205, 148);
	_engine->loadRoomBackground();
}

void GameLogic::r11_pickUpExtensionCord() {
	if (_engine->isActorFennick() && (_r11_flags & kSquareFennickOnPost))
		r11_useCar1();
	// The kit stands on the cord, so it has to be taken off and put away before the cord itself
	// can go.
	if (_r11_flags & kSquareKitOnCord)
		r11_useCar2();
	_r11_flags &= ~kSquareCordLaid;
	_engine->moveObjectToNowhere(kSquareCord);
	_engine->moveObjectToRoom(kExtensionCord, kRoomInventory);
	_engine->refreshInventory(true);
	_engine->loadRoomBackground();
}

void GameLogic::r11_usePlonkitWithFountain() {
	_engine->stopRoomAnimations();
	_engine->playAnimation("plonwt", 0, 5, 45, 92, 0, 200);
	_engine->playSound("ss40.snd", 0);
	// The sparks at the outlet and the draining fountain take turns, picture by picture.
	for (int i = 5; i <= 14; i++) {
		// For i = 5 this shows spark 0 and fountain picture 5, for i = 14 spark 9 and picture 14.
		// The calls around the loop supply fountain pictures 0 to 4 and sparks 10 to 14.
		_engine->playAnimation("elec", i - 5, 1, 176, 61, 0, 1);
		_engine->playAnimation("plonwt", i, 1, 45, 92, 0, 150);
	}
	_engine->playAnimation("elec", 10, 5, 176, 61, 0, 200);
	_engine->setBexelPosition(117, 135);
	_r11_flags |= kSquareFountainDrained;
	// Kit and cord are used up and do not return to the inventory; the cover appears in the room
	// in their stead.
	_engine->moveObjectToNowhere(kPlacedKit);
	_engine->moveObjectToNowhere(kSquareCord);
	_engine->moveObjectToRoom(kManholeCover, 11);
	_r11_flags &= ~kSquareKitOnCord;
	// The bag left in the fountain.
	_engine->setStaticRoomObjectPosition(11, 0, 0, 97, 106);
	_engine->fillRoomMaskArea(117, 110, 140, 130, false);
	_engine->fillRoomMaskArea(81, 131, 119, 148, true);
	// This redraws the room itself, so the flags and objects above have to be settled before it.
	r11_useCar1();
	_engine->loadRoomBackground();
}

} // End of namespace Frellington
