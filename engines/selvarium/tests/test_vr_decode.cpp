// Whole pictures decoded by the engine against a plain decoding of the same coefficients: each
// block's planes through the host's inverse transform, one colour level a pixel from the three
// planes, and in 16 bits the error diffusion worked out pixel by pixel over the whole picture
// in 64-bit levels.
#include <gtest/gtest.h>

#include "common/memstream.h"
#include "video/4xm_utils.h"

#include "fixtures/vr_writer.h"
#include "selvarium/vr.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

// Zigzag scan position to natural (row-major) position of the 8x8 block.
const int kZigzag[64] = {
	0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
	12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
	35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
	58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63
};

struct Rng {
	uint32 seed;
	int below(int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 8) % (uint32)n);
	}
};

// Blocks whose planes are each of a kind drawn at random, so that a block mixes planes with and
// without AC coefficients in every combination: DC only, a few low frequencies, dense
// mid-sized values, or sparse extremes (the last position, magnitudes that saturate the
// transform and clip the colours). Runs of blocks repeat one colour, as drawn art does.
Common::Array<BlockCoefs> randomBlocks(uint32 count, uint32 seed) {
	Rng rng = { seed };
	Common::Array<BlockCoefs> blocks;
	while (blocks.size() < count) {
		BlockCoefs b;
		for (int p = 0; p < 3; p++) {
			b.coef[p][0] = (int16)(rng.below(256) - 128);
			switch (rng.below(5)) {
			case 1:
				for (int i = 1; i < 6; i++)
					if (rng.below(2))
						b.coef[p][i] = (int16)(rng.below(31) - 15);
				break;
			case 2:
				for (int i = 1; i < 64; i++)
					if (rng.below(3) == 0)
						b.coef[p][i] = (int16)(rng.below(401) - 200);
				break;
			case 3:
				b.coef[p][1 + rng.below(63)] = (int16)(rng.below(65535) - 32767);
				if (rng.below(2))
					b.coef[p][63] = (int16)(rng.below(2) ? 32767 : -32767);
				break;
			default:
				break;
			}
		}
		for (int n = rng.below(3) ? 1 : 1 + rng.below(40); n > 0 && blocks.size() < count; n--)
			blocks.push_back(b);
	}
	return blocks;
}

// The samples of a picture's planes (Y, U, V) from its blocks, rows of blocks from the top.
struct Samples {
	int w, h;
	Common::Array<int32> plane[3];

	Samples(const Common::Array<BlockCoefs> &blocks, int32 quality, int width, int height) : w(width), h(height) {
		int32 tables[128];
		buildQuantTables(quality, tables);
		for (int p = 0; p < 3; p++)
			plane[p].resize((uint32)(w * h));
		for (uint32 k = 0; k < blocks.size(); k++) {
			const int x0 = (int)(k % (uint32)(w / 8)) * 8, y0 = (int)(k / (uint32)(w / 8)) * 8;
			for (int p = 0; p < 3; p++) {
				const int32 *table = tables + (p == 0 ? 0 : 64);
				int16 coefs[64] = {};
				// The dequantised values are kept in 16 bits, as the transform takes them.
				for (int i = 0; i < 64; i++)
					coefs[kZigzag[i]] = (int16)(table[kZigzag[i]] * blocks[k].coef[p][i]);
				Video::FourXM::idct(coefs, 4);
				for (int i = 0; i < 64; i++)
					plane[p][(uint32)((y0 + i / 8) * w + x0 + i % 8)] = coefs[i];
			}
		}
	}

	// The colour levels of pixel i before clipping.
	void rgb(uint32 i, int32 &r, int32 &g, int32 &b) const {
		const int32 y = plane[0][i] + 128, u = plane[1][i], v = plane[2][i];
		r = y + (v * 16) / 10;
		g = y - (v * 8) / 10 - u / 3;
		b = y + 2 * u;
	}
};

int64 clipLevel(int64 v) {
	return v < 0 ? 0 : (v > 0xFF0000 ? 0xFF0000 : v);
}

