#ifndef GRAPHICS_PALETTE_H
#define GRAPHICS_PALETTE_H

#include "common/types.h"
#include "common/array.h"
#include "common/hashmap.h"

namespace Graphics {

// How findBestColor measures the distance between two colours (dr, dg, db are the differences of
// the red, green and blue components):
enum ColorDistanceMethod {
	// 0: plain Euclidean, dr^2 + dg^2 + db^2.
	kColorDistanceNaive = 0,
	// 1: the "red mean" approximation of perceived difference: with rm = (r1 + r2) / 2,
	//    (512 + rm) * dr^2 / 256 + 4 * dg^2 + (767 - rm) * db^2 / 256.
	kColorDistanceRedmean = 1,
	// 2: weighted Euclidean with the luma weights 30, 59, 11: 30 dr^2 + 59 dg^2 + 11 db^2.
	kColorDistanceEuclidean = 2
};

// The distance between (r1, g1, b1) and (r2, g2, b2) by the given method.
uint32 colorDistance(byte r1, byte g1, byte b1, byte r2, byte g2, byte b2, ColorDistanceMethod method);
// Index of the entry of palette (count RGB triples) nearest to (r, g, b); the lowest index wins
// a tie. 0 for an empty palette.
byte findBestColor(const byte *palette, uint count, byte r, byte g, byte b,
                   ColorDistanceMethod method = kColorDistanceEuclidean);

// A palette of RGB entries (8 bits a component), 256 unless sized otherwise. Reads beyond the
// size give black and writes beyond it are ignored.
class Palette {
public:
	explicit Palette(uint size = 256);
	Palette(const byte *data, uint size);

	uint size() const { return _size; }
	const byte *data() const { return _data.data(); }
	byte *data() { return _data.data(); }
	// Resizes; with preserve the kept entries stay, new ones are black (always black without).
	void resize(uint newSize, bool preserve = true);
	// All entries black.
	void clear();

	void set(uint entry, byte r, byte g, byte b);
	void get(uint entry, byte &r, byte &g, byte &b) const;
	// Copies num entries from colors (RGB triples) into entries start.. (clipped to the size).
	void set(const byte *colors, uint start, uint num);
	void set(const Palette &p, uint start = 0);
	// Copies num entries from start into colors (entries beyond the size read as black).
	void grab(byte *colors, uint start, uint num) const;

	byte findBestColor(byte r, byte g, byte b, ColorDistanceMethod method = kColorDistanceEuclidean) const {
		return Graphics::findBestColor(data(), _size, r, g, b, method);
	}

	bool operator==(const Palette &p) const { return _size == p._size && _data == p._data; }
	bool operator!=(const Palette &p) const { return !(*this == p); }

private:
	uint _size;
	Common::Array<byte> _data;
};

// findBestColor over one palette with a cache of the colours already asked for.
class PaletteLookup {
public:
	PaletteLookup() {}
	PaletteLookup(const byte *palette, uint len) { setPalette(palette, len); }
	// Takes a copy of the palette (len entries, at most 256); returns false when it equals the
	// current one (the cache is then kept).
	bool setPalette(const byte *palette, uint len);
	byte findBestColor(byte r, byte g, byte b, ColorDistanceMethod method = kColorDistanceEuclidean);
	uint size() const { return _palette.size() / 3; }

private:
	Common::Array<byte> _palette;
	Common::HashMap<uint32, byte> _cache;
};

} // End of namespace Graphics

#endif
