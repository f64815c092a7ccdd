/*
 * Writes small COLORS.DAT files and checks how the engine picks a palette from them, fades and
 * rotates it, and hands it to the host. paletteLoadWithFade changes the engine's own six-bit
 * palette, at once for a length of 0 or over later paletteFadeStep calls; paletteVsyncFlip then
 * passes the pending request on in eight bits. Tests therefore read currentPalette for the
 * engine's state and the host's palette only after a flip. Damaged or absent colour files must end
 * in a fatal error with a given message.
 */
#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

// The host is declared first and so destroyed last, after the engine that runs on it. make has to
// succeed before engine is used.
struct PaletteRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	bool make(const Bytes &colours, byte version = 2) {
		if (!host.writeGameFile("VIX/ENGLISH/COLORS.DAT", colours.data(), colours.size()))
			return false;
		engine = NibraFixtures::makeEngine(host, "vix", version);
		engine->pathSetGameDataDir(Common::Path("VIX/ENGLISH"));
		return true;
	}
};

// A palette whose every component is value (six-bit).
Bytes flat(byte value) {
	return Bytes(768, value);
}

TEST(NibraPalette, PalettesByNumber) {
	const Bytes file = NibraFixtures::patternBytes(86 * 768);
	for (byte version : { 2, 3 }) {
		PaletteRig rig;
		ASSERT_TRUE(rig.make(file, version));
		struct Case {
			uint16 index;
			uint32 offset;
		};
		// The offset is the index times 768, kept to 16 bits: 85 * 768 = 65280 still fits, while
		// 86 * 768 = 66048 wraps to 512 and so reads from inside palette 0.
		for (const Case &c : { Case{ 0, 0 }, Case{ 1, 768 }, Case{ 85, 65280 }, Case{ 86, 512 } }) {
			rig.engine->paletteLoadWithFade(c.index, 0);
			const byte *p = rig.engine->currentPalette();
			for (uint i = 0; i < 768; i++) {
				// Version 3 forces entry 0 to black in the engine's palette itself; version 2
				// leaves the file's values there.
				const byte expect = version == 3 && i < 3 ? 0 : file[c.offset + i];
				ASSERT_EQ(p[i], expect) << "palette " << c.index << " byte " << i << " version " << (int)version;
			}
		}
	}
}

TEST(NibraPalette, HostPaletteHasEightBitComponentsAndFixedEnds) {
	Bytes file = flat(63);
	file[3] = 1;
	file[4] = 2;
	file[5] = 3;
	PaletteRig rig;
	ASSERT_TRUE(rig.make(file));
	file[765] = 0;
	rig.engine->paletteLoadWithFade(0, 0);
	const Common::Array<byte> before = rig.host.palette();
	EXPECT_TRUE(rig.engine->paletteRequestPending());
	rig.engine->paletteVsyncFlip();
	const Common::Array<byte> shown = rig.host.palette();
	EXPECT_NE(shown, before);
	// Entry 0 is black and entry 255 full white whatever the file says, here 63 throughout both.
	// The entries between are multiplied by four, so 63 becomes 252, not 255.
	EXPECT_EQ(shown[0], 0);
	EXPECT_EQ(shown[1], 0);
	EXPECT_EQ(shown[2], 0);
	EXPECT_EQ(shown[3], 4);
	EXPECT_EQ(shown[4], 8);
	EXPECT_EQ(shown[5], 12);
	EXPECT_EQ(shown[6], 252);
	EXPECT_EQ(shown[765], 255);
	EXPECT_EQ(shown[767], 255);
	EXPECT_FALSE(rig.engine->paletteRequestPending());
}

TEST(NibraPalette, RequestsWithinAFrameCollapse) {
	Bytes file = flat(10);
	const Bytes second = flat(20);
	file.push_back(second);
	PaletteRig rig;
	ASSERT_TRUE(rig.make(file));
	rig.engine->paletteLoadWithFade(0, 0);
	rig.engine->paletteLoadWithFade(1, 0);
	rig.engine->paletteVsyncFlip();
	// 20 * 4 from the second request; the first would have shown 40. Byte 6 belongs to entry 2,
	// clear of the fixed ends.
	EXPECT_EQ(rig.host.palette()[6], 80);
}

