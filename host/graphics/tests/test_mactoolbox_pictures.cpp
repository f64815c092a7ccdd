/*
 * Checks that QuickDraw pictures play back the drawing they hold. Some tests record a picture
 * between OpenPicture and ClosePicture and compare its playback with the same calls made directly
 * on a second canvas that starts with equal pixels. Others build picture bytes with PictWriter,
 * turn them into a handle and read the canvas after DrawPicture. Expected failures show up as
 * warnings in a log that has to exist before the picture is read and drawn.
 */
#include <gtest/gtest.h>

#include "graphics/tests/mactoolbox/toolbox_canvas.h"
#include "graphics/tests/mactoolbox/toolbox_writers.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include <functional>

using namespace ToolboxTest;
using namespace ToolboxWriters;
using Common::Rect;

namespace {

const Pattern kGrey = pattern(0xAA, 0x55);

// The order is top, left, bottom, right, while SetRect takes left, top, right, bottom. R(3, 4, 5,
// 20) covers x 4 to 19 and y 3 to 4.
Rect R(int16 top, int16 left, int16 bottom, int16 right) {
	Rect r;
	Toolbox::SetRect(r, left, top, right, bottom);
	return r;
}

PicHandle fromBytes(const Bytes &b) {
	return Toolbox::pictureFromBytes(b.data(), (uint32)b.size());
}

// Drawing that a picture records, at an offset (dx, dy).
void drawScene(Toolbox &tb, Graphics::ManagedSurface &sprite, int16 dx, int16 dy) {
	// Only the size is set here, so the scene takes its first pattern and mode from the port. Each
	// later change of the pen is undone by PenNormal before the next shape.
	tb.PenSize(2, 2);
	tb.FrameRect(R(2 + dy, 2 + dx, 10 + dy, 12 + dx));
	tb.PenNormal();
	tb.PaintOval(R(1 + dy, 14 + dx, 9 + dy, 26 + dx));
	tb.PenMode(patXor);
	tb.MoveTo(0 + dx, 19 + dy);
	tb.LineTo(29 + dx, 11 + dy);
	tb.PenNormal();
	tb.FillRoundRect(R(11 + dy, 1 + dx, 19 + dy, 13 + dx), 8, 7, kGrey);
	// This overlaps both the framed rectangle and the rounded one, so the result depends on the
	// shapes being replayed in order.
	tb.InvertRect(R(4 + dy, 4 + dx, 16 + dy, 8 + dx));
	tb.PenSize(3, 3);
	tb.FrameArc(R(10 + dy, 15 + dx, 20 + dy, 29 + dx), 90, 180);
	tb.PenNormal();
	PolyHandle p = tb.OpenPoly();
	tb.MoveTo(20 + dx, 2 + dy);
	tb.LineTo(28 + dx, 8 + dy);
	tb.LineTo(18 + dx, 9 + dy);
	tb.ClosePoly();
	tb.FillPoly(p, kGrey);
	tb.CopyBits(BitMap(&sprite), tb.GetPort()->portBits, Rect(4, 3), R(15 + dy, 24 + dx, 18 + dy, 28 + dx), srcXor, nullptr);
}

} // End of anonymous namespace

