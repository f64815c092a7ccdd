#ifndef IMAGE_PNG_H
#define IMAGE_PNG_H

#include "common/types.h"
#include "common/stream.h"
#include "graphics/surface.h"
#include "image/image_decoder.h"

namespace Image {

// Decodes a PNG picture. Palette pictures (any bit depth up to 8) give an 8-bit palette surface
// and their palette (PLTE entries; a palette-less grey picture of up to 8 bits gives neither);
// everything else gives a 32-bit RGBA surface (PixelFormat::createFormatRGBA32, 8 bits a channel,
// alpha 255 where the picture has none), 16-bit channels reduced to 8.
class PNGDecoder : public ImageDecoder {
public:
	PNGDecoder();
	~PNGDecoder() override;

	// Reads the picture from the stream's current position. False (with a warning) for anything
	// that is not a complete PNG; the decoder is then empty.
	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	// The decoded surface, or null before a successful load.
	const Graphics::Surface *getSurface() const override { return _surface.pixels ? &_surface : nullptr; }
	// RGB triples, getPaletteColorCount() of them; null when the picture has no palette.
	const byte *getPalette() const override { return _paletteCount ? _palette : nullptr; }
	uint16 getPaletteColorCount() const override { return _paletteCount; }
	// Palette index marked fully transparent by the picture, or -1.
	int getTransparentColor() const override { return _transparentColor; }

private:
	Graphics::Surface _surface;
	byte _palette[256 * 3];
	uint16 _paletteCount;
	int _transparentColor;
};

// Writes the surface as a PNG. 8-bit palette surfaces become palette pictures (with the given
// 256-entry RGB palette, or grey (i, i, i) without one); true-colour surfaces become RGB
// pictures, or RGBA ones when their format has alpha bits. Returns false when writing fails.
bool writePNG(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette = nullptr);

} // End of namespace Image

#endif
