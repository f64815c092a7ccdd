#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/resource_writers.h"
#include "tormvale/animation.h"
#include "tormvale/cel.h"
#include "graphics/pixelformat.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

Bytes operator+(const Bytes &a, const Bytes &b) {
	Bytes r = a;
	for (byte x : b)
		r.push_back(x);
	return r;
}

Bytes &operator+=(Bytes &a, const Bytes &b) {
	for (byte x : b)
		a.push_back(x);
	return a;
}

void loadFrom(AnimationResource &res, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), bytes.size());
	res.load(stream);
}

// The pixels a reader (or filter) gives, one row a line of decimal values.
template<class T>
Common::String stream(T &source) {
	Common::String s;
	for (int y = 0; y < source.getHeight(); y++) {
		for (int x = 0; x < source.getWidth(); x++)
			s += Common::String::format(x ? " %d" : "%d", source.readPixel());
		s += "\n";
	}
	return s;
}

// The cel of a row of width 10: R = 1, S = 2, A = 1, B = 3 (7 literals 1..7), T = 1.
const Bytes kRow = { 1, 2, 1, 3, 1, 2, 3, 4, 5, 6, 7, 1 };

AnimationCel celOf(uint16 w, uint16 h, const Bytes &data) {
	AnimationCel cel;
	cel.width = w;
	cel.height = h;
	cel.data = data;
	cel.dataSize = data.size();
	cel.scale = 100;
	return cel;
}

} // End of anonymous namespace

TEST(TormvaleAnimationResource, SectionsElementsCelsAndFrames) {
	AnimationResource res;
	loadFrom(res, AnimationBuilder()
	                  .element(0x12, { { 1, 0x05, 0x80, { { 3, -4 }, { -1, 2 } } }, { 0, 1, 0, {} } })
	                  .element(0, {})
	                  .cel(10, 1, { kRow })
	                  .cel(4, 2, { celRow({}, 4), celRow({ { 0, { 9, 8, 7, 6 } } }, 0) })
	                  .frameList({ { 1, 0x1234, -3, 7 }, { 0, 5, 0, 0 } })
	                  .build());
	ASSERT_EQ(2u, res.getElementCount());
	const AnimationElement *e = res.getElement(0);
	EXPECT_EQ(0x12, e->flags);
	ASSERT_EQ(2u, e->commands.size());
	const AnimationCommand &c = *e->commands[0];
	EXPECT_EQ(1, c.cmd);
	// arg2 0x80, arg1 0x05: 0x8005, index 5 with the top flag bit.
	EXPECT_EQ(-32763, c.argAsInt16());
	EXPECT_EQ(5, c.argAsInt16() & 0x0FFF);
	ASSERT_EQ(2u, c.points.size());
	EXPECT_EQ(3, c.points[0].x);
	EXPECT_EQ(-4, c.points[0].y);
	EXPECT_EQ(2, c.points[1].y);
	EXPECT_TRUE(res.getElement(1)->commands.empty());

	ASSERT_EQ(2u, res.getCelCount());
	EXPECT_EQ(10, res.getCelWidth(0));
	EXPECT_EQ(1, res.getCelHeight(0));
	EXPECT_EQ(kRow, res.getCel(0)->data);
	EXPECT_EQ(kRow.size(), res.getCel(0)->dataSize);
	EXPECT_EQ(100, res.getCel(0)->scale);
	EXPECT_EQ(2, res.getCelHeight(1));
	EXPECT_EQ(11u, res.getCel(1)->dataSize);

	ASSERT_EQ(1u, res.getFrameListCount());
	const AnimationFrameList *f = res.getFrameList(0);
	ASSERT_EQ(2u, f->frames.size());
	EXPECT_EQ(1, f->frames[0].elementIndex);
	EXPECT_EQ(0x1234, f->frames[0].ticks);
	EXPECT_EQ(-3, f->frames[0].xOffs);
	EXPECT_EQ(7, f->frames[0].yOffs);
	EXPECT_TRUE(Testing::expectFatalError([&] { res.getCel(2); }, "No cel 2"));
}

