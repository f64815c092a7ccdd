#include <gtest/gtest.h>
#include "common/ptr.h"
#include "canvas.h"
#include "graphics/surface.h"
#include "graphics/conversion.h"
#include "common/array.h"
#include "graphics/primitives.h"
#include "common/textconsole.h"
#include "testing/memory_bound.h"

#include <new>
#include <unistd.h>

using Graphics::PixelFormat;
using Graphics::Surface;
using GraphicsTest::Canvas;

namespace {

struct RectCase {
	const char *name;
	Common::Rect r;
};

// Rectangles inside, across every edge, beyond the surface, empty and inverted, on a 16 x 10 surface.
const RectCase kRects[] = {
	{"inside", Common::Rect(2, 3, 7, 8)},
	{"one pixel", Common::Rect(4, 4, 5, 5)},
	{"across left", Common::Rect(-5, 2, 3, 6)},
	{"across top", Common::Rect(3, -4, 9, 2)},
	{"across right", Common::Rect(12, 1, 30, 4)},
	{"across bottom", Common::Rect(1, 7, 5, 40)},
	{"covering all", Common::Rect(-100, -100, 100, 100)},
	{"whole surface", Common::Rect(0, 0, 16, 10)},
	{"left of surface", Common::Rect(-9, 0, -1, 5)},
	{"below surface", Common::Rect(0, 10, 16, 12)},
	{"empty", Common::Rect(5, 5, 5, 9)},
	{"inverted", Common::Rect(8, 8, 3, 3)},
};

TEST(SurfaceDrawing, FillAndFrameCoverExactlyTheRectangleClipped) {
	for (const RectCase &c : kRects) {
		for (int mode = 0; mode < 2; mode++) {
			for (int bpp : {1, 2, 4}) {
				PixelFormat f = bpp == 1 ? PixelFormat::createFormatCLUT8()
				                         : (bpp == 2 ? PixelFormat::createFormatRGB565() : PixelFormat::createFormatRGBA32());
				Canvas cv(16, 10, f);
				uint32 color = bpp == 1 ? 7 : (bpp == 2 ? 0xF81F : 0x11223344);
				if (mode == 0)
					cv.s.fillRect(c.r, color);
				else
					cv.s.frameRect(c.r, color);
				SCOPED_TRACE(::testing::Message() << c.name << (mode ? " frame" : " fill") << " bpp " << bpp << "\n"
				                                  << cv.picture().c_str());
				EXPECT_TRUE(cv.guardIntact());
				for (int y = 0; y < 10; y++)
					for (int x = 0; x < 16; x++) {
						bool in = !c.r.isEmpty() && c.r.contains(x, y);
						bool edge = x == c.r.left || x == c.r.right - 1 || y == c.r.top || y == c.r.bottom - 1;
						bool expected = mode == 0 ? in : (in && edge);
						ASSERT_EQ(cv.s.getPixel(x, y), expected ? color : 0u) << "at " << x << "," << y;
					}
			}
		}
	}
}

TEST(SurfaceDrawing, LinesIncludeBothEndsAndClip) {
	struct LineCase {
		int x0, y0, x1, y1;
		int expectedPixels; // set pixels inside the 16 x 10 surface
	} cases[] = {
		{2, 3, 9, 3, 8},       // horizontal
		{9, 3, 2, 3, 8},       // reversed
		{4, 1, 4, 8, 8},       // vertical
		{0, 0, 9, 9, 10},      // diagonal
		{-20, 5, 40, 5, 16},   // crosses both sides
		{5, -30, 5, 30, 10},   // crosses top and bottom
		{-10, -10, 30, 30, 10},// diagonal through the corner
		{20, 0, 30, 9, 0},     // entirely outside
		{3, 3, 3, 3, 1},       // one point
	};
	for (const LineCase &c : cases) {
		Canvas cv(16, 10);
		cv.s.drawLine(c.x0, c.y0, c.x1, c.y1, 1);
		SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1 << "\n" << cv.picture().c_str());
		EXPECT_TRUE(cv.guardIntact());
		int n = 0;
		for (int y = 0; y < 10; y++)
			for (int x = 0; x < 16; x++)
				n += cv.s.getPixel(x, y) != 0;
		EXPECT_EQ(n, c.expectedPixels);
		if (Common::Rect(16, 10).contains(c.x0, c.y0)) {
			EXPECT_EQ(cv.s.getPixel(c.x0, c.y0), 1u);
		}
		if (Common::Rect(16, 10).contains(c.x1, c.y1)) {
			EXPECT_EQ(cv.s.getPixel(c.x1, c.y1), 1u);
		}
	}
}

TEST(SurfaceDrawing, ThickLinePenCoversItsRectangle) {
	Canvas cv(16, 10);
	cv.s.drawThickLine(3, 4, 10, 4, 3, 3, 1);
	// A 3 x 3 pen centred on each point of the row 4 line from x 3 to 10.
	for (int y = 0; y < 10; y++)
		for (int x = 0; x < 16; x++)
			EXPECT_EQ(cv.s.getPixel(x, y) != 0, x >= 2 && x <= 11 && y >= 3 && y <= 5) << x << "," << y;
	Canvas edge(16, 10);
	edge.s.drawThickLine(-2, 0, 20, 9, 4, 4, 1);
	EXPECT_TRUE(edge.guardIntact());
}

TEST(SurfaceDrawing, EllipseAndRoundRectStayInsideTheirBoxAndOutlineLiesOnTheFill) {
	struct ShapeCase {
		int x0, y0, x1, y1;
	} cases[] = {{2, 2, 12, 8}, {0, 0, 15, 9}, {5, 4, 5, 4}, {3, 3, 6, 4}, {-6, -3, 8, 6}, {10, 5, 25, 20}};
	for (const ShapeCase &c : cases) {
		for (int shape = 0; shape < 2; shape++) {
			Canvas filled(16, 10), outline(16, 10);
			Common::Rect box((int16)c.x0, (int16)c.y0, (int16)(c.x1 + 1), (int16)(c.y1 + 1));
			if (shape == 0) {
				filled.s.drawEllipse(c.x0, c.y0, c.x1, c.y1, 1, true);
				outline.s.drawEllipse(c.x0, c.y0, c.x1, c.y1, 1, false);
			} else {
				filled.s.drawRoundRect(box, 3, 1, true);
				outline.s.drawRoundRect(box, 3, 1, false);
			}
			SCOPED_TRACE(::testing::Message() << (shape ? "round rect " : "ellipse ") << c.x0 << "," << c.y0 << "-" << c.x1
			                                  << "," << c.y1 << "\n" << filled.picture().c_str() << "\n" << outline.picture().c_str());
			EXPECT_TRUE(filled.guardIntact());
			EXPECT_TRUE(outline.guardIntact());
			int nFilled = 0;
			for (int y = 0; y < 10; y++)
				for (int x = 0; x < 16; x++) {
					bool f = filled.s.getPixel(x, y) != 0, o = outline.s.getPixel(x, y) != 0;
					nFilled += f;
					EXPECT_TRUE(!f || box.contains(x, y));
					EXPECT_TRUE(!o || f) << "outline outside the fill at " << x << "," << y;
				}
			Common::Rect visible = box;
			visible.clip(Common::Rect(16, 10));
			EXPECT_GT(nFilled, 0);
			// The shape touches the middle of each side of its box.
			int cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
			if (visible.contains(cx, c.y0)) {
				EXPECT_TRUE(outline.s.getPixel(cx, c.y0));
			}
			if (visible.contains(c.x0, cy)) {
				EXPECT_TRUE(outline.s.getPixel(c.x0, cy));
			}
		}
	}
	// Radius 0 is the plain rectangle.
	Canvas a(16, 10), b(16, 10);
	a.s.drawRoundRect(Common::Rect(2, 2, 12, 8), 0, 1, false);
	b.s.frameRect(Common::Rect(2, 2, 12, 8), 1);
	EXPECT_EQ(a.picture(), b.picture());
}

