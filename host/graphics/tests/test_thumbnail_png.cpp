#include <gtest/gtest.h>
#include "common/ptr.h"
#include "fake_system.h"
#include "graphics/thumbnail.h"
#include "image/png.h"
#include "common/memstream.h"
#include "common/textconsole.h"

using Graphics::PixelFormat;
using Graphics::Surface;
using GraphicsTest::FakeSystem;

namespace {

// A surface whose pixels all differ, in any format.
Surface makePattern(int w, int h, const PixelFormat &f) {
	Surface s;
	s.create((int16)w, (int16)h, f);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			if (f.isCLUT8())
				s.setPixel(x, y, (uint32)((y * w + x) & 0xFF));
			else
				s.setPixel(x, y, f.ARGBToColor((uint8)(255 - x), (uint8)(x * 9), (uint8)(y * 17), (uint8)(x * y)));
		}
	return s;
}

bool samePixels(const Surface &a, const Surface &b) {
	if (a.w != b.w || a.h != b.h || a.format != b.format)
		return false;
	for (int y = 0; y < a.h; y++)
		for (int x = 0; x < a.w; x++)
			if (a.getPixel(x, y) != b.getPixel(x, y))
				return false;
	return true;
}

TEST(Thumbnail, SaveLoadRoundTripInEveryFormatAndByteLayout) {
	PixelFormat formats[] = {PixelFormat::createFormatRGB565(), PixelFormat::createFormatRGBA32(), PixelFormat::createFormatCLUT8(),
	                         PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0)};
	for (const PixelFormat &f : formats) {
		SCOPED_TRACE(f.toString().c_str());
		Surface s = makePattern(7, 5, f);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		out.writeUint32BE(0xCAFEF00D); // data before the thumbnail
		ASSERT_TRUE(Graphics::saveThumbnail(out, s));
		out.writeByte(0x77); // and after it
		uint32 thumbSize = Graphics::kThumbnailHeaderSize + 7 * 5 * f.bytesPerPixel;
		ASSERT_EQ((uint32)out.size(), 4 + thumbSize + 1);
		const byte *d = out.getData() + 4;
		EXPECT_EQ(READ_BE_UINT32(d), MKTAG('T', 'H', 'M', 'B'));
		EXPECT_EQ(READ_BE_UINT32(d + 4), thumbSize);
		EXPECT_EQ(d[8], 1);
		EXPECT_EQ(READ_BE_UINT16(d + 9), 7);
		EXPECT_EQ(READ_BE_UINT16(d + 11), 5);
		EXPECT_EQ(d[13], f.bytesPerPixel);
		// The second pixel, big-endian.
		uint32 v = 0;
		for (int i = 0; i < f.bytesPerPixel; i++)
			v = v << 8 | d[22 + f.bytesPerPixel + i];
		EXPECT_EQ(v, s.getPixel(1, 0));

		Common::MemoryReadStream in(out.getData(), (uint32)out.size());
		in.seek(4);
		EXPECT_TRUE(Graphics::checkThumbnailHeader(in));
		EXPECT_EQ(in.pos(), 4);
		Surface *t = nullptr;
		ASSERT_TRUE(Graphics::loadThumbnail(in, t));
		Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> loaded(t);
		ASSERT_NE(t, nullptr);
		EXPECT_TRUE(samePixels(*t, s));
		EXPECT_EQ(in.readByte(), 0x77);
		loaded.reset();

		in.seek(4);
		ASSERT_TRUE(Graphics::loadThumbnail(in, t, true));
		EXPECT_EQ(t, nullptr);
		EXPECT_EQ(in.readByte(), 0x77);
		in.seek(4);
		EXPECT_TRUE(Graphics::skipThumbnail(in));
		EXPECT_EQ(in.pos(), 4 + (int64)thumbSize);
		s.free();
	}
}

TEST(Thumbnail, TruncatedOrDamagedIsRefusedAndPositionKept) {
	Surface s = makePattern(6, 4, PixelFormat::createFormatRGB565());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	ASSERT_TRUE(Graphics::saveThumbnail(out, s));
	uint32 full = (uint32)out.size();
	struct Case {
		const char *name;
		uint32 length;
		int corruptAt; // byte to change, -1 none
	} cases[] = {
		{"header only", Graphics::kThumbnailHeaderSize, -1},
		{"one byte short", full - 1, -1},
		{"half header", 10, -1},
		{"empty", 0, -1},
		{"bad magic", full, 0},
		{"bad version", full, 8},
		{"size mismatch", full, 7},
		{"bad pixel size", full, 13},
	};
	for (const Case &c : cases) {
		Common::Array<byte> data(out.getData(), c.length);
		if (c.corruptAt >= 0)
			data[c.corruptAt] ^= 0x40;
		Common::MemoryReadStream in(data.data(), data.size());
		Surface *t = (Surface *)&s;
		EXPECT_FALSE(Graphics::loadThumbnail(in, t)) << c.name;
		EXPECT_EQ(t, nullptr) << c.name;
		EXPECT_EQ(in.pos(), 0) << c.name;
		EXPECT_FALSE(Graphics::skipThumbnail(in)) << c.name;
		if (c.length < Graphics::kThumbnailHeaderSize || c.corruptAt >= 0) {
			EXPECT_FALSE(Graphics::checkThumbnailHeader(in)) << c.name;
		}
	}
	s.free();
}

