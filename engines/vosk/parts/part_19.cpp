// Game part 19: the ladies' room. Until the slug scene has played, the two women there send the
// hero out again; the scene itself (room code 191) is played for game part 18.

#include "vosk/parts/corridor.h"
#include "vosk/parts/room_data.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

// Runs the room in two ways, chosen by _currentPart. On an ordinary visit it walks the hero in
// and, while _objectsState[59] is 0, turns him out again at once; otherwise the part loop takes
// over and actions go to part19ExecuteAction(). With code 191 it plays the women's scene and
// returns into the action of part 18 that called it. The scene ends by setting state 59, which
// keeps the women out of the room picture on later visits.
const int32 PART_19_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	20, 2, 2, 1, 33, 46, 51, 259, 3359, 155, 231, 84, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

typedef VoskEngine V;

const V::PartAction kActions[] = {
	{ 101, nullptr, 0, { { 201, 1, 909 } } },
	{ 105, nullptr, 0, { { 205, 1, 913 } } },
	{ 106, nullptr, 232, {} },
	{ 107, &V::part19LookAtSink, 0, {} },
	{ 108, nullptr, 0, { { 208, 1, 916 } } },
	{ 109, &V::part19UsePapyrusOnDryer, 0, {} },
};

// The women's run-length frames: the table of words, counted from the base.
const int kWomenTable = 16463, kWomenBase = 3609;
// The frames of the papyrus at the dryer.
const int kDryerTable = 852, kDryerBase = -1;

// Where the two women speak, and in which colours.
const int kWoman0[5] = { 243, 92, 63, 23, 33 };
const int kWoman1[5] = { 227, 91, 0, 63, 63 };

// Decodes frame n of a frame table onto dst (the screen or the room image).
void decodeTableFrame(VoskEngine &e, int table, int base, int n, uint8 *dst, bool zeroTransparent) {
	// The size passed on follows the destination: kRoomSize for the room image, a full screen for
	// everything else. So dst has to be one of these two buffers.
	const int size = dst == e._roomImage ? kRoomSize : kScreenWidth * kScreenHeight;
	e.decodeTableFrameTo(dst, size, table, base, n, false, zeroTransparent);
}

} // End of anonymous namespace

void VoskEngine::part19() {
	if (isCDVersion())
		playMusic(2, false);
	_gameState.enableLight = 1;
	loadRoomData(117, 116, 119, 118, 115);
	static const int kAnims[] = { 110, 111, 112, 113, 114, 0 };
	loadAnimData(kAnims, 0);
	loadActionData(109);
	memcpy(_roomDataOffsets, PART_19_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, -1, -1);
	// The scene branches off before the action handler and the loop are set up, because part 18's
	// own action is still running underneath and sets up its room again afterwards.
	if (_currentPart == 191) {
		part19SlugCutscene();
		return;
	}
	partMainSetExecuteAction(1, &VoskEngine::part19ExecuteAction);
	part19ApplyObjectState(255);
	if (!restoreRoomAfterLoad(true, true)) {
		copyLayerToScreen(_roomImageSurface);
		_pendingAction.verb = 1;
		fadeIn(768);
		part19WalkIn();
		if (_objectsState[59] == 0) {
			part19EnterAndLeave();
			if (!_gameLoaded && _currentPart != 191)
				fadeOutLeavingPart();
			return;
		}
		enterPartLoop();
	}
	runPartLoopWhile(190, 190);
	leavePartLoop();
	if (_currentPart != 191)
		fadeOutLeavingPart();
}

void VoskEngine::part19ExecuteAction(int action) {
	static const int kStallLines[3][2] = { { 202, 910 }, { 203, 911 }, { 204, 912 } };
	// Actions 102 to 104 are the stalls: 103 gives k = 1, so text 203 with speech 911. The range
	// test has to stay first, as it guards the index into kStallLines.
	const int k = action - 102;
	if (k >= 0 && k <= 2 && part18And19SayFromStall(k, kStallLines[k][0], kStallLines[k][1]))
		return;
	runPartAction(kActions, ARRAYSIZE(kActions), action, "part19ExecuteAction");
}

// Only 2 and 255 (all objects) have an effect. The frame goes into the room image, not the screen,
// so part19() calls this before it copies that image to the screen.
void VoskEngine::part19ApplyObjectState(int object) {
	if ((object == 2 || object == 255) && _objectsState[59] == 0)
		decodeTableFrame(*this, kWomenTable, kWomenBase, 1, _roomImage, true);
}

void VoskEngine::part19DrawTalkingFrame(int n) {
	decodeTableFrame(*this, kWomenTable, kWomenBase, n, _screenVGA, true);
}

void VoskEngine::part19WalkIn() {
	const CorridorWalk w = { 319, 142, 1, 1, 15, 295, 142, false, 0, 0, 0 };
	corridorWalk(w);
}

// Reverses part19WalkIn(): the hero stopped at 295, 142, so the way out starts there and ends at
// 319, 142. The new part code 232 is set last, after the walk is over.
void VoskEngine::part19EnterAndLeave() {
	part19DrawTalkingFrame(46);
	waitForTimer(60);
	voskSayAndWait(225, 1, 927);
	retreatWalkDataLastIndex();
	buildWalkPath(295, 142, 319, 142);
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
	_currentPart = 232;
}

