#ifndef TOVAN_PICTURES_H
#define TOVAN_PICTURES_H

// Picture formats of the resource file (the decoders themselves are TovanEngine members):
//
// Run-length rows (first generation): u16 byte count L, then codes; 0xF0, n, v is a run of n
// pixels of colour v, any other byte one pixel of its own colour.
// Megapic rows (second generation, masks): u16 byte count L (1..2999), then control bytes c;
// with bit 7 set one colour byte follows for (c & 0x7F) pixels, else c literal colours follow.
//
// A run-length row longer than the decoder's row buffer is cut to the buffer: the codes that
// fit are decoded, the rest of the row's bytes are passed over so the next row is found, and
// pixels the codes do not reach keep colour 0.

#include "common/types.h"
#include "graphics/managed_surface.h"

namespace Common {
class SeekableReadStream;
}

namespace Tovan {

// Recreates dest as 640x400 CLUT8 with every source pixel doubled into a 2x2 block.
void scaleSurface2x(const Graphics::ManagedSurface &src, Graphics::ManagedSurface &dest);

// Decodes `rows` run-length rows of `width` pixels from the stream's position into dest
// (which must be at least width x rows), through a row buffer of bufferSize bytes.
void decodeRLERows(Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest, int width, int rows, uint bufferSize);

// Recreates dest as 2W x 2H CLUT8 from src (W x H) with every pixel doubled.
void doubleSurface(const Graphics::ManagedSurface &src, Graphics::ManagedSurface &dest);

} // End of namespace Tovan

#endif
