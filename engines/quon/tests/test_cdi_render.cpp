#include <gtest/gtest.h>

#include <string.h>

#include "common/array.h"
#include "common/str.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

const uint32 kCodingA3 = 0xC0000003;  // plane A colour lookup, plane B off
const uint32 kOpaqueA = 0xC1000008;   // plane A: condition 0 inverted
const uint32 kFullFactors[] = { 0xDB00003F, 0xDC00003F };

TEST(QuonCompositorField, IdleDisplayShowsTheBackdropButLatchesColours) {
	CdiDisplay d;
	d.field(0, { 0xD800000C, 0x80123456 }); // backdrop 12 (bright red), colour 0
	d.frame();
	EXPECT_EQ(d.c.latchedColour(0), 0x103454u);
	d.c.closePath(3);
	d.c.openPath("/video");
	d.c.setRegister(0, 0x81, 0xFFFFFF); // as a table written between fields would
	EXPECT_EQ(d.frame(), 0);
	EXPECT_EQ(d.c.rowCount(), 0);
	EXPECT_EQ(d.c.latchedColour(1), 0xFCFCFCu);
	EXPECT_EQ(d.pixel(0, 0), 0xF90000u);
	EXPECT_EQ(d.pixel(383, 239), 0xF90000u);
}

TEST(QuonCompositorField, RegistersByPlaneAndBank) {
	CdiCompositor c(kCdiBgra);
	struct Step {
		int plane;
		byte reg;
		uint32 value;
		int colour;       // colour register to read, or -1
		uint32 expected;
	};
	const Step steps[] = {
		{ 0, 0xC3, 3, -1, 0 },
		{ 0, 0x85, 0xFFFFFF, 197, 0xFCFCFC },   // bank 3: 3 * 64 + 5
		{ 1, 0xC3, 0, -1, 0 },                  // plane B: bank 2
		{ 1, 0x81, 0x030303, 129, 0 },
		{ 1, 0x82, 0x7F7F7F, 130, 0x7C7C7C },
		{ 1, 0xC3, 5, -1, 0 },                  // bank 3
		{ 1, 0x80, 0x112233, 192, 0x102030 },
	};
	for (const Step &s : steps) {
		c.setRegister(s.plane, s.reg, s.value);
		if (s.colour >= 0) {
			EXPECT_EQ(c.colourRegister(s.colour), s.expected) << std::hex << (int)s.reg;
		}
	}
	// Plane B cannot set plane A's coding method.
	CdiDisplay d;
	d.field(1, { 0xC0000003 });
	d.frame();
	EXPECT_EQ(d.c.row(0).codingMethod, 0u);
}

TEST(QuonCompositorField, LineWalkLinksAndInterrupts) {
	CdiDisplay d;
	// Row 2: a colour in column 0, a link in column 3 to row 5, a colour in column 4 never runs.
	d.line(0, 2, 0, 0x81111111);
	d.line(0, 2, 3, 0x30000000 | (uint32)d.lct[0] << 16 | 5);
	d.line(0, 2, 4, 0x82222222);
	d.line(0, 5, 0, 0xC1000008);
	d.line(0, 6, 1, 0x60000000);
	EXPECT_EQ(d.c.dcSsig(3, 0x108, 0), 0);
	EXPECT_EQ(d.frame(), 0x108);
	EXPECT_EQ(d.c.colourRegister(1), 0x101010u);
	EXPECT_EQ(d.c.colourRegister(2), 0u);
	EXPECT_EQ(d.c.row(2).transparency, 0u);
	EXPECT_EQ(d.c.row(3).transparency, 8u); // the step after row 2 ran row 5
	EXPECT_EQ(d.c.topRow(), 0);
	EXPECT_EQ(d.c.rowCount(), 240);
	EXPECT_EQ(d.frame(), 0); // the signal must be armed again
}

