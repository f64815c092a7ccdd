// The animator's screen side: the sprite list and its snow flakes, the graphics load list, the
// draw programs, plane layouts, scroll registers, the text layer and the save dialog's cells.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/animator_rig.h"
#include "veltrink/animator_scd.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

const uint32 kBase = AnimModule::kBase;
const uint32 kFrames = 0x1000; // a frame table of one frame, its pieces after it
const uint32 kProgram = 0x1800, kBlock = 0x1C00, kBlock2 = 0x1E00;

struct Piece {
	int16 y;
	uint16 size, attr;
	int16 x;
};

struct Screen : AnimRig {
	Common::Array<uint8> pixels;

	Screen() : AnimRig(0x4000) { pixels.resize((size_t)an.realScreenWidth() * an.realScreenHeight(), 0); }

	// Slot `slot` at (x, y) showing a frame of these pieces.
	void showFrame(uint8 slot, int16 x, int16 y, const Common::Array<Piece> &pieces, uint32 at = kFrames) {
		Bytes f;
		Testing::appendBE16(f, 2);
		Testing::appendBE16(f, (uint32)pieces.size() - 1);
		for (const Piece &p : pieces) {
			Testing::appendBE16(f, (uint16)p.y);
			Testing::appendBE16(f, p.size);
			Testing::appendBE16(f, p.attr);
			Testing::appendBE16(f, (uint16)p.x);
		}
		mod.put(at, f);
		const uint32 script = at + 0x600;
		mod.script(script, {{0, 0, 0x7F, 0xFF}});
		const uint16 n = mod.records(at + 0x700, {{slot, 0, x, y, at, script}});
		an.initAnimations(mod.at(at + 0x700), n, true);
	}
	void frame() {
		an.updateScreen(pixels.data());
		state.nextFrame();
	}
	uint16 vram(uint16 address) { return an.renderer().readUint16VRAM(address); }
	// Sprite list entry e (0-63) as uploaded.
	uint16 sprite(int e, int word) { return vram((uint16)(0xFE00 + 8 * e + 2 * word)); }
	// A packed block of `plain` at off: its length, then the stream.
	void packedBlock(uint32 off, const Bytes &plain) {
		Bytes b;
		Testing::appendBE16(b, (uint32)plain.size());
		Bytes packed = packLiterals(plain);
		for (uint8 c : packed)
			b.push_back(c);
		mod.put(off, b);
	}
	void program(const Bytes &bytes) {
		mod.put(kProgram, bytes);
		ASSERT_TRUE(an.enqueueDrawCommands(mod.at(kProgram)));
	}
};

Bytes record(uint32 source, uint16 destination, int16 offset, uint16 length) {
	Bytes b;
	Testing::appendBE32(b, source);
	Testing::appendBE16(b, destination);
	Testing::appendBE16(b, (uint16)offset);
	Testing::appendBE16(b, length);
	return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		for (uint8 c : p)
			out.push_back(c);
	return out;
}

TEST(VeltrinkAnimatorScreen, EmptySpriteListIsOneZeroEntry) {
	Screen t;
	t.an.renderer().memsetVRAM(0xFE00, 0xAA, 16);
	t.frame();
	for (int w = 0; w < 4; w++)
		EXPECT_EQ(0, t.sprite(0, w));
	EXPECT_EQ(0xAAAA, t.sprite(1, 0)); // 8 bytes uploaded, no more
}

