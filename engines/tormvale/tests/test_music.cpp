#include <gtest/gtest.h>

#include <vector>

#include "audio/mixer.h"
#include "audio/softsynth/softsynth.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/sound_writers.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/midi_player.h"
#include "tormvale/sound_resources.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// The driver the engine's player gets in these tests, kept so that the test can step its timer.
MidiDriver_Recording *g_recording = nullptr;

MidiDriver *makeRecording() {
	g_recording = new MidiDriver_Recording();
	return g_recording;
}

// A song: channel 0 volume 100 and program 5 at once, a note on channel 9, then after 20 ticks
// (about 167 ms at the song's tempo) a note on channel 0, and the end one tick later.
Bytes songHmp() {
	return hmpBytes(2, { { { 0x80, 0xB0, 7, 100, 0x80, 0xC0, 5, 0x80, 0x99, 36, 100, 0x94, 0x90, 60, 100, 0x81, 0x80, 60, 0,
		                     0x80, 0xFF, 0x2F, 0x00 },
		                   0, 0 } });
}

Common::Array<uint32> shortMessages(MidiDriver_Recording &driver) {
	Common::Array<uint32> out;
	for (const MidiDriver_Recording::Message &m : driver.shortMessages())
		out.push_back(m.data);
	return out;
}

class TormvaleMidiPlayer : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ConfMan.setInt("music_volume", 255);
		ConfMan.setBool("mute", false);
		driver = new MidiDriver_Recording();
		player.reset(new MidiPlayer(driver));
		player->setGM(true);
		const Bytes hmp = songHmp();
		Common::MemoryReadStream stream(hmp.data(), hmp.size());
		song.load(stream);
		ASSERT_NE(nullptr, song.getMidiData());
	}
	void TearDown() override {
		player.reset();
		Testing::HostFixture::TearDown();
	}
	MidiDriver_Recording *driver;
	Common::ScopedPtr<MidiPlayer> player;
	MidiResource song;
};

// The engine over a game with the song in "MUS03" slot 1 and a 0.1-second recording in "WUS03"
// slot 1, on the recording MIDI driver.
class TormvaleMusic : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		MidiDriver::setTestFactory(&makeRecording);
		ConfMan.setInt("music_volume", 255);
		// With the volume screen's test sounds: its MIDI song, its effect and its speech.
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "MUS03", 1, songHmp() }, { "WUS03", 1, wavBytes(2205) }, { "SOUNDTST", 0, songHmp() },
		                                { "SOUNDTST", 2, wavBytes(2205) }, { "E_M06R01", 21, wavBytes(2205) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		ASSERT_NE(nullptr, g_recording);
	}
	void TearDown() override {
		engine.reset();
		g_recording = nullptr;
		MidiDriver::setTestFactory(nullptr);
		Testing::HostFixture::TearDown();
	}
	int16 load(bool digital) {
		engine->_digitalMusic = digital;
		return engine->loadMusic("MUS03", 1, false);
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleMidiPlayer, VolumesAreScaledByTheMasterVolume) {
	MidiPlayer &p = *player;
	struct Case {
		int master;
		uint32 sent, expected;
	};
	const Case cases[] = {
		{ 255, 0x6407B0, 0x6407B0 }, // 100 passes as 100
		{ 0, 0x6407B1, 0x0007B1 },   // master 0: 0
		{ 192, 0x6407B2, 0x4B07B2 }, // 100 x 192 / 255 = 75
		{ 128, 0x7F07B3, 0x3F07B3 }, // 127 x 128 / 255 = 63
		{ 255, 0x6408B4, 0x6408B4 }, // another controller passes unchanged
	};
	for (const Case &c : cases) {
		p.applyMasterVolume(c.master);
		driver->clearMessages();
		p.send(c.sent);
		const Common::Array<uint32> got = shortMessages(*driver);
		ASSERT_FALSE(got.empty());
		EXPECT_EQ(c.expected, got.back()) << std::hex << c.sent;
	}
	// The song's 100 on channel 1 (the driver's second channel) is remembered: raising the
	// master volume restores it.
	p.applyMasterVolume(0);
	driver->clearMessages();
	p.applyMasterVolume(255);
	Common::Array<uint32> got = shortMessages(*driver);
	bool restored = false;
	for (uint32 m : got)
		restored |= m == 0x6407B1;
	EXPECT_TRUE(restored);
	// The same master volume again sends nothing.
	driver->clearMessages();
	p.applyMasterVolume(255);
	EXPECT_TRUE(shortMessages(*driver).empty());
	// The song volume and the host's music level: 100 % of 192 is 192.
	ConfMan.setInt("music_volume", 192);
	p.setVolume(100);
	EXPECT_EQ(192, p.getMasterVolume());
	p.setVolume(50);
	EXPECT_EQ(96, p.getMasterVolume());
	p.setVolume(300);
	EXPECT_EQ(100, p.getVolume());
	ConfMan.setBool("mute", true);
	p.syncVolume();
	EXPECT_EQ(0, p.getMasterVolume());
}

