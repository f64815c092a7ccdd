/*
 * Checks which parts of the work frame reach the host's screen. Rectangles go into the engine's
 * dirty list, which clips, rounds, merges or splits them by rules that differ between the oldest
 * runtime and the newer ones, and the resulting records are compared in order, area included. The
 * presentation tests then change pixels, present a frame and read the host's last frame back.
 * RowSpans is tested alone against a row-by-row answer. Every case gets an engine of its own, so
 * no list or screen content carries over.
 */
#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;

namespace {

// An area of 0 means width times height, so rect(0, 0, 20, 10) carries 200. A nonzero area is
// taken as given, which lets a case pair a small rectangle with an area that does not match its
// sides.
NibraRect rect(int16 l, int16 t, int16 r, int16 b, uint32 area = 0) {
	NibraRect n;
	n.left = l;
	n.top = t;
	n.right = r;
	n.bottom = b;
	n.area = area ? area : (uint32)(r - l) * (b - t);
	return n;
}

// The engine is declared after the host it was made on, so it is destroyed first.
struct VideoRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	void make(const char *title, byte version) {
		engine = NibraFixtures::makeEngine(host, title, version);
		engine->videoInit();
	}
	// The listed records, oldest first.
	Common::Array<NibraRect> listed() const {
		Common::Array<NibraRect> out;
		for (uint i = 0; i < engine->dirtyCount(); i++)
			out.push_back(engine->dirtyRect(i));
		return out;
	}
};

::testing::AssertionResult lists(const Common::Array<NibraRect> &got, std::initializer_list<NibraRect> expected) {
	if (got.size() != expected.size())
		return ::testing::AssertionFailure() << got.size() << " records listed, not " << expected.size();
	uint i = 0;
	for (const NibraRect &e : expected) {
		const NibraRect &g = got[i++];
		// The index has already moved on at this point, hence the i - 1 in the message.
		if (!g.equals(e))
			return ::testing::AssertionFailure() << "record " << i - 1 << " is (" << g.left << ", " << g.top << ", "
			                                     << g.right << ", " << g.bottom << ", " << g.area << ")";
	}
	return ::testing::AssertionSuccess();
}

// Rectangles added one by one to an empty list on a title's screen, and the list they leave.
struct DirtyCase {
	// The two lists only point at arrays that live as long as the table holding them, so a case
	// must not be kept after its table is gone.
	const char *what;
	const char *title;
	std::initializer_list<NibraRect> added;
	std::initializer_list<NibraRect> expected;
};

template<size_t N>
void expectListed(const DirtyCase (&cases)[N]) {
	for (const DirtyCase &c : cases) {
		VideoRig rig;
		rig.make(c.title, 2);
		// Start-up may leave records behind; emptying the list first makes the result depend on
		// the added rectangles alone.
		rig.engine->renderFlushDirty();
		for (const NibraRect &r : c.added)
			rig.engine->renderAddDirtyRect(r);
		EXPECT_TRUE(lists(rig.listed(), c.expected)) << c.what;
	}
}

TEST(NibraDirtyRects, NewerRuntimesMergeAndSplit) {
	// In the band case the overlap of 50 x 50 is listed once: 100 x 50 + 150 x 50 + 100 x 50 =
	// 17500, which is 10000 + 10000 - 2500. In the threshold case the box around both is 48 x 24 =
	// 1152, 128 more than the two areas of 512, and they stay apart. Only columns are rounded: a
	// right side of 3 becomes 4 for "vix" while the bottom stays 3.
	const DirtyCase cases[] = {
		{ "little waste: merged", "vix", { rect(8, 0, 20, 10), rect(0, 0, 10, 10) }, { rect(0, 0, 20, 10) } },
		{ "touching edges stay apart", "vix", { rect(0, 0, 10, 10), rect(10, 0, 20, 10) },
		  { rect(0, 0, 10, 10), rect(10, 0, 20, 10) } },
		{ "clamped and aligned", "vix", { rect(-5, -5, 3, 3) }, { rect(0, 0, 4, 3) } },
		{ "empty after clamping", "vix", { rect(330, 0, 340, 10) }, {} },
		{ "a heavy overlap is split into bands", "vix", { rect(50, 50, 150, 150), rect(0, 0, 100, 100) },
		  { rect(0, 0, 100, 50), rect(0, 50, 150, 100), rect(50, 100, 150, 150) } },
		{ "waste equal to the threshold: no merge", "vix", { rect(0, 0, 32, 16), rect(16, 8, 48, 24) },
		  { rect(0, 0, 32, 16), rect(16, 8, 48, 24) } },
		{ "far apart", "vix", { rect(0, 0, 10, 10), rect(100, 100, 110, 110) },
		  { rect(0, 0, 10, 10), rect(100, 100, 110, 110) } },
		{ "four-pixel alignment and threshold 64", "gulvern", { rect(1, 0, 9, 10), rect(7, 0, 17, 10) },
		  { rect(0, 0, 20, 10) } },
	};
	expectListed(cases);
}

