// Game part 5: the left one of the photographer's two rooms, with the paper; and the routines
// that part 5 and part 6 share. The right 96 columns of part 5's picture are the left 96 columns
// of part 6's, so that x in part 6 is x + 224 in part 5; each room keeps the piece of the other
// that scrolls into view at the start of the animation buffer (224 x 144, rows of 224 bytes).

#include "vosk/parts/room_data.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

const int32 PART_05_ROOM_DATA_OFFSETS[kRoomDataOffsetsCount] = {
	125, 5, 20, 4, 253, 262, 265, 437, 3313, 329, 405, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0
};

namespace {

// The width of the other room's piece kept in the animation buffer.
const int kPieceWidth = 224;
// The hero's step during a scroll for walk frames 0 to 8.
const int kScrollWalkSteps[9] = { 6, 8, 8, 9, 5, 10, 9, 6, 6 };
// The window of the scrolls' foreground masks, in part 5's coordinates.
const int kScrollMaskX = 205, kScrollMaskY = 92, kScrollMaskWidth = 134, kScrollMaskHeight = 19;

} // End of anonymous namespace

void VoskEngine::part5() {
	if (isCDVersion())
		playMusic(10, false);
	_gameState.enableLight = 1;
	// Part 6's picture, with what stands in it, for the piece that scrolls into view.
	loadRoomData(272, 271, 274, 273, 270);
	setVerbPanelColors();
	setInventoryPanelColors();
	static const int kPart6Anims[] = { 237, 238, 0 }, kPhotographerAnims[] = { 239, 240, 0 },
	                 kTalkAnims[] = { 241, 242, 0 }, kPaperAnims[] = { 243, 244, 0 };
	loadAnimData(kPart6Anims, 32256);
	loadAnimData(kPhotographerAnims, 33198);
	loadAnimData(kTalkAnims, 42851);
	if (_objectsState[61]) {
		part5And6SavePhotographerBackground();
		part5And6DrawPhotographer();
	}
	if (_objectsState[63])
		part5And6DrawTripod(false);
	if (_objectsState[62])
		part5And6DrawCamera(0);
	copyArea(_animData, 0, kPieceWidth, _roomImage + (kScreenWidth - kPieceWidth), kScreenWidth, kPieceWidth,
	         kRoomHeight, false);

	loadRoomData(247, 246, 249, 248, 245);
	loadAnimData(kPaperAnims, 32256);
	partMainSetExecuteAction(1, &VoskEngine::part5ExecuteAction);
	_updateRoomBackground = &VoskEngine::part5UpdateBackground;
	part5ApplyPaperState(255);
	loadActionData(234);
	memcpy(_roomDataOffsets, PART_05_ROOM_DATA_OFFSETS, sizeof(_roomDataOffsets));
	setRoomWalkBounds(0, 0, 319, 143, 0, 0);

	if (!restoreRoomAfterLoad(true, true)) {
		_walkDataLastIndex = 1;
		_walkDataCurrentIndex = 1;
		if (_currentPart == 50) {
			debugC(9, kDebugVosk, "Entering PART_05_HELPER_6");
			copyLayerToScreen(_roomImageSurface);
			_pendingAction.verb = 1;
			fadeIn(624);
			part5WalkVoskToScene();
		}
		// Codes 51 and 52 keep the screen and palette that the arriving scroll left.
	}
	enterPartLoop();
	runPartLoopWhile(50, 52);
	leavePartLoop();
	stopSound();

	if (_gameLoaded || _currentPart == 60)
		return;
	if (_currentPart == 255) {
		fadeOut(768);
		return;
	}
	// Leaving for the map: the photographer, his tripod and his camera appear in part 6.
	if (_objectsState[63] == 0) {
		_objectsState[63] = 1;
		_objectsState[62] = 1;
		_objectsState[61] = 1;
	}
	memcpy(_currentPalette, _paletteBuffer, 624);
	fadeOut(624);
}

void VoskEngine::part5ExecuteAction(int action) {
	debugC(9, kDebugVosk, "part5ExecuteAction %d", action);
	switch (action) {
	case 101:
		voskSay(201, 2, 478);
		break;
	case 102:
		part5ScrollRight();
		break;
	case 103:
		part5TakePaper();
		break;
	case 104:
		voskSay(203, 2, 479);
		break;
	case 105:
		_currentPart = 40;
		break;
	default:
		partUnhandledAction("part5ExecuteAction", action, false);
		break;
	}
}

void VoskEngine::part5ApplyPaperState(int object) {
	(void)object;
	if (_objectsState[60] == 0) {
		part5And6DrawPaperFrame(0);
		return;
	}
	part5And6DrawPaperFrame(1);
	static const int kPaperAreas[] = { 24, 27, 28, 29 };
	for (int a : kPaperAreas)
		roomArea(a).object = 0;
}

void VoskEngine::part5TakePaper() {
	playAnimRects(27526, 32280, 1470, 30, 49, 3, &VoskEngine::part5UpdateBackground);
	addObjectToInventory(21, 56);
	_objectsState[60] = 1;
	if (_gameVersion == 1)
		_progressCounter++;
	part5ApplyPaperState(255);
}

