// The timer queues of key bits (by frames and by the MIDI clock), the time scale, the glides,
// the two song channels with their playlists, end keys and marker keys, the music switch, and
// the instructions that reach all of them.

#include <gtest/gtest.h>

#include "audio/softsynth/softsynth.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "nibra/midi_driver.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::ScriptAssembler;

namespace {

// A song for the player of the runtime's generation from its events (an event first, then
// alternately a delta time and an event).
Bytes channelSong(uint16 rate, std::initializer_list<int> body) {
	Bytes events;
	events.push_back(0); // the newest player's first delta time, the older one's extra header byte
	for (int v : body)
		events.push_back((byte)v);
	return NibraFixtures::songRecord(rate, events);
}

// Song 0 holds a note for minutes; song 1 passes markers 1 and 3 and ends after 70 ms; song 2
// has no bytes in the file; song 3 is song 0 at another rate.
Common::Array<Bytes> songsFor() {
	Common::Array<Bytes> songs;
	songs.push_back(channelSong(10000, { 0x90, 60, 100, 0xFF, 0x7F, 0x80, 60, 0, 10, 0xFF, 0x2F, 0 }));
	songs.push_back(channelSong(10000, { 0xB0, 10, 1, 2, 0xB0, 10, 3, 5, 0xFF, 0x2F, 0 }));
	songs.push_back(Bytes());
	songs.push_back(channelSong(777, { 0x90, 61, 100, 0xFF, 0x7F, 0x80, 61, 0, 10, 0xFF, 0x2F, 0 }));
	return songs;
}

struct Rig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Actor *main = nullptr;
	Common::Array<Bytes> songs;

	// cut: bytes taken off the music file's end (the last song's).
	bool load(const ScriptAssembler &code, byte version = 3, uint32 cut = 0) {
		NibraFixtures::SceneFiles files;
		files.object.code = code.bytes();
		files.object.keyBitCount = 64;
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
			return false;
		songs = songsFor();
		const Bytes midi = NibraFixtures::midiFileWith(songs);
		if (!host.writeGameFile("VIX/ENGLISH/MIDIFILE.DAT", midi.data(), midi.size() - cut))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		engine->timerInit();
		if (!engine->assetsLoad(0x4000, work.data()))
			return false;
		engine->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		main = engine->actorGetPtr(engine->sceneGetHandle(1));
		engine->setCurrentActor(engine->sceneGetHandle(1));
		return true;
	}
	int step() { return engine->scriptStep(main, main->pc); }
	// One frame's clock and channel poll after ms of host time.
	uint16 frame(uint32 ms) {
		host.advanceTime(ms);
		const uint16 elapsed = engine->timerTick();
		engine->midiTrackTickAndRemove();
		if (!engine->musicPaused())
			engine->midiPollChannels(elapsed);
		return elapsed;
	}
	MidiPlyrDriver &driver() { return *engine->midiDriver(); }
	~Rig() {
		if (engine)
			engine->assetsUnload();
	}
};

TEST(NibraMidiQueues, TheEntryDueFirst) {
	struct Case {
		std::initializer_list<int32> times;
		uint16 index;
		int32 time;
	};
	const Case cases[] = {
		{ {}, 999, 0 },
		{ { 5 }, 0, 5 },
		{ { 5, 2, 2 }, 1, 2 },   // the first of equal times
		{ { 7, 7 }, 0, 7 },
		{ { 4, -3 }, 1, -3 },    // due times are signed
		{ { 0x7FFFFFFF, (int32)0x80000000 }, 1, (int32)0x80000000 },
	};
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	for (const Case &c : cases) {
		MidiQueue q;
		for (int32 t : c.times)
			q.entries[q.count++].time = t;
		rig.engine->midiFindNext(q);
		EXPECT_EQ(q.nextIndex, c.index) << c.times.size();
		EXPECT_EQ(q.nextTime, c.time) << c.times.size();
	}
}

