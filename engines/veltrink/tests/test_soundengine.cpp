// The sound front: the FM and PCM status blocks, CD tracks with their restore, start-up
// failures and the sound block of a save, on a recording device.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/str-array.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/recording_chip.h"
#include "fixtures/recording_parts.h"
#include "veltrink/soundengine.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// Members are initialised in declaration order: the log must exist before the device that records
// into it, and the device before the front that is built on it. Front itself never deletes dev.
struct Front {
	Common::StringArray log;
	RecDevice *dev;
	ConsoleSound snd;
	Front() : dev(new RecDevice(log)), snd(dev) {}
};

// The type argument decides which remembered command changes: 1 the music, 2 the effect, 0 neither
// or, with command 255, both. Command 255 with type 1 turns 10 and 20 into 0 and 20. An effect
// command is not always kept as its own number: 61 leaves 0 where 40 leaves 40.
TEST(ConsoleSound, FMCommandsKeepTheLastMusicAndEffect) {
	struct Case {
		int command, type;
		uint8 music, sfx;
	};
	// From music 10 and effect 20.
	const Case cases[] = {
		{255, 1, 0, 20}, {61, 2, 10, 0}, {255, 0, 0, 0}, {241, 0, 10, 20}, {30, 1, 30, 20}, {40, 2, 10, 40},
	};
	for (const Case &c : cases) {
		Front f;
		f.snd.fmSendCommand(10, 1, 1);
		f.snd.fmSendCommand(20, 0, 2);
		f.snd.fmSendCommand(c.command, 1, c.type);
		// The command reaches the device whatever the status remembers, so even 241, which changes
		// neither value, must be the last call logged.
		EXPECT_EQ(Common::String::format("fm %d 1", c.command), f.log.back());
		EXPECT_EQ(c.music, f.snd.fmGetStatus()->lastMusicCommand) << c.command << " " << c.type;
		EXPECT_EQ(c.sfx, f.snd.fmGetStatus()->lastSfxCommand) << c.command << " " << c.type;
	}
}

TEST(ConsoleSound, UpdateTakesTheDeviceStatusAndEndsCommandsOnANewNibble) {
	Front f;
	f.snd.fmSendCommand(10, 1, 1);
	f.snd.fmSendCommand(20, 0, 2);
	f.dev->pcmStatus = 2;
	f.dev->resource = 7;
	f.dev->fmStatus = 0xC0; // nibble unchanged: the end bits are not looked at
	f.snd.update();
	EXPECT_EQ(2, f.snd.pcmGetStatus()->deviceStatus);
	EXPECT_EQ(7, f.snd.pcmGetStatus()->currentResource);
	EXPECT_EQ(10, f.snd.fmGetStatus()->lastMusicCommand);
	EXPECT_EQ(20, f.snd.fmGetStatus()->lastSfxCommand);
	// The low nibble goes from 0 to 1, so now the end bits count: 0x40 ends the effect and leaves
	// the music. Only the nibble is kept as the device status, hence 1 and not 0x41.
	f.dev->fmStatus = 0x41;
	f.snd.update();
	EXPECT_EQ(10, f.snd.fmGetStatus()->lastMusicCommand);
	EXPECT_EQ(0, f.snd.fmGetStatus()->lastSfxCommand);
	EXPECT_EQ(1, f.snd.fmGetStatus()->deviceStatus);
	// The nibble has to change again, here from 1 to 2, or bit 0x80 would be passed over and the
	// music would stay at 10.
	f.dev->fmStatus = 0x82;
	f.snd.update();
	EXPECT_EQ(0, f.snd.fmGetStatus()->lastMusicCommand);
}

// Only start-up code 0 counts as success. cdaPlay() hands the device a number one lower than its
// argument, so 3 is played as 2, and the error for 5 speaks of track 4.
TEST(ConsoleSound, StartUpFailuresAndCDTracks) {
	for (int code : {0, 1, 2, 3}) {
		Front f;
		f.dev->initResult = code;
		EXPECT_EQ(code == 0, f.snd.init(nullptr)) << code;
	}
	Front f;
	f.snd.cdaPlay(3);
	EXPECT_EQ("cda.play 2 00000000", f.log.back());
	f.dev->cdOk = false;
	EXPECT_TRUE(Testing::expectFatalError([&]() { f.snd.cdaPlay(5); }, "Failed to start Audio CD track no. 4."));
	f.log.clear();
	// No state was loaded, so there is no track to restore and the device must not be called.
	f.snd.cdaRestore();
	EXPECT_TRUE(f.log.empty());
}

