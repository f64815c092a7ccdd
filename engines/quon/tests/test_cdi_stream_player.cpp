#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/cdi_display.h"
#include "fixtures/rtf_writer.h"
#include "quon/cdi/devices.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

std::vector<int32> g_signals;

void recordSignal(int32 code) {
	g_signals.push_back(code);
}

// A stream player on a test host, with its signals recorded.
struct Player {
	Testing::TestHost host;
	CdiCompositor compositor{ kCdiBgra };
	CdiAudio audio{ host.mixer() };
	CdiStreamPlayer player{ &compositor, &audio, recordSignal };

	Player() { g_signals.clear(); }

	int32 open(const char *name, const RtfWriter &w) {
		host.writeGameFile(name, w.bytes().data(), w.bytes().size());
		return player.openPath(name);
	}
	// Lets ms pass and runs the player.
	void run(uint32 ms) {
		host.advanceTime(ms);
		player.advance(g_system->getMillis());
	}
};

// A file header and then n sectors of the given kind on channel 1.
RtfWriter fileOf(uint32 n, byte subMode, byte channel = 1) {
	RtfWriter w;
	w.header(dataRecord(1, {}));
	w.sectors(n, subMode, channel);
	return w;
}

// A play control block over one list entry per kind on channel 1 (or none).
struct Play {
	DsPcb pcb;
	DsPcl entries[3];
	DsPcl *video[32] = {};
	DsPcl *audio[16] = {};
	DsPcl *data[32] = {};
	Bytes memory[3];

	explicit Play(uint32 records, uint32 channels = 1u << 1, uint16 signal = 0x140) {
		pcb.records = records;
		pcb.channels = channels;
		pcb.signal = signal;
		pcb.videoList = video;
		pcb.audioList = audio;
		pcb.dataList = data;
	}
	// Room for n sectors of the kind (0 video, 1 audio, 2 data) on the channel.
	DsPcl &take(int kind, uint32 n, uint16 signal, byte channel = 1) {
		static const uint32 unit[3] = { 2324, 2304, 2048 };
		DsPcl &e = entries[kind];
		memory[kind].resize(unit[kind] * n);
		e.buffer = memory[kind].data();
		e.sectors = n;
		e.signal = signal;
		DsPcl **tables[3] = { video, audio, data };
		tables[kind][channel] = &e;
		return e;
	}
};

TEST(QuonStreamPlayer, PathsOpenCloseAndSeek) {
	Player p;
	RtfWriter good = fileOf(3, RtfWriter::kData);
	RtfWriter sub8;
	sub8.sector(RtfWriter::kData, 0, dataRecord(1, {}));
	Bytes longer = good.bytes();
	longer.push_back(0);

	struct Case {
		const char *label;
		Bytes file; // empty: no file
		int32 errnoWanted;
		bool message;
	} const cases[] = {
		{ "2353 bytes", Bytes(longer.begin(), longer.begin() + 2353), kCdiErrNoFile, true },
		{ "sub-mode 8", sub8.bytes(), kCdiErrNoFile, true },
		{ "missing", Bytes(), kCdiErrNoFile, false },
	};
	for (const Case &c : cases) {
		Common::String name = Common::String::format("%s.rtf", c.label);
		if (!c.file.empty())
			p.host.writeGameFile(name, c.file.data(), c.file.size());
		Testing::WarningLog log("CdiStreamPlayer::");
		p.compositor.setErrno(0);
		EXPECT_EQ(p.player.openPath(name), -1) << c.label;
		EXPECT_EQ(p.compositor.getErrno(), c.errnoWanted) << c.label;
		ASSERT_EQ(log.messages.size(), c.message ? 1u : 0u) << c.label;
		if (c.message) {
			EXPECT_NE(strstr(log.messages[0].c_str(), "is not a raw CD-i stream file"), nullptr);
		}
	}

	// Sixteen paths, 8 to 23; the seventeenth is refused although the file is good.
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(p.open("good.rtf", good), 8 + i);
	{
		Testing::WarningLog log("CdiStreamPlayer::");
		EXPECT_EQ(p.player.openPath("good.rtf"), -1);
		EXPECT_EQ(p.compositor.getErrno(), kCdiErrNoSlot);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "Too many files are open"), nullptr);
	}
	EXPECT_EQ(p.player.closePath(12), 0);
	EXPECT_EQ(p.player.openPath("good.rtf"), 12) << "the freed slot is taken again";

	EXPECT_EQ(p.player.seekPath(9, 5000, 0), 5000);
	EXPECT_EQ(p.player.position(9), 2);
	struct Bad {
		int32 result;
		int32 errnoWanted;
	};
	p.compositor.setErrno(0);
	const Bad bad[] = { { p.player.seekPath(9, 0, 1), kCdiErrBadArgument }, { p.player.seekPath(7, 0, 0), kCdiErrBadPath },
		                { p.player.closePath(24), kCdiErrBadPath } };
	for (const Bad &b : bad)
		EXPECT_EQ(b.result, -1);
	EXPECT_EQ(p.compositor.getErrno(), kCdiErrBadPath);
	EXPECT_EQ(p.player.closePath(9), 0);
	EXPECT_EQ(p.player.closePath(9), -1) << "a closed path is unknown";
}

