#ifndef TOVAN_AMIGA_CONVERT_H
#define TOVAN_AMIGA_CONVERT_H

// Converters of the planar-disk edition's chunks into the first PC generation's in-memory
// forms: "MXOO" objects (animation slots, portrait atlas, script, strings) and sprites become
// animation blobs, "MXFF" fonts become glyphs of colour indices, "MXOS" sounds unsigned 8-bit
// PCM. Also the colour conversions of the planar-disk palette. Chunk numbers are big-endian;
// blob numbers little-endian. No function reads files or keeps state; each clears its outputs
// first and returns false, outputs empty, for malformed input.

#include "common/array.h"
#include "common/types.h"

namespace Tovan {

typedef Common::Array<byte> ByteArray;

struct AmigaMxooInfo {
	uint32 scriptOffset = 0;
	uint32 stringOffset = 0;
	uint32 slotOffsets[21];
	uint32 portraitOffset = 0;
	uint32 headerSize = 12;
	uint32 objectSize = 0;
	AmigaMxooInfo() {
		for (uint32 &o : slotOffsets)
			o = 0xFFFFFFFF;
	}
};

struct AmigaAnimSlotInfo {
	uint16 frameCount = 0, width = 0, height = 0;
	uint16 word1 = 0, word2 = 0, word3 = 0, word0 = 0;
	uint32 pixelOffset = 0, pixelOffsetInSlot = 0;
	bool valid = false;
};

struct AmigaMxffGlyph {
	uint8 code = 0;
	uint16 width = 0, height = 0;
	ByteArray pixels;
};

bool unpackAmigaBlock(const byte *data, uint32 length, ByteArray &out);

bool parseAmigaMxoo(const byte *data, uint32 length, AmigaMxooInfo &info);
bool inspectAmigaAnimSlot(const byte *data, uint32 length, uint32 slotOffset, AmigaAnimSlotInfo &slot);
// data: the first frame's planes; each frame is 6 planes of H x ceil(W / 8) bytes.
bool decodeAmigaPlanarFrame(const byte *data, uint16 width, uint16 height, uint16 frameIndex, uint16 frameCount,
                            ByteArray &pixels);
// A converted slot keeps its first amigaBlobFrames(F, W, H) frames, at least one: a blob's
// sequence names a frame by a step byte (11..255, so 245 frames), the sequencer reaches a frame
// record by a 16-bit offset, and a saved game holds an object's animation in at most 65535 bytes.
// A slot of 320 x 200 frames thus keeps one frame, one of 64 x 64 frames fifteen.
const uint16 kMaxAmigaBlobFrames = 245;
const uint32 kMaxAmigaBlobBytes = 0xFFFF;
uint16 amigaBlobFrames(uint16 frameCount, uint16 width, uint16 height);
bool convertAmigaAnimSlotToDosBlob(const byte *data, uint32 length, uint32 slotOffset, ByteArray &blob);
bool extractAmigaScript(const byte *data, uint32 length, ByteArray &script);
bool extractAmigaStringBlock(const byte *data, uint32 length, ByteArray &strings);
bool convertAmigaSimpleSpriteToDosBlob(const byte *data, uint32 length, ByteArray &blob);
bool convertAmigaPortraitAtlasToDosBlob(const byte *data, uint32 length, uint32 portraitOffset, ByteArray &blob);
// A font whose glyphs are taller than the screen (min(glyph height, bitmap rows) above 200) is
// refused: every character may take its glyph from the same columns, so such a font's glyphs
// would take up to 126 x 255 x 65535 bytes from a chunk of a few megabytes.
const uint16 kMaxAmigaGlyphHeight = 200;
bool decodeAmigaMxffFont(const byte *data, uint32 length, Common::Array<AmigaMxffGlyph> &glyphs);
bool extractAmigaMxosPcm(const byte *data, uint32 length, ByteArray &pcm, uint16 &sampleRate);

// The colour index of pixel (x, y) over planeCount bit planes of planeSize bytes each, rows
// of rowBytes bytes: plane p gives bit p.
byte amigaPlanarPixel(const byte *planes, uint32 planeSize, uint32 rowBytes, uint planeCount, uint32 x, uint32 y);

uint8 remapAmigaCopperIndexToStableUi(uint8 index);
void amiga12ToVga6(uint16 color, uint8 &r, uint8 &g, uint8 &b);
void amiga12ToRgb8(uint16 color, uint8 &r, uint8 &g, uint8 &b);

// The sequence step that shows frame i (counted from 0) of a converted animation.
inline byte amigaFrameStep(uint i) {
	return (byte)(11 + i);
}

} // End of namespace Tovan

#endif
