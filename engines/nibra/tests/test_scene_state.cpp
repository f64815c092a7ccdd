/*
 * Checks that the engine's runtime state survives a trip through the scene block and through the
 * environment slots kept in an XMS block. Packing writes actors, key bits, timer queues, song
 * slots and song channels into the scene block, and unpacking reads them back; an environment save
 * copies that block to a slot and a start copies it back. The tests put live state into a rig,
 * pack it, disturb the live state and then look for the packed values. Several of them also pin
 * byte offsets inside the block. Saves and starts asked for with requestEnvironments are carried
 * out in environmentRequestsAfterFrame, so the two calls go in pairs.
 */
#include <gtest/gtest.h>

#include "common/endian.h"
#include "fixtures/anim_writer.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/game_writer.h"
#include "fixtures/script_assembler.h"
#include "common/config-manager.h"

using namespace Nibra;
using NibraFixtures::AnimEntry;
using NibraFixtures::Bytes;

namespace {

// Owns the host, the engine and the work buffer of one test. The destructor body unloads the
// assets first, while the work buffer handed to assetsLoad still exists, since members are
// destroyed only after that body has run. A load that failed early leaves the engine null, hence
// the check there.
struct StateRig {
	Testing::TestHost host;
	Common::ScopedPtr<NibraEngine> engine;
	Common::Array<byte> work;