// The disc plays at its speed however long the machine has been up: the host's millisecond
// clock at 0, past 2^31 (24.9 days) and wrapping past 2^32 during the play.
TEST(QuonStreamPlayer, DiscSpeedAndLateness) {
	for (uint32 clockStart : { 0u, 3000000000u, 0u - 1010 }) {
		SCOPED_TRACE(clockStart);
		Player p;
		p.host.system().setClockStart(clockStart);
		int32 path = p.open("a.rtf", fileOf(200, RtfWriter::kData));
		Play play(1);
		ASSERT_EQ(p.player.seekPath(path, 2048, 0), 2048);
		ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
		EXPECT_EQ(p.player.ssPlay(path, &play.pcb), -1);
		EXPECT_EQ(p.compositor.getErrno(), kCdiErrPlaying);

		// A second late: 20 sectors, the other 55 are forgiven, not skipped.
		p.run(1000);
		EXPECT_EQ(p.player.currentSector(), 21u);
		// The next sector is due at 76 / 75 s.
		p.run(10);
		EXPECT_EQ(p.player.currentSector(), 21u);
		p.run(4);
		EXPECT_EQ(p.player.currentSector(), 22u);
		p.run(40);
		EXPECT_EQ(p.player.currentSector(), 25u);
		// A clock that moves back changes nothing.
		p.player.advance(g_system->getMillis() - 2000);
		EXPECT_EQ(p.player.currentSector(), 25u);
		EXPECT_TRUE(g_signals.empty());
	}
}

