/*
 * Checks what the engine draws over the panorama: archive pictures and texts, rollover captions,
 * the image overlay and the timer bar. A fixture starts a small game whose archive pictures have
 * pixels that count up from a known number, so a colour read from the screen tells which pixel of
 * which picture was drawn there. Most tests call a drawing method of the engine, let renderVR
 * compose a frame and then compare screen pixels or the engine's lists. Warps change only in tick,
 * so a test that calls goToWarp must tick before it looks at the result.
 */
#include <gtest/gtest.h>

#include "common/ptr.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/archive_writers.h"
#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// A started game with an image archive: "icon.bmp" (4 x 3, first pixel 100), "icon" itself
// absent; "panel" (2 x 2, first 200); "logo.png" (2 x 1, first 300); "over" (3 x 2, first 400,
// its bottom-right pixel 405 the transparent colour); the timer's frame "cadre.bmp" (4 x 2,
// first 500) and bar "cadreB.bmp" (10 x 2, first 600).
class SelvariumOverlays : public ::testing::Test {
protected:
	// Writes the whole game before the engine is created, then starts it and ticks once, which
	// leaves every test in warp 0, hall.vr.
	void SetUp() override {
		GameBuilder game(host);
		game.text("first.lst", "[bool]=a\n[warp]=hall.vr\n[test]=-1\nset a=1\n[warp]=cellar.vr\n[test]=-1\nset a=2\n");
		game.flatPicture("hall.vr", 100);
		game.flatPicture("cellar.vr", 50);
		// Pixels count up row by row, so the pixel at x, y is first + y * width + x. The pictures
		// are joined in the order in which the index below names them; keep the two lists in step.
		Bytes data = arnPixels(4, 3, 100);
		for (const Bytes &more : { arnPixels(2, 2, 200), arnPixels(2, 1, 300), arnPixels(3, 2, 400), arnPixels(4, 2, 500),
		                           arnPixels(10, 2, 600) })
			data.insert(data.end(), more.begin(), more.end());
		game.bytes("BData1.arn", data);
		game.bytes("BDataHeader.vit", arnIndex({ { "icon.bmp", 0, 0, 4, 3, 1, 0 },
		                                         { "panel", 0, 0, 2, 2, 1, 0 },
		                                         { "logo.png", 0, 0, 2, 1, 1, 0 },
		                                         { "over", 0, 0, 3, 2, 1, 0 },
		                                         { "cadre.bmp", 0, 0, 4, 2, 1, 0 },
		                                         { "cadreB.bmp", 0, 0, 10, 2, 1, 0 } }));
		// Text 1 is the only text of this game; the caption test relies on 77 being absent.
		game.text("textes.txt", "*1 Hello\n");
		engine.reset(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		ASSERT_EQ(0, engine->warpIdx());
	}

	// The screen's pixel as an RGB 5-6-5 value.
	uint16 screenPixel(int x, int y) {
		// The way through 8-bit components and back lets the tests compare with the archive's own
		// pixel numbers whatever the screen's format, as long as it keeps at least 5, 6 and 5
		// bits.
		Graphics::Screen &s = *engine->screen();
		byte r, g, b;
		s.format.colorToRGB(s.getPixel(x, y), r, g, b);
		return (uint16)Graphics::PixelFormat::createFormatRGB565().RGBToColor(r, g, b);
	}

	// Reads two bytes straight from the surface, so it needs a surface that is not null and has
	// 16-bit pixels.
	static uint16 firstPixel(const Graphics::Surface *s) {
		return *(const uint16 *)s->getPixels();
	}

	// Members are destroyed in reverse order: the host must be declared before the engine to
	// outlive it.
	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine;
};

// A name is looked up without regard to case, and as "icon" shows, also with .bmp added. No other
// extension is tried, so "logo" does not find logo.png.
TEST_F(SelvariumOverlays, ArchivePicturesByNameWithAndWithoutBmp) {
	const struct {
		const char *name;
		int first; // -1: not found
	} cases[] = {
		{ "icon", 100 }, { "ICON.BMP", 100 }, { "panel", 200 }, { "logo.png", 300 }, { "logo", -1 }, { "icon.png", -1 },
	};
	for (const auto &c : cases) {
		const Graphics::Surface *s = engine->findArchiveImage(c.name);
		EXPECT_EQ(c.first >= 0, s != nullptr) << c.name;
		// The second condition matters as well: a picture found against expectation has already
		// failed above and has no first pixel to compare.
		if (s && c.first >= 0) {
			EXPECT_EQ(c.first, firstPixel(s)) << c.name;
		}
	}
}

TEST_F(SelvariumOverlays, OnePictureAPositionDrawnAtOnce) {
	engine->drawArchiveImage("icon", 10, 20);
	// No frame has been rendered in between: the call itself draws. The picture is 4 wide, so 103
	// ends its first row and 104 starts the second.
	EXPECT_EQ(100, screenPixel(10, 20));
	EXPECT_EQ(103, screenPixel(13, 20));
	EXPECT_EQ(104, screenPixel(10, 21));
	engine->drawArchiveImage("panel", 10, 20); // same place: replaces
	engine->drawArchiveImage("panel", 50, 60); // same picture elsewhere: another entry
	{
		WarningLog warnings;
		engine->drawArchiveImage("missing", 70, 70);
		EXPECT_TRUE(warnings.contains("can't find archive image missing"));
	}
	// Four calls leave two entries: the second replaced the first in its place in the list, and
	// the missing picture added nothing.
	ASSERT_EQ(2u, engine->archiveImages().size());
	EXPECT_EQ("panel", engine->archiveImages()[0].name);
	EXPECT_EQ(Common::Point(10, 20), engine->archiveImages()[0].pos);
	EXPECT_EQ(Common::Point(50, 60), engine->archiveImages()[1].pos);
	// A picture reaching past the screen's edge is clipped; one placed beyond the screen's
	// 16-bit coordinates stays beyond them, drawn and drawn again.
	engine->drawArchiveImage("icon", 638, 478);
	EXPECT_EQ(100, screenPixel(638, 478));
	// Cut to 16 bits, 65536 + 300 would become 300, and the picture would wrongly appear at 300,
	// 300. That is the point tested here and again after renderVR.
	engine->drawArchiveImage("logo.png", 65536 + 300, 65536 + 300);
	EXPECT_NE(300, screenPixel(300, 300));

	// Every frame draws them again, until a warp is entered.
	engine->renderVR(0);
	EXPECT_EQ(200, screenPixel(10, 20));
	EXPECT_EQ(200, screenPixel(50, 60));
	EXPECT_NE(300, screenPixel(300, 300));
	// The request alone changes nothing yet; the tick enters the warp, and that empties the list.
	engine->goToWarp("cellar.vr", false);
	engine->tick(0.0f);
	EXPECT_EQ(0u, engine->archiveImages().size());
}

TEST_F(SelvariumOverlays, OneTextARectangle) {
	const Common::Rect r(10, 10, 100, 30);
	engine->drawArchiveText(1, r, 12, false, 0xFFFF);
	engine->drawArchiveText(1, r, 14, true, 0); // same rectangle: replaces
	engine->drawArchiveText(1, Common::Rect(10, 10, 100, 31), 12, false, 0); // one side differs: added
	// The replacing text keeps the first place in the list and brings its own size and weight.
	ASSERT_EQ(2u, engine->archiveTexts().size());
	EXPECT_EQ(14, engine->archiveTexts()[0].fontSize);
	EXPECT_TRUE(engine->archiveTexts()[0].bold);
	// Removal compares the whole rectangle too, so the text that is one pixel taller stays.
	engine->clearArchiveText(r);
	ASSERT_EQ(1u, engine->archiveTexts().size());
	EXPECT_EQ(31, engine->archiveTexts()[0].rect.bottom);
}

TEST_F(SelvariumOverlays, FontsBySize) {
	// Sizes outside the range are held to its ends: 2 gives the first font and 500 the last, index
	// 5.
	const struct {
		int32 size;
		bool bold;
		int index;
	} cases[] = { { 9, false, 0 }, { 2, false, 0 }, { 10, false, 1 }, { 13, true, 2 }, { 18, false, 5 }, { 500, true, 5 } };
	for (const auto &c : cases) {
		// A bold font may be missing on the machine. The regular one of the same index must then
		// be returned, and if that is missing too, both sides are null and still equal.
		Graphics::Font *bold = engine->font(c.index, true), *regular = engine->font(c.index, false);
		EXPECT_EQ(c.bold && bold ? bold : regular, engine->getFont(c.size, c.bold)) << c.size;
	}
}

TEST_F(SelvariumOverlays, RolloverCaptions) {
	// Captions depend on a font of this size, so without one there is nothing to compare.
	if (!engine->getFont(12, false))
		GTEST_SKIP() << "no font of size 12 here";
	// The second argument chooses the caption's place. 0 and 1 share one, 2 has another, and both
	// rectangles measure 210 x 20.
	engine->rollover(1, 1);
	const SelvariumEngine::TextState one = engine->rolloverText();
	engine->rollover(1, 0);
	const SelvariumEngine::TextState zero = engine->rolloverText();
	EXPECT_EQ(Common::Rect(20, 178, 230, 198), one.rect);
	EXPECT_TRUE(one.rect == zero.rect && one.fontSize == zero.fontSize && one.color == zero.color);
	EXPECT_EQ(54936, one.color);
	engine->rollover(1, 2);
	EXPECT_EQ(Common::Rect(60, 448, 270, 468), engine->rolloverText().rect);
	// A text number of -1 marks that no caption is shown, so an unknown number also removes the
	// previous caption.
	engine->rollover(77, 0); // no such text: cleared
	EXPECT_EQ(-1, engine->rolloverText().textId);
}

TEST_F(SelvariumOverlays, TheImageOverlayLeavesItsTransparentColour) {
	// Both values are taken before the overlay exists: one lies under an opaque pixel, the other
	// under the transparent one.
	const uint16 under = screenPixel(100, 100), before = screenPixel(102, 101);
	engine->showImageOverlay("over", 100, 100);
	ASSERT_TRUE(engine->imageOverlay());
	engine->renderVR(0);
	EXPECT_EQ(400, screenPixel(100, 100));
	// Second row, second column of a picture 3 wide: 400 + 3 + 1 = 404. The next pixel, 405, has
	// the transparent colour.
	EXPECT_EQ(404, screenPixel(101, 101));
	EXPECT_EQ(before, screenPixel(102, 101)); // the bottom-right pixel's colour is not drawn
	{
		WarningLog warnings;
		// A name that is not found does not keep the old overlay: it is gone afterwards.
		engine->showImageOverlay("missing", 0, 0);
		EXPECT_TRUE(warnings.contains("can't find image overlay missing"));
	}
	EXPECT_FALSE(engine->imageOverlay());
	engine->showImageOverlay("over", 100, 100);
	engine->stopImageOverlay();
	EXPECT_FALSE(engine->imageOverlay());
	// The test renders no frame here, so what lay under the overlay must be back by the time
	// stopImageOverlay returns.
	EXPECT_EQ(under, screenPixel(100, 100));
	// Placed beyond the screen's 16-bit coordinates, it stays beyond them.
	engine->showImageOverlay("over", 65536 + 100, -65536 + 100);
	engine->renderVR(0);
	EXPECT_EQ(under, screenPixel(100, 100));
}

// Every frame draws the frame and the part of the bar for the time left, only while a shown
// timer is armed.
TEST_F(SelvariumOverlays, TheTimerBarEachFrame) {
	const struct {
		const char *what;
		float seconds, elapsed;
		bool shown, killed;
		int barEnd; // pixels of the bar drawn; -1: no frame either
	} cases[] = {
		{ "a full bar", 10, 0, true, false, 10 },
		{ "half the time left", 10, 5, true, false, 5 },
		{ "a hidden timer", 10, 0, false, false, -1 },
		{ "a stopped timer", 10, 0, true, true, -1 },
		{ "a timer of no time", 0, 0, true, false, -1 },
	};
	for (const auto &c : cases) {
		// Removes the timer of the previous row and draws a frame without it, so that the pixel
		// read next is the bare panorama.
		engine->killTimer();
		engine->renderVR(0);
		const uint16 under = screenPixel(333, 23);
		engine->startTimer(c.seconds, c.shown, "cellar.vr");
		if (c.elapsed > 0)
			engine->tickTimer(c.elapsed);
		if (c.killed)
			engine->killTimer();
		engine->renderVR(0);
		// Frame and bar go together: without a bar, the frame's corner at 320, 16 must be missing
		// as well.
		if (c.barEnd < 0) {
			EXPECT_EQ(under, screenPixel(333, 23)) << c.what;
			EXPECT_NE(500, screenPixel(320, 16)) << c.what;
			continue;
		}
		EXPECT_EQ(500, screenPixel(320, 16)) << c.what;
		// The frame is 4 wide, so its last pixel is 500 + 4 + 3 = 507.
		EXPECT_EQ(507, screenPixel(323, 17)) << c.what;
		EXPECT_EQ(600, screenPixel(333, 23)) << c.what;
		// The bar's pixels appear one for one from x = 333. With 5 of 10 seconds left, 604 at x =
		// 337 is the last, and x = 338 must not show 605.
		EXPECT_EQ(600 + c.barEnd - 1, screenPixel(333 + c.barEnd - 1, 23)) << c.what;
		EXPECT_NE(600 + c.barEnd, screenPixel(333 + c.barEnd, 23)) << c.what;
	}
}

// The left edge stays fixed while the right one follows the time left. With 5 of 10 seconds, the
// 286 pixels from 333 shrink to 143 and end at 476, and the source keeps 50 of its 100 columns.
// Exactly 0 seconds left still counts as drawn, with an empty bar; a negative rest does not.
TEST(SelvariumTimerBar, ShrinksFromTheRight) {
	const struct {
		float left, initial;
		bool wide;
		bool drawn;
		Common::Rect bar, src;
	} cases[] = {
		{ 5, 10, false, true, Common::Rect(333, 23, 476, 38), Common::Rect(0, 0, 50, 15) },
		{ 10, 10, false, true, Common::Rect(333, 23, 619, 38), Common::Rect(0, 0, 100, 15) },
		{ 5, 10, true, true, Common::Rect(177, 15, 319, 48), Common::Rect(0, 0, 50, 15) },
		{ 0, 10, false, true, Common::Rect(333, 23, 333, 38), Common::Rect(0, 0, 0, 15) },
		{ -1, 10, false, false, Common::Rect(), Common::Rect() },
		// A timer started with 0 seconds shows no bar.
		{ 0, 0, false, false, Common::Rect(), Common::Rect() },
	};
	for (const auto &c : cases) {
		Common::Rect bar, src;
		EXPECT_EQ(c.drawn, SelvariumEngine::timerBarRects(c.left, c.initial, c.wide, 100, 15, bar, src)) << c.left << "/" << c.initial;
		// When nothing is to be drawn, only the return value counts; the rectangles are not looked
		// at.
		if (c.drawn) {
			EXPECT_EQ(c.bar, bar) << c.left << "/" << c.initial;
			EXPECT_EQ(c.src, src) << c.left << "/" << c.initial;
		}
	}
}

} // End of anonymous namespace
