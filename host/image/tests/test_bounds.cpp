#include <gtest/gtest.h>
#include "decoder_checks.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "image/bmp.h"
#include "image/gif.h"
#include "image/pcx.h"
#include "image/pict.h"
#include "image/png.h"
#include "image/tga.h"
#include <functional>
#include <string.h>

using namespace ImageTest;

namespace {

typedef std::function<Image::ImageDecoder *()> MakeDecoder;

struct Format {
	const char *name;
	MakeDecoder make;
	std::function<Bytes(const Picture &)> write;
};

// Every picture decoder with a writer of an ordinary indexed picture for it.
std::vector<Format> formats() {
	return {
		{"BMP", [] { return new Image::BitmapDecoder(); }, [](const Picture &p) { return writeBMP(p, 8, false, false); }},
		{"GIF", [] { return new Image::GIFDecoder(); }, [](const Picture &p) { return writeGIF(p); }},
		{"PCX", [] { return new Image::PCXDecoder(); }, [](const Picture &p) { return writePCX(p, 8, 1, true); }},
		{"PICT", [] { return new Image::PICTDecoder(); }, [](const Picture &p) { return writePICT(p, 8); }},
		{"PNG", [] { return new Image::PNGDecoder(); }, [](const Picture &p) { return writePNG(p, 3, 8); }},
		{"TGA", [] { return new Image::TGADecoder(); }, [](const Picture &p) { return writeTGA(p, 9, 8, false); }},
	};
}

bool decodeNamed(Image::ImageDecoder &decoder, const Bytes &bytes, const char *name) {
	Common::MemoryReadStream stream(bytes.data(), (uint32)bytes.size());
	stream.setStreamName(name);
	return decoder.loadStream(stream);
}

void put8(Bytes &b, uint32 v) {
	b.push_back((byte)v);
}

void put16BE(Bytes &b, uint32 v) {
	put8(b, v >> 8);
	put8(b, v);
}

void put32BE(Bytes &b, uint32 v) {
	put16BE(b, v >> 16);
	put16BE(b, v);
}

void putRect(Bytes &b, int w, int h) {
	for (int v : {0, 0, h, w})
		put16BE(b, (uint32)v);
}

// A version 2 picture whose first block is one direct 32-bit pixel, followed by a w x h 1-bit
// block of packed rows that are all runs of (up to) 128 bytes: a few bytes a row for the whole width.
Bytes pictDirectThenBitRows(int w, int h) {
	Bytes b;
	put16BE(b, 0);
	putRect(b, w, h);
	put16BE(b, 0x0011);
	put16BE(b, 0x02FF);
	// DirectBitsRect, one unpacked 32-bit pixel.
	put16BE(b, 0x009A);
	put32BE(b, 0);
	put16BE(b, 0x8000 | 4);
	putRect(b, 1, 1);
	put16BE(b, 0); // version
	put16BE(b, 1); // whole pixels
	b.insert(b.end(), 14, 0);
	put16BE(b, 32);
	put16BE(b, 3);
	b.insert(b.end(), 14, 0);
	putRect(b, 1, 1);
	putRect(b, 1, 1);
	put16BE(b, 0);
	put32BE(b, 0x00FF0000);
	// PackBitsRect of 1-bit pixels.
	const uint32 rowBytes = (uint32)w / 8;
	put16BE(b, 0x0098);
	put16BE(b, 0x8000 | rowBytes);
	putRect(b, w, h);
	put16BE(b, 0);
	put16BE(b, 0);
	b.insert(b.end(), 14, 0);
	put16BE(b, 1);
	put16BE(b, 1);
	b.insert(b.end(), 14, 0);
	put32BE(b, 0); // colour table: seed, flags, two entries
	put16BE(b, 0);
	put16BE(b, 1);
	for (uint32 i = 0; i < 2; i++) {
		put16BE(b, i);
		for (int c = 0; c < 3; c++)
			put16BE(b, i ? 0 : 0xFFFF);
	}
	putRect(b, w, h);
	putRect(b, w, h);
	put16BE(b, 0);
	for (int y = 0; y < h; y++) {
		const uint32 runs = (rowBytes + 127) / 128;
		if (rowBytes > 250)
			put16BE(b, runs * 2);
		else
			put8(b, runs * 2);
		for (uint32 left = rowBytes; left; left -= MIN<uint32>(left, 128)) {
			put8(b, 1 - MIN<uint32>(left, 128)); // that many repeats
			put8(b, 0x00);
		}
	}
	if (b.size() & 1)
		put8(b, 0);
	put16BE(b, 0x00FF);
	return b;
}

// Deflate data (one block of fixed codes) of n zero bytes: a literal, then copies of 258 bytes
// at distance 1, so 13 bits give 258 bytes.
Bytes deflateZeros(uint32 n) {
	Bytes out;
	uint32 acc = 0;
	int filled = 0;
	auto bits = [&](uint32 v, int count) { // least significant bit first
		for (int i = 0; i < count; i++) {
			acc |= ((v >> i) & 1) << filled;
			if (++filled == 8) {
				put8(out, acc);
				acc = 0;
				filled = 0;
			}
		}
	};
	auto code = [&](uint32 v, int count) { // Huffman codes go most significant bit first
		for (int i = count - 1; i >= 0; i--)
			bits((v >> i) & 1, 1);
	};
	bits(1, 1); // last block
	bits(1, 2); // fixed codes
	uint32 left = n;
	if (left) {
		code(0x30, 8); // literal 0
		left--;
	}
	for (; left >= 258; left -= 258) {
		code(0xC5, 8); // length 258
		code(0, 5);    // distance 1
	}
	for (; left; left--)
		code(0x30, 8);
	code(0, 7); // end of block
	if (filled)
		put8(out, acc);
	return out;
}

// A w x h 1-bit grey PNG, all black, its rows deflated as runs.
Bytes pngBlackBits(int w, int h) {
	Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	Bytes ihdr;
	put32BE(ihdr, (uint32)w);
	put32BE(ihdr, (uint32)h);
	for (int v : {1, 0, 0, 0, 0})
		put8(ihdr, (uint32)v);
	pngChunk(out, "IHDR", ihdr);
	const uint32 raw = (uint32)h * (1 + ((uint32)w + 7) / 8);
	Bytes z = {0x78, 0x01};
	Bytes d = deflateZeros(raw);
	z.insert(z.end(), d.begin(), d.end());
	put32BE(z, (raw % 65521) << 16 | 1); // Adler-32 of zeros
	pngChunk(out, "IDAT", z);
	pngChunk(out, "IEND", Bytes());
	return out;
}

// A w x h 16-bit run-length TGA of one colour: a run packet of 128 pixels is three bytes.
Bytes tgaRuns16(int w, int h) {
	Bytes b(18, 0);
	b[2] = 10;
	b[12] = (byte)w;
	b[13] = (byte)(w >> 8);
	b[14] = (byte)h;
	b[15] = (byte)(h >> 8);
	b[16] = 16;
	for (uint64 done = 0; done < (uint64)w * h; done += 128)
		b.insert(b.end(), {0xFF, 0x1F, 0x7C});
	return b;
}

TEST(ImageDecoderNames, ADamagedFileIsToldOnceByItsName) {
	Picture p = makeIndexed(6, 3, 4);
	for (const Format &f : formats()) {
		SCOPED_TRACE(f.name);
		Bytes good = f.write(p);
		struct Damage {
			const char *what;
			Bytes bytes;
		} damages[] = {
			{"cut short", Bytes(good.begin(), good.begin() + good.size() / 2)},
			{"zeroed", Bytes(good.size(), 0)},
		};
		for (const Damage &d : damages) {
			SCOPED_TRACE(d.what);
			Common::forgetFileWarnings();
			const std::string name = std::string("PICTURES.LIB: ") + f.name + " " + d.what;
			{
				WarningCapture w;
				for (int i = 0; i < 5; i++) {
					Common::ScopedPtr<Image::ImageDecoder> decoder(f.make());
					EXPECT_FALSE(decodeNamed(*decoder, d.bytes, name.c_str()));
					EXPECT_EQ(nullptr, decoder->getSurface());
				}
				ASSERT_EQ(1u, w.messages().size());
				EXPECT_EQ(0u, w.messages()[0].find(name + ": " + f.name + ": ")) << w.messages()[0];
			}
			// Without a name the message is the decoder's own.
			WarningCapture w;
			Common::ScopedPtr<Image::ImageDecoder> decoder(f.make());
			EXPECT_FALSE(decodeBytes(*decoder, d.bytes));
			ASSERT_EQ(1u, w.messages().size());
			EXPECT_EQ(0u, w.messages()[0].find(std::string(f.name) + ": ")) << w.messages()[0];
		}
		// A good picture of the same name is read and warns of nothing.
		Common::forgetFileWarnings();
		WarningCapture w;
		Common::ScopedPtr<Image::ImageDecoder> decoder(f.make());
		EXPECT_TRUE(decodeNamed(*decoder, good, "GOOD.PIC"));
		EXPECT_TRUE(w.messages().empty());
	}
	Common::forgetFileWarnings();
}

TEST(ImageDecoderLimits, APictureBeyondTheCallersLargestSizeIsRefused) {
	struct Case {
		int w, h, maxW, maxH;
		bool accepted;
	} cases[] = {
		{2049, 2, 2048, 2048, false},
		{2, 2049, 2048, 2048, false},
		{2048, 2, 2048, 2048, true},
		{40, 30, 39, 100, false},
		{40, 30, 100, 29, false},
		{40, 30, 40, 30, true},
	};
	for (const Format &f : formats()) {
		SCOPED_TRACE(f.name);
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " within " << c.maxW << "x" << c.maxH);
			Picture p = makeIndexed(c.w, c.h, 16);
			Bytes bytes = f.write(p);
			Common::ScopedPtr<Image::ImageDecoder> decoder(f.make());
			decoder->setMaxSize(c.maxW, c.maxH);
			WarningCapture w;
			EXPECT_EQ(c.accepted, decodeBytes(*decoder, bytes));
			EXPECT_EQ(c.accepted, decoder->getSurface() != nullptr);
			if (!c.accepted)
				EXPECT_TRUE(w.saw("too large")) << (w.messages().empty() ? "no warning" : w.messages()[0]);
			else
				expectPicture(*decoder, p, p.palette);
		}
	}
}

