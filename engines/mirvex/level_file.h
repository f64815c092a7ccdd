#ifndef MIRVEX_LEVEL_FILE_H
#define MIRVEX_LEVEL_FILE_H

// The level file's layout, read and written field by field in big-endian order. A level block:
//   walls            32 x 32 bytes, [x][y]
//   features         31 x 31 x 5 records of 5 bytes (type, closed, level, x, y), [x][y][slot]
//   robot grid       32 x 32 bytes
//   food grid        32 x 32 bytes
//   start            cell x, cell y, heading (3 bytes)
//   things           16-bit count, then per thing: type, alive, heading, then fine x and y
//                    (32-bit each)
//   moved objects    16-bit count, then per record: type (a load: 33 to 36 or 46), level (1 to 8),
//                    cell x, cell y (0 to 31)
// Saved games hold the same blocks, followed by the open-airlock count (32-bit).

#include "common/array.h"
#include "common/types.h"

namespace Common {
class ReadStream;
class WriteStream;
}

namespace Mirvex {

struct LevelMap;

// The most things, and the most moved-object records, a level block holds.
const uint16 kMaxLevelRecords = 1024;

// Reads one level block; false when the stream ends early or a value is out of range (then map
// holds partial data and must be thrown away).
bool readLevel(Common::ReadStream &in, LevelMap &map);
void writeLevel(Common::WriteStream &out, const LevelMap &map);

// The whole level file for a set of levels.
Common::Array<byte> writeLevelFile(const LevelMap *levels, int count);
// Reads a whole level file into levels[0 .. 7]; false, levels untouched, when it is malformed.
bool readLevelFile(const byte *data, uint32 size, LevelMap *levels, int &count);

} // End of namespace Mirvex

#endif
