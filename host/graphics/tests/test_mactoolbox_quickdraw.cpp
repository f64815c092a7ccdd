#include <gtest/gtest.h>

#include "graphics/primitives.h"
#include "graphics/tests/mactoolbox/toolbox_canvas.h"

#include <functional>

using namespace ToolboxTest;
using Common::Point;
using Common::Rect;

namespace {

const Pattern kBlack = pattern(0xFF, 0xFF);
const Pattern kGrey = pattern(0xAA, 0x55);

Rect R(int16 top, int16 left, int16 bottom, int16 right) {
	Rect r;
	Toolbox::SetRect(r, left, top, right, bottom);
	return r;
}

// A polygon through the points, recorded from a MoveTo to the first and LineTo the others.
PolyHandle polygonOf(Toolbox &tb, std::initializer_list<Point> points) {
	PolyHandle p = tb.OpenPoly();
	bool first = true;
	for (const Point &pt : points) {
		if (first)
			tb.MoveTo(pt.x, pt.y);
		else
			tb.LineTo(pt.x, pt.y);
		first = false;
	}
	tb.ClosePoly();
	return p;
}

} // End of anonymous namespace

TEST(MacToolboxQuickDraw, RectangleArithmetic) {
	Rect r = R(10, 20, 30, 60);
	EXPECT_EQ(10, r.top);
	EXPECT_EQ(20, r.left);
	EXPECT_EQ(30, r.bottom);
	EXPECT_EQ(60, r.right);
	Toolbox::OffsetRect(r, -5, 7);
	EXPECT_EQ(R(17, 15, 37, 55), r);
	const struct {
		Rect r;
		int16 dh, dv;
		Rect out;
	} insets[] = {
		{ R(10, 10, 20, 30), 2, 3, R(13, 12, 17, 28) },
		{ R(10, 10, 20, 30), -2, -1, R(9, 8, 21, 32) }, // negative insets grow
		{ R(10, 10, 20, 30), 5, 5, Rect() },            // inset until empty: the empty rectangle
	};
	for (const auto &t : insets) {
		Rect x = t.r;
		Toolbox::InsetRect(x, t.dh, t.dv);
		EXPECT_EQ(t.out, x) << t.dh << "," << t.dv;
	}
	// Half-open: left and top belong to the rectangle, right and bottom do not.
	const struct {
		int16 x, y;
		bool in;
	} points[] = { { 20, 10, true }, { 59, 29, true }, { 60, 10, false }, { 20, 30, false }, { 19, 15, false }, { 40, 9, false } };
	for (const auto &t : points)
		EXPECT_EQ(t.in, Toolbox::PtInRect(Point(t.x, t.y), R(10, 20, 30, 60))) << t.x << "," << t.y;
}

// The pen hangs below and to the right of the point; lines include both ends.
TEST(MacToolboxQuickDraw, LinesWithThePen) {
	ToolboxCanvas c;
	EXPECT_EQ(Point(1, 1), c.port.pnSize);
	EXPECT_EQ(patCopy, c.port.pnMode);
	c.tb.MoveTo(1, 1);
	c.tb.LineTo(5, 1);
	c.tb.PenSize(2, 3);
	c.tb.MoveTo(1, 3);
	c.tb.LineTo(3, 3);
	EXPECT_EQ(Point(3, 3), c.port.pnLoc);
	c.tb.PenSize(1, 1);
	c.tb.MoveTo(8, 0);
	c.tb.LineTo(11, 3);
	const std::vector<std::string> expected = {
		"........#...",
		".#####...#..",
		"..........#.",
		".####......#",
		".####.......",
		".####.......",
	};
	EXPECT_EQ(expected, c.rows(R(0, 0, 6, 12)));
	// A pen of zero width draws nothing.
	const std::vector<byte> before = c.pixels();
	c.tb.PenSize(0, 4);
	c.tb.LineTo(40, 20);
	EXPECT_EQ(before, c.pixels());
}