// A rectangle added inside the only one listed leaves the list as it was; one reaching past any
// of its sides by a little is merged into it, and with two listed the one it lies in is taken
// out and listed again, last.
TEST(NibraDirtyRects, ARectangleInsideTheOnlyOneListed) {
	// The second case depends on clipping coming before the comparison: (-10, 190, 330, 215) is
	// cut to (0, 190, 320, 200), which lies inside the frame. The cases past one side each move
	// that side alone, so a containment test that forgets a side fails exactly one of them.
	const DirtyCase cases[] = {
		{ "inside the whole frame", "vix", { rect(0, 0, 320, 200), rect(10, 10, 20, 20) }, { rect(0, 0, 320, 200) } },
		{ "past the screen's edges, inside the whole frame once clipped", "vix",
		  { rect(0, 0, 320, 200), rect(-10, 190, 330, 215), rect(315, -3, 321, 4) }, { rect(0, 0, 320, 200) } },
		{ "the same rectangle", "vix", { rect(0, 0, 100, 100), rect(0, 0, 100, 100) }, { rect(0, 0, 100, 100) } },
		{ "along its sides", "vix", { rect(0, 0, 100, 100), rect(0, 90, 100, 100) }, { rect(0, 0, 100, 100) } },
		{ "past its left side", "vix", { rect(10, 0, 100, 100), rect(8, 10, 20, 20) }, { rect(8, 0, 100, 100) } },
		{ "past its top", "vix", { rect(0, 10, 100, 100), rect(10, 9, 20, 20) }, { rect(0, 9, 100, 100) } },
		{ "past its right side", "vix", { rect(0, 0, 100, 100), rect(10, 10, 102, 20) }, { rect(0, 0, 102, 100) } },
		{ "past its bottom", "vix", { rect(0, 0, 100, 100), rect(10, 95, 20, 101) }, { rect(0, 0, 100, 101) } },
		{ "inside the first of two", "vix", { rect(0, 0, 100, 100), rect(200, 0, 300, 100), rect(10, 10, 20, 20) },
		  { rect(200, 0, 300, 100), rect(0, 0, 100, 100) } },
		{ "inside, on the four-pixel grid", "gulvern", { rect(0, 0, 640, 480), rect(1, 1, 3, 3) },
		  { rect(0, 0, 640, 480) } },
	};
	expectListed(cases);
}

TEST(NibraDirtyRects, OldestRuntimeMergesByArea) {
	struct Case {
		const char *what;
		std::initializer_list<NibraRect> added;
		std::initializer_list<NibraRect> expected;
	};
	// The first pair, with touching edges, gives one record here but two in the newer runtimes.
	// Rounding comes with a merge and works on rows as well as columns; records that stay apart
	// keep their odd edges. In "too much waste" the rounded box would hold 100 against 64 + 4, so
	// even a rectangle lying inside another is listed separately. The last case keeps its area of
	// 16 although the clipped sides cover only 8.
	const Case cases[] = {
		{ "side by side", { rect(0, 0, 10, 10), rect(10, 0, 20, 10) }, { rect(0, 0, 20, 10) } },
		{ "far apart", { rect(0, 0, 10, 10), rect(100, 100, 110, 110) }, { rect(0, 0, 10, 10), rect(100, 100, 110, 110) } },
		{ "odd edges round outwards", { rect(1, 1, 9, 9), rect(1, 1, 9, 10) }, { rect(0, 0, 10, 10) } },
		{ "too much waste", { rect(1, 1, 9, 9), rect(3, 3, 5, 5) }, { rect(1, 1, 9, 9), rect(3, 3, 5, 5) } },
		{ "area kept as given after clamping", { rect(-4, 0, 4, 2, 16) }, { rect(0, 0, 4, 2, 16) } },
	};
	for (const Case &c : cases) {
		VideoRig rig;
		rig.make("nibraland", 1);
		rig.engine->renderFlushDirty();
		for (const NibraRect &r : c.added)
			rig.engine->renderAddDirtyRect(r);
		EXPECT_TRUE(lists(rig.listed(), c.expected)) << c.what;
	}
}

