#include <gtest/gtest.h>
#include <string.h>

#include "common/array.h"
#include "common/huffman.h"

#include "selvarium/vr_codes.h"

using namespace Selvarium;

namespace {

struct CodeSet {
	const char *name;
	Common::Huffman code;
};

// Geometric frequencies give a skewed code whose longest codes pass the table's width.
Common::Huffman skewedCode(uint32 symbols) {
	Common::Array<Common::Huffman::FrequencySymbol> pairs;
	uint32 f = 1;
	for (uint32 i = 0; i < symbols; i++) {
		pairs.push_back(Common::Huffman::FrequencySymbol{f, (i * 37) & 255});
		f = f * 3 / 2 + 1;
	}
	return Common::Huffman::fromFrequencies(pairs);
}

Common::Array<CodeSet> codeSets() {
	Common::Array<CodeSet> sets;
	// Flat: every symbol 8 bits.
	Common::Array<uint8> flat(256, 8);
	sets.push_back(CodeSet{"flat", Common::Huffman::fromLengths(flat.data(), flat.size())});
	sets.push_back(CodeSet{"skewed", skewedCode(24)});
	// Incomplete: 0, 10, 110 and a 12-bit code; 1111 starts no code.
	const uint8 lengths[] = {1, 2, 3, 12};
	sets.push_back(CodeSet{"incomplete", Common::Huffman::fromLengths(lengths, 4)});
	// A symbol above 255 beside byte symbols.
	const uint8 bigLengths[] = {2, 2, 2, 2};
	const uint32 bigSymbols[] = {0, 0xF0, 300, 7};
	sets.push_back(CodeSet{"big symbol", Common::Huffman::fromLengths(bigLengths, 4, bigSymbols)});
	// One symbol only.
	const Common::Huffman::FrequencySymbol single[] = {{5, 42}};
	sets.push_back(CodeSet{"single", Common::Huffman::fromFrequencies(single, 1)});
	return sets;
}

uint32 reverseLowBits(uint32 v, uint n) {
	uint32 r = 0;
	for (uint i = 0; i < n; i++, v >>= 1)
		r = (r << 1) | (v & 1);
	return r;
}

// n bytes from a fixed generator.
Common::Array<byte> generatedBytes(uint32 seed, int n) {
	Common::Array<byte> data;
	for (int i = 0; i < n; i++) {
		seed = seed * 1103515245u + 12345u;
		data.push_back((byte)(seed >> 16));
	}
	return data;
}

} // End of anonymous namespace

TEST(SelvariumVRCodes, TableReadsWhatTheBitByBitDecoderReads) {
	// Bytes from a fixed generator, short enough that reads run past the end too.
	Common::Array<byte> data = generatedBytes(12345, 301);
	// Runs of ones and zeros, so the longest codes and the gaps of incomplete codes come up.
	for (int i = 0; i < 8; i++)
		data.push_back(0xFF);
	for (int i = 0; i < 8; i++)
		data.push_back(0x00);
	for (const CodeSet &set : codeSets()) {
		SCOPED_TRACE(set.name);
		ASSERT_TRUE(set.code.isValid());
		const VRCodeTable table(set.code);
		for (uint32 start : {0u, 3u, 7u}) {
			VRBitReader slow(data.data(), data.size()), fast(data.data(), data.size());
			slow.getBits(start);
			fast.getBits(start);
			int invalid = 0;
			for (int n = 0; n < 3000; n++) {
				const uint32 expected = set.code.getSymbol(slow);
				ASSERT_EQ(expected, table.getSymbol(fast)) << "read " << n;
				ASSERT_EQ(slow.pos(), fast.pos()) << "read " << n;
				if (expected == Common::Huffman::kInvalidSymbol)
					invalid++;
			}
			// The reads reach past the end of the data.
			EXPECT_EQ((uint64)data.size() * 8, fast.pos());
			if (strcmp(set.name, "incomplete") == 0) {
				EXPECT_GT(invalid, 0);
			}
		}
	}
}

TEST(SelvariumVRCodes, PeekShowsTheBitsWithZerosPastTheEnd) {
	const byte data[] = {0xA5, 0x3C, 0xF0};
	VRBitReader r(data, 3);
	EXPECT_EQ(0xA53u, r.peekBits(12));
	r.skipBits(4);
	EXPECT_EQ(0x53Cu, r.peekBits(12));
	r.skipBits(12);
	EXPECT_EQ(0x3C0u, r.peekBits(10));
	r.skipBits(6);
	EXPECT_EQ(0x0u, r.peekBits(8));
	r.skipBits(100);
	EXPECT_EQ(24u, r.pos());
	EXPECT_EQ(0u, r.peekBits(16));
	EXPECT_EQ(0u, r.getBit());
}

// Reads of every width, from every bit offset and on past the end, agree with reading the
// same bits in order and turning them round.
TEST(SelvariumVRCodes, ReversedReadsAreTheBitsTurnedRound) {
	const Common::Array<byte> data = generatedBytes(99, 23);
	for (uint32 size : {0u, 1u, 3u, 4u, 5u, 23u}) {
		for (uint first = 0; first <= 16; first++) {
			VRBitReader plain(data.data(), size);
			VRReversedBitReader reversed(data.data(), size);
			uint n = first;
			for (int read = 0; read < 40; read++) {
				const uint32 want = reverseLowBits(plain.getBits(n), n);
				ASSERT_EQ(want, reversed.getBits(n)) << "size " << size << " first " << first << " read " << read;
				n = (n * 7 + 3) % 17;
			}
		}
	}
}
