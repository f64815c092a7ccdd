/*
 * Measures speech in output frames pulled from a mixer driven by hand, so no audio device or clock
 * is involved. Baseline lengths of a short and a long text then show which texts each action
 * really let through. Cases that need speech data are skipped or cut short without it, while the
 * settings and the null-mixer behaviour are checked regardless.
 */
#include "audio/tts.h"
#include "audio/mixer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Mixes until the manager stops speaking; returns the frames it took.
uint speakingFrames(Audio::MixerImpl &m, Common::TextToSpeechManager &tts) {
	// 2000 samples are 4000 bytes, or 1000 frames of two 16-bit samples. The loop gives up after a
	// minute of output at 22050 Hz, so a manager that never finishes cannot hang the test.
	std::vector<int16> out(2000);
	uint frames = 0;
	while (tts.isSpeaking() && frames < 22050 * 60) {
		m.mixCallback((byte *)out.data(), 4000);
		frames += 1000;
	}
	return frames;
}

const char *const kShort = "Hello.";
const char *const kLong = "This sentence is a good deal longer than the greeting before it.";

TEST(TextToSpeech, ActionsDecideWhatIsSaid) {
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	Common::TextToSpeechManager tts(&mixer);
	if (!tts.isReady())
		GTEST_SKIP() << "no speech data installed";
	EXPECT_FALSE(tts.getVoicesArray().empty());

	ASSERT_TRUE(tts.say(kShort));
	EXPECT_TRUE(tts.isSpeaking());
	// These two lengths, each measured from silence, are the yardstick for the table below.
	uint shortLen = speakingFrames(mixer, tts);
	ASSERT_TRUE(tts.say(kLong));
	uint longLen = speakingFrames(mixer, tts);
	EXPECT_GT(shortLen, 0u);
	EXPECT_GT(longLen, shortLen * 2);

	struct Case {
		const char *name;
		Common::TextToSpeechManager::Action action;
		const char *first, *second;
		uint want;
	};
	const Case cases[] = {
		{"queue", Common::TextToSpeechManager::QUEUE, kShort, kLong, shortLen + longLen},
		{"interrupt", Common::TextToSpeechManager::INTERRUPT, kLong, kShort, shortLen},
		{"drop while speaking", Common::TextToSpeechManager::DROP, kShort, kLong, shortLen},
		{"no repeat of the same text", Common::TextToSpeechManager::QUEUE_NO_REPEAT, kLong, kLong, longLen},
		{"repeat of another text", Common::TextToSpeechManager::QUEUE_NO_REPEAT, kShort, kLong, shortLen + longLen},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(tts.say(c.first));
		ASSERT_TRUE(tts.say(c.second, c.action));
		// Lengths are counted in whole callbacks of 1000 frames, so a sum of two baselines can
		// differ from one continuous run; the tolerance is two callbacks.
		EXPECT_NEAR((double)speakingFrames(mixer, tts), (double)c.want, 2000.0);
	}

	// Stopping and pausing.
	tts.say(kLong);
	tts.pause();
	std::vector<int16> out(2000);
	// Pulls 200000 frames, about nine seconds, which must outlast kLong for the check to prove
	// anything.
	for (int i = 0; i < 200; ++i)
		mixer.mixCallback((byte *)out.data(), 4000);
	EXPECT_TRUE(tts.isSpeaking()) << "a paused text is not used up";
	tts.resume();
	EXPECT_TRUE(tts.stop());
	EXPECT_FALSE(tts.isSpeaking());
}

TEST(TextToSpeech, SettingsAreClampedAndRateChangesSpeed) {
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	Common::TextToSpeechManager tts(&mixer);
	struct Case {
		int set;
		int wantRate, wantPitch;
	};
	const Case cases[] = {{0, 0, 0}, {-500, -100, -100}, {500, 100, 100}, {42, 42, 42}};
	for (const Case &c : cases) {
		tts.setRate(c.set);
		tts.setPitch(c.set);
		EXPECT_EQ(tts.getRate(), c.wantRate);
		EXPECT_EQ(tts.getPitch(), c.wantPitch);
	}
	tts.setVolume(1000);
	EXPECT_EQ(tts.getVolume(), 100u);
	tts.setVoice(100000);
	// The + 1 lets index 0 pass when the voice list is empty.
	EXPECT_LT(tts.getVoiceIndex(), tts.getVoicesArray().size() + 1);
	// Only the timing below needs speech data.
	if (!tts.isReady())
		return;
	tts.setRate(-80);
	tts.say(kLong);
	uint slow = speakingFrames(mixer, tts);
	tts.setRate(80);
	tts.say(kLong);
	uint fast = speakingFrames(mixer, tts);
	EXPECT_GT(slow, fast * 3 / 2);
}

TEST(TextToSpeech, WithoutAMixerEverythingSucceedsSilently) {
	Common::TextToSpeechManager tts(nullptr);
	EXPECT_TRUE(tts.say(kShort));
	EXPECT_FALSE(tts.isSpeaking());
	EXPECT_TRUE(tts.stop());
	EXPECT_TRUE(tts.pause());
	EXPECT_TRUE(tts.resume());
}

} // End of anonymous namespace
