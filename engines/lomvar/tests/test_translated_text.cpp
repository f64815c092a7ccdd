// Translated text blocks: their settings and line records read from the translation strings,
// and blocks drawn over a picture supersampled, or not at all when any line fails.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/config-manager.h"
#include "common/host-module.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/translated_pictures.h"
#include "lomvar/translation.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

const Graphics::PixelFormat kPictureFormat(4, 8, 8, 8, 8, 16, 8, 0, 24);
const Graphics::PixelFormat kLayerFormat = Graphics::PixelFormat::createFormatRGBA32Bytes();

Common::SeekableReadStream *textStream(const Common::String &text) {
	byte *copy = (byte *)malloc(text.size() + 1);
	memcpy(copy, text.c_str(), text.size() + 1);
	return new Common::MemoryReadStream(copy, text.size(), DisposeAfterUse::YES);
}

void loadStrings(TextStringTable &table, const Common::String &text) {
	ASSERT_TRUE(table.load(textStream(text)));
}

uint32 rgb(uint32 colour, const Graphics::PixelFormat &format) {
	uint8 r, g, b;
	format.colorToRGB(colour, r, g, b);
	return ((uint32)r << 16) | ((uint32)g << 8) | b;
}

TEST(LomvarTextBlockSettings, NumbersColoursAndShadowOffsets) {
	TextStringTable t;
	loadStrings(t, "n.plain: 12\nn.lead: \"  -7px\"\nn.word: abc\nn.empty: \"\"\n"
	               "c.two: 10,20\nc.big: 300,5,-1\nc.bad: x\n"
	               "s.mixed: 1,1;oops;2,2\ns.bad: a;b,c;3\ns.one: 4,-5\n");
	struct IntCase { const char *key; int want; } ints[] = {
		{ "n.plain", 12 }, { "n.lead", -7 }, { "n.word", 99 }, { "n.empty", 99 }, { "n.missing", 99 }
	};
	for (const IntCase &c : ints)
		EXPECT_EQ(c.want, getIntSetting(t, c.key, 99)) << c.key;

	struct ColourCase { const char *key; uint32 want; } colours[] = {
		{ "c.two", 0x0A1430 },    // only two numbers: blue stays the default
		{ "c.big", 0xFF05FF },    // above 255, or negative read as unsigned, gives 255
		{ "c.bad", 0x102030 },
		{ "c.missing", 0x102030 },
	};
	for (const ColourCase &c : colours)
		EXPECT_EQ(c.want, rgb(getColorSetting(t, c.key, kLayerFormat, 0x10, 0x20, 0x30), kLayerFormat)) << c.key;

	const Common::Array<Common::Point> mixed = getShadowOffsets(t, "s.mixed");
	ASSERT_EQ(2u, mixed.size());
	EXPECT_EQ(Common::Point(1, 1), mixed[0]);
	EXPECT_EQ(Common::Point(2, 2), mixed[1]);
	EXPECT_TRUE(getShadowOffsets(t, "s.bad").empty());
	ASSERT_EQ(1u, getShadowOffsets(t, "s.one").size());
	EXPECT_EQ(Common::Point(4, -5), getShadowOffsets(t, "s.one")[0]);
	const Common::Array<Common::Point> standard = getShadowOffsets(t, "s.missing");
	const Common::Point want[] = { Common::Point(0, 2), Common::Point(0, 3), Common::Point(0, 4),
	                               Common::Point(1, 4), Common::Point(-1, 4), Common::Point(0, 5) };
	ASSERT_EQ(6u, standard.size());
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(want[i], standard[i]);
}

TEST(LomvarTextBlockSettings, LineRecords) {
	struct Case {
		const char *value; // null: no value
		bool ok;
		const char *text;
		int x, y, size, outline;
		uint32 colour;
	} cases[] = {
		{ "Hello", true, "Hello", 0, 0, 44, 0, 0x0000FF },
		{ " Hi there ; 12 ; 30 ", true, "Hi there", 12, 30, 44, 0, 0x0000FF },
		{ "A;1;2;;2", true, "A", 1, 2, 44, 2, 0x0000FF },
		{ "A;1;2;20;3;10,20,30", true, "A", 1, 2, 20, 3, 0x0A141E },
		{ "A;1;2;20;3;10,20", true, "A", 1, 2, 20, 3, 0x0000FF },    // two numbers keep the colour
		{ "A;x;2;big;3;999,0,0;extra", true, "A", 0, 2, 44, 3, 0xFF0000 },
		{ "A;;;;;1,2,3;4,5,6", true, "A", 0, 0, 44, 0, 0x010203 },
		{ ";10;10", false, "", 0, 0, 44, 0, 0x0000FF },             // no text
		{ "", false, "", 0, 0, 44, 0, 0x0000FF },
		{ nullptr, false, "", 0, 0, 44, 0, 0x0000FF },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value ? c.value : "(none)");
		const Common::String value(c.value ? c.value : "");
		Common::U32String text;
		int x = 0, y = 0, size = 44, outline = 0;
		uint32 colour = kLayerFormat.ARGBToColor(255, 0, 0, 255);
		EXPECT_EQ(c.ok, parseTranslatedTextLine(c.value ? &value : nullptr, text, x, y, size, outline, colour, kLayerFormat));
		EXPECT_TRUE(text == Common::U32String(c.text));
		EXPECT_EQ(c.x, x);
		EXPECT_EQ(c.y, y);
		EXPECT_EQ(c.size, size);
		EXPECT_EQ(c.outline, outline);
		EXPECT_EQ(c.colour, rgb(colour, kLayerFormat));
	}
	// The text is UTF-8.
	const Common::String accented("Caf\xC3\xA9;1");
	Common::U32String text;
	int x = 0, y = 0, size = 44, outline = 0;
	uint32 colour = 0;
	ASSERT_TRUE(parseTranslatedTextLine(&accented, text, x, y, size, outline, colour, kLayerFormat));
	ASSERT_EQ(4u, text.size());
	EXPECT_EQ(0xE9u, text[3]);
}