TEST(NibraDirtyRects, FullListsBecomeTheWholeFrame) {
	for (byte version : { 1, 2 }) {
		VideoRig rig;
		rig.make(version == 1 ? "nibraland" : "vix", version);
		rig.engine->renderFlushDirty();
		// The list holds 100 records in the oldest runtime and 200 in the newer ones.
		const uint limit = version == 1 ? 100 : 200;
		// Squares of 2 x 2 on a 16-pixel grid, 20 to a line, lie too far apart to merge, so each
		// takes a record. Number 199 sits at (304, 144), still on the screen.
		for (uint i = 0; i < limit; i++)
			rig.engine->renderAddDirtyRect(rect((int16)((i % 20) * 16), (int16)((i / 20) * 16), (int16)((i % 20) * 16 + 2),
			                                    (int16)((i / 20) * 16 + 2)));
		ASSERT_EQ(rig.engine->dirtyCount(), limit);
		// One rectangle more than the list can hold replaces all the records with a single one for
		// the whole screen.
		rig.engine->renderAddDirtyRect(rect(300, 190, 302, 192));
		EXPECT_TRUE(lists(rig.listed(), { rect(0, 0, 320, 200, version == 1 ? 64000 & 0xFFFF : 64000) })) << (int)version;
	}
	// Two whole-frame requests give one whole-frame record after the presentation.
	VideoRig rig;
	rig.make("vix", 2);
	rig.engine->renderRequestFullFrameInvalidation();
	rig.engine->renderRequestFullFrameInvalidation();
	rig.engine->videoPresentFrame();
	EXPECT_TRUE(lists(rig.listed(), { rect(0, 0, 320, 200) }));
	// The record left by the first presentation is used up by the second, which leaves nothing for
	// a third.
	rig.engine->videoPresentFrame();
	EXPECT_TRUE(lists(rig.listed(), {}));
}

TEST(NibraPresentation, OnlyListedAreasReachTheScreen) {
	struct Case {
		const char *what;
		byte version;
		uint32 listedArea;
		bool interleaved;
		bool wholeFrame;
	};
	// The limit of 63000 applies to the sum of the recorded areas, not to the pixels covered: the
	// rectangle added below is always 10 x 10, and only its area word changes.
	const Case cases[] = {
		{ "63000 listed: record by record", 1, 63000, false, false },
		{ "63001 listed: the whole frame", 1, 63001, false, true },
		{ "newer runtimes never take the whole frame by area", 2, 63001, false, false },
		{ "interleaved updates: the whole frame", 2, 100, true, true },
	};
	for (const Case &c : cases) {
		VideoRig rig;
		rig.make(c.version == 1 ? "nibraland" : "vix", c.version);
		rig.engine->setInterleavedUpdate(c.interleaved);
		byte pal[768];
		// Entry n becomes a grey of level n % 64 in all three components. The screen shows four
		// times the level, so colour 20 reads back as 0x505050 and colour 30 as 0x787878.
		for (int i = 0; i < 768; i++)
			pal[i] = (byte)(i / 3 % 64);
		rig.engine->paletteRealize(pal);
		// Puts the palette and the unchanged frame on the screen first, so that whatever differs
		// later comes from the second presentation.
		rig.engine->videoPresentFrame();
		byte *w = rig.engine->workFrame();
		ASSERT_TRUE(w);
		// These bytes are written straight into the frame, so nothing marks them as changed; only
		// the record added below or a whole-frame update can bring them out.
		w[5 * 320 + 7] = 20;    // inside the listed area
		w[150 * 320 + 300] = 30; // outside it
		rig.engine->renderFlushDirty();
		// The oldest runtime keeps the area as the caller gives it.
		rig.engine->renderAddDirtyRect(rect(0, 0, 10, 10, c.listedArea));
		rig.engine->videoPresentFrame();
		const Backends::RGBFrame &f = rig.host.lastFrame();
		EXPECT_EQ(f.pixel(7, 5), 0x505050u) << c.what;
		EXPECT_EQ(f.pixel(300, 150), c.wholeFrame ? 0x787878u : 0u) << c.what;
		EXPECT_EQ(rig.engine->dirtyCount(), 0) << c.what;
	}
}

