// Resampling and compositing of RGBA text layers, against values worked out by hand from the
// kernels and the fixed-point rules.

#include <gtest/gtest.h>

#include "common/array.h"
#include "common/ptr.h"
#include "graphics/surface.h"

#include "lomvar/layer_resample.h"

using namespace Lomvar;

namespace {

struct Rgba {
	byte r, g, b, a;
	bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

void PrintTo(const Rgba &p, std::ostream *os) {
	*os << "(" << (int)p.r << ", " << (int)p.g << ", " << (int)p.b << ", " << (int)p.a << ")";
}

// A layer of w x h, pixel (x, y) = pixels[y * w + x].
struct Layer {
	Graphics::Surface surface;
	Layer(int w, int h, const Common::Array<Rgba> &pixels) {
		surface.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatRGBA32Bytes());
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) {
				const Rgba &p = pixels[pixels.size() == 1 ? 0 : y * w + x];
				byte *d = (byte *)surface.getBasePtr(x, y);
				d[0] = p.r;
				d[1] = p.g;
				d[2] = p.b;
				d[3] = p.a;
			}
	}
	~Layer() { surface.free(); }
};

Rgba at(const Graphics::Surface &s, int x, int y) {
	const byte *p = (const byte *)s.getBasePtr(x, y);
	return Rgba{ p[0], p[1], p[2], p[3] };
}

typedef Common::ScopedPtr<Graphics::Surface, Graphics::SurfaceDeleter> Result;

} // End of anonymous namespace

