// The current sample's stream and the engine's two sound handles: the sample and sound-effect
// files share one handle, speech has its own, and a file that does not open changes nothing.

#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "fixtures/audio_fixtures.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/sound.h"
#include "tovan/tovan.h"

using Tovan::TovwAudioStream;
using TovanTest::ScriptWorld;

namespace {

Common::Array<unsigned char> bytes(std::initializer_list<unsigned char> l) {
	return Common::Array<unsigned char>(l);
}

} // End of anonymous namespace

TEST(SoundStream, DeliversSignedSamplesFromItsStart) {
	const struct Case {
		const char *name;
		Common::Array<unsigned char> data;
		int64 start;
		int ask;
		Common::Array<int16> expected;
	} cases[] = {
		{"silence, top and bottom", bytes({0x80, 0xFF, 0x00, 0x81}), 0, 4, {0, 32512, -32768, 256}},
		{"fewer than asked at the end", bytes({0x10, 0x20, 0x30}), 1, 8, {(int16)((0x20 - 128) * 256), (int16)((0x30 - 128) * 256)}},
		{"a start beyond the data is the end", bytes({0x10, 0x20}), 9, 4, {}},
	};
	for (const Case &c : cases) {
		TovwAudioStream s(c.data, 8000, c.start);
		Common::Array<int16> out(c.ask, 0x7777);
		const int n = s.readBuffer(out.data(), c.ask);
		ASSERT_EQ((int)c.expected.size(), n) << c.name;
		for (int i = 0; i < n; i++)
			EXPECT_EQ(c.expected[i], out[i]) << c.name << " sample " << i;
		EXPECT_TRUE(s.endOfData()) << c.name;
		EXPECT_FALSE(s.isStereo());
	}
}

TEST(SoundStream, SeeksWithinTheDataAndReportsItsLength) {
	// 16 bytes at 8000 Hz: 1 ms is 8 samples, 2 ms the whole data.
	const Common::Array<unsigned char> data(16, 0x80);
	const struct Case {
		const char *name;
		int32 rate;
		int32 ms;
		bool ok;
		int64 pos;
	} cases[] = {
		{"into the data", 8000, 1, true, 8},
		{"exactly the end", 8000, 2, true, 16},
		{"past the end keeps the position", 8000, 3, false, 4},
		{"a rate of 0 counts as 8000", 0, 1, true, 8},
	};
	for (const Case &c : cases) {
		TovwAudioStream s(data, c.rate, 4);
		EXPECT_EQ(8000, s.getRate()) << c.name;
		EXPECT_EQ(c.ok, s.seek(Audio::Timestamp(c.ms, 1000))) << c.name;
		EXPECT_EQ(c.pos, s.position()) << c.name;
		EXPECT_EQ(16, s.getLength().totalNumberOfFrames()) << c.name << ": skipped bytes included";
	}
	// Rewinding goes back to the first byte, before the skipped offset.
	TovwAudioStream s(data, 8000, 4);
	ASSERT_TRUE(s.rewind());
	EXPECT_EQ(0, s.position());
}

TEST(SoundHandles, SampleAndEffectsShareAHandleSpeechIsIndependent) {
	ScriptWorld w(2);
	Testing::TestHost &host = *w.host();
	Tovan::TovanEngine &e = w.engine();
	Audio::Mixer *mixer = host.mixer();
	const Common::Array<byte> wav = TovanTest::makeWav(8000, 8000);
	ASSERT_TRUE(host.writeGameFile("SOUNDFX/door.wav", wav.data(), wav.size()));
	ASSERT_TRUE(host.writeGameFile("SPEECH/hello.wav", wav.data(), wav.size()));

	// Nothing loaded: playing does nothing.
	e.playSample();
	EXPECT_TRUE(e._sampleHandle.isIdle());
	EXPECT_TRUE(host.playedSounds().empty());

	// A rate of 0 plays at 8000 Hz, as a sound effect.
	e.setCurrentSoundData(Common::Array<unsigned char>(4000, 0x90), 0, -3);
	EXPECT_EQ(8000, e._currentSoundRate);
	EXPECT_EQ(0, e._currentSoundOffset);
	e.playSample();
	ASSERT_EQ(1u, host.playedSounds().size());
	EXPECT_EQ((int)Audio::Mixer::kSFXSoundType, host.playedSounds()[0].type);
	EXPECT_EQ(8000, host.playedSounds()[0].streamRate);
	EXPECT_EQ(255, host.playedSounds()[0].channelVolume);
	const Audio::SoundHandle sample = e._sampleHandle;
	EXPECT_TRUE(e.isSamplePlaying());

	// Speech starts on its own handle and leaves the sample alone.
	EXPECT_TRUE(e.playAudioFile(Common::Path("SPEECH/hello"), true));
	EXPECT_EQ((int)Audio::Mixer::kSpeechSoundType, host.playedSounds().back().type);
	EXPECT_TRUE(mixer->isSoundHandleActive(sample));
	EXPECT_TRUE(e.isSpeechPlaying());

	// A missing file stops nothing.
	EXPECT_FALSE(e.playAudioFile(Common::Path("SOUNDFX/none"), false));
	EXPECT_TRUE(mixer->isSoundHandleActive(sample));
	EXPECT_TRUE(e.isSpeechPlaying());

	// A sound-effect file replaces the sample on the shared handle; speech keeps playing.
	EXPECT_TRUE(e.playAudioFile(Common::Path("SOUNDFX/door"), false));
	EXPECT_FALSE(mixer->isSoundHandleActive(sample));
	EXPECT_TRUE(e.isSamplePlaying());
	EXPECT_TRUE(e.isSpeechPlaying());

	// And playing the sample again stops the effect file.
	const Audio::SoundHandle effect = e._sampleHandle;
	e.playSample();
	EXPECT_FALSE(mixer->isSoundHandleActive(effect));
	EXPECT_TRUE(e.isSamplePlaying());

	// Clearing stops the sample and restores the defaults.
	e.clearCurrentSoundData();
	EXPECT_FALSE(e.isSamplePlaying());
	EXPECT_FALSE(e.hasCurrentSoundData());
	EXPECT_EQ(8000, e._currentSoundRate);
	EXPECT_EQ(2, e._currentSoundOffset);
	e.stopSpeech();
	EXPECT_FALSE(e.isSpeechPlaying());
}

TEST(SoundHandles, AnOffsetBeyondTheDataEndsAtOnce) {
	ScriptWorld w(1);
	Tovan::TovanEngine &e = w.engine();
	e.setCurrentSoundData(Common::Array<unsigned char>(4, 0xFF), 11025, 50);
	e.playSample();
	ASSERT_EQ(1u, w.host()->playedSounds().size());
	EXPECT_EQ(11025, w.host()->playedSounds()[0].streamRate);
	w.host()->advanceTime(20);
	EXPECT_FALSE(e.isSamplePlaying());
}