TEST(VeltrinkAnimatorScreen, SpriteEntriesFromFramePieces) {
	struct Case {
		const char *name;
		uint16 drawFlags, spriteMods;
		uint8 paletteByte;
		int16 scrollAX, scrollAY;
		uint16 y, link, attr, x;
	};
	// A piece two cells wide and one high at offsets (0, 0) with attribute 0x0010, slot at
	// (10, 20): the console's sprite coordinates are 128 further on.
	const Case cases[] = {
		{"plain", 0, 0, 0, 0, 0, 148, 0x0400, 0x0010, 138},
		{"mirrored across", 1, 0, 0, 0, 0, 148, 0x0400, 0x0810, 122},
		{"mirrored upside down", 2, 0, 0, 0, 0, 140, 0x0400, 0x1010, 138},
		{"priority and tile base from the mods", 0, 4 | (5 << 3), 0, 0, 0, 148, 0x0400, 0x8015, 138},
		{"palette line from the palette byte", 1, 4 | (5 << 3), 0x82, 0, 0, 148, 0x0400, 0xC815, 122},
		{"palette byte without bit 7 ignored", 0, 0, 0x02, 0, 0, 148, 0x0400, 0x0010, 138},
		{"follows plane A's scroll", 4, 0, 0, 30, -5, 143, 0x0400, 0x0010, 168},
		{"plane A's scroll unless asked", 0, 0, 0, 30, -5, 148, 0x0400, 0x0010, 138},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Screen t;
		t.showFrame(0, 10, 20, {{0, 0x0400, 0x0010, 0}});
		t.an.setAnimParameter(0, 2, c.drawFlags);
		t.an.setAnimParameter(0, 7, c.paletteByte);
		t.an.setAnimParameter(0, 9, c.spriteMods);
		t.tr.scroll.baseOffsets[0] = c.scrollAX;
		t.tr.scroll.baseOffsets[1] = c.scrollAY;
		t.frame();
		EXPECT_EQ(c.y, t.sprite(0, 0));
		EXPECT_EQ(c.link, t.sprite(0, 1));
		EXPECT_EQ(c.attr, t.sprite(0, 2));
		EXPECT_EQ(c.x, t.sprite(0, 3));
	}
}

// A slot at the edges of the position range: the console's coordinates wrap to 16 bits.
TEST(VeltrinkAnimatorScreen, SpriteCoordinatesWrapAtTheEdgesOfThePositionRange) {
	const struct Case {
		int16 x, y, scrollAX;
		uint16 expectY, expectX;
	} cases[] = {
		{32767, -32768, 0, 0x8080, 0x807F},
		{-32768, 32767, 0, 0x807F, 0x8080},
		{32767, 32767, 32767, 0x807F, 0x007E},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x);
		Screen t;
		t.showFrame(0, c.x, c.y, {{0, 0x0400, 0x0010, 0}});
		t.an.setAnimParameter(0, 2, c.scrollAX ? 4 : 0);
		t.tr.scroll.baseOffsets[0] = c.scrollAX;
		t.frame();
		EXPECT_EQ(c.expectY, t.sprite(0, 0));
		EXPECT_EQ(c.expectX, t.sprite(0, 3));
	}
}

TEST(VeltrinkAnimatorScreen, SlotsLinkInOrderAndHiddenOrBlinkingOnesAreLeftOut) {
	Screen t;
	t.showFrame(3, 0, 0, {{0, 0, 0x0001, 0}}, 0x1000);
	t.showFrame(9, 0, 0, {{0, 0, 0x0002, 0}, {0, 0, 0x0003, 8}}, 0x2000);
	t.showFrame(12, 0, 0, {{0, 0, 0x0004, 0}}, 0x3000);
	t.an.setAnimParameter(12, 1, 1); // blinks: even frames only
	t.frame();                        // frame 0
	EXPECT_EQ(0x0001, t.sprite(0, 2));
	EXPECT_EQ(0x0001, t.sprite(0, 1) & 0xFF);
	EXPECT_EQ(0x0002, t.sprite(1, 2));
	EXPECT_EQ(0x0003, t.sprite(2, 2));
	EXPECT_EQ(0x0004, t.sprite(3, 2));
	EXPECT_EQ(0, t.sprite(3, 1) & 0xFF); // the last entry ends the list
	t.frame();                           // frame 1: slot 12 blinks off
	EXPECT_EQ(0, t.sprite(2, 1) & 0xFF);
	t.an.setAnimParameter(9, 13, 2); // hidden
	t.frame();
	EXPECT_EQ(0x0004, t.sprite(1, 2));
	t.an.setAnimParameter(12, 1, 0xFFFF); // never shown
	t.frame();
	EXPECT_EQ(0, t.sprite(0, 1) & 0xFF);
}

TEST(VeltrinkAnimatorScreen, SnowFallsBetweenSlotsThirtyOneAndThirtyTwo) {
	Screen t;
	t.showFrame(31, 0, 0, {{0, 0, 0x0031, 0}}, 0x1000);
	t.showFrame(32, 0, 0, {{0, 0, 0x0032, 0}}, 0x2000);
	t.state.setVar(12, 1);
	t.frame();
	EXPECT_EQ(0x0031, t.sprite(0, 2));
	EXPECT_EQ(0x0032, t.sprite(34, 2));
	EXPECT_EQ(0, t.sprite(34, 1) & 0xFF);
}

