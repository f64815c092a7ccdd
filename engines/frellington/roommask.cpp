/*
 * Keeps a room's walkable area as one bit per pixel: readRoomMask loads the bytes, isMaskPixelSet
 * tests a pixel and fillMaskArea rewrites a rectangle, all on an array the caller owns.
 */
#include "frellington/roommask.h"

#include "common/stream.h"

namespace Frellington {

Common::String roomMaskFileName(int room) {
	return Common::String::format("r%02d.msk", room);
}

bool readRoomMask(Common::SeekableReadStream &stream, Common::Array<byte> &mask) {
	if (stream.size() != (int64)kRoomMaskBytes)
		return false;
	Common::Array<byte> bytes;
	bytes.resize(kRoomMaskBytes);
	stream.seek(0);
	if (stream.read(bytes.data(), kRoomMaskBytes) != kRoomMaskBytes)
		return false;
	mask.swap(bytes);
	return true;
}

bool isMaskPixelSet(const Common::Array<byte> &mask, int x, int y) {
	if (x < 0 || x >= kRoomWidth || y < 0 || y >= kRoomHeight || mask.size() < kRoomMaskBytes)
		return false;
	// A row takes 40 bytes, so pixel (10, 2) is in byte 2 * 40 + 1 = 81, under bit 0x80 >> 2 =
	// 0x20.
	return (mask[y * 40 + x / 8] & (0x80 >> (x & 7))) != 0;
}

void fillMaskArea(Common::Array<byte> &mask, int x1, int y1, int x2, int y2, bool blocked) {
	if (mask.size() < kRoomMaskBytes)
		return;
	// A rectangle wholly outside the room ends up with its start past its end, so the loops do
	// nothing.
	x1 = MAX(x1, 0);
	y1 = MAX(y1, 0);
	x2 = MIN(x2, kRoomWidth - 1);
	y2 = MIN(y2, kRoomHeight - 1);
	for (int y = y1; y <= y2; y++) {
		for (int x = x1; x <= x2; x++) {
			byte &b = mask[y * 40 + x / 8];
			const byte bit = (byte)(0x80 >> (x & 7));
			if (blocked)
				b &= (byte)~bit;
			else
				b |= bit;
		}
	}
}

} // End of namespace Frellington
