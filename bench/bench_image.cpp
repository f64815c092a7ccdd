// Picture decoders against their reference libraries on the same file: GIF against giflib, 24-bit
// BMP and TGA against stb_image, PNG against libpng. Before timing, each pair must decode the
// file to the same pixels.
#include "bench.h"

#include "common/memstream.h"
#include "graphics/surface.h"
#include "image/bmp.h"
#include "image/gif.h"
#include "image/png.h"
#include "image/tga.h"
#include "image_writers.h"

#include <gif_lib.h>
#include <png.h>
#include <stb/stb_image.h>

namespace {

using ImageTest::Bytes;
using ImageTest::Picture;

// Builds its input files in memory, in function-local statics made on first use, so both
// benchmarks of a pair decode the same bytes. The decoders under test go through timeOurs, which
// first turns their result into R, G, B, A bytes and compares it with what decodeStb, decodeGiflib
// or decodeLibpng made of the file. Only if the two match does the timed loop start; otherwise the
// benchmark ends with an error. The reference benchmarks run their library on its own, without
// that comparison.
const int kW = 640, kH = 480;

// A busy true-colour picture: smooth gradients crossed by noise, so no coder finds it easy.
Picture busyTrueColour() {
	Picture p;
	p.w = kW;
	p.h = kH;
	p.indexed = false;
	p.pixels.resize((size_t)kW * kH);
	uint32 noise = 12345;
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++) {
			// One generator step a pixel from a fixed seed, so every run gets the same picture;
			// the unsigned product simply wraps. Red and green take separate bit fields of the
			// step.
			noise = noise * 1103515245u + 12345u;
			// The gradient ends at 639 * 255 / 640 = 254 and the noise flips only the low five
			// bits, so the value stays within 8 bits and can't spill into another channel when
			// packed.
			const uint32 r = (uint32)(x * 255 / kW) ^ ((noise >> 16) & 0x1F);
			const uint32 g = (uint32)(y * 255 / kH) ^ ((noise >> 21) & 0x1F);
			const uint32 b = (uint32)((x + y) & 0xFF);
			p.pixels[(size_t)y * kW + x] = 0xFF000000u | r << 16 | g << 8 | b;
		}
	return p;
}

// The decoded picture as R, G, B, A bytes.
Bytes rgbaOf(const Graphics::Surface &s, const byte *palette) {
	Bytes out((size_t)s.w * s.h * 4);
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++) {
			byte *o = &out[((size_t)y * s.w + x) * 4];
			const uint32 c = s.getPixel(x, y);
			if (s.format.bytesPerPixel == 1) {
				// Palette entries are three bytes, so index 5 reads bytes 15 to 17. The palette is
				// touched only for one-byte pixels.
				o[0] = palette[c * 3];
				o[1] = palette[c * 3 + 1];
				o[2] = palette[c * 3 + 2];
				o[3] = 255;
			} else {
				s.format.colorToARGB(c, o[3], o[0], o[1], o[2]);
			}
		}
	return out;
}

template<class Decoder>
Bytes decodeOurs(const Bytes &file) {
	Decoder d;
	Common::MemoryReadStream in(file.data(), (uint32)file.size());
	// A failed load gives an empty result, which timeOurs reports as a mismatch.
	if (!d.loadStream(in) || !d.getSurface())
		return Bytes();
	return rgbaOf(*d.getSurface(), d.getPalette());
}

