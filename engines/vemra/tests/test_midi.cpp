// The music player: compact MIDI tracks sent on the host timer in 10 ms units, velocities
// scaled by the music volume, muting, the loop after the end, and the engine's track front.

#include <gtest/gtest.h>

#include "audio/softsynth/softsynth.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/midi_track_writer.h"
#include "vemra/midi.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// A recording driver that notes the host clock of every message.
class ClockedDriver : public MidiDriver_Recording {
public:
	struct Sent {
		uint32 millis;
		uint32 message;
	};
	ClockedDriver() { last = this; }
	~ClockedDriver() override {
		if (last == this)
			last = nullptr;
	}
	using MidiDriver_Recording::send;
	void send(uint32 b) override {
		sent.push_back({ g_system->getMillis(), b });
		MidiDriver_Recording::send(b);
	}
	Common::Array<Sent> notes(byte statusLo, byte statusHi) const {
		Common::Array<Sent> out;
		for (const Sent &s : sent)
			if ((s.message & 0xFF) >= statusLo && (s.message & 0xFF) <= statusHi)
				out.push_back(s);
		return out;
	}
	Common::Array<Sent> sent;
	static ClockedDriver *last;
	static MidiDriver *make() { return new ClockedDriver(); }
};

ClockedDriver *ClockedDriver::last = nullptr;

struct Music {
	Music() { MidiDriver::setTestFactory(&ClockedDriver::make); }
	~Music() { MidiDriver::setTestFactory(nullptr); }
	Testing::TestHost host;
	MidiMusic music;
};

uint32 msg(byte status, byte d1, byte d2) {
	return status | (d1 << 8) | (d2 << 16);
}

TEST(VemraMidi, EventsFollowTheirDelaysInTenMillisecondUnits) {
	Music m;
	const Common::Array<byte> track = MidiTrackWriter()
	                                      .header(300, 7)
	                                      .event(0x90, 60, 100, 10)
	                                      .running(62, 100, 0x103) // 259 units
	                                      .event(0x80, 60, 0, 0, true)
	                                      .shortEvent(0xC0, 5, 3)
	                                      .sysEx({ 1, 2, 3 }, 2)
	                                      .event(0xB0, 7, 90, 1)
	                                      .end()
	                                      .bytes();
	ASSERT_TRUE(m.music.playMusic(&track));
	ASSERT_TRUE(ClockedDriver::last);
	ClockedDriver &d = *ClockedDriver::last;
	d.sent.clear(); // the reset of the opened device
	const uint32 start = m.host.system().getMillis();
	m.host.advanceTime(3000);
	const Common::Array<ClockedDriver::Sent> sent = d.notes(0x80, 0xEF);
	ASSERT_GE(sent.size(), 5u);
	EXPECT_EQ(msg(0x90, 60, 100), sent[0].message);
	EXPECT_EQ(msg(0x90, 62, 100), sent[1].message);
	EXPECT_EQ(msg(0x80, 60, 0), sent[2].message);
	EXPECT_EQ(msg(0xC0, 5, 0), sent[3].message);
	EXPECT_EQ(msg(0xB0, 7, 90), sent[4].message);
	// The first event one tick after the start, then 100 ms, then 2590 ms with the note off
	// at once behind it, then 30 ms to the system-exclusive bytes (which send nothing) and 20 ms
	// more to the controller.
	const uint32 t0 = sent[0].millis;
	EXPECT_LE(t0 - start, 20u);
	EXPECT_EQ(100u, sent[1].millis - t0);
	EXPECT_EQ(2690u, sent[2].millis - t0);
	EXPECT_EQ(sent[2].millis, sent[3].millis);
	EXPECT_EQ(30u + 20u, sent[4].millis - sent[3].millis);
}

TEST(VemraMidi, TheTrackLoopsAfterItsEnd) {
	Music m;
	const Common::Array<byte> track = MidiTrackWriter().event(0x90, 60, 64, 5).end().bytes();
	ASSERT_TRUE(m.music.playMusic(&track));
	m.host.advanceTime(1000);
	const Common::Array<ClockedDriver::Sent> on = ClockedDriver::last->notes(0x90, 0x90);
	ASSERT_GE(on.size(), 3u);
	// 50 ms of delay, then one tick before the restart.
	const uint32 period = on[1].millis - on[0].millis;
	EXPECT_GE(period, 50u);
	EXPECT_LE(period, 70u);
	EXPECT_EQ(period, on[2].millis - on[1].millis);
	// Stopping silences the driver and no note follows.
	m.music.stopMusic();
	const uint32 count = ClockedDriver::last->notes(0x90, 0x90).size();
	m.host.advanceTime(500);
	EXPECT_EQ(count, ClockedDriver::last->notes(0x90, 0x90).size());
}

