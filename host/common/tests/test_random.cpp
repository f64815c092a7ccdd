#include "common/random.h"
#include "common/config-manager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Common;

namespace {
std::vector<uint> draw(RandomSource &r, uint max, int n) {
	std::vector<uint> v;
	for (int i = 0; i < n; ++i)
		v.push_back(r.getRandomNumber(max));
	return v;
}
} // namespace

// The sequence for a seed is fixed on every machine: these numbers are part of the contract
// that recorded runs and tests depend on.
TEST(RandomSource, FixedSequenceForASeed) {
	RandomSource r("test");
	r.setSeed(12345);
	EXPECT_EQ(12345u, r.getSeed());
	std::vector<uint> first = draw(r, 0xFFFFFFFFu, 5);
	r.setSeed(12345);
	EXPECT_EQ(first, draw(r, 0xFFFFFFFFu, 5));
	RandomSource other("other");
	other.setSeed(12345);
	EXPECT_EQ(first, draw(other, 0xFFFFFFFFu, 5));
	other.setSeed(12346);
	EXPECT_NE(first, draw(other, 0xFFFFFFFFu, 5));

	r.setSeed(1);
	EXPECT_EQ((std::vector<uint>{ 1414104483u, 4215745661u, 3352879161u, 2687112982u }), draw(r, 0xFFFFFFFFu, 4));
	r.setSeed(1);
	EXPECT_EQ((std::vector<uint>{ 32, 98, 78, 62 }), draw(r, 99, 4));
	// Every seed, 0 included, gives a working generator.
	r.setSeed(0);
	std::set<uint> seen;
	for (uint v : draw(r, 0xFFFFFFFFu, 8))
		seen.insert(v);
	EXPECT_EQ(8u, seen.size());
}

TEST(RandomSource, RangesAreInclusive) {
	struct Case { uint min, max; };
	const Case cases[] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 4 }, { 5, 9 }, { 100, 100 }, { 7, 3 } };
	RandomSource r("range");
	r.setSeed(99);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
		std::set<uint> seen;
		for (int i = 0; i < 2000; ++i) {
			uint v = r.getRandomNumberRng(c.min, c.max);
			if (c.max < c.min) {
				EXPECT_EQ(c.min, v);
				continue;
			}
			ASSERT_GE(v, c.min);
			ASSERT_LE(v, c.max);
			seen.insert(v);
		}
		if (c.max >= c.min) {
			EXPECT_EQ(c.max - c.min + 1, seen.size());   // every value turns up, both ends included
		}
	}
	std::set<uint> bits;
	std::set<int> signedValues;
	for (int i = 0; i < 200; ++i) {
		bits.insert(r.getRandomBit());
		signedValues.insert(r.getRandomNumberRngSigned(-2, 1));
	}
	EXPECT_EQ((std::set<uint>{ 0, 1 }), bits);
	EXPECT_EQ((std::set<int>{ -2, -1, 0, 1 }), signedValues);
}

TEST(RandomSource, SeedFromConfiguration) {
	ConfMan.clear();
	ConfMan.set("random_seed", "4242", ConfigManager::kApplicationDomain);
	RandomSource a("a"), b("b");
	EXPECT_EQ(4242u, a.getSeed());
	EXPECT_EQ(draw(a, 1000, 10), draw(b, 1000, 10));
	// A seed edited by hand past 32 bits is taken by its low 32 bits on every machine.
	const struct {
		const char *text;
		uint32 seed;
	} cases[] = {
		{ "0x1F", 31 }, { "4294967295", 0xFFFFFFFFu }, { "4294967297", 1 }, { "0x100000002A", 42 }, { "-1", 0xFFFFFFFFu },
	};
	for (const auto &c : cases) {
		ConfMan.set("random_seed", c.text, ConfigManager::kApplicationDomain);
		EXPECT_EQ(c.seed, RandomSource("c").getSeed()) << c.text;
	}
	ConfMan.clear();
}