TEST(QuonCompositorField, LineWalkIntoAShortTableEndsWithIt) {
	// Plane A's row 10 links to a row of a table of two rows (a colour, then a transparency);
	// once that table ends, no line runs, not even the main table's row 20.
	struct Case {
		const char *label;
		int32 targetRow;
		uint32 transparency[3]; // of rows 11, 12 and 239
	};
	const Case cases[] = {
		{ "into its first row", 0, { 0, 8, 8 } },
		{ "into its last row", 1, { 8, 8, 8 } },
		{ "past its end", 5, { 0, 0, 0 } },
	};
	for (const Case &k : cases) {
		CdiDisplay d;
		const int32 small = d.c.dcCrlct(3, 0, 4, 0);
		ASSERT_GT(small, 0);
		ASSERT_EQ(d.c.dcWrli(3, small, 0, 0, 0x83333333), 0);
		ASSERT_EQ(d.c.dcWrli(3, small, 2, 0, 0xC1000008), 0);
		d.line(0, 10, 2, 0x30000000 | (uint32)small << 16 | (uint32)k.targetRow);
		d.line(0, 20, 0, 0xC1000004);
		d.frame();
		ASSERT_EQ(d.c.rowCount(), 240) << k.label;
		const int rows[3] = { 11, 12, 239 };
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(d.c.row(rows[i]).transparency, k.transparency[i]) << k.label << ", row " << rows[i];
	}
}

TEST(QuonCompositorField, RunLengthRowLengths) {
	CdiCompositor c(kCdiBgra);
	Common::Array<byte> fill = { 0x85, 0x00 };
	Common::Array<byte> singles(384, 3);
	Common::Array<byte> cut(10, 3);
	Common::Array<byte> runs = { 0x81, 200, 0x82, 200 };  // the second run is cut at 384
	Common::Array<byte> noLength = { 0x01, 0x85 };
	struct Case {
		const char *label;
		Common::Array<byte> *bytes;
		uint32 length;
	};
	Case cases[] = {
		{ "one run to the end", &fill, 2 },
		{ "384 single pixels", &singles, 384 },
		{ "cut short", &cut, 0 },
		{ "runs past the row", &runs, 4 },
		{ "run without its length", &noLength, 0 },
	};
	for (const Case &k : cases) {
		uint32 address = c.registerBuffer(k.bytes->data(), k.bytes->size());
		EXPECT_EQ(c.rl7RowLength(address), k.length) << k.label;
		c.unregisterBuffer(k.bytes->data());
	}
	EXPECT_EQ(c.rl7RowLength(0x1000), 0u);
}

