// One sound of the sound file: the first byte picks plain or compressed, block or window
// mode and the distance reading, the second the block-mode fill count; the rest is the
// sound's bytes. Buffers are filled until the sound ends or fails; every buffer stays whole
// and every cue lies within the bytes produced.

#include "fuzz.h"

#include <cstdlib>

#include "fixtures/voc_writer.h"
#include "nibra/sound_decoder.h"

namespace {

Fuzz::Bytes compressedSeed() {
	NibraFixtures::CompressedSoundWriter w;
	NibraFixtures::Bytes history;
	NibraFixtures::Bytes samples;
	for (int i = 0; i < 90; i++)
		samples.push_back((byte)(0x60 + i * 3 + (i % 9 == 0 ? 50 : 0)));
	w.rate(0xD3);
	w.repeatStart(1);
	w.data(samples, history, 3, 2);
	w.marker(1);
	w.marker(700);
	w.repeatEnd();
	w.silence(40);
	w.data(samples, history, 0, 1, true);
	w.other(5, 3);
	w.end();
	return Fuzz::chosen(0x01, Fuzz::chosen(20, w.entry()));
}

Fuzz::Bytes plainSeed() {
	NibraFixtures::Bytes s;
	NibraFixtures::putPlainData(s, 0xA5, NibraFixtures::bytesOf({ 1, 2, 3, 4 }));
	NibraFixtures::putPlainBlock(s, 5, NibraFixtures::bytesOf({ 'a', 0 }));
	NibraFixtures::putPlainBlock(s, 6, NibraFixtures::bytesOf({ 2, 0 }));
	NibraFixtures::putPlainBlock(s, 2, NibraFixtures::bytesOf({ 9, 8 }));
	NibraFixtures::putPlainBlock(s, 4, NibraFixtures::bytesOf({ 3, 0 }));
	NibraFixtures::putPlainBlock(s, 7, NibraFixtures::Bytes());
	NibraFixtures::putPlainBlock(s, 3, NibraFixtures::bytesOf({ 10, 0, 0xD3 }));
	NibraFixtures::putPlainBlock(s, 99, NibraFixtures::bytesOf({ 0x9C }));
	NibraFixtures::putPlainBlock(s, 0, NibraFixtures::Bytes());
	return Fuzz::chosen(0x02, Fuzz::chosen(7, s));
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("compressed", compressedSeed());
	seeds.add("plain-window", plainSeed());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2)
		return;
	const bool compressed = data[0] & 1;
	const bool blockMode = !(data[0] & 2);
	Nibra::SoundDecoder d;
	d.setBlockMode(blockMode, data[0] & 4);
	d.setDistanceReading(data[0] & 8 ? Nibra::SoundDecoder::kDistanceEightBits :
	                                   Nibra::SoundDecoder::kDistanceOverlapping);
	const uint16 count = (uint16)(1 + data[1] * 64);
	if (!d.soundOpen(data + 2, (uint32)(size - 2), compressed))
		return;
	uint32 sum = 0;
	for (int i = 0; i < 12 && !d.soundFault(); i++) {
		d.soundFillPcmBuffer(i & 1, count);
		const Common::Array<byte> &b = d.pcmBuffer(i & 1);
		if (b.size() != (blockMode ? 16000u : 20000u))
			abort();
		sum += b[0] + b[b.size() - 1];
		if (d.soundEnded())
			break;
	}
	for (const Nibra::SoundDecoder::Cue &c : d.cues())
		if (c.position > d.soundBytesProduced())
			abort();
	Fuzz::keep(sum);
}
