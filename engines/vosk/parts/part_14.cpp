// Game part 14: the room behind the church nave, with the way up to the church bell, the
// candles that reveal a hidden brother once they are lit, and a stone mosaic on the wall: eight
// stones that, pushed in the right order, open an entrance into the maze.

#include "vosk/parts/room_data.h"

#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const int32 PART_14_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 32, 43, 47, 237, 3183, 131, 207, 82, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The candle scene's frame table, and the opening entrance's.
const int kCandleTable = 37900, kCandleBase = 10921;
// Frame 1 has its entry at 52452 + 2 = 52454, just where part14LoadAnimation() puts the third
// group. Ten entries reach up to 52474, the start of the fourth stone's picture.
const int kEntranceTable = 52452, kEntranceBase = 38021;
// Where and in which colour the brother speaks.
const int kBrotherX = 221, kBrotherY = 85, kBrotherR = 12, kBrotherG = 33, kBrotherB = 63;
// The hand-stepped walks at the door to the nave and at the maze's entrance.
const VoskEngine::StepScale kDoorSteps = { 1, 30, 23, 1, 0, 1, 3, 50 };

// The stones of the mosaic: the top left corner on the screen, the size and the pushed-in
// picture in the animation buffer (rows of the width).
struct MosaicStone {
	int x, y, w, h, picture;
};
// Indexed by the mask number under the mouse minus 1. Most pictures follow one another: the first
// takes 28 * 35 = 980 bytes, so the second starts at 980.
const MosaicStone kStones[8] = {
	{ 79, 104, 28, 35, 0 },    { 80, 71, 27, 35, 980 },   { 82, 33, 39, 46, 1925 },  { 104, 11, 56, 40, 52474 },
	{ 159, 11, 54, 39, 3719 }, { 197, 34, 35, 36, 7567 }, { 208, 64, 28, 37, 8827 }, { 209, 99, 27, 39, 9863 },
};
// The order that solves it.
const int kSolution[5] = { 2, 5, 1, 8, 3 };
// The sentence colours of the puzzle outside the floppy edition.
const uint8 kSentenceColorIndex[3] = { 253, 251, 241 };

} // End of anonymous namespace

// Kept apart from part14() because the mosaic replaces the palette, picture and mask, and the room
// has to be loaded again afterwards.
void VoskEngine::part14LoadRoom() {
	loadRoomData(202, 201, 204, 203, 200);
}

// The three target offsets belong to the table and picture constants above; moving a group means
// changing those as well.
void VoskEngine::part14LoadAnimation() {
	static const int kAnims1[] = { 186, 187, 188, 190, 0 }, kAnims2[] = { 191, 192, 193, 194, 195, 196, 197, 0 },
	                 kAnims3[] = { 198, 189, 199, 0 };
	loadAnimData(kAnims1, 0);
	loadAnimData(kAnims2, 7567);
	loadAnimData(kAnims3, 52454);
}

void VoskEngine::part14() {
	if (isCDVersion())
		playMusic(3, false);
	_gameState.enableLight = 1;
	part14LoadRoom();
	part14LoadAnimation();
	loadActionData(182);
	memcpy(_roomDataOffsets, PART_14_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 256, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part14ExecuteAction);
	// Runs before the copy to the screen below, as an open entrance is drawn into the room
	// picture.
	part14ApplyObjectState(255);

	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		if (_currentPart == 140)
			part14EnterFromChurch();
		else if (_currentPart == 141)
			part14EnterFromChurchBell();
		else if (_currentPart == 142)
			part14EnterFromMaze();
		enterPartLoop();
	}
	runPartLoopWhile(140, 142);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part14ExecuteAction(int action) {
	switch (action) {
	case 101:
		part14GoToChurchBell();
		break;
	case 102:
		voskSay(201, 1, 860);
		break;
	case 103:
		part14LookAtPuzzle();
		break;
	case 104:
		voskSay(202, 1, 861);
		break;
	case 105:
		part14GoBackToChurch();
		break;
	case 106:
		part14EnterMaze();
		break;
	case 107:
		voskSay(203, 1, 862);
		break;
	case 108:
		part14UseMatchesOnCandles();
		break;
	default:
		partUnhandledAction("part14ExecuteAction", action, false);
		break;
	}
}

