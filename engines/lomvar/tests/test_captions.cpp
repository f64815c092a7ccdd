// The record archive all.bin, the caption records and the captions drawn over the movies.

#include "screen_fixture.h"

#include "common/memstream.h"
#include "graphics/font.h"
#include "graphics/fonts/sjis.h"
#include "graphics/screen.h"
#include "video/avi_decoder.h"

#include "lomvar/captions.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

Bytes bytesOf(const Common::String &text) {
	return Bytes((const byte *)text.c_str(), text.size());
}

// The record found in an archive, as a string; "-" when there is none.
Common::String lookUp(const Bytes &archive, const Common::String &name) {
	uint32 size = 99;
	const byte *record = findArchiveRecord(archive.data(), archive.size(), name, size);
	if (!record) {
		EXPECT_EQ(0u, size);
		return "-";
	}
	return Common::String((const char *)record, size);
}

const Common::String kName32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

} // End of anonymous namespace

TEST(LomvarCaptions, ArchiveLookUp) {
	const Common::Array<ZipEntry> records = {
		{ "MES0006.TXT", bytesOf("six") }, { kName32, bytesOf("long") }, { "MES0007.TXT", bytesOf("seven") },
	};
	const Bytes archive = writeRecordArchive(records);
	// A record whose size runs one byte past the end.
	Bytes pastEnd = archive;
	pastEnd[4 + 40 * 2 + 7]++;
	// The directory claims more entries than the file holds.
	Bytes shortDirectory = writeRecordArchive({ { "A", bytesOf("a") } }, false, 2);
	shortDirectory.resize(4 + 40 + 10);
	struct Case {
		const char *what;
		Bytes archive;
		Common::String name, found;
	} cases[] = {
		{ "first record", archive, "MES0006.TXT", "six" },
		{ "last record", archive, "MES0007.TXT", "seven" },
		{ "a name of 32 characters without NUL", archive, kName32, "long" },
		{ "a longer name does not match the 32 characters", archive, kName32 + "6", "-" },
		{ "names are compared case by case", archive, "mes0006.txt", "-" },
		{ "a prefix is not the name", archive, "MES0006", "-" },
		{ "a missing record", archive, "MES0008.TXT", "-" },
		{ "the terminator ends the directory", writeRecordArchive({ { "A", bytesOf("a") } }, true, 2), "B", "-" },
		{ "every counted entry is read",
		  writeRecordArchive({ { "A", bytesOf("a") }, { "B", bytesOf("b") } }, false, 2), "B", "b" },
		{ "entries past the count are not read",
		  writeRecordArchive({ { "A", bytesOf("a") }, { "B", bytesOf("b") } }, false, 1), "B", "-" },
		{ "a record past the end", pastEnd, "MES0007.TXT", "-" },
		{ "a directory past the end", shortDirectory, "B", "-" },
		{ "entries before the cut are found", shortDirectory, "A", "a" },
		{ "three bytes", Bytes({ 0, 0, 1 }), "A", "-" },
		{ "no entries", Bytes({ 0, 0, 0, 0 }), "A", "-" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.found, lookUp(c.archive, c.name));
	}
	// The entry after a terminator: an offset of 0xFFFFFFFF stops the search even when the
	// count goes on.
	Bytes terminated = writeRecordArchive({ { "A", bytesOf("a") }, { "B", bytesOf("b") } });
	for (int i = 0; i < 4; i++)
		terminated[4 + i] = 0xFF;
	EXPECT_EQ("-", lookUp(terminated, "B"));
	// A record whose offset plus size wraps around 32 bits.
	Bytes wrapping = writeRecordArchive({ { "A", bytesOf("a") } });
	for (int i = 0; i < 4; i++)
		wrapping[8 + i] = 0xFF;
	EXPECT_EQ("-", lookUp(wrapping, "A"));
	EXPECT_EQ("MES0123.TXT", captionRecordName(123));
}

