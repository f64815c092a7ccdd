#ifndef VEMRA_OBJECTS_H
#define VEMRA_OBJECTS_H

// The game world: cell states on a grid, the objects (action and graphic) in their pool, the
// object types and groups, and the drawing records the loader fills.

#include "common/array.h"
#include "common/rect.h"
#include "common/types.h"

#include "vemra/actions.h"

namespace Vemra {

// Two-dimensional array, row after row (index x + y * width).
template<class T>
class Array2D {
public:
	Array2D() : width(0), height(0) {}
	void resize(uint16 w, uint16 h) {
		width = w;
		height = h;
		data.resize((uint32)w * h);
	}
	void resize(Common::Point p) { resize((uint16)p.x, (uint16)p.y); }
	void clear() {
		width = height = 0;
		data.clear();
	}
	T &at(uint16 x, uint16 y) { return data[x + (uint32)y * width]; }
	T &at(Common::Point p) { return at((uint16)p.x, (uint16)p.y); }
	// A 16-bit linear index: cells from 65536 on cannot be reached through it.
	T &at(uint16 index) { return data[index]; }
	Common::Point sizes() const { return Common::Point(width, height); }

	Common::Array<T> data;
	uint16 width, height;
};

struct Image;

// A frame of a sequence: the hotspot offset and its image.
struct ImagePos {
	ImagePos() : x(0), y(0), image(nullptr) {}
	int16 x, y;
	Image *image;
};

enum ObjectFlags {
	kObjInUse = 0x01,
	kObjAction = 0x02,
	kObjAnimating = 0x04, // action: the graphic animates a move; graphic: one-shot sequence
	kObjMirrorX = 0x08,
	kObjMirrorY = 0x10,
	kObjSubtitle = 0x20,
	kObjPixelPlaced = 0x40,
	kObjDrawn = 0x80
};

struct Object {
	Object();
	bool isActionObject() const { return (flags & 0x03) == 0x03; }
	bool isGraphicObject() const { return (flags & 0x83) == 0x81; }
	bool isOverlayObject() const { return (flags & 0xE3) == 0xE1; }
	bool isStaticObject() const { return (flags & 0xC1) == 0x81; }

	int16 index;
	uint8 flags;
	uint8 priority;
	Common::Point cell;
	int32 spriteId;
	int32 seqId;
	int16 frame;
	int16 frameCount;
	Common::Point pixelPos;
	int16 ownerIndex;
	uint8 typeId;
	uint8 direction;
	ObjState underCell;
	uint8 inputFlags;
	int16 baseGfx;
	int16 linkedGfx;
	ImagePos *imagePos;
	Common::Array<byte> storage;
};

// An object type: how it acts, its scripts and its action tables.
struct ObjectAction {
	ObjectAction() : actType(0), mask(0), priority(0), storageSize(0), script1(-1), script2(-1) {}
	uint8 actType;
	uint8 mask;
	uint8 priority;
	uint8 storageSize;
	int32 script1;
	Common::Array<Actions> actions;
	int32 script2;
};

// An object group: its member types as bits and as a list, and per type the direction bits a
// cell of the type counts as facing through the group.
struct Unknown1 {
	Common::Array<byte> memberBits;
	Common::Array<byte> memberList;
	Common::Array<byte> memberDirections;
};

} // End of namespace Vemra

#endif
