/*
 * Builds small Smacker files in memory, together with the pictures and palettes a decoder should
 * give for them. The bit writer underlies everything: byte trees are written through it, word
 * trees are built from two byte trees, and the codes recorded while writing a tree are then used
 * to write the symbols. A tree must therefore be written before the data that uses its codes. The
 * finished bit strings go into frames, which the file builder lays out behind a header. Sound
 * chunks are packed separately, with byte trees of their own.
 */
#include "video/tests/smacker_writer.h"

#include <algorithm>
#include <string.h>

#include "common/endian.h"

namespace VideoTest {

// A zero byte is added whenever the bit count reaches a multiple of 8, so unused high bits of the
// last byte stay 0. Writing 1, 0, 1 gives 0x05.
void SmkBitWriter::bit(int b) {
	if (_n % 8 == 0)
		_bytes.push_back(0);
	if (b)
		_bytes[_n / 8] |= (byte)(1 << (_n % 8));
	_n++;
}

// The lowest bit goes first: 6 in 3 bits is written 0, 1, 1.
void SmkBitWriter::bits(uint32 value, int n) {
	for (int i = 0; i < n; i++)
		bit((value >> i) & 1);
}

void SmkBitWriter::code(const std::string &c) {
	for (char ch : c)
		bit(ch == '1');
}

// Writes a byte tree holding values (balanced, in the given order) and records each value's
// code. An empty list writes an absent tree.
void writeByteTree(SmkBitWriter &w, const std::vector<byte> &values, std::map<byte, std::string> &codes) {
	if (values.empty()) {
		w.bit(0);
		return;
	}
	w.bit(1);
	struct Rec {
		static void node(SmkBitWriter &w, const std::vector<byte> &v, size_t lo, size_t hi, const std::string &prefix,
		                 std::map<byte, std::string> &codes) {
			// A leaf is a 0 bit and its byte; an inner node is a 1 bit followed by its two halves.
			// A lone value is a leaf at the root, so its code is empty and writing it later takes
			// no bits. Values must be distinct, since a repeated one would keep only its last
			// code.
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
	// One 0 bit closes the tree after the root's last leaf.
	w.bit(0);
}

void writeWordTree(SmkBitWriter &w, const std::vector<uint16> &leaves, const uint16 escapes[3], WordCode &out) {
	if (leaves.empty()) {
		w.bit(0);
		return;
	}
	w.bit(1);
	std::vector<byte> lows, highs;
	for (uint16 v : leaves) {
		// The two byte trees need each byte once, in order of first appearance. Leaves 0x8421 and
		// 0x0FF0 give lows 0x21, 0xF0 and highs 0x84, 0x0F.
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
		static void node(SmkBitWriter &w, const std::vector<uint16> &v, size_t lo, size_t hi, const std::string &prefix,
		                 std::map<byte, std::string> &lc, std::map<byte, std::string> &hc, WordCode &out) {
			if (hi - lo == 1) {
				w.bit(0);
				// Word leaves are spelled with the byte trees' codes, low byte first. Both lookups
				// succeed because the loop above entered the bytes of every leaf.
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

Bytes SmkFile::build() const {
	std::vector<Bytes> data;
	for (const SmkFrame &f : frames) {
		Bytes d;
		// The length byte counts units of 4 bytes and includes itself: 14 record bytes give (14 +
		// 1 + 3) / 4 = 4, so the block is padded to 16 bytes.
		if (!f.palette.empty()) {
			uint32 len = (uint32)(f.palette.size() + 1 + 3) / 4;
			d.push_back((byte)len);
			d.insert(d.end(), f.palette.begin(), f.palette.end());
			d.resize(len * 4, 0);
		}
		for (int i = 0; i < 7; i++) {
			// The flag alone decides whether a chunk is written; a flagged track with no data
			// still gets a length of 4, as the length counts its own field.
			if (!f.hasAudio[i])
				continue;
			byte len[4];
			WRITE_LE_UINT32(len, (uint32)f.audio[i].size() + 4);
			d.insert(d.end(), len, len + 4);
			d.insert(d.end(), f.audio[i].begin(), f.audio[i].end());
		}
		d.insert(d.end(), f.video.begin(), f.video.end());
		// Padding to a multiple of 4 leaves the low two bits of the frame size clear, which lets
		// the size table below carry the keyframe bit there.
		d.resize((d.size() + 3) & ~3u, 0);
		data.push_back(d);
	}
	Bytes out(104, 0);
	memcpy(out.data(), version4 ? "SMK4" : "SMK2", 4);
	// With bit 0 of the flags set, the last frame is a ring frame: it is left out of the count but
	// still gets its size, type and data. This needs at least one frame.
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
		// Bit 0 marks a palette and bit i + 1 marks track i, so a palette with track 0 gives 3.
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

// No leaf of the trees written with these equals one of them, so those trees have no recent-value
// codes.
const uint16 kNoEscapes[3] = {0xFFFD, 0xFFFE, 0xFFFF};
const uint16 kEscapes[3] = {0xFFF0, 0xFFF1, 0xFFF2};

// Repeats the top bits at the bottom so that the full range is reached: 63 becomes 255, 20 becomes
// 81.
static byte expand6(int v) { return (byte)((v << 2) | (v >> 4)); }

// Fills the 4x4 block (bx, by) of a 16-wide picture.
static void fillBlock(Bytes &pic, int bx, int by, const byte colours[16]) {
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
			pic[(by * 4 + y) * 16 + bx * 4 + x] = colours[y * 4 + x];
}
static void solidBlock(Bytes &pic, int bx, int by, byte c) {
	byte b[16];
	memset(b, c, 16);
	fillBlock(pic, bx, by, b);
}

TwoFrames makeTwoFrames() {
	TwoFrames t;
	// The second argument is a run index, not a length: indexes 0, 1 and 2 stand for runs of 1, 2
	// and 3 blocks.
	const uint16 solid1 = typeCode(kSolid, 0, 1), mono2 = typeCode(kMono, 1), full1 = typeCode(kFull, 0);
	const uint16 solid2x3 = typeCode(kSolid, 2, 2), skip3 = typeCode(kSkip, 2), solid3 = typeCode(kSolid, 0, 3);
	const uint16 solid4 = typeCode(kSolid, 0, 4);
	const uint16 skipAll = typeCode(kSkip, 60); // 256 blocks, cut at the end of the picture

	SmkBitWriter trees;
	WordCode mmap, mclr, full, type;
	const uint16 maps[2] = {0x8421, 0x0FF0};
	const uint16 colours[2] = {0x0A05, 0x0B06};
	const uint16 fullPairs[8] = {0x1110, 0x1312, 0x2120, 0x2322, 0x3130, 0x3332, 0x4140, 0x4342};
	writeWordTree(trees, {maps[0], maps[1]}, kNoEscapes, mmap);
	writeWordTree(trees, {colours[0], colours[1]}, kNoEscapes, mclr);
	writeWordTree(trees, std::vector<uint16>(fullPairs, fullPairs + 8), kNoEscapes, full);
	// The escapes are leaves here so that they get codes and can be written like any block type.
	writeWordTree(trees, {solid1, mono2, full1, solid2x3, skip3, solid3, solid4, skipAll, kEscapes[0], kEscapes[1],
	                      kEscapes[2]},
	              kEscapes, type);
	t.file.trees = trees.bytes();

	// Frame 0: palette entries 0..3 new, the rest kept (skipped); blocks: solid 1, two mono
	// blocks, one full block, "the third most recent value" (solid 1 again), three solid 2
	// blocks.
	SmkFrame f0;
	// The last two bytes keep 128 and 124 entries, which with the 4 new ones makes 256.
	f0.palette = {0, 0, 0, 63, 0, 0, 0, 63, 0, 10, 20, 30, 0x80 | 127, 0x80 | 123};
	SmkBitWriter v0;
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
	SmkBitWriter v1;
	v1.code(type[skip3]);
	v1.code(type[solid3]);
	v1.code(type[kEscapes[1]]);
	v1.code(type[solid4]);
	f1.video = v1.bytes();
	// Frame 2 (the ring frame, never shown): skips everything.
	SmkFrame ring;
	SmkBitWriter v2;
	v2.code(type[skipAll]);
	ring.video = v2.bytes();
	t.file.frames = {f0, f1, ring};
	// Makes build() leave the ring frame out of the header's frame count.
	t.file.flags = 1;

	Bytes pal0(768, 0);
	const int first[4][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {10, 20, 30}};
	for (int i = 0; i < 4; i++)
		for (int c = 0; c < 3; c++)
			pal0[i * 3 + c] = expand6(first[i][c]);
	Bytes pal1 = pal0;
	// Copies from the old palette, not the new one: entry 1 becomes black and entry 2 red.
	memcpy(pal1.data() + 3, pal0.data(), 6);
	for (int c = 0; c < 3; c++)
		pal1[9 + c] = expand6(5);
	t.palettes[0] = pal0;
	t.palettes[1] = pal1;

	Bytes p0(16 * 8, 0);
	solidBlock(p0, 0, 0, 1);
	for (int i = 0; i < 2; i++) {
		byte b[16];
		// Bit k is pixel k, row by row, and a set bit takes the high byte of the colour pair.
		// 0x8421 sets pixels 0, 5, 10 and 15, a diagonal of 0x0A on 0x05.
		for (int k = 0; k < 16; k++)
			b[k] = ((maps[i] >> k) & 1) ? (byte)(colours[i] >> 8) : (byte)colours[i];
		fillBlock(p0, 1 + i, 0, b);
	}
	byte fb[16];
	for (int row = 0; row < 4; row++) {
		// Mirrors the writing order, right pair first: row 0 reads 0x12, 0x13, 0x10, 0x11.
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
	// Skipped blocks keep the previous picture, so only blocks 3 and 7 change.
	Bytes p1 = p0;
	solidBlock(p1, 3, 0, 3);
	solidBlock(p1, 3, 1, 4);
	t.pictures[0] = p0;
	t.pictures[1] = p1;
	return t;
}

// Left must hold at least one sample, and right must be empty or equally long. The result has no
// chunk length field, since build() adds it.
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
			// Differences wrap to the sample width: in 8 bits, 250 to 4 is -246, stored as 10.
			uint32 d = (uint32)(ch[c][i] - ch[c][i - 1]) & (is16 ? 0xFFFF : 0xFF);
			deltas[c].push_back(d);
			for (int b = 0; b < (is16 ? 2 : 1); b++) {
				// Trees run channel by channel, low byte before high: 16-bit stereo has left low,
				// left high, right low, right high.
				std::vector<byte> &tv = treeValues[c * (is16 ? 2 : 1) + b];
				byte v = (byte)(d >> (8 * b));
				if (std::find(tv.begin(), tv.end(), v) == tv.end())
					tv.push_back(v);
			}
		}
	}
	SmkBitWriter w;
	w.bit(1);
	w.bit(stereo);
	w.bit(is16);
	std::vector<std::map<byte, std::string> > codes(treeValues.size());
	for (size_t i = 0; i < treeValues.size(); i++)
		writeByteTree(w, treeValues[i], codes[i]);
	// Starting samples go last channel first and high byte first, the reverse of the differences
	// below.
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
	// The unpacked size includes the starting samples: 3 samples of 16-bit stereo make 12 bytes.
	WRITE_LE_UINT32(out.data(), (uint32)(left.size() * channels * (is16 ? 2 : 1)));
	Bytes bits = w.bytes();
	out.insert(out.end(), bits.begin(), bits.end());
	return out;
}

} // End of namespace VideoTest
