#include <gtest/gtest.h>

#include "audio/audiostream.h"
#include "common/endian.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/voc_writer.h"
#include "nibra/sound_stream.h"

using namespace Nibra;
using NibraFixtures::Bytes;

namespace {

struct StateRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Bytes entry;

	// A plain sound (its positions are whole bytes, so a restore lands exactly) of 90000
	// samples with markers 1, 2, ... after every 5000.
	bool load(byte version, const char *title = "vix") {
		entry.clear();
		for (uint32 part = 0; part < 18; part++) {
			Bytes samples;
			for (uint32 i = 0; i < 5000; i++)
				samples.push_back(NibraFixtures::patternByte(part * 5000 + i, 3));
			if (part == 0) {
				NibraFixtures::putPlainData(entry, 0xA5, samples);
			} else {
				NibraFixtures::putPlainBlock(entry, 2, samples);
			}
			NibraFixtures::putPlainBlock(entry, 4, NibraFixtures::bytesOf({ (int)part + 1, 0 }));
		}
		NibraFixtures::putPlainBlock(entry, 0, Bytes());
		Common::Array<Bytes> entries;
		entries.push_back(entry);
		const Bytes voc = NibraFixtures::vocFileOf('V', entries);
		NibraFixtures::SceneFiles files;
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files) || !host.writeGameFile(dir + "/VOCFILE.DAT", voc.data(), voc.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, title, version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	~StateRig() {
		if (engine)
			engine->assetsUnload();
	}
};

Bytes decoded(const Bytes &entry, uint32 from, uint32 count) {
	SoundDecoder d;
	d.setBlockMode(true, true);
	d.soundOpen(entry.data(), entry.size(), false);
	Bytes all;
	for (uint16 i = 0; all.size() < from + count && !d.soundFault(); i ^= 1) {
		d.soundFillPcmBuffer(i, 16000);
		for (byte b : d.pcmBuffer(i))
			all.push_back(b);
	}
	return Bytes(all.data() + from, count);
}

Bytes buffer(NibraEngine &e, uint16 i) {
	const Common::Array<byte> &b = e.soundStreamer().pcmBuffer(i);
	return Bytes(b.data(), b.size());
}

TEST(NibraSoundState, WhereTheBlockLies) {
	struct Case {
		const char *title;
		byte version;
		int32 offset; // -1: none
		uint16 size;
	};
	for (const Case &c : { Case{ "vix", 3, 903, 82 }, Case{ "gulvern", 0, 504, 190 }, Case{ "vix", 2, -1, 82 },
	                       Case{ "vix", 1, -1, 82 } }) {
		StateRig rig;
		ASSERT_TRUE(rig.load(c.version, c.title));
		NibraEngine &e = *rig.engine;
		const byte *block = e.soundStateBlock();
		if (c.offset < 0)
			EXPECT_FALSE(block) << c.title << (int)c.version;
		else
			EXPECT_EQ(block - e.sceneBlock().data(), c.offset) << c.title << (int)c.version;
		EXPECT_EQ(e.soundGetStateSize(), c.size);
	}
}

TEST(NibraSoundState, AStoppedOutputPacksOnlyItsFlag) {
	StateRig rig;
	ASSERT_TRUE(rig.load(3));
	NibraEngine &e = *rig.engine;
	byte *block = e.soundStateBlock();
	ASSERT_TRUE(block);
	memset(block, 0x55, kSoundStateSize);
	e.soundPackState();
	for (uint i = 0; i < kSoundStateSize; i++)
		ASSERT_EQ(block[i], i == 63 ? 1 : 0x55) << i;
	e.soundPushCue(4, 10);
	e.soundUnpackState();
	EXPECT_TRUE(e.soundStopped());
	EXPECT_TRUE(e.soundCues().empty());
	EXPECT_FALSE(e.soundStream());
}

TEST(NibraSoundState, ThePackedBufferHoldsThePlayPosition) {
	struct Case {
		uint32 clock;
		uint32 position;
		uint32 snapshotStart; // the first sample of the buffer being heard
	};
	for (const Case &c : { Case{ 250, 27562, 16000 }, Case{ 100, 11025, 0 }, Case{ 145, 15986, 0 } }) {
		StateRig rig;
		ASSERT_TRUE(rig.load(3));
		NibraEngine &e = *rig.engine;
		e.soundPlayEntry(0);
		ASSERT_FALSE(e.soundStopped());
		e.midiDriver()->setVocCounter(c.clock);
		e.soundPackState();
		const byte *block = e.soundStateBlock();
		EXPECT_EQ(block[63], 0);
		EXPECT_EQ(READ_LE_UINT32(block + 13), c.position) << c.clock;
		EXPECT_EQ(READ_LE_UINT32(block + 17), c.clock);
		EXPECT_EQ(READ_LE_UINT32(block + 0), c.snapshotStart) << c.clock;
		EXPECT_EQ(READ_LE_UINT32(block + 73), rig.entry.size());
		EXPECT_EQ(block[64], 0xA5);
		// Cues at 5000 and 10000 (and 15000) lie before the position; the one at 20000 not
		// before 27562 only.
		const uint16 due = c.position / 5000;
		EXPECT_EQ(READ_LE_UINT16(block + 61), MIN<uint16>(due, 4)) << c.clock;
		EXPECT_EQ(READ_LE_UINT16(block + 21), 1);
		EXPECT_EQ(READ_LE_UINT32(block + 29), 5000u);
		EXPECT_EQ(READ_LE_UINT32(block + 45), 5000u * 100 / 11025);
	}
}

TEST(NibraSoundState, FourCuesAtMostStayInsideTheBlock) {
	StateRig rig;
	ASSERT_TRUE(rig.load(3));
	NibraEngine &e = *rig.engine;
	e.soundPlayEntry(0);
	for (uint16 i = 0; i < 6; i++)
		e.soundPushCue((uint16)(20 + i), 100 + i);
	e.midiDriver()->setVocCounter(250);
	byte *block = e.soundStateBlock();
	const Bytes behind(block + kSoundStateSize, 16);
	e.soundPackState();
	EXPECT_EQ(READ_LE_UINT16(block + 61), 4);
	EXPECT_EQ(Bytes(block + kSoundStateSize, 16), behind) << "the next section stays untouched";
}

TEST(NibraSoundState, UnpackingPlaysOnFromThePackedPosition) {
	StateRig rig;
	ASSERT_TRUE(rig.load(3));
	NibraEngine &e = *rig.engine;
	e.soundPlayEntry(0);
	e.midiDriver()->setVocCounter(250);
	e.soundPackState();
	e.soundStopAllAndReset();
	e.soundUnpackState();
	EXPECT_FALSE(e.soundStopped());
	EXPECT_EQ(e.currentSoundCue(), 0xFFFF);
	ASSERT_TRUE(e.soundStream());
	EXPECT_EQ(e.soundStream()->numQueuedStreams(), 2u);
	EXPECT_EQ(e.midiDriver()->getVocCounter(), 250u);
	EXPECT_TRUE(e.soundTimingActive());
	EXPECT_EQ(buffer(e, 0), decoded(rig.entry, 27562, 16000));
	EXPECT_EQ(buffer(e, 1), decoded(rig.entry, 27562 + 16000, 16000));
	// The cues before the position are pending again; those decoded anew follow them.
	ASSERT_GE(e.soundCues().size(), 5u);
	EXPECT_EQ(e.soundCues()[0].id, 1);
	EXPECT_EQ(e.soundCues()[3].id, 4);
	EXPECT_EQ(e.soundCues()[3].position, 20000);
	EXPECT_EQ(e.soundCues()[4].id, 6);
}

TEST(NibraSoundState, CatchingUpIsBoundedToOneBuffer) {
	StateRig rig;
	ASSERT_TRUE(rig.load(3));
	NibraEngine &e = *rig.engine;
	e.soundPlayEntry(0);
	e.midiDriver()->setVocCounter(100);
	e.soundPackState();
	byte *block = e.soundStateBlock();
	ASSERT_EQ(READ_LE_UINT32(block + 0), 0u);
	WRITE_LE_UINT32(block + 13, 20000);
	e.soundUnpackState();
	EXPECT_EQ(buffer(e, 0), decoded(rig.entry, 16000, 16000));
}

TEST(NibraSoundState, PausedMusicKeepsTheSoundAsItIs) {
	StateRig rig;
	ASSERT_TRUE(rig.load(3));
	NibraEngine &e = *rig.engine;
	e.soundPlayEntry(0);
	byte *block = e.soundStateBlock();
	memset(block, 0x55, kSoundStateSize);
	e.setMusicPaused(1);
	e.soundPackState();
	EXPECT_EQ(block[63], 0x55);
	block[63] = 1;
	e.soundUnpackState();
	EXPECT_FALSE(e.soundStopped()) << "not unpacked";
}

} // End of anonymous namespace
