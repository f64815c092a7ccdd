#include <gtest/gtest.h>

#include "common/array.h"
#include "graphics/pixelformat.h"
#include "graphics/segarenderer.h"

using Graphics::SegaRenderer;

namespace {

const uint16 kPlaneA = 0xE000, kPlaneB = 0xC000, kWindow = 0xB000, kSprites = 0xBE00, kHScroll = 0xB800;

// A renderer of 256 x 224 with 512 x 256 planes and the tables at the addresses above, drawing
// colour numbers.
struct Console {
	SegaRenderer sr;
	Common::Array<uint8> screen;

	Console() : sr(nullptr) {
		sr.setResolution(256, 224);
		sr.setupPlaneAB(512, 256);
		sr.setPlaneTableLocation(0, kPlaneA);
		sr.setPlaneTableLocation(1, kPlaneB);
		sr.setPlaneTableLocation(2, kWindow);
		sr.setSpriteTableLocation(kSprites);
		sr.setHScrollTableLocation(kHScroll);
		sr.setupWindowPlane(0, 0, 0, 0);
		screen.resize(256 * 224, 0xEE);
	}
	// Tile t with every pixel v.
	void solidTile(uint16 t, uint8 v) { sr.memsetVRAM(t * 32, (v << 4) | v, 32); }
	// Tile t whose pixel (x, y) is x + 1 in row 0 and 0 elsewhere, with row y's left pixel y + 1.
	void patternTile(uint16 t) {
		uint8 bytes[32] = {0x12, 0x34, 0x56, 0x78};
		for (int y = 1; y < 8; y++)
			bytes[y * 4] = (y + 1) << 4;
		sr.loadToVRAM(bytes, 32, t * 32);
	}
	void cell(uint16 table, int cx, int cy, uint16 word, int mapWidth = 64) {
		sr.writeUint16VRAM(table + 2 * (cy * mapWidth + cx), word);
	}
	void sprite(int entry, int x, int y, int cellsH, int cellsV, int link, uint16 attr) {
		uint16 a = kSprites + entry * 8;
		sr.writeUint16VRAM(a, y + 128);
		sr.writeUint16VRAM(a + 2, ((cellsV - 1) << 8) | ((cellsH - 1) << 10) | link);
		sr.writeUint16VRAM(a + 4, attr);
		sr.writeUint16VRAM(a + 6, x + 128);
	}
	void render() { sr.render(screen.data(), -1, -1, -1, -1); }
	uint8 at(int x, int y) const { return screen[y * 256 + x]; }
};

TEST(SegaRendererPlanes, CellPixelsTakeTheHighNibbleFirstThePaletteLineAndTheFlips) {
	struct Case {
		const char *name;
		uint16 cellWord;
		// Expected colours of row 0 columns 0-7 and of column 0 rows 0-7 of the cell.
		uint8 row0[8];
		uint8 col0[8];
	};
	const Case cases[] = {
		{"plain, line 0", 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
		{"palette line 2", 0x4001, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}},
		{"horizontal flip", 0x0801, {8, 7, 6, 5, 4, 3, 2, 1}, {8, 0, 0, 0, 0, 0, 0, 0}},
		{"vertical flip", 0x1001, {8, 0, 0, 0, 0, 0, 0, 0}, {8, 7, 6, 5, 4, 3, 2, 1}},
		{"both flips, line 3", 0x7801, {0, 0, 0, 0, 0, 0, 0, 0x38}, {0, 0, 0, 0, 0, 0, 0, 0x38}},
	};
	for (const Case &c : cases) {
		Console con;
		con.patternTile(1);
		con.cell(kPlaneA, 2, 1, c.cellWord);
		con.render();
		for (int i = 0; i < 8; i++) {
			EXPECT_EQ(c.row0[i], con.at(16 + i, 8)) << c.name << " column " << i;
			EXPECT_EQ(c.col0[i], con.at(16, 8 + i)) << c.name << " row " << i;
		}
		EXPECT_EQ(0, con.at(15, 8)) << c.name;
		EXPECT_EQ(0, con.at(24, 8)) << c.name;
	}
	// With both flips, pixel (7, 7) of the cell shows the tile's (0, 0) on line 3.
	Console con;
	con.patternTile(1);
	con.cell(kPlaneA, 2, 1, 0x7801);
	con.render();
	EXPECT_EQ(0x31, con.at(23, 15));
	EXPECT_EQ(0x32, con.at(22, 15));
}

TEST(SegaRendererPlanes, LayersStackByPriority) {
	// Plane A cell 0 uses tile 1 (colour 1), plane B tile 2 (colour 2), a sprite tile 3 (colour 3).
	struct Case {
		const char *name;
		bool aHigh, bHigh, sHigh, withSprite;
		uint8 expected;
	};
	const Case cases[] = {
		{"A low over B low", false, false, false, false, 1},
		{"B high over A low", false, true, false, false, 2},
		{"A high over B high", true, true, false, false, 1},
		{"sprite low over A low", false, false, false, true, 3},
		{"A high over sprite low", true, false, false, true, 1},
		{"B high over sprite low", false, true, false, true, 2},
		{"sprite high over A high", true, true, true, true, 3},
	};
	for (const Case &c : cases) {
		Console con;
		con.solidTile(1, 1);
		con.solidTile(2, 2);
		con.solidTile(3, 3);
		con.cell(kPlaneA, 0, 0, (c.aHigh ? 0x8000 : 0) | 1);
		con.cell(kPlaneB, 0, 0, (c.bHigh ? 0x8000 : 0) | 2);
		if (c.withSprite)
			con.sprite(0, 0, 0, 1, 1, 0, (c.sHigh ? 0x8000 : 0) | 3);
		else
			con.sprite(0, 0, 300, 1, 1, 0, 0);
		con.render();
		EXPECT_EQ(c.expected, con.at(3, 3)) << c.name;
	}
	// Transparent pixels let the backdrop (colour 0) through.
	Console con;
	con.render();
	EXPECT_EQ(0, con.at(100, 100));
}

TEST(SegaRendererSprites, TableOrderCellsByColumnFlipsAndLinks) {
	Console con;
	for (int t = 1; t <= 6; t++)
		con.solidTile(t, t);
	// Entry 0 (tile 1) links to entry 2 (tile 2, overlapping it), which ends the list: entry 1 is
	// not drawn though it holds a sprite.
	con.sprite(0, 10, 20, 1, 1, 2, 0x0001);
	con.sprite(1, 100, 100, 1, 1, 3, 0x0001);
	con.sprite(2, 14, 24, 1, 1, 0, 0x2002);
	con.render();
	EXPECT_EQ(1, con.at(14, 24)); // entry 0 first in the list, in front
	EXPECT_EQ(0x12, con.at(18, 28)); // entry 2, palette line 1
	EXPECT_EQ(1, con.at(10, 20));
	EXPECT_EQ(0, con.at(100, 100));
	EXPECT_EQ(0, con.at(9, 20));

	// A sprite of 2 x 2 cells at tile 3: columns first (3, 4 in the left column; 5, 6 right).
	Console big;
	for (int t = 3; t <= 6; t++)
		big.solidTile(t, t);
	big.sprite(0, 40, 50, 2, 2, 0, 3);
	big.render();
	EXPECT_EQ(3, big.at(40, 50));
	EXPECT_EQ(4, big.at(40, 58));
	EXPECT_EQ(5, big.at(48, 50));
	EXPECT_EQ(6, big.at(55, 65));
	EXPECT_EQ(0, big.at(56, 50));
	EXPECT_EQ(0, big.at(40, 66));
	// Flipped horizontally the columns swap; flipped vertically the rows.
	big.sprite(0, 40, 50, 2, 2, 0, 0x0800 | 3);
	big.render();
	EXPECT_EQ(5, big.at(40, 50));
	EXPECT_EQ(3, big.at(48, 50));
	big.sprite(0, 40, 50, 2, 2, 0, 0x1000 | 3);
	big.render();
	EXPECT_EQ(4, big.at(40, 50));
	EXPECT_EQ(3, big.at(40, 58));
	// Pixels of a flipped cell mirror too: tile 7's row 0 is 1..8.
	big.patternTile(7);
	big.sprite(0, 0, 0, 1, 1, 0, 0x0800 | 7);
	big.render();
	EXPECT_EQ(8, big.at(0, 0));
	EXPECT_EQ(1, big.at(7, 0));
	// A sprite partly off the left edge is clipped, not wrapped.
	big.sprite(0, -4, 0, 1, 1, 0, 7);
	big.render();
	EXPECT_EQ(5, big.at(0, 0));
	EXPECT_EQ(0, big.at(255, 0));
}

TEST(SegaRendererSprites, ALinkLoopEndsAfterTheTable) {
	Console con;
	con.solidTile(1, 1);
	con.sprite(0, 0, 0, 1, 1, 1, 1);
	con.sprite(1, 8, 0, 1, 1, 0x3F, 1);
	con.sprite(0x3F, 16, 0, 1, 1, 1, 1); // back to entry 1
	con.render();
	EXPECT_EQ(1, con.at(0, 0));
	EXPECT_EQ(1, con.at(8, 0));
	EXPECT_EQ(1, con.at(16, 0));
}

TEST(SegaRendererScroll, PlaneLineScrollVerticalScrollAndTheWindow) {
	Console con;
	con.solidTile(1, 1);
	con.solidTile(2, 2);
	// Plane A: one marked cell at column 0, row 0; plane B the same, at column 1.
	con.cell(kPlaneA, 0, 0, 1);
	con.cell(kPlaneB, 1, 0, 2);
	// Mode 0: the table's first words move all of plane A by 5 and B by -8 (wrapping round).
	con.sr.writeUint16VRAM(kHScroll, 5);
	con.sr.writeUint16VRAM(kHScroll + 2, (uint16)-8);
	con.render();
	EXPECT_EQ(2, con.at(4, 0)); // plane B column 1 at 8 - 8, under no plane A pixel
	EXPECT_EQ(1, con.at(5, 0));
	EXPECT_EQ(1, con.at(12, 0));
	EXPECT_EQ(2, con.at(0, 0));
	EXPECT_EQ(0, con.at(13, 0));

	// Mode 2: line 3's entry alone moves plane A by 100.
	con.sr.setHScrollMode(2);
	con.sr.writeUint16VRAM(kHScroll, 0);
	con.sr.writeUint16VRAM(kHScroll + 2, 0);
	con.sr.writeUint16VRAM(kHScroll + 4 * 3, 100);
	con.render();
	EXPECT_EQ(1, con.at(0, 2));
	EXPECT_EQ(0, con.at(0, 3));
	EXPECT_EQ(1, con.at(100, 3));
	EXPECT_EQ(1, con.at(0, 4));

	// Vertical scroll of plane A by 2 lifts its cell; a scroll of -4 wraps at the plane's 256 lines.
	con.sr.setHScrollMode(0);
	con.sr.writeUint16VRAM(kHScroll, 0);
	con.sr.writeUint16VSRAM(0, 2);
	con.render();
	EXPECT_EQ(1, con.at(0, 5));
	EXPECT_EQ(0, con.at(0, 6));
	con.sr.writeUint16VSRAM(0, (uint16)-4);
	con.render();
	EXPECT_EQ(0, con.at(0, 3));
	EXPECT_EQ(1, con.at(0, 4));
	EXPECT_EQ(1, con.at(0, 11));

	// The window replaces plane A in its rectangle, from its own map, unscrolled.
	Console win;
	win.solidTile(1, 1);
	win.solidTile(3, 3);
	win.cell(kPlaneA, 4, 4, 1);
	win.cell(kPlaneA, 12, 4, 1);
	win.cell(kWindow, 4, 4, 3, 32);
	win.sr.writeUint16VRAM(kHScroll, 0);
	win.sr.setupWindowPlane(0, 0, 64, 224);
	win.render();
	EXPECT_EQ(3, win.at(32, 32));
	EXPECT_EQ(1, win.at(96, 32)); // outside the window, plane A
}

// Changes colours in line 100 and counts its calls.
class ColourSwitch : public SegaRenderer::HINTClient {
public:
	int calls = 0;
	int switchAt = -1;
	void hINTCallback(SegaRenderer *sr) override {
		calls++;
		if (calls == switchAt) {
			const uint8 red[3] = {0xFF, 0, 0};
			sr->setRenderColorTable(red, 1, 1);
		}
	}
};

TEST(SegaRendererLineInterrupt, RunsEveryCounterPlusOneLinesAndItsChangesApplyBelow) {
	struct Case {
		uint8 counter;
		int calls;
	};
	// 224 lines: after every n + 1 lines.
	const Case cases[] = {{0, 224}, {1, 112}, {3, 56}, {99, 2}, {223, 1}, {255, 0}};
	for (const Case &c : cases) {
		Console con;
		ColourSwitch h;
		con.sr.hINT_setHandler(&h);
		con.sr.hINT_setCounter(c.counter);
		con.sr.hINT_enable(true);
		con.render();
		EXPECT_EQ(c.calls, h.calls) << "counter " << (int)c.counter;
	}
	// Disabled, or without a handler, no call.
	Console off;
	ColourSwitch h;
	off.sr.hINT_setHandler(&h);
	off.sr.hINT_setCounter(0);
	off.render();
	EXPECT_EQ(0, h.calls);

	// RGB output: colour 1 is green until the first interrupt after line 99, red below it.
	const Graphics::PixelFormat rgb(4, 8, 8, 8, 8, 24, 16, 8, 0);
	SegaRenderer sr(&rgb);
	sr.setResolution(256, 224);
	sr.setupPlaneAB(512, 256);
	sr.setPlaneTableLocation(0, kPlaneA);
	sr.setSpriteTableLocation(kSprites);
	sr.setHScrollTableLocation(kHScroll);
	const uint8 colours[6] = {0, 0, 0, 0, 0xFF, 0};
	sr.setRenderColorTable(colours, 0, 2);
	sr.memsetVRAM(32, 0x11, 32);
	for (int i = 0; i < 64 * 28; i++)
		sr.writeUint16VRAM(kPlaneA + 2 * i, 1);
	ColourSwitch sw;
	sw.switchAt = 1;
	sr.hINT_setHandler(&sw);
	sr.hINT_setCounter(99);
	sr.hINT_enable(true);
	Common::Array<uint32> out;
	out.resize(256 * 224, 0);
	sr.render(out.data(), -1, -1, -1, -1);
	EXPECT_EQ(rgb.RGBToColor(0, 0xFF, 0), out[99 * 256 + 7]);
	EXPECT_EQ(rgb.RGBToColor(0xFF, 0, 0), out[100 * 256 + 7]);
	EXPECT_EQ(rgb.RGBToColor(0xFF, 0, 0), out[223 * 256]);

	// Before any colour table is given every colour is black; the first table given shows in
	// the next frame, and so does every change after it.
	SegaRenderer fresh(&rgb);
	fresh.setupPlaneAB(512, 256);
	fresh.setPlaneTableLocation(0, kPlaneA);
	fresh.setPlaneTableLocation(1, kPlaneB);
	fresh.setSpriteTableLocation(kSprites);
	fresh.setHScrollTableLocation(kHScroll);
	fresh.memsetVRAM(32, 0x11, 32);
	for (int i = 0; i < 64 * 28; i++)
		fresh.writeUint16VRAM(kPlaneA + 2 * i, 1);
	fresh.render(out.data(), -1, -1, -1, -1);
	EXPECT_EQ(rgb.RGBToColor(0, 0, 0), out[0]);
	const uint8 blue[6] = {0, 0, 0, 0, 0, 0xFF};
	fresh.setRenderColorTable(blue, 0, 2);
	fresh.render(out.data(), -1, -1, -1, -1);
	EXPECT_EQ(rgb.RGBToColor(0, 0, 0xFF), out[0]);
	fresh.setRenderColorTable(colours, 1, 1);
	fresh.render(out.data(), -1, -1, -1, -1);
	EXPECT_EQ(rgb.RGBToColor(0, 0, 0), out[0]);
}

TEST(SegaRendererOutput, BlankingAndAspectCorrection) {
	Console con;
	con.solidTile(1, 1);
	con.cell(kPlaneA, 0, 0, 1);
	con.sr.enableDisplay(false);
	con.render();
	EXPECT_EQ(0, con.at(0, 0));
	con.sr.enableDisplay(true);
	con.render();
	EXPECT_EQ(1, con.at(0, 0));

	// 224 lines x 2.145 are 480 output lines, 4/3 as wide: 640.
	SegaRenderer sr(nullptr);
	sr.setResolution(256, 224);
	int w = 0, h = 0;
	sr.getRealResolution(w, h);
	EXPECT_EQ(256, w);
	EXPECT_EQ(224, h);
	sr.setAspectRatioCorrection(4.0f / 3.0f, 2.145f);
	sr.getRealResolution(w, h);
	EXPECT_EQ(640, w);
	EXPECT_EQ(480, h);
	// The scaled picture: the top-left cell (8 x 8) covers 20 x 17 output pixels.
	sr.setupPlaneAB(512, 256);
	sr.setPlaneTableLocation(0, kPlaneA);
	sr.memsetVRAM(32, 0x11, 32);
	sr.writeUint16VRAM(kPlaneA, 1);
	Common::Array<uint8> out;
	out.resize(640 * 480, 0xEE);
	sr.render(out.data(), -1, -1, -1, -1);
	EXPECT_EQ(1, out[16 * 640 + 19]);
	EXPECT_EQ(0, out[16 * 640 + 20]);
	EXPECT_EQ(0, out[18 * 640 + 0]);
	EXPECT_EQ(0, out[479 * 640 + 639]);
}

} // End of anonymous namespace
