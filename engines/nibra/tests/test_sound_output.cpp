#include <gtest/gtest.h>

#include "audio/audiostream.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/voc_writer.h"
#include "fixtures/script_assembler.h"
#include "common/config-manager.h"
#include "nibra/sound_stream.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

// A scene of a title whose sound file holds the given entries.
struct WaveRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;

	bool load(const Bytes &vocFile, const char *title, byte version) {
		NibraFixtures::SceneFiles files;
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files) ||
		    !host.writeGameFile(dir + "/VOCFILE.DAT", vocFile.data(), vocFile.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, title, version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	~WaveRig() {
		if (engine)
			engine->assetsUnload();
	}
};

// The PCM a sound decodes to, buffer after buffer, as a decoder of its bytes in memory gives it.
Bytes expectedPcm(const Bytes &entry, bool compressed, bool blockMode, uint32 total) {
	SoundDecoder d;
	d.setBlockMode(blockMode, blockMode);
	Bytes out;
	if (!d.soundOpen(entry.data(), entry.size(), compressed))
		return out;
	const uint16 length = blockMode ? 16000 : 20000;
	for (uint16 i = 0; out.size() < total && !d.soundFault(); i ^= 1) {
		d.soundFillPcmBuffer(i, length);
		for (uint k = 0; k < length && out.size() < total; k++)
			out.push_back(d.pcmBuffer(i)[k]);
	}
	return out;
}

Bytes bufferBytes(NibraEngine &e, uint16 index) {
	const Common::Array<byte> &b = e.soundStreamer().pcmBuffer(index);
	return Bytes(b.data(), b.size());
}

TEST(NibraWaveOutput, BothBuffersOfASoundGoToTheQueuingStream) {
	struct Case {
		const char *what;
		const char *title;
		byte version;
		bool compressed;
		uint16 length;
	};
	const Case cases[] = {
		{ "compressed, newest runtime", "vix", 3, true, 16000 },
		{ "plain, window mode", "vix", 2, false, 20000 },
		{ "plain, gulvern blocks", "gulvern", 0, false, 16000 },
	};
	for (const Case &c : cases) {
		Bytes entry;
		if (c.compressed) {
			entry = NibraFixtures::compressedSpeech(50000, 12000);
		} else {
			Bytes samples;
			for (uint32 i = 0; i < 45000; i++)
				samples.push_back((byte)(i * 7 + (i >> 9)));
			NibraFixtures::putPlainData(entry, 0xA5, samples);
			NibraFixtures::putPlainBlock(entry, 0, Bytes());
		}
		Common::Array<Bytes> entries;
		entries.push_back(NibraFixtures::compressedSpeech(10));
		entries.push_back(entry);
		WaveRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::vocFileOf(c.compressed ? 'W' : 'V', entries), c.title, c.version)) << c.what;
		NibraEngine &e = *rig.engine;
		e.soundPlayEntry(1);
		EXPECT_EQ(e.currentSoundCue(), 0xFFFF) << c.what;
		EXPECT_FALSE(e.soundStopped()) << c.what;
		ASSERT_TRUE(e.soundStream()) << c.what;
		EXPECT_EQ(e.soundStream()->numQueuedStreams(), 2u) << c.what;
		EXPECT_EQ(e.soundStream()->getRate(), 11025) << c.what;
		EXPECT_TRUE(e.soundHandleActive()) << c.what;
		const Bytes expected = expectedPcm(entry, c.compressed, c.length == 16000, 2u * c.length);
		ASSERT_EQ(expected.size(), 2u * c.length) << c.what;
		EXPECT_EQ(bufferBytes(e, 0), Bytes(expected.data(), c.length)) << c.what;
		EXPECT_EQ(bufferBytes(e, 1), Bytes(expected.data() + c.length, c.length)) << c.what;
		ASSERT_EQ(rig.host.playedSounds().size(), 1u) << c.what;
		EXPECT_EQ(rig.host.playedSounds()[0].channelVolume, 255) << c.what;
		EXPECT_EQ(rig.host.playedSounds()[0].balance, 0) << c.what;
	}
}

