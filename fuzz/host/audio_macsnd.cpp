#include "audio_target.h"
#include "fuzz.h"

#include "audio/decoders/mac_snd.h"

namespace {

// A format 1 or 2 resource with one buffer command pointing at a standard sound header.
Fuzz::Bytes snd(int format, const Fuzz::Bytes &samples) {
	Fuzz::ByteWriter w;
	if (format == 1)
		w.be16(1).be16(1).be16(5).be32(0x80);
	else
		w.be16(2).be16(0);
	w.be16(1).be16(0x8051).be16(0);
	w.be32((uint32)w.size() + 4);
	w.be32(0).be32((uint32)samples.size()).be32(0x56EE8BA3).be32(0).be32(0).u8(0).u8(0x3C).raw(samples);
	return w.bytes();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	const Bytes samples = { 0x80, 0x90, 0xA0, 0x70, 0x60, 0x80 };
	seeds.add("format1", snd(1, samples));
	seeds.add("format2", snd(2, samples));
	// Format 1 with an extended header: 16-bit stereo.
	ByteWriter w;
	w.be16(1).be16(0).be16(1).be16(0x8051).be16(0).be32(14);
	w.be32(0).be32(2).be32(0xAC440000).be32(0).be32(0).u8(0xFF).u8(0x3C).be32(3);
	w.fill(10, 0).fill(4, 0).be32(0).be32(0).be32(0).fill(4, 0).be16(16).fill(14, 0);
	w.be16(0x1000).be16(0xF000).be16(0x7FFF).be16(0x8000).be16(1).be16(2);
	seeds.add("extended", w.bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	playSeekableAudio(Audio::makeSndStream(memoryStream(data, size), DisposeAfterUse::YES));
}
