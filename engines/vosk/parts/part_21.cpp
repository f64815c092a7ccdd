// Game part 21: the stretch of the corridor in front of the physics classroom, where Ysolde sits
// with her sandwiches. Once the note lies with them, she takes it on the hero's way out and is
// gone for good.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

namespace Vosk {

const int32 PART_21_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 5, 18, 23, 231, 3247, 127, 203, 84, -85, 10, 1658, 50, 30, 90, 0, 0, 0
};
// Entries 4 to 10 are the CD values plus 28 (5 becomes 33, 203 becomes 231), and the entries from
// 84 on are the same in both tables. A list that is one number short still compiles, with a zero
// filled in at the end and the later entries shifted.
const int32 PART_21_FLOPPY_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 33, 46, 51, 259, 3275, 155, 231, 84, -85, 10, 1658, 50, 30, 90, 0, 0, 0
};

namespace {

typedef VoskEngine V;

// The leading 64 is the index into _objectsState that part21ApplyObjectState reads, and 370 is the
// part behind the door. Sizes and offsets depend on each other: 33 x 54 is 1782 bytes, the step
// between moving frames and also the distance from 57393 to 59175, where the two still pictures
// lie back to back. Screen offsets are y * 320 + x, so 21901 means (141, 68).
const V::CorridorDoor kDoor = {
	64, false, 21902, 33, 54, -1782, 1782, { { 2, 0 }, { 3, 13 } }, { { 2, 14 }, { 1, 0 } },
	21901, 33, 54, 57393, 59175, 4,
	119, 108, 1, true, 165, 126, 119, 108, false, 370,
	{ 119, 108, 2, 1, 30, 175, 130, true, 119, 108, 1 }, &V::part21ApplyObjectState
};
// Here the moving frames (33 x 62, 2046 bytes) and the still pictures (29 x 60, 1740 bytes) differ
// in size, so each has its own screen offset, width and height.
const V::CorridorDoor kFloppyDoor = {
	64, true, 18724, 33, 62, 1434, 2046, { { 2, 0 }, { 3, 13 } }, { { 2, 14 }, { 1, 0 } },
	18409, 29, 60, 0, 1740, 32,
	181, 114, 2, false, 176, 119, 181, 114, false, 370,
	{ 181, 114, 3, 1, 30, 181, 125, false, 181, 114, 2 }, &V::part21FloppyApplyObjectState
};

const V::CorridorRoom kRoom = {
	2, { 96, 95, 98, 97, 94 }, { 90, 91, 92, 93, 0 }, 88, PART_21_ROOM_DATA_OFFSETS, 0, 319,
	&V::part21ExecuteAction, &V::part21UpdateBackground, &V::part21ApplyObjectState, false, true, 210, 212,
	{ &V::part21EnterFromLeft, &V::part21EnterFromRight, &V::part21EnterFromPhysicsClass }, 3,
	true, &V::part21HandleYsoldeDialogue
};
const V::CorridorRoom kFloppyRoom = {
	1, { 96, 95, 98, 97, 94 }, { 1259, 1260, 1261, 1262, 1263, 1264, 1265, 1266, 0 }, 88,
	PART_21_FLOPPY_ROOM_DATA_OFFSETS, 0, 248,
	&V::part21FloppyExecuteAction, &V::part21FloppyUpdateBackground, &V::part21FloppyApplyObjectState, false, true,
	210, 212, { &V::part21FloppyEnterFromLeft, &V::part21FloppyEnterFromRight, &V::part21FloppyEnterFromPhysicsClass },
	3, true, &V::part21FloppyHandleYsoldeDialogue
};

const V::PartAction kActions[] = {
	{ 101, &V::part21LeaveLeft, 0, {} },
	{ 102, &V::part21TalkToYsolde, 0, {} },
	{ 103, nullptr, 0, { { 201, 1, 1177 } } },
	{ 104, nullptr, 0, { { 202, 1, 1178 } } },
	{ 105, nullptr, 0, { { 203, 1, 1179 } } },
	{ 106, nullptr, 0, { { 204, 1, 1180 } } },
	{ 107, &V::part21OpenPhysicsDoor, 0, {} },
	{ 108, &V::part21ClosePhysicsDoor, 0, {} },
	{ 109, nullptr, 0, { { 205, 1, 1181 } } },
	{ 110, &V::part21LeaveRight, 0, {} },
	{ 111, &V::part21UseNoteWithSandwiches, 0, {} },
	{ 112, nullptr, 0, { { 222, 1, 1195 } } },
	{ 113, &V::part21EnterPhysicsClass, 0, {} },
};
// Action numbers 101 to 113 mean the same in both tables. The floppy rows carry 0 as the speech
// number of their lines, as noteLines() does for this edition.
const V::PartAction kFloppyActions[] = {
	{ 101, &V::part21FloppyLeaveLeft, 0, {} },
	{ 102, &V::part21FloppyTalkToYsolde, 0, {} },
	{ 103, nullptr, 0, { { 201, 1, 0 } } },
	{ 104, nullptr, 0, { { 202, 1, 0 } } },
	{ 105, nullptr, 0, { { 203, 1, 0 } } },
	{ 106, nullptr, 0, { { 204, 1, 0 } } },
	{ 107, &V::part21FloppyOpenPhysicsDoor, 0, {} },
	{ 108, &V::part21FloppyClosePhysicsDoor, 0, {} },
	{ 109, nullptr, 0, { { 205, 1, 0 } } },
	{ 110, &V::part21FloppyLeaveRight, 0, {} },
	{ 111, &V::part21FloppyUseNoteWithSandwiches, 0, {} },
	{ 112, nullptr, 0, { { 222, 1, 0 } } },
	{ 113, &V::part21FloppyEnterPhysicsClass, 0, {} },
};

// Where and in which colours Ysolde speaks in the two families.
const int kYsolde[5] = { 76, 87, 63, 32, 0 };
// Differs from kYsolde in the text position alone. It serves the conversation proper, while her
// single opening line and the note scene use kYsolde.
const int kYsoldeInTalk[5] = { 81, 76, 63, 32, 0 };
const int kFloppyYsolde[5] = { 81, 76, 38, 48, 59 };

// Her pictures: (CD) 49 x 43 at (40, 89); (floppy) 29 x 29 at (69, 78).
const int kYsoldeOffset = 89 * kScreenWidth + 40;
const int kFloppyYsoldeOffset = 78 * kScreenWidth + 69;
// The hero at the sandwiches: (CD) 26 x 50 at (23, 88); (floppy) 24 x 30 at (111, 77).
const int kHeroOffset = 88 * kScreenWidth + 23;
const int kFloppyHeroOffset = 77 * kScreenWidth + 111;

// Builds one of the two groups of lines for the note scene: list 0 gives the first, any other
// value the second. The static tables stay untouched and copies are pushed, so the speech number
// can be zeroed for the floppy edition. Text numbers run on by their count across both groups: 215
// with count 2 is followed by 217, and 217 with count 2 by 219.
Common::Array<DialogueText> noteLines(bool floppy, int list) {
	static const DialogueText kFirst[5] = { DialogueText(212, 1, 1187), DialogueText(213, 1, 1188),
		                                    DialogueText(214, 1, 1189), DialogueText(215, 2, 1190),
		                                    DialogueText(217, 2, 1191) };
	static const DialogueText kSecond[3] = { DialogueText(219, 1, 1192), DialogueText(220, 1, 1193),
		                                     DialogueText(221, 1, 1194) };
	Common::Array<DialogueText> lines;
	const DialogueText *from = list == 0 ? kFirst : kSecond;
	// The 5 and 3 repeat the sizes of kFirst and kSecond and must change with them, or the loop
	// drops lines or reads past the table.
	for (int i = 0; i < (list == 0 ? 5 : 3); i++)
		lines.push_back(DialogueText(from[i].num, from[i].count, floppy ? 0 : from[i].speech));
	return lines;
}

} // End of anonymous namespace

