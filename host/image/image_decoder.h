#ifndef IMAGE_IMAGE_DECODER_H
#define IMAGE_IMAGE_DECODER_H

#include "common/types.h"
#include "common/stream.h"
#include "graphics/surface.h"

namespace Image {

// Largest width or height any decoder accepts. Sizes are checked against this and against the
// bytes the stream can still deliver before anything is allocated.
const int kMaxImageDimension = 16384;

// What every picture decoder offers. A decoder starts empty (no surface, no palette); loadStream
// replaces whatever it held. On failure it warns with the reason, returns false and is empty again.
//
// Surfaces are 8-bit palette surfaces (PixelFormat::createFormatCLUT8) for pictures stored as
// palette indices, with the palette given by getPalette(); every other picture is a 32-bit
// surface in PixelFormat::createFormatRGBA32 (8 bits a channel, alpha 255 where the picture
// carries none), so callers meet only these two formats.
class ImageDecoder {
public:
	virtual ~ImageDecoder() {}

	// Reads a picture from the stream's current position.
	virtual bool loadStream(Common::SeekableReadStream &stream) = 0;
	// Releases the surface and palette.
	virtual void destroy() = 0;
	// The decoded picture, or null while the decoder is empty. It stays owned by the decoder.
	virtual const Graphics::Surface *getSurface() const = 0;
	// getPaletteColorCount() RGB triples (8 bits a component), or null when there is no palette.
	virtual const byte *getPalette() const = 0;
	virtual uint16 getPaletteColorCount() const = 0;
	bool hasPalette() const { return getPaletteColorCount() != 0; }
	// Palette index the picture marks as transparent, or -1.
	virtual int getTransparentColor() const { return -1; }
};

} // End of namespace Image

#endif