// Plane B's run-length rows one after another, each of a kind: where each row starts, on the
// first field and on fields walked again, after the rows' bytes change in place.
TEST(QuonCompositorField, RunLengthRowsStartWhereTheRowAboveEnds) {
	enum Kind { kLiterals, kLastByteRuns, kEndsInARun, kOneRun, kHalfThenRun, kSameLengthRun, kKinds };
	// The bytes of a row of each kind: a screen's width of single pixels; 383 of them and a
	// run of one pixel from the 384th byte on; 380 and a run of four; one run to the end; 200
	// single pixels and a run to the end; 382 and a run of two, as many bytes as pixels.
	auto rowBytes = [](Kind kind, Common::Array<byte> &out) {
		const int singles[kKinds] = { 384, 383, 380, 0, 200, 382 };
		const byte run[kKinds][2] = { { 0, 0 }, { 0x81, 1 }, { 0x82, 4 }, { 0x83, 0 }, { 0x84, 0 }, { 0x85, 2 } };
		for (int x = 0; x < singles[kind]; x++)
			out.push_back((byte)(x & 0x7F));
		if (kind != kLiterals) {
			out.push_back(run[kind][0]);
			out.push_back(run[kind][1]);
		}
	};
	const uint32 lengths[kKinds] = { 384, 385, 382, 2, 202, 384 };
	struct Case {
		const char *label;
		Kind first, second; // row y is of kind first on even rows, second on odd ones
		int cutRow;         // the buffer ends a byte before this row's end (-1: it holds all)
	};
	const Case cases[] = {
		{ "single pixels only", kLiterals, kLiterals, -1 },
		{ "single pixels, then a run from the 384th byte", kLiterals, kLastByteRuns, -1 },
		{ "single pixels, then 380 and a run", kLiterals, kEndsInARun, -1 },
		{ "a run to the end, then single pixels", kOneRun, kLiterals, -1 },
		{ "half single pixels, then a run from the 384th byte", kHalfThenRun, kLastByteRuns, -1 },
		{ "single pixels, then as many bytes with a run", kLiterals, kSameLengthRun, -1 },
		{ "single pixels cut by the buffer's end", kLiterals, kLiterals, 100 },
		{ "a run from the 384th byte cut by the buffer's end", kLastByteRuns, kLastByteRuns, 101 },
	};
	// The second layout the rows change to: each row the other kind.
	for (const Case &k : cases) {
		for (int layout = 0; layout < 2; layout++) {
			Common::Array<byte> rows;
			Common::Array<uint32> starts;
			for (int y = 0; y < 240; y++) {
				starts.push_back((uint32)rows.size());
				rowBytes(((y + layout) & 1) ? k.second : k.first, rows);
			}
			SCOPED_TRACE(Common::String::format("%s, layout %d", k.label, layout).c_str());
			uint32 held = (uint32)rows.size();
			if (k.cutRow >= 0) {
				held = starts[k.cutRow] + lengths[((k.cutRow + layout) & 1) ? k.second : k.first] - 1;
				// A cut row is no row: the rows below read from where it starts.
				for (int y = k.cutRow + 1; y < 240; y++)
					starts[y] = starts[k.cutRow];
			}
			// The same rows first as the first field's, then changed in place from the other layout.
			CdiDisplay d;
			Common::Array<byte> buffer(2 * 240 * 385, 0);
			d.field(0, { 0xC0000300 });
			d.field(1, { 0x78000002 });
			if (layout) {
				Common::Array<byte> other;
				for (int y = 0; y < 240; y++)
					rowBytes((y & 1) ? k.second : k.first, other);
				memcpy(buffer.data(), other.data(), other.size());
			} else {
				memcpy(buffer.data(), rows.data(), rows.size());
			}
			const uint32 address = d.c.registerBuffer(buffer.data(), held);
			d.line(1, 0, 0, 0x40000000 | address);
			d.frame();
			if (layout) {
				memset(buffer.data(), 0, buffer.size());
				memcpy(buffer.data(), rows.data(), rows.size());
			}
			for (int field = 0; field < 2; field++) {
				d.frame();
				ASSERT_EQ(d.c.rowCount(), 240);
				for (int y = 0; y < 240; y++)
					ASSERT_EQ(d.c.row(y).startB, address + starts[y]) << "field " << field << ", row " << y;
			}
		}
	}

	// Rows of single pixels shown for two fields, then one of them changes in place (the rows
	// below it move with its end) or the buffer is cut a byte before its end. The rows below it
	// are of a kind of their own.
	const struct {
		int row;
		Kind from, to, below;
		bool cut;
	} changes[] = {
		{ 0, kLiterals, kLastByteRuns, kLiterals, false },     { 120, kLiterals, kLastByteRuns, kLiterals, false },
		{ 120, kLiterals, kSameLengthRun, kLiterals, false },  { 120, kLiterals, kEndsInARun, kLiterals, false },
		{ 238, kLiterals, kLastByteRuns, kLiterals, false },   { 238, kLiterals, kSameLengthRun, kLiterals, false },
		{ 120, kLastByteRuns, kLiterals, kLiterals, false },   { 99, kLiterals, kLiterals, kOneRun, true },
	};
	for (const auto &change : changes) {
		SCOPED_TRACE(Common::String::format("row %d from kind %d to %d%s", change.row, change.from, change.to,
		                                    change.cut ? ", cut" : "").c_str());
		Common::Array<byte> rows, changed;
		Common::Array<uint32> starts;
		for (int y = 0; y < 240; y++) {
			const Kind kind = y < change.row ? kLiterals : y > change.row ? change.below : change.from;
			rowBytes(kind, rows);
			starts.push_back((uint32)changed.size());
			rowBytes(y == change.row ? change.to : kind, changed);
		}
		Common::Array<byte> buffer(240 * 385, 0);
		memcpy(buffer.data(), rows.data(), rows.size());
		CdiDisplay d;
		d.field(0, { 0xC0000300 });
		d.field(1, { 0x78000002 });
		const uint32 address = d.c.registerBuffer(buffer.data(), buffer.size());
		d.line(1, 0, 0, 0x40000000 | address);
		d.frame();
		d.frame();
		memcpy(buffer.data(), changed.data(), changed.size());
		if (change.cut) {
			d.c.registerBuffer(buffer.data(), starts[change.row] + 383);
			for (int y = change.row + 1; y < 240; y++)
				starts[y] = starts[change.row];
		}
		for (int field = 0; field < 2; field++) {
			d.frame();
			for (int y = 0; y < 240; y++)
				ASSERT_EQ(d.c.row(y).startB, address + starts[y]) << "field " << field << ", row " << y;
		}
	}
}

