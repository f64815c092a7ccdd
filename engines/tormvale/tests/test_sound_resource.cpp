/*
 * Checks a sound resource on its own, loaded from bytes in memory: its length in ticks comes from
 * the byte count alone, while its audio streams need the bytes to be a wave file.
 */
#include <gtest/gtest.h>

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/sound_writers.h"
#include "tormvale/sound_resources.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

TEST(TormvaleSoundResource, DurationFromTheWholeResource) {
	struct Case {
		uint32 size;
		int16 ticks;
	};
	// ((size + 22049) * 100) / 22050, rounded down.
	const Case cases[] = { { 22050, 199 }, { 0, 99 }, { 44100, 299 }, { 1, 100 }, { 441, 101 } };
	// The formula adds almost a second, so an empty resource still lasts 2204900 / 22050 = 99
	// ticks, and 441 bytes give 2249000 / 22050 = 101.
	for (const Case &c : cases) {
		Bytes b(c.size, 0x80);
		Common::MemoryReadStream stream(b.data(), b.size());
		SoundResource sound;
		sound.load(stream);
		EXPECT_EQ(c.ticks, sound.getDuration()) << c.size;
		EXPECT_EQ(c.size, sound.getDataSize());
	}
}

TEST(TormvaleSoundResource, WaveStreams) {
	const Bytes wav = wavBytes(100);
	Common::MemoryReadStream stream(wav.data(), wav.size());
	SoundResource sound;
	sound.load(stream);
	Common::ScopedPtr<Audio::RewindableAudioStream> audio(sound.createAudioStream());
	ASSERT_TRUE(audio);
	EXPECT_EQ(22050, audio->getRate());
	int16 samples[200];
	// Asking for 200 samples and getting 100 shows that the plain stream ends after one pass.
	EXPECT_EQ(100, audio->readBuffer(samples, 200));
	// Looped three times the samples come three times.
	Common::ScopedPtr<Audio::AudioStream> looped(sound.createLoopingAudioStream(3));
	ASSERT_TRUE(looped);
	int total = 0, n;
	while ((n = looped->readBuffer(samples, 200)) > 0)
		total += n;
	EXPECT_EQ(300, total);

	// Bytes that are no wave file give no stream.
	Bytes junk(64, 7);
	// Loading takes these bytes without complaint; only creating the stream fails, with a null
	// pointer.
	Common::MemoryReadStream junkStream(junk.data(), junk.size());
	SoundResource bad;
	bad.load(junkStream);
	Common::ScopedPtr<Audio::RewindableAudioStream> none(bad.createAudioStream());
	EXPECT_FALSE(none);
}
