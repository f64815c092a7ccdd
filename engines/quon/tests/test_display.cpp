#include <gtest/gtest.h>

#include <string.h>

#include "common/system.h"

#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// Game coordinates of screen (0, 0) in 320 x 200 mode.
const int16 kOx = 32, kOy = 20;

uint32 rgb(const Common::Array<byte> &palette, int entry) {
	return (palette[entry * 3] << 16) | (palette[entry * 3 + 1] << 8) | palette[entry * 3 + 2];
}

class QuonDisplay : public ::testing::Test {
protected:
	QuonRig rig{ kEditionFestrelPC };
};

TEST_F(QuonDisplay, LayeredPictureReachesTheScreenThroughTheSplitPalette) {
	XpLib &xp = rig.startPlatform();
	// Back layer: host entry 200 (its colour 72); front: a 40 x 20 picture, colour 0 in its left half.
	TestPicture back(1, 1, [](int, int) { return 0; });
	back.setPalette(72, 1, 0x10, 0x80, 0x20);
	xp.displayPic(back.desc, 0, 0, 1);
	xp.fillDisplay(200, 1);
	TestPicture front(40, 20, [](int x, int) { return x < 20 ? 0 : 5; });
	front.setPalette(5, 1, 0xC0, 0x40, 0x00);
	xp.setTransparency(true);
	xp.displayPic(front.desc, kOx + 10, kOy + 10, 0);
	EXPECT_EQ(xp.surface(1).picture.pixels[0], 72);
	xp.updateDisplay();

	const Backends::RGBFrame &frame = rig.host().lastFrame();
	ASSERT_EQ(frame.width, 320);
	EXPECT_EQ(frame.pixel(0, 0), 0x108020u);   // back layer everywhere
	EXPECT_EQ(frame.pixel(15, 15), 0x108020u); // through front colour 0
	EXPECT_EQ(frame.pixel(35, 15), 0xC04000u); // front colour 5
	EXPECT_EQ(xp.vgaFramebuffer()[15 * 320 + 15], 200);
	EXPECT_TRUE(Testing::compareToGolden(frame, Testing::sourcePath("engines/quon/tests/golden/layers.png")));

	// Without transparency only the front layer shows: its colour 0 is host entry 0.
	xp.setTransparency(false);
	xp.displayPic(front.desc, kOx + 10, kOy + 10, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[15 * 320 + 15], 0);
	EXPECT_EQ(xp.vgaFramebuffer()[15 * 320 + 35], 5);
}

TEST_F(QuonDisplay, FullScreenRunLengthPicturesAreDeferred) {
	XpLib &xp = rig.startPlatform(true);
	TestPicture full(384, 240, solidRows(384, 240, 9));
	xp.displayPic(full.desc, 0, 0, 0);
	EXPECT_EQ(xp.displayFlags(), XpLib::kDisplayDeferred | XpLib::kDisplayFullRedraw | XpLib::kDisplayFrontDrawn);
	EXPECT_EQ(xp.surface(0).picture.pixels[0], 0); // not drawn yet
	xp.updateDisplay();
	EXPECT_EQ(xp.displayFlags(), XpLib::kDisplayDeferred);
	EXPECT_EQ(xp.surface(0).picture.pixels[384 * 240 - 1], 9);
	EXPECT_EQ(xp.vgaFramebuffer()[0], 9);
	EXPECT_EQ(xp.vgaFramebuffer()[384 * 240 - 1], 9);

	// A smaller picture lays the deferred one into the layer first and ends the overlay path.
	memset(xp.surface(0).picture.pixels, 0, 384 * 240);
	TestPicture small(8, 8, [](int, int) { return 3; });
	xp.displayPic(small.desc, 100, 100, 0);
	EXPECT_EQ(xp.displayFlags() & XpLib::kDisplayDeferred, 0);
	EXPECT_EQ(xp.surface(0).picture.pixels[0], 9);
	EXPECT_EQ(xp.surface(0).picture.pixels[100 * 384 + 100], 3);

	// Transparent or not full-screen run-length pictures are drawn at once.
	TestPicture clear(384, 240, solidRows(384, 240, 4), XPPicDesc::kFlagTransparent);
	xp.displayPic(clear.desc, 0, 0, 0);
	EXPECT_EQ(xp.displayFlags() & XpLib::kDisplayDeferred, 0);
	EXPECT_EQ(xp.surface(0).picture.pixels[0], 4);
}

