// Game part 12: the square in front of the church. A lizard sits there until the hero throws
// resin at it with the stone; a priest answers at the church door and talks with the hero; once
// the exorcism has taken place the door stands open and leads into the church (part 13). Also
// the decoding of a frame of a frame table that the room scripts of parts 12 to 16 share.

#include "vosk/parts/room_data.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const int32 PART_12_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	45, 3, 6, 2, 75, 84, 87, 259, 3135, 151, 227, 80, -85, 15, 2478, 25, 30, 60, 5230, 5260, 25
};

namespace {

// The frame tables: the door and the priest, and the lizard's two.
const int kDoorTable = 42046, kDoorBase = 14682;
const int kLizardTableA = 4359, kLizardBaseA = 1888;
// The base is added to an entry of the table, so with -1 an entry of 1 means byte 0 of the
// animation buffer, and an entry of 0 is rejected as lying before it.
const int kLizardTableB = 1867, kLizardBaseB = -1;
// Where and in which colour the priest speaks.
const int kPriestX = 95, kPriestY = 55, kPriestR = 51, kPriestG = 28, kPriestB = 63;
// The action data bytes of the door's seven verbs, and their codes once the door is open.
const int kDoorVerbBytes[7] = { 169, 175, 177, 179, 181, 185, 187 };
// Paired by index with kDoorVerbBytes: byte 169 gets 108, which walks into the church, while 175
// gets 106 and 181 gets 107, which just speak a line. The two arrays have to keep the same order.
const uint8 kOpenDoorCodes[7] = { 108, 106, 2, 11, 107, 35, 35 };

} // End of anonymous namespace

// A table is a row of 16-bit little-endian offsets. The entry of frame n is read, the base is
// added, and the frame found there is decoded into dst. Both the entry and the start of the frame
// are checked against the buffer, and a bad one stops the game with an error.
void VoskEngine::decodeTableFrameTo(uint8 *dst, int dstSize, int table, int base, int n, bool keepText,
                                    bool zeroTransparent) {
	// Entries take two bytes: frame 3 of the door's table is read at 42046 + 2 * 3 = 42052. The
	// callers count frames from 1.
	const int at = table + 2 * n;
	if (table < 0 || at + 2 > kAnimDataSize)
		error("%sdecodeTableFrameTo() frame %d of the table at %d lies outside the animation buffer", animDataPrefix().c_str(),
		      n, table);
	const int start = base + READ_LE_UINT16(_animData + at);
	if (start < 0 || start >= kAnimDataSize)
		error("%sdecodeTableFrameTo() frame %d of the table at %d points outside the animation buffer", animDataPrefix().c_str(),
		      n, table);
	// The decoder is given just the bytes left behind the start, not the size of the whole buffer.
	decodeAnimFrame(_animData + start, kAnimDataSize - start, dst, dstSize, keepText, zeroTransparent);
}

