#include <gtest/gtest.h>

#include <math.h>
#include <unistd.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/events.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/media_writers.h"
#include "fixtures/script_writer.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

const Audio::Mixer::SoundType kMusic = Audio::Mixer::kMusicSoundType, kSfx = Audio::Mixer::kSFXSoundType;

// A game folder with a few WAV sounds and its engine.
class SelvariumSound : public ::testing::Test {
protected:
	SelvariumSound() : game(host) {
		for (const char *name : { "a.wav", "b.wav", "music1.wav", "music2.wav" })
			game.bytes(name, wavFile(2000));
		for (int i = 0; i < 9; i++)
			game.bytes(Common::String::format("loop%d.wav", i), wavFile(2000));
		// Sound files no WAV stream can be made of: not a RIFF file, one cut short in its
		// format chunk, one of 12-bit samples...
		const byte notRiff[] = { 'n', 'o', 't', ' ', 'R', 'I', 'F', 'F' };
		game.bytes("text.wav", Bytes(notRiff, sizeof(notRiff)));
		const Bytes good = wavFile(2000);
		game.bytes("cut.wav", Bytes(good.data(), 24));
		Bytes twelveBits = good;
		WRITE_LE_UINT16(twelveBits.data() + 34, 12);
		game.bytes("twelve.wav", twelveBits);
		// and a packed file that is not one.
		game.bytes("packed.pak", Bytes(notRiff, sizeof(notRiff)));
		engine.reset(game.engine("virrowen"));
	}

	const SelvariumEngine::Sound *sound(const char *name) const {
		auto it = engine->sounds().find(name);
		return it == engine->sounds().end() ? nullptr : &it->second;
	}

	int8 balanceOf(const char *name) {
		return host.mixer()->getChannelBalance(sound(name)->handle);
	}

	Testing::TestHost host;
	GameBuilder game;
	Common::ScopedPtr<SelvariumEngine> engine;
};

TEST_F(SelvariumSound, APlayingSoundIsNotStartedAgain) {
	ASSERT_TRUE(engine);
	engine->playSound("a.wav", kSfx, 200, 1, false, 0);
	engine->playSound("A.WAV", kSfx, 100, 1, false, 0);
	ASSERT_EQ(1u, host.playedSounds().size());
	EXPECT_EQ(200, host.playedSounds()[0].channelVolume);
	EXPECT_EQ((int)kSfx, host.playedSounds()[0].type);
	EXPECT_TRUE(sound("a.wav"));

	// A missing file is not remembered, so it can be tried again.
	WarningLog warnings;
	engine->playSound("none.wav", kSfx, 200, 1, false, 0);
	EXPECT_TRUE(warnings.contains("can't load sound none.wav"));
	EXPECT_FALSE(sound("none.wav"));
	EXPECT_EQ(1u, host.playedSounds().size());
}

TEST_F(SelvariumSound, NewMusicStopsTheOldOne) {
	ASSERT_TRUE(engine);
	engine->playSound("music1.wav", kMusic, 90, 1, false, 0);
	EXPECT_EQ("music1.wav", engine->currentMusic());
	engine->playSound("music1.wav", kMusic, 90, 1, false, 0);
	EXPECT_EQ(1u, host.playedSounds().size());
	engine->playSound("music2.wav", kMusic, 80, 1, false, 0);
	EXPECT_EQ("music2.wav", engine->currentMusic());
	EXPECT_FALSE(sound("music1.wav"));
	ASSERT_TRUE(sound("music2.wav"));
	EXPECT_TRUE(host.mixer()->isSoundHandleActive(sound("music2.wav")->handle));
	// Music that cannot be opened changes nothing.
	engine->playSound("none.wav", kMusic, 80, 1, false, 0);
	EXPECT_EQ("music2.wav", engine->currentMusic());

	engine->stopSound("music2.wav");
	EXPECT_EQ("", engine->currentMusic());
	EXPECT_TRUE(engine->sounds().empty());
}