void VoskEngine::part21() {
	runCorridorRoom(kRoom);
}

void VoskEngine::part21Floppy() {
	runCorridorRoom(kFloppyRoom);
}

void VoskEngine::part21ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part21ExecuteAction");
}

void VoskEngine::part21FloppyExecuteAction(int action) {
	runPartAction(kFloppyActions, ARRAYSIZE(kFloppyActions), action, "part21FloppyExecuteAction");
}

// --- Object states ---

void VoskEngine::part21ApplyObjectState(int object) {
	// Object 1 is the door and object 2 is Ysolde; 255 redraws both.
	if (object == 1 || object == 255) {
		if (_objectsState[64])
			part21DrawOpenDoor();
		else
			part21DrawClosedDoor();
	}
	if (object == 2 || object == 255) {
		// State 0 means she sits there, 1 that the note lies with the sandwiches, 2 that she has
		// taken it. At 2 or 4 nothing is drawn; the areas 9 and 10 just lose their object number.
		// A 3 would do neither.
		const uint8 b = _objectsState[65];
		if (b <= 1)
			part21DrawYsolde();
		else if (b == 2 || b == 4)
			roomArea(9).object = roomArea(10).object = 0;
	}
}

void VoskEngine::part21FloppyApplyObjectState(int object) {
	if (object == 1 || object == 255)
		corridorDrawDoorState(kFloppyDoor);
	if (object == 2 || object == 255) {
		// Same states as in the CD edition, but her areas are 5 and 6 here.
		const uint8 b = _objectsState[65];
		if (b <= 1)
			copyAnimToRoom(81 * kScreenWidth + 70, 20173, 48, 40);
		else if (b == 2 || b == 4)
			roomArea(5).object = roomArea(6).object = 0;
	}
}