// State 50 decides what the wall is: once open, all four areas carry object 5; before that, areas
// 4 and 8 carry object 2 and the other two none.
void VoskEngine::part14ApplyObjectState(int object) {
	if (object != 1 && object != 255)
		return;
	// The wall: the open entrance leads into the maze.
	if (_objectsState[50] == 1) {
		part14DrawEntrance();
		for (int a : { 3, 4, 7, 8 })
			roomArea(a).object = 5;
	} else {
		roomArea(3).object = 0;
		roomArea(7).object = 0;
		roomArea(4).object = 2;
		roomArea(8).object = 2;
	}
}

void VoskEngine::part14DrawEntrance() {
	// This picture follows the fourth stone's: 52474 + 56 * 40 = 54714.
	copyAnimToRoom(57 * kScreenWidth + 142, 54714, 44, 66);
}

// Works on the colours 192 to 207, 48 components. Darkening takes 5 off the current value, so a
// second call darkens further: 20 becomes 15, then 10. Components below 6 in the room palette go
// to 0. Restoring copies the room palette and undoes any number of calls.
void VoskEngine::part14DarkenHeroColors(bool darken) {
	uint8 *pal = _currentPalette + 192 * 3;
	const uint8 *room = _paletteBuffer + 192 * 3;
	for (int i = 0; i < 48; i++) {
		if (!darken)
			pal[i] = room[i];
		else
			pal[i] = room[i] < 6 ? 0 : (uint8)MAX(0, pal[i] - 5);
	}
	setPaletteRange(192, 207);
}

// The stairs are opened for the path finder, and the walk is split in two so that the hero turns
// dark at the turn, (55, 87).
void VoskEngine::part14GoToChurchBell() {
	walkAreaUnder(76, 69) = 1;
	walkAreaUnder(55, 87) = 1;
	walkVoskPath(50, 103, 55, 87, true, false);
	part14DarkenHeroColors(true);
	walkVoskPath(55, 87, 76, 69, true, false);
	_currentPart = 220;
}

void VoskEngine::part14GoBackToChurch() {
	_walkDataCurrentIndex = 0;
	StepScale steps = kDoorSteps;
	steps.scaledHeight = 50;
	// Ten steps of -3 take the height from 50 to 23, which is where part14EnterFromChurch() starts
	// when it grows him back.
	stepVoskInPlace(182, 143, 3, steps, -3, 10, true, 15);
	_currentPart = 131;
}

void VoskEngine::part14EnterMaze() {
	walkAreaUnder(164, 111) = 2;
	walkVoskPath(164, 126, 164, 111, true, false);
	part14DarkenHeroColors(true);
	_walkDataCurrentIndex = 0;
	StepScale steps = kDoorSteps;
	steps.scaledHeight = 50;
	stepVoskInPlace(164, 111, 1, steps, -3, 10, true, 15);
	_objectsState[71] = 0;
	_currentPart = 670;
}

void VoskEngine::part14EnterFromChurch() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	stepVoskInPlace(182, 143, 1, kDoorSteps, 3, 10, false, 15);
	// In version 3 the hero stays at the door, and the indices are set as after a finished walk;
	// otherwise he walks on into the room.
	if (_gameVersion == 3) {
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
	} else {
		_walkDataLastIndex = 0;
		walkVoskPath(182, 143, 162, 138, false, true);
	}
}

// The way up in reverse: dark on the stairs, normal colours from the turn on. The two stair areas
// are closed again at the end, so the player cannot walk there by himself.
void VoskEngine::part14EnterFromChurchBell() {
	part14DarkenHeroColors(true);
	static const StepScale kOnStairs = { 1, 24, 40, 1, 0, 1, 0, 40 };
	_walkData[0].setPos(76, 69, 4, 0);
	kOnStairs.applyTo(_walkData[0]);
	_walkDataLastIndex = 0;
	walkAreaUnder(76, 69) = 1;
	walkAreaUnder(55, 87) = 1;
	walkVoskPath(76, 69, 55, 87, false, false);
	part14DarkenHeroColors(false);
	walkVoskPath(55, 87, 50, 103, true, true);
	walkAreaUnder(76, 69) = 0;
	walkAreaUnder(55, 87) = 0;
}

