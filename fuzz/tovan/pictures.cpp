// The pictures of the resource file: run-length scene pictures, megapic pictures and masks (the
// first two input bytes give the megapic's width and height), and 768-byte palettes. The first
// byte chooses the reader.

#include "fuzz.h"

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/resource_writer.h"
#include "tovan/pictures.h"
#include "tovan/tovan.h"

using namespace TovanFixtures;

namespace {

Bytes ramp(int n) {
	Bytes out;
	for (int i = 0; i < n; i++)
		out.push_back((byte)(i % 9 == 0 ? 0 : (i * 7) % 251));
	return out;
}

Bytes withSize(byte w, byte h, const Bytes &picture) {
	Bytes out{ w, h };
	out.insert(out.end(), picture.begin(), picture.end());
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	Bytes street(320 * 200, 9);
	for (int x = 0; x < 320; x++)
		street[100 * 320 + x] = (byte)x;
	seeds.add("rle", chosen(0, encodeRLE(street, 320, 200)));
	seeds.add("megapic", chosen(1, withSize(13, 6, encodeMegaPic(ramp(13 * 6), 13, 6))));
	seeds.add("megapic-runs", chosen(1, withSize(40, 3, encodeMegaPic(Bytes(120, 5), 40, 3))));
	seeds.add("rle-rows", chosen(2, encodeRLE(ramp(50 * 4), 50, 4)));
	seeds.add("palette", chosen(3, ramp(768)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Testing::TestHost host;
	Tovan::TovanEngine engine(g_system, nullptr);
	switch (c.value % 4) {
	case 0: {
		Common::MemoryReadStream s(c.rest, (uint32)c.restSize);
		Common::ScopedPtr<Graphics::ManagedSurface> picture(engine.readRLEImage(0, s));
		keep(picture->getPixel(319, 199));
		break;
	}
	case 1: {
		if (c.restSize < 2)
			return;
		Common::MemoryReadStream s(c.rest + 2, (uint32)c.restSize - 2);
		Graphics::ManagedSurface picture;
		if (engine.readMegaPicImage(&s, c.rest[0], c.rest[1], picture))
			keep(picture.getPixel(picture.w - 1, picture.h - 1));
		break;
	}
	case 2: {
		// A row buffer smaller than the rows, as the second generation's HUD pictures use.
		Common::MemoryReadStream s(c.rest, (uint32)c.restSize);
		Graphics::ManagedSurface picture(50, 4, Graphics::PixelFormat::createFormatCLUT8());
		Tovan::decodeRLERows(s, picture, 64, 6, 40);
		keep(picture.getPixel(49, 3));
		break;
	}
	default: {
		Common::MemoryReadStream s(c.rest, (uint32)c.restSize);
		Graphics::Palette palette(256);
		engine.readPalette(s, palette);
		Tovan::TovanEngine::expandPalette6To8(palette);
		keep(palette.data()[767]);
		break;
	}
	}
}