TEST(Thumbnail, CreatedFromTheScreenAndFromPalettePictures) {
	FakeSystem sys(320, 200);
	byte pal[768] = {0};
	pal[3] = 255;          // entry 1 red
	pal[3 * 2 + 1] = 255;  // entry 2 green
	sys.setPalette(pal, 0, 256);
	sys._screen.fillRect(Common::Rect(0, 0, 160, 200), 1);
	sys._screen.fillRect(Common::Rect(160, 0, 320, 200), 2);
	Surface t;
	ASSERT_TRUE(Graphics::createThumbnail(t));
	EXPECT_EQ(t.w, 160);
	EXPECT_EQ(t.h, 100);
	EXPECT_EQ(t.format, PixelFormat::createFormatRGB565());
	EXPECT_EQ(t.getPixel(0, 0), t.format.RGBToColor(255, 0, 0));
	EXPECT_EQ(t.getPixel(159, 99), t.format.RGBToColor(0, 255, 0));
	t.free();

	// A 640 x 480 picture: aspect kept; a 2 x 2 checker of black and white averages to grey.
	Common::Array<byte> px(640 * 480);
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			px[y * 640 + x] = (byte)(((x + y) & 1) ? 3 : 0);
	pal[9] = pal[10] = pal[11] = 255;
	Common::ScopedPtr<Surface, Graphics::SurfaceDeleter> tp(new Surface());
	ASSERT_TRUE(Graphics::createThumbnail(tp.get(), px.data(), 640, 480, pal));
	EXPECT_EQ(tp->w, 160);
	EXPECT_EQ(tp->h, 120);
	uint8 r, g, b;
	tp->format.colorToRGB(tp->getPixel(80, 60), r, g, b);
	EXPECT_NEAR(r, 128, 8);
	tp.reset();
	EXPECT_FALSE(Graphics::createThumbnail(nullptr, px.data(), 640, 480, pal));
}

TEST(Thumbnail, EachPixelIsTheRoundedMeanOfItsBox) {
	// Widths that do not divide by the thumbnail's (boxes of 3 and 4 columns; one column,
	// some repeated, when narrower), heights giving boxes of several rows, and a band of more
	// rows than a 16-bit sum of 8-bit values holds. Then sizes that are whole multiples of the
	// thumbnail's: 2 x 2, 3 x 3 (a mean that is not a halving), 4 x 4, 1 x 1 boxes, and boxes
	// of 256 pixels, the last of one bright colour (the largest sums 16 bits hold). The halving
	// once more over scattered colours, whose box sums leave every remainder the rounding meets.
	byte pal[768];
	for (int i = 0; i < 256; i++) {
		pal[3 * i] = (byte)i;
		pal[3 * i + 1] = (byte)(255 - i);
		pal[3 * i + 2] = (byte)(i * 7);
	}
	const int sizes[][3] = {{500, 7, 0}, {100, 33, 0}, {161, 3, 0}, {20561, 257, 0}, {320, 200, 0}, {480, 300, 0},
	                        {640, 480, 0}, {160, 1, 0}, {2560, 160, 0}, {2560, 160, 1}, {320, 200, 2}};
	for (const auto &size : sizes) {
		const int w = size[0], h = size[1];
		const bool bright = size[2] == 1, scattered = size[2] == 2;
		Common::Array<byte> px((uint32)(w * h));
		for (int i = 0; i < w * h; i++)
			px[i] = bright ? 255 : scattered ? (byte)(((uint32)i * 2654435761u) >> 24) : (byte)(i * 37 + i / w * 11);
		Surface t;
		ASSERT_TRUE(Graphics::createThumbnail(&t, px.data(), w, h, pal));
		const int tw = t.w, th = t.h;
		ASSERT_EQ(tw, 160);
		ASSERT_EQ(th, MAX(1, h * 160 / w));
		for (int y = 0; y < th; y++)
			for (int x = 0; x < tw; x++) {
				const int x0 = x * w / tw, x1 = MAX(x0 + 1, (x + 1) * w / tw);
				const int y0 = y * h / th, y1 = MAX(y0 + 1, (y + 1) * h / th);
				uint32 sum[3] = {0, 0, 0}, n = 0;
				for (int yy = y0; yy < y1; yy++)
					for (int xx = x0; xx < x1; xx++, n++)
						for (int c = 0; c < 3; c++)
							sum[c] += pal[3 * px[yy * w + xx] + c];
				ASSERT_EQ(t.getPixel(x, y), t.format.RGBToColor((uint8)((sum[0] + n / 2) / n), (uint8)((sum[1] + n / 2) / n),
				                                                (uint8)((sum[2] + n / 2) / n)))
				    << w << "x" << h << " at " << x << "," << y;
			}
		t.free();
	}
}

