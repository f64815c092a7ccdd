// The console CD's sound device on synthetic sound files and recording chips: start-up, the
// resident instruments in PCM memory, the sample cache, sound effects, speech with the music
// lowered under it, the driver's drums, the FM command ring and fader, and CD tracks on a fake
// CD manager and the test clock.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include "audio/audiocd.h"
#include "common/str-array.h"
#include "gui/dialogs.h"
#include "testing/testing.h"
#include "testing/tones.h"
#include "testing/wav_writer.h"

#include "fixtures/sound_files.h"
#include "veltrink/resource.h"
#include "veltrink/sound_device_scd.h"
#include "veltrink/soundengine.h"
#include "veltrink/util.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

FMDriverFile smallDriver() {
	FMDriverFile f;
	f.instruments.push_back(fmInstrument(0x07, 0x10));
	f.setMusic(0, musicTrack(Common::Array<uint8>({ 0xE2, 0x00, 0x30, 0x04, 0x40, 0x7F, 0xE0, 0x08, 0xFF })));
	f.setEffect(0, Common::Array<Bytes>(1, Common::Array<uint8>({ 0xFF })));
	return f;
}

class SoundDevice_ : public Testing::HostFixture {
protected:
	RecordingChipMaker maker;
	FakeAudioCDManager *cd = nullptr;
	Common::ScopedPtr<FIO> fio;
	Common::ScopedPtr<SegaSoundDevice> dev;

	void SetUp() override {
		Testing::HostFixture::SetUp();
		cd = new FakeAudioCDManager();
		host().system().setAudioCDManager(cd);
		fio.reset(new FIO(nullptr));
	}
	int start(const PCMFiles &pcm = standardPCMFiles(), const FMDriverFile &fm = smallDriver()) {
		EXPECT_TRUE(writeSoundFiles(host(), fm, pcm));
		dev.reset(static_cast<SegaSoundDevice *>(createConsoleSoundDevice(fio.get(), &maker)));
		return dev->init(host().mixer());
	}
	RecordingChip &fmChip() { return *maker.chips[0]; }
	RecordingChip &pcmChip() { return *maker.chips[1]; }
	void tick() {
		SegaAudioInterface::MutexLock lock = dev->driver()->chip()->stackLockMutex();
		dev->driver()->timerCallbackA();
	}
	// The PCM calls logged since mark.
	Common::StringArray pcmCalls(uint mark = 0) {
		Common::StringArray out;
		for (uint i = mark; i < pcmChip().pcmLog.size(); ++i)
			out.push_back(pcmChip().pcmLog[i]);
		return out;
	}
};

TEST_F(SoundDevice_, StartUpLoadsTheEightResidentInstrumentsAt256ByteSteps) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	EXPECT_EQ(0x1E00, pcmChip().effectMask);
	// Lengths 300, 10, 256, 255, 1, 700, 2, 40: each takes its length + 1 bytes (its last
	// sample replaced by 0x80, then 0xFF), the next starts at the next multiple of 256.
	const Common::StringArray expected = { "load 8000 301", "load 8200 11", "load 8300 257", "load 8500 256",
	                                       "load 8600 2",   "load 8700 701", "load 8a00 3",  "load 8b00 41" };
	EXPECT_EQ(expected, pcmChip().pcmLog);
	EXPECT_EQ(0x8000u, dev->instrumentStart(1));
	EXPECT_EQ(0x8000u + 299, dev->instrumentEnd(1));
	EXPECT_EQ(0x8B00u + 39, dev->instrumentEnd(12));
	EXPECT_EQ(8u, dev->cachedAddresses().size());
}

