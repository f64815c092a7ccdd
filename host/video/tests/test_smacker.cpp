#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "video/smacker_decoder.h"
#include "video/tests/smacker_writer.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "testing/testing.h"

using namespace VideoTest;

namespace {

Bytes pixelsOf(const Graphics::Surface *s) {
	Bytes out;
	for (int y = 0; y < s->h; y++) {
		const byte *row = (const byte *)s->getBasePtr(0, y);
		out.insert(out.end(), row, row + s->w);
	}
	return out;
}

TEST(SmackerDecoder, DecodesBlocksPalettesAndRecentValues) {
	TwoFrames t = makeTwoFrames();
	Video::SmackerDecoder decoder;
	ASSERT_TRUE(decoder.loadStream(makeStream(t.file.build())));
	EXPECT_EQ(16, decoder.getWidth());
	EXPECT_EQ(8, decoder.getHeight());
	EXPECT_EQ(2, decoder.getFrameCount()); // the ring frame is not counted
	EXPECT_TRUE(decoder.getPixelFormat().isCLUT8());
	for (int pass = 0; pass < 2; pass++) {
		SCOPED_TRACE(pass ? "after rewind" : "first pass");
		for (int i = 0; i < 2; i++) {
			SCOPED_TRACE(testing::Message() << "frame " << i);
			EXPECT_FALSE(decoder.endOfVideo());
			const Graphics::Surface *s = decoder.decodeNextFrame();
			ASSERT_NE(nullptr, s);
			EXPECT_EQ(t.pictures[i], pixelsOf(s));
			ASSERT_TRUE(decoder.hasDirtyPalette());
			const byte *pal = decoder.getPalette();
			EXPECT_EQ(t.palettes[i], Bytes(pal, pal + 768));
			EXPECT_FALSE(decoder.hasDirtyPalette());
		}
		EXPECT_TRUE(decoder.endOfVideo());
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
		ASSERT_TRUE(decoder.rewind());
	}
}

TEST(SmackerDecoder, FullBlocksOfTheLaterVersionAndDoubledLines) {
	struct Case {
		const char *name;
		uint32 flags;
	};
	const Case cases[] = {{"plain", 0}, {"doubled lines", 4}, {"interlaced lines", 2}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		SmkFile f;
		f.version4 = true;
		f.width = 8;
		f.height = 4;
		f.flags = c.flags;
		SmkBitWriter trees;
		WordCode mmap, mclr, full, type;
		const uint16 pairs[6] = {0x0201, 0x0403, 0x1211, 0x1413, 0x2221, 0x2423};
		writeWordTree(trees, {}, kNoEscapes, mmap);
		writeWordTree(trees, {}, kNoEscapes, mclr);
		writeWordTree(trees, std::vector<uint16>(pairs, pairs + 6), kNoEscapes, full);
		writeWordTree(trees, {typeCode(kFull, 1)}, kNoEscapes, type); // a single leaf: no bits
		f.trees = trees.bytes();
		SmkFrame fr;
		SmkBitWriter v;
		v.bit(1); // block 0: double
		v.code(full[pairs[0]]);
		v.code(full[pairs[1]]);
		v.bit(0);
		v.bit(1); // block 1: half
		v.code(full[pairs[2]]);
		v.code(full[pairs[3]]);
		v.code(full[pairs[4]]);
		v.code(full[pairs[5]]);
		fr.video = v.bytes();
		f.frames = {fr};

		const byte rows[4][8] = {
			{0x01, 0x01, 0x02, 0x02, 0x13, 0x14, 0x11, 0x12},
			{0x01, 0x01, 0x02, 0x02, 0x13, 0x14, 0x11, 0x12},
			{0x03, 0x03, 0x04, 0x04, 0x23, 0x24, 0x21, 0x22},
			{0x03, 0x03, 0x04, 0x04, 0x23, 0x24, 0x21, 0x22},
		};
		Bytes expected;
		for (int y = 0; y < 4; y++) {
			expected.insert(expected.end(), rows[y], rows[y] + 8);
			if (c.flags == 4)
				expected.insert(expected.end(), rows[y], rows[y] + 8);
			else if (c.flags == 2)
				expected.insert(expected.end(), 8, 0);
		}
		Video::SmackerDecoder decoder;
		ASSERT_TRUE(decoder.loadStream(makeStream(f.build())));
		EXPECT_EQ(c.flags ? 8 : 4, decoder.getHeight());
		const Graphics::Surface *s = decoder.decodeNextFrame();
		ASSERT_NE(nullptr, s);
		EXPECT_EQ(expected, pixelsOf(s));
	}
}

TEST(SmackerDecoder, FrameRateComesFromTheHeader) {
	struct Case {
		int32 rate;
		uint32 delay; // ms from frame 0 to frame 1
	};
	const Case cases[] = {{66, 66}, {-5000, 50}, {-6667, 66}, {0, 100}};
	for (const Case &c : cases) {
		TwoFrames t = makeTwoFrames();
		t.file.rate = c.rate;
		Video::SmackerDecoder decoder;
		ASSERT_TRUE(decoder.loadStream(makeStream(t.file.build())));
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
		EXPECT_EQ(c.delay, decoder.getCurFrameDelay()) << "rate " << c.rate;
	}
}

// --- Sound ---

TEST(SmackerDecoder, SoundTracksPlayTheirSamples) {
	// Two frames of sound each; the 16-bit values wrap around on purpose (32000 -> -32000).
	const std::vector<int> left16[2] = {{1000, 1010, 990, 32000, -32000}, {-5, -5, 7, 200}};
	const std::vector<int> right16[2] = {{-3, 300, -300, 5, 5}, {12, 11, 10, -9}};
	const std::vector<int> mono8[2] = {{128, 130, 250, 4, 128}, {100, 100, 90}};
	struct Case {
		const char *name;
		uint32 word; // the track's header word
		bool compressed;
		bool is16;
		bool stereo;
	};
	const Case cases[] = {
		{"compressed 16-bit stereo", 0x80000000 | 0x40000000 | 0x20000000 | 0x10000000 | 22050, true, true, true},
		{"compressed 8-bit mono", 0x80000000 | 0x40000000 | 22050, true, false, false},
		{"plain 16-bit stereo", 0x40000000 | 0x20000000 | 0x10000000 | 22050, false, true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		// Sample for sample: the output at the track's own rate.
		ASSERT_TRUE(host.system().setOutputRate(22050));
		host.system().setKeepSamples(true);
		TwoFrames t = makeTwoFrames();
		t.file.audioWords[2] = c.word; // the third track
		std::vector<int16> expected; // as the mixer's stereo output
		for (int f = 0; f < 2; f++) {
			SmkFrame &fr = t.file.frames[f];
			fr.hasAudio[2] = true;
			if (c.compressed) {
				fr.audio[2] = c.is16 ? packSound(left16[f], right16[f], true) : packSound(mono8[f], {}, false);
			} else {
				for (size_t i = 0; i < left16[f].size(); i++) {
					byte s[4];
					WRITE_LE_UINT16(s, (uint16)left16[f][i]);
					WRITE_LE_UINT16(s + 2, (uint16)right16[f][i]);
					fr.audio[2].insert(fr.audio[2].end(), s, s + 4);
				}
			}
			if (c.is16) {
				for (size_t i = 0; i < left16[f].size(); i++) {
					expected.push_back((int16)left16[f][i]);
					expected.push_back((int16)right16[f][i]);
				}
			} else {
				for (int v : mono8[f]) {
					expected.push_back((int16)((v - 128) * 256));
					expected.push_back((int16)((v - 128) * 256));
				}
			}
		}
		Video::SmackerDecoder decoder;
		ASSERT_TRUE(decoder.loadStream(makeStream(t.file.build())));
		decoder.start();
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
		EXPECT_FALSE(decoder.endOfVideo()); // the sound has not played yet
		host.advanceTime(200);
		const Common::Array<int16> &out = host.system().samples();
		ASSERT_GE(out.size(), expected.size());
		EXPECT_EQ(expected, std::vector<int16>(out.begin(), out.begin() + expected.size()));
		EXPECT_TRUE(decoder.endOfVideo());

		// Played again after a rewind; a second rewind drops the sound queued but not yet played.
		host.system().clearSamples();
		ASSERT_TRUE(decoder.rewind());
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
		ASSERT_TRUE(decoder.rewind());
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
		ASSERT_NE(nullptr, decoder.decodeNextFrame());
		host.advanceTime(200);
		ASSERT_GE(out.size(), expected.size());
		EXPECT_EQ(expected, std::vector<int16>(out.begin(), out.begin() + expected.size()));
		EXPECT_TRUE(decoder.endOfVideo());
	}
}

// --- Damaged files ---

// A compressed sound chunk that claims far more samples than its bits hold plays the samples it
// has and ends there (decoding stops when the bits run out).
TEST(SmackerDecoder, ASoundChunkCutShortPlaysWhatItHolds) {
	Testing::TestHost host;
	// Sample for sample: the output at the track's own rate.
	ASSERT_TRUE(host.system().setOutputRate(22050));
	host.system().setKeepSamples(true);
	TwoFrames t = makeTwoFrames();
	t.file.audioWords[0] = 0x80000000 | 0x40000000 | 22050; // compressed 8-bit mono
	const std::vector<int> mono = {128, 130, 250, 4, 128};
	SmkFrame &fr = t.file.frames[0];
	fr.hasAudio[0] = true;
	fr.audio[0] = packSound(mono, {}, false);
	WRITE_LE_UINT32(fr.audio[0].data(), 1u << 24); // 16 MB of sound, 6 minutes at this rate
	WarningCatcher warnings;
	Video::SmackerDecoder decoder;
	ASSERT_TRUE(decoder.loadStream(makeStream(t.file.build())));
	decoder.start();
	ASSERT_NE(nullptr, decoder.decodeNextFrame());
	ASSERT_NE(nullptr, decoder.decodeNextFrame());
	host.advanceTime(500);
	const Common::Array<int16> &out = host.system().samples();
	ASSERT_GE(out.size(), mono.size() * 2);
	for (size_t i = 0; i < mono.size(); i++)
		EXPECT_EQ((int16)((mono[i] - 128) * 256), out[i * 2]) << i;
	EXPECT_TRUE(decoder.endOfVideo());
	EXPECT_EQ(1u, warnings.messages().size());
}

// Chunks whose few bits unpack to far more sound than the video lasts (one-leaf trees cost no
// bits a sample): what runs more than a few seconds ahead of its frame is dropped, once told.
TEST(SmackerDecoder, SoundFarAheadOfItsFrameIsDropped) {
	Testing::TestHost host;
	host.system().setKeepSamples(true);
	TwoFrames t = makeTwoFrames();
	t.file.audioWords[0] = 0x80000000 | 0x40000000 | 22050; // compressed 8-bit mono
	for (int f = 0; f < 2; f++) {
		SmkFrame &fr = t.file.frames[f];
		fr.hasAudio[0] = true;
		fr.audio[0] = packSound(std::vector<int>(64, 200), {}, false);
		WRITE_LE_UINT32(fr.audio[0].data(), 1u << 24); // 16 MB of one value, 12 minutes
	}
	Common::forgetFileWarnings();
	Testing::WarningLog warnings;
	Video::SmackerDecoder decoder;
	Common::SeekableReadStream *stream = makeStream(t.file.build());
	stream->setStreamName("LOGO.SMK");
	ASSERT_TRUE(decoder.loadStream(stream));
	decoder.start();
	ASSERT_NE(nullptr, decoder.decodeNextFrame());
	ASSERT_NE(nullptr, decoder.decodeNextFrame());
	for (int step = 0; step < 100 && !decoder.endOfVideo(); step++)
		host.advanceTime(100);
	EXPECT_TRUE(decoder.endOfVideo()) << "the sound plays for a few seconds, not for minutes";
	const Common::Array<int16> &out = host.system().samples();
	ASSERT_GT(out.size(), 22050u * 2);
	EXPECT_EQ((int16)((200 - 128) * 256), out[22050 * 2]);
	ASSERT_EQ(1u, warnings.messages.size());
	EXPECT_TRUE(warnings.messages[0].hasPrefix("LOGO.SMK: SmackerDecoder: a sound chunk runs more than")) << warnings.messages[0].c_str();
	Common::forgetFileWarnings();
}

TEST(SmackerDecoder, RefusesDamagedHeaders) {
	Bytes good = makeTwoFrames().file.build();
	auto patched = [&](uint32 offset, uint32 value) {
		Bytes b = good;
		WRITE_LE_UINT32(b.data() + offset, value);
		return b;
	};
	Bytes wrongSignature = good;
	memcpy(wrongSignature.data(), "SMK3", 4);
	// A tree block of one byte that says a tree follows and then ends.
	SmkFile f = makeTwoFrames().file;
	f.trees = {0x01};
	f.frames.resize(1);
	f.flags = 0;
	struct Case {
		const char *name;
		Bytes data;
	};
	const Case cases[] = {
		{"empty", Bytes()},
		{"header cut short", Bytes(good.begin(), good.begin() + 103)},
		{"trees cut short", Bytes(good.begin(), good.begin() + 104 + 3 * 5 + 2)},
		{"wrong signature", wrongSignature},
		{"no width", patched(4, 0)},
		{"no frames", patched(12, 0)},
		{"tree block larger than the file", patched(52, 100000)},
		{"damaged trees", f.build()},
	};
	WarningCatcher quiet;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Video::SmackerDecoder decoder;
		EXPECT_FALSE(decoder.loadStream(makeStream(c.data)));
		EXPECT_FALSE(decoder.isVideoLoaded());
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
	}
}

TEST(SmackerDecoder, AFrameCutShortEndsTheVideo) {
	TwoFrames t = makeTwoFrames();
	const Bytes good = t.file.build();
	Bytes cut = good;
	cut.resize(cut.size() - 6); // into the second frame (the ring frame is 4 bytes)
	// The second frame's table entry (after the 104-byte header and the first entry) claims
	// nearly 4 GB: the frame is cut short, and nothing that large is allocated.
	Bytes huge = good;
	WRITE_LE_UINT32(huge.data() + 104 + 4, 0xFFFFFFFC);
	const struct {
		const char *name;
		Bytes data;
	} cases[] = {{"file cut", cut}, {"frame larger than the file", huge}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		WarningCatcher warnings;
		Video::SmackerDecoder decoder;
		ASSERT_TRUE(decoder.loadStream(makeStream(c.data)));
		const Graphics::Surface *s = decoder.decodeNextFrame();
		ASSERT_NE(nullptr, s);
		EXPECT_EQ(t.pictures[0], pixelsOf(s));
		EXPECT_EQ(nullptr, decoder.decodeNextFrame());
		EXPECT_TRUE(decoder.endOfVideo());
		EXPECT_EQ(1u, warnings.messages().size());
	}
}

} // End of anonymous namespace
