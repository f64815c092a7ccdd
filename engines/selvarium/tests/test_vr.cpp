#include <gtest/gtest.h>
#include <functional>
#include <math.h>

#include "common/memstream.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/region_writer.h"
#include "fixtures/script_writer.h"
#include "fixtures/vr_writer.h"
#include "selvarium/regions.h"
#include "selvarium/vr.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

const Graphics::PixelFormat kRGB565 = Graphics::PixelFormat::createFormatRGB565();
const Graphics::PixelFormat kARGB32 = Graphics::PixelFormat::createFormatARGB32();

VR loadVR(const Common::Array<byte> &file, const Graphics::PixelFormat &format) {
	Common::MemoryReadStream stream(file.data(), file.size());
	return VR::loadStatic(format, stream);
}

struct RGB {
	int r, g, b;
};

// Colour of a decoded pixel from its plane values (Y without its +128 offset).
RGB expectedColour(int y, int u, int v) {
	int yy = y + 128;
	RGB c = { yy + (v * 16) / 10, yy - (v * 8) / 10 - u / 3, yy + 2 * u };
	c.r = CLIP(c.r, 0, 255);
	c.g = CLIP(c.g, 0, 255);
	c.b = CLIP(c.b, 0, 255);
	return c;
}

RGB pixelRGB(const Graphics::Surface &s, int x, int y) {
	uint8 r, g, b;
	s.format.colorToRGB(s.getPixel(x, y), r, g, b);
	RGB c = { r, g, b };
	return c;
}

} // End of anonymous namespace

TEST(SelvariumVRDecoder, QuantTablesFollowTheQualityScale) {
	struct Case {
		int32 quality;
		int32 luma0, luma63, chroma0, chroma63;
	} cases[] = {
		// 100: every entry bounded to 8 before the scale factors.
		{ 100, 16, 1, 16, 1 },
		// 50: the example tables themselves.
		{ 50, 32, 15, 34, 15 },
		// Above 100 behaves like 100; negative like 1 (bounded to 255).
		{ 120, 16, 1, 16, 1 },
		{ -4, 510, 38, 510, 38 },
		{ 1, 510, 38, 510, 38 },
	};
	for (const Case &c : cases) {
		int32 t[128];
		buildQuantTables(c.quality, t);
		EXPECT_EQ(c.luma0, t[0]) << c.quality;
		EXPECT_EQ(c.luma63, t[63]) << c.quality;
		EXPECT_EQ(c.chroma0, t[64]) << c.quality;
		EXPECT_EQ(c.chroma63, t[127]) << c.quality;
	}
	int32 t[128];
	EXPECT_TRUE(Testing::expectFatalError([&] { buildQuantTables(0, t); }));
}

TEST(SelvariumVRDecoder, DCBytesAreBitReversedSignedValues) {
	EXPECT_EQ(0x80u, reverseBits(0x01, 8)); // the DC byte 0x01 is -128
	EXPECT_EQ(0x01u, reverseBits(0x80, 8)); // 0x80 is +1
	EXPECT_EQ(0x3u, reverseBits(0x6, 3));
	EXPECT_EQ(0u, reverseBits(0x5, 0));
	// Bits above the n read are not part of the value; every width agrees with a bit-by-bit
	// reversal.
	EXPECT_EQ(0x1u, reverseBits(0xF0000004, 3));
	const uint32 words[] = { 0x00000001, 0x80000000, 0x12345678, 0xFFFFFFFF, 0xA5C3E10F };
	for (uint32 w : words)
		for (uint n = 0; n <= 70; n++) {
			uint32 expected = 0, v = w;
			for (uint i = 0; i < n; i++, v >>= 1)
				expected = (expected << 1) | (v & 1);
			EXPECT_EQ(expected, reverseBits(w, n)) << std::hex << w << " " << std::dec << n;
		}
}