// A line drawn with a pen covers what the pen's rectangle covers at each point of the line, in
// every direction and for pens thinner and thicker than the line is long; a pen far larger
// than the screen along a line across the whole plane covers the screen.
TEST(MacToolboxQuickDraw, ThickLinesAreThePenAtEveryPoint) {
	const struct {
		int16 x0, y0, x1, y1, pw, ph;
	} lines[] = {
		{ 2, 3, 40, 20, 3, 2 },  { 40, 20, 2, 3, 3, 2 },   { 5, 28, 44, 1, 2, 5 }, { 44, 1, 5, 28, 7, 1 },
		{ 10, 2, 12, 30, 4, 4 }, { 3, 15, 45, 15, 2, 9 },  { 20, 0, 20, 31, 6, 1 }, { 1, 1, 1, 1, 5, 5 },
		{ -20, -9, 60, 40, 9, 17 }, { 47, -5, -3, 35, 40, 3 },
	};
	for (const auto &l : lines) {
		SCOPED_TRACE(testing::Message() << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1 << " pen " << l.pw << "x" << l.ph);
		ToolboxCanvas drawn, stamped;
		drawn.tb.PenSize(l.pw, l.ph);
		drawn.tb.MoveTo(l.x0, l.y0);
		drawn.tb.LineTo(l.x1, l.y1);
		struct Stamp {
			Toolbox *tb;
			int pw, ph;
		} stamp = { &stamped.tb, l.pw, l.ph };
		Graphics::drawLine(l.x0, l.y0, l.x1, l.y1, 0, [](int x, int y, uint32, void *data) {
			const Stamp &st = *(const Stamp *)data;
			st.tb->PaintRect(R((int16)y, (int16)x, (int16)(y + st.ph), (int16)(x + st.pw)));
		}, &stamp);
		EXPECT_EQ(stamped.rows(R(0, 0, 32, 48)), drawn.rows(R(0, 0, 32, 48)));
	}
	ToolboxCanvas c;
	c.tb.PenSize(30000, 30000);
	c.tb.MoveTo(-32000, -32000);
	c.tb.LineTo(32000, 32000);
	EXPECT_EQ(std::vector<std::string>(32, std::string(48, '#')), c.rows(R(0, 0, 32, 48)));
}

// A rectangle's frame is the rectangle less the rectangle inset by the pen, as the frame of a
// rounded rectangle without corners is, in every mode, clipped or not, for pens thin and thick.
TEST(MacToolboxQuickDraw, FramedRectanglesAreTheirOutline) {
	const struct {
		Rect r;
		int16 pw, ph, mode;
	} frames[] = {
		{ R(3, 4, 20, 30), 1, 1, patCopy },  { R(3, 4, 20, 30), 3, 2, patXor },   { R(3, 4, 20, 30), 8, 9, patBic },
		{ R(5, 5, 9, 40), 1, 2, patOr },     { R(-10, -20, 50, 70), 4, 4, patXor }, { R(2, 2, 30, 45), 20, 1, notPatCopy },
		{ R(10, 10, 11, 11), 1, 1, patXor }, { R(6, 1, 26, 47), 2, 30, patXor },
	};
	for (const auto &f : frames) {
		SCOPED_TRACE(testing::Message() << f.r.left << "," << f.r.top << "," << f.r.right << "," << f.r.bottom << " pen " << f.pw << "x" << f.ph);
		ToolboxCanvas rect, round;
		for (ToolboxCanvas *c : { &rect, &round }) {
			c->tb.PenPat(kGrey);
			c->tb.PaintRect(R(0, 0, 16, 48));
			c->tb.PenPat(kBlack);
			c->tb.PenSize(f.pw, f.ph);
			c->tb.PenMode(f.mode);
		}
		rect.tb.FrameRect(f.r);
		round.tb.FrameRoundRect(f.r, 0, 0);
		EXPECT_EQ(round.rows(R(0, 0, 32, 48)), rect.rows(R(0, 0, 32, 48)));
	}
}