void VoskEngine::part21DrawClosedDoor() {
	corridorDrawDoorBlock(kDoor, false);
}

void VoskEngine::part21DrawOpenDoor() {
	corridorDrawDoorBlock(kDoor, true);
}

// 5346 is 3239 + 2107, so this is frame 1 in the numbering of the two frame methods below.
void VoskEngine::part21DrawYsolde() {
	copyAnimToRoom(kYsoldeOffset, 5346, 49, 43);
}

// --- Ysolde's pictures and the talk callbacks ---

void VoskEngine::part21DrawYsoldeFrameComposited(int n) {
	// A frame is 49 x 43, or 2107 bytes. The highest one used here, 21, ends at 49593, which is
	// where the hero's frame 1 (48293 + 1300) begins.
	corridorDrawBehindHero(kYsoldeOffset, 3239 + 2107 * n, 49, 43);
}

void VoskEngine::part21SetYsoldeBackgroundFrame(int n) {
	copyAnimToRoom(kYsoldeOffset, 3239 + 2107 * n, 49, 43);
}

// The step of 1247 is 29 x 43 although 29 rows are drawn, so the step cannot be worked out from
// the size passed here.
void VoskEngine::part21FloppyDrawYsoldeFrameComposited(int n) {
	corridorDrawBehindHero(kFloppyYsoldeOffset, 8371 + 1247 * n, 29, 29);
}

void VoskEngine::part21FloppyDrawYsoldeHead(int n) {
	drawAnimRect(80 * kScreenWidth + 75, 32239 + 182 * n, 14, 13, false, kAnimBlendCopy);
}

void VoskEngine::part21FloppyDrawYsoldeNoteHead(int n) {
	drawAnimRect(80 * kScreenWidth + 70, 28581 + 640 * n, 32, 20, false, kAnimBlendCopy);
}

// Phase 1 shows the first talking frame and phase 2 a random one from 6 to 10, the upper bound
// being included. Other phases draw nothing, so the last frame stays until something else redraws
// her.
void VoskEngine::part21UpdateYsoldeCompositedDialogue(int phase) {
	if (phase == 1)
		part21DrawYsoldeFrameComposited(6);
	else if (phase == 2)
		part21DrawYsoldeFrameComposited(6 + getRandomNumber(4));
}

// Counterpart for the conversation proper: it writes into the room picture instead of drawing
// behind the hero, and phase 3 puts her resting frame 1 back.
void VoskEngine::part21UpdateYsoldeBackgroundDialogue(int phase) {
	if (phase == 1)
		part21SetYsoldeBackgroundFrame(6);
	else if (phase == 2)
		part21SetYsoldeBackgroundFrame(6 + getRandomNumber(4));
	else if (phase == 3)
		part21SetYsoldeBackgroundFrame(1);
}

void VoskEngine::part21UpdateYsoldeNoteDialogue(int phase) {
	if (phase == 1)
		part21DrawYsoldeFrameComposited(15);
	else if (phase == 2)
		part21DrawYsoldeFrameComposited(15 + getRandomNumber(4));
}