// A flat picture decoded into 32 bits takes the exact block path: every block comes out in
// its own colour, and AC coefficients vary the pixels along the right axis without
// disturbing the blocks after them.
TEST(SelvariumVRDecoder, FlatPictureDecodesBlockColoursExactly) {
	Common::Array<BlockCoefs> blocks;
	for (int k = 0; k < 80 * 60; k++)
		blocks.push_back(solidBlock((k % 7) * 9 - 30, (k % 5) * 4 - 8, (k % 3) * 6 - 6));
	// Block 1: the first AC coefficient (horizontal frequency 1) only.
	blocks[1].coef[0][1] = 20;
	// Block 2: the second AC coefficient (vertical frequency 1), after a run of one zero in U.
	blocks[2].coef[0][2] = -20;
	blocks[2].coef[1][3] = 3;
	// Block 3: a coefficient past a run of more than 16 zeros, at the last position.
	blocks[3].coef[2][63] = 1;

	VRFileWriter w;
	w.addPicture(false, 100, blocks);
	VR vr = loadVR(w.finish(), kARGB32);
	ASSERT_TRUE(vr.hasSurface());
	EXPECT_FALSE(vr.isVR());
	const Graphics::Surface &s = vr.getSurface();
	ASSERT_EQ(640, s.w);
	ASSERT_EQ(480, s.h);

	// Solid blocks: at quality 100 each DC unit is one colour level.
	for (int k : { 0, 4, 79, 80, 2345, 80 * 60 - 1 }) {
		int bx = (k % 80) * 8, by = (k / 80) * 8;
		RGB want = expectedColour(blocks[k].coef[0][0], blocks[k].coef[1][0], blocks[k].coef[2][0]);
		for (int i = 0; i < 64; i++) {
			RGB got = pixelRGB(s, bx + i % 8, by + i / 8);
			ASSERT_EQ(want.r, got.r) << "block " << k << " pixel " << i;
			ASSERT_EQ(want.g, got.g) << "block " << k << " pixel " << i;
			ASSERT_EQ(want.b, got.b) << "block " << k << " pixel " << i;
		}
	}
	// Block 1 varies along x only, block 2 along y only.
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(s.getPixel(8 + i, 0), s.getPixel(8 + i, 7)) << i;
		EXPECT_EQ(s.getPixel(16, i), s.getPixel(23, i)) << i;
	}
	EXPECT_GT(pixelRGB(s, 8, 0).g, pixelRGB(s, 15, 0).g);
	EXPECT_LT(pixelRGB(s, 16, 0).g, pixelRGB(s, 16, 7).g);
}

// 16-bit pictures take the error-diffusion path (flat and 360-degree). Black and white are
// exact in 5-6-5, so a checkerboard of them shows that every block lands in its place.
TEST(SelvariumVRDecoder, SixteenBitPicturesPlaceEveryBlock) {
	struct Case {
		bool cube;
		int w, h;
	} cases[] = { { false, 640, 480 }, { true, 256, 6144 } };
	for (const Case &c : cases) {
		int bw = c.w / 8;
		Common::Array<BlockCoefs> blocks;
		for (int k = 0; k < bw * (c.h / 8); k++)
			blocks.push_back(solidBlock(((k % bw) + (k / bw)) % 2 ? 127 : -128, 0, 0));
		VRFileWriter w;
		w.addPicture(c.cube, 100, blocks);
		VR vr = loadVR(w.finish(), kRGB565);
		ASSERT_TRUE(vr.hasSurface());
		EXPECT_EQ(c.cube, vr.isVR());
		const Graphics::Surface &s = vr.getSurface();
		ASSERT_EQ(c.w, s.w);
		ASSERT_EQ(c.h, s.h);
		for (int y = 0; y < c.h; y += 3) {
			for (int x = 0; x < c.w; x += 5) {
				uint32 want = ((x / 8) + (y / 8)) % 2 ? 0xFFFF : 0x0000;
				ASSERT_EQ(want, s.getPixel(x, y)) << "cube " << c.cube << " at " << x << "," << y;
			}
		}
	}
}

// A mid grey in 16 bits is not exact: the diffusion must keep the average of the block.
TEST(SelvariumVRDecoder, DiffusionKeepsTheAverageColour) {
	VRFileWriter w;
	w.addPicture(false, 100, Common::Array<BlockCoefs>(80 * 60, solidBlock(6, 0, 0)));
	VR vr = loadVR(w.finish(), kRGB565);
	const Graphics::Surface &s = vr.getSurface();
	// Y' = 134: red sits between the 5-bit levels 128 and 136 (the top five bits of it).
	double sum = 0;
	for (int y = 100; y < 164; y++)
		for (int x = 200; x < 264; x++)
			sum += ((s.getPixel(x, y) >> 11) & 0x1F) * 8;
	EXPECT_NEAR(134.0, sum / 4096.0, 1.0);
}

// Colours below black (a damaged picture's coefficients) decode as black.
TEST(SelvariumVRDecoder, ColoursBelowBlackDecodeAsBlack) {
	VRFileWriter w;
	w.addPicture(false, 100, Common::Array<BlockCoefs>(80 * 60, solidBlock(-120, 40, -40)));
	VR vr = loadVR(w.finish(), kRGB565);
	EXPECT_EQ(0u, (uint32)(vr.getSurface().getPixel(320, 240) >> 11) & 0x1F);
}

