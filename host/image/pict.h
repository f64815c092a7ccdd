#ifndef IMAGE_PICT_H
#define IMAGE_PICT_H

#include "image/image_decoder.h"

namespace Image {

// Decodes version 2 Macintosh pictures (and version 1 ones, whose single-byte opcodes carry
// 1-bit bitmaps), as a resource (starting with the picture size) or as a
// file (512 bytes of application data first; both forms are recognised by the version opcode).
//
// The pixels come from the opcodes that carry them: PackBitsRect 0x98 and PackBitsRgn 0x99
// (indexed pixel maps of 1, 2, 4 or 8 bits with their colour table, or 1-bit bitmaps),
// DirectBitsRect 0x9A and DirectBitsRgn 0x9B (16 bits 1-5-5-5, or 32 bits stored whole, as
// red-green-blue triples or packed channel by channel), and their unpacked forms BitsRect 0x90
// and BitsRgn 0x91. Every other opcode is skipped by its size; compressed and uncompressed
// QuickTime blocks (0x8200, 0x8201) are skipped with a warning. Region masks are not applied.
//
// - The first pixel block decides the format: indexed blocks give an 8-bit surface and the
//   block's colour table as palette (as many entries as its highest index + 1; a 1-bit bitmap
//   has white 0 and black 1); direct blocks give an RGBA32 surface (alpha from the alpha channel
//   of 32-bit blocks with four channels, else 255).
// - Each block's source rectangle is placed, unscaled, at its destination's top-left corner;
//   the surface is the union of the placed blocks (a picture in bands comes out whole), and
//   pixels no block covers are 0. Later indexed blocks on a direct surface are converted through
//   their own colour table; direct blocks on an indexed surface are dropped with a warning.
//   Blocks spread so thinly that the union exceeds twice their own area (plus 64K pixels) are
//   refused, so that a few bytes cannot make the decoder allocate a huge surface.
// - A picture without pixel blocks, or without the end opcode, is refused.
class PICTDecoder : public PictureDecoder {
public:
	PICTDecoder();

	bool loadStream(Common::SeekableReadStream &stream) override;
};

} // End of namespace Image

#endif
