// The game's own random numbers: a linear congruential generator over 32 bits.

#include "vemra/vemra.h"

namespace Vemra {

namespace {

uint32 advance(uint32 state) {
	return state * 1103515245u + 12345u;
}

} // End of anonymous namespace

void VemraEngine::rndSeed(uint32 seed) {
	rndState = advance(seed);
}

uint32 VemraEngine::rnd() {
	const uint32 r = rndState;
	rndState = advance(rndState);
	return r;
}

uint32 VemraEngine::rndRange16(uint32 n) {
	const uint32 r = rnd();
	return (((r >> 16) * n) >> 16) & 0xFFFF;
}

} // End of namespace Vemra
