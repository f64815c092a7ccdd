#ifndef QUORVAINE_GRAPHICS_BITMAP_H
#define QUORVAINE_GRAPHICS_BITMAP_H

#include "common/array.h"
#include "common/types.h"

namespace Graphics {
class ManagedSurface;
}

namespace Quorvaine {

// Debug channel masks of the picture and palette code.
enum GraphicsDebugChannel {
	kGraphicsDebugPalettes = 1, // palettes applied or loaded
	kGraphicsDebugDecoding = 4, // picture decoding and picture look-ups
	kGraphicsDebugRoom = 0x80   // room palettes
};

// An 8-bit palettised picture: `width` x `height` palette indices, row by row from the top.
// Index 0 is transparent wherever a bitmap is blitted.
struct IndexedBitmap {
	uint32 width = 0;
	uint32 height = 0;
	Common::Array<byte> pixels;

	IndexedBitmap() {}
	IndexedBitmap(const IndexedBitmap &) = default;
	IndexedBitmap(IndexedBitmap &&) = default;
	IndexedBitmap &operator=(const IndexedBitmap &) = default;
	IndexedBitmap &operator=(IndexedBitmap &&) = default;
	~IndexedBitmap() {}

	// Both sides non-zero and at least width x height pixels held.
	bool isValid() const;
};

// One frame of an animation: its picture and the position of its top-left corner relative to
// the point at which the animation is drawn.
struct AbmFrame {
	IndexedBitmap bitmap;
	int32 offsetX = 0;
	int32 offsetY = 0;

	AbmFrame() {}
	AbmFrame(const AbmFrame &) = default;
	AbmFrame(AbmFrame &&) = default;
	AbmFrame &operator=(const AbmFrame &) = default;
	AbmFrame &operator=(AbmFrame &&) = default;
	~AbmFrame() {}
};

// Size of a stored palette: 256 entries of red, green and blue.
const uint32 kPaletteBytes = 768;

// Decodes a BM picture (12-byte header: width, height, one unused word; then the pixels). On a
// size error the bitmap keeps the new width and height and its old pixels.
bool decodeBitmap(const Common::Array<byte> &data, IndexedBitmap &bitmap);

// Decodes an ABM animation into frames. A frame count larger than the input could possibly
// hold, or a frame whose width x height does not fit in 32 bits or could not come out of its
// data, is refused before anything is sized from it.
bool decodeAbm(const Common::Array<byte> &data, Common::Array<AbmFrame> &frames);

// Fills `destination` (already sized to width x height) from one ABM frame's data: copied as
// they are when not compressed, else run-length groups (a control byte of 128 or more repeats
// the next byte control - 128 times; below 128 it copies that many bytes). True exactly when the
// destination was filled completely.
bool unpackAbmPixels(const byte *source, uint32 sourceLength, bool compressed, Common::Array<byte> &destination);

// Widens a 6-bit DAC component to 8 bits (0 -> 0, 63 -> 255).
byte expandQuorvaineVgaDacColor(byte value);

// Converts a stored palette into the palette given to the screen: the top six bits of every
// component times `scale` (rounded, at most 63), widened again to 8 bits. Entry 0 is always
// black; a null source gives an all-black palette; a negative or NaN scale counts as 0.
void buildQuorvaineDisplayPalette(const byte *source, float scale, byte *destination);

// Draws the bitmap at (x, y) without copying it, skipping pixels of value 0 and clipping to
// the destination.
void blitTransparentBitmap(Graphics::ManagedSurface &destination, const IndexedBitmap &bitmap, int x, int y);

} // End of namespace Quorvaine

#endif