// Each woman has her own frames, from 35 for woman 0 and from 40 for woman 1. Phase 1 shows the
// first of them, phase 2 a random one; offsets 0 to 4 stay within the speaker's five.
void VoskEngine::part19UpdateWomenDialogue(int phase) {
	const int base = _part19SpeakingWoman == 0 ? 35 : 40;
	if (phase == 1)
		part19DrawTalkingFrame(base);
	else if (phase == 2)
		part19DrawTalkingFrame(base + getRandomNumber(4));
}

// Draws one frame each time the tick test passes, up to 34. The counter then rests at 35, which
// the scene uses as its sign that the animation is finished.
void VoskEngine::part19UpdateBackground() {
	if (compareGameTick(3, 64) && _gameState.partCounters[1] <= 34) {
		part19DrawTalkingFrame(_gameState.partCounters[1]);
		_gameState.partCounters[1]++;
	}
}

// The scene changes talkSpeed to 5 and puts the player's value back in its last line, so an early
// return would have to restore it too.
void VoskEngine::part19SlugCutscene() {
	const uint8 talkSpeed = _gameState.talkSpeed;
	_gameState.talkSpeed = 5;
	// The men's room as the player left it, for part 18 to show again.
	memcpy(_roomMask, _screenVGA, kRoomSize);
	// This overwrites the screen, so the copy into the room mask must come first. The women's
	// first frame is then stored in the room image as part of the background.
	copyLayerToScreen(_roomImageSurface);
	part19DrawTalkingFrame(1);
	memcpy(_roomImage, _screenVGA, kRoomSize);
	fadeIn(624);

	const DialogueCallback talk = &VoskEngine::part19UpdateWomenDialogue;
	_part19SpeakingWoman = 0;
	cutsceneSayWithCallback(kWoman0[0], kWoman0[1], kWoman0[2], kWoman0[3], kWoman0[4], 212, 3, 920, talk);
	for (int n = 2; n <= 9; n++) {
		part19DrawTalkingFrame(n);
		waitForTimer(60);
	}
	cutsceneSayStart(kWoman1[0], kWoman1[1], kWoman1[2], kWoman1[3], kWoman1[4],
	                 { DialogueText(215, 1, 921), DialogueText(216, 2, 922) });
	// Frames 10 to 34 play from the background callback while the second woman speaks.
	_gameState.partCounters[1] = 10;
	_part19SpeakingWoman = 1;
	_updateRoomBackground = &VoskEngine::part19UpdateBackground;
	waitForEndOfCutsceneDialogue(kWoman1[0], kWoman1[1], kWoman1[2], kWoman1[3], kWoman1[4]);
	_updateRoomBackground = nullptr;
	// If the speech ends early, say with the counter at 20, this loop shows frames 20 to 34 before
	// the scene goes on.
	while (_gameState.partCounters[1] < 35) {
		part19UpdateBackground();
		waitForTimer(-1);
	}
	for (int n = 47; n <= 48; n++) {
		part19DrawTalkingFrame(n);
		waitForTimer(30);
	}
	for (int i = 0; i < 3; i++) {
		part19DrawTalkingFrame(49);
		waitForTimer(30);
		part19DrawTalkingFrame(50);
		waitForTimer(30);
		playSound(46, 1);
	}
	part19DrawTalkingFrame(51);
	waitForTimer(30);

	static const struct {
		int woman, num, count, speech;
	} kLines[] = { { 0, 218, 1, 923 }, { 1, 219, 2, 924 }, { 0, 221, 2, 925 }, { 1, 223, 2, 926 } };
	// num is the first text and count the number of texts: 219 with count 2 takes 219 and 220, and
	// the next entry goes on at 221.
	for (const auto &line : kLines) {
		_part19SpeakingWoman = line.woman;
		const int *w = line.woman == 0 ? kWoman0 : kWoman1;
		cutsceneSayWithCallback(w[0], w[1], w[2], w[3], w[4], line.num, line.count, line.speech, talk);
	}
	_objectsState[59] = 1;
	fadeOut(624);
	_gameState.talkSpeed = talkSpeed;
}

void VoskEngine::part19LookAtSink() {
	// State 58 makes sure that the object is handed out only once.
	if (_objectsState[58] == 1) {
		voskSay(211, 1, 919);
		return;
	}
	voskSayAndWait({ DialogueText(206, 1, 914), DialogueText(207, 1, 915) });
	for (int i = 1; i <= 2; i++) {
		// A frame is 28 x 49 = 1372 bytes, so the two start at 866 and 2238 in the animation data.
		copyArea(_screenVGA, 84 * kScreenWidth + 230, kScreenWidth, _animData + 866 + (i - 1) * 1372, 28, 28, 49, false);
		waitForTimer(120);
	}
	addObjectToInventory(12, 47);
	_objectsState[58] = 1;
	part19ApplyObjectState(255);
}

void VoskEngine::part19UsePapyrusOnDryer() {
	if (_objectsState[2] == 1) {
		voskSay(210, 1, 918);
		return;
	}
	for (int k = 1; k <= 4; k++) {
		decodeTableFrame(*this, kDryerTable, kDryerBase, k, _screenVGA, false);
		waitForTimer(45);
	}
	// Frame 5 stays up while the papyrus is looked at; stopSound() ends the dryer's sound before
	// frame 6 is shown.
	decodeTableFrame(*this, kDryerTable, kDryerBase, 5, _screenVGA, false);
	playRoomSound(45, 72);
	partMainLookAtPapyrus(true);
	part19ApplyObjectState(255);
	stopSound();
	decodeTableFrame(*this, kDryerTable, kDryerBase, 6, _screenVGA, false);
	voskSayAndWait(209, 1, 917);
}

} // End of namespace Vosk