// The 16-bit picture: levels with 16 fraction bits, each pixel clipped to [0, 255] with the
// errors it was passed, then taken to its top 5, 6 and 5 bits; the bits below those, halved, go
// to the pixel on the right and to the one below (a row's last pixel passes nothing on).
Common::Array<uint16> expected565(const Samples &s) {
	const uint32 n = (uint32)(s.w * s.h);
	Common::Array<int64> level[3];
	for (int c = 0; c < 3; c++)
		level[c].resize(n);
	for (uint32 i = 0; i < n; i++) {
		int32 r, g, b;
		s.rgb(i, r, g, b);
		level[0][i] = (int64)r * 65536;
		level[1][i] = (int64)g * 65536;
		level[2][i] = (int64)b * 65536;
	}
	const int64 below[3] = { 0x7FFFF, 0x3FFFF, 0x7FFFF };
	Common::Array<uint16> out(n);
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++) {
			const uint32 i = (uint32)(y * s.w + x);
			int64 v[3];
			for (int c = 0; c < 3; c++) {
				v[c] = clipLevel(level[c][i]);
				if (x + 1 < s.w) {
					const int64 e = (v[c] & below[c]) >> 1;
					level[c][i + 1] += e;
					if (y + 1 < s.h)
						level[c][i + (uint32)s.w] += e;
				}
			}
			out[i] = (uint16)(((v[0] >> 19) << 11) | ((v[1] >> 18) << 5) | (v[2] >> 19));
		}
	return out;
}

uint8 clipByte(int32 v) {
	return (uint8)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The registers the decoder uses while it lives.
struct WideLanes {
	bool was;
	explicit WideLanes(bool wide) : was(useWideLanes(wide)) {}
	~WideLanes() { useWideLanes(was); }
};

VR decodeFile(const Common::Array<byte> &file, const Graphics::PixelFormat &format) {
	Common::MemoryReadStream stream(file.data(), file.size());
	return VR::loadStatic(format, stream);
}

} // End of anonymous namespace

// 16-bit pictures are decoded both with the wide x86 registers (where the processor has them)
// and with the portable code.
TEST(SelvariumVRWholePictures, DecodeAsThePlainDecodingOfTheirBlocks) {
	struct Case {
		const char *name;
		bool cube;
		bool rgb565;
		int32 quality;
		uint32 seed;
	} cases[] = {
		{ "flat 16-bit, quality 75", false, true, 75, 1 },
		{ "flat 16-bit, quality 100", false, true, 100, 2 },
		{ "flat 16-bit, coarsest", false, true, -1, 3 },
		{ "cube 16-bit, quality 40", true, true, 40, 4 },
		{ "cube 16-bit, quality 3", true, true, 3, 5 },
		{ "flat 32-bit, quality 60", false, false, 60, 6 },
	};
	for (const Case &c : cases) {
		const int w = c.cube ? 256 : 640, h = c.cube ? 6144 : 480;
		const Common::Array<BlockCoefs> blocks = randomBlocks((uint32)(w / 8 * (h / 8)), c.seed);
		VRFileWriter writer;
		writer.addPicture(c.cube, c.quality, blocks);
		const Graphics::PixelFormat format =
		    c.rgb565 ? Graphics::PixelFormat::createFormatRGB565() : Graphics::PixelFormat::createFormatARGB32();
		const Common::Array<byte> file = writer.finish();
		const Samples samples(blocks, c.quality, w, h);
		Common::Array<uint16> want16;
		if (c.rgb565)
			want16 = expected565(samples);
		for (bool wide : { true, false }) {
			// The registers chosen matter only to the diffusion.
			if (!c.rgb565 && !wide)
				continue;
			VR vr = [&] {
				WideLanes lanes(wide);
				return decodeFile(file, format);
			}();
			ASSERT_TRUE(vr.hasSurface()) << c.name;
			const Graphics::Surface &got = vr.getSurface();
			ASSERT_EQ(w, got.w) << c.name;
			ASSERT_EQ(h, got.h) << c.name;
			for (int y = 0; y < h; y++)
				for (int x = 0; x < w; x++) {
					const uint32 i = (uint32)(y * w + x);
					uint32 want;
					if (c.rgb565) {
						want = want16[i];
					} else {
						// The luma with its offset is kept in 16 bits before the colour is made.
						int32 r, g, b;
						samples.rgb(i, r, g, b);
						const int32 shift = (int16)(samples.plane[0][i] + 128) - (samples.plane[0][i] + 128);
						want = format.RGBToColor(clipByte(r + shift), clipByte(g + shift), clipByte(b + shift));
					}
					ASSERT_EQ(want, got.getPixel(x, y)) << c.name << (wide ? ", wide" : ", portable") << " at " << x << "," << y;
				}
		}
	}
}

