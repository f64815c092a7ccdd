#ifndef COMMON_CRC_H
#define COMMON_CRC_H

#include "common/types.h"

namespace Common {

// CRC-32 as used by zlib, ZIP and PNG: polynomial 0x04C11DB7 reflected (0xEDB88320), initial
// value and final XOR 0xFFFFFFFF. The check value of "123456789" is 0xCBF43926.
class CRC32 {
public:
	// The checksum of a whole buffer.
	static uint32 checksum(const byte *data, uint32 size);
	// Continues a running checksum: start with crc = 0 and feed the data in order, a buffer at a
	// time; the result after each call is the checksum of everything fed so far.
	static uint32 update(uint32 crc, const byte *data, uint32 size);
};

// CRC-16/CCITT-FALSE: polynomial 0x1021, not reflected, initial value 0xFFFF, no final XOR. The
// check value of "123456789" is 0x29B1. `init` lets a caller continue a running value or use
// another start value (0 gives the XMODEM variant, check value 0x31C3).
class CRC16 {
public:
	static uint16 checksum(const byte *data, uint32 size, uint16 init = 0xFFFF);
};

} // End of namespace Common

#endif
