// Bitmap fonts: glyph records, measuring and the built-in fallback glyphs.

#include <gtest/gtest.h>

#include "common/memstream.h"

#include <string.h>
#include "tovan/animation.h"
#include "tovan/text.h"

using namespace Tovan;

namespace {

GlyphData glyph(char code, uint16 w, uint16 h, byte fill = 7) {
	GlyphData g;
	g.code = (byte)code;
	g.sprite.width = w;
	g.sprite.height = h;
	g.sprite.pixels.resize(w * h, fill);
	return g;
}

// A dialogue font with the given glyphs.
void setDialogueFont(Text &t, std::initializer_list<GlyphData> glyphs) {
	t._dialogueGlyphCount = 0;
	for (const GlyphData &g : glyphs)
		t._glyphs[t._dialogueGlyphCount++] = g;
}

} // End of anonymous namespace

TEST(ViewText, GlyphRecords) {
	// Two records back to back: a 2 x 1 glyph and an empty one, then one cut short.
	const byte data[] = {'a', 2, 0, 1, 0, 5, 6, 'b', 0, 0, 3, 0, 'c', 2, 0, 2, 0, 9, 9};
	Common::MemoryReadStream s(data, sizeof(data));
	GlyphData g;
	EXPECT_EQ(2u, g.readFromMemory(&s));
	EXPECT_EQ('a', g.code);
	EXPECT_EQ(5, g.sprite.pixels[0]);
	EXPECT_EQ(6, g.sprite.pixels[1]);
	// Width 0: no pixel bytes; the next record follows directly.
	EXPECT_EQ(0u, g.readFromMemory(&s));
	EXPECT_EQ('b', g.code);
	EXPECT_EQ(3, g.sprite.height);
	// A record whose pixels reach past the data is refused, not allocated and half filled.
	EXPECT_EQ(0u, g.readFromMemory(&s));
	EXPECT_EQ('c', g.code);
	EXPECT_TRUE(g.sprite.pixels.empty());
	EXPECT_EQ(0, g.sprite.width);
	EXPECT_EQ(0, g.sprite.height);
	EXPECT_EQ(s.size(), s.pos());
}

TEST(ViewText, PicturesAreBoundedByTheirResource) {
	struct Case {
		const char *name;
		Common::Array<byte> data;
		uint16 width, height;
		uint32 pixels;
	} cases[] = {
		{"exactly the bytes", {3, 0, 2, 0, 1, 2, 3, 4, 5, 6}, 3, 2, 6},
		{"one byte short", {3, 0, 2, 0, 1, 2, 3, 4, 5}, 0, 0, 0},
		{"65535 x 65535 from four bytes", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 0, 0, 0},
		{"no height word", {3, 0}, 0, 0, 0},
	};
	for (const Case &c : cases) {
		Common::MemoryReadStream image(c.data.data(), c.data.size());
		AnimFrame frame;
		frame.readFromStream(image);
		EXPECT_EQ(c.width, frame.sprite.width) << c.name;
		EXPECT_EQ(c.height, frame.sprite.height) << c.name;
		EXPECT_EQ(c.pixels, frame.sprite.pixels.size()) << c.name;
		// A glyph record is the same picture behind its character code.
		Common::Array<byte> record(1, 'x');
		record.insert(record.end(), c.data.begin(), c.data.end());
		Common::MemoryReadStream glyph(record.data(), record.size());
		GlyphData g;
		EXPECT_EQ(c.pixels, g.readFromMemory(&glyph)) << c.name;
		EXPECT_EQ(c.width, g.sprite.width) << c.name;
	}
}

TEST(ViewText, Measuring) {
	Text t;
	// 'a' twice: the first one wins; 'w' is the widest glyph.
	setDialogueFont(t, {glyph('a', 3, 5), glyph('w', 6, 5), glyph('a', 9, 5)});
	struct Case {
		const char *s;
		int dialogueWidth; // substitute: widest glyph among the string's characters
		int fontWidth;     // substitute: widest glyph of the font (9, the unused duplicate)
	} cases[] = {
		{"", 0, 0},
		{"a", 4, 4},
		{"aw", 11, 11},
		{"a a", 11, 17},
		{"  ", 0, 18}, // no glyph at all: 0 in the dialogue font
		{"w?", 13, 16},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.dialogueWidth, t.measureString(c.s)) << '"' << c.s << '"';
		EXPECT_EQ(c.fontWidth, t.measureString(c.s, t.dialogueFont(), t._dialogueGlyphCount)) << '"' << c.s << '"';
	}
	EXPECT_EQ(-1, t.measureStrings(Common::Array<Common::String>()));
	EXPECT_EQ(11, t.measureStrings(Common::Array<Common::String>{"a", "aw", ""}));
	EXPECT_EQ(30, t.measureStringsVertically(Common::Array<Common::String>{"a", "b", "c"}, 10));
	// An empty font still advances 1 pixel per missing character; a count from the data
	// beyond the table is bounded by it.
	EXPECT_EQ(3, t.measureString("abc", t.overlayFont(), 0));
	t._dialogueGlyphCount = 60000;
	EXPECT_EQ(4, t.measureString("a"));
}