void VoskEngine::part14EnterFromMaze() {
	if (!isCDVersion())
		playMusic(4, true);
	part14ApplyObjectState(255);
	part14DarkenHeroColors(true);
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	_walkToObjectFacing = 3;
	stepVoskInPlace(164, 111, 3, kDoorSteps, 3, 10, false, 15);
	part14DarkenHeroColors(false);
	_walkDataLastIndex = 0;
	uint8 &entrance = walkAreaUnder(164, 111);
	const uint8 before = entrance;
	entrance = 2;
	setUpVoskPath(164, 111, 164, 126, false, true);
	// The entrance is passable just while the path is built; the walk itself then runs from the
	// stored entries.
	entrance = before;
	waitForVoskMove(nullptr, false, false, -1);
}

// --- The candles and the brother ---

void VoskEngine::part14CandleFlicker(int state) {
	// Each state is a pair of bytes for two pixels, one above the other: state 0 at 10916 and
	// 10917, 1 at 10918, 2 at 10920. State 0 is drawn when the scene ends, 1 and 2 take turns
	// while the candles burn.
	_screenVGA[118 * kScreenWidth + 278] = _animData[10916 + 2 * state];
	_screenVGA[119 * kScreenWidth + 278] = _animData[10917 + 2 * state];
}

void VoskEngine::part14UpdateCandleFlicker() {
	if (compareGameTick(2, 16) && _gameState.roomFlag)
		part14CandleFlicker(1 + getRandomNumber(1));
}

// Plays the frames first to last, both included, one for each tick that passes; (60, 60) shows a
// single frame. The loop tests for equality, so first must not be greater than last.
void VoskEngine::part14BrotherReveal(int first, int last) {
	_gameState.partCounters[0] = (int16)(first - 1);
	do {
		if (compareGameTick(1, 16)) {
			_gameState.partCounters[0]++;
			decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kCandleTable, kCandleBase,
			                   _gameState.partCounters[0], true);
		}
		part14UpdateCandleFlicker();
		waitForTimer(-1, true);
	} while (_gameState.partCounters[0] != last);
}

void VoskEngine::part14UseMatchesOnCandles() {
	// Cleared before the callback is installed, so that nothing flickers until the first three
	// frames have lit the candles.
	_gameState.roomFlag = false;
	_updateRoomBackground = &VoskEngine::part14UpdateCandleFlicker;
	voskSayAndWait(226, 1, 880);
	removeObjectFromInventory(43);
	for (int n = 1; n <= 3; n++) {
		decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kCandleTable, kCandleBase, n, true);
		waitForTimer(60);
	}
	_gameState.roomFlag = true;
	playSound(33, 1);
	part14BrotherReveal(4, 24);
	stopSound();
	cutsceneSay(kBrotherX, kBrotherY, kBrotherR, kBrotherG, kBrotherB, 205, 1, 864);
	part14BrotherReveal(25, 26);
	part14BrotherReveal(60, 60);
	// The hero's lines are placed where he stands.
	const int standing = _walkDataLastIndex - 1;
	// The last index is one past the hero's entry; at 0 there is no such entry, and the write is
	// skipped.
	if (standing >= 0 && standing < kWalkDataCount) {
		_walkData[standing].x = 250;
		_walkData[standing].y = 138;
		_walkData[standing].facing = 4;
	}
	const DialogueText hero1[] = { DialogueText(206, 1, 865), DialogueText(207, 1, 866) };
	voskSayAndWait(Common::Array<DialogueText>(hero1, 2));
	cutsceneSay(kBrotherX, kBrotherY, kBrotherR, kBrotherG, kBrotherB, 208, 2, 867);
	voskSayAndWait(210, 1, 868);
	const DialogueText brother1[] = { DialogueText(211, 2, 869), DialogueText(213, 3, 870), DialogueText(216, 1, 871) };
	cutsceneSay(kBrotherX, kBrotherY, kBrotherR, kBrotherG, kBrotherB, Common::Array<DialogueText>(brother1, 3));
	for (int n = 33; n <= 35; n++) {
		decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kCandleTable, kCandleBase, n, true);
		waitForTimer(60);
	}
	addObjectToInventory(28, 63);
	const DialogueText hero2[] = { DialogueText(217, 1, 872), DialogueText(218, 1, 873), DialogueText(219, 1, 874) };
	voskSayAndWait(Common::Array<DialogueText>(hero2, 3));
	cutsceneSay(kBrotherX, kBrotherY, kBrotherR, kBrotherG, kBrotherB, 220, 2, 875);
	part14CandleFlicker(0);
	// Cleared right after the dark state is drawn and before any wait, or the callback would light
	// the candles again.
	_gameState.roomFlag = false;
	_screenVGA[102 * kScreenWidth + 225] = _roomImage[102 * kScreenWidth + 225];
	playSound(33, 1);
	part14BrotherReveal(36, 60);
	stopSound();
	const DialogueText hero3[] = { DialogueText(222, 1, 876), DialogueText(223, 1, 877), DialogueText(224, 1, 878),
		                           DialogueText(225, 1, 879) };
	voskSayAndWait(Common::Array<DialogueText>(hero3, 4));
	part14ApplyObjectState(255);
	_updateRoomBackground = nullptr;
}

