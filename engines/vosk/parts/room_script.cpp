// The room scripts: the table of the game parts' entry routines that the dispatcher runs for room
// codes 0 to 689, and the pieces that every part family shares.

#include "vosk/vosk.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

struct RoomScript {
	int8 gamePart;
	VoskEngine::PartRoutine routine;
	VoskEngine::PartRoutine floppyRoutine; // version 3; null: the routine serves every edition
};

const RoomScript kRoomScripts[] = {
	{ 4, &VoskEngine::part4, nullptr },
	{ 5, &VoskEngine::part5, nullptr },
	{ 6, &VoskEngine::part6, nullptr },
	// Game parts 0 to 2 and 7 to 9.

	// Game parts 10 to 16.

	// Game parts 17 to 26.
	{ 17, &VoskEngine::part17, nullptr },
	{ 18, &VoskEngine::part18, nullptr },
	{ 19, &VoskEngine::part19, nullptr },
	{ 20, nullptr, &VoskEngine::part20Floppy },
	{ 21, &VoskEngine::part21, &VoskEngine::part21Floppy },
	{ 22, &VoskEngine::part22, nullptr },
	{ 23, &VoskEngine::part23, &VoskEngine::part23Floppy },
	{ 24, &VoskEngine::part24, &VoskEngine::part24Floppy },
	{ 25, &VoskEngine::part25, &VoskEngine::part25Floppy },
	{ 26, &VoskEngine::part26, &VoskEngine::part26Floppy },

	// Game parts 27 to 32.

	// Game parts 33 to 68.

};

} // End of anonymous namespace

void VoskEngine::runRoomScript(int gamePart, bool floppy) {
	for (const RoomScript &s : kRoomScripts) {
		if (s.gamePart != gamePart)
			continue;
		// A floppy family that is not there yet leaves the room code unhandled.
		const PartRoutine routine = floppy ? s.floppyRoutine : s.routine;
		if (routine) {
			(this->*routine)();
			return;
		}
	}
	error("partMain() Unhandled part %d", _currentPart);
}

bool VoskEngine::partWarnsOnUnhandledAction(int gamePart) {
	static const int kWarningParts[] = { 1, 2, 7, 8, 9, 10, 11, 34, 35 };
	for (int p : kWarningParts) {
		if (p == gamePart)
			return true;
	}
	return false;
}

void VoskEngine::partUnhandledAction(const char *handler, int action, bool warnOnly) {
	if (warnOnly)
		warning("%s unhandled action %d", handler, action);
	else
		error("%s unhandled action %d", handler, action);
}

void VoskEngine::placeVosk(int x, int y, int facing, int frame) {
	_walkData[0].setPos(x, y, facing, frame);
	_walkData[0].setDefaultScale();
	_walkDataCurrentIndex = 0;
	moveVosk(facing, frame);
	_walkDataLastIndex = 1;
	_walkDataCurrentIndex = 1;
}

void VoskEngine::walkVoskIn(int x0, int y0, int facing, int x1, int y1) {
	_walkData[0].setPos(x0, y0, facing, 0);
	_walkData[0].setDefaultScale();
	_walkDataLastIndex = 0;
	buildWalkPath(x0, y0, x1, y1);
	_walkData[_walkDataLastIndex].frame = 0;
	_walkDataCurrentIndex = 1;
	_gameState.heroWalking = true;
	waitForVoskMove(nullptr, false, false, -1);
}

void VoskEngine::fadeOutLeavingPart() {
	if (_gameLoaded)
		return;
	fadeOut(_currentPart == 255 ? 768 : 624);
}

void VoskEngine::runPartLoopWhile(int first, int last) {
	while (_currentPart >= first && _currentPart <= last && !_gameLoaded)
		runPartLoop();
}

void VoskEngine::decodeAnimTableFrame(int table, int base, int n) {
	const int at = table + 2 * n;
	if (table < 0 || at + 2 > kAnimDataSize)
		error("decodeAnimTableFrame() frame %d of the table at %d lies outside the animation buffer", n, table);
	const int start = base + READ_LE_UINT16(_animData + at);
	if (base < 0 || start >= kAnimDataSize)
		error("decodeAnimTableFrame() frame %d of the table at %d points outside the animation buffer", n, table);
	decodeAnimFrame(_animData + start, kAnimDataSize - start, _screenVGA, kScreenWidth * kScreenHeight, false);
}

void VoskEngine::playAnimRects(int screenOffset, int animOffset, int step, int w, int h, int count,
                               BackgroundCallback background) {
	_gameTicks = 0;
	for (int i = 0; i < count;) {
		if (compareGameTick(1)) {
			drawAnimRect(screenOffset, animOffset + step * i, w, h, false, kAnimBlendCopy);
			i++;
		}
		(this->*background)();
		waitForTimer(-1, true);
	}
}

void VoskEngine::copyAnimToRoom(int roomOffset, int animOffset, int w, int h) {
	if (w <= 0 || h <= 0)
		return;
	if (roomOffset < 0 || roomOffset + (h - 1) * kScreenWidth + w > kRoomSize || animOffset < 0 ||
	    animOffset + w * h > kAnimDataSize)
		error("copyAnimToRoom() block %dx%d at %d from %d lies outside its buffers", w, h, roomOffset, animOffset);
	copyArea(_roomImage, roomOffset, kScreenWidth, _animData + animOffset, w, w, h, false);
}

} // End of namespace Vosk