// Four rows looked at at once see a marked row wherever it lies among them and whatever its
// columns, and no row that was marked and then given up.
TEST(NibraRowSpans, FourRowsAtOnceSeeEveryMarkedRow) {
	struct Mark {
		int32 y, l, r;
	};
	struct Case {
		const char *what;
		std::initializer_list<Mark> marks;
		std::initializer_list<int32> cleared;
	};
	// The edge columns test the arithmetic at its tightest: for columns 319 to 320 the row gives
	// 0x813F - 0x0140 = 0x7FFF, which just loses its top bit, while an unmarked row gives 0x8140 -
	// 0 and keeps it.
	const Case cases[] = {
		{ "nothing marked", {}, {} },
		{ "the first column of row 0", { { 0, 0, 1 } }, {} },
		{ "the last column of row 3", { { 3, 319, 320 } }, {} },
		{ "a whole row 5", { { 5, 0, 320 } }, {} },
		{ "row 6, two columns in the middle", { { 6, 160, 162 } }, {} },
		{ "the last row", { { 7, 100, 101 } }, {} },
		{ "rows 1 and 2 marked, then given up", { { 1, 0, 320 }, { 2, 5, 6 } }, { 1, 2 } },
		{ "row 4 marked and given up, row 7 kept", { { 4, 0, 1 }, { 7, 319, 320 } }, { 4 } },
	};
	for (const Case &c : cases) {
		RowSpans spans;
		spans.reset(320, 8);
		for (const Mark &m : c.marks)
			spans.markRow(m.y, m.l, m.r);
		for (int32 y : c.cleared)
			spans.clearRow(y);
		// The check reads four rows at once, so the last start allowed with 8 rows is row 4.
		for (int32 y = 0; y + 4 <= 8; y++) {
			bool any = false;
			for (int32 k = y; k < y + 4; k++)
				any = any || spans.rowMarked(k);
			EXPECT_EQ(spans.anyMarkedIn4(y), any) << c.what << ", rows " << y << " to " << y + 3;
		}
	}
}

// Pixels changed in rows far apart and close together all reach the host screen, however many
// unchanged rows lie between them.
TEST(NibraPresentation, ChangedRowsAmongUnchangedOnesAreShown) {
	// The sets cover the first and last row, gaps of different lengths, rows that fall differently
	// within groups of four, and an unbroken run.
	const std::initializer_list<int16> rowSets[] = {
		{ 0 }, { 199 }, { 0, 199 }, { 3, 4, 9 }, { 1, 6, 11, 16, 21 }, { 2, 3, 4, 5, 6, 7, 8, 9, 10 }, { 100, 105, 108, 196 },
	};
	for (const std::initializer_list<int16> &rows : rowSets) {
		VideoRig rig;
		rig.make("vix", 2);
		byte pal[768];
		for (int i = 0; i < 768; i++)
			pal[i] = (byte)(i / 3 % 64);
		rig.engine->paletteRealize(pal);
		rig.engine->videoPresentFrame();
		// A 1 x 1 sprite of colour 20 drawn in each row, further right row by row.
		SpriteResource dot;
		dot.header.width = 1;
		dot.header.height = 1;
		// One row in host form: a 16-bit length of 4, which counts itself, then the two bytes that
		// code the single pixel of colour 20.
		dot.data = NibraFixtures::bytesOf({ 4, 0, 0x81, 20 });
		dot.cached = 1;
		Common::String what;
		for (int16 y : rows) {
			// Each row gets a column of its own, row 196 for instance column 206, so a row copied
			// to the wrong place shows up as a wrong pixel.
			rig.engine->spriteBlitResource(&dot, (int16)(y % 300 + 10), y);
			what += Common::String::format(" %d", y);
		}
		rig.engine->renderFlushDirty();
		rig.engine->videoPresentFrame();
		const Backends::RGBFrame &f = rig.host.lastFrame();
		for (int16 y : rows) {
			EXPECT_EQ(f.pixel(y % 300 + 10, y), 0x505050u) << "rows" << what.c_str() << ": row " << y;
			// The neighbour to the right must stay black: the sprite is one pixel wide.
			EXPECT_EQ(f.pixel(y % 300 + 11, y), 0u) << "rows" << what.c_str() << ": row " << y;
		}
	}
}

} // End of anonymous namespace