// A picture of one colour with a darker band.
struct Picture {
	Graphics::Surface s;
	Picture(int w = 160, int h = 60) {
		s.create((int16)w, (int16)h, kPictureFormat);
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
				s.setPixel(x, y, kPictureFormat.ARGBToColor(255, 30, 60, y < 30 ? 200 : 100));
	}
	~Picture() { s.free(); }
	bool operator==(const Picture &o) const { return memcmp(s.getPixels(), o.s.getPixels(), (size_t)s.pitch * s.h) == 0; }
	uint32 at(int x, int y) const { return rgb(s.getPixel(x, y), s.format); }
};

class LomvarTextBlock : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		const Common::String extra = host().rootDir() + "/extra";
		mkdir(extra.c_str(), 0755);
		Bytes zip;
		ASSERT_TRUE(fontArchive({ "LiberationSans-Regular.ttf" }, zip));
		ASSERT_TRUE(Testing::writeFile(extra, "fonts.dat", zip));
		ConfMan.set("extrapath", extra);
	}
	// Draws the block "b." of the strings over a fresh picture.
	bool draw(const Common::String &strings, Picture &p, bool opaque = false) {
		TextTranslationData data;
		EXPECT_TRUE(data.strings.load(textStream(strings)));
		return drawTranslatedTextBlock(p.s, data, "b.", "LiberationSans-Regular.ttf", 250, 250, 250, 0, 0, 0, opaque);
	}
	// Whether drawing both gives the same picture.
	void expectSame(const Common::String &a, const Common::String &b, bool opaque = false) {
		Picture pa, pb;
		EXPECT_TRUE(draw(a, pa, opaque));
		EXPECT_TRUE(draw(b, pb, opaque));
		EXPECT_TRUE(pa == pb) << a.c_str() << " / " << b.c_str();
	}
};

TEST_F(LomvarTextBlock, AFailingBlockLeavesThePictureAsItWas) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const Picture untouched;
	Common::U32String cjk;
	cjk += (uint32)0x4E00;
	const Common::String cases[] = {
		"b.line1: \";10;10\"\n",                                         // an empty text
		"b.line2: Two;1;1\n",                                             // no line 1
		"b.font: NoSuchFace.ttf\nb.line1: One;1;1\n",                    // a face that is not there
		"b.line1: One;1;1\nb.line2: \"A" + cjk.encode() + "\";1;30\n",   // a character the face lacks
		"b.line1: One;1;1\nb.line2: \";5\"\n",                           // a later line without text
	};
	for (const Common::String &c : cases) {
		Testing::WarningLog log;
		Picture p;
		EXPECT_FALSE(draw(c, p)) << c.c_str();
		EXPECT_TRUE(p == untouched) << c.c_str();
	}
}

TEST_F(LomvarTextBlock, DrawsItsLinesInTheTextColourOverThePicture) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	Picture p;
	ASSERT_TRUE(draw("b.line1: \"IIII;10;4;40;0;255,0,0\"\n", p));
	// Inside the letters the line's own colour, far from them the picture as it was.
	int red = 0;
	for (int x = 10; x < 60; x++)
		red += p.at(x, 24) == 0xFF0000;
	EXPECT_GT(red, 4);
	EXPECT_EQ(0x1E3CC8u, p.at(150, 5));
	EXPECT_EQ(0x1E3C64u, p.at(150, 55));
	// The block's text colour where the line has none, the caller's without "text_color".
	Picture q, d;
	ASSERT_TRUE(draw("b.text_color: 0,255,0\nb.line1: IIII;10;4;40\n", q));
	ASSERT_TRUE(draw("b.line1: IIII;10;4;40\n", d));
	int green = 0, grey = 0;
	for (int x = 10; x < 60; x++) {
		green += q.at(x, 24) == 0x00FF00;
		grey += d.at(x, 24) == 0xFAFAFA;
	}
	EXPECT_GT(green, 2);
	EXPECT_GT(grey, 2);
}