TEST_F(SoundDevice_, StartUpFailures) {
	{
		PCMFiles pcm = standardPCMFiles();
		pcm.tables.resize(17567);
		EXPECT_EQ(SoundDevice::kInitDataFailed, start(pcm));
		EXPECT_EQ(nullptr, dev->driver());
	}
	{
		FMDriverFile fm = smallDriver();
		fm.music.clear();
		fm.effects.clear();
		Bytes shortData = fm.build();
		shortData.resize(7680 + 100);
		ASSERT_TRUE(writeSoundFiles(host(), smallDriver(), standardPCMFiles()));
		ASSERT_TRUE(host().writeGameFile("FMWR_1.BIN", shortData.data(), shortData.size()));
		dev.reset(static_cast<SegaSoundDevice *>(createConsoleSoundDevice(fio.get(), &maker)));
		EXPECT_EQ(SoundDevice::kInitDataFailed, dev->init(host().mixer()));
	}
	{
		maker.initResult = false;
		EXPECT_EQ(SoundDevice::kInitDriverFailed, start());
		maker.initResult = true;
	}
	{
		cd->openResult = false;
		EXPECT_EQ(SoundDevice::kInitCDFailed, start());
	}
}

// Sound data that does not load stops the game with the error dialog, which names the file:
// the driver's instruments and effects, or the PCM tables, missing or too short.
TEST_F(SoundDevice_, SoundDataThatDoesNotLoadIsToldNamingItsFile) {
	struct Case {
		const char *file;
		int32 keep; // bytes left of the file; -1: the file is missing
	};
	const Case cases[] = {
		{ "FMWR_1.BIN", -1 }, { "FMWR_1.BIN", 7780 }, { "PCMLT_01.BIN", -1 }, { "PCMLT_01.BIN", 17567 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Common::String::format("%s, %d bytes", c.file, c.keep).c_str());
		ASSERT_TRUE(writeSoundFiles(host(), smallDriver(), standardPCMFiles()));
		const Common::String path = host().gameDir() + "/" + c.file;
		ASSERT_EQ(0, c.keep < 0 ? remove(path.c_str()) : truncate(path.c_str(), c.keep));
		GUI::GuiManager::instance().clearRecords();
		ConsoleSound snd(createConsoleSoundDevice(fio.get(), &maker));
		EXPECT_FALSE(snd.init(host().mixer()));
		const Common::U32StringArray &told = GUI::GuiManager::instance().getErrorLog();
		ASSERT_EQ(1u, told.size());
		EXPECT_STREQ(Common::String::format("Failed to load sound data.\n%s is missing or damaged.", c.file).c_str(),
		             told[0].encode().c_str());
	}
}

TEST_F(SoundDevice_, SamplesThatCannotBeReadNameTheFileReadAndTheTables) {
	struct Case {
		const char *name;
		uint32 address; // of resident instrument 1, loaded at start; its samples 16 bytes on
		uint32 length;  // of samples placed there without an end byte
		const char *message;
	};
	const Case cases[] = {
		{ "a resource's address with no resource chosen", 0x155000 - 16, 0,
		  "PCMLD_01.BIN: getSamplesStream(): Assertion failed: addr < 0x65000 || _pcmResourceNumber >= 0 (sound "
		  "address 0x155000 of PCMLT_01.BIN)" },
		{ "before the resident samples", 0, 0,
		  "PCMDRMDT.BIN: getSamplesStream(): Error reading file (sound address 0x10 of PCMLT_01.BIN)" },
		{ "samples longer than the resident area", 0x55000, 65536 + 10,
		  "PCMDRMDT.BIN: getSamplesStream(): Samples stream overflow (sound address 0x55010 of PCMLT_01.BIN)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PCMFiles pcm = standardPCMFiles();
		pcm.setResident(1, 1, 2, 0x80, 0x1F, 0x0400, c.address);
		if (c.length) {
			pcm.samples.resize(16, 0);
			pcm.samples.resize(16 + c.length, 0x11);
		}
		EXPECT_TRUE(Testing::expectFatalError([&]() { start(pcm); }, c.message));
	}
}

TEST_F(SoundDevice_, MusicCommandReachesTheDriverAndPlaysOnTheChip) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	dev->fmSendCommand(63, 1);
	dev->update();
	tick();
	tick();
	EXPECT_EQ(0x07, fmChip().last(0, 0xB0));
	EXPECT_EQ((4 * 2048 + 644) >> 8, fmChip().last(0, 0xA4));
	EXPECT_EQ((4 * 2048 + 644) & 0xFF, fmChip().last(0, 0xA0));
	int keyOns = 0;
	for (const RecordingChip::Write &w : fmChip().writes)
		keyOns += w.part == 0 && w.reg == 0x28 && w.value == 0xF0;
	EXPECT_EQ(1, keyOns);
}

