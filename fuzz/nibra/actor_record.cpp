// One actor record in its packed form: the first byte picks the runtime version (1 to 3), the
// rest is the record. Unpacked, packed, unpacked and packed again it must give the same bytes.

#include "fuzz.h"

#include <cstdlib>
#include <cstring>

#include "fixtures/game_writer.h"
#include "nibra/types.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	for (uint8 version = 1; version <= 3; version++) {
		seeds.add("zero-" + std::to_string(version), chosen(version, Bytes(Nibra::actorPackedSize(version), 0)));
		seeds.add("pattern-" + std::to_string(version),
		          chosen(version, NibraFixtures::patternBytes(Nibra::actorPackedSize(version))));
	}
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte version = 1 + c.value % 3;
	const uint32 packed = Nibra::actorPackedSize(version);
	Nibra::Actor a;
	if (!Nibra::actorUnpack(a, version, c.rest, (uint32)c.restSize))
		return;
	byte first[87], second[87];
	if (!Nibra::actorPack(a, version, first))
		abort();
	Nibra::Actor b;
	if (!Nibra::actorUnpack(b, version, first, packed) || !Nibra::actorPack(b, version, second))
		abort();
	if (memcmp(first, second, packed) != 0 || memcmp(first, c.rest, packed) != 0)
		abort();
	Fuzz::keep(a.pc + b.selector);
}
