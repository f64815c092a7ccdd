#include <gtest/gtest.h>
#include "canvas.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/bitmapfont.h"
#include "graphics/managed_surface.h"

using Graphics::Font;
using GraphicsTest::Canvas;

namespace {

// Every character is 1 pixel high and as wide as its digit value ('0'-'9'), 2 for others; draws
// a full-width bar, so the drawn pixels show exactly where each character went.
class BarFont : public Font {
public:
	int getFontHeight() const override { return 1; }
	int getMaxCharWidth() const override { return 9; }
	int getCharWidth(uint32 chr) const override { return (chr >= '0' && chr <= '9') ? (int)(chr - '0') : 2; }
	void drawChar(Graphics::Surface *dst, uint32 chr, int x, int y, uint32 color) const override {
		for (int i = 0; i < getCharWidth(chr); i++)
			dst->setPixel(x + i, y, color + (chr == ' ' ? 100 : 0));
	}
};

// Narrow font for wrapping: every character 1 pixel wide.
class UnitFont : public Font {
public:
	int getFontHeight() const override { return 1; }
	int getMaxCharWidth() const override { return 1; }
	int getCharWidth(uint32) const override { return 1; }
	void drawChar(Graphics::Surface *, uint32, int, int, uint32) const override {}
};

TEST(Font, WidthsAndAlignment) {
	BarFont f;
	EXPECT_EQ(f.getStringWidth(Common::String("123")), 6);
	EXPECT_EQ(f.getStringWidth(Common::U32String("12a")), 5);
	EXPECT_EQ(f.getStringWidth(Common::String()), 0);
	EXPECT_EQ(f.getStringWidth("9\xff"), 11); // bytes of a C string, 0xFF as one character
	EXPECT_EQ(f.getFontAscent(), 1);
	EXPECT_EQ(f.getFontDescent(), 0);

	struct AlignCase {
		Graphics::TextAlign align;
		int w;
		int firstX; // where the text "22" (4 pixels) starts when drawn at x = 3
		int drawn;  // pixels drawn: only whole characters inside the field
	} cases[] = {
		{Graphics::kTextAlignLeft, 10, 3, 4},   {Graphics::kTextAlignStart, 10, 3, 4}, {Graphics::kTextAlignInvalid, 10, 3, 4},
		{Graphics::kTextAlignCenter, 10, 6, 4}, {Graphics::kTextAlignCenter, 9, 5, 4}, {Graphics::kTextAlignRight, 10, 9, 4},
		{Graphics::kTextAlignEnd, 10, 9, 4},    {Graphics::kTextAlignRight, 0, 3, 4},
		// Wider than the field: drawn from the field's left edge, the second character cut off.
		{Graphics::kTextAlignCenter, 2, 3, 2},  {Graphics::kTextAlignRight, 3, 3, 2},
	};
	for (const AlignCase &c : cases) {
		Canvas cv(20, 1);
		f.drawString(&cv.s, Common::String("22"), 3, 0, c.w, 1, c.align);
		int first = -1, n = 0;
		for (int x = 0; x < 20; x++)
			if (cv.s.getPixel(x, 0)) {
				if (first < 0)
					first = x;
				n++;
			}
		SCOPED_TRACE(::testing::Message() << "align " << (int)c.align << " w " << c.w << " " << cv.picture().c_str());
		EXPECT_EQ(first, c.firstX);
		EXPECT_EQ(n, c.drawn);
		Common::Rect bb = f.getBoundingBox(Common::String("22"), 3, 0, c.w, c.align);
		EXPECT_EQ(bb.left, c.firstX);
		EXPECT_EQ(bb.width(), 4);
	}
	// Only whole characters inside the field are drawn; deltax scrolls.
	Canvas cv(20, 1);
	f.drawString(&cv.s, Common::String("333"), 2, 0, 7, 1, Graphics::kTextAlignLeft, -2);
	EXPECT_EQ(cv.picture(), Common::String("...######...........\n"));
	// Ellipsis: the longest start that fits with "..." (2 pixels each).
	Canvas el(20, 1);
	f.drawString(&el.s, Common::String("1111111111"), 0, 0, 9, 1, Graphics::kTextAlignLeft, 0, true);
	EXPECT_EQ(el.picture(), Common::String("#########...........\n"));
	EXPECT_EQ(f.getBoundingBox(Common::String("1111111111"), 0, 0, 9, Graphics::kTextAlignLeft, 0, true).width(), 9);
}

// BarFont with kerning ("33" one pixel closer) that counts the widths it is asked for.
class CountingFont : public BarFont {
public:
	int getCharWidth(uint32 chr) const override {
		++asked;
		return BarFont::getCharWidth(chr);
	}
	int getKerningOffset(uint32 left, uint32 right) const override { return left == '3' && right == '3' ? -1 : 0; }
	mutable uint64 asked = 0;
};

// A word longer than the width is split over as many lines as it takes, and however long it is
// each character's width is asked a few times, not once for every line before it.
TEST(Font, ALongWordIsWrappedInOnePass) {
	CountingFont f;
	const Common::String word(std::string(20000, '1').c_str());
	Common::Array<Common::String> lines;
	EXPECT_EQ(f.wordWrapText(Common::String("22 ") + word, 40, lines), 40);
	ASSERT_EQ(lines.size(), 501u);
	EXPECT_EQ(lines[0], Common::String("22"));
	for (uint i = 1; i < lines.size(); i++)
		ASSERT_EQ(lines[i], Common::String(std::string(40, '1').c_str())) << i;
	EXPECT_LE(f.asked, 4u * (word.size() + 3));
}

// A text is cut to its field, with "..." at the longest start that fits or to the end that
// fits, kerning counted; however long the text, each character's width is asked a few times,
// not once for every shorter start.
TEST(Font, ALongTextIsCutToItsFieldInOnePass) {
	const Common::U32String ones(std::string(20000, '1').c_str());
	const Common::U32String longText = Common::U32String("3333") + ones;
	CountingFont f;
	Canvas el(20, 1);
	f.drawString(&el.s, longText, 0, 0, 16, 1, Graphics::kTextAlignLeft, 0, true);
	// "3333" is 9 pixels, each "1" one more, "..." six: "33331..." fills the 16.
	EXPECT_EQ(el.picture(), Common::String("################....\n"));
	EXPECT_LE(f.asked, 3u * longText.size());
	EXPECT_EQ(f.getBoundingBox(longText, 0, 0, 16, Graphics::kTextAlignLeft, 0, true).width(), 16);

	struct Case {
		Common::U32String text;
		int w;
		uint32 start;
	} cases[] = {
		{ longText, 16, longText.size() - 16 },
		{ Common::U32String("x3333"), 9, 1 },  // "3333" is 9 pixels with its kerning
		{ Common::U32String("x3333"), 8, 2 },
		{ Common::U32String("999"), 5, 2 },  // nothing fits: the last character
		{ Common::U32String(), 5, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String(c.text.substr(0, 8)).c_str());
		f.asked = 0;
		EXPECT_EQ(f.getFittingEndStart(c.text, c.w), c.start);
		EXPECT_LE(f.asked, 2u * c.text.size());
	}
}

TEST(Font, WordWrapTable) {
	UnitFont f;
	struct WrapCase {
		const char *text;
		int maxWidth, initWidth;
		uint32 mode;
		Common::StringArray expected;
		int widest;
	} cases[] = {
		{"the quick brown fox", 10, 0, 2, {"the quick", "brown fox"}, 9},
		{"the quick brown fox", 9, 0, 2, {"the quick", "brown fox"}, 9},
		{"the quick brown fox", 8, 0, 2, {"the", "quick", "brown", "fox"}, 5},
		{"one\ntwo three", 20, 0, 2, {"one", "two three"}, 9},
		{"one\n\ntwo", 20, 0, 2, {"one", "", "two"}, 3},
		{"end\n", 20, 0, 2, {"end"}, 3},
		{"one\ntwo", 20, 0, 0, {"one\ntwo"}, 7},
		{"abcdefghij", 4, 0, 2, {"abcd", "efgh", "ij"}, 4},
		{"aa bbbbbbb", 4, 0, 2, {"aa", "bbbb", "bbb"}, 4},
		{"abc d", 5, 3, 2, {"", "abc d"}, 5},
		{"ab cd", 5, 3, 2, {"ab", "cd"}, 2},
		
		{"ab   cd", 4, 0, 2, {"ab", "cd"}, 2},
		{"ab   cd", 4, 0, 3, {"ab  ", " cd"}, 4},
		{"  lead", 10, 0, 2, {"  lead"}, 6},
		{"", 10, 0, 2, {}, 0},
	};
	for (const WrapCase &c : cases) {
		Common::StringArray lines;
		int widest = f.wordWrapText(Common::String(c.text), c.maxWidth, lines, c.initWidth, c.mode);
		SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\" width " << c.maxWidth << " init " << c.initWidth
		                                  << " mode " << c.mode);
		ASSERT_EQ(lines.size(), c.expected.size());
		for (uint32 i = 0; i < lines.size(); i++)
			EXPECT_EQ(lines[i], c.expected[i]) << "line " << i;
		EXPECT_EQ(widest, c.widest);
		for (const Common::String &l : lines)
			EXPECT_LE(f.getStringWidth(l), c.maxWidth);
		// The Unicode form breaks the same way.
		Common::U32StringArray ulines;
		f.wordWrapText(Common::U32String(c.text), c.maxWidth, ulines, c.initWidth, c.mode);
		ASSERT_EQ(ulines.size(), lines.size());
		for (uint32 i = 0; i < lines.size(); i++)
			EXPECT_TRUE(ulines[i] == Common::U32String(lines[i]));
	}
}