template<class Decoder>
void timeOurs(benchmark::State &state, const Bytes &file, const Bytes &reference, const char *referenceName) {
	Bench::referenceIs(state, referenceName);
	const Bytes ours = decodeOurs<Decoder>(file);
	// The empty reference needs its own test: if both decoders failed, the two empty results would
	// compare equal.
	if (reference.empty() || ours != reference) {
		size_t i = 0;
		// Stops at the shorter result, so a truncated decode reports its own length. Four bytes
		// make a pixel: byte 2562 is the blue of pixel 640, the first of the second row at width
		// 640.
		while (i < ours.size() && i < reference.size() && ours[i] == reference[i])
			i++;
		const std::string why = "the decoder and the reference library disagree on the pixels (" +
		                        std::to_string(ours.size()) + " and " + std::to_string(reference.size()) +
		                        " bytes, first difference at byte " + std::to_string(i) + ")";
		state.SkipWithError(why.c_str());
		return;
	}
	for (auto _ : state) {
		// Decoder and stream are new on every pass, so reading starts at the file's first byte and
		// the decoder's setup and teardown are timed too.
		Decoder d;
		Common::MemoryReadStream in(file.data(), (uint32)file.size());
		benchmark::DoNotOptimize(d.loadStream(in));
		benchmark::DoNotOptimize(d.getSurface()->getPixels());
	}
	// Counts bytes of the encoded file, not of pixels, as the reference benchmarks do; the rates
	// compare only within a pair.
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}

// --- stb_image (24-bit BMP and TGA) ---

Bytes decodeStb(const Bytes &file) {
	int w = 0, h = 0, n = 0;
	// The final 4 asks for R, G, B, A whatever the file holds; n receives the file's own channel
	// count.
	stbi_uc *p = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &n, 4);
	if (!p)
		return Bytes();
	Bytes out(p, p + (size_t)w * h * 4);
	stbi_image_free(p);
	return out;
}

void timeStb(benchmark::State &state, const Bytes &file) {
	for (auto _ : state) {
		int w = 0, h = 0, n = 0;
		stbi_uc *p = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &n, 4);
		benchmark::DoNotOptimize(p);
		stbi_image_free(p);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}

const Bytes &bmpFile() {
	static const Bytes f = ImageTest::writeBMP(busyTrueColour(), 24, false, false);
	return f;
}

// A plain 24-bit true-colour TGA, bottom row first, without identification field or colour map.
const Bytes &tgaFile() {
	static const Bytes f = [] {
		const Picture p = busyTrueColour();
		Bytes out(18, 0);
		// Type 2 is uncompressed true colour.
		out[2] = 2;
		// Sizes are little-endian: 640 is stored as 0x80, 0x02.
		out[12] = (byte)(p.w & 0xFF);
		out[13] = (byte)(p.w >> 8);
		out[14] = (byte)(p.h & 0xFF);
		out[15] = (byte)(p.h >> 8);
		out[16] = 24;
		for (int y = p.h - 1; y >= 0; y--)
			for (int x = 0; x < p.w; x++) {
				const uint32 c = p.at(x, y);
				// TGA stores blue first, then green and red.
				out.push_back((byte)c);
				out.push_back((byte)(c >> 8));
				out.push_back((byte)(c >> 16));
			}
		return out;
	}();
	return f;
}

void BM_Bmp24Stb(benchmark::State &state) {
	timeStb(state, bmpFile());
}
BENCHMARK(BM_Bmp24Stb);

void BM_Bmp24(benchmark::State &state) {
	timeOurs<Image::BitmapDecoder>(state, bmpFile(), decodeStb(bmpFile()), "BM_Bmp24Stb");
}
BENCHMARK(BM_Bmp24);

void BM_Tga24Stb(benchmark::State &state) {
	timeStb(state, tgaFile());
}
BENCHMARK(BM_Tga24Stb);

void BM_Tga24(benchmark::State &state) {
	timeOurs<Image::TGADecoder>(state, tgaFile(), decodeStb(tgaFile()), "BM_Tga24Stb");
}
BENCHMARK(BM_Tga24);

// --- giflib ---

const Bytes &gifFile() {
	// A busy indexed picture: the full palette in a pattern that differs between neighbours.
	static const Bytes f = ImageTest::writeGIF(ImageTest::makeIndexed(kW, kH, 256));
	return f;
}

// Borrows the file, which must outlive the giflib handle reading through it.
struct GifInput {
	const Bytes *file;
	size_t pos;
	static int read(GifFileType *gif, GifByteType *buf, int n) {
		GifInput *in = (GifInput *)gif->UserData;
		const size_t left = in->file->size() - in->pos;
		// Clamps to what is left: with 10 bytes left, a request for 256 copies and returns 10, and
		// the next returns 0.
		const size_t k = (size_t)n < left ? (size_t)n : left;
		memcpy(buf, in->file->data() + in->pos, k);
		in->pos += k;
		return (int)k;
	}
};

