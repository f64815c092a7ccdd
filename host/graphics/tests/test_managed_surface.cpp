#include <gtest/gtest.h>
#include "common/ptr.h"
#include "graphics/managed_surface.h"
#include "common/array.h"
#include <functional>

using Graphics::ManagedSurface;
using Graphics::PixelFormat;
using Graphics::Surface;

namespace {

// Records every dirty rectangle reported to it.
class RecordingSurface : public ManagedSurface {
public:
	using ManagedSurface::ManagedSurface;
	void addDirtyRect(const Common::Rect &r) override {
		rects.push_back(r);
		ManagedSurface::addDirtyRect(r);
	}
	void clearDirtyRects() override { rects.clear(); }
	Common::Array<Common::Rect> rects;
	// Union of everything reported.
	Common::Rect all() const {
		Common::Rect u;
		for (const Common::Rect &r : rects)
			u.extend(r);
		return u;
	}
};

// A 4 x 3 source of 8-bit pixels numbered 1..12 with one transparent pixel (0) at (1, 1).
Surface makeSource() {
	Surface s;
	s.create(4, 3, PixelFormat::createFormatCLUT8());
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 4; x++)
			s.setPixel(x, y, (uint32)(y * 4 + x + 1));
	s.setPixel(1, 1, 0);
	return s;
}

TEST(ManagedSurfaceBlit, OpaqueAndTransparentBlitsClipAtEveryEdge) {
	Surface src = makeSource();
	struct { int x, y; } positions[] = {{2, 2}, {-2, 1}, {3, -2}, {7, 3}, {1, 5}, {-3, -2}, {8, 6}, {-4, 0}, {0, 7}};
	for (auto p : positions) {
		for (int mode = 0; mode < 3; mode++) {
			RecordingSurface dst(10, 7);
			dst.fillRect(dst.getBounds(), 200);
			dst.clearDirtyRects();
			Common::Point pos((int16)p.x, (int16)p.y);
			if (mode == 0)
				dst.blitFrom(src, pos);
			else if (mode == 1)
				dst.transBlitFrom(src, pos, 0);
			else
				dst.transBlitFrom(src, pos, 0, true); // mirrored left to right
			SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y << " mode " << mode);
			Common::Rect expectedArea((int16)p.x, (int16)p.y, (int16)(p.x + 4), (int16)(p.y + 3));
			expectedArea.clip(dst.getBounds());
			for (int y = 0; y < 7; y++)
				for (int x = 0; x < 10; x++) {
					int sx = x - p.x, sy = y - p.y;
					uint32 expected = 200;
					if (sx >= 0 && sx < 4 && sy >= 0 && sy < 3) {
						uint32 v = src.getPixel(mode == 2 ? 3 - sx : sx, sy);
						expected = (mode == 0 || v != 0) ? v : 200;
					}
					ASSERT_EQ(dst.getPixel(x, y), expected) << x << "," << y;
				}
			if (expectedArea.isEmpty())
				EXPECT_TRUE(dst.rects.empty());
			else
				EXPECT_EQ(dst.all(), expectedArea);
		}
	}
	src.free();
}

