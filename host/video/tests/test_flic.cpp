/*
 * Exercises the FLIC decoder through small clips encoded in memory and compared with pictures and
 * palettes worked out beforehand. makeClip supplies a four-frame clip to most of the tests, and
 * pixelsOf flattens a decoded surface so that it can be compared as plain bytes. One test instead
 * feeds hand-written chunk bodies, so there the expected result does not depend on the writer's
 * own encoder. The remaining tests cover timing, rewinding, refused headers, truncation and random
 * damage. Reading the palette clears its dirty flag, so the checks query the flag first.
 */
#include <gtest/gtest.h>

#include "video/flic_decoder.h"
#include "video/tests/video_writers.h"
#include "common/endian.h"
#include "common/random.h"
#include "testing/testing.h"

using namespace VideoTest;

namespace {

const int kW = 13; // odd, so delta frames use the lone last-pixel word
const int kH = 7;

// The three arrays run in parallel, indexed by frame. The file also holds the ring frame, which
// has no entry in them.
struct Clip {
	Common::Array<Bytes> frames;   // expected pixels of each frame
	Common::Array<Bytes> palettes; // expected palette after each frame
	Common::Array<int> newPalette;  // 1: the frame carries a palette chunk
	Bytes file;
};

// 768 bytes are 256 entries of three components. Values wrap at 256, and neighbouring bytes differ
// by 7, so a palette shifted by one byte does not match: seed 1 starts 31, 38, 45.
Bytes rampPalette(int seed) {
	Bytes p(768);
	for (int i = 0; i < 768; i++)
		p[i] = (byte)(i * 7 + seed * 31);
	return p;
}

// Four frames: a run-length first frame, then deltas with line skips, repeated and literal pixel
// pairs, changes of the last column only and a partial palette change. A ring frame that
// would blank the picture closes the file.
Clip makeClip(uint32 speed, bool fli = false) {
	Clip c;
	Bytes f0(kW * kH);
	// Each row opens with six equal pixels, then a pattern without runs; row 0 is six 10s followed
	// by 18, 21, 1. All values stay below 23, so the later 99, 150 and 200 are real changes.
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++)
			f0[y * kW + x] = (byte)((x < 6) ? 10 + y : (x * 3 + y * 5) % 23);
	Bytes f1 = f0;
	// Columns 2 to 9 start on an even column and so form four whole pairs.
	for (int x = 2; x < 10; x++)
		f1[3 * kW + x] = 99;          // a run of equal pairs
	f1[5 * kW + 1] = 200;             // a lone changed pixel
	Bytes f2 = f1;
	// Only even rows change, to 150, 152, 154 and 156, which leaves an unchanged row to skip
	// between them.
	for (int y = 0; y < kH; y += 2)
		f2[y * kW + kW - 1] = (byte)(150 + y); // the last column only
	// Values fall from 255 to 165 and differ from f2 at every position, so this delta has to
	// rewrite the whole picture.
	Bytes f3(kW * kH);
	for (int i = 0; i < kW * kH; i++)
		f3[i] = (byte)(255 - i);

	Bytes pal0 = rampPalette(1);
	Bytes pal2 = pal0;
	// Touches entries 40 to 42 only, matching the first entry and count given to color256 for the
	// third frame.
	for (int i = 40 * 3; i < 43 * 3; i++)
		pal2[i] = (byte)(i ^ 0x5A);

	FlicWriter w(kW, kH, speed, fli);
	w.addFrame({FlicWriter::color256(pal0.data()), FlicWriter::byteRun(f0.data(), kW, kH)});
	w.addFrame({FlicWriter::deltaFLC(f0.data(), f1.data(), kW, kH)});
	w.addFrame({FlicWriter::color256(pal2.data(), 40, 3), FlicWriter::deltaFLC(f1.data(), f2.data(), kW, kH)});
	w.addFrame({FlicWriter::deltaFLC(f2.data(), f3.data(), kW, kH)});
	w.addFrame({FlicChunk{13, Bytes()}}, false);
	c.frames = {f0, f1, f2, f3};
	// A palette stays in force until a later chunk alters it, hence the repeats for frames without
	// one.
	c.palettes = {pal0, pal0, pal2, pal2};
	c.newPalette = {1, 0, 1, 0};
	c.file = w.finish();
	return c;
}

