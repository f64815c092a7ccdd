// Messages, popups and text pages: the text file, the DOS message box and text pages, the
// Macintosh popup and zoom.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/keyboard.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/text_file.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// Each text is written once and read back through the same key. A line count of 0 keeps the lines
// the text itself has. Any other count is forced on it: "a" to "e" with 3 loses "d" and "e", and
// with 7 gains two empty lines.
TEST(MirvexTextFile, LineEndsAndLineCounts) {
	struct Case {
		const char *text;
		uint16 lineCount;
		Common::StringArray lines;
	} cases[] = {
	    { "one\rtwo", 0, { "one", "two" } },
	    { "one\ntwo\n", 0, { "one", "two" } },        // no line after the last end
	    { "one\r\ntwo", 0, { "one", "two" } },        // CR LF is one end
	    { "one\n\rtwo", 0, { "one", "", "two" } },    // LF CR: an empty line between
	    { "a\rb\rc\rd\re", 3, { "a", "b", "c" } },    // cut to the index's count
	    { "a\rb\rc\rd\re", 7, { "a", "b", "c", "d", "e", "", "" } },
	    { "last line without end", 0, { "last line without end" } },
	};
	// The writer and every readTextEntry below must use the same key, or the lines come back as
	// other bytes.
	TextFileWriter w(0xC3);
	for (const Case &c : cases)
		w.entry(c.text, c.lineCount);
	const std::vector<byte> file = w.bytes();
	for (int i = 0; i < (int)ARRAYSIZE(cases); i++) {
		// A fresh stream for each entry, so no read depends on where the one before it left the
		// position.
		Common::MemoryReadStream in(file.data(), (uint32)file.size());
		Common::StringArray lines;
		uint32 count = 0;
		ASSERT_EQ(kTextEntryOk, readTextEntry(in, i, 0xC3, lines, count)) << cases[i].text;
		// The count given back is the number of entries in the file, the same for every entry
		// read, and not the number of lines in the entry.
		EXPECT_EQ(ARRAYSIZE(cases), count);
		EXPECT_EQ(cases[i].lines, lines) << cases[i].text;
	}
}

// Three refusals are told apart. Entries count from 0, so entry 2 of two is the first out of
// range. A record of length 0 is empty rather than an error of the file. An index or data reaching
// past the file's end is damage: with 1000 entries claimed, entry 999 passes the range check, but
// its index record lies outside the file.
TEST(MirvexTextFile, RangeEmptyEntriesAndDamagedFiles) {
	struct Case {
		const char *what;
		TextFileWriter file;
		int entry;
		TextEntryResult result;
	} cases[] = {
	    { "entry equal to the count", TextFileWriter().entry("x").entry("y"), 2, kTextEntryOutOfRange },
	    { "negative entry", TextFileWriter().entry("x"), -1, kTextEntryOutOfRange },
	    { "length 0", TextFileWriter().record(0, 0, 0).entry("x"), 0, kTextEntryEmpty },
	    { "data past the end", TextFileWriter().record(0, 40, 0), 0, kTextEntryDamaged },
	    { "offset far past the end", TextFileWriter().record(0xFFFFFFF0u, 8, 0, true), 0, kTextEntryDamaged },
	    { "index past the end", TextFileWriter().entry("x").claimCount(1000), 999, kTextEntryDamaged },
	};
	for (Case &c : cases) {
		const std::vector<byte> file = c.file.bytes();
		Common::MemoryReadStream in(file.data(), (uint32)file.size());
		Common::StringArray lines;
		uint32 count = 0;
		EXPECT_EQ(c.result, readTextEntry(in, c.entry, kDefaultTextKey, lines, count)) << c.what;
		// None of the refusals may leave lines behind.
		EXPECT_TRUE(lines.empty()) << c.what;
	}
	// A file shorter than its count.
	const byte two[2] = { 0, 0 };
	Common::MemoryReadStream in(two, 2);
	Common::StringArray lines;
	// Starts at a value that cannot be right, so the check below shows that the count is set to 0
	// on failure and not just left alone.
	uint32 count = 7;
	EXPECT_EQ(kTextEntryDamaged, readTextEntry(in, 0, kDefaultTextKey, lines, count));
	EXPECT_EQ(0u, count);
}