// However often the game asks for it (a script's command, a random sound every frame, music),
// a sound file that cannot be played is told once, naming it, and changes nothing: the music
// plays on and the table gets no entry.
TEST_F(SelvariumSound, ASoundFileThatCannotBePlayedIsToldOnceAndChangesNothing) {
	ASSERT_TRUE(engine);
	engine->playSound("music1.wav", kMusic, 90, 1, false, 0);
	const struct {
		const char *name, *file;
	} cases[] = { { "text.wav", "text.wav" }, { "cut.wav", "cut.wav" }, { "twelve.wav", "twelve.wav" }, { "packed.wav", "packed.pak" } };
	for (const auto &c : cases) {
		const char *name = c.name;
		WarningLog warnings;
		engine->playRandomSound(name, kSfx, 100, 0x7fffffff, 1);
		for (int frame = 0; frame < 6; frame++) {
			engine->playSound(name, kSfx, 200, -1, false, 0);
			engine->playSound(name, kMusic, 80, 1, false, 0);
			engine->updateSounds(1.0f / 60);
		}
		EXPECT_EQ(1u, warnings.messages().size()) << name;
		for (const Common::String &m : warnings.messages())
			EXPECT_TRUE(m.contains(c.file)) << m.c_str();
		EXPECT_FALSE(sound(name)) << name;
		EXPECT_EQ("music1.wav", engine->currentMusic()) << name;
		ASSERT_TRUE(sound("music1.wav")) << name;
		EXPECT_TRUE(host.mixer()->isSoundHandleActive(sound("music1.wav")->handle)) << name;
	}
	EXPECT_EQ(1u, host.playedSounds().size());
}

TEST_F(SelvariumSound, PanAndPositionedSounds) {
	ASSERT_TRUE(engine);
	const struct {
		int32 pan;
		int8 balance;
	} pans[] = { { 0, -127 }, { 128, 0 }, { 255, 127 }, { 64, -63 }, { -20, -127 }, { 300, 127 } };
	for (const auto &p : pans)
		EXPECT_EQ(p.balance, SelvariumEngine::panBalance(p.pan)) << p.pan;

	engine->playSound("a.wav", kSfx, 255, -1, false, 0);
	engine->playSound("b.wav", kSfx, 255, -1, true, (float)M_PI / 2);
	engine->setGlobalPan(0);
	EXPECT_EQ(-127, balanceOf("a.wav"));
	EXPECT_EQ(0, balanceOf("b.wav"));
	engine->updateSounds(0);
	EXPECT_EQ(127, balanceOf("b.wav"));
	EXPECT_EQ(-127, balanceOf("a.wav"));
	// Sounds started after the pan changed get its balance at once.
	engine->playSound("music1.wav", kSfx, 255, 1, false, 0);
	EXPECT_EQ(-127, host.playedSounds().back().balance);

	engine->stopAllSounds();
	engine->playSound("b.wav", kSfx, 255, -1, true, 0);
	engine->updateSounds(0);
	EXPECT_EQ(0, balanceOf("b.wav"));
}

TEST_F(SelvariumSound, EndedSoundsLeaveTheTable) {
	ASSERT_TRUE(engine);
	engine->playSound("a.wav", kSfx, 255, 1, false, 0);
	engine->playSound("b.wav", kSfx, 255, -1, false, 0);
	host.mixer()->stopHandle(sound("a.wav")->handle);
	engine->updateSounds(0);
	EXPECT_FALSE(sound("a.wav"));
	EXPECT_TRUE(sound("b.wav"));

	engine->playRandomSound("a.wav", kSfx, 100, 0, 1);
	engine->stopAllSounds();
	EXPECT_TRUE(engine->sounds().empty());
	engine->updateSounds(1.0f);
	EXPECT_FALSE(sound("a.wav")); // the random sound went with the others
}

TEST_F(SelvariumSound, RandomSoundsStartByTheirChance) {
	ASSERT_TRUE(engine);
	// A huge probability makes every frame with time in it start the sound; no time, none.
	engine->playRandomSound("a.wav", kSfx, 100, 0x7fffffff, 1);
	engine->updateSounds(0);
	EXPECT_FALSE(sound("a.wav"));
	engine->updateSounds(1.0f / 60);
	ASSERT_TRUE(sound("a.wav"));
	EXPECT_EQ(100, host.playedSounds().back().channelVolume);
}