void VoskEngine::part5WalkVoskToScene() {
	walkVoskIn(0, 141, 2, 51, 123);
}

void VoskEngine::part5And6CyclePalette() {
	if (compareGameTick(61)) {
		scrollPalette(160, 167);
		setPaletteRange(160, 167);
	}
	scrollPalette(168, 178);
	setPaletteRange(168, 178);
	if (compareGameTick(8, 16)) {
		scrollPalette(179, 184);
		setPaletteRange(179, 184);
	}
	if (compareGameTick(1, 32)) {
		scrollPalette(185, 191);
		setPaletteRange(185, 191);
	}
}

void VoskEngine::part5And6PlayStreetSound() {
	static const int kStreetSounds[] = { 21, 22, 23, 18 };
	if (getRandomNumber(14) == 0)
		playSound(kStreetSounds[getRandomNumber(3)], 1);
}

void VoskEngine::part5UpdateBackground() {
	part5And6CyclePalette();
	if (compareGameTick(1) && _gameVersion != 3)
		part5And6PlayStreetSound();
	if (_gameFeatures & kFeatureAdLib)
		playSound(17, 1);
}

void VoskEngine::part5ScrollRight() {
	static const RoomScroll kScroll = { "part5ScrollRight", true, 235, 236, kPieceWidth, 28, 14, 220, 205, 15, -224, 60, true,
	                                  &VoskEngine::part5UpdateBackground };
	scrollRooms(kScroll);
}

void VoskEngine::scrollRooms(const RoomScroll &s) {
	const Common::Array<uint8> heights = loadResource(s.heightsId);
	Common::Array<uint8> mask;
	if (s.maskId)
		mask = loadResource(s.maskId);
	const uint8 *frames = _voskFrames[s.right ? 1 : 3];
	if (s.resetTicks)
		_gameTicks = 8;
	int x = s.startX;
	int y = 0;
	for (int i = 1; i <= s.steps;) {
		if (compareGameTick(1, 16)) {
			const int shift = 8 * i;
			composeScrollLayer(s.right, shift, s.pieceWidth);
			if (i <= s.walkSteps) {
				x += (s.right ? 1 : -1) * kScrollWalkSteps[MIN<int>(_walkCurrentFrame, 8)];
				if (x < s.minX)
					error("%s: assertion failed: xPos >= %d", s.name, s.minX);
				if (x - s.minX >= (int)heights.size())
					error("%s%s: x %d lies beyond the height table, resource %d", resourceFilePrefix(s.heightsId).c_str(),
					      s.name, x, s.heightsId);
				y = heights[x - s.minX];
				WalkData::setNextFrame(s.right ? 2 : 4, _walkCurrentFrame);
			} else {
				_walkCurrentFrame = 0;
			}
			// The hero's picture, hidden where the foreground mask says so.
			const uint8 *picture = frames + 1500 * MIN<int>(_walkCurrentFrame, 8);
			const int screenLeft = x - s.heroLeft - (s.right ? shift : s.pieceWidth - shift);
			for (int row = 0; row < 50; row++) {
				const int py = y - 49 + row;
				if (py < 0 || py >= kRoomHeight)
					continue;
				for (int col = 0; col < 30; col++) {
					const uint8 p = picture[row * 30 + col];
					const int sx = screenLeft + col, px = x - s.heroLeft + col;
					if (p == 0 || sx < 0 || sx >= kScreenWidth)
						continue;
					const int mx = px - kScrollMaskX, my = py - kScrollMaskY;
					if (!mask.empty() && mx >= 0 && mx < kScrollMaskWidth && my >= 0 && my < kScrollMaskHeight) {
						const uint m = my * kScrollMaskWidth + mx;
						if (m < mask.size() && mask[m] == 1)
							continue;
					}
					_roomMask[py * kScreenWidth + sx] = p;
				}
			}
			copyLayerToScreen(_roomMaskSurface);
			i++;
		}
		if (s.background)
			(this->*s.background)();
		waitForTimer(-1, true);
	}
	_walkData[0].setPos(x + s.endDx, y, s.right ? 2 : 4, 0);
	_walkData[0].setDefaultScale();
	_currentPart = s.endCode;
}

void VoskEngine::part5And6DrawPaperFrame(int frame) {
	copyAnimToRoom(41926, 32256 + 12 * frame, 4, 3);
}

void VoskEngine::part5And6SavePhotographerBackground() {
	copyArea(_animData, 56999, 23, _roomImage + 23521, kScreenWidth, 23, 49, false);
}

void VoskEngine::part5And6DrawPhotographer() {
	copyAnimToRoom(23521, 38343, 23, 49);
}

void VoskEngine::part5And6DrawTripod(bool onScreen) {
	copyAnimToRoom(28668, 32340, 23, 33);
	if (onScreen)
		drawAnimRect(28668, 32340, 23, 33, false, kAnimBlendCopy);
}

void VoskEngine::part5And6DrawCamera(int frame) {
	copyAnimToRoom(26756, 32256 + 42 * frame, 7, 6);
}

} // End of namespace Vosk