	// midi, when given, is the music file.
	bool load(const char *title, byte version, bool animation = false, const Bytes &midi = Bytes()) {
		// 200 key bits cover the highest one the tests use, 199. With 19 strings the values
		// written by fill stay within 16 bits: the last is 18 * 1111 = 19998.
		NibraFixtures::SceneFiles files;
		files.object.keyBitCount = 200;
		files.object.stringCount = 19;
		files.object.animationFile = animation;
		// The first letter of the title picks the game directory, so a title starting with 'g'
		// gets GULVERN and any other gets VIX.
		const Common::String dir = Common::String(title[0] == 'g' ? "GULVERN" : "VIX") + "/ENGLISH";
		if (!NibraFixtures::writeScene(host, dir, files))
			return false;
		if (!midi.empty() && !host.writeGameFile(dir + "/MIDIFILE.DAT", midi.data(), midi.size()))
			return false;
		if (animation) {
			// One animation of four frames. Frame k has six sound bytes and 8 * 4 = 32 pixels, all
			// of value k, so the frames differ from one another.
			Common::Array<AnimEntry> anims(1);
			anims[0].stream.gulvern = true;
			anims[0].width = 8;
			anims[0].height = 4;
			for (int k = 0; k < 4; k++) {
				anims[0].stream.sound(Bytes(6, (byte)k));
				anims[0].stream.frame(NibraFixtures::encodeByteRun(Bytes(32, (byte)k), 8, 4));
			}
			anims[0].stream.end();
			const Bytes anm = NibraFixtures::animationFile(true, anims);
			if (!host.writeGameFile(dir + "/ANMFILE.DAT", anm.data(), anm.size()))
				return false;
		}
		// The game files have to be on the host before assetsLoad reads them, so the engine is
		// made last.
		engine = NibraFixtures::makeConfiguredEngine(host, title, version);
		work.resize(kSceneWorkBufferLarge);
		return engine->assetsLoad(0x4000, work.data());
	}
	~StateRig() {
		if (engine)
			engine->assetsUnload();
	}
	// Live state in every packed section.
	void fill() {
		// A failing ASSERT here returns from fill only; the calling test goes on unless it checks
		// for the failure itself.
		NibraEngine &e = *engine;
		ASSERT_EQ(e.actorInit(1, 0, 1, 1, 20, 5, 6, 0, 1), 1);
		ASSERT_EQ(e.actorInit(2, 1, 1, 0, 24, -7, 8, 3, 1), 1);
		Actor *a = e.actorGetPtr(e.sceneGetHandle(2));
		a->wait = 9;
		a->moveDx = 0x3456;
		// Two addresses are pushed so that both storage places are in use: the newest, 0x777, sits
		// in the actor's record, and 0x123456 moves to the shared pool.
		e.actorSetPc(a, 0x123456);
		e.actorSetPc(a, 0x000777);
		for (uint i = 0; i < e.stringTableRef().size(); i++)
			e.stringTableRef()[i] = (uint16)(i * 1111);
		// The bits lie on both sides of 120, the border between live and saved bits when an
		// environment is started.
		for (uint16 k : { 5, 70, 130, 199 })
			e.keyBitSet(k);
		e.setWaveLeftPercent(44);
		// Timer queue entries and song-channel entries (of songs the music file does not
		// hold, so that they stay queued) with glides.
		e.midiAddTrack(30, 5);
		e.midiAddTrack(32, -2);
		e.midiAddEvent(31, 7);
		const uint16 markers[3] = { 60, 61, 62 };
		// Channel 1 gets one entry with three markers and one with none, so that both forms are
		// packed.
		e.midiAddTrackEntry(1, 50, 33, 1, 3, markers);
		e.midiAddTrackEntry(1, 51, 34, 1, 0, nullptr);
		// The first call glides the pitch of channel 1 to 4500 in 9 steps, the second the volume
		// of channel 0 to 80 in 12 steps. Glides in progress have a current value, a target and a
		// step count that all need saving.
		e.midiSetChannelParam(1, 3, 4500, 9);
		e.midiSetChannelParam(0, 4, 80, 12);
	}
};

// Returns a copy, so that a result taken before a second pack can still be compared with the block
// after it.
Bytes blockOf(NibraEngine &e) {
	return Bytes(e.sceneBlock().data(), e.sceneBlock().size());
}

// Comparing the whole block catches any packed field that unpacking drops or changes, while the
// single expectations in between show which part of the actor went wrong.
TEST(NibraSceneState, PackUnpackPackGivesTheSameBytes) {
	struct Case {
		const char *title;
		byte version;
		bool animation;
	};
	for (const Case &c : { Case{ "vix", 2, false }, Case{ "vix", 1, false }, Case{ "gulvern", 0, true },
	                       Case{ "vix", 3, true } }) {
		StateRig rig;
		ASSERT_TRUE(rig.load(c.title, c.version, c.animation)) << c.title << (int)c.version;
		rig.fill();
		NibraEngine &e = *rig.engine;
		// Loads a frame and runs its commands so that the animation state is no longer the initial
		// one when it is packed.
		if (c.animation) {
			e.animFileLoadFrame(0, 7, 2);
			e.animFileTickCommands();
		}
		e.sceneBlockPackRuntimeState();
		const Bytes first = blockOf(e);
		// A copy of the record, not a pointer, because unpacking writes over the live actor.
		const Actor before = *e.actorGetPtr(e.sceneGetHandle(2));
		e.sceneBlockUnpackRuntimeState();
		const Actor *after = e.actorGetPtr(e.sceneGetHandle(2));
		ASSERT_TRUE(after) << c.title;
		EXPECT_EQ(after->pc, before.pc);
		EXPECT_EQ(after->returnStack, before.returnStack);
		EXPECT_EQ(after->x, before.x);
		EXPECT_EQ(after->wait, before.wait);
		EXPECT_EQ(after->moveDx, before.moveDx);
		EXPECT_TRUE(e.keyBitTest(199));
		EXPECT_EQ(e.stringTable()[7], 7777);
		// Popping checks that the newest return address came back. It has to be pushed again
		// before the second pack, or the actor and the pool would differ from the first block.
		EXPECT_EQ(e.actorPopPc(e.actorGetPtr(e.sceneGetHandle(2))), 0x777u);
		e.actorSetPc(e.actorGetPtr(e.sceneGetHandle(2)), 0x777);
		e.sceneBlockPackRuntimeState();
		EXPECT_EQ(blockOf(e), first) << c.title << (int)c.version;
	}
}

// The block holds the numbers of the loaded songs, and the song data is fetched from the music
// file again. The test therefore checks the slot table in the block first and the buffer contents
// at the end.
TEST(NibraSceneState, SongSlotsAreKeptAndTheirSongsLoadedAgain) {
	struct Case {
		const char *title;
		byte version;
		uint32 offset; // of the MIDI state in the block
		bool volumes;
	};
	const Case cases[] = {
		{ "vix", 3, 1089, true },
		{ "gulvern", 0, 689, true },
		{ "vix", 2, 396, false },
	};
	Common::Array<Bytes> songs;
	// The three songs have patterns of 20, 21 and 22 bytes with different seeds, so a song in the
	// wrong slot is noticed.
	for (uint k = 0; k < 3; k++)
		songs.push_back(NibraFixtures::songRecord(10000, NibraFixtures::patternBytes(20 + k, k)));
	for (const Case &c : cases) {
		StateRig rig;
		ASSERT_TRUE(rig.load(c.title, c.version, false, NibraFixtures::midiFileWith(songs))) << c.title;
		NibraEngine &e = *rig.engine;
		// Two slots: song 2 goes to slot 0 and song 1 to slot 1. The crossed order keeps song
		// numbers and slot numbers apart in the checks below.
		e.sceneEntryInit(2);
		ASSERT_TRUE(e.sceneEntryLoad(2, 0));
		ASSERT_TRUE(e.sceneEntryLoad(1, 1));
		e.sceneEntrySetVolume(3, 44);
		const uint16 size = e.songSlotSize();
		e.sceneBlockPackRuntimeState();
		// From the offset on come the active flag (1 byte), the slot count, the slot size and then
		// one word for each slot's song, so slot 0 is at 5 and slot 1 at 7.
		const byte *m = e.sceneBlock().data() + c.offset;
		EXPECT_EQ(m[0], 1) << c.title;
		EXPECT_EQ(READ_LE_UINT16(m + 1), 2) << c.title;
		EXPECT_EQ(READ_LE_UINT16(m + 3), size) << c.title;
		EXPECT_EQ(READ_LE_UINT16(m + 5), 2) << c.title;
		EXPECT_EQ(READ_LE_UINT16(m + 7), 1) << c.title;
		if (c.volumes) {
			// Volumes are words starting at 37, so channel 3 is at 37 + 6 = 43. Channel 0 was not
			// set and still has 100.
			EXPECT_EQ(READ_LE_UINT16(m + 37 + 2 * 3), 44) << c.title;
			EXPECT_EQ(READ_LE_UINT16(m + 37), 100) << c.title;
		}
		// Another use of the buffer, then the state comes back and its songs are loaded again.
		e.sceneEntryInit(5);
		e.sceneEntrySetVolume(3, 70);
		ASSERT_TRUE(e.sceneEntryLoad(0, 0));
		// Makes sure the buffer no longer starts with song 2; otherwise the comparison after the
		// restart would prove nothing.
		ASSERT_NE(0, memcmp(e.songBuffer().data(), songs[2].data(), songs[2].size()));
		e.sceneBlockUnpackRuntimeState();
		EXPECT_TRUE(e.songSlotsActive()) << c.title;
		EXPECT_EQ(e.songSlotCount(), 2) << c.title;
		EXPECT_EQ(e.songSlotSize(), size) << c.title;
		EXPECT_EQ(e.slotSong(0), 2u) << c.title;
		EXPECT_EQ(e.slotSong(1), 1u) << c.title;
		// Version 2 has no volumes in its block, so unpacking leaves the live 70 alone. The other
		// two bring back 44.
		EXPECT_EQ(e.channelVolume(3), c.volumes ? 44 : 70) << c.title;
		e.midiRestartChannels();
		EXPECT_EQ(0, memcmp(e.songBuffer().data(), songs[2].data(), songs[2].size())) << c.title;
		// Slot 1 begins one slot size into the buffer.
		EXPECT_EQ(0, memcmp(e.songBuffer().data() + size, songs[1].data(), songs[1].size())) << c.title;
	}
}

// Where the timer queues and the song channels lie in the block, and how a damaged block's
// counts are bounded.
TEST(NibraSceneState, TimerQueuesAndSongChannels) {
	// The channel records follow the song slot state, which takes 61 bytes where volumes are saved
	// and 37 where they are not.
	struct Case {
		const char *title;
		byte version;
		uint32 channels; // the first song channel's record in the block
	};
	const Case cases[] = {
		{ "vix", 3, 1089 + 61 },
		{ "gulvern", 0, 689 + 61 },
		{ "vix", 1, 396 + 37 },
	};
	for (const Case &c : cases) {
		StateRig rig;
		ASSERT_TRUE(rig.load(c.title, c.version)) << c.title;
		rig.fill();
		NibraEngine &e = *rig.engine;
		e.sceneBlockPackRuntimeState();
		const byte *b = e.sceneBlock().data();
		// A queue entry is 6 bytes, a word for the key and a 32-bit due time, and a queue has 32
		// of them. The frame queue thus fills 0 to 191 and the MIDI clock queue starts at 32 * 6 =
		// 192. The second frame entry's time is at 6 + 2 = 8, where present time 1 and delay -2
		// give -1.
		EXPECT_EQ(READ_LE_UINT16(b), 30) << c.title;
		EXPECT_EQ((int32)READ_LE_UINT32(b + 2), 6) << "frame queue: present time 1, delay 5";
		EXPECT_EQ((int32)READ_LE_UINT32(b + 8), -1);
		EXPECT_EQ(READ_LE_UINT16(b + 192), 31);
		EXPECT_EQ(READ_LE_UINT32(b + 194), 7u);
		EXPECT_EQ(READ_LE_UINT32(b + 384), e.midiLastTime());
		EXPECT_EQ(READ_LE_UINT32(b + 388), 1u) << "the frame counter";
		EXPECT_EQ(READ_LE_UINT16(b + 392), 1) << "MIDI clock queue count";
		EXPECT_EQ(READ_LE_UINT16(b + 394), 2) << "frame queue count";
		// A channel record is 161 bytes: five entries of 27 bytes (135), the entry count (2) and
		// three glides of 8 bytes for volume, rate and pitch. Each glide is current, target, steps
		// and default. Volumes are held times 256, so 100 is 25600.
		const byte *ch = b + c.channels;
		EXPECT_EQ(READ_LE_UINT16(ch + 135), 0) << "channel 0 holds no song";
		EXPECT_EQ((int16)READ_LE_UINT16(ch + 137), 25600);
		EXPECT_EQ((int16)READ_LE_UINT16(ch + 139), 80 * 256) << "the volume's target";
		EXPECT_EQ((int16)READ_LE_UINT16(ch + 141), 12);
		EXPECT_EQ((int16)READ_LE_UINT16(ch + 143), 25600) << "the volume's default";
		const byte *ch1 = ch + 161;
		EXPECT_EQ(READ_LE_UINT16(ch1), 50);
		EXPECT_EQ(READ_LE_UINT16(ch1 + 2), 33);
		EXPECT_EQ(ch1[4], 1);
		EXPECT_EQ(READ_LE_UINT16(ch1 + 5), 3);
		// Markers start 7 bytes into the entry, after the song, the done key, a byte and the
		// marker count; the third one is at 7 + 4.
		EXPECT_EQ(READ_LE_UINT16(ch1 + 7 + 4), 62);
		EXPECT_EQ(READ_LE_UINT16(ch1 + 27), 51);
		EXPECT_EQ(READ_LE_UINT16(ch1 + 27 + 2), 34);
		EXPECT_EQ(READ_LE_UINT16(ch1 + 135), 2);
		EXPECT_EQ((int16)READ_LE_UINT16(ch1 + 135 + 2 + 8 * 1 + 6), 2000) << "the rate's default";
		EXPECT_EQ((int16)READ_LE_UINT16(ch1 + 135 + 2 + 8 * 2), 5000) << "the pitch";
		EXPECT_EQ((int16)READ_LE_UINT16(ch1 + 135 + 2 + 8 * 2 + 2), 4500) << "the pitch's target";
		EXPECT_EQ((int16)READ_LE_UINT16(ch1 + 135 + 2 + 8 * 2 + 4), 9);
		EXPECT_EQ(READ_LE_UINT16(ch1 + 2 * 27), 0) << "only the entries held are written";

		// Live changes; then the block brings the queues and the channels back.
		e.midiRemoveTrack(30);
		e.midiRemoveTrack(31);
		e.midiStopAndFireKeys(1);
		e.midiTrackTickAndRemove();
		e.sceneBlockUnpackRuntimeState();
		EXPECT_EQ(e.frameQueue().count, 2) << c.title;
		EXPECT_EQ(e.frameQueue().baseTime, 1);
		// Entry 1 is due at -1 and entry 0 at 6, so entry 1 is next.
		EXPECT_EQ(e.frameQueue().nextIndex, 1) << "the entry due first is searched again";
		EXPECT_EQ(e.frameQueue().nextTime, -1);
		EXPECT_EQ(e.eventQueue().count, 1);
		EXPECT_EQ(e.eventQueue().nextTime, 7);
		EXPECT_EQ(e.midiChannel(1).entryCount, 2);
		EXPECT_EQ(e.midiChannel(1).entries[1].doneKey, 34);
		EXPECT_EQ(e.midiChannel(1).pitch.target, 4500);
		EXPECT_EQ(e.midiChannel(0).volume.steps, 12);

		// Damaged counts are bounded to the tables.
		WRITE_LE_UINT16(e.sceneBlockData() + 392, 40);
		WRITE_LE_UINT16(e.sceneBlockData() + c.channels + 161 + 135, 9);
		e.sceneBlockUnpackRuntimeState();
		EXPECT_EQ(e.eventQueue().count, 32);
		EXPECT_EQ(e.midiChannel(1).entryCount, 5);
	}
}

// An environment started again brings back its song channels' songs and the MIDI time it was
// saved at.
TEST(NibraSceneState, AStartPlaysTheSongChannelsAgain) {
	Common::Array<Bytes> songs;
	// The note is held for the two-byte delta 0xFF 0x7F, which is 127 * 128 + 127 = 16383 ticks,
	// so the song does not end by itself during the test.
	Bytes events = NibraFixtures::bytesOf({ 0, 0x90, 60, 100, 0xFF, 0x7F, 0x80, 60, 0, 10, 0xFF, 0x2F, 0 });
	songs.push_back(NibraFixtures::songRecord(10000, events));
	songs.push_back(NibraFixtures::songRecord(5000, events));
	StateRig rig;
	ASSERT_TRUE(rig.load("vix", 3, false, NibraFixtures::midiFileWith(songs)));
	NibraEngine &e = *rig.engine;
	e.timerInit();
	e.keyBitSet(2);
	ASSERT_TRUE(e.midiDriver());
	rig.host.advanceTime(50);
	e.timerTick();
	e.midiAddTrackEntry(0, 1, 40, 1, 0, nullptr);
	// Due 20 ticks after the present MIDI time; the end of the test uses it to show that the clock
	// really went back.
	e.midiAddEvent(41, 20);
	EXPECT_TRUE(e.midiDriver()->musicIsSongPlaying(0));
	e.environmentPackToXms(1);
	const uint32 saved = e.midiLastTime();
	// Song, queued event and key bit are taken away and the song slots stopped. The 300 that pass
	// next also carry the live clock well beyond the saved time.
	e.midiStopAndFireKeys(0);
	e.midiRemoveTrack(41);
	e.keyBitClear(40);
	e.sceneEntryInit(2);
	e.sceneEntryStop();
	rig.host.advanceTime(300);
	e.timerTick();
	ASSERT_FALSE(e.midiDriver()->musicIsSongPlaying(0));
	// The arguments are a mask of slots to save, the slot to start (0 for none) and whether queued
	// sounds are played first. This starts slot 1 without saving.
	e.requestEnvironments(0, 1, false);
	e.environmentRequestsAfterFrame();
	EXPECT_EQ(e.midiChannel(0).entryCount, 1);
	EXPECT_TRUE(e.midiDriver()->musicIsSongPlaying(0)) << "its song plays again";
	EXPECT_EQ(e.midiChannel(0).loadedLength, songs[1].size());
	EXPECT_EQ(e.midiChannel(0).rate.current, 5000);
	EXPECT_EQ(e.midiDriver()->getTimeCounter(), saved) << "the MIDI clock goes back to the saved time";
	EXPECT_EQ(e.eventQueue().count, 1);
	rig.host.advanceTime(150);
	e.timerTick();
	EXPECT_FALSE(e.keyBitTest(41));
	rig.host.advanceTime(60);
	e.timerTick();
	EXPECT_TRUE(e.keyBitTest(41)) << "20 ticks after the saved time";
	// With the music off the songs are not started again.
	e.midiStopAndFireKeys(0);
	// After this call the channel entry is still restored, but its song stays silent.
	e.musicSetEnabled(1);
	e.requestEnvironments(0, 1, false);
	e.environmentRequestsAfterFrame();
	EXPECT_EQ(e.midiChannel(0).entryCount, 1);
	EXPECT_FALSE(e.midiDriver()->musicIsSongPlaying(0));
}

TEST(NibraSceneState, SaveMasksAndSlots) {
	StateRig rig;
	ASSERT_TRUE(rig.load("vix", 2));
	rig.fill();
	NibraEngine &e = *rig.engine;
	const uint32 size = e.sceneBlockSize();
	// Slot n lies at (n - 1) * size in this block. Slot 0 does not exist, which is why bit 0 of a
	// save mask has no effect.
	const XmsBlock &env = e.xmsBlock(e.environmentHandle());
	e.requestEnvironments(1, 0, false);
	e.environmentRequestsAfterFrame();
	for (uint32 i = 0; i < 5 * size; i++)
		ASSERT_EQ(env.data[i], 0) << "bit 0 saves nothing";
	e.requestEnvironments((1 << 1) | (1 << 3), 0, false);
	e.environmentRequestsAfterFrame();
	const Bytes block = blockOf(e);
	EXPECT_EQ(Bytes(env.data.data(), size), block) << "slot 1";
	EXPECT_EQ(Bytes(env.data.data() + 2 * size, size), block) << "slot 3";
	EXPECT_EQ(Bytes(env.data.data() + size, size), Bytes(size, 0)) << "slot 2 untouched";
	// A slot the scripts name that the block does not hold ends the game, naming their file.
	EXPECT_TRUE(Testing::expectFatalError([&] { e.environmentPackToXms(0); }, "NIBRA.OBJ: Invalid environment XMS destination 0"));
	// The block holds five slots rounded up to whole kilobytes.
	const uint16 outside = (uint16)(env.size / size + 1);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.environmentPackToXms(outside); },
	                                      "NIBRA.OBJ: Environment XMS destination"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.environmentUnpackFromXms(outside); },
	                                      "NIBRA.OBJ: Environment XMS source"));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.environmentUnpackFromXms(0); }, "NIBRA.OBJ: Invalid environment XMS source 0"));
}

