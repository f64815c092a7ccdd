/*
 * Tests subtitles from SubRip text to drawn pixels: parsing into timed entries, choosing the entry
 * for a time, laying out its lines and drawing them. Parsing tests go through parse and compare
 * entries. Timing and layout tests use RecordingSubtitles, which replaces the drawing hooks and
 * keeps what the base class hands over, with fixed-width fonts so that positions can be worked out
 * by hand. The last test uses the base class's own drawing and checks the resulting frame. Fonts
 * are found by name in the global FontMan, so names given to setFont must match the names
 * registered there.
 */
#include <gtest/gtest.h>

#include "video/subtitles.h"
#include "common/memstream.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/pixelformat.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

namespace {

// Returns a copy of the entries, because the Subtitles object ends with this call. It also checks
// each time that the load result and isLoaded agree.
Common::Array<Video::SubtitleEntry> parse(const Common::String &text, bool *loaded = nullptr) {
	Video::Subtitles s;
	Common::MemoryReadStream stream((const byte *)text.c_str(), text.size());
	bool ok = s.loadSRTStream(stream);
	if (loaded)
		*loaded = ok;
	EXPECT_EQ(ok, s.isLoaded());
	return s.getEntries();
}

// A part's tag is empty for plain text, "i" for italics and "sfx" for a bracketed sound line.
struct ExpectedEntry {
	uint32 number, start, end;
	Common::Array<Video::SubtitlePart> parts;
};

TEST(Subtitles, ParsesSubRipBlocksMarkupAndSoundLinesAndSkipsMalformedOnes) {
	typedef Video::SubtitlePart P;
	struct Case {
		const char *name;
		const char *file;
		Common::Array<ExpectedEntry> entries;
	};
	// Times are in milliseconds: 01:02:03,004 is 3600000 + 120000 + 3000 + 4 = 3723004. Digits
	// after the mark are a decimal fraction, so "1.5" is 1500 and "2.25" is 2250. A line break
	// stays with the part before it, as in "Hello\n" ahead of a sound line, and the last line of a
	// block has none.
	const Case cases[] = {
		{"two blocks, CR LF, byte-order mark",
		 "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\nthere\r\n\r\n2\r\n01:02:03,004 --> 01:02:04,000\r\nBye\r\n",
		 {{1, 1000, 2500, {P("Hello\nthere", "")}}, {2, 3723004, 3724000, {P("Bye", "")}}}},
		{"italic across lines, styles mixed in a line, other markup dropped",
		 "7\n00:00:00,100 --> 00:00:00,900\n{\\an8}<b>Go</b> <i>now,\nquick</i> <font color=\"#ff0000\">run</font>\n",
		 {{7, 100, 900, {P("Go ", ""), P("now,\nquick", "i"), P(" run", "")}}}},
		{"bracketed lines are sound parts",
		 "3\n00:00:05,000 --> 00:00:06,000\nHello\n[door slams]\n<i>Run!</i>\n",
		 {{3, 5000, 6000, {P("Hello\n", ""), P("[door slams]\n", "sfx"), P("Run!", "i")}}}},
		{"malformed blocks skipped, good ones kept",
		 "1\n00:00:01,000 -> 00:00:02,000\nno arrow\n\n"
		 "x\n00:00:01,000 --> 00:00:02,000\nbad number\n\n"
		 "2\n00:00:03,000 --> 00:00:02,000\nends before it starts\n\n"
		 "3\n00:61:00,000 --> 00:62:00,000\nminutes out of range\n\n"
		 "4\n00:00:09,000 --> 00:00:10,000\nkept\n",
		 {{4, 9000, 10000, {P("kept", "")}}}},
		{"no number line, '.' and short fractions, positions after the time",
		 "00:00:01.5 --> 00:00:02.25 X1:10 X2:20\nshort\n",
		 {{0, 1500, 2250, {P("short", "")}}}},
		{"blocks out of order are sorted by start; equal starts keep file order",
		 "1\n00:00:05,000 --> 00:00:06,000\nlate\n\n2\n00:00:01,000 --> 00:00:02,000\nearly\n\n"
		 "3\n00:00:05,000 --> 00:00:07,000\nlate too\n",
		 {{2, 1000, 2000, {P("early", "")}}, {1, 5000, 6000, {P("late", "")}}, {3, 5000, 7000, {P("late too", "")}}}},
		{"a block without text", "5\n00:00:01,000 --> 00:00:02,000\n\n", {{5, 1000, 2000, {}}}},
		{"nothing usable", "hello\nworld\n\n12\n", {}},
		{"empty file", "", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool loaded = false;
		Common::Array<Video::SubtitleEntry> got = parse(c.file, &loaded);
		// A file that yields no entry counts as not loaded, even if it has text in it.
		EXPECT_EQ(loaded, !c.entries.empty());
		// The sizes must match before the loop, which indexes both arrays with the same counter.
		ASSERT_EQ(got.size(), c.entries.size());
		for (uint32 i = 0; i < got.size(); i++) {
			SCOPED_TRACE(i);
			EXPECT_EQ(got[i].number, c.entries[i].number);
			EXPECT_EQ(got[i].start, c.entries[i].start);
			EXPECT_EQ(got[i].end, c.entries[i].end);
			ASSERT_EQ(got[i].parts.size(), c.entries[i].parts.size());
			for (uint32 k = 0; k < got[i].parts.size(); k++) {
				EXPECT_EQ(got[i].parts[k].text, c.entries[i].parts[k].text) << k;
				EXPECT_EQ(got[i].parts[k].tag, c.entries[i].parts[k].tag) << k;
			}
		}
	}
}

// Markup that never closes is text. A line of 14 MB of openings (near the largest file read)
// is read in one pass: looking for each opening's end along the rest of the line would take
// hours.
TEST(Subtitles, UnclosedMarkupIsTextAndLongLinesOfItAreReadInOnePass) {
	// The leading space follows the closing italic tag and must survive as the start of the second
	// part.
	Common::String tail(" ");
	for (uint32 i = 0; i < 12000000; i++)
		tail += '<';
	for (uint32 i = 0; i < 1000000; i++)
		tail += "{\\";
	const Common::String file = "1\n00:00:01,000 --> 00:00:02,000\n<i>it</i>" + tail + "\n";
	const Common::Array<Video::SubtitleEntry> got = parse(file);
	ASSERT_EQ(got.size(), 1u);
	ASSERT_EQ(got[0].parts.size(), 2u);
	EXPECT_EQ(got[0].parts[0].text, "it");
	EXPECT_EQ(got[0].parts[0].tag, "i");
	// Compared inside EXPECT_TRUE so that a failure prints the length and not 14 million
	// characters.
	EXPECT_TRUE(got[0].parts[1].text == tail) << got[0].parts[1].text.size();
	EXPECT_EQ(got[0].parts[1].tag, "");
	// A closing mark further on still ends each opening before it.
	const Common::Array<Video::SubtitleEntry> closed = parse("1\n00:00:01,000 --> 00:00:02,000\na << b > {\\x {\\y} c <i>d\n");
	ASSERT_EQ(closed.size(), 1u);
	ASSERT_EQ(closed[0].parts.size(), 2u);
	// The first '<' runs to the next '>', which drops "<< b >", and the first "{\" runs to the
	// next '}', which drops "{\x {\y}". What stays is "a ", " " and " c ", hence three spaces
	// between the letters. The <i> that is never closed holds to the end of the block.
	EXPECT_EQ(closed[0].parts[0].text, "a   c ");
	EXPECT_EQ(closed[0].parts[1].text, "d");
	EXPECT_EQ(closed[0].parts[1].tag, "i");
}

// The file is read a line at a time: blank lines cost nothing of their own, however many (here
// 2 MB of them around one block).
TEST(Subtitles, ManyBlankLinesCostNoMoreThanTheirBytes) {
	const Common::String blank(2 * 1024 * 1024, '\n');
	const Common::String file = blank + "1\n00:00:01,000 --> 00:00:02,000\nkept\n" + blank;
	Common::Array<Video::SubtitleEntry> got;
	// The file text is built before the measurement, so the peak covers the parse and the copy of
	// its result.
	const size_t peak = Testing::heapPeakOf([&] { got = parse(file); });
	if (Testing::HeapPeak::available()) {
		// Nearly every byte of the file is a blank line, so the limit allows about 4 bytes a line;
		// keeping even an 8-byte record for each would exceed it.
		EXPECT_LE(peak, 4 * file.size());
	}
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0].start, 1000u);
	ASSERT_EQ(got[0].parts.size(), 1u);
	EXPECT_EQ(got[0].parts[0].text, "kept");
}