TEST_F(SoundDevice_, TheSampleCacheKeepsTheTenLastSamples) {
	PCMFiles pcm = standardPCMFiles();
	uint32 addr[4];
	for (int i = 0; i < 4; ++i) {
		addr[i] = pcm.addSample(Bytes(20 + i, 0x40));
		pcm.setResident(20 + i, 5, 0, 0x40, 0x1F, 0x200, addr[i]);
	}
	ASSERT_EQ(SoundDevice::kInitOk, start(pcm));
	const Common::Array<uint32> atStart = dev->cachedAddresses();
	ASSERT_EQ(8u, atStart.size());
	dev->pcmSendCommand(20, 0);
	dev->pcmSendCommand(21, 0);
	EXPECT_EQ(10u, dev->cachedAddresses().size());
	// The eleventh distinct sample drops the least recently used: instrument 1's.
	dev->pcmSendCommand(22, 0);
	Common::Array<uint32> now = dev->cachedAddresses();
	ASSERT_EQ(10u, now.size());
	EXPECT_EQ(atStart[1], now[0]);
	EXPECT_EQ(addr[2] + 16, now[9]);
	// Reading a cached sample again makes it the most recently used.
	dev->pcmSendCommand(20, 0);
	now = dev->cachedAddresses();
	EXPECT_EQ(addr[0] + 16, now[9]);
	EXPECT_EQ(atStart[1], now[0]);
}

TEST_F(SoundDevice_, SoundEffectsByPriorityUnitAndVolume) {
	PCMFiles pcm = standardPCMFiles();
	const uint32 a = pcm.addSample(Bytes(30, 0x20));
	pcm.setResident(30, 5, 1, 0x80, 0x1E, 0x300, a); // default unit 1, pan left 0xE right 0x1
	pcm.setResident(31, 4, 1, 0x80, 0x1E, 0x300, a);
	pcm.setResident(32, 5, 1, 0x40, 0x1E, 0x300, a);
	pcm.setResident(33, 5, 4, 0x40, 0x1E, 0x300, a);
	ASSERT_EQ(SoundDevice::kInitOk, start(pcm));
	uint mark = pcmChip().pcmLog.size();
	dev->pcmSendCommand(30, -1);
	EXPECT_EQ(Common::StringArray({ "stop 2", "stop 3", "stream 2 40 8192 0300 e1 80", "stream 3 60 8192 0300 e1 80" }),
	          pcmCalls(mark));
	EXPECT_EQ(SegaSoundDevice::kStatusSfxStarted, dev->pcmGetStatus());
	mark = pcmChip().pcmLog.size();
	dev->pcmSendCommand(31, -1); // lower priority: not started
	EXPECT_TRUE(pcmCalls(mark).empty());
	dev->pcmSendCommand(250, 0); // nothing
	dev->pcmSendCommand(2, 2);   // units above 1 are ignored
	EXPECT_TRUE(pcmCalls(mark).empty());
	// Stereo off: the pan's two levels averaged, (14 + 1) / 2; reduced volume: 0x40 x 112 / 256.
	dev->pcmSendCommand(252, 0);
	dev->reduceVolume2(true);
	dev->pcmSendCommand(32, 1); // equal priority replaces
	EXPECT_EQ("stream 3 60 8192 0300 77 1c", pcmChip().pcmLog.back());
	// A default unit past the four is the file's damage, told naming it.
	EXPECT_TRUE(Testing::expectFatalError([&]() { dev->pcmSendCommand(33, -1); },
	                                      "PCMLT_01.BIN: pcmStartSound(): PCM unit 4 out of bounds (the default unit of "
	                                      "resident sound 33)"));
	// The sound's channels stopping free the unit and clear the started bit.
	pcmChip().playing[2] = pcmChip().playing[3] = false;
	dev->update();
	EXPECT_EQ(0, dev->pcmGetStatus() & SegaSoundDevice::kStatusSfxStarted);
	dev->pcmSendCommand(31, -1); // the idle unit takes a lower priority
	EXPECT_EQ("stream 3 60 8192 0300 77 38", pcmChip().pcmLog.back());
}