// A system that lends its frame (with the unused top byte of each pixel set) as well as giving a
// copy of it.
class LendingSystem : public FakeSystem {
public:
	LendingSystem(int w, int h) : FakeSystem(w, h) {}
	bool lendScreenXRGB(void (*fn)(void *ctx, const uint32 *pixels, int w, int h), void *ctx) override {
		Common::Array<byte> rgb;
		int w = 0, h = 0;
		if (!grabScreenRGB(rgb, w, h))
			return false;
		Common::Array<uint32> frame((uint32)(w * h));
		for (uint32 i = 0; i < frame.size(); i++)
			frame[i] = 0xFF000000u | ((uint32)rgb[3 * i] << 16) | ((uint32)rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
		fn(ctx, frame.data(), w, h);
		return true;
	}
};

// The stored thumbnail of the screen is the bytes saveThumbnail writes for createThumbnail's
// surface, whether the system lends its frame or copies it: the header, then each pixel the
// rounded mean of its box as a big-endian 5-6-5 value. A screen whose thumbnail is taller than a
// surface can be gives what that surface holds, or no bytes where it holds no pixels.
TEST(Thumbnail, StoredBytesOfTheScreenAreWhatSaveThumbnailWrites) {
	byte pal[768];
	for (int i = 0; i < 256; i++) {
		pal[3 * i] = (byte)i;
		pal[3 * i + 1] = (byte)(255 - i);
		pal[3 * i + 2] = (byte)(i * 7);
	}
	struct Case {
		int w, h;
		bool lends;
		bool boxes; // the thumbnail is as high as its picture asks (checked box by box)
	};
	const Case cases[] = {
	    {320, 200, true, true},  {320, 200, false, true}, {640, 400, true, true}, {500, 7, true, true},
	    {161, 3, false, true},   {2560, 160, true, true}, {320, 240, true, true}, {5, 2051, true, false},
	    {5, 2051, false, false}, {1, 205, true, false},   {1, 205, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.lends ? " lent" : " copied"));
		Common::ScopedPtr<FakeSystem> sys(c.lends ? new LendingSystem(c.w, c.h) : new FakeSystem(c.w, c.h));
		sys->setPalette(pal, 0, 256);
		for (int y = 0; y < c.h; y++)
			for (int x = 0; x < c.w; x++)
				sys->_screen.setPixel(x, y, (((uint32)(y * c.w + x) * 2654435761u) >> 24));

		Common::Array<byte> bytes(3, 0xEE);
		const bool made = Graphics::createThumbnailBytes(bytes);
		Surface t;
		Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
		const bool wrote = Graphics::createThumbnail(t) && Graphics::saveThumbnail(saved, t);
		t.free();
		ASSERT_EQ(made, wrote);
		if (!made) {
			EXPECT_TRUE(bytes.empty());
			continue;
		}
		ASSERT_TRUE(bytes == Common::Array<byte>(saved.getData(), (uint32)saved.size()));
		if (!c.boxes)
			continue;

		const int tw = 160, th = MAX(1, c.h * tw / c.w);
		ASSERT_EQ(bytes.size(), 22u + tw * th * 2);
		const byte header[22] = {'T', 'H', 'M', 'B', (byte)(bytes.size() >> 24), (byte)(bytes.size() >> 16),
		                         (byte)(bytes.size() >> 8), (byte)bytes.size(), 1, 0, 160, (byte)(th >> 8), (byte)th,
		                         2, 5, 6, 5, 0, 11, 5, 0, 0};
		EXPECT_EQ(memcmp(bytes.data(), header, 22), 0);
		for (int y = 0; y < th; y++)
			for (int x = 0; x < tw; x++) {
				const int x0 = x * c.w / tw, x1 = MAX(x0 + 1, (x + 1) * c.w / tw);
				const int y0 = y * c.h / th, y1 = MAX(y0 + 1, (y + 1) * c.h / th);
				uint32 sum[3] = {0, 0, 0}, n = 0;
				for (int yy = y0; yy < y1; yy++)
					for (int xx = x0; xx < x1; xx++, n++)
						for (int k = 0; k < 3; k++)
							sum[k] += pal[3 * sys->_screen.getPixel(xx, yy) + k];
				const uint32 r = (sum[0] + n / 2) / n, g = (sum[1] + n / 2) / n, b = (sum[2] + n / 2) / n;
				const uint32 v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
				const byte *at = &bytes[22 + 2 * (y * tw + x)];
				ASSERT_EQ(at[0], (byte)(v >> 8)) << x << "," << y;
				ASSERT_EQ(at[1], (byte)v) << x << "," << y;
			}
	}
}