TEST_F(QuonDisplay, DeferredPictureOverTheBackLayerSkipsTransparentRows) {
	XpLib &xp = rig.startPlatform();
	// Rows 0..99 entirely transparent, rows 100..199 colour 6.
	Bytes rows;
	for (int y = 0; y < 200; y++) {
		if (y < 100) {
			rows.push_back(0x80);
			rows.push_back(0x00);
		} else {
			rows.push_back(0x86);
			rows.push_back(0xFF);
			rows.push_back(0x86);
			rows.push_back(0x00);
		}
	}
	TestPicture full(320, 200, rows);
	xp.setTransparency(true);
	xp.fillDisplay(130, 1);
	xp.displayPic(full.desc, kOx, kOy, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[0], 130);
	EXPECT_EQ(xp.vgaFramebuffer()[150 * 320], 6);
	EXPECT_EQ(xp.rowDirtyFlags()[0], XpLib::kRowCopied);
	EXPECT_EQ(xp.rowDirtyFlags()[150], 0);
	// Nothing drawn to the back: a repaint of the frame buffer's transparent rows is not redone.
	xp.vgaFramebuffer()[0] = 1;
	xp.displayPic(full.desc, kOx, kOy, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[0], 1);
	EXPECT_EQ(xp.vgaFramebuffer()[150 * 320], 6);
}

TEST(QuonDisplayPalette, EntryZeroNeverAndEntry128OnlyAlone) {
	byte triples[6] = { 1, 2, 3, 4, 5, 6 };
	struct Case {
		int16 count, first;
		int entry;        // entry that must take the first triple used
		int untouched;    // entry that must stay black
		int usedTriple;
	};
	const Case cases[] = {
		{ 1, 128, 128, 129, 0 },
		{ 2, 128, 129, 128, 1 },
		{ 2, 0, 1, 0, 1 },
		{ 2, 255, 255, 0, 0 }, // the second entry would lie past 255
	};
	for (const Case &c : cases) {
		QuonRig local(kEditionFestrelPC);
		XpLib &x = local.startPlatform();
		x.setPalette(c.count, c.first, triples);
		Common::Array<byte> pal = local.host().palette();
		EXPECT_EQ(rgb(pal, c.entry), (uint32)((triples[c.usedTriple * 3] << 16) | (triples[c.usedTriple * 3 + 1] << 8) |
		                                      triples[c.usedTriple * 3 + 2]))
			<< c.count << "," << c.first;
		EXPECT_EQ(rgb(pal, c.untouched), 0u) << c.count << "," << c.first;
	}
}

TEST_F(QuonDisplay, Picturepalettes) {
	XpLib &xp = rig.startPlatform();
	// A picture palette from layer-local 0 changes colours 1-3; on layer 1 they reach 129-131.
	TestPicture pic(1, 1, [](int, int) { return 0; });
	pic.setPalette(0, 4, 0x20, 0x30, 0x40);
	xp.displayPic(pic.desc, kOx, kOy, 1);
	xp.updateDisplay();
	Common::Array<byte> pal = rig.host().palette();
	EXPECT_EQ(rgb(pal, 128), 0u);
	EXPECT_EQ(rgb(pal, 129), 0x213141u);
	EXPECT_EQ(rgb(pal, 131), 0x233343u);
	EXPECT_EQ(rgb(pal, 132), 0u);
	// Colours past layer-local 127 are not taken.
	TestPicture wide(1, 1, [](int, int) { return 0; });
	wide.setPalette(120, 20, 0x50, 0x50, 0x50);
	xp.displayPic(wide.desc, kOx, kOy, 0);
	xp.updateDisplay();
	pal = rig.host().palette();
	EXPECT_EQ(rgb(pal, 127), 0x575757u);
	EXPECT_EQ(rgb(pal, 128), 0u);
}