// Every character is `width` pixels wide; lines are `height` high.
class BlockFont : public Graphics::Font {
public:
	BlockFont(int width, int height) : _w(width), _h(height) {}
	int getFontHeight() const override { return _h; }
	int getMaxCharWidth() const override { return _w; }
	int getCharWidth(uint32) const override { return _w; }
	// Draws nothing: the tests that use this font look at the recorded calls, not at pixels.
	void drawChar(Graphics::Surface *, uint32, int, int, uint32) const override {}

private:
	int _w, _h;
};

// One line segment as handed to drawSubtitleText. Fonts are compared by address, so an expected
// call must point to the very font object that was registered.
struct Call {
	const Graphics::Font *font;
	Common::String text;
	int32 x, y, w;
	bool operator==(const Call &o) const { return font == o.font && text == o.text && x == o.x && y == o.y && w == o.w; }
};

// Lets GoogleTest print a mismatch in readable form. The font is not printed, so two calls that
// differ in the font alone look the same in the output.
std::ostream &operator<<(std::ostream &os, const Call &c) {
	return os << "{\"" << c.text.c_str() << "\" " << c.x << "," << c.y << " w" << c.w << "}";
}

// Leaves timing, wrapping and placing to the base class and records what reaches the two drawing
// hooks.
class RecordingSubtitles : public Video::Subtitles {
public:
	// Mutable because drawSubtitleText is const in the base class and still has to record here.
	mutable Common::Array<Call> calls;
	int overlayUpdates = 0;
	void drawSubtitleText(const Graphics::Font &font, const Common::U32String &text, int32 x, int32 y, int32 w) const override {
		calls.push_back(Call{&font, text.encode(), x, y, w});
	}
	void updateSubtitleOverlay() override { overlayUpdates++; }
};

