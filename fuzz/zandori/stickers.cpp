// The sticker file: each sticker's x, y, width, height and pixels at its offset of the fixed
// table. Stickers are read by number, for the first, a middle and the last entries.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/resources.h"

using namespace ZandoriFixtures;

namespace {

Testing::TestHost *host = nullptr;

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
}

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer file = filled(200, 0);
	const ByteBuffer head = { 10, 0, 20, 0, 4, 2, 1, 2, 3, 4, 5, 6, 7, 8 };
	memcpy(file.data(), head.data(), head.size());
	memcpy(file.data() + 91, head.data(), head.size());
	seeds.add("two", file);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (!host->writeGameFile("ORMUND.6", data, (uint32)size))
		return;
	Zandori::ResourceManager res;
	uint32 sum = 0;
	for (int index : { 0, 1, 2, 3, 60, 136, 137, -1 }) {
		Zandori::Sticker s;
		if (!res.getSticker(index, s))
			continue;
		const Zandori::ByteBuffer pixels = res.loadStickerPixels(s);
		sum += pixels.size() + s._x + s._y;
	}
	keep(sum);
}