TEST_F(QuonDisplay, BrightnessShiftsWhatTheHostGets) {
	XpLib &xp = rig.startPlatform();
	byte white[3 * 3] = { 200, 100, 40, 200, 100, 40, 200, 100, 40 };
	xp.setPalette(3, 0, white); // entry 0 is skipped
	struct Case {
		uint8 percent;
		int shift;
	};
	const Case cases[] = { { 100, 0 }, { 99, 1 }, { 50, 1 }, { 49, 2 }, { 25, 2 }, { 24, 3 }, { 12, 3 }, { 11, 4 }, { 0, 4 } };
	for (const Case &c : cases) {
		xp.setScreenBrightness(c.percent);
		EXPECT_EQ(xp.brightnessShift(), c.shift) << (int)c.percent;
		Common::Array<byte> pal = rig.host().palette();
		EXPECT_EQ(pal[3], 200 >> c.shift) << (int)c.percent;
		EXPECT_EQ(pal[5], 40 >> c.shift) << (int)c.percent;
		EXPECT_EQ(rgb(pal, 0), 0u);
		EXPECT_EQ(xp.palette()[3], 200); // the colours as set stay
	}
}

TEST_F(QuonDisplay, FramePacing) {
	XpLib &xp = rig.startPlatform();
	xp.setFrameRate(12);
	uint32 starts[4];
	for (uint32 &s : starts) {
		xp.updateDisplay();
		s = rig.host().millis();
	}
	for (int i = 1; i < 4; i++)
		EXPECT_GE(starts[i] - starts[i - 1], 83u) << i;
	xp.setFrameRate(0);
	uint32 before = rig.host().millis();
	xp.updateDisplay();
	EXPECT_EQ(rig.host().millis(), before);
}

TEST(QuonDisplayCoordinates, SpecMustMatchTheDisplay) {
	int16 x = 160, y = 100;
	{
		QuonRig rig(kEditionFestrelPC);
		XpLib &xp = rig.startPlatform(true);
		xp.setCoordSpec(32, 20, 320, 200); // not the 384 x 240 spec: ignored
		xp.virtualToScreen(x, y);
		EXPECT_EQ(x, 160);
		EXPECT_EQ(y, 100);
	}
	QuonRig rig(kEditionFestrelPC);
	XpLib &xs = rig.startPlatform(false);
	xs.virtualToScreen(x, y);
	EXPECT_EQ(x, 128);
	EXPECT_EQ(y, 80);
	xs.screenToVirtual(x, y);
	EXPECT_EQ(x, 160);
	EXPECT_EQ(y, 100);
}

TEST_F(QuonDisplay, ColourCycles) {
	XpLib &xp = rig.startPlatform();
	byte colours[45];
	for (int i = 0; i < 45; i++)
		colours[i] = (byte)(i / 3 + 1); // entry 10 + k has grey k + 1
	xp.setPalette(15, 10, colours);
	auto grey = [&](int entry) { return xp.palette()[entry * 3]; };
	struct Case {
		int16 start, end;
		byte expected[3]; // entries 10, 11, 12 after one step
	};
	const Case cases[] = { { 10, 12, { 3, 1, 2 } }, { 12, 10, { 2, 3, 1 } }, { 10, 40, { 1, 2, 3 } } };
	for (const Case &c : cases) {
		xp.setPalette(15, 10, colours);
		XPCycleState states[4];
		states[0].start = c.start;
		states[0].end = c.end;
		states[0].delay = 100;
		states[1].start = states[1].end = 5; // inactive
		ASSERT_TRUE(xp.startCycle(states));
		EXPECT_TRUE(xp.cycle(0).active);
		EXPECT_FALSE(xp.cycle(1).active);
		xp.cycleColors();
		EXPECT_EQ(grey(10), 1) << c.start; // not yet due
		rig.host().advanceTime(100);
		xp.cycleColors();
		EXPECT_EQ(grey(10), c.expected[0]) << c.start << "-" << c.end;
		EXPECT_EQ(grey(11), c.expected[1]) << c.start << "-" << c.end;
		EXPECT_EQ(grey(12), c.expected[2]) << c.start << "-" << c.end;
		EXPECT_EQ(grey(13), 4);
		EXPECT_TRUE(xp.cycle(0).active);
		xp.stopCycle();
		EXPECT_FALSE(xp.cycle(0).active);
	}
}