// Entries 1 and 2 overlap from 3000 to 4000 ms, nothing is valid from 5000 to 6000 or from 7000 to
// 8000, and entry 3 is a sound line alone. The steps of the timing test depend on these times, and
// the file loading test on the count of four.
const char *const kTimedFile =
	"1\n00:00:01,000 --> 00:00:04,000\nfirst\n\n"
	"2\n00:00:03,000 --> 00:00:05,000\nsecond\n\n"
	"3\n00:00:06,000 --> 00:00:07,000\n[thunder]\n\n"
	"4\n00:00:08,000 --> 00:00:09,000\nlast\n";

TEST(Subtitles, DrawSubtitleHoldsTheEntryValidAtTheTimeAndHandsItOverOnce) {
	RecordingSubtitles s;
	Common::MemoryReadStream stream((const byte *)kTimedFile, strlen(kTimedFile));
	ASSERT_TRUE(s.loadSRTStream(stream));
	s.setBBox(Common::Rect(0, 0, 400, 100));
	struct Step {
		uint32 ms;
		bool force, showSFX;
		int entry;        // number of the current entry afterwards, 0: none
		const char *text; // what was handed over, null: nothing
	};
	// The steps share one object and their order matters: each starts from the entry the step
	// before left current. At 2000 nothing is handed over because 1000 already did so, while 2500
	// brings "first" back because entry 4 was current before it.
	const Step steps[] = {
		{0, false, false, 0, nullptr},
		{999, false, false, 0, nullptr},
		{1000, false, false, 1, "first"},
		{2000, false, false, 1, nullptr},       // same entry: nothing again
		{2000, true, false, 1, "first"},        // forced
		{3000, false, false, 2, "second"},      // overlapping: the later start wins
		{3999, false, false, 2, nullptr},
		{4500, false, false, 2, nullptr},
		{5000, false, false, 0, nullptr},       // end is exclusive
		{6000, false, false, 3, nullptr},       // a sound line, not shown
		{6500, true, true, 3, "[thunder]"},     // shown when asked
		{8500, false, false, 4, "last"},
		{2500, false, false, 1, "first"},       // times may go back
		{9000, false, false, 0, nullptr},
	};
	for (const Step &st : steps) {
		SCOPED_TRACE(st.ms);
		s.calls.clear();
		s.drawSubtitle(st.ms, st.force, st.showSFX);
		const Video::SubtitleEntry *e = s.getCurrentEntry();
		// Entries in this file are numbered from 1, which leaves 0 free to mean none.
		EXPECT_EQ(e ? (int)e->number : 0, st.entry);
		if (st.text) {
			ASSERT_EQ(s.calls.size(), 1u);
			EXPECT_EQ(s.calls[0].text, st.text);
		} else {
			EXPECT_TRUE(s.calls.empty());
		}
	}
	// Clearing forgets the entry, so the same time hands it over again.
	s.drawSubtitle(1500);
	s.clearSubtitle();
	EXPECT_EQ(s.getCurrentEntry(), nullptr);
	// Emptied after the clearing, so that the count below covers the second draw alone.
	s.calls.clear();
	EXPECT_TRUE(s.drawSubtitle(1500));
	EXPECT_EQ(s.calls.size(), 1u);
}