TEST(QuonCompositorField, PixelEdgeCases) {
	// Plane A alone: colour 0x808080 at full factor mixes to 128; DYUV Y 235 gives 234;
	// the run-length row 0x85 0x00 fills the row with colour 5; too short a row is transparent.
	Common::Array<byte> zeros(384 * 2, 0);
	Common::Array<byte> runLength = { 0x85, 0x00 };
	Common::Array<byte> shortRow = { 0x05, 0x05 };
	Common::Array<byte> runWithoutLength = { 0x05, 0x85 };
	struct Case {
		const char *label;
		uint32 coding, display, dyuv;
		Common::Array<byte> *data;
		uint32 left, right;
	};
	Case cases[] = {
		{ "mixing", 0xC0000003, 0x78000000, 0, &zeros, 0x808080, 0x808080 },
		{ "dyuv y 235", 0xC0000005, 0x78000000, 0xEB8080, &zeros, 0xEBEBEB, 0xEBEBEB },
		{ "dyuv y 16", 0xC0000005, 0x78000000, 0x108080, &zeros, 0, 0 },
		{ "run to the end", 0xC0000003, 0x78000002, 0, &runLength, 0x494949, 0x494949 },
		{ "short run-length row", 0xC0000003, 0x78000002, 0, &shortRow, 0x494949, 0x00F9F9 },
		{ "run code at the end of the data", 0xC0000003, 0x78000002, 0, &runWithoutLength, 0x494949, 0x00F9F9 },
	};
	for (const Case &k : cases) {
		CdiDisplay d;
		uint32 address = d.c.registerBuffer(k.data->data(), k.data->size());
		d.field(0, { k.coding, k.display, kOpaqueA, 0xCA000000 | k.dyuv, kFullFactors[0], kFullFactors[1],
		             0x80808080, 0x85525252, 0xD800000B });
		d.line(0, 0, 0, 0x40000000 | address);
		d.frame();
		if (k.coding == 0xC0000005) {
			uint32 colours[384];
			bool hidden[384];
			d.c.decodePlane(0, d.c.row(0), colours, hidden);
			uint32 level = (k.dyuv >> 16) & 0xFE;
			EXPECT_EQ(colours[0], level * 0x010101u) << k.label;
			EXPECT_EQ(colours[383], level * 0x010101u) << k.label;
			EXPECT_FALSE(hidden[10]) << k.label;
			// Mixed: (((c - 16) * 63) >> 6) + 16, then scaled by 298 / 256.
			uint32 m = ((level - 16) * 63 >> 6) + 16;
			uint32 out = MIN<uint32>(((m - 16) * 298 + 128) >> 8, 255);
			EXPECT_EQ(d.pixel(0, 0), out * 0x010101u) << k.label;
			continue;
		}
		// Colour 0 is 0x808080 (mixes to 128), colour 5 is 0x505050 (mixes to 73).
		EXPECT_EQ(d.pixel(0, 0), k.left) << k.label;
		EXPECT_EQ(d.pixel(383, 0), k.right) << k.label;
	}
}