// _currentPart tells how the square is reached: 120 from the path, 121 out of the church, 122 for
// the cutscene. The script ends when it is set to a number outside this range, such as 40 or 130.
void VoskEngine::part12() {
	if (isCDVersion() && _currentPart != 122)
		playMusic(1, false);
	_gameState.enableLight = 1;
	loadRoomData(227, 226, 229, 228, 225);
	static const int kAnims[] = { 215, 216, 217, 218, 219, 220, 221, 213, 214, 222, 223, 224, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(211);
	memcpy(_roomDataOffsets, PART_12_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(89, 0, 275, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part12ExecuteAction);
	_updateRoomBackground = &VoskEngine::part12UpdateBackground;
	setVerbPanelColors();
	setInventoryPanelColors();
	// With the door open this draws the entrance into _roomImage, so it has to run before the copy
	// to the screen; the other way round the first view would show the door closed.
	part12ApplyObjectState(255);
	copyLayerToScreen(_roomImageSurface);
	// Drawn on the screen alone, hence after the copy, which would otherwise overwrite it.
	if (_objectsState[44] == 0)
		part12PaintOverLizard();

	if (_currentPart == 122 && !_gameLoaded) {
		// The cutscene fades out and leaves for the map itself.
		part12ExorcismCutscene();
		return;
	}
	// Set when the visit ends before it starts: the room loop is skipped, but leavePartLoop() and
	// the fade-out still run.
	bool leaving = false;
	if (!restoreRoomAfterLoad(true, true)) {
		_pendingAction.verb = 1;
		fadeIn(768);
		if (_currentPart == 120) {
			part12EnterFromPath();
		} else if (_currentPart == 121) {
			part12EnterFromChurch();
			if (_objectsState[106] == 1) {
				// Out of the church and straight back to the map.
				const DialogueText lines[] = { DialogueText(216, 2, 799), DialogueText(218, 1, 800) };
				voskSayAndWait(Common::Array<DialogueText>(lines, 2));
				walkVoskPath(126, 108, 196, 64, true, true);
				_currentPart = 40;
				leaving = true;
			}
		}
	}
	if (!leaving) {
		// The arrival from the path starts behind the church at (196, 64), so the areas there are
		// closed after that walk and before the player takes over.
		part12DisablePathBehindChurch();
		enterPartLoop();
		// A game resumed in the middle of the priest's talk goes through the door scene again,
		// this time without its pauses.
		if (takeResumeDialogue(1)) {
			part12TryEnterChurch();
			finishResumedDialogue();
		}
		runPartLoopWhile(120, 122);
	}
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part12ExecuteAction(int action) {
	switch (action) {
	case 101:
		part12GoToPath();
		break;
	case 102:
		voskSay(201, 1, 789);
		break;
	case 103:
		if (_objectsState[44])
			voskSay(205, 1, 791);
		else
			voskSay(203, 2, 790);
		break;
	case 104:
		part12TryEnterChurch();
		break;
	case 105:
		part12UseResinWithStone();
		break;
	case 106:
		voskSay(207, 2, 793);
		break;
	case 107:
		voskSay(206, 1, 792);
		break;
	case 108:
		part12EnterChurch();
		break;
	default:
		partUnhandledAction("part12ExecuteAction", action, false);
		break;
	}
}

// Only object 2, the door, or 255 for all objects has an effect.
void VoskEngine::part12ApplyObjectState(int object) {
	if (object != 2 && object != 255)
		return;
	// The church door: its verbs knock while it is closed and lead in once it stands open.
	const bool open = _objectsState[45] != 0;
	if (open)
		part12DrawEntrance();
	for (int i = 0; i < 7; i++) {
		// Two neighbouring bytes are written for each verb: the action code, then 1 for the open
		// door or 3 for the closed one. Code 104 is the knock in part12ExecuteAction().
		_roomActionsTable[kDoorVerbBytes[i]] = open ? kOpenDoorCodes[i] : 104;
		_roomActionsTable[kDoorVerbBytes[i] + 1] = open ? 1 : 3;
	}
}

void VoskEngine::part12UpdateBackground() {
	if (!compareGameTick(1))
		return;
	if (_gameVersion != 3) {
		// The bound of getRandomNumber() is included, so this is one chance in 15, and the pick
		// below reaches all three sounds.
		part5And6PlayStreetSound();
	} else if (getRandomNumber(14) == 0) {
		static const int kFloppySounds[] = { 21, 75, 23 };
		playSound(kFloppySounds[getRandomNumber(2)], 1);
	}
}

// With toRoom the frame also goes into _roomImage, so that whatever is redrawn from the room
// picture shows the door in the same position. Without it the frame lives on the screen alone and
// text there is kept.
void VoskEngine::part12DrawDoorFrame(int n, bool toRoom) {
	if (toRoom) {
		decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kDoorTable, kDoorBase, n, false);
		decodeTableFrameTo(_roomImage, kRoomSize, kDoorTable, kDoorBase, n, false);
	} else {
		decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kDoorTable, kDoorBase, n, true);
	}
}

void VoskEngine::part12DrawLizardFrame(bool tableA, int n) {
	decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, tableA ? kLizardTableA : kLizardTableB,
	                   tableA ? kLizardBaseA : kLizardBaseB, n, true);
}

