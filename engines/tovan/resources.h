#ifndef TOVAN_RESOURCES_H
#define TOVAN_RESOURCES_H

// The PC resource file "RESOURCE.TQZ". Layout, both generations (little-endian):
//
//   0      12 bytes magic "KJRPTOVW0100" (first generation) or "KJRPTOVW0200" (second)
//   12/526 u16 active actor id, u16 start scene
//   16/530 directory: 1024 entries of three u32 offsets; entries 0..511 belong to scenes
//          1..512 (graphics record, scene block, strings), 512..1023 to objects 1..512
//          (record, block, strings)
//   then the global assets (first generation at 0x3310, second at directory + 0x3000)
//
// The readers are members of TovanEngine (tovan.h); this header names the shared constants.

#include "common/stream.h"
#include "common/types.h"

namespace Tovan {

// How many of `count` records of at least `minRecordBytes` bytes the rest of the stream can
// hold: a count beyond that is damage, and only the records there are read.
inline uint32 recordsInStream(const Common::SeekableReadStream &s, uint32 count, uint32 minRecordBytes) {
	const int64 left = s.size() - s.pos();
	return left <= 0 ? 0 : (uint32)MIN<int64>(count, left / minRecordBytes);
}

// The 12-byte magic of a generation (1 or 2).
const char *tqzMagic(int version);

} // End of namespace Tovan

#endif