TEST(QuonCompositorField, ColourKeyOnTheColoursLookedUp) {
	// Plane A's pixels show indices 0-3 in turn: colour 2 is the key, colour 3 the key but for
	// a bit the mask may leave out. Each pixel is hidden as its colour and the plane's control
	// say, as a bitmap, as literal run-length pixels and as runs of 96 pixels.
	Common::Array<byte> pixels, runs;
	for (int x = 0; x < 384; x++)
		pixels.push_back((byte)(x % 4));
	for (int i = 0; i < 4; i++) {
		runs.push_back((byte)(0x80 | i));
		runs.push_back(96);
	}
	const struct {
		const char *label;
		Common::Array<byte> *data;
		uint32 fileType;
	} layouts[] = { { "bitmap", &pixels, 0 }, { "literal pixels", &pixels, 2 }, { "runs", &runs, 2 } };
	const struct {
		const char *label;
		uint32 control, mask;
		bool hidden[4]; // by index
	} controls[] = {
		{ "always hidden", 0, 0, { true, true, true, true } },
		{ "never hidden", 8, 0, { false, false, false, false } },
		{ "hidden on the key", 1, 0, { false, false, true, false } },
		{ "hidden on the key, a bit masked", 1, 0x040000, { false, false, true, true } },
		{ "hidden off the key", 9, 0, { true, true, false, true } },
		{ "hidden off the key, a bit masked", 9, 0x040000, { true, true, false, false } },
		{ "another condition", 2, 0, { false, false, false, false } },
		{ "another condition inverted", 10, 0, { false, false, false, false } },
	};
	for (const auto &l : layouts) {
		for (const auto &k : controls) {
			CdiDisplay d;
			const uint32 address = d.c.registerBuffer(l.data->data(), l.data->size());
			d.field(0, { kCodingA3, 0x78000000 | l.fileType, 0xC1000000 | k.control, 0xC4708090, 0xC7000000 | k.mask,
			             0x80102030, 0x81405060, 0x82708090, 0x83748090 });
			d.line(0, 0, 0, 0x40000000 | address);
			d.frame();
			uint32 colours[384];
			bool hidden[384];
			d.c.decodePlane(0, d.c.row(0), colours, hidden);
			for (int x = 0; x < 384; x++) {
				const int index = l.data == &runs ? x / 96 : x % 4;
				EXPECT_EQ(hidden[x], k.hidden[index]) << l.label << ", " << k.label << ", pixel " << x;
			}
		}
	}
}

// The chroma of an odd DYUV pixel is the mean of its pair's and the next pair's; a pixel of the
// last pair keeps its own. Start value Y 128, U 128, V 128; pairs (dU 1, dV 4), (dU 9, dV 16),
// then zeros: pixel 0 has U 129, V 132, pixel 1 the means U 133, V 140, pixels 2 on U 138,
// V 148 (all Y 128), converted by the display's YUV formula.
TEST(QuonCompositorField, DyuvChromaIsTheMeanOfTwoPairs) {
	Common::Array<byte> row(384, 0);
	row[0] = 0x10;
	row[1] = 0x20;
	row[2] = 0x30;
	row[3] = 0x40;
	CdiDisplay d;
	const uint32 address = d.c.registerBuffer(row.data(), row.size());
	d.field(0, { 0xC0000005, 0x78000000, kOpaqueA, 0xCA808080, kFullFactors[0], kFullFactors[1], 0x80808080,
	             0xD800000B });
	d.line(0, 0, 0, 0x40000000 | address);
	d.frame();
	uint32 colours[384];
	bool hidden[384];
	d.c.decodePlane(0, d.c.row(0), colours, hidden);
	const uint32 expected[5] = { 0x847C80, 0x907488, 0x9A6E90, 0x9A6E90, 0x9A6E90 };
	for (int x = 0; x < 5; x++)
		EXPECT_EQ(colours[x], expected[x]) << x;
	EXPECT_EQ(colours[383], 0x9A6E90u);
}

