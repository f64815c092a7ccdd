// Music: the FM driver on a recording chip, CMF songs through the parser, and the scheduler of
// cues, segments and pauses on the fake clock, in the AdLib and the CD editions.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "backends/headless/headless-system.h"
#include "testing/recording_opl.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/fixture_engine.h"
#include "fixtures/music_writer.h"
#include "vosk/midi.h"
#include "vosk/vosk.h"

using namespace Vosk;
using namespace VoskFixtures;
using Testing::RecordingOpl;

namespace {

// Instrument 0 uses FM connection, instrument 1 additive connection.
const std::initializer_list<byte> kFmInstrument = { 0x01, 0x02, 0x10, 0x20, 0xF0, 0xF1, 0x33, 0x34, 0, 1, 0x0E };
const std::initializer_list<byte> kAdditiveInstrument = { 0x11, 0x12, 0x50, 0x60, 0xA0, 0xA1, 0x43, 0x44, 2, 3, 0x0F };

// A player on a recording chip with no mixer; the test runs its timer.
struct PlayerRig {
	RecordingOpl *chip = new RecordingOpl();
	MidiPlayer player{ nullptr, chip };
	Bytes song;

	void play(const Bytes &s) {
		song = s;
		player.playMusic(song.data(), song.size());
		chip->clear();
	}
	void runTimer(int calls) {
		for (int i = 0; i < calls; i++)
			player.updateTimer();
	}
	AdlibMidiDriver &driver() { return player.driver(); }
	void send(byte status, byte a, byte b = 0) { driver().send(status | (a << 8) | (b << 16)); }
	// The F-number and key-on of OPL channel ch.
	bool keyOn(int ch) { return driver().registerValue(0xB0 + ch) & 0x20; }
	void instruments() {
		CmfWriter w;
		w.instrument(kFmInstrument).instrument(kAdditiveInstrument);
		play(w.build());
	}
};

TEST(VoskMusic, OpeningSetsUpTheCard) {
	RecordingOpl *chip = new RecordingOpl();
	MidiPlayer player(nullptr, chip);
	ASSERT_GE(chip->writes.size(), 258u);
	for (int reg = 0; reg < 256; reg++)
		EXPECT_EQ(chip->writes[reg].value, 0);
	EXPECT_EQ(chip->last(0x01), 0x20);
	EXPECT_EQ(chip->last(0xBD), 0xC0);
	EXPECT_EQ(chip->timerFrequency, 250);
	EXPECT_EQ(player.driver().getBaseTempo(), 4000u);
}

TEST(VoskMusic, NoteOnProgramsTheChannel) {
	struct Case {
		int program;
		int note, velocity;
		int a0, b0; // the F-number's low byte; octave, its top bits and key-on
	};
	const Case cases[] = {
		{ 0, 60, 100, 0xAE, 0x2E }, // n 47: octave 3, F-number 686
		{ 1, 25, 40, 0x6B, 0x25 },  // n 12: octave 1, 363
		{ 0, 46, 90, 0x63, 0x2A },  // n 33: octave 2, 611
		{ 1, 100, 64, 0xB0, 0x3D }, // n 87: octave 7, 432
		{ 0, 5, 127, 0x6B, 0x21 },  // below 13: played as note 13
		{ 1, 0, 1, 0x6B, 0x21 },
	};
	for (const Case &c : cases) {
		PlayerRig r;
		r.instruments();
		r.send(0xC0, (byte)c.program);
		r.send(0x90, (byte)c.note, (byte)c.velocity);
		EXPECT_EQ(r.chip->last(0xA0), c.a0) << c.note;
		EXPECT_EQ(r.chip->last(0xB0), c.b0) << c.note;
		const std::initializer_list<byte> &ins = c.program == 0 ? kFmInstrument : kAdditiveInstrument;
		const byte *regs = ins.begin();
		const int level = 63 - c.velocity / 2;
		EXPECT_EQ(r.chip->last(0x20), regs[0]);
		EXPECT_EQ(r.chip->last(0x23), regs[1]);
		EXPECT_EQ(r.chip->last(0x60), regs[4]);
		EXPECT_EQ(r.chip->last(0x63), regs[5]);
		EXPECT_EQ(r.chip->last(0x80), regs[6]);
		EXPECT_EQ(r.chip->last(0x83), regs[7]);
		EXPECT_EQ(r.chip->last(0xE0), regs[8]);
		EXPECT_EQ(r.chip->last(0xE3), regs[9]);
		EXPECT_EQ(r.chip->last(0xC0), regs[10]);
		// The carrier's level always, the modulator's only with additive connection.
		EXPECT_EQ(r.chip->last(0x43), ((regs[10] & 1) ? 0 : regs[3] & 0xC0) | level);
		EXPECT_EQ(r.chip->last(0x40), (regs[10] & 1) ? ((regs[2] & 0xC0) | level) : regs[2]);
	}

	// The twelve semitones of an octave on the nine channels (the last three taking the oldest).
	const uint16 kFNumbers[12] = { 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686 };
	const int kOperators[9] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
	PlayerRig r;
	r.instruments();
	for (int i = 0; i < 12; i++) {
		const int ch = i % 9;
		r.send(0x90, (byte)(37 + i), 100);
		EXPECT_EQ(r.chip->last(0xA0 + ch), kFNumbers[i] & 0xFF) << i;
		EXPECT_EQ(r.chip->last(0xB0 + ch), 0x20 | (2 << 2) | (kFNumbers[i] >> 8)) << i;
		EXPECT_EQ(r.chip->last(0x20 + kOperators[ch]), *kFmInstrument.begin()) << i;
		EXPECT_EQ(r.chip->last(0x23 + kOperators[ch]), kFmInstrument.begin()[1]) << i;
	}
}

// In rhythm mode MIDI channels 11 to 15 sound on OPL channels 6, 7, 8, 8 and 7; channels 12 to
// 15 set up the single operator at 20, 18, 21 and 17. With rhythm mode off again they are
// melodic channels like the others.
TEST(VoskMusic, RhythmModeChannels) {
	const int kOplChannel[5] = { 6, 7, 8, 8, 7 };
	const int kOperator[4] = { 20, 18, 21, 17 };
	for (int midi = 11; midi <= 15; midi++) {
		PlayerRig r;
		r.instruments();
		r.send(0xB0, 0x67, 1);
		r.send((byte)(0xC0 | midi), 1);
		r.chip->clear();
		r.send((byte)(0x90 | midi), 60, 100);
		int noteChannel = -1;
		for (const auto &w : r.chip->writes)
			if (w.reg >= 0xA0 && w.reg <= 0xA8)
				noteChannel = w.reg - 0xA0;
		EXPECT_EQ(noteChannel, kOplChannel[midi - 11]) << midi;
		if (midi >= 12) {
			const int o = kOperator[midi - 12];
			const byte *ins = kAdditiveInstrument.begin();
			EXPECT_EQ(r.chip->last(0x20 + o), ins[0]) << midi;
			EXPECT_EQ(r.chip->last(0x60 + o), ins[4]) << midi;
			EXPECT_EQ(r.chip->last(0x80 + o), ins[6]) << midi;
			EXPECT_EQ(r.chip->last(0xE0 + o), ins[8]) << midi;
			EXPECT_EQ(r.chip->last(0xC0 + o), ins[10]) << midi;
		}
	}

	PlayerRig r;
	r.instruments();
	r.send(0xB0, 0x67, 1);
	r.send(0xB0, 0x67, 0);
	EXPECT_EQ(r.driver().registerValue(0xBD), 0xC0);
	for (int midi = 11; midi <= 15; midi++)
		r.send((byte)(0x90 | midi), (byte)(40 + midi), 100);
	for (int ch = 0; ch < 5; ch++)
		EXPECT_TRUE(r.keyOn(ch)) << ch;
	for (int ch = 5; ch < 9; ch++)
		EXPECT_FALSE(r.keyOn(ch)) << ch;
}

TEST(VoskMusic, VoicesAreStolenOldestFirst) {
	struct Case {
		bool rhythm;
		int melodic;
	};
	const Case cases[] = { { false, 9 }, { true, 6 } };
	for (const Case &c : cases) {
		PlayerRig r;
		r.instruments();
		if (c.rhythm) {
			r.send(0xB0, 0x67, 1);
			EXPECT_EQ(r.driver().registerValue(0xBD), 0xC0 | 0x20);
		}
		for (int i = 0; i < c.melodic; i++)
			r.send(0x90, (byte)(40 + i), 100);
		for (int ch = 0; ch < c.melodic; ch++)
			EXPECT_TRUE(r.keyOn(ch)) << ch;
		// Percussion on MIDI channels 11 to 15 takes OPL channels 6 to 8 in rhythm mode and no
		// melodic channel; its key-on bit stays off.
		if (c.rhythm) {
			for (int midi = 11; midi <= 15; midi++)
				r.send((byte)(0x90 | midi), 50, 100);
			for (int ch = 0; ch < 6; ch++)
				EXPECT_TRUE(r.keyOn(ch)) << ch;
			for (int ch = 6; ch < 9; ch++)
				EXPECT_FALSE(r.keyOn(ch)) << ch;
			// Channel 12's single operator is at 20.
			EXPECT_EQ(r.chip->last(0x20 + 20), *kFmInstrument.begin());
		}
		// One note more takes channel 0, the oldest: its note ends first.
		r.chip->clear();
		r.send(0x90, 90, 100);
		ASSERT_GE(r.chip->writes.size(), 1u);
		EXPECT_EQ(r.chip->writes[0].reg, 0xB0);
		EXPECT_EQ(r.chip->writes[0].value & 0x20, 0);
		EXPECT_EQ(r.chip->last(0xA0), 485 & 0xFF); // n 77: the sixth semitone
		EXPECT_TRUE(r.keyOn(0));
		// The note that lost its channel no longer ends anything; the new one does.
		r.send(0x80, 40, 0);
		EXPECT_TRUE(r.keyOn(0));
		r.send(0x80, 90, 0);
		EXPECT_FALSE(r.keyOn(0));
	}
}

TEST(VoskMusic, ANoteWithoutInstrumentIsNotPlayed) {
	PlayerRig r;
	r.instruments();
	r.send(0xC1, 2); // the song has two instruments
	r.send(0x91, 60, 100);
	EXPECT_FALSE(r.keyOn(0));
	EXPECT_EQ(r.chip->last(0xA0), -1);

	// With every voice busy it ends the oldest note; that voice is free for the next note,
	// which takes it without ending another.
	for (int i = 0; i < 9; i++)
		r.send(0x90, (byte)(40 + i), 100);
	r.send(0x91, 70, 100);
	EXPECT_FALSE(r.keyOn(0));
	for (int ch = 1; ch < 9; ch++)
		EXPECT_TRUE(r.keyOn(ch)) << ch;
	r.chip->clear();
	r.send(0x90, 90, 100);
	ASSERT_GE(r.chip->writes.size(), 1u);
	EXPECT_NE(r.chip->writes[0].reg, 0xB0);
	for (int ch = 0; ch < 9; ch++)
		EXPECT_TRUE(r.keyOn(ch)) << ch;
	// The next one again ends the oldest sounding note, on channel 1.
	r.chip->clear();
	r.send(0x90, 91, 100);
	ASSERT_GE(r.chip->writes.size(), 1u);
	EXPECT_EQ(r.chip->writes[0].reg, 0xB1);
}

// A song's faults (a program past its instruments, a controller the card does not take, an event
// the parser does not know) are told once each time the song is played, not at every note or
// event: the songs follow one another for as long as the game runs, each with hundreds of notes.
TEST(VoskMusic, ASongsFaultsAreToldOnceAPlayNotAtEveryNote) {
	PlayerRig r;
	CmfWriter w;
	w.instrument(kFmInstrument);
	w.event(0, { 0xC0, 5 }); // the song has one instrument
	for (int i = 0; i < 300; i++) {
		w.event(1, { 0x90, (byte)(20 + i % 80), 100 });
		w.event(0, { 0xB0, 0x07, (byte)(i % 128) });
		w.event(0, { (byte)(0xE0 | (i % 16)) });
		w.event(1, { 0x80, (byte)(20 + i % 80), 0 });
	}
	const Bytes song = w.build();
	Testing::WarningLog warnings;
	for (int play = 0; play < 3; play++) {
		r.play(song);
		for (int calls = 0; r.player.isPlaying() && calls < 100000; calls++)
			r.runTimer(1);
		EXPECT_FALSE(r.player.isPlaying());
	}
	int noInstrument = 0, control = 0, unknown = 0;
	for (const Common::String &m : warnings.messages) {
		noInstrument += m.hasPrefix("AdlibMidiDriver: note ") && m.contains("has no instrument 5");
		control += m.hasPrefix("Unhandled adlibControlChange 0x7 ");
		unknown += m.hasPrefix("MidiParser_CTMF::parseNextEvent: Unhandled event code e");
	}
	EXPECT_EQ(noInstrument, 3);
	EXPECT_EQ(control, 3);
	EXPECT_EQ(unknown, 3);
	EXPECT_EQ(warnings.messages.size(), 9u);

	// Sent to the card straight, a command it does not take is told once for each command.
	warnings.messages.clear();
	r.instruments();
	for (int i = 0; i < 50; i++) {
		r.send(0xA0, (byte)i, 1);
		r.send(0xD0, (byte)i);
	}
	ASSERT_EQ(warnings.messages.size(), 2u);
	EXPECT_TRUE(warnings.messages[0].hasPrefix("Unhandled cmd 2 channel 0")) << warnings.messages[0].c_str();
	EXPECT_TRUE(warnings.messages[1].hasPrefix("Unhandled cmd 5 channel 0")) << warnings.messages[1].c_str();
}

TEST(VoskMusic, SongEventsReachTheChip) {
	PlayerRig r;
	CmfWriter w;
	w.instrument(kFmInstrument);
	// Running status, a meta event stepped over, a note-on of velocity 0 that ends the note.
	w.event(0, { 0xC0, 0 }).event(0, { 0x90, 60, 100 }).event(0, { 64, 90 }).event(0, { 0xFF, 0x01, 3, 'a', 'b', 'c' });
	w.event(24, { 0x90, 60, 0 }).event(24, { 0x80, 64, 0 });
	r.play(w.build());
	EXPECT_TRUE(r.player.isPlaying());
	r.runTimer(1);
	EXPECT_TRUE(r.keyOn(0));
	EXPECT_TRUE(r.keyOn(1));
	r.runTimer(70); // 24 ticks of 10416 us
	EXPECT_FALSE(r.keyOn(0));
	EXPECT_TRUE(r.keyOn(1));
	r.runTimer(70);
	EXPECT_FALSE(r.keyOn(1));
	EXPECT_FALSE(r.player.isPlaying());
}

// A song of many events at one moment plays them over several timer calls: one call plays no
// more than a song can sound at once (16 channels of 128 notes, each on and off, and as many
// again), so the audio side and the game waiting on the player's lock are not held for the whole
// song. A chord of every note of a channel still sounds at once, and every note plays.
TEST(VoskMusic, EventsAtOneMomentArePlayedOverTimerCalls) {
	const int kAtOnce = 2 * 16 * 128 * 2;
	struct Case {
		const char *what;
		int notes;
		bool oneCall;
	};
	const Case cases[] = {
		{ "a chord of 128 notes", 128, true },
		{ "every note of every channel", 16 * 128, true },
		{ "200,000 notes", 200000, false },
	};
	for (const Case &c : cases) {
		PlayerRig r;
		CmfWriter w;
		w.instrument(kFmInstrument);
		w.event(0, { 0xC0, 0 }).event(0, { 0x90, 0, 100 });
		for (int i = 1; i < c.notes; i++)
			w.event(0, { (byte)(i % 128), 100 });
		w.event(0, { 0x80, 0, 0 });
		r.play(w.build());
		int calls = 0, notes = 0, most = 0;
		while (r.player.isPlaying() && calls < 1000) {
			r.runTimer(1);
			calls++;
			int played = 0;
			for (const RecordingOpl::Write &wr : r.chip->writes) {
				if (wr.reg >= 0xA0 && wr.reg <= 0xA8)
					played++;
			}
			most = MAX(most, played);
			notes += played;
			r.chip->clear();
		}
		EXPECT_FALSE(r.player.isPlaying()) << c.what;
		EXPECT_EQ(notes, c.notes) << c.what;
		EXPECT_LE(most, kAtOnce) << c.what;
		if (c.oneCall) {
			EXPECT_EQ(most, c.notes) << c.what;
		}
	}
}

TEST(VoskMusic, SongsOfAnotherFormatAreRefused) {
	struct Case {
		const char *what;
		int at;
		byte value;
		bool plays;
	};
	const Case cases[] = {
		{ "good", 0, 'C', true },
		{ "magic", 0, 'X', false },
		{ "version", 5, 0x02, false },
		{ "17 instruments", 36, 17, false },
		{ "instruments past the end", 6, 0xF0, false },
		{ "music past the end", 9, 0x10, false },
	};
	for (const Case &c : cases) {
		PlayerRig r;
		Bytes song = shortSong();
		song[c.at] = c.value;
		r.play(song);
		EXPECT_EQ(r.player.isPlaying(), c.plays) << c.what;
		r.runTimer(10);
	}
}

// A song resource that is not a song is told once, naming its file and resource, however often
// its cue starts; the other songs play.
TEST(VoskMusic, ASongThatCannotPlayIsToldOnceNamingIt) {
	VoskFixture f;
	addCueSongs(f);
	Bytes bad = shortSong();
	bad[36] = 17; // more instruments than the card holds
	f.replace(302, bad);
	StartedRig r(4, kFeatureAdLib, f);
	FixtureEngine &e = r.e();
	Common::forgetFileWarnings();
	Testing::WarningLog warnings;
	for (int i = 0; i < 3; i++) {
		e.startMusic(302);
		EXPECT_FALSE(e._midiPlayer->isPlaying());
	}
	ASSERT_EQ(warnings.messages.size(), 1u);
	EXPECT_EQ(warnings.messages[0], "VOSK.TBL or VOSK.DAT: song resource 302 is not a song the music player can play");
	e.startMusic(303);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
}

// An AdLib edition with every song of the cues (each a short one) and a CD edition.
struct SchedulerRig {
	StartedRig started;
	explicit SchedulerRig(int version = 4, uint32 features = kFeatureAdLib) : started(version, features, songs()) {}
	static VoskFixture songs() {
		VoskFixture f;
		return addCueSongs(f);
	}
	FixtureEngine &e() { return started.e(); }
	Testing::TestHost &host() { return started.rig.host(); }
	void ticks(int n) {
		for (int i = 0; i < n; i++)
			e().updateMusicTick();
	}
	// Lets the song play to its end on the host's mixer.
	void finishSong() {
		host().advanceTime(1000);
		ASSERT_FALSE(e()._midiPlayer->isPlaying());
	}
};

TEST(VoskMusic, ACueStartsAfterThePause) {
	SchedulerRig r;
	FixtureEngine &e = r.e();
	e.playMusic(8, false);
	EXPECT_EQ(e._gameState.musicNum, 8);
	EXPECT_FALSE(e._midiPlayer->isPlaying());
	r.ticks(50);
	EXPECT_FALSE(e._midiPlayer->isPlaying());
	r.ticks(1);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
	EXPECT_EQ(e._musicData.size(), shortSong().size());
	// The song ends and starts again 51 ticks later.
	r.finishSong();
	r.ticks(51);
	EXPECT_FALSE(e._midiPlayer->isPlaying());
	r.ticks(1);
	EXPECT_TRUE(e._midiPlayer->isPlaying());

	// The same cue again changes nothing; forced, it waits for the pause again.
	e.playMusic(9, false);
	r.ticks(10);
	e.playMusic(9, false);
	EXPECT_EQ(e._musicGapCounter, 10);
	e.playMusic(9, true);
	EXPECT_EQ(e._musicGapCounter, 0);
	// Cue 12 starts at once.
	e.playMusic(12, false);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
	EXPECT_EQ(e._musicGapCounter, 255);
}

// A song over, the next starts after a pause of 5 clock ticks for cues 2, 7 and 11 and of 50
// for the others (counted from the tick that finds the song over).
TEST(VoskMusic, ThePauseBetweenSongsDependsOnTheCue) {
	struct Case {
		int cue;
		int gap;
	};
	const Case cases[] = { { 2, 5 }, { 7, 5 }, { 11, 5 }, { 8, 50 }, { 3, 50 }, { 4, 50 }, { 10, 50 } };
	for (const Case &c : cases) {
		SchedulerRig r;
		FixtureEngine &e = r.e();
		e.playMusic(c.cue, false);
		r.ticks(51);
		ASSERT_TRUE(e._midiPlayer->isPlaying()) << c.cue;
		for (int song = 0; song < 2; song++) {
			r.finishSong();
			r.ticks(c.gap + 1);
			EXPECT_FALSE(e._midiPlayer->isPlaying()) << c.cue;
			r.ticks(1);
			EXPECT_TRUE(e._midiPlayer->isPlaying()) << c.cue;
		}
	}
}

TEST(VoskMusic, TheClockRunsAtTheTempo) {
	SchedulerRig r;
	FixtureEngine &e = r.e();
	e.playMusic(8, false);
	// 18.2 ticks a second before the first song: 1000 ms give 18.
	r.host().advanceTime(1000);
	e.updateMusic();
	EXPECT_EQ(e._musicGapCounter, 18);
	// Paused, the time passes without ticks and leaves no backlog.
	{
		PauseToken pause = e.pauseEngine();
		r.host().advanceTime(5000);
		e.updateMusic();
	}
	e.updateMusic();
	EXPECT_EQ(e._musicGapCounter, 18);
	// From the first song on, about 291 ticks a second.
	e.playMusic(12, false);
	e.playMusic(3, false);
	r.host().advanceTime(100);
	e.updateMusic();
	EXPECT_EQ(e._musicGapCounter, 29);
}

// The whole program held up (a suspended machine, a disk that hangs): the scheduler's clock
// catches up a couple of seconds at most, not the million ticks of an hour in one call, with a
// song playing or with one refused (started over at every tick).
TEST(VoskMusic, AStallRunsABoundedNumberOfClockTicks) {
	struct Case {
		const char *what;
		int version;
		bool refused;
	};
	const Case cases[] = {
		{ "a song playing", 4, false },
		{ "a refused song started over at every tick", 3, true },
	};
	for (const Case &c : cases) {
		VoskFixture f;
		addCueSongs(f);
		if (c.refused)
			f.replace(311, Bytes(4096, 0));
		StartedRig r(c.version, kFeatureAdLib, f);
		FixtureEngine &e = r.e();
		e.playMusic(3, false);
		if (!c.refused)
			r.rig.host().advanceTime(100);
		e.updateMusic();
		for (uint32 stall : { 1000u, 60000u, 3600000u }) {
			r.rig.host().system().stall(stall);
			const uint32 before = e._musicTicks;
			e.updateMusic();
			// 18.2 ticks a second before the first song, about 291 from then on: an hour
			// holds a million. A second is caught up whole.
			const uint32 ran = e._musicTicks - before;
			EXPECT_LE(ran, 2u * 292u) << c.what << " " << stall;
			EXPECT_GE(ran, 18u) << c.what << " " << stall;
		}
		// The clock goes on at its pace afterwards.
		const uint32 before = e._musicTicks;
		r.rig.host().advanceTime(100);
		e.updateMusic();
		EXPECT_NEAR(e._musicTicks - before, 29u, 1u) << c.what;
	}
}

TEST(VoskMusic, SegmentsFollowEachOther) {
	struct Case {
		int version;
		int cue;
		int segments;
	};
	const Case cases[] = { { 4, 2, 4 }, { 3, 2, 3 }, { 4, 7, 4 }, { 3, 7, 4 } };
	for (const Case &c : cases) {
		SchedulerRig r(c.version);
		FixtureEngine &e = r.e();
		e.playMusic(c.cue, false);
		Common::Array<int> played;
		for (int song = 0; song < 12; song++) {
			for (int i = 0; i < 60 && !e._midiPlayer->isPlaying(); i++)
				r.ticks(1);
			ASSERT_TRUE(e._midiPlayer->isPlaying());
			played.push_back(e._gameState.musicSegment);
			e._midiPlayer->stopMusic();
		}
		for (uint i = 0; i < played.size(); i++) {
			EXPECT_GE(played[i], 1);
			EXPECT_LE(played[i], c.segments);
			if (i > 0 && c.cue == 2) {
				EXPECT_NE(played[i], played[i - 1]) << c.version << " at " << i;
			}
			if (i > 0 && c.cue == 7) {
				EXPECT_EQ(played[i], played[i - 1] % 4 + 1) << c.version << " at " << i;
			}
		}
	}
}

TEST(VoskMusic, TheFloppyEditionPlaysAtOnce) {
	SchedulerRig r(3);
	FixtureEngine &e = r.e();
	// Cue 1 is the opening's: elsewhere it has no song and the one playing goes on.
	e.playMusic(3, false);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
	e._currentPart = 61;
	e.playMusic(1, false);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
	EXPECT_EQ(e._musicData.size(), shortSong().size());
	e._currentPart = 900;
	e.playMusic(1, true);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
	// Cue 0 stops the music.
	e.playMusic(0, false);
	EXPECT_FALSE(e._midiPlayer->isPlaying());
	// A song over starts again at once in version 3.
	e.playMusic(4, false);
	r.finishSong();
	r.ticks(1);
	EXPECT_TRUE(e._midiPlayer->isPlaying());
}

// The floppy edition starts a song over at the next tick (about 291 a second once a song has
// started). A song that ends at once, or one refused, is started again from what was read: the
// data file is not read again at every tick, however large the song. A song of another segment
// is read.
TEST(VoskMusic, ASongStartedOverIsNotReadAgain) {
	struct Case {
		const char *what;
		Bytes song;
		bool plays;
	};
	Bytes refused(1 << 20, 0);
	// The track holds only the end of the song: it is over at the first timer call.
	CmfWriter w;
	w.instrument(kFmInstrument);
	const Case cases[] = {
		{ "a resource of 1 MiB that is no song", refused, false },
		{ "a song with no events", w.build(), true },
	};
	for (const Case &c : cases) {
		VoskFixture f;
		addCueSongs(f);
		f.replace(311, c.song);
		StartedRig r(3, kFeatureAdLib, f);
		FixtureEngine &e = r.e();
		e.playMusic(3, false);
		EXPECT_EQ(e._midiPlayer->isPlaying(), c.plays) << c.what;
		const uint32 loads = e._musicLoads;
		for (int i = 0; i < 291; i++) {
			r.rig.host().advanceTime(4);
			e.updateMusicTick();
		}
		EXPECT_EQ(e._musicLoads, loads) << c.what;
		EXPECT_EQ(e._musicData.size(), c.song.size()) << c.what;
		// Another cue's song is read.
		e.playMusic(4, false);
		EXPECT_EQ(e._musicLoads, loads + 1) << c.what;
		EXPECT_TRUE(e._midiPlayer->isPlaying()) << c.what;
	}
}

TEST(VoskMusic, TheCDEditionsPlayTracks) {
	SchedulerRig r(4, kFeatureSpeech);
	FixtureEngine &e = r.e();
	EXPECT_FALSE(e._midiPlayer);
	FakeAudioCDManager *cd = new FakeAudioCDManager();
	r.host().system().setAudioCDManager(cd);
	e.playMusic(8, false);
	e.playMusic(8, false);
	e.playMusic(2, false);
	ASSERT_EQ(cd->plays.size(), 2u);
	EXPECT_EQ(cd->plays[0].track, 9);
	EXPECT_LE(cd->plays[0].numLoops, 0); // for ever
	EXPECT_EQ(cd->plays[0].soundType, Audio::Mixer::kMusicSoundType);
	EXPECT_EQ(cd->plays[1].track, 3);
	EXPECT_EQ(cd->stops, 2);
	EXPECT_EQ(e._gameState.musicSegment, 1);
}

} // End of anonymous namespace