namespace {

// Blocks of every kind a coder makes, from a fixed generator: DC only, a few small low
// frequencies, dense mid-sized coefficients, and sparse extremes (long zero runs, the last
// position, magnitudes that saturate the transform and clip the colours).
Common::Array<BlockCoefs> busyBlocks(uint32 count, uint32 seed) {
	auto next = [&seed](uint32 n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 8) % n);
	};
	Common::Array<BlockCoefs> blocks;
	for (uint32 k = 0; k < count; k++) {
		BlockCoefs b;
		const int kind = next(4);
		for (int p = 0; p < 3; p++) {
			b.coef[p][0] = (int16)(next(256) - 128);
			if (kind == 1) {
				for (int i = 1; i < 6; i++)
					if (next(2))
						b.coef[p][i] = (int16)(next(31) - 15);
			} else if (kind == 2) {
				for (int i = 1; i < 64; i++)
					if (next(3) == 0)
						b.coef[p][i] = (int16)(next(401) - 200);
			} else if (kind == 3) {
				b.coef[p][1 + next(63)] = (int16)(next(65535) - 32767);
				if (next(2))
					b.coef[p][63] = (int16)(next(2) ? 32767 : -32767);
			}
		}
		blocks.push_back(b);
	}
	return blocks;
}

// FNV-1a over the pixel values, row by row.
uint32 pixelHash(const Graphics::Surface &s) {
	uint32 h = 2166136261u;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++) {
			const uint32 v = s.getPixel(x, y);
			for (int i = 0; i < 4; i++)
				h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
		}
	return h;
}

} // End of anonymous namespace

// Busy pictures through every decoding path (the 16-bit diffusion over whole flat and
// 360-degree pictures, the 32-bit block colours, and animation blocks dithered one by one,
// some of them hanging over the picture's edges) decode to the pixels they always have.
TEST(SelvariumVRDecoder, BusyPicturesDecodeToTheirKnownPixels) {
	struct Case {
		const char *name;
		bool cube;
		bool rgb565;
		int32 quality;
		uint32 expected;
	} cases[] = {
		{ "flat 16-bit", false, true, 75, 0xc85a99b2u },
		{ "flat 16-bit, coarse", false, true, 3, 0x0b844668u },
		{ "cube 16-bit", true, true, 40, 0x361f520au },
		{ "flat 32-bit", false, false, 90, 0x7c0f32c8u },
	};
	for (const Case &c : cases) {
		const uint32 count = c.cube ? 32 * 768 : 80 * 60;
		VRFileWriter w;
		w.addPicture(c.cube, c.quality, busyBlocks(count, 77 + (uint32)c.quality));
		VR vr = loadVR(w.finish(), c.rgb565 ? kRGB565 : kARGB32);
		ASSERT_TRUE(vr.hasSurface()) << c.name;
		EXPECT_EQ(c.expected, pixelHash(vr.getSurface())) << c.name << std::hex << " 0x" << pixelHash(vr.getSurface());
	}

	// Animation blocks on a dark picture: anywhere on the 8-pixel grid and off it, over the
	// right and bottom edges, and drawn over each other.
	struct FrameCase {
		const char *name;
		bool rgb565;
		uint32 expected;
	} frameCases[] = {
		{ "frame 16-bit", true, 0x5bb82b03u },
		{ "frame 32-bit", false, 0x8d12de14u },
	};
	for (const FrameCase &c : frameCases) {
		const Graphics::PixelFormat format = c.rgb565 ? kRGB565 : kARGB32;
		Graphics::ManagedSurface picture(256, 6144, format);
		picture.clear(format.RGBToColor(10, 20, 30));
		Common::Array<uint32> offsets;
		uint32 seed = 5;
		for (int i = 0; i < 300; i++) {
			seed = seed * 1103515245u + 12345u;
			const uint32 x = (seed >> 8) % 256, y = (seed >> 16) % 6144;
			offsets.push_back(y * 256 + (i % 3 ? x & ~7u : x));
		}
		offsets.push_back(6143 * 256 + 252);
		VR::Animation::Frame frame;
		frame.data = animationFrame(offsets, busyBlocks(offsets.size(), 31), 60);
		frame.render(picture.rawSurface());
		EXPECT_EQ(c.expected, pixelHash(picture.rawSurface())) << c.name << std::hex << " 0x" << pixelHash(picture.rawSurface());
	}
}

