#ifndef IMAGE_BMP_H
#define IMAGE_BMP_H

#include "image/image_decoder.h"

namespace Image {

// Decodes BMP pictures (info headers of 12, 40, 52, 56, 108 and 124 bytes):
// uncompressed 1, 4, 8, 16, 24 and 32 bits, RLE8, RLE4, and bit-field masks for 16 and 32 bits;
// rows stored bottom-up (positive height) or top-down (negative height).
//
// - 1, 4 and 8 bits give an 8-bit surface with the file's palette: its used-colour count of
//   entries (up to 256, even beyond 2^bits, as some writers store them), or 2^bits when that
//   count is 0. A palette that does not fit in the file is refused.
// - 16 bits without masks are 5-5-5; 32 bits without masks are blue, green, red and an unused
//   byte (alpha 255). With masks, a channel's value is widened to 8 bits; alpha comes from an
//   alpha mask when the header has one, else it is 255. The result is an RGBA32 surface.
// - Run-length pictures start with every pixel at index 0 (what delta jumps and early line
//   ends leave behind) and must end with the end-of-picture code. Because a few codes can cover
//   a large picture, one is refused when its size exceeds 4096 pixels per byte of coded data.
class BitmapDecoder : public PictureDecoder {
public:
	BitmapDecoder();

	bool loadStream(Common::SeekableReadStream &stream) override;

private:
	bool decodeRLE(const byte *data, uint32 size, int bits, bool topDown);

};

// Writes the surface as an uncompressed bottom-up bitmap: 8-bit palette surfaces with the
// given 256-entry RGB palette (grey (i, i, i) without one), every other format as 24 bits.
// Returns false for an empty surface or a failed write.
bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette = nullptr);

} // End of namespace Image

#endif
