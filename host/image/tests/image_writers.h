#ifndef IMAGE_TESTS_IMAGE_WRITERS_H
#define IMAGE_TESTS_IMAGE_WRITERS_H

#include "common/types.h"
#include <vector>

// In-memory encoders for the picture formats the decoders read, written straight from the file
// layouts so that tests can build small pictures of every kind (and damage them on purpose).
namespace ImageTest {

typedef std::vector<byte> Bytes;

// A picture to encode: palette indices with an RGB palette, or true colour as 0xAARRGGBB.
struct Picture {
	int w = 0;
	int h = 0;
	bool indexed = true;
	std::vector<uint32> pixels; // row-major, top row first
	std::vector<byte> palette;  // RGB triples, for indexed pictures

	uint32 at(int x, int y) const { return pixels[(size_t)y * w + x]; }
};

// An indexed picture whose indices cycle through `colors` entries in a pattern that differs
// between neighbours, with a palette of distinct colours.
Picture makeIndexed(int w, int h, int colors);
// A true-colour picture of distinct colours; alpha varies when withAlpha, else it is 255.
Picture makeTrueColor(int w, int h, bool withAlpha);

// The picture with the right half of every row turned into runs of five equal pixels, so that
// run-length coders meet literal stretches, runs and odd lengths on every row.
Picture withRuns(Picture p);

// PCX: `bits` per pixel in each of `planes` planes; indexed pictures with 8 bits in one plane get
// the trailing 256-colour palette, smaller ones the header palette; 8 bits in 3 or 4 planes
// stores true colour (4: with alpha). Runs never cross scan lines.
Bytes writePCX(const Picture &p, int bits, int planes, bool rle);

// GIF89a: one frame, the global colour table padded to a power of two (at least 4 entries);
// transparent >= 0 adds a graphic control extension before the frame, interlaced stores rows in
// the four passes. With compress the LZW stream is a real one (dictionary codes, growing code
// width, a clear code when the table is full); without it every pixel is a literal code and a
// clear code comes often enough that the width never grows.
Bytes writeGIF(const Picture &p, int transparent = -1, bool interlaced = false, bool compress = true);

// TGA types 1/9 (indexed, 24-bit colour map), 2/10 (true colour, `bits` 15, 16, 24 or 32; 16 and
// 32 announce alpha bits, 16 keeps alpha >= 128 as its top bit) and 3/11 (grey: an indexed
// picture's indices are the grey levels). Every file has a 3-byte identification field, and
// true-colour ones a 2-entry colour map that readers must skip. Run-length packets run across
// rows. topDown sets the origin flag.
Bytes writeTGA(const Picture &p, int type, int bits, bool topDown);

// BMP with a 40-byte info header: 1/4/8 bits (indexed), 16 (5-5-5), 24 or 32 bits; rle selects
// RLE8 / RLE4 (indexed 8 / 4 bits only); topDown gives a negative height.
Bytes writeBMP(const Picture &p, int bits, bool rle, bool topDown);

// PICT version 2 (or 1), as a resource (or with the 512-byte file header). Opcodes that readers must
// skip (header, hilite, clip, no-op, an odd-sized long comment, a colour) come before the
// pixels. Indexed pictures go into PackBitsRect blocks (0x98, or 0x99 with a mask region) of
// `bits` 1, 2, 4 or 8 with a colour table, or a plain 1-bit bitmap; true colour into
// DirectBitsRect blocks (0x9A / 0x9B) of 32 bits (packing type 4: channel planes; 1: whole
// pixels; 2: red-green-blue triples) or 16 bits (packing type 3: words). The picture may be
// split into horizontal bands, one block each. Rows of 8 bytes or more are packed where the
// packing type says so.
struct PICTOptions {
	bool region = false;
	int bands = 1;
	int packType = -1; // -1: 4 for 32 bits, 3 for 16, 0 for indexed
	int components = 3; // 32 bits, packing type 4: 4 adds an alpha plane
	bool bitmap = false; // 1-bit indexed as a bitmap without colour table
	bool fileHeader = false;
	bool version1 = false; // single-byte opcodes; needs bitmap (and no region)
};
Bytes writePICT(const Picture &p, int bits, const PICTOptions &options = PICTOptions());

// PNG of colour type 0 (grey: an indexed picture's indices are the grey levels), 2 (RGB), 3
// (palette), 4 (grey and alpha: a true-colour picture's red is the grey level) or 6 (RGBA), at
// `bits` per sample. 16-bit samples hold the 8-bit value in their high byte and a low byte that
// differs from it. Row y is filtered with filter type y % 5; the zlib stream is of stored blocks,
// split over two IDAT chunks. With transparency a tRNS chunk marks the colour of pixel (0, 0)
// transparent (types 0 and 2), or gives the first palette entries the alphas 200, 0, 90 (type 3).
struct PNGOptions {
	bool interlaced = false; // Adam7
	bool transparency = false;
};
Bytes writePNG(const Picture &p, int colorType, int bits, const PNGOptions &options = PNGOptions());
// Appends a PNG chunk of the type with its length and checksum.
void pngChunk(Bytes &out, const char *type, const Bytes &data);

} // End of namespace ImageTest

#endif