void VoskEngine::part12DrawIdlePriest() {
	part12DrawDoorFrame(11, false);
}

void VoskEngine::part12DrawEntrance() {
	// Goes into the room picture only; the caller has to bring it to the screen.
	decodeTableFrameTo(_roomImage, kRoomSize, kDoorTable, kDoorBase, 2, true);
}

void VoskEngine::part12DrawPriestTalkingFrame(int frame) {
	part12DrawDoorFrame(frame, false);
}

void VoskEngine::part12PaintOverLizard() {
	decodeAnimFrame(_animData, kAnimDataSize, _screenVGA, kScreenWidth * kScreenHeight, true);
}

// An area value of 0 takes the ground out of the walkable area. The scripted walks that need this
// way set 3 again before they build their path.
void VoskEngine::part12DisablePathBehindChurch() {
	roomArea(9).area = 0;
	roomArea(10).area = 0;
}

void VoskEngine::part12UpdatePriestDialogue(int phase) {
	if (phase == 1 || phase == 3)
		part12DrawIdlePriest();
	else if (phase == 2)
		part12DrawPriestTalkingFrame(6 + getRandomNumber(5));
}

// The callback is set just for the length of the talk and cleared afterwards, so that no later
// dialogue animates the priest.
void VoskEngine::part12HandlePriestDialogue() {
	loadDialogueData(212);
	_updateDialogue = &VoskEngine::part12UpdatePriestDialogue;
	handleDialogue(kPriestX, kPriestY, kPriestR, kPriestG, kPriestB, true, 1);
	_updateDialogue = nullptr;
}

// Knocking: the hero steps up to the door while it opens in frames 3, 4 and 5, talks with the
// priest, and the door closes in frames 4 to 1. The hero's steps and the door frames are
// interleaved by hand, so the path is built here but not walked by the usual loop.
void VoskEngine::part12TryEnterChurch() {
	const bool resumed = _dialogueResumed == 1;
	// Up to the door; the ground before it is walkable only while the path is built.
	_walkCurrentFrame = 2;
	retreatWalkDataLastIndex();
	uint8 &doorArea = walkAreaUnder(110, 104);
	doorArea = walkAreaUnder(126, 108);
	buildWalkPath(126, 108, 110, 104);
	// The path is already stored in _walkData, so closing the area again does not disturb it. The
	// reference still names the same area entry.
	doorArea = 0;
	_walkDataCurrentIndex = 1;
	moveVosk(_walkData[1].facing, _walkData[1].frame);
	if (!resumed)
		waitForTimer(35);
	// The knock, and the priest opens.
	playRoomSound(13, 0);
	// The end of the path is shown first and then the entry before it, so the hero seems to step
	// back as the door opens.
	_walkDataCurrentIndex = _walkDataLastIndex;
	part12DrawDoorFrame(3, true);
	if (_walkDataCurrentIndex < kWalkDataCount)
		moveVosk(_walkData[_walkDataCurrentIndex].facing, _walkData[_walkDataCurrentIndex].frame);
	if (!resumed)
		waitForTimer(35);
	_walkDataCurrentIndex = _walkDataLastIndex - 1;
	part12DrawDoorFrame(4, true);
	if (_walkDataCurrentIndex < kWalkDataCount) {
		WalkData &r = _walkData[_walkDataCurrentIndex];
		r.movedRight = 1;
		r.movedDown = 1;
		moveVosk(r.facing, r.frame);
	}
	if (!resumed)
		waitForTimer(35);
	static const StepScale kAtDoor = { 1, 30, 50, 1, 10, 1, 3, 50 };
	_walkData[0].setPos(127, 108, 4, 0);
	kAtDoor.applyTo(_walkData[0]);
	// The final pose sits in slot 0 and the last index is one past it, which is how the position
	// of a standing hero is found when he speaks.
	_walkDataCurrentIndex = 0;
	_walkDataLastIndex = 1;
	part12DrawDoorFrame(5, true);
	moveVosk(4, 0);

	part12HandlePriestDialogue();
	// A loaded game or a quit ends the talk early; closing the door then would draw over a room
	// that is being left.
	if (_gameLoaded || _quitRequested)
		return;
	// The door closes.
	for (int n = 4; n >= 1; n--) {
		decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, kDoorTable, kDoorBase, n, false);
		if (n > 1)
			waitForTimer(35);
		else
			playRoomSound(14, 0);
	}
	// The room picture still holds the open door from frame 5, so the closed one has to be put
	// there too.
	decodeTableFrameTo(_roomImage, kRoomSize, kDoorTable, kDoorBase, 1, false);
	part12ApplyObjectState(255);
}