TEST(NibraSceneState, AStartKeepsTheLiveKeyboardBits) {
	StateRig rig;
	ASSERT_TRUE(rig.load("vix", 2));
	rig.fill();
	NibraEngine &e = *rig.engine;
	// Bits are changed in both directions on both sides of 120 after the save, so that a restored
	// bit and a kept one can be told apart in either state.
	e.keyBitSet(121);
	e.environmentPackToXms(2);
	e.keyBitClear(121);
	e.keyBitClear(130);
	e.keyBitSet(140);
	e.keyBitClear(5);
	e.keyBitSet(9);
	e.actorGetPtr(e.sceneGetHandle(2))->x = 0;
	e.requestEnvironments(0, 2, false);
	e.environmentRequestsAfterFrame();
	EXPECT_TRUE(e.keyBitTest(130)) << "saved";
	EXPECT_TRUE(e.keyBitTest(121)) << "saved: from 120 on";
	EXPECT_FALSE(e.keyBitTest(140)) << "saved";
	EXPECT_FALSE(e.keyBitTest(5)) << "live: below 120";
	EXPECT_TRUE(e.keyBitTest(9)) << "live: below 120";
	EXPECT_TRUE(e.keyBitTest(66)) << "an environment was started";
	// Positions are held in units of 1/4096, and fill placed this actor at -7.
	EXPECT_EQ(e.actorGetPtr(e.sceneGetHandle(2))->x, -7 * 4096);
	EXPECT_EQ(e.environmentStarts(), 1u);
}

