// The PC-speaker sounds: the tunes as square waves, how long a sound plays on the host clock,
// the sound switch, and what reaches the host mixer.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "mirvex/sound.h"

using namespace Mirvex;

namespace {

TEST(MirvexSpeakerSound, TunesAreSquareWavesOfTheirLength) {
	// 1000 Hz at 8000 samples a second: periods of 8 samples, 4 high and 4 low; a rest is silent.
	const Common::Array<SpeakerSound::Note> notes({ { 1000, 2 }, { 0, 1 } });
	const Common::Array<int8> s = SpeakerSound::samples(notes, 8000);
	ASSERT_EQ(s.size(), 24u);
	for (uint i = 0; i < 16; i++)
		EXPECT_EQ(s[i] > 0, i % 8 < 4) << i;
	for (uint i = 16; i < 24; i++)
		EXPECT_EQ(s[i], 0) << i;
	EXPECT_TRUE(SpeakerSound::tune(25).size() > 0) << "a door opening has a tune";
	EXPECT_TRUE(SpeakerSound::tune(999).empty());
}

TEST(MirvexSpeakerSound, PlaysForItsTuneOnTheHostClock) {
	const struct {
		int id;
		bool loop, enabled;
		uint32 after;  // ms after the start
		bool playing;
	} cases[] = {
		{ 25, false, true, 0, true },    // the door's tune lasts 210 ms
		{ 25, false, true, 209, true },
		{ 25, false, true, 210, false },
		{ 25, true, true, 5000, true },  // looping: until stopped
		{ 25, false, false, 0, false },  // sound switched off
		{ 999, false, true, 0, false },  // no tune
	};
	// At every sound card's rate, those where the tune's milliseconds are not whole frames too.
	for (uint rate : { 8000u, 11025u, 22050u, 44100u, 48000u, 96000u }) {
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << "id " << c.id << " loop " << c.loop << " after " << c.after << " at " << rate);
			Testing::TestHost host;
			ASSERT_TRUE(host.system().setOutputRate(rate));
			host.system().setKeepSamples(true);
			bool enabled = c.enabled;
			SpeakerSound sound(&host.system(), &enabled);
			sound.play(c.id, c.loop);
			host.system().advanceTime(c.after);
			EXPECT_EQ(sound.isPlaying(), c.playing);
			EXPECT_EQ(host.playedSounds().size(), c.enabled && c.id != 999 ? 1u : 0u);
			sound.stop();
			EXPECT_FALSE(sound.isPlaying());
		}
	}
}

// The host's menu pauses the engine and its sounds: a tune does not end while it is open.
TEST(MirvexSpeakerSound, ATunePausedWithTheEngineLastsItsLengthOfPlay) {
	for (uint rate : { 11025u, 22050u, 48000u }) {
		SCOPED_TRACE(rate);
		Testing::TestHost host;
		ASSERT_TRUE(host.system().setOutputRate(rate));
		struct PlainEngine : Engine {
			explicit PlainEngine(OSystem *system) : Engine(system) {}
			Common::Error run() override { return Common::kNoError; }
		} engine(&host.system());
		bool enabled = true;
		SpeakerSound sound(&host.system(), &enabled);
		sound.play(25, false); // the door's tune lasts 210 ms
		host.system().advanceTime(100);
		{
			PauseToken pause = engine.pauseEngine();
			host.system().advanceTime(5000);
			EXPECT_TRUE(sound.isPlaying());
	}
	EXPECT_TRUE(sound.isPlaying());
	host.system().advanceTime(109);
	EXPECT_TRUE(sound.isPlaying());
	host.system().advanceTime(1);
	EXPECT_FALSE(sound.isPlaying());
	}
}

// The program standing still during a tune (the machine suspended, a disk holding it) does not
// end it at the wake: the tune goes on where the mixer stood, so a scene waiting for it waits for
// the rest of what is heard.
TEST(MirvexSpeakerSound, ATuneGoesOnWhereItWasAfterTheProgramStalls) {
	for (uint32 stall : { 1000u, 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		Testing::TestHost host;
		bool enabled = true;
		SpeakerSound sound(&host.system(), &enabled);
		sound.play(25, false); // the door's tune lasts 210 ms
		host.system().advanceTime(100);
		host.system().stall(stall);
		EXPECT_TRUE(sound.isPlaying()) << "110 ms of the tune are still to be heard";
		host.system().advanceTime(100);
		EXPECT_TRUE(sound.isPlaying());
		host.system().advanceTime(20);
		EXPECT_FALSE(sound.isPlaying());
	}
}

TEST(MirvexSpeakerSound, TheMixerPlaysTheTuneAndANewSoundReplacesIt) {
	Testing::TestHost host;
	host.system().setKeepSamples(true);
	bool enabled = true;
	SpeakerSound sound(&host.system(), &enabled);
	sound.play(9, false);
	host.system().advanceTime(100);
	EXPECT_GT(host.system().peakSample(), 0) << "the crash is heard";
	sound.play(13, false);
	EXPECT_TRUE(sound.isPlaying());
	host.system().advanceTime(25);
	EXPECT_FALSE(sound.isPlaying()) << "the key's click is short; the crash it replaced does not go on";
}

} // End of anonymous namespace