// A picture read for a screen of other pixels is decoded as the 16-bit picture and each of its
// colours then given in the screen's format: each 5- or 6-bit component widened to 8 bits by
// repeating its top bits, cut to the bits the format keeps, alpha opaque.
TEST(SelvariumVRWholePictures, GivenInAnotherFormatAsTheirSixteenBitColoursConverted) {
	struct Case {
		const char *name;
		bool cube;
		Graphics::PixelFormat format;
		int32 quality;
		uint32 seed;
	} cases[] = {
		{ "flat, 32-bit ARGB", false, Graphics::PixelFormat::createFormatARGB32(), 75, 11 },
		{ "cube, 32-bit ABGR", true, Graphics::PixelFormat::createFormatABGR32(), 40, 12 },
		{ "flat, 16-bit 5-5-5", false, Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0), 100, 13 },
		{ "flat, 24-bit", false, Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0), 60, 14 },
		{ "flat, 5-6-5 itself", false, Graphics::PixelFormat::createFormatRGB565(), 90, 15 },
	};
	for (const Case &c : cases) {
		const int w = c.cube ? 256 : 640, h = c.cube ? 6144 : 480;
		const Common::Array<BlockCoefs> blocks = randomBlocks((uint32)(w / 8 * (h / 8)), c.seed);
		VRFileWriter writer;
		writer.addPicture(c.cube, c.quality, blocks);
		const Common::Array<byte> file = writer.finish();
		const Common::Array<uint16> want16 = expected565(Samples(blocks, c.quality, w, h));
		Common::MemoryReadStream stream(file.data(), file.size());
		VR vr = VR::loadDeferredFrom565(c.format, stream);
		ASSERT_TRUE(vr.hasSurface()) << c.name;
		const Graphics::Surface &got = vr.getSurface();
		ASSERT_TRUE(got.format == c.format) << c.name;
		ASSERT_EQ(w, got.w) << c.name;
		ASSERT_EQ(h, got.h) << c.name;
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) {
				const uint32 v = want16[(uint32)(y * w + x)];
				const uint32 r = v >> 11, g = (v >> 5) & 63, b = v & 31;
				const uint32 want = c.format.RGBToColor((uint8)(r << 3 | r >> 2), (uint8)(g << 2 | g >> 4), (uint8)(b << 3 | b >> 2));
				ASSERT_EQ(want, got.getPixel(x, y)) << c.name << " at " << x << "," << y;
			}
	}
}

// The decoder's inverse transform gives the host transform's samples for every kind of plane:
// each position alone at small and extreme values, planes of one value throughout, and random
// planes dense and sparse over the whole 16-bit range and over small ranges.
TEST(SelvariumVRTransform, GivesTheHostTransformsSamples) {
	Common::Array<Common::Array<int16> > planes;
	const int16 extremes[] = { 1, -1, 7, -300, 1000, 32767, -32768 };
	for (int i = 0; i < 64; i++)
		for (int16 v : extremes) {
			Common::Array<int16> plane(64, 0);
			plane[i] = v;
			planes.push_back(plane);
		}
	for (int16 v : extremes)
		planes.push_back(Common::Array<int16>(64, v));
	Rng rng = { 99 };
	const int ranges[] = { 65536, 4096, 64 };
	for (int n = 0; n < 6000; n++) {
		Common::Array<int16> plane(64, 0);
		const int range = ranges[n % 3];
		const int density = 1 + n % 8;
		for (int i = 0; i < 64; i++)
			if (rng.below(8) < density)
				plane[i] = (int16)(rng.below(range) - range / 2);
		planes.push_back(plane);
	}
	for (bool wide : { true, false }) {
		WideLanes lanes(wide);
		for (uint32 n = 0; n < planes.size(); n++) {
			int16 want[64], got[64];
			memcpy(want, planes[n].data(), sizeof(want));
			memcpy(got, planes[n].data(), sizeof(got));
			Video::FourXM::idct(want, 4);
			inverseTransformVR(got);
			for (int i = 0; i < 64; i++)
				ASSERT_EQ(want[i], got[i]) << (wide ? "wide" : "portable") << ", plane " << n << ", sample " << i;
		}
	}
}