TEST(Png, WriteReadRoundTripPaletteAndTrueColour) {
	// 8-bit with a palette.
	Surface clut = makePattern(13, 7, PixelFormat::createFormatCLUT8());
	byte pal[768];
	for (int i = 0; i < 768; i++)
		pal[i] = (byte)(i * 31 + 5);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	ASSERT_TRUE(Image::writePNG(out, clut, pal));
	ASSERT_GT(out.size(), 8);
	EXPECT_EQ(out.getData()[1], 'P');
	{
		Common::MemoryReadStream in(out.getData(), (uint32)out.size());
		Image::PNGDecoder dec;
		ASSERT_TRUE(dec.loadStream(in));
		ASSERT_NE(dec.getSurface(), nullptr);
		EXPECT_TRUE(samePixels(*dec.getSurface(), clut));
		ASSERT_EQ(dec.getPaletteColorCount(), 256);
		EXPECT_EQ(0, memcmp(dec.getPalette(), pal, 768));
	}
	// True colour with alpha comes back as RGBA32 with the same components.
	for (const PixelFormat &f : {PixelFormat::createFormatRGBA32(), PixelFormat::createFormatARGB32()}) {
		Surface tc = makePattern(9, 6, f);
		Common::MemoryWriteStreamDynamic o(DisposeAfterUse::YES);
		ASSERT_TRUE(Image::writePNG(o, tc));
		Common::MemoryReadStream in(o.getData(), (uint32)o.size());
		Image::PNGDecoder dec;
		ASSERT_TRUE(dec.loadStream(in));
		const Surface *got = dec.getSurface();
		ASSERT_NE(got, nullptr);
		EXPECT_EQ(got->format, PixelFormat::createFormatRGBA32());
		EXPECT_FALSE(dec.hasPalette());
		for (int y = 0; y < 6; y++)
			for (int x = 0; x < 9; x++) {
				uint8 a1, r1, g1, b1, a2, r2, g2, b2;
				f.colorToARGB(tc.getPixel(x, y), a1, r1, g1, b1);
				got->format.colorToARGB(got->getPixel(x, y), a2, r2, g2, b2);
				ASSERT_TRUE(a1 == a2 && r1 == r2 && g1 == g2 && b1 == b2) << x << "," << y;
			}
		tc.free();
	}
	// RGB565 (no alpha) reads back opaque with the expanded components.
	Surface s565 = makePattern(4, 4, PixelFormat::createFormatRGB565());
	Common::MemoryWriteStreamDynamic o565(DisposeAfterUse::YES);
	ASSERT_TRUE(Image::writePNG(o565, s565));
	Common::MemoryReadStream in565(o565.getData(), (uint32)o565.size());
	Image::PNGDecoder d565;
	ASSERT_TRUE(d565.loadStream(in565));
	uint8 a, r, g, b, r0, g0, b0;
	s565.format.colorToRGB(s565.getPixel(3, 2), r0, g0, b0);
	d565.getSurface()->format.colorToARGB(d565.getSurface()->getPixel(3, 2), a, r, g, b);
	EXPECT_EQ(a, 255);
	EXPECT_EQ(r, r0);
	EXPECT_EQ(g, g0);
	EXPECT_EQ(b, b0);
	s565.free();

	// Truncated data and non-PNG data are refused and leave the decoder empty.
	Common::setQuietWarnings(true);
	for (uint32 len : {(uint32)out.size() - 20, 30u, 8u, 3u}) {
		Common::MemoryReadStream in(out.getData(), len);
		Image::PNGDecoder dec;
		EXPECT_FALSE(dec.loadStream(in)) << len;
		EXPECT_EQ(dec.getSurface(), nullptr) << len;
	}
	Common::setQuietWarnings(false);
	clut.free();
}

} // End of anonymous namespace