TEST(QuonStreamPlayer, SectorsRoutedByTheirSubheaders) {
	struct Case {
		const char *label;
		byte subMode;
		byte channel;
		uint16 statusLow; // sub-mode the block keeps (0xFF: untouched)
		int32 records;    // records left afterwards
		bool signal;      // the pcb's signal was raised
		uint32 stored[3]; // bytes in the video, audio and data entries
	} const cases[] = {
		{ "video", RtfWriter::kVideo, 1, 0x02, 2, false, { 2324, 0, 0 } },
		{ "audio", RtfWriter::kAudio, 1, 0x04, 2, false, { 0, 2304, 0 } },
		{ "data ends a record", RtfWriter::kData | RtfWriter::kEor, 1, 0x09, 1, true, { 0, 0, 2048 } },
		{ "video and audio bits", RtfWriter::kVideo | RtfWriter::kAudio, 1, 0x06, 2, false, { 2324, 0, 0 } },
		{ "end of record elsewhere", RtfWriter::kData | RtfWriter::kEor, 2, 0xFF, 2, false, { 0, 0, 0 } },
		{ "no bits", 0x60, 1, 0xFF, 2, false, { 0, 0, 0 } },
		{ "trigger elsewhere", RtfWriter::kTrigger, 5, 0x10, 2, true, { 0, 0, 0 } },
		{ "typed elsewhere", RtfWriter::kData, 5, 0xFF, 2, false, { 0, 0, 0 } },
		{ "channel 40", RtfWriter::kData | RtfWriter::kTrigger, 40, 0x18, 2, true, { 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		Player p;
		RtfWriter w;
		w.header(dataRecord(1, {})).sector(c.subMode, c.channel, Bytes(2324, 0x5A));
		int32 path = p.open("a.rtf", w);
		p.player.seekPath(path, 2048, 0);
		Play play(2);
		play.pcb.status = 0x2200;
		for (int k = 0; k < 3; k++)
			play.take(k, 4, 0);
		ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
		p.run(14);
		EXPECT_EQ(p.player.currentSector(), 2u) << c.label;
		EXPECT_EQ(play.pcb.status, c.statusLow == 0xFF ? 0x2200 : 0x2200 | c.statusLow) << c.label;
		EXPECT_EQ(play.pcb.records, c.records) << c.label;
		EXPECT_EQ(g_signals.size(), c.signal ? 1u : 0u) << c.label;
		for (int k = 0; k < 3; k++)
			EXPECT_EQ(play.entries[k].stored, c.stored[k]) << c.label << " kind " << k;
		if (c.stored[2]) {
			EXPECT_EQ(play.memory[2][2047], 0x5A) << c.label;
			EXPECT_EQ(play.entries[2].subMode, c.subMode) << c.label;
		}
	}
}

// A video sector stored into a buffer a plane shows, after fields that left the plane as it
// was, shows on the next one.
TEST(QuonStreamPlayer, SectorStoredInAShownBufferShows) {
	Player p;
	p.compositor.countPlaneWrites();
	CdiDisplay d(p.compositor);
	RtfWriter w;
	w.header(dataRecord(1, {})).sector(RtfWriter::kVideo, 1, Bytes(2324, 1));
	int32 path = p.open("a.rtf", w);
	p.player.seekPath(path, 2048, 0);
	Play play(2);
	play.take(0, 40, 0); // room for a whole screen of pixels
	const uint32 address = p.compositor.registerBuffer(play.memory[0].data(), play.memory[0].size());
	// Plane A shows the buffer as a bitmap of colour indices: 0 black, 1 red.
	d.field(0, { 0xC0000003, 0x78000000, 0xC1000008, 0xDB00003F, 0x80000000, 0x81C00000 });
	d.line(0, 0, 0, 0x40000000 | address);
	d.frame();
	d.frame();
	const uint32 black = d.pixel(10, 2);
	ASSERT_EQ(play.memory[0][2 * 384 + 10], 0);
	ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
	p.run(14);
	ASSERT_EQ(play.entries[0].stored, 2324u);
	d.frame();
	EXPECT_NE(d.pixel(10, 2), black);
	EXPECT_EQ(d.pixel(10, 7), black); // past the sector's bytes
	p.compositor.unregisterBuffer(play.memory[0].data());
}

TEST(QuonStreamPlayer, LoudspeakerChannelsBypassTheLists) {
	Player p;
	int32 path = p.open("a.rtf", fileOf(2, RtfWriter::kAudio, 3));
	p.player.seekPath(path, 2048, 0);
	Play play(1, 1u << 3);
	play.pcb.audioChannels = 1u << 3;
	DsPcl &entry = play.take(1, 4, 0, 3);
	ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
	p.run(30);
	EXPECT_EQ(p.player.currentSector(), 3u);
	EXPECT_EQ(entry.stored, 0u);
	ASSERT_EQ(p.host.playedSounds().size(), 1u) << "one disc stream for both sectors";
	EXPECT_EQ(p.host.playedSounds()[0].streamRate, 37800);
	EXPECT_TRUE(p.host.playedSounds()[0].stereo);
}

TEST(QuonStreamPlayer, FullBuffersMoveOnOrFailThePlay) {
	Player p;
	int32 path = p.open("a.rtf", fileOf(5, RtfWriter::kVideo));
	p.player.seekPath(path, 2048, 0);
	Play play(1);
	DsPcl &first = play.take(0, 2, 0x150);
	DsPcl second;
	Bytes memory(2324 * 2);
	second.buffer = memory.data();
	second.sectors = 2;
	second.signal = 0x154;
	second.next = &second; // stays in the table once full
	first.next = &second;
	ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
	Testing::WarningLog log("CdiStreamPlayer::");
	p.run(70);
	EXPECT_EQ(first.flags & 1, 1);
	EXPECT_EQ(first.stored, 2u * 2324);
	EXPECT_EQ(second.stored, 2u * 2324);
	EXPECT_EQ(memory[2324], 4) << "the fourth sector's bytes";
	// The fifth sector meets a full buffer: the pcb's signal first, then the error.
	EXPECT_EQ(g_signals, (std::vector<int32>{ 0x150, 0x154, 0x140 }));
	EXPECT_EQ(play.pcb.status & 0xFF00, 0x8100);
	EXPECT_EQ(play.pcb.signal, CdiStreamPlayer::kErrBufferFull);
	EXPECT_FALSE(p.player.playing());
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "The buffer of channel 1 is full"), nullptr);
}

