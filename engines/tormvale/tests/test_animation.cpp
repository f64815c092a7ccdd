#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "testing/byte_writer.h"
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

// An animation resource without cels whose element table and frame-list table name the
// records by the given offsets into their blocks (the offsets count from the block's start).
Bytes tableResource(const Common::Array<uint32> &elementOffsets, const Bytes &elements,
                    const Common::Array<uint32> &frameListOffsets, const Bytes &frameLists) {
	const auto section = [](const Common::Array<uint32> &offsets, const Bytes &block) {
		Bytes b;
		for (uint32 o : offsets)
			Testing::appendLE32(b, 4 * offsets.size() + o);
		return b + block;
	};
	const Bytes e = section(elementOffsets, elements), f = section(frameListOffsets, frameLists);
	const Bytes cels = { 0, 0, 0, 0 }; // an empty offset table
	Bytes out;
	Testing::appendLE32(out, 16);
	Testing::appendLE32(out, 16 + e.size());
	Testing::appendLE32(out, 16 + e.size() + cels.size());
	Testing::appendLE32(out, 16 + e.size() + cels.size() + f.size());
	return out + e + cels + f;
}

// The bytes the resource's records and tables take in memory, each record counted once.
uint64 heldBytes(const AnimationResource &res) {
	uint64 n = 0;
	Common::Array<const void *> seen;
	for (uint i = 0; i < res.getElementCount(); i++) {
		const AnimationElement *e = res.getElement(i);
		n += sizeof(uint32);
		if (seen.contains(e))
			continue;
		seen.push_back(e);
		n += sizeof(*e) + e->commands.capacity() * sizeof(e->commands[0]);
		for (const Common::ScopedPtr<AnimationCommand> &c : e->commands)
			n += sizeof(*c) + c->points.capacity() * sizeof(Point);
	}
	for (uint i = 0; i < res.getFrameListCount(); i++) {
		const AnimationFrameList *f = res.getFrameList(i);
		n += sizeof(uint32);
		if (seen.contains(f))
			continue;
		seen.push_back(f);
		n += sizeof(*f) + f->frames.capacity() * sizeof(AnimationFrame);
	}
	return n;
}

Common::Array<uint32> repeated(uint32 n, uint32 offset, uint32 step = 0) {
	Common::Array<uint32> offsets;
	for (uint32 i = 0; i < n; i++)
		offsets.push_back(offset + i * step);
	return offsets;
}

} // End of anonymous namespace

TEST(TormvaleAnimationResource, EntriesNamingOneRecordShareIt) {
	// 600 entries of each table name one element of 200 commands of 10 points, and one frame
	// list of 255 frames.
	Bytes element = { 0, 200 };
	for (int c = 0; c < 200; c++) {
		element += Bytes{ 1, 10, (byte)c, 0 };
		for (int p = 0; p < 10; p++) {
			Testing::appendLE16(element, (uint16)p);
			Testing::appendLE16(element, (uint16)c);
		}
	}
	Bytes frameList = { 0, 255 };
	for (int i = 0; i < 255; i++)
		frameList += Bytes{ (byte)i, 0, 5, 0, 0, 0, 0, 0 };
	// The second element follows the first; the last entry names it.
	Common::Array<uint32> elementOffsets = repeated(600, 0);
	elementOffsets.back() = element.size();
	const Bytes bytes = tableResource(elementOffsets, element + Bytes{ 7, 0 }, repeated(600, 0), frameList);

	AnimationResource res;
	loadFrom(res, bytes);
	EXPECT_TRUE(res.isReadWhole());
	ASSERT_EQ(600u, res.getElementCount());
	ASSERT_EQ(600u, res.getFrameListCount());
	for (uint i = 1; i < 599; i++) {
		ASSERT_EQ(res.getElement(0), res.getElement(i)) << i;
		ASSERT_EQ(res.getFrameList(0), res.getFrameList(i)) << i;
	}
	EXPECT_NE(res.getElement(0), res.getElement(599));
	EXPECT_EQ(7, res.getElement(599)->flags);
	EXPECT_EQ(199, res.getElement(0)->commands[199]->arg1);
	EXPECT_EQ(9, res.getElement(0)->commands[199]->points[9].x);
	EXPECT_EQ(254, res.getFrameList(0)->frames[254].elementIndex);
	EXPECT_LT(heldBytes(res), 8 * (uint64)bytes.size());
}

