#include <gtest/gtest.h>
#include "canvas.h"
#include "common/ptr.h"
#include "graphics/fonts/sjis.h"
#include "graphics/managed_surface.h"
#include "testing/testing.h"

using Common::ScopedPtr;
using Graphics::FontSJIS;
using GraphicsTest::Canvas;

namespace {

// A two-byte character's code: lead byte | (trail byte << 8).
uint16 sjis(byte lead, byte trail) {
	return (uint16)(lead | (trail << 8));
}

// The drawn pixels of one character, as a picture of its surroundings.
struct Drawn {
	Common::String picture;
	Common::Rect ink;
	int count = 0;
};

Drawn draw(const FontSJIS &f, uint16 code, uint32 outline = 0, const Graphics::PixelFormat &fmt = Graphics::PixelFormat::createFormatCLUT8()) {
	Canvas cv(20, 20, fmt);
	f.drawChar(&cv.s, code, 2, 2, 1, outline);
	EXPECT_TRUE(cv.guardIntact());
	Drawn d;
	d.picture = cv.picture();
	int x0 = 99, y0 = 99, x1 = -1, y1 = -1;
	for (int y = 0; y < cv.s.h; y++)
		for (int x = 0; x < cv.s.w; x++)
			if (cv.s.getPixel(x, y)) {
				d.count++;
				x0 = std::min(x0, x); y0 = std::min(y0, y);
				x1 = std::max(x1, x); y1 = std::max(y1, y);
			}
	if (x1 >= 0)
		d.ink = Common::Rect((int16)(x0 - 2), (int16)(y0 - 2), (int16)(x1 - 1), (int16)(y1 - 1)); // relative to (2, 2)
	return d;
}

// A managed surface that remembers what it was told is dirty.
struct DirtyRecorder : Graphics::ManagedSurface {
	DirtyRecorder() : Graphics::ManagedSurface(40, 40) {}
	void addDirtyRect(const Common::Rect &r) override { rects.push_back(r); }
	Common::Array<Common::Rect> rects;
};

TEST(FontSJIS, WidthsAndGlyphs) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ScopedPtr<FontSJIS> f(FontSJIS::createFont(Common::kPlatformUnknown));
	ASSERT_TRUE(f);
	EXPECT_EQ(f->getFontHeight(), 16);
	EXPECT_EQ(f->getMaxCharWidth(), 16);

	struct Case {
		uint16 code;
		int width;
		bool glyph;
		const char *what;
	} cases[] = {
		{'A', 8, true, "ASCII letter"},
		{'7', 8, true, "ASCII digit"},
		{0xB1, 8, true, "half-width katakana a"},
		{sjis(0x82, 0xA0), 16, true, "hiragana a"},
		{sjis(0x88, 0x9F), 16, true, "first level-1 kanji"},
		{sjis(0xE0, 0x40), 16, true, "kanji with lead byte 0xE0"},
		{sjis(0x81, 0x40), 16, true, "ideographic space: a blank glyph"},
		{sjis(0xA0, 0x82), 8, false, "bytes swapped: 0xA0 is no lead byte"},
		{0x0082, 8, false, "lead byte without trail byte"},
		{sjis(0x82, 0x7F), 8, false, "0x7F is no trail byte"},
		{0x80, 8, false, "undefined single byte"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(f->getCharWidth(c.code), c.width);
		EXPECT_EQ(f->hasGlyph(c.code), c.glyph);
		Drawn d = draw(*f, c.code);
		if (c.glyph && c.code != sjis(0x81, 0x40)) {
			EXPECT_GT(d.count, 8) << d.picture.c_str();
			// Inside the character's own cell.
			EXPECT_TRUE(Common::Rect((int16)c.width, 16).contains(d.ink)) << d.picture.c_str();
		} else {
			EXPECT_EQ(d.count, 0) << d.picture.c_str();
		}
	}
	// Full-width glyphs use more than half a cell, and different characters look different.
	Drawn a = draw(*f, sjis(0x82, 0xA0)), i = draw(*f, sjis(0x82, 0xA2)), kanji = draw(*f, sjis(0x88, 0x9F));
	EXPECT_GT(a.ink.width(), 8);
	EXPECT_GT(kanji.ink.width(), 8);
	EXPECT_NE(a.picture, i.picture);
	// The Font interface draws the same glyph without an outline.
	Canvas cv(20, 20);
	f->drawChar(&cv.s, (uint32)sjis(0x82, 0xA0), 2, 2, 1);
	EXPECT_EQ(cv.picture(), a.picture);
}

TEST(FontSJIS, BaselineAndDescent) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ScopedPtr<FontSJIS> f(FontSJIS::createFont(Common::kPlatformPC98));
	ASSERT_TRUE(f);
	EXPECT_EQ(f->getFontAscent() + f->getFontDescent(), 16);
	EXPECT_GE(f->getFontAscent(), 12);
	EXPECT_EQ(draw(*f, 'H').ink.bottom, f->getFontAscent());
	EXPECT_GT(draw(*f, 'g').ink.bottom, f->getFontAscent());
}

TEST(FontSJIS, OutlineAndPixelSizes) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	ScopedPtr<FontSJIS> f(FontSJIS::createFont(Common::kPlatformUnknown));
	ASSERT_TRUE(f);
	const uint16 code = sjis(0x88, 0x9F);
	Drawn plain = draw(*f, code);

	// Outline colour 2: every glyph pixel stays, every outline pixel touches one, and the outline
	// stays within a pixel of the cell.
	Canvas cv(20, 20);
	f->drawChar(&cv.s, code, 2, 2, 1, 2);
	EXPECT_TRUE(cv.guardIntact());
	int outline = 0;
	for (int y = 0; y < cv.s.h; y++)
		for (int x = 0; x < cv.s.w; x++) {
			uint32 p = cv.s.getPixel(x, y);
			EXPECT_EQ(p != 0 && p == 1, plain.picture[(uint32)(y * 21 + x)] == '#') << x << "," << y;
			if (p != 2)
				continue;
			outline++;
			EXPECT_TRUE(x >= 1 && y >= 1 && x <= 18 && y <= 18) << x << "," << y;
			bool touches = false;
			for (int dy = -1; dy <= 1; dy++)
				for (int dx = -1; dx <= 1; dx++)
					touches = touches || cv.s.getPixel(x + dx, y + dy) == 1;
			EXPECT_TRUE(touches) << x << "," << y;
		}
	EXPECT_GT(outline, plain.count / 2);

	// The same pixels on 2- and 4-byte surfaces.
	const Graphics::PixelFormat formats[] = {Graphics::PixelFormat::createFormatRGB565(),
	                                         Graphics::PixelFormat::createFormatARGB32()};
	for (const Graphics::PixelFormat &fmt : formats)
		EXPECT_EQ(draw(*f, code, 0, fmt).picture, plain.picture);

	// Clipped at the surface's edges.
	Canvas small(6, 6);
	f->drawChar(&small.s, code, -5, -5, 1, 2);
	EXPECT_TRUE(small.guardIntact());

	// On a managed surface the cell (with its outline) is reported dirty.
	DirtyRecorder ms;
	f->drawChar(&ms, code, 10, 10, 1, 2);
	ASSERT_EQ(ms.rects.size(), 1u);
	EXPECT_TRUE(ms.rects[0].contains(Common::Rect(10, 10, 26, 26)));
	int drawn = 0;
	for (int y = 0; y < 40; y++)
		for (int x = 0; x < 40; x++)
			drawn += ms.getPixel(x, y) == 1;
	EXPECT_EQ(drawn, plain.count);
}

} // End of anonymous namespace
