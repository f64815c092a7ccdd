/*
 * Stores RGB palettes as flat byte triples, entry i at offset i * 3, and finds the entry nearest
 * to a colour. Both the one-off search and the cached lookup rest on colorDistance, whose results
 * are squared and only good for comparing within one method.
 */
#include "graphics/palette.h"
#include "common/algorithm.h"

namespace Graphics {

uint32 colorDistance(byte r1, byte g1, byte b1, byte r2, byte g2, byte b2, ColorDistanceMethod method) {
	int dr = (int)r1 - r2, dg = (int)g1 - g2, db = (int)b1 - b2;
	switch (method) {
	case kColorDistanceRedmean: {
		int rm = ((int)r1 + r2) / 2;
		// The weights shift with the mean red: at rm = 0 red counts 2 and blue about 3, at rm =
		// 255 the other way round.
		return (uint32)(((512 + rm) * dr * dr) / 256 + 4 * dg * dg + ((767 - rm) * db * db) / 256);
	}
	case kColorDistanceEuclidean:
		return (uint32)(30 * dr * dr + 59 * dg * dg + 11 * db * db);
	case kColorDistanceNaive:
	default:
		return (uint32)(dr * dr + dg * dg + db * db);
	}
}

byte findBestColor(const byte *palette, uint count, byte r, byte g, byte b, ColorDistanceMethod method) {
	if (!palette)
		return 0;
	// The result is a byte, so entries past 255 couldn't be returned.
	count = MIN(count, 256u);
	uint best = 0;
	// Above the largest possible distance, 100 * 255 * 255 = 6502500, so entry 0 is always taken
	// first.
	uint32 bestDist = 0xFFFFFFFFu;
	for (uint i = 0; i < count; i++) {
		uint32 d = colorDistance(r, g, b, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], method);
		if (d < bestDist) {
			bestDist = d;
			best = i;
			if (d == 0)
				break;
		}
	}
	return (byte)best;
}

Palette::Palette(uint size) : _size(size), _data(size * 3, 0) {}

Palette::Palette(const byte *data, uint size) : _size(size), _data(size * 3, 0) {
	if (data)
		memcpy(_data.data(), data, size * 3);
}

void Palette::resize(uint newSize, bool preserve) {
	if (!preserve)
		_data.assign(newSize * 3, 0);
	else
		_data.resize(newSize * 3, 0);
	_size = newSize;
}

void Palette::clear() {
	Common::fill(_data.begin(), _data.end(), (byte)0);
}

void Palette::set(uint entry, byte r, byte g, byte b) {
	if (entry >= _size)
		return;
	_data[entry * 3] = r;
	_data[entry * 3 + 1] = g;
	_data[entry * 3 + 2] = b;
}

void Palette::get(uint entry, byte &r, byte &g, byte &b) const {
	if (entry >= _size) {
		r = g = b = 0;
		return;
	}
	r = _data[entry * 3];
	g = _data[entry * 3 + 1];
	b = _data[entry * 3 + 2];
}

void Palette::set(const byte *colors, uint start, uint num) {
	if (!colors || start >= _size)
		return;
	// start is below _size here, so the subtraction can't wrap: with size 256 and start 250, num
	// 10 becomes 6.
	num = MIN(num, _size - start);
	memcpy(_data.data() + start * 3, colors, num * 3);
}

void Palette::set(const Palette &p, uint start) {
	set(p.data(), start, p.size());
}

void Palette::grab(byte *colors, uint start, uint num) const {
	if (!colors)
		return;
	for (uint i = 0; i < num; i++)
		get(start + i, colors[i * 3], colors[i * 3 + 1], colors[i * 3 + 2]);
}

bool PaletteLookup::setPalette(const byte *palette, uint len) {
	len = MIN(len, 256u);
	Common::Array<byte> p(palette, len * 3);
	if (p == _palette)
		return false;
	_palette = p;
	// Cached indices refer to the old palette's entries.
	_cache.clear();
	return true;
}

byte PaletteLookup::findBestColor(byte r, byte g, byte b, ColorDistanceMethod method) {
	// The method is part of the key because it can change the answer: method 2 with (1, 2, 3)
	// gives 0x02010203.
	uint32 key = ((uint32)method << 24) | ((uint32)r << 16) | ((uint32)g << 8) | b;
	byte v;
	if (_cache.tryGetVal(key, v))
		return v;
	v = Graphics::findBestColor(_palette.data(), size(), r, g, b, method);
	_cache.setVal(key, v);
	return v;
}

} // End of namespace Graphics
