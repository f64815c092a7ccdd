// Game part 22: the room of the church bell, entered and left vertically: the view scrolls
// between the picture of what lies below and the room while the hero rises or sinks step by step.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

const int32 PART_22_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	0, 0, 0, 0, 1, 6, 7, 143, 2879, 31, 107, 76, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

const V::PartAction kActions[] = {
	{ 101, &V::part22LookAtBell, 0, {} },
	{ 102, &V::part22Leave, 0, {} },
};

// The lower picture (320 x 128) at the start of the animation buffer, then the bell's frames.
const int kLowerPictureRows = 128;
// 128 rows of 320 bytes put the bell frames at offset 40960, so the lower picture must be loaded
// ahead of them.
const int kBellFrames = kLowerPictureRows * kScreenWidth;

} // End of anonymous namespace

// Does its own setup instead of using runCorridorRoom(), since the entry scrolls vertically. The
// room and animation data have to be loaded before part22Enter(), which copies from both.
void VoskEngine::part22() {
	if (isCDVersion())
		playMusic(3, false);
	_gameState.enableLight = 1;
	loadRoomData(179, 178, 181, 180, 177);
	setVerbPanelColors();
	static const int kAnims[] = { 175, 176, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(174);
	memcpy(_roomDataOffsets, PART_22_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(126, 123, 193, 123, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part22ExecuteAction);
	part22ApplyObjectState(255);
	// After a restored game the hero is already in the room, so the scrolling entry is skipped.
	if (!restoreRoomAfterLoad(true, true))
		part22Enter();
	enterPartLoop();
	runPartLoopWhile(220, 220);
	leavePartLoop();
	fadeOutLeavingPart();
}

void VoskEngine::part22ExecuteAction(int action) {
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part22ExecuteAction");
}

void VoskEngine::part22ApplyObjectState(int object) {
	(void)object;
}

// Composes one view from the last rows of the room and the first rows of the lower picture. The
// two heights add up to 144: n = 0 gives 16 + 128 rows and n = 16 gives 144 + 0. Beyond 16 the
// lower height turns negative and would become a huge memcpy size, so n must stay within 0 to 16.
void VoskEngine::part22ScrollStep(int n) {
	const int top = 8 * (n + 2), bottom = 8 * (16 - n);
	memcpy(_screenTextLayer, _roomImage + (kRoomHeight - top) * kScreenWidth, top * kScreenWidth);
	memcpy(_screenTextLayer + top * kScreenWidth, _animData, bottom * kScreenWidth);
	copyLayerToScreen(_screenTextLayerSurface);
}

// Shows the hero at one height, using walk entry 0 as scratch space. The height grows by 3 per
// step, from 23 at step 0 to 50 at step 9.
void VoskEngine::part22VoskStep(int facing, int step) {
	WalkData &r = _walkData[0];
	r.setPos(138, 123, facing, _walkCurrentFrame);
	WalkData::setNextFrame(facing, _walkCurrentFrame);
	r.clipStartX = 1;
	r.clipWidth = 30;
	r.scaledHeight = 23 + 3 * step;
	r.movedRight = 1;
	r.dxPos = 0;
	r.movedDown = 1;
	r.dyPos = 3;
	r.scale = 50;
	moveVosk(r.facing, r.frame);
}

void VoskEngine::part22Enter() {
	// Same picture as part22ScrollStep(0), so nothing jumps between the fade-in and the first
	// scroll step.
	memcpy(_screenVGA, _roomImage + kLowerPictureRows * kScreenWidth, 16 * kScreenWidth);
	memcpy(_screenVGA + 16 * kScreenWidth, _animData, kLowerPictureRows * kScreenWidth);
	_pendingAction.verb = 1;
	fadeIn(768);
	for (int i = 0; i <= 16;) {
		part22ScrollStep(i);
		if (compareGameTick(1, 16))
			i++;
		waitForTimer(-1);
	}
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	for (int step = 0; step <= 9; step++) {
		// The last step uses frame 0, as does the end of the short walk below.
		if (step == 9)
			_walkCurrentFrame = 0;
		part22VoskStep(3, step);
		waitForTimer(15);
	}
	_walkDataLastIndex = 0;
	buildWalkPathSimple(138, 123, 150, 123);
	_walkData[_walkDataLastIndex].frame = 0;
	// Entry 0 served the rising steps, so the walk is played from entry 1.
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
}

// Reverses the entry: first the hero sinks, then the view scrolls back from 16 to 0. Here a step
// is drawn just when the tick comes.
void VoskEngine::part22Leave() {
	_walkDataCurrentIndex = 0;
	_walkCurrentFrame = 1;
	for (int step = 9; step >= 0; step--) {
		part22VoskStep(1, step);
		waitForTimer(15);
	}
	for (int n = 16; n >= 0;) {
		if (compareGameTick(1, 16)) {
			part22ScrollStep(n);
			n--;
		}
		waitForTimer(-1);
	}
	_currentPart = 141;
}

void VoskEngine::part22LookAtBell() {
	// The bell gives something up only while state 78 is 1 and inventory slot 64 is still empty.
	if (_objectsState[78] != 1 || _inventoryInfo[64] != 0) {
		voskSay(201, 2, 854);
		return;
	}
	voskSayAndWait(203, 2, 855);
	static const int kFrames[3] = { 1, 2, 1 };
	for (int k : kFrames) {
		// Frames are 35 x 30, or 1050 bytes, and count from 1, so frame 2 starts at 40960 + 1050 =
		// 42010.
		copyArea(_screenVGA, 75 * kScreenWidth + 141, kScreenWidth, _animData + kBellFrames + 1050 * (k - 1), 35, 35, 30,
		         false);
		waitForTimer(60);
	}
	addObjectToInventory(29, 64);
	part22ApplyObjectState(255);
	voskSay({ DialogueText(205, 1, 856), DialogueText(206, 1, 857) });
	_objectsState[105] = 1;
}

} // End of namespace Vosk