// Recording draws nothing; the picture replays the same drawing at the place it is drawn.
TEST(MacToolboxPictures, RecordedPictureReplaysOffset) {
	Graphics::ManagedSurface sprite(4, 3);
	// The 12 bytes are written in one run, which counts on rows of 4 bytes without padding. Value
	// 35 falls on a different column pattern in each row, so a shifted or swapped row shows.
	for (int i = 0; i < 12; i++)
		((byte *)sprite.getPixels())[i] = (i % 3) ? kQDBlack : 35;
	const Rect frame = R(0, 0, 20, 30);
	ToolboxCanvas recorded(80, 64), direct(80, 64);
	recorded.stripes();
	direct.stripes();
	const std::vector<byte> before = recorded.pixels();
	PicHandle pic = recorded.tb.OpenPicture(frame);
	drawScene(recorded.tb, sprite, 0, 0);
	recorded.tb.ClosePicture();
	EXPECT_EQ(before, recorded.pixels());
	EXPECT_EQ(frame, pic->picFrame);
	// The leading word holds only the low 16 bits of the size: 70000 bytes would be stored as
	// 4464.
	EXPECT_EQ(pic->data.size() & 0xFFFF, READ_BE_UINT16(pic->data.data()));

	// The scene ends with PenNormal, so a playback that leaked its pen into the port would leave 1
	// x 1 here instead of 5 x 4.
	recorded.tb.PenSize(5, 4);
	recorded.tb.MoveTo(3, 3);
	// The target is 30 wide and 20 high like the frame, so the picture moves by (8, 16) without
	// scaling.
	recorded.tb.DrawPicture(pic, R(16, 8, 36, 38));
	EXPECT_EQ(Common::Point(5, 4), recorded.port.pnSize) << "the pen is left as it was";
	EXPECT_EQ(Common::Point(3, 3), recorded.port.pnLoc);
	// Offsets that are multiples of 8 keep the patterns where they were.
	drawScene(direct.tb, sprite, 8, 16);
	EXPECT_EQ(direct.pixels(), recorded.pixels());
	// Without this, two canvases on which nothing was drawn would also pass as equal.
	EXPECT_NE(before, recorded.pixels());

	// Into a rectangle twice the frame's size, the drawing is scaled.
	PicHandle box = recorded.tb.OpenPicture(R(0, 0, 4, 4));
	recorded.tb.FillRect(R(1, 1, 3, 3), pattern(0xFF, 0xFF));
	recorded.tb.ClosePicture();
	ToolboxCanvas scaled;
	scaled.tb.DrawPicture(box, R(0, 0, 8, 8));
	// The square's edges 1 and 3 double to 2 and 6, which blackens columns and rows 2 to 5.
	const std::vector<std::string> expected = { "........", "........", "..####..", "..####..",
	                                            "..####..", "..####..", "........", "........" };
	EXPECT_EQ(expected, scaled.rows(R(0, 0, 8, 8)));
}

// Every form of a polygon in a picture, under each pattern mode of the pen, replays at an offset
// as drawn directly there.
TEST(MacToolboxPictures, PolygonsInEveryFormReplayOffset) {
	const auto draw = [](Toolbox &tb, int16 dx, int16 dy) {
		const auto poly = [&](int16 x, int16 y) {
			PolyHandle p = tb.OpenPoly();
			tb.MoveTo(x + dx, y + dy);
			tb.LineTo(x + 12 + dx, y + 3 + dy);
			tb.LineTo(x + 4 + dx, y + 14 + dy);
			tb.LineTo(x + dx, y + dy);
			tb.ClosePoly();
			return p;
		};
		const int16 modes[] = { patCopy, patOr, patXor, patBic };
		// Polygons 12 wide are placed 8 apart, so neighbours overlap and the later modes act on
		// pixels already drawn.
		for (int i = 0; i < 4; i++) {
			// This clears the mode and the 2 x 1 pen of the previous turn. It has to come before
			// PenPat and PenMode, which it would otherwise reset.
			tb.PenNormal();
			tb.PenPat(kGrey);
			tb.PenMode(modes[i]);
			tb.PaintPoly(poly((int16)(2 + 8 * i), 1));
			tb.PenSize(2, 1);
			tb.FramePoly(poly((int16)(4 + 8 * i), 12));
		}
		tb.PenNormal();
		tb.FillPoly(poly(2, 24), pattern(0x88, 0x22));
		tb.ErasePoly(poly(10, 22));
		tb.InvertPoly(poly(16, 20));
	};
	ToolboxCanvas recorded(80, 64), direct(80, 64);
	recorded.stripes();
	direct.stripes();
	const std::vector<byte> before = recorded.pixels();
	PicHandle pic = recorded.tb.OpenPicture(R(0, 0, 40, 48));
	draw(recorded.tb, 0, 0);
	recorded.tb.ClosePicture();
	EXPECT_EQ(before, recorded.pixels());
	// The target keeps the frame's size, 48 by 40, and lies 16 to the right and 8 down, matching
	// dx 16 and dy 8 below.
	recorded.tb.DrawPicture(pic, R(8, 16, 48, 64));
	draw(direct.tb, 16, 8);
	EXPECT_EQ(direct.pixels(), recorded.pixels());
	EXPECT_NE(before, recorded.pixels());
}