TEST(TormvaleAnimationResource, OverlappingRecordsAreReadOnlyAsFarAsTheResourceGoes) {
	// From every fourth byte of this block an element of 100 commands begins (flags 0, count
	// 100, then commands 1, 0, 0, 100 of no points), 402 bytes each; 900 entries name one each.
	Bytes block;
	for (int i = 0; i < 1000; i++)
		block += Bytes{ 0, 100, 1, 0 };
	const Bytes bytes = tableResource(repeated(900, 0, 4), block, repeated(3, 0), Bytes{ 0, 1, 0, 0, 9, 0, 0, 0, 0, 0 });

	AnimationResource res;
	loadFrom(res, bytes);
	EXPECT_FALSE(res.isReadWhole());
	// The records read take no more than the resource has; the rest of the table is cut.
	EXPECT_GT(res.getElementCount(), 0u);
	EXPECT_LE(res.getElementCount() * 402, bytes.size());
	EXPECT_EQ(100u, res.getElement(res.getElementCount() - 1)->commands.size());
	EXPECT_LT(heldBytes(res), 16 * (uint64)bytes.size());
}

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

// The size a cel claims is held against the pixels its packed bytes make: a cel they cannot
// fill is kept in its place (the next cel keeps its index) but neither unpacked nor drawn.
TEST(TormvaleCel, ACelItsDataCannotFillIsNotDrawn) {
	// A row of 640 transparent pixels in three packets without literals and a tail: 8 bytes.
	const Bytes wide = celRow({ { 255, {} }, { 255, {} } }, 130);
	const Bytes literals = celRow({ { 1, { 1, 2, 3 } } }, 0);
	const struct {
		const char *name;
		uint16 w, h;
		Common::Array<Bytes> rows;
		bool drawable;
	} cases[] = {
		{ "one row claiming 8000 x 4000", 8000, 4000, { celRow({}, 255) }, false },
		{ "32767 x 32767 from two bytes", 32767, 32767, { celRow({}, 255) }, false },
		{ "its last row missing", 4, 3, { literals, literals }, false },
		{ "literal bytes missing", 4, 2, { literals, Bytes(literals.begin(), literals.begin() + 5) }, false },
		{ "every row there", 4, 3, { literals, literals, literals }, true },
		{ "640 x 3 of transparent runs", 640, 3, { wide, wide, wide }, true },
		{ "R = 0 and T = W", 255, 2, { celRow({}, 255), celRow({}, 255) }, true },
		{ "no pixels", 0, 0, {}, true },
	};
	for (const auto &c : cases) {
		AnimationResource res;
		loadFrom(res, AnimationBuilder().cel(c.w, c.h, c.rows).cel(10, 1, { kRow }).build());
		ASSERT_EQ(2u, res.getCelCount()) << c.name;
		const AnimationCel &cel = *res.getCel(0);
		EXPECT_EQ(c.drawable, cel.drawable) << c.name;
		EXPECT_EQ(c.drawable, res.isReadWhole()) << c.name;
		// Its size stays what the data says, for the places that only measure it.
		EXPECT_EQ(c.w, res.getCelWidth(0)) << c.name;
		EXPECT_EQ(c.h, res.getCelHeight(0)) << c.name;
		Common::ScopedPtr<Graphics::Surface> s(decompressAnimationCel(cel));
		EXPECT_EQ(c.drawable ? c.w : 0, s->w) << c.name;
		EXPECT_EQ(c.drawable ? c.h : 0, s->h) << c.name;
		s->free();
		EXPECT_TRUE(res.getCel(1)->drawable) << c.name;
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
