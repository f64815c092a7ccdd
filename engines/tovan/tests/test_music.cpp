// The OPL music driver on a recording chip (its 120 Hz timer called by hand), the song parser
// over synthetic songs, and the MIDI file player on a recording MIDI device.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/config-manager.h"
#include "fixtures/audio_fixtures.h"
#include "testing/testing.h"
#include "tovan/music.h"

using Tovan::Music;
using TovanTest::OplSongBuilder;
using TovanTest::RecordingOpl;

namespace {

// Instrument record: modulator level byte 0x4A (key scale bits 0x40, level 10), carrier 0x85
// (key scale bits 0x80, level 5), and distinct bytes elsewhere so every register can be told.
const std::initializer_list<byte> kInstrument = {0x21, 0x31, 0x4A, 0x85, 0xF2, 0xF3, 0x54, 0x55, 0x01, 0x02, 0x0E};

struct Driver {
	Music music;
	RecordingOpl *chip = new RecordingOpl();
	Driver() { music.initWithChip(chip); }
	// Plays the song and runs one timer tick (the events at delta 0 are sent).
	void play(const Common::Array<byte> &song, int ticks = 1) {
		ASSERT_TRUE(music.playSongData(song));
		for (int i = 0; i < ticks; i++)
			music.onTimer();
	}
};

} // End of anonymous namespace

TEST(MusicPitch, TableFollowsBlocksAndFNumbers) {
	const struct Case {
		byte note;
		uint16 pitch;
	} cases[] = {
		{0, 0x20AB}, {12, 0x2157}, {69, 0x3241}, {108, 0x3EAE}, {115, 0x3FFF}, {127, 0x3FFF},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.pitch, Music::pitchOf(c.note)) << "note " << (int)c.note;
}

TEST(MusicDriver, NoteOnLoadsTheInstrumentAndScalesLevelsByVelocity) {
	const struct Case {
		const char *name;
		byte velocity;
		uint16 volume;
		int modLevel, carLevel;
	} cases[] = {
		{"loudest: the base levels", 127, 0, 10, 5},
		{"velocity 120 as loud", 120, 0, 10, 5},
		{"softest adds 15/63 of the headroom", 1, 0, 10 + 15 * 53 / 63, 5 + 15 * 58 / 63},
		{"the master attenuation adds on", 127, 20, 30, 25},
		{"capped at 63", 1, 50, 63, 63},
	};
	for (const Case &c : cases) {
		Driver d;
		const Common::Array<byte> song =
		    OplSongBuilder().instrument(1, kInstrument).event(0, {0xC0, 0x01}).event(0, {0x90, 69, c.velocity}).build(true, 50);
		ASSERT_TRUE(d.music.playSongData(song));
		d.music.setVolume(c.volume);
		d.music.onTimer();
		EXPECT_EQ(0x21, d.chip->last(0x20)) << c.name;
		EXPECT_EQ(0x31, d.chip->last(0x23)) << c.name;
		EXPECT_EQ(0xF2, d.chip->last(0x60)) << c.name;
		EXPECT_EQ(0x55, d.chip->last(0x83)) << c.name;
		EXPECT_EQ(0x02, d.chip->last(0xE3)) << c.name;
		EXPECT_EQ(0x0E, d.chip->last(0xC0)) << c.name;
		EXPECT_EQ(0x40 | c.modLevel, d.chip->last(0x40)) << c.name << ": key scale bits kept";
		EXPECT_EQ(0x80 | c.carLevel, d.chip->last(0x43)) << c.name;
		EXPECT_EQ(0x41, d.chip->last(0xA0)) << c.name;
		EXPECT_EQ(0x32, d.chip->last(0xB0)) << c.name << ": key on";
	}
}

