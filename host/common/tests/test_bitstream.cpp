#include "common/bitstream.h"
#include "common/huffman.h"
#include "common/memstream.h"
#include "format_writers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <algorithm>

using FormatWriters::BitWriter;
using FormatWriters::Bytes;

namespace {

const byte kSample[] = {0xA5, 0x3C, 0x0F, 0xF0, 0x81, 0x7E, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};

// The bits of `data` in reading order, worked out one bit at a time: units of unitBytes bytes,
// assembled little- or big-endian, each handed out from its top or its bottom bit.
std::vector<int> referenceBits(const byte *data, uint32 size, int unitBytes, bool le, bool msb) {
	std::vector<int> bits;
	for (uint32 u = 0; u + unitBytes <= size; u += unitBytes) {
		uint64 v = 0;
		for (int i = 0; i < unitBytes; i++) {
			int b = le ? unitBytes - 1 - i : i;
			v = (v << 8) | data[u + b];
		}
		for (int i = 0; i < unitBytes * 8; i++)
			bits.push_back(msb ? (int)((v >> (unitBytes * 8 - 1 - i)) & 1) : (int)((v >> i) & 1));
	}
	return bits;
}

uint32 referenceValue(const std::vector<int> &bits, uint32 at, uint n, bool msb) {
	uint32 v = 0;
	for (uint i = 0; i < n; i++) {
		int bit = at + i < bits.size() ? bits[at + i] : 0;
		if (msb)
			v = (v << 1) | bit;
		else
			v |= (uint32)bit << i;
	}
	return v;
}

// Runs one reader kind over the sample, against the bit-by-bit reference: reads of every width
// including 0 and 32, peeks that must not move the position, skips, and reads past the end.
template<class BS>
void checkReader(BS &bs, int unitBytes, bool le, bool msb, const char *label) {
	SCOPED_TRACE(label);
	std::vector<int> ref = referenceBits(kSample, sizeof(kSample), unitBytes, le, msb);
	ASSERT_EQ(bs.size(), ref.size());
	const uint widths[] = {1, 3, 0, 7, 32, 5, 13, 2, 17};
	uint32 at = 0;
	for (uint w : widths) {
		EXPECT_EQ(bs.peekBits(w), referenceValue(ref, at, w, msb)) << "peek " << w << " at " << at;
		EXPECT_EQ(bs.pos(), at);
		EXPECT_EQ(bs.getBits(w), referenceValue(ref, at, w, msb)) << "get " << w << " at " << at;
		at += w;
		EXPECT_EQ(bs.pos(), at);
	}
	bs.skip(3);
	at += 3;
	EXPECT_EQ(bs.getBit(), (uint32)ref[at]);
	at++;
	EXPECT_FALSE(bs.eos());
	// The rest, then 9 bits more than there are: zero-filled and eos.
	uint32 rest = (uint32)ref.size() - at;
	uint32 got = bs.getBits(MIN<uint32>(rest, 20));
	EXPECT_EQ(got, referenceValue(ref, at, MIN<uint32>(rest, 20), msb));
	at += MIN<uint32>(rest, 20);
	EXPECT_EQ(bs.getBits(16), referenceValue(ref, at, 16, msb));
	EXPECT_TRUE(bs.eos());
	EXPECT_EQ(bs.pos(), bs.size());
	// Rewinding and seeking start over cleanly.
	bs.rewind();
	EXPECT_FALSE(bs.eos());
	EXPECT_EQ(bs.getBits(32), referenceValue(ref, 0, 32, msb));
	ASSERT_TRUE(bs.seek(37));
	EXPECT_EQ(bs.getBits(11), referenceValue(ref, 37, 11, msb));
	EXPECT_FALSE(bs.seek(bs.size() + 1));
}

template<class MemBS, class StreamBS>
void checkBoth(int unitBytes, bool le, bool msb, const char *label) {
	Common::BitStreamMemoryStream mem(kSample, sizeof(kSample));
	MemBS a(&mem);
	checkReader(a, unitBytes, le, msb, label);
	Common::MemoryReadStream stream(kSample, sizeof(kSample));
	StreamBS b(stream);
	checkReader(b, unitBytes, le, msb, label);
}

TEST(BitStream, EveryUnitSizeByteOrderAndBitOrderMatchesTheBitByBitReference) {
	using namespace Common;
	checkBoth<BitStreamMemory8MSB, BitStream8MSB>(1, false, true, "8 MSB");
	checkBoth<BitStreamMemory8LSB, BitStream8LSB>(1, false, false, "8 LSB");
	checkBoth<BitStreamMemory16LEMSB, BitStream16LEMSB>(2, true, true, "16 LE MSB");
	checkBoth<BitStreamMemory16LELSB, BitStream16LELSB>(2, true, false, "16 LE LSB");
	checkBoth<BitStreamMemory16BEMSB, BitStream16BEMSB>(2, false, true, "16 BE MSB");
	checkBoth<BitStreamMemory16BELSB, BitStream16BELSB>(2, false, false, "16 BE LSB");
	checkBoth<BitStreamMemory32LEMSB, BitStream32LEMSB>(4, true, true, "32 LE MSB");
	checkBoth<BitStreamMemory32LELSB, BitStream32LELSB>(4, true, false, "32 LE LSB");
	checkBoth<BitStreamMemory32BEMSB, BitStream32BEMSB>(4, false, true, "32 BE MSB");
	checkBoth<BitStreamMemory32BELSB, BitStream32BELSB>(4, false, false, "32 BE LSB");
}

TEST(BitStream, PartialUnitsAtTheEndAreNotReadAndEmptySourcesGiveZeros) {
	// 5 bytes in 16-bit units: the last byte is not part of the stream.
	Common::BitStreamMemoryStream mem(kSample, 5);
	Common::BitStreamMemory16BEMSB bs(&mem);
	EXPECT_EQ(bs.size(), 32u);
	EXPECT_EQ(bs.getBits(32), 0xA53C0FF0u);
	EXPECT_FALSE(bs.eos());
	EXPECT_EQ(bs.getBits(8), 0u);
	EXPECT_TRUE(bs.eos());

	Common::BitStreamMemoryStream none(nullptr, 0);
	Common::BitStreamMemory8LSB empty(&none);
	EXPECT_EQ(empty.size(), 0u);
	EXPECT_EQ(empty.getBits(32), 0u);
	EXPECT_TRUE(empty.eos());
}

// ---------------------------------------------------------------------------------------------

template<class BS>
std::vector<uint32> decodeAll(const Common::Huffman &h, BS &bs, size_t n) {
	std::vector<uint32> out;
	for (size_t i = 0; i < n; i++)
		out.push_back(h.getSymbol(bs));
	return out;
}

TEST(Huffman, CanonicalCodeFromLengthsFollowsTheDeflateRule) {
	// The worked example of the deflate format: lengths (3,3,3,3,3,2,4,4) for A..H give
	// F=00, A=010, B=011, C=100, D=101, E=110, G=1110, H=1111.
	const uint8 lengths[] = {3, 3, 3, 3, 3, 2, 4, 4};
	const uint32 symbols[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
	Common::Huffman h = Common::Huffman::fromLengths(lengths, 8, symbols);
	ASSERT_TRUE(h.isValid());
	struct {
		uint32 symbol, code;
		uint8 length;
	} expected[] = {{'F', 0, 2}, {'A', 2, 3}, {'B', 3, 3}, {'C', 4, 3}, {'D', 5, 3}, {'E', 6, 3}, {'G', 14, 4}, {'H', 15, 4}};
	BitWriter w(false);
	for (const auto &e : expected) {
		uint32 code;
		uint8 len;
		ASSERT_TRUE(h.getCode(e.symbol, code, len));
		EXPECT_EQ(code, e.code) << (char)e.symbol;
		EXPECT_EQ(len, e.length) << (char)e.symbol;
		w.putCode(e.code, e.length);
	}
	Bytes bytes = w.finish();
	Common::BitStreamMemoryStream mem(bytes.data(), (uint32)bytes.size());
	Common::BitStreamMemory8MSB bs(&mem);
	EXPECT_EQ(decodeAll(h, bs, 8), (std::vector<uint32>{'F', 'A', 'B', 'C', 'D', 'E', 'G', 'H'}));
}

TEST(Huffman, UnusableCodesAreRefusedAndUnknownPatternsReadAsInvalid) {
	struct Case {
		const char *what;
		std::vector<uint8> lengths;
		bool valid;
	} cases[] = {
		{"over-subscribed", {1, 1, 1}, false},
		{"over-subscribed deeper", {2, 2, 2, 2, 3}, false},
		{"no symbol", {0, 0, 0}, false},
		{"length above 32", {33, 1}, false},
		{"incomplete", {1, 2}, true},
	};
	for (const Case &c : cases) {
		Common::Huffman h = Common::Huffman::fromLengths(c.lengths.data(), (uint32)c.lengths.size());
		EXPECT_EQ(h.isValid(), c.valid) << c.what;
	}
	// The incomplete code {0, 10}: the pattern 11 starts no code.
	const uint8 lengths[] = {1, 2};
	Common::Huffman h = Common::Huffman::fromLengths(lengths, 2);
	const byte bits[] = {0x58}; // 0 | 10 | 11 | 000
	Common::BitStreamMemoryStream mem(bits, 1);
	Common::BitStreamMemory8MSB bs(&mem);
	EXPECT_EQ(decodeAll(h, bs, 3), (std::vector<uint32>{0, 1, Common::Huffman::kInvalidSymbol}));

	// Explicit codes where one is the prefix of another are refused.
	const uint32 codes[] = {0, 1};
	const uint8 lens[] = {1, 2};
	EXPECT_FALSE(Common::Huffman(2, codes, lens).isValid());
	Common::BitStreamMemoryStream mem2(bits, 1);
	Common::BitStreamMemory8MSB bs2(&mem2);
	EXPECT_EQ(Common::Huffman().getSymbol(bs2), Common::Huffman::kInvalidSymbol);
}

// The cost of an optimal code (sum of frequency x length), by the merging rule.
uint64 optimalCost(std::vector<uint64> w) {
	uint64 cost = 0;
	while (w.size() > 1) {
		std::sort(w.begin(), w.end());
		uint64 s = w[0] + w[1];
		cost += s;
		w.erase(w.begin(), w.begin() + 2);
		w.push_back(s);
	}
	return cost;
}

TEST(Huffman, CodeFromFrequenciesIsOptimalPrefixFreeAndDecodesWhatItEncodes) {
	struct Case {
		const char *what;
		std::vector<Common::Huffman::FrequencySymbol> pairs;
	} cases[] = {
		{"skewed", {{40, 'e'}, {1, 'z'}, {7, 't'}, {7, 'a'}, {3, 'q'}, {256, 256}, {0, 'x'}}},
		{"all equal", {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}},
		{"powers", {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 7}}},
		{"one symbol", {{9, 77}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Huffman h = Common::Huffman::fromFrequencies(c.pairs.data(), (uint32)c.pairs.size());
		ASSERT_TRUE(h.isValid());
		std::vector<uint64> weights;
		uint64 cost = 0;
		BitWriter w(false);
		std::vector<uint32> sent;
		for (const auto &p : c.pairs) {
			uint32 code;
			uint8 len;
			if (!p.frequency) {
				EXPECT_FALSE(h.getCode(p.symbol, code, len)) << "a symbol of frequency 0 has no code";
				continue;
			}
			ASSERT_TRUE(h.getCode(p.symbol, code, len));
			weights.push_back(p.frequency);
			cost += (uint64)p.frequency * len;
			w.putCode(code, len);
			sent.push_back(p.symbol);
		}
		if (weights.size() > 1) {
			EXPECT_EQ(cost, optimalCost(weights));
		}
		Bytes bytes = w.finish();
		Common::BitStreamMemoryStream mem(bytes.data(), (uint32)bytes.size());
		Common::BitStreamMemory8MSB bs(&mem);
		EXPECT_EQ(decodeAll(h, bs, sent.size()), sent);
	}
	EXPECT_FALSE(Common::Huffman::fromFrequencies(nullptr, 0).isValid());
}

TEST(Huffman, EqualFrequenciesAreResolvedByListOrder) {
	// Four equal weights: the first two listed are joined first and become 00 and 01.
	const Common::Huffman::FrequencySymbol pairs[] = {{3, 'a'}, {3, 'b'}, {3, 'c'}, {3, 'd'}};
	Common::Huffman h = Common::Huffman::fromFrequencies(pairs, 4);
	const uint32 expected[] = {0, 1, 2, 3};
	for (int i = 0; i < 4; i++) {
		uint32 code;
		uint8 len;
		ASSERT_TRUE(h.getCode(pairs[i].symbol, code, len));
		EXPECT_EQ(len, 2);
		EXPECT_EQ(code, expected[i]) << (char)pairs[i].symbol;
	}
}

// The construction rule spelt out node by node: all pairs of non-zero frequency are nodes in list
// order; each round the lightest unused node is taken, the earliest in the list on a tie, then the
// next one the same way, and their join goes to the end of the list. Gives each symbol's code
// length (the depth of its node).
std::vector<uint32> lengthsByTheRule(const std::vector<Common::Huffman::FrequencySymbol> &pairs) {
	struct Node {
		uint64 weight;
		int parent;
		bool used;
	};
	std::vector<Node> nodes;
	for (const auto &p : pairs)
		if (p.frequency)
			nodes.push_back(Node{p.frequency, -1, false});
	const size_t leaves = nodes.size();
	for (size_t round = 1; round < leaves; round++) {
		int pick[2];
		for (int &k : pick) {
			k = -1;
			for (size_t i = 0; i < nodes.size(); i++)
				if (!nodes[i].used && (k < 0 || nodes[i].weight < nodes[k].weight))
					k = (int)i;
			nodes[k].used = true;
		}
		nodes[pick[0]].parent = nodes[pick[1]].parent = (int)nodes.size();
		nodes.push_back(Node{nodes[pick[0]].weight + nodes[pick[1]].weight, -1, false});
	}
	std::vector<uint32> lengths;
	for (size_t i = 0; i < leaves; i++) {
		uint32 depth = 0;
		for (int n = (int)i; nodes[n].parent >= 0; n = nodes[n].parent)
			depth++;
		lengths.push_back(depth);
	}
	return lengths;
}

TEST(Huffman, CodesFromFrequenciesFollowTheJoiningRuleOnListsWithManyTies) {
	// Small weights, so that most joins meet ties between listed and joined nodes. A symbol's
	// length and its place in the tree both follow from the rule; the lengths are compared here,
	// the branch order by EqualFrequenciesAreResolvedByListOrder and the 4X statistics tests.
	uint32 seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 16) & 0x7FFF;
	};
	for (int trial = 0; trial < 40; trial++) {
		SCOPED_TRACE(trial);
		std::vector<Common::Huffman::FrequencySymbol> pairs;
		const uint32 count = 2 + next() % 300;
		for (uint32 i = 0; i < count; i++)
			pairs.push_back({next() % 7, i}); // a few of frequency 0
		const std::vector<uint32> expected = lengthsByTheRule(pairs);
		const Common::Huffman h = Common::Huffman::fromFrequencies(pairs.data(), (uint32)pairs.size());
		if (expected.empty()) {
			EXPECT_FALSE(h.isValid());
			continue;
		}
		ASSERT_TRUE(h.isValid());
		size_t leaf = 0;
		for (const auto &p : pairs) {
			if (!p.frequency)
				continue;
			uint32 code;
			uint8 len;
			ASSERT_TRUE(h.getCode(p.symbol, code, len));
			// A lone symbol has no join above it but still takes one bit.
			const uint32 want = expected.size() == 1 ? 1u : expected[leaf];
			leaf++;
			EXPECT_EQ(want, (uint32)len) << "symbol " << p.symbol;
		}
	}
}

TEST(Huffman, ALongListOfFrequenciesBuildsItsCode) {
	// 65536 equal weights make the complete tree: every code is 16 bits, in list order. (Joining
	// by scanning every node for the lightest would take billions of steps here.)
	std::vector<Common::Huffman::FrequencySymbol> pairs;
	for (uint32 i = 0; i < 65536; i++)
		pairs.push_back({255, i});
	const Common::Huffman h = Common::Huffman::fromFrequencies(pairs.data(), (uint32)pairs.size());
	ASSERT_TRUE(h.isValid());
	EXPECT_EQ(65536u, h.symbolCount());
	for (uint32 symbol : {0u, 1u, 2u, 40000u, 65535u}) {
		uint32 code;
		uint8 len;
		ASSERT_TRUE(h.getCode(symbol, code, len));
		EXPECT_EQ(16, len) << symbol;
		EXPECT_EQ(symbol, code) << symbol;
	}
}

} // End of anonymous namespace