// The DOS look, on the recording renderer of a 640 x 480 canvas.
class MirvexMessages : public ::testing::Test {
protected:
	// The layout must be worked out first, since the tests read the view and its units from the
	// engine. Taking the calls recorded so far lets each test start with an empty record.
	MirvexMessages() {
		e().updateViewportLayout();
		_rig.take();
	}
	MirvexEngine &e() { return _rig.engine(); }
	// A key the player presses `ms` from now.
	void keyIn(uint32 ms, int key = Common::KEYCODE_SPACE) { _rig.events().at(_rig.host().millis() + ms).key(key); }
	// Taking the calls also empties the record, so a second call returns only what was drawn
	// since. Other calls, such as setXorMode, are left out, and the fixed positions the tests look
	// at count on that.
	Common::StringArray drawn() { return only(_rig.take(), { "drawRect", "fillRect", "fillDitherRect", "drawString", "drawSurface" }); }
	int dosWidth(const char *s) { return e().dosFont()->getStringWidth(s); }
	// Must match the recorder's text exactly. The colour is unsigned, so 0xFFFFFFFF reads
	// 4294967295.
	static Common::String rect(const char *op, int l, int t, int r, int b, uint32 c) {
		return Common::String::format("%s %d %d %d %d %u", op, l, t, r, b, c);
	}
	MirvexRig _rig;
};

// The box reaches half the widest line plus 2U to each side of the centre and is (2n + 2)V high
// for n lines: 4V for one line, 10V for four, which is 72 and 180 pixels at V = 18.
TEST_F(MirvexMessages, TheDosMessageBoxOfOneAndOfFourLines) {
	const int cx = e()._viewCenter.x, cy = e()._viewCenter.y, u = e()._layoutU, v = e()._layoutV;
	// The expected boxes below are built from u and v, so a wrong layout would go through them
	// unnoticed; the two units are therefore pinned to their numbers here.
	ASSERT_EQ(24, u);
	ASSERT_EQ(18, v);
	const Common::Rect &view = e()._viewRect;
	const Common::String dither = rect("fillDitherRect", view.left, view.top, view.right, view.bottom, 0) + " 15";

	e().printMessage({ "Hello" }, false);
	const int w1 = dosWidth("Hello") / 2 + 2 * u;
	// The order counts as much as the numbers: the dither covers the view, the fill covers the
	// dither, then come two frames 2 pixels apart and the text on top.
	EXPECT_EQ(Common::StringArray({ dither, rect("fillRect", cx - w1, cy - 2 * v, cx + w1, cy + 2 * v, 15),
	                                rect("drawRect", cx - w1, cy - 2 * v, cx + w1, cy + 2 * v, 0),
	                                rect("drawRect", cx - w1 + 2, cy - 2 * v + 2, cx + w1 - 2, cy + 2 * v - 2, 0),
	                                Common::String::format("drawString 'Hello' %d %d 0 3", cx, cy) }),
	          drawn());

	e().printMessage({ "a", "widest line", "c", "d" }, false);
	const Common::StringArray four = drawn();
	const int w4 = dosWidth("widest line") / 2 + 2 * u;
	// The dither, the fill and the two frames, then one call per line, so the text starts at index
	// 4.
	ASSERT_EQ(8u, four.size());
	EXPECT_EQ(rect("fillRect", cx - w4, cy - 5 * v, cx + w4, cy + 5 * v, 15), four[1]) << "10V high";
	// With V = 18 the lines stand at -54, -18, 18 and 54 from the centre, evenly about it.
	for (int i = 0; i < 4; i++)
		EXPECT_TRUE(four[4 + i].hasSuffix(Common::String::format(" %d %d 0 3", cx, cy - 5 * v + 2 * v + 2 * v * i))) << four[4 + i].c_str();
}

