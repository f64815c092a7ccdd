// The song buffer's slots: their size for a slot count, loading songs of the music file by
// song number, playing a slot on a music channel with the channel's volume, and the script
// instruction that does each.

#include <gtest/gtest.h>

#include "common/textconsole.h"

#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "nibra/midi_driver.h"

using namespace Nibra;
using NibraFixtures::Bytes;
using NibraFixtures::ScriptAssembler;

namespace {

// Song k: a note with key 60 + k held for minutes (the player's clock runs while a test
// looks), for the player of the runtime's generation.
Bytes song(uint k, byte version) {
	Bytes events;
	if (version == 3)
		events.push_back(0);
	for (int v : { 0x90, 60 + (int)k, 100, 0xFF, 0x7F, 0x80, 60 + (int)k, 0, 10, 0xFF, 0x2F, 0 }) {
		events.push_back((byte)v);
	}
	if (version != 3)
		events.insert_at(0, 0); // the older player's extra header byte
	return NibraFixtures::songRecord(10000, events);
}

struct Rig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;
	Actor *main = nullptr;
	Common::Array<Bytes> songs;
	// Song 1's directory entry points this many bytes before the file's end (0: where it lies).
	uint32 song1FromEnd = 0;
	// Or at this offset of the file (-1: where it lies).
	int64 song1At = -1;

	bool load(const ScriptAssembler &code, byte version, uint32 bigSongLength = 0) {
		NibraFixtures::SceneFiles files;
		files.object.code = code.bytes();
		files.object.keyBitCount = 64;
		if (!NibraFixtures::writeScene(host, "VIX/ENGLISH", files))
			return false;
		for (uint k = 0; k < 3; k++)
			songs.push_back(song(k, version));
		if (bigSongLength)
			songs.push_back(NibraFixtures::patternBytes(bigSongLength, 5));
		Bytes midi = NibraFixtures::midiFileWith(songs);
		if (song1FromEnd)
			WRITE_LE_UINT32(midi.data() + 4 + 6 + 2, midi.size() - song1FromEnd);
		if (song1At >= 0)
			WRITE_LE_UINT32(midi.data() + 4 + 6 + 2, (uint32)song1At);
		if (!host.writeGameFile("VIX/ENGLISH/MIDIFILE.DAT", midi.data(), midi.size()))
			return false;
		engine = NibraFixtures::makeConfiguredEngine(host, "vix", version);
		work.resize(kSceneWorkBufferLarge);
		if (!engine->assetsLoad(0x4000, work.data()))
			return false;
		engine->actorInit(1, 0, 1, 1, 20, 0, 0, 0, 1);
		main = engine->actorGetPtr(engine->sceneGetHandle(1));
		engine->setCurrentActor(engine->sceneGetHandle(1));
		return true;
	}
	int step() { return engine->scriptStep(main, main->pc); }
	~Rig() {
		if (engine)
			engine->assetsUnload();
	}
};

TEST(NibraSongSlots, SlotSizesAndEmptySlots) {
	struct Case {
		byte version;
		uint16 count;
		uint32 buffer;
		uint16 size;
		uint emptySlots;
	};
	const Case cases[] = {
		{ 1, 3, 20000, 6666, 3 },
		{ 3, 3, 30000, 10000, 3 },
		{ 2, 0, 20000, 0, 0 },
		{ 3, 20, 30000, 1500, 16 }, // only the first sixteen slots keep a song number
	};
	for (const Case &c : cases) {
		Rig rig;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield(), c.version)) << (int)c.version;
		NibraEngine &e = *rig.engine;
		EXPECT_EQ(e.songBuffer().size(), c.buffer);
		EXPECT_FALSE(e.songSlotsActive());
		e.sceneEntryInit(c.count);
		EXPECT_TRUE(e.songSlotsActive());
		EXPECT_EQ(e.songSlotCount(), c.count);
		EXPECT_EQ(e.songSlotSize(), c.size) << c.count;
		for (uint i = 0; i < 16; i++)
			EXPECT_EQ(e.slotSong(i), i < c.emptySlots ? 0xFFFFu : 0u) << c.count << " slot " << i;
		e.sceneEntryStop();
		EXPECT_FALSE(e.songSlotsActive());
	}
}