TEST(ViewText, DialogueFallbacks) {
	// Colon 2 x 6 of colour 1, comma 2 x 5 of colour 2: the semicolon is the comma with its
	// first 5 / 2 + 1 = 3 rows from the colon.
	GlyphData colon = glyph(':', 2, 6, 1), comma = glyph(',', 2, 5, 2);
	struct Case {
		const char *name;
		std::initializer_list<GlyphData> font;
		int expectedCount;
		bool semicolon, aRing, capitalARing;
	} cases[] = {
		{"semicolon and both letters", {colon, comma, glyph('a', 8, 14), glyph('A', 8, 13)}, 7, true, true, true},
		{"font already has a semicolon", {colon, comma, glyph(';', 2, 6)}, 3, false, false, false},
		{"comma and colon of different widths", {colon, glyph(',', 3, 5)}, 2, false, false, false},
		{"comma too tall", {glyph(':', 2, 2), glyph(',', 2, 5)}, 2, false, false, false},
		{"template of the wrong size", {glyph('a', 8, 13), glyph('A', 7, 13)}, 2, false, false, false},
	};
	for (const Case &c : cases) {
		Text t;
		setDialogueFont(t, c.font);
		t._dialogueFontHeight = 6;
		t.addDialogueFontFallbacks();
		EXPECT_EQ(c.expectedCount, t._dialogueGlyphCount) << c.name;
		GlyphData g;
		EXPECT_EQ(c.aRing, t.findGlyph((char)134, g)) << c.name;
		EXPECT_EQ(c.capitalARing, t.findGlyph((char)143, g)) << c.name;
		const bool hasSemi = t.findGlyph(';', g);
		if (c.semicolon) {
			ASSERT_TRUE(hasSemi) << c.name;
			ASSERT_EQ(5, g.sprite.height);
			const byte rows[5] = {1, 1, 1, 2, 2};
			for (int r = 0; r < 5; r++)
				EXPECT_EQ(rows[r], g.sprite.pixels[r * 2 + 1]) << "semicolon row " << r;
		}
	}
	// The letters raise the font height; their art uses colours 255 and 224.
	Text t;
	setDialogueFont(t, {glyph('a', 8, 14)});
	t._dialogueFontHeight = 9;
	t.addDialogueFontFallbacks();
	GlyphData ring;
	ASSERT_TRUE(t.findGlyph((char)134, ring));
	EXPECT_EQ(14, t._dialogueFontHeight);
	EXPECT_EQ(224, ring.sprite.pixels[2]); // "..####.." row 0
	EXPECT_EQ(255, ring.sprite.pixels[8 + 2]); // ".#X##X#." row 1
	EXPECT_EQ(0, ring.sprite.pixels[0]);
	// A full font gets nothing.
	Text full;
	for (int i = 0; i < 256; i++)
		full._glyphs[i] = glyph((char)(i == ';' ? 'x' : i), 2, 5);
	full._glyphs[0] = colon;
	full._dialogueGlyphCount = 256;
	full.addDialogueFontFallbacks();
	EXPECT_EQ(256, full._dialogueGlyphCount);
}

