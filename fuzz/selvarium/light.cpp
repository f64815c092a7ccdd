#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/effect_writers.h"
#include "selvarium/effects.h"

using namespace SelvariumTest;

// The choice byte: odd values pad the input with zeros to the size of a whole light file, so
// that short inputs reach the pixel conversion too.
void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<byte> whole = lightEffectFile(0x80402010, { { 0, 0, 0xF8FF0000 }, { 5, 3, 0x0800FF00 } });
	seeds.add("whole", chosen(0, whole));
	seeds.add("head", chosen(1, Common::Array<byte>(whole.begin(), whole.begin() + 64)));
	seeds.add("short", chosen(0, Common::Array<byte>(whole.begin(), whole.begin() + 1000)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Choice c = choose(data, size);
	Common::Array<byte> bytes(c.rest, c.rest + c.restSize);
	if ((c.value & 1) && bytes.size() < 18 + 640 * 480 * 4)
		bytes.resize(18 + 640 * 480 * 4);
	Common::MemoryReadStream in(bytes.data(), bytes.size());
	Common::Array<uint32> map;
	if (Selvarium::readLightMap(in, map))
		keep(map[0] ^ map[map.size() - 1]);
}