TEST(Subtitles, LinesAreWrappedCentredAndStackedOnTheBottomOfTheBox) {
	BlockFont regular(10, 12), italic(10, 14);
	FontMan.assignFontToName("TestSub-Regular.ttf", &regular);
	FontMan.assignFontToName("TestSub-Italic.ttf", &italic);
	struct Case {
		const char *name;
		const char *text;
		bool showSFX;
		Common::Array<Call> calls;
	};
	// Positions are relative to the box. "Hello" is 50 wide, so x is (200 - 50) / 2 = 75, and y is
	// 60 - 12 = 48. In the wrapped case 19 characters take 190 pixels and the next word would need
	// 240, so it moves down and the space at the break is dropped. The mixed line is 40 + 20 + 40
	// = 100 wide and starts at 50, and the 14-pixel italic font puts the whole row at 60 - 14 =
	// 46.
	const Graphics::Font *R = &regular, *I = &italic;
	// The box is 200 x 60: 20 characters a line.
	const Case cases[] = {
		{"one short line", "Hello", false, {{R, "Hello", 75, 48, 50}}},
		{"two lines stacked up from the bottom", "abc\nabcdef", false,
		 {{R, "abc", 85, 36, 30}, {R, "abcdef", 70, 48, 60}}},
		{"a long line wraps at spaces", "aaaa bbbb cccc dddd eeee", false,
		 {{R, "aaaa bbbb cccc dddd", 5, 36, 190}, {R, "eeee", 80, 48, 40}}},
		{"styles in one line are segments side by side; the taller font sets the row height",
		 "say <i>it</i> now", false,
		 {{R, "say ", 50, 46, 40}, {I, "it", 90, 46, 20}, {R, " now", 110, 46, 40}}},
		{"sound lines are left out unless asked for", "Hi\n[bang]\nYo", false,
		 {{R, "Hi", 90, 36, 20}, {R, "Yo", 90, 48, 20}}},
		{"sound lines shown", "Hi\n[bang]", true, {{R, "Hi", 90, 36, 20}, {R, "[bang]", 70, 48, 60}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::String file = Common::String("1\n00:00:00,000 --> 00:00:01,000\n") + c.text + "\n";
		RecordingSubtitles s;
		Common::MemoryReadStream stream((const byte *)file.c_str(), file.size());
		ASSERT_TRUE(s.loadSRTStream(stream));
		// The box lies away from the origin, so screen coordinates in place of box coordinates
		// would fail: "Hello" would be at 95, not 75.
		s.setBBox(Common::Rect(20, 400, 220, 460));
		s.setColor(255, 255, 128);
		s.setFont("TestSub-Regular.ttf", 16, Video::kSubtitleFontRegular);
		s.setFont("TestSub-Italic.ttf", 16, Video::kSubtitleFontItalic);
		EXPECT_TRUE(s.drawSubtitle(500, false, c.showSFX));
		// The overlay is updated once for the whole entry, not once for each line or segment.
		EXPECT_EQ(s.overlayUpdates, 1);
		ASSERT_EQ(s.calls.size(), c.calls.size());
		for (uint32 i = 0; i < c.calls.size(); i++)
			EXPECT_EQ(s.calls[i], c.calls[i]) << i;
	}
	FontMan.removeFontName("TestSub-Regular.ttf");
	FontMan.removeFontName("TestSub-Italic.ttf");
}

TEST(Subtitles, LoadsFilesThroughTheSearchManagerAndRecordsItsSettings) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("subtitle/en/movies_intro.smk.srt", Common::String(kTimedFile)));
	Video::Subtitles s;
	// Tried before the good file, while the object is still empty, so isLoaded can show that a
	// failed load leaves it that way.
	EXPECT_FALSE(s.loadSRTFile("subtitle/en/missing.srt"));
	EXPECT_FALSE(s.isLoaded());
	ASSERT_TRUE(s.loadSRTFile("subtitle/en/movies_intro.smk.srt"));
	EXPECT_EQ(s.getEntries().size(), 4u);
	EXPECT_TRUE(s.shouldShowSubtitle());
	s.setFont("LiberationSans-Italic.ttf", 22, Video::kSubtitleFontItalic);
	EXPECT_EQ(s.getFontName(Video::kSubtitleFontItalic), "LiberationSans-Italic.ttf");
	EXPECT_EQ(s.getFontSize(Video::kSubtitleFontItalic), 22);
	// A font file no one registered: the host's own font is used and the line still comes.
	RecordingSubtitles r;
	ASSERT_TRUE(r.loadSRTFile("subtitle/en/movies_intro.smk.srt"));
	r.setBBox(Common::Rect(0, 0, 600, 90));
	r.setFont("LiberationSans-Regular.ttf", 16, Video::kSubtitleFontRegular);
	// 1000 ms is the exact start of the first entry, and the start is inclusive.
	EXPECT_TRUE(r.drawSubtitle(1000));
	ASSERT_EQ(r.calls.size(), 1u);
	EXPECT_EQ(r.calls[0].font, FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont));
}