// Drawing something twice in exclusive or (or inverting it twice) restores the screen.
TEST(MacToolboxQuickDraw, ExclusiveOrTwiceRestores) {
	PolyHandle poly, tri;
	// A triangle recorded once, with edges of every slope.
	auto triangle = [&tri](Toolbox &tb) -> const PolyHandle & {
		if (!tri)
			tri = polygonOf(tb, { { 5, 1 }, { 44, 20 }, { 2, 29 }, { 5, 1 } });
		return tri;
	};
	const struct {
		const char *name;
		std::function<void(Toolbox &)> draw;
	} cases[] = {
		{ "thick diagonal line", [](Toolbox &tb) { tb.PenMode(patXor); tb.PenSize(3, 2); tb.MoveTo(2, 30); tb.LineTo(40, 1); } },
		{ "grey line", [](Toolbox &tb) { tb.PenMode(patXor); tb.PenPat(kGrey); tb.MoveTo(0, 0); tb.LineTo(47, 31); } },
		{ "framed rect", [](Toolbox &tb) { tb.PenMode(patXor); tb.PenSize(2, 2); tb.FrameRect(R(3, 3, 20, 30)); } },
		{ "framed oval", [](Toolbox &tb) { tb.PenMode(notPatXor); tb.PenPat(kGrey); tb.FrameOval(R(2, 4, 28, 40)); } },
		{ "arc", [](Toolbox &tb) { tb.PenMode(patXor); tb.PenSize(3, 3); tb.FrameArc(R(1, 2, 30, 44), 355, 40); } },
		{ "inverted rect", [](Toolbox &tb) { tb.InvertRect(R(5, 5, 25, 45)); } },
		{ "inverted oval", [](Toolbox &tb) { tb.InvertOval(R(0, 0, 31, 47)); } },
		{ "inverted round rect", [](Toolbox &tb) { tb.InvertRoundRect(R(2, 2, 30, 40), 15, 15); } },
		{ "painted polygon", [&triangle](Toolbox &tb) { tb.PenMode(patXor); tb.PenPat(kGrey); tb.PaintPoly(triangle(tb)); } },
		{ "framed polygon", [&triangle](Toolbox &tb) { tb.PenMode(patXor); tb.PenSize(2, 3); tb.FramePoly(triangle(tb)); } },
		{ "inverted polygon", [&poly](Toolbox &tb) {
			if (!poly) {
				poly = tb.OpenPoly();
				tb.MoveTo(3, 2);
				tb.LineTo(40, 10);
				tb.LineTo(10, 30);
				tb.LineTo(3, 2);
				tb.ClosePoly();
			}
			tb.InvertPoly(poly);
		} },
	};
	for (const auto &t : cases) {
		ToolboxCanvas c;
		c.stripes();
		const std::vector<byte> before = c.pixels();
		t.draw(c.tb);
		EXPECT_NE(before, c.pixels()) << t.name << " drew nothing";
		t.draw(c.tb);
		EXPECT_EQ(before, c.pixels()) << t.name;
	}
}

