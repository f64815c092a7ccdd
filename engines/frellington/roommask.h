#ifndef FRELLINGTON_ROOMMASK_H
#define FRELLINGTON_ROOMMASK_H

// The walk mask of a room ("r%02d.msk"): exactly 6000 bytes, 150 rows of 40 bytes, one bit per
// pixel of the 320x150 room, the most significant bit the leftmost pixel; a set bit is walkable.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Frellington {

static const int kRoomWidth = 320;
static const int kRoomHeight = 150;
static const uint32 kRoomMaskBytes = 6000;

// The file of room n's mask.
Common::String roomMaskFileName(int room);
// Reads a whole mask; false (mask unchanged) when the stream does not hold exactly 6000 bytes.
bool readRoomMask(Common::SeekableReadStream &stream, Common::Array<byte> &mask);
// Whether pixel (x, y) is walkable; never outside the room.
bool isMaskPixelSet(const Common::Array<byte> &mask, int x, int y);
// Sets (walkable) or clears (blocked) the pixels of the rectangle, both corners inclusive, kept
// inside the room.
void fillMaskArea(Common::Array<byte> &mask, int x1, int y1, int x2, int y2, bool blocked);

} // End of namespace Frellington

#endif
