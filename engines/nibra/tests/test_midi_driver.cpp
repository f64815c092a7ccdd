#include <gtest/gtest.h>

#include "audio/mididrv.h"
#include "audio/softsynth/softsynth.h"
#include "nibra/midi_driver.h"
#include "testing/testing.h"

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::bytesOf;

namespace {

MidiDriver_Recording *g_device = nullptr;

MidiDriver *makeRecording() {
	g_device = new MidiDriver_Recording();
	return g_device;
}

// A driver on a recording device, started in a tempo mode; the host's fake clock runs its
// 10 ms ticks.
struct DriverRig {
	Testing::TestHost host;
	MidiPlyrDriver driver;
	explicit DriverRig(byte version, byte tempoMode = 0) : driver(version) {
		MidiDriver::setTestFactory(&makeRecording);
		started = driver.musicStart(tempoMode);
	}
	~DriverRig() {
		driver.musicEnd();
		MidiDriver::setTestFactory(nullptr);
		g_device = nullptr;
	}
	void ticks(uint n) { host.advanceTime(n * 10); }
	// The short messages since the last call whose status lies in first..last.
	Common::Array<uint32> sent(byte first = 0x80, byte last = 0xEF) {
		Common::Array<uint32> out;
		for (const MidiDriver_Recording::Message &m : g_device->shortMessages(first, last))
			out.push_back(m.data);
		g_device->clearMessages();
		return out;
	}
	bool started = false;
};

uint32 msg(byte status, byte a, byte b = 0) {
	return status | a << 8 | b << 16;
}

// A song record: 2 bytes not read, the rate, the data length, on driver version 0 one byte more,
// then the data.
Bytes song(byte version, uint16 rate, const Bytes &data) {
	Bytes b = bytesOf({ 0, 0 });
	Testing::appendLE16(b, rate);
	Testing::appendLE16(b, data.size());
	if (version == 0)
		b.push_back(0);
	b.push_back(data);
	return b;
}

bool contains(const Common::Array<uint32> &list, uint32 m) {
	for (uint32 x : list)
		if (x == m)
			return true;
	return false;
}

TEST(NibraMidiDriver, ChannelVolumesAreDeferredAndScaled) {
	struct Case {
		byte tempoMode;
		byte expect;
	};
	const Case cases[] = { { 0, 107 }, { 1, 127 } };
	for (const Case &c : cases) {
		DriverRig rig(0, c.tempoMode);
		ASSERT_TRUE(rig.started);
		EXPECT_TRUE(rig.sent().empty()) << "start-up volumes wait for the first tick";
		rig.ticks(1);
		Common::Array<uint32> first = rig.sent();
		ASSERT_EQ(first.size(), 16u);
		EXPECT_EQ(first[0], msg(0xBF, 7, 100)) << "the channel queued last goes first";
		EXPECT_EQ(first[15], msg(0xB0, 7, 100));

		// Source channel 3 gets device channel 0 and the slot's volume (0 until set).
		const Bytes s = song(0, 1000, bytesOf({ 0x93, 60, 90, 0, 0x99, 36, 80, 100, 0x83, 60, 0 }));
		rig.driver.musicPlaySong(s.data(), s.size(), 0);
		Common::Array<uint32> now = rig.sent();
		EXPECT_TRUE(contains(now, msg(0x90, 60, 90)));
		EXPECT_TRUE(contains(now, msg(0x99, 36, 80))) << "the percussion channel maps to itself";
		rig.driver.musicSetVolume(100, 0);
		rig.driver.musicSetVolume(100, 0);
		EXPECT_TRUE(rig.sent().empty());
		rig.ticks(1);
		now = rig.sent(0xB0, 0xBF);
		ASSERT_EQ(now.size(), 2u) << "one volume a channel: the last requested";
		EXPECT_TRUE(contains(now, msg(0xB0, 7, c.expect))) << (int)c.tempoMode;
		EXPECT_TRUE(contains(now, msg(0xB9, 7, c.expect))) << (int)c.tempoMode;
	}
}

TEST(NibraMidiDriver, TimingOfEvents) {
	// Rate 2000 and a delta of 50: the note-off is due 1000 clock units (10 ticks) later.
	DriverRig rig(0);
	rig.ticks(1);
	rig.sent();
	const Bytes s = song(0, 2000, bytesOf({ 0x90, 60, 90, 50, 0x80, 60, 0, 0, 0x90, 62, 90, 1, 0xFF, 0x2F, 0 }));
	rig.driver.musicPlaySong(s.data(), s.size(), 0);
	EXPECT_EQ(rig.sent(0x80, 0x9F).size(), 1u);
	EXPECT_TRUE(rig.driver.musicIsSongPlaying(0));
	rig.ticks(9);
	EXPECT_TRUE(rig.sent(0x80, 0x9F).empty());
	rig.ticks(1);
	Common::Array<uint32> now = rig.sent(0x80, 0x9F);
	ASSERT_EQ(now.size(), 2u) << "a delta of 0 sends in the same tick";
	EXPECT_EQ(now[0], msg(0x80, 60, 0));
	EXPECT_EQ(now[1], msg(0x90, 62, 90));
	rig.ticks(1);
	now = rig.sent();
	EXPECT_FALSE(rig.driver.musicIsSongPlaying(0)) << "the end of the track stops the song";
	EXPECT_TRUE(contains(now, msg(0x80, 62, 0))) << "and turns its notes off";
	EXPECT_EQ(rig.driver.noteCount(), 0);
	EXPECT_FALSE(rig.driver.channelAllocated(0));
	EXPECT_EQ(rig.driver.track(0).pos, 0);
}

TEST(NibraMidiDriver, SongStartsAndEnds) {
	{
		DriverRig rig(1);
		const Bytes six = bytesOf({ 0, 0, 0xE8, 3, 1, 0 });
		rig.driver.musicPlaySong(six.data(), six.size(), 0);
		EXPECT_EQ(rig.driver.track(0).data, nullptr) << "six bytes are no song";
		const Bytes cut = song(1, 1000, bytesOf({ 0x81 }));
		rig.driver.musicPlaySong(cut.data(), cut.size(), 1);
		EXPECT_EQ(rig.driver.track(1).state, 0) << "data ending inside the first delta";
		rig.driver.musicPlaySong(cut.data(), cut.size(), 6);
	}
	// An end of track with the loop flag starts the song again on driver version 1 only.
	for (byte version : { 1, 0 }) {
		DriverRig rig(version);
		Bytes data = version == 1 ? bytesOf({ 0 }) : Bytes();
		data.push_back(bytesOf({ 0x90, 60, 90, 1, 0xFF, 0x2F, 0 }));
		if (version == 1)
			data.push_back(0);
		const Bytes s = song(version, 1000, data);
		rig.driver.musicPlaySong(s.data(), s.size(), 2);
		rig.driver.musicSetLoop(1, 2);
		rig.ticks(1);
		rig.sent();
		rig.ticks(1);
		EXPECT_EQ(rig.driver.musicIsSongPlaying(2), version == 1) << (int)version;
		if (version == 1) {
			rig.ticks(1);
			EXPECT_TRUE(contains(rig.sent(), msg(0x90, 60, 90))) << "played again";
		}
	}
	// Partial stop and continue; a full stop starts over.
	DriverRig rig(0);
	const Bytes s = song(0, 1000, bytesOf({ 0x90, 60, 90, 100, 0x90, 61, 90, 100, 0x90, 62, 90, 100, 0xFF, 0x2F, 0 }));
	rig.driver.musicPlaySong(s.data(), s.size(), 0);
	rig.ticks(1);
	rig.sent();
	rig.driver.musicStopSong(0, 0);
	EXPECT_TRUE(contains(rig.sent(), msg(0x80, 60, 0)));
	EXPECT_TRUE(rig.driver.channelAllocated(0)) << "a partial stop keeps the channels";
	rig.driver.musicContinueSong(0);
	rig.ticks(1);
	EXPECT_TRUE(contains(rig.sent(), msg(0x90, 61, 90))) << "resumes where it stopped";
	rig.driver.musicStopSong(1, 0);
	EXPECT_EQ(rig.driver.track(0).pos, 0);
	rig.driver.musicContinueSong(0);
	rig.ticks(1);
	EXPECT_TRUE(contains(rig.sent(), msg(0x90, 60, 90))) << "after a full stop from the beginning";
}

TEST(NibraMidiDriver, SongsThatEndAsTheyStart) {
	// A song whose events all fall at its start plays them at once and has ended: the channel
	// hears its end on its next poll, and nothing more is read from its bytes.
	for (byte version : { 1, 0 }) {
		DriverRig rig(version);
		Bytes data = version == 1 ? bytesOf({ 0 }) : Bytes();
		data.push_back(bytesOf({ 0x90, 60, 90, 0, 0x80, 60, 0, 0, 0xFF, 0x2F, 0 }));
		if (version == 1)
			data.push_back(0);
		const Bytes s = song(version, 1000, data);
		rig.driver.musicPlaySong(s.data(), s.size(), 3);
		const Common::Array<uint32> first = rig.sent();
		EXPECT_TRUE(contains(first, msg(0x90, 60, 90))) << (int)version;
		EXPECT_TRUE(contains(first, msg(0x80, 60, 0))) << (int)version;
		EXPECT_FALSE(rig.driver.musicIsSongPlaying(3)) << (int)version;
		EXPECT_EQ(rig.driver.track(3).state, 0) << (int)version;
		rig.ticks(2000);
		EXPECT_TRUE(rig.sent(0x80, 0x9F).empty()) << (int)version << ": no notes read from the song's other bytes";
	}
}

TEST(NibraMidiDriver, TempoAndMarkers) {
	DriverRig rig(0, 1);
	const Bytes s = song(0, 480, bytesOf({ 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xB0, 10, 42, 5, 0xB0, 7, 127, 5, 0xFF, 0x2F, 0 }));
	rig.driver.musicPlaySong(s.data(), s.size(), 0);
	EXPECT_EQ(rig.driver.track(0).rate, 1041);
	EXPECT_EQ(rig.driver.musicGetClearMarker(0), 42);
	EXPECT_EQ(rig.driver.musicGetClearMarker(0), 0);
	EXPECT_EQ(rig.driver.musicGetClearMarker(9), 0);
}

TEST(NibraMidiDriver, ChannelsRunningOut) {
	for (byte version : { 1, 0 }) {
		DriverRig rig(version);
		// Slot 0 takes fifteen device channels (all but the percussion channel).
		Bytes data = version == 1 ? bytesOf({ 0 }) : Bytes();
		for (byte n = 0; n < 16; n++) {
			if (n == 9)
				continue;
			data.push_back(bytesOf({ (byte)(0xC0 + n), 5, 0 }));
		}
		data.push_back(bytesOf({ 0x90, 60, 1, 100 }));
		const Bytes s0 = song(version, 1000, data);
		rig.driver.musicPlaySong(s0.data(), s0.size(), 0);
		for (byte c = 0; c < 16; c++)
			EXPECT_EQ(rig.driver.channelAllocated(c), c != 9) << (int)c;
		rig.sent();
		// Slot 1 finds none: on version 1 its messages are dropped, on version 0 they fold
		// onto channel 15.
		Bytes other = version == 1 ? bytesOf({ 0 }) : Bytes();
		other.push_back(bytesOf({ 0xC2, 7, 0, 0x92, 64, 90, 100 }));
		const Bytes s1 = song(version, 1000, other);
		rig.driver.musicPlaySong(s1.data(), s1.size(), 1);
		rig.ticks(1);
		const Common::Array<uint32> now = rig.sent();
		for (uint32 m : now) {
			EXPECT_NE(m & 0xF0, 0xA0u) << "no note-on becomes an aftertouch";
			EXPECT_NE(m & 0xF0, 0xD0u) << "no program change becomes a pressure message";
		}
		EXPECT_EQ(contains(now, msg(0x9F, 64, 90)), version == 0) << (int)version;
		EXPECT_EQ(contains(now, msg(0xCF, 7)), version == 0) << (int)version;
	}
}

TEST(NibraMidiDriver, CountersAndTheButtonLatch) {
	{
		DriverRig rig(1);
		rig.driver.setTimeCounter(0xFFFFFFFE);
		rig.ticks(3);
		EXPECT_EQ(rig.driver.getTimeCounter(), 0xFFFFFFFFu) << "stays at its top";
		rig.driver.setVocCounter(500);
		rig.ticks(2);
		EXPECT_EQ(rig.driver.getVocCounter(), 500u) << "the voc counter runs only when asked";
		rig.driver.setIncreaseVocCounter(1);
		rig.driver.vocSrUpdateCounters();
		rig.ticks(10);
		rig.driver.vocSrUpdateCounters();
		uint32 snapshot;
		uint16 block;
		rig.driver.vocSrGetCounters(snapshot, block);
		EXPECT_EQ(snapshot, 510u);
		EXPECT_EQ(block, 2);

		rig.driver.nibraboardStartReading(0x5A5A5A);
		rig.driver.nibraboardSetHostButtons(0x1C0123);
		rig.ticks(8);
		EXPECT_EQ(rig.driver.nibraboardGetButtons(), 0u);
		rig.ticks(1);
		EXPECT_EQ(rig.driver.nibraboardGetButtons(), 0x1C0123u) << "after one idle tick and eight samples";
		rig.driver.nibraboardStopReading();
		rig.driver.nibraboardSetHostButtons(0xFFFFFF);
		rig.ticks(20);
		EXPECT_EQ(rig.driver.nibraboardGetButtons(), 0u);
	}
	DriverRig older(0);
	older.driver.nibraboardStartReading(0);
	older.driver.nibraboardSetHostButtons(0x000100);
	older.ticks(20);
	EXPECT_EQ(older.driver.nibraboardGetButtons(), 0u) << "no latch on driver version 0";
}

// The whole program held (a machine suspended, a disk holding it) while a song plays: the host
// runs the driver's timer once for each tick it missed, but the driver goes on from the wake
// with a few ticks, not a blast of the stall's notes and counters far ahead of the sound. A
// wake a few hundred milliseconds late still catches up every tick; the pace goes on after.
TEST(NibraMidiDriver, AfterTheProgramStalledTheTicksGoOnFromTheWake) {
	const struct {
		uint32 stallMs;
		uint32 leastTicks, mostTicks;
	} cases[] = { { 300, 30, 30 }, { 1000, 1, 15 }, { 60000, 1, 15 }, { 3600000, 1, 15 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(Common::String::format("a stall of %u ms", c.stallMs).c_str());
		DriverRig rig(1);
		ASSERT_TRUE(rig.started);
		rig.driver.setIncreaseVocCounter(1);
		// A note on and off at every tick for 20 s: a delta of 1 at rate 10000 is one tick.
		Bytes notes = bytesOf({ 0 }); // the first delta
		for (int i = 0; i < 2000; i++)
			notes.push_back(bytesOf({ 0x90, 60, 90, 1, 0x80, 60, 0, 0 }));
		notes.push_back(bytesOf({ 0xFF, 0x2F, 0 }));
		const Bytes s = song(1, 10000, notes);
		rig.ticks(5);
		rig.driver.musicPlaySong(s.data(), s.size(), 0);
		rig.ticks(5);
		rig.sent();
		const uint32 ticksBefore = rig.driver.getTimeCounter(), vocBefore = rig.driver.getVocCounter();
		rig.host.system().stall(c.stallMs);
		const uint32 ticks = rig.driver.getTimeCounter() - ticksBefore;
		EXPECT_GE(ticks, c.leastTicks);
		EXPECT_LE(ticks, c.mostTicks);
		EXPECT_EQ(rig.driver.getVocCounter() - vocBefore, ticks);
		EXPECT_LE(rig.sent(0x80, 0x9F).size(), 2 * (size_t)c.mostTicks + 2);
		const uint32 after = rig.driver.getTimeCounter();
		rig.ticks(100);
		EXPECT_EQ(rig.driver.getTimeCounter() - after, 100u) << "a tick each 10 ms after the wake";
		EXPECT_EQ(rig.sent(0x90, 0x9F).size(), 100u) << "a note each tick";
	}
}

// The scene's music file starts the driver, whose 10 ms counter then paces the frames; a song
// played with the volume set to 100 % in tempo mode 0 reaches the device with volume 107.
TEST(NibraMidiDriver, TheSceneRunsTheDriver) {
	Testing::TestHost host;
	NibraFixtures::SceneFiles files;
	ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
	Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix");
	e->gameConfigInit();
	e->iniReadGameConfig();
	ASSERT_TRUE(e->iniSelectGameDataPath(2));
	Common::Array<byte> work(kSceneWorkBufferLarge);
	e->timerInit();
	ASSERT_TRUE(e->assetsLoad(0x4000, work.data()));
	MidiPlyrDriver *driver = e->midiDriver();
	ASSERT_NE(driver, nullptr);
	MidiDriver_Recording *device = NibraFixtures::lastRecordingDevice();
	ASSERT_NE(device, nullptr);
	EXPECT_TRUE(device->isOpen());

	host.advanceTime(30);
	EXPECT_EQ(e->timerTick(), 3) << "three driver ticks";
	EXPECT_EQ(e->midiTimeCounter(), 3u);
	e->midiSetTimeScale(512);
	host.advanceTime(40);
	EXPECT_EQ(e->timerTick(), 2) << "half speed";
	EXPECT_EQ(driver->getTimeCounter(), 5u) << "the counter slowed with it";

	device->clearMessages();
	const Bytes s = song(0, 1000, bytesOf({ 0x90, 60, 90, 100, 0xFF, 0x2F, 0 }));
	driver->musicPlaySong(s.data(), s.size(), 0);
	driver->musicSetVolume(100, 0);
	host.advanceTime(10);
	bool got107 = false;
	for (const MidiDriver_Recording::Message &m : device->shortMessages(0xB0, 0xB0))
		got107 = got107 || m.data == msg(0xB0, 7, 107);
	EXPECT_TRUE(got107);
	e->assetsUnload();
	EXPECT_EQ(e->midiDriver(), nullptr) << "the driver ends with the scene";
}

} // End of anonymous namespace
