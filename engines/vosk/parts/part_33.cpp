// Game part 33: the library, up the stairs from the corridor of part 24. Pembrook sits at his
// desk: he talks, takes the photo for the project and the note, and code 331 is the scene in
// which he leaves the library (part 16 plays it during its photo scene).

#include "vosk/parts/room_data.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

// Runs the library room, or in code 331 just the scene of Pembrook walking out, after which part33
// returns without a room loop. His presence hangs on _objectsState[75]: 0 before the photo, 1 once
// he has been shown it, 2 when he is gone. An idle callback keeps redrawing his head, and the
// talking routines take it out while they draw their own head pictures in the same place. Methods
// that reload the room or change objects call part33ApplyObjectState afterwards, which puts his
// head back into the room picture.
const int32 PART_33_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	180, 6, 30, 5, 405, 426, 435, 715, 4011, 619, 695, 92, -46, 9, 1533, 19, 60, 120, 3571, 3589, 19
};

namespace {

// Where and in which colour Pembrook speaks.
const int kPembrookX = 47, kPembrookY = 82, kPembrookR = 0, kPembrookG = 58, kPembrookB = 40;
// His head (16 x 15) and his desk pictures (62 x 29 of rows of 63).
const int kHeadOffset = 92 * kScreenWidth + 39, kHeadBase = 20887, kHeadWidth = 16, kHeadHeight = 15;
// A desk picture takes 63 x 29 = 1827 bytes, of which 62 columns are shown. Numbers start at 1:
// the place of picture 0 is shared with the head pictures, and head 6 ends at 22567, just where
// desk picture 1 begins.
const int kDeskOffset = 82 * kScreenWidth + 39, kDeskBase = 20740, kDeskPitch = 63;
// His standing and walking frames.
const int kBodyTable = 21075, kBodyBase = 2253;

} // End of anonymous namespace

void VoskEngine::part33() {
	if (isCDVersion() && _currentPart != 331)
		playMusic(2, false);
	_gameState.enableLight = 1;
	_gameState.roomState = 1;
	part33LoadRoom();
	part33LoadAnimation();
	loadActionData(250);
	memcpy(_roomDataOffsets, PART_33_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 276, 143, -1, -1);
	if (_currentPart == 331) {
		part33PembrookWalksOut();
		return;
	}
	partMainSetExecuteAction(1, &VoskEngine::part33ExecuteAction);
	_updateRoomBackground = &VoskEngine::part33UpdateBackground;
	// 255 stands for all objects of the room.
	part33ApplyObjectState(255);
	setVerbPanelColors();
	setInventoryPanelColors();
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		part33WalkIn();
		enterPartLoop();
	}
	if (takeResumeDialogue(1)) {
		part33HandlePembrookDialogue();
		part33ApplyObjectState(255);
		finishResumedDialogue();
	}
	runPartLoopWhile(330, 330);
	leavePartLoop();
	// After a load the object states belong to the loaded game, so neither the change of
	// Pembrook's state nor the fade may run.
	if (!_gameLoaded) {
		// Shown the photo, Pembrook is gone once the hero has left.
		if (_objectsState[75] == 1)
			_objectsState[75] = 2;
		fadeOutLeavingPart();
	}
	// Taken out so that the head isn't drawn any more once the part has ended.
	_updateRoomBackground = nullptr;
}

void VoskEngine::part33ExecuteAction(int action) {
	// Eight plain remarks share one formula: action 101 gives row 201 with speech 396, action 108
	// gives row 208 with speech 403.
	if (action >= 101 && action <= 108) {
		voskSay(action + 100, 1, action + 295);
		return;
	}
	switch (action) {
	case 109:
		part33TakeAstronomyBooks();
		break;
	case 110:
		voskSay(209, 1, 404);
		break;
	case 111:
		part33TalkToPembrook();
		break;
	case 112:
		voskSay(213, 2, 407);
		break;
	case 113:
		part33WalkOut();
		break;
	case 114:
		part33ShowPhotoToPembrook();
		break;
	case 115:
		part33GiveNoteToPembrook();
		break;
	default:
		partUnhandledAction("part33ExecuteAction", action, false);
		break;
	}
}