TEST(NibraMidiQueues, AddingAndRemoving) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	MidiQueue q;
	q.baseTime = 100;
	for (uint16 key : { 9, 3, 9, 4, 9 })
		e.midiQueueAdd(q, key, (int16)key);
	EXPECT_EQ(q.count, 5);
	EXPECT_EQ(q.entries[1].time, 103) << "the delay counts from the queue's present time";
	EXPECT_EQ(q.nextIndex, 1);
	EXPECT_TRUE(e.midiQueueRemove(q, 9)) << "all three entries of the key go";
	ASSERT_EQ(q.count, 2);
	// Each removal moves the last entry into the freed place.
	EXPECT_EQ(q.entries[0].key, 4);
	EXPECT_EQ(q.entries[1].key, 3);
	EXPECT_EQ(q.nextIndex, 1) << "removing does not search again";
	EXPECT_FALSE(e.midiQueueRemove(q, 9));

	MidiQueue full;
	for (uint16 i = 0; i < 33; i++)
		e.midiQueueAdd(full, (uint16)(100 + i), (int16)(50 - i));
	EXPECT_EQ(full.count, 32) << "the 33rd entry is ignored";
	EXPECT_EQ(full.nextTime, 50 - 31);
}

TEST(NibraMidiQueues, TheFrameQueueRaisesItsKeysInTheirFrame) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 1));
	NibraEngine &e = *rig.engine;
	EXPECT_EQ(e.frameQueue().baseTime, 1) << "the frame clock starts at 1";
	EXPECT_EQ(e.frameCounter(), 1u);
	EXPECT_EQ(e.frameQueue().nextIndex, 999);
	e.midiAddTrack(20, 2);
	e.midiAddTrack(21, 0);
	e.midiAddTrack(22, 2);
	e.midiAddTrack(23, 1);
	e.midiAddEvent(23, 1);
	e.midiRemoveTrack(23);
	EXPECT_EQ(e.frameQueue().count, 3);
	EXPECT_EQ(e.eventQueue().count, 0);
	e.midiTrackTickAndRemove();
	EXPECT_TRUE(e.keyBitTest(21));
	EXPECT_FALSE(e.keyBitTest(20));
	EXPECT_FALSE(e.keyBitTest(23));
	e.midiTrackTickAndRemove();
	EXPECT_TRUE(e.keyBitTest(20)) << "both entries due in the same frame are raised in it";
	EXPECT_TRUE(e.keyBitTest(22));
	EXPECT_EQ(e.frameQueue().count, 0);
	EXPECT_EQ(e.frameQueue().nextIndex, 999);
	EXPECT_EQ(e.frameCounter(), 3u);
	EXPECT_FALSE(e.keyBitTest(23));
}

TEST(NibraMidiQueues, TheEventQueueFollowsTheMidiClock) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	ASSERT_TRUE(e.midiDriver());
	e.midiAddEvent(30, 5);
	EXPECT_EQ(rig.frame(30), 3);
	EXPECT_FALSE(e.keyBitTest(30));
	EXPECT_EQ(e.eventQueue().baseTime, 3);
	EXPECT_EQ(rig.frame(20), 2);
	EXPECT_TRUE(e.keyBitTest(30)) << "due at MIDI time 5";
	// At half speed four ticks of delay take 80 ms.
	e.midiSetTimeScale(512);
	e.midiAddEvent(31, 4);
	EXPECT_EQ(rig.frame(40), 2);
	EXPECT_EQ(e.eventQueue().baseTime, 7);
	EXPECT_FALSE(e.keyBitTest(31));
	EXPECT_EQ(rig.frame(40), 2);
	EXPECT_TRUE(e.keyBitTest(31));
	EXPECT_EQ(rig.driver().getTimeCounter(), 9u);
	// Without a driver the host clock stands in.
	e.midiPlyrStop();
	e.midiSetTimeScale(0);
	e.midiAddEvent(32, 3);
	EXPECT_EQ(rig.frame(30), 3);
	EXPECT_TRUE(e.keyBitTest(32));
}