// A picture read for later holds the same pixels as one decoded at once, whichever use first
// wants them; until then it is not decoded, and damaged coded data is fatal only then.
TEST(SelvariumVRDecoder, APictureReadForLaterDecodesWhenItsPixelsAreFirstWanted) {
	VRFileWriter w;
	w.addPicture(false, 60, busyBlocks(80 * 60, 9));
	Common::Array<Common::Array<byte> > frames;
	frames.push_back(animationFrame({ 0, 8 * 640 + 16 }, busyBlocks(2, 4), 60));
	w.addAnimation("lamp", 1, frames);
	const Common::Array<byte> file = w.finish();
	const uint32 expected = pixelHash(loadVR(file, kRGB565).getSurface());
	auto readForLater = [](const Common::Array<byte> &bytes) {
		Common::MemoryReadStream stream(bytes.data(), bytes.size());
		return VR::loadDeferred(kRGB565, stream);
	};
	// Read straight from the surface, which decodes nothing.
	auto rawHash = [](const VR &vr) { return pixelHash(vr.surface->rawSurface()); };
	{
		VR untouched = readForLater(file);
		ASSERT_TRUE(untouched.hasSurface());
		EXPECT_NE(expected, rawHash(untouched));
		EXPECT_EQ(1u, untouched.animations.size());
		// No memory is taken for its pixels until they are wanted.
		EXPECT_EQ(nullptr, untouched.surface->getPixels());
		untouched.decodePicture();
		EXPECT_EQ(640, untouched.surface->w);
		EXPECT_EQ(480, untouched.surface->h);
	}

	struct Case {
		const char *use;
		std::function<void(VR &)> want;
		bool asLoaded;
	} cases[] = {
		{ "decoded on purpose", [](VR &vr) { vr.decodePicture(); }, true },
		{ "read", [](VR &vr) { static_cast<const VR &>(vr).getSurface(); }, true },
		{ "drawn into", [](VR &vr) { vr.getSurface(); }, false },
		{ "shown", [](VR &vr) {
			Graphics::Screen screen(640, 480, kRGB565);
			vr.render(screen, 0.0f, 0.0f, 1.0f, 0.0f, nullptr);
			EXPECT_EQ(pixelHash(vr.surface->rawSurface()), pixelHash(screen.rawSurface()));
		}, true },
		{ "copied", [](VR &vr) { vr = vr.clone(); }, true },
	};
	for (const Case &c : cases) {
		VR vr = readForLater(file);
		c.want(vr);
		EXPECT_EQ(expected, rawHash(vr)) << c.use;
		EXPECT_EQ(c.asLoaded, vr.asLoaded()) << c.use;
		// Decoded once: drawing into it then is kept.
		vr.getSurface().fillRect(Common::Rect(8, 8), 0);
		vr.decodePicture();
		EXPECT_EQ(0u, vr.surface->rawSurface().getPixel(3, 3)) << c.use;
	}
	// An animation's first frame is drawn over the decoded picture, as over one decoded at once.
	VR eager = loadVR(file, kRGB565), later = readForLater(file);
	eager.playAnimation("lamp", "", 0, 10.0f);
	later.playAnimation("lamp", "", 0, 10.0f);
	EXPECT_EQ(pixelHash(eager.surface->rawSurface()), rawHash(later));
	EXPECT_NE(expected, rawHash(later));

	// Frequency counts of nothing: fatal when decoded, not when read for later.
	Common::Array<byte> damaged = file;
	const uint32 symbolsSize = READ_LE_UINT32(&damaged[24]);
	memset(&damaged[32], 0, symbolsSize);
	EXPECT_TRUE(Testing::expectFatalError([&] { loadVR(damaged, kRGB565); }));
	VR kept = readForLater(damaged);
	EXPECT_TRUE(Testing::expectFatalError([&] { kept.decodePicture(); }));
}

