// Room 28, the lizard hall: on the first visit the giant lizard hands over a squirt gun, talks
// with the actors and then leaves for good.

#include "frellington/frellington.h"
#include "frellington/logic.h"

namespace Frellington {

namespace {

// _r28_flags
const byte kLizardHasSpoken = 0x01;
const byte kLizardHasLeft = 0x02;

const int kLizard = 322;
const int kExit = 324;
const int kSquirtGun = 52;

} // End of anonymous namespace

// Until event 1 has run, each refresh schedules it. After the departure repxit10.pcx is drawn at
// (0, 33): event 2 ends on a "repxit" run of 11 pictures from 0, so on picture 10 at that same
// spot, and the room stays as the scene left it.
void GameLogic::r28_refreshRoomBackground() {
	if (!(_r28_flags & kLizardHasSpoken))
		_engine->_roomEventNum = 1;
	if (_r28_flags & kLizardHasLeft)
		_engine->drawRoomImageToBackground("repxit10.pcx", 0, 33);
}

int GameLogic::r28_handleVerbUse() {
	if (_engine->_objectNumber != kExit)
		return 0;
	_engine->changeRoom(24);
	return -1;
}

// Keeps one "c04r" message up for two passes of the talk animation and two more seconds, then
// closes the text itself, so callers can loop over messages without clearing anything in between.
void GameLogic::r28_lizardSpeaks(int message) {
	_engine->displayText("c04r", message, 0, 150, 10, 0);
	_engine->playAnimation("reptalk", 0, 6, 26, 51, 0, 150);
	_engine->playAnimation("reptalk", 0, 6, 26, 51, 1, 150);
	_engine->waitSeconds(2);
	_engine->_isTextVisible = false;
	_engine->refreshActors();
}

void GameLogic::r28_handleRoomEvent1() {
	// Set before anything is shown: the scene reloads the background halfway, and a refresh with
	// this bit still clear would schedule event 1 again.
	_r28_flags |= kLizardHasSpoken;
	// The first target is the active actor's, the second the other one's. Swapping them puts Bexel
	// at (172, 136) and Fennick at (142, 136) whoever is active.
	if (_engine->isActorBexel())
		_engine->walkTo(172, 136, 7, 142, 136);
	else
		_engine->walkTo(142, 136, 7, 172, 136);
	for (int message = 21; message <= 29; message++)
		r28_lizardSpeaks(message);
	_engine->playAnimation("scepter", 1, 4, 26, 42, 0, 150);
	_engine->playSound("ss13.snd", 0);
	_engine->playAnimation("zapwg", 0, 11, 107, 53, 0, 70);
	_engine->playSound("sv08.snd", 1);
	_engine->playAnimation("scepter", 3, -4, 26, 42, 0, 150);
	r28_lizardSpeaks(30);
	_engine->playAnimation("crysgun", 0, 4, 0, 0, 0, 200);
	_engine->playAnimation("crysgun", 2, -3, 0, 0, 0, 200);
	_engine->moveObjectToRoom(kSquirtGun, kRoomInventory);
	_engine->loadRoomBackground();
	for (int message = 31; message <= 34; message++)
		r28_lizardSpeaks(message);
	_engine->setDialogChoices(18, 19, 20, 21, -1);
	_engine->startDialog();
}

bool GameLogic::r28_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int line = _engine->_selectedDialogChoice;
	if (line < 18 || line > 26)
		return false;
	textX = 150;
	textY = 10;
	if (line <= 21) {
		reply1 = 35;
		_engine->setDialogChoices(22, 23, 24, 25, 26);
		return true;
	}
	// The lizard's farewell.
	reply1 = 36;
	reply2 = 37;
	_engine->_roomEventNum = 2;
	_engine->_gameState = kStateRoom;
	return false;
}

void GameLogic::r28_handleRoomEvent2() {
	_engine->playSound("ss12.snd", 0);
	_engine->playAnimation("scepter", 1, 4, 26, 42, 0, 150);
	_engine->playAnimation("repxit", 0, 11, 0, 33, 0, 100);
	_engine->waitSeconds(2);
	_engine->playSound("ss12.snd", 0);
	_engine->playAnimation("repxit", 10, -11, 0, 33, 0, 100);
	_engine->playAnimation("scepter", 3, -4, 26, 42, 0, 150);
	_engine->displayText("c04r", 38, 0, 150, 10, 0);
	_engine->playAnimation("reptalk", 0, 6, 26, 51, 1, 150);
	_engine->waitSeconds(2);
	_engine->_isTextVisible = false;
	_engine->refreshActors();
	_engine->playSound("ss12.snd", 0);
	_engine->playAnimation("scepter", 1, 4, 26, 42, 0, 150);
	_engine->playAnimation("repxit", 0, 11, 0, 33, 0, 100);
	_engine->waitSeconds(2);
	// Must precede the background load at the end, whose refresh draws the lizard's absence from
	// this bit.
	_r28_flags |= kLizardHasLeft;
	_engine->moveObjectToNowhere(kLizard);
	_engine->displayText("c04", 27, 0, -1, -1, 0);
	_engine->toggleActor();
	_engine->waitSeconds(2);
	_engine->_isTextVisible = false;
	_engine->refreshActors();
	_engine->displayText("c04", 28, 0, -1, -1, 0);
	// The second toggle undoes the first, so each actor gets one remark and the player's choice of
	// actor is kept.
	_engine->toggleActor();
	_engine->waitSeconds(1);
	_engine->_isTextVisible = false;
	_engine->loadRoomBackground();
}

} // End of namespace Frellington
