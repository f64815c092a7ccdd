#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "video/smacker_decoder.h"
#include "video/tests/video_writers.h"
#include "common/endian.h"
#include "testing/testing.h"

using namespace VideoTest;

namespace {

// --- A small Smacker writer ---

// Bits in reading order, packed least significant bit first.
class BitWriter {
public:
	void bit(int b) {
		if (_n % 8 == 0)
			_bytes.push_back(0);
		if (b)
			_bytes[_n / 8] |= (byte)(1 << (_n % 8));
		_n++;
	}
	void bits(uint32 value, int n) {
		for (int i = 0; i < n; i++)
			bit((value >> i) & 1);
	}
	void code(const std::string &c) {
		for (char ch : c)
			bit(ch == '1');
	}
	Bytes bytes() const { return _bytes; }

private:
	Bytes _bytes;
	uint32 _n = 0;
};

// Writes a byte tree holding values (balanced, in the given order) and records each value's
// code. An empty list writes an absent tree.
void writeByteTree(BitWriter &w, const std::vector<byte> &values, std::map<byte, std::string> &codes) {
	if (values.empty()) {
		w.bit(0);
		return;
	}
	w.bit(1);
	struct Rec {
		static void node(BitWriter &w, const std::vector<byte> &v, size_t lo, size_t hi, const std::string &prefix,
		                 std::map<byte, std::string> &codes) {
			if (hi - lo == 1) {
				w.bit(0);
				w.bits(v[lo], 8);
				codes[v[lo]] = prefix;
				return;
			}
			w.bit(1);
			size_t mid = (lo + hi) / 2;
			node(w, v, lo, mid, prefix + "0", codes);
			node(w, v, mid, hi, prefix + "1", codes);
		}
	};
	Rec::node(w, values, 0, values.size(), "", codes);
	w.bit(0);
}

// A tree of 16-bit values; leaves equal to one of the escapes stand for the recent values.
struct WordCode {
	std::map<uint16, std::string> codes;
	const std::string &operator[](uint16 v) const { return codes.at(v); }
};

void writeWordTree(BitWriter &w, const std::vector<uint16> &leaves, const uint16 escapes[3], WordCode &out) {
	if (leaves.empty()) {
		w.bit(0);
		return;
	}
	w.bit(1);
	std::vector<byte> lows, highs;
	for (uint16 v : leaves) {
		if (std::find(lows.begin(), lows.end(), (byte)v) == lows.end())
			lows.push_back((byte)v);
		if (std::find(highs.begin(), highs.end(), (byte)(v >> 8)) == highs.end())
			highs.push_back((byte)(v >> 8));
	}
	std::map<byte, std::string> lowCodes, highCodes;
	writeByteTree(w, lows, lowCodes);
	writeByteTree(w, highs, highCodes);
	for (int i = 0; i < 3; i++)
		w.bits(escapes[i], 16);
	struct Rec {
		static void node(BitWriter &w, const std::vector<uint16> &v, size_t lo, size_t hi, const std::string &prefix,
		                 std::map<byte, std::string> &lc, std::map<byte, std::string> &hc, WordCode &out) {
			if (hi - lo == 1) {
				w.bit(0);
				w.code(lc[(byte)v[lo]]);
				w.code(hc[(byte)(v[lo] >> 8)]);
				out.codes[v[lo]] = prefix;
				return;
			}
			w.bit(1);
			size_t mid = (lo + hi) / 2;
			node(w, v, lo, mid, prefix + "0", lc, hc, out);
			node(w, v, mid, hi, prefix + "1", lc, hc, out);
		}
	};
	Rec::node(w, leaves, 0, leaves.size(), "", lowCodes, highCodes, out);
	w.bit(0);
}

struct SmkFrame {
	Bytes palette;        // the palette records (without the length byte)
	Bytes audio[7];       // per track: the chunk after its length field (empty: none)
	bool hasAudio[7] = {false, false, false, false, false, false, false};
	Bytes video;
};

struct SmkFile {
	bool version4 = false;
	uint32 width = 16, height = 8;
	int32 rate = 100;
	uint32 flags = 0;
	uint32 audioWords[7] = {0, 0, 0, 0, 0, 0, 0};
	Bytes trees;
	std::vector<SmkFrame> frames;