// On a synthesizer the host mixer plays as music the mixer applies the music level: the channels
// carry only the song volume, so half the music level is heard as half, not a quarter.
TEST_F(TormvaleMidiPlayer, TheMusicLevelIsAppliedOnceOnASynthesizerTheMixerPlays) {
	class Mixed : public MidiDriver_Recording {
	public:
		uint32 property(int prop, uint32 param) override {
			return prop == MidiDriver::PROP_MIXED_AS_MUSIC ? 1 : MidiDriver_Recording::property(prop, param);
		}
	};
	struct Case {
		bool mixed;
		int songVolume, musicLevel, master;
	} cases[] = {
		{ true, 100, 128, 255 },
		{ true, 50, 128, 127 },
		{ true, 100, 0, 255 }, // silent in the mixer
		{ false, 100, 128, 128 },
		{ false, 50, 128, 64 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (c.mixed ? "mixed" : "not mixed") << " " << c.songVolume << " "
		                                << c.musicLevel);
		ConfMan.setInt("music_volume", c.musicLevel);
		MidiPlayer p(c.mixed ? new Mixed() : new MidiDriver_Recording());
		p.setVolume(c.songVolume);
		EXPECT_EQ(c.master, p.getMasterVolume());
	}
}

TEST_F(TormvaleMidiPlayer, ProgramsAndChannels) {
	MidiPlayer &p = *player;
	p.applyMasterVolume(255);
	struct Case {
		bool gm, mt32;
		byte expected;
	};
	const Case cases[] = {
		{ true, false, 5 },
		{ false, true, 5 },
		{ false, false, MidiDriver::_mt32ToGm[5] },
	};
	for (const Case &c : cases) {
		p.setGM(c.gm);
		p.setNativeMT32(c.mt32);
		driver->clearMessages();
		p.send(0x05C2);
		const Common::Array<uint32> got = shortMessages(*driver);
		ASSERT_FALSE(got.empty());
		EXPECT_EQ(0xC0u | (uint32)c.expected << 8, got.back() & ~0x0Fu); // on the driver's channel
	}
	ASSERT_NE(5, MidiDriver::_mt32ToGm[5]);
	// All notes off on a channel the song never used allocates nothing and sends nothing.
	driver->clearMessages();
	p.send(0x007BB6);
	EXPECT_TRUE(shortMessages(*driver).empty());
	// Channel 9 is the driver's percussion channel, 9 as well.
	p.send(0x642499);
	Common::Array<uint32> got = shortMessages(*driver);
	ASSERT_FALSE(got.empty());
	EXPECT_EQ(0x642499u, got.back());
}

