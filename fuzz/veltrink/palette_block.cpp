// The palette's part of a save: magic, bank mask, banks and difference banks; read, applied
// and shown.

#include "fuzz.h"

#include "common/memstream.h"
#include "common/system.h"

#include "fixtures/block_check.h"
#include "veltrink/palette_scd.h"

namespace {

// Colours sent to the host are dropped here, so the palette can be shown without a screen and the
// result is read back from the palette object itself. A run checks and loads the block, then
// applies and updates it.
struct NullPaletteManager : PaletteManager {
	void setPalette(const byte *, uint, uint) override {}
	void grabPalette(byte *, uint, uint) const override {}
};

// Five header bytes, then 128 per bank: 4 banks make 517. The mask does not set the bank count;
// the caller picks both.
Fuzz::Bytes block(byte mask, int banks) {
	Fuzz::Bytes b = {'V', 'K', 'T', 'R', mask};
	for (int i = 0; i < banks * 64; i++) {
		b.push_back(0x0E);
		b.push_back((byte)(0x42 + i));
	}
	return b;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("all_banks", block(0x0F, 4));
	seeds.add("equal", block(0xC3, 2));
	seeds.add("difference", block(0x11, 2));
	seeds.add("empty", block(0x00, 0));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Veltrink::VMInfo vm;
	Veltrink::GfxState state(vm);
	NullPaletteManager pm;
	Veltrink::SCDPalette pal(nullptr, &pm, state);
	// The outcome is not looked at, so the steps below also run after a refused block.
	VeltrinkFixtures::checkThenLoad(data, (uint32)size, [&](Common::ReadStream *s) { return pal.checkState(s); },
	                                [&](Common::ReadStream *s) { pal.loadState(s); });
	pal.postLoadProcess();
	state.setVar(7, 3);
	pal.update();
	Fuzz::keep(pal.workingColor(127) + pal.getSystemPalette()[189]);
}