// Draws Pembrook's head into the room picture while he is there; in state 2 his room area loses
// its object instead. Objects other than 2 and 255 need nothing here.
void VoskEngine::part33ApplyObjectState(int object) {
	if (object != 2 && object != 255)
		return;
	if (_objectsState[75] <= 1)
		part33DrawPembrookFrame();
	else
		roomArea(27).object = 0;
}

void VoskEngine::part33DrawPembrookFrame() {
	copyAnimToRoom(kHeadOffset, kHeadBase + 240, kHeadWidth, kHeadHeight);
}

// Draws the picture chosen the last time and then chooses the next one: of the numbers 1 to 4 the
// first two give head 1 and the others head 2.
void VoskEngine::part33UpdateBackground() {
	if (!compareGameTick(61) || _objectsState[75] == 2)
		return;
	part33DrawPembrookHeadFrame(_gameState.roomState);
	const int r = getRandomNumber(3) + 1;
	_gameState.roomState = r <= 2 ? 1 : 2;
}

// Puts a head picture on the screen behind the hero and the text, and into the room picture as
// well. The check stops the game before it would read past the animation buffer.
void VoskEngine::part33DrawPembrookHeadFrame(int head) {
	const int picture = kHeadBase + 240 * head;
	if (picture < 0 || picture + kHeadWidth * kHeadHeight > kAnimDataSize)
		error("part33DrawPembrookHeadFrame() head %d lies outside the animation buffer", head);
	_cursorVisible = false;
	// The hero and the dialogue text stay in front of the head.
	for (int y = 0; y < kHeadHeight; y++) {
		for (int x = 0; x < kHeadWidth; x++) {
			const uint8 s = _screenVGA[kHeadOffset + y * kScreenWidth + x];
			// These colour numbers mark the pixels of the hero and of the dialogue text; they are
			// kept from the screen.
			const bool front = (s >= 192 && s <= 207) || s == 240 || s == 241;
			_workBuffer100[y * 100 + x] = front ? s : _animData[picture + y * kHeadWidth + x];
		}
	}
	copyArea(_screenVGA, kHeadOffset, kScreenWidth, _workBuffer100, 100, kHeadWidth, kHeadHeight, false);
	// The room picture gets the plain head, not the mixed one, or pieces of the hero would stay
	// behind in the background.
	copyAnimToRoom(kHeadOffset, picture, kHeadWidth, kHeadHeight);
	if (_cursorWanted)
		_cursorVisible = true;
}

void VoskEngine::part33DrawPembrookBodyFrame(int frame) {
	decodeAnimTableFrame(kBodyTable, kBodyBase, frame, true);
}

void VoskEngine::part33DrawPembrookDesk(int picture) {
	const int at = kDeskBase + 1827 * picture;
	if (at + kDeskPitch * 29 > kAnimDataSize)
		error("part33DrawPembrookDesk() picture %d lies outside the animation buffer", picture);
	copyArea(_screenVGA, kDeskOffset, kScreenWidth, _animData + at, kDeskPitch, 62, 29, false);
}

void VoskEngine::part33DrawBooks(int picture) {
	// A picture is 23 x 49 = 1127 bytes and the numbers start at 1, so pictures 1 and 2 lie at 0
	// and 1127.
	drawAnimRect(73 * kScreenWidth + 88, 1127 * (picture - 1), 23, 49, false, kAnimBlendCopy);
}

void VoskEngine::part33UpdatePembrookBodyDialogue(int phase) {
	if (phase == 1)
		part33DrawPembrookBodyFrame(1);
	else if (phase == 2)
		part33DrawPembrookBodyFrame(2 + getRandomNumber(3));
}