// A driver that hands out no channels (a synthesizer played as one stream) takes each message
// itself, on the song's own channel, its volumes scaled as on a driver's channels.
TEST_F(TormvaleMidiPlayer, ADriverWithoutChannelsTakesTheMessagesOnTheSongsChannels) {
	class WithoutChannels : public MidiDriver_Recording {
	public:
		MidiChannel *allocateChannel() override { return nullptr; }
		MidiChannel *getPercussionChannel() override { return nullptr; }
	};
	WithoutChannels *own = new WithoutChannels();
	MidiPlayer p(own);
	p.applyMasterVolume(128);
	const struct {
		uint32 sent, expected;
	} cases[] = {
		{ 0x643C93, 0x643C93 }, // a note on channel 3
		{ 0x642499, 0x642499 }, // percussion on 9
		{ 0x7F07B5, 0x3F07B5 }, // channel 5's volume: 127 x 128 / 255
	};
	for (const auto &c : cases) {
		own->clearMessages();
		p.send(c.sent);
		const Common::Array<uint32> got = shortMessages(*own);
		EXPECT_EQ(c.sent == 0x7F07B5 ? 1u : 2u, got.size()) << std::hex << c.sent; // a first note brings its channel's volume
		ASSERT_FALSE(got.empty());
		EXPECT_EQ(c.expected, got.back()) << std::hex << c.sent;
	}
	// The master volume reaches every channel the song used.
	own->clearMessages();
	p.applyMasterVolume(255);
	const Common::Array<uint32> got = shortMessages(*own);
	for (uint32 volume : { 0x6407B3u, 0x6407B9u, 0x7F07B5u }) {
		bool sent = false;
		for (uint32 m : got)
			sent |= m == volume;
		EXPECT_TRUE(sent) << std::hex << volume;
	}
}

TEST_F(TormvaleMidiPlayer, SongsPlayToTheirEndOrLoop) {
	MidiPlayer &p = *player;
	p.stopMusic(); // harmless when stopped
	EXPECT_FALSE(p.isPlaying());
	p.playMusic(&song, 100, false);
	EXPECT_TRUE(p.isPlaying());
	driver->advance(20000);
	const Common::Array<uint32> first = shortMessages(*driver);
	ASSERT_GE(first.size(), 3u);
	EXPECT_EQ(0x6407B0u, first[0]);
	driver->advance(400000);
	EXPECT_FALSE(p.isPlaying()); // the end of the track stopped it
	bool noteOn = false;
	for (uint32 m : shortMessages(*driver))
		noteOn |= m == 0x643C90;
	EXPECT_TRUE(noteOn);

	p.playMusic(&song, 100, true);
	driver->advance(2000000);
	EXPECT_TRUE(p.isPlaying());
	// Starting again while it plays restarts with the new song.
	p.playMusic(&song, 100, false);
	EXPECT_TRUE(p.isPlaying());
	p.stopMusic();
	EXPECT_FALSE(p.isPlaying());
	driver->clearMessages();
	driver->advance(100000);
	EXPECT_TRUE(shortMessages(*driver).empty());
}