TEST(SurfaceCopy, CopyRectToSurfaceClipsAtEveryEdge) {
	// Source: 6 x 4 pixels numbered 1..24.
	byte src[24];
	for (int i = 0; i < 24; i++)
		src[i] = (byte)(i + 1);
	struct { int x, y; } positions[] = {{3, 2}, {-2, 1}, {4, -3}, {13, 5}, {2, 8}, {-5, -3}, {15, 9}, {-6, 0}, {16, 2}};
	for (auto p : positions) {
		Canvas cv(16, 10);
		cv.s.copyRectToSurface(src, 6, p.x, p.y, 6, 4);
		SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
		EXPECT_TRUE(cv.guardIntact());
		for (int y = 0; y < 10; y++)
			for (int x = 0; x < 16; x++) {
				int sx = x - p.x, sy = y - p.y;
				uint32 expected = (sx >= 0 && sx < 6 && sy >= 0 && sy < 4) ? src[sy * 6 + sx] : 0;
				ASSERT_EQ(cv.s.getPixel(x, y), expected) << x << "," << y;
			}
	}
}

TEST(SurfaceCopy, CopyingOverASurfaceTakesTheSourcesShapeAndPixels) {
	struct Case {
		const char *name;
		int w, h;
		PixelFormat format;
		// The source is the left part of a picture this many pixels wider (its rows apart).
		int wider;
	} cases[] = {
		{"same size and format", 8, 4, PixelFormat::createFormatCLUT8(), 0},
		{"another size", 3, 5, PixelFormat::createFormatCLUT8(), 0},
		{"another format", 8, 4, PixelFormat::createFormatRGB565(), 0},
		{"empty", 0, 0, PixelFormat::createFormatCLUT8(), 0},
		{"same size, part of a wider picture", 8, 4, PixelFormat::createFormatCLUT8(), 3},
		{"another size, part of a wider picture", 5, 3, PixelFormat::createFormatRGB565(), 2},
	};
	for (const Case &c : cases) {
		Surface dest;
		dest.create(8, 4, PixelFormat::createFormatCLUT8());
		dest.fillRect(dest.getBounds(), 0x55);
		Surface whole;
		whole.create((int16)(c.w + c.wider), (int16)c.h, c.format);
		whole.fillRect(whole.getBounds(), 0x77);
		Surface src = whole.getSubArea(Common::Rect((int16)c.w, (int16)c.h));
		for (int y = 0; y < c.h; y++)
			for (int x = 0; x < c.w; x++)
				src.setPixel(x, y, (uint32)(y * 16 + x + 1));
		dest.copyFrom(src);
		EXPECT_EQ(dest.w, c.w) << c.name;
		EXPECT_EQ(dest.h, c.h) << c.name;
		EXPECT_EQ(dest.format, c.format) << c.name;
		EXPECT_EQ(dest.pitch, c.w * c.format.bytesPerPixel) << c.name;
		EXPECT_EQ(dest.ownsPixels(), c.w > 0) << c.name;
		// The copy is the destination's own: drawing on the source afterwards leaves it alone.
		src.fillRect(src.getBounds(), 0);
		for (int y = 0; y < c.h; y++)
			for (int x = 0; x < c.w; x++)
				ASSERT_EQ(dest.getPixel(x, y), (uint32)(y * 16 + x + 1)) << c.name << " at " << x << "," << y;
		whole.free();
		dest.free();
	}

	// Copied from a struct sharing its own pixels: they stay as they are.
	Surface s;
	s.create(4, 2, PixelFormat::createFormatCLUT8());
	s.setPixel(3, 1, 7);
	const Surface alias = s;
	s.copyFrom(alias);
	EXPECT_TRUE(s.ownsPixels());
	EXPECT_EQ(s.getPixel(3, 1), 7u);
	s.free();
}

TEST(SurfaceCopy, SubAreaMoveAndFlip) {
	Surface s;
	s.create(8, 4, PixelFormat::createFormatCLUT8());
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 8; x++)
			s.setPixel(x, y, (uint32)(y * 8 + x));
	Surface sub = s.getSubArea(Common::Rect(6, 2, 20, 20));
	EXPECT_EQ(sub.w, 2);
	EXPECT_EQ(sub.h, 2);
	EXPECT_EQ(sub.getPixel(1, 1), 31u);
	sub.fillRect(Common::Rect(-5, -5, 50, 50), 99);
	EXPECT_EQ(s.getPixel(5, 2), 21u);
	EXPECT_EQ(s.getPixel(6, 2), 99u);

	Surface m;
	m.copyFrom(s);
	m.move(3, 0, m.h);
	// Columns shift right by 3; the uncovered columns keep their old pixels.
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 8; x++)
			EXPECT_EQ(m.getPixel(x, y), x >= 3 ? s.getPixel(x - 3, y) : s.getPixel(x, y)) << x << "," << y;
	m.copyFrom(s);
	m.move(-2, 1, 2); // only the top two rows move
	EXPECT_EQ(m.getPixel(0, 1), s.getPixel(2, 0));
	EXPECT_EQ(m.getPixel(5, 2), s.getPixel(7, 1));
	EXPECT_EQ(m.getPixel(0, 3), s.getPixel(0, 3));

	m.copyFrom(s);
	m.flipVertical();
	for (int y = 0; y < 4; y++)
		EXPECT_EQ(m.getPixel(1, y), s.getPixel(1, 3 - y));
	m.free();

	// A copy of the struct shares the pixels without owning them: its free() releases nothing,
	// and moving hands the ownership over.
	Surface shallow = s;
	EXPECT_FALSE(shallow.ownsPixels());
	shallow.free();
	EXPECT_EQ(s.getPixel(7, 3), 99u);
	Surface moved = std::move(s);
	EXPECT_TRUE(moved.ownsPixels());
	EXPECT_FALSE(s.ownsPixels());
	moved.free();
}

