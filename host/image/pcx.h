#ifndef IMAGE_PCX_H
#define IMAGE_PCX_H

#include "image/image_decoder.h"

namespace Image {

// Decodes PCX pictures, run-length encoded or stored.
//
// - 8 bits in one plane: an 8-bit surface with the 256-colour palette that follows the marker
//   byte 0x0C in the last 769 bytes of the file. Without that palette the picture is refused
//   (it is what a truncated file looks like).
// - 1, 2 or 4 bits in up to 4 planes, at most 4 bits a pixel together: an 8-bit surface whose
//   index gathers the planes (plane 0 in the lowest bits) with the 16-colour palette of the
//   header, 2^bits entries of it. A one-plane 1-bit picture is black (0) and white (1) whatever
//   its header holds, since writers commonly leave that part of the header empty.
// - 8 bits in 3 or 4 planes (red, green, blue[, alpha]): an RGBA32 surface.
//
// Runs may carry over from one scan line to the next.
class PCXDecoder : public PictureDecoder {
public:
	PCXDecoder();

	bool loadStream(Common::SeekableReadStream &stream) override;
};

} // End of namespace Image

#endif