TEST(NibraSceneState, ASaveWaitsForTheQueuedSounds) {
	StateRig rig;
	ASSERT_TRUE(rig.load("vix", 2));
	rig.fill();
	NibraEngine &e = *rig.engine;
	const uint32 size = e.sceneBlockSize();
	const XmsBlock &env = e.xmsBlock(e.environmentHandle());
	ASSERT_TRUE(e.vocQueuePush(1, 0, 20));
	e.requestEnvironments(1 << 1, 0, false);
	e.environmentRequestsAfterFrame();
	EXPECT_EQ(Bytes(env.data.data(), size), Bytes(size, 0)) << "not while a sound is queued";
	// The mask is remembered as deferred, so the scripts need not ask again.
	EXPECT_EQ(e.environmentSaveDeferred(), 1 << 1);
	e.vocQueuePlayAll();
	e.keyBitSet(150);
	// An empty request is enough: the deferred save is carried out by the next after-frame call
	// that finds the queue idle.
	e.requestEnvironments(0, 0, false);
	e.environmentRequestsAfterFrame();
	EXPECT_EQ(e.environmentSaveDeferred(), 0);
	EXPECT_EQ(Bytes(env.data.data(), size), blockOf(e)) << "saved once the queue is idle";
	// Asked with the queued sounds played first, it is saved at once.
	ASSERT_TRUE(e.vocQueuePush(1, 0, 20));
	e.requestEnvironments(1 << 2, 0, true);
	e.environmentRequestsAfterFrame();
	EXPECT_EQ(Bytes(env.data.data() + size, size), blockOf(e));
}

