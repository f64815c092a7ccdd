// A packed stream: the first two bytes give the destination's size, the rest is the stream.

#include "fuzz.h"

#include "fixtures/builders.h"
#include "veltrink/util.h"

using namespace VeltrinkFixtures;

namespace {

// Packed data travels behind a big-endian size that withSize() writes and fuzzOne() reads back: 16
// is stored as 00 10 and is passed on as the room for the output. The size is independent of the
// stream, so a stream may ask for more room than it has or fill less.
Fuzz::Bytes withSize(uint16 size, const Bytes &packed) {
	Fuzz::Bytes b;
	Testing::appendBE16(b, size);
	Testing::appendAll(b, packed);
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("short-reference", withSize(16, bytesOf({ 0x18, 0x61, 0x62, 0x63, 0xA3, 0x1F })));
	seeds.add("long-reference", withSize(64, bytesOf({ 0x06, 'x', 0x62, 0x01, 0x1F })));
	seeds.add("literal-run", withSize(80, bytesOf({ 0x03, 0xC2, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x1F })));
	VeltrinkFixtures::Bytes plain;
	// i * 7 wraps at 256 (i = 37 gives 3), yet the 100 values all differ, so no byte repeats.
	for (int i = 0; i < 100; i++)
		plain.push_back((uint8)(i * 7));
	seeds.add("literals", withSize(100, packLiterals(plain)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2)
		return;
	const uint32 dstSize = (uint32)(data[0] << 8 | data[1]);
	// One element more than the size, so that a size of 0 still gives an array with storage.
	Common::Array<uint8> out(dstSize + 1);
	const int n = Veltrink::Util::decodeSCDData(data + 2, (uint32)(size - 2), out.data(), dstSize);
	// n - 1 is an index only when n is positive; for 0 or a negative result the output is not
	// looked at.
	Fuzz::keep(n > 0 ? out[n - 1] + n : 0);
}