TEST_F(MirvexMessages, InformHoldsTwoLinesAndRestoresTheScreen) {
	// Lets the renderer hand back the screen, which the message needs to save it and put it back.
	// Without it the view is cleared on closing, as the page box test shows.
	_rig.renderer().readBack = true;
	// The key has to be queued before the call, because a held message does not return until one
	// arrives.
	keyIn(50);
	e().inform("Door locked", true);
	const Common::StringArray calls = drawn();
	// Four calls for the box, the text, the prompt as its second line, and the restored screen.
	ASSERT_GE(calls.size(), 7u);
	EXPECT_TRUE(calls[4].hasPrefix("drawString 'Door locked'")) << calls[4].c_str();
	EXPECT_TRUE(calls[5].hasPrefix(Common::String("drawString '") + kPressAnyKey + "'")) << calls[5].c_str();
	EXPECT_EQ("drawSurface 640 480 0 0", calls.back()) << "the saved screen is back";
	EXPECT_GE(_rig.host().millis(), 50u);

	// Without hold: one line, no wait, nothing restored.
	e().inform("Note", false);
	const Common::StringArray once = drawn();
	EXPECT_TRUE(once.back().hasPrefix("drawString 'Note'"));
}

TEST_F(MirvexMessages, DosTextPagesOneAndTwo) {
	// The view is 480 high: 33 lines to a page.
	const int perPage = e()._viewRect.height() / 14 - 1;
	// 480 / 14 is 34 in whole numbers, less one is 33. The counts below rest on it.
	ASSERT_EQ(33, perPage);
	Common::String shortText = "alpha\rbeta\rgamma", longText;
	for (int i = 0; i < 40; i++)
		longText += Common::String::format("line %d\r", i);
	ASSERT_TRUE(TextFileWriter().entry(shortText).entry(longText).write(_rig.host().gameDir(), "T.DAT"));

	keyIn(20);
	e().doText(0, 0);
	Common::StringArray strings = only(drawn(), { "drawString" });
	// The three lines of the text and the prompt.
	ASSERT_EQ(4u, strings.size());
	EXPECT_TRUE(strings[3].hasPrefix(Common::String("drawString '") + kPressAnyKey)) << strings[3].c_str();

	// One key for each page; with a single one the second page would wait on.
	keyIn(20);
	keyIn(40);
	e().doText(1, 0);
	strings = only(drawn(), { "drawString" });
	// Page one: lines 0..32 and the "more" prompt; page two: lines 32..39 and the last prompt.
	ASSERT_EQ(33u + 1 + 8 + 1, strings.size());
	// Indices 0 to 32 are page one's lines, 33 its prompt, 34 to 41 page two's lines and 42 the
	// last prompt.
	EXPECT_TRUE(strings[33].hasPrefix(Common::String("drawString '") + kPressAnyKeyForMore)) << strings[33].c_str();
	EXPECT_TRUE(strings[34].hasPrefix("drawString 'line 32'")) << "page two repeats page one's last line";
	EXPECT_TRUE(strings[41].hasPrefix("drawString 'line 39'"));
	EXPECT_TRUE(strings[42].hasPrefix(Common::String("drawString '") + kPressAnyKey));
}

// A message waits for a key: Ctrl or Shift pressed alone is none, the next key closes it.
TEST_F(MirvexMessages, AModifierAloneDoesNotCloseAMessage) {
	for (int modifier : { Common::KEYCODE_LCTRL, Common::KEYCODE_RSHIFT, Common::KEYCODE_LALT }) {
		// The clock runs on from round to round, so the wait is measured from here. A modifier
		// that closed the message would end it after about 50 ms instead of 400.
		const uint32 start = _rig.host().millis();
		keyIn(50, modifier);
		keyIn(400);
		e().inform("Door locked", true);
		EXPECT_GE(_rig.host().millis() - start, 400u) << modifier;
		drawn();
	}
}