// Bit images of the forms a picture holds, packed and unpacked, drawn at their target.
TEST(MacToolboxPictures, BitImages) {
	PixelRows eight(2, std::vector<byte>(16));
	for (int x = 0; x < 16; x++) {
		eight[0][(size_t)x] = (byte)(x < 6 ? 35 : x * 16); // a run, then different values
		// No two neighbours are equal, so this row offers no run to pack, unlike the start of the
		// first.
		eight[1][(size_t)x] = (byte)(x & 1 ? kQDBlack : kQDWhite);
	}
	PixelRows wide(1, std::vector<byte>(260, 35));
	// The odd pixel is the very last, so a run unpacked with a wrong length would show in the four
	// pixels checked.
	wide[0][259] = kQDBlack;
	const PixelRows oneBit = { { 1, 0, 1, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 1, 1, 1, 0 } };
	const PixelRows fourBit = { { 0, 15, 15, 0 } };
	const struct {
		const char *name;
		Bytes pict;
		Rect where;
		// The pixels expected on the line where.top, from where.left up to where.right; in some
		// cases that is the image's second row. In the last case the source pixels 1 0 1 1 are
		// each drawn two wide.
		std::vector<byte> row0;
	} cases[] = {
		{ "8-bit packed", PictWriter(R(0, 0, 2, 16)).bits(0x98, R(0, 0, 2, 16), eight, 8, R(0, 0, 2, 16), R(3, 4, 5, 20), 0).finish(),
		  R(3, 4, 4, 20), eight[0] },
		{ "8-bit packed, second row", PictWriter(R(0, 0, 2, 16)).bits(0x98, R(0, 0, 2, 16), eight, 8, R(0, 0, 2, 16), R(3, 4, 5, 20), 0).finish(),
		  R(4, 4, 5, 20), eight[1] },
		{ "wide row with two-byte counts", PictWriter(R(0, 0, 1, 260)).bits(0x98, R(0, 0, 1, 260), wide, 8, R(0, 0, 1, 260), R(0, 0, 1, 260), 0).finish(),
		  R(0, 256, 1, 260), { 35, 35, 35, kQDBlack } },
		{ "1-bit unpacked", PictWriter(R(0, 0, 2, 8)).bits(0x90, R(0, 0, 2, 8), oneBit, 1, R(0, 0, 2, 8), R(1, 1, 3, 9), 0).finish(),
		  R(2, 1, 3, 9), { 0, 255, 0, 0, 255, 255, 255, 0 } },
		{ "1-bit version 1", PictWriter(R(0, 0, 2, 8), true).bits(0x98, R(0, 0, 2, 8), oneBit, 1, R(0, 0, 2, 8), R(1, 1, 3, 9), 0).finish(),
		  R(1, 1, 2, 9), { 255, 0, 255, 255, 0, 0, 0, 255 } },
		{ "4-bit grey table, region", PictWriter(R(0, 0, 1, 4)).bits(0x99, R(0, 0, 1, 4), fourBit, 4, R(0, 0, 1, 4), R(0, 0, 1, 4), 0).finish(),
		  R(0, 0, 1, 4), { 0, 255, 255, 0 } },
		{ "scaled twice", PictWriter(R(0, 0, 2, 8)).bits(0x90, R(0, 0, 2, 8), oneBit, 1, R(0, 0, 1, 4), R(0, 0, 1, 8), 0).finish(),
		  R(0, 0, 1, 8), { 255, 255, 0, 0, 255, 255, 255, 255 } },
	};
	for (const auto &t : cases) {
		ToolboxCanvas c(300, 8);
		Testing::WarningLog log;
		PicHandle pic = fromBytes(t.pict);
		ASSERT_TRUE(pic) << t.name;
		c.tb.DrawPicture(pic, pic->picFrame);
		EXPECT_TRUE(log.messages.empty()) << t.name << ": " << (log.messages.empty() ? "" : log.messages[0].c_str());
		std::vector<byte> row;
		for (int x = t.where.left; x < t.where.right; x++)
			row.push_back(c.at(x, t.where.top));
		EXPECT_EQ(t.row0, row) << t.name;
	}
}