void VoskEngine::part21FloppyUpdateYsoldeDialogue(int phase) {
	if (phase == 1 || phase == 3)
		part21FloppyDrawYsoldeHead(1);
	else if (phase == 2)
		part21FloppyDrawYsoldeHead(1 + getRandomNumber(4));
}

// Head 1 is the closed pose for phase 1; the random choice runs from 2 to 5 and so leaves it out.
void VoskEngine::part21FloppyUpdateYsoldeNoteDialogue(int phase) {
	if (phase == 1)
		part21FloppyDrawYsoldeNoteHead(1);
	else if (phase == 2)
		part21FloppyDrawYsoldeNoteHead(2 + getRandomNumber(3));
}

// --- The room's animation ---

void VoskEngine::part21IdleCycle(void (VoskEngine::*drawFrame)(int)) {
	// Past state 1 she is gone, and drawing a frame would bring her back.
	if (!compareGameTick(61) || _objectsState[65] > 1)
		return;
	const uint8 s = _gameState.roomState;
	(this->*drawFrame)(s);
	_gameState.roomState = s + 1;
	// Frames 1 and 2 alternate, and after a 2 there is one chance in six to go on to 3.
	if (s == 2 && getRandomNumber(5) != 0)
		_gameState.roomState = 1;
	// Once past 3, the pair 4, 5 is shown twice: the first 5 raises the counter to 1 and returns
	// to 4, the second raises it to 2, clears it and returns to 1. A full run is therefore 3, 4,
	// 5, 4, 5, 1.
	if (s == 5) {
		_gameState.partCounters[4]++;
		if (_gameState.partCounters[4] > 1) {
			_gameState.partCounters[4] = 0;
			_gameState.roomState = 1;
		} else {
			_gameState.roomState = 4;
		}
	}
}

void VoskEngine::part21UpdateBackground() {
	// The flag is up while the hero speaks at the sandwiches, and his frames 1 and 2 are then
	// picked at random. Whoever raises it has to lower it again before drawing other hero frames
	// at this spot.
	if (_part21VoskTalkFrames && compareGameTick(3, 24))
		drawAnimRect(kHeroOffset, 48293 + 1300 * (1 + getRandomNumber(1)), 26, 50, false, kAnimBlendCopy);
	part21IdleCycle(&VoskEngine::part21DrawYsoldeFrameComposited);
}

void VoskEngine::part21FloppyUpdateBackground() {
	// The floppy talking frames are 3 to 5, at 720 bytes (24 x 30) apiece.
	if (_part21FloppyVoskTalkFrames && compareGameTick(61))
		drawAnimRect(kFloppyHeroOffset, 15133 + 720 * (3 + getRandomNumber(2)), 24, 30, false, kAnimBlendCopy);
	part21IdleCycle(&VoskEngine::part21FloppyDrawYsoldeFrameComposited);
}

// Plays a prepared walk to its end and keeps Ysolde moving meanwhile, which is why the CD walks in
// this room pass it as their wait function. The caller must have filled _walkData and set
// heroWalking; without that flag the body runs just once.
void VoskEngine::part21WaitForVoskWalkWithAnimation() {
	_gameTicks = 0;
	do {
		if (compareGameTick(1, 16)) {
			// The entry at the last index is still shown. With a last index of 3 the walk stops
			// when the current index reaches 4, and both indices are left at 4.
			if (_walkDataCurrentIndex > _walkDataLastIndex) {
				_gameState.heroWalking = false;
				_walkDataLastIndex = _walkDataCurrentIndex;
			}
			if (_gameState.heroWalking) {
				// The clamp keeps the read inside _walkData even if the index has run beyond the
				// array.
				const WalkData &r = _walkData[MIN<int>(_walkDataCurrentIndex, kWalkDataCount - 1)];
				moveVosk(r.facing, r.frame);
				_walkDataCurrentIndex++;
			}
		}
		part21UpdateBackground();
		waitForTimer(-1);
	} while (_gameState.heroWalking);
}

// --- Walk-ins ---

void VoskEngine::part21EnterFromLeft() {
	const CorridorWalk w = { 0, 141, 2, 15, 15, 32, 137, true, 0, 0, 0 };
	corridorWalk(w, &VoskEngine::part21WaitForVoskWalkWithAnimation);
}

void VoskEngine::part21EnterFromRight() {
	const CorridorWalk w = { 319, 133, 4, 1, 15, 239, 133, true, 0, 0, 0 };
	corridorWalk(w, &VoskEngine::part21WaitForVoskWalkWithAnimation);
}

