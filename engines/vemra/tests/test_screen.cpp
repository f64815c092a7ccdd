// The blitter, the palette with its transitions, the dissolving screen update and the frame's
// flush of dirty rectangles.

#include <gtest/gtest.h>

#include "engines/util.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "vemra/blitter.h"
#include "vemra/vemra.h"

using namespace Vemra;

namespace {

// A surface of single-digit pixels, rows given as strings.
struct Picture {
	explicit Picture(const Common::Array<const char *> &rows) {
		surface.create((int16)strlen(rows[0]), (int16)rows.size());
		for (uint y = 0; y < rows.size(); y++)
			for (int x = 0; x < surface.w; x++)
				*(byte *)surface.getBasePtr(x, y) = (byte)(rows[y][x] - '0');
	}
	~Picture() { surface.free(); }
	Common::String row(int y) const {
		Common::String s;
		for (int x = 0; x < surface.w; x++)
			s += (char)('0' + *(const byte *)surface.getBasePtr(x, y));
		return s;
	}
	Graphics::Surface surface;
};

TEST(VemraBlitter, TransparentCopiesClippedAndMirrored) {
	struct Case {
		const char *name;
		Common::Rect srcRect, dstRect;
		unsigned flip;
		const char *rows[4];
	};
	// Source 3 x 2: "123" over "406" (0 is transparent); the destination is 5 x 4 of 9s.
	const Case cases[] = {
		{ "plain", Common::Rect(0, 0, 3, 2), Common::Rect(1, 1, 4, 3), 0, { "99999", "91239", "94969", "99999" } },
		{ "left to right", Common::Rect(0, 0, 3, 2), Common::Rect(1, 1, 4, 3), 1, { "99999", "93219", "96949", "99999" } },
		{ "top to bottom", Common::Rect(0, 0, 3, 2), Common::Rect(1, 1, 4, 3), 2, { "99999", "94969", "91239", "99999" } },
		{ "both", Common::Rect(0, 0, 3, 2), Common::Rect(1, 1, 4, 3), 3, { "99999", "96949", "93219", "99999" } },
		{ "mode 7 copies plainly", Common::Rect(0, 0, 3, 2), Common::Rect(1, 1, 4, 3), 7, { "99999", "91239", "94969", "99999" } },
		{ "overhanging the left edge", Common::Rect(0, 0, 3, 2), Common::Rect(-1, 0, 2, 2), 0, { "23999", "96999", "99999", "99999" } },
		{ "empty width reaches the right edge", Common::Rect(0, 0, 3, 2), Common::Rect(3, 1, 3, 3), 0, { "99999", "99912", "99949", "99999" } },
		{ "empty height reaches the bottom", Common::Rect(0, 0, 3, 2), Common::Rect(0, 3, 3, 3), 0, { "99999", "99999", "99999", "12399" } },
		{ "mirrored within the whole sheet", Common::Rect(1, 0, 3, 2), Common::Rect(0, 0, 2, 2), 1, { "21999", "94999", "99999", "99999" } },
		{ "wholly outside", Common::Rect(0, 0, 3, 2), Common::Rect(6, 0, 9, 2), 0, { "99999", "99999", "99999", "99999" } },
		{ "a source rectangle wider than the sheet", Common::Rect(-1, 0, 4, 2), Common::Rect(0, 0, 5, 2), 0, { "91239", "94969", "99999", "99999" } },
		{ "mirrored, wider than the sheet", Common::Rect(-1, 0, 4, 2), Common::Rect(0, 0, 5, 2), 1, { "93219", "96949", "99999", "99999" } },
		{ "starting inside the sheet, reaching past it", Common::Rect(2, 0, 5, 2), Common::Rect(0, 2, 3, 4), 0, { "99999", "99999", "39999", "69999" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Picture src({ "123", "406" });
		Picture dst({ "99999", "99999", "99999", "99999" });
		Blitter::blit(&src.surface, c.srcRect, &dst.surface, c.dstRect, c.flip);
		for (int y = 0; y < 4; y++)
			EXPECT_STREQ(c.rows[y], dst.row(y).c_str()) << y;
	}
	// Surfaces of different formats are left alone.
	Picture src({ "123" });
	Graphics::Surface wide;
	wide.create(3, 1, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	memset(wide.getPixels(), 0x11, 6);
	Blitter::blit(&src.surface, Common::Rect(0, 0, 3, 1), &wide, Common::Rect(0, 0, 3, 1), 0);
	EXPECT_EQ(0x11, *(const byte *)wide.getPixels());
	wide.free();
}

// An engine with a screen of the given size, its palette entry i being (i, i, i) except for
// the entries set by the test.
struct ScreenEngine {
	ScreenEngine(int w, int h) : engine(&host.system(), vemraGameDescription()) {
		initGraphics(w, h);
		engine.screenWidth = w;
		engine.screenHeight = h;
		engine.screen.reset(new Graphics::Screen((int16)w, (int16)h));
		byte pal[768];
		for (int i = 0; i < 256; i++)
			pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = (byte)MIN(255, i + 10);
		engine.screen->setPalette(pal);
	}
	void setEntry(int i, byte r, byte g, byte b) {
		const byte rgb[3] = { r, g, b };
		engine.screen->setPalette(rgb, i, 1);
	}
	// Whether every screen pixel has the colour.
	bool covered(byte colour) const {
		for (int y = 0; y < engine.screen->h; y++)
			for (int x = 0; x < engine.screen->w; x++)
				if (*(const byte *)engine.screen->rawSurface().getBasePtr(x, y) != colour)
					return false;
		return true;
	}
	Testing::TestHost host;
	VemraEngine engine;
};

TEST(VemraScreen, PalettesWithTheirTransitions) {
	byte given[768];
	for (int i = 0; i < 256; i++) {
		given[i * 3] = (byte)i;
		given[i * 3 + 1] = 50;
		given[i * 3 + 2] = (byte)(255 - i);
	}
	const struct {
		int transition;
		byte r, g, b; // the colour the screen is covered by
	} cases[] = { { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 2, 128, 128, 128 }, { 3, 192, 192, 192 }, { 4, 255, 255, 255 }, { 7, 0, 0, 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.transition);
		ScreenEngine s(40, 24);
		s.setEntry(3, 0, 0, 0);
		s.setEntry(5, 255, 255, 255);
		s.setEntry(6, 128, 128, 128);
		s.setEntry(8, 192, 192, 192);
		const byte expected = c.r == 0 ? 3 : c.r == 255 ? 5 : c.r == 128 ? 6 : 8;
		s.engine.screen->clear(77);
		const uint32 before = s.host.millis();
		ASSERT_TRUE(s.engine.usePalette(given, 256, c.transition, false));
		EXPECT_TRUE(s.covered(expected));
		// Eight steps of about 49 ms each, or none.
		if (c.transition) {
			EXPECT_GE(s.host.millis() - before, 8u * 48);
		}
		const Common::Array<byte> pal = s.host.palette();
		EXPECT_EQ(200, pal[200 * 3]);
		EXPECT_EQ(55, pal[200 * 3 + 2]);
	}
	// Sixteen entries with the system colours: 0..9 are those, 10..15 the given ones, the
	// rest stay as they were.
	ScreenEngine s(8, 8);
	ASSERT_TRUE(s.engine.usePalette(given, 16, 0, true));
	byte pal[768];
	s.engine.screen->getPalette(pal);
	EXPECT_EQ(166, pal[9 * 3]);
	EXPECT_EQ(240, pal[9 * 3 + 2]);
	EXPECT_EQ(10, pal[10 * 3]);
	EXPECT_EQ(245, pal[10 * 3 + 2]);
	EXPECT_EQ(26, pal[16 * 3]);
	// Entry 251 keeps its grey instead of the system colour (255, 255, 0).
	EXPECT_EQ(255, pal[251 * 3]);
	EXPECT_EQ(255, pal[251 * 3 + 2]);
	EXPECT_FALSE(s.engine.usePalette(nullptr, 256, 0, false));
}

TEST(VemraScreen, DissolveRevealsEveryBlockInSixteenSteps) {
	ScreenEngine s(128, 64);
	s.engine.screen->clear(4);
	s.engine.screen->clearDirtyRects();
	const uint32 framesBefore = s.host.frameCount();
	const uint32 before = s.host.millis();
	s.engine.updateScreen(true, Common::Rect(0, 0, 128, 64));
	EXPECT_GE(s.host.frameCount() - framesBefore, 16u);
	EXPECT_GE(s.host.millis() - before, 16u * 23);
	const Backends::RGBFrame &f = s.host.lastFrame();
	for (int y = 0; y < 64; y += 5)
		for (int x = 0; x < 128; x += 7)
			ASSERT_EQ(0x0E0E0Eu, f.pixel(x, y)) << x << "," << y;
	// Without the dissolve the rectangle only becomes dirty; with no screen size nothing
	// happens.
	s.engine.updateScreen(false, Common::Rect(0, 0, 5, 5));
	EXPECT_TRUE(s.engine.screen->isDirty());
	s.engine.screenWidth = 0;
	const uint32 frames = s.host.frameCount();
	s.engine.updateScreen(true, Common::Rect(0, 0, 5, 5));
	EXPECT_EQ(frames, s.host.frameCount());
}

// The host's menu opened during a dissolve or a palette's line grid, for a moment or an hour:
// the step it opened in keeps its time on the game's clock after Resume, and the effect takes
// as long in play as without the menu.
TEST(VemraScreen, TransitionsKeepTheirTimeWhenTheMenuOpensInAStep) {
	byte given[768] = {};
	const struct {
		const char *name;
		bool dissolve;
	} effects[] = { { "dissolve", true }, { "line grid", false } };
	for (const auto &fx : effects) {
		// The game's milliseconds the effect takes with the menu held open openMs at its
		// third frame.
		auto played = [&](uint32 openMs) {
			ScreenEngine s(64, 64);
			struct Menu {
				ScreenEngine *s;
				uint32 ms, frames;
			} menu = { &s, openMs, 0 };
			s.host.system().setFrameHook([](Backends::HeadlessSystem &system, void *refCon) {
				Menu &m = *static_cast<Menu *>(refCon);
				if (++m.frames != 3 || m.ms == 0)
					return;
				PauseToken pause = m.s->engine.pauseEngine();
				system.advanceTime(m.ms);
			}, &menu);
			const uint32 before = s.engine.getUnpausedMillis();
			if (fx.dissolve)
				s.engine.updateScreen(true, Common::Rect(0, 0, 64, 64));
			else
				s.engine.usePalette(given, 256, 2, false);
			s.host.system().setFrameHook(nullptr, nullptr);
			EXPECT_GE(menu.frames, 3u);
			return s.engine.getUnpausedMillis() - before;
		};
		const uint32 unopened = played(0);
		for (uint32 openMs : { 30u, 5000u, 3600000u }) {
			SCOPED_TRACE(testing::Message() << fx.name << ", the menu open " << openMs << " ms");
			EXPECT_EQ(unopened, played(openMs));
		}
	}
}

TEST(VemraScreen, FlushResetsTheFramesClickTypeFilterAndFocus) {
	ScreenEngine s(16, 16);
	VemraEngine &e = s.engine;
	e.dirtyRects.push_back(Common::Rect(0, 0, 4, 4));
	e.systemProc.lastClickType = 3;
	e.systemProc.lastClickEvent = 130;
	const byte filter[1] = { 1 };
	e.typeFilter = filter;
	Object o;
	e.inputFocusObject = &o;
	e.rndState = 1;
	e.flushDirtyRects(true);
	EXPECT_TRUE(e.dirtyRects.empty());
	EXPECT_EQ(255, e.systemProc.lastClickType);
	EXPECT_EQ(14, e.systemProc.lastClickEvent);
	EXPECT_EQ(nullptr, e.typeFilter);
	EXPECT_EQ(nullptr, e.inputFocusObject);
	EXPECT_NE(1u, e.rndState);
}

} // End of anonymous namespace