// giflib's decoding of the first frame as R, G, B, A (empty on failure); keepPixels false only
// decodes.
Bytes decodeGiflib(const Bytes &file, bool keepPixels = true) {
	GifInput in = { &file, 0 };
	int error = 0;
	GifFileType *gif = DGifOpen(&in, &GifInput::read, &error);
	if (!gif)
		return Bytes();
	Bytes out;
	// DGifSlurp comes first because it fills ImageCount and SavedImages; keepPixels is tested last
	// so that decoding happens either way.
	if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && keepPixels) {
		const SavedImage &im = gif->SavedImages[0];
		// A frame's own colour map takes precedence over the file's global one.
		const ColorMapObject *map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
		const int n = im.ImageDesc.Width * im.ImageDesc.Height;
		out.resize((size_t)n * 4);
		for (int i = 0; i < n; i++) {
			const GifColorType &c = map->Colors[im.RasterBits[i]];
			out[i * 4] = c.Red;
			out[i * 4 + 1] = c.Green;
			out[i * 4 + 2] = c.Blue;
			out[i * 4 + 3] = 255;
		}
	} else if (gif->ImageCount > 0) {
		out.push_back(gif->SavedImages[0].RasterBits[0]);
	}
	// Closing frees the saved images, so the pixels have to be copied out before this.
	DGifCloseFile(gif, &error);
	return out;
}

void BM_GifGiflib(benchmark::State &state) {
	for (auto _ : state)
		benchmark::DoNotOptimize(decodeGiflib(gifFile(), false));
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)gifFile().size());
}
BENCHMARK(BM_GifGiflib);

void BM_Gif(benchmark::State &state) {
	timeOurs<Image::GIFDecoder>(state, gifFile(), decodeGiflib(gifFile()), "BM_GifGiflib");
}
BENCHMARK(BM_Gif);

// --- libpng ---

const Bytes &pngFile() {
	static const Bytes f = [] {
		const Picture p = busyTrueColour();
		Graphics::Surface s;
		s.create((int16)p.w, (int16)p.h, Graphics::PixelFormat::createFormatRGBA32());
		for (int y = 0; y < p.h; y++)
			for (int x = 0; x < p.w; x++) {
				const uint32 c = p.at(x, y);
				s.setPixel(x, y, s.format.ARGBToColor((uint8)(c >> 24), (uint8)(c >> 16), (uint8)(c >> 8), (uint8)c));
			}
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Image::writePNG(out, s);
		s.free();
		// Copies the bytes out before the stream, which owns them, is destroyed.
		return Bytes(out.getData(), out.getData() + out.size());
	}();
	return f;
}

Bytes decodeLibpng(const Bytes &file) {
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
		return Bytes();
	// Must be set between the two reads: the first fills in the file's own format, and
	// PNG_IMAGE_SIZE depends on this one, here 640 * 480 * 4 = 1228800 bytes.
	image.format = PNG_FORMAT_RGBA;
	Bytes out(PNG_IMAGE_SIZE(image));
	// A row stride of 0 means tightly packed rows, top row first, matching the layout of rgbaOf.
	if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
		png_image_free(&image);
		return Bytes();
	}
	return out;
}

void BM_PngLibpng(benchmark::State &state) {
	for (auto _ : state)
		benchmark::DoNotOptimize(decodeLibpng(pngFile()));
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)pngFile().size());
}
BENCHMARK(BM_PngLibpng);

void BM_Png(benchmark::State &state) {
	// The reference is decoded while the arguments are evaluated, outside the timed loop.
	timeOurs<Image::PNGDecoder>(state, pngFile(), decodeLibpng(pngFile()), "BM_PngLibpng");
}
BENCHMARK(BM_Png);

} // End of anonymous namespace