TEST(NibraSongSlots, SongsLoadIntoTheirSlotsAndPlayOnAChannel) {
	Rig rig;
	ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 3, 12000));
	NibraEngine &e = *rig.engine;
	e.sceneEntryInit(3);
	ASSERT_TRUE(e.sceneEntryLoad(2, 1));
	ASSERT_TRUE(e.sceneEntryLoad(0, 2));
	const Bytes &s2 = rig.songs[2], &s0 = rig.songs[0];
	EXPECT_EQ(0, memcmp(e.songBuffer().data() + 10000, s2.data(), s2.size())) << "slot 1 starts 10000 bytes in";
	EXPECT_EQ(0, memcmp(e.songBuffer().data() + 20000, s0.data(), s0.size()));
	EXPECT_EQ(e.slotSong(1), 2u);
	EXPECT_EQ(e.slotSong(2), 0u);
	EXPECT_EQ(e.slotSong(0), 0xFFFFu);
	// A song longer than the room behind its slot is not loaded and changes nothing; it is told,
	// naming the song file, once for the file.
	const Common::Array<byte> before = e.songBuffer();
	Common::forgetFileWarnings();
	{
		Testing::WarningLog log;
		EXPECT_FALSE(e.sceneEntryLoad(3, 2));
		EXPECT_EQ(e.songBuffer(), before);
		EXPECT_EQ(e.slotSong(2), 0u);
		EXPECT_FALSE(e.sceneEntryLoad(4, 0)) << "a song the file does not hold";
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("VIX/ENGLISH/MIDIFILE.DAT: song 3 ")) << log.messages[0].c_str();
	}
	Common::forgetFileWarnings();
	{
		Testing::WarningLog log;
		EXPECT_FALSE(e.sceneEntryLoad(4, 0));
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("VIX/ENGLISH/MIDIFILE.DAT: song 4 is not one")) << log.messages[0].c_str();
	}

	ASSERT_TRUE(e.midiDriver());
	e.sceneEntrySetVolume(4, 40);
	EXPECT_EQ(e.channelVolume(4), 40);
	e.midiPlaySongAtFrame(4, 2);
	EXPECT_TRUE(e.midiDriver()->musicIsSongPlaying(4));
	const MidiPlyrDriver::Track t = e.midiDriver()->track(4);
	// The player gets the song's length word and its six header bytes; it starts behind them.
	EXPECT_EQ(t.data, e.songBuffer().data() + 20000 + 6);
	EXPECT_EQ(t.size, s0.size() - 6);
	e.midiPlaySongAtFrame(5, 2);
	EXPECT_LT(t.volume, e.midiDriver()->track(5).volume) << "channel 4 plays at its 40 %, channel 5 at 100 %";
	e.midiStopSong(5);
	e.midiStopSong(4);
	EXPECT_FALSE(e.midiDriver()->musicIsSongPlaying(4));
	// Channel 6 is not a music channel; a slot without six bytes behind it plays nothing.
	e.midiPlaySongAtFrame(6, 2);
	e.sceneEntryInit(0);
	e.midiPlaySongAtFrame(0, 0xFFFF);
	for (uint16 c = 0; c < 6; c++)
		EXPECT_FALSE(e.midiDriver()->musicIsSongPlaying(c)) << c;
	// A song may run into the next slot while it stays inside the buffer.
	e.sceneEntryInit(3);
	EXPECT_TRUE(e.sceneEntryLoad(3, 1));
	EXPECT_EQ(e.slotSong(1), 3u);
}