// A file larger than any picture of the caller's largest size (8 bytes a pixel, and a megabyte of
// headers and palette) is refused before it is read.
TEST(ImageDecoderLimits, AFileLargerThanThePicturesTheCallerTakesIsNotRead) {
	for (const Format &f : formats()) {
		if (strcmp(f.name, "PNG") == 0)
			continue; // read as a stream, never whole
		SCOPED_TRACE(f.name);
		Bytes bytes = f.write(makeIndexed(16, 16, 16));
		bytes.resize(8 * 16 * 16 + (1 << 20) + 1, 0);
		Common::ScopedPtr<Image::ImageDecoder> decoder(f.make());
		decoder->setMaxSize(16, 16);
		WarningCapture w;
		EXPECT_FALSE(decodeBytes(*decoder, bytes));
		EXPECT_TRUE(w.saw("file too large")) << (w.messages().empty() ? "no warning" : w.messages()[0]);
	}
}

// A picture's surface, at its own bytes a pixel, is no larger than its data can fill; small
// pictures of the same kinds are read.
TEST(ImageDecoderLimits, ASurfaceLargerThanTheDataCanFillIsRefused) {
	struct Case {
		const char *name;
		MakeDecoder make;
		Bytes bytes;
		bool accepted;
		uint32 rgb; // the colour of a read picture's last pixel
	} cases[] = {
		{"PICT, 1-bit rows in a 32-bit picture", [] { return new Image::PICTDecoder(); }, pictDirectThenBitRows(2048, 2048), false, 0},
		{"PICT, small", [] { return new Image::PICTDecoder(); }, pictDirectThenBitRows(512, 256), true, 0xFFFFFF},
		{"PNG, 1-bit grey rows, a 32-bit surface", [] { return new Image::PNGDecoder(); }, pngBlackBits(2048, 2048), false, 0},
		{"PNG, small", [] { return new Image::PNGDecoder(); }, pngBlackBits(512, 256), true, 0x000000},
		{"TGA, 16-bit runs", [] { return new Image::TGADecoder(); }, tgaRuns16(1024, 1024), false, 0},
		{"TGA, small", [] { return new Image::TGADecoder(); }, tgaRuns16(512, 256), true, 0xFF00FF},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::ScopedPtr<Image::ImageDecoder> decoder(c.make());
		WarningCapture w;
		EXPECT_EQ(c.accepted, decodeBytes(*decoder, c.bytes));
		const Graphics::Surface *s = decoder->getSurface();
		ASSERT_EQ(c.accepted, s != nullptr) << (w.messages().empty() ? "no warning" : w.messages()[0]);
		if (!c.accepted) {
			EXPECT_TRUE(w.saw("too short for the picture size")) << (w.messages().empty() ? "no warning" : w.messages()[0]);
			continue;
		}
		EXPECT_TRUE(w.messages().empty());
		EXPECT_EQ(s->w == 512 && s->h == 256, true);
		const uint32 expected = s->format.ARGBToColor(0xFF, (byte)(c.rgb >> 16), (byte)(c.rgb >> 8), (byte)c.rgb);
		EXPECT_EQ(expected, s->getPixel(s->w - 1, s->h - 1));
		EXPECT_EQ(expected, s->getPixel(s->w / 2, s->h / 2));
	}
}

} // End of anonymous namespace