TEST(MusicDriver, NotesStopAndVoicesAreShared) {
	// Velocity 0, running status: the note stops at its own pitch with the key bit cleared.
	Driver d;
	d.play(OplSongBuilder().instrument(0, kInstrument).event(0, {0x90, 60, 100}).event(1, {60, 0}).build(true, 50), 2);
	EXPECT_EQ(Music::pitchOf(60) >> 8 & ~0x20, d.chip->last(0xB0));
	EXPECT_FALSE(d.music.debugState().voices[0].active);

	// Nine held notes take the nine voices; the tenth is dropped. Striking a held note again
	// re-uses its voice without reloading the instrument.
	Driver held;
	OplSongBuilder b;
	b.instrument(0, kInstrument);
	for (byte i = 0; i < 10; i++)
		b.event(0, {0x90, (byte)(40 + i), 127});
	held.play(b.build(true, 50));
	for (uint v = 0; v < 9; v++) {
		EXPECT_TRUE(held.music.debugState().voices[v].active) << "voice " << v;
		EXPECT_EQ(40 + v, held.music.debugState().voices[v].note) << "voice " << v;
	}
	for (const RecordingOpl::Write &wr : held.chip->writes)
		EXPECT_FALSE(wr.reg >= 0xA0 && wr.reg <= 0xA8 && wr.value == (Music::pitchOf(49) & 0xFF)) << "the tenth note sounded";

	held.chip->clear();
	held.music.send(0x90, 40, 127);
	EXPECT_EQ(-1, held.chip->last(0x20)) << "no instrument reload";
	EXPECT_EQ(Music::pitchOf(40) & 0xFF, held.chip->last(0xA0)) << "the same voice";
}

TEST(MusicDriver, BendsInterpolateBetweenNeighbouringPitches) {
	const struct Case {
		const char *name;
		byte note, controller, value;
		int expected;
	} cases[] = {
		{"almost a semitone up", 69, 104, 127, 0x3241 + 127 * (Music::pitchOf(70) - 0x3241) / 128},
		{"half a semitone down", 69, 105, 64, 0x3241 - 64 * (0x3241 - Music::pitchOf(68)) / 128},
		{"value 0 restores the note", 69, 104, 0, 0x3241},
		{"note 127 cannot go up", 127, 104, 100, 0x3FFF},
		{"note 0 cannot go down", 0, 105, 100, 0x20AB},
	};
	for (const Case &c : cases) {
		Driver d;
		d.play(OplSongBuilder().instrument(0, kInstrument).event(0, {0x93, c.note, 127}).build(true, 50));
		d.music.send(0xB3, c.controller, c.value);
		EXPECT_EQ(c.expected & 0xFF, d.chip->last(0xA0)) << c.name;
		EXPECT_EQ((c.expected >> 8) | 0x20, d.chip->last(0xB0)) << c.name;
	}
}

TEST(MusicDriver, RhythmModeDrivesTheDrumBits) {
	Driver d;
	d.play(OplSongBuilder()
	           .instrument(2, {0x11, 0x12, 0x13, 0x24, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B})
	           .event(0, {0xBB, 103, 1})
	           .event(0, {0xCB, 2})
	           .event(0, {0x9B, 36, 127})
	           .event(0, {0xCF, 2})
	           .event(0, {0x9F, 42, 127})
	           .build(true, 50));
	EXPECT_EQ(0x20 | 0x10 | 0x01, d.chip->last(0xBD)) << "bass drum and hi-hat";
	// Channel 11 reloads voice 6 (operators 0x10 and 0x13) with its program.
	EXPECT_EQ(0x11, d.chip->last(0x30));
	EXPECT_EQ(0x1B, d.chip->last(0xC6));
	// Its level: row (0x24 >> 4) & 3 = 2, column 127 / 16 = 7 -> 2.
	EXPECT_EQ((0x24 & 0xC0) | 2, d.chip->last(0x53));
	// The hi-hat's operator 0x11 gets bytes 0, 2, 4, 6 and 8 of its record.
	EXPECT_EQ(0x11, d.chip->last(0x31));
	EXPECT_EQ(0x19, d.chip->last(0xF1));

	d.music.send(0x8B, 36, 0);
	EXPECT_EQ(0x20 | 0x01, d.chip->last(0xBD)) << "only the bass drum bit cleared";
	d.music.send(0xBB, 103, 0);
	EXPECT_EQ(0, d.chip->last(0xBD));
}