// A looping song plays its meta events on every pass. A kind the player does not handle is told
// once for the song, naming it, not on every pass of a song that loops all evening.
TEST_F(TormvaleMidiPlayer, MetaEventsOfALoopingSongAreToldOnce) {
	// Each song: its meta events at once, a note after 20 ticks, the end one tick later.
	auto songWith = [](std::initializer_list<byte> meta) {
		Bytes track(meta);
		for (byte b : { 0x94, 0x90, 60, 100, 0x81, 0x80, 60, 0, 0x80, 0xFF, 0x2F, 0x00 })
			track.push_back(b);
		return hmpBytes(2, { { track, 0, 0 } });
	};
	const struct {
		Bytes hmp;
		std::vector<const char *> told;
	} cases[] = {
		// A text, a time signature, a key signature, a sequencer-specific event.
		{ songWith({ 0x80, 0xFF, 0x01, 0x02, 'h', 'i', 0x80, 0xFF, 0x58, 0x04, 4, 2, 24, 8, 0x80, 0xFF, 0x59, 0x02, 0, 0,
		             0x80, 0xFF, 0x7F, 0x01, 0x00 }),
		  { "Unhandled meta event: 01", "Unhandled meta event: 58", "Unhandled meta event: 59", "Unhandled meta event: 7f" } },
		// A kind no meta event of the format has.
		{ songWith({ 0x80, 0xFF, 0x60, 0x01, 0x00 }), { "Unhandled meta event: 60" } },
		// The same kind twice in one pass.
		{ songWith({ 0x80, 0xFF, 0x01, 0x01, 'a', 0x80, 0xFF, 0x01, 0x01, 'b' }), { "Unhandled meta event: 01" } },
	};
	for (const auto &c : cases) {
		MidiResource looping;
		Common::MemoryReadStream stream(c.hmp.data(), c.hmp.size());
		looping.load(stream);
		ASSERT_NE(nullptr, looping.getMidiData());
		Testing::WarningLog warnings;
		player->playMusic(&looping, 100, true);
		// About 175 ms a pass: twenty passes.
		driver->advance(3500000);
		EXPECT_TRUE(player->isPlaying());
		ASSERT_EQ(c.told.size(), warnings.messages.size()) << (warnings.messages.empty() ? "" : warnings.messages[0].c_str());
		for (size_t i = 0; i < c.told.size(); i++)
			EXPECT_NE(-1, warnings.messages[i].find(c.told[i])) << warnings.messages[i].c_str();
		player->stopMusic();
	}
}

TEST_F(TormvaleMusic, MidiSlotsAskThePlayer) {
	TormvaleEngine &e = *engine;
	EXPECT_EQ(0, load(false));
	EXPECT_FALSE(e._musicSlots[0].digital);
	EXPECT_FALSE(e._musicSlots[0].volumeSet);
	e.playMusic(0, false, 0);
	EXPECT_TRUE(e._musicSlots[0].volumeSet);
	EXPECT_EQ(100u, e._musicSlots[0].volume);
	EXPECT_TRUE(e.isMusicPlaying(0));
	g_recording->advance(500000);
	// The song has ended: the slot is still marked playing but the player knows better.
	EXPECT_TRUE(e._musicSlots[0].playing);
	EXPECT_FALSE(e.isMusicPlaying(0));
	// A volume set on a stopped slot is kept for its next start.
	e.stopMusic(0);
	e.setMusicVolume(0, 50);
	e.playMusic(0, true, 0);
	EXPECT_EQ(50, e._midiPlayer->getVolume());
	g_recording->advance(1000000);
	EXPECT_TRUE(e.isMusicPlaying(0));

	// Negative indexes do nothing.
	e.playMusic(-1, false, 0);
	e.setMusicVolume(-1, 10);
	EXPECT_FALSE(e.isMusicPlaying(-1));
	EXPECT_EQ(50u, e._musicSlots[0].volume);
	// Loading again unloads the old song first.
	const int16 resource = e._musicSlots[0].resourceIndex;
	EXPECT_EQ(0, load(true));
	EXPECT_TRUE(e._musicSlots[0].digital);
	EXPECT_NE(resource, e._musicSlots[0].resourceIndex);
	EXPECT_FALSE(e._midiPlayer->isPlaying());
	Common::String pak;
	int16 slot;
	e._res->getSlotInfo(e._musicSlots[0].resourceIndex, pak, slot);
	EXPECT_EQ("WUS03", pak);
	EXPECT_EQ(1, slot);
	e.unloadMusics(true);
	EXPECT_TRUE(e._musicSlots[0].isEmpty());
}

