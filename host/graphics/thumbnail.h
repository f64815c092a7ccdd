#ifndef GRAPHICS_THUMBNAIL_H
#define GRAPHICS_THUMBNAIL_H

#include "common/types.h"
#include "common/array.h"
#include "common/stream.h"
#include "graphics/surface.h"

namespace Graphics {

// Thumbnails are kThumbnailWidth pixels wide, as high as keeps the picture's aspect (at least 1),
// in RGB565; each pixel is the average of the source pixels it covers.
enum {
	kThumbnailWidth = 160,
	kThumbnailVersion = 1,
	kThumbnailHeaderSize = 22
};

// The byte format written by saveThumbnail (all numbers big-endian):
//   0  uint32  magic 'THMB'
//   4  uint32  total size in bytes, this header included
//   8  uint8   version (1)
//   9  uint16  width
//  11  uint16  height
//  13  uint8   bytes per pixel (1 to 4)
//  14  uint8   red, green, blue, alpha bit counts, then red, green, blue, alpha shifts (8 bytes)
//  22  pixels, row by row, each pixel value as bytes-per-pixel big-endian bytes
// Any pixel format can be stored and is read back as it was written.

// Fills thumb (any previous pixels are not freed) with a thumbnail of the last presented screen
// (g_system->grabScreenRGB). False without a system or screen.
bool createThumbnail(Surface &thumb);
bool createThumbnailFromScreen(Surface *thumb);
// Thumbnail of a w x h picture of 8-bit palette indices (pitch w) with a 256-entry RGB palette.
bool createThumbnail(Surface *thumb, const byte *pixels, int w, int h, const byte *palette);
// Thumbnail of any surface (8-bit surfaces need the palette).
bool createThumbnail(Surface *thumb, const Surface &src, const byte *palette = nullptr);

// Writes the thumbnail in the format above; false when the stream fails.
bool saveThumbnail(Common::WriteStream &out, const Surface &thumb);
// Writes a thumbnail of the current screen.
bool saveThumbnail(Common::WriteStream &out);
// The bytes saveThumbnail(out) writes, into bytes: the thumbnail of the current screen scaled
// straight into its stored form. False, bytes empty, when saveThumbnail(out) would fail.
bool createThumbnailBytes(Common::Array<byte> &bytes);

// True when a valid thumbnail header starts at the stream's position; the position is kept.
bool checkThumbnailHeader(Common::SeekableReadStream &in);
// Skips a thumbnail; false (position kept) when none starts there.
bool skipThumbnail(Common::SeekableReadStream &in);
// Reads a thumbnail into a new surface (the caller frees and deletes it), or with
// skipThumbnail only moves past it and sets thumb to null. False, with thumb null and the
// position kept, for a missing, damaged or truncated thumbnail.
bool loadThumbnail(Common::SeekableReadStream &in, Surface *&thumb, bool skipThumbnail = false);

} // End of namespace Graphics

#endif
