// The diagnostic overlay of the game screen: walk boxes, sprites, hot spots and exits outlined and
// named, the protagonist's feet, head and walk target marked, and the room, position and frame.

#include "zandori/zandori.h"

#include "engines/advancedDetector.h"

#include "zandori/text.h"

namespace Zandori {

namespace {

// Draws markings over the finished picture of the screen surface without changing any room state,
// and answers two questions about the detected game. The painter does nothing until the screen,
// the room and the small font exist. It reads the room's lists in a fixed order, so text and lines
// drawn later cover earlier ones, and it marks the whole surface dirty at the end.
const byte kBoxColour = 13, kSpriteColour = 14, kHotspotColour = 12, kExitColour = 200, kMarkColour = 13;

} // End of anonymous namespace

void ZandoriEngine::paintDebugLayer() {
	if (!_screen || !_roomManager || !_smallFont)
		return;
	Graphics::ManagedSurface &screen = *_screen;
	const Graphics::Font &font = *_smallFont;
	RoomManager &room = *_roomManager;
	for (const WalkBox &b : room._currentRoomWalkboxes)
		drawRect(screen, b._x, b._y, b._w, b._h, kBoxColour);
	for (const Sprite &s : room._currentRoomAnims) {
		// A z-order of 255 leaves the sprite out, outline and label alike.
		if (s._zOrder == 255)
			continue;
		drawRect(screen, s._x, s._y, s._w, s._h, kSpriteColour);
		drawTextOnScreen(screen, font, Common::String::format("S %d", s._index), s._x, s._y, 640, kSpriteColour);
	}
	// Hot spot labels count from after the sprites: with 5 sprites, index 7 reads "HS 2".
	const int sprites = (int)room._currentRoomAnims.size();
	for (const HotSpot &h : room._currentRoomHotspots) {
		if (h._isSprite || !h._isEnabled)
			continue;
		drawRect(screen, h._x, h._y, h._w, h._h, kHotspotColour);
		drawTextOnScreen(screen, font, Common::String::format("HS %d - %d", h._index - sprites, h._extra), h._x, h._y,
		                 640, kHotspotColour);
	}
	for (uint32 i = 0; i < room._currentRoomExits.size(); i++) {
		const Exit &e = room._currentRoomExits[i];
		// Neighbouring exits get different colours, the third one 202; the cast keeps the sum
		// within a palette index.
		drawRect(screen, e._x, e._y, e._w, e._h, (byte)(kExitColour + i));
		drawTextOnScreen(screen, font, Common::String::format("Exit %u -> Room %d", i, e._targetRoom), e._x, e._y, 640,
		                 (byte)(kExitColour + i));
	}
	drawPos(screen, _ormund._x, _ormund._y, kMarkColour);
	drawPos(screen, _ormund._x, _ormund._y - kOrmundH, kMarkColour);
	drawPos(screen, _walkTarget.x, _walkTarget.y, kMarkColour);
	// Two pixels of leading between the three status lines, at 0, h and 2 * h.
	const int h = font.getFontHeight() + 2;
	drawTextOnScreen(screen, font, Common::String::format("Room number: %d", room._currentRoom), 0, 0, 640, kMarkColour);
	drawTextOnScreen(screen, font, Common::String::format("Ormund pos: %d, %d (%d)", _ormund._x, _ormund._y,
	                                                      _ormund._y - kOrmundH),
	                 0, h, 640, kMarkColour);
	drawTextOnScreen(screen, font, Common::String::format("Frame number: %u", _chrono->getFrameCount()), 0, 2 * h, 640,
	                 kMarkColour);
	_screen->makeAllDirty();
}

uint32 ZandoriEngine::getFeatures() const {
	// Without a description the answer is 0, not a crash.
	return _gameDescription ? _gameDescription->flags : 0;
}

Common::String ZandoriEngine::getGameId() const {
	return _gameDescription ? Common::String(_gameDescription->gameId) : Common::String();
}

} // End of namespace Zandori
