/*
 * Calls the prologue player's screen transitions one at a time, without running a whole sequence,
 * and checks the pixels they leave. The fixture sets the player up on a striped screen and fills
 * page 2 with a gradient, so a test can tell a copied pixel from an untouched one. The pattern
 * cover and the row reveal both need the shuffled row order, so their tests shuffle before they
 * draw.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/basic.h"
#include "drav/metaengine.h"
#include "drav/prologue.h"

using namespace Drav;
using namespace Graphics::MacToolbox;

namespace {

const int kConstants[21] = {};

// A player ready to play on a 512 x 342 screen, its screen filled with a mixed background.
class DravPrologueTransitions : public Testing::HostFixture {
protected:
	DravPrologueTransitions() : screen(512, 342), p(kDravV20, kConstants) {}

	void SetUp() override {
		Testing::HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		p.setHostScreen(&screen);
		p.toolbox.reset(new Toolbox());
		p.toolbox->setScreenSurface(&screen);
		p.basic.reset(new DravBasic());
		// Stopped before the sequence plays, as a quit during the window set-up stops it.
		p.aborted = true;
		p.setup(false, Common::SharedPtr<Graphics::ManagedSurface>());
		p.aborted = false;
		// Painted after setup, so nothing the window set-up draws is left in the background. Page
		// 2 gets values that vary from pixel to pixel, such as 700 & 0xFF = 188 at (100, 0).
		stripes(screen);
		for (int y = 0; y < 342; y++)
			for (int x = 0; x < 512; x++)
				*(byte *)p.pages[2]->getBasePtr(x, y) = (byte)((x * 7 + y * 3) & 0xFF);
	}
	// The player is a member and outlives this call, so what it owns is released by hand while the
	// engine and host still exist.
	void TearDown() override {
		p.basic.reset();
		p.toolbox.reset();
		engine.reset();
		Testing::HostFixture::TearDown();
	}

	static void stripes(Graphics::ManagedSurface &s) {
		for (int y = 0; y < s.h; y++)
			for (int x = 0; x < s.w; x++)
				*(byte *)s.getBasePtr(x, y) = (byte)(((x / 3 + y) % 3 == 0) ? kQDBlack : kQDWhite);
	}
	// Takes w * h bytes in one run, which relies on one byte per pixel and rows without padding.
	std::vector<byte> pixels(const Graphics::ManagedSurface &s) const {
		const byte *b = (const byte *)s.getPixels();
		return std::vector<byte>(b, b + s.w * s.h);
	}
	byte at(int x, int y) const { return *(const byte *)screen.getBasePtr(x, y); }

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Graphics::ManagedSurface screen;
	DravPrologue p;
};

TEST_F(DravPrologueTransitions, ShuffledRowsAreAPermutation) {
	p.shuffleScanlines();
	std::set<int> rows(p.scanlineOrder, p.scanlineOrder + 342);
	// 342 distinct values with least 0 and greatest 341 can only be each row once.
	EXPECT_EQ(342u, rows.size());
	EXPECT_EQ(0, *rows.begin());
	EXPECT_EQ(341, *rows.rbegin());
}

TEST_F(DravPrologueTransitions, RowRevealKeepsToItsColumns) {
	const std::vector<byte> before = pixels(screen);
	p.shuffleScanlines();
	p.scanlineBlitPageToScreen(2, 100, 412, 0);
	EXPECT_EQ(p.pages[2], p.currentPage);
	for (int y = 0; y < 342; y += 7) {
		// The right bound is exclusive: column 411 is copied, 412 keeps its stripe.
		for (int x : { 0, 99, 412, 511 })
			EXPECT_EQ(before[y * 512 + x], at(x, y)) << x << "," << y;
		for (int x : { 100, 250, 411 })
			EXPECT_EQ(*(const byte *)p.pages[2]->getBasePtr(x, y), at(x, y)) << x << "," << y;
	}
}

TEST_F(DravPrologueTransitions, PatternCoverAndZoomOpenCoverTheWindow) {
	p.shuffleScanlines();
	p.scanlineTransition(2);
	for (int y = 0; y < 342; y += 5)
		EXPECT_EQ(kQDBlack, at(y % 512, y));
	p.zoomTransition(2);
	EXPECT_EQ(pixels(*p.pages[2]), pixels(screen));
}

TEST_F(DravPrologueTransitions, ZoomCloseFillsTheWindow) {
	p.zoomClose(2, patCopy);
	EXPECT_EQ(std::vector<byte>(512 * 342, kQDBlack), pixels(screen)) << "the frames meet in the middle";
}

TEST_F(DravPrologueTransitions, FlashPaintsStepsPlusOneRectangles) {
	// Flashing a rectangle onto itself paints it steps + 1 times in xor.
	static const struct {
		// An even number of xor paints cancels out: 33 steps paint 34 times and restore the pixel,
		// 34 steps paint 35 times and leave it inverted.
		int16 steps;
		bool inverted;
	} kCases[] = { { 1, false }, { 2, true }, { 33, false }, { 34, true } };
	for (const auto &c : kCases) {
		SCOPED_TRACE(c.steps);
		stripes(screen);
		const byte was = at(60, 40), outside = at(10, 10);
		p.zoomFlash(30, 50, 60, 90, 30, 50, 60, 90, c.steps);
		EXPECT_EQ(c.inverted, at(60, 40) != was);
		EXPECT_EQ(outside, at(10, 10));
	}
}

TEST_F(DravPrologueTransitions, TreasureSpans) {
	static const struct {
		// Each pair of counts straddles a change of pace: 40 is the last at 5, 41 the first at 8.
		int16 count, pace;
	} kPaces[] = { { 40, 5 }, { 41, 8 }, { 80, 8 }, { 81, 11 }, { 100, 11 }, { 101, 14 } };
	for (const auto &c : kPaces)
		EXPECT_EQ(c.pace, DravPrologue::treasurePace(c.count)) << c.count;

	p.fillRect(0, 0, 342, 512, 0);
	// Spans count from 1 and hold left, right and row; both end columns are drawn.
	p.spans[1] = DravPrologue::Span{ 100, 120, 200 };
	p.spans[2] = DravPrologue::Span{ 130, 140, 210 };
	p.toolbox->PenMode(patXor);
	p.drawTreasurePhaseIn(20, 2);
	p.drawTreasurePhaseIn(20, 2);
	p.toolbox->PenNormal();
	EXPECT_EQ(kQDWhite, at(90, 180)) << "a ghost drawn twice is gone";
	p.drawTreasurePhaseIn(0, 1);
	EXPECT_EQ(kQDBlack, at(100, 200));
	EXPECT_EQ(kQDBlack, at(120, 200));
	EXPECT_EQ(kQDWhite, at(130, 210)) << "only count spans";
}

} // End of anonymous namespace