// Runs a walk that setUpVoskPath() has prepared, together with the lizard's frames 1 to last. The
// loop ends when the hero has arrived and the frames are through: with last = 7, roomState stops
// at 8. The count goes on even when the lizard is gone, or the loop would never end.
void VoskEngine::part12WalkWithLizard(bool tableA, int last) {
	_gameState.roomState = 1;
	_gameTicks = 0;
	do {
		walkStepOnTick(-1);
		if (compareGameTick(2, 32) && _gameState.roomState <= last) {
			if (_objectsState[44] == 0)
				part12DrawLizardFrame(tableA, _gameState.roomState);
			_gameState.roomState++;
		}
		waitForTimer(-1, true);
	} while (_gameState.heroWalking || _gameState.roomState != last + 1);
}

// Works once: state 44 is 1 afterwards, and a further try just gets a spoken answer. The scene
// blanks the panel rows at its start and has to redraw them at its end.
void VoskEngine::part12UseResinWithStone() {
	if (_objectsState[44] == 1) {
		if (isFullFloppyVersion())
			voskSay(216, 2, 0);
		else
			voskSay(219, 1, 801);
		return;
	}
	fillScreenRows(144, 56, 0);
	removeInventoryEntry(62);
	// The throw: the pictures lie one after the other, their offsets wrapping at 64 KB.
	const int throwBase = _objectsState[45] ? 48925 : 9538;
	static const int kThrow[] = { 1, 2, 1, 2, 1, 2, 1, 2, 3 };
	for (int p : kThrow) {
		// A picture takes 35 * 49 = 1715 bytes, so from 9538 picture 3 starts at 9538 + 2 * 1715 =
		// 12968.
		const int picture = throwBase + (p - 1) * 1715;
		for (int row = 0; row < 49; row++) {
			uint8 *dst = _screenVGA + (94 + row) * kScreenWidth + 69;
			for (int col = 0; col < 35; col++) {
				const int at = (picture + row * 35 + col) & 0xFFFF;
				// Offsets past the end of the buffer give colour 0 instead of being read.
				dst[col] = at < kAnimDataSize ? _animData[at] : 0;
			}
		}
		waitForTimer(30);
	}
	voskSayAndWait(209, 2, 794);
	// Round the church to the lizard, which runs off, and back.
	roomArea(9).area = 3;
	roomArea(10).area = 3;
	walkVoskPath(95, 142, 196, 64, true, true);
	_gameState.roomState = 1;
	_gameTicks = 0;
	while (_gameState.roomState < 8) {
		if (compareGameTick(2, 32))
			part12DrawLizardFrame(true, _gameState.roomState++);
		waitForTimer(-1, true);
	}
	setUpVoskPath(196, 64, 95, 142, true, true);
	// The way back is already built, so the areas can be closed before the hero walks it.
	part12DisablePathBehindChurch();
	_gameTicks = 0;
	do {
		walkStepOnTick(-1);
		if (compareGameTick(2, 32)) {
			// During the walk back the lizard's last two frames, 7 and 8, alternate at random; 8
			// is drawn once more at the end so that the result is fixed.
			_gameState.roomState = 7 + getRandomNumber(1);
			part12DrawLizardFrame(true, _gameState.roomState);
		}
		waitForTimer(-1, true);
	} while (_gameState.heroWalking);
	part12DrawLizardFrame(true, 8);
	// The resin.
	const bool after = _objectsState[45] != 0;
	static const int kResin[] = { 1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 5, 6, 7 };
	for (int n : kResin) {
		// Entries for frames 0 to 7 fill 16 bytes, after which the pictures of the throw begin:
		// 9522 + 16 = 9538, and with the open door 48909 + 16 = 48925.
		decodeTableFrameTo(_screenVGA, kScreenWidth * kScreenHeight, after ? 48909 : 9522, after ? 42105 : 4376, n, true);
		waitForTimer(45);
	}
	drawVerbsPanel();
	redrawVerb(1, true);
	_pendingAction.verb = 1;
	addObjectToInventory(24, 59);
	_objectsState[44] = 1;
	part12ApplyObjectState(255);
	voskSay(211, 1, 795);
}