TEST_F(MirvexMessages, PageBoxShadowAndClosingWithoutReadBack) {
	ASSERT_TRUE(TextFileWriter().entry("ab").write(_rig.host().gameDir(), "T.DAT"));
	keyIn(20);
	e().doText(0, 0);
	const Common::StringArray calls = drawn();
	const int cx = e()._viewCenter.x, cy = e()._viewCenter.y;
	// The text "ab" is narrower than the prompt, so the prompt sets the width. Half the height is
	// 7 for each of the two lines plus 4, giving a box 36 pixels high.
	const int wt = dosWidth(kPressAnyKey) + 12, hh = 2 * 7 + 4;
	const int l = cx - wt / 2, t = cy - hh, r = cx + wt / 2, b = cy + hh;
	ASSERT_GE(calls.size(), 8u);
	// The three frames lie 3, 2 and 1 pixels down and to the right and are drawn before the fill.
	// The fill then covers all of them but their right and bottom edges, which remain as the
	// shadow.
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(rect("drawRect", l + 3 - i, t + 3 - i, r + 3 - i, b + 3 - i, 0), calls[1 + i]) << "stepped shadow";
	EXPECT_EQ(rect("fillRect", l, t, r, b, 15), calls[4]);
	// The text starts 3 pixels inside the left edge, while the prompt is placed by the middle of
	// the box, 16 pixels lower.
	EXPECT_EQ(Common::String::format("drawString 'ab' %d %d 0 0", l + 3, t + 4), calls[6]);
	EXPECT_EQ(Common::String::format("drawString '%s' %d %d 0 3", kPressAnyKey, (l + r) / 2, t + 6 + 14), calls[7]);
	const Common::Rect &view = e()._viewRect;
	EXPECT_EQ(rect("fillRect", view.left, view.top, view.right, view.bottom, 0), calls.back()) << "no saved screen: the view is cleared";
}

TEST_F(MirvexMessages, TypedPagesSoundEachLineAndAQuitEndsThem) {
	ASSERT_TRUE(TextFileWriter().entry("one\rtwo\rthree").write(_rig.host().gameDir(), "T.DAT"));
	// Three lines at 100 ms each take 300 ms to type, so the key at 400 comes when all of them are
	// up.
	_rig.sound().duration = 100;
	_rig.renderer().readBack = true;
	keyIn(400);
	e().doText(0, 2);
	EXPECT_EQ(Common::Array<int>({ 13, 13, 13 }), _rig.sound().played);
	EXPECT_GE(_rig.host().millis(), 300u) << "each line waits for its sound";
	EXPECT_EQ("drawSurface 640 480 0 0", drawn().back());

	// The list of sounds grows over calls, so it is emptied before the second page.
	_rig.sound().played.clear();
	// The first line sounds until 100 ms and the second until 200, so a quit at 150 falls within
	// the second and the third is never begun. No key is queued: the quit alone has to end the
	// page.
	_rig.events().at(_rig.host().millis() + 150).quit();
	e().doText(0, 2);
	EXPECT_EQ(Common::Array<int>({ 13, 13 }), _rig.sound().played) << "the quit came during the second line";
	EXPECT_TRUE(e().shouldQuit());
	EXPECT_EQ("drawSurface 640 480 0 0", drawn().back()) << "the screen is restored";
}

TEST_F(MirvexMessages, MissingFileOutOfRangeEntryAndTheKeySetting) {
	// A box left from an earlier click; doText must use it up even when it shows nothing, or a
	// later page would take it for its own.
	e().lastHitBox = Common::Rect(1, 1, 5, 5);
	// The rig's game folder comes with a T.DAT, which has to go so that first no text file is
	// found and then the one named Tdata.
	ASSERT_EQ(0, remove((_rig.host().gameDir() + "/T.DAT").c_str()));
	{
		Testing::WarningLog log;
		e().doText(0, 0);
		EXPECT_EQ(Common::StringArray({ "doText: the text file T.DAT cannot be opened; the text is not shown" }), log.messages);
	}
	EXPECT_TRUE(e().lastHitBox.isEmpty()) << "taken whatever follows";
	ASSERT_TRUE(TextFileWriter(0x21).entry("secret").write(_rig.host().gameDir(), "Tdata"));
	{
		Testing::WarningLog log;
		e().doText(1, 0);
		// The maximum told is the number of entries, not the highest one allowed: with one entry
		// only entry 0 exists.
		EXPECT_EQ(Common::StringArray({ "doText: Entry 1 out of range (max 1) of the text file Tdata" }), log.messages);
	}
	EXPECT_TRUE(drawn().empty());
	// The file was written with this key, and the text is readable only once the setting agrees.
	ConfMan.setInt("text_key", 0x21);
	keyIn(20);
	e().doText(0, 0);
	const Common::StringArray strings = only(drawn(), { "drawString" });
	ASSERT_FALSE(strings.empty());
	EXPECT_TRUE(strings[0].hasPrefix("drawString 'secret'")) << strings[0].c_str();

	// A key edited by hand past a byte, or no number: the default key reads the text, and the
	// setting is named.
	ASSERT_TRUE(TextFileWriter().entry("plain").write(_rig.host().gameDir(), "Tdata"));
	// -1 and 256 are the nearest values outside a byte, the two long numbers are the ends of a
	// 32-bit integer, and the last is no number at all.
	for (const char *edited : { "2147483647", "-2147483648", "-1", "256", "key" }) {
		ConfMan.set("text_key", edited);
		// A new log for each value, so exactly one warning is expected per setting.
		Testing::WarningLog log;
		keyIn(20);
		e().doText(0, 0);
		const Common::StringArray shown = only(drawn(), { "drawString" });
		ASSERT_FALSE(shown.empty()) << edited;
		EXPECT_TRUE(shown[0].hasPrefix("drawString 'plain'")) << edited << ": " << shown[0].c_str();
		ASSERT_EQ(1u, log.messages.size()) << edited;
		EXPECT_TRUE(log.messages[0].contains("text_key")) << log.messages[0].c_str();
	}
}