TEST(QuonStreamPlayer, PlaysEndAndFail) {
	struct Case {
		const char *label;
		int32 records;
		bool endOfFile;      // the third sector ends the file
		uint16 status;       // high byte at the end
		uint16 signal;       // the pcb's signal field at the end
		uint32 position;     // where the next play starts
		std::vector<int32> signals;
		const char *warning; // null: none
	} const cases[] = {
		{ "records done", 2, false, 0x0100, 0x140, 4, { 0x140, 0x140 }, nullptr },
		{ "end of file first", 5, true, 0x0100, 0x140, 4, { 0x140, 0x140 }, nullptr },
		{ "runs off the end", 5, false, 0x8100, CdiStreamPlayer::kErrReadFailed, 4,
		  { 0x140, 0x140, 0x140 }, "The sector 4 cannot be read" },
	};
	for (const Case &c : cases) {
		Player p;
		RtfWriter w;
		w.header(dataRecord(1, {}));
		w.sector(RtfWriter::kData | RtfWriter::kEor, 1).sector(RtfWriter::kData, 1, Bytes(), 0, 2);
		w.sector(RtfWriter::kData | RtfWriter::kEor | (c.endOfFile ? RtfWriter::kEof : 0), 1);
		int32 path = p.open("a.rtf", w);
		p.player.seekPath(path, 2048, 0);
		Play play(c.records);
		Common::forgetFileWarnings();
		Testing::WarningLog log("a.rtf: CdiStreamPlayer::");
		ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
		p.run(200);
		EXPECT_FALSE(p.player.playing()) << c.label;
		EXPECT_EQ(play.pcb.status & 0xFF00, c.status) << c.label;
		EXPECT_EQ(play.pcb.signal, c.signal) << c.label;
		EXPECT_EQ(g_signals, c.signals) << c.label;
		EXPECT_EQ(p.player.position(path), (int32)c.position) << c.label;
		ASSERT_EQ(log.messages.size(), c.warning ? 1u : 0u) << c.label;
		if (c.warning) {
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << c.label;
		}
	}
}

TEST(QuonStreamPlayer, BadSubheadersAreSkipped) {
	Player p;
	RtfWriter w = fileOf(3, RtfWriter::kData);
	w.raw(1)[15] = 1;   // mode 1
	w.raw(2)[22] = 0x0A; // the copies differ
	int32 path = p.open("a.rtf", w);
	p.player.seekPath(path, 2048, 0);
	Play play(1);
	DsPcl &entry = play.take(2, 4, 0);
	ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
	Common::forgetFileWarnings();
	Testing::WarningLog log("a.rtf: CdiStreamPlayer::");
	p.run(50);
	EXPECT_EQ(entry.stored, 2048u) << "only the third sector";
	// Told by the file's name; its second bad sector adds no warning of its own.
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_STREQ(log.messages[0].c_str(), "a.rtf: CdiStreamPlayer::processSector(): The sector 1 has an invalid subheader");
}