// The next event's time is a distance from now: one due 20 ms before the clock wrapped (the
// clock reads a few ms past 0 here) is sent at the next tick and the music goes on.
TEST(VemraMidi, AnEventDueBeforeTheClockWrappedIsSent) {
	Music m;
	const Common::Array<byte> track = MidiTrackWriter()
	                                      .event(0x90, 60, 64, 10)
	                                      .event(0x90, 62, 64, 10)
	                                      .event(0x90, 64, 64, 10)
	                                      .end()
	                                      .bytes();
	ASSERT_TRUE(m.music.playMusic(&track));
	m.host.advanceTime(50);
	ClockedDriver &d = *ClockedDriver::last;
	ASSERT_EQ(1u, d.notes(0x90, 0x90).size());
	// With the clock started at 0 (the tests' own start) this is before the wrap.
	m.music.nextTime = m.host.system().clockStart() - 20;
	m.host.advanceTime(20);
	const Common::Array<ClockedDriver::Sent> on = d.notes(0x90, 0x90);
	ASSERT_EQ(2u, on.size());
	EXPECT_EQ(msg(0x90, 62, 64), on[1].message);
	m.host.advanceTime(200);
	EXPECT_GE(d.notes(0x90, 0x90).size(), 3u);
}

// A machine suspended for an hour, or a program held by a slow disk for a minute, wakes its
// timer once at the new time: the song goes on from the note it stood at, at its own pace,
// instead of sending every note of the time missed at once. A timer tick late by a few
// milliseconds still keeps the absolute schedule.
TEST(VemraMidi, AfterTheProgramStalledTheSongGoesOnWithoutABlastOfNotes) {
	for (const uint32 stallMs : { 1000u, 60000u, 3600000u }) {
		SCOPED_TRACE(stallMs);
		Music m;
		MidiTrackWriter w;
		for (int i = 0; i < 40; i++)
			w.event(0x90, (byte)(40 + i), 64, 10); // a note every 100 ms
		const Common::Array<byte> track = w.end().bytes();
		ASSERT_TRUE(m.music.playMusic(&track));
		ClockedDriver &d = *ClockedDriver::last;
		m.host.advanceTime(1005);
		const uint32 before = d.notes(0x90, 0x90).size();
		ASSERT_GE(before, 10u);
		ASSERT_LE(before, 11u);
		m.host.system().stall(stallMs);
		m.host.advanceTime(5);
		// At the wake at most the note due then.
		EXPECT_LE(d.notes(0x90, 0x90).size(), before + 1);
		// Then the notes that follow, one every 100 ms (the first on the timer's next tick).
		m.host.advanceTime(1000);
		const Common::Array<ClockedDriver::Sent> on = d.notes(0x90, 0x90);
		EXPECT_GE(on.size(), before + 10);
		EXPECT_LE(on.size(), before + 11);
		if (on.size() < before + 3)
			continue;
		EXPECT_EQ(msg(0x90, (byte)(40 + before), 64), on[before].message);
		EXPECT_GE(on[before + 1].millis - on[before].millis, 100u);
		EXPECT_LE(on[before + 1].millis - on[before].millis, 110u);
		for (uint32 i = before + 2; i < on.size(); i++)
			EXPECT_EQ(100u, on[i].millis - on[i - 1].millis);
	}
	// A tick 30 ms late sends what fell due meanwhile, the schedule unchanged.
	Music m;
	const Common::Array<byte> track =
	    MidiTrackWriter().event(0x90, 60, 64, 1).event(0x90, 61, 64, 1).event(0x90, 62, 64, 1).event(0x90, 63, 64, 10).end().bytes();
	ASSERT_TRUE(m.music.playMusic(&track));
	m.host.advanceTime(15);
	ClockedDriver &d = *ClockedDriver::last;
	ASSERT_EQ(1u, d.notes(0x90, 0x90).size());
	m.host.system().stall(30);
	EXPECT_EQ(4u, d.notes(0x90, 0x90).size());
}

