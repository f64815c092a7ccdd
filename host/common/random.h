#ifndef COMMON_RANDOM_H
#define COMMON_RANDOM_H

#include "common/str.h"

namespace Common {

// A named pseudo-random generator. Its sequence for a given seed is the same on every machine:
// it is a fixed 32-bit xorshift generator of its own, not the C library's.
//
// The starting seed is the configuration's "random_seed" when that key is set (so a run can be
// repeated; headless runs set it by default), and otherwise comes from the clock.
class RandomSource {
public:
	explicit RandomSource(const String &name);

	void setSeed(uint32 seed);
	uint32 getSeed() const { return _seed; }
	const String &getName() const { return _name; }

	// A number from 0 to max, both included (max 0xFFFFFFFF gives any 32-bit value).
	uint getRandomNumber(uint max);
	// 0 or 1.
	uint getRandomBit();
	// A number from min to max, both included; min when max is below min.
	uint getRandomNumberRng(uint min, uint max);
	// The same for signed bounds.
	int getRandomNumberRngSigned(int min, int max);

private:
	uint32 next();

	String _name;
	uint32 _seed;
	uint32 _state;
};

} // End of namespace Common

#endif