TEST_F(SoundDevice_, SpeechWaitsPlaysAndLowersTheMusicUnderIt) {
	PCMFiles pcm = standardPCMFiles();
	pcm.setResource(5, 9, 2, 0x70, 0x33, 2, 1);
	pcm.setResourceSamples(2, Bytes(100, 0x11));
	pcm.setResource(6, 9, 130, 0x70, 0x33, 2, 1);
	ASSERT_EQ(SoundDevice::kInitOk, start(pcm));
	dev->update();
	EXPECT_EQ(255, dev->faderLevel());
	dev->pcmInitSound(5);
	EXPECT_EQ(SegaSoundDevice::kStatusSpeechWaits, dev->pcmGetStatus());
	EXPECT_EQ(5, dev->pcmGetResourceId());
	const uint mark = pcmChip().pcmLog.size();
	dev->update();
	EXPECT_EQ(SegaSoundDevice::kStatusSpeechPlays, dev->pcmGetStatus());
	EXPECT_EQ(-1, dev->pcmGetResourceId());
	EXPECT_EQ(Common::StringArray({ "stream 0 00 8192 0400 33 70", "stream 1 20 8192 0400 33 70", "stream 2 40 8192 0400 33 70",
	                                "stream 3 60 8192 0400 33 70" }),
	          pcmCalls(mark));
	// Lowered to 153 after 102 frames, then held.
	for (int i = 1; i < 101; ++i)
		dev->update();
	EXPECT_EQ(155, dev->faderLevel());
	dev->update();
	EXPECT_EQ(153, dev->faderLevel());
	for (int i = 0; i < 20; ++i)
		dev->update();
	EXPECT_EQ(153, dev->faderLevel());
	// The speech ends: the status bit goes and the music rises back in 153 frames.
	for (int ch = 0; ch < 4; ++ch)
		pcmChip().playing[ch] = false;
	dev->update(); // the first frame of the rise
	EXPECT_EQ(0, dev->pcmGetStatus());
	for (int i = 1; i < 152; ++i)
		dev->update();
	EXPECT_EQ(253, dev->faderLevel());
	dev->update();
	EXPECT_EQ(255, dev->faderLevel());

	// Speech of kind 130 leaves the music alone.
	dev->pcmInitSound(6);
	for (int i = 0; i < 10; ++i)
		dev->update();
	EXPECT_EQ(SegaSoundDevice::kStatusSpeechPlays, dev->pcmGetStatus());
	EXPECT_EQ(255, dev->faderLevel());
}

TEST_F(SoundDevice_, TheSameAddressWithAnotherResourceIsReadAgain) {
	PCMFiles pcm = standardPCMFiles();
	pcm.setResource(1, 1, 1, 0x70, 0x33, 1, 1);
	pcm.setResource(2, 1, 1, 0x70, 0x33, 2, 1);
	pcm.setResourceSamples(1, Bytes(10, 0x21));
	pcm.setResourceSamples(2, Bytes(12, 0x22));
	pcm.setResident(40, 5, 0, 0x40, 0x11, 0x100, 0x65000 - 16);
	ASSERT_EQ(SoundDevice::kInitOk, start(pcm));
	dev->pcmInitSound(1);
	EXPECT_EQ(SegaSoundDevice::kStatusBankSelected, dev->pcmGetStatus());
	dev->pcmSendCommand(40, 0);
	dev->pcmInitSound(2);
	dev->pcmSendCommand(40, 0);
	const Common::Array<uint32> cached = dev->cachedAddresses();
	EXPECT_EQ(0x65000u, cached[cached.size() - 1]);
	EXPECT_EQ(0x65000u, cached[cached.size() - 2]);
	dev->update();
	EXPECT_EQ(SegaSoundDevice::kStatusSfxStarted, dev->pcmGetStatus()); // the bank bit lasts one update
	// Without a selected resource such an address is refused.
	dev->pcmInitSound(-1);
	pcmChip().playing[0] = pcmChip().playing[1] = false;
	dev->update();
	EXPECT_TRUE(Testing::expectFatalError([&]() { dev->pcmSendCommand(40, 0); }, "_pcmResourceNumber >= 0"));
}