// While the host pauses the game (its menu is open), the game's clock stands still, on the
// music driver's counter and on the host clock without a driver: the frame after the pause
// counts its own time only, and what is due later is not raised by the pause. The note a song
// holds is let go when the pause begins.
TEST(NibraMidiQueues, TheClockStandsStillWhileTheHostPausesTheGame) {
	for (byte version : { 1, 3 }) {
		SCOPED_TRACE(version);
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield(), version));
		NibraEngine &e = *rig.engine;
		ASSERT_TRUE(e.midiDriver());
		for (bool driver : { true, false }) {
			SCOPED_TRACE(driver ? "with a driver" : "without one");
			if (!driver)
				e.midiPlyrStop();
			rig.frame(10);
			const uint32 counter = driver ? e.midiDriver()->getTimeCounter() : 0;
			const uint16 key = driver ? 40 : 41;
			e.midiAddEvent(key, 5);
			if (driver) {
				e.midiAddTrackEntry(1, 0, 34, 1, 0, nullptr); // song 0 holds its note 60
				rig.frame(10);
				NibraFixtures::lastRecordingDevice()->clearMessages();
			}
			{
				const PauseToken pause = e.pauseEngine();
				rig.host.advanceTime(5000);
			}
			if (driver) {
				EXPECT_EQ(counter + 1, e.midiDriver()->getTimeCounter());
				const Common::Array<MidiDriver_Recording::Message> offs = NibraFixtures::lastRecordingDevice()->shortMessages(0x80, 0x8F);
				ASSERT_EQ(1u, offs.size());
				EXPECT_EQ(60u, (offs[0].data >> 8) & 0x7F);
				rig.frame(10);
			}
			EXPECT_EQ(rig.frame(20), 2);
			EXPECT_FALSE(e.keyBitTest(key)) << "due 5 ticks after it was queued";
			EXPECT_EQ(rig.frame(30), 3);
			EXPECT_TRUE(e.keyBitTest(key));
		}
	}
}

// The whole program held (a machine suspended and woken, a drive spinning up): the frame
// after it counts a few ticks, on the music driver's counter and on the host clock without a
// driver, however long the stall was, and the frames after it count their own time again. One
// frame late by what a slow machine's heavy scene or a disk read takes counts every tick of it,
// as the game's own rule does. Frames that are all slow keep their pace.
TEST(NibraMidiQueues, AFrameAfterAStallCountsAFewTicks) {
	struct Late {
		uint32 stall, frame;
		uint16 least, most;
	};
	const Late cases[] = { { 1000, 10, 1, 50 }, { 60000, 10, 1, 50 }, { 400000, 10, 1, 50 }, { 3600000, 10, 1, 50 },
	                       { 0, 100, 10, 10 },  { 0, 300, 30, 30 },   { 0, 450, 45, 45 },    { 0, 500, 50, 50 } };
	for (bool driver : { true, false }) {
		for (const Late &c : cases) {
			SCOPED_TRACE(testing::Message() << (driver ? "with a driver, " : "without one, ") << "a stall of " << c.stall
			                                << " ms, a frame of " << c.frame << " ms");
			Rig rig;
			ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
			NibraEngine &e = *rig.engine;
			ASSERT_TRUE(e.midiDriver());
			if (!driver)
				e.midiPlyrStop();
			for (int i = 0; i < 5; i++)
				EXPECT_EQ(rig.frame(10), 1);
			if (c.stall)
				rig.host.system().stall(c.stall);
			const uint16 after = rig.frame(c.frame);
			EXPECT_GE(after, c.least);
			EXPECT_LE(after, c.most) << "at most 500 ms caught up";
			EXPECT_EQ(rig.frame(10), 1);
		}
		SCOPED_TRACE(driver ? "slow frames with a driver" : "slow frames without one");
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
		NibraEngine &e = *rig.engine;
		if (!driver)
			e.midiPlyrStop();
		for (int i = 0; i < 5; i++)
			EXPECT_EQ(rig.frame(200), 20);
		// Frames of a second: a few of them to grow into, then each counts its 100 ticks.
		uint32 total = 0;
		for (int i = 0; i < 10; i++)
			total += rig.frame(1000);
		EXPECT_EQ(rig.frame(1000), 100);
		EXPECT_GE(total, 900u);
	}
}

