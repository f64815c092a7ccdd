/*
 * Builds Creative Voice files block by block and plays the input through the VOC decoder, with
 * seeking. Each seed is a vocHeader(), then block() calls, then a single zero byte that ends the
 * file.
 */
#include "audio_target.h"
#include "fuzz.h"

#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"

namespace {

Fuzz::ByteWriter vocHeader() {
	Fuzz::ByteWriter w;
	// The header is 20 + 2 + 2 + 2 = 26 bytes long, and its last word must match the version:
	// ~0x010A + 0x1234 is 0x1129 in 16 bits.
	w.raw(std::string("Creative Voice File\x1A", 20)).le16(26).le16(0x010A).le16((uint16)(~0x010A + 0x1234));
	return w;
}

void block(Fuzz::ByteWriter &w, byte type, const Fuzz::Bytes &payload) {
	w.u8(type).u8((uint32)payload.size()).u8((uint32)payload.size() >> 8).u8((uint32)payload.size() >> 16).raw(payload);
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteWriter blocks = vocHeader();
	block(blocks, 1, Bytes{ 0xA6, 0, 0x80, 0x90, 0x70, 0x60 });
	block(blocks, 3, Bytes{ 10, 0, 0xA6 });
	block(blocks, 6, Bytes{ 2, 0 });
	block(blocks, 2, Bytes{ 0x81, 0x82 });
	block(blocks, 7, Bytes());
	block(blocks, 5, Bytes{ 'h', 'i', 0 });
	// The terminator is a type byte alone, without the three size bytes that block() would write.
	blocks.u8(0);
	seeds.add("blocks", blocks.bytes());
	ByteWriter extended = vocHeader();
	// The extended block must come right before the sound data block whose rate and channels it
	// replaces.
	block(extended, 8, Bytes{ 0x00, 0xD3, 0, 1 });
	block(extended, 1, Bytes{ 0xD3, 0, 1, 2, 3, 4 });
	ByteWriter pcm16;
	pcm16.le32(22050).u8(16).u8(1).le16(4).le32(0);
	pcm16.le16(100).le16(0xFF00);
	block(extended, 9, pcm16.bytes());
	extended.u8(0);
	seeds.add("extended", extended.bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playSeekableAudio(Audio::makeVOCStream(memoryStream(data, size), Audio::FLAG_UNSIGNED, DisposeAfterUse::YES));
}
