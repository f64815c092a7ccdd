/*
 * Builds PCM and ADPCM wave files and plays the input through the WAV decoder.
 */
#include "audio_target.h"
#include "fuzz.h"

#include "audio/decoders/wave.h"

namespace {

// A RIFF WAVE file: the format chunk (with extra bytes), a chunk to skip, the data chunk.
Fuzz::Bytes wav(uint16 tag, uint16 channels, uint32 rate, uint16 bits, uint16 blockAlign, const Fuzz::Bytes &extra,
                const Fuzz::Bytes &data) {
	Fuzz::ByteWriter w;
	// The RIFF size is written as 0 here and patched at offset 4 once the length is known; it
	// leaves out the first 8 bytes.
	w.tag("RIFF").le32(0).tag("WAVE").tag("fmt ").le32(16 + (uint32)extra.size());
	w.le16(tag).le16(channels).le32(rate).le32(rate * blockAlign).le16(blockAlign).le16(bits).raw(extra);
	// The length 4 takes in the string's closing zero, which serves as the pad byte after a 3-byte
	// chunk.
	w.tag("LIST").le32(3).raw(std::string("abc", 4));
	w.tag("data").le32((uint32)data.size()).raw(data);
	w.patchLE32(4, (uint32)w.size() - 8);
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("pcm8", wav(1, 1, 11025, 8, 1, Bytes(), Bytes{ 0x80, 0xC0, 0x40, 0x00, 0xFF }));
	seeds.add("pcm16-stereo", wav(1, 2, 22050, 16, 4, Bytes(), Bytes{ 1, 0, 0xFF, 0xFF, 0, 0x80, 0xFF, 0x7F }));
	// A 36-byte mono block is a 4-byte header and 32 bytes of two samples each, so 1 + 64 = 65
	// samples; the data holds two blocks.
	seeds.add("ima", wav(0x11, 1, 22050, 4, 36, Bytes{ 2, 0, 65, 0 }, Bytes(72, 0x37)));
	ByteWriter ms;
	// The extra size 32 is 2 + 2 for the two counts and 7 * 4 for the coefficient pairs.
	ms.le16(32).le16(244).le16(7);
	const int16 coefs[7][2] = { { 256, 0 }, { 512, -256 }, { 0, 0 }, { 192, 64 }, { 240, 0 }, { 460, -208 }, { 392, -232 } };
	for (const auto &c : coefs)
		ms.le16((uint16)c[0]).le16((uint16)c[1]);
	seeds.add("msadpcm", wav(2, 1, 22050, 4, 32, ms.bytes(), Bytes(64, 0x5A)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playAudio(Audio::makeWAVStream(memoryStream(data, size), DisposeAfterUse::YES));
}
