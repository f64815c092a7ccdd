#ifndef FUZZ_SUPPORT_IMAGE_TARGET_H
#define FUZZ_SUPPORT_IMAGE_TARGET_H

// A picture decoder over the input: decodes it and reads every pixel and palette entry it
// reports, so that a surface or palette smaller than its announced size is caught.

#include "fuzz.h"

#include "common/memstream.h"
#include "graphics/surface.h"
#include "image/image_decoder.h"

namespace Fuzz {

inline void touchPicture(const Image::ImageDecoder &decoder) {
	uint32 sum = 0;
	if (const Graphics::Surface *s = decoder.getSurface()) {
		const int bpp = s->format.bytesPerPixel;
		for (int y = 0; y < s->h; y++) {
			const byte *row = (const byte *)s->pixels + (ptrdiff_t)y * s->pitch;
			for (int x = 0; x < s->w * bpp; x++)
				sum += row[x];
		}
	}
	if (const byte *pal = decoder.getPalette())
		for (int i = 0; i < decoder.getPaletteColorCount() * 3; i++)
			sum += pal[i];
	keep(sum);
}

inline void decodePicture(Image::ImageDecoder &decoder, const byte *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	if (decoder.loadStream(stream))
		touchPicture(decoder);
	// Loading again replaces what the decoder held.
	stream.seek(0);
	decoder.loadStream(stream);
}

} // End of namespace Fuzz

#endif