TEST(SelvariumVRDecoder, FileStructureAndErrors) {
	// Both tag styles in one file are read; the animation keeps its name, frames and loop.
	VRFileWriter w(true);
	Common::Array<Common::Array<byte> > frames(2, Common::Array<byte>(4, 0));
	w.addAnimation("door", 3, frames, 1);
	VRFileWriter numeric(false);
	numeric.addPicture(true, 100, Common::Array<BlockCoefs>(32 * 768, solidBlock(0, 0, 0)));
	for (uint i = 0; i < numeric.chunks.size(); i++)
		w.chunks.push_back(numeric.chunks[i]);
	w.addRawChunk(0x11223344, Common::Array<byte>(12, 7)); // unknown chunks are dropped, told
	WarningLog warnings;
	VR vr = loadVR(w.finish(), kRGB565);
	EXPECT_TRUE(warnings.contains("unknown chunk 11223344"));
	EXPECT_TRUE(vr.asciiIds);
	EXPECT_TRUE(vr.isVR());
	EXPECT_TRUE(vr.hasSurface());
	ASSERT_EQ(1u, vr.animations.size());
	EXPECT_EQ("door", vr.animations[0].name);
	EXPECT_EQ(2u, vr.animations[0].frames.size());
	EXPECT_EQ(1, vr.animations[0].loopFrame);

	// No picture chunk, or an end position before the chunks: no surface, told.
	VRFileWriter empty;
	EXPECT_FALSE(loadVR(empty.finish(), kRGB565).hasSurface());
	EXPECT_TRUE(warnings.contains("the file holds no picture"));
	warnings.clear();
	Common::Array<byte> ended = numeric.finish();
	WRITE_LE_UINT32(&ended[4], 8);
	EXPECT_FALSE(loadVR(ended, kRGB565).hasSurface());
	EXPECT_TRUE(warnings.contains("the file holds no picture"));
	// An end position past the file's end: the chunks are read to the file's end, told.
	WRITE_LE_UINT32(&ended[4], ended.size() + 1);
	EXPECT_TRUE(loadVR(ended, kRGB565).hasSurface());
	EXPECT_TRUE(warnings.contains(Common::String::format("its end position %u is past its %u bytes", ended.size() + 1, ended.size()).c_str()));

	// Fatal: a wrong magic and two pictures in one file.
	Common::Array<byte> bad = empty.finish();
	bad[0] ^= 1;
	EXPECT_TRUE(Testing::expectFatalError([&] { loadVR(bad, kRGB565); }, "wrong VR magic"));
	VRFileWriter two;
	two.addPicture(false, 100, Common::Array<BlockCoefs>(80 * 60, solidBlock(0, 0, 0)));
	two.addPicture(false, 100, Common::Array<BlockCoefs>(80 * 60, solidBlock(0, 0, 0)));
	EXPECT_TRUE(Testing::expectFatalError([&] { loadVR(two.finish(), kRGB565); }, "2d/3d picture in the same file"));
	// A chunk claiming more bytes than the file has.
	Common::Array<byte> cut = two.finish();
	cut.resize(cut.size() / 3);
	EXPECT_TRUE(Testing::expectFatalError([&] { loadVR(cut, kRGB565); }));
}

// Every error about a picture file's data names the file, whether it is found when the file
// is read, when its picture is decoded later or when an animation frame is drawn.
TEST(SelvariumVRDecoder, DamagedPicturesNameTheirFile) {
	VRFileWriter w;
	w.addPicture(false, 60, busyBlocks(80 * 60, 9));
	Common::Array<Common::Array<byte> > frames;
	frames.push_back(Common::Array<byte>(3, 0)); // a frame too short for its block count
	w.addAnimation("lamp", 1, frames);
	const Common::Array<byte> good = w.finish();
	auto patch = [&](uint32 at, uint32 v) {
		Common::Array<byte> b = good;
		WRITE_LE_UINT32(&b[at], v);
		return b;
	};
	Common::Array<byte> noCodes = good;
	memset(&noCodes[32], 0, READ_LE_UINT32(&good[24]));
	struct Case {
		const char *what;
		Common::Array<byte> bytes;
		int when; // 0 read, 1 decoded, 2 animation played
		const char *message;
	} cases[] = {
		{ "wrong magic", patch(0, 0x12345678), 0, "hall.vr: wrong VR magic" },
		{ "a chunk shorter than its header", patch(12, 4), 0, "hall.vr: vr chunk" },
		{ "a chunk past the end", patch(12, 0x7FFFFFFF), 0, "hall.vr: vr chunk" },
		{ "a symbol section past the payload", patch(24, 0xFFFFFF00), 0, "hall.vr: vr picture payload is damaged" },
		{ "a frequency table of nothing", noCodes, 1, "hall.vr: invalid vr huffman symbol" },
		{ "quality 0", patch(16, 0), 1, "hall.vr: invalid vr picture quality 0" },
		{ "a damaged animation frame", good, 2, "hall.vr: vr animation frame of 3 bytes is damaged" },
	};
	for (const Case &c : cases) {
		auto use = [&] {
			Common::MemoryReadStream stream(c.bytes.data(), c.bytes.size());
			VR vr = VR::loadDeferred(kRGB565, stream, "hall.vr");
			if (c.when >= 1)
				vr.decodePicture();
			if (c.when >= 2)
				vr.playAnimation("lamp", "", 0, 10.0f);
		};
		EXPECT_TRUE(Testing::expectFatalError(use, c.message)) << c.what;
	}
}