TEST_F(QuonDisplay, ThirtyFirstRectangleRedrawsTheWholeScreen) {
	XpLib &xp = rig.startPlatform();
	TestPicture dot(2, 2, [](int, int) { return 7; });
	for (int i = 0; i < 30; i++)
		xp.displayPic(dot.desc, kOx + i * 4, kOy, 0);
	EXPECT_EQ(xp.dirtyRectCount(), 30);
	EXPECT_EQ(xp.displayFlags() & XpLib::kDisplayFullRedraw, 0);
	// A pixel drawn straight into the layer shows only with a whole-screen copy.
	xp.surface(0).picture.pixels[199 * 320 + 319] = 11;
	xp.displayPic(dot.desc, kOx, kOy + 50, 0);
	EXPECT_NE(xp.displayFlags() & XpLib::kDisplayFullRedraw, 0);
	EXPECT_EQ(xp.dirtyRectCount(), 30);
	xp.displayPic(dot.desc, kOx, kOy + 60, 0);
	EXPECT_EQ(xp.dirtyRectCount(), 30);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[199 * 320 + 319], 11);
	EXPECT_EQ(xp.vgaFramebuffer()[60 * 320 + 0], 7);
	EXPECT_EQ(xp.dirtyRectCount(), 0);
}

TEST_F(QuonDisplay, OnlyDirtyRectanglesAreCopied) {
	XpLib &xp = rig.startPlatform();
	TestPicture dot(2, 2, [](int, int) { return 7; });
	xp.surface(0).picture.pixels[100 * 320 + 100] = 11; // outside any rectangle
	xp.displayPic(dot.desc, kOx + 10, kOy + 10, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[10 * 320 + 10], 7);
	EXPECT_EQ(xp.vgaFramebuffer()[100 * 320 + 100], 0);

	// After a fill the last frame's rectangles are copied again, merged with the new ones.
	xp.fillDisplay(0, 0);
	xp.surface(0).picture.pixels[11 * 320 + 11] = 12;
	xp.updateDisplay();
	xp.displayPic(dot.desc, kOx + 20, kOy + 20, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[20 * 320 + 20], 7);
}

TEST_F(QuonDisplay, PointerIsDrawnIntoTheFrameOnly) {
	XpLib &xp = rig.startPlatform();
	byte bits[32];
	memset(bits, 0xFF, sizeof(bits));
	xp.setCursorImage(bits, 0, 0);
	EXPECT_EQ(xp.cursorImage()[0], 0x80);
	ASSERT_TRUE(xp.showCursor());
	xp.setCursorPos(kOx + 300, kOy + 190); // the pointer runs off the screen's corner
	TestPicture pic(320, 200, [](int x, int) { return (byte)(x % 100 + 1); });
	xp.displayPic(pic.desc, kOx, kOy, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[195 * 320 + 305], 0x80);
	EXPECT_EQ(xp.vgaFramebuffer()[195 * 320 + 299], 100);
	// The layer keeps the picture under the pointer.
	EXPECT_EQ(xp.surface(0).picture.pixels[195 * 320 + 305], 6);
	// Hidden again: the next frame copies the area the pointer left.
	xp.hideCursor();
	EXPECT_EQ(xp.vgaFramebuffer()[195 * 320 + 305], 6);
}

} // End of anonymous namespace