TEST(MusicDriver, SongsAreReadyOnceTheyLoopAndBadSongsAreRefused) {
	Driver d;
	EXPECT_TRUE(d.music.isPlaybackReady()) << "before any song";
	const Common::Array<byte> song = OplSongBuilder().event(0, {0x90, 60, 127}).build(true, 3);
	ASSERT_TRUE(d.music.playSongData(song));
	EXPECT_FALSE(d.music.isPlaybackReady());
	d.music.onTimer();
	d.music.onTimer();
	EXPECT_FALSE(d.music.isPlaybackReady());
	for (int i = 0; i < 4; i++)
		d.music.onTimer();
	EXPECT_TRUE(d.music.isPlaybackReady()) << "the song came back to its start";
	EXPECT_TRUE(d.music.isSongPlaying());

	// Stopping silences every operator and the keys (the chip holds what was last written).
	d.music.stopMusic();
	EXPECT_EQ(0xFF, d.chip->last(0x40));
	EXPECT_EQ(0xFF, d.chip->last(0x55));
	EXPECT_EQ(0, d.chip->last(0xB0) & 0x20);
	EXPECT_TRUE(d.music.isPlaybackReady());

	Common::Array<byte> farEvents = song;
	farEvents[8] = (byte)farEvents.size();
	farEvents[9] = 0;
	const struct Case {
		const char *name;
		Common::Array<byte> song;
	} bad[] = {
		{"37 bytes", Common::Array<byte>(37, 0)},
		{"events at the end", farEvents},
	};
	for (const Case &c : bad) {
		EXPECT_FALSE(d.music.playSongData(c.song)) << c.name;
		EXPECT_FALSE(d.music.isSongPlaying()) << c.name;
		EXPECT_TRUE(d.music.isPlaybackReady()) << c.name;
	}

	Music chipless;
	EXPECT_FALSE(chipless.playSongData(song)) << "no chip";
	chipless.setVolume(30);
	EXPECT_EQ(0, chipless.getVolume());
}

TEST(MusicDriver, StoppingLeavesEveryKeyOffAndEveryOperatorQuietAndWritesOnlyWhatChanges) {
	// Three held notes on voices 0 to 2; the chip's registers as the writes left them.
	Driver d;
	d.play(OplSongBuilder().instrument(0, kInstrument).event(0, {0x90, 60, 100}).event(0, {0x90, 64, 100})
	           .event(0, {0x90, 67, 100}).build(true, 50));
	const byte kNotes[3] = {60, 64, 67};
	const byte kOperators[18] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
	                             0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
	for (int round = 0; round < 2; round++) {
		const uint written = d.chip->writes.size();
		d.music.stopMusic();
		int regs[256];
		for (int &r : regs)
			r = 0;
		for (const RecordingOpl::Write &wr : d.chip->writes)
			regs[wr.reg & 0xFF] = wr.value;
		for (int ch = 0; ch < 9; ch++) {
			const int pitchHigh = ch < 3 ? (Music::pitchOf(kNotes[ch]) >> 8) & ~0x20 : 0;
			EXPECT_EQ(pitchHigh, regs[0xB0 + ch]) << "round " << round << ", channel " << ch << ": key off at its pitch";
		}
		for (byte op : kOperators)
			EXPECT_EQ(0xFF, regs[0x40 + op]) << "round " << round << ", operator " << (int)op;
		if (round == 1) {
			EXPECT_EQ(written, d.chip->writes.size()) << "a stop after a stop writes nothing";
		}
	}
}

// The chip calls the timer on the sound thread while the game sets the master attenuation and
// waits for the song to come round (a race detector's build shows any state the two share
// unguarded).
TEST(MusicDriver, TheGameSetsTheVolumeAndWaitsForTheSongWhileTheTimerRunsOnAnotherThread) {
	Driver d;
	const Common::Array<byte> song =
	    OplSongBuilder().instrument(1, kInstrument).event(0, {0xC0, 0x01}).event(0, {0x90, 69, 127}).build(true, 3);
	ASSERT_TRUE(d.music.playSongData(song));
	std::atomic<bool> done(false);
	std::thread timer([&] {
		for (int i = 0; i < 200; i++)
			d.music.onTimer();
		done = true;
	});
	for (uint16 v = 0; !done; v = (v + 1) % 64) {
		d.music.setVolume(v);
		volatile bool ready = d.music.isPlaybackReady();
		(void)ready;
	}
	timer.join();
	EXPECT_TRUE(d.music.isPlaybackReady());
	EXPECT_TRUE(d.music.isSongPlaying());
	d.music.setVolume(20);
	EXPECT_EQ(20, d.music.getVolume());
}