TEST(NibraPalette, FadesStepByTheFramesTicks) {
	Bytes file = flat(0);
	file.push_back(flat(63));
	PaletteRig rig;
	ASSERT_TRUE(rig.make(file));
	rig.engine->paletteLoadWithFade(0, 0);
	rig.engine->paletteLoadWithFade(1, 10);
	EXPECT_TRUE(rig.engine->fadeActive());
	// Fractions are dropped: 63 * 3 / 10 is 18.9 and gives 18. The fourth step reaches tick 12 of
	// 10, so it lands on the target and ends the fade.
	const byte expect[] = { 18, 37, 56, 63 }; // 63 x 3 / 10, 63 x 6 / 10, 63 x 9 / 10, the target
	for (int step = 0; step < 4; step++) {
		rig.engine->paletteFadeStep(3);
		EXPECT_EQ(rig.engine->currentPalette()[6], expect[step]) << step;
		EXPECT_EQ(rig.engine->fadeActive(), step < 3) << step;
	}
	rig.engine->paletteLoadWithFade(0, 0);
	rig.engine->paletteLoadWithFade(1, 10);
	rig.engine->paletteFadeStep(5);
	EXPECT_EQ(rig.engine->currentPalette()[100], 31) << "halfway";
	rig.engine->paletteInterpolate(3, 0);
	EXPECT_EQ(rig.engine->currentPalette()[100], 31) << "a length of 0 changes nothing";

	// A fade of five minutes, two-thirds through, then a frame of more than three minutes (the
	// machine slept): the fade ends on its target.
	rig.engine->paletteLoadWithFade(0, 0);
	rig.engine->paletteLoadWithFade(1, 30000);
	rig.engine->paletteFadeStep(20000);
	EXPECT_EQ(rig.engine->currentPalette()[100], 42) << "two-thirds";
	// Brings the count to 40000 of 30000 ticks, beyond what a signed 16-bit number holds. A count
	// that wrapped negative would leave the fade running.
	rig.engine->paletteFadeStep(20000);
	EXPECT_FALSE(rig.engine->fadeActive());
	EXPECT_EQ(rig.engine->currentPalette()[100], 63);
}

TEST(NibraPalette, Rotation) {
	Bytes file;
	// Entry e holds e % 64 in its three components, so a value tells which entry it came from, up
	// to multiples of 64.
	for (uint e = 0; e < 256; e++)
		for (int c = 0; c < 3; c++)
			file.push_back((byte)(e % 64));
	PaletteRig rig;
	ASSERT_TRUE(rig.make(file));
	rig.engine->paletteLoadWithFade(0, 0);
	rig.engine->paletteApplyBrightness(0);
	EXPECT_EQ(rig.engine->currentPalette()[3], 1);
	// Despite its name the call rotates the entries by the given amount, and all 256 take part,
	// including the two ends that the host palette fixes.
	rig.engine->paletteApplyBrightness(1);
	EXPECT_EQ(rig.engine->currentPalette()[0], 255 % 64) << "entry 255 moves to entry 0";
	EXPECT_EQ(rig.engine->currentPalette()[3], 0) << "entry 0 moves to entry 1";
	EXPECT_EQ(rig.engine->currentPalette()[3 * 255], 254 % 64);
}

TEST(NibraPalette, BrokenColourFiles) {
	{
		PaletteRig rig;
		ASSERT_TRUE(rig.make(Bytes(700, 1)));
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->paletteLoadWithFade(0, 0); },
		                                      "COLORS.DAT is truncated while reading palette 0"));
	}
	// A palette past the file, or cut short by its end, ends the game naming the colour file
	// and the object file whose scripts ask for it.
	struct Case {
		uint16 index;
		const char *message;
	};
	// Palette 127 starts at 97536, or 32000 in 16 bits, still past 1000 bytes. Palette 1 starts at
	// 768, inside the file, but only 232 of its 768 bytes are there.
	const Case cases[] = {
		{ 127, "COLORS.DAT: palette 127, asked for by the scene's NIBRA.OBJ, lies past the file's 1000 bytes" },
		{ 1, "COLORS.DAT is truncated while reading palette 1, asked for by the scene's NIBRA.OBJ" },
	};
	for (const Case &c : cases) {
		PaletteRig rig;
		ASSERT_TRUE(rig.make(Bytes(1000, 1)));
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.engine->paletteLoadWithFade(c.index, 0); }, c.message)) << c.index;
	}
	// No colour file is written on this host, so the open itself fails.
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->pathSetGameDataDir(Common::Path("VIX/ENGLISH"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e->paletteLoadWithFade(0, 0); }, "Could not open COLORS.DAT"));
}

} // End of anonymous namespace