TEST(NibraWaveOutput, ABadEntryEndsAtOnceWithoutASound) {
	for (byte version : { 2, 3 }) {
		WaveRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", version));
		NibraEngine &e = *rig.engine;
		e.soundPlayEntry(5);
		EXPECT_EQ(e.currentSoundCue(), 0) << (int)version;
		EXPECT_TRUE(e.soundStopped()) << (int)version;
		EXPECT_FALSE(e.soundStream()) << (int)version;
		EXPECT_TRUE(rig.host.playedSounds().empty()) << (int)version;
	}
}

TEST(NibraWaveOutput, TheServiceRefillsOneBufferOnceOneIsPlayedOut) {
	const Bytes entry = NibraFixtures::compressedSpeech(70000);
	Common::Array<Bytes> entries;
	entries.push_back(entry);
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileOf('W', entries), "vix", 3));
	NibraEngine &e = *rig.engine;
	e.soundPlayEntry(0);
	ASSERT_TRUE(e.soundStream());
	e.soundServiceWaveBuffers();
	EXPECT_EQ(e.soundNextBuffer(), 0) << "both buffers still queued: nothing refilled";
	// 16000 samples at 11025 Hz last a little over 1.45 s.
	uint32 waited = 0;
	while (e.soundStream()->numQueuedStreams() > 1 && waited < 3000) {
		rig.host.advanceTime(20);
		waited += 20;
		if (e.soundStream()->numQueuedStreams() > 1) {
			e.soundServiceWaveBuffers();
			ASSERT_EQ(e.soundNextBuffer(), 0) << "refilled with both buffers queued, at " << waited;
		}
	}
	EXPECT_GE(waited, 1300u);
	EXPECT_LE(waited, 1500u);
	ASSERT_EQ(e.soundStream()->numQueuedStreams(), 1u);
	e.soundServiceWaveBuffers();
	EXPECT_EQ(e.soundNextBuffer(), 1);
	EXPECT_EQ(e.soundStream()->numQueuedStreams(), 2u);
	const Bytes expected = expectedPcm(entry, true, true, 48000);
	EXPECT_EQ(bufferBytes(e, 0), Bytes(expected.data() + 32000, 16000));
	e.soundServiceWaveBuffers();
	EXPECT_EQ(e.soundNextBuffer(), 1) << "one refill per played-out buffer";
}

TEST(NibraWaveOutput, SampleRatesSnap) {
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", 3));
	NibraEngine &e = *rig.engine;
	const uint32 cases[][2] = { { 9000, 9000 }, { 9001, 11025 }, { 11999, 11025 }, { 12000, 12000 }, { 20000, 20000 },
		                        { 20001, 22050 }, { 22999, 22050 }, { 23000, 23000 } };
	for (const auto &c : cases) {
		e.soundSetSampleRate(c[0]);
		EXPECT_EQ(e.soundSampleRate(), c[1]) << c[0];
	}
}

TEST(NibraWaveOutput, WaveSettingsAndMediaMode) {
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", 3));
	NibraEngine &e = *rig.engine;
	e.setWaveLeftPercent(40);
	e.setWaveLeftPercent(255);
	EXPECT_EQ(e.waveLeftPercent(), 40) << "255 keeps the value";
	e.setWaveLeftPercent(150);
	EXPECT_EQ(e.waveLeftPercent(), 100);
	e.setWaveLeftPercent(0xFFFF);
	EXPECT_EQ(e.waveLeftPercent(), 0);
	e.setWaveBalancePercent(255);
	EXPECT_EQ(e.waveBalancePercent(), 100);
	e.setMixerVolumePercent(70);
	e.setWaveRightPercent(30);
	EXPECT_EQ(e.mixerVolumePercent(), 70);
	EXPECT_EQ(e.waveRightPercent(), 30);

	e.setMediaMode(3);
	EXPECT_EQ(e.mediaModeOn(), 1);
	EXPECT_EQ(e.mediaModeLatch(), 1);
	e.setMediaMode(0);
	EXPECT_EQ(e.mediaModeOn(), 1) << "mode 0 changes nothing";
	e.setMediaMode(1);
	EXPECT_EQ(e.mediaModeLatch(), 1);
	e.restoreWaveStateAfterSceneStart();
	EXPECT_EQ(e.mediaModeOn(), 1);
	EXPECT_EQ(e.mediaModeLatch(), 1);
	EXPECT_EQ(e.mediaModeValue(), 0);
	EXPECT_EQ(e.waveBalancePercent(), 100);
	EXPECT_EQ(e.mixerVolumePercent(), 70);
	e.setMediaMode(2);
	EXPECT_EQ(e.mediaModeOn(), 0);
	EXPECT_EQ(e.mediaModeLatch(), 0);
}

