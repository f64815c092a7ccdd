// The FM sound driver on a recording chip: commands from its ring, music and effect starts with
// the effect channels' priorities, the channels' sequences as register writes (instruments,
// frequencies, keys, volume), the rhythm messages, and the guards against broken sequences.

#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/endian.h"

#include "testing/testing.h"

#include "fixtures/sound_files.h"
#include "veltrink/sound_driver_scd.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

struct Rig {
	RecordingChipMaker maker;
	MessageHandler messages;
	Common::ScopedPtr<RaveloMCDAudioDriver> driver;
	Bytes data;

	explicit Rig(const FMDriverFile &file) : Rig(file.build()) {}
	explicit Rig(const Bytes &bytes) {
		driver.reset(new RaveloMCDAudioDriver(nullptr, &messages, &maker));
		data = bytes;
		EXPECT_TRUE(driver->init());
		EXPECT_TRUE(driver->loadData(data.data(), data.size()));
		driver->setVolume(255, 255);
	}
	RecordingChip &chip() { return *maker.chips[0]; }
	void tick(int n = 1) {
		for (int i = 0; i < n; ++i) {
			SegaAudioInterface::MutexLock lock = driver->chip()->stackLockMutex();
			driver->timerCallbackA();
		}
	}
	// The writes since mark to reg of part.
	Common::Array<int> written(uint8 part, uint8 reg, uint from = 0) const {
		Common::Array<int> values;
		const RecordingChip &c = *maker.chips[0];
		for (uint i = from; i < c.writes.size(); ++i)
			if (c.writes[i].part == part && c.writes[i].reg == reg)
				values.push_back(c.writes[i].value);
		return values;
	}
};

// The key register's writes for one chip slot.
Common::Array<int> keys(const Rig &r, int slot) {
	Common::Array<int> out;
	for (int v : r.written(0, 0x28))
		if ((v & 7) == slot)
			out.push_back(v);
	return out;
}

FMDriverFile fileWith(const Bytes &music0) {
	FMDriverFile f;
	f.instruments.push_back(fmInstrument(0x07, 0x10)); // algorithm 7: four carriers
	f.instruments.push_back(fmInstrument(0x32, 0x20)); // algorithm 2: operator 4 only
	f.setMusic(0, musicTrack(music0));
	return f;
}

// A long effect note on its one channel.
Common::Array<Bytes> effectTrack(int channels = 1) {
	Common::Array<Bytes> t;
	for (int c = 0; c < channels; ++c)
		t.push_back(bytesOf({ 0xE2, 0x00, 0x20, 0x60, 0x00, 0x7F, 0xFF }));
	return t;
}

TEST(FMDriver, MusicLoadsTheInstrumentSetsTheFrequencyAndKeysByTheGate) {
	// Program 0, semitone 0x30 for 4 steps at gate 64, level 127; a rest; the end.
	Rig r(fileWith(bytesOf({ 0xE2, 0x00, 0x30, 0x04, 0x40, 0x7F, 0xE0, 0x08, 0xFF })));
	EXPECT_EQ(0xE9, r.chip().last(0, 0x26));
	EXPECT_EQ(0x3F, r.chip().last(0, 0x27));
	r.driver->doCommand(63, 0);
	r.tick(); // the music's first tick steps only the rhythm channels
	EXPECT_EQ(-1, r.chip().last(0, 0xB0));
	r.tick();
	EXPECT_EQ(0x07, r.chip().last(0, 0xB0));
	EXPECT_EQ(0x01, r.chip().last(0, 0x30));
	EXPECT_EQ(0x04, r.chip().last(0, 0x3C));
	EXPECT_EQ(0x27, r.chip().last(0, 0x8C));
	// 4 x 2048 + 644: block 4, frequency number 644.
	EXPECT_EQ((4 * 2048 + 644) >> 8, r.chip().last(0, 0xA4));
	EXPECT_EQ((4 * 2048 + 644) & 0xFF, r.chip().last(0, 0xA0));
	// Every carrier of algorithm 7 at the note's full level: total level 0x10 + 127 - 127.
	const uint8 tl[] = { 0x40, 0x44, 0x48, 0x4C };
	for (uint8 reg : tl)
		EXPECT_EQ(0x10, r.chip().last(0, reg)) << (int)reg;
	// The silence of the sound's start, then the key on.
	EXPECT_EQ(Common::Array<int>({ 0x00, 0xF0 }), keys(r, 0));
	// Gate 64 of 4 steps keys off after 2 tempo steps; at speed 255 those come at ticks 4 and 5.
	r.tick(2);
	EXPECT_EQ(Common::Array<int>({ 0x00, 0xF0 }), keys(r, 0));
	r.tick();
	EXPECT_EQ(Common::Array<int>({ 0x00, 0xF0, 0x00 }), keys(r, 0));
}