TEST(PixelFormats, EveryColourValueSurvivesTheRoundTrip) {
	struct FormatCase {
		const char *name;
		PixelFormat f;
	} formats[] = {
		{"RGB565", PixelFormat::createFormatRGB565()},
		{"RGB555", PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0)},
		{"ARGB4444", PixelFormat(2, 4, 4, 4, 4, 8, 4, 0, 12)},
		{"RGBA32", PixelFormat::createFormatRGBA32()},
		{"ARGB32", PixelFormat::createFormatARGB32()},
		{"BGRA32", PixelFormat::createFormatBGRA32()},
		{"RGB24", PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0)},
	};
	for (const FormatCase &c : formats) {
		SCOPED_TRACE(c.name);
		// Pixel values made of the format's bits only must come back unchanged.
		uint32 mask = (c.f.rMax() << c.f.rShift) | (c.f.gMax() << c.f.gShift) | (c.f.bMax() << c.f.bShift) |
		              (c.f.aBits() ? c.f.aMax() << c.f.aShift : 0);
		for (uint32 i = 0; i < 70000; i++) {
			uint32 v = (i * 2654435761u) & mask;
			uint8 a, r, g, b;
			c.f.colorToARGB(v, a, r, g, b);
			uint32 back = c.f.aBits() ? c.f.ARGBToColor(a, r, g, b) : c.f.RGBToColor(r, g, b);
			ASSERT_EQ(back, v) << std::hex << v;
		}
		// Full-intensity components stay full.
		uint8 a, r, g, b;
		c.f.colorToARGB(c.f.ARGBToColor(255, 255, 0, 255), a, r, g, b);
		EXPECT_EQ(r, 255);
		EXPECT_EQ(g, 0);
		EXPECT_EQ(b, 255);
		EXPECT_EQ(a, 255);
		// Through a one-pixel surface of every pixel size.
		Surface s;
		s.create(1, 1, c.f);
		s.setPixel(0, 0, mask & 0x00F0F0F0);
		EXPECT_EQ(s.getPixel(0, 0), mask & 0x00F0F0F0);
		s.free();
	}
}

TEST(PixelFormats, Clut8ToRgb565ToRgba32KeepsThePaletteColours) {
	Common::setQuietWarnings(true);
	// Palette colours that RGB565 holds exactly (components with replicated low bits).
	byte pal[256 * 3];
	for (int i = 0; i < 256; i++) {
		uint8 r5 = (uint8)(i % 32), g6 = (uint8)((i * 7) % 64), b5 = (uint8)((i * 13) % 32);
		pal[i * 3] = (uint8)(r5 << 3 | r5 >> 2);
		pal[i * 3 + 1] = (uint8)(g6 << 2 | g6 >> 4);
		pal[i * 3 + 2] = (uint8)(b5 << 3 | b5 >> 2);
	}
	Surface s;
	s.create(32, 8, PixelFormat::createFormatCLUT8());
	for (int i = 0; i < 256; i++)
		s.setPixel(i % 32, i / 32, (uint32)i);
	Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> mid(s.convertTo(PixelFormat::createFormatRGB565(), pal));
	ASSERT_NE(mid, nullptr);
	mid->convertToInPlace(PixelFormat::createFormatRGBA32());
	EXPECT_EQ(mid->format, PixelFormat::createFormatRGBA32());
	EXPECT_EQ(mid->pitch, 32 * 4);
	for (int i = 0; i < 256; i++) {
		uint8 a, r, g, b;
		mid->format.colorToARGB(mid->getPixel(i % 32, i / 32), a, r, g, b);
		ASSERT_EQ(r, pal[i * 3]) << i;
		ASSERT_EQ(g, pal[i * 3 + 1]) << i;
		ASSERT_EQ(b, pal[i * 3 + 2]) << i;
		ASSERT_EQ(a, 255) << i;
	}
	// True colour cannot go back to palette indices: refused, surface unchanged.
	EXPECT_EQ(mid->convertTo(PixelFormat::createFormatCLUT8()), nullptr);
	mid->convertToInPlace(PixelFormat::createFormatCLUT8());
	EXPECT_EQ(mid->format, PixelFormat::createFormatRGBA32());
	// In place from 8-bit over foreign pixels: the surface takes its own pixels.
	byte foreign[4] = {1, 2, 3, 4};
	Surface f;
	f.init(2, 2, 2, foreign, PixelFormat::createFormatCLUT8());
	f.convertToInPlace(PixelFormat::createFormatRGB565(), pal);
	EXPECT_EQ(f.format.bytesPerPixel, 2);
	EXPECT_EQ(f.getPixel(1, 1), PixelFormat::createFormatRGB565().RGBToColor(pal[12], pal[13], pal[14]));
	EXPECT_EQ(foreign[3], 4);
	f.free();
	mid.reset();
	s.free();
	Common::setQuietWarnings(false);
}

TEST(SurfaceScale, NearestAndFiltered) {
	PixelFormat f = PixelFormat::createFormatRGBA32();
	Surface s;
	s.create(4, 2, f);
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++)
			s.setPixel(x, y, f.RGBToColor((uint8)(x * 60), (uint8)(y * 200), 10));
	Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> up(s.scale(8, 4));
	Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> down(up->scale(4, 2));
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(up->getPixel(x * 2 + 1, y * 2 + 1), s.getPixel(x, y));
			EXPECT_EQ(down->getPixel(x, y), s.getPixel(x, y));
		}
	// Filtering two columns into one gives their mean.
	Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> half(s.scale(2, 2, true));
	uint8 a, r, g, b;
	f.colorToARGB(half->getPixel(0, 0), a, r, g, b);
	EXPECT_EQ(r, 30);
	EXPECT_EQ(b, 10);
	s.free();
}

// Plain scalers to hold scale() to: nearest takes source pixel (x * w / newW, y * h / newH);
// filtered blends the four pixels round the destination pixel's centre mapped into the source,
// channel by channel in 16.16, reading and writing through getPixel and setPixel.
static void referenceNearest(const Surface &src, Surface &dst) {
	int bpp = src.format.bytesPerPixel;
	for (int y = 0; y < dst.h; y++)
		for (int x = 0; x < dst.w; x++)
			memcpy(dst.getBasePtr(x, y), src.getBasePtr((int)((int64)x * src.w / dst.w), (int)((int64)y * src.h / dst.h)), bpp);
}

static void referenceFiltered(const Surface &src, Surface &dst) {
	for (int y = 0; y < dst.h; y++) {
		for (int x = 0; x < dst.w; x++) {
			int64 fx = ((int64)(2 * x + 1) * src.w * 65536) / (2 * dst.w) - 32768;
			int64 fy = ((int64)(2 * y + 1) * src.h * 65536) / (2 * dst.h) - 32768;
			fx = fx < 0 ? 0 : fx;
			fy = fy < 0 ? 0 : fy;
			int x0 = (int)(fx >> 16), y0 = (int)(fy >> 16);
			int x1 = x0 + 1 < src.w ? x0 + 1 : src.w - 1, y1 = y0 + 1 < src.h ? y0 + 1 : src.h - 1;
			uint64 wx = (uint64)(fx & 0xFFFF), wy = (uint64)(fy & 0xFFFF);
			uint8 c[4][4];
			const int xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
			for (int k = 0; k < 4; k++)
				src.format.colorToARGB(src.getPixel(xs[k], ys[k]), c[k][0], c[k][1], c[k][2], c[k][3]);
			uint8 out[4];
			for (int ch = 0; ch < 4; ch++) {
				uint64 top = c[0][ch] * (65536 - wx) + c[1][ch] * wx;
				uint64 bot = c[2][ch] * (65536 - wx) + c[3][ch] * wx;
				out[ch] = (uint8)((top * (65536 - wy) + bot * wy + (1ull << 31)) >> 32);
			}
			dst.setPixel(x, y, src.format.ARGBToColor(out[0], out[1], out[2], out[3]));
		}
	}
}