TEST(NibraWaveOutput, PausingStopsTheSoundClock) {
	for (byte version : { 2, 3 }) {
		Common::Array<Bytes> entries;
		entries.push_back(NibraFixtures::compressedSpeech(60000));
		WaveRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::vocFileOf('W', entries), "vix", version));
		NibraEngine &e = *rig.engine;
		ASSERT_TRUE(e.midiDriver());
		e.soundPlayEntry(0);
		rig.host.advanceTime(100);
		const uint32 before = e.midiDriver()->getVocCounter();
		EXPECT_GE(before, 9u);
		e.soundPauseOrResume(1);
		EXPECT_TRUE(e.soundPaused());
		rig.host.advanceTime(500);
		EXPECT_EQ(e.midiDriver()->getVocCounter(), before) << (int)version;
		// The 100 ms the mixer played before the pause, in whole frames of the host's rate.
		const uint64 rate = rig.host.mixer()->getOutputRate();
		EXPECT_EQ(rig.host.mixer()->getSoundElapsedTime(e.soundHandle()), (uint32)(100 * rate / 1000 * 1000 / rate)) << (int)version;
		if (version == 3) {
			EXPECT_FALSE(e.soundTimingActive());
		}
		e.soundPauseOrResume(0);
		rig.host.advanceTime(100);
		EXPECT_GT(e.midiDriver()->getVocCounter(), before + 5) << (int)version;
		EXPECT_EQ(e.soundTimingSuspended(), version == 3);
	}
}

// --- Cues ---

TEST(NibraSoundCues, DueCuesFireByTheSoundClock) {
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", 3));
	NibraEngine &e = *rig.engine;
	MidiPlyrDriver *driver = e.midiDriver();
	ASSERT_TRUE(driver);
	// 11025 samples are one second: 100 hundredths.
	e.soundPushCue(9, 0);
	driver->setVocCounter(2);
	e.soundCueTick();
	EXPECT_EQ(e.currentSoundCue(), 0xFFFF) << "time 0 is not yet below the clock less 2";
	driver->setVocCounter(3);
	e.soundCueTick();
	EXPECT_EQ(e.currentSoundCue(), 9);
	EXPECT_TRUE(e.soundCues().empty());

	e.soundPushCue(1, 11025);
	e.soundPushCue(2, 11025 * 2);
	e.soundPushCue(5, 11025 * 3);
	ASSERT_EQ(e.soundCues().size(), 3u);
	EXPECT_EQ(e.soundCues()[1].time, 200);
	driver->setVocCounter(400);
	e.soundCueTick();
	EXPECT_EQ(e.currentSoundCue(), 2) << "both list cues fire in one tick";
	ASSERT_EQ(e.soundCues().size(), 1u);
	e.soundCueTick();
	EXPECT_EQ(e.currentSoundCue(), 5) << "the other one on the next";
	EXPECT_TRUE(e.soundCues().empty());
}