TEST(NibraSceneState, TheSoundQueueOfTheNewestRuntime) {
	StateRig rig;
	ASSERT_TRUE(rig.load("vix", 3));
	NibraEngine &e = *rig.engine;
	ASSERT_TRUE(e.vocQueuePush(4, 0x83, 20));
	e.setWaveBalancePercent(12);
	e.setMixerVolumePercent(34);
	e.sceneBlockPackRuntimeState();
	// In this version the sound queue state sits between the timer queues, which end at 396, and
	// the song slots. The pointer is read again after the second pack, so it must keep pointing
	// into the block.
	const byte *q = e.sceneBlock().data() + 396;
	EXPECT_EQ(q[0], 12);
	EXPECT_EQ(q[6], 34);
	EXPECT_EQ(READ_LE_UINT16(q + 7), 4);
	EXPECT_EQ(READ_LE_UINT16(q + 9), 3);
	EXPECT_EQ(READ_LE_UINT16(q + 11), 0xFFFF);
	EXPECT_EQ(q[7 + 30], 1);
	EXPECT_EQ(READ_LE_UINT16(q + 505), 1);
	// A damaged count is bounded.
	WRITE_LE_UINT16(e.sceneBlockData() + 396 + 9, 40);
	WRITE_LE_UINT16(e.sceneBlockData() + 396 + 505, 0x31);
	e.sceneBlockUnpackRuntimeState();
	// The bounded values are in the live state after unpacking; packing again makes them visible
	// in the block.
	e.sceneBlockPackRuntimeState();
	EXPECT_EQ(READ_LE_UINT16(q + 9), 12);
	EXPECT_EQ(READ_LE_UINT16(q + 505), 1);
}

} // End of anonymous namespace

