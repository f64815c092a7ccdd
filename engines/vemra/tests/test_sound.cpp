// The audio front: sound effects on the host mixer, the volume settings and the game's levels
// fading a step at a time, and the movie front.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio/mixer.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "testing/testing.h"

#include "vemra/vemra.h"

using namespace Vemra;

namespace {

TEST(VemraSound, LevelsFadeByAtMost255OverTheRate) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	const struct {
		uint8 fps, current, target;
		int step;
	} cases[] = {
		{ 25, 0, 255, 10 }, { 25, 250, 255, 5 }, { 25, 255, 0, -10 }, { 25, 7, 7, 0 }, { 1, 0, 255, 255 },
		{ 1, 255, 0, -255 }, { 50, 0, 100, 5 }, { 0, 0, 255, 255 }, { 3, 10, 200, 85 }, { 2, 0, 255, 127 },
	};
	for (const auto &c : cases) {
		e.fps = c.fps;
		EXPECT_EQ(c.step, e.stepVolume(c.current, c.target)) << (int)c.fps << " " << (int)c.current;
	}
	// From 0 to 255 at 25 steps a second: 26 steps.
	e.fps = 25;
	e.sfxLevel = 0;
	e.sfxTarget = 255;
	int steps = 0;
	while (e.sfxLevel != 255 && steps < 100) {
		e.changeVolume();
		steps++;
	}
	EXPECT_EQ(26, steps);
	EXPECT_EQ(255, host.mixer()->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
}

TEST(VemraSound, SoundsPlayAtTheEffectiveVolume) {
	Testing::TestHost host;
	ConfMan.setInt("sfx_volume", 128);
	VemraEngine e(&host.system(), vemraGameDescription());
	e.readVolumeSettings();
	EXPECT_EQ(128, e.sfxVolumeSetting);
	EXPECT_EQ(256, e.musicVolumeSetting); // no key: full
	e.sounds.resize(2);
	e.sounds[1] = Common::Array<byte>(400, 0x90);
	e.sfxLevel = 255;
	e.playSound(1);
	e.playSound(0); // empty: nothing
	e.playSound(7); // no such sound
	Common::Array<Testing::PlayedSound> effects;
	for (const Testing::PlayedSound &s : host.playedSounds())
		if (s.type == Audio::Mixer::kSFXSoundType)
			effects.push_back(s);
	ASSERT_EQ(1u, effects.size());
	const Testing::PlayedSound &p = effects[0];
	EXPECT_EQ(Audio::Mixer::kSFXSoundType, p.type);
	// The volume is the effects' type's (here the setting's 128, not yet with the game's full
	// level applied); the sound plays at full.
	EXPECT_EQ(128, p.typeVolume);
	EXPECT_EQ(255, p.channelVolume);
	EXPECT_EQ(11025, p.streamRate);
	EXPECT_FALSE(p.stereo);
	EXPECT_EQ(-1, p.id);
	// The player changes the setting: the mixer follows.
	ConfMan.setInt("sfx_volume", 256);
	e.syncSoundSettings();
	EXPECT_EQ(256, e.sfxVolumeSetting);
	EXPECT_EQ(255, host.mixer()->getVolumeForSoundType(Audio::Mixer::kSFXSoundType));
	// Edited by hand past either end: the game's level as it is, or silence.
	const int edited[][2] = { { 258, 255 }, { 1000, 255 }, { INT32_MAX, 255 }, { -1, 0 }, { INT32_MIN, 0 } };
	for (const auto &c : edited) {
		ConfMan.setInt("sfx_volume", c[0]);
		ConfMan.setInt("music_volume", c[0]);
		e.syncSoundSettings();
		e.sfxLevel = 255;
		e.musicLevel = 255;
		EXPECT_EQ(c[1], e.sfxVolume()) << c[0];
		EXPECT_EQ(c[1], e.musicVolume()) << c[0];
	}
	e.stopMedia();
	EXPECT_EQ(255, e.cdTrack);
	EXPECT_FALSE(e.midiPlaying);
}

// An effect is heard at the effective volume once: half the setting is half as loud, not a
// quarter, and the game's own level stays as it is when the player applies the settings again.
TEST(VemraSound, EffectsAreHeardAtTheEffectiveVolumeOnce) {
	// The loudest sample of the next tenth of a second of the mix.
	auto peakOf = [](Testing::TestHost &host) {
		std::vector<int16> out(2205 * 2);
		host.system().mixerImpl()->mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		int peak = 0;
		for (int16 v : out)
			peak = std::max(peak, std::abs((int)v));
		return peak;
	};
	struct Case {
		int setting;
		uint8 level;
		double heard; // of the loudness at full setting and level
	} cases[] = { { 256, 255, 1 }, { 128, 255, 0.5 }, { 256, 128, 0.5 }, { 64, 255, 0.25 }, { 0, 255, 0 } };
	double full = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.setting << " " << (int)c.level);
		Testing::TestHost host;
		ConfMan.setInt("sfx_volume", c.setting);
		VemraEngine e(&host.system(), vemraGameDescription());
		e.syncSoundSettings();
		e.readVolumeSettings();
		e.sfxLevel = c.level;
		e.applyVolumes();
		e.sounds.resize(1);
		e.sounds[0] = Common::Array<byte>(22050, 0xC0);
		e.playSound(0);
		const int peak = peakOf(host);
		if (c.heard == 1)
			full = peak;
		ASSERT_GT(full, 1000);
		EXPECT_NEAR(peak / full, c.heard, 0.02) << peak << " of " << full;
	}
	// The game's effects faded out; the player applies the settings unchanged: they stay silent.
	Testing::TestHost host;
	ConfMan.setInt("sfx_volume", 192);
	VemraEngine e(&host.system(), vemraGameDescription());
	e.syncSoundSettings();
	e.readVolumeSettings();
	e.sfxLevel = 0;
	e.applyVolumes();
	e.syncSoundSettings();
	e.sounds.resize(1);
	e.sounds[0] = Common::Array<byte>(22050, 0xC0);
	e.playSound(0);
	EXPECT_EQ(0, peakOf(host));
}

TEST(VemraSound, TheMovieAndMusicFronts) {
	Testing::TestHost host;
	VemraEngine e(&host.system(), vemraGameDescription());
	e.moviesEnabled = false;
	EXPECT_TRUE(e.playMovie(3));
	EXPECT_EQ(0u, e.movieDepth);
	e.movieCount = 2;
	e.playIntroMovie = 0;
	EXPECT_TRUE(e.playIntro());
	// With music switched off a track is not even remembered; a track that does not exist
	// does not start.
	e.currentMidiTrack = 1;
	EXPECT_TRUE(e.playMidiTrack(4));
	EXPECT_EQ(1u, e.currentMidiTrack);
	e.musicEnabled = true;
	EXPECT_FALSE(e.playMidiTrack(4));
	EXPECT_EQ(4u, e.currentMidiTrack);
	EXPECT_FALSE(e.midiPlaying);
}

} // End of anonymous namespace
