/*
 * Turns big-endian planar chunks into little-endian animation blobs, glyph lists and sample
 * buffers held in memory. For an object, parseAmigaMxoo reads the offsets, a caller hands one of
 * them to a slot or portrait converter, and the result is written by writeBlobHeader followed by
 * one writeFrame per frame. Pixels pass through amigaPlanarPixel, which gathers one bit per plane
 * and checks no bounds, so its callers must prove beforehand that the planes fit the chunk. No
 * state is kept between calls.
 */
#include "tovan/amiga_convert.h"

#include <stdlib.h>
#include <string.h>

#include "common/compression/powerpacker.h"
#include "common/endian.h"
#include "tovan/amiga_archive.h"

namespace Tovan {

namespace {

// Rows are padded to a whole byte, not to a 16-bit word: 17 pixels take 3 bytes, 320 take 40.
uint32 rowBytes(uint32 width) {
	return (width + 7) / 8;
}

// The blob header words, the sequence and the frame count.
void writeBlobHeader(ByteArray &blob, const uint16 words[5], const ByteArray &sequence, uint16 frames) {
	// The fixed part is 14 bytes: five words, the sequence length and the frame count. The
	// sequence bytes sit between the last two, so the position of the frame count depends on the
	// sequence length.
	blob.clear();
	for (uint i = 0; i < 5; i++) {
		blob.push_back((byte)words[i]);
		blob.push_back((byte)(words[i] >> 8));
	}
	blob.push_back((byte)sequence.size());
	blob.push_back((byte)(sequence.size() >> 8));
	blob.insert(blob.end(), sequence.begin(), sequence.end());
	blob.push_back((byte)frames);
	blob.push_back((byte)(frames >> 8));
}

// Appends a 10-byte head (three zero words, width, height) and then width * height pixel bytes.
// The stride may exceed the width, which lets a frame be cut out of a wider picture.
void writeFrame(ByteArray &blob, uint16 width, uint16 height, const byte *pixels, uint32 stride) {
	const uint16 head[5] = {0, 0, 0, width, height};
	for (uint16 v : head) {
		blob.push_back((byte)v);
		blob.push_back((byte)(v >> 8));
	}
	for (uint32 y = 0; y < height; y++)
		blob.insert(blob.end(), pixels + y * stride, pixels + y * stride + width);
}

// The frame steps of an animation of n frames, each frame once, in order.
ByteArray frameSteps(uint n) {
	ByteArray s;
	for (uint i = 0; i < n; i++)
		s.push_back(amigaFrameStep(i));
	return s;
}

bool extractBlock(const byte *data, uint32 length, bool script, ByteArray &out) {
	out.clear();
	AmigaMxooInfo info;
	if (!parseAmigaMxoo(data, length, info))
		return false;
	// Unlike slot offsets, these two count from the start of the chunk. Held in 64 bits, x + 4
	// cannot wrap for an offset near the top of the 32-bit range.
	const uint64 x = script ? info.scriptOffset : info.stringOffset;
	if (length < x + 4)
		return false;
	// The block's second word is its payload length in bytes; the payload starts right after it. A
	// length of 0 succeeds with an empty output.
	const uint32 n = READ_BE_UINT16(data + x + 2);
	if (length < x + 4 + n)
		return false;
	out.assign(data + x + 4, data + x + 4 + n);
	return true;
}

} // End of anonymous namespace

byte amigaPlanarPixel(const byte *planes, uint32 planeSize, uint32 rowBytes, uint planeCount, uint32 x, uint32 y) {
	byte v = 0;
	// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the row with mask
	// 0x20.
	for (uint p = 0; p < planeCount; p++)
		if (planes[p * planeSize + y * rowBytes + x / 8] & (0x80 >> (x % 8)))
			v |= (byte)(1 << p);
	return v;
}

bool unpackAmigaBlock(const byte *data, uint32 length, ByteArray &out) {
	out.clear();
	if (!data || length == 0)
		return false;
	if (length >= 4 && memcmp(data, "PP20", 4) == 0) {
		uint32 n = 0;
		byte *unpacked = Common::PowerPackerStream::unpackBuffer(data, length, n);
		// An unpacked size of 0 counts as failure too. The buffer comes from the unpacker and is
		// released with free() on both paths; free() accepts null.
		if (!unpacked || n == 0) {
			free(unpacked);
			return false;
		}
		out.assign(unpacked, unpacked + n);
		free(unpacked);
		return true;
	}
	out.assign(data, data + length);
	return true;
}

void amiga12ToVga6(uint16 color, uint8 &r, uint8 &g, uint8 &b) {
	// Scales 0..15 to 0..63, rounding down: 15 gives 63 and 8 gives 33.
	r = (uint8)(((color >> 8) & 15) * 63 / 15);
	g = (uint8)(((color >> 4) & 15) * 63 / 15);
	b = (uint8)((color & 15) * 63 / 15);
}

void amiga12ToRgb8(uint16 color, uint8 &r, uint8 &g, uint8 &b) {
	// Multiplying by 17 repeats the nibble, so 0x8 becomes 0x88 and 0xF becomes 0xFF.
	r = (uint8)(((color >> 8) & 15) * 17);
	g = (uint8)(((color >> 4) & 15) * 17);
	b = (uint8)((color & 15) * 17);
}

// Folds the low 64 indices into the top of the palette: 1..15 and 17..31 both land on 241..255,
// 32..47 on 224..239 and 49..63 on 225..239. The values 0, 16, 48 and those from 64 up pass
// unchanged.
uint8 remapAmigaCopperIndexToStableUi(uint8 v) {
	if (v >= 1 && v <= 15)
		return (uint8)(v + 240);
	if (v >= 17 && v <= 31)
		return (uint8)(v + 224);
	if (v >= 32 && v <= 47)
		return (uint8)(v + 192);
	if (v >= 49 && v <= 63)
		return (uint8)(v + 176);
	return v;
}

bool parseAmigaMxoo(const byte *data, uint32 length, AmigaMxooInfo &info) {
	info = AmigaMxooInfo();
	if (!data || length < 24 || memcmp(data, "MXOO", 4) != 0)
		return false;
	info.scriptOffset = READ_BE_UINT32(data + 4);
	info.stringOffset = READ_BE_UINT32(data + 8);
	info.headerSize = 12;
	if (length < info.scriptOffset || length < info.stringOffset)
		return false;
	// An object part of at least 102 bytes puts the script offset at 114 or beyond, and that
	// offset was just shown to lie within the chunk. This is what makes the reads up to byte 114
	// below valid.
	info.objectSize = info.scriptOffset > 12 ? info.scriptOffset - 12 : 0;
	// The object part holds the marker word and the 22 offsets (from offset 24 to 114).
	if (info.objectSize < 102 || READ_BE_UINT16(data + 24) != 0x0101)
		return false;
	for (uint i = 0; i < 21; i++)
		info.slotOffsets[i] = READ_BE_UINT32(data + 26 + 4 * i);
	info.portraitOffset = READ_BE_UINT32(data + 110);
	return true;
}

bool inspectAmigaAnimSlot(const byte *data, uint32 length, uint32 slotOffset, AmigaAnimSlotInfo &slot) {
	slot = AmigaAnimSlotInfo();
	// Offsets 0 and 0xFFFFFFFF both mean that there is no slot.
	if (!data || slotOffset == 0 || slotOffset == 0xFFFFFFFF)
		return false;
	// Slot offsets count from the end of the 12-byte chunk header.
	const uint64 s0 = (uint64)slotOffset + 12;
	if (length < s0 + 16)
		return false;
	slot.word0 = READ_BE_UINT16(data + s0);
	slot.word1 = READ_BE_UINT16(data + s0 + 2);
	slot.word2 = READ_BE_UINT16(data + s0 + 4);
	slot.word3 = READ_BE_UINT16(data + s0 + 6);
	// The part between the leading words and the frame count varies in length with word0. The step
	// is word0 - 1 rounded down to an even number, with word0 taken as at least 2: 2 gives 0, 3
	// and 4 give 2, 5 gives 4.
	const uint32 v = (uint32)(MAX<uint16>(slot.word0, 2) - 1) & ~1u;
	const uint64 e = s0 + v;
	if (length < e + 14)
		return false;
	slot.frameCount = READ_BE_UINT16(data + e + 8);
	slot.width = READ_BE_UINT16(data + e + 10);
	slot.height = READ_BE_UINT16(data + e + 12);
	slot.pixelOffset = (uint32)(e + 14);
	slot.pixelOffsetInSlot = (uint32)(e + 14 - s0);
	// These limits keep the pixel data at or below 256 * 40 * 200 * 6 = 12288000 bytes, so the
	// 32-bit offsets computed while decoding frames cannot overflow once a slot has passed.
	if (slot.frameCount < 1 || slot.frameCount > 256 || slot.width < 1 || slot.width > 320 || slot.height < 1 ||
	    slot.height > 200 ||
	    (uint64)length < (uint64)slot.pixelOffset + (uint64)slot.frameCount * rowBytes(slot.width) * slot.height * 6) {
		slot = AmigaAnimSlotInfo();
		return false;
	}
	slot.valid = true;
	return true;
}

// Takes no data length, so the caller must already know that frameCount whole frames are present,
// as inspectAmigaAnimSlot establishes.
bool decodeAmigaPlanarFrame(const byte *data, uint16 width, uint16 height, uint16 frameIndex, uint16 frameCount,
                            ByteArray &pixels) {
	pixels.clear();
	if (!data || width == 0 || height == 0 || frameIndex >= frameCount)
		return false;
	const uint32 row = rowBytes(width), plane = row * height;
	const byte *frame = data + (uint32)frameIndex * 6 * plane;
	pixels.resize((uint32)width * height);
	for (uint32 y = 0; y < height; y++)
		for (uint32 x = 0; x < width; x++)
			pixels[y * width + x] = amigaPlanarPixel(frame, plane, row, 6, x, y);
	return true;
}

uint16 amigaBlobFrames(uint16 frameCount, uint16 width, uint16 height) {
	const uint32 record = 10 + (uint32)width * height;
	uint32 frames = MIN<uint32>(frameCount, kMaxAmigaBlobFrames);
	// A blob takes 14 bytes, one sequence byte per frame and one record per frame. For 32 x 32
	// frames a record is 1034 bytes: 63 frames need 65219 bytes and fit, 64 would need 66254.
	while (frames > 1 && 14 + frames + frames * record > kMaxAmigaBlobBytes)
		frames--;
	return (uint16)frames;
}

bool convertAmigaAnimSlotToDosBlob(const byte *data, uint32 length, uint32 slotOffset, ByteArray &blob) {
	blob.clear();
	AmigaAnimSlotInfo slot;
	if (!inspectAmigaAnimSlot(data, length, slotOffset, slot))
		return false;
	const uint16 words[5] = {slot.word0, (uint16)(slot.word1 ? slot.word1 : 1), slot.word2, slot.word3, 0};
	const uint16 frames = amigaBlobFrames(slot.frameCount, slot.width, slot.height);
	// Built in a local buffer so that a frame that fails to decode leaves the caller's blob empty.
	ByteArray out;
	out.reserve(frames + 14 + (uint32)frames * ((uint32)slot.width * slot.height + 10));
	writeBlobHeader(out, words, frameSteps(frames), frames);
	ByteArray pixels;
	for (int k = 0; k < frames; k++) {
		if (!decodeAmigaPlanarFrame(data + slot.pixelOffset, slot.width, slot.height, k, slot.frameCount, pixels))
			return false;
		writeFrame(out, slot.width, slot.height, pixels.data(), slot.width);
	}
	blob = out;
	return true;
}

bool extractAmigaScript(const byte *data, uint32 length, ByteArray &script) {
	return extractBlock(data, length, true, script);
}

bool extractAmigaStringBlock(const byte *data, uint32 length, ByteArray &strings) {
	return extractBlock(data, length, false, strings);
}

bool convertAmigaSimpleSpriteToDosBlob(const byte *data, uint32 length, ByteArray &blob) {
	blob.clear();
	uint16 w = 0, h = 0;
	ByteArray pixels;
	if (!TovanAmigaArchive::decodePlanarSprite(data, length, w, h, pixels))
		return false;
	// A zero second word is never written: it is 1 here, as in the portrait blob, and a slot's
	// zero is replaced by 1. The sequence is empty, so the single frame record starts at byte 14.
	const uint16 words[5] = {READ_BE_UINT16(data + 26), 1, 0, 0, 0};
	writeBlobHeader(blob, words, ByteArray(), 1);
	writeFrame(blob, w, h, pixels.data(), w);
	return true;
}

bool convertAmigaPortraitAtlasToDosBlob(const byte *data, uint32 length, uint32 portraitOffset, ByteArray &blob) {
	blob.clear();
	// 14400 bytes are six planes of 80 rows of 30 bytes, that is 2400 bytes per plane for a 240 x
	// 80 picture.
	if (!data || portraitOffset == 0 || portraitOffset == 0xFFFFFFFF ||
	    (uint64)length < (uint64)portraitOffset + 12 + 14400)
		return false;
	const byte *picture = data + portraitOffset + 12;
	ByteArray pixels(240 * 80);
	for (uint32 y = 0; y < 80; y++)
		for (uint32 x = 0; x < 240; x++)
			pixels[y * 240 + x] = remapAmigaCopperIndexToStableUi(amigaPlanarPixel(picture, 2400, 30, 6, x, y));
	const uint16 words[5] = {3, 1, 0, 0, 0};
	writeBlobHeader(blob, words, frameSteps(3), 3);
	// The three portraits stand side by side, so portrait j starts 80 * j pixels into the first
	// row and steps by the full 240-pixel row.
	for (uint j = 0; j < 3; j++)
		writeFrame(blob, 80, 80, pixels.data() + 80 * j, 240);
	return true;
}

bool decodeAmigaMxffFont(const byte *data, uint32 length, Common::Array<AmigaMxffGlyph> &glyphs) {
	glyphs.clear();
	if (!data || length < 426 || memcmp(data, "MXFF", 4) != 0 || READ_BE_UINT16(data + 4) != 1)
		return false;
	const uint16 glyphHeight = READ_BE_UINT16(data + 6), rows = READ_BE_UINT16(data + 8);
	const uint16 bitmapWidth = READ_BE_UINT16(data + 10), planes = READ_BE_UINT16(data + 12);
	if (glyphHeight == 0 || rows == 0 || bitmapWidth < 8 || planes != 6)
		return false;
	const uint32 row = bitmapWidth / 8, plane = row * rows;
	if ((uint64)length < 266 + 6 * (uint64)plane)
		return false;
	const uint16 g = MIN(glyphHeight, rows);
	if (g > kMaxAmigaGlyphHeight)
		return false;
	const byte *bitmap = data + 266;
	// Rows hold whole bytes only: the pixels of a bitmap width's partial last byte are not
	// stored, so a glyph must lie within the row bytes.
	const uint storedWidth = row * 8;
	// Two tables of 126 bytes serve codes 32..157: start columns from byte 14 and widths from byte
	// 140, ending where the bitmap begins at 266.
	for (uint c = 32; c <= 157; c++) {
		const uint t = c - 32;
		const uint column = data[14 + t], w = data[140 + t];
		// Columns count in units of 16 pixels: column 3 with width 10 covers pixels 48..57 and
		// needs a stored row of at least 58. Characters skipped here get no glyph, so the list may
		// have gaps and must be searched by code, not indexed.
		if (column == 78 || w == 0 || column * 16 + w > storedWidth)
			continue;
		AmigaMxffGlyph glyph;
		glyph.code = (uint8)c;
		glyph.width = (uint16)w;
		glyph.height = g;
		glyph.pixels.resize(w * g);
		for (uint32 y = 0; y < g; y++)
			for (uint32 x = 0; x < w; x++)
				glyph.pixels[y * w + x] = amigaPlanarPixel(bitmap, plane, row, 6, column * 16 + x, y);
		glyphs.push_back(glyph);
	}
	return !glyphs.empty();
}

bool extractAmigaMxosPcm(const byte *data, uint32 length, ByteArray &pcm, uint16 &sampleRate) {
	pcm.clear();
	sampleRate = 8000;
	if (!data || length < 32 || READ_BE_UINT32(data) != 0x4D584F53)
		return false;
	const uint16 d = READ_BE_UINT16(data + 16), period = READ_BE_UINT16(data + 18);
	if (d < 20 || d >= length)
		return false;
	// The rate stays at 8000 unless the period gives one from 4000 to 28867, which in effect means
	// periods 124..894. A period of 428 gives 8363.
	if (length >= (uint32)d + 4 && period >= 80 && period <= 1024) {
		const uint32 rate = 3579545 / period;
		if (rate >= 4000 && rate <= 28867)
			sampleRate = (uint16)rate;
	}
	if (length - d < 16) {
		sampleRate = 8000;
		return false;
	}
	pcm.resize(length - d);
	// Adding 128 modulo 256 turns signed samples into unsigned ones: 0x80 becomes 0, 0 becomes 128
	// and 0x7F becomes 255.
	for (uint32 i = d; i < length; i++)
		pcm[i - d] = (byte)(data[i] + 128);
	return true;
}

} // End of namespace Tovan