// --- The mosaic ---

uint8 VoskEngine::mosaicSentenceColor(int index) const {
	return _gameVersion == 3 ? _floppySentenceColors[index] : kSentenceColorIndex[index];
}

// Kind 2 is a stone and 3 is mask number 9; with any other kind the empty sentence clears the
// line.
void VoskEngine::part14DrawMosaicSentence(int kind, int colorIndex) {
	const char *text = kind == 2 ? getString(409) : kind == 3 ? getString(410) : "";
	drawActionSentence(text ? text : "", mosaicSentenceColor(colorIndex));
}

void VoskEngine::part14LoadChurchMosaicData() {
	loadData(184, _paletteBuffer, sizeof(_paletteBuffer));
	loadData(183, _roomImage, kRoomSize);
	const Common::Array<uint8> mask = loadResource(185);
	decodeRoomMask(mask.data(), mask.size());
}

// Swaps the pushed-in picture onto the screen, waits, and puts the old pixels back. They are kept
// in rows of 100 bytes, hence the limits on width and height. lastRow is the height minus 1.
void VoskEngine::part14PushStone(int screenOffset, int width, int lastRow, int pictureOffset) {
	if (width > 100 || lastRow >= 100 || pictureOffset + width * (lastRow + 1) > kAnimDataSize)
		error("part14PushStone() stone %dx%d from %d does not fit its buffers", width, lastRow + 1, pictureOffset);
	for (int row = 0; row <= lastRow; row++) {
		uint8 *line = _screenVGA + screenOffset + row * kScreenWidth;
		memcpy(_workBuffer100 + row * 100, line, width);
		memcpy(line, _animData + pictureOffset + row * width, width);
	}
	waitForTimer(127);
	for (int row = 0; row <= lastRow; row++)
		memcpy(_screenVGA + screenOffset + row * kScreenWidth, _workBuffer100 + row * 100, width);
}

