// Converters of the planar-disk chunks: objects with bit-plane animation slots, portraits,
// scripts and strings, sprites, fonts and sounds, and the planar-disk colours.

#include <gtest/gtest.h>

#include "common/endian.h"
#include "fixtures/amiga_writer.h"
#include "tovan/amiga_convert.h"
#include "tovan/animation.h"

using namespace Tovan;
using namespace TovanFixtures;

namespace {

// Frame k of an animation: pixel i is (k * 7 + i) % 64.
AmigaBytes framePixels(uint16 w, uint16 h, uint k) {
	AmigaBytes p((uint32)w * h);
	for (uint32 i = 0; i < p.size(); i++)
		p[i] = (byte)((k * 7 + i) % 64);
	return p;
}

AmigaSlot slotOf(uint16 word0, uint16 word1, uint16 w, uint16 h, uint frames) {
	AmigaSlot s;
	s.words[0] = word0;
	s.words[1] = word1;
	s.words[2] = 0;
	s.words[3] = 0;
	s.width = w;
	s.height = h;
	for (uint k = 0; k < frames; k++)
		s.frames.push_back(framePixels(w, h, k));
	return s;
}

uint16 le(const ByteArray &b, uint at) {
	return READ_LE_UINT16(b.data() + at);
}

TEST(TovanAmigaConvert, ObjectHeaders) {
	AmigaObject o;
	o.slots.push_back(slotOf(2, 0, 2, 1, 1));
	o.script = {1, 2, 3};
	o.strings = {9, 8};
	const AmigaBytes chunk = o.bytes();
	AmigaMxooInfo info;
	ASSERT_TRUE(parseAmigaMxoo(chunk.data(), chunk.size(), info));
	EXPECT_EQ(12u, info.headerSize);
	EXPECT_EQ(info.scriptOffset - 12, info.objectSize);
	EXPECT_EQ(0xFFFFFFFFu, info.slotOffsets[1]);
	ByteArray script, strings;
	EXPECT_TRUE(extractAmigaScript(chunk.data(), chunk.size(), script));
	EXPECT_EQ(ByteArray({1, 2, 3}), script);
	EXPECT_TRUE(extractAmigaStringBlock(chunk.data(), chunk.size(), strings));
	EXPECT_EQ(ByteArray({9, 8}), strings);

	struct Case {
		const char *name;
		uint32 scriptOffset;
		bool ok;
	} cases[] = {{"object part of 101 bytes", 113, false}, {"of 102 bytes", 114, true}};
	for (const Case &c : cases) {
		AmigaBytes bare(200, 0);
		memcpy(bare.data(), "MXOO", 4);
		WRITE_BE_UINT32(bare.data() + 4, c.scriptOffset);
		WRITE_BE_UINT32(bare.data() + 8, c.scriptOffset);
		WRITE_BE_UINT16(bare.data() + 24, 0x0101);
		EXPECT_EQ(c.ok, parseAmigaMxoo(bare.data(), bare.size(), info)) << c.name;
	}
	AmigaBytes unmarked = chunk;
	unmarked[25] = 0;
	EXPECT_FALSE(parseAmigaMxoo(unmarked.data(), unmarked.size(), info));
	AmigaBytes cut = chunk; // the string block reaches past the chunk
	cut.resize(cut.size() - 1);
	EXPECT_FALSE(extractAmigaStringBlock(cut.data(), cut.size(), strings));
	EXPECT_TRUE(strings.empty());
}

TEST(TovanAmigaConvert, AnimationSlotsBecomeBlobsThatShowEveryFrameOnce) {
	struct Case {
		const char *name;
		uint16 word0, word1;
		uint16 width;
		uint32 skipped;
		uint16 blobWord1;
	} cases[] = {
		{"word 0 of 0", 0, 0, 3, 0, 1},
		{"word 0 of 2, word 1 copied", 2, 7, 3, 0, 7},
		{"word 0 of 3", 3, 0, 3, 2, 1},
		{"word 0 of 4", 4, 0, 3, 2, 1},
		{"word 0 of 5, 9 pixels wide", 5, 0, 9, 4, 1},
	};
	for (const Case &c : cases) {
		AmigaObject o;
		o.slots.push_back(slotOf(c.word0, c.word1, c.width, 2, 3));
		const AmigaBytes chunk = o.bytes();
		AmigaMxooInfo info;
		ASSERT_TRUE(parseAmigaMxoo(chunk.data(), chunk.size(), info)) << c.name;
		AmigaAnimSlotInfo slot;
		ASSERT_TRUE(inspectAmigaAnimSlot(chunk.data(), chunk.size(), info.slotOffsets[0], slot)) << c.name;
		EXPECT_EQ(14 + c.skipped, slot.pixelOffsetInSlot) << c.name;
		ByteArray blob;
		ASSERT_TRUE(convertAmigaAnimSlotToDosBlob(chunk.data(), chunk.size(), info.slotOffsets[0], blob)) << c.name;
		ASSERT_EQ(3u + 14 + 3 * (c.width * 2u + 10), blob.size()) << c.name;
		EXPECT_EQ(c.word0, le(blob, 0)) << c.name;
		EXPECT_EQ(c.blobWord1, le(blob, 2)) << c.name;
		EXPECT_EQ(3, le(blob, 10)) << c.name;
		EXPECT_EQ(3, le(blob, 15)) << c.name << ": frame count";
		if (c.blobWord1 != 1)
			continue;
		// The sequencer shows every frame once a round, in order (steps of 10 + i would show the
		// first twice and never the last).
		ByteArray played = blob;
		Common::Array<int> shown;
		for (uint k = 0; k < 6; k++) {
			const uint32 at = BackgroundAnimationBlob::advanceAnimFrame(played, true, 2);
			ASSERT_LT(at + 10, played.size()) << c.name;
			int frame = -1;
			for (uint f = 0; f < 3; f++)
				if (framePixels(c.width, 2, f) == AmigaBytes(played.data() + at + 10, played.data() + at + 10 + c.width * 2))
					frame = (int)f;
			shown.push_back(frame);
		}
		for (uint k = 0; k < 3; k++)
			EXPECT_EQ((shown[0] + (int)k) % 3, shown[k]) << c.name << ", step " << k;
		for (uint k = 3; k < 6; k++)
			EXPECT_EQ(shown[k - 3], shown[k]) << c.name << ", step " << k;
	}
}

TEST(TovanAmigaConvert, SpritesAndPortraits) {
	AmigaBytes pixels(256);
	for (uint i = 0; i < 256; i++)
		pixels[i] = (byte)(i % 32);
	const AmigaBytes sprite = planarSprite(16, 16, pixels, false);
	ByteArray blob;
	ASSERT_TRUE(convertAmigaSimpleSpriteToDosBlob(sprite.data(), sprite.size(), blob));
	EXPECT_EQ(280u, blob.size()) << "a 16 x 16 sprite";
	EXPECT_EQ(1, le(blob, 0)) << "the sprite word";
	EXPECT_EQ(0, le(blob, 10)) << "no sequence";
	EXPECT_EQ(1, le(blob, 12));
	EXPECT_EQ(16, le(blob, 20));
	EXPECT_EQ(AmigaBytes(pixels), AmigaBytes(blob.data() + 24, blob.data() + 280));

	// Three 80 x 80 portraits side by side; copper indices move to the interface block.
	AmigaObject o;
	o.portrait.resize(240 * 80, 0);
	for (uint y = 0; y < 80; y++)
		for (uint x = 0; x < 240; x++)
			o.portrait[y * 240 + x] = (byte)(x / 80 == 0 ? 1 : (x / 80 == 1 ? 17 : 40));
	const AmigaBytes chunk = o.bytes();
	AmigaMxooInfo info;
	ASSERT_TRUE(parseAmigaMxoo(chunk.data(), chunk.size(), info));
	ASSERT_TRUE(convertAmigaPortraitAtlasToDosBlob(chunk.data(), chunk.size(), info.portraitOffset, blob));
	ASSERT_EQ(19247u, blob.size());
	EXPECT_EQ(3, le(blob, 0));
	EXPECT_EQ(3, le(blob, 10));
	const byte colours[3] = {241, 241, 232};
	for (uint j = 0; j < 3; j++)
		EXPECT_EQ(colours[j], blob[17 + j * 6410 + 10 + 6399]) << "portrait " << j;
	// 14400 bytes are needed from the portrait's start: the script block follows, so cutting it
	// to one byte less than the planes fails.
	const uint32 planesEnd = info.portraitOffset + 12 + 14400;
	EXPECT_TRUE(convertAmigaPortraitAtlasToDosBlob(chunk.data(), planesEnd, info.portraitOffset, blob));
	EXPECT_FALSE(convertAmigaPortraitAtlasToDosBlob(chunk.data(), planesEnd - 1, info.portraitOffset, blob));
	EXPECT_TRUE(blob.empty());
}

TEST(TovanAmigaConvert, FontGlyphs) {
	Common::Array<AmigaFontGlyph> in;
	AmigaFontGlyph a = {'A', 0, 5, AmigaBytes(5 * 4, 33)};
	AmigaFontGlyph b = {'B', 1, 9, AmigaBytes(9 * 4, 63)};
	AmigaFontGlyph skipped = {'C', 78, 4, AmigaBytes(4 * 4, 1)}; // column 78: no glyph
	AmigaFontGlyph outside = {'D', 2, 9, AmigaBytes(9 * 4, 1)};  // 32 + 9 is past the 40-pixel bitmap
	in.push_back(a);
	in.push_back(b);
	in.push_back(skipped);
	in.push_back(outside);
	const AmigaBytes font = mxffFont(4, 40, in);
	Common::Array<AmigaMxffGlyph> glyphs;
	ASSERT_TRUE(decodeAmigaMxffFont(font.data(), font.size(), glyphs));
	ASSERT_EQ(2u, glyphs.size());
	EXPECT_EQ('A', glyphs[0].code);
	EXPECT_EQ(5, glyphs[0].width);
	EXPECT_EQ(4, glyphs[0].height);
	EXPECT_EQ(AmigaBytes(20, 33), glyphs[0].pixels);
	EXPECT_EQ('B', glyphs[1].code);
	EXPECT_EQ(AmigaBytes(36, 63), glyphs[1].pixels);
	AmigaBytes wrongPlanes = font;
	WRITE_BE_UINT16(wrongPlanes.data() + 12, 5);
	EXPECT_FALSE(decodeAmigaMxffFont(wrongPlanes.data(), wrongPlanes.size(), glyphs));
	EXPECT_TRUE(glyphs.empty());
	EXPECT_FALSE(decodeAmigaMxffFont(font.data(), 425, glyphs));
}

// A bitmap width that is not a multiple of 8 stores only its whole bytes per row: a glyph
// reaching into the pixels of the partial byte has no bits in the chunk and is skipped, while
// one within the stored bytes decodes. The chunk is cut to its planes exactly (27 rows of one
// byte), so a read past them lands outside the buffer.
TEST(TovanAmigaConvert, FontGlyphsWithinStoredRowBytes) {
	Common::Array<AmigaFontGlyph> in;
	AmigaFontGlyph inside = {'A', 0, 8, AmigaBytes(8 * 27, 45)};
	AmigaFontGlyph partial = {'B', 0, 15, AmigaBytes(15 * 27, 45)};
	in.push_back(inside);
	in.push_back(partial);
	// A copy holds exactly the chunk's bytes, with no spare capacity behind them.
	const AmigaBytes built = mxffFont(27, 15, in);
	const AmigaBytes font(built.begin(), built.end());
	ASSERT_EQ(266u + 6 * 27, font.size());
	Common::Array<AmigaMxffGlyph> glyphs;
	ASSERT_TRUE(decodeAmigaMxffFont(font.data(), font.size(), glyphs));
	ASSERT_EQ(1u, glyphs.size());
	EXPECT_EQ('A', glyphs[0].code);
	EXPECT_EQ(8, glyphs[0].width);
	EXPECT_EQ(27, glyphs[0].height);
	EXPECT_EQ(AmigaBytes(8 * 27, 45), glyphs[0].pixels);
}

// Every character may take its glyph from the same columns of the bitmap, so glyphs as tall as
// the field allows would make 126 copies of a tall strip: a font whose glyphs are taller than
// the screen (200 rows) is refused; a tall bitmap with short glyphs still decodes.
TEST(TovanAmigaConvert, AFontOfGlyphsTallerThanTheScreenIsRefused) {
	struct Case {
		const char *name;
		uint16 height, rows;
		bool ok;
	} cases[] = {
		{"glyphs of 200 rows", 200, 200, true},
		{"glyphs of 201 rows", 201, 201, false},
		{"glyphs of 8 rows from a bitmap of 65535", 8, 65535, true},
		{"glyphs of 65535 rows", 65535, 65535, false},
	};
	for (const Case &c : cases) {
		const uint16 g = MIN(c.height, c.rows);
		Common::Array<AmigaFontGlyph> in;
		for (uint code = 32; code <= 157; code++) // every character from column 0
			in.push_back({(byte)code, 0, 16, AmigaBytes(16u * g, 9)});
		const AmigaBytes font = mxffFont(c.height, 16, in, c.rows);
		Common::Array<AmigaMxffGlyph> glyphs;
		EXPECT_EQ(c.ok, decodeAmigaMxffFont(font.data(), font.size(), glyphs)) << c.name;
		if (!c.ok) {
			EXPECT_TRUE(glyphs.empty()) << c.name;
			continue;
		}
		ASSERT_EQ(126u, glyphs.size()) << c.name;
		EXPECT_EQ(g, glyphs[125].height) << c.name;
		EXPECT_EQ(AmigaBytes(16u * g, 9), glyphs[125].pixels) << c.name;
	}
}

TEST(TovanAmigaConvert, SoundSamples) {
	struct Case {
		const char *name;
		uint16 period;
		uint samples;
		bool ok;
		uint16 rate;
	} cases[] = {
		{"period 124", 124, 16, true, 28867},
		{"period 123 is too fast", 123, 16, true, 8000},
		{"period 0", 0, 16, true, 8000},
		{"period 1025", 1025, 16, true, 8000},
		{"period 428", 428, 20, true, 3579545 / 428},
		{"15 sample bytes", 428, 15, false, 8000},
	};
	for (const Case &c : cases) {
		AmigaBytes samples(c.samples);
		for (uint i = 0; i < c.samples; i++)
			samples[i] = (byte)(i * 16);
		const AmigaBytes chunk = mxosSound(c.period, samples);
		ByteArray pcm;
		uint16 rate = 0;
		EXPECT_EQ(c.ok, extractAmigaMxosPcm(chunk.data(), chunk.size(), pcm, rate)) << c.name;
		EXPECT_EQ(c.rate, rate) << c.name;
		if (!c.ok) {
			EXPECT_TRUE(pcm.empty()) << c.name;
			continue;
		}
		ASSERT_EQ(c.samples, pcm.size()) << c.name;
		EXPECT_EQ(0x80, pcm[0]) << c.name << ": signed 0 is the middle";
		EXPECT_EQ(0x00, pcm[8]) << c.name << ": signed -128 is the bottom";
	}
}

TEST(TovanAmigaConvert, Colours) {
	struct Case {
		uint8 in, out;
	} remap[] = {{0, 0}, {1, 241}, {15, 255}, {16, 16}, {17, 241}, {31, 255}, {32, 224},
	             {33, 225}, {47, 239}, {48, 48}, {49, 225}, {63, 239}, {64, 64}, {255, 255}};
	for (const Case &c : remap)
		EXPECT_EQ(c.out, remapAmigaCopperIndexToStableUi(c.in)) << (int)c.in;
	uint8 r, g, b;
	amiga12ToVga6(0x0F50, r, g, b);
	EXPECT_EQ(63, r);
	EXPECT_EQ(21, g);
	EXPECT_EQ(0, b);
	amiga12ToRgb8(0x0F5A, r, g, b);
	EXPECT_EQ(255, r);
	EXPECT_EQ(85, g);
	EXPECT_EQ(170, b);
}

} // End of anonymous namespace
