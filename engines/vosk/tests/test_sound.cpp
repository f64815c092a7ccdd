#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "vosk/vosk.h"

#include <unistd.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// Sound table entries k = 0..110: entry k is a sample of 8000 + k * 100 Hz (about), so the
// tests can tell the samples apart by their rate; the first ten last two seconds.
VoskFixture soundFixture(int version) {
	VoskFixture f;
	f.startupResources(version);
	for (int k = 0; k <= 110; k++)
		f.sound(tinyVoc(k < 10 ? 2 * (8000 + k * 100) : 100, 0x80, 8000 + k * 100));
	return f;
}

int rateOf(int entry) {
	return 1000000 / (256 - (256 - 1000000 / (8000 + entry * 100)));
}

struct SoundRig {
	VoskRig rig;
	explicit SoundRig(int version = 4, uint32 features = kFeatureSpeech)
		: rig(VoskFixture::description(version, features), soundFixture(version)) {
		rig.engine().startUp();
	}
	FixtureEngine &e() { return rig.engine(); }
	const Common::Array<Testing::PlayedSound> &played() { return rig.host().playedSounds(); }
};

TEST(VoskSound, EffectsAreNotCutShort) {
	SoundRig r;
	r.e().playSound(3, 1);
	r.e().playSound(5, 1);
	ASSERT_EQ(r.played().size(), 1u);
	EXPECT_EQ(r.played()[0].type, Audio::Mixer::kSFXSoundType);
	EXPECT_EQ(r.played()[0].streamRate, rateOf(2));
	r.rig.host().advanceTime(3000);
	r.e().playSound(5, 1);
	ASSERT_EQ(r.played().size(), 2u);
	EXPECT_EQ(r.played()[1].streamRate, rateOf(4));
}

TEST(VoskSound, SpeechReplacesSpeech) {
	SoundRig r;
	r.e().playSound(2, 0);
	r.e().playSound(5, 0);
	ASSERT_EQ(r.played().size(), 2u);
	EXPECT_EQ(r.played()[1].type, Audio::Mixer::kSpeechSoundType);
	EXPECT_EQ(r.played()[1].streamRate, rateOf(105));
	EXPECT_TRUE(r.rig.host().mixer()->isSoundHandleActive(r.e()._speechHandle));
	r.e().playSound(0, 0);
	EXPECT_FALSE(r.rig.host().mixer()->isSoundHandleActive(r.e()._speechHandle));
}

TEST(VoskSound, IdsOutsideTheTable) {
	struct Case {
		int version;
		uint32 features;
		int num, type;
		const char *warning; // null: silent
	};
	// The table holds entries 0 to 110: effect 111 is its last, 112 one past it; speech 10 is
	// entry 110, 11 one past it. A missing one is told once for the table's file, naming it,
	// however often it is asked for.
	const Case cases[] = {
		{ 4, kFeatureSpeech, 0, 1, "VOSK.TBL: playSound: invalid sound id 0 (its sound table holds 111 entries)" },
		{ 4, kFeatureSpeech, 112, 1, "VOSK.TBL: playSound: invalid sound id 112 (its sound table holds 111 entries)" },
		{ 3, kFeatureAdLib, 112, 1, nullptr },
		{ 4, kFeatureSpeech, 11, 0, "VOSK.TBL: playSound: invalid speech id 10 (its sound table holds 111 entries)" },
		{ 4, 0, 11, 0, nullptr },
	};
	for (const Case &c : cases) {
		SoundRig r(c.version, c.features);
		Testing::WarningLog warnings;
		for (int play = 0; play < 3; play++) {
			r.e().playSound(c.num, c.type);
			r.rig.host().advanceTime(3000);
		}
		// The AdLib editions' music stream plays from the start; no sample joins it.
		for (const Testing::PlayedSound &p : r.played())
			EXPECT_EQ(p.type, Audio::Mixer::kMusicSoundType) << c.num;
		if (c.warning) {
			ASSERT_EQ(warnings.messages.size(), 1u) << c.num;
			EXPECT_EQ(warnings.messages[0], c.warning);
		} else {
			EXPECT_TRUE(warnings.messages.empty()) << c.num;
		}
	}
	// The table's last entry plays, as an effect and as speech.
	SoundRig r;
	Testing::WarningLog warnings;
	r.e().playSound(111, 1);
	r.e().playSound(10, 0);
	ASSERT_EQ(r.played().size(), 2u);
	EXPECT_EQ(r.played()[0].streamRate, rateOf(110));
	EXPECT_EQ(r.played()[1].streamRate, rateOf(110));
	EXPECT_TRUE(warnings.messages.empty());
}