namespace {

// A script saves environment 1, changes its key bits and moves an actor, and starts the
// environment again: the saved state comes back, the live keyboard bits stay.
TEST(NibraSceneState, AScriptSavesAndStartsAnEnvironment) {
	// The script passes the save twice. First key 100 is clear, so it clears 125, sets 100 and
	// starts slot 1, which resumes behind the save. Key 100 is below 120 and stays set, so the
	// jump to "restored" is taken; key 125 is above and is set again, which leads to the stop.
	for (byte version : { 2, 3 }) {
		Testing::TestHost host;
		NibraFixtures::SceneFiles files;
		files.object.keyBitCount = 128;
		NibraFixtures::ScriptAssembler a;
		a.spawn(2, 1, 0x03, "idle", 10, 10, 0).keyBit(125, 1);
		a.b(0x1F).w(1); // save environment 1
		a.jumpIf(100, 1, "restored");
		a.keyBit(125, 0).setPosition(2, 50, 50).keyBit(100, 1);
		a.b(0x20).w(1); // start environment 1
		a.label("idle").waitKeySet(127);
		a.label("restored").jumpIf(125, 1, "done").waitKeySet(127);
		a.label("done").stop(1);
		files.object.code = a.bytes();
		ASSERT_TRUE(NibraFixtures::writeScene(host, "VIX/ENGLISH", files));
		ConfMan.setBool("shown_peripheral_warning", true, host.target());
		ConfMan.setBool("nibra_language_chosen", true, host.target());
		Common::ScopedPtr<NibraEngine> e = NibraFixtures::makeEngine(host, "vix", version);
		EXPECT_EQ(host.runEngine(e.get(), 200).getCode(), Common::kNoError);
		// Had the saved bit not come back, the script would wait for key 127, which nothing sets,
		// until the 200 frames were used up.
		EXPECT_EQ(host.framesAtQuitRequest(), 0u) << "the restored script found its saved key bit, version "
		                                          << (int)version;
		EXPECT_EQ(e->environmentStarts(), 1u);
	}
}

} // End of anonymous namespace