// Every pixel size, channel layout (no alpha, 4-bit channels, 24-bit pixels), scaling up and
// down by whole and odd factors, to and from one pixel, over a source whose rows are padded,
// must give exactly the plain scalers' bytes, filtered or not.
TEST(SurfaceScale, MatchesPlainScalersForEverySizeAndFormat) {
	struct Fmt {
		const char *name;
		PixelFormat f;
	};
	const Fmt formats[] = {
		{"clut8", PixelFormat::createFormatCLUT8()},
		{"rgb332", PixelFormat(1, 3, 3, 2, 0, 5, 2, 0, 0)},
		{"rgb565", PixelFormat::createFormatRGB565()},
		{"argb4444", PixelFormat(2, 4, 4, 4, 4, 8, 4, 0, 12)},
		{"rgb555", PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0)},
		{"rgb24", PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0)},
		{"rgba32", PixelFormat::createFormatRGBA32()},
		{"xrgb32", PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0)},
		{"abgr32", PixelFormat::createFormatABGR32()},
	};
	struct Size {
		int16 w, h, newW, newH;
	};
	const Size sizes[] = {
		{1, 1, 1, 1}, {1, 1, 5, 3}, {7, 5, 1, 1}, {4, 2, 8, 4}, {8, 4, 4, 2}, {7, 5, 13, 9},
		{13, 9, 7, 5}, {6, 6, 6, 6}, {5, 3, 2, 7}, {33, 17, 8, 6}, {3, 40, 9, 4}, {10, 10, 3, 10},
	};
	for (const Fmt &fmt : formats) {
		for (const Size &sz : sizes) {
			for (int filtering = 0; filtering < 2; filtering++) {
				SCOPED_TRACE(testing::Message() << fmt.name << " " << sz.w << "x" << sz.h << " to " << sz.newW << "x"
				                                << sz.newH << (filtering ? " filtered" : ""));
				int bpp = fmt.f.bytesPerPixel;
				// Three spare bytes a row, filled too: they must never be read into the result.
				int32 pitch = sz.w * bpp + 3;
				Common::Array<byte> buf;
				buf.resize((uint32)(pitch * sz.h));
				uint32 seed = (uint32)(sz.w * 977 + sz.h * 131 + bpp);
				for (uint32 i = 0; i < buf.size(); i++) {
					seed = seed * 1103515245u + 12345u;
					buf[i] = (byte)(seed >> 16);
				}
				Surface src;
				src.init(sz.w, sz.h, pitch, buf.data(), fmt.f);
				Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> got(src.scale(sz.newW, sz.newH, filtering != 0));
				Surface want;
				want.create(sz.newW, sz.newH, fmt.f);
				if (filtering && bpp >= 2)
					referenceFiltered(src, want);
				else
					referenceNearest(src, want);
				ASSERT_EQ(got->w, want.w);
				ASSERT_EQ(got->h, want.h);
				ASSERT_EQ(got->pitch, want.pitch);
				EXPECT_EQ(memcmp(got->getPixels(), want.getPixels(), (size_t)want.pitch * want.h), 0);
				want.free();
			}
		}
	}
}

// Nothing to scale to or from: the result has the asked size (none when a side is 0) and, from
// an empty source, is all zero.
TEST(SurfaceScale, EmptySourceOrDestination) {
	PixelFormat f = PixelFormat::createFormatRGB565();
	byte px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	Surface src;
	src.init(2, 2, 4, px, f);
	for (int filtering = 0; filtering < 2; filtering++) {
		Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> none(src.scale(0, 5, filtering != 0));
		EXPECT_EQ(none->w, 0);
		EXPECT_EQ(none->getPixels(), nullptr);
		Surface empty;
		empty.init(0, 2, 4, px, f);
		Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> blank(empty.scale(3, 2, filtering != 0));
		ASSERT_EQ(blank->w, 3);
		ASSERT_EQ(blank->h, 2);
		for (int i = 0; i < blank->pitch * blank->h; i++)
			EXPECT_EQ(((const byte *)blank->getPixels())[i], 0) << "byte " << i;
	}
}

TEST(BlitHelpers, KeyBlitLeavesKeyPixelsUntouched) {
	// A mask (1 for non-zero, 0 for zero) copied over a buffer of 127s with key 0.
	byte mask[12] = {1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1};
	byte dst[12];
	memset(dst, 127, sizeof(dst));
	EXPECT_TRUE(Graphics::keyBlit(dst, mask, 4, 4, 4, 3, 1, 0));
	int untouched = 0;
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(dst[i], mask[i] ? 1 : 127);
		untouched += dst[i] == 127;
	}
	EXPECT_EQ(untouched, 7);
	uint32 wide[3] = {5, 0xDEADBEEF, 6}, out[3] = {1, 2, 3};
	EXPECT_TRUE(Graphics::keyBlit((byte *)out, (const byte *)wide, 12, 12, 3, 1, 4, 0xDEADBEEF));
	EXPECT_EQ(out[0], 5u);
	EXPECT_EQ(out[1], 2u);
	EXPECT_EQ(out[2], 6u);
	EXPECT_FALSE(Graphics::keyBlit(dst, mask, 4, 4, 4, 3, 5, 0));
}

// 8-bit rows go sixteen pixels at a time with the rest one by one: every width around the block
// size, keys that are 0, high-bit or next to the pixel values, and rows that are all key or
// have no key at all must give what a pixel-by-pixel copy gives.
TEST(BlitHelpers, KeyBlitWordsEqualPixelByPixel) {
	const byte keys[] = {0, 0x80, 0x7F, 0xFF, 0x01};
	for (byte key : keys) {
		for (int w = 1; w <= 40; w++) {
			SCOPED_TRACE(testing::Message() << "key " << (int)key << " width " << w);
			const int h = 4;
			Common::Array<byte> src(w * h), dst(w * h), want(w * h);
			for (int i = 0; i < w * h; i++) {
				const int row = i / w;
				// Row 0 mixes key and near-key values, row 1 is all key, row 2 has no key, row 3 alternates.
				byte v = (byte)(i * 37 + 11);
				if (row == 0)
					v = (i % 3 == 0) ? key : (byte)(key ^ (1 << (i % 8)));
				else if (row == 1)
					v = key;
				else if (row == 2 && v == key)
					v = (byte)(key + 1);
				else if (row == 3)
					v = (i & 1) ? key : (byte)~key;
				src[i] = v;
				dst[i] = want[i] = (byte)(i * 5 + 3);
				if (v != key)
					want[i] = v;
			}
			EXPECT_TRUE(Graphics::keyBlit(dst.data(), src.data(), w, w, w, h, 1, key));
			EXPECT_EQ(want, dst);
		}
	}
}

} // End of anonymous namespace

