// The audio front: sound effects on the host mixer, the volume settings and the game's levels
// fading a step at a time, and the movie front.

#include <gtest/gtest.h>

#include "audio/mixer.h"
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
	EXPECT_EQ(127, p.channelVolume);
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