TEST(FMDriver, TheChannelsEndingRaiseTheStatusEvents) {
	Rig r(fileWith(bytesOf({ 0x30, 0x01, 0x00, 0x7F, 0xFF })));
	r.driver->doCommand(63, 0);
	r.tick(2);
	EXPECT_EQ(0x00, r.driver->getStatus() & 0x80);
	r.tick(2);
	// The last music channel ended: bit 7, with no effect running bit 6, and the count of the
	// ends of FM channels (five at once, then channel 0).
	EXPECT_EQ(0xC6, r.driver->getStatus());
	EXPECT_EQ(0, r.driver->state().activeMusicChannels);
}

TEST(FMDriver, CommandsAreTakenOnePerTickAndTheFullRingRefusesTheNewest) {
	FMDriverFile f = fileWith(bytesOf({ 0xFF }));
	for (int id = 0; id < 3; ++id)
		f.setEffect(id, effectTrack());
	Rig r(f);
	r.driver->doCommand(0, 0);   // takes a slot and does nothing
	r.driver->doCommand(200, 0); // ignored
	r.driver->doCommand(1, 0);
	r.tick();
	EXPECT_FALSE(r.driver->channel(9).busy());
	r.tick();
	EXPECT_TRUE(r.driver->channel(9).busy());

	Rig full(f);
	for (int i = 0; i < 40; ++i)
		full.driver->doCommand(i < 31 ? 0 : 2, 0);
	// 31 commands wait; the ninth and later are refused rather than emptying the ring.
	full.tick(30);
	EXPECT_FALSE(full.driver->channel(9).busy());
	full.tick();
	EXPECT_FALSE(full.driver->channel(9).busy());
	full.tick();
	EXPECT_FALSE(full.driver->channel(9).busy());

	// Commands refused while the ring is full are told once, whichever they are and however
	// often it fills again: a script sending commands in a loop does not fill the log.
	Rig told(f);
	Testing::WarningLog log;
	for (int round = 0; round < 3; ++round) {
		for (int i = 0; i < 40; ++i)
			told.driver->doCommand(i < 31 ? 0 : 1 + i % 2, 0);
		told.tick(40);
	}
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].contains("Command list full, command 2 dropped")) << log.messages[0].c_str();
}