TEST_F(LomvarTextBlock, LinesStopAtTheFirstMissingNumberAndSettingsClampToTheirLimits) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	expectSame("b.line1: One;1;1\nb.line3: Three;1;30\n", "b.line1: One;1;1\n");
	// Outlines get the six standard shadows; without an outline there are none unless asked for.
	expectSame("b.line1: One;1;1;;2\n", "b.shadow_offsets: 0,2;0,3;0,4;1,4;-1,4;0,5\nb.line1: One;1;1;44;2\n");
	expectSame("b.line1: One;1;1\n", "b.shadow_offsets: 9,9\nb.line1: One;1;1\n");
	{
		Picture plain, shadowed;
		ASSERT_TRUE(draw("b.line1: One;1;1\n", plain));
		ASSERT_TRUE(draw("b.shadow_without_stroke: 1\nb.line1: One;1;1\n", shadowed));
		EXPECT_FALSE(plain == shadowed);
	}
	expectSame("b.line1: W;1;1;300;40\n", "b.line1: W;1;1;128;16\n");
	expectSame("b.scale: 0\nb.line1: One;1;1;20\n", "b.scale: 1\nb.line1: One;1;1;20\n");
	expectSame("b.scale: 12\nb.line1: One;1;1;20\n", "b.scale: 8\nb.line1: One;1;1;20\n");
	{
		Picture two, four;
		ASSERT_TRUE(draw("b.scale: 2\nb.line1: One;1;1;20\n", two));
		ASSERT_TRUE(draw("b.line1: One;1;1;20\n", four));
		EXPECT_FALSE(two == four);
	}
	// The opaque mode always works at four times the size.
	expectSame("b.scale: 2\nb.line1: One;1;1;20\n", "b.scale: 8\nb.line1: One;1;1;20\n", true);
}

TEST_F(LomvarTextBlock, TheOpaqueModeRedrawsThePictureWithItsText) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	Picture p;
	ASSERT_TRUE(draw("b.line1: \"IIII;10;4;40;0;255,0,0\"\n", p, true));
	int red = 0;
	for (int x = 10; x < 60; x++)
		red += p.at(x, 24) == 0xFF0000;
	EXPECT_GT(red, 4);
	// Away from the text and from the band's edge the picture keeps its colours.
	EXPECT_EQ(0x1E3CC8u, p.at(150, 5));
	EXPECT_EQ(0x1E3C64u, p.at(150, 55));
}

} // End of anonymous namespace

// A line or a shadow list as long as a value can be costs what the layer shows: glyphs past the
// layer's edge draw nothing and are not laid out (a line of 40,000 glyphs of 1024 pixels would
// carry the pen past 32 bits), and a shadow list is cut at 64 offsets, told.
TEST_F(LomvarTextBlock, ALongLineOrShadowListCostsWhatTheLayerShows) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	const Common::String longLine(40000, 'W');
	expectSame("b.scale: 8\nb.line1: " + longLine + ";1;1;128;16\n", "b.scale: 8\nb.line1: WWWWWW;1;1;128;16\n");
	expectSame("b.line1: " + longLine + ";1;1\n", "b.line1: WWWWWWWWWWWWWWWWWWWWWWWW;1;1\n");

	Common::String many;
	for (int i = 0; i < 1000; i++)
		many += Common::String::format("%s%d,1", i ? ";" : "", i % 7);
	TextStringTable t;
	loadStrings(t, "s.many: " + many + "\n");
	Testing::WarningLog log("QEX");
	const Common::Array<Common::Point> offsets = getShadowOffsets(t, "s.many");
	ASSERT_EQ(64u, offsets.size());
	EXPECT_EQ(Common::Point(63 % 7, 1), offsets[63]);
	EXPECT_EQ(1u, log.messages.size());
}

// The layer a block is drawn in keeps the scale asked for over any picture of the screen's width
// the game takes (up to 2,048 tall), at 8; over a picture 2,048 a side, where at 8 it would be a
// gigabyte, the scale is lowered until the layer fits what those take.
TEST(LomvarTextBlockSettings, TheLayerStaysWithinWhatTheGamesPicturesTake) {
	const uint64 largest = (uint64)640 * 2048 * 64;
	const struct Case {
		int w, h, asked, want;
	} cases[] = { { 640, 480, 8, 8 }, { 640, 2048, 8, 8 }, { 640, 480, 4, 4 }, { 2048, 1, 8, 8 },
		          { 2048, 2048, 8, 4 }, { 2048, 2048, 6, 4 }, { 2048, 2048, 4, 4 }, { 0, 0, 8, 8 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String::format("%d x %d at %d", c.w, c.h, c.asked).c_str());
		const int f = textLayerScale(c.w, c.h, c.asked);
		EXPECT_EQ(c.want, f);
		EXPECT_LE((uint64)c.w * c.h * f * f, largest);
	}
}