TEST_F(SoundDevice_, TheDriversDrumMessagesPlayInstrumentsOnUnitsTwoAndThree) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	const struct {
		uint8 a, b, c;
		Common::StringArray calls;
	} cases[] = {
		// Rhythm A instrument 1 at level 31 (b bits 0-2 = 7, c bits 5-6 = 3): scale 248; the
		// record's volume 0x80 becomes 0x7C. Rhythm B instrument 2 at level 0x10: scale 128.
		{ 1, (2 << 3) | 7, 0x60 | 0x10,
		  { "stop 4", "stop 5", "play 4 80 812b 0400 f1 7c", "play 5 80 812b 0400 f1 7c", "stop 6", "stop 7",
		    "play 6 82 8209 0400 f1 40", "play 7 82 8209 0400 f1 40" } },
		// Instruments 6, 8, 9 and 10 never sound.
		{ 6, 8 << 3, 0, {} },
		{ 9, 10 << 3, 0, {} },
		// Level 0 plays at the record's full volume.
		{ 3, 0, 0, { "stop 4", "stop 5", "play 4 83 83ff 0400 f1 80", "play 5 83 83ff 0400 f1 80" } },
	};
	for (const auto &c : cases) {
		const uint mark = pcmChip().pcmLog.size();
		dev->messageHandler().write(c.a, c.b, c.c);
		dev->update();
		EXPECT_EQ(c.calls, pcmCalls(mark)) << (int)c.a;
	}
}

TEST_F(SoundDevice_, TheFMRingSendsOneCommandAFrameAndFadesOnCommand255) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	dev->update();
	EXPECT_EQ(255, dev->driver()->state().musicVolume);
	EXPECT_EQ(255, dev->driver()->state().masterVolume);
	dev->fmSendCommand(255, 1); // never queued: the music fades by 3 a frame
	for (int i = 0; i < 84; ++i)
		dev->update();
	EXPECT_EQ(3, dev->faderLevel());
	dev->update();
	EXPECT_EQ(0, dev->faderLevel());
	dev->update();
	EXPECT_EQ(0, dev->faderLevel());
	EXPECT_EQ(0, dev->driver()->state().musicVolume);
	dev->fmSendCommand(1, 0); // no restore: the fade goes on
	EXPECT_EQ(0, dev->faderLevel());
	dev->fmSendCommand(1, 1);
	EXPECT_EQ(255, dev->faderLevel());
	// Reduced volume: second level 112, the driver volume 205.
	dev->reduceVolume2(true);
	dev->update();
	EXPECT_EQ(112, dev->secondVolume());
	EXPECT_EQ(205, dev->driver()->state().masterVolume);

	// A full ring refuses the newest command and keeps the 127 waiting ones: the last to go
	// through switches stereo off, the refused one would have switched it on again.
	dev->update(); // the ring is empty
	for (int i = 0; i < 126; ++i)
		dev->fmSendCommand(123, 0);
	dev->fmSendCommand(243, 0);
	dev->fmSendCommand(244, 0);
	for (int i = 0; i < 126; ++i)
		dev->update();
	EXPECT_EQ(0, dev->driver()->state().stateFlags & 0x0800);
	for (int i = 0; i < 5; ++i)
		dev->update();
	EXPECT_EQ(0x0800, dev->driver()->state().stateFlags & 0x0800);
}