// A sound the sound file does not hold (its offset at or past the end, or no VOC sound there) is
// told once, naming the file and the entry, however often it is asked for; the other sounds play.
TEST(VoskSound, ASoundTheFileDoesNotHoldIsToldOnceNamingIt) {
	struct Case {
		const char *what;
		int type, num, entry;
		uint32 offset; // 0: the end of the file
		const char *told;
	};
	const Case cases[] = {
		{ "an effect past the end", 1, 3, 2, 0xFFFFFF00u, "sound entry 2 at offset 4294967040 lies past the end of the file" },
		{ "an effect at the end", 1, 3, 2, 0, "lies past the end of the file" },
		{ "an effect inside another sound", 1, 3, 2, 5, "sound entry 2 at offset 5 is not a VOC sound" },
		{ "speech past the end", 0, 4, 104, 0xFFFFFF00u, "sound entry 104 at offset 4294967040 lies past the end of the file" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		SoundRig r;
		Common::forgetFileWarnings();
		Testing::WarningLog warnings;
		Common::File sounds;
		ASSERT_TRUE(sounds.open(Common::Path(r.e()._soundFileName, '/')));
		r.e()._soundTable[c.entry] = c.offset ? c.offset : (uint32)sounds.size();
		for (int i = 0; i < 3; i++) {
			r.e().playSound(c.num, c.type);
			r.rig.host().advanceTime(3000);
		}
		EXPECT_TRUE(r.played().empty());
		ASSERT_EQ(warnings.messages.size(), 1u);
		EXPECT_TRUE(warnings.messages[0].hasPrefix(r.e()._soundFileName + ": ")) << warnings.messages[0].c_str();
		EXPECT_TRUE(warnings.messages[0].contains(c.told)) << warnings.messages[0].c_str();
		r.e().playSound(c.type == 1 ? 5 : 6, c.type);
		EXPECT_EQ(r.played().size(), 1u);
	}
}

// A sound file of 4 GiB (padded, say) still plays the sounds its table places in it.
TEST(VoskSound, ASoundFileOf4GiBPlaysItsSounds) {
	SoundRig r;
	const Common::String path = r.rig.host().gameDir() + "/" + r.e()._soundFileName;
	ASSERT_EQ(truncate(path.c_str(), (off_t)((int64)1 << 32)), 0);
	Testing::WarningLog warnings;
	r.e().playSound(5, 1);
	EXPECT_EQ(r.played().size(), 1u);
	EXPECT_TRUE(warnings.messages.empty()) << warnings.messages[0].c_str();
}

TEST(VoskSound, SyncSoundSettings) {
	struct Case {
		uint32 features;
		bool mute, sfxMute, speechMute, subtitles;
		uint8 talkSpeed;
		int talkMode, talkModeAfter, speedAfter, sfxOn;
		bool musicMuted;
	};
	const Case cases[] = {
		{ kFeatureSpeech, false, false, false, true, 0, 1, 1, 0, 1, false },
		{ kFeatureSpeech, false, false, false, false, 4, 0, 0, 4, 1, false },
		{ kFeatureSpeech, false, false, true, true, 9, 2, 2, 3, 1, false },
		{ kFeatureSpeech, true, false, false, true, 0, 2, 2, 3, 0, true },
		{ kFeatureSpeech, false, true, false, true, 2, 1, 1, 2, 0, false },
		{ 0, false, false, false, true, 0, 2, 2, 3, 1, false },
		{ 0, false, false, false, false, 5, 2, 2, 5, 1, false },
	};
	for (const Case &c : cases) {
		SoundRig r(4, c.features);
		ConfMan.setBool("mute", c.mute);
		ConfMan.setBool("sfx_mute", c.sfxMute);
		ConfMan.setBool("speech_mute", c.speechMute);
		ConfMan.setBool("subtitles", c.subtitles);
		r.e()._gameState.talkSpeed = c.talkSpeed;
		r.e().syncSoundSettings();
		EXPECT_EQ(r.e()._gameState.talkMode, c.talkModeAfter);
		EXPECT_EQ(r.e().getTalkMode(), c.talkMode);
		EXPECT_EQ(r.e()._gameState.talkSpeed, c.speedAfter);
		EXPECT_EQ(r.e()._gameState.sfxOn, c.sfxOn);
		EXPECT_EQ(r.rig.host().mixer()->isSoundTypeMuted(Audio::Mixer::kMusicSoundType), c.musicMuted);
		r.e().playSound(1, 1);
		r.e().playSound(1, 0);
		size_t expected = (c.mute || c.sfxMute ? 0 : 1) + (c.talkMode == 2 ? 0 : 1);
		EXPECT_EQ(r.played().size(), expected);
	}
}

} // End of anonymous namespace