// Empty and inside-out rectangles draw nothing, in every form.
TEST(MacToolboxQuickDraw, EmptyAndInsideOutShapesDrawNothing) {
	const Rect rects[] = { R(10, 10, 10, 20), R(10, 10, 20, 10), R(20, 10, 10, 20), R(10, 20, 20, 10), R(25, 30, 5, 2) };
	const std::function<void(Toolbox &, const Rect &)> ops[] = {
		[](Toolbox &tb, const Rect &r) { tb.FrameRect(r); },
		[](Toolbox &tb, const Rect &r) { tb.PaintRect(r); },
		[](Toolbox &tb, const Rect &r) { tb.FillRect(r, kGrey); },
		[](Toolbox &tb, const Rect &r) { tb.EraseRect(r); },
		[](Toolbox &tb, const Rect &r) { tb.InvertRect(r); },
		[](Toolbox &tb, const Rect &r) { tb.FrameRoundRect(r, 8, 7); },
		[](Toolbox &tb, const Rect &r) { tb.FillRoundRect(r, 10, 10, kBlack); },
		[](Toolbox &tb, const Rect &r) { tb.InvertOval(r); },
		[](Toolbox &tb, const Rect &r) { tb.PaintOval(r); },
		[](Toolbox &tb, const Rect &r) { tb.FrameArc(r, 0, 90); },
	};
	for (const Rect &r : rects) {
		for (size_t i = 0; i < sizeof(ops) / sizeof(ops[0]); i++) {
			ToolboxCanvas c;
			c.stripes();
			const std::vector<byte> before = c.pixels();
			ops[i](c.tb, r);
			EXPECT_EQ(before, c.pixels()) << "operation " << i << " on " << r.top << "," << r.left << "," << r.bottom << "," << r.right;
		}
	}
}

// Each pen mode on black and white under a pattern of alternate columns.
TEST(MacToolboxQuickDraw, PenModes) {
	const struct {
		int16 mode;
		const char *row; // over "##..": pattern columns 0 and 2 set
	} cases[] = {
		{ patCopy, "#.#." },   { patOr, "###." },     { patXor, ".##." },
		{ patBic, ".#.." },    { notPatOr, "##.#" },  { notPatXor, "#..#" },
	};
	for (const auto &t : cases) {
		ToolboxCanvas c;
		c.tb.FillRect(R(0, 0, 1, 2), kBlack);
		c.tb.PenPat(pattern(0xAA, 0xAA));
		c.tb.PenMode(t.mode);
		c.tb.PaintRect(R(0, 0, 1, 4));
		EXPECT_EQ(std::string(t.row), c.rows(R(0, 0, 1, 4))[0]) << "mode " << t.mode;
	}
	// PenNormal brings back the 1 x 1 black pen in copy mode.
	ToolboxCanvas c;
	c.tb.PenSize(4, 5);
	c.tb.PenMode(patXor);
	c.tb.PenPat(kGrey);
	c.tb.PenNormal();
	EXPECT_EQ(Point(1, 1), c.port.pnSize);
	EXPECT_EQ(patCopy, c.port.pnMode);
	EXPECT_EQ(0xFF, c.port.pnPat.pat[3]);
}

// The four pattern modes act alike in every form the pen draws: lines, frames, painted shapes
// and polygons. Each form covers row 2 from x 0 to 15; the probe is x 6..9 over "##..".
TEST(MacToolboxQuickDraw, PenModesInEveryForm) {
	const struct {
		int16 mode;
		const char *row;
	} modes[] = { { patCopy, "#.#." }, { patOr, "###." }, { patXor, ".##." }, { patBic, ".#.." } };
	const struct {
		const char *name;
		std::function<void(Toolbox &)> draw;
	} forms[] = {
		{ "line", [](Toolbox &tb) { tb.MoveTo(0, 2); tb.LineTo(15, 2); } },
		{ "framed rect", [](Toolbox &tb) { tb.FrameRect(R(2, 0, 6, 16)); } },
		{ "painted round rect", [](Toolbox &tb) { tb.PaintRoundRect(R(0, 0, 6, 16), 4, 4); } },
		{ "painted oval", [](Toolbox &tb) { tb.PaintOval(R(0, 0, 5, 16)); } },
		{ "framed round rect", [](Toolbox &tb) { tb.FrameRoundRect(R(2, 0, 8, 16), 4, 4); } },
		{ "framed polygon", [](Toolbox &tb) { tb.FramePoly(polygonOf(tb, { { 0, 2 }, { 16, 2 }, { 16, 6 }, { 0, 6 }, { 0, 2 } })); } },
		{ "painted polygon", [](Toolbox &tb) { tb.PaintPoly(polygonOf(tb, { { 0, 2 }, { 16, 2 }, { 8, 8 }, { 0, 2 } })); } },
	};
	for (const auto &f : forms) {
		for (const auto &m : modes) {
			ToolboxCanvas c;
			c.tb.FillRect(R(0, 0, 8, 8), kBlack);
			c.tb.PenPat(pattern(0xAA, 0xAA));
			c.tb.PenMode(m.mode);
			f.draw(c.tb);
			EXPECT_EQ(std::string(m.row), c.rows(R(2, 6, 3, 10))[0]) << f.name << ", mode " << m.mode;
		}
	}
}