// A page number comes from the level file (a desk's or vanity's action values) and the count of
// pages from the text file: the last page is shown, the count and past it are told by the text
// file's name.
TEST_F(MirvexMessages, APageTheTextFileDoesNotHoldIsToldByItsName) {
	ASSERT_TRUE(TextFileWriter().entry("first").entry("last").write(_rig.host().gameDir(), "T.DAT"));
	const struct {
		int page;
		const char *told;
	} cases[] = {
		{ 1, nullptr },
		{ 2, "doText: Entry 2 out of range (max 2) of the text file T.DAT" },
		{ 3, "doText: Entry 3 out of range (max 2) of the text file T.DAT" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.page);
		Testing::WarningLog log;
		// Only a page that is shown waits for a key; a refused one returns at once and would leave
		// the key in the queue.
		if (!c.told)
			keyIn(20);
		e().doText(c.page, 0);
		const Common::StringArray strings = only(drawn(), { "drawString" });
		if (!c.told) {
			ASSERT_FALSE(strings.empty());
			EXPECT_TRUE(strings[0].hasPrefix("drawString 'last'")) << strings[0].c_str();
			EXPECT_TRUE(log.messages.empty());
		} else {
			EXPECT_TRUE(strings.empty());
			EXPECT_EQ(Common::StringArray({ c.told }), log.messages);
		}
	}
}

// --- Macintosh look ---

// A text file whose entries are cut short is told once, by its name, however many pages are asked.
TEST_F(MirvexMessages, ADamagedTextFileIsToldOnceByItsName) {
	// Two bytes are too few for the file's count, the same damage that readTextEntry reports
	// above.
	const byte cut[2] = { 0, 0 };
	ASSERT_TRUE(writeFile(_rig.host().gameDir() + "/T.DAT", cut, sizeof(cut)));
	// One log spans both calls, so the second page has to stay silent. No key is queued, as
	// neither call shows anything to close.
	Testing::WarningLog log;
	e().doText(0, 0);
	e().doText(0, 0);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("T.DAT: ")) << log.messages[0].c_str();
	EXPECT_TRUE(drawn().empty());
}