TEST(NibraSoundCues, ListCapacity) {
	{
		WaveRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", 3));
		NibraEngine &e = *rig.engine;
		e.soundPushCue(7, 10);
		e.soundPushCue(7, 20);
		EXPECT_EQ(e.soundCues().size(), 1u) << "the same id twice in a row is kept once";
		for (uint i = 1; i < 39; i++)
			e.soundPushCue((uint16)(100 + i), (int32)i);
		ASSERT_EQ(e.soundCues().size(), 39u);
		e.soundPushCue(500, 1000);
		ASSERT_EQ(e.soundCues().size(), 39u);
		EXPECT_EQ(e.soundCues()[38].id, 500) << "a new cue replaces the newest";
		EXPECT_EQ(e.soundCues()[37].id, 137);
	}
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", 2));
	NibraEngine &e = *rig.engine;
	for (uint i = 0; i < 19; i++)
		e.soundPushCue(7, (int32)i);
	EXPECT_EQ(e.soundCues().size(), 19u) << "older runtimes keep repeated ids";
	e.soundPushCue(8, 100);
	EXPECT_EQ(e.soundCues().size(), 19u);
	EXPECT_EQ(e.soundCues()[18].id, 7);
}

TEST(NibraSoundCues, TheEndCueStopsTheSound) {
	for (byte version : { 2, 3 }) {
		Common::Array<Bytes> entries;
		entries.push_back(NibraFixtures::compressedSpeech(30000));
		WaveRig rig;
		ASSERT_TRUE(rig.load(NibraFixtures::vocFileOf('W', entries), "vix", version));
		NibraEngine &e = *rig.engine;
		e.soundPlayEntry(0);
		ASSERT_FALSE(e.soundStopped());
		// The end was decoded into the second buffer; a cue behind it is dropped with it.
		ASSERT_EQ(e.soundCues().size(), 1u);
		EXPECT_EQ(e.soundCues()[0].id, 0);
		EXPECT_EQ(e.soundCues()[0].position, 30000);
		e.soundPushCue(3, 31000);
		e.midiDriver()->setVocCounter(30000 * 100 / 11025 + 3);
		e.soundCueTick();
		EXPECT_EQ(e.currentSoundCue(), 0) << (int)version;
		EXPECT_TRUE(e.soundStopped());
		EXPECT_TRUE(e.soundCues().empty());
		EXPECT_FALSE(e.soundHandleActive());
	}
}

TEST(NibraSoundCues, TheSoundClockWithoutAMusicDriver) {
	Common::Array<Bytes> entries;
	entries.push_back(NibraFixtures::compressedSpeech(60000));
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileOf('W', entries), "vix", 3));
	NibraEngine &e = *rig.engine;
	e.midiPlyrStop();
	e.soundPlayEntry(0);
	rig.host.advanceTime(300);
	// Hundredths of the mixer's playing time, rounded up.
	const uint32 ms = rig.host.mixer()->getSoundElapsedTime(e.soundHandle());
	EXPECT_GT(ms, 200u);
	EXPECT_EQ(e.soundClockNow(), (ms + 9) / 10);
}

TEST(NibraSoundCues, DriftToTheMusicDriver) {
	WaveRig rig;
	ASSERT_TRUE(rig.load(NibraFixtures::vocFileBytes(1), "vix", 3));
	NibraEngine &e = *rig.engine;
	MidiPlyrDriver *driver = e.midiDriver();
	ASSERT_TRUE(driver);
	driver->setVocCounter(1400);
	for (int i = 0; i < 10; i++)
		driver->vocSrUpdateCounters();
	e.soundUpdateVocTiming();
	EXPECT_EQ(e.soundBlocksPlayed(), 10);
	// Ten 16000-byte buffers at 11025 Hz last 1451 hundredths.
	EXPECT_EQ(e.midiCounterAdjust(), 51);

	e.setMidiCounterAdjust(12);
	const int16 steps[] = { 2, 2, 2, 2, 1, 1, 1, 1, 0 };
	for (int16 s : steps)
		EXPECT_EQ(e.midiGetCounterAdjustment(), s);
	e.setMidiCounterAdjust(-7);
	EXPECT_EQ(e.midiGetCounterAdjustment(), -2);
	EXPECT_EQ(e.midiCounterAdjust(), -5);
	EXPECT_EQ(e.midiGetCounterAdjustment(), -1);
}

} // End of anonymous namespace