// A converted surface's every byte comes from its source: from 8-bit pixels through palettes of
// distinct red, green and blue bytes (a short one leaving the later indices grey), from true
// colour and from 8-bit to 8-bit, at widths around the vector steps and rows whose source pitch
// is wider than its pixels; a source without pixels gives cleared ones.
TEST(PixelFormats, ConvertedSurfacesTakeEveryPixelFromTheSource) {
	byte pal[256 * 3];
	for (int i = 0; i < 256 * 3; i++)
		pal[i] = (byte)(i * 7 + i / 3 * 50 + 1);
	struct ConvertCase {
		const char *name;
		PixelFormat from, to;
		int paletteCount;
	} cases[] = {
		{"8-bit to RGBA32", PixelFormat::createFormatCLUT8(), PixelFormat::createFormatRGBA32(), 256},
		{"8-bit to ARGB32, short palette", PixelFormat::createFormatCLUT8(), PixelFormat::createFormatARGB32(), 100},
		{"8-bit to RGB565", PixelFormat::createFormatCLUT8(), PixelFormat::createFormatRGB565(), 256},
		{"8-bit to RGB24", PixelFormat::createFormatCLUT8(), PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0), 256},
		{"8-bit to 8-bit", PixelFormat::createFormatCLUT8(), PixelFormat::createFormatCLUT8(), 256},
		{"RGB565 to BGRA32", PixelFormat::createFormatRGB565(), PixelFormat::createFormatBGRA32(), 256},
	};
	for (const ConvertCase &c : cases) {
		for (int w : {1, 7, 9, 33, 70}) {
			SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(w));
			const int h = 3, bpp = c.from.bytesPerPixel, pitch = w * bpp + 5;
			Common::Array<byte> pixels((size_t)pitch * h, 0xEE);
			Surface src;
			src.init((int16)w, (int16)h, pitch, pixels.data(), c.from);
			for (int y = 0; y < h; y++)
				for (int x = 0; x < w; x++)
					src.setPixel(x, y, (uint32)(x * 37 + y * 101 + 5) & (bpp == 1 ? 0xFF : 0xFFFF));
			Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> out(src.convertTo(c.to, pal, c.paletteCount));
			ASSERT_NE(out, nullptr);
			ASSERT_EQ(out->pitch, w * c.to.bytesPerPixel);
			for (int y = 0; y < h; y++)
				for (int x = 0; x < w; x++) {
					const uint32 v = src.getPixel(x, y);
					uint32 want = v;
					if (c.from.isCLUT8() && !c.to.isCLUT8()) {
						want = (int)v < c.paletteCount ? c.to.RGBToColor(pal[v * 3], pal[v * 3 + 1], pal[v * 3 + 2])
						                               : c.to.RGBToColor((uint8)v, (uint8)v, (uint8)v);
					} else if (!c.from.isCLUT8()) {
						uint8 a, r, g, b;
						c.from.colorToARGB(v, a, r, g, b);
						want = c.to.ARGBToColor(a, r, g, b);
					}
					ASSERT_EQ(out->getPixel(x, y), want) << "pixel " << x << "," << y;
				}
		}
	}
	Surface empty;
	empty.init(5, 2, 5, nullptr, PixelFormat::createFormatCLUT8());
	Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> out(empty.convertTo(PixelFormat::createFormatRGBA32(), pal));
	ASSERT_NE(out, nullptr);
	ASSERT_NE(out->getPixels(), nullptr);
	for (int i = 0; i < 5 * 2 * 4; i++)
		ASSERT_EQ(0, ((const byte *)out->getPixels())[i]) << "byte " << i;
}

// 8-bit indices widened into 32-bit pixels through a colour table: rows of every length around
// the eight-index steps, a destination not on a word boundary, and a block widened in place
// (its rows overlap the indices not read yet).
TEST(PixelFormats, Clut8BlocksWidenThroughTheColourTable) {
	uint32 map[256];
	for (int i = 0; i < 256; i++)
		map[i] = 0x01000000u * (uint32)(255 - i) + 0x00010203u * (uint32)i;
	for (int w = 1; w <= 19; w++) {
		const int h = 3, srcPitch = w + 5, dstPitch = 4 * w + 3;
		Common::Array<byte> src((size_t)srcPitch * h), dst((size_t)dstPitch * h + 1, 0xEE);
		for (size_t i = 0; i < src.size(); i++)
			src[i] = (byte)(i * 37 + 11);
		ASSERT_TRUE(Graphics::crossBlitMap(dst.data() + 1, src.data(), dstPitch, srcPitch, w, h, 4, map));
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) {
				uint32 v;
				memcpy(&v, dst.data() + 1 + y * dstPitch + 4 * x, 4);
				ASSERT_EQ(map[src[(size_t)y * srcPitch + x]], v) << "width " << w << " pixel " << x << "," << y;
			}
		// Nothing past the rows' pixels is written.
		EXPECT_EQ(0xEE, dst[0]);
		for (int y = 0; y < h; y++)
			for (int k = 4 * w; k < (y + 1 < h ? dstPitch : 4 * w); k++)
				EXPECT_EQ(0xEE, dst[1 + y * dstPitch + k]) << "width " << w << " row " << y;
		// The same indices widened in place, at the start of a buffer of the widened size.
		Common::Array<byte> buffer((size_t)4 * w * h);
		for (int y = 0; y < h; y++)
			memcpy(buffer.data() + y * w, src.data() + (size_t)y * srcPitch, w);
		ASSERT_TRUE(Graphics::crossBlitMap(buffer.data(), buffer.data(), 4 * w, w, w, h, 4, map));
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) {
				uint32 v;
				memcpy(&v, buffer.data() + y * 4 * w + 4 * x, 4);
				ASSERT_EQ(map[src[(size_t)y * srcPitch + x]], v) << "in place, width " << w << " pixel " << x << "," << y;
			}
	}
}

// Rows long enough for the vector steps (8 indices each, or 64 with 512-bit byte permutes) and
// the ends they leave to the portable steps or to masked steps: every way gives each index's
// table value, in every byte, through either half of the table, and writes nothing past the rows.
TEST(PixelFormats, Clut8RowsWidenTheSameWithAndWithoutVectors) {
	// Values whose four bytes all differ from each other and from their neighbours' bytes.
	uint32 map[256];
	for (int i = 0; i < 256; i++)
		map[i] = (uint32)(i ^ 0x5A) << 24 | (uint32)(255 - i) << 16 | (uint32)((i * 7 + 3) & 0xFF) << 8 | (uint32)i;
	const int widths[] = { 1, 15, 16, 17, 31, 33, 63, 64, 65, 79, 80, 100, 112, 127, 128, 129, 191, 192, 256 + 63, 643 };
	for (int w : widths) {
		for (int shift = 0; shift < 4; shift++) {
			const int h = 3, srcPitch = w + 7, dstPitch = 4 * w + 5;
			Common::Array<byte> src((size_t)srcPitch * h);
			for (size_t i = 0; i < src.size(); i++)
				src[i] = (byte)(i * 89 + i / 256 + 17);
			Common::Array<byte> portable((size_t)dstPitch * h + 4, 0xEE), vectors((size_t)dstPitch * h + 4, 0xEE);
			Graphics::clutBlockTo32(portable.data() + shift, src.data(), dstPitch, srcPitch, w, h, map, false);
			Graphics::clutBlockTo32(vectors.data() + shift, src.data(), dstPitch, srcPitch, w, h, map, true);
			for (int y = 0; y < h; y++)
				for (int x = 0; x < w; x++) {
					uint32 v;
					memcpy(&v, portable.data() + shift + y * dstPitch + 4 * x, 4);
					ASSERT_EQ(map[src[(size_t)y * srcPitch + x]], v) << "width " << w << " pixel " << x << "," << y;
				}
			for (int y = 0; y < h; y++)
				for (int k = 4 * w; k < dstPitch; k++)
					ASSERT_EQ(0xEE, portable[shift + y * dstPitch + k]) << "width " << w << " row " << y;
			ASSERT_EQ(0, memcmp(portable.data(), vectors.data(), portable.size())) << "width " << w << " shifted by " << shift
			                                 << (Graphics::clutVectorsAvailable() ? "" : " (no vector steps here)");
			// Row by row through the table made ready, as frames are presented.
			Graphics::ClutRowTable table;
			table.set(map);
			Common::Array<byte> rows((size_t)dstPitch * h + 4, 0xEE);
			for (int y = 0; y < h; y++)
				Graphics::clutRowTo32(rows.data() + shift + y * dstPitch, src.data() + (size_t)y * srcPitch, w, table, true);
			ASSERT_EQ(0, memcmp(portable.data(), rows.data(), portable.size())) << "rows of width " << w << " shifted by " << shift;
			// The block at once through the table made ready.
			Common::Array<byte> block((size_t)dstPitch * h + 4, 0xEE);
			Graphics::clutBlockTo32(block.data() + shift, src.data(), dstPitch, srcPitch, w, h, table, true);
			ASSERT_EQ(0, memcmp(portable.data(), block.data(), portable.size())) << "a block of width " << w << " shifted by " << shift;
		}
	}
}

