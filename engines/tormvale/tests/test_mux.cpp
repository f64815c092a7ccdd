#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/mux_writer.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/mux.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

Bytes decodeFrame(const Bytes &commands, const Bytes &pixels, uint32 outSize, bool noSkip, byte fill = 0xEE) {
	Bytes out(outSize, fill);
	MuxPlayer::decodeFrame(commands.data(), pixels.data(), out.data(), commands.size(), pixels.size(), outSize,
	                       noSkip);
	return out;
}

// The index whose colour a pixel of the ramp palette shows.
int rampIndex(uint32 rgb) {
	return (int)(rgb >> 16);
}

class TormvaleMux : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		ConfMan.setInt("save_slot", -1);
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// Opens the bytes in a player of the engine.
	bool open(MuxPlayer &player, const Bytes &file) {
		byte *copy = (byte *)malloc(file.size());
		memcpy(copy, file.data(), file.size());
		return player.open(new Common::MemoryReadStream(copy, file.size(), DisposeAfterUse::YES));
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST(TormvaleMuxDecoders, PictureCodes) {
	const struct {
		const char *what;
		Bytes commands, pixels;
		bool noSkip;
		Bytes expected;
	} cases[] = {
		// The codes 0, 110 and 10 with a run nibble of 3: a run of 7.
		{ "the key frame example", { 0x00, 0x00, 0x00, 0x68, 0x30 }, { 5, 7, 9 }, true,
		  { 5, 7, 7, 9, 9, 9, 9, 9, 9, 9, 0xEE, 0xEE } },
		// 1110 three copies, then 1111 four copies without a fifth bit, then 0.
		{ "1111 in a key frame", MuxBitWriter(32).bits("1110" "1111" "0").bytes(), { 1, 2, 3 }, true,
		  { 1, 1, 1, 2, 2, 2, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE } },
		// In a delta frame 11110 is four copies and 11111 skips a byte's count of pixels.
		{ "a delta frame's skip", MuxBitWriter(32).bits("11110" "11111").u8(3).bits("0").bytes(), { 1, 2 }, false,
		  { 1, 1, 1, 1, 0xEE, 0xEE, 0xEE, 2, 0xEE, 0xEE, 0xEE, 0xEE } },
		// Two runs share one nibble byte: high half 1 (5 pixels), low half 2 (6 pixels).
		{ "two runs from one nibble byte", MuxBitWriter(32).bits("10").nibble(1).bits("10").nibble(2).bytes(), { 4, 6 },
		  true, { 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 0xEE } },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.expected, decodeFrame(c.commands, c.pixels, 12, c.noSkip)) << c.what;
}

TEST(TormvaleMuxDecoders, LongRunsFromAnExtraByte) {
	// A run nibble of 0 takes the next command byte + 20: 0 gives 20, 255 gives 275.
	const struct {
		byte extra;
		uint32 run;
	} cases[] = { { 0, 20 }, { 255, 275 } };
	for (const auto &c : cases) {
		const Bytes commands = MuxBitWriter(32).bits("10").nibble(0).u8(c.extra).bits("0").bytes();
		const Bytes out = decodeFrame(commands, { 8, 9 }, 300, true);
		for (uint32 i = 0; i < c.run; i++)
			ASSERT_EQ(8, out[i]) << c.run << " " << i;
		EXPECT_EQ(9, out[c.run]) << c.run;
		EXPECT_EQ(0xEE, out[c.run + 1]) << c.run;
	}
}

TEST(TormvaleMuxDecoders, LzExpansion) {
	// The example: two literals, then four bytes from two back.
	Bytes out(6, 0);
	const Bytes src = { 0x00, 0x00, 0x00, 0x80, 0x12, 0x41, 0x42, 0x02 };
	EXPECT_TRUE(MuxPlayer::decompress(src.data(), out.data(), src.size(), out.size()));
	EXPECT_EQ(Bytes({ 0x41, 0x42, 0x41, 0x42, 0x41, 0x42 }), out);

	// Distance 1 repeats the last byte; 31 bits a word, so the 32nd code comes from a new word.
	MuxBitWriter w(31);
	w.bit(true).nibble(0).u8(0x33);
	w.bit(false).u8(1).nibble(15);
	for (int i = 0; i < 30; i++)
		w.bit(true).nibble(0).u8((byte)i);
	const Bytes packed = w.bytes();
	Bytes big(1 + 17 + 30, 0);
	EXPECT_TRUE(MuxPlayer::decompress(packed.data(), big.data(), packed.size(), big.size()));
	for (int i = 0; i < 18; i++)
		EXPECT_EQ(0x33, big[i]) << i;
	for (int i = 0; i < 30; i++)
		EXPECT_EQ(i, big[18 + i]) << i;
	// Our own literal packing reads back.
	Bytes data;
	for (int i = 0; i < 100; i++)
		data.push_back((byte)(i * 7));
	const Bytes lz = lzPackLiterals(data);
	Bytes back(100, 0);
	EXPECT_TRUE(MuxPlayer::decompress(lz.data(), back.data(), lz.size(), back.size()));
	EXPECT_EQ(data, back);
}

TEST(TormvaleMuxDecoders, DamagedDataStaysInItsBuffers) {
	// A run of 275 and a skip of 255 into 10 bytes: nothing beyond them is written (the
	// sanitizer build sees any write past the vector).
	Bytes out = decodeFrame(MuxBitWriter(32).bits("10").nibble(0).u8(255).bytes(), { 1 }, 10, true);
	EXPECT_EQ(Bytes(10, 1), out);
	out = decodeFrame(MuxBitWriter(32).bits("11111").u8(255).bits("0").bytes(), { 1 }, 10, false);
	EXPECT_EQ(Bytes(10, 0xEE), out);
	// A command stream that ends early reads as copies; more pixels than room stop at the end.
	out = decodeFrame(Bytes(), { 1, 2, 3, 4, 5, 6 }, 4, true);
	EXPECT_EQ(Bytes({ 1, 2, 3, 4 }), out);
	// A back reference before the output's start, or of distance 0, ends the expansion.
	const struct {
		const char *what;
		Bytes src;
	} refs[] = { { "before the start", MuxBitWriter(31).bit(true).nibble(0).u8(9).bit(false).u8(2).nibble(0).bytes() },
		         { "distance 0", MuxBitWriter(31).bit(true).nibble(0).u8(9).bit(false).u8(0).nibble(0).bytes() },
		         { "at the very start", MuxBitWriter(31).bit(false).u8(1).nibble(0).bytes() } };
	for (const auto &r : refs) {
		Bytes dst(8, 0xEE);
		EXPECT_FALSE(MuxPlayer::decompress(r.src.data(), dst.data(), r.src.size(), dst.size())) << r.what;
	}
	// Data that ends early expands to zeros rather than reading on.
	Bytes dst(40, 0xEE);
	const Bytes shortSrc = MuxBitWriter(31).bit(true).nibble(1).u8(5).u8(6).bytes();
	MuxPlayer::decompress(shortSrc.data(), dst.data(), shortSrc.size(), dst.size());
	EXPECT_EQ(5, dst[0]);
	EXPECT_EQ(6, dst[1]);
}

TEST_F(TormvaleMux, HeaderAndFrameTable) {
	MuxBuilder mux(16, 8, 22050, 7350);
	mux.frame().end();
	mux.emptyFrame();
	mux.frame().end();
	MuxPlayer player(engine.get());
	ASSERT_TRUE(open(player, mux.build()));
	EXPECT_EQ(16, player.getWidth());
	EXPECT_EQ(8, player.getHeight());
	EXPECT_EQ(22050, player.getSampleRate());
	EXPECT_EQ(7350, player.getFrameTicks());
	EXPECT_EQ(3u, player.getFrameCount());
	EXPECT_EQ(3u, player.getPlayableFrameCount());
	EXPECT_NE(nullptr, player.getAudioStream());
	EXPECT_FALSE(player.readFrame(3));

	// A header frame count beyond the table plays the table only.
	MuxBuilder longer(16, 8, 22050, 7350);
	longer.frame().end();
	longer.withFrameCount(1000000);
	Testing::WarningLog warnings("MuxPlayer");
	ASSERT_TRUE(open(player, longer.build()));
	EXPECT_EQ(1u, player.getPlayableFrameCount());
	EXPECT_EQ(1u, warnings.messages.size());

	// Pictures wider or taller than the screen, a header whose size ends before its own end (a
	// file of zeros), a table longer than the file and a cut header are refused, each told.
	Bytes shortHeader = MuxBuilder(8, 8, 0, 0).build();
	shortHeader[4] = 28;
	const struct {
		const char *what;
		Bytes file;
	} bad[] = { { "wide", MuxBuilder(641, 8, 0, 0).build() },
		        { "tall", MuxBuilder(8, 481, 0, 0).build() },
		        { "header size 28", shortHeader },
		        { "zeros", Bytes(4096, 0) },
		        { "cut", Bytes(20, 0) } };
	for (const auto &b : bad) {
		Common::forgetFileWarnings();
		warnings.messages.clear();
		EXPECT_FALSE(open(player, b.file)) << b.what;
		EXPECT_FALSE(player.isOpen()) << b.what;
		ASSERT_EQ(1u, warnings.messages.size()) << b.what;
		EXPECT_TRUE(warnings.messages[0].contains("Bad video header")) << warnings.messages[0].c_str();
	}
	Bytes longTable = MuxBuilder(8, 8, 0, 0).build();
	longTable[4] = 0xFF;
	longTable[5] = 0xFF;
	EXPECT_FALSE(open(player, longTable));
	EXPECT_FALSE(player.open("nothere.mux"));
}

TEST_F(TormvaleMux, ChunksOfAFrame) {
	const int w = 8, h = 4;
	Bytes first, second;
	for (int i = 0; i < w * h; i++) {
		first.push_back((byte)(10 + i));
		second.push_back((byte)(100 + i));
	}
	MuxBuilder mux(w, h, 0, 0);
	// Frame 0: palette, an unknown chunk, a packed key frame, shown.
	mux.frame().palette(rampPalette()).chunk(77, Bytes(5, 0xAB)).picture(pictureChunkData(4, keyFrameStreams(first))).end();
	// Frame 1: a delta frame that skips 3 pixels and writes one, ended without display.
	mux.frame()
	    .picture(pictureChunkData(2, { MuxBitWriter(32).bits("11111").u8(3).bits("0").bytes(), { 200 } }))
	    .endNoDisplay();
	// Frame 2: shown with nothing changed; frame 3 has no data.
	mux.frame().end();
	mux.emptyFrame();
	// Frame 4: a palette chunk that claims 800 bytes is read to its end, then a key frame.
	Bytes bigPalette = rampPalette();
	bigPalette.resize(800, 1);
	mux.frame().chunk(112, bigPalette).picture(pictureChunkData(0, keyFrameStreams(second))).end();
	MuxPlayer player(engine.get());
	ASSERT_TRUE(open(player, mux.build()));

	const uint32 frames0 = host().frameCount();
	ASSERT_TRUE(player.readFrame(0));
	EXPECT_EQ(frames0 + 1, host().frameCount());
	EXPECT_EQ(0, memcmp(player.getFrameBuffer(), first.data(), first.size()));
	EXPECT_EQ(0, memcmp(player.getPalette(), rampPalette().data(), 768));
	EXPECT_EQ(10, rampIndex(host().lastFrame().pixel(0, 0)));
	EXPECT_EQ(10 + 31, rampIndex(host().lastFrame().pixel(7, 3)));

	ASSERT_TRUE(player.readFrame(1));
	EXPECT_EQ(frames0 + 1, host().frameCount());
	EXPECT_EQ(12, player.getFrameBuffer()[2]);
	EXPECT_EQ(200, player.getFrameBuffer()[3]);
	EXPECT_EQ(14, player.getFrameBuffer()[4]);

	ASSERT_TRUE(player.readFrame(2));
	EXPECT_EQ(frames0 + 2, host().frameCount());
	EXPECT_EQ(200, rampIndex(host().lastFrame().pixel(3, 0)));
	ASSERT_TRUE(player.readFrame(3));
	EXPECT_EQ(frames0 + 2, host().frameCount());

	ASSERT_TRUE(player.readFrame(4));
	EXPECT_EQ(frames0 + 3, host().frameCount());
	EXPECT_EQ(0, memcmp(player.getFrameBuffer(), second.data(), second.size()));
	EXPECT_EQ(100 + 9, rampIndex(host().lastFrame().pixel(1, 1)));
}

TEST_F(TormvaleMux, PlaysToItsEndPacedByTheClock) {
	// Four frames at 12 a second by the clock (sample rate 0): the last is read at 3 x 1000 / 12
	// = 250 ms.
	MuxBuilder mux(4, 2, 0, 0);
	for (int f = 0; f < 4; f++)
		mux.frame().picture(pictureChunkData(0, keyFrameStreams(Bytes(8, (byte)(20 + f))))).end();
	MuxPlayer player(engine.get());
	ASSERT_TRUE(open(player, mux.build()));
	const uint32 start = host().millis(), frames0 = host().frameCount();
	EXPECT_TRUE(player.play());
	EXPECT_EQ(frames0 + 4, host().frameCount());
	EXPECT_GE(host().millis() - start, 250u);
	EXPECT_LT(host().millis() - start, 270u);
	EXPECT_EQ(23, player.getFrameBuffer()[0]);
	player.close();
	EXPECT_FALSE(player.isOpen());
	// Closed, there is nothing to play.
	EXPECT_TRUE(player.play());
}

// The machine suspended for an hour (or held by a slow disk for seconds) at the fifth frame of a
// video paced by the clock: it goes on from that frame at its pace, every frame shown in its
// own time, rather than showing the frames it missed all at once.
TEST_F(TormvaleMux, AStallGoesOnFromTheFrameItWasAt) {
	for (const uint32 stallMs : { 5000u, 3600000u }) {
		SCOPED_TRACE(stallMs);
		MuxBuilder mux(4, 2, 0, 0);
		for (int f = 0; f < 24; f++)
			mux.frame().picture(pictureChunkData(0, keyFrameStreams(Bytes(8, (byte)f)))).end();
		MuxPlayer player(engine.get());
		ASSERT_TRUE(open(player, mux.build()));
		struct Times {
			Common::Array<uint32> shown;
			static void hook(Backends::HeadlessSystem &system, void *refCon) {
				((Times *)refCon)->shown.push_back(system.elapsedMillis());
			}
		} times;
		Backends::HeadlessSystem &system = host().system();
		const uint32 playStart = system.playMillis();
		system.addStall(playStart + 300, stallMs);
		system.setFrameHook(&Times::hook, &times);
		EXPECT_TRUE(player.play());
		system.setFrameHook(nullptr, nullptr);
		ASSERT_EQ(24u, times.shown.size());
		EXPECT_EQ(23, player.getFrameBuffer()[0]);
		// Frames 12 a second: no two come within 50 ms, the stall's aside.
		uint closeTogether = 0;
		for (uint f = 1; f < times.shown.size(); f++)
			closeTogether += times.shown[f] - times.shown[f - 1] < 50;
		EXPECT_LE(closeTogether, 1u);
		// The play time is the video's 23 x 1000 / 12 = 1917 ms, less what the stall cut short of
		// the frame it came in.
		EXPECT_GE(system.playMillis() - playStart, 1917u - 100u);
		EXPECT_LT(system.playMillis() - playStart, 1917u + 1000u);
	}
}

// On a machine that takes longer for a frame than the video gives it (every frame due when the
// one before is shown), a key still stops the video before its next frame, and a quit ends it.
TEST_F(TormvaleMux, AKeyIsHeardWhenEveryFrameComesLate) {
	MuxBuilder mux(4, 2, 0, 0);
	for (int f = 0; f < 24; f++)
		mux.frame().picture(pictureChunkData(0, keyFrameStreams(Bytes(8, (byte)f)))).end();
	const Bytes file = mux.build();
	host().system().setFrameCost(200);
	for (const bool quit : { false, true }) {
		SCOPED_TRACE(quit ? "quit" : "key");
		MuxPlayer player(engine.get());
		ASSERT_TRUE(open(player, file));
		const uint32 frames0 = host().frameCount();
		if (quit)
			host().events().addQuit(host().millis() + 1000);
		else
			host().events().addKey(host().millis() + 1000, 'x');
		EXPECT_FALSE(player.play());
		// The frame shown when the event came (200 ms each), and no more.
		const uint32 shown = host().frameCount() - frames0;
		EXPECT_GE(shown, 5u);
		EXPECT_LE(shown, 7u);
		if (!quit) {
			EXPECT_TRUE(engine->_muxInterrupted);
			EXPECT_EQ('x', engine->_muxSkipKey);
		}
	}
	host().system().setFrameCost(0);
}

TEST_F(TormvaleMux, TheSoundClockLeadsAndAKeyAborts) {
	// 22050 Hz, frame ticks 7350: 88200 / 7350 = 12 frames a second; each frame queues its
	// share of sound (1838 samples).
	MuxBuilder mux(4, 2, 22050, 7350);
	for (int f = 0; f < 24; f++)
		mux.frame().audio(Bytes(1838, 128)).picture(pictureChunkData(0, keyFrameStreams(Bytes(8, (byte)f)))).end();
	const Bytes file = mux.build();
	MuxPlayer player(engine.get());
	ASSERT_TRUE(open(player, file));
	const uint32 start = host().millis();
	EXPECT_TRUE(player.play());
	// 23 frames after the first: 23 x 1000 / 12 = 1917 ms.
	EXPECT_GE(host().millis() - start, 1916u);
	EXPECT_LT(host().millis() - start, 1960u);
	ASSERT_FALSE(host().playedSounds().empty());
	EXPECT_EQ(3, host().playedSounds().back().type);
	EXPECT_EQ(255, host().playedSounds().back().channelVolume);
	player.close();

	// A key half a second in stops the video before its next frame.
	ASSERT_TRUE(open(player, file));
	const uint32 frames0 = host().frameCount();
	host().events().addKey(host().millis() + 500, 'x');
	EXPECT_FALSE(player.play());
	EXPECT_TRUE(engine->_muxInterrupted);
	EXPECT_EQ('x', engine->_muxSkipKey);
	const uint32 shown = host().frameCount() - frames0;
	EXPECT_GE(shown, 6u);
	EXPECT_LE(shown, 8u);
	EXPECT_EQ((byte)(shown - 1), player.getFrameBuffer()[0]);
}

TEST_F(TormvaleMux, APackedPictureExpandsNoFurtherThanItsBytesCanGive) {
	// A full-screen key frame of one colour: a command stream of zero bits (a copy per pixel)
	// and a pixel stream of 7s, packed as densely as the LZ pass allows.
	const uint32 w = MuxPlayer::kMaxWidth, h = MuxPlayer::kMaxHeight;
	PictureStreams streams;
	streams.commands = Bytes(w * h / 8, 0);
	streams.pixels = Bytes(w * h, 7);
	Bytes expanded = streams.commands;
	Testing::appendAll(expanded, streams.pixels);
	const Bytes packed = lzPackRuns(expanded);
	auto chunk = [&](uint32 commandSize, uint32 pixelSize, const Bytes &payload) {
		Bytes b = { 4 };
		Testing::appendLE32(b, 0);
		Testing::appendLE32(b, commandSize);
		Testing::appendLE32(b, pixelSize);
		Testing::appendAll(b, payload);
		return b;
	};
	// One packed byte claiming a full screen, and the dense payload claiming more than eleven
	// bytes for each of its own (a back reference, the densest code, gives 17 bytes for 13 bits).
	const uint32 claimed = 11 * (uint32)packed.size() + 1;
	const struct {
		const char *what;
		Bytes data;
		bool shown;
	} cases[] = { { "densest packing", chunk(w * h / 8, w * h, packed), true },
		          { "one byte for a screen", chunk(w * h / 8, w * h, Bytes(1, 0x80)), false },
		          { "more than its bytes give", chunk(claimed - w * h, w * h, packed), false } };
	for (const auto &c : cases) {
		MuxBuilder mux((uint16)w, (uint16)h, 0, 0);
		mux.frame().picture(c.data).end();
		MuxPlayer player(engine.get());
		Testing::WarningLog warnings("MuxPlayer");
		Common::forgetFileWarnings();
		ASSERT_TRUE(open(player, mux.build())) << c.what;
		ASSERT_TRUE(player.readFrame(0)) << c.what;
		EXPECT_EQ(c.shown ? 7 : 0, player.getFrameBuffer()[w * h - 1]) << c.what;
		if (c.shown) {
			EXPECT_TRUE(warnings.messages.empty()) << c.what;
			continue;
		}
		// Refused for what it claims, before a buffer of that size is made.
		ASSERT_EQ(1u, warnings.messages.size()) << c.what;
		EXPECT_TRUE(warnings.messages[0].contains("cannot come from")) << warnings.messages[0].c_str();
	}
}

TEST_F(TormvaleMux, FramesThatShareTheirDataQueueNoMoreSoundThanTheFileHolds) {
	// Every entry of a 16,000-frame table names frame 0's chunk list and its 4,000 samples: the
	// sound not yet played stays within the file's bytes, however often it is read again.
	const uint32 frames = 16000;
	MuxBuilder mux(4, 2, 22050, 7350);
	mux.frame().audio(Bytes(4000, 128)).endNoDisplay();
	for (uint32 f = 1; f < frames; f++)
		mux.emptyFrame();
	Bytes file = mux.build();
	for (uint32 f = 1; f < frames; f++)
		memcpy(&file[32 + 4 * f], &file[32], 4);
	MuxPlayer player(engine.get());
	Testing::WarningLog warnings("MuxPlayer");
	Common::forgetFileWarnings();
	ASSERT_TRUE(open(player, file));
	for (uint32 f = 0; f < frames; f++)
		ASSERT_TRUE(player.readFrame(f));
	EXPECT_EQ(file.size() / 4000, player.getAudioStream()->numQueuedStreams());
	// Told once for the video.
	EXPECT_EQ(1u, warnings.messages.size());
}
