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

#include "common/types.h"

namespace Tovan {

// The 12-byte magic of a generation (1 or 2).
const char *tqzMagic(int version);

} // End of namespace Tovan

#endif