// Blocks of narrow rows (widths 1 to 17 and either side of 32) and of 1 to 9 rows, their indices
// packed or apart, widened through a table made ready with and without vectors: every pixel
// takes its own row's table value, whichever rows share a step, and the bytes between the rows
// and after the last are left as they were.
TEST(PixelFormats, Clut8BlocksOfNarrowRowsWidenRowByRow) {
	uint32 map[256];
	for (int i = 0; i < 256; i++)
		map[i] = (uint32)(i ^ 0xA5) << 24 | (uint32)(i * 3 + 1) << 16 | (uint32)(255 - i) << 8 | (uint32)(i * 11 & 0xFF);
	Graphics::ClutRowTable table;
	table.set(map);
	Common::Array<int> widths;
	for (int w = 1; w <= 17; w++)
		widths.push_back(w);
	for (int w : { 20, 31, 32, 33, 40 })
		widths.push_back(w);
	for (int w : widths)
		for (int h = 1; h <= 9; h++)
			for (int gap : { 0, 3 })
				for (bool vectors : { false, true }) {
					const int srcPitch = w + gap, dstPitch = 4 * w + 4 * gap + 8;
					Common::Array<byte> src((size_t)srcPitch * h);
					for (size_t i = 0; i < src.size(); i++)
						src[i] = (byte)(i * 71 + i / 7 + 5);
					Common::Array<byte> dst((size_t)dstPitch * h + 16, 0xEE);
					Graphics::clutBlockTo32(dst.data(), src.data(), dstPitch, srcPitch, w, h, table, vectors);
					for (size_t i = 0; i < dst.size(); i++) {
						const int y = (int)i / dstPitch, x = (int)i % dstPitch;
						if (y >= h || x >= 4 * w) {
							ASSERT_EQ(0xEE, dst[i]) << "width " << w << " height " << h << " gap " << gap << " byte " << i
							                        << (vectors ? " vectors" : "");
							continue;
						}
						if (x % 4)
							continue;
						uint32 v;
						memcpy(&v, &dst[i], 4);
						ASSERT_EQ(map[src[(size_t)y * srcPitch + x / 4]], v) << "width " << w << " height " << h << " gap "
						                                                     << gap << " pixel " << x / 4 << "," << y
						                                                     << (vectors ? " vectors" : "");
					}
				}
}

// A table whose entries are all one value, then the same table with one entry changed, then
// with all (their top bytes 0, as frames' values have them, then not): rows and blocks through
// it, with and without vectors, at widths either side of the steps, show each index's value in
// that table, and nothing past the rows is written.
TEST(PixelFormats, Clut8RowsThroughATableOfOneValueAndAfterIt) {
	const int widths[] = { 1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 47, 48, 64, 65, 129 };
	Graphics::ClutRowTable table;
	for (int step = 0; step < 4; step++) {
		uint32 map[256];
		for (int i = 0; i < 256; i++)
			map[i] = step == 2 ? (uint32)i * 0x00020305u : step == 3 ? (uint32)(i + 1) * 0x01020305u : 0xFF102030u;
		if (step == 1)
			map[77] = 0x00ABCDEFu;
		table.set(map);
		for (int w : widths) {
			const int h = 4, srcPitch = w + 3, dstPitch = 4 * w + 8;
			Common::Array<byte> src((size_t)srcPitch * h);
			for (size_t i = 0; i < src.size(); i++)
				src[i] = (byte)(i * 5 + 77);
			for (bool vectors : { false, true }) {
				for (bool block : { false, true }) {
					Common::Array<byte> dst((size_t)dstPitch * h, 0xEE);
					if (block)
						Graphics::clutBlockTo32(dst.data(), src.data(), dstPitch, srcPitch, w, h, table, vectors);
					else
						for (int y = 0; y < h; y++)
							Graphics::clutRowTo32(dst.data() + y * dstPitch, src.data() + y * srcPitch, w, table, vectors);
					for (int y = 0; y < h; y++) {
						for (int x = 0; x < w; x++) {
							uint32 v;
							memcpy(&v, dst.data() + y * dstPitch + 4 * x, 4);
							ASSERT_EQ(map[src[(size_t)y * srcPitch + x]], v) << "step " << step << " width " << w << " pixel "
							                                                 << x << "," << y << (vectors ? " vectors" : "")
							                                                 << (block ? " block" : "");
						}
						for (int k = 4 * w; k < dstPitch; k++)
							ASSERT_EQ(0xEE, dst[y * dstPitch + k]) << "step " << step << " width " << w << " row " << y;
					}
				}
			}
		}
	}
}