// A DYUV plane mixed with a plane of colours looked up, either way round: the DYUV plane (start
// Y 0x60, U = V = 128, all-zero bytes: 0x606060 throughout) shows everywhere; the other plane
// shows colour 1 (0x303030) on its left half and hides its right half of key colour 2 (0x505050). Both
// factors 63: on the left m = ((80 x 63) >> 6) + ((32 x 63) >> 6) + 16 = 125 and out =
// ((109 x 298) + 128) >> 8 = 127; on the right m = 78 + 16 = 94 and out = 91.
TEST(QuonCompositorField, DyuvOnEitherPlaneBesideColoursLookedUp) {
	Common::Array<byte> zeros(384 * 240, 0), halves(384 * 240);
	for (uint i = 0; i < halves.size(); i++)
		halves[i] = i % 384 < 192 ? 1 : 2;
	const struct {
		const char *label;
		int dyuvPlane;
	} cases[] = { { "DYUV on plane A", 0 }, { "DYUV on plane B", 1 } };
	for (const auto &k : cases) {
		CdiDisplay d;
		const int dyuv = k.dyuvPlane, lookup = 1 - k.dyuvPlane;
		const uint32 dyuvAt = d.c.registerBuffer(zeros.data(), zeros.size());
		const uint32 lookupAt = d.c.registerBuffer(halves.data(), halves.size());
		// Coding 5 and transparency 8 (never hidden) for the DYUV plane, coding 3 and
		// transparency 1 (hidden on the key) for the other, each in its plane's nibble.
		const uint32 coding = 5u << (8 * dyuv) | 3u << (8 * lookup);
		const uint32 control = 8u << (8 * dyuv) | 1u << (8 * lookup);
		// Each plane's table sets its own colours 1 and 2, key, DYUV start and factor.
		d.field(0, { 0xC0000000 | coding, 0xC1000000 | control, 0x78000000, 0xC4505050, 0xCA608080, 0xDB00003F,
		             0x81303030, 0x82505050 });
		d.field(1, { 0x78000000, 0xC3000000, 0xC6505050, 0xCB608080, 0xDC00003F, 0x81303030, 0x82505050 });
		d.line(dyuv, 0, 0, 0x40000000 | dyuvAt);
		d.line(lookup, 0, 0, 0x40000000 | lookupAt);
		d.frame();
		EXPECT_EQ(d.pixel(10, 0), 0x7F7F7Fu) << k.label;
		EXPECT_EQ(d.pixel(300, 0), 0x5B5B5Bu) << k.label;
	}
}

TEST(QuonCompositorField, UnregisteredStartAddressWarnsOnceAndHidesThePlane) {
	CdiDisplay d;
	d.field(0, { kCodingA3, 0x78000000, kOpaqueA, kFullFactors[0], 0x80808080, 0xD8000009 });
	d.line(0, 0, 0, 0x40003000);
	Testing::WarningLog log("CdiCompositor::warnUnregisteredAddress()");
	d.frame();
	d.frame();
	EXPECT_EQ(log.messages.size(), 1u);
	EXPECT_EQ(d.pixel(5, 0), 0x0000F9u); // backdrop 9
}

TEST(QuonCompositorField, ExternalVideoBehindThePlanes) {
	CdiDisplay d;
	Graphics::Surface video;
	video.create(20, 10, Graphics::PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0)); // another order
	video.fillRect(Common::Rect(20, 10), video.format.RGBToColor(0x20, 0x40, 0x60));
	d.c.setExternalVideo(&video, 100, 51, 5, 0, 0, 0); // display y counts walk steps: row 50
	d.field(0, { 0xC0040000, 0xD800000F });
	d.frame();
	EXPECT_EQ(d.pixel(100, 50), 0x204060u);
	EXPECT_EQ(d.pixel(114, 59), 0x204060u);
	EXPECT_EQ(d.pixel(115, 50), 0u); // past the visible 15 columns: table entry 0, not white
	EXPECT_EQ(d.pixel(100, 49), 0u);
	d.c.setExternalVideo(nullptr, 0, 0, 0, 0, 0, 0);
	d.frame();
	EXPECT_EQ(d.pixel(100, 50), 0u);
	video.free();
}

