// Palette events: the input is a module block at 0x28000 whose first byte counts the event
// records (16 bytes apart from offset 1); they are queued and run for 20 frames.

#include "fuzz.h"

#include "testing/byte_writer.h"

#include "common/system.h"

#include "veltrink/palette_scd.h"

namespace {

struct NullPaletteManager : PaletteManager {
	void setPalette(const byte *, uint, uint) override {}
	void grabPalette(byte *, uint, uint) const override {}
};

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	// A fade from black of 16 colours toward the data at 0x80, and a cycle of two lists.
	Fuzz::Bytes b(0x100, 0);
	b[0] = 2;
	const byte fade[4] = {2, 0, 0x20, 15};
	memcpy(&b[1], fade, 4);
	Testing::writeBE32(b, 5, 0x28080);
	b[9] = b[10] = 0xFF;
	const byte cycle[4] = {0x86, 1, 0x80, 1};
	memcpy(&b[17], cycle, 4);
	Testing::writeBE32(b, 21, 0x28080);
	Testing::writeBE32(b, 25, 0x280A0);
	b[29] = b[30] = 0xFF;
	for (int i = 0; i < 16; i++)
		b[0x80 + 2 * i] = 0x0E, b[0x81 + 2 * i] = (byte)(0x42 + i);
	seeds.add("fade_and_cycle", b);
	Fuzz::Bytes g(0x40, 0);
	g[0] = 1;
	const byte grey[4] = {8, 0, 0x00, 0};
	memcpy(&g[1], grey, 4);
	Testing::writeBE32(g, 5, 0x28030);
	g[9] = g[10] = 0xFF;
	g[0x30] = 0x0E;
	g[0x31] = 0x42;
	seeds.add("grey", g);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 5)
		return;
	Veltrink::VMInfo vm;
	Veltrink::GfxState state(vm);
	NullPaletteManager pm;
	Veltrink::SCDPalette pal(nullptr, &pm, state);
	Veltrink::ResourcePointer module(data, (uint32)size, 0x28000, 0x28000);
	int count = data[0] > 13 ? 13 : data[0];
	for (int i = 0; i < count && 1 + 16 * i + 4 <= (int)size; i++)
		pal.enqueueEvent(module + (1 + 16 * i));
	for (int f = 0; f < 20; f++) {
		pal.processEventQueue();
		pal.update();
	}
	Fuzz::keep(pal.workingColor(0) + pal.displayColor(64) + pal.getSystemPalette()[3]);
}