void VoskEngine::part21EnterFromPhysicsClass() {
	corridorWalkOutOfDoor(kDoor, &VoskEngine::part21WaitForVoskWalkWithAnimation);
}

// Shares the walk of part 20, so its end point is changed there.
void VoskEngine::part21FloppyEnterFromLeft() {
	part20FloppyEnterFromLeft();
}

void VoskEngine::part21FloppyEnterFromRight() {
	part20FloppyEnterFromRight();
}

void VoskEngine::part21FloppyEnterFromPhysicsClass() {
	corridorWalkOutOfDoor(kFloppyDoor);
}

// --- The door ---

void VoskEngine::part21OpenPhysicsDoor() {
	corridorOpenDoor(kDoor);
}

void VoskEngine::part21ClosePhysicsDoor() {
	corridorCloseDoor(kDoor);
}

void VoskEngine::part21FloppyOpenPhysicsDoor() {
	corridorOpenDoor(kFloppyDoor);
}

void VoskEngine::part21FloppyClosePhysicsDoor() {
	corridorCloseDoor(kFloppyDoor);
}

void VoskEngine::part21EnterPhysicsClass() {
	// A false result means the hero did not go through, so neither the note scene nor the change
	// of part may follow. The false argument goes with setting _currentPart below, after the
	// scene; parts 23 and 24 pass true and set no part themselves.
	if (!corridorWalkThroughDoor(kDoor, false, &VoskEngine::part21WaitForVoskWalkWithAnimation))
		return;
	if (_objectsState[65] == 1)
		part21YsoldeTakesNote();
	_currentPart = 370;
}

void VoskEngine::part21FloppyEnterPhysicsClass() {
	if (!corridorWalkThroughDoor(kFloppyDoor, false))
		return;
	// Offset 57 * 320 + 169 is 18409, and with size 29 x 60 and source 0 this is the first still
	// picture of kFloppyDoor. Those numbers have to stay in step with the table.
	if (_objectsState[65] == 1) {
		// The hero is behind the closed door when she comes.
		drawAnimRect(57 * kScreenWidth + 169, 0, 29, 60, false, kAnimBlendCopy);
		part21FloppyYsoldeTakesNote();
	}
	_currentPart = 370;
}

// --- Leaving ---

void VoskEngine::part21Leave(bool floppy, bool left) {
	// State 1 is the one case in which the note waits to be taken. part21FinishNoteScene() moves
	// it to 2, so the scene cannot play again on a later exit.
	if (_objectsState[65] == 1) {
		// The condition groups as (floppy || !left), so row 92 applies to the CD edition's left
		// exit and row 84 to the other three cases.
		const int offset = floppy || !left ? 84 * kScreenWidth : 92 * kScreenWidth;
		const int x = left ? 0 : 300;
		// Restores a strip of 20 x 51 pixels at the edge from the room picture, which wipes the
		// hero off the screen before Ysolde acts. On the right it covers x 300 to 319.
		copyArea(_screenVGA, offset + x, kScreenWidth, _roomImage + offset + x, kScreenWidth, 20, 51, false);
		if (floppy)
			part21FloppyYsoldeTakesNote();
		else
			part21YsoldeTakesNote();
	}
	_currentPart = left ? 303 : 270;
}

void VoskEngine::part21LeaveLeft() {
	part21Leave(false, true);
}

void VoskEngine::part21LeaveRight() {
	part21Leave(false, false);
}

void VoskEngine::part21FloppyLeaveLeft() {
	part21Leave(true, true);
}

void VoskEngine::part21FloppyLeaveRight() {
	part21Leave(true, false);
}

// --- Talking to Ysolde ---

void VoskEngine::part21TalkToYsolde() {
	part21DrawYsoldeFrameComposited(1);
	voskSayAndWait(226, 1, 1197);
	cutsceneSayStart(kYsolde[0], kYsolde[1], kYsolde[2], kYsolde[3], kYsolde[4], 227, 1, 1198);
	_updateDialogue = &VoskEngine::part21UpdateYsoldeCompositedDialogue;
	// The idle cycle draws her at the same place as the talk callback, so it is switched off while
	// she speaks and put back before the conversation starts.
	_updateRoomBackground = nullptr;
	waitForEndOfCutsceneDialogue(kYsolde[0], kYsolde[1], kYsolde[2], kYsolde[3], kYsolde[4]);
	_updateRoomBackground = &VoskEngine::part21UpdateBackground;
	_updateDialogue = nullptr;
	part21HandleYsoldeDialogue();
	part21ApplyObjectState(255);
}