// Copies row by row, so bytes between the end of one row and the start of the next never enter the
// comparison. It takes one byte per pixel.
Bytes pixelsOf(const Graphics::Surface *s) {
	Bytes out;
	for (int y = 0; y < s->h; y++) {
		const byte *row = (const byte *)s->getBasePtr(0, y);
		out.insert(out.end(), row, row + s->w);
	}
	return out;
}

TEST(FlicDecoder, DecodesEveryFrameWithItsPaletteAndStopsBeforeTheRingFrame) {
	for (bool fli : {false, true}) {
		SCOPED_TRACE(fli ? "FLI" : "FLC");
		Clip clip = makeClip(40, fli);
		Video::FlicDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(clip.file)));
		EXPECT_EQ(d.getWidth(), kW);
		EXPECT_EQ(d.getHeight(), kH);
		EXPECT_TRUE(d.getPixelFormat().isCLUT8());
		EXPECT_EQ(d.getFrameCount(), 4);
		EXPECT_EQ(d.getCurFrame(), -1);
		for (int f = 0; f < 4; f++) {
			SCOPED_TRACE(f);
			EXPECT_FALSE(d.endOfVideo());
			const Graphics::Surface *s = d.decodeNextFrame();
			ASSERT_NE(s, nullptr);
			EXPECT_EQ(d.getCurFrame(), f);
			EXPECT_EQ(pixelsOf(s), clip.frames[f]);
			// Must come before getPalette, which clears the flag, as the last check in this loop
			// confirms.
			EXPECT_EQ(d.hasDirtyPalette(), clip.newPalette[f] != 0);
			EXPECT_EQ(Bytes(d.getPalette(), d.getPalette() + 768), clip.palettes[f]);
			EXPECT_FALSE(d.hasDirtyPalette());
		}
		EXPECT_TRUE(d.endOfVideo());
		EXPECT_EQ(d.decodeNextFrame(), nullptr);
	}
}

// A 4 x 3 picture, then one frame of a single hand-made chunk.
TEST(FlicDecoder, EachChunkKindChangesPictureAndPaletteAsItSays) {
	const Bytes base = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	struct Case {
		const char *name;
		uint16 type;
		Bytes body;
		Bytes pixels;
		// palette entries expected after the frame: index, r, g, b
		Common::Array<Common::Array<int> > colors;
	};
	const Case cases[] = {
		{"DELTA_FLI: skip a line, copy two, repeat one", 12,
		 {1, 0, 1, 0, 2, 1, 2, 9, 8, 0, 0xFF, 7},
		 {1, 2, 3, 4, 5, 9, 8, 7, 9, 10, 11, 12}, {}},
		{"BLACK", 13, {}, Bytes(12, 0), {}},
		{"COPY", 16, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
		 {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}},
		{"BRUN with a repeat and a literal run", 15,
		 {1, 4, 0x21, 2, 2, 0xFE, 0xFE, 5, 6, 2, 2, 3, 0xFE, 4, 12},
		 {0x21, 0x21, 0x21, 0x21, 0xFE, 0xFE, 5, 6, 3, 3, 4, 12}, {}},
		{"DELTA_FLC: skip a line, repeated pair, last pixel", 7,
		 {1, 0, 0xFF, 0xFF, 0x33, 0x80, 1, 0, 0, 0xFF, 0x44, 0x55},
		 {1, 2, 3, 4, 0x44, 0x55, 7, 0x33, 9, 10, 11, 12}, {}},
		{"COLOR_64 widens six-bit components", 11,
		 {1, 0, 2, 2, 63, 32, 1, 0, 0, 0, 0, 0}, base,
		 {{2, 255, 130, 4}, {3, 0, 0, 0}}},
		{"COLOR_256 with skips between packets", 4,
		 {2, 0, 1, 1, 1, 1, 3, 2, 1, 200, 201, 202}, base,
		 {{1, 1, 1, 3}, {4, 200, 201, 202}, {2, 0, 0, 0}}},
		{"postage stamp is skipped", 18, {1, 2, 3, 4, 5, 6}, base, {}},
		{"unknown chunk is skipped", 99, {7, 7, 7}, base, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FlicWriter w(4, 3, 10);
		// This frame has no palette chunk, so a dirty flag seen later can only come from the chunk
		// under test.
		w.addFrame({FlicWriter::byteRun(base.data(), 4, 3)});
		w.addFrame({FlicChunk{c.type, c.body}});
		Video::FlicDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(w.finish())));
		ASSERT_NE(d.decodeNextFrame(), nullptr);
		const Graphics::Surface *s = d.decodeNextFrame();
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(pixelsOf(s), c.pixels);
		EXPECT_EQ(d.hasDirtyPalette(), !c.colors.empty());
		const byte *pal = d.getPalette();
		for (const Common::Array<int> &e : c.colors) {
			SCOPED_TRACE(e[0]);
			EXPECT_EQ(pal[e[0] * 3], e[1]);
			EXPECT_EQ(pal[e[0] * 3 + 1], e[2]);
			EXPECT_EQ(pal[e[0] * 3 + 2], e[3]);
		}
	}
}