TEST(NibraMidiQueues, TimeScale) {
	struct Case {
		std::initializer_list<int16> scales;
		int32 expected;
	};
	const Case cases[] = {
		{ { 512 }, 512 },
		{ { 512, 512 }, 256 },
		{ { 512, 0 }, 1024 },
		{ { 50 }, 100 },
		{ { 20000 }, 10000 },
		{ { -1024 }, 100 },
		{ { 2048, 2048, 4096 }, 10000 },
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
		for (int16 s : c.scales)
			rig.engine->midiSetTimeScale(s);
		EXPECT_EQ(rig.engine->midiTimeScale(), c.expected) << *c.scales.begin();
	}
}

TEST(NibraMidiQueues, Glides) {
	struct Case {
		int16 current, target, steps, elapsed;
		int16 result, stepsAfter;
	};
	const Case cases[] = {
		{ 0, 100, 10, 5, 50, 5 },
		{ 50, 100, 5, 5, 100, 0 },
		{ 30, 100, 0, 5, 30, 0 },      // no glide: the value stays
		{ 30, 100, 3, 5, 100, 0 },     // less time left than elapsed: the target at once
		{ 100, -100, 4, 1, 50, 3 },
		{ 0, -7, 2, 1, -3, 1 },        // truncated towards zero
		{ 25600, 12800, 100, 1, 25472, 99 },
	};
	for (const Case &c : cases) {
		int16 steps = c.steps;
		EXPECT_EQ(NibraEngine::midiApproachTarget(c.current, c.target, steps, c.elapsed), c.result) << c.current;
		EXPECT_EQ(steps, c.stepsAfter) << c.current;
	}
	// A ramp of 100 steps at one unit a frame reaches its target after 100 frames.
	int16 v = 0, steps = 100;
	for (int i = 0; i < 99; i++)
		v = NibraEngine::midiApproachTarget(v, 1000, steps, 1);
	EXPECT_LT(v, 1000);
	EXPECT_EQ(NibraEngine::midiApproachTarget(v, 1000, steps, 1), 1000);
}