TEST(VemraMidi, VolumeScalesVelocitiesAndZeroMutesTheNotes) {
	{
		Music m;
		m.music.setVolume(128);
		const Common::Array<byte> track = MidiTrackWriter().event(0x90, 60, 100, 0).event(0x91, 61, 0x05, 0, true).end().bytes();
		ASSERT_TRUE(m.music.playMusic(&track));
		m.host.advanceTime(30);
		const Common::Array<ClockedDriver::Sent> on = ClockedDriver::last->notes(0x90, 0x9F);
		ASSERT_GE(on.size(), 2u);
		EXPECT_EQ(msg(0x90, 60, 50), on[0].message);
		EXPECT_EQ(msg(0x91, 61, 2), on[1].message); // 0x85: value 5, at once; 5 * 128 / 255
	}
	{
		Music m;
		m.music.setVolume(0);
		const Common::Array<byte> track =
		    MidiTrackWriter().event(0x90, 60, 100, 0).event(0x80, 60, 0, 0).event(0xB0, 7, 100, 0).shortEvent(0xC0, 9, 0).end().bytes();
		ASSERT_TRUE(m.music.playMusic(&track));
		ClockedDriver::last->sent.clear();
		m.host.advanceTime(30);
		EXPECT_TRUE(ClockedDriver::last->notes(0x80, 0x9F).empty());
		ASSERT_FALSE(ClockedDriver::last->notes(0xB0, 0xB0).empty());
		EXPECT_EQ(msg(0xB0, 7, 100), ClockedDriver::last->notes(0xB0, 0xB0)[0].message);
		EXPECT_FALSE(ClockedDriver::last->notes(0xC0, 0xC0).empty());
	}
}

// A synthesizer the host mixer plays as music has the music volume applied by the mixer: the
// velocities carry only the rest of the volume (the game's level), whether it was set before the
// device opened or while the song plays. A device the mixer does not reach carries all of it.
class MixedDriver : public ClockedDriver {
public:
	uint32 property(int prop, uint32 param) override {
		return prop == MidiDriver::PROP_MIXED_AS_MUSIC ? 1 : ClockedDriver::property(prop, param);
	}
	static MidiDriver *make() { return new MixedDriver(); }
};

TEST(VemraMidi, TheMusicVolumeTheMixerAppliesIsNotAppliedToTheVelocitiesAgain) {
	struct Case {
		const char *name;
		MidiDriver::TestFactory factory;
		int musicVolume;     // the mixer's
		uint8 before, after; // the volume set before the song and while it plays
		byte first, second;  // the velocities heard of 100
	} cases[] = {
		{ "mixed, at the music volume", &MixedDriver::make, 128, 128, 128, 100, 100 },
		{ "mixed, the game's level halved while it plays", &MixedDriver::make, 128, 128, 64, 100, 49 },
		{ "mixed, at full music volume", &MixedDriver::make, 256, 128, 255, 50, 100 },
		{ "not mixed", &ClockedDriver::make, 128, 128, 64, 50, 25 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		MidiDriver::setTestFactory(c.factory);
		{
			MidiMusic music;
			host.mixer()->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, c.musicVolume);
			music.setVolume(c.before);
			const Common::Array<byte> track =
			    MidiTrackWriter().event(0x90, 60, 100, 5).event(0x90, 61, 100, 0).end().bytes();
			ASSERT_TRUE(music.playMusic(&track));
			host.advanceTime(10);
			music.setVolume(c.after);
			host.advanceTime(50);
			const Common::Array<ClockedDriver::Sent> on = ClockedDriver::last->notes(0x90, 0x9F);
			ASSERT_GE(on.size(), 2u);
			EXPECT_EQ(msg(0x90, 60, c.first), on[0].message);
			EXPECT_EQ(msg(0x90, 61, c.second), on[1].message);
		}
		MidiDriver::setTestFactory(nullptr);
	}
}

TEST(VemraMidi, TracksThatDoNotStart) {
	Music m;
	const Common::Array<byte> four{ 1, 2, 3, 4 };
	EXPECT_FALSE(m.music.playMusic(&four));
	EXPECT_FALSE(m.music.playMusic(nullptr));
	// Five bytes ending at once: it starts and loops without sending a note.
	const Common::Array<byte> five{ 1, 2, 3, 4, 0xFF };
	EXPECT_TRUE(m.music.playMusic(&five));
	ClockedDriver::last->sent.clear();
	m.host.advanceTime(200);
	EXPECT_TRUE(ClockedDriver::last->notes(0x80, 0xEF).empty());
	// A number cut off by the end of the track reads as -1.
	m.music.track = Common::Array<byte>{ 0x85 };
	m.music.pos = 0;
	EXPECT_EQ(-1, m.music.midi2low());
}