TEST(TormvaleAnimationResource, NoFrameListsAndSectionCounts) {
	// Without frame lists the cel section ends where section 3 starts.
	AnimationResource res;
	loadFrom(res, AnimationBuilder().cel(10, 1, { kRow }).sections(5).build());
	EXPECT_EQ(0u, res.getFrameListCount());
	ASSERT_EQ(1u, res.getCelCount());
	EXPECT_EQ(kRow, res.getCel(0)->data);

	Bytes three = AnimationBuilder().cel(10, 1, { kRow }).build();
	WRITE_LE_UINT32(three.data(), 12);
	AnimationResource bad;
	EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(bad, three); },
	                                      "AnimationResource::load() Unexpected section count"));
}

TEST(TormvaleAnimationResource, DamagedResourcesStopCleanly) {
	const Bytes good = AnimationBuilder().element(0, { { 1, 0, 0, { { 1, 1 } } } }).cel(10, 1, { kRow }).build();
	// Section 1 (cels) starts at 16 + 4 + 10 = 30; its first offset is 6.
	Bytes celTooLong = good;
	WRITE_LE_UINT32(celTooLong.data() + 12, 31); // the cel section would end 1 byte after its start
	Bytes pointsCut = good;
	pointsCut[16 + 4 + 3] = 200; // the command claims 200 points
	Bytes tableTooLong = good;
	WRITE_LE_UINT32(tableTooLong.data() + 16, 0x40000000);
	const struct {
		const char *name;
		Bytes bytes;
		const char *message;
	} cases[] = {
		{ "cel offsets overlap", celTooLong, "Cel 0 is damaged" },
		{ "points beyond the end", pointsCut, "runs past the end" },
		{ "offset table beyond the end", tableTooLong, "An offset table runs past the end" },
		{ "nothing", Bytes(), "An offset table runs past the end" },
		{ "cel too wide for a surface", AnimationBuilder().cel(40000, 1, { kRow }).build(), "Cel 0 is damaged: 40000 x 1" },
	};
	for (const auto &c : cases) {
		AnimationResource res;
		EXPECT_TRUE(Testing::expectFatalError([&] { loadFrom(res, c.bytes); }, c.message)) << c.name;
	}
}

TEST(TormvaleCel, RowsDecode) {
	const struct {
		const char *name;
		uint16 w, h;
		Bytes data;
		const char *pixels;
	} cases[] = {
		{ "R=1 S=2 A=1 B=3 T=1", 10, 1, kRow, "0 0 1 2 3 4 5 6 7 0\n" },
		{ "R=0 T=W", 4, 1, celRow({}, 4), "0 0 0 0\n" },
		{ "two runs, literal 0 transparent", 6, 2,
		  celRow({ { 1, { 5 } }, { 1, { 0, 6 } } }, 1) + celRow({ { 0, { 1, 2, 3, 4, 5, 6 } } }, 0),
		  "0 5 0 0 6 0\n1 2 3 4 5 6\n" },
		{ "data ends early", 3, 2, Bytes{ 1, 0, 0, 2, 7 }, "7 0 0\n0 0 0\n" },
	};
	for (const auto &c : cases) {
		const AnimationCel cel = celOf(c.w, c.h, c.data);
		AnimationCelReader reader(cel);
		EXPECT_EQ(c.pixels, stream(reader)) << c.name;
		Common::ScopedPtr<Graphics::Surface> s(decompressAnimationCel(cel));
		Common::String fromSurface;
		for (int y = 0; y < s->h; y++)
			for (int x = 0; x < s->w; x++)
				fromSurface += Common::String::format(x ? " %d" : "%d", *(byte *)s->getBasePtr(x, y)) + (x == s->w - 1 ? "\n" : "");
		EXPECT_EQ(c.pixels, fromSurface) << c.name;
		s->free();
	}
}