	Bytes build() const {
		std::vector<Bytes> data;
		for (const SmkFrame &f : frames) {
			Bytes d;
			if (!f.palette.empty()) {
				uint32 len = (uint32)(f.palette.size() + 1 + 3) / 4;
				d.push_back((byte)len);
				d.insert(d.end(), f.palette.begin(), f.palette.end());
				d.resize(len * 4, 0);
			}
			for (int i = 0; i < 7; i++) {
				if (!f.hasAudio[i])
					continue;
				byte len[4];
				WRITE_LE_UINT32(len, (uint32)f.audio[i].size() + 4);
				d.insert(d.end(), len, len + 4);
				d.insert(d.end(), f.audio[i].begin(), f.audio[i].end());
			}
			d.insert(d.end(), f.video.begin(), f.video.end());
			d.resize((d.size() + 3) & ~3u, 0);
			data.push_back(d);
		}
		Bytes out(104, 0);
		memcpy(out.data(), version4 ? "SMK4" : "SMK2", 4);
		uint32 counted = (uint32)frames.size() - ((flags & 1) ? 1 : 0);
		WRITE_LE_UINT32(out.data() + 4, width);
		WRITE_LE_UINT32(out.data() + 8, height);
		WRITE_LE_UINT32(out.data() + 12, counted);
		WRITE_LE_UINT32(out.data() + 16, (uint32)rate);
		WRITE_LE_UINT32(out.data() + 20, flags);
		WRITE_LE_UINT32(out.data() + 52, trees.size());
		for (int i = 0; i < 4; i++)
			WRITE_LE_UINT32(out.data() + 56 + i * 4, 4096); // unpacked tree sizes
		for (int i = 0; i < 7; i++)
			WRITE_LE_UINT32(out.data() + 72 + i * 4, audioWords[i]);
		for (size_t i = 0; i < frames.size(); i++) {
			byte s[4];
			WRITE_LE_UINT32(s, (uint32)data[i].size() | (i == 0 ? 1 : 0)); // keyframe bit on the first
			out.insert(out.end(), s, s + 4);
		}
		for (const SmkFrame &f : frames) {
			byte type = f.palette.empty() ? 0 : 1;
			for (int i = 0; i < 7; i++)
				if (f.hasAudio[i])
					type |= (byte)(2 << i);
			out.push_back(type);
		}
		out.insert(out.end(), trees.begin(), trees.end());
		for (const Bytes &d : data)
			out.insert(out.end(), d.begin(), d.end());
		return out;
	}
};

// Type codes: colour (solid blocks) << 8, run index << 2, block kind.
uint16 typeCode(int kind, int runIndex, int colour = 0) {
	return (uint16)((colour << 8) | (runIndex << 2) | kind);
}
enum { kMono = 0, kFull = 1, kSkip = 2, kSolid = 3 };
const uint16 kNoEscapes[3] = {0xFFFD, 0xFFFE, 0xFFFF};
const uint16 kEscapes[3] = {0xFFF0, 0xFFF1, 0xFFF2};

byte expand6(int v) { return (byte)((v << 2) | (v >> 4)); }

Bytes pixelsOf(const Graphics::Surface *s) {
	Bytes out;
	for (int y = 0; y < s->h; y++) {
		const byte *row = (const byte *)s->getBasePtr(0, y);
		out.insert(out.end(), row, row + s->w);
	}
	return out;
}

// Fills the 4x4 block (bx, by) of a 16-wide picture.
void fillBlock(Bytes &pic, int bx, int by, const byte colours[16]) {
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
			pic[(by * 4 + y) * 16 + bx * 4 + x] = colours[y * 4 + x];
}
void solidBlock(Bytes &pic, int bx, int by, byte c) {
	byte b[16];
	memset(b, c, 16);
	fillBlock(pic, bx, by, b);
}

// Two SMK2 frames of 16x8 pixels (4 x 2 blocks) with every block kind, run lengths, palette
// records of each kind and the recent-value escapes; expected pictures and palettes alongside.
struct TwoFrames {
	SmkFile file;
	Bytes pictures[2];
	Bytes palettes[2];
};

TwoFrames makeTwoFrames() {
	TwoFrames t;
	const uint16 solid1 = typeCode(kSolid, 0, 1), mono2 = typeCode(kMono, 1), full1 = typeCode(kFull, 0);
	const uint16 solid2x3 = typeCode(kSolid, 2, 2), skip3 = typeCode(kSkip, 2), solid3 = typeCode(kSolid, 0, 3);
	const uint16 solid4 = typeCode(kSolid, 0, 4);
	const uint16 skipAll = typeCode(kSkip, 60); // 256 blocks, cut at the end of the picture

	BitWriter trees;
	WordCode mmap, mclr, full, type;
	const uint16 maps[2] = {0x8421, 0x0FF0};
	const uint16 colours[2] = {0x0A05, 0x0B06};
	const uint16 fullPairs[8] = {0x1110, 0x1312, 0x2120, 0x2322, 0x3130, 0x3332, 0x4140, 0x4342};
	writeWordTree(trees, {maps[0], maps[1]}, kNoEscapes, mmap);
	writeWordTree(trees, {colours[0], colours[1]}, kNoEscapes, mclr);
	writeWordTree(trees, std::vector<uint16>(fullPairs, fullPairs + 8), kNoEscapes, full);
	writeWordTree(trees, {solid1, mono2, full1, solid2x3, skip3, solid3, solid4, skipAll, kEscapes[0], kEscapes[1],
	                      kEscapes[2]},
	              kEscapes, type);
	t.file.trees = trees.bytes();

	// Frame 0: palette entries 0..3 new, the rest kept (skipped); blocks: solid 1, two mono
	// blocks, one full block, "the third most recent value" (solid 1 again), three solid 2
	// blocks.
	SmkFrame f0;
	f0.palette = {0, 0, 0, 63, 0, 0, 0, 63, 0, 10, 20, 30, 0x80 | 127, 0x80 | 123};
	BitWriter v0;
	v0.code(type[solid1]);
	v0.code(type[mono2]);
	for (int i = 0; i < 2; i++) {
		v0.code(mclr[colours[i]]);
		v0.code(mmap[maps[i]]);
	}
	v0.code(type[full1]);
	for (int row = 0; row < 4; row++) {
		v0.code(full[fullPairs[row * 2]]);     // right pair
		v0.code(full[fullPairs[row * 2 + 1]]); // left pair
	}
	v0.code(type[kEscapes[2]]);
	v0.code(type[solid2x3]);
	f0.video = v0.bytes();

	// Frame 1: entry 0 kept, entries 1..2 copied from the old 0..1 (the copy reads the palette
	// as it was before this frame), entry 3 new, the rest kept; blocks: skip 3,
	// solid 3, "the value before the last" (skip 3 again; the recent values start afresh in
	// every frame), solid 4.
	SmkFrame f1;
	f1.palette = {0x80 | 0, 0x40 | 1, 0, 5, 5, 5, 0x80 | 127, 0x80 | 123};
	BitWriter v1;
	v1.code(type[skip3]);
	v1.code(type[solid3]);
	v1.code(type[kEscapes[1]]);
	v1.code(type[solid4]);
	f1.video = v1.bytes();
	// Frame 2 (the ring frame, never shown): skips everything.
	SmkFrame ring;
	BitWriter v2;
	v2.code(type[skipAll]);
	ring.video = v2.bytes();
	t.file.frames = {f0, f1, ring};
	t.file.flags = 1;

	Bytes pal0(768, 0);
	const int first[4][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {10, 20, 30}};
	for (int i = 0; i < 4; i++)
		for (int c = 0; c < 3; c++)
			pal0[i * 3 + c] = expand6(first[i][c]);
	Bytes pal1 = pal0;
	memcpy(pal1.data() + 3, pal0.data(), 6);
	for (int c = 0; c < 3; c++)
		pal1[9 + c] = expand6(5);
	t.palettes[0] = pal0;
	t.palettes[1] = pal1;

	Bytes p0(16 * 8, 0);
	solidBlock(p0, 0, 0, 1);
	for (int i = 0; i < 2; i++) {
		byte b[16];
		for (int k = 0; k < 16; k++)
			b[k] = ((maps[i] >> k) & 1) ? (byte)(colours[i] >> 8) : (byte)colours[i];
		fillBlock(p0, 1 + i, 0, b);
	}
	byte fb[16];
	for (int row = 0; row < 4; row++) {
		uint16 right = fullPairs[row * 2], left = fullPairs[row * 2 + 1];
		fb[row * 4 + 0] = (byte)left;
		fb[row * 4 + 1] = (byte)(left >> 8);
		fb[row * 4 + 2] = (byte)right;
		fb[row * 4 + 3] = (byte)(right >> 8);
	}
	fillBlock(p0, 3, 0, fb);
	solidBlock(p0, 0, 1, 1);
	for (int bx = 1; bx < 4; bx++)
		solidBlock(p0, bx, 1, 2);
	Bytes p1 = p0;
	solidBlock(p1, 3, 0, 3);
	solidBlock(p1, 3, 1, 4);
	t.pictures[0] = p0;
	t.pictures[1] = p1;
	return t;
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
		BitWriter trees;
		WordCode mmap, mclr, full, type;
		const uint16 pairs[6] = {0x0201, 0x0403, 0x1211, 0x1413, 0x2221, 0x2423};
		writeWordTree(trees, {}, kNoEscapes, mmap);
		writeWordTree(trees, {}, kNoEscapes, mclr);
		writeWordTree(trees, std::vector<uint16>(pairs, pairs + 6), kNoEscapes, full);
		writeWordTree(trees, {typeCode(kFull, 1)}, kNoEscapes, type); // a single leaf: no bits
		f.trees = trees.bytes();
		SmkFrame fr;
		BitWriter v;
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

// The compressed form of a sound chunk: the unpacked size, then the bits.
Bytes packSound(const std::vector<int> &left, const std::vector<int> &right, bool is16) {
	bool stereo = !right.empty();
	int channels = stereo ? 2 : 1;
	std::vector<std::vector<int> > ch = {left};
	if (stereo)
		ch.push_back(right);
	// Differences of each channel as bytes (low and high for 16-bit).
	std::vector<std::vector<byte> > treeValues(channels * (is16 ? 2 : 1));
	std::vector<std::vector<uint32> > deltas(channels);
	for (int c = 0; c < channels; c++) {
		for (size_t i = 1; i < ch[c].size(); i++) {
			uint32 d = (uint32)(ch[c][i] - ch[c][i - 1]) & (is16 ? 0xFFFF : 0xFF);
			deltas[c].push_back(d);
			for (int b = 0; b < (is16 ? 2 : 1); b++) {
				std::vector<byte> &tv = treeValues[c * (is16 ? 2 : 1) + b];
				byte v = (byte)(d >> (8 * b));
				if (std::find(tv.begin(), tv.end(), v) == tv.end())
					tv.push_back(v);
			}
		}
	}
	BitWriter w;
	w.bit(1);
	w.bit(stereo);
	w.bit(is16);
	std::vector<std::map<byte, std::string> > codes(treeValues.size());
	for (size_t i = 0; i < treeValues.size(); i++)
		writeByteTree(w, treeValues[i], codes[i]);
	for (int c = channels - 1; c >= 0; c--) {
		uint32 first = (uint32)ch[c][0] & (is16 ? 0xFFFF : 0xFF);
		if (is16) {
			w.bits(first >> 8, 8);
			w.bits(first & 0xFF, 8);
		} else {
			w.bits(first, 8);
		}
	}
	for (size_t i = 0; i < deltas[0].size(); i++) {
		for (int c = 0; c < channels; c++) {
			uint32 d = deltas[c][i];
			if (is16) {
				w.code(codes[c * 2][(byte)d]);
				w.code(codes[c * 2 + 1][(byte)(d >> 8)]);
			} else {
				w.code(codes[c][(byte)d]);
			}
		}
	}
	Bytes out(4);
	WRITE_LE_UINT32(out.data(), (uint32)(left.size() * channels * (is16 ? 2 : 1)));
	Bytes bits = w.bytes();
	out.insert(out.end(), bits.begin(), bits.end());
	return out;
}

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
	Bytes file = t.file.build();
	file.resize(file.size() - 6); // into the second frame (the ring frame is 4 bytes)
	WarningCatcher warnings;
	Video::SmackerDecoder decoder;
	ASSERT_TRUE(decoder.loadStream(makeStream(file)));
	const Graphics::Surface *s = decoder.decodeNextFrame();
	ASSERT_NE(nullptr, s);
	EXPECT_EQ(t.pictures[0], pixelsOf(s));
	EXPECT_EQ(nullptr, decoder.decodeNextFrame());
	EXPECT_TRUE(decoder.endOfVideo());
	EXPECT_EQ(1u, warnings.messages().size());
}

} // End of anonymous namespace