// Commands past a full FM ring and PCM resource numbers past the table, sent again and again
// (a script in a loop, a damaged speech number each time it is spoken), are told once each, not
// a line each time.
TEST_F(SoundDevice_, ARingFullAndResourcesPastTheTableAreToldOnceEach) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	dev->update();
	Testing::WarningLog log;
	for (int round = 0; round < 3; ++round) {
		for (int i = 0; i < 140; ++i)
			dev->fmSendCommand(100 + i % 7, 0);
		for (int i = 0; i < 140; ++i)
			dev->update();
	}
	for (int resource : { 2048, 5000, 0x7FFF, 2048 })
		dev->pcmInitSound(resource);
	// The driver's own ring, which no tick empties here, fills too.
	const char *const told[] = { "FM command queue full, command 101 dropped", "Command list full, command 103 dropped",
		                         "PCM resource 2048 out of bounds" };
	ASSERT_EQ(3u, log.messages.size());
	for (int i = 0; i < 3; ++i)
		EXPECT_TRUE(log.messages[i].contains(told[i])) << log.messages[i].c_str();
}

TEST_F(SoundDevice_, CDTracksStartAtExactFramesAndResumeWhereTheyPaused) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	// 2 minutes in: 9000 frames of 1/75 s.
	ASSERT_TRUE(dev->cdaPlay(3, 0x02000000));
	ASSERT_EQ(1u, cd->plays.size());
	EXPECT_EQ(3, cd->plays[0].track);
	EXPECT_EQ(1, cd->plays[0].numLoops);
	EXPECT_EQ(9000, cd->plays[0].startFrame);
	EXPECT_EQ(0, cd->plays[0].duration);
	EXPECT_EQ(3, dev->cdaGetCurTrack());
	EXPECT_EQ(0x02000000u, dev->cdaGetTime());
	host().advanceTime(1000);
	EXPECT_EQ(0x02010000u, dev->cdaGetTime());
	dev->pause(true);
	EXPECT_FALSE(cd->playing);
	host().advanceTime(5000);
	EXPECT_EQ(0x02010000u, dev->cdaGetTime());
	dev->pause(false);
	ASSERT_EQ(2u, cd->plays.size());
	EXPECT_EQ(9075, cd->plays[1].startFrame);
	EXPECT_EQ(0x02010000u, dev->cdaGetTime());
	host().advanceTime(2000);
	EXPECT_EQ(0x02030000u, dev->cdaGetTime());

	// Pausing while no track plays forgets the track.
	dev->cdaStop();
	EXPECT_EQ(-1, dev->cdaGetCurTrack());
	dev->pause(true);
	dev->pause(false);
	EXPECT_EQ(2u, cd->plays.size());
	cd->playResult = false;
	EXPECT_FALSE(dev->cdaPlay(4, 0));
	EXPECT_EQ(-1, dev->cdaGetCurTrack());
	EXPECT_TRUE(Testing::expectFatalError([&]() { dev->cdaPlay(0, 0); }, "track > 0"));
}

// The track resumes from a whole CD frame (1/75 s) at or before the place it was paused at, so
// a pause between two frames plays a few milliseconds of it again. The position told afterwards
// is that of the sound heard, not that of the pause: a scene waiting for a place in the track
// would otherwise run a little ahead of its music with every menu opened, for good.
TEST_F(SoundDevice_, AfterAPauseThePositionIsThatOfTheFrameTheTrackResumesFrom) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	const struct {
		uint32 playedMs;   // played between two pauses
		int pauses;
		int resumedFrame;  // the frame the track plays from after the last pause
	} cases[] = {
		{ 1000, 1, 75 },   // on a frame: no sound again
		{ 1005, 1, 75 },   // 5 ms past frame 75
		{ 20, 10, 10 },    // 20 ms a time: the track goes on a frame (13 1/3 ms) each time
		{ 13, 40, 0 },     // less than a frame each time: it stays at its start
		{ 14, 30, 30 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.playedMs << " ms, " << c.pauses << " pauses");
		ASSERT_TRUE(dev->cdaPlay(3, 0));
		for (int i = 0; i < c.pauses; ++i) {
			host().advanceTime(c.playedMs);
			dev->pause(true);
			host().advanceTime(5000);
			dev->pause(false);
		}
		const int frame = cd->plays.back().startFrame;
		EXPECT_EQ(c.resumedFrame, frame);
		// The time stamp of a CD frame: minutes, seconds and frames in BCD, a zero low byte.
		auto stampOf = [](int f) {
			return (uint32)(Util::toBCD((uint8)(f / 4500)) << 24 | Util::toBCD((uint8)(f / 75 % 60)) << 16 |
			                Util::toBCD((uint8)(f % 75)) << 8);
		};
		EXPECT_EQ(stampOf(frame), dev->cdaGetTime());
		host().advanceTime(2000);
		EXPECT_EQ(stampOf(frame + 150), dev->cdaGetTime());
		dev->cdaStop();
	}
}

