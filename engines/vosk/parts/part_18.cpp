// Game part 18: the men's room. Using the slug on the grating plays the scene of the ladies'
// room next door (game part 19) from inside the action, then rebuilds this room as it was.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

#include <string.h>

namespace Vosk {

const int32 PART_18_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 34, 49, 55, 281, 3367, 179, 255, 86, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

const V::PartAction kActions[] = {
	{ 101, nullptr, 0, { { 201, 1, 896 } } },
	{ 102, nullptr, 0, { { 202, 1, 897 } } },
	{ 106, nullptr, 0, { { 208, 1, 902 } } },
	{ 107, nullptr, 0, { { 209, 1, 903 } } },
	{ 108, nullptr, 0, { { 210, 1, 904 } } },
	{ 109, &V::part18UseSlugOnGrating, 0, {} },
	{ 110, nullptr, 252, {} },
	{ 111, &V::part18UseBottleOnTap, 0, {} },
};

// The tap and the grating: where the pictures of the hero there are drawn.
const int kTapOffset = 83 * kScreenWidth + 238;
const int kGratingOffset = 93 * kScreenWidth + 40;

} // End of anonymous namespace

void VoskEngine::part18LoadRoom() {
	loadRoomData(124, 123, 126, 125, 122);
}

void VoskEngine::part18LoadAnimation() {
	static const int kAnims[] = { 120, 121, 0 };
	loadAnimData(kAnims, 0);
}

void VoskEngine::part18SetUpRoom() {
	part18LoadRoom();
	part18LoadAnimation();
	loadActionData(108);
	memcpy(_roomDataOffsets, PART_18_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	partMainSetExecuteAction(1, &VoskEngine::part18ExecuteAction);
	part18ApplyObjectState(255);
}

void VoskEngine::part18() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	part18SetUpRoom();
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		part18WalkIn();
		enterPartLoop();
	}
	runPartLoopWhile(180, 180);
	leavePartLoop();
	fadeOutLeavingPart();
}

bool VoskEngine::part18And19SayFromStall(int k, int text, int speech) {
	static const int kStalls[3][5] = { { 99, 54, 43, 63, 0 }, { 132, 55, 63, 42, 0 }, { 167, 56, 0, 42, 42 } };
	if (k < 0 || k > 2)
		return false;
	const int *w = kStalls[k];
	cutsceneSay(w[0], w[1], w[2], w[3], w[4], text, 1, speech);
	return true;
}

void VoskEngine::part18ExecuteAction(int action) {
	static const int kStallLines[3][2] = { { 205, 899 }, { 206, 900 }, { 207, 901 } };
	const int k = action - 103;
	if (k >= 0 && k <= 2 && part18And19SayFromStall(k, kStallLines[k][0], kStallLines[k][1]))
		return;
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part18ExecuteAction");
}

void VoskEngine::part18ApplyObjectState(int object) {
	(void)object;
}

void VoskEngine::part18WalkIn() {
	// Only the left half of the hero shows at the edge.
	const CorridorWalk w = { 319, 142, 4, 1, 15, 295, 142, false, 0, 0, 0 };
	corridorWalk(w);
}

void VoskEngine::part18UseBottleOnTap() {
	if (_objectsState[0] == 0) {
		voskSay(211, 1, 905);
		return;
	}
	if (_objectsState[0] == 2) {
		voskSay(212, 1, 906);
		return;
	}
	drawAnimRect(kTapOffset, 3850, 28, 29, false, kAnimBlendCopy);
	playRoomSound(47, 71);
	const int wait = _gameVersion == 3 ? 120 : 200;
	waitForTimer(wait);
	waitForTimer(wait);
	drawAnimRect(kTapOffset, 3038, 28, 29, false, kAnimBlendCopy);
	voskSay(213, 2, 907);
	_objectsState[0] = 2;
	partMainUpdateObjectState(1);
}

void VoskEngine::part18UseSlugOnGrating() {
	for (int i = 1; i <= 2; i++) {
		drawAnimRect(kGratingOffset, 31 + (i - 1) * 1519, 31, 48, false, kAnimBlendCopy);
		waitForTimer(120);
	}
	const int16 kept = _currentPart;
	_currentPart = 191;
	fadeOut(768);
	part19();
	// The scene kept the men's room as the player left it in the room mask buffer.
	copyLayerToScreen(_roomMaskSurface);
	part18SetUpRoom();
	fillScreenRows(144, 56, 0);
	drawVerbsPanel();
	drawInventory(1, 0);
	removeObjectFromInventory(53);
	fadeIn(768);
	// A quit keeps its code 255, also one that came before the scene set 191 (which would
	// otherwise send the dispatcher into the scene again).
	_currentPart = _quitRequested ? 255 : kept;
	voskSay(215, 1, 908);
}

} // End of namespace Vosk