TEST(FMDriver, OneChannelEffectsTakeChannelNineThenEightAndADuplicateRestarts) {
	FMDriverFile f = fileWith(bytesOf({ 0xFF }));
	for (int id = 0; id < 62; ++id)
		f.setEffect(id, effectTrack(id >= 49 ? 2 : 1));
	Rig r(f);
	const struct {
		int command;
		bool busy8, busy9;
		uint8 last8, last9;
	} steps[] = {
		{ 2, false, true, 0, 2 },
		{ 3, true, true, 3, 2 },
		{ 4, true, true, 3, 2 },  // both taken by one-channel effects: dropped
		{ 3, true, true, 3, 2 },  // the same id restarts on its channel
	};
	for (const auto &s : steps) {
		r.driver->doCommand(s.command, 0);
		r.tick();
		EXPECT_EQ(s.busy8, r.driver->channel(8).busy()) << s.command;
		EXPECT_EQ(s.busy9, r.driver->channel(9).busy()) << s.command;
		EXPECT_EQ(s.last8, r.driver->state().lastSfxId[0]) << s.command;
		EXPECT_EQ(s.last9, r.driver->state().lastSfxId[1]) << s.command;
		EXPECT_EQ(128, r.driver->channel(9).getPrio());
	}
	EXPECT_EQ(0x1E30, r.chip().effectMask);

	// A two-channel effect takes 8 and 9 at priority 0; a one-channel effect then takes 9.
	Rig two(f);
	two.driver->doCommand(50, 0);
	two.tick();
	EXPECT_TRUE(two.driver->channel(8).busy());
	EXPECT_TRUE(two.driver->channel(9).busy());
	EXPECT_EQ(0, two.driver->channel(9).getPrio());
	two.driver->doCommand(5, 0);
	two.tick();
	EXPECT_EQ(5, two.driver->state().lastSfxId[1]);
	EXPECT_EQ(128, two.driver->channel(9).getPrio());
	// Music stops the running effects too.
	two.driver->doCommand(63, 0);
	two.tick();
	EXPECT_FALSE(two.driver->channel(8).busy());
	EXPECT_FALSE(two.driver->channel(9).busy());
}

TEST(FMDriver, AnEffectOwnsItsChipChannelAndTheMusicGetsItsVoiceBack) {
	// Music on every FM channel, program 1 (algorithm 2), long notes.
	FMDriverFile f;
	f.instruments.push_back(fmInstrument(0x07, 0x10));
	f.instruments.push_back(fmInstrument(0x32, 0x20));
	Common::Array<Bytes> track;
	for (int c = 0; c < 6; ++c)
		track.push_back(bytesOf({ 0xE2, 0x01, 0x30, 0x80, 0x00, 0x7F, 0xFF }));
	track.push_back(bytesOf({ 0xFF }));
	track.push_back(bytesOf({ 0xFF }));
	f.setMusic(0, track);
	f.setEffect(0, Common::Array<Bytes>(1, bytesOf({ 0xE2, 0x00, 0x24, 0x02, 0x00, 0x7F, 0xFF })));
	Rig r(f);
	r.driver->doCommand(63, 0);
	r.tick(3);
	EXPECT_EQ(0x32, r.chip().last(1, 0xB2)); // chip channel 5 holds the music's instrument
	r.driver->doCommand(1, 0);
	r.tick();
	EXPECT_EQ(0x07, r.chip().last(1, 0xB2)); // the effect's instrument
	EXPECT_EQ((3 * 2048 + 644) >> 8, r.chip().last(1, 0xA6)); // the effect's note, semitone 0x24
	const uint mark = r.chip().writes.size();
	r.tick();
	// While the effect owns chip channel 5 the music's voice there writes nothing.
	EXPECT_EQ(0u, r.written(1, 0xB2, mark).size() + r.written(1, 0x42, mark).size());
	r.tick(4); // the effect's note of 2 steps ends with the sequence
	EXPECT_FALSE(r.driver->channel(9).busy());
	EXPECT_EQ(0x1E00, r.chip().effectMask);
	EXPECT_EQ(0x32, r.chip().last(1, 0xB2)); // the music's voice is back
}

TEST(FMDriver, LowVolumeStopsTheMusicOnceAndResetClearsEverything) {
	const struct {
		uint8 level;
		bool plays;
	} cases[] = { { 20, false }, { 21, true } };
	for (const auto &c : cases) {
		Rig r(fileWith(bytesOf({ 0x30, 0x40, 0x00, 0x7F, 0xFF })));
		r.driver->doCommand(63, 0);
		r.tick(2);
		r.driver->setVolume(c.level, 255);
		r.tick();
		EXPECT_EQ(c.plays, r.driver->channel(0).busy()) << (int)c.level;
	}
	Rig r(fileWith(bytesOf({ 0x30, 0x01, 0x00, 0x7F, 0xFF })));
	r.driver->doCommand(63, 0);
	r.tick(4);
	r.messages.write(1, 2, 3);
	ASSERT_NE(0, r.driver->getStatus());
	r.driver->doCommand(241, 0);
	EXPECT_EQ(0, r.driver->getStatus());
	EXPECT_FALSE(r.messages.hasNewMsg());
	EXPECT_EQ(0, r.driver->state().musicVolume);
	EXPECT_EQ(0, r.driver->state().masterVolume);
}

