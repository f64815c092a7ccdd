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

#include "common/array.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

namespace Common {
class SeekableReadStream;
}

namespace Tovan {

// Recreates dest as 640x400 CLUT8 with every source pixel doubled into a 2x2 block.
void scaleSurface2x(const Graphics::ManagedSurface &src, Graphics::ManagedSurface &dest);

// Decodes `rows` run-length rows of `width` pixels from the stream's position into dest
// (which must be at least width x rows), through a row buffer of bufferSize bytes. True when
// every pixel of dest was written by the rows. The pixels the rows do not reach keep what they
// held, or are set to 0 with zeroRest (what a clear to 0 before the decoding leaves, each pixel
// written once).
bool decodeRLERows(Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest, int width, int rows, uint bufferSize,
                   bool zeroRest = false);

// The run-length pictures decoded last (a scene's background and maps), each kept with the
// bytes it came from: entering a scene again (a load goes back to the scene the game was saved
// in, a door back to the room before) copies its pictures instead of decoding them again. A
// picture is copied only where the stream is a file read into memory holding the very bytes
// it was decoded from, at the same place, and only when the decoding did not depend on what
// dest held before.
class DecodedPictures {
public:
	// What decodeRLERows(stream, dest, width, rows, bufferSize) leaves in dest and the stream,
	// after dest.clear(0) when cleared.
	void decodeRows(Common::SeekableReadStream &stream, Graphics::ManagedSurface &dest, int width, int rows, uint bufferSize,
	                bool cleared);

	// Two scenes' background and four maps.
	static const uint kKept = 10;

private:
	struct Picture {
		int64 offset = -1;
		uint32 used = 0;
		int width = 0, rows = 0;
		uint bufferSize = 0;
		bool cleared = false;
		int16 w = 0, h = 0;
		Common::Array<byte> encoded, pixels;
	};
	Picture _pictures[kKept];
	uint32 _clock = 0;
};

// dest.copyFrom(src) for a surface of its own that is not a screen: one that holds src's pixels
// already (the same size, format and bytes, and neither a palette nor a transparent colour) is
// left as it is, since comparing stops at the first pixel that differs and reading costs less
// than writing.
void copySurfaceUnlessSame(Graphics::ManagedSurface &dest, const Graphics::ManagedSurface &src);

// Recreates dest as 2W x 2H CLUT8 from src (W x H) with every pixel doubled.
void doubleSurface(const Graphics::ManagedSurface &src, Graphics::ManagedSurface &dest);

} // End of namespace Tovan

#endif