TEST(LomvarLayerResample, HandComputedCases) {
	typedef Graphics::Surface *(*Resample)(const Graphics::Surface &, int, int);
	struct Case {
		const char *what;
		Resample resample;
		int w, h;
		Common::Array<Rgba> pixels;
		int outW, outH;
		Common::Array<Rgba> expected;
	} cases[] = {
		// Halving: both source pixels weigh one half (2^21 each), plus half a unit.
		{ "two opaque pixels to one", downscaleRgbaLayerBicubic, 2, 1, { { 10, 20, 30, 255 }, { 30, 40, 50, 255 } }, 1, 1,
		  { { 20, 30, 40, 255 } } },
		{ "a run of one colour", downscaleRgbaLayerBicubic, 2, 1, { { 10, 20, 30, 255 }, { 10, 20, 30, 255 } }, 1, 1,
		  { { 10, 20, 30, 255 } } },
		{ "Lanczos halving", downscaleRgbaLayerLanczos, 2, 1, { { 10, 20, 30, 255 }, { 30, 40, 50, 255 } }, 1, 1,
		  { { 20, 30, 40, 255 } } },
		// At the same size the kernel is 1 at the centre, 0 at the other taps.
		{ "same size, opaque", downscaleRgbaLayerBicubic, 3, 1, { { 1, 2, 3, 255 }, { 200, 100, 50, 255 }, { 9, 8, 7, 255 } }, 3, 1,
		  { { 1, 2, 3, 255 }, { 200, 100, 50, 255 }, { 9, 8, 7, 255 } } },
		// Premultiplied (mul255: 100, 50, 25) and divided back by 128.
		{ "same size, half transparent", downscaleRgbaLayerBicubic, 2, 1, { { 200, 100, 50, 128 }, { 0, 0, 0, 0 } }, 2, 1,
		  { { 199, 99, 49, 128 }, { 0, 0, 0, 0 } } },
		// An opaque pixel beside a transparent one: alpha (1 + 255) / 2 = 128, colour
		// premultiplied (200, 100, 50) halved to (100, 50, 25) and divided back by 128.
		{ "halving beside transparency", downscaleRgbaLayerBicubic, 2, 1, { { 200, 100, 50, 255 }, { 0, 0, 0, 0 } }, 1, 1,
		  { { 199, 99, 49, 128 } } },
		{ "all transparent", downscaleRgbaLayerBicubic, 4, 4, { { 50, 60, 70, 0 } }, 2, 3,
		  { { 0, 0, 0, 0 } } },
		{ "one opaque colour", downscaleRgbaLayerLanczos, 8, 8, { { 17, 34, 51, 255 } }, 3, 2,
		  { { 17, 34, 51, 255 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Layer layer(c.w, c.h, c.pixels);
		Result result(c.resample(layer.surface, c.outW, c.outH));
		ASSERT_EQ(c.outW, result->w);
		ASSERT_EQ(c.outH, result->h);
		EXPECT_EQ(layer.surface.format, result->format);
		for (int y = 0; y < c.outH; y++)
			for (int x = 0; x < c.outW; x++)
				EXPECT_EQ(c.expected[c.expected.size() == 1 ? 0 : y * c.outW + x], at(*result, x, y)) << x << "," << y;
	}
}

// Repeated rows are copied; the result must be that of each row computed: the columns of a layer
// of one row repeated are those of the row alone.
TEST(LomvarLayerResample, RepeatedRows) {
	Common::Array<Rgba> row;
	for (int x = 0; x < 16; x++)
		row.push_back(Rgba{ (byte)(x * 15), (byte)(255 - x * 9), (byte)(x * x), (byte)(x < 3 ? 0 : 40 + x * 10) });
	Common::Array<Rgba> tall;
	for (int y = 0; y < 12; y++)
		tall.push_back(row);
	Layer one(16, 1, row), many(16, 12, tall);
	Result small(downscaleRgbaLayerLanczos(one.surface, 5, 1)), big(downscaleRgbaLayerLanczos(many.surface, 5, 3));
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 5; x++)
			EXPECT_EQ(at(*small, x, 0), at(*big, x, y)) << x << "," << y;
}

TEST(LomvarLayerResample, Compositing) {
	const Graphics::PixelFormat targetFormat(4, 8, 8, 8, 8, 16, 8, 0, 24);
	Graphics::Surface target;
	target.create(3, 2, targetFormat);
	const uint32 grey = targetFormat.ARGBToColor(255, 0, 0, 0);
	for (int y = 0; y < 2; y++)
		for (int x = 0; x < 3; x++)
			target.setPixel(x, y, grey);
	target.setPixel(2, 0, targetFormat.ARGBToColor(0, 9, 9, 9));
	// A layer of 4 x 1: untouched, replaced, half over opaque black, half over transparency,
	// and one column past the target.
	Layer layer(4, 1, { { 1, 2, 3, 0 }, { 10, 20, 30, 255 }, { 255, 255, 255, 128 }, { 7, 7, 7, 255 } });
	alphaCompositeRgbaLayer(target, layer.surface);
	auto argb = [&](int x, int y) {
		uint8 a, r, g, b;
		targetFormat.colorToARGB(target.getPixel(x, y), a, r, g, b);
		return ((uint32)a << 24) | ((uint32)r << 16) | ((uint32)g << 8) | b;
	};
	EXPECT_EQ(0xFF000000u, argb(0, 0));
	EXPECT_EQ(0xFF0A141Eu, argb(1, 0));
	EXPECT_EQ(0x80FFFFFFu, argb(2, 0));
	EXPECT_EQ(0xFF000000u, argb(0, 1));

	// Half over opaque black: wS = 16384, colour 128, alpha 255. Half over transparency: the
	// layer's colour and alpha.
	Graphics::Surface t2;
	t2.create(2, 1, targetFormat);
	t2.setPixel(0, 0, targetFormat.ARGBToColor(255, 0, 0, 0));
	t2.setPixel(1, 0, targetFormat.ARGBToColor(0, 0, 0, 0));
	Layer half(2, 1, { { 255, 255, 255, 128 }, { 200, 100, 50, 128 } });
	alphaCompositeRgbaLayer(t2, half.surface);
	uint8 a, r, g, b;
	targetFormat.colorToARGB(t2.getPixel(0, 0), a, r, g, b);
	EXPECT_EQ(Rgba({ 128, 128, 128, 255 }), Rgba({ r, g, b, a }));
	targetFormat.colorToARGB(t2.getPixel(1, 0), a, r, g, b);
	EXPECT_EQ(Rgba({ 200, 100, 50, 128 }), Rgba({ r, g, b, a }));
	t2.free();
	target.free();
}

TEST(LomvarLayerResample, ChannelArithmetic) {
	EXPECT_EQ(255u, div255(255 * 256));
	EXPECT_EQ(0u, div255(255));
	EXPECT_EQ(100u, mul255(200, 128));
	EXPECT_EQ(255u, mul255(255, 255));
	EXPECT_EQ(0u, mul255(0, 255));
	EXPECT_EQ(10u, lerp255(0, 10, 200));
	EXPECT_EQ(200u, lerp255(255, 10, 200));
	EXPECT_EQ(105u, lerp255(128, 10, 200));
}
