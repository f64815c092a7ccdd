// A stored sprite: the first six bytes are the width, the height and the converted size
// (little-endian 16-bit), the rest the stored run-length stream. A conversion that succeeds
// gives whole rows of exactly the width that fill the converted size (a converted size too
// small for the height keeps the rows that fit).

#include "fuzz.h"

#include <cstdlib>

#include "fixtures/sprite_writer.h"
#include "nibra/types.h"

namespace {

Fuzz::Bytes seed(uint16 w, uint16 h, uint16 converted, const NibraFixtures::Bytes &stored) {
	Fuzz::Bytes b = { (byte)w, (byte)(w >> 8), (byte)h, (byte)(h >> 8), (byte)converted, (byte)(converted >> 8) };
	b.insert(b.end(), stored.begin(), stored.end());
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("rows", seed(10, 2, 12, NibraFixtures::bytesOf({ 0x4F, 0x05, 1, 2, 3, 4, 5 })));
	seeds.add("solid", seed(70, 1, 12, NibraFixtures::bytesOf({ 0xBF, 7, 0xC7 })));
	NibraFixtures::Pixels p;
	for (int i = 0; i < 40 * 6; i++)
		p.push_back(i % 37 < 10 ? NibraFixtures::kTransparent : i % 37 < 20 ? 5 : i);
	seeds.add("mixed", seed(40, 6, 0xFFFF, NibraFixtures::encodeSprite(p)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 6)
		return;
	Nibra::SpriteResource r;
	r.header.width = READ_LE_UINT16(data) % 1024;
	r.header.height = READ_LE_UINT16(data + 2) % 256;
	r.header.convertedSize = READ_LE_UINT16(data + 4);
	const bool ok = Nibra::spriteDecompressTile(r, data + 6, (uint32)(size - 6));
	if (ok) {
		uint32 pos = 0, rows = 0;
		while (rows < r.header.height && pos + 2 <= r.data.size()) {
			const uint32 len = READ_LE_UINT16(r.data.data() + pos);
			if (len < 2 || pos + len > r.data.size())
				abort();
			pos += len;
			rows++;
		}
		if (pos != r.data.size())
			abort();
		NibraFixtures::Pixels pixels;
		if (!NibraFixtures::decodeHostForm(r.data, r.header.width, rows, pixels))
			abort();
	}
	Fuzz::keep((uint32)r.data.size() + ok);
}