// A song channel's song that the buffer cannot hold, whose bytes the music file does not hold,
// or that is not one of the file's songs, is not loaded: the channel has no song, the buffer
// stays as it was, and the music file is told of once.
TEST(NibraSongSlots, AChannelSongOutsideTheBufferOrTheFileIsNotLoaded) {
	struct Case {
		const char *what;
		uint16 channel, song;
		uint32 song1FromEnd;
		const char *told;
		int64 song1At = -1;
	};
	const Case cases[] = {
		{ "longer than the buffer, channel 0", 0, 3, 0, "song 3 of 25000 bytes does not fit the 20000-byte song buffer" },
		{ "longer than the buffer, channel 1", 1, 3, 0, "song 3 of 25000 bytes does not fit the 20000-byte song buffer" },
		{ "past the end of the file, channel 0", 0, 1, 3, "song 1 of 19 bytes at " },
		{ "past the end of the file, channel 1", 1, 1, 3, "song 1 of 19 bytes at " },
		{ "the first song past the file's, channel 0", 0, 4, 0, "song 4 is not one of the file's 4" },
		{ "the first song past the file's, channel 1", 1, 4, 0, "song 4 is not one of the file's 4" },
		{ "the largest song number", 0, 0xFFFF, 0, "song 65535 is not one of the file's 4" },
		// Song 1's bytes on the file's head and entry table, its own entry among them.
		{ "among the entry table, channel 0", 0, 1, 0, "song 1 at 0 lies among the file's entry table, which ends at 28", 0 },
		{ "on its own entry, channel 1", 1, 1, 0, "song 1 at 10 lies among the file's entry table, which ends at 28", 4 + 6 },
	};
	for (const Case &c : cases) {
		Rig rig;
		rig.song1FromEnd = c.song1FromEnd;
		rig.song1At = c.song1At;
		ASSERT_TRUE(rig.load(ScriptAssembler().yield(), 2, 25000)) << c.what;
		NibraEngine &e = *rig.engine;
		ASSERT_EQ(rig.songs[1].size(), 19u);
		const Common::Array<byte> before = e.songBuffer();
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		EXPECT_EQ(e.spriteLoadFromFile(c.song, c.channel), nullptr) << c.what;
		EXPECT_EQ(e.midiChannel(c.channel).loadedLength, 0u) << c.what;
		EXPECT_TRUE(e.songBuffer() == before) << c.what;
		EXPECT_EQ(e.spriteLoadFromFile(c.song, c.channel), nullptr) << c.what << ", asked again";
		ASSERT_EQ(log.messages.size(), 1u) << c.what;
		EXPECT_TRUE(log.messages[0].hasPrefix(Common::String("VIX/ENGLISH/MIDIFILE.DAT: ") + c.told)) << log.messages[0].c_str();
		// A song that fits still comes.
		const byte *place = e.spriteLoadFromFile(2, c.channel);
		ASSERT_NE(place, nullptr) << c.what;
		EXPECT_EQ(e.midiChannel(c.channel).loadedLength, rig.songs[2].size()) << c.what;
		EXPECT_EQ(memcmp(place, rig.songs[2].data(), rig.songs[2].size()), 0) << c.what;
	}
}

TEST(NibraSongSlots, TheInstructionAndItsOperands) {
	for (byte version : { 1, 2 }) {
		ScriptAssembler a;
		a.b(0x2D).b(1).w(2)           // two slots of 10000 bytes
		    .b(0x2D).b(3).w(1).w(1)   // song 1 into slot 1
		    .b(0x2D).b(6).w(3).w(55).w(0x7777) // channel 3 at 55 %; the older runtime has no operands
		    .b(0x2D).b(4).w(3).w(1)   // slot 1 on channel 3
		    .yield();
		Rig rig;
		ASSERT_TRUE(rig.load(a, version)) << (int)version;
		NibraEngine &e = *rig.engine;
		EXPECT_EQ(rig.step(), 0);
		EXPECT_EQ(e.songSlotSize(), 10000);
		EXPECT_EQ(rig.step(), 0);
		EXPECT_EQ(e.slotSong(1), 1u);
		EXPECT_EQ(rig.step(), 0);
		if (version == 1) {
			EXPECT_EQ(e.channelVolume(3), 100) << "no volume in the first runtime";
			continue;
		}
		EXPECT_EQ(e.channelVolume(3), 55);
		EXPECT_EQ(rig.step(), 0);
		ASSERT_TRUE(e.midiDriver());
		EXPECT_TRUE(e.midiDriver()->musicIsSongPlaying(3));
		// The older player starts behind the song's seven header bytes.
		EXPECT_EQ(e.midiDriver()->track(3).data, e.songBuffer().data() + 10000 + 7);
		const byte volume = e.midiDriver()->track(3).volume;
		e.sceneEntrySetVolume(4, 100);
		e.midiPlaySongAtFrame(4, 1);
		EXPECT_EQ(volume, e.midiDriver()->track(4).volume) << "before the newest runtime a song starts at full volume";
	}
}

} // End of anonymous namespace