// Damaged tables of the driver's file: the first music's table entry, its track header, its first
// channel's offset and the first instrument's offset point outside the data. Starting the music
// stops the engine with a message naming the file and the damage.
TEST(FMDriver, DamagedTablesAreToldByTheFileAndWhat) {
	const Bytes good = fileWith(bytesOf({ 0xE2, 0x00, 0x30, 0x04, 0x40, 0x7F, 0xFF })).build();
	const uint32 musicTable = 7680 + 2630;
	const uint32 musicSize = good.size() - musicTable;
	const uint32 header = musicTable + READ_BE_UINT32(good.data() + musicTable);
	struct Case {
		const char *name;
		uint32 at, value;
		const char *message;
	};
	const Case cases[] = {
		{ "track past the data", musicTable, 0x00FFFF00,
		  "FMWR_1.BIN: getTrack(): music track 0 lies at 16776960, outside its track data" },
		{ "header cut by the end", musicTable, musicSize - 2,
		  "FMWR_1.BIN: startSound(): the track header of sound 63 runs past its track data" },
		{ "channel outside", header, 0x7FFFFFF0,
		  "FMWR_1.BIN: startSound(): the sequence of channel 0 of sound 63 lies outside its track data" },
		{ "instrument outside", 0, 7680 - 3, "FMWR_1.BIN: setProgram(): instrument 0 lies at 7677" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes damaged = good;
		WRITE_BE_UINT32(damaged.data() + c.at, c.value);
		Rig r(damaged);
		r.driver->doCommand(63, 0);
		r.tick(2);
		EXPECT_TRUE(Testing::expectFatalError([&]() { r.driver->getStatus(); }, c.message));
	}
}

TEST(FMDriver, ReadsOutsideTheSequenceAndBadIdsStopTheEngine) {
	{
		// The last sequence of the track data: a rhythm note without its three bytes.
		FMDriverFile f = fileWith(bytesOf({ 0xFF }));
		f.setMusic(0, musicTrack(bytesOf({ 0xFF }), bytesOf({ 0xFF }), bytesOf({ 0x63, 0x01 })));
		Rig r(f);
		r.driver->doCommand(63, 0);
		// The tick falls silent; the engine thread's next call raises the error.
		r.tick();
		EXPECT_FALSE(r.driver->channel(7).busy());
		EXPECT_TRUE(Testing::expectFatalError([&]() { r.driver->getStatus(); },
		                                      "FMWR_1.BIN: addToMessage(): Invalid memory access attempt (the sequence of sound 63 reads outside its track data)"));
	}
	{
		Rig r(fileWith(bytesOf({ 0xFD, 0xFF, 0xFF, 0xF0, 0x00 }))); // a jump before the sequence
		r.driver->doCommand(63, 0);
		r.tick(2);
		EXPECT_TRUE(Testing::expectFatalError([&]() { r.driver->doCommand(1, 0); },
		                                      "FMWR_1.BIN: jump(): Invalid memory access attempt (the sequence of sound 63 jumps outside its track data)"));
	}
	{
		Rig r(fileWith(bytesOf({ 0xFF })));
		r.driver->doCommand(123, 0); // ignored, never reaches the start
		r.tick();
		EXPECT_FALSE(r.driver->channel(0).busy());
	}
}

// An operand a sequence gives outside the driver's table stops the engine naming the file.
TEST(FMDriver, AnOperandOutsideItsTableNamesTheFile) {
	struct Case {
		Bytes sequence;
		const char *message;
	};
	const Case cases[] = {
		{ bytesOf({ 0xE3, 0x04, 0x30, 0x01, 0xFF }),
		  "FMWR_1.BIN: op_panPos(): Assertion failed: *data < ARRAYSIZE(flags) (pan position 4 in the sequence of sound 63)" },
		{ bytesOf({ 0xEB, 0x01, 0x04, 0x30, 0x01, 0xFF }),
		  "FMWR_1.BIN: op_panEffect(): Assertion failed: _panEffectType < 4 (pan effect 4 in the sequence of sound 63)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Rig r(fileWith(c.sequence));
		r.driver->doCommand(63, 0);
		EXPECT_TRUE(Testing::expectFatalError([&]() {
			r.tick(2);
			r.driver->getStatus();
		}, c.message));
	}
}

TEST(FMDriver, ASequenceThatJumpsWithoutANoteIsStoppedInsteadOfHanging) {
	// A jump onto itself.
	Rig r(fileWith(bytesOf({ 0xEA, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xFD })));
	r.driver->doCommand(63, 0);
	r.tick(2);
	EXPECT_FALSE(r.driver->channel(0).busy());
}

TEST(FMDriver, AStepThatReadsManyBytesWithoutANoteIsStopped) {
	// Bytes that are neither opcodes nor notes are passed over, but a step reads no more than
	// kMaxBytesPerStep of them: a jump back over many of them cannot hold the audio side for the
	// square of the data. Below the bound the note after them plays.
	struct Case {
		uint32 filler;
		bool plays;
	};
	const Case cases[] = { { 100, true }, { RaveloMCDSndChannel::kMaxBytesPerStep + 1, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.filler);
		Bytes sequence(c.filler, 0);
		Testing::appendAll(sequence, bytesOf({ 0x30, 0x01, 0x00, 0x7F, 0xFF }));
		Rig r(fileWith(sequence));
		r.driver->doCommand(63, 0);
		r.tick(2);
		bool keyedOn = false;
		for (int v : keys(r, 0))
			keyedOn = keyedOn || (v & 0xF0) != 0;
		EXPECT_EQ(c.plays, keyedOn);
	}
}

TEST(FMDriver, TooShortDriverDataIsRefused) {
	RecordingChipMaker maker;
	RaveloMCDAudioDriver driver(nullptr, nullptr, &maker);
	const Bytes data(7680 + 2630, 0);
	const struct {
		uint32 size;
		bool ok;
	} cases[] = { { 0, false }, { 7679, false }, { 7680 + 2629, false }, { 7680 + 2630, true } };
	for (const auto &c : cases)
		EXPECT_EQ(c.ok, driver.loadData(data.data(), c.size)) << c.size;
	EXPECT_FALSE(driver.loadData(nullptr, 20000));
}

TEST(FMDriver, RhythmNotesBecomeOneMessagePerTick) {
	// Rhythm A: instrument 3 (0x63), length 1, level byte 0x80 at channel volume 0x7F00:
	// level (0x80 x 127) / 512 = 31. Rhythm B: instrument 5, level byte 0x40: 15.
	Rig r(fileWith(bytesOf({ 0xFF })));
	FMDriverFile f = fileWith(bytesOf({ 0xFF }));
	f.setMusic(0, musicTrack(bytesOf({ 0xFF }), bytesOf({ 0x63, 0x01, 0x00, 0x80, 0xFF }),
	                         bytesOf({ 0x65, 0x01, 0x00, 0x40, 0xFF })));
	Rig rr(f);
	rr.driver->doCommand(63, 0);
	rr.tick();
	ASSERT_TRUE(rr.messages.hasNewMsg());
	uint8 a, b, c;
	rr.messages.read(a, b, c);
	EXPECT_EQ(3, a);
	EXPECT_EQ((5 << 3) | (31 & 7), b);
	EXPECT_EQ(((31 & 0x18) << 2) | 15, c);
}

// Frequencies written to chip channel 0 as pitches (block x 2048 + number), in order.
Common::Array<int> frequencies(const Rig &r) {
	Common::Array<int> out;
	const RecordingChip &c = *r.maker.chips[0];
	for (uint i = 0; i + 1 < c.writes.size(); ++i)
		if (c.writes[i].part == 0 && c.writes[i].reg == 0xA4 && c.writes[i + 1].reg == 0xA0)
			out.push_back(c.writes[i].value * 256 + c.writes[i + 1].value);
	return out;
}

TEST(FMDriverSequence, NotesRepeatsJumpsAndTranspositionAsFrequencies) {
	const int c4 = 4 * 2048 + 644;      // semitone 0x30
	const int d4 = 4 * 2048 + 722;      // semitone 0x32
	const int c5 = 5 * 2048 + 644;      // semitone 0x3C
	const struct {
		const char *name;
		Bytes seq;
		Common::Array<int> expected;
		int ticks;
	} cases[] = {
		// Each note of one step at speed 255 (a step almost every tick).
		{ "repeat 1 twice, one semitone up (delta 32 x 8)", bytesOf({ 0xE6, 0x30, 0x01, 0x00, 0x7F, 0xE7, 0x02, 0x00, 0x20, 0x30, 0x01, 0x00, 0x7F, 0xFF }),
		  { c4, 4 * 2048 + 682, c4 }, 8 },
		{ "transpose +12", bytesOf({ 0xEC, 0x0C, 0x30, 0x01, 0x00, 0x7F, 0xFF }), { c5 }, 3 },
		{ "short note keeps the length", bytesOf({ 0x30, 0x01, 0x00, 0x7F, 0xB2, 0x00, 0x7F, 0xFF }), { c4, d4 }, 5 },
		{ "subroutine and return", bytesOf({ 0xFE, 0x00, 0x00, 0x00, 0x09, 0x30, 0x01, 0x00, 0x7F, 0xFF, 0x32, 0x01, 0x00, 0x7F, 0xFF }),
		  { d4, c4 }, 5 },
		{ "portamento over two steps", bytesOf({ 0x30, 0x01, 0x00, 0x7F, 0xF0, 0x02, 0x32, 0x08, 0x00, 0x7F, 0xFF }),
		  { c4, c4, 4 * 2048 + 682, d4 }, 10 },
		// Semitone 0x60 after the transposition lies above 0x5FFF: the bend ends there,
		// 7 x 2048 + 1215 + (255 x 73) / 256.
		{ "portamento stops at 0x5FFF", bytesOf({ 0x30, 0x01, 0x00, 0x7F, 0xF0, 0x01, 0xEC, 0x30, 0x30, 0x08, 0x00, 0x7F, 0xFF }),
		  { c4, c4, 7 * 2048 + 1215 + 72 }, 10 },
		{ "theme A B A", bytesOf({ 0xF6, 0x30, 0x01, 0x00, 0x7F, 0xF7, 0x32, 0x01, 0x00, 0x7F, 0xF7, 0x3C, 0x01, 0x00, 0x7F, 0xFF }),
		  { c4, d4, c4, c5 }, 9 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Rig r(fileWith(c.seq));
		r.driver->doCommand(63, 0);
		r.tick(c.ticks);
		EXPECT_EQ(c.expected, frequencies(r));
	}
}

TEST(FMDriverSequence, StereoOffSetsBothSpeakerBitsAtTheNextPanWrite) {
	// Pan position 0 (left only), then a note.
	Rig r(fileWith(bytesOf({ 0xE2, 0x00, 0xE3, 0x00, 0x30, 0x10, 0x00, 0x7F, 0xE3, 0x02, 0x30, 0x01, 0x00, 0x7F, 0xFF })));
	r.driver->doCommand(63, 0);
	r.tick(2);
	EXPECT_EQ(0x80, r.chip().last(0, 0xB4));
	r.driver->doCommand(243, 0);
	EXPECT_EQ(0x80, r.chip().last(0, 0xB4)); // not rewritten at once
	r.tick(40);
	EXPECT_EQ(0xC0, r.chip().last(0, 0xB4));
}

} // End of anonymous namespace

namespace {

TEST(FMDriverOnTheChip, MusicSoundsOnTheHostsFMEmulation) {
	Audio::MixerImpl mixer(44100);
	MessageHandler messages;
	RaveloMCDAudioDriver driver(&mixer, &messages);
	ASSERT_TRUE(driver.init());
	const Bytes data = fileWith(bytesOf({ 0xE2, 0x00, 0x30, 0x40, 0x00, 0x7F, 0xFF })).build();
	ASSERT_TRUE(driver.loadData(data.data(), data.size()));
	driver.setVolume(255, 255);
	driver.doCommand(63, 0);
	Common::Array<int16> out;
	out.resize(44100 / 2 * 2, 0);
	mixer.mixCallback((byte *)out.data(), out.size() * 2);
	int loud = 0;
	for (int16 v : out)
		loud += v > 1000 || v < -1000;
	EXPECT_GT(loud, 1000);
}

} // End of anonymous namespace

namespace {

TEST(FMDriverSequence, TheNoteLevelChannelVolumeAndDriverLevelGiveTheCarrierLevels) {
	// Instrument total level 0x10 (program 0, algorithm 7: every operator a carrier) or 0x20
	// (program 1, algorithm 2: operator 4 only). Level out of 127 = v / 2 + 64 with
	// v = velocity - (127 - volume); the register gets total level + 127 - out.
	const struct {
		const char *name;
		Bytes seq;
		uint8 master;
		int tl4, tl1;
	} cases[] = {
		{ "full level", bytesOf({ 0xE2, 0x00, 0x30, 0x08, 0x00, 0x7F, 0xFF }), 255, 0x10, 0x10 },
		{ "velocity 64", bytesOf({ 0xE2, 0x00, 0x30, 0x08, 0xC0, 0xFF }), 255, 0x10 + 127 - 96, 0x10 + 127 - 96 },
		{ "channel volume 64", bytesOf({ 0xE2, 0x00, 0xEE, 0x40, 0x30, 0x08, 0x00, 0x7F, 0xFF }), 255, 0x10 + 127 - 96,
		  0x10 + 127 - 96 },
		{ "silent note stays at 64", bytesOf({ 0xE2, 0x00, 0x30, 0x08, 0x80, 0xFF }), 255, 0x10 + 127 - 64, 0x10 + 127 - 64 },
		{ "driver level 128 halves it", bytesOf({ 0xE2, 0x00, 0x30, 0x08, 0xC0, 0xFF }), 128, 0x10 + 127 - 48, 0x10 + 127 - 48 },
		{ "driver level 200", bytesOf({ 0xE2, 0x00, 0x30, 0x08, 0x00, 0x7F, 0xFF }), 200, 0x10 + 127 - 99, 0x10 + 127 - 99 },
		// Operator 1 is no carrier: it keeps the instrument's own level.
		{ "operator 4 only", bytesOf({ 0xE2, 0x01, 0x30, 0x08, 0x00, 0x7F, 0xFF }), 255, 0x20, 0x20 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Rig r(fileWith(c.seq));
		r.driver->setVolume(255, c.master);
		r.driver->doCommand(63, 0);
		r.tick(2);
		EXPECT_EQ(c.tl4, r.chip().last(0, 0x4C));
		EXPECT_EQ(c.tl1, r.chip().last(0, 0x40));
	}
}

TEST(FMDriverSequence, AGateOf127TiesTheNextNote) {
	Rig r(fileWith(bytesOf({ 0xE2, 0x00, 0x30, 0x01, 0x7F, 0x7F, 0x32, 0x01, 0x00, 0x7F, 0xFF })));
	r.driver->doCommand(63, 0);
	r.tick(8);
	int keyOns = 0;
	for (int v : r.written(0, 0x28))
		keyOns += v == 0xF0;
	EXPECT_EQ(1, keyOns);
	EXPECT_EQ((4 * 2048 + 722) >> 8, r.chip().last(0, 0xA4));
	EXPECT_EQ((4 * 2048 + 722) & 0xFF, r.chip().last(0, 0xA0));
}

} // End of anonymous namespace
