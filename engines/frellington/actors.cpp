// The two actors: their pictures, the scale and placement by the feet position, the composition
// of one room frame (background, actors behind foreground objects, inventory panel, text), the
// pick-up and the frame animations of the rooms.

#include "common/textconsole.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/logic.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

// Where a scaled actor picture goes.
struct ActorGeometry {
	// The picture's left edge is x - halfWidth and its top y + offset - 48, where (x, y) is the
	// feet position.
	int width, height, halfWidth, offset;
};

// All divisions drop the fraction. At scale 50 the picture is 13 by 24 with a halfWidth of 6; the
// offset is 24 for Fennick, whose picture then ends exactly at y, and 26 for Bexel, who stands 2
// pixels lower. At 100 both offsets are 0.
ActorGeometry geometry(int scale, bool bexel) {
	ActorGeometry g;
	g.width = scale * 27 / 100;
	g.height = scale * 48 / 100;
	g.halfWidth = scale * 13 / 100;
	g.offset = bexel ? (100 - scale) * 48 / 90 : (100 - scale) * 48 / 100;
	return g;
}

} // End of anonymous namespace

// The archive m01 must be open. The first picture index is the direction, 0 to 7, the second the
// walking frame, 0 to 3; the names starting with w and b belong to Bexel, those with g and f to
// Fennick.
void FrellingtonEngine::loadMainActorSprites() {
	GxlArchive *m01 = _m01Gxl.get();
	if (!m01)
		error("loadMainActorSprites() The archive m01 is not open");
	_bexelReachRightSprite = m01->loadSurface("wreachr.pcx");
	_bexelReachLeftSprite = m01->loadSurface("wreachl.pcx");
	_fennickReachRightSprite = m01->loadSurface("greachr.pcx");
	_fennickReachLeftSprite = m01->loadSurface("greachl.pcx");
	for (int d = 0; d < 8; d++) {
		_bexelStandSprites[d] = m01->loadSurface(Common::String::format("wstand%d.pcx", d).c_str());
		_fennickStandSprites[d] = m01->loadSurface(Common::String::format("gstand%d.pcx", d).c_str());
		for (int f = 0; f < 4; f++) {
			_bexelWalkSprites[d][f] = m01->loadSurface(Common::String::format("bwalk%d%d.pcx", d, f).c_str());
			_fennickWalkSprites[d][f] = m01->loadSurface(Common::String::format("fwalk%d%d.pcx", d, f).c_str());
		}
	}
}

void FrellingtonEngine::unloadMainActorSprites() {
	_bexelReachRightSprite.reset();
	_bexelReachLeftSprite.reset();
	_fennickReachRightSprite.reset();
	_fennickReachLeftSprite.reset();
	for (int d = 0; d < 8; d++) {
		_bexelStandSprites[d].reset();
		_fennickStandSprites[d].reset();
		for (int f = 0; f < 4; f++) {
			_bexelWalkSprites[d][f].reset();
			_fennickWalkSprites[d][f].reset();
		}
	}
}

int FrellingtonEngine::getActorScaleFromY(int y) {
	return _logic ? _logic->getActorScaleFromY(y) : 100;
}