TEST(FlicDecoder, FramesFallDueAtTheHeaderSpeedAndPausingHoldsTheClock) {
	struct Case {
		const char *name;
		bool fli;
		uint32 speed;
		uint32 delay; // ms between frames
	};
	// The FLI case works out as 7 * 1000 / 70 = 100 ms.
	const Case cases[] = {
		{"FLC speed in ms", false, 50, 50},
		{"FLI speed in 1/70 s", true, 7, 100},
		{"FLC speed 0: every frame due at once", false, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		Video::FlicDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(makeClip(c.speed, c.fli).file)));
		EXPECT_EQ(d.getCurFrameDelay(), c.delay);
		EXPECT_FALSE(d.needsUpdate()) << "a stopped video needs nothing";
		// Time passing before start must not count, so the clock still reads 0 after it.
		host.advanceTime(7);
		d.start();
		EXPECT_EQ(d.getTime(), 0u);
		for (int f = 0; f < 4; f++) {
			SCOPED_TRACE(f);
			// Frame f is due at f * delay.
			if (f > 0 && c.delay > 0) {
				// Stops one millisecond short of the due time to pin the exact moment at which the
				// frame falls due.
				host.advanceTime(c.delay - 1);
				EXPECT_FALSE(d.needsUpdate());
				EXPECT_EQ(d.getTimeToNextFrame(), 1u);
				host.advanceTime(1);
			}
			EXPECT_EQ(d.getTime(), f * c.delay);
			EXPECT_TRUE(d.needsUpdate());
			ASSERT_NE(d.decodeNextFrame(), nullptr);
			EXPECT_EQ(d.getCurFrameDelay(), c.delay);
			if (f == 1) {
				d.pauseVideo(true);
				d.pauseVideo(true);
				EXPECT_TRUE(d.isPaused());
				// Far longer than any delay here, so a clock that kept running would show. With
				// delay 0 the next frame is already due, and only the pause holds it back.
				host.advanceTime(1000);
				EXPECT_EQ(d.getTime(), c.delay);
				EXPECT_FALSE(d.needsUpdate());
				d.pauseVideo(false); // one resume undoes both pauses
				EXPECT_FALSE(d.isPaused());
				EXPECT_EQ(d.getTime(), c.delay);
			}
		}
		// At delay 0 the clock would still allow a frame; it is the end of the video that makes
		// this false.
		EXPECT_FALSE(d.needsUpdate());
		EXPECT_TRUE(d.endOfVideo());
	}
}

TEST(FlicDecoder, RewindStartsAgainFromABlankPictureAndPalette) {
	Clip clip = makeClip(40);
	Testing::TestHost host;
	Video::FlicDecoder d;
	ASSERT_TRUE(d.loadStream(makeStream(clip.file)));
	d.start();
	while (!d.endOfVideo())
		ASSERT_NE(d.decodeNextFrame(), nullptr);
	// Clears any flag left by the partial palette change, so the dirty flag expected at frame 0
	// has to come from decoding it again.
	d.getPalette();
	host.advanceTime(500);
	ASSERT_TRUE(d.rewind());
	EXPECT_EQ(d.getCurFrame(), -1);
	EXPECT_FALSE(d.endOfVideo());
	EXPECT_EQ(d.getTime(), 0u);
	// The video was not started again, so this also shows that rewinding keeps it running.
	EXPECT_TRUE(d.needsUpdate());
	for (int f = 0; f < 4; f++) {
		const Graphics::Surface *s = d.decodeNextFrame();
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(pixelsOf(s), clip.frames[f]);
		EXPECT_EQ(d.hasDirtyPalette(), clip.newPalette[f] != 0);
		EXPECT_EQ(Bytes(d.getPalette(), d.getPalette() + 768), clip.palettes[f]);
	}
	// Looping is the caller's: rewinding at the end gives the first frame again.
	ASSERT_TRUE(d.rewind());
	const Graphics::Surface *s = d.decodeNextFrame();
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(pixelsOf(s), clip.frames[0]);
}