// A driver that does not open.
class ClosedDriver : public MidiDriver_Recording {
public:
	int open() override { return 3; }
	static MidiDriver *make() { return new ClosedDriver(); }
};

TEST(VemraMidi, WithoutADeviceTheGamePlaysOnSilently) {
	Testing::TestHost host;
	MidiDriver::setTestFactory(&ClosedDriver::make);
	{
		VemraEngine e(&host.system(), vemraGameDescription());
		e.musicEnabled = true;
		e.midiTracks.push_back(MidiTrackWriter().event(0x90, 60, 100, 1).end().bytes());
		EXPECT_FALSE(e.playMidiTrack(0));
		EXPECT_FALSE(e.midiPlaying);
		EXPECT_FALSE(e.music->hasDriver());
		e.setMusicVolume(0);
	}
	MidiDriver::setTestFactory(&ClockedDriver::make);
	{
		// The engine's front: a screen's set-up table plays nothing; a track plays.
		VemraEngine e(&host.system(), vemraGameDescription());
		e.musicEnabled = true;
		e.midiTracks.push_back(MidiTrackWriter().event(0x90, 60, 100, 1).end().bytes());
		e.runningScreenInit = true;
		EXPECT_TRUE(e.playMidiTrack(0));
		EXPECT_FALSE(e.midiPlaying);
		e.runningScreenInit = false;
		EXPECT_TRUE(e.playMidiTrack(0));
		EXPECT_TRUE(e.midiPlaying);
		host.advanceTime(50);
		ASSERT_TRUE(ClockedDriver::last);
		EXPECT_FALSE(ClockedDriver::last->notes(0x90, 0x90).empty());
		// The music level fades in with the steps at the music volume.
		e.fps = 1;
		e.musicLevel = 0;
		e.musicTarget = 128;
		e.changeVolume();
		EXPECT_EQ(128, e.music->volume);
		e.stopMidi();
		EXPECT_FALSE(e.midiPlaying);
	}
	MidiDriver::setTestFactory(nullptr);
}

// While the engine is paused (the host's menu open) the music stands still: no note sounds
// under the menu, and after it the track goes on at its own pace from where it stood, not
// racing through the notes that fell due meanwhile.
TEST(VemraMidi, TheMusicStandsStillWhileTheEngineIsPaused) {
	Testing::TestHost host;
	MidiDriver::setTestFactory(&ClockedDriver::make);
	{
		VemraEngine e(&host.system(), vemraGameDescription());
		e.musicEnabled = true;
		// A note every 100 ms, sixty of them, then the loop.
		MidiTrackWriter track;
		for (int i = 0; i < 60; i++)
			track.event(0x90, 40 + i, 100, 10);
		e.midiTracks.push_back(track.end().bytes());
		ASSERT_TRUE(e.playMidiTrack(0));
		ASSERT_TRUE(ClockedDriver::last);
		ClockedDriver &d = *ClockedDriver::last;
		host.advanceTime(1050);
		const uint32 before = d.notes(0x90, 0x90).size();
		EXPECT_GE(before, 10u);
		EXPECT_LE(before, 12u);
		{
			PauseToken pause = e.pauseEngine();
			const uint32 sentAtPause = d.sent.size();
			host.advanceTime(3000);
			EXPECT_EQ(before, d.notes(0x90, 0x90).size()) << "notes sounded under the menu";
			// Only the silencing of what sounded may follow the pause: controller messages.
			uint32 others = 0;
			for (uint32 i = sentAtPause; i < d.sent.size(); i++)
				others += (d.sent[i].message & 0xF0) != 0xB0 ? 1 : 0;
			EXPECT_EQ(0u, others);
		}
		host.advanceTime(1000);
		const Common::Array<ClockedDriver::Sent> on = d.notes(0x90, 0x90);
		EXPECT_GE(on.size(), before + 9);
		EXPECT_LE(on.size(), before + 11);
		// The next note is the one after the last before the pause.
		ASSERT_GT(on.size(), before);
		EXPECT_EQ(msg(0x90, 40 + before, 100), on[before].message);
		e.stopMidi();
	}
	MidiDriver::setTestFactory(nullptr);
}

} // End of anonymous namespace