TEST(VeltrinkAnimatorScreen, SixtyFourEntriesEndTheList) {
	Screen t;
	Common::Array<Piece> many;
	for (int i = 0; i < 70; i++)
		many.push_back({0, 0, (uint16)(0x100 + i), 0});
	t.showFrame(0, 0, 0, many);
	t.showFrame(40, 0, 0, {{0, 0, 0x0777, 0}}, 0x2000);
	t.state.setVar(12, 1); // snow, which comes after slot 31
	t.frame();
	EXPECT_EQ(0x100 + 63, t.sprite(63, 2));
	EXPECT_EQ(63, t.sprite(62, 1) & 0xFF);
	EXPECT_EQ(0, t.sprite(63, 1) & 0xFF);
}

// Snow flakes from an empty list: flake 3 (d = 2) at frame counts 0 and 1. Its entry keeps its
// place from frame to frame; the list's first entry is cleared every frame, so flake 1 starts
// over each time.
TEST(VeltrinkAnimatorScreen, SnowFlakes) {
	struct Case {
		uint8 level;
		int flakes;
		uint16 y, size, attr, x0, x1;
	};
	const Case cases[] = {
		// Light snow: starts at x 80, drifts by +1; row 16 + 8.
		{1, 33, 152, 0x0000, 0x2305, 209, 210},
		{2, 17, 152, 0x0500, 0x2448, 209, 210},
		// Heavy snow in the left half moves left by the level's speed; row 16.
		{3, 33, 144, 0x0500, 0x43CC, 207, 206},
		{10, 33, 144, 0x0500, 0x43C8, 204, 200},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.level);
		Screen t;
		t.state.setVar(12, c.level);
		t.frame();
		EXPECT_EQ(c.y, t.sprite(2, 0));
		EXPECT_EQ(c.size | 3, t.sprite(2, 1));
		EXPECT_EQ(c.attr, t.sprite(2, 2));
		EXPECT_EQ(c.x0, t.sprite(2, 3));
		EXPECT_EQ(c.flakes - 1, t.sprite(c.flakes - 2, 1) & 0xFF);
		EXPECT_EQ(0, t.sprite(c.flakes - 1, 1) & 0xFF);
		const uint16 first = t.sprite(0, 3);
		t.frame();
		EXPECT_EQ(c.x1, t.sprite(2, 3));
		EXPECT_EQ(first, t.sprite(0, 3));
	}
	// Heavy snow past x 215 comes back at the left of the right half (flake 4 starts at 216).
	Screen wrap;
	wrap.state.setVar(12, 3);
	wrap.frame();
	EXPECT_EQ(256, wrap.sprite(3, 3));
	EXPECT_EQ(224, wrap.sprite(3, 0));
	// Parked: a light flake left of its band sits at row 0 (flake 2 starts at x 24).
	Screen parked;
	parked.state.setVar(12, 1);
	parked.frame();
	EXPECT_EQ(128, parked.sprite(1, 0));
	EXPECT_EQ(152, parked.sprite(1, 3));
	Screen none;
	none.state.setVar(12, 13);
	none.frame();
	EXPECT_EQ(0, none.sprite(0, 1));
}

TEST(VeltrinkAnimatorScreen, LoadListLoadsOneRecordThenWaits) {
	Screen t;
	t.packedBlock(kBlock, bytesOf({1, 2, 3, 4}));
	t.packedBlock(kBlock2, bytesOf({9, 8}));
	// Records of address (the top byte ignored), wait and destination.
	Bytes list;
	Testing::appendBE32(list, 0x7F000000 | (kBase + kBlock));
	Testing::appendBE16(list, 3);
	Testing::appendBE16(list, 0x2000);
	Testing::appendBE32(list, kBase + kBlock2);
	Testing::appendBE16(list, 0);
	Testing::appendBE16(list, 0x3000);
	Testing::appendBE16(list, 0xFFFF);
	t.mod.put(0x1000, list);
	t.an.initData(t.mod.at(0x1000), 0);
	t.state.setVar(8, 1);
	t.frame();
	EXPECT_EQ(0x0102, t.vram(0x2000));
	EXPECT_EQ(0x0304, t.vram(0x2002));
	for (int i = 0; i < 3; i++) {
		t.frame();
		EXPECT_EQ(0, t.vram(0x3000)) << i;
	}
	t.frame();
	EXPECT_EQ(0x0908, t.vram(0x3000));
	EXPECT_EQ(1, t.state.getVar(8));
	t.frame();
	EXPECT_EQ(0, t.state.getVar(8));
}