namespace {

// A scene whose script queues a compressed sound with markers and waits for what its cues
// raise: key bit 3 at marker 1, key bit 4 at marker 2, the end key and the idle queue's bits.
TEST(NibraSoundCues, AQueuedSoundRaisesItsKeyBitsAsItPlays) {
	for (byte version : { 2, 3 }) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.object.keyBitCount = 128;
		NibraFixtures::ScriptAssembler a;
		a.b(0x17).w(0).b(1).w(100); // queue sound 0; key bit 100 at its end
		a.waitKeySet(3).waitKeyClear(4).waitKeySet(4).waitKeyClear(3).waitKeySet(100).waitKeySet(2).waitKeySet(3);
		a.stop(1);
		files.object.code = a.bytes();
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		Common::Array<Bytes> entries;
		entries.push_back(NibraFixtures::compressedSpeech(30000, 10000));
		const Bytes voc = NibraFixtures::vocFileOf('W', entries);
		ASSERT_TRUE(host.writeGameFile("VIX/ENGLISH/VOCFILE.DAT", voc.data(), voc.size()));
		ConfMan.setBool("shown_peripheral_warning", true, host.target());
		ConfMan.setBool("nibra_language_chosen", true, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", version);
		EXPECT_EQ(host.runEngine(e.get(), 3000).getCode(), Common::kNoError);
		EXPECT_EQ(host.framesAtQuitRequest(), 0u) << "the script saw every cue (version " << (int)version << ")";
		// 30000 samples last 2.72 s; the newest runtime's clock follows the buffers the mixer
		// has taken, which it takes a little ahead.
		EXPECT_GE(host.millis(), 2500u) << "not before the sound was heard, version " << (int)version;
		EXPECT_LE(host.millis(), 3500u) << "version " << (int)version;
		ASSERT_FALSE(host.playedSounds().empty());
		EXPECT_EQ(host.playedSounds()[0].streamRate, 11025);
	}
}

// The animation's sound, a plain voice stream stored in chunks before its first frame, plays
// from memory: the first buffer holds its samples as stored.
TEST(NibraWaveOutput, TheAnimationsSoundPlaysFromMemory) {
	const Bytes samples = NibraFixtures::patternBytes(3000, 9);
	Bytes voice;
	NibraFixtures::putPlainData(voice, 0xA5, samples);
	NibraFixtures::putPlainBlock(voice, 0, Bytes());
	Common::Array<NibraFixtures::AnimEntry> anims(1);
	NibraFixtures::AnimEntry &a = anims[0];
	a.stream.gulvern = true;
	a.width = 8;
	a.height = 4;
	a.framesPerSecond = 10;
	a.soundLength = voice.size();
	for (uint k = 0; k < 3; k++) {
		const uint32 from = k * voice.size() / 3, to = (k + 1) * voice.size() / 3;
		a.stream.sound(Bytes(voice.data() + from, to - from));
	}
	a.stream.rects(Bytes(), 0);
	a.stream.frame(NibraFixtures::encodeByteRun(Bytes(32, 10), 8, 4));
	a.stream.end();
	const Bytes anmFile = NibraFixtures::animationFile(true, anims);
	WaveRig rig;
	NibraFixtures::SceneFiles files;
	files.object.animationFile = true;
	files.object.stringCount = 19;
	ASSERT_TRUE(NibraFixtures::writeScene(rig.host, "VIX/ENGLISH", files));
	ASSERT_TRUE(rig.host.writeGameFile("VIX/ENGLISH/ANMFILE.DAT", anmFile.data(), anmFile.size()));
	rig.engine = NibraFixtures::makeConfiguredEngine(rig.host, "vix", 3);
	rig.work.resize(kSceneWorkBufferLarge);
	ASSERT_TRUE(rig.engine->assetsLoad(0x4000, rig.work.data()));
	NibraEngine &e = *rig.engine;
	e.animFileLoadFrame(0, 0, 1);
	e.soundPlayEntry(0xFFFF);
	EXPECT_FALSE(e.soundStopped());
	const Bytes first = bufferBytes(e, 0);
	ASSERT_GE(first.size(), samples.size());
	EXPECT_EQ(Bytes(first.data(), samples.size()), samples);
}

} // End of anonymous namespace
