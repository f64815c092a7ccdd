// Start-up sounds: FCMP-packed or WAV; the first byte chooses the warm-up treatment.

#include "audio_target.h"
#include "fuzz.h"

#include "fixtures/fcmp_writer.h"
#include "quorvaine/fcmp.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<int16> samples;
	// A sawtooth of 50 samples climbing in steps of 400 from -10000 to 9600, repeated 24 times, so
	// the encoder meets both small steps and sudden drops.
	for (int i = 0; i < 1200; i++)
		samples.push_back((int16)((i % 50) * 400 - 10000));
	const QuorvaineFixtures::Bytes adpcm = encodeImaAdpcm(samples);
	seeds.add("music16", chosen(0, writeFcmp(adpcm, 22050, 16)));
	seeds.add("sound8", chosen(1, writeFcmp(adpcm, 11025, 8)));
	seeds.add("short-length", chosen(1, writeFcmp(adpcm, 11025, 16, 10)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	// Bit 0 picks the treatment: even values warm up as music, odd ones as a sound. A null result
	// leaves nothing to drain.
	Common::ScopedPtr<Audio::AudioStream> s(Quorvaine::decodeStartupAudioStream(
	    memoryStream(c.rest, c.restSize), c.value & 1 ? Quorvaine::kFcmpWarmupSound : Quorvaine::kFcmpWarmupMusic));
	if (s)
		drainAudio(*s);
}