// The arguments describe the new frame, while the members still hold the last one until the end.
// Whether an actor is present is decided by the members: an x of -1 there means absent. The
// arguments are stored even for an absent actor, so a caller has to pass -1 on for it, or the next
// call will draw it.
int FrellingtonEngine::drawActors(int direction, int bexelSpriteKind, int fennickSpriteKind, int frame, int bexelX, int bexelY,
                                  int fennickX, int fennickY) {
	updateRoomAnimations();
	if (!_screen || !_backgroundSurface)
		return _bexelScale;
	const int d = CLIP(direction, 0, 7), f = CLIP(frame, 0, 3);

	// With nobody in the room only background and inventory are shown; the stored placement stays
	// as it was and the result is 100, not the last scale.
	if (_bexelX == -1 && _fennickX == -1) {
		QJSurface view(*_backgroundSurface);
		if (_inventoryItemsCount > 0)
			view.drawSurfaceTransparent(_inventorySurface.get(), 0, 0);
		_screen->drawSurface(&view, 0, 0);
		return 100;
	}

	Common::ScopedPtr<QJSurface> bexelPicture, fennickPicture;
	ActorGeometry bg = {}, fg = {};
	if (_bexelX != -1) {
		_bexelScale = getActorScaleFromY(bexelY);
		bg = geometry(_bexelScale, true);
		// Kind 0 walks, 1 stands and any other value reaches. Reaching has only two pictures:
		// directions 5 to 7 take the left one, 0 to 4 the right one. The frame matters for walking
		// alone.
		const QJSurface *source = bexelSpriteKind == 0 ? _bexelWalkSprites[d][f].get()
		                          : bexelSpriteKind == 1 ? _bexelStandSprites[d].get()
		                          : (d > 4 ? _bexelReachLeftSprite.get() : _bexelReachRightSprite.get());
		// Below scale 4 the width comes out as 0, and the actor is left out.
		if (bg.width > 0 && bg.height > 0) {
			bexelPicture.reset(new QJSurface(bg.width, bg.height));
			bexelPicture->scaleSurface(source);
			// The foreground objects are handled in the actor's own scaled picture, before the two
			// actors are combined, since each may stand at a different depth.
			if (_scrollPosition == 0)
				drawStaticRoomObjects(_currentRoomNumber, bexelX, bexelY, bg.offset, bg.halfWidth, bexelPicture.get());
		}
	}
	if (_fennickX != -1) {
		_fennickScale = getActorScaleFromY(fennickY);
		fg = geometry(_fennickScale, false);
		const QJSurface *source = fennickSpriteKind == 0 ? _fennickWalkSprites[d][f].get()
		                          : fennickSpriteKind == 1 ? _fennickStandSprites[d].get()
		                          : (d > 4 ? _fennickReachLeftSprite.get() : _fennickReachRightSprite.get());
		if (fg.width > 0 && fg.height > 0) {
			fennickPicture.reset(new QJSurface(fg.width, fg.height));
			fennickPicture->scaleSurface(source);
			if (_scrollPosition == 0)
				drawStaticRoomObjects(_currentRoomNumber, fennickX, fennickY, fg.offset, fg.halfWidth, fennickPicture.get());
		}
	}

	QJSurface view(*_backgroundSurface);
	// The actor with the smaller y is further back and is drawn first. With Bexel at y 300 and
	// Fennick at 250, pass 0 draws Fennick and pass 1 Bexel over him; at equal y Fennick ends up
	// on top.
	const bool fennickFirst = bexelY > fennickY;
	for (int pass = 0; pass < 2; pass++) {
		const bool fennick = (pass == 0) == fennickFirst;
		if (fennick && fennickPicture)
			view.drawSurfaceTransparent(fennickPicture.get(), fennickX - fg.halfWidth, fennickY + fg.offset - 48);
		else if (!fennick && bexelPicture)
			view.drawSurfaceTransparent(bexelPicture.get(), bexelX - bg.halfWidth, bexelY + bg.offset - 48);
	}
	if (_scrollPosition != 0)
		warning("CHECKME - drawActors - drawStaticRoomObjects2(tempBackground);");
	if (_inventoryItemsCount > 0)
		view.drawSurfaceTransparent(_inventorySurface.get(), 0, 0);
	if (_isTextVisible)
		drawCurrentText(_currentTextX, _currentTextY, &view);
	_screen->drawSurface(&view, 0, 0);

	// Kept so that refreshActors can repeat this frame with a changed background, panel or text.
	_bexelX = bexelX;
	_bexelY = bexelY;
	_fennickX = fennickX;
	_fennickY = fennickY;
	_actorDirection = direction;
	_bexelSpriteKind = bexelSpriteKind;
	_fennickSpriteKind = fennickSpriteKind;
	_actorFrame = frame;
	return _bexelScale;
}

