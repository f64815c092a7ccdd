// KEYBOARD.DAT, the keyboard map: a text ending in a 0 byte, then pairs of a virtual-key code
// and a contact. A map is taken whole or not at all: a refused map is empty, a taken one
// names no contact above 23.

#include "fuzz.h"

#include <cstdlib>

#include "fixtures/game_writer.h"
#include "nibra/nibra.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("pairs", NibraFixtures::keyboardMapBytes("Nibra keyboard", { { 'U', 0 }, { ' ', 1 }, { 13, 7 }, { 9, 13 } }));
	seeds.add("text-only", NibraFixtures::keyboardMapBytes("no pairs", {}));
	seeds.add("contact-24", NibraFixtures::keyboardMapBytes("", { { 'A', 24 } }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	byte map[256];
	const bool loaded = Nibra::parseKeyboardMap(data, (uint32)MIN<size_t>(size, 65536), map);
	uint32 sum = 0;
	for (int k = 0; k < 256; k++) {
		if (map[k] != 0xFF && (map[k] > 23 || !loaded))
			abort();
		sum += map[k];
	}
	Fuzz::keep(sum);
}