TEST(NibraSongChannels, PlaylistsAtBothEndsOfTheBuffer) {
	for (byte version : { 1, 3 }) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield(), version));
		NibraEngine &e = *rig.engine;
		const MidiChannelState &c0 = e.midiChannel(0), &c1 = e.midiChannel(1);
		EXPECT_EQ(c0.volume.current, 25600);
		EXPECT_EQ(c0.rate.current, 2000);
		EXPECT_EQ(c0.pitch.current, 5000);
		EXPECT_EQ(c0.volume.target, version == 3 ? 0 : 25600) << "the older runtimes aim at the defaults";

		const uint16 markers[12] = { 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51 };
		e.midiAddTrackEntry(7, 3, 33, 1, 12, markers); // channel 7 is channel 0
		ASSERT_EQ(c0.entryCount, 1);
		EXPECT_EQ(c0.entries[0].markerCount, 12) << "the count stays, ten markers are kept";
		EXPECT_EQ(c0.entries[0].markerKeys[9], 49);
		EXPECT_EQ(c0.loadedLength, rig.songs[3].size());
		EXPECT_EQ(c0.rate.current, 777) << "the rate of the song's header";
		EXPECT_EQ(c0.baseRate, 777);
		EXPECT_TRUE(rig.driver().musicIsSongPlaying(0));
		EXPECT_EQ(0, memcmp(e.songBuffer().data(), rig.songs[3].data(), rig.songs[3].size()));

		e.midiAddTrackEntry(1, 0, 34, 1, 0, nullptr);
		const uint32 end = e.songBuffer().size() - rig.songs[0].size();
		EXPECT_EQ(0, memcmp(e.songBuffer().data() + end, rig.songs[0].data(), rig.songs[0].size()))
		    << "channel 1 loads at the buffer's end";
		EXPECT_EQ(rig.driver().track(1).data, e.songBuffer().data() + end + (version == 3 ? 6 : 7));
		for (uint16 song : { 1, 0, 0, 0, 0 })
			e.midiAddTrackEntry(1, song, 0, 0, 0, nullptr);
		EXPECT_EQ(c1.entryCount, 5) << "a sixth entry is ignored";
		EXPECT_EQ(c1.entries[4].songId, 0);

		// The first song is stopped and its end key raised; the next one starts.
		e.midiStopAndAdvanceChannel(1);
		EXPECT_TRUE(e.keyBitTest(34));
		EXPECT_EQ(c1.entryCount, 4);
		EXPECT_EQ(c1.entries[0].songId, 1);
		EXPECT_EQ(c1.loadedLength, rig.songs[1].size());
		EXPECT_TRUE(rig.driver().musicIsSongPlaying(1));

		EXPECT_EQ(e.sceneFrameGetPtr(1, 25000 + (version == 3 ? 10000 : 0)), nullptr);
		EXPECT_EQ(c1.loadedLength, rig.songs[1].size()) << "a place beyond the buffer changes nothing";
		EXPECT_EQ(e.sceneFrameGetPtr(2, 10), nullptr);
		e.midiStopAndFireKeys(2);
		e.midiStopAndAdvanceChannel(5);
		EXPECT_EQ(c1.entryCount, 4) << "only channels 0 and 1 are song channels";
	}
}

TEST(NibraSongChannels, SongEndsAndMarkersRaiseTheirKeys) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	const uint16 markers[3] = { 45, 46, 47 };
	e.midiAddTrackEntry(0, 1, 44, 1, 2, markers);
	e.midiAddTrackEntry(0, 0, 48, 1, 0, nullptr);
	rig.frame(10);
	EXPECT_TRUE(e.keyBitTest(45)) << "marker 1";
	rig.frame(20);
	EXPECT_FALSE(e.keyBitTest(47)) << "marker 3 is beyond the song's marker count";
	EXPECT_FALSE(e.keyBitTest(44));
	for (int i = 0; i < 8 && !e.keyBitTest(44); i++)
		rig.frame(10);
	EXPECT_TRUE(e.keyBitTest(44)) << "the song ended";
	EXPECT_EQ(e.midiChannel(0).entryCount, 1);
	EXPECT_EQ(e.midiChannel(0).entries[0].songId, 0);
	EXPECT_TRUE(rig.driver().musicIsSongPlaying(0)) << "the next song plays";
	EXPECT_FALSE(e.keyBitTest(48));

	e.midiStopAndFireKeys(0);
	EXPECT_TRUE(e.keyBitTest(48));
	EXPECT_EQ(e.midiChannel(0).entryCount, 0);
	EXPECT_FALSE(rig.driver().musicIsSongPlaying(0));
}

TEST(NibraSongChannels, MarkerKeys) {
	struct Case {
		int16 marker;
		int key; // -1: none
	};
	const Case cases[] = { { 0, -1 }, { -1, -1 }, { 1, 50 }, { 4, 53 }, { 5, -1 }, { 11, -1 } };
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
		NibraEngine &e = *rig.engine;
		const uint16 markers[10] = { 50, 51, 52, 53, 54, 55, 56, 57, 58, 59 };
		e.midiAddTrackEntry(0, 0, 0, 1, 4, markers);
		e.midiFireClearMarker(0, c.marker);
		e.midiFireClearMarker(1, c.marker);
		for (int k = 50; k < 60; k++)
			EXPECT_EQ(e.keyBitTest(k), k == c.key) << c.marker << " key " << k;
	}
}