void VoskEngine::part33UpdatePembrookHeadDialogue(int phase) {
	if (phase == 1)
		part33DrawPembrookHeadFrame(4);
	else if (phase == 2)
		part33DrawPembrookHeadFrame(4 + getRandomNumber(2));
}

// Unlike part33UpdatePembrookHeadDialogue, this draws the resting head 4 in any phase other than
// 2, not in phase 1 alone.
void VoskEngine::part33UpdatePembrookHeadDialogueWithStanding(int phase) {
	if (phase == 2)
		part33DrawPembrookHeadFrame(4 + getRandomNumber(2));
	else
		part33DrawPembrookHeadFrame(4);
}

void VoskEngine::part33SayPembrook(const Common::Array<DialogueText> &lines) {
	// The idle callback is put aside, since its heads 1 and 2 would otherwise be drawn over the
	// talking heads 4 to 6.
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = nullptr;
	cutsceneSayWithCallback(kPembrookX, kPembrookY, kPembrookR, kPembrookG, kPembrookB, lines,
	                        &VoskEngine::part33UpdatePembrookHeadDialogue);
	_updateRoomBackground = background;
}

void VoskEngine::part33HandlePembrookDialogue() {
	const BackgroundCallback background = _updateRoomBackground;
	_updateRoomBackground = nullptr;
	loadDialogueData(251);
	_updateDialogue = &VoskEngine::part33UpdatePembrookHeadDialogueWithStanding;
	// The last argument, 1, is the number that part33 asks takeResumeDialogue for when a saved
	// conversation goes on.
	handleDialogue(kPembrookX, kPembrookY, kPembrookR, kPembrookG, kPembrookB, true, 1);
	_updateDialogue = nullptr;
	_updateRoomBackground = background;
}

// The books can be taken once, and not while object 4 is in state 0; in both refused cases the
// hero just makes a remark.
void VoskEngine::part33TakeAstronomyBooks() {
	if (_objectsState[4] == 0) {
		voskSay(201, 1, 396);
		return;
	}
	if (_objectsState[74] == 1) {
		voskSay(222, 1, 413);
		return;
	}
	static const int kPictures[] = { 1, 2, 1 };
	for (int p : kPictures) {
		part33DrawBooks(p);
		waitForTimer(120);
	}
	addObjectToInventory(31, 66);
	_objectsState[74] = 1;
	part33ApplyObjectState(255);
	voskSayAndWait({ DialogueText(210, 1, 405), DialogueText(211, 2, 406) });
}

// After the photo he has a short fixed exchange, before it the full conversation.
void VoskEngine::part33TalkToPembrook() {
	if (_objectsState[75] == 1) {
		part33LoadExtraTexts();
		part33ApplyObjectState(255);
		voskSayAndWait(201, 1, 447);
		part33SayPembrook({ DialogueText(202, 2, 448), DialogueText(204, 2, 449) });
		// The extra texts use the same row numbers as the room's own, so the room is loaded again
		// once the last line has been spoken. That also drops the drawn head, which the call below
		// restores.
		part33LoadRoom();
	} else {
		part33HandlePembrookDialogue();
	}
	part33ApplyObjectState(255);
}

// Plays the exchange of the photo, object 54, for object 35. The state changes at the very end;
// part33 turns it into 2 when the hero leaves.
void VoskEngine::part33ShowPhotoToPembrook() {
	part33DrawPembrookDesk(1);
	voskSayAndWait(223, 1, 414);
	part33SayPembrook({ DialogueText(224, 1, 415) });
	for (int p = 2; p <= 5; p++) {
		part33DrawPembrookDesk(p);
		waitForTimer(60);
	}
	removeObjectFromInventory(54);
	part33SayPembrook({ DialogueText(225, 1, 416) });
	part33DrawPembrookDesk(1);
	voskSayAndWait(226, 1, 417);
	part33SayPembrook({ DialogueText(227, 1, 418) });
	voskSayAndWait(228, 1, 419);
	part33SayPembrook({ DialogueText(229, 2, 420), DialogueText(231, 2, 421) });
	static const int kHandOver[] = { 6, 7, 8, 1 };
	for (int p : kHandOver) {
		part33DrawPembrookDesk(p);
		waitForTimer(60);
	}
	addObjectToInventory(35, 70);
	part33ApplyObjectState(255);
	part33SayPembrook({ DialogueText(233, 2, 422) });
	_objectsState[75] = 1;
}

