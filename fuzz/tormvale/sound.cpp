// Wave sound resources: the input is the resource; its wave stream, when the host decodes one, is
// read to its end once plainly and once looped twice.

#include "fuzz.h"

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/ptr.h"

#include "fixtures/sound_writers.h"
#include "tormvale/sound_resources.h"

using namespace TormvaleFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("wave", wavBytes(64));
	seeds.add("empty-wave", wavBytes(0));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Tormvale::SoundResource sound;
	sound.load(stream);
	uint32 sum = (uint16)sound.getDuration();
	int16 samples[256];
	Common::ScopedPtr<Audio::RewindableAudioStream> audio(sound.createAudioStream());
	if (audio) {
		for (int i = 0; i < 64; i++) {
			const int n = audio->readBuffer(samples, 256);
			if (n <= 0)
				break;
			sum += (uint16)samples[0];
		}
	}
	Common::ScopedPtr<Audio::AudioStream> looped(sound.createLoopingAudioStream(2));
	if (looped) {
		for (int i = 0; i < 128; i++) {
			const int n = looped->readBuffer(samples, 256);
			if (n <= 0)
				break;
			sum += (uint16)samples[n - 1];
		}
	}
	keep(sum);
}
