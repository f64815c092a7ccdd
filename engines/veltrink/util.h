#ifndef VELTRINK_UTIL_H
#define VELTRINK_UTIL_H

// Small computations the game did its own way: unpacking of packed data blocks, two-digit BCD
// numbers and CD time stamps, and the game's random-number generator, whose exact sequence the
// game logic depends on.

#include "common/types.h"

namespace Veltrink {

class Util {
public:
	enum BCDResolution {
		kBCDMinutesSecondsFrames = 0, // 75 frames a second, the CD's time code
		kBCDHoursMinutesSeconds = 1
	};

	// Unpacks one packed stream of at most srcSize bytes into dst, which holds dstSize bytes.
	// Returns the number of bytes written, or -1 when the stream ends early, would write past
	// dstSize, or refers back to a byte that was never written (distance 0 included).
	static int decodeSCDData(const uint8 *src, uint32 srcSize, uint8 *dst, uint32 dstSize);

	static uint8 toBCD(uint8 v);
	static uint8 fromBCD(uint8 b);
	static uint32 makeBCDTimeStamp(uint32 ms, BCDResolution resolution);
	static uint32 decodeBCDTimeStamp(uint32 stamp, BCDResolution resolution);

	static void rngReset();
	static uint16 rngMakeNumber();
	// low + (range * number) / 65536, the product taken as a signed 32-bit value.
	static uint16 rngGetNumberFromRange(uint16 low, uint16 range);
};

} // End of namespace Veltrink

#endif