TEST(NibraSongChannels, GlidesReachTheDriver) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	e.midiAddTrackEntry(0, 0, 0, 1, 0, nullptr);
	// Volume 100 % and 50 % at once; then back to 100 % over 4 ticks.
	e.midiSetChannelParam(0, 4, 100, 0);
	const byte full = rig.driver().track(0).volume;
	EXPECT_EQ(full, 107) << "100 % in tempo mode 0";
	e.midiSetChannelParam(0, 4, 50, 0);
	EXPECT_EQ(e.midiChannel(0).volume.current, 50 * 256);
	const byte half = rig.driver().track(0).volume;
	EXPECT_LT(half, full);
	e.midiSetChannelParam(0, 4, 100, 4);
	EXPECT_EQ(rig.frame(20), 2);
	EXPECT_EQ(e.midiChannel(0).volume.current, 75 * 256);
	EXPECT_GT(rig.driver().track(0).volume, half);
	rig.frame(20);
	EXPECT_EQ(e.midiChannel(0).volume.current, 100 * 256);
	EXPECT_EQ(rig.driver().track(0).volume, full);
	// Rate 0 is the song's own rate; other kinds change nothing.
	e.midiSetChannelParam(0, 2, 300, 0);
	EXPECT_EQ(rig.driver().track(0).rate, 300);
	e.midiSetChannelParam(0, 2, 0, 0);
	EXPECT_EQ(rig.driver().track(0).rate, 10000);
	e.midiSetChannelParam(0, 3, 4000, 0);
	EXPECT_EQ(e.midiChannel(0).pitch.current, 4000);
	const MidiChannelState before = e.midiChannel(0);
	e.midiSetChannelParam(0, 5, 1, 0);
	e.midiSetChannelParam(2, 4, 1, 0);
	EXPECT_EQ(e.midiChannel(0).volume.target, before.volume.target);
	EXPECT_EQ(e.midiChannel(0).rate.target, before.rate.target);
	EXPECT_EQ(e.midiChannel(1).volume.target, 0);
}

TEST(NibraSongChannels, ASongThatCannotLoad) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	for (uint16 song : { 2, 9 }) { // no bytes in the file; not in the file
		e.midiAddTrackEntry(0, song, 40, 1, 0, nullptr);
		EXPECT_EQ(e.midiChannel(0).entryCount, 1) << song;
		EXPECT_EQ(e.midiChannel(0).loadedLength, 0) << song;
		EXPECT_FALSE(rig.driver().musicIsSongPlaying(0));
		EXPECT_FALSE(e.keyBitTest(40));
		rig.frame(10);
		EXPECT_TRUE(e.keyBitTest(40)) << "the poll finishes a channel whose song does not play";
		EXPECT_EQ(e.midiChannel(0).entryCount, 0);
		e.keyBitClear(40);
	}
	// Without a driver a song ends at the next poll: nobody waits for it forever.
	e.midiPlyrStop();
	e.midiAddTrackEntry(1, 0, 41, 1, 0, nullptr);
	EXPECT_EQ(e.midiChannel(1).entryCount, 1);
	rig.frame(10);
	EXPECT_TRUE(e.keyBitTest(41));
}

// A song cut short by the file's end is not loaded and leaves the buffer as it was.
TEST(NibraSongChannels, ASongCutShortByTheFile) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 3, 2));
	const Common::Array<byte> before = rig.engine->songBuffer();
	rig.engine->midiAddTrackEntry(1, 3, 0, 1, 0, nullptr);
	EXPECT_EQ(rig.engine->midiChannel(1).entryCount, 1);
	EXPECT_EQ(rig.engine->midiChannel(1).loadedLength, 0);
	EXPECT_EQ(rig.engine->songBuffer(), before);
	EXPECT_FALSE(rig.driver().musicIsSongPlaying(1));
}

