/*
 * Tests the path of CD-i MPEG video from disc sectors to the screen, first in pieces and then
 * through a running game. Sectors go into a CdiMpegPlayer, which stores the video packets of each
 * as a rebuilt program stream in a CdiMpegStore, from which a CdiMpegStream reads. Pictures come
 * out through the compositor as external video and sound through the mixer, both moved on by the
 * test host's clock. The clip tests at the end need a codec library: they encode a short clip,
 * write it into a real-time file and play it by the engine's disc calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "common/str.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/cdi_game.h"
#include "fixtures/mpeg_clip.h"
#include "fixtures/rtf_writer.h"
#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

const Graphics::PixelFormat kBGRA(4, 8, 8, 8, 8, 8, 16, 24, 0);

// The player reports through a plain function pointer, so its signals are collected in a global,
// which each PlayerRig empties when it is made.
std::vector<int32> g_signals;
void logSignal(int32 code) {
	g_signals.push_back(code);
}

// A player on its own compositor, playing.
struct PlayerRig {
	// The order of the members counts: the host has to be up first, and the compositor must exist
	// before the player, which is given its address.
	Testing::TestHost host;
	CdiCompositor compositor{ kBGRA };
	CdiMpegPlayer player{ &compositor, kBGRA, logSignal };
	DsPcl list;

	// Mode bit 0 is needed for videoCreate() to succeed, and -1 starts the play at once, where -2
	// would only arm it.
	PlayerRig() {
		g_signals.clear();
		EXPECT_EQ(player.videoCreate(1), 1);
		EXPECT_EQ(player.videoPlay(&list, -1), 0);
	}
	void sector(const Bytes &user) { player.playSector(user.data(), user.size()); }
};

// The packets of a rebuilt program stream: their payloads end to end and where each began in it.
struct StoredVideo {
	Bytes payload;
	std::vector<uint32> starts;
	bool wellFormed = true;
};

// Parses the stored bytes again, strictly: one pack header, then packets of stream 0xE0 without
// time stamps and nothing left over. An empty store and a bare pack header both count as well
// formed, so tests of dropped data need to look at the payload.
StoredVideo storedVideo(const CdiMpegStore &store) {
	StoredVideo out;
	Bytes all(store.end() - store.base());
	EXPECT_TRUE(store.copy(store.base(), all.data(), all.size()));
	uint32 i = 0;
	if (all.size() >= 12 && !memcmp(all.data(), kMpegPackHeader, 12))
		i = 12;
	else if (!all.empty())
		out.wellFormed = false;
	// Seven bytes are the fixed part of a packet: start code, two length bytes and the 0x0F
	// marker. The condition keeps all of them inside the buffer before they are read.
	while (i + 7 <= all.size()) {
		const byte *p = &all[i];
		const uint32 length = (p[4] << 8) | p[5];
		if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xE0 || p[6] != 0x0F || i + 6 + length > all.size()) {
			out.wellFormed = false;
			break;
		}
		out.starts.push_back(out.payload.size());
		// The length counts the marker too. For the 12 bytes of kSequence it is 13, the payload
		// runs from p + 7 to p + 19, and the next packet begins at 19.
		out.payload.insert(out.payload.end(), p + 7, p + 6 + length);
		i += 6 + length;
	}
	// Catches a tail of fewer than seven bytes, which ends the loop without an error of its own.
	if (i != all.size())
		out.wellFormed = false;
	return out;
}

Bytes withPack(const std::function<void(Bytes &)> &packets) {
	Bytes b(kMpegPackHeader, kMpegPackHeader + 12);
	packets(b);
	// Fills the sector up to its 2324 user bytes. The zeros contain no start code, so the packets
	// end where they should; longer content would be cut off here without notice.
	b.resize(2324, 0);
	return b;
}

// Starts with the MPEG sequence header code 00 00 01 B3. The tests that store it compare bytes and
// decode nothing, so the eight bytes after the code are mere filler.
const Bytes kSequence = { 0x00, 0x00, 0x01, 0xB3, 1, 2, 3, 4, 5, 6, 7, 8 };

} // End of anonymous namespace

TEST(QuonMpegStore, KeepsAWindowBehindTheReader) {
	CdiMpegStore store;
	// One and a half mebibytes, enough for the store to drop a whole mebibyte and still hold data
	// behind it.
	Bytes bytes(0x180000);
	for (uint32 i = 0; i < bytes.size(); i++)
		bytes[i] = (byte)(i * 7);
	store.append(bytes.data(), bytes.size());
	store.append(bytes.data(), 0);
	EXPECT_EQ(store.end(), bytes.size());
	EXPECT_EQ(store.available(10), bytes.size() - 10);
	// A position beyond the end yields 0 and not the huge number that an unsigned subtraction
	// would wrap to.
	EXPECT_EQ(store.available(store.end() + 5), 0u);
	byte out[4];
	// A copy is all or nothing: with three bytes left, a request for four fails, while a request
	// for none succeeds even at the very end.
	EXPECT_FALSE(store.copy(store.end() - 3, out, 4));
	EXPECT_TRUE(store.copy(store.end(), out, 0));

	// Only more than a mebibyte beyond the 64 KiB kept is dropped.
	store.discardBefore(0x10000 + 0xFFFFF);
	// 0x10FFFF less the 0x10000 kept is 0xFFFFF, one byte short of a mebibyte, so the base stays.
	// One byte more makes it 0x100000 and the base moves there.
	EXPECT_EQ(store.base(), 0u);
	store.discardBefore(0x10000 + 0x100000);
	EXPECT_EQ(store.base(), 0x100000u);
	ASSERT_TRUE(store.copy(0x100000, out, 4));
	// Positions remain those of the whole stream after a discard; they don't restart at the new
	// base. The byte just before the base can no longer be copied.
	EXPECT_EQ(out[0], (byte)(0x100000 * 7));
	EXPECT_FALSE(store.copy(0xFFFFF, out, 1));

	// A reader of the store: a short read starves it, a seek outside the window fails.
	CdiMpegStream stream(&store);
	EXPECT_EQ(stream.pos(), 0x100000);
	Testing::WarningLog log("CdiMpegStream::");
	EXPECT_FALSE(stream.seek(0x10, SEEK_SET));
	EXPECT_FALSE(stream.seek(1, SEEK_END));
	// Two bytes before the end, so that the following read of four comes up short, gets two and
	// marks the store as starved.
	ASSERT_TRUE(stream.seek(-2, SEEK_END));
	byte tail[4] = {};
	EXPECT_EQ(stream.read(tail, 4), 2u);
	EXPECT_TRUE(stream.eos());
	EXPECT_TRUE(store.starved());
	EXPECT_EQ(tail[1], bytes.back());
	// Both messages come from the failed seeks; the short read adds none, since running dry is
	// normal while sectors still arrive.
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "The position 16 is outside the stored data"), nullptr);
	// A reader left behind the window gets nothing.
	store.setReadPosition(0x20);
	// The read position is held in the store and shared with the stream, so moving it there to
	// 0x20, or 32, puts the stream behind the base of the window.
	EXPECT_EQ(stream.read(tail, 1), 0u);
	ASSERT_EQ(log.messages.size(), 3u);
	EXPECT_NE(strstr(log.messages[2].c_str(), "The data at position 32 is no longer stored"), nullptr);
}

TEST(QuonMpegPlayer, SectorsBecomeVideoPackets) {
	struct Case {
		const char *name;
		Bytes user;
		bool kept;            // kSequence reaches the store
		const char *warning;  // or null
	};
	// Builds a sector whose only packet carries kSequence behind the given packet header, so the
	// cases differ just in the header bytes that the player has to step over.
	auto video = [](const Bytes &header) {
		return withPack([&](Bytes &b) { appendMpegPacket(b, 0xE0, header, kSequence.data(), kSequence.size()); });
	};
	Bytes unpacked;
	// This packet is of stream 0xE1, yet storedVideo() takes only 0xE0, so the case also shows
	// that the player writes packet headers of its own and doesn't copy those of the disc.
	appendMpegPacket(unpacked, 0xE1, { 0x0F }, kSequence.data(), kSequence.size());
	unpacked.resize(2324, 0);
	Bytes tooLong = withPack([](Bytes &b) { appendMpegPacket(b, 0xE0, { 0x0F }, kSequence.data(), kSequence.size()); });
	// Overwrites the high length byte of the packet behind the 12-byte pack header. The length of
	// 13 becomes 0x090D, or 2317, and 12 + 6 + 2317 = 2335 lies past the sector's 2324 bytes.
	tooLong[12 + 4] = 0x09; // 2,300 and more bytes
	const Case cases[] = {
		{ "no time stamps", video({ 0x0F }), true, nullptr },
		{ "stuffing and a buffer size", video({ 0xFF, 0xFF, 0x40, 0x20, 0x0F }), true, nullptr },
		{ "one time stamp", video({ 0x21, 0x00, 0x01, 0x00, 0x01 }), true, nullptr },
		{ "both time stamps", video({ 0x31, 0x00, 0x01, 0x00, 0x01, 0x11, 0x00, 0x01, 0x00, 0x01 }), true, nullptr },
		{ "an unknown marker drops the packet", video({ 0x80, 0x00, 0x00 }), false, nullptr },
		{ "without a pack header", unpacked, true, nullptr },
		{ "behind a padding packet", withPack([](Bytes &b) {
			  // The player has to skip the padding packet by its length to find the video packet
			  // that follows it.
			  const byte pad[5] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
			  appendMpegPacket(b, 0xBE, {}, pad, sizeof(pad));
			  appendMpegPacket(b, 0xE0, { 0x0F }, kSequence.data(), kSequence.size());
		  }), true, nullptr },
		{ "no start code", Bytes(2324, 0x12), false, nullptr },
		{ "a packet past the sector's end", tooLong, false, "The packet at 12 runs past the end of the sector" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PlayerRig rig;
		Testing::WarningLog log("CdiMpegPlayer::");
		rig.sector(c.user);
		// Tells the player that no more data follows, which completes the store. It has to come
		// before the stored bytes are examined.
		rig.player.endOfSectors();
		EXPECT_TRUE(rig.player.store().complete());
		StoredVideo v = storedVideo(rig.player.store());
		EXPECT_TRUE(v.wellFormed);
		EXPECT_EQ(v.payload, c.kept ? kSequence : Bytes());
		ASSERT_EQ(log.messages.size(), c.warning ? 1u : 0u);
		if (c.warning) {
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
		}
	}
}

TEST(QuonMpegPlayer, APictureEndsItsPacket) {
	// Sequence header, group, two pictures and the sequence end, in sectors of every size.
	Bytes es = kSequence;
	const Bytes group = { 0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00 };
	es.insert(es.end(), group.begin(), group.end());
	uint32 pictures[2];
	for (uint32 &start : pictures) {
		// Noted before the picture is added, so it is the offset of its start code: 12 + 8 = 20
		// for the first and 20 + 306 = 326 for the second. The filler 0x55 can't be taken for a
		// start code.
		start = es.size();
		const Bytes picture = { 0x00, 0x00, 0x01, 0x00, 0x00, 0x0F };
		es.insert(es.end(), picture.begin(), picture.end());
		es.insert(es.end(), 300, 0x55);
	}
	const Bytes end = { 0x00, 0x00, 0x01, 0xB7 };
	es.insert(es.end(), end.begin(), end.end());

	// Sectors of one to three bytes cut every 4-byte start code in pieces, so the player must
	// recognise one across sectors. With 2000 the whole stream of 636 bytes arrives in one sector
	// and has to be divided within it.
	for (uint32 chunk : { 1u, 2u, 3u, 5u, 7u, 100u, 2000u }) {
		SCOPED_TRACE(testing::Message() << "sectors of " << chunk << " bytes");
		PlayerRig rig;
		for (uint32 at = 0; at < es.size(); at += chunk) {
			const uint32 n = MIN<uint32>(chunk, es.size() - at);
			rig.sector(withPack([&](Bytes &b) { appendMpegPacket(b, 0xE0, { 0x0F }, es.data() + at, n); }));
		}
		rig.player.endOfSectors();
		StoredVideo v = storedVideo(rig.player.store());
		EXPECT_TRUE(v.wellFormed);
		EXPECT_EQ(v.payload, es);
		// The first packet opens with the sequence header, the second picture opens a packet.
		EXPECT_EQ(v.starts.front(), 0u);
		// Offset 326 must be the beginning of a stored packet, however the sectors fell, while the
		// payload as a whole stays unchanged byte for byte.
		EXPECT_NE(std::find(v.starts.begin(), v.starts.end(), pictures[1]), v.starts.end());
	}
}

TEST(QuonMpegPlayer, DeviceCallsCheckTheirState) {
	struct Case {
		const char *name;
		std::function<int32(CdiMpegPlayer &)> call;
		int32 result;
		int32 error; // errno after a failure
	};
	// The cases mark the limits: plays start with -1 or -2 and not with 0, border colours go from
	// 0 to 255 and streams up to 15. A window call returns its size in one number, 704 in the high
	// half and 480 in the low one. The lists given to a play are static because the player may
	// still refer to them after the lambda has returned.
	const Case cases[] = {
		{ "create without mode bit 0", [](CdiMpegPlayer &p) { return p.videoCreate(2); }, -1, 203 },
		{ "audio create without mode bit 0", [](CdiMpegPlayer &p) { return p.audioCreate(0); }, -1, 203 },
		{ "close of another channel", [](CdiMpegPlayer &p) { p.videoCreate(1); return p.videoClose(2); }, -1, 203 },
		{ "close of the channel", [](CdiMpegPlayer &p) { p.videoCreate(1); return p.videoClose(1); }, 0, 0 },
		{ "abort with nothing playing", [](CdiMpegPlayer &p) { return p.videoAbort(); }, -1, 1546 },
		{ "audio abort with nothing playing", [](CdiMpegPlayer &p) { return p.audioAbort(); }, -1, 1546 },
		{ "abort of an armed play", [](CdiMpegPlayer &p) { static DsPcl l; p.videoPlay(&l, -2); return p.videoAbort(); }, 0, 0 },
		{ "audio play without an armed video", [](CdiMpegPlayer &p) { static DsPcl l; return p.audioPlay(&l, true); }, -1, 203 },
		{ "audio play not synchronised", [](CdiMpegPlayer &p) { static DsPcl l; p.videoPlay(&l, -2); return p.audioPlay(&l, false); }, -1, 203 },
		{ "video play of another mode", [](CdiMpegPlayer &p) { return p.videoPlay(nullptr, 0); }, -1, 203 },
		{ "border colour 256", [](CdiMpegPlayer &p) { return p.videoBorder(16, 256, 16); }, -1, 203 },
		{ "border colour -1", [](CdiMpegPlayer &p) { return p.videoBorder(-1, 0, 0); }, -1, 203 },
		{ "stream 16", [](CdiMpegPlayer &p) { return p.videoSelectStream(16); }, -1, 203 },
		{ "stream 15", [](CdiMpegPlayer &p) { return p.videoSelectStream(15); }, 0, 0 },
		{ "status without a picture", [](CdiMpegPlayer &p) { byte s[32]; return p.videoStatus(s); }, -1, 704 },
		{ "window size", [](CdiMpegPlayer &p) { return p.videoWindow(0, 0, 704, 480); }, (704 << 16) | 480, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		CdiCompositor compositor(kBGRA);
		CdiMpegPlayer player(&compositor, kBGRA, logSignal);
		// Starts from 0, so that the success cases prove that no error was set and the failures
		// that theirs came from this call.
		compositor.setErrno(0);
		EXPECT_EQ(c.call(player), c.result);
		EXPECT_EQ(compositor.getErrno(), c.error);
	}
}

TEST(QuonMpegPlayer, AClipWithoutASequenceHeaderShowsNothing) {
	PlayerRig rig;
	rig.player.videoShow();
	// Asks for signals, so the empty g_signals at the end means that no event happened and not
	// that none was wanted.
	rig.player.videoTrigger(0x1042);
	// Begins with a picture start code, 00 00 01 00, where a decodable stream needs its sequence
	// header first. The 20000 bytes make ten packets of 2000.
	Bytes es = { 0x00, 0x00, 0x01, 0x00, 0x00, 0x0F };
	es.resize(20000, 0x33);
	for (uint32 at = 0; at < es.size(); at += 2000)
		rig.sector(withPack([&](Bytes &b) { appendMpegPacket(b, 0xE0, { 0x0F }, es.data() + at, MIN<uint32>(2000, es.size() - at)); }));
	Bytes audio = silentMpegAudio(4);
	rig.sector(withPack([&](Bytes &b) { appendMpegPacket(b, 0xC0, { 0x0F }, audio.data(), audio.size()); }));
	rig.player.driveSector();
	Testing::WarningLog log("CdiMpegPlayer::");
	// Twenty steps of 100 ms give the player time to start if it were going to. It meets the fault
	// at more than one of them but must report it once.
	for (uint32 t = 0; t < 2000; t += 100) {
		rig.host.advanceTime(100);
		rig.player.advance(rig.host.millis());
	}
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_NE(strstr(log.messages[0].c_str(), "The stream does not start with a video sequence header"), nullptr);
	EXPECT_FALSE(rig.player.decoderStarted());
	EXPECT_FALSE(rig.player.audioStarted()) << "the sound waits for the pictures";
	EXPECT_TRUE(rig.host.playedSounds().empty());
	EXPECT_TRUE(g_signals.empty());
	uint32 colour;
	// Video was switched on by videoShow(), so the missing pixel is due to there being no picture
	// and not to a hidden video plane.
	EXPECT_FALSE(rig.compositor.externalPixel(10, 10, &colour));
}

TEST(QuonMpegClip, WithoutAPlayerTheGameRunsWithoutVideo) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &) {
		// The player exists exactly when a decoder is available, so this test holds in either
		// build. Ending it by hand next brings both to the same state.
		EXPECT_EQ(e._cdiMpegPlayer != nullptr, CdiMpegPlayer::isAvailable());
		e.termMpeg();
		EXPECT_EQ(e._cdiStreamPlayer->mpegSink(), nullptr);
		EXPECT_TRUE(e.csdDevnameMem('Z', 1).empty());
		// The stream system must still start without a player; only its two MPEG paths stay at -1,
		// and calls on them fail with errno 201.
		ASSERT_EQ(e.dsInit(1, 1, 1), 0);
		EXPECT_EQ(e._dsMpegVideoPath, -1);
		EXPECT_EQ(e._dsMpegAudioPath, -1);
		EXPECT_EQ(e.mvCreate(kCdiMpegVideoPath, 1), -1);
		EXPECT_EQ(e._cdiCompositor->getErrno(), 201);
		EXPECT_EQ(e.dsTerm(), 0);
	});
}

#ifdef QUON_TEST_HAS_CODEC_LIBRARY

namespace {

std::vector<std::string> g_fmvLog;
void logFmv(uint32 reason, uint32 events) {
	g_fmvLog.push_back(Common::String::format("%08X %X", reason, events).c_str());
}

// The colour the compositor shows at (x, y) from the external video, if any.
bool externalRgb(const CdiCompositor &c, int x, int y, int &r, int &g, int &b) {
	uint32 colour;
	if (!c.externalPixel(x, y, &colour))
		return false;
	// The format writes bytes, while the callers want integers they can compare with a tolerance,
	// so the values go through locals.
	byte rr, gg, bb;
	c.format().colorToRGB(colour, rr, gg, bb);
	r = rr;
	g = gg;
	b = bb;
	return true;
}

// The clip (two 352 x 240 pictures and their sound from sector 2 of a real-time file) played
// through the disc stream system, the video callback logging.
struct ClipPlay {
	// These are members because start() returns while the clip is still playing: the file, the
	// buffers and their set are handed over by address, so the object must outlive the play.
	DsFile file;
	Bytes record = Bytes(2048), mapMemory = Bytes(2048), videoMemory = Bytes(2324), audioMemory = Bytes(2304);
	DsBuffer videoBuffer, audioBuffer;
	DsBufferSet set;

	// The order is fixed: write the file, start the stream system, set callback and triggers, open
	// the file and load its map, then seek and play. A failed assertion here leaves only this
	// function, and the calling test goes on.
	void start(QuonEngine &e, Testing::TestHost &host) {
		Bytes video = encodeMpegVideo(2, 352, 240);
		// More than 20000 bytes can't fit in eight sectors of 2324, so the clip really is streamed
		// over many sectors.
		ASSERT_GT(video.size(), 20000u);
		std::vector<MpegSector> sectors = mpegSectors(video, silentMpegAudio(40));
		RtfMap map;
		map.labels.push_back({ 2, 0x40, { 0, 0, 0 } });
		Bytes mapBytes = recordMap(map);
		RtfWriter w;
		w.header(dataRecord(0x10, { { 1, 1, (uint16)mapBytes.size(), 1 } }));
		w.data(mapBytes);
		// Only the last sector gets the end-of-record mark, by which the play comes to its end.
		for (size_t i = 0; i < sectors.size(); i++)
			w.sector(sectors[i].subMode | (i + 1 == sectors.size() ? RtfWriter::kEor : 0), 0, sectors[i].user);
		host.writeGameFile("clip.rtf", w.bytes().data(), w.bytes().size());

		g_fmvLog.clear();
		ASSERT_EQ(e.dsInit(1, 1, 1), 0);
		EXPECT_EQ(e._dsMpegVideoPath, kCdiMpegVideoPath);
		EXPECT_EQ(e._dsMpegAudioPath, kCdiMpegAudioPath);
		e._fmvVideoCb = logFmv;
		// The trigger 0x40 is the event that the callback later reports as the second number in
		// g_fmvLog.
		ASSERT_EQ(e.dsFmvSetVideoTriggers(0x40), 0);
		ASSERT_EQ(e.dsOpen(&file, "clip.rtf", 0, record.data(), 1), 8);
		ASSERT_EQ(e.dsLoadRtrMap(&file, 0x100000, mapMemory.data(), 1), 0);
		e.dsBufferInit(&videoBuffer, nullptr, videoMemory.data(), videoMemory.size(), nullptr, 0);
		e.dsBufferInit(&audioBuffer, nullptr, audioMemory.data(), audioMemory.size(), nullptr, 0);
		e.dsBufferSetInit(&set, &videoBuffer, &audioBuffer, nullptr);
		DsBufferSet *sets[1] = { &set };
		const uint32 label = 0x100000;
		ASSERT_EQ(e.dsSeek(&file, 1, &label), 0);
		ASSERT_EQ(e.dsPlay(sets, 1), 0);
	}
};

void expectPicture(const CdiCompositor &c, int i) {
	int r, g, b, er, eg, eb;
	mpegPictureRgb(i, er, eg, eb);
	// The point lies well inside the 352 x 240 picture. MPEG coding loses some precision, hence
	// the tolerance of 12 for each colour component.
	ASSERT_TRUE(externalRgb(c, 100, 120, r, g, b));
	EXPECT_NEAR(r, er, 12) << "picture " << i;
	EXPECT_NEAR(g, eg, 12) << "picture " << i;
	EXPECT_NEAR(b, eb, 12) << "picture " << i;
}

} // End of anonymous namespace

TEST(QuonMpegClip, PlaysAsExternalVideoWithSound) {
	if (!canEncodeMpeg() || !CdiMpegPlayer::isAvailable())
		GTEST_SKIP() << "no MPEG encoder or decoder";
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		ASSERT_NE(e._cdiMpegPlayer, nullptr);
		CdiMpegPlayer &player = *e._cdiMpegPlayer;
		const CdiCompositor &screen = *e._cdiCompositor;

		ClipPlay clip;
		clip.start(e, host);
		EXPECT_EQ(e._dsMpegActive, 1);
		EXPECT_TRUE(player.playing());
		EXPECT_FALSE(player.visible()) << "hidden until its first picture";

		// Pictures start 375 ms after the first sector went by.
		uint32 firstSector = 0, firstPicture = 0;
		// The time is read before the pump, so both stamps are the times at which the player
		// worked. 0 stands for not yet seen, and the limit of 3000 ms ends the loop if no picture
		// ever comes.
		while (!firstPicture && host.millis() < 3000) {
			const uint32 now = host.millis();
			e.pumpSignals();
			if (!firstSector && player.clockStarted())
				firstSector = now;
			if (player.currentFrame())
				firstPicture = now;
		}
		ASSERT_NE(firstSector, 0u);
		EXPECT_EQ(firstPicture - firstSector, 375u);
		// Centred on the 480-line screen: from x 16, y 0, 352 pixels wide.
		EXPECT_TRUE(player.visible());
		int r, g, b;
		// The pixels on both sides of each edge are tried: 16 + 352 = 368 is the first column to
		// the right of the picture.
		EXPECT_FALSE(externalRgb(screen, 15, 120, r, g, b));
		EXPECT_TRUE(externalRgb(screen, 16, 120, r, g, b));
		EXPECT_TRUE(externalRgb(screen, 367, 120, r, g, b));
		EXPECT_FALSE(externalRgb(screen, 368, 120, r, g, b));
		expectPicture(screen, 0);
		byte status[32];
		ASSERT_EQ(e.mvStatus(kCdiMpegVideoPath, status), 1);
		uint16 words[2];
		// The words are in the host's byte order, so they are copied and not assembled from bytes.
		// They give the size in display pixels, twice 352 x 240.
		memcpy(words, status + 10, 4);
		EXPECT_EQ(words[0], 704);
		EXPECT_EQ(words[1], 480);

		// The sound starts with the pictures; a mute and back.
		ASSERT_EQ(host.playedSounds().size(), 1u);
		const Testing::PlayedSound &sound = host.playedSounds()[0];
		EXPECT_EQ(sound.type, (int)Audio::Mixer::kSFXSoundType);
		EXPECT_EQ(sound.streamRate, 44100);
		EXPECT_TRUE(sound.stereo);
		EXPECT_EQ(sound.atMillis, firstPicture);
		Audio::Mixer *mixer = g_system->getMixer();
		EXPECT_TRUE(mixer->isSoundHandleActive(player.soundHandle()));
		// Muting acts on the channel's volume and leaves the sound playing, so the same handle
		// shows 0 and then 255 again.
		ASSERT_EQ(e.maCntrl(kCdiMpegAudioPath, 1, CdiMpegPlayer::kMuted, 0), 0);
		EXPECT_EQ(mixer->getChannelVolume(player.soundHandle()), 0);
		ASSERT_EQ(e.maCntrl(kCdiMpegAudioPath, 1, 0x00800080, 0), 0);
		EXPECT_EQ(mixer->getChannelVolume(player.soundHandle()), 255);

		// The second picture, the end of the video and the end of the play.
		pumpFor(e, host, 1500);
		EXPECT_EQ(g_fmvLog, (std::vector<std::string>{ "FB030000 40" }));
		EXPECT_EQ(e._dsPlaying, 0);
		EXPECT_EQ(e._dsMpegActive, 0);
		EXPECT_EQ(e._fmvStatus & 0x3F, 0x09u);
		EXPECT_FALSE(player.playing());
		EXPECT_FALSE(mixer->isSoundHandleActive(player.soundHandle()));
		// The last picture stays until the video is switched off.
		expectPicture(screen, 1);
		// Release only hides the video, and mvShow() brings the last picture back. After mvOff()
		// the picture is gone, so showing the plane again gives no pixel.
		EXPECT_EQ(e.mvRelease(kCdiMpegVideoPath), 0);
		EXPECT_FALSE(externalRgb(screen, 100, 120, r, g, b)) << "released and hidden";
		EXPECT_EQ(e.mvShow(kCdiMpegVideoPath, 0), 0);
		expectPicture(screen, 1);
		EXPECT_EQ(e.mvOff(kCdiMpegVideoPath), 0);
		EXPECT_EQ(e.mvShow(kCdiMpegVideoPath, 0), 0);
		EXPECT_FALSE(externalRgb(screen, 100, 120, r, g, b));

		EXPECT_EQ(e.mvCdplay(kCdiMpegVideoPath, 1, 1, 0, nullptr, nullptr, -2, 0), -1);
		EXPECT_EQ(e._cdiCompositor->getErrno(), 203);
		// A video call on the audio path is refused with errno 201, where the unsupported play
		// just before gave 203.
		EXPECT_EQ(e.mvHide(kCdiMpegAudioPath), -1);
		EXPECT_EQ(e._cdiCompositor->getErrno(), 201);
		EXPECT_EQ(e.dsClose(&clip.file), 0);
		EXPECT_EQ(e.dsTerm(), 0);
		EXPECT_EQ(e._dsMpegVideoPath, -1);
	});
}

// The host's menu pauses the game: the clip's pictures stand while it is open, and the next one
// does not come at once when it closes, as it would by the clock of the time gone by.
TEST(QuonMpegClip, AHostPauseHoldsThePictures) {
	if (!canEncodeMpeg() || !CdiMpegPlayer::isAvailable())
		GTEST_SKIP() << "no MPEG encoder or decoder";
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		CdiMpegPlayer &player = *e._cdiMpegPlayer;
		ClipPlay clip;
		clip.start(e, host);
		while (!player.currentFrame() && host.millis() < 3000)
			e.pumpSignals();
		ASSERT_NE(player.currentFrame(), nullptr);
		expectPicture(*e._cdiCompositor, 0);
		{
			// The game is paused for as long as the token lives, so the block's end resumes it,
			// before the signals are pumped again.
			PauseToken pause = e.pauseEngine();
			// Far longer than the two pictures last: if the player counted this time, the next
			// pump would pass the first picture and end the video.
			host.advanceTime(5000);
		}
		e.pumpSignals();
		expectPicture(*e._cdiCompositor, 0);
		EXPECT_TRUE(g_fmvLog.empty()) << "the video has not ended";
		pumpFor(e, host, 1500);
		expectPicture(*e._cdiCompositor, 1);
		EXPECT_EQ(g_fmvLog, (std::vector<std::string>{ "FB030000 40" }));
		EXPECT_EQ(e.dsClose(&clip.file), 0);
	});
}

TEST(QuonMpegClip, AnAbortStopsTheVideoAtOnce) {
	if (!canEncodeMpeg() || !CdiMpegPlayer::isAvailable())
		GTEST_SKIP() << "no MPEG encoder or decoder";
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		ClipPlay clip;
		clip.start(e, host);
		// The first picture takes 375 ms from the first sector, so after 100 ms the clip is
		// playing but has shown nothing yet.
		pumpFor(e, host, 100);
		ASSERT_TRUE(e._cdiMpegPlayer->playing());
		ASSERT_EQ(e.dsAbort(), 0);
		// The stream states are checked after a short pump, which gives the engine time to finish
		// the abort.
		pumpFor(e, host, 20);
		EXPECT_EQ(e._dsPlaying, 0);
		EXPECT_EQ(e._dsMpegActive, 0);
		EXPECT_FALSE(e._cdiMpegPlayer->playing());
		EXPECT_EQ(e._cdiMpegPlayer->currentFrame(), nullptr) << "no picture came";
		// An aborted video must not report an end, since the callback would then take it for one
		// that had played through.
		EXPECT_TRUE(g_fmvLog.empty());
		EXPECT_EQ(e.dsClose(&clip.file), 0);
	});
}

#endif
