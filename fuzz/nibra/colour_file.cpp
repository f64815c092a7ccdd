// COLORS.DAT: the first byte picks the runtime version and a palette number, the second a
// fade length; the rest is the colour file. The palette is selected with a fade, stepped to
// its end, rotated and shown. A short or missing palette stops the engine through error().

#include "fuzz.h"

#include "common/ptr.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "nibra/nibra.h"
#include "testing/testing.h"

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("two", chosen(0x10, chosen(4, NibraFixtures::colourFileBytes(2))));
	seeds.add("many-v3", chosen(0x55, chosen(0, NibraFixtures::colourFileBytes(87))));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2)
		return;
	const byte version = 1 + data[0] % 3;
	const uint16 index = data[0] >> 2;
	const uint16 fade = data[1];
	Testing::TestHost host;
	if (!host.writeGameFile("VIX/ENGLISH/COLORS.DAT", data + 2, (uint32)(size - 2)))
		return;
	Common::ScopedPtr<Nibra::NibraEngine> e = NibraFixtures::makeEngine(host, "vix", version);
	if (!e)
		return;
	e->pathSetGameDataDir(Common::Path("VIX/ENGLISH"));
	e->paletteLoadWithFade(0, 0);
	e->paletteLoadWithFade(index, fade);
	for (int i = 0; i < 300 && e->fadeActive(); i++)
		e->paletteFadeStep(1 + (i & 3));
	e->paletteApplyBrightness(index);
	e->paletteVsyncFlip();
	Fuzz::keep(e->currentPalette()[0] + e->currentPalette()[767]);
}