TEST(SelvariumAngles, WrapAndRangeRules) {
	const float pi = (float)M_PI;
	EXPECT_NEAR(3 * pi / 2, AngleX(7 * pi / 2).angle(), 1e-5);
	EXPECT_NEAR(3 * pi / 2, AngleX(-pi / 2).angle(), 1e-5);
	EXPECT_NEAR(-pi / 2 + 0.0001f, AngleY(pi / 2).angle(), 1e-5);

	AngleX x(0.0f);
	x.setRange(1.0f, 2.0f);
	struct Case {
		float in, out;
	} cases[] = { { 2.5f, 2.0f }, { 0.2f, 1.0f }, { 1.5f, 1.5f }, { 1.5f + 2 * pi, 1.5f } };
	for (const Case &c : cases) {
		x.set(c.in);
		EXPECT_NEAR(c.out, x.angle(), 1e-5) << c.in;
	}

	// The vertical angle stops short of the poles instead of wrapping over them.
	AngleY y(-pi / 2);
	y.setRange(-10.0f, 10.0f);
	y.add(-5.0f);
	EXPECT_GT(y.angle(), -pi);
	EXPECT_LT(y.angle(), -pi + 0.001f);
	y.add(10.0f);
	EXPECT_LT(y.angle(), -0.0001f);
	EXPECT_GT(y.angle(), -0.001f);

	EXPECT_EQ(1536, fromAngle(3 * pi / 8));
	EXPECT_EQ(1303, fromAngle(1.0f));
	EXPECT_EQ(-1303, fromAngle(-1.0f));
	// A unit read in comes back to itself, whatever the angle.
	for (int32 units : { 1, 300, 1024, 2500, 4095, 4096, 8191, 8192, 40000, -2, -900, -4096, -8192 })
		EXPECT_EQ(units, fromAngle(toAngle(units))) << units;
	EXPECT_EQ(-1, fromAngle(INFINITY));
	EXPECT_EQ(-1, fromAngle(-INFINITY));
	EXPECT_NEAR(pi, toAngle(4096), 1e-3);
	EXPECT_NEAR(pi / 2, toRadian(90.0f), 1e-6);
}

TEST(SelvariumRenderer, HueCycle) {
	struct Case {
		float h;
		int r, g, b;
	} cases[] = { { 0.0f, 255, 0, 0 }, { 1.5f, 128, 255, 0 }, { 2.0f, 0, 255, 0 }, { -1.0f, 255, 0, 255 }, { 9.0f, 0, 255, 255 } };
	for (const Case &c : cases) {
		uint8 r, g, b;
		kARGB32.colorToRGB(hueColor(kARGB32, c.h), r, g, b);
		EXPECT_EQ(c.r, r) << c.h;
		EXPECT_EQ(c.g, g) << c.h;
		EXPECT_EQ(c.b, b) << c.h;
	}
}

namespace {

// A 360-degree picture whose 24 tiles each have a colour of their own.
VR tiledCube(const Graphics::PixelFormat &format, bool asciiIds) {
	VR vr;
	vr.vr = true;
	vr.asciiIds = asciiIds;
	vr.surface.reset(new Graphics::ManagedSurface(256, 6144, format));
	for (int t = 0; t < 24; t++)
		vr.surface->fillRect(Common::Rect(0, 256 * t, 256, 256 * t + 256), format.RGBToColor(t * 8, 128, 255 - t * 8));
	return vr;
}

// The tile whose colour a screen pixel shows, -1 for another colour.
int tileAt(const Graphics::Screen &screen, int x, int y) {
	uint8 r, g, b;
	screen.format.colorToRGB(screen.getPixel(x, y), r, g, b);
	for (int t = 0; t < 24; t++) {
		uint8 wr, wg, wb;
		screen.format.colorToRGB(screen.format.RGBToColor(t * 8, 128, 255 - t * 8), wr, wg, wb);
		if (wr == r && wg == g && wb == b)
			return t;
	}
	return -1;
}

} // End of anonymous namespace