// Frames lie inside their shapes; fills copy the pattern, erase whitens, round corners are cut.
TEST(MacToolboxQuickDraw, ShapeForms) {
	ToolboxCanvas c;
	c.tb.PenSize(2, 1);
	c.tb.FrameRect(R(0, 0, 4, 7));
	c.tb.PenNormal();
	c.tb.FillRect(R(0, 8, 4, 12), kGrey);
	c.tb.FillRect(R(5, 0, 12, 12), kBlack);
	c.tb.EraseRoundRect(R(6, 1, 11, 11), 4, 4);
	c.tb.PaintOval(R(0, 13, 6, 19));
	c.tb.FrameOval(R(6, 13, 12, 19));
	const std::vector<std::string> expected = {
		"#######.#.#...####.",
		"##...##..#.#.######",
		"##...##.#.#..######",
		"#######..#.#.######",
		".............######",
		"############..####.",
		"##........##..####.",
		"#..........#.##..##",
		"#..........#.#....#",
		"#..........#.#....#",
		"##........##.##..##",
		"############..####.",
	};
	EXPECT_EQ(expected, c.rows(R(0, 0, 12, 19)));
}

TEST(MacToolboxQuickDraw, PolygonsRecordTheirPoints) {
	ToolboxCanvas c;
	const std::vector<byte> before = c.pixels();
	PolyHandle p = c.tb.OpenPoly();
	c.tb.MoveTo(1, 1);
	c.tb.LineTo(9, 1);
	c.tb.LineTo(9, 5);
	c.tb.LineTo(1, 1);
	c.tb.ClosePoly();
	EXPECT_EQ(before, c.pixels()) << "recording draws nothing";
	ASSERT_EQ(4u, p->points.size());
	EXPECT_EQ(R(1, 1, 5, 9), p->polyBBox);
	c.tb.PaintPoly(p);
	const std::vector<std::string> painted = {
		"..........",
		"..#######.",
		"....#####.",
		"......###.",
		"........#.",
		"..........",
	};
	EXPECT_EQ(painted, c.rows(R(0, 0, 6, 10)));
	c.tb.ErasePoly(p);
	EXPECT_EQ(before, c.pixels());
	c.tb.FramePoly(p);
	EXPECT_EQ(kQDBlack, c.at(9, 5)) << "the frame reaches the last point";
	EXPECT_EQ(kQDBlack, c.at(1, 1));
	c.tb.KillPoly(p);
	EXPECT_FALSE(p);
	c.tb.FillPoly(p, kBlack); // an empty handle draws nothing
}