TEST(FlicDecoder, RefusesHeadersItCannotPlay) {
	const Bytes good = makeClip(40).file;
	struct Case {
		const char *name;
		int offset; // -1: cut the file to 100 bytes
		uint16 value;
	};
	// Each case overwrites one 16-bit header field in a fresh copy, so nothing else can cause the
	// refusal. 0x9305 is 37637, above the limit of 32767.
	const Case cases[] = {
		{"other magic", 4, 0xAF13},
		{"no frames", 6, 0},
		{"zero width", 8, 0},
		{"zero height", 10, 0},
		{"a height beyond a surface's 32767 rows", 10, 0x9305},
		{"16-bit depth", 12, 16},
		{"shorter than a header", -1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes file = good;
		if (c.offset < 0)
			file.resize(100);
		else
			WRITE_LE_UINT16(&file[c.offset], c.value);
		Video::FlicDecoder d;
		EXPECT_FALSE(d.loadStream(makeStream(file)));
		EXPECT_FALSE(d.isVideoLoaded());
		EXPECT_EQ(d.decodeNextFrame(), nullptr);
		EXPECT_TRUE(d.endOfVideo());
	}
	Video::FlicDecoder d;
	EXPECT_FALSE(d.loadStream(nullptr));
}

TEST(FlicDecoder, ATruncatedFileEndsTheVideoWithAWarningAfterItsWholeFrames) {
	const Clip clip = makeClip(40);
	// Where each counted frame chunk ends.
	Common::Array<uint32> frameEnds;
	// Frames begin after the 128-byte header, and each starts with its own total size, so adding
	// that size lands on the next frame.
	uint32 pos = 128;
	for (int f = 0; f < 4; f++) {
		pos += READ_LE_UINT32(&clip.file[pos]);
		frameEnds.push_back(pos);
	}
	WarningCatcher warnings;
	// Tries every length from a bare header to one byte short of the fourth frame's end, so at
	// most three frames are whole. Loading must succeed even with no frame data at all.
	for (uint32 cut = 128; cut < frameEnds.back(); cut++) {
		SCOPED_TRACE(cut);
		Bytes file(clip.file.begin(), clip.file.begin() + cut);
		Video::FlicDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(file)));
		// Only warnings raised while decoding are to be counted.
		warnings.clear();
		int whole = 0;
		while (whole < 4 && frameEnds[whole] <= cut)
			whole++;
		for (int f = 0; f < whole; f++) {
			const Graphics::Surface *s = d.decodeNextFrame();
			ASSERT_NE(s, nullptr);
			EXPECT_EQ(pixelsOf(s), clip.frames[f]);
		}
		EXPECT_TRUE(warnings.messages().empty());
		// The failed decode itself must end the video and give exactly one warning.
		EXPECT_EQ(d.decodeNextFrame(), nullptr);
		EXPECT_TRUE(d.endOfVideo());
		EXPECT_EQ(warnings.messages().size(), 1u);
		EXPECT_EQ(d.decodeNextFrame(), nullptr);
	}
}

TEST(FlicDecoder, DamagedFramesNeverReachOutsideTheirData) {
	const Bytes good = makeClip(40).file;
	WarningCatcher quiet;
	Common::RandomSource rnd("flic");
	// A fixed seed makes a failing round repeatable.
	rnd.setSeed(1234);
	for (int round = 0; round < 400; round++) {
		Bytes file = good;
		// Damage starts at offset 128, leaving the header intact, so loading is still expected to
		// succeed.
		int changes = 1 + rnd.getRandomNumber(7);
		for (int i = 0; i < changes; i++)
			file[128 + rnd.getRandomNumber(file.size() - 129)] = (byte)rnd.getRandomNumber(255);
		// Every fourth round also scrambles everything from offset 150, which is past the first
		// frame's 16-byte header and its first chunk's 6-byte header.
		if (round % 4 == 0)
			for (uint32 i = 150; i < file.size(); i++)
				file[i] = (byte)rnd.getRandomNumber(255);
		Video::FlicDecoder d;
		ASSERT_TRUE(d.loadStream(makeStream(file)));
		// Results are ignored because damaged data has no defined picture. The limit of five calls
		// keeps the loop finite should the end never be reported.
		for (int f = 0; f < 5 && !d.endOfVideo(); f++)
			d.decodeNextFrame();
		EXPECT_TRUE(d.endOfVideo());
	}
}

} // End of anonymous namespace
