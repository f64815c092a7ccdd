#include <gtest/gtest.h>

#include "graphics/mactoolbox/toolbox.h"
#include "testing/testing.h"

using namespace Graphics::MacToolbox;

namespace {

SWSynthRec synth(const Common::Array<Tone> &tones) {
	SWSynthRec rec;
	rec.triplets = tones;
	return rec;
}

// Milliseconds until SoundDone, in steps of 10.
uint32 playLength(Testing::TestHost &host, Toolbox &tb) {
	uint32 t0 = host.millis();
	while (!tb.SoundDone() && host.millis() - t0 < 5000)
		host.advanceTime(10);
	return host.millis() - t0;
}

} // End of anonymous namespace

// StartSound returns at once; SoundDone turns true when the tones the length names are over.
TEST(MacToolboxSound, StartSoundPlaysTheTonesTheLengthNames) {
	const Tone a440 = { 1780, 20, 30 };   // half a second
	const Tone a880 = { 890, 255, 12 };   // a fifth
	const Tone end = { 0, 0, 60 };
	const Tone buzz = { (int16)39168, 20, 6 }; // 20 Hz, a count above 32767
	const struct {
		const char *name;
		Common::Array<Tone> tones;
		int32 numBytes;
		uint32 millis;   // 0: nothing plays
	} cases[] = {
		{ "one tone, length 8", { a440 }, 8, 500 },
		{ "length 8 of two", { a440, a880 }, 8, 500 },
		{ "two tones, length 14", { a440, a880 }, 14, 700 },
		{ "a zero count ends them", { a880, end, a440 }, 20, 200 },
		{ "a low pitch's count is unsigned", { buzz }, 8, 100 },
		{ "length too short", { a440 }, 7, 0 },
		{ "no tones", {}, 8, 0 },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		Toolbox tb;
		EXPECT_TRUE(tb.SoundDone());
		uint32 t0 = host.millis();
		tb.StartSound(synth(c.tones), c.numBytes, nullptr);
		EXPECT_EQ(t0, host.millis()) << c.name;
		EXPECT_EQ(c.millis != 0, !tb.SoundDone()) << c.name;
		EXPECT_EQ(c.millis != 0 ? 1u : 0u, host.playedSounds().size()) << c.name;
		uint32 len = playLength(host, tb);
		if (c.millis) {
			EXPECT_GE(len, c.millis - 10) << c.name;
			EXPECT_LE(len, c.millis + 30) << c.name;
		}
		EXPECT_TRUE(tb.SoundDone()) << c.name;
	}
}

// Count 1780 is 783360 / 1780 = 440 Hz: 88 sign changes in a tenth of a second; amplitude 0 is
// silent.
TEST(MacToolboxSound, ASquareWaveOfTheTonesFrequency) {
	Testing::TestHost host;
	host.system().setKeepSamples(true);
	Toolbox tb;
	tb.StartSound(synth({ { 1780, 200, 6 }, { 1780, 0, 6 } }), 14, nullptr);
	host.advanceTime(250);
	const Common::Array<int16> &s = host.system().samples();
	uint32 rate = host.system().outputRate();
	ASSERT_GE(s.size(), 2 * rate / 5);
	int changes = 0, peak = 0, quietPeak = 0;
	for (uint32 i = 1; i < rate / 10; ++i) {
		if ((s[2 * i] < 0) != (s[2 * i - 2] < 0))
			++changes;
		peak = MAX<int>(peak, ABS(s[2 * i]));
	}
	for (uint32 i = rate / 10 + 100; i < rate / 5 - 100; ++i)
		quietPeak = MAX<int>(quietPeak, ABS(s[2 * i]));
	EXPECT_NEAR(88, changes, 2);
	EXPECT_GT(peak, 1000);
	EXPECT_EQ(0, quietPeak);
}

// A new sound ends the one playing; the Toolbox's end ends its sound.
TEST(MacToolboxSound, ANewSoundOrTheToolboxsEndStopsTheOld) {
	Testing::TestHost host;
	{
		Toolbox tb;
		tb.StartSound(synth({ { 1780, 20, 600 } }), 8, nullptr);
		host.advanceTime(100);
		tb.StartSound(synth({ { 890, 20, 6 } }), 8, nullptr);
		EXPECT_LE(playLength(host, tb), 130u);
		tb.StartSound(synth({ { 1780, 20, 600 } }), 8, nullptr);
		EXPECT_TRUE(host.mixer()->hasActiveChannelOfType(Audio::Mixer::kSFXSoundType));
	}
	EXPECT_FALSE(host.mixer()->hasActiveChannelOfType(Audio::Mixer::kSFXSoundType));
}
