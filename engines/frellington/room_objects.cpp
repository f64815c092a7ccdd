/*
 * Holds the engine's changeable copies of the two object tables and answers which object lies at a
 * point, where it is and who carries it. The two init methods must fill the copies before the
 * other methods can give useful answers. Room changes to an object are written to the copy, and
 * for inventory objects the current actor's quantity changes along with it. Static pieces take a
 * second path: loading draws them into the background and keeps their sprites, and drawing later
 * puts those sprites over an actor who stands behind them.
 */
#include "frellington/room_objects.h"

#include "common/debug.h"

#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/screen.h"

namespace Frellington {

namespace {

bool isInventoryObject(int objectId) {
	return objectId >= kInventoryObjectFirst && objectId < kInventoryObjectFirst + kInventoryObjectCount;
}

} // End of anonymous namespace

// Copies the constant table over the working array, so running it again undoes every room change
// made since.
void FrellingtonEngine::initRoomObjects() {
	for (int i = 0; i < kRoomObjectCount; i++)
		_roomObjects[i] = kRoomObjects[i];
}

// The pointer leads into the engine's working copy, so a write through it changes the game state.
// An id outside 0 to 403 gives null, which callers must check.
RoomObject *FrellingtonEngine::getRoomObject(int objectId) {
	return objectId >= 0 && objectId < kRoomObjectCount ? &_roomObjects[objectId] : nullptr;
}

Common::String FrellingtonEngine::getRoomObjectName(int objectId) {
	const RoomObject *o = getRoomObject(objectId);
	return o && o->_name ? Common::String(o->_name) : Common::String();
}

// An unknown id gives the same answer as an object that is nowhere, so callers can't tell the two
// apart from the result.
int FrellingtonEngine::getObjectRoom(int objectId) const {
	return objectId >= 0 && objectId < kRoomObjectCount ? _roomObjects[objectId]._roomNumber : kRoomNowhere;
}

int FrellingtonEngine::getObjectDirection(int objectId) const {
	return objectId >= 0 && objectId < kRoomObjectCount ? _roomObjects[objectId]._direction : 0;
}

void FrellingtonEngine::moveObjectToRoom(int objectId, int roomNumber) {
	RoomObject *o = getRoomObject(objectId);
	if (!o)
		return;
	o->_roomNumber = roomNumber;
	// Other objects are done once their room is set; inventory ids also add one to the quantity
	// held by the current actor, on each call.
	if (!isInventoryObject(objectId))
		return;
	if (isActorBexel())
		setBexelInventoryItemQuantity(objectId, getBexelInventoryItemQuantity(objectId) + 1);
	else
		setFennickInventoryItemQuantity(objectId, getFennickInventoryItemQuantity(objectId) + 1);
}

// Both actors share one record per inventory object, so its room can't be cleared just because one
// of them gives the object up. With one held by each, the first call leaves 0 and 1 and keeps the
// room; a call for the other actor then leaves 0 and 0 and sets kRoomNowhere.
void FrellingtonEngine::moveObjectToNowhere(int objectId) {
	RoomObject *o = getRoomObject(objectId);
	if (!o)
		return;
	if (!isInventoryObject(objectId)) {
		o->_roomNumber = kRoomNowhere;
		return;
	}
	if (isActorBexel())
		setBexelInventoryItemQuantity(objectId, getBexelInventoryItemQuantity(objectId) - 1);
	else
		setFennickInventoryItemQuantity(objectId, getFennickInventoryItemQuantity(objectId) - 1);
	// This must come after the quantity is lowered, as it tests what is left with both actors and
	// not just the current one.
	if (getBexelInventoryItemQuantity(objectId) == 0 && getFennickInventoryItemQuantity(objectId) == 0)
		o->_roomNumber = kRoomNowhere;
}

// Ids are tried in rising order and the first hit wins, so where two boxes in a room overlap, the
// lower id hides the higher one at the shared points.
int FrellingtonEngine::findRoomObjectIdAtPoint(int x, int y) {
	for (int i = 0; i < kRoomObjectCount; i++) {
		const RoomObject &o = _roomObjects[i];
		if (o._roomNumber == _currentRoomNumber && o._x1 <= x && x <= o._x2 && o._y1 <= y && y <= o._y2)
			return i;
	}
	return kObjectNone;
}

void FrellingtonEngine::initStaticRoomObjects() {
	for (int i = 0; i < kStaticRoomObjectCount; i++)
		_staticRoomObjects[i] = kStaticRoomObjects[i];
}

// Slot i of the sprite array belongs to row range.first + i, and drawStaticRoomObjects relies on
// the same pairing. A hidden piece is skipped but still uses up its slot, so the later pieces
// don't shift.
void FrellingtonEngine::loadStaticRoomObjects(int roomNumber) {
	if (roomNumber < 0 || roomNumber >= kRoomCount || !_roomGxl)
		return;
	const StaticRoomObjectRange &range = kStaticRoomObjectsMap[roomNumber];
	for (int i = 0; i < range.count && i < kMaxStaticRoomObjects; i++) {
		const StaticRoomObject &s = _staticRoomObjects[range.first + i];
		if (s._x == -1)
			continue;
		debug(1, "%s", s._name);
		_staticRoomObjectSprites[i] = _roomGxl->loadRoomSurface(Common::String::format("%s.pcx", s._name).c_str());
		// The background gets the picture at once; the sprite stays in its slot because it is
		// needed again whenever an actor passes behind the piece.
		_backgroundSurface->drawSurfaceTransparent(_staticRoomObjectSprites[i].get(), s._x, s._y);
	}
}

void FrellingtonEngine::unloadStaticRoomObjects() {
	for (int i = 0; i < kMaxStaticRoomObjects; i++)
		_staticRoomObjectSprites[i].reset();
}

// The indexes count from the room's first piece, not from the start of the table, and both ends
// are included. For room 2, whose slice starts at row 5, indexes 1 to 2 change rows 6 and 7, and
// both get the same x and y. An x of -1 hides them. The right edge and base line keep their table
// values.
void FrellingtonEngine::setStaticRoomObjectPosition(int roomNumber, int firstIndex, int lastIndex, int x, int y) {
	if (roomNumber < 0 || roomNumber >= kRoomCount)
		return;
	unloadStaticRoomObjects();
	const StaticRoomObjectRange &range = kStaticRoomObjectsMap[roomNumber];
	for (int i = MAX(firstIndex, 0); i <= lastIndex && i < range.count; i++) {
		_staticRoomObjects[range.first + i]._x = x;
		_staticRoomObjects[range.first + i]._y = y;
	}
	// Reloading fills the slots for the new state: a piece that was hidden until now had no sprite
	// loaded.
	loadStaticRoomObjects(roomNumber);
}

// Draws into the actor's own surface, whose top left corner stands at (left, top) on the screen.
// With actorX 60, halfWidth 20, actorY 130 and yOffset 0 that corner is (40, 82), so room 0's
// speaker at (39, 125) lands at (-1, 43).
void FrellingtonEngine::drawStaticRoomObjects(int roomNumber, int actorX, int actorY, int yOffset, int halfWidth,
                                              QJSurface *actorSurface) {
	if (roomNumber < 0 || roomNumber >= kRoomCount || !actorSurface)
		return;
	const int left = actorX - halfWidth, right = actorX + halfWidth;
	const int top = actorY + yOffset - 48;
	const StaticRoomObjectRange &range = kStaticRoomObjectsMap[roomNumber];
	for (int i = 0; i < range.count && i < kMaxStaticRoomObjects; i++) {
		const StaticRoomObject &s = _staticRoomObjects[range.first + i];
		// An actor exactly on the base line counts as in front, so the piece is not drawn over it.
		if (s._x == -1 || actorY >= s._baseY)
			continue;
		// The first two tests ask whether an edge of the actor falls within the piece. The third
		// catches a piece narrower than the actor: for a piece from 110 to 119 and an actor from
		// 100 to 130, neither edge is inside, yet they overlap.
		const bool overlaps = (left >= s._x && left <= s._x2) || (right >= s._x && right <= s._x2) || (left <= s._x && right >= s._x2);
		if (overlaps)
			actorSurface->drawSurfaceTransparent(_staticRoomObjectSprites[i].get(), s._x - left, s._y - top);
	}
}

} // End of namespace Frellington