TEST(NibraSongChannels, TheMusicSwitch) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield()));
	NibraEngine &e = *rig.engine;
	e.midiAddTrackEntry(0, 0, 40, 1, 0, nullptr);
	e.musicSetEnabled(3);
	EXPECT_EQ(e.musicPaused(), 1);
	EXPECT_TRUE(e.soundPaused());
	EXPECT_FALSE(rig.driver().musicIsSongPlaying(0));
	const uint16 pos = rig.driver().track(0).pos;
	EXPECT_NE(pos, 0) << "the song keeps its place";
	rig.frame(30);
	EXPECT_EQ(e.midiChannel(0).entryCount, 1) << "no poll while the music is off";
	EXPECT_FALSE(e.keyBitTest(40));
	e.musicSetEnabled(0);
	EXPECT_EQ(e.musicPaused(), 0);
	EXPECT_FALSE(e.soundPaused());
	EXPECT_TRUE(rig.driver().musicIsSongPlaying(0));
	EXPECT_EQ(rig.driver().track(0).pos, pos);
	rig.frame(10);
	EXPECT_EQ(e.midiChannel(0).entryCount, 1);
}

TEST(NibraMusicOps, InstructionsAndOperands) {
	// String-table entry 1 holds 6: value word 30001 reads it.
	ScriptAssembler a;
	a.stringSet(1, { 0x01, 6, 0, 0x0D })
	    .b(0x12).w(20).w(2)                      // key 20 after two frames
	    .b(0x6F).w(21).w(30001)                  // key 21 after six MIDI ticks
	    .b(0x12).w(22).w(1).b(0x6F).w(22).w(1)
	    .b(0x1C).w(22)                           // both entries of key 22 go
	    .b(0x24).w(512)                          // half speed
	    .b(0x1D).b(0x11).w(1).w(23).w(12)        // channel 0: song 1, end key 23, twelve markers
	    .w(24).w(25).w(26).w(27).w(28).w(29).w(30).w(31).w(32).w(33).w(34).w(35)
	    .b(0x1D).b(0x24).w(30001).w(0)           // channel 1 volume 6 % at once
	    .b(0x1D).b(0x22).w(0).w(7)               // channel 1 rate back to its default over 7
	    .b(0x1D).b(0x27)                         // channel 1 loops (newest runtime)
	    .b(0x1D).b(0x35)                         // channel 2: nothing
	    .b(0x1D).b(0x05)                         // channel 255: nothing
	    .b(0x1D).b(0x16)                         // channel 0 stopped, its keys raised
	    .b(0x22).b(1)
	    .yield();
	Rig rig;
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(rig.step(), 0);
	ASSERT_EQ(e.frameQueue().count, 1);
	EXPECT_EQ(e.frameQueue().entries[0].key, 20);
	EXPECT_EQ(e.frameQueue().entries[0].time, 3);
	EXPECT_EQ(rig.step(), 0);
	ASSERT_EQ(e.eventQueue().count, 1);
	EXPECT_EQ(e.eventQueue().entries[0].time, 6) << "the delay is a value word";
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(e.frameQueue().count, 1);
	EXPECT_EQ(e.eventQueue().count, 1);
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(e.midiTimeScale(), 512);
	const uint32 beforeMarkers = rig.main->pc;
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(rig.main->pc, beforeMarkers + 2 + 6 + 24) << "all twelve words are stepped over";
	const MidiChannelState &c0 = e.midiChannel(0);
	ASSERT_EQ(c0.entryCount, 1);
	EXPECT_EQ(c0.entries[0].songId, 1);
	EXPECT_EQ(c0.entries[0].doneKey, 23);
	EXPECT_EQ(c0.entries[0].flags, 1);
	EXPECT_EQ(c0.entries[0].markerCount, 12);
	EXPECT_EQ(c0.entries[0].markerKeys[9], 33);
	EXPECT_TRUE(rig.driver().musicIsSongPlaying(0));
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(e.midiChannel(1).volume.current, 6 * 256);
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(e.midiChannel(1).rate.target, 2000);
	EXPECT_EQ(e.midiChannel(1).rate.steps, 7);
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(c0.entryCount, 1) << "channels 2 and 255 are no song channels";
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(c0.entryCount, 0);
	EXPECT_TRUE(e.keyBitTest(23));
	EXPECT_FALSE(rig.driver().musicIsSongPlaying(0));
	EXPECT_EQ(rig.step(), 0);
	EXPECT_EQ(e.musicPaused(), 1);
}