TEST(FontManager, BuiltInFontsByUsageAndName) {
	struct UsageCase {
		int usage;
		int height;
		bool fixed;
	} cases[] = {{1, 8, true}, {2, 8, false}, {3, 16, false}};
	for (const UsageCase &c : cases) {
		const Font *f = FontMan.getFontByUsage(c.usage);
		ASSERT_NE(f, nullptr) << c.usage;
		EXPECT_EQ(f->getFontHeight(), c.height);
		EXPECT_EQ(FontMan.getFontByName(f->getFontName()), f);
		EXPECT_EQ(f->getCharWidth('i') == f->getCharWidth('W'), c.fixed) << c.usage;
		// Every printable character draws something and stays inside its cell.
		for (uint32 ch = 33; ch <= 126; ch++) {
			Canvas cv(24, 16);
			f->drawChar(&cv.s, ch, 0, 0, 1);
			int n = 0;
			for (int y = 0; y < 16; y++)
				for (int x = 0; x < 24; x++)
					if (cv.s.getPixel(x, y)) {
						n++;
						EXPECT_LT(x, f->getCharWidth(ch)) << "char " << ch;
						EXPECT_LT(y, f->getFontHeight()) << "char " << ch;
					}
			EXPECT_GT(n, 0) << "char " << ch << " usage " << c.usage;
			EXPECT_TRUE(cv.guardIntact());
		}
		// Distinct glyphs for letters that are easy to confuse.
		Canvas a(24, 16), b(24, 16);
		f->drawChar(&a.s, 'O', 0, 0, 1);
		f->drawChar(&b.s, '0', 0, 0, 1);
		EXPECT_NE(a.picture(), b.picture());
	}
	EXPECT_EQ(FontMan.getFontByUsage(0), nullptr);
	EXPECT_EQ(FontMan.getFontByUsage(4), nullptr);
	EXPECT_EQ(FontMan.getFontByName("no such font"), nullptr);
	BarFont bar;
	EXPECT_TRUE(FontMan.assignFontToName("Bars", &bar));
	EXPECT_EQ(FontMan.getFontByName("bars"), &bar);
	FontMan.removeFontName("bars");
	EXPECT_EQ(FontMan.getFontByName("Bars"), nullptr);

	// The DOS font: 8 x 8 for every byte, drawing clipped at the surface edges in every pixel size.
	Graphics::DosFont dos;
	EXPECT_EQ(dos.getFontHeight(), 8);
	for (uint32 ch = 0; ch < 256; ch++)
		EXPECT_EQ(dos.getCharWidth(ch), 8);
	for (int bpp : {1, 2, 4}) {
		Graphics::PixelFormat pf = bpp == 1 ? Graphics::PixelFormat::createFormatCLUT8()
		                                    : (bpp == 2 ? Graphics::PixelFormat::createFormatRGB565()
		                                                : Graphics::PixelFormat::createFormatRGBA32());
		Canvas cv(10, 6, pf);
		dos.drawString(&cv.s, Common::String("AB\xDB"), -3, -2, 0, 0x12345678u & (bpp == 2 ? 0xFFFF : 0xFFFFFFFF));
		EXPECT_TRUE(cv.guardIntact());
		EXPECT_TRUE(cv.picture().contains('#'));
	}
}

TEST(Font, DrawingOnAManagedSurfaceReportsDirtyAreas) {
	struct Recorder : Graphics::ManagedSurface {
		using ManagedSurface::ManagedSurface;
		Common::Rect all;
		void addDirtyRect(const Common::Rect &r) override { all.extend(r); }
	} s(40, 10);
	const Font *f = FontMan.getFontByUsage(1);
	f->drawString(&s, Common::String("Hi"), 30, 4, 0, 1);
	EXPECT_EQ(s.all, Common::Rect(30, 4, 40, 10));
	bool any = false;
	for (int x = 30; x < 40; x++)
		any |= s.getPixel(x, 5) != 0;
	EXPECT_TRUE(any);
}

} // End of anonymous namespace