// Rows of lengths either side of the 16-, 32- and 64-byte steps written over rows that differ in
// a byte or two (at either end, either side of a step, far apart) or in none: every width of
// steps copies every byte that differs, finds the columns from the first to the last, and neither
// copies nor looks past the row, where the source differs too.
TEST(PixelFormats, ChangedBytesOfRowsAreCopiedAndFound) {
	const int lengths[] = { 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 191, 192, 200, 257, 643 };
	for (int n : lengths) {
		const int places[][2] = { { -1, -1 },   { 0, 0 },         { n - 1, n - 1 }, { 0, n - 1 },       { n / 2, n / 2 },
		                          { 15, 16 },   { 31, 32 },       { 63, 64 },       { 64, n - 1 },      { 1, n - 2 },
		                          { 0, n / 3 }, { n - 65, n - 1 }, { 127, 128 },    { n - 129, n - 64 } };
		for (const int *p : places) {
			if (p[0] >= n || p[1] >= n || p[0] < -1 || p[1] < -1 || (p[0] < 0) != (p[1] < 0) || p[0] > p[1])
				continue;
			for (Graphics::VectorWidth widest : { Graphics::kNoVectors, Graphics::kVectors256, Graphics::kVectors512 }) {
				// Both rows have guard bytes either side, which differ between them.
				Common::Array<byte> dst(n + 128), src(n + 128);
				for (int i = 0; i < n + 128; i++) {
					dst[i] = (byte)(i * 31 + 7);
					src[i] = i >= 64 && i < 64 + n ? dst[i] : (byte)~dst[i];
				}
				for (int k = 0; k < 2 && p[0] >= 0; k++)
					src[64 + p[k]] ^= (byte)(0x40 >> k);
				const Common::Array<byte> before = dst;
				int first = -5, end = -5;
				Graphics::copyChangedBytes(dst.data() + 64, src.data() + 64, n, first, end, widest);
				SCOPED_TRACE(testing::Message() << "length " << n << ", changed " << p[0] << " and " << p[1] << ", widest " << (int)widest);
				EXPECT_EQ(p[0] < 0 ? 0 : p[0], first);
				EXPECT_EQ(p[0] < 0 ? 0 : p[1] + 1, end);
				for (int i = 0; i < n + 128; i++)
					ASSERT_EQ(i >= 64 && i < 64 + n ? src[i] : before[i], dst[i]) << "byte " << i - 64;
			}
		}
	}
}

// Blocks of rows of every length from 1 to 17 and either side of the 16-, 32- and 64-byte steps,
// in buffers with bytes between the rows that differ: each row differs in its own places (none,
// either end, both, inside) and every width of steps copies each row's changed bytes, tells each
// row's own columns and leaves the bytes between the rows as they are.
TEST(PixelFormats, ChangedBytesOfBlocksAreCopiedAndFoundRowByRow) {
	const int extra[] = { 31, 32, 33, 47, 63, 64, 65, 100, 129 };
	Common::Array<int> lengths;
	for (int n = 1; n <= 17; n++)
		lengths.push_back(n);
	for (int n : extra)
		lengths.push_back(n);
	for (int n : lengths) {
		// The changed bytes of each row: first and last (-1: none).
		const int places[][2] = { { -1, -1 }, { 0, 0 }, { n - 1, n - 1 }, { 0, n - 1 }, { n / 2, n / 2 },
		                          { n / 3, n - 1 - n / 4 }, { -1, -1 }, { MIN(16, n - 1), MIN(16, n - 1) } };
		const int h = (int)ARRAYSIZE(places), dstPitch = n + 5, srcPitch = n + 11;
		for (Graphics::VectorWidth widest : { Graphics::kNoVectors, Graphics::kVectors256, Graphics::kVectors512 }) {
			Common::Array<byte> dst((size_t)dstPitch * h + 64), src((size_t)srcPitch * h + 64);
			for (size_t i = 0; i < dst.size(); i++)
				dst[i] = (byte)(i * 29 + 3);
			for (size_t i = 0; i < src.size(); i++)
				src[i] = (byte)~(i * 13);
			for (int y = 0; y < h; y++) {
				memcpy(&src[32 + (size_t)y * srcPitch], &dst[32 + (size_t)y * dstPitch], n);
				for (int k = 0; k < 2 && places[y][0] >= 0; k++)
					src[32 + (size_t)y * srcPitch + places[y][k]] ^= (byte)(0x81 >> k);
			}
			const Common::Array<byte> before = dst;
			Common::Array<uint16> spans(2 * h, 0xBEEF);
			Graphics::copyChangedRows(&dst[32], dstPitch, &src[32], srcPitch, n, h, spans.data(), widest);
			for (int y = 0; y < h; y++) {
				SCOPED_TRACE(testing::Message() << "length " << n << ", row " << y << ", widest " << (int)widest);
				EXPECT_EQ(places[y][0] < 0 ? 0 : places[y][0], spans[2 * y]);
				EXPECT_EQ(places[y][0] < 0 ? 0 : places[y][1] + 1, spans[2 * y + 1]);
			}
			for (size_t i = 0; i < dst.size(); i++) {
				const int at = (int)i - 32, y = at / dstPitch, x = at % dstPitch;
				const bool inRow = at >= 0 && y < h && x < n;
				ASSERT_EQ(inRow ? src[32 + (size_t)y * srcPitch + x] : before[i], dst[i])
				    << "length " << n << ", byte " << at << ", widest " << (int)widest;
			}
			// The box of what changed, for runs of the rows: all of them, from the second on, the
			// two whose spans reach furthest apart, one that changed nothing, one row.
			const int runs[][2] = { { 0, h }, { 1, h - 1 }, { 2, 4 }, { 6, 1 }, { 4, 1 }, { 6, 2 } };
			for (const int *run : runs) {
				SCOPED_TRACE(testing::Message() << "length " << n << ", rows " << run[0] << " to " << run[0] + run[1]
				                                << ", widest " << (int)widest);
				Common::Array<byte> again = before;
				Graphics::ChangedBox box;
				box.top = box.bottom = box.first = box.end = box.bytes = -7;
				Graphics::copyChangedRows(&again[32 + (size_t)run[0] * dstPitch], dstPitch, &src[32 + (size_t)run[0] * srcPitch],
				                          srcPitch, n, run[1], spans.data(), box, widest);
				Graphics::ChangedBox expected;
				bool any = false;
				for (int y = run[0]; y < run[0] + run[1]; y++) {
					if (places[y][0] < 0)
						continue;
					const int i = y - run[0];
					expected.top = any ? expected.top : i;
					expected.bottom = i + 1;
					expected.first = any ? MIN(expected.first, places[y][0]) : places[y][0];
					expected.end = any ? MAX(expected.end, places[y][1] + 1) : places[y][1] + 1;
					expected.bytes += places[y][1] + 1 - places[y][0];
					any = true;
				}
				EXPECT_EQ(expected.top, box.top);
				EXPECT_EQ(expected.bottom, box.bottom);
				EXPECT_EQ(expected.first, box.first);
				EXPECT_EQ(expected.end, box.end);
				EXPECT_EQ(expected.bytes, box.bytes);
			}
		}
	}
}