void FrellingtonEngine::refreshActors() {
	drawActors(_actorDirection, _bexelSpriteKind, _fennickSpriteKind, _actorFrame, _bexelX, _bexelY, _fennickX, _fennickY);
}

// Only stores the position; it shows with the next drawActors, and an x of -1 takes the actor out
// of the room.
void FrellingtonEngine::setBexelPosition(int x, int y) {
	_bexelX = x;
	_bexelY = y;
}

void FrellingtonEngine::setFennickPosition(int x, int y) {
	_fennickX = x;
	_fennickY = y;
}

// The current actor reaches (kind 2) while the other stands (kind 1); both turn towards the
// object.
void FrellingtonEngine::drawActorReachObject(int objectId, int frame) {
	const int direction = getObjectDirection(objectId);
	if (isActorBexel())
		drawActors(direction, 2, 1, frame, _bexelX, _bexelY, _fennickX, _fennickY);
	else
		drawActors(direction, 1, 2, frame, _bexelX, _bexelY, _fennickX, _fennickY);
}

void FrellingtonEngine::pickupObject(int objectId, uint8 &stateFlags, uint8 flagMask, int inventoryObjectId) {
	drawActorReachObject(objectId, 0);
	// The reach is held a second, the room's animations going on every 50 ms; the hold is timed
	// as a whole, so that on a machine whose frames are slower than a step it still lasts a
	// second and not a frame for each of its 20 steps.
	const uint32 end = getUnpausedMillis() + 1000;
	while (millisUntil(end) > 0 && !shouldQuit()) {
		// The last wait is cut to the time left, so the hold does not run a full step over.
		waitMillis(MIN<uint32>(50, millisUntil(end)));
		updateRoomAnimations();
	}
	// Both actors go back to standing, but nothing is drawn here: the next refreshActors shows it.
	// A quit ends the hold early and still completes the pick-up below.
	_bexelSpriteKind = 1;
	_fennickSpriteKind = 1;
	// The object in the room and the one in the inventory have separate ids: the first vanishes,
	// the second appears. Flags and places change before the panel and the background are renewed.
	moveObjectToNowhere(objectId);
	stateFlags |= flagMask;
	moveObjectToRoom(inventoryObjectId, kRoomInventory);
	refreshInventory(false);
	loadRoomBackground();
}

// A negative count plays backwards: start 5 with count -3 shows 5, 4, 3. A count of 0 shows no
// frames, though redrawFirstFrame still draws the start picture.
void FrellingtonEngine::playAnimation(const char *prefix, int startIndex, int count, int x, int y, int redrawFirstFrame,
                                      uint delayMs) {
	Common::Array<int> frames;
	if (count > 0) {
		for (int i = 0; i < count; i++)
			frames.push_back(startIndex + i);
	} else {
		for (int n = startIndex; n > startIndex + count; n--)
			frames.push_back(n);
	}
	for (int n : frames) {
		updateRoomAnimations();
		const Common::String name = Common::String::format("%s%d.pcx", prefix, n);
		drawRoomImageToScreen(name.c_str(), x, y);
		// The background gets the picture too, because drawActors builds each frame from it and
		// would otherwise wipe the picture off the screen.
		drawRoomImageToBackground(name.c_str(), x, y);
		waitMillis(delayMs);
	}
	if (redrawFirstFrame != 0) {
		const Common::String name = Common::String::format("%s%d.pcx", prefix, startIndex);
		drawRoomImageToScreen(name.c_str(), x, y);
		drawRoomImageToBackground(name.c_str(), x, y);
	}
}

void FrellingtonEngine::playAnimationLoops(const char *prefix, int startIndex, int count, int x, int y, int redrawFirstFrame,
                                           uint delayMs, int loopCount) {
	for (int i = 0; i < loopCount; i++)
		playAnimation(prefix, startIndex, count, x, y, redrawFirstFrame, delayMs);
}

} // End of namespace Frellington
