// Room 30, the television stage: the first visit sends the actors on stage into the quiz show;
// some while after the show a cut-scene with Harlan leads into a dialog with Osmer.

#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// _r30_flags
const byte kShowOver = 0x01;
// Room 31 sets the bits 0x01 and 0x04 of _r30_flags through constants of its own, so the values
// here and there have to stay equal.
const byte kShowBegun = 0x02;
const byte kHostLeft = 0x04;
const byte kHarlanSceneDone = 0x08;
const byte kOsmerView = 0x10;

// Room changes after the show before the Harlan cut-scene.
const int kRoomChangesBeforeHarlan = 20;

// One stretch of the Harlan cut-scene: lines lines of "zwt" from text (none when lines is 0),
// then the pictures "harlan" first to last at (x, y), 150 ms apart.
struct HarlanStep {
	int text, lines;
	int first, last;
	int x, y;
};

const HarlanStep kHarlanOpening[] = {
	{ 0, 1, 1, 2, 185, 34 },   { 1, 1, 3, 5, 185, 34 },    { 2, 1, 6, 8, 185, 34 }, { 3, 1, 9, 11, 185, 34 },
	{ 4, 3, 12, 12, 185, 34 }, { 7, 6, 13, 13, 185, 34 }, { 13, 4, 0, -1, 185, 34 },
};
const HarlanStep kHarlanMiddle[] = {
	{ 26, 1, 42, 61, 185, 34 }, { 27, 1, 62, 65, 185, 34 },
};
const HarlanStep kHarlanClosing[] = {
	{ 0, 0, 66, 69, 186, 22 },  { 0, 0, 70, 72, 185, 34 },  { 28, 5, 73, 78, 185, 34 },
	{ 33, 4, 79, 80, 185, 34 }, { 37, 1, 81, 86, 185, 34 }, { 0, 0, 87, 91, 174, 35 },
};

} // End of anonymous namespace

// The order of the tests matters. The Osmer view wins over everything, then come the stages of the
// show from first to last, and the cut-scene is considered only when the show is over. The count
// restarts at 0 when the show ends, so the cut-scene needs a count of at least 21.
void GameLogic::r30_refreshRoomBackground() {
	if (_r30_flags & kOsmerView) {
		_engine->drawRoomImageToBackground("cbackg.pcx", 0, 0);
		_engine->drawRoomImageToBackgroundTransparent("osmer.pcx", 177, 102);
	} else if (!(_r30_flags & kShowBegun)) {
		_engine->drawRoomImageToBackground("glamshow.pcx", 105, 12);
		_engine->_roomEventNum = 1;
	} else if (!(_r30_flags & kShowOver)) {
		_engine->drawRoomImageToBackground("glamshow.pcx", 105, 12);
		if (_r30_flags & kHostLeft)
			_engine->drawRoomImageToBackground("notosk.pcx", 160, 33);
		else
			_engine->drawRoomImageToBackground("bexelcon.pcx", 224, 30);
	} else if (!(_r30_flags & kHarlanSceneDone) && _engine->_roomChangeCount > kRoomChangesBeforeHarlan) {
		r30_runHarlanCutscene();
	}
}

int GameLogic::r30_handleVerbPickUp() {
	switch (_engine->_objectNumber) {
	case 382:
	case 385:
		return 14;
	case 383:
	case 384:
		return 48;
	default:
		return 0;
	}
}

// Returns -1 once the room change is done and 0 for objects without a case here.
int GameLogic::r30_handleVerbUse() {
	switch (_engine->_objectNumber) {
	case 382:
		// Positions are set before the change because they are meant for room 15. Event 2 and the
		// end of the quiz show use the same pair when they go there.
		_engine->setBexelPosition(208, 75);
		_engine->setFennickPosition(203, 72);
		_engine->changeRoom(15);
		return -1;
	case 383:
	case 384:
		return 50;
	case 385:
		return 51;
	default:
		return 0;
	}
}

void GameLogic::r30_handleRoomEvent1() {
	// Marks the show as begun before the long talk, so that a refresh from here on draws the
	// running show and does not schedule this event again.
	_r30_flags |= kShowBegun;
	// Shows 23 lines, 51 to 73; the host in room 31 carries on with 74.
	_engine->displayTextLines("c04r", 51, 150, 10, 23);
	// It is Bexel who walks up to the stage, so he has to be the active actor. Fennick is given
	// his own position as target and stays put.
	if (_engine->isActorFennick()) {
		_engine->selectActorBexel();
		_engine->drawInterface(_engine->_verbNumber);
	}
	_engine->walkTo(237, 51, 6, _engine->_fennickX, _engine->_fennickY);
	_engine->waitSeconds(1);
	_engine->_fennickY = _engine->_fennickX = _engine->_bexelY = _engine->_bexelX = -1;
	_engine->changeRoom(31);
}

void GameLogic::r30_handleRoomEvent2() {
	_r30_flags |= kHarlanSceneDone;
	_engine->setBexelPosition(208, 75);
	_engine->setFennickPosition(203, 72);
	_engine->drawInterface(_engine->_verbNumber);
	_engine->changeRoom(15);
}