// Rows of 8-bit pixels of lengths either side of the 32-pixel steps, each with a few pixels that
// show an entry of a set and the rest entries that are not in it: the span found runs from the
// first to the last of them, with the vector steps and without. Each entry of the set is met in
// turn (both halves of the table, every bit of their bytes), and a row showing none finds none.
TEST(PixelFormats, Clut8RowsFindTheirPixelsOfASetOfEntries) {
	const int widths[] = { 1, 2, 7, 8, 9, 16, 17, 31, 32, 33, 40, 63, 64, 65, 95, 96, 97, 130 };
	for (int shown = 0; shown < 256; shown++) {
		// The set: entry shown and every entry 37 or more away from it on the circle (shown + 128 too).
		byte flagged[256];
		for (int i = 0; i < 256; i++)
			flagged[i] = i == shown || ((i - shown + 256) % 256 >= 37 && (shown - i + 256) % 256 >= 37);
		Graphics::ClutEntrySet set;
		set.set(flagged);
		for (int w : widths) {
			// Places of the pixels of the set: none, one, or two apart, at either end and inside.
			const int places[][2] = { { -1, -1 }, { 0, 0 }, { w - 1, w - 1 }, { 0, w - 1 }, { w / 3, w / 2 },
			                          { w - 1 - w / 4, w - 1 }, { MIN(31, w - 1), MIN(32, w - 1) },
			                          { MIN(63, w - 1), MIN(64, w - 1) } };
			for (const int *p : places) {
				Common::Array<byte> row(w);
				// Entries near the shown one, none in the set.
				for (int x = 0; x < w; x++)
					row[x] = (byte)(shown + 1 + (x * 7) % 35);
				if (p[0] >= 0) {
					row[p[0]] = (byte)shown;
					row[p[1]] = (byte)(shown + 128);
				}
				for (bool vectors : { false, true }) {
					int first = -7, end = -7;
					Graphics::clutEntrySpan(row.data(), w, set, first, end, vectors);
					const int wantFirst = p[0] < 0 ? 0 : p[0], wantEnd = p[0] < 0 ? 0 : p[1] + 1;
					ASSERT_EQ(wantFirst, first) << "entry " << shown << " width " << w << " at " << p[0] << " and " << p[1]
					                            << (vectors ? " vectors" : "");
					ASSERT_EQ(wantEnd, end) << "entry " << shown << " width " << w << " at " << p[0] << " and " << p[1]
					                        << (vectors ? " vectors" : "");
				}
			}
		}
	}
}

// 32-bit pixels whose components are whole bytes, in every such layout and at widths either side
// of the eight-pixel steps, from every byte offset: the shuffles and the shifts each give the
// colour the format's own conversion gives, and nothing is written past the row.
TEST(PixelFormats, ByteComponentPixelsTo32TheSameWithAndWithoutVectors) {
	const Graphics::PixelFormat formats[] = {
		Graphics::PixelFormat::createFormatARGB32(), Graphics::PixelFormat::createFormatRGBA32(),
		Graphics::PixelFormat::createFormatBGRA32(), Graphics::PixelFormat::createFormatABGR32(),
		Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0), Graphics::PixelFormat(4, 8, 8, 8, 0, 0, 24, 8, 0),
	};
	for (const Graphics::PixelFormat &format : formats) {
		Graphics::ByteComponentMoves moves;
		ASSERT_TRUE(moves.set(format)) << format.toString().c_str();
		for (int w = 1; w <= 40; w++) {
			for (int offset = 0; offset < 4; offset++) {
				// Every byte of every pixel differs from the others.
				Common::Array<byte> src((size_t)4 * w + offset);
				for (size_t i = 0; i < src.size(); i++)
					src[i] = (byte)(i * 67 + 29);
				for (bool vectors : { false, true }) {
					Common::Array<uint32> dst(w + 1, 0xDEADBEEF);
					Graphics::byteComponentsTo32(dst.data(), src.data() + offset, w, moves, vectors);
					for (int x = 0; x < w; x++) {
						uint32 v;
						memcpy(&v, src.data() + offset + 4 * x, 4);
						byte r, g, b;
						format.colorToRGB(v, r, g, b);
						ASSERT_EQ((uint32)r << 16 | (uint32)g << 8 | b, dst[x])
						    << format.toString().c_str() << " width " << w << " offset " << offset << " pixel " << x
						    << (vectors ? " vectors" : "");
					}
					ASSERT_EQ(0xDEADBEEFu, dst[w]) << format.toString().c_str() << " width " << w << ": nothing past the row";
				}
			}
		}
	}
	// Components that are not whole bytes are not moved this way.
	Graphics::ByteComponentMoves moves;
	EXPECT_FALSE(moves.set(Graphics::PixelFormat::createFormatRGB565()));
	EXPECT_FALSE(moves.set(Graphics::PixelFormat::createFormatCLUT8()));
	EXPECT_FALSE(moves.set(Graphics::PixelFormat(4, 8, 8, 8, 0, 20, 12, 4, 0)));
}

TEST(SurfaceCreate, ASizeWithoutPixelsMakesAnEmptySurface) {
	const struct {
		int16 w, h;
	} cases[] = { { -5, 10 }, { 10, -5 }, { -32768, 6 }, { -1, -1 } };
	for (const auto &c : cases) {
		Graphics::Surface s;
		s.create(c.w, c.h, Graphics::PixelFormat::createFormatCLUT8());
		EXPECT_EQ(nullptr, s.getPixels()) << c.w << " x " << c.h;
		EXPECT_EQ(0, s.w) << c.w << " x " << c.h;
		EXPECT_EQ(0, s.h) << c.w << " x " << c.h;
		EXPECT_EQ(0, s.pitch) << c.w << " x " << c.h;
		s.free();
	}
	Graphics::Surface s;
	s.create(7, 3, Graphics::PixelFormat::createFormatCLUT8());
	ASSERT_NE(nullptr, s.getPixels());
	EXPECT_EQ(7, s.w);
	EXPECT_EQ(3, s.h);
	EXPECT_EQ(7, s.pitch);
	s.free();
}

// Surfaces of every size come out zeroed, also where the memory of one just freed is given
// again, and hold a write to their last pixel: small ones, those of 1 MiB and more, one just
// past 2 MiB and a 6 MiB one.
TEST(SurfaceCreate, EverySizeComesOutZeroedAfterAnotherWasFreed) {
	const struct {
		int16 w, h;
		int bpp;
	} cases[] = { { 64, 48, 2 }, { 640, 480, 2 }, { 640, 480, 4 }, { 1024, 513, 4 }, { 256, 6144, 4 } };
	for (const auto &c : cases) {
		const PixelFormat format = c.bpp == 2 ? PixelFormat::createFormatRGB565() : PixelFormat::createFormatARGB32();
		for (int round = 0; round < 3; round++) {
			Surface s;
			s.create(c.w, c.h, format);
			ASSERT_NE(nullptr, s.getPixels()) << c.w << " x " << c.h;
			const size_t n = (size_t)s.pitch * s.h;
			const byte *p = (const byte *)s.getPixels();
			size_t nonZero = 0;
			for (size_t i = 0; i < n; i++)
				nonZero += p[i] != 0;
			EXPECT_EQ(0u, nonZero) << c.w << " x " << c.h << " x " << c.bpp << ", round " << round;
			// Every byte written, so that a surface given the same memory next finds it used.
			memset(s.getPixels(), 0xA5, n);
			s.setPixel(c.w - 1, c.h - 1, 0x1234);
			EXPECT_EQ(0x1234u, s.getPixel(c.w - 1, c.h - 1));
			s.free();
		}
	}
}

// Pixels that memory cannot give fail as any allocation does, not as an empty surface that the
// game would go on drawing nothing into; a negative size is still an empty surface.
TEST(SurfaceMemory, PixelsThatMemoryCannotGiveThrow) {
	Graphics::Surface negative;
	negative.create(-5, 10, Graphics::PixelFormat::createFormatCLUT8());
	EXPECT_EQ(negative.w, 0);
	EXPECT_EQ(negative.h, 0);
	EXPECT_EQ(negative.getPixels(), nullptr);

	Testing::expectOutOfMemory(64, [] { return true; }, [] {
		// 256 MB of pixels.
		Graphics::Surface s;
		s.create(8192, 8192, Graphics::PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0));
	});
}