TEST(VeltrinkAnimatorScreen, LoadListBlockOfTheWrongSizeStops) {
	Screen t;
	Bytes b;
	Testing::appendBE16(b, 6); // says six, holds four
	for (uint8 c : packLiterals(bytesOf({1, 2, 3, 4})))
		b.push_back(c);
	t.mod.put(kBlock, b);
	Bytes list;
	Testing::appendBE32(list, kBase + kBlock);
	Testing::appendBE16(list, 0);
	Testing::appendBE16(list, 0x2000);
	t.mod.put(0x1000, list);
	t.an.initData(t.mod.at(0x1000), 0);
	t.state.setVar(8, 1);
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.frame(); }, "loadDataFromGfxScript(): Decode size mismatch"));
}

TEST(VeltrinkAnimatorScreen, ScreenResetClearsBothPlanesOverTwoFrames) {
	Screen t;
	t.an.renderer().memsetVRAM(0xE000, 0x11, 4096);
	t.an.renderer().memsetVRAM(0xC000, 0x22, 4096);
	t.state.setVar(0, 1);
	t.frame();
	EXPECT_EQ(2, t.state.getVar(0));
	EXPECT_EQ(0x1111, t.vram(0xE000)); // cleared at the start of the next frame
	t.frame();
	EXPECT_EQ(0, t.state.getVar(0));
	EXPECT_EQ(0, t.vram(0xE000));
	EXPECT_EQ(0, t.vram(0xCFFE));
}

TEST(VeltrinkAnimatorScreen, DrawProgramsOfEveryType) {
	// Type 0: one record a frame, each from its own packed source.
	{
		Screen t;
		t.packedBlock(kBlock, bytesOf({0xA1, 0xA2}));
		t.packedBlock(kBlock2, bytesOf({0xB1, 0xB2, 0xB3, 0xB4}));
		t.program(cat({bytesOf({0x10, 0}), record(kBase + kBlock, 0x4000, 0, 2), record(kBase + kBlock2, 0x4100, 2, 2),
		               bytesOf({0xFF, 0xFF})}));
		t.frame();
		EXPECT_EQ(0xA1A2, t.vram(0x4000));
		EXPECT_EQ(0, t.vram(0x4100));
		EXPECT_EQ(1, t.an.pendingDrawCommands());
		t.frame();
		EXPECT_EQ(0xB3B4, t.vram(0x4100));
		EXPECT_EQ(0, t.an.pendingDrawCommands());
	}
	// Type 2: raw bytes, every record in one frame.
	{
		Screen t;
		t.mod.put(kBlock, bytesOf({0xC1, 0xC2, 0xC3, 0xC4}));
		t.program(cat({bytesOf({0x02, 0}), record(kBase + kBlock, 0x4000, 0, 2), record(kBase + kBlock + 2, 0x4200, 4, 2),
		               bytesOf({0xFF, 0xFF})}));
		t.frame();
		EXPECT_EQ(0xC1C2, t.vram(0x4000));
		EXPECT_EQ(0xC3C4, t.vram(0x4200));
		EXPECT_EQ(0, t.an.pendingDrawCommands());
	}
	// Type 3: one packed source, then records of destination, offset and length alone.
	{
		Screen t;
		t.packedBlock(kBlock, bytesOf({1, 2, 3, 4, 5, 6}));
		Bytes more;
		Testing::appendBE16(more, 0x5000);
		Testing::appendBE16(more, 4);
		Testing::appendBE16(more, 2);
		t.program(cat({bytesOf({0x03, 0}), record(kBase + kBlock, 0x4000, 0, 4), more, bytesOf({0xFF, 0xFF})}));
		t.frame();
		EXPECT_EQ(0x0102, t.vram(0x4000));
		EXPECT_EQ(0x0304, t.vram(0x4002));
		EXPECT_EQ(0x0506, t.vram(0x5000));
		EXPECT_EQ(0, t.an.pendingDrawCommands());
	}
	// A source stored as it is: its zero length word is copied with it.
	{
		Screen t;
		t.mod.put(kBlock, bytesOf({0, 0, 0xD1, 0xD2}));
		t.program(cat({bytesOf({0x01, 0}), record(kBase + kBlock, 0x4000, 0, 4), bytesOf({0xFF, 0xFF})}));
		t.frame();
		EXPECT_EQ(0, t.vram(0x4000));
		EXPECT_EQ(0xD1D2, t.vram(0x4002));
	}
}

