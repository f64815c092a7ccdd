// Our MP3 stream around the decoder library: frame scanning, reading and seeking.

#include "audio_target.h"
#include "fuzz.h"

#include "audio/decoders/mp3.h"

namespace {

// A silent MPEG-1 layer III frame of 417 bytes (128 kbit/s, 44.1 kHz, mono).
Fuzz::Bytes silentFrames(int count) {
	Fuzz::ByteWriter w;
	for (int i = 0; i < count; i++)
		w.be32(0xFFFB90C4).fill(413, 0);
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("frames", silentFrames(4));
	ByteWriter tagged;
	tagged.raw(std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10)).fill(10, 0).raw(silentFrames(2));
	seeds.add("id3", tagged.bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playSeekableAudio(Audio::makeMP3Stream(memoryStream(data, size), DisposeAfterUse::YES));
}
