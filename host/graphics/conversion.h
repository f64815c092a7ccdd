#ifndef GRAPHICS_CONVERSION_H
#define GRAPHICS_CONVERSION_H

#include "common/types.h"
#include "graphics/pixelformat.h"

namespace Graphics {

// Copies a w x h block between buffers of the same pixel size, skipping source pixels equal to
// key (they leave the destination untouched). Returns false for a pixel size other than 1 to 4.
bool keyBlit(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, int bytesPerPixel, uint32 key);

// Copies a w x h block converting each pixel from srcFmt to dstFmt through 8-bit ARGB; equal
// formats are copied as they are. Neither format may be the 8-bit palette one unless both are
// (a palette source needs crossBlitMap). Returns false when the conversion is not possible.
// dst and src may be the same buffer when both formats have the same pixel size.
bool crossBlit(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h,
               const PixelFormat &dstFmt, const PixelFormat &srcFmt);

// Copies a w x h block of 8-bit indices, writing map[index] (a dstBpp-byte pixel value) for each.
bool crossBlitMap(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, int dstBpp, const uint32 *map);

// n 8-bit indices written as the 32-bit values map[index] (native order; dst need not be
// aligned, and does not overlap src): with vectors, in the vector steps of this processor where it has them
// (clutVectorsAvailable()), otherwise in the portable steps every machine takes. Both write the
// same pixels; tests compare them. Frames of 8-bit screens are made with it, a row at a time.
void clutRowTo32(byte *dst, const byte *src, int n, const uint32 *map, bool vectors);

// A colour table made ready for converting many rows: its 256 values, and the same split into
// their four bytes (byte k of every value in planes[k], k = 0 the lowest) for the 512-bit byte
// permutes. Built once with set() for as long as the table stays the same.
struct ClutRowTable {
	uint32 map[256];
	alignas(64) byte planes[4][256];
	// Every entry holds the same value (a palette all black, say): rows are filled with it.
	bool uniform;
	// Every value's top byte is 0 (the 0x00RRGGBB values of frames): it is not looked up.
	bool topByteZero;
	void set(const uint32 *values);
};

// clutRowTo32() through a table made ready: with vectors, rows of 48 pixels or more take 512-bit
// byte permutes where the processor has them (the same pixels); a uniform table fills the row.
void clutRowTo32(byte *dst, const byte *src, int n, const ClutRowTable &table, bool vectors);

// clutRowTo32() for a w x h block that does not overlap the indices, as crossBlitMap() makes 32-bit
// pixels; with vectors, rows of 64 pixels or more take 512-bit byte permutes where the processor
// has them.
void clutBlockTo32(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, const uint32 *map, bool vectors);
// clutBlockTo32() through a table made ready: with vectors, blocks of 48 pixels or more take 512-bit
// byte permutes where the processor has them, the table loaded once; rows of 32 pixels or fewer
// share their steps, two or four rows a step. A uniform table fills the block.
void clutBlockTo32(byte *dst, const byte *src, int dstPitch, int srcPitch, int w, int h, const ClutRowTable &table,
                   bool vectors);
bool clutVectorsAvailable();

// The widest vector steps a routine may take, each only where the processor has them: none (the
// portable steps every machine takes), 256-bit or 512-bit ones. Every width gives the same result.
enum VectorWidth { kNoVectors, kVectors256, kVectors512 };

// Copies into dst those of the n bytes of src that differ from dst's (the rest are left as they
// are): [first, end) are the columns from the first to the last byte that differed, first == end
// == 0 when none did. The two do not overlap.
void copyChangedBytes(byte *dst, const byte *src, int n, int &first, int &end, VectorWidth widest = kVectors512);
// copyChangedBytes() for h rows of n bytes (n below 65536), rows dstPitch and srcPitch apart: the
// columns of row i are [spans[2i], spans[2i + 1]).
void copyChangedRows(byte *dst, int dstPitch, const byte *src, int srcPitch, int n, int h, uint16 *spans,
                     VectorWidth widest = kVectors512);
// What copyChangedRows() changed in all: the rows [top, bottom) from the first to the last that
// changed, the columns [first, end) from the first to the last changed byte of any row (all 0
// when no byte changed), and the rows' spans end - first added up.
struct ChangedBox {
	int top = 0, bottom = 0, first = 0, end = 0, bytes = 0;
};
// copyChangedRows() that also finds the box of what changed.
void copyChangedRows(byte *dst, int dstPitch, const byte *src, int srcPitch, int n, int h, uint16 *spans,
                     ChangedBox &box, VectorWidth widest = kVectors512);

// Some of the 256 entries of a colour table, made ready for finding the 8-bit pixels that show
// one of them: flags[i] is 1 for an entry in the set, 0 for any other; bit h of low[l] (of
// high[l]) is flags[16 * h + l] (flags[16 * (h + 8) + l]).
struct ClutEntrySet {
	byte flags[256];
	alignas(16) byte low[16];
	alignas(16) byte high[16];
	// Takes the entries whose byte in flagged is not 0.
	void set(const byte *flagged);
};

// The columns [first, end) from the first to the last of n 8-bit pixels that show an entry of
// the set (first == end == 0 when none does); with vectors, 32 pixels a step from either end
// (64 for rows of 64 pixels or more on processors with 512-bit registers) where the processor
// has them. Both find the same columns.
void clutEntrySpan(const byte *src, int n, const ClutEntrySet &set, int &first, int &end, bool vectors);

// How 32-bit pixels whose components are whole bytes (8 bits each, at shifts that are multiples
// of 8) become 0x00RRGGBB values, both native order: for each byte of the value in memory, the
// byte of the pixel it is taken from (0x80: none, the byte is 0), and the components' shifts.
struct ByteComponentMoves {
	byte from[4];
	uint rShift, gShift, bShift;
	// The moves of eight pixels at once, as the control of a byte shuffle within 16-byte lanes.
	alignas(32) byte lanes[32];
	// False (nothing set) for a format whose components are not whole bytes.
	bool set(const PixelFormat &format);
};

// n such pixels as 0x00RRGGBB values (dst need not be aligned, and does not overlap src): with
// vectors, by byte shuffles where the processor has them, otherwise by shifts. Both give the
// same values.
void byteComponentsTo32(uint32 *dst, const byte *src, int n, const ByteComponentMoves &moves, bool vectors);

// Fills map[0..255] with the pixel values of the palette's colours (count RGB triples; entries
// beyond count and a missing palette give grey (i, i, i)), opaque.
void paletteToMap(uint32 *map, const PixelFormat &dstFmt, const byte *palette, int count = 256);

} // End of namespace Graphics

#endif