// A track started part-way plays from a whole CD frame, and its position counts from that frame:
// the stamp the game gives (frames of 13.5 ms) is a little past the frame's start, and the place
// told must not run ahead of the sound into the next frame before the sound gets there.
TEST_F(SoundDevice_, APlayStartedPartWayCountsFromTheFrameItStartsAt) {
	ASSERT_EQ(SoundDevice::kInitOk, start());
	auto stampOf = [](int f) {
		return (uint32)(Util::toBCD((uint8)(f / 4500)) << 24 | Util::toBCD((uint8)(f / 75 % 60)) << 16 |
		                Util::toBCD((uint8)(f % 75)) << 8);
	};
	const struct {
		int startFrame;   // the frame of the stamp the track is started at
		uint32 playedMs;  // played since
		int heardFrame;   // the frame of the sound heard then
	} cases[] = {
		{ 74, 2, 74 },    // 2 ms into frame 74 (it lasts 13 1/3 ms)
		{ 74, 12, 74 },
		{ 74, 14, 75 },
		{ 150 + 74, 10, 150 + 74 },
		{ 40, 0, 40 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "frame " << c.startFrame << ", " << c.playedMs << " ms");
		ASSERT_TRUE(dev->cdaPlay(3, stampOf(c.startFrame)));
		const int from = cd->plays.back().startFrame;
		host().advanceTime(c.playedMs);
		EXPECT_EQ(stampOf(from + (c.heardFrame - c.startFrame)), dev->cdaGetTime());
		dev->cdaStop();
	}
}

// The whole program held (a machine suspended and woken, a drive spinning up) while a track
// plays from the host's track file: its sound goes on after the stall from where it was, and
// so does the play position the scenes wait for (a scene waiting for a place in the track
// would otherwise run ahead of its music, or wait a minute for nothing once the position
// wrapped). A frame within the same millisecond reads the same position.
TEST_F(SoundDevice_, TheCDPositionIsTheTracksOwnAcrossAStall) {
	host().system().setAudioCDManager(new DefaultAudioCDManager(host().mixer()));
	cd = nullptr;
	const Testing::Note notes[] = { { 57, 20000 } };
	const Common::Array<byte> track = Testing::writeWav16(Testing::synthMelody(Common::Array<Testing::Note>(notes, 1), 8000, 4000), 8000);
	ASSERT_TRUE(host().writeGameFile("track03.wav", track.data(), track.size()));
	ASSERT_EQ(SoundDevice::kInitOk, start());
	for (uint32 stall : { 1000u, 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		ASSERT_TRUE(dev->cdaPlay(3, 0x00010000)); // at 1 s
		host().advanceTime(2000);
		ASSERT_EQ(0x00030000u, dev->cdaGetTime());
		host().system().stall(stall);
		EXPECT_EQ(0x00030000u, dev->cdaGetTime()) << "the track stood with the program";
		host().advanceTime(1000);
		EXPECT_EQ(0x00040000u, dev->cdaGetTime());
		EXPECT_EQ(3, dev->cdaGetCurTrack());
		// Paused by the host and resumed: on from the same place.
		dev->pause(true);
		host().advanceTime(5000);
		dev->pause(false);
		EXPECT_EQ(0x00040000u, dev->cdaGetTime());
		host().advanceTime(1000);
		EXPECT_EQ(0x00050000u, dev->cdaGetTime());
		dev->cdaStop();
		EXPECT_EQ(0u, dev->cdaGetTime());
	}
}

} // End of anonymous namespace