TEST(QuonCompositorField, CursorAtItsHotSpot) {
	CdiDisplay d;
	byte pattern[32] = {};
	pattern[0] = 0x80;  // top-left pixel
	pattern[30] = 0x00;
	pattern[31] = 0x01; // bottom-right pixel
	d.c.gcPtn(3, -20, -20, 16, 16, 0, pattern);
	d.c.gcCol(3, 0xFFFFFFFF);
	d.c.gcShow(3);
	d.frame();
	EXPECT_EQ(d.pixel(10, 10), 0xF9F9F9u);
	EXPECT_EQ(d.pixel(25, 25), 0xF9F9F9u);
	EXPECT_EQ(d.pixel(11, 10), 0u);
	// Partly off screen: only what is on it is drawn.
	d.c.gcPos(3, -40, 460);
	d.frame();
	EXPECT_EQ(d.pixel(0, 239), 0u);
	EXPECT_EQ(d.pixel(5, 239), 0u);
	d.c.gcHide(3);
	d.frame();
	EXPECT_EQ(d.pixel(10, 10), 0u);
}

TEST(QuonCompositorField, GoldenFrameOfTwoPlanes) {
	// Plane A: a bitmap of four colour bands. Plane B: run-length rows, a 100-pixel bar of colour
	// 1 and the key colour to the end. The upper half mixes the planes, the lower half lays plane
	// B over plane A; a cursor on top.
	Common::Array<byte> bands(384 * 240);
	for (uint i = 0; i < bands.size(); i++)
		bands[i] = (i % 384) / 96;
	Common::Array<byte> bars;
	for (int y = 0; y < 240; y++) {
		const byte row[] = { 0x80, (byte)(20 + y), 0x81, 100, 0x80, 0x00 };
		for (byte v : row)
			bars.push_back(v);
	}
	CdiDisplay d;
	uint32 a = d.c.registerBuffer(bands.data(), bands.size());
	uint32 b = d.c.registerBuffer(bars.data(), bars.size());
	d.field(0, { 0xC0000303, 0x78000000, 0xC1000108, 0xDB000030, 0x80204080, 0x8140A040, 0x82C06020,
	             0x83E0E0E0, 0xC6000000 });
	d.field(1, { 0x78000002, 0xDC00003F, 0xC3000000, 0x80000000, 0x81F02000 });
	d.line(0, 0, 0, 0x40000000 | a);
	d.line(1, 0, 0, 0x40000000 | b);
	d.line(0, 120, 0, 0xC1800108); // overlay from here on
	d.line(0, 120, 1, 0xC2000001); // plane B in front
	d.wedgeCursor(0, 600, 300);
	d.frame();
	EXPECT_TRUE(Testing::compareToGolden(d.picture(), Testing::sourcePath("engines/quon/tests/golden/cdi_planes.png")));
}

TEST(QuonCompositorField, PresentCopiesTheScreen) {
	Testing::TestHost host;
	g_system->initSize(384, 240, &kCdiBgra);
	CdiDisplay d;
	d.field(0, { 0xD800000A });
	d.frame();
	d.c.present();
	EXPECT_EQ(host.lastFrame().width, 384);
	EXPECT_EQ(host.lastFrame().pixel(200, 100), 0x00F900u);
}

TEST(QuonCompositorField, PointerPositionAndOrigin) {
	CdiCompositor c(kCdiBgra);
	EXPECT_EQ(c.ptPos(5, 1, 2), -1);
	EXPECT_EQ(c.getErrno(), kCdiErrBadPath);
	c.openPath("/pointer");
	EXPECT_EQ(c.ptPos(5, 0x18000, 40), 0);
	EXPECT_EQ(c.ptOrg(5, -6, 8), 0);
	EXPECT_EQ(c.pointerX(), -32768);
	EXPECT_EQ(c.pointerY(), 40);
	EXPECT_EQ(c.pointerOriginX(), -6);
	EXPECT_EQ(c.pointerOriginY(), 8);
}

} // End of anonymous namespace