// Ports: local (0, 0) at the moved corner, clipped to the port and its clip rectangle.
TEST(MacToolboxQuickDraw, PortsMoveResizeAndClip) {
	ToolboxCanvas c;
	GrafPort other;
	c.tb.OpenPort(&other);
	EXPECT_EQ(&other, c.tb.GetPort());
	c.tb.PortSize(10, 6);
	c.tb.MovePortTo(20, 10);
	c.tb.FillRect(R(-5, -5, 40, 40), kBlack);
	EXPECT_EQ(kQDBlack, c.at(20, 10));
	EXPECT_EQ(kQDBlack, c.at(29, 15));
	EXPECT_EQ(kQDWhite, c.at(30, 15));
	EXPECT_EQ(kQDWhite, c.at(19, 10));
	EXPECT_EQ(kQDWhite, c.at(20, 16));
	Point p(25, 12);
	c.tb.GlobalToLocal(p);
	EXPECT_EQ(Point(5, 2), p);
	c.tb.ClipRect(R(1, 1, 3, 3));
	c.tb.InvertRect(R(0, 0, 6, 10));
	EXPECT_EQ(kQDWhite, c.at(21, 11));
	EXPECT_EQ(kQDBlack, c.at(23, 13));
	// The first port is untouched and still draws over the whole screen.
	c.tb.SetPort(&c.port);
	c.tb.FillRect(R(0, 0, 1, 1), kBlack);
	EXPECT_EQ(kQDBlack, c.at(0, 0));
	// Into an off-screen page and back.
	Graphics::ManagedSurface page(16, 16);
	page.clear(kQDWhite);
	const BitMap screenBits = c.port.portBits;
	c.tb.SetPortBits(BitMap(&page));
	c.tb.FillRect(R(2, 2, 4, 4), kBlack);
	c.tb.SetPortBits(screenBits);
	EXPECT_EQ(kQDBlack, *(const byte *)page.getBasePtr(3, 3));
	EXPECT_EQ(kQDWhite, c.at(3, 3));
}

TEST(MacToolboxQuickDraw, CopyBitsScalesAndCombines) {
	Graphics::ManagedSurface src(4, 2);
	const byte px[8] = { kQDBlack, kQDWhite, 35, kQDBlack, kQDWhite, kQDWhite, kQDBlack, kQDBlack };
	memcpy(src.getPixels(), px, 8);
	{
		// Twice the size: every source pixel becomes 2 x 2.
		ToolboxCanvas c;
		c.tb.CopyBits(BitMap(&src), c.port.portBits, Rect(4, 2), R(1, 1, 5, 9), srcCopy, nullptr);
		const std::vector<std::string> expected = { "##..??##", "##..??##", "....####", "....####" };
		EXPECT_EQ(expected, c.rows(R(1, 1, 5, 9)));
	}
	const struct {
		int16 mode;
		const char *row; // the source's first row "#.?#" onto "..##"
	} modes[] = {
		{ srcCopy, "#.?#" }, { srcOr, "#.?#" }, { srcXor, "#.?." }, { srcBic, "...." },
		{ notSrcCopy, ".#?." }, { notSrcXor, ".#?#" },
	};
	for (const auto &t : modes) {
		ToolboxCanvas c;
		c.tb.FillRect(R(0, 2, 1, 4), kBlack);
		c.tb.CopyBits(BitMap(&src), c.port.portBits, Rect(4, 1), Rect(4, 1), t.mode, nullptr);
		EXPECT_EQ(std::string(t.row), c.rows(R(0, 0, 1, 4))[0]) << "mode " << t.mode;
	}
	{
		// Overlapping copies read the source as it was; copies into the port keep to its clip.
		ToolboxCanvas c;
		c.tb.CopyBits(BitMap(&src), c.port.portBits, Rect(4, 1), Rect(4, 1), srcCopy, nullptr);
		c.tb.CopyBits(c.port.portBits, c.port.portBits, Rect(4, 1), R(0, 1, 1, 5), srcCopy, nullptr);
		EXPECT_EQ(std::string("##.?#"), c.rows(R(0, 0, 1, 5))[0]);
		c.tb.ClipRect(R(0, 10, 5, 12));
		c.tb.CopyBits(BitMap(&src), c.port.portBits, Rect(4, 2), R(0, 9, 2, 13), srcCopy, nullptr);
		EXPECT_EQ(std::string("..?."), c.rows(R(0, 9, 1, 13))[0]);
	}
	{
		// A source rectangle reaching past its bitmap copies the part inside it; a shrinking
		// copy takes every other pixel.
		ToolboxCanvas c;
		c.tb.CopyBits(BitMap(&src), c.port.portBits, R(0, 2, 2, 8), R(0, 0, 2, 6), srcCopy, nullptr);
		EXPECT_EQ(std::string("?#...."), c.rows(R(0, 0, 1, 6))[0]);
		c.tb.CopyBits(BitMap(&src), c.port.portBits, Rect(4, 2), R(4, 0, 5, 2), srcCopy, nullptr);
		EXPECT_EQ(std::string("#?"), c.rows(R(4, 0, 5, 2))[0]);
	}
}

