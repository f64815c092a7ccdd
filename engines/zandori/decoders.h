#ifndef ZANDORI_DECODERS_H
#define ZANDORI_DECODERS_H

// The picture toolkit every loader shares: the run-length decoder, the reader of blocks ended
// by the four bytes "BUDA", the frame copier and the transparent blit.

#include "common/array.h"
#include "common/stream.h"
#include "common/types.h"

namespace Graphics {
class ManagedSurface;
}

namespace Zandori {

typedef Common::Array<byte> ByteBuffer;

// A full 640x400 screen.
static const uint32 kScreenBytes = 640 * 400;
// Blocks of exactly these lengths hold raw pixels, not pairs.
static const uint32 kRawBlockSizeA = 32768;
static const uint32 kRawBlockSizeB = 26624;

// Whether the four bytes at p are the block marker "BUDA".
bool isBudaMarker(const byte *p);

// Decodes `length` bytes of src starting at startPos (srcSize is src's whole length; a range
// outside it decodes to nothing). Blocks of 32768 or 26624 bytes are copied as they are.
// Otherwise (count, value) pairs are expanded: with untilBuda the output ends, with the last
// value repeated once, at a "BUDA" that follows a pair. A non-zero expectedSize is the most
// bytes the output holds in either mode (in block mode, what the caller keeps of the block);
// with 0 it grows as the pairs need. out receives the decoded bytes; returns their number.
uint32 rleDecompress(const byte *src, uint32 srcSize, uint32 length, uint32 startPos, uint32 expectedSize,
                     ByteBuffer &out, bool untilBuda);

// Reads one block from offset: every byte up to and including the first "BUDA", or up to the
// end of the stream when there is none. The stream is left just after the block. keep is what
// the caller keeps of the block decoded (0: all of it): a block is read no further than a pair
// for each byte kept, a few empty pairs and the marker could take, and never less than a raw
// block, so that a damaged file without a marker is not read whole.
void readUntilBuda(Common::SeekableReadStream &stream, uint32 offset, ByteBuffer &out, uint32 keep);

// Reads the block at offset and decodes it in block mode, to at most limit bytes: what the
// caller keeps of it (0 lets it grow as its pairs need, which a damaged block makes 127 times
// its size).
void rleDecompressSingleBuda(Common::SeekableReadStream &stream, uint32 offset, ByteBuffer &out, uint32 limit);

// Decodes numBlocks consecutive blocks from offset into a 640x400 screen. dest is made
// kScreenBytes long; decoded bytes past its end are dropped. Returns the bytes placed.
uint32 mergeRleBlocks(Common::SeekableReadStream &stream, uint32 offset, int numBlocks, ByteBuffer &dest);

// Copies frame frameIndex of a strip of w x h frames into dst (made w*h long). False, with dst
// emptied, when the frame does not lie within the strip.
bool extractSingleFrame(const byte *src, uint32 srcSize, ByteBuffer &dst, uint32 frameIndex, uint32 w, uint32 h);
bool extractSingleFrame(const ByteBuffer &src, ByteBuffer &dst, uint32 frameIndex, uint32 w, uint32 h);

// Draws a raw w x h frame with its top-left corner at (x, y), skipping pixels of
// transparentColor; the surface's bounds clip it.
void drawSpriteToBuffer(Graphics::ManagedSurface &surface, const byte *pixels, int x, int y, int w, int h,
                        byte transparentColor);

} // End of namespace Zandori

#endif
