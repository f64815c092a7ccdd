/*
 * Plays small real-time files through the engine's disc stream layer and checks what reaches the
 * game's callbacks, and in which order. A test describes a record map, has streamFile() write
 * header and map, and appends the record's sectors from sector 2 on. DiscStream then starts the
 * layer, opens the file and loads the map, after which dsSeek() chooses the channels and dsPlay()
 * starts them. Callbacks arrive only while the test pumps the engine; they add lines to the shared
 * g_log, which is compared as a whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/endian.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/cdi_game.h"
#include "fixtures/rtf_writer.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

const uint16 kFirstRecord = 0x0010;
// A label carries its record's number in the upper 16 bits and its index in that record's map in
// the lower, so kRecord0 | 2 is the third label of the first record.
const uint32 kRecord0 = (uint32)kFirstRecord << 16;

// Filled by the callbacks, which are plain functions without a test of their own to write to; the
// DiscStream constructor empties it.
std::vector<std::string> g_log;

void logBuffer(uint32 reason, DsBuffer *buffer) {
	// The user value is the one Buffers packs: the kind's letter in the high byte and the buffer's
	// index in the low one, so 'V' << 8 | 1 prints as "V1".
	g_log.push_back(Common::String::format("%08X %c%u", reason, (char)(buffer->user >> 8), buffer->user & 0xFF).c_str());
}

void logEvent(uint32 reason, uint32 status) {
	(void)status;
	const char *name = reason == QuonEngine::kDsReasonRecord ? "record"
	                   : reason == QuonEngine::kDsReasonTrigger ? "trigger"
	                                                            : "abort";
	g_log.push_back(name);
}

// No expected log holds an error line, so an error reported during a play makes the comparison of
// its log fail.
void logError(uint32 reason, uint32 status) {
	(void)reason;
	g_log.push_back(Common::String::format("error %04X", status & 0xFF00).c_str());
}

void logSeek(uint32 reason, DsStatBlock *block) {
	g_log.push_back(Common::String::format("%08X seek %d", reason, block->status).c_str());
}

// A real-time file: the header with a data record of one record whose map is sector 1, the
// map, then the record's sectors from sector 2.
RtfWriter streamFile(const RtfMap &map) {
	// The map is built first because the record's entry in the header needs its size.
	Bytes mapBytes = recordMap(map);
	RtfWriter w;
	w.header(dataRecord(kFirstRecord, { { 1, 1, (uint16)mapBytes.size(), 1 } }));
	w.data(mapBytes);
	return w;
}

// The engine's disc stream layer started as the game starts it, on a file the test wrote.
struct DiscStream {
	QuonEngine &e;
	Testing::TestHost &host;
	DsFile file;
	// One sector's data each. The engine gets plain pointers to them and to the file, so the
	// DiscStream has to outlive the play.
	Bytes record = Bytes(2048, 0);
	Bytes map = Bytes(2048, 0);

	DiscStream(QuonEngine &engine, Testing::TestHost &h) : e(engine), host(h) {
		g_log.clear();
		// Two video channels, one audio and one data channel.
		EXPECT_EQ(e.dsInit(2, 1, 1), 0);
		e._dsRecordCb = logEvent;
		e._dsTriggerCb = logEvent;
		e._dsAbortCb = logEvent;
		e._dsErrorCb = logError;
	}
	// Opens the file and loads its record map.
	void open(const RtfWriter &w) {
		host.writeGameFile("s.rtf", w.bytes().data(), w.bytes().size());
		// 8 is the first path number given to a disc file. A failed ASSERT_EQ here leaves only
		// open(), not the test that called it.
		ASSERT_EQ(e.dsOpen(&file, "s.rtf", 0, record.data(), 1), 8);
		ASSERT_EQ(e.dsLoadRtrMap(&file, kRecord0, map.data(), 1), 0);
	}
};

// Buffers of one kind with their own memory, in a chain (or a ring).
struct Buffers {
	// At most four buffers. They point at each other, so a Buffers must not be copied or moved
	// once it is set up.
	DsBuffer buffers[4];
	Bytes memory[4];

	Buffers(QuonEngine &e, char name, int n, uint32 size, bool ring = false) {
		for (int i = 0; i < n; i++) {
			memory[i].resize(size);
			DsBuffer *next = i + 1 < n ? &buffers[i + 1] : (ring ? &buffers[0] : nullptr);
			e.dsBufferInit(&buffers[i], next, memory[i].data(), size, logBuffer, ((uint32)name << 8) | i);
		}
	}
};

TEST(QuonDiscStream, StartAndShutDown) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &) {
		// A start that is refused must hold no signal codes: addSignal() then still gets the first
		// one, 0x100. That code is given back so that the next dsInit() starts from it too.
		EXPECT_EQ(e.dsInit(4, 0, 0), -1);
		EXPECT_EQ(e._dsInitialized, 0);
		EXPECT_EQ(e.addSignal(dsPcbSignalHandlerCb, 0), 0x100) << "the codes taken were given back";
		e.removeSignal(0x100);

		ASSERT_EQ(e.dsInit(2, 1, 1), 0);
		EXPECT_EQ(e._dsInitialized, 1);
		EXPECT_EQ(e._dsPcb.status, 0x100);
		// Codes are handed out 4 apart in this order, video, audio and data channels first, then
		// the three of the layer itself: 0x100, 0x104 and so on up to 0x118.
		const int32 codes[] = { e._dsVideoCodes[0], e._dsVideoCodes[1], e._dsAudioCodes[0], e._dsDataCodes[0],
			                    e._dsPcbCode,       e._dsSeekCode,      e._dsReadCode };
		for (int i = 0; i < 7; i++)
			EXPECT_EQ(codes[i], 0x100 + 4 * i);
		// A third video channel was not asked for, so it has no code.
		EXPECT_EQ(e._dsVideoCodes[2], 0);
		EXPECT_EQ(e.dsTerm(), 0);
		EXPECT_EQ(e._dsInitialized, 0);
		EXPECT_EQ(e._dsPcbCode, 0);
		EXPECT_EQ(e.addSignal(dsPcbSignalHandlerCb, 0), 0x100);
	});
}

// The label gives the number of items to skip in each list. Skipping up to the end of the list (7)
// is quiet and yields nothing, going past it warns. The number is read as unsigned, and -1 alone
// means no items without a warning.
TEST(QuonDiscStream, SizeListsDecodeFromTheLabel) {
	struct Case {
		int16 skip;
		std::vector<int32> items; // then 0 for ever
		bool warning;
	} const cases[] = {
		{ 0, { 5, 6, 7, 2, 2, 2, 2 }, false },
		{ 1, { 6, 7, 2, 2, 2, 2 }, false },
		{ 4, { 2, 2, 2 }, false },
		{ 6, { 2 }, false },
		{ 7, {}, false },
		{ 8, {}, true },
		{ -1, {}, false },
		{ -2, {}, true }, // 65534 items
		{ -32768, {}, true },
	};
	for (const Case &c : cases) {
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			DiscStream ds(e, host);
			RtfMap map;
			map.items[0] = 7;
			// A count byte below 128 is followed by that many items plus one, a higher one repeats
			// the next item 257 - n times: 2 brings 5, 6, 7, and 253 brings four 2s, seven items
			// in all.
			map.lists[0] = { 2, 5, 6, 7, 253, 2 };
			map.items[2] = 131;
			map.lists[2] = { 0x80, 9, 0x01, 3, 4 }; // 129 nines, then 3 and 4
			map.labels.push_back({ 2, 1, { c.skip, 0, 130 } });
			ds.open(streamFile(map));
			DsDecoder d;
			// All cases use the name s.rtf, and a file already warned of may stay quiet, so what
			// was told is forgotten before each case counts its warnings.
			Common::forgetFileWarnings();
			Testing::WarningLog log("s.rtf: QuonEngine::dsDecodeNext()");
			// dsBufferSize() takes the first item after the skip, in bytes, and leaves the decoder
			// behind it: with a skip of 1 it returns 6 * 2324, and dsDecodeSize() goes on with 7.
			ASSERT_EQ(e.dsBufferSize(&ds.file, kRecord0, 1, 0, &d), c.items.empty() ? 0 : c.items[0] * 2324) << c.skip;
			std::vector<int32> rest;
			for (int32 v; (v = e.dsDecodeSize(&d)) != 0;)
				rest.push_back(v);
			std::vector<int32> wanted(c.items.begin() + (c.items.empty() ? 0 : 1), c.items.end());
			EXPECT_EQ(rest, wanted) << c.skip;
			EXPECT_EQ(log.messages.size(), c.warning ? 1u : 0u) << c.skip;
			// The skip of 130 passes the 129 nines and the 3, so the 4 is left; a data sector
			// counts 2048 bytes where a video sector counts 2324.
			EXPECT_EQ(e.dsBufferSize(&ds.file, kRecord0, 3, 0, nullptr), 4 * 2048) << "the last item of the data list";
			EXPECT_EQ(e.dsBufferSize(&ds.file, kRecord0, 2, 0, nullptr), 0) << "an empty list";
		});
	}
}

TEST(QuonDiscStream, LabelsAndSeeks) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		DiscStream ds(e, host);
		RtfMap map;
		map.items[0] = 1;
		map.lists[0] = { 0, 3 };
		// The first number is the label's sector, the second its channel with flags: 0x80 marks
		// audio, as the masks below show, and 0x40 MPEG.
		map.labels.push_back({ 40, 1, { 0, 0, 0 } });
		map.labels.push_back({ 12, 0x82, { 0, 0, 0 } });
		map.labels.push_back({ 20, 0x40 | 3, { 0, 0, 0 } });
		RtfWriter w = streamFile(map);
		// Enough sectors for the label at sector 40 to lie inside the file.
		w.sectors(50, RtfWriter::kData, 1);
		ds.open(w);

		{
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			const uint32 five[5] = { kRecord0, kRecord0, kRecord0, kRecord0, kRecord0 };
			EXPECT_EQ(e.dsSeek(&ds.file, 5, five), -1);
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_NE(strstr(log.messages[0].c_str(), "5 labels are more than the channels available"), nullptr);
			EXPECT_EQ(e.dsFindLabel(&ds.file, kRecord0 + 0x10000), nullptr);
			// Each is told of the file: the second too once the first is forgotten.
			Common::forgetFileWarnings();
			EXPECT_EQ(e.dsFindLabel(&ds.file, kRecord0 | 200), nullptr) << "past the map";
			ASSERT_EQ(log.messages.size(), 3u);
			EXPECT_NE(strstr(log.messages[1].c_str(), "The record 1 of the label 0x00110000 is not loaded"), nullptr);
		}
		const uint32 labels[2] = { kRecord0, kRecord0 | 1 };
		ASSERT_EQ(e.dsSeek(&ds.file, 2, labels), 0);
		// The labels name the sectors 40 and 12; the seek goes to the lower one so that neither
		// channel misses its start.
		EXPECT_EQ(e._cdiStreamPlayer->position(8), 12) << "the earlier label";
		// One bit for each channel number: 1 and 2 give 0x2 + 0x4, and only channel 2 is audio.
		EXPECT_EQ(e._dsPcb.channels, 0x6u);
		EXPECT_EQ(e._dsPcb.audioChannels, 0x4u);
		EXPECT_EQ(e._dsChannels[1].number, 2);
		// An MPEG label: one sector a buffer-full.
		EXPECT_EQ(e.dsBufferSize(&ds.file, kRecord0 | 2, 1, 5, nullptr), 2324);
		EXPECT_EQ(e.dsAudioDisable(kRecord0 | 1), 0);
		EXPECT_EQ(e._dsPcb.audioChannels, 0u);

		// With a seek callback the seek is reported on the next heartbeat.
		e._dsSeekCb = logSeek;
		ASSERT_EQ(e.dsSeek(&ds.file, 1, labels), 0);
		// dsSeek() itself must not call back; the report waits for pumpSignals().
		EXPECT_TRUE(g_log.empty());
		e.pumpSignals();
		EXPECT_EQ(g_log, (std::vector<std::string>{ "FB410000 seek 1" }));
		EXPECT_EQ(e._cdiStreamPlayer->position(8), 40);

		// Two MPEG channels in one play fail it, one is taken (the MPEG paths are open when the
		// host decodes MPEG video).
		if (!e._cdiMpegPlayer) {
			EXPECT_EQ(e.dsClose(&ds.file), 0);
			return;
		}
		EXPECT_EQ(e._dsMpegVideoPath, kCdiMpegVideoPath);
		EXPECT_EQ(e._dsMpegAudioPath, kCdiMpegAudioPath);
		Buffers video(e, 'V', 1, 2324);
		DsBufferSet set;
		e.dsBufferSetInit(&set, video.buffers, nullptr, nullptr);
		DsBufferSet *sets[2] = { &set, &set };
		const uint32 mpeg[2] = { kRecord0 | 2, kRecord0 | 2 };
		// The two labels choose two MPEG channels, which dsPlay() refuses; the seek with one label
		// replaces that choice before the next try.
		ASSERT_EQ(e.dsSeek(&ds.file, 2, mpeg), 0);
		EXPECT_EQ(e.dsPlay(sets, 1), -1);
		ASSERT_EQ(e.dsSeek(&ds.file, 1, mpeg), 0);
		EXPECT_EQ(e.dsPlay(sets, 1), 0);
		// This is the index in _dsChannels, not the channel number, which is 3 for this label.
		EXPECT_EQ(e._dsMpegChannel, 0);
		EXPECT_EQ(e._dsChannels[0].pcls[0][0].sectors, 1u);
		EXPECT_EQ(e._dsChannels[0].pcls[0][0].signal, 0) << "the MPEG channel raises no buffer signals";
		EXPECT_EQ(e.dsAbort(), 0);
		EXPECT_EQ(e.dsClose(&ds.file), 0);
		EXPECT_EQ(ds.file.tag, 0u);
	});
}

TEST(QuonDiscStream, PlayCallbacksComeInOrder) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		DiscStream ds(e, host);
		RtfMap map;
		map.items[0] = 2;
		// One count byte for two items: the first buffer-full is 2 sectors, the second 1.
		map.lists[0] = { 1, 2, 1 };
		map.items[2] = 1;
		map.lists[2] = { 0, 1 };
		map.labels.push_back({ 2, 1, { 0, 0, 0 } });
		RtfWriter w = streamFile(map);
		w.sector(RtfWriter::kVideo, 1).sector(RtfWriter::kVideo, 1);
		// This sector both fills V1 and carries the trigger; the log below wants the buffer told
		// before the trigger. In the same way the next sector gives D0 before the record.
		w.sector(RtfWriter::kVideo | RtfWriter::kTrigger, 1);
		w.sector(RtfWriter::kData | RtfWriter::kEor, 1, Bytes(2048, 0x77));
		// Two records are asked for and only one ends, so these sectors keep the play running
		// until it is aborted.
		w.sectors(20, RtfWriter::kVideo, 1);
		ds.open(w);

		Buffers video(e, 'V', 2, 2 * 2324);
		Buffers data(e, 'D', 1, 2048);
		DsBufferSet set;
		e.dsBufferSetInit(&set, video.buffers, nullptr, data.buffers);
		DsBufferSet *sets[1] = { &set };
		const uint32 label = kRecord0;
		ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0);
		ASSERT_EQ(e.dsPlay(sets, 2), 0);
		EXPECT_EQ(e._dsPlaying, 1);
		pumpFor(e, host, 100);
		EXPECT_EQ(g_log, (std::vector<std::string>{ "FB030000 V0", "FB030000 V1", "trigger", "FB090000 D0", "record" }));
		EXPECT_EQ(data.memory[0][2047], 0x77);
		EXPECT_EQ(data.buffers[0].status & 1, 1);
		// One of the two records has ended.
		EXPECT_EQ(e._dsRecordsLeft, 1);
		ASSERT_EQ(e.dsAbort(), 0);
		EXPECT_EQ(g_log.size(), 5u) << "the abort arrives with the next heartbeat";
		pumpFor(e, host, 20);
		EXPECT_EQ(g_log.back(), "abort");
		EXPECT_EQ(e._dsPlaying, 0);
		EXPECT_EQ(e._dsPcb.signal, CdiStreamPlayer::kErrAborted);
	});
}

TEST(QuonDiscStream, ANewPlayForgetsTheBuffersOfTheLast) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		DiscStream ds(e, host);
		RtfMap map;
		map.items[0] = 1;
		map.lists[0] = { 0, 1 };
		map.labels.push_back({ 2, 1, { 0, 0, 0 } });
		RtfWriter w = streamFile(map);
		w.sectors(10, RtfWriter::kData, 1);
		ds.open(w);
		const uint32 label = kRecord0;
		{
			Buffers video(e, 'V', 1, 2324);
			DsBufferSet set;
			e.dsBufferSetInit(&set, video.buffers, nullptr, nullptr);
			DsBufferSet *sets[1] = { &set };
			ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0);
			ASSERT_EQ(e.dsPlay(sets, 1), 0);
			ASSERT_EQ(e.dsAbort(), 0);
			pumpFor(e, host, 20);
		} // the game frees its buffers
		g_log.clear();
		ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0);
		// Played without buffer sets: the play has to drop the pointers of the one before, whose
		// memory went with the block above.
		ASSERT_EQ(e.dsPlay(nullptr, 1), 0);
		Testing::WarningLog log("QuonEngine::dsVideoSignalHandler()");
		// Called by hand as a late signal for channel 0. Had the old buffer been kept, its
		// callback would be reached through freed memory.
		e.dsVideoSignalHandler(0);
		// The streamed text is evaluated only when the check fails, and then g_log has a first
		// entry.
		EXPECT_TRUE(g_log.empty()) << g_log[0];
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The channel 0 has no video buffer in progress"), nullptr);
	});
}

TEST(QuonDiscStream, RecordEndsAndEarlyEndOfFile) {
	struct Case {
		const char *label;
		uint32 flags;
		int32 records;
		bool endOfFile; // the file ends after its first record
		std::vector<std::string> log;
	} const cases[] = {
		{ "every record", 0, 3, false, { "record", "record", "record" } },
		{ "the last record only", QuonEngine::kDsLastRecordOnly, 3, false, { "record" } },
		{ "end of file after one of two", 0, 2, true, { "record", "abort" } },
	};
	for (const Case &c : cases) {
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			DiscStream ds(e, host);
			e._dsPlayFlags = c.flags;
			RtfMap map;
			// -1 for each list, so the label brings no buffer sizes; with no buffer sets either,
			// only records and the abort can be logged.
			map.labels.push_back({ 2, 1, { -1, -1, -1 } });
			RtfWriter w = streamFile(map);
			w.sector(RtfWriter::kData | RtfWriter::kEor, 1);
			// In the end-of-file case this sector ends the file without ending a record, so the
			// second record is never reported and the play ends with an abort.
			w.sector(RtfWriter::kData | (c.endOfFile ? RtfWriter::kEof : RtfWriter::kEor), 1);
			w.sector(RtfWriter::kData | RtfWriter::kEor, 1).sectors(3, RtfWriter::kData, 1);
			ds.open(w);
			const uint32 label = kRecord0;
			ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0);
			ASSERT_EQ(e.dsPlay(nullptr, c.records), 0);
			pumpFor(e, host, 200);
			EXPECT_EQ(g_log, c.log) << c.label;
			// The play stops by itself in each case, without a dsAbort().
			EXPECT_EQ(e._dsPlaying, 0) << c.label;
		});
	}
}

TEST(QuonDiscStream, CircularBuffersPlayOn) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		DiscStream ds(e, host);
		// The buffers' own sizes count here, as the map has no size list: each sector of 2304
		// bytes fills one buffer.
		e._dsPlayFlags = QuonEngine::kDsBufferSizes;
		RtfMap map;
		map.labels.push_back({ 2, 0, { 0, 0, 0 } });
		RtfWriter w = streamFile(map);
		w.sectors(10, RtfWriter::kAudio, 0);
		// The end of the file in the same sector as the end of the last record gives "record" and
		// no abort.
		w.sector(RtfWriter::kData | RtfWriter::kEor | RtfWriter::kEof, 0);
		ds.open(w);
		Buffers audio(e, 'A', 4, 2304, true);
		DsBufferSet set;
		e.dsBufferSetInit(&set, nullptr, audio.buffers, nullptr);
		DsBufferSet *sets[1] = { &set };
		const uint32 label = kRecord0;
		ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0);
		ASSERT_EQ(e.dsPlay(sets, 1), 0);
		pumpFor(e, host, 300);
		std::vector<std::string> wanted;
		// Ten sectors go round the ring of four two and a half times: A0 to A3 twice, then A0 and
		// A1.
		for (int i = 0; i < 10; i++)
			wanted.push_back(Common::String::format("FB050000 A%d", i % 4).c_str());
		wanted.push_back("record");
		EXPECT_EQ(g_log, wanted);
		EXPECT_EQ(audio.memory[1][0], 11) << "the second buffer took the sectors 3, 7 and last 11";
	});
}

// With the buffers' own sizes, a buffer of size 0 takes each buffer-full its size list gives,
// but only within the room its owner gave it: the list's 3 sectors do not go into a buffer of
// two (nor the 255 of a damaged list), and that buffer is given nothing; one without room takes
// nothing.
TEST(QuonDiscStream, BuffersSizedByTheirListTakeOnlyTheirRoom) {
	const struct {
		const char *name;
		Bytes list;
		uint32 room;
		std::vector<std::string> log;
	} cases[] = {
		{ "every picture fits", { 2, 1, 2, 2 }, 2 * 2324, { "FB030000 V0", "FB030000 V1", "FB030000 V0", "record" } },
		{ "the second is larger", { 2, 1, 3, 1 }, 2 * 2324, { "FB030000 V0", "record" } },
		{ "a damaged list", { 1, 0xFF, 1 }, 2 * 2324, { "record" } },
		{ "no room", { 2, 1, 1, 1 }, 0, { "record" } },
	};
	for (const auto &c : cases) {
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			DiscStream ds(e, host);
			e._dsPlayFlags = QuonEngine::kDsBufferSizes;
			RtfMap map;
			map.items[0] = 3;
			// The list's first byte is a count less one: { 2, 1, 2, 2 } gives pictures of 1, 2 and
			// 2 sectors, { 1, 0xFF, 1 } one of 255 and one of 1.
			map.lists[0] = c.list;
			map.labels.push_back({ 2, 1, { 0, 0, 0 } });
			RtfWriter w = streamFile(map);
			for (int i = 0; i < 6; i++)
				w.sector(RtfWriter::kVideo, 1, Bytes(2324, (byte)(0x10 + i)));
			w.sector(RtfWriter::kData | RtfWriter::kEor | RtfWriter::kEof, 1);
			ds.open(w);
			// Two pictures' room each, as the game gives them, without a byte more.
			std::vector<Bytes> memory(2, Bytes(c.room ? c.room : 1));
			// Linked in a ring, so the third picture of the first case comes back to V0.
			DsBuffer video[2];
			for (int i = 0; i < 2; i++) {
				e.dsBufferInit(&video[i], &video[1 - i], memory[i].data(), 0, logBuffer, ('V' << 8) | i);
				// The size of 0 leaves the length to the list; the room is no argument of
				// dsBufferInit() and is set by itself.
				video[i].room = c.room;
			}
			DsBufferSet set;
			e.dsBufferSetInit(&set, video, nullptr, nullptr);
			DsBufferSet *sets[1] = { &set };
			const uint32 label = kRecord0;
			ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0) << c.name;
			ASSERT_EQ(e.dsPlay(sets, 1), 0) << c.name;
			pumpFor(e, host, 200);
			EXPECT_EQ(g_log, c.log) << c.name;
		});
	}
}

// A disc error names the file it met: one that does not open, and one whose play runs into a
// sector past its end (a label naming a sector behind the file).
TEST(QuonDiscStream, DiscErrorsNameTheirFile) {
	for (bool missing : { true, false }) {
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			DiscStream ds(e, host);
			// Static, so that the lambda can count without a capture. It outlives each pass and is
			// therefore set back to 0.
			static int errors;
			errors = 0;
			e._dsDiscErrorCb = []() { errors++; };
			e._dsErrorFile.clear();
			Testing::WarningLog log;
			if (missing) {
				EXPECT_EQ(e.dsOpen(&ds.file, "absent.rtf", 0, ds.record.data(), 1), -1);
				EXPECT_EQ(errors, 1);
				EXPECT_EQ(e._dsErrorFile, "absent.rtf");
				return;
			}
			RtfMap map;
			// The file has five sectors, 0 to 4. The seek to sector 1000 is still accepted, and
			// the error comes only when the play reads there, once and not for each pump.
			map.labels.push_back({ 1000, 1, { -1, -1, -1 } });
			RtfWriter w = streamFile(map);
			w.sectors(3, RtfWriter::kData, 1);
			ds.open(w);
			const uint32 label = kRecord0;
			ASSERT_EQ(e.dsSeek(&ds.file, 1, &label), 0);
			ASSERT_EQ(e.dsPlay(nullptr, 1), 0);
			pumpFor(e, host, 100);
			EXPECT_EQ(errors, 1);
			EXPECT_EQ(e._dsErrorFile, "s.rtf");
		});
	}
}

// What a damaged record table or map leaves out is told naming the file: a map whose record
// the table (its offset damaged) does not hold, a label behind its map's end and one of a
// record before the file's first.
TEST(QuonDiscStream, RecordsAndLabelsMissingAreToldNamingTheirFile) {
	const struct {
		const char *name;
		uint32 label; // 0: the map of record 0 is loaded
		const char *warning;
	} cases[] = {
		{ "a record not in the table", 0, "The record 0 is not in the record table" },
		{ "a label behind the map", kRecord0 | 200, "The label 0x001000C8 lies outside of its record map" },
		{ "a record before the first", 0x000F0000, "of the label 0x000F0000 is not loaded" },
	};
	for (const auto &c : cases) {
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			DiscStream ds(e, host);
			RtfMap map;
			map.labels.push_back({ 2, 1, { 0, 0, 0 } });
			RtfWriter w = streamFile(map);
			w.sectors(3, RtfWriter::kData, 1);
			// Told warnings are forgotten first, since each case uses the same file name and wants
			// exactly one.
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			if (c.label) {
				ds.open(w);
				EXPECT_EQ(e.dsFindLabel(&ds.file, c.label), nullptr) << c.name;
			} else {
				// The record table said to begin 8 bytes before the data record's end.
				byte *tableOffset = w.raw(0) + kSectorHeaderSize + 12;
				WRITE_BE_UINT32(tableOffset, 2040);
				// Not done through ds.open(), which asserts that the map loads. The damaged offset
				// does not keep the file from opening; it shows only when the record is looked up.
				host.writeGameFile("s.rtf", w.bytes().data(), w.bytes().size());
				ASSERT_EQ(e.dsOpen(&ds.file, "s.rtf", 0, ds.record.data(), 1), 8) << c.name;
				EXPECT_EQ(e.dsLoadRtrMap(&ds.file, kRecord0, ds.map.data(), 1), -1) << c.name;
			}
			ASSERT_EQ(log.messages.size(), 1u) << c.name;
			EXPECT_NE(strstr(log.messages[0].c_str(), "s.rtf: "), nullptr) << log.messages[0].c_str();
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
		});
	}
}

TEST(QuonDiscStream, DiscFilePathsOfTheEngine) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		RtfWriter w;
		w.header(dataRecord(1, {})).sectors(4, RtfWriter::kData);
		host.writeGameFile("a.rtf", w.bytes().data(), w.bytes().size());
		EXPECT_EQ(e.osOpen("a.rtf", 1), 8);
		// 5000 bytes are 2 whole sectors of 2048 and a rest, so the player stands at sector 2.
		EXPECT_EQ(e.osLseek(8, 5000, 0), 5000);
		EXPECT_EQ(e._cdiStreamPlayer->position(8), 2);
		EXPECT_EQ(e.osClose(8), 0);
		// The disc calls report through the compositor's errno. It is cleared so that the code
		// checked next must come from the second close.
		e._cdiCompositor->setErrno(0);
		EXPECT_EQ(e.osClose(8), -1);
		EXPECT_EQ(e._cdiCompositor->getErrno(), kCdiErrBadPath);
		EXPECT_EQ(e.osOpen("missing.rtf", 1), -1);
		EXPECT_EQ(e._cdiCompositor->getErrno(), kCdiErrNoFile);

		// The data record is read through the heartbeat, and a read error reaches the game.
		DsFile file;
		Bytes record(2048);
		ASSERT_EQ(e.dsInit(2, 1, 1), 0);
		// Path 8 again, since osClose() freed it.
		ASSERT_EQ(e.dsOpen(&file, "a.rtf", 0, record.data(), 1), 8);
		EXPECT_EQ(memcmp(record.data(), "RTFH", 4), 0);
		EXPECT_EQ(file.dataRecordSize, 2048u);
		Bytes map(2048);
		Testing::WarningLog log("QuonEngine::");
		// 32 has nothing in its upper 16 bits and is reported as a record index, where kRecord0
		// elsewhere names the record through its upper half.
		EXPECT_EQ(e.dsLoadRtrMap(&file, 32, map.data(), 1), -1);
		EXPECT_EQ(e.dsDumpRtrMap(&file, 0), 0);
		ASSERT_EQ(log.messages.size(), 2u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The record index 32 is out of range"), nullptr);
		EXPECT_NE(strstr(log.messages[1].c_str(), "The record 0 is not loaded"), nullptr);
		// None of the four data sectors written above carries an end of record, so the read runs
		// to the end of the file and fails, which also sets bit 15 of the status.
		EXPECT_EQ(e.dsReadDataRecord(8, 3, map.data(), 1), -1) << "no end of record before the end of the file";
		EXPECT_EQ(e.dsReadDataStatus() & 0x8000, 0x8000);
	});
}

} // End of anonymous namespace