TEST(VeltrinkAnimatorScreen, DrawProgramFaults) {
	struct Case {
		const char *name;
		Bytes program;
		Bytes block;
		const char *message;
	};
	const Case cases[] = {
		{"type above 5", bytesOf({0x06, 0, 0xFF, 0xFF}), Bytes(), "DATA_B1.BIN: executeDrawCommands(): Invalid instruction"},
		{"stored source with an offset", cat({bytesOf({0x01, 0}), record(kBase + kBlock, 0x4000, 2, 4), bytesOf({0xFF, 0xFF})}),
		 bytesOf({0, 0, 1, 2}), "DATA_B1.BIN: executeDrawCommands(): Unhandeled condition"},
		{"packed source of the wrong size", cat({bytesOf({0x01, 0}), record(kBase + kBlock, 0x4000, 0, 4), bytesOf({0xFF, 0xFF})}),
		 cat({bytesOf({0, 9}), packLiterals(bytesOf({1, 2}))}), "DATA_B1.BIN: executeDrawCommands(): Decode size mismatch"},
		{"upload past the work memory", cat({bytesOf({0x30, 0}), record(kBase + kBlock, 0x4000, 0x7FFF, 0x9000), bytesOf({0xFF, 0xFF})}),
		 cat({bytesOf({0, 2}), packLiterals(bytesOf({1, 2}))}), "DATA_B1.BIN: executeDrawCommands(): Offset 57343 is out of bounds"},
		{"upload before the work memory", cat({bytesOf({0x10, 0}), record(kBase + kBlock, 0x4000, -0x3000, 2), bytesOf({0xFF, 0xFF})}),
		 cat({bytesOf({0, 2}), packLiterals(bytesOf({1, 2}))}), "DATA_B1.BIN: executeDrawCommands(): Offset -4096 is out of bounds"},
		{"dissolve before the work memory", cat({bytesOf({0x14, 0}), record(kBase + kBlock, 0x4000, -0x3000, 64), bytesOf({0xFF, 0xFF})}),
		 cat({bytesOf({0, 64}), packLiterals(Bytes(64, 7))}), "DATA_B1.BIN: executeDrawCommands(): Offset -4096 is out of bounds"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Screen t;
		// Every fault names the module's file.
		t.mod.setFileName("DATA_B1.BIN");
		t.mod.put(kBlock, c.block);
		t.program(c.program);
		EXPECT_TRUE(Testing::expectFatalError([&]() { t.frame(); }, c.message));
	}
}

TEST(VeltrinkAnimatorScreen, DissolveIntoColourSevenOverSixtyFourFrames) {
	Screen t;
	t.an.renderer().memsetVRAM(0, 0x55, 32);
	t.program(bytesOf({0x25, 0x00}));
	t.frame();
	EXPECT_EQ(1, t.an.pendingDrawCommands());
	for (int i = 1; i < 64; i++)
		t.frame();
	for (int i = 0; i < 32; i += 2)
		EXPECT_EQ(0x7777, t.vram((uint16)i)) << i;
	EXPECT_EQ(1, t.an.pendingDrawCommands());
	t.frame();
	EXPECT_EQ(0, t.an.pendingDrawCommands());
}

TEST(VeltrinkAnimatorScreen, DissolveOutClearsEveryPixelOnce) {
	Screen t;
	Bytes solid(64, 0x77);
	t.packedBlock(kBlock, solid);
	t.program(cat({bytesOf({0x14, 0}), record(kBase + kBlock, 0x4000, 0, 64)}));
	t.frame();
	// Step 0: row 0, byte 2 keeps its left pixel, in both tiles.
	EXPECT_EQ(0x7777, t.vram(0x4000));
	EXPECT_EQ(0x7077, t.vram(0x4002));
	EXPECT_EQ(0x7077, t.vram(0x4022));
	// Step 8, the second pass over row 0, takes the other pixel of the same byte.
	for (int i = 1; i < 9; i++)
		t.frame();
	EXPECT_EQ(0x0077, t.vram(0x4002));
	for (int i = 9; i < 63; i++)
		t.frame();
	int left = 0;
	for (int i = 0; i < 32; i += 2)
		left += t.vram((uint16)(0x4000 + i)) != 0;
	EXPECT_EQ(1, left); // one pixel of the tile remains before the last step
	t.frame();
	for (int i = 0; i < 64; i += 2)
		EXPECT_EQ(0, t.vram((uint16)(0x4000 + i))) << i;
	EXPECT_EQ(1, t.an.pendingDrawCommands());
	t.frame();
	EXPECT_EQ(0, t.an.pendingDrawCommands());
}

TEST(VeltrinkAnimatorScreen, ProgramWithoutGoOnBitHoldsTheQueue) {
	Screen t;
	t.mod.put(kBlock, bytesOf({0xE1, 0xE2}));
	t.mod.put(0x1900, cat({bytesOf({0x02, 0}), record(kBase + kBlock, 0x4400, 0, 2), bytesOf({0xFF, 0xFF})}));
	t.program(bytesOf({0x25, 0x00}));
	ASSERT_TRUE(t.an.enqueueDrawCommands(t.mod.at(0x1900)));
	t.frame();
	EXPECT_EQ(0, t.vram(0x4400));
	Screen u;
	u.mod.put(kBlock, bytesOf({0xE1, 0xE2}));
	u.mod.put(0x1900, cat({bytesOf({0x02, 0}), record(kBase + kBlock, 0x4400, 0, 2), bytesOf({0xFF, 0xFF})}));
	u.program(bytesOf({0x65, 0x00}));
	ASSERT_TRUE(u.an.enqueueDrawCommands(u.mod.at(0x1900)));
	u.frame();
	EXPECT_EQ(0xE1E2, u.vram(0x4400));
}

TEST(VeltrinkAnimatorScreen, DrawProgramsWaitForTheLoadList) {
	Screen t;
	t.program(bytesOf({0x25, 0x00}));
	t.packedBlock(kBlock, bytesOf({5, 5}));
	Bytes list;
	Testing::appendBE32(list, kBase + kBlock);
	Testing::appendBE16(list, 0);
	Testing::appendBE16(list, 0x3000);
	Testing::appendBE16(list, 0xFFFF);
	t.mod.put(0x1000, list);
	t.an.initData(t.mod.at(0x1000), 0);
	t.state.setVar(8, 1);
	t.frame(); // a record loaded: the programs wait
	EXPECT_EQ(0x0505, t.vram(0x3000));
	EXPECT_EQ(0, t.vram(0) | t.vram(2) | t.vram(4) | t.vram(6));
	t.frame(); // the list ends, and the programs go on in the same frame
	EXPECT_NE(0, t.vram(0) | t.vram(2) | t.vram(4) | t.vram(6));
}

TEST(VeltrinkAnimatorScreen, PlaneModes) {
	Screen t;
	t.an.renderer().memsetVRAM(0xD000, 0x33, 2);
	t.an.setPlaneMode(0xFF);
	EXPECT_EQ(0xFF, t.an.pendingPlaneMode());
	t.frame();
	EXPECT_EQ(1, t.an.planeConfig());
	EXPECT_EQ(0, t.vram(0xD000)); // all video memory cleared
	t.an.setPlaneMode(1);
	t.frame();
	EXPECT_EQ(2, t.an.planeConfig());
	EXPECT_TRUE(Testing::expectFatalError([&]() { t.an.setPlaneMode(0x100); }, "mode >> 8 == 0"));
}

TEST(VeltrinkAnimatorScreen, PlaneBTableMovesOnRequest) {
	Screen t;
	// Tile 1 of colour 1 at the top left of the map at 0xE000, plane A scrolled away from it.
	t.an.renderer().memsetVRAM(0x20, 0x11, 32);
	t.an.renderer().writeUint16VRAM(0xE000, 1);
	t.an.renderer().writeUint16VRAM(0xF800, 8);
	t.frame();
	EXPECT_EQ(0, t.pixels[0]);
	t.state.setVar(9, 0xFF);
	t.frame();
	EXPECT_EQ(0, t.state.getVar(9));
	EXPECT_EQ(1, t.pixels[0]); // plane B now reads its map at 0xE000 too
	t.an.renderer().writeUint16VRAM(0xE000, 0);
	t.state.setVar(9, 1);
	t.frame();
	EXPECT_EQ(0, t.pixels[0]);
}

TEST(VeltrinkAnimatorScreen, ScrollRegistersFromTheTransitionState) {
	Screen t;
	t.tr.scroll.offsets[0] = 0x405; // plane A horizontal, cut to 10 bits
	t.tr.scroll.offsets[2] = -2;
	t.frame();
	EXPECT_EQ(0, t.vram(0xF800)); // unchanged state: nothing written
	t.tr.changed = true;
	t.frame();
	EXPECT_EQ(0x005, t.vram(0xF800));
	EXPECT_EQ(0x3FE, t.vram(0xF802));
	const uint16 lines[3] = {7, 0x401, 9};
	t.tr.scroll.lineScrolling = 1;
	t.tr.scroll.lineTable = lines;
	t.tr.scroll.lineCount = 3;
	t.frame();
	EXPECT_EQ(7, t.vram(0xF822));
	EXPECT_EQ(1, t.vram(0xF826));
	EXPECT_EQ(9, t.vram(0xF82A));
}

TEST(VeltrinkAnimatorScreen, LineInterruptsReachPaletteAndTransitions) {
	Screen t;
	t.state.setVar(11, 2); // the portrait split needs a call on every line
	t.frame();
	int palette = 0, transitions = 0;
	for (const Common::String &l : t.log) {
		palette += l == "pal.hint";
		transitions += l == "tr.hint";
	}
	EXPECT_GT(palette, 200);
	EXPECT_EQ(palette, transitions);
}

TEST(VeltrinkAnimatorScreen, TextLayer) {
	Screen t;
	t.an.resetTextFields();
	EXPECT_EQ(0x8000, t.vram(0xEC80));
	EXPECT_EQ(0x80FE, t.vram(0xEC80 + 2 * 254));
	EXPECT_EQ(0x8000, t.vram(0xEC80 + 2 * 255));
	EXPECT_EQ(0x7777, t.vram(0x1FE0));
	EXPECT_EQ(0x7777, t.vram(0x1FFE));

	uint8 *text = t.an.getTextRenderBuffer();
	text[0x7FF] = 0x12;
	text[0x800] = 0x34;
	text[0xBFF] = 0x56;
	text[0xC00] = 0x78;
	t.an.renderTextBuffer(2, 1);
	EXPECT_EQ(0, t.vram(0x7FE));
	EXPECT_EQ(0x3400, t.vram(0x800));
	EXPECT_EQ(0x0056, t.vram(0xBFE));
	EXPECT_EQ(0, t.vram(0xC00));

	text[0xC00 + 799] = 1;
	text[0xC00 + 800] = 2;
	t.an.clearTextInputLine();
	EXPECT_EQ(0, text[0xC00 + 799]);
	EXPECT_EQ(2, text[0xC00 + 800]);
}

TEST(VeltrinkAnimatorScreen, SaveDialogCells) {
	Screen t;
	SaveInfo info;
	info.usedSlots = 1 | 4;
	info.slots[0].playTime = 0x1234;
	info.slots[0].saveNumber = 0x07;
	info.slots[0].mark = 4;
	info.slots[2].playTime = 0x0509;
	info.slots[2].saveNumber = 0x21;
	t.an.updateSaveLoadDialog(info);
	const uint8 *cells = t.an.tempBuffer();
	auto cell = [cells](int c) { return READ_BE_UINT16(cells + 2 * c); };
	// Slot 0: "12:34" from cell 299, tag at 247, number "7" at 311.
	EXPECT_EQ(0x4582, cell(299));
	EXPECT_EQ(0x4583, cell(299 + 32));
	EXPECT_EQ(0x4584, cell(300));
	EXPECT_EQ(0x4594, cell(301));
	EXPECT_EQ(0x4595, cell(301 + 32));
	EXPECT_EQ(0x4586, cell(302));
	EXPECT_EQ(0x4588, cell(303));
	EXPECT_EQ(0x459A, cell(247));
	EXPECT_EQ(0x459B, cell(247 + 32));
	EXPECT_EQ(0, cell(310)); // no leading zero
	EXPECT_EQ(0x458E, cell(311));
	// Slot 1 is empty.
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(0x459C + i, cell(427 + i));
		EXPECT_EQ(0x45A1 + i, cell(427 + 32 + i));
	}
	// Slot 2: "5:09", no tens of hours; number "21".
	EXPECT_EQ(0, cell(555));
	EXPECT_EQ(0x458A, cell(556));
	EXPECT_EQ(0x4580, cell(558));
	EXPECT_EQ(0x4584, cell(566));
	EXPECT_EQ(0x4582, cell(567));
}

