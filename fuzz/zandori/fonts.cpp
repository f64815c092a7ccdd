// The game fonts' glyph data: the first byte picks the large or the small fonts, the rest is
// the font file's bytes at the font's offset; every character is drawn on a small surface.

#include "fuzz.h"

#include "graphics/managed_surface.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/fonts.h"

using namespace ZandoriFixtures;

namespace {

Testing::TestHost *host = nullptr;

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
}

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer large;
	for (int i = 0; i < 4800; i++)
		large.push_back((byte)(i * 37));
	seeds.add("large", prefixed({ 1 }, large));
	ByteBuffer small;
	for (int i = 0; i < 2048; i++)
		small.push_back((byte)(i * 11));
	seeds.add("small", prefixed({ 0 }, small));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	const bool large = data[0] & 1;
	SparseFile f;
	f.put(large ? 32200 : 36658, ByteBuffer(data + 1, (uint32)size - 1));
	if (!f.write(host->gameDir() + "/FONT.BIN"))
		return;
	Graphics::ManagedSurface s(30, 30);
	s.clear(9);
	uint32 sum = 0;
	if (large) {
		Zandori::LargeFont font;
		sum += font.load("FONT.BIN") ? 1 : 0;
		for (uint32 c = 0; c < 140; c += 3)
			font.drawChar(s.surfacePtr(), c, (int)(c % 20) - 5, (int)(c % 17) - 5, 7);
	} else {
		Zandori::DoubleSmallFont font;
		sum += font.load("FONT.BIN") ? 1 : 0;
		for (uint32 c = 0; c < 260; c += 5)
			font.drawChar(s.surfacePtr(), c, (int)(c % 30) - 4, (int)(c % 23) - 8, 7);
	}
	keep(sum + s.getPixel(15, 15));
}