TEST(MacToolboxQuickDraw, ColourPixels) {
	ToolboxCanvas c;
	RGBColor black, red;
	red.red = 0xFFFF;
	c.tb.SetCPixel(2, 3, black);
	c.tb.SetCPixel(3, 3, red);
	EXPECT_EQ(kQDBlack, c.at(2, 3));
	RGBColor got;
	c.tb.GetCPixel(3, 3, got);
	EXPECT_EQ(0xFFFF, got.red);
	EXPECT_EQ(0, got.green);
	EXPECT_EQ(0, got.blue);
	c.tb.GetCPixel(4, 3, got);
	EXPECT_EQ(0xFFFF, got.green) << "white";
	c.tb.GetCPixel(-1, 300, got); // outside: white, no fault
	EXPECT_EQ(0xFFFF, got.blue);
	c.tb.SetCPixel(-1, 300, black);
}

// Rectangles spanning more than 32767 pixels draw what falls on the screen, allocating no more
// than the screen.
TEST(MacToolboxQuickDraw, HugeRectangles) {
	const Rect huge = R(-32000, -32000, 32000, 32000);
	ToolboxCanvas c;
	c.tb.PaintOval(huge);
	EXPECT_EQ(kQDBlack, c.at(0, 0)) << "the screen lies near the oval's centre";
	EXPECT_EQ(kQDBlack, c.at(47, 31));
	c.tb.PenSize(3, 3);
	c.tb.FrameRect(huge);
	EXPECT_EQ(kQDBlack, c.at(10, 10)) << "the frame lies far outside";
	c.tb.EraseRect(huge);
	EXPECT_EQ(kQDWhite, c.at(47, 31));
	Graphics::ManagedSurface src(2, 2);
	src.clear(kQDBlack);
	c.tb.CopyBits(BitMap(&src), c.port.portBits, R(-30000, -30000, 30000, 30000), R(0, 0, 4, 4), srcCopy, nullptr);
	EXPECT_EQ(kQDWhite, c.at(1, 1)) << "the scaled copy takes its pixels from far outside the source";
	c.tb.CopyBits(BitMap(&src), c.port.portBits, Rect(2, 2), huge, srcCopy, nullptr);
	EXPECT_EQ(kQDBlack, c.at(1, 1)) << "the source's pixel (1, 1) covers the middle of the target";
	c.tb.MoveTo(-32000, 20);
	c.tb.DrawString("far away");
	c.tb.MoveTo(10, 32000);
	c.tb.DrawString("far away");
}

// The host palette of the screen: the pixel values QuickDraw writes show as the Macintosh's
// 8-bit colour table (white 0 and black 255, the colour cube, the grey ramp).
TEST(MacToolboxQuickDraw, StandardPaletteForTheHost) {
	byte rgb[256 * 3];
	Graphics::MacToolbox::standardPalette(rgb);
	const struct {
		int index;
		uint32 colour;
	} cases[] = {
		{ kQDWhite, 0xFFFFFF }, { kQDBlack, 0x000000 }, { 35, 0xFF0000 }, { 185, 0x00FF00 }, { 210, 0x0000FF },
		{ 7, 0xFFCCCC }, { 214, 0x000033 }, { 254, 0x111111 }, { 215, 0xEE0000 },
	};
	for (const auto &c : cases) {
		const uint32 got = (uint32)(rgb[3 * c.index] << 16 | rgb[3 * c.index + 1] << 8 | rgb[3 * c.index + 2]);
		EXPECT_EQ(c.colour, got) << c.index;
	}
}