// --- The boot logo ---

TEST(VeltrinkBootLogo, RunsThroughItsStatesToTheNormalLayout) {
	Screen t;
	int state = 0, calls = 0;
	int firstCall[12];
	for (int &c : firstCall)
		c = -1;
	while (state != -1 && calls < 2000) {
		if (firstCall[state] < 0)
			firstCall[state] = calls;
		state = t.an.drawBootLogoFrame(t.pixels.data(), state);
		calls++;
		if (calls == 100) {
			// The still text: "VELTRINK CD" from cell (10, 5) of plane A in colour 15.
			EXPECT_EQ(0, t.an.planeConfig());
			int lit = 0;
			for (int y = 40; y < 48; y++)
				for (int x = 80; x < 168; x++)
					lit += t.pixels[y * t.an.realScreenWidth() + x] == 15;
			EXPECT_GT(lit, 40);
			int before = 0;
			for (int y = 40; y < 48; y++)
				for (int x = 72; x < 80; x++)
					before += t.pixels[y * t.an.realScreenWidth() + x] != 0;
			EXPECT_EQ(0, before);
		}
	}
	ASSERT_EQ(-1, state);
	EXPECT_EQ(1, firstCall[1]);
	EXPECT_EQ(181, firstCall[2]); // 180 frames of the still logo
	EXPECT_EQ(183, firstCall[3]); // state 2 twice
	EXPECT_EQ(184, firstCall[4]);
	EXPECT_EQ(227, firstCall[5]); // the disc runs for 43 frames
	EXPECT_EQ(244, firstCall[6]); // colour 57 builds up over 17
	EXPECT_EQ(360, firstCall[7]); // the scroll of 116
	EXPECT_EQ(379, firstCall[8]); // ten steps every second frame
	EXPECT_EQ(399, firstCall[9]);
	EXPECT_EQ(420, firstCall[10]); // colour 0 to white in seven steps of three frames
	EXPECT_EQ(932, firstCall[11]); // held for 512 frames
	EXPECT_EQ(972, calls);         // and faded over 40
	EXPECT_FALSE(t.an.bootSpritesShown());
	EXPECT_EQ(0xFF, t.an.pendingPlaneMode());
	EXPECT_EQ(0, t.an.drawBootLogoFrame(t.pixels.data(), -1) + 1); // renders only
	t.frame();
	EXPECT_EQ(1, t.an.planeConfig());
}