// Runs the mosaic in a loop of its own. _currentPart serves as its result: 145 while no mistake
// has been made and when it is solved, 146 when the player leaves, 0 after a wrong stone.
// _dialogueEnded marks that the loop may end, which also needs 145 or 146.
void VoskEngine::part14ShowPuzzle() {
	part14LoadChurchMosaicData();
	// The room as it was on the screen goes into the room layer; the mosaic onto the screen.
	memcpy(_screenTextLayer, _screenVGA, kRoomSize);
	copyLayerToScreen(_roomImageSurface);
	memcpy(_roomImage, _screenTextLayer, kRoomSize);
	fillScreenRows(144, 56, 0);
	fadeIn(768);

	_input.mouseX = 160;
	_input.mouseY = 72;
	showCursor();
	_gameState.partCounters[4] = 0;
	_currentPart = 145;
	_dialogueEnded = false;
	// No kind has the value 255, so the first pass draws the sentence.
	_mosaicHoverKindShown = 255;
	do {
		// Outside the picture the mask is not read and the mouse counts as being over nothing.
		const int a = _input.mouseY <= 143 && _input.mouseY >= 0 && _input.mouseX >= 0 && _input.mouseX < kScreenWidth
		                  ? _roomMask[_input.mouseY * kScreenWidth + _input.mouseX]
		                  : 0;
		if (a == 0)
			_mosaicHoverKind = 1;
		else if (a <= 8)
			_mosaicHoverKind = 2;
		else if (a == 9)
			_mosaicHoverKind = 3;
		if (_mosaicHoverKind != _mosaicHoverKindShown) {
			part14DrawMosaicSentence(_mosaicHoverKind, 0);
			_mosaicHoverKindShown = _mosaicHoverKind;
		}
		if (_input.leftClick) {
			_input.leftClick = 0;
			_dialogueEnded = a != 0;
			if (a == 9)
				_currentPart = 146;
			if (a >= 1 && a <= 8) {
				const MosaicStone &stone = kStones[a - 1];
				part14DrawMosaicSentence(2, 1);
				hideCursor();
				playRoomSound(34, 34);
				part14PushStone(stone.y * kScreenWidth + stone.x, stone.w, stone.h - 1, stone.picture);
				stopSound();
				part14DrawMosaicSentence(2, 0);
				showCursor();
				// The click had set this as if the loop were to end; after a stone it goes on,
				// unless the fifth one turns out to be right.
				_dialogueEnded = false;
				// The order is 2, 5, 1, 8, 3. Pushing 2, 5, 3 sets _currentPart to 0 at the third
				// stone, but two more are accepted before the failure shows. With _objectsState[2]
				// at 0 even the right order fails. The test count > 5 comes before the table is
				// read, which keeps the index inside it.
				const int count = ++_gameState.partCounters[4];
				// A wrong stone fails the attempt, which the player learns after the fifth.
				if (!_objectsState[2] || count > 5 || a != kSolution[count - 1])
					_currentPart = 0;
				if (count >= 5) {
					if (_currentPart == 145) {
						_dialogueEnded = true;
					} else if (!_quitRequested) {
						// A new attempt starts from the beginning: without 145 here the loop could
						// not recognise a later solution.
						_currentPart = 145;
						_gameState.partCounters[4] = 0;
						playRoomSound(35, 74);
						waitForTimer(255);
						stopSound();
						voskSay(204, 1, 863);
						waitForEndOfVoskDialogue(false, true);
					}
				}
			}
		}
		if (_input.escape) {
			_input.escape = 0;
			if (!_quitRequested) {
				_currentPart = 146;
				_dialogueEnded = true;
			}
		}
		waitForTimer(-1, true);
	} while (!_quitRequested && !((_currentPart == 145 || _currentPart == 146) && _dialogueEnded));

	part14DrawMosaicSentence(1, 0);
	hideCursor();
	// This sound goes on through the fade and the opening of the entrance; part14LookAtPuzzle()
	// stops it.
	if (_currentPart == 145)
		playRoomSound(35, 74);
	fadeOut(768);
	copyLayerToScreen(_roomImageSurface);
	setInventoryPanelColors();
}

// Fades to the mosaic and back. The room has to be reloaded before the fade-in, as palette and
// mask are still those of the mosaic, and the blanked panels are drawn anew.
void VoskEngine::part14LookAtPuzzle() {
	fadeOut(768);
	part14ShowPuzzle();
	part14LoadRoom();
	fillScreenRows(144, 56, 0);
	drawVerbsPanel();
	drawInventory(_inventoryInfo[72], 0);
	fadeIn(768);
	if (_currentPart == 145) {
		for (int n = 1; n <= 10; n++) {
			decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kEntranceTable, kEntranceBase, n, true);
			waitForTimer(60);
		}
		stopSound();
		if (!isFullFloppyVersion())
			voskSay(227, 1, 1292);
		// Set before part14ApplyObjectState(), which then draws the entrance into the reloaded
		// room picture and turns the wall's areas into the way to the maze.
		_objectsState[50] = 1;
	}
	part14ApplyObjectState(255);
	// 145 and 146 lie outside the range 140 to 142 that keeps the room loop running, so the number
	// has to be put back unless the game is quitting.
	if (!_quitRequested)
		_currentPart = 140;
}

} // End of namespace Vosk