// Which cube face the view shows for each direction and tag style, on 16- and 32-bit screens.
TEST(SelvariumRenderer, ViewDirectionsPickTheirFaces) {
	const float pi = (float)M_PI;
	struct Case {
		const char *what;
		float ax, ay;
		int faceNumeric, faceAscii;
	} cases[] = {
		{ "+x", 0.0f, -pi / 2, 4, 0 },
		{ "+y", pi / 2, -pi / 2, 3, 1 },
		{ "-x", pi, -pi / 2, 5, 3 },
		{ "-y", 3 * pi / 2, -pi / 2, 1, 2 },
		{ "down", 0.0f, -0.05f, 0, 5 },
		{ "up", 0.0f, -pi + 0.05f, 2, 4 },
	};
	const Graphics::PixelFormat formats[] = { kRGB565, kARGB32 };
	for (const Graphics::PixelFormat &format : formats) {
		for (bool ascii : { false, true }) {
			VR vr = tiledCube(format, ascii);
			Graphics::Screen screen(640, 480, format);
			for (const Case &c : cases) {
				vr.render(screen, c.ax, c.ay, pi / 4, 0.0f, nullptr);
				int face = ascii ? c.faceAscii : c.faceNumeric;
				int tile = tileAt(screen, 320 - 40, 240 - 40);
				EXPECT_EQ(face, tile / 4) << c.what << " ascii " << ascii << " bpp " << (int)format.bytesPerPixel;
			}
			// Looking along +x the four screen quarters show the face's four quadrant tiles:
			// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
			vr.render(screen, 0.0f, -pi / 2, pi / 2, 0.0f, nullptr);
			int base = 4 * (ascii ? 0 : 4);
			EXPECT_EQ(base + 0, tileAt(screen, 160, 120));
			EXPECT_EQ(base + 1, tileAt(screen, 480, 120));
			EXPECT_EQ(base + 2, tileAt(screen, 480, 360));
			EXPECT_EQ(base + 3, tileAt(screen, 160, 360));
		}
	}
}

namespace {

// Whether two screens hold the same pixels.
bool sameScreen(const Graphics::Screen &a, const Graphics::Screen &b) {
	for (int y = 0; y < a.h; y++)
		if (memcmp(a.getBasePtr(0, y), b.getBasePtr(0, y), (size_t)a.w * a.format.bytesPerPixel) != 0)
			return false;
	return true;
}

} // End of anonymous namespace

// A view drawn again restores the whole projection over whatever the screen got since, and
// shows at once a turn, a zoom, a write into the picture, an animation frame or a new picture:
// each frame matches the projection of a fresh copy of the picture.
TEST(SelvariumRenderer, AViewDrawnAgainShowsWhatChanged) {
	const float pi = (float)M_PI;
	// Looking along +x, the middle of the view shows the corner of tile 16 at the face's centre.
	const Common::Rect nearCentre(200, 16 * 256 + 200, 256, 16 * 256 + 256);
	const uint32 centreBlock = (16 * 256 + 248) * 256 + 248;
	struct Case {
		const char *what;
		bool playing; // the animation plays from the first frame
		float dt;     // of the second frame
		void (*change)(VR &vr, float &ax, float &zoom, const Common::Rect &area);
	} cases[] = {
		{ "nothing", false, 0.0f, [](VR &, float &, float &, const Common::Rect &) {} },
		{ "a turn", false, 0.0f, [](VR &, float &ax, float &, const Common::Rect &) { ax += 0.01f; } },
		{ "a zoom", false, 0.0f, [](VR &, float &, float &zoom, const Common::Rect &) { zoom *= 0.9f; } },
		{ "a write through getSurface", false, 0.0f,
		  [](VR &vr, float &, float &, const Common::Rect &r) { vr.getSurface().fillRect(r, 0); } },
		{ "a write through surface, then told", false, 0.0f,
		  [](VR &vr, float &, float &, const Common::Rect &r) {
			  vr.surface->fillRect(r, 0);
			  vr.pictureChanged();
		  } },
		{ "an animation's first frame", false, 0.0f,
		  [](VR &vr, float &, float &, const Common::Rect &) { vr.playAnimation("glow", "", 0, 25.0f); } },
		{ "an animation's next frame", true, 0.05f, [](VR &, float &, float &, const Common::Rect &) {} },
		{ "a new picture", false, 0.0f,
		  [](VR &vr, float &, float &, const Common::Rect &r) {
			  VR other = vr.clone();
			  other.surface->fillRect(r, 0);
			  vr = std::move(other);
		  } },
	};
	for (const Case &c : cases) {
		VR vr = tiledCube(kRGB565, false);
		VR::Animation glow;
		glow.name = "glow";
		for (int level : { 100, -100 }) {
			VR::Animation::Frame f;
			f.data = animationFrame({ centreBlock }, { solidBlock(level, 0, 0) });
			glow.frames.push_back(f);
		}
		vr.animations.push_back(glow);
		if (c.playing)
			vr.playAnimation("glow", "", 0, 25.0f);
		float ax = 0.0f, zoom = pi / 2;
		Graphics::Screen screen(640, 480, kRGB565), before(640, 480, kRGB565), fresh(640, 480, kRGB565);
		vr.render(screen, ax, -pi / 2, zoom, 0.0f, nullptr);
		before.copyFrom(screen);
		// What the frame draws over the view: a cursor, texts.
		screen.fillRect(Common::Rect(300, 220, 340, 260), 0xFFFF);
		c.change(vr, ax, zoom, nearCentre);
		vr.render(screen, ax, -pi / 2, zoom, c.dt, nullptr);
		VR copy = vr.clone();
		copy.render(fresh, ax, -pi / 2, zoom, 0.0f, nullptr);
		EXPECT_TRUE(sameScreen(fresh, screen)) << c.what;
		EXPECT_EQ(strcmp(c.what, "nothing") != 0, !sameScreen(before, screen)) << c.what;
	}
}