// Sectors a damaged file holds by the hundred are told once, by the file's name, and the play
// goes on to the file's good sectors.
TEST(QuonStreamPlayer, DamagedSectorsAreToldOnceNamingTheirFile) {
	const struct Case {
		const char *label;
		byte subMode, channel;
		bool badSubheaders;
		const char *warning;
	} cases[] = {
		{ "bad subheaders", RtfWriter::kData, 1, true,
		  "bank.rtf: CdiStreamPlayer::processSector(): The sector 1 has an invalid subheader" },
		{ "sound on a channel no list has", RtfWriter::kAudio, 20, false,
		  "bank.rtf: CdiStreamPlayer::transferSector(): No channel list for channel 20" },
	};
	for (const Case &c : cases) {
		Player p;
		RtfWriter w;
		w.header(dataRecord(1, {}));
		w.sectors(200, c.subMode, c.channel);
		w.sector(RtfWriter::kData | RtfWriter::kEor, 1);
		if (c.badSubheaders) {
			for (uint32 k = 1; k <= 200; k++)
				w.raw(k)[15] = 1;
		}
		int32 path = p.open("bank.rtf", w);
		p.player.seekPath(path, 2048, 0);
		Play play(1, 1u << 1 | 1u << 20);
		DsPcl &entry = play.take(2, 1, 0);
		ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		for (int k = 0; k < 300; k++)
			p.run(10);
		EXPECT_FALSE(p.player.playing()) << c.label;
		EXPECT_EQ(entry.stored, 2048u) << c.label << ": the last sector ends the record";
		EXPECT_EQ(log.messages.size(), 1u) << c.label;
		if (!log.messages.empty()) {
			EXPECT_STREQ(log.messages[0].c_str(), c.warning) << c.label;
		}
	}
}

TEST(QuonStreamPlayer, SeekAndAbortSignalOnTheNextAdvance) {
	Player p;
	int32 path = p.open("a.rtf", fileOf(10, RtfWriter::kData));
	DsStatBlock seek;
	seek.signal = 0x108;
	ASSERT_EQ(p.player.ssSeek(path, 4096, &seek), 0);
	EXPECT_EQ(seek.status & 1, 1);
	EXPECT_TRUE(g_signals.empty()) << "not inside the call";
	EXPECT_EQ(p.player.position(path), 2);
	p.player.advance(g_system->getMillis());
	EXPECT_EQ(g_signals, (std::vector<int32>{ 0x108 }));

	g_signals.clear();
	Play play(3);
	ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
	p.run(40); // sectors 2, 3, 4
	ASSERT_EQ(p.player.ssAbort(path), 0);
	EXPECT_EQ(play.pcb.status & 0xFF00, 0x8100);
	EXPECT_EQ(play.pcb.signal, CdiStreamPlayer::kErrAborted);
	EXPECT_TRUE(g_signals.empty());
	EXPECT_EQ(p.player.position(path), 5) << "a later play goes on from there";
	p.run(100);
	EXPECT_EQ(g_signals, (std::vector<int32>{ 0x140 }));
	EXPECT_EQ(p.player.ssAbort(path), 0) << "nothing playing is no error";
	EXPECT_EQ(p.player.ssAbort(30), -1);
}

TEST(QuonStreamPlayer, ClosingThePlayingFileStopsThePlay) {
	Player p;
	int32 path = p.open("a.rtf", fileOf(10, RtfWriter::kData));
	Play play(3);
	ASSERT_EQ(p.player.ssPlay(path, &play.pcb), 0);
	p.run(30);
	ASSERT_EQ(p.player.closePath(path), 0);
	EXPECT_FALSE(p.player.playing());
	p.run(100);
	EXPECT_TRUE(g_signals.empty());
}

} // End of anonymous namespace
