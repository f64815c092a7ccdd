/*
 * Checks that fonts load, measure, draw and wrap as expected, that masked text records read back,
 * and that the engine puts its text in the right place for the right time. The fixtures build the
 * font and text files with known letter widths, so the expected numbers can be worked out by hand.
 * Drawing is checked by searching a surface for pixels of the colour drawn with. The last two
 * tests need an engine, which a fixture equips by hand with a screen and fonts.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/memstream.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/font.h"
#include "frellington/frellington.h"
#include "frellington/screen.h"
#include "frellington/text.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// The font outlives both the stream and the bytes it was read from, so it must hold its own data.
// EXPECT is used because ASSERT works only in functions returning void.
GFTFont loadFont(const Bytes &bytes) {
	GFTFont font;
	Common::MemoryReadStream s(bytes.data(), bytes.size());
	EXPECT_TRUE(font.loadFromStream(s));
	return font;
}

// The rows in which a surface has pixels of colour, as (first row, last row) per line of text.
Common::Array<int> inkedRows(const Graphics::Surface &s, byte colour) {
	// Holds the y of each row with a matching pixel, top to bottom: size() counts the inked rows
	// and back() is the lowest.
	Common::Array<int> rows;
	for (int y = 0; y < s.h; y++) {
		bool any = false;
		for (int x = 0; x < s.w; x++)
			any = any || *(const byte *)s.getBasePtr(x, y) == colour;
		if (any)
			rows.push_back(y);
	}
	return rows;
}

// Measures from column 0 to the last matching pixel, gaps included. Starting from -1 makes a blank
// row give 0.
int inkedWidth(const Graphics::Surface &s, int row, byte colour) {
	int last = -1;
	for (int x = 0; x < s.w; x++)
		if (*(const byte *)s.getBasePtr(x, row) == colour)
			last = x;
	return last + 1;
}

TEST(FrellingtonFont, DrawsGlyphsAndMeasuresWidths) {
	Common::Array<int> widths;
	widths.push_back(4); // 'A'
	widths.push_back(6); // 'B'
	widths.push_back(1); // 'C'
	GFTFont font;
	{
		const Bytes bytes = writeGft('A', 'C', widths, 5);
		Common::MemoryReadStream s(bytes.data(), bytes.size());
		ASSERT_TRUE(font.loadFromStream(s));
	}
	EXPECT_EQ(font.getHeight(), 5);
	EXPECT_EQ(font.getCharWidth('A'), 4);
	EXPECT_EQ(font.getCharWidth('B'), 6);
	EXPECT_EQ(font.getCharWidth('@'), 0);
	EXPECT_EQ(font.getCharWidth('D'), 0);
	EXPECT_EQ(font.getTextWidth("ABCA?"), 15);
	EXPECT_EQ(font.getTextWidth(""), 0);

	QJSurface s(40, 10);
	// The return value is the advance, 6, though the ink is 5 wide: from (2, 1) it covers columns
	// 2 to 6 and rows 1 to 5.
	EXPECT_EQ(font.drawChar(&s, 'B', 2, 1, 9), 6);
	// The glyph of 'B' sets columns 0..4 of its 6, rows 0..4.
	EXPECT_EQ(*(byte *)s.getBasePtr(2, 1), 9);
	EXPECT_EQ(*(byte *)s.getBasePtr(6, 5), 9);
	EXPECT_EQ(*(byte *)s.getBasePtr(7, 5), 0);
	EXPECT_EQ(*(byte *)s.getBasePtr(6, 6), 0);
	EXPECT_EQ(font.drawChar(&s, 'Z', 0, 0, 9), 0);
	s.clear(0);
	font.drawText(&s, "AB", 0, 0, 3);
	EXPECT_EQ(inkedWidth(s, 0, 3), 9); // 'A' at 0..2, 'B' from 4 to 8
	EXPECT_EQ(*(byte *)s.getBasePtr(3, 0), 0);
	// Pixels outside the surface are left out.
	font.drawText(&s, "BBBBBBBBBB", -3, 8, 4);
	EXPECT_EQ(inkedRows(s, 4).size(), 2u);
}

TEST(FrellingtonFont, RefusesFontsThatDoNotFitTheirFile) {
	Common::Array<int> widths(3, 4);
	const Bytes good = writeGft('A', 'C', widths, 5);
	struct Case {
		const char *what;
		uint32 offset;
		byte value;
	};
	// Each case changes one byte of a well-formed file. Bytes 72 and 76 are the low ends of the
	// two table offsets, where small values make the tables overlap; 75 and 79 are the high ends,
	// where 0x7F throws the offset far past the end.
	const Case cases[] = {
		{ "last below first", 38, 0x20 },
		{ "offset table past the end", 75, 0x7F },
		{ "bitmap past the end", 79, 0x7F },
		{ "height 0", 82, 0 },
		// The bitmap or the offset table over the other table or over the header's fields:
		// one table's bytes would be read as the other's.
		{ "bitmap over the offset table", 76, 86 },
		{ "offset table over the bitmap", 72, 90 },
		{ "offset table over the header's fields", 72, 40 },
		{ "bitmap over the header's fields", 76, 30 },
	};
	for (const Case &c : cases) {
		Bytes bad = good;
		bad[c.offset] = c.value;
		GFTFont font;
		Common::MemoryReadStream s(bad.data(), bad.size());
		EXPECT_FALSE(font.loadFromStream(s)) << c.what;
		EXPECT_EQ(font.getCharWidth('A'), 0) << c.what;
	}
	Testing::TestHost host;
	GFTFont font;
	EXPECT_TRUE(Testing::expectFatalError([&] { font.loadFromFile("none.gft"); }, "GFTFont::loadFromFile() Could not open none.gft"));
	// A damaged font file stops the game, the error beginning with the file's name.
	Bytes bad = good;
	bad[82] = 0;
	ASSERT_TRUE(host.writeGameFile("bad.gft", bad.data(), bad.size()));
	EXPECT_TRUE(Testing::expectFatalError([&] { font.loadFromFile("bad.gft"); }, "bad.gft: "));
}

TEST(FrellingtonFont, WrapsAtTheLastSpaceAndBreaksOverlongWords) {
	const GFTFont font = loadFont(standardGft()); // letters 5 wide, space 3, height 7
	struct Case {
		const char *what;
		const char *text;
		int width;
		int lines;
		int firstLineWidth; // inked columns of the first line
	};
	// A letter advances 5 columns but inks 4. At width 14, "ab " takes 13 and 'c' would reach 18,
	// so the line breaks at the space and inks 5 + 4 = 9. At 20, four letters fit exactly and ink
	// 19; the ten letters after "ab " then fill lines of 4, 4 and 2, four lines in all. At 3, a
	// letter must be placed even though it does not fit, or wrapping would never advance.
	const Case cases[] = {
		{ "fits on one line, last letter included", "ab cd", 100, 1, 5 + 5 + 3 + 5 + 4 },
		{ "two words: first word plus space fit, not the next letter", "ab cd", 14, 2, 9 },
		{ "three lines", "ab cd ef", 14, 3, 9 },
		{ "a word wider than the line is broken inside it", "abcdefgh", 20, 2, 19 },
		{ "after a break the old space is not used again", "ab cdefghijkl", 20, 4, 9 },
		{ "a letter wider than the line stands alone", "ab", 3, 2, 4 },
		{ "empty", "", 50, 0, 0 },
	};
	for (const Case &c : cases) {
		QJSurface s(200, 60);
		font.drawWrappedText(&s, c.text, 0, 0, c.width, 6);
		const Common::Array<int> rows = inkedRows(s, 6);
		EXPECT_EQ((int)rows.size(), 7 * c.lines) << c.what;
		// Empty text leaves no rows, and back() needs one. Together with the row count, this last
		// row proves that the lines follow each other from row 0 without a gap.
		if (c.lines > 0) {
			EXPECT_EQ(inkedWidth(s, 0, 6), c.firstLineWidth) << c.what;
			EXPECT_EQ(rows.back(), 7 * c.lines - 1) << c.what;
		}
	}
}

TEST(FrellingtonText, RecordsReadBackUnderTheMask) {
	Common::Array<Common::String> texts;
	texts.push_back("look at the door");
	texts.push_back("");
	texts.push_back(Common::String("this one fills all sixty bytes without its terminator....."));
	Bytes file = writeTextFile(texts, fixtureTextMask());
	// Record 2 again, without terminator.
	Common::Array<Common::String> unterminated;
	unterminated.push_back("abc");
	const Bytes noPlus = writeTextFile(unterminated, fixtureTextMask(), false);
	for (byte b : noPlus)
		file.push_back(b);
	ASSERT_EQ(file.size(), 240u);
	// The mask is applied: the stored bytes are not the text.
	EXPECT_NE(file[0], 'l');

	Common::MemoryReadStream s(file.data(), file.size());
	EXPECT_EQ(readTextRecord(s, 0), "look at the door");
	EXPECT_EQ(readTextRecord(s, 1), "");
	EXPECT_EQ(readTextRecord(s, 2), texts[2]);
	// With no terminator to stop at, 59 characters of the 60-byte record come back, including what
	// lies behind "abc".
	const Common::String third = readTextRecord(s, 3);
	EXPECT_EQ(third.size(), 59u);
	EXPECT_EQ(third[58], 'b');
	// A record past the end is empty, and told once, naming the file the stream reads.
	s.setStreamName("c09.txt");
	// The memory of warnings already given outlives the stream, so it is cleared before the reads,
	// and again afterwards for later tests. Of the three bad reads, just the first leaves a
	// message.
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	EXPECT_EQ(readTextRecord(s, 4), "");
	EXPECT_EQ(readTextRecord(s, -1), "");
	EXPECT_EQ(readTextRecord(s, 1000), "");
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ("c09.txt: record 4 lies beyond the text file", log.messages[0]);
	Common::forgetFileWarnings();
}

class FrellingtonTextDisplay : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		initGraphics(320, 200);
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_screen.reset(new Screen());
		engine->_fontQJ.reset(new GFTFont(loadFont(standardGft())));
		engine->_fontQJInv.reset(new GFTFont(loadFont(standardGft())));
		engine->_introRunning = false;
	}
	// Where the text font drew: (left, top) of its pixels of colour.
	Common::Point inkAt(byte colour) {
		// The first pass stops at the topmost row with the colour. The second searches the whole
		// screen for the leftmost column, since a lower row may begin further left. Without a
		// match the point stays (-1, -1).
		Graphics::Surface *vga = g_system->lockScreen();
		Common::Point p(-1, -1);
		for (int y = 0; y < vga->h && p.y < 0; y++)
			for (int x = 0; x < vga->w; x++)
				if (*(byte *)vga->getBasePtr(x, y) == colour) {
					p = Common::Point(x, y);
					break;
				}
		for (int y = 0; y < vga->h; y++)
			for (int x = 0; x < vga->w; x++)
				if (*(byte *)vga->getBasePtr(x, y) == colour && x < p.x)
					p.x = x;
		g_system->unlockScreen();
		return p;
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonTextDisplay, PlacesTheTextAboveTheActorOrAtThePoint) {
	struct Case {
		const char *what;
		int actor;     // 1 Bexel, 0 Fennick
		int actorX, actorY;
		int letters;   // text of this many letters, 6 pixels each with the space rule
		int x, y;
		byte colour;
		int left, top;
	};
	// The expected left fits x - 75 kept within 5 to 165: 40 gives -35, so 5; 300 gives 225, so
	// 165; the point at 100 gives 25. Sixty letters of 5 pixels make the 300 that raise the top
	// from 49 to 19. At y 40, 40 - 63 is negative, so the text goes below, to 55.
	const Case cases[] = {
		{ "Bexel at x 40: left kept at 5", 1, 40, 112, 3, -1, -1, 4, 5, 112 - 63 },
		{ "Bexel at x 300: left 165", 1, 300, 112, 3, -1, -1, 4, 165, 112 - 63 },
		{ "Fennick in the middle", 0, 160, 100, 3, -1, -1, 119, 85, 100 - 63 },
		{ "300 pixels wide, feet at 112: two lines higher", 1, 160, 112, 60, -1, -1, 4, 85, 112 - 63 - 30 },
		{ "too high: under the actor", 1, 160, 40, 3, -1, -1, 4, 85, 40 + 15 },
		{ "at a point", 1, 160, 112, 3, 100, 20, 15, 25, 20 },
	};
	for (const Case &c : cases) {
		engine->_screen->clear(0);
		engine->_currentActorNum = c.actor;
		engine->_bexelX = engine->_fennickX = c.actorX;
		engine->_bexelY = engine->_fennickY = c.actorY;
		engine->_currentText = Common::String();
		for (int i = 0; i < c.letters; i++)
			engine->_currentText += 'a';
		engine->drawCurrentText(c.x, c.y, nullptr);
		const Common::Point p = inkAt(c.colour);
		EXPECT_EQ(p.x, c.left) << c.what;
		EXPECT_EQ(p.y, c.top) << c.what;
		EXPECT_TRUE(engine->_isTextVisible) << c.what;
		EXPECT_EQ(engine->_currentTextX, c.x) << c.what;
	}
}

TEST_F(FrellingtonTextDisplay, ShowsRecordsFromTheTextFileOneAfterTheOther) {
	Common::Array<Common::String> texts;
	texts.push_back("first");
	texts.push_back("second");
	const Bytes file = writeTextFile(texts, fixtureTextMask());
	ASSERT_TRUE(host->writeGameFile("e00.txt", file.data(), file.size()));
	EXPECT_EQ(engine->loadString("e00", 1), "second");
	EXPECT_TRUE(Testing::expectFatalError([&] { engine->loadString("e99", 0); }, "FrellingtonEngine::loadString() Could not open e99.txt"));

	// A negative last argument shows one record for that many milliseconds. A positive one counts
	// the records shown in turn: two take at least 6000 ms and leave the text hidden.
	uint32 start = host->millis();
	engine->displayTextLines("e00", 0, 100, 20, -2000);
	EXPECT_GE(host->millis() - start, 2000u);
	EXPECT_LT(host->millis() - start, 2100u);
	EXPECT_EQ(engine->_currentText, "first");
	start = host->millis();
	engine->displayTextLines("e00", 0, 100, 20, 2);
	EXPECT_GE(host->millis() - start, 6000u);
	EXPECT_EQ(engine->_currentText, "second");
	EXPECT_FALSE(engine->_isTextVisible);
}

} // End of anonymous namespace
