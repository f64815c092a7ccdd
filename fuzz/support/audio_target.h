#ifndef FUZZ_SUPPORT_AUDIO_TARGET_H
#define FUZZ_SUPPORT_AUDIO_TARGET_H

// An audio reader over the input: the samples it gives are read (a bounded number), then it
// rewinds, seeks and reads again.

#include "fuzz.h"

#include "audio/audiostream.h"
#include "audio/timestamp.h"
#include "common/ptr.h"

namespace Fuzz {

inline void drainAudio(Audio::AudioStream &s, int maxSamples = 1 << 16) {
	int16 buf[1024];
	uint32 sum = (uint32)s.getRate() + s.isStereo();
	for (int total = 0; total < maxSamples && !s.endOfData();) {
		const int n = s.readBuffer(buf, 1024);
		if (n <= 0)
			break;
		for (int i = 0; i < n; i++)
			sum += (uint16)buf[i];
		total += n;
	}
	keep(sum);
}

inline void playAudio(Audio::RewindableAudioStream *stream) {
	Common::ScopedPtr<Audio::RewindableAudioStream> s(stream);
	if (!s)
		return;
	drainAudio(*s);
	if (s->rewind())
		drainAudio(*s, 4096);
}

inline void playSeekableAudio(Audio::SeekableAudioStream *stream) {
	Common::ScopedPtr<Audio::SeekableAudioStream> s(stream);
	if (!s)
		return;
	drainAudio(*s);
	const Audio::Timestamp length = s->getLength();
	if (s->seek(Audio::Timestamp(length.msecs() / 2, s->getRate() > 0 ? s->getRate() : 1)))
		drainAudio(*s, 4096);
	if (s->rewind())
		drainAudio(*s, 4096);
}

} // End of namespace Fuzz

#endif
