#ifndef MIRVEX_BATTLE_MATH_H
#define MIRVEX_BATTLE_MATH_H

// Integer helpers of the battle: the shifts of its fixed-point arithmetic round toward minus
// infinity for negative values too, whatever the compiler does with >> on them.

#include "common/types.h"

namespace Mirvex {

inline int32 shiftRight(int32 v, int n) {
	return v >= 0 ? (v >> n) : ~(~v >> n);
}

// The square root of v, truncated.
inline uint32 isqrt(uint32 v) {
	uint32 r = 0, bit = 1u << 30;
	while (bit > v)
		bit >>= 2;
	while (bit) {
		if (v >= r + bit) {
			v -= r + bit;
			r = (r >> 1) + bit;
		} else {
			r >>= 1;
		}
		bit >>= 2;
	}
	return r;
}

} // End of namespace Mirvex

#endif