// Opaque copies of the same format take their rows from the source's pitch to the destination's:
// a part of a surface onto itself (overlapping it below, above or beside, which copies from the
// bottom row up where it must), a part of a wider surface onto a narrower one, and whole rows
// from a surface of the same width or from the surface itself.
TEST(ManagedSurfaceBlit, CopiesOfTheSameFormatTakeEachRowOnceWhereverTheyOverlap) {
	const struct Case {
		const char *name;
		enum { kItself, kWider, kSameWidth } from;
		Common::Rect part;
		Common::Point at;
		int bpp;
	} cases[] = {
		{"onto itself, two rows lower", Case::kItself, Common::Rect(1, 1, 6, 5), Common::Point(2, 3), 1},
		{"onto itself, a row higher", Case::kItself, Common::Rect(1, 2, 6, 6), Common::Point(0, 1), 1},
		{"onto itself, beside", Case::kItself, Common::Rect(0, 2, 5, 4), Common::Point(2, 2), 1},
		{"onto itself, lower, clipped", Case::kItself, Common::Rect(0, 0, 7, 4), Common::Point(3, 5), 1},
		{"onto itself, lower, four bytes a pixel", Case::kItself, Common::Rect(1, 0, 4, 5), Common::Point(2, 1), 4},
		{"from a wider surface", Case::kWider, Common::Rect(3, 1, 9, 5), Common::Point(1, 2), 1},
		{"from a wider surface, four bytes a pixel", Case::kWider, Common::Rect(2, 0, 8, 3), Common::Point(0, 3), 4},
		{"whole rows from a wider surface", Case::kWider, Common::Rect(2, 1, 10, 5), Common::Point(0, 2), 1},
		{"whole rows from a surface of the same width", Case::kSameWidth, Common::Rect(0, 1, 8, 6), Common::Point(0, 2), 1},
		{"whole rows, clipped, four bytes a pixel", Case::kSameWidth, Common::Rect(0, 0, 8, 7), Common::Point(0, 3), 4},
		{"whole rows onto itself, two rows lower", Case::kItself, Common::Rect(0, 0, 8, 5), Common::Point(0, 2), 1},
		{"whole rows onto itself, a row higher", Case::kItself, Common::Rect(0, 1, 8, 7), Common::Point(0, 0), 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const PixelFormat format = c.bpp == 1 ? PixelFormat::createFormatCLUT8() : PixelFormat::createFormatARGB32();
		ManagedSurface wide(12, 7, format), same(8, 7, format), dst(8, 7, format);
		for (int y = 0; y < 7; y++) {
			for (int x = 0; x < 12; x++)
				wide.setPixel(x, y, (uint32)(y * 12 + x + 1) * (c.bpp == 1 ? 1 : 0x010101));
			for (int x = 0; x < 8; x++)
				same.setPixel(x, y, (uint32)(160 + y * 8 + x) * (c.bpp == 1 ? 1 : 0x010101));
			for (int x = 0; x < 8; x++)
				dst.setPixel(x, y, (uint32)(100 + y * 8 + x) * (c.bpp == 1 ? 1 : 0x010101));
		}
		const ManagedSurface &src = c.from == Case::kItself ? dst : c.from == Case::kWider ? wide : same;
		// What each pixel must show, from the pixels as they were before the copy.
		Common::Array<uint32> before, expected;
		for (int y = 0; y < 7; y++)
			for (int x = 0; x < src.w; x++)
				before.push_back(src.getPixel(x, y));
		for (int y = 0; y < 7; y++)
			for (int x = 0; x < 8; x++) {
				const int sx = x - c.at.x + c.part.left, sy = y - c.at.y + c.part.top;
				const bool inside = sx >= c.part.left && sx < c.part.right && sy >= c.part.top && sy < c.part.bottom;
				expected.push_back(inside ? before[sy * src.w + sx] : dst.getPixel(x, y));
			}
		dst.blitFrom(src, c.part, c.at);
		for (int y = 0; y < 7; y++)
			for (int x = 0; x < 8; x++)
				ASSERT_EQ(expected[y * 8 + x], dst.getPixel(x, y)) << x << "," << y;
	}
}

TEST(ManagedSurfaceBlit, SubRectangleAndScaledBlits) {
	Surface src = makeSource();
	ManagedSurface dst(8, 6);
	// The right 2 x 2 corner of the source at (5, 4): clipped to the destination's last 2 rows.
	dst.blitFrom(src, Common::Rect(2, 1, 4, 3), Common::Point(5, 4));
	EXPECT_EQ(dst.getPixel(5, 4), 7u);
	EXPECT_EQ(dst.getPixel(6, 5), 12u);
	EXPECT_EQ(dst.getPixel(4, 4), 0u);
	// Doubling a 4 x 3 source into 8 x 6: each source pixel covers a 2 x 2 block.
	ManagedSurface big(8, 6);
	big.fillRect(big.getBounds(), 50);
	big.transBlitFrom(src, src.getBounds(), Common::Rect(0, 0, 8, 6), 0);
	for (int y = 0; y < 6; y++)
		for (int x = 0; x < 8; x++) {
			uint32 v = src.getPixel(x / 2, y / 2);
			EXPECT_EQ(big.getPixel(x, y), v ? v : 50u) << x << "," << y;
		}
	// Halving into a rectangle partly outside.
	ManagedSurface small(3, 3);
	small.blitFrom(src, src.getBounds(), Common::Rect(1, 1, 3, 4));
	EXPECT_EQ(small.getPixel(1, 1), 1u);
	EXPECT_EQ(small.getPixel(2, 1), 3u);
	EXPECT_EQ(small.getPixel(0, 0), 0u);
	src.free();
}

// Opaque 8-bit blits onto 32-bit surfaces take each index's palette colour, its red, green and
// blue bytes where the format puts them, inside the clipped destination only: odd widths, a
// part of the source (its rows wider than the part), positions across the edges.
TEST(ManagedSurfaceBlit, PaletteBlitsOntoTrueColourTakeTheColoursInOrder) {
	byte pal[256 * 3];
	for (int i = 0; i < 256; i++) {
		pal[i * 3] = (byte)i;
		pal[i * 3 + 1] = (byte)(i ^ 0x5A);
		pal[i * 3 + 2] = (byte)(255 - i);
	}
	Surface src;
	src.create(75, 6, PixelFormat::createFormatCLUT8());
	for (int y = 0; y < 6; y++)
		for (int x = 0; x < 75; x++)
			src.setPixel(x, y, (uint32)(x * 29 + y * 71) & 0xFF);
	struct PaletteBlitCase {
		const char *name;
		Common::Rect part;
		Common::Point at;
	} cases[] = {
		{"whole source", Common::Rect(0, 0, 75, 6), Common::Point(0, 0)},
		{"odd part", Common::Rect(3, 1, 36, 5), Common::Point(5, 2)},
		{"one pixel", Common::Rect(74, 5, 75, 6), Common::Point(79, 7)},
		{"across the left and top", Common::Rect(0, 0, 70, 6), Common::Point(-9, -2)},
		{"across the right and bottom", Common::Rect(1, 0, 58, 6), Common::Point(40, 5)},
	};
	for (PixelFormat f : {PixelFormat::createFormatRGBA32(), PixelFormat::createFormatBGRA32()}) {
		for (const PaletteBlitCase &c : cases) {
			SCOPED_TRACE(std::string(c.name) + (f == PixelFormat::createFormatRGBA32() ? " RGBA32" : " BGRA32"));
			ManagedSurface dst(83, 9, f);
			const uint32 background = f.ARGBToColor(1, 2, 3, 4);
			dst.fillRect(dst.getBounds(), background);
			dst.blitFrom(src, c.part, c.at, pal);
			for (int y = 0; y < 9; y++)
				for (int x = 0; x < 83; x++) {
					const int sx = x - c.at.x + c.part.left, sy = y - c.at.y + c.part.top;
					uint8 a, r, g, b;
					f.colorToARGB(dst.getPixel(x, y), a, r, g, b);
					if (sx < c.part.left || sx >= c.part.right || sy < c.part.top || sy >= c.part.bottom) {
						ASSERT_EQ(dst.getPixel(x, y), background) << "outside, pixel " << x << "," << y;
						continue;
					}
					const uint32 i = src.getPixel(sx, sy);
					ASSERT_EQ(r, pal[i * 3]) << "pixel " << x << "," << y;
					ASSERT_EQ(g, pal[i * 3 + 1]) << "pixel " << x << "," << y;
					ASSERT_EQ(b, pal[i * 3 + 2]) << "pixel " << x << "," << y;
					ASSERT_EQ(a, 255) << "pixel " << x << "," << y;
				}
		}
	}
	src.free();
}

TEST(ManagedSurfaceBlit, AlphaAndPaletteOntoTrueColour) {
	PixelFormat rgba = PixelFormat::createFormatRGBA32();
	byte pal[256 * 3] = {0};
	pal[3 * 1 + 0] = 255; // entry 1 red
	pal[3 * 2 + 2] = 200; // entry 2 blue
	Surface src;
	src.create(2, 1, PixelFormat::createFormatCLUT8());
	src.setPixel(0, 0, 1);
	src.setPixel(1, 0, 2);

	struct AlphaCase {
		uint32 alpha;
		uint8 r0, b1; // expected red of pixel 0 and blue of pixel 1 over a grey (100) background
	} cases[] = {{255, 255, 200}, {128, 178, 150}, {0, 100, 100}};
	for (const AlphaCase &c : cases) {
		ManagedSurface dst(2, 1, rgba);
		dst.fillRect(dst.getBounds(), rgba.RGBToColor(100, 100, 100));
		dst.transBlitFrom(src, Common::Point(0, 0), 99, false, 0, c.alpha, pal);
		uint8 a, r, g, b;
		rgba.colorToARGB(dst.getPixel(0, 0), a, r, g, b);
		EXPECT_NEAR(r, c.r0, 1) << "alpha " << c.alpha;
		EXPECT_NEAR(g, c.alpha == 255 ? 0 : (c.alpha ? 50 : 100), 1) << "alpha " << c.alpha;
		rgba.colorToARGB(dst.getPixel(1, 0), a, r, g, b);
		EXPECT_NEAR(b, c.b1, 1) << "alpha " << c.alpha;
	}
	// The source's own alpha channel blends, the key colour is skipped, overrideColor recolours.
	Surface argb;
	argb.create(3, 1, rgba);
	argb.setPixel(0, 0, rgba.ARGBToColor(0, 255, 255, 255));
	argb.setPixel(1, 0, rgba.ARGBToColor(255, 0, 255, 0));
	argb.setPixel(2, 0, rgba.ARGBToColor(51, 255, 0, 0));
	ManagedSurface dst(3, 1, rgba);
	dst.fillRect(dst.getBounds(), rgba.RGBToColor(0, 0, 0));
	dst.transBlitFrom(argb, Common::Point(0, 0), rgba.ARGBToColor(255, 0, 255, 0));
	uint8 a, r, g, b;
	rgba.colorToARGB(dst.getPixel(0, 0), a, r, g, b);
	EXPECT_EQ(r, 0); // fully transparent pixel
	rgba.colorToARGB(dst.getPixel(1, 0), a, r, g, b);
	EXPECT_EQ(g, 0); // key colour skipped
	rgba.colorToARGB(dst.getPixel(2, 0), a, r, g, b);
	EXPECT_EQ(r, 51); // 20% of red over black
	ManagedSurface over(3, 1, rgba);
	over.transBlitFrom(argb, Common::Point(0, 0), 1, false, rgba.RGBToColor(0, 0, 255));
	rgba.colorToARGB(over.getPixel(1, 0), a, r, g, b);
	EXPECT_EQ(b, 255);
	EXPECT_EQ(g, 0);

	// On an 8-bit destination alpha below 128 draws nothing, 128 and above draws.
	ManagedSurface clut(2, 1);
	clut.transBlitFrom(src, Common::Point(0, 0), 0, false, 0, 127);
	EXPECT_EQ(clut.getPixel(0, 0), 0u);
	clut.transBlitFrom(src, Common::Point(0, 0), 0, false, 0, 128);
	EXPECT_EQ(clut.getPixel(0, 0), 1u);
	// Opaque 8-bit blit onto true colour with the source surface's own palette.
	ManagedSurface msrc;
	msrc.copyFrom(src);
	msrc.setPalette(pal, 0, 256);
	ManagedSurface tc(2, 1, rgba);
	tc.blitFrom(msrc);
	EXPECT_EQ(tc.getPixel(0, 0), rgba.RGBToColor(255, 0, 0));
	EXPECT_EQ(tc.getPixel(1, 0), rgba.RGBToColor(0, 0, 200));
	argb.free();
	src.free();
}

TEST(ManagedSurfaceDirty, EveryDrawingOperationReportsItsClippedArea) {
	RecordingSurface s(20, 10);
	Surface src;
	src.create(4, 4, PixelFormat::createFormatCLUT8());
	byte buf[16] = {0};
	struct OpCase {
		const char *name;
		std::function<void()> op;
		Common::Rect expected;
	} cases[] = {
		{"fillRect", [&] { s.fillRect(Common::Rect(-3, 2, 5, 4), 1); }, Common::Rect(0, 2, 5, 4)},
		{"frameRect", [&] { s.frameRect(Common::Rect(15, 8, 25, 12), 1); }, Common::Rect(15, 8, 20, 10)},
		{"hLine", [&] { s.hLine(18, 3, 2, 1); }, Common::Rect(2, 3, 19, 4)},
		{"vLine", [&] { s.vLine(4, -5, 20, 1); }, Common::Rect(4, 0, 5, 10)},
		{"drawLine", [&] { s.drawLine(1, 1, 6, 4, 1); }, Common::Rect(1, 1, 7, 5)},
		{"drawRoundRect", [&] { s.drawRoundRect(Common::Rect(2, 2, 12, 9), 3, 1, false); }, Common::Rect(2, 2, 12, 9)},
		{"setPixel", [&] { s.setPixel(19, 9, 1); }, Common::Rect(19, 9, 20, 10)},
		{"copyRectToSurface", [&] { s.copyRectToSurface(buf, 4, 18, -1, 4, 4); }, Common::Rect(18, 0, 20, 3)},
		{"blitFrom", [&] { s.blitFrom(src, Common::Point(-2, 8)); }, Common::Rect(0, 8, 2, 10)},
		{"transBlitFrom", [&] { s.transBlitFrom(src, Common::Point(3, 3), 5); }, Common::Rect(3, 3, 7, 7)},
	};
	for (const OpCase &c : cases) {
		s.clearDirtyRects();
		c.op();
		EXPECT_EQ(s.all(), c.expected) << c.name;
	}
	// Outside the surface: nothing drawn, nothing reported.
	s.clearDirtyRects();
	s.fillRect(Common::Rect(30, 30, 40, 40), 1);
	s.blitFrom(src, Common::Point(25, 0));
	s.hLine(0, -1, 10, 1);
	EXPECT_TRUE(s.rects.empty());
	// Raw pixel writes report nothing.
	*(byte *)s.getBasePtr(0, 0) = 9;
	EXPECT_TRUE(s.rects.empty());
	src.free();
}

TEST(ManagedSurfaceView, ViewSharesPixelsAndReportsToItsOwner) {
	RecordingSurface owner(20, 10);
	ManagedSurface view(owner, Common::Rect(5, 3, 15, 8));
	EXPECT_TRUE(view.isView());
	EXPECT_EQ(view.w, 10);
	EXPECT_EQ(view.h, 5);
	owner.clearDirtyRects();
	view.fillRect(Common::Rect(-2, -2, 3, 3), 4);
	EXPECT_EQ(owner.getPixel(5, 3), 4u);
	EXPECT_EQ(owner.getPixel(7, 5), 4u);
	EXPECT_EQ(owner.getPixel(4, 3), 0u); // clipped to the view, not the owner
	EXPECT_EQ(owner.getPixel(8, 3), 0u);
	ASSERT_EQ(owner.rects.size(), 1u);
	EXPECT_EQ(owner.rects[0], Common::Rect(5, 3, 8, 6));
	// A view over an area partly outside the owner is clipped to it.
	ManagedSurface edge(owner, Common::Rect(15, 5, 30, 30));
	EXPECT_EQ(edge.w, 5);
	EXPECT_EQ(edge.h, 5);
	edge.fillRect(edge.getBounds(), 6);
	EXPECT_EQ(owner.getPixel(19, 9), 6u);
	// A deep copy no longer shares pixels.
	ManagedSurface copy(view);
	EXPECT_FALSE(copy.isView());
	copy.fillRect(copy.getBounds(), 8);
	EXPECT_EQ(owner.getPixel(5, 3), 4u);
}

TEST(ManagedSurfaceMisc, CopyOverASurfaceOfTheSameShapeReportsItWhole) {
	// Onto its own pixels of the source's size and format, onto others, and onto a view (which
	// keeps its owner's pixels).
	Surface src = makeSource();
	RecordingSurface same(4, 3);
	RecordingSurface other(9, 9);
	RecordingSurface owner(10, 10);
	RecordingSurface view(owner, Common::Rect(2, 2, 6, 5));
	const struct {
		const char *name;
		RecordingSurface &dest;
		Common::Rect reported;
	} cases[] = {
		{"same shape", same, Common::Rect(4, 3)},
		{"another size", other, Common::Rect(4, 3)},
		{"a view", view, Common::Rect(4, 3)},
	};
	for (const auto &c : cases) {
		c.dest.fillRect(c.dest.getBounds(), 0x55);
		c.dest.clearDirtyRects();
		c.dest.copyFrom(src);
		EXPECT_EQ(c.dest.w, 4) << c.name;
		EXPECT_EQ(c.dest.h, 3) << c.name;
		EXPECT_EQ(c.dest.all(), c.reported) << c.name;
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < 4; x++)
				EXPECT_EQ(c.dest.getPixel(x, y), src.getPixel(x, y)) << c.name << " at " << x << "," << y;
	}
	EXPECT_EQ(owner.getPixel(3, 2), src.getPixel(1, 0)); // the view wrote into its owner
	src.free();
}

