/*
 * Decodes the input as a PNG. The seeds are made by writePNG from small surfaces of one and four
 * bytes a pixel.
 */
#include "fuzz.h"
#include "image_target.h"

#include "common/memstream.h"
#include "graphics/surface.h"
#include "image/png.h"

namespace {

// A picture of w x h in the format, every byte a different value.
Fuzz::Bytes encode(int w, int h, const Graphics::PixelFormat &format, bool withPalette) {
	Graphics::Surface s;
	s.create(w, h, format);
	// Here x counts bytes, not pixels, so each channel is filled. Values wrap at 256: byte 35 of
	// row 1 is 245 + 31 = 276, stored as 20.
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w * format.bytesPerPixel; x++)
			((byte *)s.getBasePtr(0, y))[x] = (byte)(x * 7 + y * 31);
	byte palette[256 * 3];
	for (int i = 0; i < 256 * 3; i++)
		palette[i] = (byte)(i * 5);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Image::writePNG(out, s, withPalette ? palette : nullptr);
	s.free();
	// The bytes are copied out here because the stream frees its buffer when it goes out of scope.
	return Fuzz::Bytes(out.getData(), out.getData() + out.size());
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("palette", encode(9, 5, Graphics::PixelFormat::createFormatCLUT8(), true));
	seeds.add("grey", encode(9, 5, Graphics::PixelFormat::createFormatCLUT8(), false));
	seeds.add("rgba", encode(9, 5, Graphics::PixelFormat::createFormatRGBA32(), false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Image::PNGDecoder decoder;
	decodePicture(decoder, data, size);
}