// The stream owns its buffer and frees it on return, so the bytes are copied out into the result.
Bytes saved(Front &f, SaveFlags flags) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	f.snd.saveState(&out, flags);
	return Bytes(out.getData(), out.getData() + out.size());
}

// The block is the four-byte tag, two bytes of resource, then block flag, last music command and
// reduced volume: 9 bytes, where temporary and in-game saves stop. Other saves add a track byte,
// making 10, and four bytes of time, making 14, unless the track is -1.
TEST(ConsoleSound, TheSoundBlockByFlagsAndTrack) {
	struct Case {
		SaveFlags flags;
		int track;
		uint32 size;
	};
	const Case cases[] = {
		{kSaveTemp, 3, 9}, {kSaveInGame, 3, 9}, {0, 3, 14}, {0, 1, 14}, {0, -1, 10}, {kSaveSceneData, 2, 14},
	};
	for (const Case &c : cases) {
		Front f;
		f.dev->resource = 0x0102;
		// The device's resource number gets into the PCM status through update().
		f.snd.update();
		f.snd.pcmBlock(1);
		f.snd.fmSendCommand(9, 1, 1);
		f.snd.reduceVolume2(true);
		f.dev->curTrack = c.track;
		f.dev->time = 0x00012345;
		Bytes b = saved(f, c.flags);
		ASSERT_EQ(c.size, b.size()) << c.flags << " " << c.track;
		EXPECT_EQ(bytesOf({'V', 'K', 'T', 'R', 0x01, 0x02, 1, 9, 1}), Bytes(b.begin(), b.begin() + 9));
		if (c.size >= 10) {
			// The track is one signed byte, so -1 is stored as 0xFF.
			EXPECT_EQ((uint8)c.track, b[9]);
		}
		if (c.size == 14) {
			EXPECT_EQ(bytesOf({0x00, 0x01, 0x23, 0x45}), Bytes(b.begin() + 10, b.end()));
		}

		// Read back into a fresh front: the values, the restore track and time, and the stops.
		Front g;
		Common::MemoryReadStream in(b.data(), b.size());
		g.snd.loadState(&in, c.flags);
		// Loading must use up exactly the bytes that saving wrote, or whatever is read next from
		// the same stream would start at the wrong place.
		EXPECT_EQ(in.pos(), (int64)b.size());
		EXPECT_EQ(0x0102, g.snd.resourceToRestore());
		EXPECT_EQ(1, g.snd.pcmGetStatus()->blockFlag);
		EXPECT_EQ(9, g.snd.fmGetStatus()->lastMusicCommand);
		EXPECT_EQ(1, g.snd.fmGetStatus()->reducedVolume);
		bool cd = c.size > 9;
		EXPECT_EQ(cd ? c.track : -1, g.snd.cdaRestoreTrack());
		EXPECT_EQ(c.size == 14 ? 0x00012345u : 0u, g.snd.cdaRestoreTime());
		// An empty log is not indexed. A temporary load leaves the device alone; the others stop
		// PCM first, then FM.
		Common::String stops = g.log.empty() ? "" : g.log[0] + "; " + g.log[1];
		EXPECT_EQ(c.flags & kSaveTemp ? "" : "pcm 255 0; fm 255 0", stops);
		g.log.clear();
		g.snd.cdaRestore();
		// The stored track goes to the device as it is: 3 is played as 3, without the step down by
		// one that cdaPlay() makes.
		if (cd && c.track != -1) {
			ASSERT_EQ(2u, g.log.size());
			EXPECT_EQ(Common::String::format("cda.play %d 00012345", c.track), g.log[1]);
		} else {
			EXPECT_TRUE(g.log.empty());
		}
		g.log.clear();
		// The first restore used up the stored track, so a second one sends nothing.
		g.snd.cdaRestore();
		EXPECT_TRUE(g.log.empty());
	}
}

