#ifndef IMAGE_GIF_H
#define IMAGE_GIF_H

#include "image/image_decoder.h"

namespace Image {

// Decodes the first frame of a GIF (87a or 89a) with its own LZW decoder.
//
// The surface is the first frame's own rectangle (its offset on the logical screen is
// dropped), 8-bit, de-interlaced when stored interlaced. The palette is the frame's local colour
// table, else the global one, with the table's full power-of-two size; a file with neither gives
// a surface and no palette. A graphic control extension before the frame that marks a
// transparent index is kept as getTransparentColor(). Extensions and other blocks are skipped.
// The LZW data must deliver every pixel of the frame (a shorter stream is refused as truncated);
// codes after the last pixel are ignored, as is anything after the frame's data, including a
// missing trailer.
class GIFDecoder : public PictureDecoder {
public:
	GIFDecoder();

	bool loadStream(Common::SeekableReadStream &stream) override;
};

} // End of namespace Image

#endif
