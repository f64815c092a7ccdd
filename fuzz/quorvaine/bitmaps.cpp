// BM pictures, ABM animations and the ABM pixel packing; the first byte chooses the reader.

#include "fuzz.h"

#include "fixtures/bitmap_writer.h"
#include "quorvaine/graphics/bitmap.h"

using namespace QuorvaineFixtures;

namespace {

// Zeros at every seventh place among values 1 to 5, so the pictures mix zero and non-zero pixels:
// 0, 2, 3, 4, 5, 1, 2, 0, 4 and so on.
QuorvaineFixtures::Bytes ramp(uint32 n) {
	QuorvaineFixtures::Bytes out;
	for (uint32 i = 0; i < n; i++)
		out.push_back((byte)(i % 7 == 0 ? 0 : 1 + i % 5));
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// The ramp's length has to match the picture, here 7 * 5 = 35, as 4 * 3 = 12 and 9 * 4 = 36 do
	// for the frames below.
	seeds.add("bm", chosen(0, writeBm(7, 5, ramp(35))));
	Common::Array<AbmFrameData> frames;
	frames.push_back(rawAbmFrame(4, 3, ramp(12), 2, -1));
	frames.push_back(packedAbmFrame(9, 4, ramp(36)));
	seeds.add("abm", chosen(1, writeAbm(frames)));
	seeds.add("abm-count", chosen(1, writeAbm(frames, 5)));
	seeds.add("packed", chosen(2, packAbmPixels(ramp(40))));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const Common::Array<byte> file(c.rest, (uint32)c.restSize);
	switch (c.value % 3) {
	case 0: {
		Quorvaine::IndexedBitmap bitmap;
		if (Quorvaine::decodeBitmap(file, bitmap))
			keep(bitmap.pixels.size() == bitmap.width * bitmap.height ? bitmap.pixels.back() : 0xBAD);
		break;
	}
	case 1: {
		Common::Array<Quorvaine::AbmFrame> frames;
		if (Quorvaine::decodeAbm(file, frames))
			keep(frames.size());
		break;
	}
	default: {
		Common::Array<byte> out;
		// Bit 2 is a flag of its own beside the reader choice: 2 and 5 both leave 2 modulo 3 and
		// come here, but only 5 sets the flag.
		keep(Quorvaine::unpackAbmPixels(file.data(), file.size(), c.value & 4, out) ? out.size() : 0);
		break;
	}
	}
}