TEST(TormvaleCel, Scaling) {
	// 10 x 10, pixel = 10 * row + column + 1.
	Bytes data;
	for (int y = 0; y < 10; y++) {
		Bytes lit;
		for (int x = 0; x < 10; x++)
			lit.push_back((byte)(10 * y + x + 1));
		data += celRow({ { 0, lit } }, 0);
	}
	const AnimationCel cel = celOf(10, 10, data);
	AnimationCelReader reader(cel);
	AnimationCelScalingFilter seventy(reader, 70);
	EXPECT_EQ(7, seventy.getWidth());
	EXPECT_EQ(7, seventy.getHeight());
	const Common::String rows = stream(seventy);
	// Columns 0, 1, 2, 3, 5, 6 and 8 of the first row.
	EXPECT_TRUE(rows.hasPrefix("1 2 3 4 6 7 9\n")) << rows.c_str();

	AnimationCelReader reader2(cel);
	AnimationCelScalingFilter half(reader2, 50);
	EXPECT_EQ("1 3 5 7 9\n21 23 25 27 29\n41 43 45 47 49\n61 63 65 67 69\n81 83 85 87 89\n", stream(half));

	// At 40 per cent the error reaches exactly 0: the next pixel and row take one more step.
	AnimationCelReader reader4(cel);
	AnimationCelScalingFilter forty(reader4, 40);
	EXPECT_EQ("1 3 5 8\n21 23 25 28\n41 43 45 48\n71 73 75 78\n", stream(forty));

	AnimationCelReader reader3(cel);
	AnimationCelScalingFilter tiny(reader3, 5);
	EXPECT_EQ(0, tiny.getWidth());
	EXPECT_EQ(0, tiny.readPixel());
}

namespace {

// A 640 x 480 surface of colour 0, the cel drawn on it, and the row y as text between x1 and x2.
Common::String drawnRow(const AnimationCel &cel, int16 x, int16 y, int16 clipX1, int16 clipX2, bool mirror,
                        int16 fromX, int16 toX, int16 clipY1 = 0, int16 clipY2 = 479) {
	Graphics::Surface s;
	s.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
	for (int r = 0; r < 480; r++)
		memset(s.getBasePtr(0, r), 0, 640);
	AnimationCelReader reader(cel);
	AnimationCelDrawer<AnimationCelReader>().draw(reader, s, x, y, clipX1, clipY1, clipX2, clipY2, mirror);
	Common::String out;
	for (int16 c = fromX; c <= toX; c++)
		out += Common::String::format(c == fromX ? "%d" : " %d", *(byte *)s.getBasePtr(c, y));
	s.free();
	return out;
}

} // End of anonymous namespace

TEST(TormvaleCel, DrawClipAndMirror) {
	const AnimationCel cel = celOf(10, 1, kRow);
	const struct {
		const char *name;
		int16 x;
		int16 clipX1, clipX2;
		bool mirror;
		int16 fromX, toX;
		const char *row;
	} cases[] = {
		{ "plain", 100, 0, 639, false, 99, 110, "0 0 0 1 2 3 4 5 6 7 0 0" },
		{ "clipped right", 100, 0, 105, false, 99, 110, "0 0 0 1 2 3 4 0 0 0 0 0" },
		{ "clipped left", 100, 104, 639, false, 99, 110, "0 0 0 0 0 3 4 5 6 7 0 0" },
		// Mirrored: columns x + 1 to x + 10, source column c at x + 10 - c.
		{ "mirrored", 100, 0, 639, true, 99, 111, "0 0 0 7 6 5 4 3 2 1 0 0 0" },
		{ "mirrored, clipped right", 100, 0, 105, true, 99, 111, "0 0 0 7 6 5 4 0 0 0 0 0 0" },
		{ "mirrored, clipped left", 100, 105, 639, true, 99, 111, "0 0 0 0 0 0 4 3 2 1 0 0 0" },
		{ "mirrored at the screen's edge", 630, 0, 639, true, 628, 639, "0 0 0 0 7 6 5 4 3 2 1 0" },
		{ "mirrored past the edge", 632, 0, 639, true, 630, 639, "0 0 0 0 7 6 5 4 3 2" },
		{ "right of the clip", 200, 0, 150, false, 148, 151, "0 0 0 0" },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.row, drawnRow(cel, c.x, 50, c.clipX1, c.clipX2, c.mirror, c.fromX, c.toX)) << c.name;
	// Above the clip's top: nothing.
	EXPECT_EQ("0 0 0", drawnRow(cel, 100, 50, 0, 639, false, 102, 104, 51, 479));
}