// The clip opcode limits what follows; a picture's mode of 32 or more leaves out white pixels.
TEST(MacToolboxPictures, ClipAndTransparentMode) {
	PictWriter w(R(0, 0, 4, 8));
	// The region's length counts its own word and the rectangle: 2 + 8 = 10 bytes.
	w.op(0x0001).word(10).rect(R(0, 2, 4, 5)); // clip to x 2..4
	w.op(0x0031).rect(R(0, 0, 1, 8));         // paint rect, black pen
	const PicHandle clipped = fromBytes(w.finish());
	ToolboxCanvas c;
	c.tb.DrawPicture(clipped, clipped->picFrame);
	EXPECT_EQ(std::string("..###..."), c.rows(R(0, 0, 1, 8))[0]);
	EXPECT_EQ(Rect(-32767, -32767, 32767, 32767), c.port.clipRect) << "the port's clip is left as it was";

	const PixelRows oneBit = { { 1, 0, 1, 0 } };
	PicHandle pic = fromBytes(PictWriter(R(0, 0, 1, 4)).bits(0x90, R(0, 0, 1, 4), oneBit, 1, R(0, 0, 1, 4), R(0, 0, 1, 4), 0).finish());
	ToolboxCanvas under;
	under.tb.FillRect(R(0, 0, 1, 4), pattern(0xFF, 0xFF));
	under.tb.DrawPicture(pic, pic->picFrame);
	EXPECT_EQ(std::string("#.#."), under.rows(R(0, 0, 1, 4))[0]);
	// The copy above left white at x 1 and 3, so the row must be black again before the test can
	// tell skipped white pixels from drawn ones.
	under.tb.FillRect(R(0, 0, 1, 4), pattern(0xFF, 0xFF));
	pic->mode = 32;
	under.tb.DrawPicture(pic, pic->picFrame);
	EXPECT_EQ(std::string("####"), under.rows(R(0, 0, 1, 4))[0]);
}

// A bit image whose picture ends before its rows makes no image for them: a few bytes claiming
// the largest image drawn (4M pixels), packed or stored, cost no more than a small buffer.
TEST(MacToolboxPictures, ABitImageWithoutItsRowsCostsNoImage) {
	const struct {
		uint16 op;
		uint16 rowBytes;
		const char *warning;
	} cases[] = {
		{ 0x0098, 2048, "bad packed row" },
		{ 0x0090, 2048, "bit image runs past the picture" },
	};
	for (const auto &t : cases) {
		PictWriter w(R(0, 0, 2, 16));
		// The top bit of the row bytes marks a pixel map with a header and colour table, rather
		// than a plain one-bit image.
		w.op(t.op).word(0x8000 | t.rowBytes).rect(R(0, 0, 2048, 2048));
		w.word(0).word(0).u8(0).u8(0).u8(0).u8(0).word(0x48).word(0).word(0x48).word(0).word(0);
		w.word(8).word(1).word(8).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
		w.u8(0).u8(0).u8(0).u8(0).word(0).word(0); // seed, flags, one colour table entry
		w.word(0).word(0).word(0).word(0);
		w.rect(R(0, 0, 2048, 2048)).rect(R(0, 0, 2, 16)).word(0);
		// These two bytes are all that follows the header, where 2048 rows are claimed.
		w.u8(1).u8(0);
		const Bytes pict = w.finish();
		ToolboxCanvas c(20, 4);
		Testing::WarningLog log("Toolbox");
		PicHandle pic = fromBytes(pict);
		ASSERT_TRUE(pic);
		// Only the drawing is measured; reading the bytes into a handle stays outside. The limit
		// is 65536 bytes, against 4194304 pixels claimed.
		const size_t peak = Testing::heapPeakOf([&] { c.tb.DrawPicture(pic, pic->picFrame); });
		ASSERT_EQ(1u, log.messages.size()) << t.warning;
		EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), t.warning)) << log.messages[0].c_str();
		if (Testing::HeapPeak::available()) {
			EXPECT_LE(peak, 64u << 10) << t.warning;
		}
	}
}