// A random sound whose file is missing draws its chance every frame: its file is told of once,
// however often it is drawn or a script plays it, and looked for again each time: once the file
// is there it plays, and missing again, it is told again.
TEST_F(SelvariumSound, AMissingSoundFileIsToldOnceUntilFound) {
	ASSERT_TRUE(engine);
	WarningLog warnings;
	engine->playRandomSound("gone.wav", kSfx, 100, 0x7fffffff, 1);
	for (int frame = 0; frame < 600; frame++) {
		engine->updateSounds(1.0f / 60);
		if (frame % 60 == 0)
			engine->playSound("gone.wav", kSfx, 200, 1, false, 0);
	}
	ASSERT_EQ(1u, warnings.messages().size());
	EXPECT_TRUE(warnings.messages()[0].contains("gone.wav"));
	EXPECT_FALSE(sound("gone.wav"));

	const Bytes wav = wavFile(2000);
	ASSERT_TRUE(host.writeGameFile("gone.wav", wav.data(), wav.size()));
	engine->updateSounds(1.0f / 60);
	ASSERT_TRUE(sound("gone.wav"));
	engine->stopAllSounds();
	ASSERT_EQ(0, unlink((host.gameDir() + "/gone.wav").c_str()));
	engine->playSound("gone.wav", kSfx, 200, 1, false, 0);
	engine->playSound("gone.wav", kSfx, 200, 1, false, 0);
	EXPECT_EQ(2u, warnings.messages().size());
}

// A region whose click registers a random sound, clicked again and again: the registrations are
// kept as the script makes them (one sound registered twice starts twice as often) up to their
// most copies, and no more however often the player clicks; another sound, or the same one with
// other values, has copies of its own.
TEST(SelvariumRandomSound, ARegistrationRepeatedByClicksIsKeptToItsMostCopies) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst",
	          "[warp]=room.vr,room.tst\n"
	          "[test]=-1\n"
	          "playrndsound a.wav,100,5\n"
	          "playrndsound a.wav,100,5\n"
	          "[test]=0\n"
	          "playrndsound a.wav,100,5\n"
	          "[test]=1\n"
	          "playrndsound a.wav,80,5\n"
	          "playrndsound b.wav,100,5\n");
	game.bytes("a.wav", wavFile(2000));
	game.bytes("b.wav", wavFile(2000));
	game.flatPicture("room.vr", 0);
	Common::Array<RegionRecord> regions;
	regions.push_back(RegionRecord{ 0, 100, 0, 100 });
	regions.push_back(RegionRecord{ 200, 300, 0, 100 });
	game.regions("room.tst", 1, regions);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	// Registered twice by the warp's own script: both kept.
	ASSERT_EQ(2u, engine->randomSounds().size());
	auto copiesOf = [&](const char *name, int volume) {
		uint n = 0;
		for (const auto &kept : engine->randomSounds())
			n += kept.name == name && kept.volume == volume;
		return n;
	};
	Common::Event click(Common::EVENT_LBUTTONUP);
	for (int i = 0; i < 1000; i++) {
		click.mouse = Common::Point(50, 50);
		engine->handleEvent(click);
		engine->tick(0.0f);
	}
	EXPECT_EQ(8u, engine->randomSounds().size());
	click.mouse = Common::Point(250, 50);
	for (int i = 0; i < 1000; i++)
		engine->handleEvent(click);
	EXPECT_EQ(24u, engine->randomSounds().size());
	EXPECT_EQ(8u, copiesOf("a.wav", 100));
	EXPECT_EQ(8u, copiesOf("a.wav", 80));
	EXPECT_EQ(8u, copiesOf("b.wav", 100));
}

TEST_F(SelvariumSound, VolumeSettingsAndMute) {
	ASSERT_TRUE(engine);
	engine->setGlobalVolume(100);
	EXPECT_EQ(100, ConfMan.getInt("music_volume"));
	EXPECT_EQ(100, host.mixer()->getVolumeForSoundType(kMusic));
	EXPECT_EQ(100, host.mixer()->getVolumeForSoundType(kSfx));
	ConfMan.setInt("sfx_volume", 30);
	ConfMan.setBool("mute", true);
	engine->syncSoundSettings();
	EXPECT_EQ(0, host.mixer()->getVolumeForSoundType(kMusic));
	EXPECT_EQ(0, host.mixer()->getVolumeForSoundType(kSfx));
	ConfMan.setBool("mute", false);
	engine->syncSoundSettings();
	EXPECT_EQ(100, host.mixer()->getVolumeForSoundType(kMusic));
	EXPECT_EQ(30, host.mixer()->getVolumeForSoundType(kSfx));
	// A script's value past the mixer's range is kept as the nearest volume the host takes.
	for (const int32 asked : { 100000, -5 }) {
		engine->setGlobalVolume(asked);
		EXPECT_EQ(asked > 0 ? 256 : 0, ConfMan.getInt("music_volume")) << asked;
		EXPECT_EQ(asked > 0 ? 256 : 0, ConfMan.getInt("sfx_volume")) << asked;
	}
}

} // End of anonymous namespace
