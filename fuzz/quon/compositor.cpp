// The CD-i display's field rendering over picture data: the input holds the pixel bytes both
// planes show (the first half plane A, the rest plane B); the choice byte picks each plane's
// coding (colour lookup bitmap, run-length rows or DYUV) and whether the planes are laid over
// each other. One field is latched and rendered twice, so the row walk runs over data the
// previous rows left.

#include "fuzz.h"

#include "fixtures/cdi_display.h"

using namespace QuonFixtures;

namespace {

// Coding and display parameters by the two choice bits of a plane.
const uint32 kCodings[4][2] = { { 3, 0 }, { 3, 2 }, { 5, 0 }, { 3, 1 } };

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	Bytes runs;
	for (int i = 0; i < 240; i++) {
		runs.push_back(0x80 | (i & 0x7F));
		runs.push_back((byte)i);
		runs.push_back(5);
	}
	seeds.add("run-length", chosen(0x05, runs));
	seeds.add("dyuv-bitmap", chosen(0x02 | 0x10, Bytes(384 * 8, 0x37)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Common::Array<byte> bytes(c.rest, c.restSize);
	const size_t half = c.restSize / 2;
	CdiDisplay d;
	uint32 address[2] = { 0, 0 };
	if (half > 0)
		address[0] = d.c.registerBuffer(bytes.data(), (uint32)half);
	if (c.restSize > half)
		address[1] = d.c.registerBuffer(bytes.data() + half, (uint32)(c.restSize - half));
	const uint32 *a = kCodings[c.value & 3];
	const uint32 *b = kCodings[(c.value >> 2) & 3];
	const uint32 overlay = (c.value & 0x10) ? 0x800000 : 0;
	d.field(0, { 0xC0000000 | b[0] << 8 | a[0], 0x78000000 | a[1], 0xC1000109 | overlay, 0xDB00003F,
	             0x80204080, 0x81FFFFFF, 0xCA108080, 0xC7000000 });
	d.field(1, { 0x78000000 | b[1], 0xDC000020, 0xC3000000, 0x80F02000, 0xCB808080, 0xC6FCFCFC });
	for (int p = 0; p < 2; p++) {
		if (address[p])
			d.line(p, 0, 0, 0x40000000 | address[p]);
	}
	d.frame();
	d.frame();
}