TEST_F(TormvaleMusic, DigitalSlotsPlayOnTheMixer) {
	TormvaleEngine &e = *engine;
	struct Case {
		bool loop;
		int16 loopCount;
		uint32 playingAtMs, stoppedAtMs; // 0: never stops
	};
	const Case cases[] = {
		{ false, 5, 50, 200 },   // once
		{ true, 2, 250, 400 },   // three plays of 0.1 seconds
		{ true, 0, 2000, 0 },    // endless
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.loopCount);
		load(true);
		e.setMusicVolume(0, 50);
		const uint played = host().playedSounds().size();
		e.playMusic(0, c.loop, c.loopCount);
		ASSERT_EQ(played + 1, host().playedSounds().size());
		EXPECT_EQ((int)Audio::Mixer::kMusicSoundType, host().playedSounds().back().type);
		EXPECT_EQ(127, host().playedSounds().back().channelVolume);
		host().advanceTime(c.playingAtMs);
		EXPECT_TRUE(e.isMusicPlaying(0));
		if (c.stoppedAtMs) {
			host().advanceTime(c.stoppedAtMs - c.playingAtMs);
			EXPECT_FALSE(e.isMusicPlaying(0));
			EXPECT_TRUE(e._musicSlots[0].playing);
		}
		e.unloadMusic(0);
	}
}

// The volume screen plays its MIDI test song on the MIDI player by itself: the game's own song
// stays in its slot and plays again when the screen closes, by OK or by Cancel.
TEST_F(TormvaleMusic, TheVolumeScreenGivesTheGamesMidiSongBack) {
	TormvaleEngine &e = *engine;
	for (const bool confirmed : { false, true }) {
		SCOPED_TRACE(confirmed);
		load(false);
		e.playMusic(0, true, 0);
		ASSERT_TRUE(e.isMusicPlaying(0));
		e.loadVolumeMenu();
		EXPECT_TRUE(e._midiPlayer->isPlaying()) << "the test song";
		e.closeVolumeMenu(confirmed);
		EXPECT_TRUE(e.isMusicPlaying(0));
		Common::String pak;
		int16 slot = -1;
		ASSERT_FALSE(e._musicSlots[0].isEmpty());
		e._res->getSlotInfo(e._musicSlots[0].resourceIndex, pak, slot);
		EXPECT_EQ("MUS03", pak);
		EXPECT_EQ(1, slot);
		e.unloadMusics(true);
	}
}

TEST_F(TormvaleMusic, SuspendResumeAndSwitch) {
	TormvaleEngine &e = *engine;
	load(false);
	e.setMusicVolume(0, 40);
	e.playMusic(0, true, 3);
	e.suspendMusics();
	EXPECT_FALSE(e.isMusicPlaying(0));
	EXPECT_TRUE(e._musicSlots[0].resumeAfterSuspend);
	e.resumeMusics();
	EXPECT_TRUE(e.isMusicPlaying(0));
	EXPECT_EQ(40, e._midiPlayer->getVolume());
	// A stopped slot is not resumed.
	e.stopMusic(0);
	e.suspendMusics();
	EXPECT_FALSE(e._musicSlots[0].resumeAfterSuspend);
	e.resumeMusics();
	EXPECT_FALSE(e.isMusicPlaying(0));

	// MIDI to digital while a looping song plays: the "W" pak, the same slot, loop and volume.
	e.playMusic(0, true, 3);
	const uint played = host().playedSounds().size();
	e.switchMusicType(true);
	EXPECT_TRUE(e._digitalMusic);
	const MusicSlot &slot = e._musicSlots[0];
	EXPECT_TRUE(slot.digital);
	EXPECT_TRUE(slot.loop);
	EXPECT_EQ(3, slot.loopCount);
	EXPECT_EQ(40u, slot.volume);
	Common::String pak;
	int16 pakSlot;
	e._res->getSlotInfo(slot.resourceIndex, pak, pakSlot);
	EXPECT_EQ("WUS03", pak);
	EXPECT_EQ(1, pakSlot);
	ASSERT_EQ(played + 1, host().playedSounds().size());
	EXPECT_EQ(102, host().playedSounds().back().channelVolume);
	EXPECT_FALSE(e._midiPlayer->isPlaying());
	// And back.
	e.switchMusicType(false);
	e._res->getSlotInfo(slot.resourceIndex, pak, pakSlot);
	EXPECT_EQ("MUS03", pak);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
	// The flag changes also with nothing loaded.
	e.unloadMusics(true);
	e.switchMusicType(true);
	EXPECT_TRUE(e._digitalMusic);
}