void VoskEngine::part21FloppyTalkToYsolde() {
	part21FloppyDrawYsoldeFrameComposited(1);
	// The head is a separate 14 x 13 picture over the body frame, so the body has to be drawn
	// first.
	part21FloppyDrawYsoldeHead(1);
	voskSayAndWait(226, 1, 0);
	cutsceneSayStart(kFloppyYsolde[0], kFloppyYsolde[1], kFloppyYsolde[2], kFloppyYsolde[3], kFloppyYsolde[4], 227, 1, 0);
	_updateDialogue = &VoskEngine::part21FloppyUpdateYsoldeDialogue;
	_updateRoomBackground = nullptr;
	waitForEndOfCutsceneDialogue(kFloppyYsolde[0], kFloppyYsolde[1], kFloppyYsolde[2], kFloppyYsolde[3], kFloppyYsolde[4]);
	_updateRoomBackground = &VoskEngine::part21FloppyUpdateBackground;
	_updateDialogue = nullptr;
	part21FloppyHandleYsoldeDialogue();
	part21FloppyApplyObjectState(255);
}

// Also entered in kRoom, so it can run without part21TalkToYsolde() before it. That is why it
// loads the dialogue data and sets its own callback.
void VoskEngine::part21HandleYsoldeDialogue() {
	loadDialogueData(89);
	_updateDialogue = &VoskEngine::part21UpdateYsoldeBackgroundDialogue;
	handleDialogue(kYsoldeInTalk[0], kYsoldeInTalk[1], kYsoldeInTalk[2], kYsoldeInTalk[3], kYsoldeInTalk[4], true, 1);
	_updateDialogue = nullptr;
}

void VoskEngine::part21FloppyHandleYsoldeDialogue() {
	loadDialogueData(89);
	_updateDialogue = &VoskEngine::part21FloppyUpdateYsoldeDialogue;
	handleDialogue(kFloppyYsolde[0], kFloppyYsolde[1], kFloppyYsolde[2], kFloppyYsolde[3], kFloppyYsolde[4], true, 1);
	_updateDialogue = nullptr;
}

// --- The note ---

void VoskEngine::part21UseNoteWithSandwiches() {
	// Without the note the hero merely comments, and no state changes.
	if (_inventoryInfo[65] == 0) {
		voskSay(223, 2, 1196);
		return;
	}
	// Raised for these two lines alone. If it stayed up, part21UpdateBackground() in the loop
	// below would paint talking frames over the hand movement.
	_part21VoskTalkFrames = true;
	voskSay({ DialogueText(208, 1, 1184), DialogueText(209, 1, 1185) });
	waitForEndOfVoskDialogue(false, true);
	_part21VoskTalkFrames = false;
	// 52193 is 48293 + 3 * 1300, the hero's frame 3, between the talking frames 1 and 2 and the
	// hand frames 4 to 6.
	drawAnimRect(kHeroOffset, 52193, 26, 50, false, kAnimBlendCopy);
	waitForTimer(100);
	static const uint8 kFrames[9] = { 4, 5, 4, 5, 4, 5, 4, 5, 6 };
	// The index moves on a tick and not on every pass, so the background keeps running between the
	// nine frames.
	for (int i = 1; i != 10;) {
		if (compareGameTick(3, 24)) {
			drawAnimRect(kHeroOffset, 48293 + 1300 * kFrames[i - 1], 26, 50, false, kAnimBlendCopy);
			i++;
		}
		part21UpdateBackground();
		waitForTimer(-1);
	}
	removeObjectFromInventory(56);
	// From here on, leaving by either side or through the classroom door starts the note scene.
	_objectsState[65] = 1;
	part21ApplyObjectState(255);
	if (_gameVersion == 1)
		_progressCounter++;
	voskSay(210, 2, 1186);
}