void VoskEngine::part33GiveNoteToPembrook() {
	part33DrawPembrookDesk(1);
	waitForTimer(60);
	voskSayAndWait(215, 2, 408);
	for (int p = 2; p <= 5; p++) {
		part33DrawPembrookDesk(p);
		waitForTimer(60);
	}
	removeObjectFromInventory(67);
	part33ApplyObjectState(255);
	if (_gameVersion == 1)
		_progressCounter++;
	part33SayPembrook({ DialogueText(217, 2, 409) });
	part33DrawPembrookDesk(1);
	part33SayPembrook({ DialogueText(219, 1, 410) });
	part33DrawPembrookDesk(1);
	_objectsState[76] = 1;
}

void VoskEngine::part33WalkIn() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	_walkToObjectFacing = 1;
	// Up the stairs: he grows from 23 to 50 rows as he climbs.
	for (int i = 0; i < 10; i++) {
		if (_gameVersion == 3 && i == 9)
			_walkCurrentFrame = 0;
		// The heights run 23, 26 and so on to 50. In version 3 the last step uses the standing
		// frame, because there he stays at the top instead of walking on.
		part33StepOnStairs(1, 3 * i + 23);
	}
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
	if (_gameVersion == 3)
		return;
	_walkDataLastIndex--;
	walkVoskAlongPath(207, 143, 187, 138);
}

// Reuses walk entry 0 for each step. The entry takes the current frame before setNextFrame
// advances it, so the first step shows the frame the caller has set.
void VoskEngine::part33StepOnStairs(uint8 facing, int height) {
	WalkData &r = _walkData[0];
	r.setPos(207, 143, facing, _walkCurrentFrame);
	WalkData::setNextFrame(facing, _walkCurrentFrame);
	setWalkScaleFields(r, 1, 30, height, 1, 0, 1, 3, 50);
	moveVosk(r.facing, r.frame);
	waitForTimer(15);
}

void VoskEngine::part33WalkOut() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 0;
	// The entry in reverse: the height falls from 50 to 23 with facing 3, and then part 241 is
	// next.
	for (int n = 9; n >= 0; n--)
		part33StepOnStairs(3, 3 * n + 23);
	_currentPart = 241;
}

void VoskEngine::part33PembrookWalksOut() {
	if (!isCDVersion() && _gameVersion != 3)
		playMusic(11, true);
	copyLayerToScreen(_roomImageSurface);
	part33DrawPembrookBodyFrame(1);
	// The screen is copied back with him already standing in it, so the room picture behind the
	// scene includes him before the fade begins.
	memcpy(_roomImage, _screenVGA, kRoomSize);
	fadeIn(624);
	cutsceneSayWithCallback(92, 79, 0, 58, 40, { DialogueText(220, 1, 411), DialogueText(221, 1, 412) },
	                        &VoskEngine::part33UpdatePembrookBodyDialogue);
	for (int frame = 6; frame <= 25; frame++) {
		part33DrawPembrookBodyFrame(frame);
		waitForTimer(30);
	}
	fadeOut(624);
}

void VoskEngine::part33LoadRoom() {
	loadRoomData(260, 259, 262, 261, 258);
}

void VoskEngine::part33LoadAnimation() {
	static const int kAnims[] = { 252, 253, 254, 255, 256, 0 };
	loadAnimData(kAnims, 0);
}

void VoskEngine::part33LoadExtraTexts() {
	const Common::Array<uint8> texts = loadResource(257);
	decodeRoomStrings(257, texts.data(), (int)texts.size(), true);
}

} // End of namespace Vosk
