/*
 * Swaps the background picture, moves the camera over it, runs the drawing steps of a frame and
 * keeps the click boxes. updateScreen() moves the camera first, then updates the background, then
 * draws the sprites, so that sprites and picture use the same camera position.
 * _backgroundResourceIndex is -1 while there is no picture, and updateBackground() tests it before
 * touching the picture pointer. The camera is the picture position shown at the window's top left,
 * and the picture size less the window size is its upper limit.
 */
#include "tormvale/resources.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

namespace Tormvale {

namespace {

// The game area between the top and bottom bands.
const int16 kGameAreaWidth = 640, kGameAreaHeight = 316;

} // End of anonymous namespace

// Overwrites the resource index without unloading the old picture, so unloadBackground() has to
// run first, as it does in setBackground().
void TormvaleEngine::loadBackground(const Common::String &pakName, int16 pakSlot) {
	_screen->forgetBackground();
	_backgroundResourceIndex = _res->load<PictureResource>(pakName, pakSlot, 1);
	_backgroundPicture = _res->get<PictureResource>(_backgroundResourceIndex);
	const Graphics::Surface *s = _backgroundPicture->getSurface();
	_backgroundWidth = s->w;
	_backgroundHeight = s->h;
	// A narrow picture is centred; a low one is small: centred, not scrolled, redrawn every
	// frame. A narrow picture of the full height is not small (it may scroll vertically).
	_backgroundDrawX = _backgroundWidth < kGameAreaWidth ? 160 : 0;
	if (_backgroundHeight < kGameAreaHeight) {
		_backgroundDrawY = 141;
		_backgroundSmall = true;
	} else {
		// From row 82 a window of 316 rows reaches row 397, the same rows updateScreen() clips the
		// sprites to.
		_backgroundDrawY = 82;
		_backgroundSmall = false;
	}
	// Scrollable means at least 316 high and not exactly 640 x 316: 1280 x 316 and 320 x 400 both
	// qualify.
	_backgroundScrollable =
	    !((_backgroundWidth == kGameAreaWidth && _backgroundHeight == kGameAreaHeight) || _backgroundSmall);
	initBackgroundDrawDimensions();
}

// The window shown on screen is the smaller of picture and game area, so picture size less window
// size cannot be negative, which the camera limits rely on.
void TormvaleEngine::initBackgroundDrawDimensions() {
	_backgroundDrawWidth = MIN<int16>(_backgroundWidth, kGameAreaWidth);
	_backgroundDrawHeight = MIN<int16>(_backgroundHeight, kGameAreaHeight);
}

void TormvaleEngine::unloadBackground() {
	_screen->forgetBackground();
	if (_backgroundResourceIndex != -1)
		_res->unload(_backgroundResourceIndex);
	_backgroundResourceIndex = -1;
	_backgroundPicture = nullptr;
}

// Sets the index to -1 without unloading, so it must come after unloadBackground() or the loaded
// picture's index is lost. It also releases a locked camera.
void TormvaleEngine::resetBackgroundValues() {
	_backgroundResourceIndex = -1;
	_backgroundPicture = nullptr;
	_backgroundWidth = _backgroundHeight = 0;
	_cameraX = _cameraY = 0;
	_cameraLocked = false;
}

void TormvaleEngine::setBackground(const Common::String &pakName, int16 pakSlot, int16 backgroundFlag) {
	unloadBackground();
	resetBackgroundValues();
	loadBackground(pakName, pakSlot);
	updateBackground(true);
	_backgroundFlag = backgroundFlag;
}

void TormvaleEngine::clearBackground(int16 backgroundFlag) {
	_backgroundFlag = backgroundFlag;
	unloadBackground();
	resetBackgroundValues();
	_screen->clear();
	_backgroundCleared = true;
}

void TormvaleEngine::updateBackground(bool force) {
	// With _scrollingEnabled off, followCameraTo() moves the camera without drawing, so a
	// scrollable picture has to be redrawn here on each call.
	if ((!_scrollingEnabled && _backgroundScrollable) || _backgroundSmall)
		force = true;
	// Returns before the pending jump is looked at, so a jump asked for without a picture waits
	// until one is loaded.
	if (_backgroundResourceIndex == -1) {
		if (force)
			_screen->clear();
		return;
	}
	if (_cameraFollowJump) {
		_cameraFollowJump = false;
		// Without an actor to follow there is nothing to centre on.
		if (_cameraFollowActor != -1 && isActorUsed(_cameraFollowActor)) {
			int16 x, y;
			getActorSpritePosition(_cameraFollowActor, x, y);
			updateCameraPosition(x, y);
		}
		force = true;
	}
	if (force)
		_screen->copyBackground(*_backgroundPicture->getSurface(), _cameraX, _cameraY, _backgroundDrawX, _backgroundDrawY,
		                      _backgroundDrawWidth, _backgroundDrawHeight);
}

void TormvaleEngine::updateCameraPosition(int16 x, int16 y) {
	if (_backgroundSmall) {
		_cameraX = _cameraY = 0;
		return;
	}
	// 320 and 240 are the middle of the game area on screen (82 + 316 / 2 = 240). For a picture
	// 1280 wide, x = 1100 gives 780, cut to 640, and x = 100 gives -220, raised to 0.
	_cameraX = x - 320;
	if (_cameraX > _backgroundWidth - _backgroundDrawWidth)
		_cameraX = _backgroundWidth - _backgroundDrawWidth;
	if (_cameraX < 0)
		_cameraX = 0;
	_cameraY = y - 240;
	if (_cameraY > _backgroundHeight - _backgroundDrawHeight)
		_cameraY = _backgroundHeight - _backgroundDrawHeight;
	if (_cameraY < 0)
		_cameraY = 0;
}

// Only notes the jump; the camera moves at the next updateBackground() that has a picture.
void TormvaleEngine::setCameraFollowsActor(int16 actorIndex) {
	_cameraFollowActor = actorIndex;
	_cameraFollowJump = true;
}

void TormvaleEngine::updateCameraFollowing() {
	if (_cameraFollowActor == -1 || _backgroundResourceIndex == -1 || _cameraLocked || !_backgroundScrollable ||
	    !isActorUsed(_cameraFollowActor))
		return;
	int16 ax, ay;
	getActorSpritePosition(_cameraFollowActor, ax, ay);
	followCameraTo(ax, ay);
}

void TormvaleEngine::followCameraTo(int16 ax, int16 ay) {
	// The actor's place inside the window, shifted by the follow offsets, which the margins and
	// the centre are then compared with.
	const int16 rx = ax - _cameraX + _cameraFollowOffsetX - _backgroundDrawX;
	const int16 ry = ay - _cameraY + _cameraFollowOffsetY - _backgroundDrawY;
	const int16 mx = _backgroundDrawWidth / 10, my = _backgroundDrawHeight / 10;
	const int16 maxX = _backgroundWidth - _backgroundDrawWidth, maxY = _backgroundHeight - _backgroundDrawHeight;
	if (_scrollingEnabled) {
		const int16 oldX = _cameraX, oldY = _cameraY;
		// Moves by half a window once the actor enters the outer tenth. In a 640 window, rx = 600
		// is past 576, so the camera goes 320 right and the actor then stands at 280, unless the
		// picture's edge stops it earlier.
		if (rx > _backgroundDrawWidth - mx) {
			_cameraX += _backgroundDrawWidth / 2;
			if (_cameraX > maxX)
				_cameraX = maxX;
		} else if (rx < mx) {
			_cameraX -= _backgroundDrawWidth / 2;
		}
		if (_cameraX < 0)
			_cameraX = 0;
		if (ry > _backgroundDrawHeight - my) {
			_cameraY += _backgroundDrawHeight / 2;
			if (_cameraY > maxY)
				_cameraY = maxY;
		} else if (ry < my) {
			_cameraY -= _backgroundDrawHeight / 2;
		}
		if (_cameraY < 0)
			_cameraY = 0;
		if (_cameraX != oldX || _cameraY != oldY)
			updateBackground(true);
	} else {
		// Covers half the remaining distance to the centre on each call: rx = 420 moves the camera
		// by 50, then 25, then 12. A distance of 1 rounds to 0 and the camera rests.
		const int16 dx = (rx - _backgroundDrawWidth / 2) / 2, dy = (ry - _backgroundDrawHeight / 2) / 2;
		if (dx > 0) {
			_cameraX += dx;
			if (_cameraX > maxX)
				_cameraX = maxX;
		} else if (dx < 0) {
			_cameraX += dx;
			if (_cameraX < 0)
				_cameraX = 0;
		}
		if (dy > 0) {
			_cameraY += dy;
			if (_cameraY > maxY)
				_cameraY = maxY;
		} else if (dy < 0) {
			_cameraY += dy;
			if (_cameraY < 0)
				_cameraY = 0;
		}
	}
}

void TormvaleEngine::updateScreen(bool forceBackground, int16 pointerX, int16 pointerY) {
	updateCameraFollowing();
	updateBackground(forceBackground);
	_screen->setClipRect(0, 82, 639, 397);
	drawSprites(_cameraX, _cameraY);
	// The full screen is restored before the texts, which may lie outside the game area.
	_screen->setClipRect(0, 0, 639, 479);
	updatePaletteTasks();
	updateActorFrameSounds();
	updateScreenTexts();
	if (pointerX != -1 && pointerY != -1)
		updateCurrZone(pointerX, pointerY);
}

void TormvaleEngine::updateCurrZone(int16 x, int16 y) {
	switch (_currMouseCursor) {
	case 0:
	case 2:
	case 3:
	case 5:
	case 9:
	case 12:
		updateZones(x, y);
		break;
	case 1:
		if (_mainActorIndex != -1 && _zoneActionFlag)
			setActorLookAt(_mainActorIndex, x, y);
		updateZones(x, y);
		break;
	case 8:
		updateDialog(x, y);
		break;
	default:
		break;
	}
}

int16 TormvaleEngine::addClickBox(int16 x1, int16 y1, int16 x2, int16 y2, int16 tag) {
	const int16 slot = _clickBoxes.getFreeSlot();
	ClickBox &box = _clickBoxes[slot];
	box.used = box.enabled = true;
	// The corners may come in any order: (50, 80) and (10, 20) are stored as x 10 to 50, y 20 to
	// 80. isPointInClickBox() counts both edges as inside and relies on this order.
	box.x1 = MIN(x1, x2);
	box.x2 = MAX(x1, x2);
	box.y1 = MIN(y1, y2);
	box.y2 = MAX(y1, y2);
	box.tag = tag;
	return slot;
}

// Where boxes overlap, the lowest slot wins. A tag of -1 accepts boxes of any tag.
int16 TormvaleEngine::findClickBoxAtPos(int16 x, int16 y, int16 tag) const {
	for (int i = 0; i < _clickBoxes.count(); i++) {
		const ClickBox &box = _clickBoxes[i];
		if (box.used && box.enabled && (tag == -1 || box.tag == tag) && isPointInClickBox(i, x, y))
			return i;
	}
	return -1;
}

// Looks at the coordinates alone; whether the slot is used and enabled is for the caller to check.
bool TormvaleEngine::isPointInClickBox(int16 slot, int16 x, int16 y) const {
	const ClickBox &box = _clickBoxes[slot];
	return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

} // End of namespace Tormvale
