/*
 * Builds small resource archives in memory and checks what the engine's helpers make of them:
 * pictures on screen, palette changes, colour cycles, a cursor image and file paths. Member bytes
 * go through QnbWriter into a file on the rig's host, which the engine opens as a library before a
 * member is handed to the helper under test. Results are then read back from the platform's
 * framebuffer, the host's frame or palette, or the structures filled. Tests that use memberAddr
 * load the group with getQUONGroup first, and those that check pixels or the palette call
 * updateDisplay before looking.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "common/endian.h"

#include "fixtures/booth_level.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// A colour map member (type 10) for entries first..last, entry k grey k.
Bytes colourMap(uint16 first, uint16 last) {
	// The header is three big-endian words: 0, first, last. All 256 triplets follow whatever the
	// range, so a map for 10..20 still holds its colour for entry 10 at triplet 10. Entry k is (k,
	// k, 255 - k).
	Bytes out;
	Testing::appendBE16(out, 0);
	Testing::appendBE16(out, first);
	Testing::appendBE16(out, last);
	for (uint k = 0; k <= 255; k++) {
		out.push_back((byte)k);
		out.push_back((byte)k);
		out.push_back((byte)(255 - k));
	}
	return out;
}

// Gives each test a fresh rig and one library slot. TearDown closes that slot even in a test that
// opened nothing, when lib is still null.
class QuonHelpers : public ::testing::Test {
protected:
	// Must stay the first member: engine and xp are initialised from it, and members are
	// initialised in the order of declaration.
	QuonRig rig{ kEditionFestrelPC };
	QuonEngine &engine = rig.engine();
	XpLib &xp = rig.startPlatform();
	QUONLib *lib = nullptr;

	void SetUp() override { ASSERT_TRUE(engine.allocResourceIndex()); }
	void TearDown() override { engine.closeQUONLib(&lib); }
	// ASSERT_TRUE needs a function returning void, hence no result here; the library ends up in
	// lib.
	void open(const QnbWriter &w) {
		Bytes archive = w.write();
		ASSERT_TRUE(rig.host().writeGameFile("booths.qnb", archive.data(), archive.size()));
		ASSERT_TRUE(engine.openQUONLib(&lib, &engine._pcCallbacks, "booths.qnb"));
	}
};

TEST_F(QuonHelpers, LibraryPicturesReachTheScreen) {
	// Each row runs 20 to 35 from left to right, so a pixel's value tells its column.
	Bytes plain(16 * 8);
	for (uint i = 0; i < plain.size(); i++)
		plain[i] = (byte)(20 + (i % 16));
	// Each packed row is two pairs: 0x80 | 40 with count 4 gives four pixels of 40, and colour 0
	// with count 0 fills on from there, as the check at x = 44 shows.
	Bytes rows;
	for (int y = 0; y < 8; y++) {
		rows.push_back(0x80 | 40);
		rows.push_back(4);
		rows.push_back(0x80 | 0);
		rows.push_back(0);
	}
	QnbWriter w;
	w.group()
		.member(boothPicture(5, -3, 16, 8, plain), 8)
		.member(boothPicture(40, 40, 8, 8, rows, 0x0102), 8)
		.member(colourMap(0, 255), 10);
	open(w);
	ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
	engine.displayColors(engine.memberAddr(lib, 2), 0, 0);
	// At its own offset (5, -3) moved by (10 + 32, 10 + 20): screen (15, 7).
	engine.displayPic(engine.memberAddr(lib, 0), 10 + 32, 10 + 20, 0);
	// An origin of (32, 20) cancels out, so this picture lands at its own offset, (40, 40).
	engine.displayPic(engine.memberAddr(lib, 1), 32, 20, 0);
	// A null picture must be accepted without disturbing what is already drawn.
	engine.displayPic(nullptr, 0, 0, 0);
	xp.updateDisplay();
	EXPECT_EQ(xp.vgaFramebuffer()[7 * 320 + 15], 20);
	// The bottom right pixel: 15 + 15 across, 7 + 7 down, with the last colour of the row, 20 +
	// 15.
	EXPECT_EQ(xp.vgaFramebuffer()[14 * 320 + 30], 35);
	// The palette change moved the old frame to the upper half: untouched pixels show entry 128.
	EXPECT_EQ(xp.vgaFramebuffer()[6 * 320 + 15], 0x80);
	EXPECT_EQ(xp.vgaFramebuffer()[40 * 320 + 40], 40);
	EXPECT_EQ(xp.vgaFramebuffer()[40 * 320 + 44], 0);
	// Entry 20 of the colour map: 20, 20, 255 - 20 = 0x14, 0x14, 0xEB.
	EXPECT_EQ(rig.host().lastFrame().pixel(15, 7), 0x1414EBu);
	EXPECT_TRUE(Testing::compareToGolden(rig.host().lastFrame(), Testing::sourcePath("engines/quon/tests/golden/library.png")));
	// The row comes first, then the column: column 3 holds 20 + 3, while column 1 would give 21.
	EXPECT_EQ(engine.getPixel(engine.memberAddr(lib, 0), 1, 3), 23);
}

// A plain picture whose member ends before its last row shows the rows the member holds whole.
TEST_F(QuonHelpers, PictureCutShortShowsItsWholeRows) {
	// Of a member that ends with the header, the pixels lie at its very end: no row is shown.
	const struct {
		// 53 bytes are three rows of 16 and five pixels of a fourth. Those five begin at the left
		// edge, the column checked below, so drawing the partial row would show.
		uint32 bytes;
		int rows;
	} cases[] = { { 16 * 3 + 5, 3 }, { 0, 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes);
		QnbWriter w;
		w.group().member(boothPicture(0, 0, 16, 8, Bytes(c.bytes, 33)), 8);
		open(w);
		ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
		// Clears the pixels of 33 left by the previous case, which would otherwise count as rows
		// of this one.
		memset(xp.vgaFramebuffer(), 0, 320 * 200);
		Testing::WarningLog warnings("QuonEngine::quonPict2Pict()");
		// Screen (100, 50), as in the test above.
		engine.displayPic(engine.memberAddr(lib, 0), 100 + 32, 50 + 20, 0);
		xp.updateDisplay();
		EXPECT_EQ(Common::StringArray({ Common::String::format("QuonEngine::quonPict2Pict(): the picture's member holds %d of its 8 rows", c.rows) }), warnings.messages);
		for (int y = 0; y < 8; y++)
			EXPECT_EQ(xp.vgaFramebuffer()[(50 + y) * 320 + 100] == 33, y < c.rows) << y;
		// The next case opens a new archive under the same name into the same slot.
		engine.closeQUONLib(&lib);
	}
}

TEST_F(QuonHelpers, ColourMapHalves) {
	struct Case {
		uint16 first, last;
		int16 half;
		int firstSet, lastSet; // host entries changed (-1: none)
	};
	// Half 0 can reach entries 1 to 127 and half 1 entries 129 to 255, each cut down to the map's
	// own range. A map of 10 to 20 therefore changes nothing in half 1.
	const Case cases[] = {
		{ 0, 255, 0, 1, 127 },  // entry 0 is never set
		{ 0, 255, 1, 129, 255 }, // 128 only alone
		{ 10, 20, 0, 10, 20 },
		{ 10, 20, 1, -1, -1 },
		{ 200, 300, 1, 200, 255 }, // past 255: not read
	};
	for (const Case &c : cases) {
		QnbWriter w;
		Bytes map = colourMap(c.first, c.last);
		w.group().member(map, 10);
		QUONLib *local = nullptr;
		Bytes archive = w.write();
		ASSERT_TRUE(rig.host().writeGameFile("map.qnb", archive.data(), archive.size()));
		ASSERT_TRUE(engine.openQUONLib(&local, &engine._pcCallbacks, "map.qnb"));
		byte black[256 * 3] = {};
		// Blackens entries 1 to 255, so a blue other than 0 can come only from this case's map.
		xp.setPalette(255, 1, black + 3);
		engine.displayColors(engine.getQUONMember(local, 0), c.half, c.half);
		xp.updateDisplay();
		Common::Array<byte> pal = rig.host().palette();
		for (int e = 1; e < 256; e++) {
			bool set = c.firstSet >= 0 && e >= c.firstSet && e <= c.lastSet;
			// Colour map entry k carries blue 255 - k.
			EXPECT_EQ(pal[e * 3 + 2], set ? 255 - e : 0) << c.first << "-" << c.last << " half " << c.half << " entry " << e;
			// One wrong range would fail for many entries; the first is enough.
			if (pal[e * 3 + 2] != (set ? 255 - e : 0))
				break;
		}
		engine.closeQUONLib(&local);
	}
}

// A suite of its own without the fixture: these helpers are static and work on their arguments
// alone.
TEST(QuonHelperValues, RectanglesColoursAndCycles) {
	Common::Rect r(0, 0, 10, 10);
	// The right and bottom edges count as inside, unlike in Common::Rect's own contains().
	EXPECT_TRUE(QuonEngine::pointInRect(&r, 10, 10));
	EXPECT_TRUE(QuonEngine::pointInRect(&r, 0, 0));
	EXPECT_FALSE(QuonEngine::pointInRect(&r, 11, 5));
	EXPECT_FALSE(QuonEngine::pointInRect(&r, 5, -1));
	Common::Rect a(0, 0, 10, 10), b(5, 5, 20, 20), out;
	EXPECT_TRUE(QuonEngine::intersectRect(&a, &b, &out));
	EXPECT_EQ(out, Common::Rect(5, 5, 10, 10));
	// Shares only the edge x = 10 with a, which is no intersection.
	Common::Rect c(10, 0, 20, 10);
	EXPECT_FALSE(QuonEngine::intersectRect(&a, &c, &out));

	// Two entries of four bytes lose their leading byte and close up in place into six bytes. A
	// count of 0 leaves the first byte alone.
	byte colours[8] = { 0, 1, 2, 3, 0, 4, 5, 6 };
	QuonEngine::unpackColors(2, colours);
	EXPECT_EQ(memcmp(colours, "\x01\x02\x03\x04\x05\x06", 6), 0);
	QuonEngine::unpackColors(0, colours);
	EXPECT_EQ(colours[0], 1);
}

TEST_F(QuonHelpers, CycleSetsBecomeCycleStates) {
	// A set is four kind words, then four longs with the member number in the high word. Slots of
	// kind 0 are passed over, so slots 1 and 3 fill states 0 and 1.
	Bytes set;
	for (uint16 kind : { 0, 1, 0, 1 })
		Testing::appendBE16(set, kind);
	for (uint16 member : { 1, 1, 2, 2 })
		Testing::appendBE32(set, (uint32)member << 16);
	Bytes spec1, spec2;
	Testing::appendBE16(spec1, 10);
	Testing::appendBE16(spec1, 20);
	spec1.push_back(6);
	spec1.push_back(0);
	Testing::appendBE16(spec2, 30);
	Testing::appendBE16(spec2, 40);
	spec2.push_back(1);
	spec2.push_back(1);
	QnbWriter w;
	w.group().member(set, 11).member(spec1, 12).member(spec2, 12);
	open(w);
	ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1));
	XPCycleState states[4];
	// Marks every field, to show that unused states get start, end and delay zeroed while nextTime
	// is kept.
	for (XPCycleState &s : states) {
		s.start = s.end = s.delay = 99;
		s.nextTime = 7;
	}
	engine.quonCycleToXPCycle(engine.memberAddr(lib, 0), states);
	EXPECT_EQ(states[0].start, 10);
	EXPECT_EQ(states[0].end, 20);
	// The delay byte 6 becomes 6 * 1000 / 60 = 100; in the second spec 1 becomes 16, rounded down.
	EXPECT_EQ(states[0].delay, 100);
	EXPECT_EQ(states[1].start, 40); // reversed
	EXPECT_EQ(states[1].end, 30);
	EXPECT_EQ(states[1].delay, 16);
	for (int i = 2; i < 4; i++) {
		EXPECT_EQ(states[i].start | states[i].end | states[i].delay, 0) << i;
		EXPECT_EQ(states[i].nextTime, 7u) << i;
	}
}

// Bytes a set or a spec does not hold are not read: a slot whose spec is cut short before its
// delay and direction bytes is skipped, and a set too short for its four kind words holds none.
TEST_F(QuonHelpers, CycleSetsCutShortGiveNoCycleFromWhatIsMissing) {
	Bytes shortSpec, spec;
	Testing::appendBE16(shortSpec, 50);
	Testing::appendBE16(shortSpec, 60);
	Testing::appendBE16(spec, 10);
	Testing::appendBE16(spec, 20);
	spec.push_back(6);
	spec.push_back(0);
	Bytes whole, kindsOnly;
	// Slot 0 names the short spec and slot 1 the full one, so the full one must move up into state
	// 0.
	for (uint16 kind : { 1, 1, 0, 0 })
		Testing::appendBE16(whole, kind);
	for (uint16 member : { 1, 2, 2, 2 })
		Testing::appendBE32(whole, (uint32)member << 16);
	for (uint16 kind : { 1, 1 })
		Testing::appendBE16(kindsOnly, kind);
	const struct {
		const char *what;
		const Bytes &set;
		int16 start, end, delay;
	} cases[] = {
		{ "a spec of four bytes", whole, 10, 20, 100 },
		{ "a set of two kind words", kindsOnly, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		QnbWriter w;
		w.group().member(c.set, 11).member(shortSpec, 12).member(spec, 12);
		open(w);
		ASSERT_TRUE(engine.getQUONGroup(lib, 0, 1)) << c.what;
		XPCycleState states[4];
		engine.quonCycleToXPCycle(engine.memberAddr(lib, 0), states);
		EXPECT_EQ(states[0].start, c.start) << c.what;
		EXPECT_EQ(states[0].end, c.end) << c.what;
		EXPECT_EQ(states[0].delay, c.delay) << c.what;
		for (int i = 1; i < 4; i++)
			EXPECT_EQ(states[i].start | states[i].end | states[i].delay, 0) << c.what << " " << i;
		engine.closeQUONLib(&lib);
	}
}

TEST_F(QuonHelpers, CursorFromAPictureResource) {
	Bytes pixels(256, 0);
	// A nonzero pixel, be it 9 or 0x80, becomes 0x80 in the cursor image, and 0 stays 0.
	pixels[0] = 9;
	pixels[255] = 0x80;
	QnbWriter w;
	w.group().member(boothPicture(0, 0, 16, 16, pixels), 8);
	open(w);
	engine.setCursorPict(engine.getQUONMember(lib, 0));
	EXPECT_EQ(xp.cursorImage()[0], 0x80);
	EXPECT_EQ(xp.cursorImage()[1], 0);
	EXPECT_EQ(xp.cursorImage()[255], 0x80);
	EXPECT_EQ(xp.cursorHotX(), 7);
}

TEST_F(QuonHelpers, AssetPaths) {
	// One name exists only in the game folder, the other only under ASSETS, and the path returned
	// keeps that prefix. A name found in neither place is a fatal error.
	rig.host().writeGameFile("booths.qnb", "x");
	rig.host().writeGameFile("ASSETS/prax.qnb", "x");
	EXPECT_EQ(QuonEngine::assetPath("booths.qnb"), "booths.qnb");
	EXPECT_EQ(QuonEngine::assetPath("prax.qnb"), "ASSETS/prax.qnb");
	EXPECT_TRUE(Testing::expectFatalError([] { QuonEngine::assetPath("zimm.qnb"); },
	                                      "QuonEngine::assetPath(): Invalid game path (zimm.qnb)"));
}

} // End of anonymous namespace