// Ties between axes go to the case tested last; u = 1 on a 512-wide face reads the next
// tile's column 0 (the right-hand quadrant), never past the picture.
TEST(SelvariumRenderer, CubeLookupTiesAndEdges) {
	float u, v;
	int face;
	cubeFaceLookup(1.0f, 1.0f, 0.0f, false, u, v, face);
	EXPECT_EQ(3, face);
	cubeFaceLookup(1.0f, 1.0f, 1.0f, true, u, v, face);
	EXPECT_EQ(5, face);
	cubeFaceLookup(1.0f, 1.0f, 0.5f, false, u, v, face);
	EXPECT_EQ(3, face);
	EXPECT_FLOAT_EQ(0.0f, u);
	cubeFaceLookup(1.0f, -1.0f, 0.0f, false, u, v, face);
	EXPECT_EQ(1, face);
	EXPECT_FLOAT_EQ(1.0f, u);
	EXPECT_FLOAT_EQ(0.5f, v);
}

TEST(SelvariumRenderer, FlatPictureOutlinesAndMissingPicture) {
	VR vr;
	vr.surface.reset(new Graphics::ManagedSurface(640, 480, kRGB565));
	vr.surface->clear(kRGB565.RGBToColor(0, 0, 255));
	Graphics::Screen screen(640, 480, kRGB565);
	screen.clear(0x1234);
	vr.render(screen, 0.0f, 0.0f, 1.0f, 0.0f, nullptr);
	EXPECT_EQ(kRGB565.RGBToColor(0, 0, 255), screen.getPixel(100, 100));

	Common::Array<RegionRecord> records;
	records.push_back(RegionRecord{ 100, 200, 50, 150 });
	Common::Array<byte> file = writeRegionFile(1, records);
	Common::MemoryReadStream stream(file.data(), file.size());
	RegionSet regions(stream, false, 1);
	vr.render(screen, 0.0f, 0.0f, 1.0f, 0.0f, &regions);
	EXPECT_EQ(0xFFFFu, screen.getPixel(150, 50));    // top edge
	EXPECT_EQ(0xFFFFu, screen.getPixel(100, 100));   // left edge
	EXPECT_NE(0xFFFFu, screen.getPixel(150, 100));   // not filled

	// A 360-degree picture with regions: the outline appears where the region's border is.
	VR cube = tiledCube(kRGB565, false);
	Graphics::Screen screen2(640, 480, kRGB565);
	cube.render(screen2, 0.0f, -(float)M_PI / 2, (float)M_PI / 2, 0.0f, nullptr);
	Graphics::Screen plain(640, 480, kRGB565);
	plain.copyFrom(screen2);
	Common::Array<RegionRecord> around;
	around.push_back(RegionRecord{ 6.0f, 0.3f, 1.3f, 1.8f });
	Common::Array<byte> file3d = writeRegionFile(1, around);
	Common::MemoryReadStream stream3d(file3d.data(), file3d.size());
	RegionSet regions3d(stream3d, true, 1);
	cube.render(screen2, 0.0f, -(float)M_PI / 2, (float)M_PI / 2, 0.0f, &regions3d);
	int changed = 0;
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			if (screen2.getPixel(x, y) != plain.getPixel(x, y))
				changed++;
	EXPECT_GT(changed, 200);
	EXPECT_LT(changed, 20000);
	EXPECT_EQ(plain.getPixel(0, 0), screen2.getPixel(0, 0));
	EXPECT_EQ(plain.getPixel(320, 240), screen2.getPixel(320, 240));

	VR none;
	none.render(screen, 0.0f, 0.0f, 1.0f, 0.0f, nullptr);
	EXPECT_EQ(0u, screen.getPixel(10, 10));
}