// Opens the ground behind the church for the walk out. It can stay open, as the new _currentPart
// ends the room loop.
void VoskEngine::part12GoToPath() {
	roomArea(9).area = 3;
	roomArea(10).area = 3;
	setUpVoskPath(272, 94, 196, 64, true, true);
	part12WalkWithLizard(true, 7);
	_currentPart = 40;
}

void VoskEngine::part12EnterChurch() {
	_walkCurrentFrame = 2;
	// The doorway takes the area value of the ground before it, without which no path could lead
	// to (75, 89).
	walkAreaUnder(75, 89) = walkAreaUnder(126, 108);
	setUpVoskPath(126, 108, 75, 89, true, false);
	part12WalkWithLizard(true, 7);
	_currentPart = 130;
}

void VoskEngine::part12EnterFromPath() {
	_walkData[0].setPos(196, 64, 2, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	setUpVoskPath(196, 64, 238, 104, false, true);
	waitForTimer(15);
	part12WalkWithLizard(false, 10);
}

void VoskEngine::part12EnterFromChurch() {
	if (!isCDVersion())
		playMusic(2, true);
	part12ApplyObjectState(255);
	_walkData[0].setPos(75, 89, 2, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	uint8 &doorArea = walkAreaUnder(75, 89);
	const uint8 before = doorArea;
	doorArea = walkAreaUnder(126, 108);
	setUpVoskPath(75, 89, 126, 108, false, true);
	// The doorway is needed just while the path is built; its old value comes back before the hero
	// starts to walk.
	doorArea = before;
	waitForTimer(15);
	part12WalkWithLizard(false, 10);
}

// Shows the door and the lizard side by side for five frames, lets the lizard finish, then plays
// the talk and the long door sequence 12 to 29. With the lizard gone its loops are skipped.
void VoskEngine::part12ExorcismCutscene() {
	setVerbPanelColors();
	setInventoryPanelColors();
	fadeIn(768);
	playRoomSound(13, 0);
	const bool lizard = _objectsState[44] == 0;
	for (int i = 1; i <= 5; i++) {
		part12DrawDoorFrame(i, false);
		if (lizard)
			part12DrawLizardFrame(false, i);
		waitForTimer(30);
	}
	for (int i = 6; lizard && i <= 10; i++) {
		part12DrawLizardFrame(false, i);
		waitForTimer(30);
	}
	const DialogueText lines[] = { DialogueText(212, 2, 796), DialogueText(214, 1, 797), DialogueText(215, 1, 798) };
	cutsceneSayWithCallback(kPriestX, kPriestY, kPriestR, kPriestG, kPriestB, Common::Array<DialogueText>(lines, 3),
	                        &VoskEngine::part12UpdatePriestDialogue);
	for (int i = 12; i <= 29; i++) {
		part12DrawDoorFrame(i, false);
		waitForTimer(30);
	}
	for (int i = 1; lizard && i <= 8; i++) {
		part12DrawLizardFrame(true, i);
		waitForTimer(30);
	}
	waitForTimer(255);
	fadeOut(768);
	// From now on the door counts as open, which part12ApplyObjectState() reads at the next visit.
	_objectsState[45] = 1;
	drawVerbsPanel();
	drawInventory(_inventoryInfo[72], 0);
	_currentPart = 40;
}

} // End of namespace Vosk