TEST(ConsoleSound, ABadOrShortSoundBlockIsRefused) {
	// In order: a wrong tag, a block that ends inside the 9 fixed bytes, and a track 3 followed by
	// one of its four time bytes.
	const Bytes cases[] = {
		bytesOf({'V', 'K', 'T', 'X', 0, 0, 0, 0, 0, 0}),
		bytesOf({'V', 'K', 'T', 'R', 0, 0, 0}),
		bytesOf({'V', 'K', 'T', 'R', 0, 0, 0, 0, 0, 3, 0}),
		// The disc's tracks count from 1: track 0 is none of them.
		bytesOf({'V', 'K', 'T', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
	};
	for (const Bytes &b : cases) {
		Front f;
		Common::MemoryReadStream in(b.data(), b.size());
		EXPECT_TRUE(Testing::expectFatalError([&]() { f.snd.loadState(&in, 0); }, "loadState(): Save file invalid or corrupt"));
	}
}

// Outside the game's own saves the block names a sound resource (none, or one of the 2,048
// the sound tables hold) and a CD track with its position: minutes, seconds and frames in
// decimal digits, below 60, 60 and 75.
TEST(ConsoleSound, TheSoundBlockNamesOnlyResourcesAndPositionsThereAre) {
	// The time holds two decimal digits a byte from the top: 0x59597400 is 59 minutes, 59 seconds
	// and 74 frames, the highest taken here. 0x0A000000 is refused for its digit A, though 10
	// would be in range. The lowest byte is no frame count: 0x45 passes there.
	const struct Case {
		int16 resource;
		int8 track;
		uint32 time;
		bool taken;
	} cases[] = {
		{ -1, -1, 0, true },
		{ 0, 3, 0x00000000, true },
		{ 2047, 3, 0x59597400, true },
		{ 12, 3, 0x00012345, true },
		{ 2048, -1, 0, false },
		{ 0x7FFF, -1, 0, false },
		{ -2, -1, 0, false },
		{ -1, 3, 0x60000000, false },
		{ -1, 3, 0x00600000, false },
		{ -1, 3, 0x00007500, false },
		{ -1, 3, 0x0A000000, false },
		{ -1, 3, 0x000A0000, false },
		{ -1, 3, 0x00000A00, false },
		{ -1, 3, 0xFFFFFFFF, false },
	};
	for (const Case &c : cases) {
		Bytes b = bytesOf({ 'V', 'K', 'T', 'R' });
		Testing::appendBE16(b, (uint16)c.resource);
		b.push_back(0);
		b.push_back(0);
		b.push_back(0);
		b.push_back((uint8)c.track);
		// Track -1 carries no time, so its block ends after 10 bytes; four more would not belong
		// to it.
		if (c.track != -1)
			Testing::appendBE32(b, c.time);
		Front f;
		Common::MemoryReadStream in(b.data(), b.size());
		// checkState() answers with a bool where loadState() ends in a fatal error.
		EXPECT_EQ(c.taken, f.snd.checkState(&in, 0)) << c.resource << " " << Common::String::format("%08X", c.time).c_str();
	}
}

// The chip stand-in the device tests build on logs writes in order and answers the last value.
TEST(RecordingChip, LogsRegistersAndPCMChannels) {
	RecordingChip chip;
	EXPECT_TRUE(chip.init());
	chip.writeReg(0, 0x28, 0xF0);
	chip.writeReg(1, 0xA0, 0x84);
	chip.writeReg(0, 0x28, 0x00);
	EXPECT_EQ(0x00, chip.last(0, 0x28));
	EXPECT_EQ(0x84, chip.last(1, 0xA0));
	// Registers are kept apart by the first argument: 0xA0 was written under 1 only, so under 0 it
	// answers -1, the value for never written.
	EXPECT_EQ(-1, chip.last(0, 0xA0));
	chip.playPCMChannel(3, 0x10, 0x1FFF, 0x0800, 0xFF, 0x80);
	EXPECT_TRUE(chip.isPCMChannelPlaying(3));
	chip.stopPCMChannel(3);
	EXPECT_FALSE(chip.isPCMChannelPlaying(3));
	EXPECT_EQ("play 3 10 1fff 0800 ff 80", chip.pcmLog[0]);
}

} // End of anonymous namespace