TEST(NibraMusicOps, TheOlderRuntimeReadsRawChannelOperands) {
	ScriptAssembler a;
	a.stringSet(1, { 0x01, 6, 0, 0x0D }).b(0x1D).b(0x14).w(30001).w(0).yield();
	for (byte version : { 1, 2 }) {
		Rig rig;
		ASSERT_TRUE(rig.load(a, version));
		EXPECT_EQ(rig.step(), 0);
		EXPECT_EQ(rig.step(), 0);
		// 30001 % of volume in 1/256 percent, cut to 16 bits, in the first runtime.
		EXPECT_EQ(rig.engine->midiChannel(0).volume.current, version == 1 ? (int16)(uint16)(30001 * 256) : 6 * 256)
		    << (int)version;
	}
}

TEST(NibraMusicOps, UnknownChannelOperations) {
	for (byte code : { 0x10, 0x19, 0x1F, 0x20 }) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().b(0x1D).b(code).yield()));
		char message[80];
		snprintf(message, sizeof(message), "Unknown script opcode 0x1D subopcode 0x%02X at script PC 0x00000014", code & 15);
		EXPECT_TRUE(Testing::expectFatalError([&] { rig.step(); }, message)) << code;
	}
}

// A scene waits three frames for a key bit, then plays song 1 on channel 0 and waits for its
// end key; then it stops: the song's markers and end reach the script through key bits.
TEST(NibraMusicOps, AKeyRaisedLaterStartsATune) {
	ScriptAssembler a;
	a.b(0x12).w(40).w(3)
	    .waitKeySet(40)
	    .b(0x1D).b(0x11).w(1).w(41).w(1).w(42)
	    .waitKeySet(41)
	    .stop(0);
	Rig rig;
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	e.actorFreeSlot(1);
	rig.host.system().setKeepAllFrames(false);
	e.gameMainLoop(0);
	EXPECT_TRUE(e.keyBitTest(40));
	EXPECT_TRUE(e.keyBitTest(41));
	EXPECT_TRUE(e.keyBitTest(42)) << "marker 1 of the song";
	EXPECT_EQ(e.midiChannel(0).entryCount, 0);
	EXPECT_GE(e.midiTimeCounter(), 7u) << "the song lasted 70 ms";
}

// With the music off the frame loop leaves the song channels alone: the paused song does not
// count as ended.
TEST(NibraMusicOps, NoChannelPollWhileTheMusicIsOff) {
	ScriptAssembler a;
	a.b(0x1D).b(0x11).w(1).w(41).w(0)
	    .b(0x22).b(1)
	    .b(0x12).w(43).w(20)
	    .waitKeySet(43)
	    .stop(0);
	Rig rig;
	ASSERT_TRUE(rig.load(a));
	NibraEngine &e = *rig.engine;
	e.actorFreeSlot(1);
	rig.host.system().setKeepAllFrames(false);
	e.gameMainLoop(0);
	EXPECT_TRUE(e.keyBitTest(43));
	EXPECT_FALSE(e.keyBitTest(41));
	EXPECT_EQ(e.midiChannel(0).entryCount, 1);
	EXPECT_EQ(e.musicPaused(), 1);
}

} // End of anonymous namespace