TEST(ViewText, OverlayFallbacks) {
	auto capitals = [](Text &t, int count, uint16 w, uint16 h) {
		t._overlayGlyphCount = (uint16)count;
		for (int i = 0; i < count; i++) {
			GlyphData g = glyph((char)('A' + i), w, h, 0);
			for (int r = 0; r < h; r++)
				g.sprite.pixels[r * w] = (byte)(r + 1); // column 0 numbers the rows
			t._glyphs[Text::kOverlayFont + i] = g;
		}
	};
	Text t;
	capitals(t, 26, 15, 18);
	t.addIntroFontFallbacks();
	ASSERT_EQ(58, t._overlayGlyphCount);
	const GlyphData *o = t.glyphFor((char)153, t.overlayFont(), t._overlayGlyphCount);
	ASSERT_TRUE(o);
	// Rows 4..17 hold the template rows 0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17.
	const int source[14] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17};
	for (int i = 0; i < 14; i++)
		EXPECT_EQ(source[i] + 1, o->sprite.pixels[(4 + i) * 15]) << "row " << 4 + i;
	// The umlaut accent starts at column 4: "###.###" on row 0.
	EXPECT_EQ(224, o->sprite.pixels[4]);
	EXPECT_EQ(0, o->sprite.pixels[7]);
	EXPECT_EQ(196, o->sprite.pixels[15 + 4 + 1]); // "#L#.#R#" row 1
	// Lower case: "a".."z" and the three accented letters copy their capitals.
	struct Lower {
		byte lower, upper;
	} lowers[] = {{'a', 'A'}, {'z', 'Z'}, {134, 143}, {132, 142}, {148, 153}};
	for (const Lower &l : lowers) {
		const GlyphData *lo = t.glyphFor((char)l.lower, t.overlayFont(), t._overlayGlyphCount);
		const GlyphData *up = t.glyphFor((char)l.upper, t.overlayFont(), t._overlayGlyphCount);
		ASSERT_TRUE(lo && up) << (int)l.lower;
		EXPECT_TRUE(lo->sprite.pixels == up->sprite.pixels) << (int)l.lower;
	}
	// Fonts that are not exactly the 26 capitals of 15 x 18 stay as they are.
	struct Case {
		int count;
		uint16 w, h;
	} others[] = {{27, 15, 18}, {25, 15, 18}, {26, 14, 18}, {26, 15, 17}};
	for (const Case &c : others) {
		Text u;
		capitals(u, c.count, c.w, c.h);
		u.addIntroFontFallbacks();
		EXPECT_EQ(c.count, u._overlayGlyphCount) << c.count << " " << c.w << "x" << c.h;
	}
}

// A font's index and widest glyph, kept between uses, follow each counted write and count, and a
// copied Text indexes its own glyphs.
TEST(ViewText, AFontsIndexFollowsItsCountedWritesAndCount) {
	Text t;
	setDialogueFont(t, {glyph('a', 2, 3), glyph('b', 5, 3)});
	t._glyphs[Text::kInterfaceFont] = glyph('c', 4, 1);
	t._interfaceGlyphCount = 1;
	struct Case {
		const char *name;
		void (*change)(Text &);
		const char *found; // the characters the dialogue font's index finds, then the widest
		int widest;
	} cases[] = {
		{"as set", [](Text &) {}, "ab", 5},
		{"a code changed in place", [](Text &u) { u._glyphs[1].code = 'x'; u.glyphsWritten(); }, "ax", 5},
		{"a width changed in place", [](Text &u) { u._glyphs[1].sprite.width = 9; u.glyphsWritten(); }, "ax", 9},
		{"the count lowered", [](Text &u) { u._dialogueGlyphCount = 1; }, "a", 2},
		{"the count raised again", [](Text &u) { u._dialogueGlyphCount = 2; }, "ax", 9},
	};
	for (const Case &c : cases) {
		c.change(t);
		int widest = 0;
		const GlyphIndex *index = t.fontIndex(t.dialogueFont(), t._dialogueGlyphCount, &widest);
		ASSERT_TRUE(index) << c.name;
		for (const char *k = "abxc"; *k; k++) {
			const char *at = strchr(c.found, *k);
			const GlyphData *g = (*index)[*k];
			EXPECT_EQ(at ? &t._glyphs[at - c.found] : nullptr, g) << c.name << ": " << *k;
		}
		EXPECT_EQ(c.widest, widest) << c.name;
		// The other fonts keep their own.
		const GlyphIndex *other = t.fontIndex(t.interfaceFont(), t._interfaceGlyphCount);
		ASSERT_TRUE(other) << c.name;
		EXPECT_EQ(&t._glyphs[Text::kInterfaceFont], (*other)['c']) << c.name;
		EXPECT_FALSE((*other)['a']) << c.name;
	}
	const Text copy = t;
	const GlyphIndex *own = copy.fontIndex(copy.dialogueFont(), copy._dialogueGlyphCount);
	ASSERT_TRUE(own);
	EXPECT_EQ(&copy._glyphs[0], (*own)['a']);
	EXPECT_FALSE(t.fontIndex(&t._glyphs[1], 1)) << "a table that is no font's";
}