TEST(TormvaleCel, MirroredRunStaysInsideTheClip) {
	// The shifted rightmost column at x + width must not be written beyond clipRight, also on
	// the last row of the surface where it would leave the buffer.
	const AnimationCel cel = celOf(4, 1, celRow({ { 0, { 1, 2, 3, 4 } } }, 0));
	EXPECT_EQ("0 4 3 2", drawnRow(cel, 636, 479, 0, 639, true, 636, 639));
	EXPECT_EQ("0 4 3 0", drawnRow(cel, 200, 100, 0, 202, true, 200, 203));
}

TEST(TormvaleCel, DrawnRowsFollowRunsAcrossRows) {
	// One packet of 1 transparent and 9 literal pixels runs over three rows of 4; the trailing
	// transparent pixel and the end of the data leave the rest 0. Drawn with its bottom row at
	// y = 52 and the clip's top at 51, its first row (y = 50) is passed over.
	const Bytes across = { 1, 1, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1 };
	// The same packet with its data cut after the fifth literal byte.
	const Bytes cut(across.begin(), across.begin() + 9);
	const struct {
		const char *name;
		Bytes data;
		bool mirror;
		const char *rows;
	} cases[] = {
		{ "whole", across, false, "0 0 0 0 0 0\n0 4 5 6 7 0\n0 8 9 0 0 0\n" },
		{ "mirrored", across, true, "0 0 0 0 0 0\n0 0 7 6 5 4\n0 0 0 0 9 8\n" },
		{ "data cut", cut, false, "0 0 0 0 0 0\n0 4 5 0 0 0\n0 0 0 0 0 0\n" },
	};
	for (const auto &c : cases) {
		const AnimationCel cel = celOf(4, 3, c.data);
		Graphics::Surface s;
		s.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
		for (int r = 0; r < 480; r++)
			memset(s.getBasePtr(0, r), 0, 640);
		AnimationCelReader reader(cel);
		AnimationCelDrawer<AnimationCelReader>().draw(reader, s, 100, 52, 0, 51, 639, 479, c.mirror);
		Common::String rows;
		for (int16 y = 50; y <= 52; y++)
			for (int16 x = 99; x <= 104; x++)
				rows += Common::String::format(x == 99 ? "%d" : " %d", *(byte *)s.getBasePtr(x, y)) + (x == 104 ? "\n" : "");
		s.free();
		EXPECT_EQ(c.rows, rows) << c.name;
	}
}

TEST(TormvaleCel, DrawnScaledRows) {
	// 10 x 10, pixel = 10 * row + column + 1, at 40 per cent: rows 0, 2, 4 and 7, columns 0, 2,
	// 4 and 7; drawn with its bottom row at y = 103.
	Bytes data;
	for (int y = 0; y < 10; y++) {
		Bytes lit;
		for (int x = 0; x < 10; x++)
			lit.push_back((byte)(10 * y + x + 1));
		data += celRow({ { 0, lit } }, 0);
	}
	const AnimationCel cel = celOf(10, 10, data);
	Graphics::Surface s;
	s.create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
	for (int r = 0; r < 480; r++)
		memset(s.getBasePtr(0, r), 0, 640);
	AnimationCelReader reader(cel);
	AnimationCelScalingFilter forty(reader, 40);
	// The clip's top leaves out the first scaled row.
	AnimationCelDrawer<AnimationCelScalingFilter>().draw(forty, s, 50, 103, 0, 101, 639, 479, false);
	Common::String rows;
	for (int16 y = 100; y <= 103; y++)
		for (int16 x = 50; x <= 53; x++)
			rows += Common::String::format(x == 50 ? "%d" : " %d", *(byte *)s.getBasePtr(x, y)) + (x == 53 ? "\n" : "");
	s.free();
	EXPECT_EQ("0 0 0 0\n21 23 25 28\n41 43 45 48\n71 73 75 78\n", rows);
}
