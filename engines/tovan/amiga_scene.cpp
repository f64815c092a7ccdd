/*
 * Splits a scene chunk into its parts and decodes them. readMxmmSections finds the length-prefixed
 * sections, and the extractors pick theirs by index; findMxmmTrailer builds on it to reach the
 * fixed records after the last section. The background decoder reads the first section by itself.
 * No state is kept between calls, so they can run in any order, but AmigaMxmmSections points into
 * the caller's bytes and is valid only while those live.
 */
#include "tovan/amiga_scene.h"

#include <string.h>

#include "common/endian.h"
#include "common/hashmap.h"
#include "tovan/amiga_convert.h"

namespace Tovan {

namespace {

const uint32 kTrailerSize = 210;
// Six planes of 8000 bytes, 16 base colours and 16 more colours for each of 200 lines: 54432
// bytes.
const uint32 kBackgroundSize = 48000 + 32 + 200 * 32;

bool findMxmmTrailer(const byte *data, uint32 length, uint32 &offset) {
	AmigaMxmmSections s;
	// Demanding all 210 bytes here lets the callers read at fixed offsets without checks of their
	// own; the last word they read ends at byte 210.
	if (!readMxmmSections(data, length, s) || (uint64)length < (uint64)s.end + kTrailerSize)
		return false;
	offset = s.end;
	return true;
}

// A section that holds a 32-bit length N and N bytes, the whole section stored plain or as
// a "PP20" block.
bool readSizedSection(const byte *section, uint32 length, Common::Array<byte> &out) {
	out.clear();
	if (!section || length == 0)
		return true;
	Common::Array<byte> bytes;
	if (length > 3 && memcmp(section, "PP20", 4) == 0) {
		if (!unpackAmigaBlock(section, length, bytes))
			return false;
	} else {
		bytes.assign(section, section + length);
	}
	if (bytes.size() <= 3)
		return false;
	const uint32 n = READ_BE_UINT32(bytes.data());
	if (n != 0) {
		// The sum is made in 64 bits because N + 4 could wrap for an N near the 32-bit limit;
		// bytes after the first N are ignored.
		if ((uint64)bytes.size() < (uint64)n + 4)
			return false;
		out.assign(bytes.data() + 4, bytes.data() + 4 + n);
	}
	return true;
}

struct Rgb {
	byte r = 0, g = 0, b = 0;
	uint32 key() const { return (uint32)r << 16 | (uint32)g << 8 | b; }
	Rgb half() const {
		Rgb h;
		h.r = (byte)(r >> 1);
		h.g = (byte)(g >> 1);
		h.b = (byte)(b >> 1);
		return h;
	}
};

Rgb rgbOf(uint16 colour) {
	Rgb c;
	amiga12ToRgb8(colour, c.r, c.g, c.b);
	return c;
}

} // End of anonymous namespace

bool readMxmmSections(const byte *data, uint32 length, AmigaMxmmSections &sections) {
	sections = AmigaMxmmSections();
	if (!data || length < 14 || memcmp(data, "MXMM", 4) != 0)
		return false;
	uint64 cursor = 10;
	for (uint i = 0; i < 7; i++) {
		if (length < cursor + 4)
			return false;
		const int32 l = (int32)READ_BE_UINT32(data + cursor);
		cursor += 4;
		// An empty section takes just its four length bytes and keeps a null pointer, so later
		// sections keep their index.
		if (l <= 0)
			continue;
		if (length < cursor + (uint32)l)
			return false;
		sections.data[i] = data + cursor;
		sections.length[i] = (uint32)l;
		cursor += (uint32)l;
	}
	sections.end = (uint32)cursor;
	return true;
}

bool decodeAmigaMxmmSceneBackground(const byte *data, uint32 length, Common::Array<byte> &pixels,
                                    Graphics::Palette &palette, uint32 &paletteUsed, Common::Array<byte> &lineRemap) {
	pixels.clear();
	lineRemap.clear();
	paletteUsed = 0;
	palette = Graphics::Palette(256);
	if (!data || length < 14 || memcmp(data, "MXMM", 4) != 0)
		return false;
	const uint32 b = READ_BE_UINT32(data + 10);
	if (b == 0 || (uint64)length < (uint64)b + 14)
		return false;
	Common::Array<byte> bg;
	if (!unpackAmigaBlock(data + 14, b, bg) || bg.size() < kBackgroundSize)
		return false;

	// The 32 colours of line y: base colour 0, the line's 16 colours, base colours 1..15.
	auto lineColour = [&bg](uint y, uint i) {
		if (i == 0)
			return rgbOf(READ_BE_UINT16(bg.data() + 48000));
		if (i <= 16)
			return rgbOf(READ_BE_UINT16(bg.data() + 48032 + y * 32 + (i - 1) * 2));
		// Index 17 reads base colour 1 at byte 48002, index 31 base colour 15 at 48030.
		return rgbOf(READ_BE_UINT16(bg.data() + 48000 + (i - 16) * 2));
	};
	Common::HashMap<uint32, byte> lookup;
	auto place = [&](uint index, const Rgb &c) {
		palette.set(index, c.r, c.g, c.b);
		// The first entry with a colour keeps the key, so duplicates share the lowest index.
		if (!lookup.contains(c.key()))
			lookup[c.key()] = (byte)index;
	};
	for (uint i = 0; i < 32; i++)
		place(i, lineColour(0, i));
	for (uint i = 0; i < 32; i++)
		place(32 + i, lineColour(0, i).half());
	paletteUsed = 64;
	auto allocate = [&](const Rgb &c, byte fallback) -> byte {
		if (lookup.contains(c.key()))
			return lookup.getVal(c.key());
		if (paletteUsed >= 224)
			return fallback;
		const byte index = (byte)paletteUsed++;
		place(index, c);
		return index;
	};

	pixels.resize(320 * 200);
	for (uint y = 0; y < 200; y++)
		for (uint x = 0; x < 320; x++) {
			const byte v = amigaPlanarPixel(bg.data(), 8000, 40, 6, x, y);
			// Six planes give 0 to 63, and 32 up means half brightness: 35 is colour 3 of the line
			// with each channel halved.
			const Rgb c = v < 32 ? lineColour(y, v) : lineColour(y, v - 32).half();
			pixels[y * 320 + x] = allocate(c, v);
		}
	// The table is filled after the picture so that visible colours get first claim on the free
	// entries.
	lineRemap.resize(200 * 64);
	for (uint y = 0; y < 200; y++)
		for (uint i = 0; i < 32; i++) {
			lineRemap[y * 64 + i] = allocate(lineColour(y, i), (byte)i);
			lineRemap[y * 64 + 32 + i] = allocate(lineColour(y, i).half(), (byte)(32 + i));
		}
	return true;
}

bool extractAmigaMxmmSceneMaps(const byte *data, uint32 length, Common::Array<byte> &walkMap,
                               Common::Array<byte> &depthMap, Common::Array<byte> &thirdMap) {
	walkMap.clear();
	depthMap.clear();
	thirdMap.clear();
	AmigaMxmmSections s;
	if (!readMxmmSections(data, length, s))
		return false;
	auto take = [&s](uint section, Common::Array<byte> &out) {
		Common::Array<byte> map;
		if (s.data[section] && unpackAmigaBlock(s.data[section], s.length[section], map) && map.size() == 64000)
			out = map;
	};
	take(2, walkMap);
	take(1, depthMap);
	return !walkMap.empty() || !depthMap.empty();
}

bool extractAmigaMxmmMxccHotspotMap(const byte *data, uint32 length, Common::Array<byte> &hotspotMap) {
	hotspotMap.clear();
	AmigaMxmmSections s;
	if (!readMxmmSections(data, length, s))
		return false;
	const byte *m = s.data[3];
	const uint32 size = s.length[3];
	if (!m || size < 730 || READ_BE_UINT32(m) != 0x4D584343 || READ_BE_UINT16(m + 4) != 1)
		return false;
	// This is the low byte of the word just checked to be 1, so a byte of 1 opens a run and a
	// pixel of value 1 must itself be coded as one.
	const byte marker = m[5];
	hotspotMap.resize(64000, 0);
	for (uint y = 0; y < 200; y++) {
		// Each line starts at its own offset from byte 410, so pixels a short line leaves
		// unwritten stay 0 and do not shift the next line.
		uint32 pos = 410 + (y == 0 ? 0 : READ_BE_UINT16(m + 8 + 2 * y));
		uint x = 0;
		while (x < 320 && pos < size) {
			const byte v = m[pos++];
			if (v == marker) {
				if (pos + 2 > size)
					break;
				const byte value = m[pos], count = m[pos + 1];
				pos += 2;
				// The bytes 1, 5, 12 give twelve pixels of 5; a run past column 319 is cut there.
				for (uint k = 0; k < count && x < 320; k++)
					hotspotMap[y * 320 + x++] = value;
			} else {
				hotspotMap[y * 320 + x++] = v;
			}
		}
	}
	return true;
}

bool amigaMxmmHasMxaaOverlay(const byte *data, uint32 length) {
	AmigaMxmmSections s;
	if (!readMxmmSections(data, length, s) || !s.data[4] || s.length[4] <= 3)
		return false;
	if (memcmp(s.data[4], "MXAA", 4) == 0)
		return true;
	if (memcmp(s.data[4], "PP20", 4) != 0)
		return false;
	Common::Array<byte> unpacked;
	return unpackAmigaBlock(s.data[4], s.length[4], unpacked) && unpacked.size() > 3 &&
	       memcmp(unpacked.data(), "MXAA", 4) == 0;
}

bool extractAmigaMxmmSceneScript(const byte *data, uint32 length, Common::Array<byte> &script,
                                 Common::Array<byte> &strings) {
	script.clear();
	strings.clear();
	AmigaMxmmSections s;
	if (!readMxmmSections(data, length, s) || !readSizedSection(s.data[5], s.length[5], script))
		return false;
	if (s.data[6] && !readSizedSection(s.data[6], s.length[6], strings)) {
		// A script is not handed out when its strings are unreadable.
		script.clear();
		return false;
	}
	return !script.empty();
}

bool extractAmigaMxmmScenePathfinding(const byte *data, uint32 length, uint16 &nodeCount,
                                      Common::Array<AmigaPathfindingNode> &nodes) {
	nodeCount = 0;
	nodes.clear();
	uint32 e = 0;
	if (!findMxmmTrailer(data, length, e))
		return false;
	// The count is capped at 16, yet all 16 records are returned whatever it says.
	nodeCount = MIN<uint16>(READ_BE_UINT16(data + e + 2), 16);
	for (uint i = 0; i < 16; i++) {
		const byte *r = data + e + 4 + 10 * i;
		AmigaPathfindingNode n;
		n.x = (int16)READ_BE_UINT16(r);
		n.y = (int16)READ_BE_UINT16(r + 2);
		memcpy(n.links, r + 4, 4);
		n.linkCount = MIN<uint16>(READ_BE_UINT16(r + 8), 4);
		nodes.push_back(n);
	}
	return true;
}

bool extractAmigaMxmmSceneHotspotColors(const byte *data, uint32 length, uint16 &count, Common::Array<uint16> &colors) {
	count = 0;
	colors.clear();
	uint32 e = 0;
	if (!findMxmmTrailer(data, length, e))
		return false;
	count = MIN<uint16>(READ_BE_UINT16(data + e + 166), 16);
	for (uint i = 0; i < 16; i++)
		colors.push_back(READ_BE_UINT16(data + e + 168 + 2 * i));
	return true;
}

bool extractAmigaMxmmSceneWalkParams(const byte *data, uint32 length, uint16 &p0, uint16 &p1, uint16 &p2, uint16 &p3,
                                     uint16 &p4) {
	p0 = p1 = p2 = p3 = p4 = 0;
	uint32 e = 0;
	if (!findMxmmTrailer(data, length, e))
		return false;
	uint16 *out[5] = {&p0, &p1, &p2, &p3, &p4};
	// The five words fill bytes 200 to 209, the end of the trailer.
	for (uint i = 0; i < 5; i++)
		*out[i] = READ_BE_UINT16(data + e + 200 + 2 * i);
	return true;
}

} // End of namespace Tovan