TEST_F(MirvexMessages, MacPopupBoxClampAndVisibleLines) {
	Common::StringArray lines = { "one", "two" };
	Common::Rect box;
	// The true after &box asks for measuring only: the box is filled in and nothing is drawn. -1
	// stands for all lines. Two lines give (2 + 1) x 18 + 4 = 58 pixels.
	ASSERT_TRUE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 300, 200, lines, true, true, -1, &box, true, kMacTextPopupFitted));
	EXPECT_EQ(3 * 18 + 4, box.height());
	EXPECT_TRUE(drawn().empty()) << "measuring draws nothing";

	// visibleLines 0: the box at its full size, no line.
	ASSERT_TRUE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 300, 200, lines, true, true, 0, &box, false, kMacTextPopupFitted));
	Common::StringArray calls = drawn();
	EXPECT_EQ(4u, calls.size());
	EXPECT_EQ(rect("fillRect", box.left, box.top, box.right, box.bottom, packRGB(255, 255, 255)), calls[1]);
	ASSERT_TRUE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 300, 200, lines, true, false, 1, &box, false, kMacTextPopupFitted));
	EXPECT_EQ(1u, only(drawn(), { "drawString" }).size());

	// Wider and taller than the bounds (8, 24)-(632, 472): flush right and bottom.
	Common::String wide;
	while (wide.size() < 200)
		wide += "W";
	// 40 lines would need 41 x 18 + 4 = 742 pixels, more than the 448 between the top and bottom
	// bounds.
	Common::StringArray tall(40, "x");
	ASSERT_TRUE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 320, 240, { wide }, true, true, -1, &box, true, kMacTextPopupFitted));
	EXPECT_EQ(632, box.right);
	ASSERT_TRUE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 320, 240, tall, true, true, -1, &box, true, kMacTextPopupFitted));
	EXPECT_EQ(472, box.bottom);
	ASSERT_TRUE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 0, 0, lines, true, true, -1, &box, true, kMacTextPopupFixed));
	// The fixed popup ignores the position given, here 0, 0, and is 370 by 72 pixels.
	EXPECT_EQ(Common::Rect(56, 60, 426, 132), box);

	// With no renderer or no lines there is nothing to show, and the result is false.
	EXPECT_FALSE(drawMacTextPopup(nullptr, nullptr, 640, 480, 0, 0, lines, true, true, -1, &box, false, kMacTextPopupFitted));
	EXPECT_FALSE(drawMacTextPopup(nullptr, &_rig.renderer(), 640, 480, 0, 0, {}, true, true, -1, &box, false, kMacTextPopupFitted));
}

// An empty rectangle at either end cancels the whole zoom. The record is checked unfiltered, so
// not even the XOR mode may be switched.
TEST_F(MirvexMessages, ZoomFramesAndEmptyRectangles) {
	animateMacZoom(&_rig.renderer(), &_rig.host().system(), Common::Rect(), Common::Rect(0, 0, 80, 80));
	animateMacZoom(&_rig.renderer(), &_rig.host().system(), Common::Rect(0, 0, 80, 80), Common::Rect());
	EXPECT_TRUE(_rig.take().empty());
	const uint32 start = _rig.host().millis();
	animateMacZoom(&_rig.renderer(), &_rig.host().system(), Common::Rect(0, 0, 8, 8), Common::Rect(80, 80, 160, 160));
	const Common::StringArray calls = only(_rig.take(), { "drawRect", "setXorMode" });
	// Nine outlines, each drawn twice, between switching the XOR mode on and off.
	ASSERT_EQ(2u + 18, calls.size());
	EXPECT_EQ("setXorMode 1", calls[0]);
	// A second XOR drawing of the same outline puts back the pixels under it, so the zoom leaves
	// no trace.
	EXPECT_EQ(calls[1], calls[2]) << "each outline drawn twice";
	EXPECT_EQ(rect("drawRect", 0, 0, 8, 8, 0xFFFFFFFFu), calls[1]);
	// The fifth of nine outlines is halfway: the left edge between 0 and 80 is 40, the right one
	// between 8 and 160 is 84.
	EXPECT_EQ(rect("drawRect", 40, 40, 84, 84, 0xFFFFFFFFu), calls[9]);
	EXPECT_EQ(rect("drawRect", 80, 80, 160, 160, 0xFFFFFFFFu), calls[17]);
	EXPECT_EQ("setXorMode 0", calls.back());
	// Each of the nine outlines stays up for 12 ms, 108 in all.
	EXPECT_EQ(start + 9 * 12, _rig.host().millis());
}