void VoskEngine::part21FloppyUseNoteWithSandwiches() {
	if (_inventoryInfo[65] == 0) {
		voskSay({ DialogueText(223, 2, 0), DialogueText(225, 1, 0) });
		return;
	}
	_part21FloppyVoskTalkFrames = true;
	voskSay({ DialogueText(208, 1, 0), DialogueText(209, 1, 0) });
	waitForEndOfVoskDialogue(false, true);
	_part21FloppyVoskTalkFrames = false;
	// Frame 1 closes the list as well, so the hero ends in the pose he began with.
	static const uint8 kFrames[4] = { 1, 2, 6, 1 };
	for (int i = 0; i < 4;) {
		if (compareGameTick(61)) {
			drawAnimRect(kFloppyHeroOffset, 15133 + 720 * kFrames[i], 24, 30, false, kAnimBlendCopy);
			i++;
		}
		part21FloppyUpdateBackground();
		waitForTimer(-1);
	}
	// Unlike the CD method, this one redraws the inventory itself after the removal.
	removeInventoryEntry(56);
	drawInventory(_inventoryInfo[72], 0);
	_objectsState[65] = 1;
	part21FloppyApplyObjectState(255);
	voskSay(210, 2, 0);
}

// --- Ysolde takes the note ---

void VoskEngine::part21SayNoteLines(const int *where, const Common::Array<DialogueText> &lines, DialogueCallback talk,
                                    BackgroundCallback background) {
	// The five numbers of where are passed one by one to both calls, so the array must hold at
	// least five. The background function is off while the lines run, since it would draw over her
	// talking frames.
	cutsceneSayStart(where[0], where[1], where[2], where[3], where[4], lines);
	_updateDialogue = talk;
	_updateRoomBackground = nullptr;
	waitForEndOfCutsceneDialogue(where[0], where[1], where[2], where[3], where[4]);
	_updateRoomBackground = background;
	_updateDialogue = nullptr;
}

// Common end of both note scenes. State 2 must be set before the object states are applied,
// because they read it to clear her areas, and the idle cycle reads it to stop.
void VoskEngine::part21FinishNoteScene(bool floppy) {
	_objectsState[65] = 2;
	// The scene blacked out the rows from 144 down, so the verbs and the inventory are drawn anew.
	drawVerbsPanel();
	_pendingAction.verb = 1;
	drawInventory(_inventoryInfo[72], 0);
	if (floppy)
		part21FloppyApplyObjectState(255);
	else
		part21ApplyObjectState(255);
	_objectsState[110] = 1;
}

void VoskEngine::part21YsoldeTakesNote() {
	part21DrawYsoldeFrameComposited(1);
	// 144 + 56 is 200: everything below the room goes black for the scene.
	fillScreenRows(144, 56, 0);
	waitForTimer(120);
	// There is no wait after the last frame, so the first line follows at once.
	static const uint8 kFrames[6] = { 11, 12, 13, 20, 21, 14 };
	for (int i = 0; i < 6; i++) {
		part21DrawYsoldeFrameComposited(kFrames[i]);
		if (i < 5)
			waitForTimer(100);
	}
	// Two separate runs of lines, each with its own start and wait; the closing step comes once,
	// after both.
	for (int list = 0; list < 2; list++)
		part21SayNoteLines(kYsolde, noteLines(false, list), &VoskEngine::part21UpdateYsoldeNoteDialogue,
		                   &VoskEngine::part21UpdateBackground);
	part21FinishNoteScene(false);
}

void VoskEngine::part21FloppyYsoldeTakesNote() {
	part21FloppyDrawYsoldeFrameComposited(1);
	fillScreenRows(144, 56, 0);
	drawAnimRect(81 * kScreenWidth + 70, 20173, 48, 40, false, kAnimBlendCopy);
	waitForTimer(121);
	// Frames count from 1 and take 44 x 27, or 1188, bytes. Frame 1 lies at 22093, directly behind
	// the 48 x 40 picture drawn above (20173 + 1920).
	for (int i = 1; i <= 6; i++) {
		drawAnimRect(80 * kScreenWidth + 70, 20905 + 1188 * i, 44, 27, false, kAnimBlendCopy);
		if (i < 6)
			waitForTimer(121);
	}
	for (int list = 0; list < 2; list++)
		part21SayNoteLines(kFloppyYsolde, noteLines(true, list), &VoskEngine::part21FloppyUpdateYsoldeNoteDialogue,
		                   &VoskEngine::part21FloppyUpdateBackground);
	part21FinishNoteScene(true);
}

} // End of namespace Vosk