// The base draws the lines itself: on the screen surface, in the colour asked for, outlined in
// black, in the font of setFont (the host's big GUI font when none is registered).
TEST(Subtitles, BaseDrawsOutlinedLinesOnTheScreen) {
	Testing::TestHost host;
	const Graphics::PixelFormat rgba = Graphics::PixelFormat::createFormatRGBA32();
	host.system().initSize(240, 80, &rgba);
	// The background is neither the text colour nor black, so it adds nothing to the two counts
	// below.
	host.system().fillScreen(rgba.RGBToColor(40, 60, 90));
	Video::Subtitles s;
	const Common::String file = "1\n00:00:00,000 --> 00:00:02,000\nTwo lines, <i>one</i>\nin italics\n";
	Common::MemoryReadStream stream((const byte *)file.c_str(), file.size());
	ASSERT_TRUE(s.loadSRTStream(stream));
	s.setBBox(Common::Rect(10, 10, 230, 74));
	s.setColor(255, 255, 128);
	s.setFont("LiberationSans-Regular.ttf", 16, Video::kSubtitleFontRegular);
	EXPECT_TRUE(s.drawSubtitle(500));
	// Presents the screen, so that the frame read next holds the drawn lines.
	host.system().updateScreen();
	const Backends::RGBFrame &f = host.lastFrame();
	uint32 text = 0, outline = 0;
	for (int y = 0; y < f.height; y++) {
		for (int x = 0; x < f.width; x++) {
			// 0xFFFF80 is the colour (255, 255, 128) set above. The match is exact, so a shade
			// blended with the outline or the background is not counted.
			text += f.pixel(x, y) == 0xFFFF80u;
			outline += f.pixel(x, y) == 0x000000u;
		}
	}
	EXPECT_GT(text, 50u);
	// The outline runs around thin strokes and so covers more pixels than the strokes themselves.
	EXPECT_GT(outline, text);
	EXPECT_TRUE(Testing::compareToGolden(f, "host/video/tests/golden/subtitles_base.png"));
}

} // End of anonymous namespace
