#ifndef FRELLINGTON_ROOM_OBJECTS_H
#define FRELLINGTON_ROOM_OBJECTS_H

// Everything the player can point at: one table of 404 room objects (0 to 27 the town map's
// items, 28 to 77 the inventory objects, 78 to 403 the objects of rooms 0 to 39), and the
// static room objects, pieces of a room's picture drawn over an actor standing behind them.

#include "common/types.h"

namespace Frellington {

static const int kRoomObjectCount = 404;
static const int kStaticRoomObjectCount = 58;
static const int kRoomCount = 40;
static const int kMaxStaticRoomObjects = 6;

// Rooms of an object beside 0 to 39.
enum {
	kRoomNowhere = -2,
	kRoomInventory = 99,
	kRoomMainMap = 100
};

struct RoomObject {
	int32 _roomNumber;
	const char *_name;
	int32 _x1, _y1, _x2, _y2; // hit box, both corners inclusive
	int32 _direction;         // the direction an actor faces after walking to it
	int32 _walkX, _walkY;     // where an actor stands to use it
};

struct StaticRoomObject {
	const char *_name; // the picture "%s.pcx" in the room archive
	int32 _x, _y;      // top left; _x -1 hides it
	int32 _x2;         // right edge for the overlap test
	int32 _baseY;      // drawn over an actor whose feet are above this
};

// A room's slice of the static objects.
struct StaticRoomObjectRange {
	int32 first;
	int32 count;
};

extern const RoomObject kRoomObjects[kRoomObjectCount];
extern const StaticRoomObject kStaticRoomObjects[kStaticRoomObjectCount];
extern const StaticRoomObjectRange kStaticRoomObjectsMap[kRoomCount];

} // End of namespace Frellington

#endif