TEST(ManagedSurfaceMisc, TransparentColourPaletteScaleAndCopy) {
	ManagedSurface s(4, 2);
	EXPECT_FALSE(s.hasTransparentColor());
	s.setTransparentColor(7);
	EXPECT_TRUE(s.hasTransparentColor());
	EXPECT_EQ(s.getTransparentColor(), 7u);
	byte pal[6] = {1, 2, 3, 4, 5, 6}, back[6] = {0};
	s.setPalette(pal, 10, 2);
	s.grabPalette(back, 10, 2);
	EXPECT_EQ(0, memcmp(pal, back, 6));
	s.setPixel(0, 0, 3);
	s.setPixel(3, 1, 9);
	Common::ScopedPtr<ManagedSurface> sc(s.scale(8, 4, false, 1));
	EXPECT_EQ(sc->w, 8);
	EXPECT_EQ(sc->getPixel(7, 0), 3u); // mirrored
	EXPECT_EQ(sc->getPixel(0, 3), 9u);
	EXPECT_TRUE(sc->hasTransparentColor());
	sc.reset();
	ManagedSurface c;
	c.copyFrom(s);
	EXPECT_EQ(c.w, 4);
	EXPECT_EQ(c.getPixel(3, 1), 9u);
	EXPECT_EQ(c.getTransparentColor(), 7u);
	c.convertToInPlace(PixelFormat::createFormatRGB565());
	EXPECT_EQ(c.getPixel(0, 0), 0u);
	uint8 r, g, b;
	c.format.colorToRGB(c.getPixel(3, 1), r, g, b);
	EXPECT_EQ(r, 0); // entry 9 was never set: black
	ManagedSurface conv;
	conv.convertFrom(s.rawSurface(), PixelFormat::createFormatRGBA32(), s.getPalette());
	EXPECT_EQ(conv.format, PixelFormat::createFormatRGBA32());
	EXPECT_EQ(conv.getPixel(1, 0), PixelFormat::createFormatRGBA32().RGBToColor(0, 0, 0));
}

} // End of anonymous namespace