// Runs from within the background refresh and ends by starting Osmer's dialog. The texts of "zwt"
// are used without gaps: 0 to 16 in the opening, 17 to 25 in the speech, 26 and 27 in the middle,
// 28 to 37 in the closing. Adding a line shifts all that follow.
void GameLogic::r30_runHarlanCutscene() {
	_engine->_fennickY = _engine->_fennickX = _engine->_bexelY = _engine->_bexelX = -1;
	_engine->openAlternateRoomLibrary("m06");

	_engine->paletteFadeOut(0, 256, 64);
	_engine->_screen->clear(0);
	_engine->loadPalette(_engine->_roomGxl.get(), "backg.pcx");
	// The background is put on screen while the palette is dark, so that it appears only through
	// the fade-in below.
	_engine->paletteFadeOut(0, 256, 64);
	_engine->_screen->clear(0);
	_engine->drawRoomImageToBackground("backg.pcx", 0, 0);
	_engine->_screen->drawSurface(_engine->_backgroundSurface.get(), 0, 0);
	_engine->_musicIndex = 1;
	_engine->changeMusic();
	_engine->paletteFadeIn(0, 256, 3);

	for (const HarlanStep &step : kHarlanOpening)
		r30_playHarlanStep(step.text, step.lines, step.first, step.last, step.x, step.y);
	// Harlan's long speech: a line after every third picture.
	int line = 17;
	// Pictures 15, 18 and so on up to 39 are the multiples of 3 in this range, which makes nine
	// lines and leaves line at 26, the first text of kHarlanMiddle.
	for (int picture = 14; picture <= 41; picture++) {
		_engine->playAnimation("harlan", picture, 1, 185, 34, 0, 150);
		if (picture % 3 == 0)
			_engine->displayTextLines("zwt", line++, 50, 10, 1);
	}
	for (const HarlanStep &step : kHarlanMiddle)
		r30_playHarlanStep(step.text, step.lines, step.first, step.last, step.x, step.y);
	_engine->playSound("ss17.snd", 0);
	for (const HarlanStep &step : kHarlanClosing)
		r30_playHarlanStep(step.text, step.lines, step.first, step.last, step.x, step.y);

	_engine->waitSeconds(2);
	_engine->_screen->clear(0);
	// Set before the room is entered again, or a later refresh would start the whole cut-scene
	// anew.
	_r30_flags |= kHarlanSceneDone;
	r30_talkToOsmer();
}

void GameLogic::r30_playHarlanStep(int text, int lines, int first, int last, int x, int y) {
	if (lines > 0)
		_engine->displayTextLines("zwt", text, 50, 10, lines);
	if (last >= first)
		_engine->playAnimation("harlan", first, last - first + 1, x, y, 0, 150);
}

void GameLogic::r30_talkToOsmer() {
	// This bit is held only across the room change, whose refresh then draws Osmer in place of the
	// usual room; it is cleared before the dialog starts.
	_r30_flags |= kOsmerView;
	_engine->setBexelPosition(210, 146);
	_engine->setFennickPosition(238, 142);
	_engine->_actorDirection = 6;
	_engine->changeRoom(30);
	_r30_flags &= ~kOsmerView;
	_engine->displayTextLines("c04r", 366, 160, 40, 1);
	_engine->setDialogChoices(343, 344, 345, 346, -1);
	_engine->startDialog();
}

bool GameLogic::r30_handleDialogSelect(int &textX, int &textY, int &reply1, int &reply2, int &reply3) {
	textX = textY = reply1 = reply2 = reply3 = -1;
	const int line = _engine->_selectedDialogChoice;
	switch (line) {
	case 343:
		reply1 = 367;
		_engine->setDialogChoices(347, 348, 349, -1, -1);
		break;
	case 344:
		reply1 = 368;
		_engine->setDialogChoices(350, 351, 352, 353, -1);
		break;
	case 345:
		reply1 = 369;
		reply2 = 370;
		_engine->setDialogChoices(354, 355, 356, 357, -1);
		break;
	case 346:
		reply1 = 371;
		break;
	case 347:
	case 348:
	case 349:
		reply1 = line + 25;
		_engine->setDialogChoices(343, 344, 345, 346, -1);
		break;
	case 350:
	case 351:
	case 352:
	case 353:
		reply1 = 375;
		_engine->setDialogChoices(343, 344, 345, 346, -1);
		break;
	case 354:
		reply1 = 376;
		reply2 = 377;
		break;
	case 355:
		reply1 = 378;
		_engine->setDialogChoices(358, 359, 360, -1, -1);
		break;
	case 356:
	case 357:
		reply1 = line + 23;
		break;
	case 358:
		reply1 = 381;
		_engine->setDialogChoices(361, 362, 363, 52, -1);
		break;
	case 359:
		reply1 = 382;
		break;
	case 360:
		reply1 = 383;
		reply2 = 384;
		break;
	case 52:
	case 361:
	case 362:
	case 363:
		// Osmer's last word and the actor's answer, shown here; then on to room 15.
		_engine->displayTextLines("c04r", 385, 160, 40, 6);
		_engine->displayTextLines("c04", 364, -1, -1, 1);
		_engine->_roomEventNum = 2;
		_engine->_gameState = kStateRoom;
		return false;
	default:
		return false;
	}
	textX = 150;
	textY = 40;
	return true;
}

} // End of namespace Frellington
