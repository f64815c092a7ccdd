#ifndef NIBRA_PIXEL_RUNS_H
#define NIBRA_PIXEL_RUNS_H

// Copying and filling the short runs of pixels that pictures are made of: most are a few
// bytes long, moved in at most two overlapping words that stay within the run's own bytes;
// longer ones go to the library.

#include <string.h>

#include "common/types.h"

namespace Nibra {

inline void copyPixelRun(byte *to, const byte *from, uint32 n) {
	if (n >= 16 && n <= 32) {
		byte a[16], b[16];
		memcpy(a, from, 16);
		memcpy(b, from + n - 16, 16);
		memcpy(to, a, 16);
		memcpy(to + n - 16, b, 16);
	} else if (n >= 8 && n < 16) {
		uint64 a, b;
		memcpy(&a, from, 8);
		memcpy(&b, from + n - 8, 8);
		memcpy(to, &a, 8);
		memcpy(to + n - 8, &b, 8);
	} else if (n >= 4 && n < 8) {
		uint32 a, b;
		memcpy(&a, from, 4);
		memcpy(&b, from + n - 4, 4);
		memcpy(to, &a, 4);
		memcpy(to + n - 4, &b, 4);
	} else if (n < 4) {
		if (n > 0)
			to[0] = from[0];
		if (n > 1)
			to[1] = from[1];
		if (n > 2)
			to[2] = from[2];
	} else {
		memcpy(to, from, n);
	}
}

inline void fillPixelRun(byte *to, byte value, uint32 n) {
	if (n >= 8 && n <= 16) {
		const uint64 v = value * 0x0101010101010101ULL;
		memcpy(to, &v, 8);
		memcpy(to + n - 8, &v, 8);
	} else if (n >= 4 && n < 8) {
		const uint32 v = value * 0x01010101u;
		memcpy(to, &v, 4);
		memcpy(to + n - 4, &v, 4);
	} else if (n < 4) {
		if (n > 0)
			to[0] = value;
		if (n > 1)
			to[1] = value;
		if (n > 2)
			to[2] = value;
	} else {
		memset(to, value, n);
	}
}

} // End of namespace Nibra

#endif
