#include <gtest/gtest.h>

#include <functional>

#include "common/array.h"
#include "graphics/pixelformat.h"
#include "graphics/segarenderer.h"

using Graphics::SegaRenderer;

namespace {

const uint16 kPlaneA = 0xE000, kPlaneB = 0xC000, kWindow = 0xB000, kSprites = 0xBE00, kHScroll = 0xB800;

// A screen of 256 x 224 with 512 x 256 planes and the tables at the addresses above.
void placeTables(SegaRenderer &sr) {
	sr.setResolution(256, 224);
	sr.setupPlaneAB(512, 256);
	sr.setPlaneTableLocation(0, kPlaneA);
	sr.setPlaneTableLocation(1, kPlaneB);
	sr.setPlaneTableLocation(2, kWindow);
	sr.setSpriteTableLocation(kSprites);
	sr.setHScrollTableLocation(kHScroll);
}

// A renderer of 256 x 224 with 512 x 256 planes and the tables at the addresses above, drawing
// colour numbers.
struct Console {
	SegaRenderer sr;
	Common::Array<uint8> screen;

	Console() : sr(nullptr) {
		placeTables(sr);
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

TEST(SegaRendererPlanes, LayersStackTheSameWhereALineEndsInPartOfEightPixels) {
	// A picture 252 pixels wide: its last four pixels are laid apart from the runs of eight
	// before them. Every cell of plane A is tile 1 (colour 1), of plane B tile 2 (colour 2);
	// sprites of tile 3 (colour 3) at x 0 and 248.
	struct Case {
		bool aHigh, bHigh, sHigh, withSprite;
		uint8 expected;
	};
	const Case cases[] = {{false, false, false, false, 1}, {false, true, false, false, 2}, {true, true, false, false, 1},
	                      {false, false, false, true, 3},  {true, false, false, true, 1},  {false, true, false, true, 2},
	                      {true, true, true, true, 3}};
	for (const Case &c : cases) {
		SegaRenderer sr(nullptr);
		sr.setResolution(252, 224);
		sr.setupPlaneAB(512, 256);
		sr.setPlaneTableLocation(0, kPlaneA);
		sr.setPlaneTableLocation(1, kPlaneB);
		sr.setSpriteTableLocation(kSprites);
		sr.setHScrollTableLocation(kHScroll);
		for (int t = 1; t <= 3; t++)
			sr.memsetVRAM(t * 32, t * 0x11, 32);
		for (int i = 0; i < 64 * 32; i++) {
			sr.writeUint16VRAM(kPlaneA + 2 * i, (c.aHigh ? 0x8000 : 0) | 1);
			sr.writeUint16VRAM(kPlaneB + 2 * i, (c.bHigh ? 0x8000 : 0) | 2);
		}
		for (int e = 0; e < 2; e++) {
			const uint16 a = kSprites + 8 * e;
			sr.writeUint16VRAM(a, c.withSprite ? 128 : 0);
			sr.writeUint16VRAM(a + 2, e == 0 ? 1 : 0);
			sr.writeUint16VRAM(a + 4, (c.sHigh ? 0x8000 : 0) | 3);
			sr.writeUint16VRAM(a + 6, 128 + 248 * e);
		}
		Common::Array<uint8> out;
		out.resize(252 * 224, 0xEE);
		sr.render(out.data(), -1, -1, -1, -1);
		for (int x : {2, 7, 248, 251})
			EXPECT_EQ(c.expected, out[3 * 252 + x]) << "case " << (&c - cases) << " x " << x;
	}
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

// A renderer given its settings and memory step by step, updating one RGB screen frame after
// frame; and, to compare with, the first frame of a renderer made anew and given every step so
// far, which has nothing of earlier frames to go by.
const Graphics::PixelFormat kRGB(4, 8, 8, 8, 8, 24, 16, 8, 0);
typedef std::function<void(SegaRenderer &)> Step;

struct Frames {
	SegaRenderer kept;
	Common::Array<uint32> screen;
	Common::Array<Step> steps;

	Frames() : kept(&kRGB) {
		screen.resize(256 * 224, 0);
		// Tiles 1 to 4 of colours 1 to 4, colours 1 to 4 red, green, blue and white.
		step([](SegaRenderer &sr) {
			placeTables(sr);
			for (int t = 1; t <= 4; t++)
				sr.memsetVRAM(t * 32, t * 0x11, 32);
			const uint8 colours[15] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
			sr.setRenderColorTable(colours, 0, 5);
		});
	}
	void step(const Step &s) {
		steps.push_back(s);
		s(kept);
	}
	void cell(uint16 table, int cx, int cy, uint16 word) {
		step([=](SegaRenderer &sr) { sr.writeUint16VRAM(table + 2 * (cy * 64 + cx), word); });
	}
	void update(int &top, int &bottom) { kept.renderUpdate(screen.data(), top, bottom); }
	Common::Array<uint32> fresh(SegaRenderer::HINTClient *handler = nullptr) const {
		SegaRenderer sr(&kRGB);
		for (const Step &s : steps)
			s(sr);
		sr.hINT_setHandler(handler);
		Common::Array<uint32> out;
		out.resize(256 * 224, 0);
		sr.render(out.data(), -1, -1, -1, -1);
		return out;
	}
	// The first row where the screen and a fresh renderer's frame differ; -1 if none.
	int firstDifferentRow(SegaRenderer::HINTClient *handler = nullptr) const {
		const Common::Array<uint32> f = fresh(handler);
		for (int i = 0; i < 256 * 224; i++)
			if (screen[i] != f[i])
				return i / 256;
		return -1;
	}
};

TEST(SegaRendererUpdate, WritesOnlyTheRowsAChangeReachesAndShowsWhatAFreshRendererDraws) {
	// The picture each case changes: plane A tile 1 in cell rows 0-3 (lines 0-31), plane B
	// tile 2 everywhere but tile 3 in cell row 10 (lines 80-87), a 2 x 2 cell sprite at (40, 100)
	// whose first cell is tile 4 (its others, tiles 5-7, are clear: lines 100-107).
	auto picture = [](Frames &f) {
		for (int cx = 0; cx < 32; cx++) {
			for (int cy = 0; cy < 4; cy++)
				f.cell(kPlaneA, cx, cy, 1);
			for (int cy = 0; cy < 32; cy++)
				f.cell(kPlaneB, cx, cy, cy == 10 ? 3 : 2);
		}
		f.step([](SegaRenderer &sr) {
			sr.writeUint16VRAM(kSprites, 100 + 128);
			sr.writeUint16VRAM(kSprites + 2, 0x0500);
			sr.writeUint16VRAM(kSprites + 4, 4);
			sr.writeUint16VRAM(kSprites + 6, 40 + 128);
		});
	};
	struct Case {
		const char *name;
		Step change;
		// The rows written [top, bottom), or top -1 for a change that may write any.
		int top, bottom;
	};
	const uint8 tileOne[32] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
	                           0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
	                           0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
	const Case cases[] = {
		{"nothing", [](SegaRenderer &) {}, 0, 0},
		{"a tile written with the bytes it holds", [&](SegaRenderer &sr) { sr.loadToVRAM(tileOne, 32, 32); }, 0, 0},
		{"the scroll written as it was", [](SegaRenderer &sr) { sr.writeUint16VSRAM(2, 0); }, 0, 0},
		{"a pixel of tile 1, shown in lines 0-31", [](SegaRenderer &sr) { sr.memsetVRAM(32 + 5 * 4, 0x33, 1); }, 5, 30},
		{"a plane B cell in cell row 20", [](SegaRenderer &sr) { sr.writeUint16VRAM(kPlaneB + 2 * (20 * 64 + 5), 4); }, 160, 168},
		{"plane A scrolled 3 pixels right", [](SegaRenderer &sr) { sr.writeUint16VRAM(kHScroll, 3); }, 0, 32},
		{"plane B scrolled 8 lines up", [](SegaRenderer &sr) { sr.writeUint16VSRAM(2, 8); }, 72, 88},
		{"the sprite moved 8 pixels right", [](SegaRenderer &sr) { sr.writeUint16VRAM(kSprites + 6, 48 + 128); }, 100, 108},
		{"the sprite table moved where no sprite is", [](SegaRenderer &sr) { sr.setSpriteTableLocation(0xA000); }, 100, 108},
		// Below line 31 plane A then shows what plane B does.
		{"plane A's map moved to plane B's", [](SegaRenderer &sr) { sr.setPlaneTableLocation(0, kPlaneB); }, 0, 32},
		{"the window over lines 16-23", [](SegaRenderer &sr) { sr.setupWindowPlane(0, 16, 256, 8); }, 16, 24},
		{"the display off", [](SegaRenderer &sr) { sr.enableDisplay(false); }, 0, 224},
		{"colour 4 made grey", [](SegaRenderer &sr) {
			 const uint8 grey[3] = {0x80, 0x80, 0x80};
			 sr.setRenderColorTable(grey, 4, 1);
		 }, -1, 0},
		{"all of memory cleared", [](SegaRenderer &sr) { sr.memsetVRAM(0, 0, 0x10000); }, 0, 224},
	};
	for (const Case &c : cases) {
		Frames f;
		picture(f);
		int top = -1, bottom = -1;
		f.update(top, bottom);
		EXPECT_EQ(0, top) << c.name;
		EXPECT_EQ(224, bottom) << c.name;
		EXPECT_EQ(-1, f.firstDifferentRow()) << c.name;
		f.step(c.change);
		f.update(top, bottom);
		if (c.top >= 0) {
			EXPECT_EQ(c.top, top) << c.name;
			EXPECT_EQ(c.bottom, bottom) << c.name;
		}
		EXPECT_EQ(-1, f.firstDifferentRow()) << c.name;
		// Nothing changed since: nothing written.
		f.update(top, bottom);
		EXPECT_EQ(top, bottom) << c.name;
		EXPECT_EQ(-1, f.firstDifferentRow()) << c.name;
	}

	// Another screen, or the same after a frame drawn only in part, is written whole.
	Frames f;
	picture(f);
	int top, bottom;
	f.update(top, bottom);
	Common::Array<uint32> other;
	other.resize(256 * 224, 0);
	f.kept.renderUpdate(other.data(), top, bottom);
	EXPECT_EQ(0, top);
	EXPECT_EQ(224, bottom);
	EXPECT_TRUE(other == f.screen);
	f.kept.render(f.screen.data(), 0, 0, 256, 100);
	f.update(top, bottom);
	EXPECT_EQ(0, top);
	EXPECT_EQ(224, bottom);
}

// At each call from call number `from` on, in turn: writes its value into plane A's vertical
// scroll or tile 1's first row, then what was there before.
class SplitFrame : public SegaRenderer::HINTClient {
public:
	bool tile;
	uint16 value;
	int from;
	int calls = 0;
	SplitFrame(bool t, uint16 v, int f) : tile(t), value(v), from(f) {}
	void hINTCallback(SegaRenderer *sr) override {
		const int call = calls++;
		if (call < from)
			return;
		const bool first = call % 2 == 0;
		if (tile)
			sr->memsetVRAM(32, first ? (uint8)value : 0x11, 4);
		else
			sr->writeUint16VSRAM(0, first ? value : 0);
	}
};

TEST(SegaRendererUpdate, ChangesALineInterruptMakesShowInEveryFrame) {
	// Plane A: tile 1 in every cell, tile 2 in cell row 13 (lines 104-111); the handler runs
	// after lines 99 and 199, twice a frame.
	struct Case {
		const char *name;
		bool tile;
		// The handler's first call that changes anything.
		int from;
	};
	const Case cases[] = {{"scroll", false, 0}, {"tile", true, 0}, {"scroll from the third frame on", false, 4}};
	for (const Case &c : cases) {
		Frames f;
		for (int cx = 0; cx < 32; cx++)
			for (int cy = 0; cy < 28; cy++)
				f.cell(kPlaneA, cx, cy, cy == 13 ? 2 : 1);
		int top, bottom;
		f.update(top, bottom);
		const uint16 value = c.tile ? 0x44 : 4;
		SplitFrame kept(c.tile, value, c.from), fresh(c.tile, value, c.from);
		f.kept.hINT_setHandler(&kept);
		f.step([](SegaRenderer &sr) {
			sr.hINT_setCounter(99);
			sr.hINT_enable(true);
		});
		for (int frame = 0; frame < 4; frame++) {
			// The fresh renderer's handler is at the call the kept one's frame began with.
			fresh.calls = kept.calls;
			f.update(top, bottom);
			EXPECT_EQ(-1, f.firstDifferentRow(&fresh)) << c.name << ", frame " << frame;
		}
		// Lines 100-199 show the change: tile 2 from plane A's line 104 on, or tile 1's first
		// row (line 112) in colour 4.
		if (c.tile)
			EXPECT_EQ(kRGB.RGBToColor(0xFF, 0xFF, 0xFF), f.screen[112 * 256]) << c.name;
		else
			EXPECT_EQ(kRGB.RGBToColor(0, 0xFF, 0), f.screen[100 * 256]) << c.name;
		EXPECT_EQ(kRGB.RGBToColor(0xFF, 0, 0), f.screen[99 * 256]) << c.name;
		EXPECT_EQ(kRGB.RGBToColor(0xFF, 0, 0), f.screen[200 * 256]) << c.name;
		f.step([](SegaRenderer &sr) { sr.hINT_enable(false); });
		f.update(top, bottom);
		EXPECT_EQ(-1, f.firstDifferentRow()) << c.name << ", without the handler";
	}
}

} // End of anonymous namespace