TEST_F(MirvexMessages, MacPagesZoomTypeAndFallBack) {
	e()._renderMode = Common::kRenderMacintosh;
	ASSERT_TRUE(TextFileWriter().entry("one\rtwo").write(_rig.host().gameDir(), "T.DAT"));
	_rig.sound().duration = 50;
	// The zoom starts from this box and returns to it; an empty one would give no zoom.
	e().lastHitBox = Common::Rect(10, 10, 30, 30);
	keyIn(300);
	e().doText(0, 2);
	// The Macintosh page plays sound 14 for each line where the DOS page plays 13.
	EXPECT_EQ(Common::Array<int>({ 14, 14 }), _rig.sound().played);
	// Of the outlines only those at the sprite itself pass the filter: the first of the zoom in
	// and the last of the zoom back, twice each. The page is redrawn for every line typed, so
	// "one" appears twice and "two" once.
	const Common::StringArray calls = only(_rig.take(), { "drawRect 10 10 30 30", "drawString", "setXorMode" });
	// Zoom in from the clicked sprite, the empty box, line 1, lines 1 and 2, zoom back.
	ASSERT_EQ(Common::StringArray({ "setXorMode 1", "drawRect 10 10 30 30 4294967295", "drawRect 10 10 30 30 4294967295", "setXorMode 0",
	                                "drawString 'one' ", "drawString 'one' ", "drawString 'two' ", "setXorMode 1",
	                                "drawRect 10 10 30 30 4294967295", "drawRect 10 10 30 30 4294967295", "setXorMode 0" })
	              .size(),
	          calls.size());
	EXPECT_EQ("drawRect 10 10 30 30 4294967295", calls[calls.size() - 2]) << "the zoom goes back to the sprite";

	// inform: the fixed popup.
	e().inform("Mac note", false);
	const Common::StringArray mac = drawn();
	EXPECT_EQ(rect("fillRect", 56, 60, 426, 132, 15), mac[1]) << "no colour table: palette colours";
}

// A Macintosh page shows the lines its box holds within the screen's bounds, (8, 24) to
// (632, 472), at 18 pixels a line: 23 lines, the box (n + 1) x 18 + 4 high. A line count far past
// the text's types those and ends.
TEST_F(MirvexMessages, AMacPageShowsTheLinesItsBoxHoldsOnTheScreen) {
	e()._renderMode = Common::kRenderMacintosh;
	_rig.sound().duration = 10;
	Common::String tall;
	// 23 lines, the last end adding none. A count of 24 in the second case therefore adds an empty
	// line, which no longer fits.
	for (int i = 0; i < 23; i++)
		tall += Common::String::format("line %d\r", i + 1);
	const struct {
		const char *what;
		Common::String text;
		uint16 lineCount;
		uint typed;
	} cases[] = {
		{ "a page of 23 lines", tall, 0, 23 },
		{ "a line count of 24", tall, 24, 23 },
		{ "a line count far past the text's", "one\rtwo", 400, 23 },
	};
	// A key long after the others, for a page that types on past its own key.
	keyIn(60000);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(TextFileWriter().entry(c.text, c.lineCount).write(_rig.host().gameDir(), "T.DAT"));
		_rig.sound().played.clear();
		_rig.take();
		// 23 lines at 10 ms each are typed by 230 ms, well before this key. All 400 lines would
		// take 4000 ms and run past it; the key at 60000 then still closes the page, so the test
		// fails on its count and does not hang.
		keyIn(1000);
		e().doText(0, 2);
		EXPECT_EQ(c.typed, _rig.sound().played.size());
		// The box is filled white (no colour table: palette colour 15).
		int l = 0, t = 0, r = 0, b = 0;
		for (const Common::String &call : only(_rig.take(), { "fillRect" })) {
			int cl, ct, cr, cb;
			uint32 colour;
			// Fills in other colours are passed over, and of several white ones the last is kept.
			if (sscanf(call.c_str(), "fillRect %d %d %d %d %u", &cl, &ct, &cr, &cb, &colour) == 5 && colour == 15) {
				l = cl;
				t = ct;
				r = cr;
				b = cb;
			}
		}
		// Fails if no white fill was found, since all four edges start at 0.
		EXPECT_LT(l, r);
		// 23 lines need 436 pixels of the 448 between the bounds; a 24th would need 454.
		EXPECT_EQ(24 * 18 + 4, b - t);
		EXPECT_GE(t, 24);
		EXPECT_LE(b, 472);
	}
}

} // namespace