TEST(LomvarCaptions, ReadingCaptions) {
	const Common::String line39(39, 'x'), line40(40, 'y');
	struct Case {
		const char *what;
		Common::String record;
		Common::Array<int32> frames;
		Common::Array<Common::String> first, second;
	} cases[] = {
		{ "one caption", "0\r\nA\r\n\r\n", { 0 }, { "A" }, { "" } },
		{ "two captions in order", "5\r\nA\r\nB\r\n12\r\nC\r\n\r\n", { 5, 12 }, { "A", "C" }, { "B", "" } },
		{ "a line of 39 bytes", "1\r\n" + line39 + "\r\n\r\n", { 1 }, { line39 }, { "" } },
		{ "a line of 40 bytes ends the record", "1\r\nA\r\n\r\n2\r\n" + line40 + "\r\n\r\n3\r\nB\r\n\r\n", { 1 }, { "A" }, { "" } },
		{ "a LF alone is text", "1\r\nA\nB\r\n\r\n", { 1 }, { "A\nB" }, { "" } },
		{ "a CR alone is text", "1\r\nA\rB\r\n\r\n", { 1 }, { "A\rB" }, { "" } },
		{ "a record cut short", "1\r\nA\r\n\r\n2\r\nB\r\n", { 1 }, { "A" }, { "" } },
		{ "a last line without CR LF", "1\r\nA\r\nB", {}, {}, {} },
		{ "a record ending in CR", "1\r\nA\r\nB\r", {}, {}, {} },
		{ "blanks and full-width spaces trimmed", "1\r\n\x81\x40\x81\x40 A B\t\r\n\xA1\xA1 C \x81\x40\r\n", { 1 }, { "A B" }, { "C" } },
		{ "a lone lead byte at the end stays", "1\r\nA\x81\r\n\r\n", { 1 }, { "A\x81" }, { "" } },
		{ "a line of blanks is empty", "1\r\n \t\x81\x40\r\n\t\r\n", { 1 }, { "" }, { "" } },
		{ "frames as atoi reads them", "  +7x\r\nA\r\n\r\n-3\r\nB\r\n\r\nz\r\nC\r\n\r\n", { 7, -3, 0 }, { "A", "B", "C" }, { "", "", "" } },
		{ "a frame beyond 32 bits is held", "99999999999\r\nA\r\n\r\n", { 0x7FFFFFFF }, { "A" }, { "" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Bytes record = bytesOf(c.record);
		int32 position = 0;
		TimedCaption caption;
		uint i = 0;
		while (readTimedCaption(record, position, caption)) {
			ASSERT_LT(i, c.frames.size());
			EXPECT_EQ(c.frames[i], caption.startFrame);
			EXPECT_EQ(c.first[i], caption.firstLine);
			EXPECT_EQ(c.second[i], caption.secondLine);
			i++;
		}
		EXPECT_EQ(c.frames.size(), i);
	}
}

TEST(LomvarCaptions, ReadingALine) {
	const Bytes record = bytesOf("AB\r\n");
	Common::String line = "old";
	int32 position = 0;
	ASSERT_TRUE(readCaptionLine(record, position, line));
	EXPECT_EQ("AB", line);
	EXPECT_EQ(4, position);
	EXPECT_FALSE(readCaptionLine(record, position, line));
	EXPECT_EQ("", line);
	// A line of 40 bytes fails where reading stopped.
	const Bytes longLine = bytesOf(Common::String(45, 'q') + "\r\n");
	position = 0;
	EXPECT_FALSE(readCaptionLine(longLine, position, line));
	EXPECT_EQ(40, position);
	position = -1;
	EXPECT_FALSE(readCaptionLine(record, position, line));
}

namespace {

// A font of cells of 8 pixels by its height, each filled with the colour.
// An all.bin whose directory or the record looked for runs past its end gives no captions there,
// and its damage is told once, naming the file; a whole archive without a movie's record, or a
// record found before the damage, is no damage. The gallery's captions are looked up the same way.
class LomvarCaptionArchive : public ScreenFixture {};

TEST_F(LomvarCaptionArchive, DamageIsToldOnceNamingTheFile) {
	const Bytes whole = writeRecordArchive({ { "MES0006.TXT", bytesOf("0\r\nA\r\n\r\n") }, { "MES0007.TXT", bytesOf("0\r\nB\r\n\r\n") } });
	// The second record's size one byte past the end.
	Bytes pastEnd = whole;
	pastEnd[4 + 40 + 7]++;
	// Two entries counted, the file ending inside the second.
	Bytes shortDirectory = writeRecordArchive({ { "MES0006.TXT", bytesOf("0\r\nA\r\n\r\n") } }, false, 2);
	shortDirectory.resize(4 + 40 + 20);
	const struct Case {
		const char *what;
		Bytes archive;
		uint32 movie;
		Common::String caption;
		bool told;
	} cases[] = {
		{ "a record found", whole, 7, "B", false },
		{ "no record of the movie", whole, 8, "", false },
		{ "a record past the end", pastEnd, 7, "", true },
		{ "a record before it", pastEnd, 6, "A", false },
		{ "a directory past the end", shortDirectory, 9, "", true },
		{ "a count without room for it", Bytes({ 0, 0, 1 }), 6, "", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(host().writeGameFile("all.bin", c.archive.data(), c.archive.size()));
		start();
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		for (int i = 0; i < 2; i++) {
			engine->loadTimedCaptionRecord(c.movie);
			EXPECT_EQ(c.caption, engine->captionTextRaw);
		}
		uint told = 0;
		for (const Common::String &m : log.messages)
			told += m.hasPrefix("all.bin: ");
		EXPECT_EQ(c.told ? 1u : 0u, told);
	}
}

class CellFont : public Graphics::Font {
public:
	explicit CellFont(int height) : _height(height) {}
	int getFontHeight() const override { return _height; }
	int getMaxCharWidth() const override { return 8; }
	int getCharWidth(uint32) const override { return 8; }
	void drawChar(Graphics::Surface *dst, uint32, int x, int y, uint32 color) const override {
		Common::Rect r(x, y, x + 8, y + _height);
		r.clip(Common::Rect(0, 0, dst->w, dst->h));
		if (!r.isEmpty())
			dst->fillRect(r, color);
	}

private:
	int _height;
};

const uint32 kWhite = 0xFFFFFF;
const uint32 kBlack = 0x000000;

class LomvarCaptionOverlay : public ScreenFixture {
protected:
	void SetUp() override {
		options.allBin = writeRecordArchive({ { "MES0006.TXT", bytesOf(record6) }, { "MES0007.TXT", bytesOf(record7) } });
		ScreenFixture::SetUp();
		engine->captionFont.reset(new CellFont(fontHeight));
		engine->sjisFont.reset();
	}

	// Starts movie n: a decoder of five frames, before its first, and the movie's captions.
	void startMovie(uint32 movie, ScreenMode mode) {
		engine->screenMode = mode;
		AviOptions avi;
		avi.frameColours = { 0x010101, 0x020202, 0x030303, 0x040404, 0x050505 };
		avi.sampleRate = 0;
		aviBytes = writeAvi(avi);
		Common::ScopedPtr<Video::AVIDecoder> decoder(new Video::AVIDecoder());
		ASSERT_TRUE(decoder->loadStream(new Common::MemoryReadStream(aviBytes.data(), aviBytes.size())));
		engine->activeMovie.reset(decoder.release());
		engine->loadTimedCaptionRecord(movie);
	}
	void nextFrame() {
		ASSERT_TRUE(engine->activeMovie->decodeNextFrame());
	}
	void paint(const Common::Rect &area, uint32 rgb) {
		engine->screen->fillRect(area, engine->screen->format.RGBToColor(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
	}

	// Movie 6: "A" at frame 0; at frame 1 "B" then "CD" over two lines; at frame 2 an empty
	// caption. Movie 7: a caption at frame 0 that a line of 40 bytes follows.
	Common::String record6 = "0\r\nA\r\n\r\n1\r\nB\r\n\r\n1\r\nC\r\nD\r\n2\r\n \r\n\r\n";
	Common::String record7 = "0\r\nA\r\n\r\n1\r\n" + Common::String(40, 'x') + "\r\n\r\n";
	int fontHeight = 20;
	Bytes aviBytes;
};

} // End of anonymous namespace

// The title screen: white text centred in 120..520 from row 312, over the title picture.
TEST_F(LomvarCaptionOverlay, TitleScreenCaptions) {
	engine->titleBitmap.reset(engine->loadBitmap("16mtitle.bmp"));
	ASSERT_TRUE(engine->titleBitmap);
	startMovie(6, kScreenModeNone);
	paint(Common::Rect(0, 0, 640, 480), 0x123456);
	// Before the first frame nothing is due.
	EXPECT_FALSE(engine->drawTimedVideoTextOverlay());
	nextFrame();
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	// The default area was restored from the title picture, then "A" drawn in its middle.
	EXPECT_EQ(kWhite, rgb(316, 312));
	EXPECT_EQ(kWhite, rgb(323, 331));
	EXPECT_EQ(options.titleColour, rgb(315, 312));
	EXPECT_EQ(options.titleColour, rgb(316, 332));
	EXPECT_EQ(options.titleColour, rgb(120, 361));
	EXPECT_EQ(0x123456u, rgb(120, 362));
	EXPECT_EQ(0x123456u, rgb(119, 312));
	EXPECT_EQ(Common::Rect(120, 312, 520, 362), engine->captionBackingRect);
	// Drawn once: nothing more is due at frame 0.
	EXPECT_FALSE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(kWhite, rgb(316, 312));

	// Frame 1: two captions are due; "B" is drawn on this pass and "C"/"D" on the next.
	nextFrame();
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(20 * 8, count(Common::Rect(120, 312, 520, 362), kWhite));
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(2 * 20 * 8, count(Common::Rect(120, 312, 520, 362), kWhite));
	EXPECT_EQ(kWhite, rgb(316, 332));
	EXPECT_FALSE(engine->drawTimedVideoTextOverlay());

	// Frame 2: an empty caption erases the area and draws nothing.
	nextFrame();
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(0, count(Common::Rect(0, 0, 640, 480), kWhite));
	EXPECT_EQ(options.titleColour, rgb(316, 312));
	EXPECT_EQ(Common::Rect(), engine->captionBackingRect);
	EXPECT_EQ(99999, engine->nextCaptionFrame);
}

TEST_F(LomvarCaptionOverlay, TheLastCaptionStaysAfterTheMovie) {
	startMovie(7, kScreenModeNone);
	nextFrame();
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	// The next caption's line of 40 bytes ends the record.
	EXPECT_EQ(99999, engine->nextCaptionFrame);
	for (int i = 0; i < 4; i++)
		nextFrame();
	EXPECT_FALSE(engine->drawTimedVideoTextOverlay());
	engine->stopActiveMovie();
	EXPECT_EQ(kWhite, rgb(316, 312));
	EXPECT_FALSE(engine->drawTimedVideoTextOverlay());
}

TEST_F(LomvarCaptionOverlay, PlainPresentationClearsToBlack) {
	engine->titleBitmap.reset(engine->loadBitmap("16mtitle.bmp"));
	engine->gameState[5] = 1;
	startMovie(6, kScreenModeNone);
	paint(Common::Rect(0, 0, 640, 480), 0x123456);
	nextFrame();
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(kBlack, rgb(120, 312));
	EXPECT_EQ(kBlack, rgb(519, 361));
	EXPECT_EQ(0x123456u, rgb(120, 362));
}

TEST_F(LomvarCaptionOverlay, MainSceneCaptionsHaveAShadow) {
	struct Case {
		uint32 night;
		uint32 background;
	} cases[] = { { 0, kMainDayColour }, { 1, kMainNightColour } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.night);
		engine->gameState[88] = c.night;
		startMovie(6, kScreenModeMainScene);
		paint(Common::Rect(0, 0, 640, 480), 0x123456);
		nextFrame();
		ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
		// "A" centred in 48..384 (x 212) in white, its shadow centred in 50..384 (x 213) two
		// rows lower in black.
		EXPECT_EQ(kWhite, rgb(212, 260));
		EXPECT_EQ(kWhite, rgb(219, 279));
		EXPECT_EQ(kBlack, rgb(220, 281));
		EXPECT_EQ(kBlack, rgb(213, 281));
		EXPECT_EQ(c.background, rgb(48, 299));
		EXPECT_EQ(c.background, rgb(211, 260));
		EXPECT_EQ(0x123456u, rgb(384, 260));
		EXPECT_EQ(Common::Rect(48, 260, 384, 300), engine->captionBackingRect);
		// The next caption restores the area from the main picture.
		paint(Common::Rect(48, 290, 200, 300), 0x123456);
		nextFrame();
		ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
		EXPECT_EQ(c.background, rgb(48, 290));
		EXPECT_EQ(c.background, rgb(199, 299));
		engine->captionBackingRect = Common::Rect();
	}
}

TEST_F(LomvarCaptionOverlay, MapMovieCaptions) {
	startMovie(6, kScreenModeMapMovieReplay);
	paint(Common::Rect(0, 0, 640, 480), 0x123456);
	nextFrame();
	ASSERT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(kWhite, rgb(316, 268));
	// The map picture's backdrop lies at row 528 of the picture for row 56 of the screen.
	EXPECT_EQ(0x101010u, rgb(152, 268));
	EXPECT_EQ(0x101010u, rgb(487, 307));
	EXPECT_EQ(0x123456u, rgb(151, 268));
	EXPECT_EQ(0x123456u, rgb(152, 308));
}

TEST_F(LomvarCaptionOverlay, CaptionsAreConsumedWithoutDrawing) {
	// A screen mode without a caption area, and no font at all.
	startMovie(6, kScreenModeComputer);
	paint(Common::Rect(0, 0, 640, 480), 0x123456);
	nextFrame();
	EXPECT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(1, engine->nextCaptionFrame);
	EXPECT_EQ(640 * 480, count(Common::Rect(0, 0, 640, 480), 0x123456));

	engine->captionFont.reset();
	startMovie(6, kScreenModeMapMovieReplay);
	nextFrame();
	paint(Common::Rect(0, 0, 640, 480), 0x123456);
	EXPECT_TRUE(engine->drawTimedVideoTextOverlay());
	EXPECT_EQ(0, count(Common::Rect(0, 0, 640, 480), kWhite));
	EXPECT_EQ(1, engine->nextCaptionFrame);

	// A movie without a record never draws.
	startMovie(8, kScreenModeNone);
	EXPECT_EQ(99999, engine->nextCaptionFrame);
	nextFrame();
	EXPECT_FALSE(engine->drawTimedVideoTextOverlay());
}

TEST_F(LomvarCaptionOverlay, BackingRectangles) {
	struct Case {
		int height;
		Common::String bytes;
		Common::Rect rect, backing;
	} cases[] = {
		{ 20, "A", Common::Rect(120, 312, 520, 352), Common::Rect(120, 312, 520, 352) },
		{ 30, "A\nB", Common::Rect(120, 312, 520, 352), Common::Rect(120, 312, 520, 372) },
		{ 100, "A\nB\nC", Common::Rect(120, 312, 520, 352), Common::Rect(120, 312, 520, 480) },
		{ 10, "A\nB", Common::Rect(48, 260, 384, 300), Common::Rect(48, 260, 384, 300) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bytes.c_str());
		engine->captionFont.reset(new CellFont(c.height));
		EXPECT_EQ(c.backing, engine->getCaptionBackingRect(c.bytes, Common::U32String(c.bytes), c.rect));
	}
	// Without fonts the rectangle itself.
	engine->captionFont.reset();
	EXPECT_EQ(Common::Rect(120, 312, 520, 352),
	          engine->getCaptionBackingRect("A\nB", Common::U32String("A\nB"), Common::Rect(120, 312, 520, 352)));
}

TEST_F(LomvarCaptionOverlay, ShiftJisFontCentresItsCharacters) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype");
	engine->captionFont.reset();
	engine->sjisFont.reset(Graphics::FontSJIS::createFont(Common::kPlatformUnknown));
	if (!engine->sjisFont)
		GTEST_SKIP() << "no Japanese font";
	paint(Common::Rect(0, 0, 640, 480), 0x123456);
	// Two full-width characters and one half-width: 40 pixels, centred in 120..520 from 300.
	const Common::String bytes("\x93\xFA\x96\x7B" "A\n\x93\xFA");
	engine->drawCaptionTextBlock(bytes, Common::U32String(), Common::Rect(120, 312, 520, 352),
	                             engine->screen->format.RGBToColor(255, 255, 255));
	int left = 640, right = 0;
	for (int y = 312; y < 328; y++)
		for (int x = 0; x < 640; x++)
			if (rgb(x, y) == kWhite) {
				left = MIN(left, x);
				right = MAX(right, x);
			}
	EXPECT_GE(left, 300);
	EXPECT_LT(right, 340);
	// The second line (one character, 16 pixels, at 312) lies below.
	EXPECT_GT(count(Common::Rect(312, 328, 328, 344), kWhite), 0);
	EXPECT_EQ(0, count(Common::Rect(120, 328, 312, 352), kWhite));
	EXPECT_EQ(Common::Rect(120, 312, 520, 352), engine->getCaptionBackingRect(bytes, Common::U32String(), Common::Rect(120, 312, 520, 352)));
}