// Damaged pictures stop with a warning where they go wrong; what came before stays drawn.
TEST(MacToolboxPictures, DamagedPicturesStopWithAWarning) {
	const PixelRows rows = { std::vector<byte>(16, 35), std::vector<byte>(16, 35) };
	const Bytes good = PictWriter(R(0, 0, 2, 16)).bits(0x98, R(0, 0, 2, 16), rows, 8, R(0, 0, 2, 16), R(0, 0, 2, 16), 0).finish();
	// Dropping two bytes removes just the end opcode, so the image is still drawn. Dropping six
	// also cuts into the packed rows.
	Bytes truncated(good.begin(), good.end() - 6);
	Bytes noEnd(good.begin(), good.end() - 2);
	Bytes badVersion = good;
	// The size word and the frame take 10 bytes, so byte 11 is the low half of the version opcode.
	badVersion[11] = 0x12;
	PictWriter huge(R(0, 0, 2, 16));
	// The bounds claim 900 million pixels and no row data follows.
	huge.op(0x0090).word(0x3FFE).rect(R(0, 0, 30000, 30000)).rect(R(0, 0, 1, 1)).rect(R(0, 0, 1, 1)).word(0);
	// One row of 40000 pixels: few enough, but wider than a surface can be.
	PictWriter wide(R(0, 0, 2, 16));
	// Both edges fit in an int16 but their distance does not. The row's 5000 bytes, 8 pixels each,
	// are all supplied, so missing data cannot be what stops it.
	wide.op(0x0090).word(5000).rect(R(0, -20000, 1, 20000)).rect(R(0, 0, 1, 1)).rect(R(0, 0, 1, 1)).word(0);
	for (int i = 0; i < 5000; i++)
		wide.u8(0xAA);
	PictWriter unknown(R(0, 0, 2, 16));
	// The rectangle painted first must survive the stop at the next opcode.
	unknown.op(0x0031).rect(R(0, 0, 1, 2)).op(0x0012).word(0);
	PictWriter badPoly(R(0, 0, 2, 16));
	// A length of 4 cannot even hold the length word and the bounding box, which take 10 bytes.
	badPoly.op(0x0070).word(4);
	// A packed row whose literal run of 128 bytes has only two.
	PictWriter badRow(R(0, 0, 2, 16));
	badRow.op(0x0098).word(16).rect(R(0, 0, 1, 128)).rect(R(0, 0, 1, 128)).rect(R(0, 0, 1, 128)).word(0);
	// The row claims 3 packed bytes; 0x7F announces 127 + 1 literal bytes, but only 1 and 2
	// follow.
	badRow.u8(3).u8(0x7F).u8(1).u8(2);
	const struct {
		const char *name;
		Bytes pict;
		const char *warning;
		bool firstPixelDrawn;
	} cases[] = {
		{ "truncated", truncated, "bad packed row", false },
		{ "no end", noEnd, "without its end opcode", true },
		{ "unknown version", badVersion, "unknown picture version", false },
		{ "huge bit image", huge.finish(), "bad bit image", false },
		{ "bit image wider than a surface", wide.finish(), "bad bit image", false },
		{ "pixel pattern", unknown.finish(), "pixel patterns", true },
		{ "bad polygon", badPoly.finish(), "bad polygon", false },
		{ "bad packed row", badRow.finish(), "bad packed row", false },
	};
	for (const auto &t : cases) {
		ToolboxCanvas c(20, 4);
		Testing::WarningLog log("Toolbox");
		PicHandle pic = fromBytes(t.pict);
		ASSERT_TRUE(pic) << t.name;
		c.tb.DrawPicture(pic, pic->picFrame);
		// Exactly one message means that playback ended at the damage instead of reading on and
		// complaining again.
		ASSERT_EQ(1u, log.messages.size()) << t.name;
		EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), t.warning)) << t.name << ": " << log.messages[0].c_str();
		EXPECT_EQ(t.firstPixelDrawn, c.at(0, 0) != kQDWhite) << t.name;
	}
	// Nine bytes are too few for the size word and frame, so no handle is made; the damaged
	// pictures above do get one and fail only when drawn.
	EXPECT_FALSE(fromBytes(Bytes(9, 0)));
}
