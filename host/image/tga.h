#ifndef IMAGE_TGA_H
#define IMAGE_TGA_H

#include "image/image_decoder.h"

namespace Image {

// Decodes TGA pictures of types 1 and 9 (colour-mapped), 2 and 10 (true colour) and 3 and 11
// (grey), stored or run-length encoded (runs may carry over from one row to the next). The
// origin bits of the descriptor are honoured: rows bottom-up unless the top-down bit is set,
// columns mirrored when the right-to-left bit is set. The identification field and a colour
// map of a true-colour picture are skipped.
//
// - Colour-mapped (8-bit indices, map entries of 15, 16, 24 or 32 bits, first entry plus length
//   at most 256): an 8-bit surface; the palette has first entry + length colours, those below the
//   first entry black. Alpha in map entries is dropped, as palettes hold RGB only.
// - True colour of 15, 16, 24 or 32 bits: an RGBA32 surface. Alpha is taken from the pixel (the
//   top bit of 16-bit pixels, the fourth byte of 32-bit ones) only when the descriptor announces
//   alpha bits; otherwise it is 255, since many writers leave those bits undefined.
// - Grey of 8 bits: an 8-bit surface with a 256-entry grey ramp palette (index = grey level);
//   grey of 16 bits (grey, then alpha): an RGBA32 surface with that alpha.
class TGADecoder : public PictureDecoder {
public:
	TGADecoder();

	bool loadStream(Common::SeekableReadStream &stream) override;
};

} // End of namespace Image

#endif