TEST(MusicMidiFile, PlaysOnTheMidiDeviceAndDucks) {
	Testing::TestHost host;
	TovanTest::RecordingMidiDriver::install();
	const Common::Array<byte> smf = TovanTest::makeSmf({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
	ASSERT_TRUE(host.writeGameFile("MUSICGS/tune.mid", smf.data(), smf.size()));
	ConfMan.setInt("music_volume", 200);
	{
		Music music;
		EXPECT_FALSE(music.playMidiFile(Common::Path("MUSICGS/none.mid"), false));
		ASSERT_TRUE(music.playMidiFile(Common::Path("MUSICGS/tune.mid"), false));
		EXPECT_TRUE(music.isMidiFilePlaying());
		TovanTest::RecordingMidiDriver *dev = TovanTest::RecordingMidiDriver::lastMade();
		ASSERT_NE(nullptr, dev);
		dev->messages.clear();
		dev->runTimer(2);
		bool noteOn = false;
		for (uint32 m : dev->messages)
			noteOn = noteOn || m == (0x90u | (60u << 8) | (100u << 16));
		EXPECT_TRUE(noteOn);

		Tovan::SmfMidiPlayer *player = music.smfPlayer();
		music.setSmfVolumeFromAttenuation(63);
		EXPECT_EQ(0, player->getVolume());
		music.setSmfVolumeFromAttenuation(99);
		EXPECT_EQ(0, player->getVolume()) << "above 63 counts as 63";
		music.setSmfVolumeFromAttenuation(0);
		EXPECT_EQ(200, player->getVolume());
		music.setSmfDucked(true, 0);
		EXPECT_EQ(100, player->getVolume()) << "half";
		music.setSmfDucked(true, 25);
		EXPECT_EQ(150, player->getVolume()) << "from the same saved volume";
		music.setSmfVolumeFromAttenuation(63);
		EXPECT_EQ(150, player->getVolume()) << "ducked: unchanged";
		music.setSmfDucked(false, 0);
		music.setSmfVolumeFromAttenuation(0);
		EXPECT_EQ(200, player->getVolume()) << "no longer ducked";
		// A volume edited by hand past the loudest plays and ducks as the loudest.
		ConfMan.setInt("music_volume", INT32_MAX);
		music.setSmfVolumeFromAttenuation(0);
		EXPECT_EQ(255, player->getVolume());
		music.setSmfDucked(true, 0);
		EXPECT_EQ(127, player->getVolume());
		music.setSmfDucked(false, 0);

		// A song of the game's own format stops the MIDI file.
		music.stopMusic();
		EXPECT_FALSE(music.isMidiFilePlaying());
	}
	TovanTest::RecordingMidiDriver::uninstall();
}

// The file is held whole while it plays: one padded past what a song can be is refused unread,
// told naming it.
TEST(MusicMidiFile, AFilePaddedPastWhatASongCanBeIsRefused) {
	Testing::TestHost host;
	TovanTest::RecordingMidiDriver::install();
	Common::Array<byte> smf = TovanTest::makeSmf({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
	smf.resize((16u << 20) + 1, 0);
	ASSERT_TRUE(host.writeGameFile("MUSICGS/tune.mid", smf.data(), smf.size()));
	{
		Music music;
		Testing::WarningLog warnings;
		EXPECT_FALSE(music.playMidiFile(Common::Path("MUSICGS/tune.mid"), false));
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].contains("MUSICGS/tune.mid")) << warnings.messages[0].c_str();
	}
	TovanTest::RecordingMidiDriver::uninstall();
}
