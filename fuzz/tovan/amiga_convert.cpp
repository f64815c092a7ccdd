// The planar-disk object, sprite, font and sound converters on one chunk; the first byte picks
// the kind the seed was made as, but every converter reads the bytes.

#include "fuzz.h"

#include "fixtures/amiga_writer.h"
#include "tovan/amiga_convert.h"
#include "tovan/amiga_objects.h"
#include "tovan/game_objects.h"

using namespace TovanFixtures;

namespace {

// Builds one well-formed chunk of each kind as a seed, then hands every input to all the
// converters in turn. chosen puts the kind byte in front of a seed, and fuzzOne drops it through
// choose without branching on it, so a mutated sound chunk also reaches the object and font
// readers. Several converters share one output array, whose size is read only after the converter
// has reported success.
AmigaBytes objectChunk(bool portrait) {
	AmigaObject o;
	o.slots.resize(21);
	for (uint s : {1u, 3u, 10u}) {
		o.slots[s].width = 9;
		o.slots[s].height = 4;
		o.slots[s].words[0] = (uint16)s;
		// One byte per pixel makes 9 * 4 = 36 bytes a frame, and the fill tells slots and frames
		// apart: slot 3 gets frames of 3 and 4.
		for (uint f = 0; f < 2; f++)
			o.slots[s].frames.push_back(AmigaBytes(36, (byte)(s + f)));
	}
	if (portrait)
		o.portrait.resize(240 * 80, 5);
	o.script = {0x01, 0x02, 0x03};
	o.strings = {0, 2, 'h', 'i'};
	return o.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("object", chosen(0, objectChunk(false)));
	seeds.add("object-portrait", chosen(0, objectChunk(true)));
	seeds.add("sprite", chosen(1, planarSprite(16, 16, AmigaBytes(256, 7), true)));
	AmigaFontGlyph a{'A', 0, 5, AmigaBytes(5 * 6, 17)};
	AmigaFontGlyph b{'b', 2, 16, AmigaBytes(16 * 6, 3)};
	seeds.add("font", chosen(2, mxffFont(6, 64, {a, b}, 8)));
	seeds.add("sound", chosen(3, mxosSound(124, AmigaBytes(64, 0x40))));
	seeds.add("packed-sound", chosen(3, packPP20Literals(mxosSound(447, AmigaBytes(30, 0x80)))));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	const byte *d = c.rest;
	const uint32 n = (uint32)c.restSize;

	Tovan::GameObject object;
	keep(Tovan::convertAmigaObject(object, Common::Array<byte>(d, d + n)));
	Tovan::ByteArray out;
	Tovan::AmigaMxooInfo info;
	// The slot and portrait offsets come out of the input, so they are followed only when the
	// parse succeeded.
	if (Tovan::parseAmigaMxoo(d, n, info)) {
		for (uint32 offset : info.slotOffsets) {
			Tovan::AmigaAnimSlotInfo slot;
			keep(Tovan::inspectAmigaAnimSlot(d, n, offset, slot) ? slot.frameCount : 0);
		}
		keep(Tovan::convertAmigaPortraitAtlasToDosBlob(d, n, info.portraitOffset, out) ? out.size() : 0);
	}
	keep(Tovan::convertAmigaSimpleSpriteToDosBlob(d, n, out) ? out.size() : 0);
	Common::Array<Tovan::AmigaMxffGlyph> glyphs;
	keep(Tovan::decodeAmigaMxffFont(d, n, glyphs) ? glyphs.size() : 0);
	uint16 rate = 0;
	keep(Tovan::extractAmigaMxosPcm(d, n, out, rate) ? out.size() + rate : 0);
	keep(Tovan::unpackAmigaBlock(d, n, out) ? out.size() : 0);
}