TEST(VeltrinkBootLogo, StateEdges) {
	Screen t;
	int state = t.an.drawBootLogoFrame(t.pixels.data(), 0);
	for (int i = 0; i < 179; i++)
		state = t.an.drawBootLogoFrame(t.pixels.data(), state);
	EXPECT_EQ(1, state);
	EXPECT_EQ(179, t.an.bootTimer());
	state = t.an.drawBootLogoFrame(t.pixels.data(), state);
	EXPECT_EQ(2, state);
	EXPECT_EQ(0, t.an.bootTimer());
	EXPECT_EQ(2, t.an.drawBootLogoFrame(t.pixels.data(), 2));
	EXPECT_EQ(3, t.an.drawBootLogoFrame(t.pixels.data(), 2));
	EXPECT_EQ(4, t.an.drawBootLogoFrame(t.pixels.data(), 3));
	EXPECT_TRUE(t.an.bootSpritesShown());
	EXPECT_EQ(136 + 0, t.vram(0xBE00));
	int hs = 0;
	for (state = 4; state == 4;) {
		state = t.an.drawBootLogoFrame(t.pixels.data(), state);
		hs += 6;
		if (state == 4) {
			EXPECT_EQ(hs, t.an.bootHScroll());
		}
	}
	EXPECT_EQ(252 + 6, hs); // from 252 the scroll stops at 256
	EXPECT_EQ(256, t.an.bootHScroll());
	EXPECT_EQ(5, state);
	EXPECT_EQ(256, t.vram(0xB800));
	EXPECT_EQ(16, t.an.bootTimer());
	EXPECT_EQ(5, t.an.bootLevel());
	// The disc ran 6 pixels a frame from x 128 and turned every second frame.
	EXPECT_EQ(128 + 6 * 43, t.vram(0xBE06));
}

} // End of anonymous namespace
