#include "common/random.h"
#include "common/config-manager.h"

#include <chrono>

namespace Common {

RandomSource::RandomSource(const String &name) : _name(name), _seed(0), _state(1) {
	uint32 seed;
	if (ConfMan.hasKey("random_seed")) {
		// Its low 32 bits, on every machine: a long of 32 bits would stop at its largest value.
		seed = (uint32)strtoull(ConfMan.get("random_seed").c_str(), nullptr, 0);
	} else {
		uint64 t = (uint64)std::chrono::steady_clock::now().time_since_epoch().count();
		uint64 w = (uint64)std::chrono::system_clock::now().time_since_epoch().count();
		seed = (uint32)(t ^ (t >> 32) ^ w ^ (w >> 32));
		// Different sources made in the same instant still start apart.
		seed ^= name.hash() * 2654435761u;
	}
	setSeed(seed);
}

void RandomSource::setSeed(uint32 seed) {
	_seed = seed;
	// Spread the seed over the state; xorshift must never hold 0.
	uint32 s = seed * 2654435761u + 0x9E3779B9u;
	s ^= s >> 16;
	_state = s ? s : 0x6D2B79F5u;
}

uint32 RandomSource::next() {
	uint32 x = _state;
	x ^= x << 13;
	x ^= x >> 17;
	x ^= x << 5;
	_state = x;
	return x;
}

uint RandomSource::getRandomNumber(uint max) {
	uint32 r = next();
	if (max >= 0xFFFFFFFFu)
		return r;
	// Scale into 0..max with a multiply, which keeps the spread even without division bias
	// from the low bits.
	return (uint)(((uint64)r * ((uint64)max + 1)) >> 32);
}

uint RandomSource::getRandomBit() {
	return next() >> 31;
}

uint RandomSource::getRandomNumberRng(uint min, uint max) {
	if (max <= min)
		return min;
	return min + getRandomNumber(max - min);
}

int RandomSource::getRandomNumberRngSigned(int min, int max) {
	if (max <= min)
		return min;
	uint32 span = (uint32)((int64)max - (int64)min);
	return (int)((int64)min + (int64)getRandomNumber(span));
}

} // End of namespace Common
