/*
 * Checks string formatting, comparison, cutting, trimming and number parsing, and the hash maps
 * whose keys ignore case. Most tests run a table of inputs with their expected results, with the
 * odd rows chosen at the limits: empty text, positions past the end, and the largest 64-bit
 * number. The map test instead follows a single map through insertion, growth and removal, so its
 * steps depend on each other.
 */
#include "common/str.h"
#include "common/hashmap.h"
#include "common/hash-str.h"

#include <gtest/gtest.h>

using namespace Common;

TEST(StringFormat, Conversions) {
	struct Case { String got; const char *want; };
	// A width is a minimum, so "%03d" pads 7 but does not cut 1234. -0.005 rounds to -0.01 because
	// the nearest double lies slightly further from zero than the decimal does. "%2.x" has a
	// precision of zero, which still prints a nonzero 5, padded to two places.
	const Case cases[] = {
		{ String::format("%s/%s", "a", ""), "a/" },
		{ String::format("%d %d", 42, -7), "42 -7" },
		{ String::format("%u", 4294967295u), "4294967295" },
		{ String::format("0x%x", 0xBEEFu), "0xbeef" },
		{ String::format("%x", 0u), "0" },
		{ String::format("%c%c", 'o', 'k'), "ok" },
		{ String::format("%.2f", 3.14159), "3.14" },
		{ String::format("%.2f", -0.005), "-0.01" },
		{ String::format("%.4f", 2.5), "2.5000" },
		{ String::format("%g", 0.5), "0.5" },
		{ String::format("%02d:%02d", 5, 12), "05:12" },
		{ String::format("%03d", 7), "007" },
		{ String::format("%03d", 1234), "1234" },
		{ String::format("%2d|", 3), " 3|" },
		{ String::format("%02x", 10), "0a" },
		{ String::format("%06X", 0xABCDu), "00ABCD" },
		{ String::format("%2.x", 5u), " 5" },
		{ String::format("%s", ""), "" },
		{ String::format("100%%"), "100%" },
	};
	for (const Case &c : cases)
		EXPECT_EQ(String(c.want), c.got);

	// Long results are not cut at any fixed buffer size.
	String big(5000, 'x');
	EXPECT_EQ(big.size() + 2, String::format("<%s>", big.c_str()).size());
	EXPECT_EQ(U32String("n=3"), U32String::format("n=%d", 3));
}

TEST(StringCompare, ExactAndIgnoringCase) {
	struct Case { const char *a, *b; int exact, ignoreCase; };
	// Results are exactly -1, 0 or 1. "ABD" against "abc" changes sign between the columns: 'A'
	// (0x41) is below 'a' (0x61), but once case is folded the third letters decide, and d is above
	// c.
	const Case cases[] = {
		{ "abc", "abc", 0, 0 },
		{ "abc", "ABC", 1, 0 },
		{ "abc", "abd", -1, -1 },
		{ "ab", "abc", -1, -1 },
		{ "ABD", "abc", -1, 1 },
		{ "", "", 0, 0 },
		{ "a", "", 1, 1 },
		{ "\xE9", "\xC9", 1, 1 },   // only ASCII letters fold; bytes above 0x7F compare unsigned
		{ "Z", "a", -1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
		EXPECT_EQ(c.exact, String(c.a).compareTo(c.b));
		EXPECT_EQ(c.ignoreCase, String(c.a).compareToIgnoreCase(c.b));
		// Swapping the operands must flip the sign; a sort relying on the comparison would
		// otherwise be inconsistent.
		EXPECT_EQ(-c.ignoreCase, String(c.b).compareToIgnoreCase(c.a));
		EXPECT_EQ(c.ignoreCase == 0, String(c.a).equalsIgnoreCase(c.b));
		EXPECT_EQ(c.exact == 0, String(c.a) == c.b);
	}
}

TEST(StringParts, PrefixSuffixSubstrTrim) {
	String s("INV_STAT_KEY.BM");
	EXPECT_TRUE(s.hasPrefix("INV_STAT"));
	EXPECT_FALSE(s.hasPrefix("inv_stat"));
	EXPECT_TRUE(s.hasPrefixIgnoreCase("inv_stat"));
	EXPECT_TRUE(s.hasSuffix(".BM"));
	EXPECT_TRUE(s.hasSuffixIgnoreCase(".bm"));
	// The suffix is two characters longer than the 15 of s, so it cannot match even though its
	// tail equals the whole string.
	EXPECT_FALSE(s.hasSuffixIgnoreCase("x.INV_STAT_KEY.BM"));
	EXPECT_TRUE(s.hasPrefix(""));
	EXPECT_TRUE(String().hasSuffix(""));
	EXPECT_FALSE(String("a").hasPrefix("ab"));

	struct SubCase { uint32 pos, len; const char *want; };
	// A length reaching past the end is cut: 100 from position 13 gives the two characters left. A
	// start at or beyond the end gives an empty string, where std::string::substr would throw for
	// 100.
	const SubCase subs[] = {
		{ 0, 3, "INV" }, { 4, 4, "STAT" }, { 13, 100, "BM" }, { 15, 1, "" }, { 100, 2, "" },
		{ 0, String::npos, "INV_STAT_KEY.BM" }, { 14, 0, "" }, { 12, String::npos, ".BM" },
	};
	for (const SubCase &c : subs)
		EXPECT_EQ(String(c.want), s.substr(c.pos, c.len)) << c.pos << "," << c.len;

	struct TrimCase { const char *in, *out; };
	// Blanks go from both ends only, so the one inside "a b" stays, and a string of nothing but
	// blanks becomes empty.
	const TrimCase trims[] = {
		{ "  a b  ", "a b" }, { "\t\r\nx\r\n", "x" }, { "   ", "" }, { "", "" }, { "\v\fy", "y" },
	};
	for (const TrimCase &c : trims) {
		String t(c.in);
		t.trim();
		EXPECT_EQ(String(c.out), t);
	}
}

TEST(StringNumbers, AsUint64) {
	struct Case { const char *in; uint64 want; };
	// Parsing takes the leading digits and stops at the first other character, so "42abc" is 42.
	// Text without leading digits gives 0, which the caller cannot tell from a real "0".
	const Case cases[] = {
		{ "0", 0 }, { "42abc", 42 }, { "", 0 }, { "x1", 0 },
		{ "18446744073709551615", UINT64_MAX },
		{ "18446744073709551616", UINT64_MAX },         // one above the maximum saturates
		{ "99999999999999999999999", UINT64_MAX },
		{ "18446744073709551614", UINT64_MAX - 1 },
		{ "000123", 123 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.want, String(c.in).asUint64()) << c.in;
}

TEST(HashMapIgnoreCase, KeysFoldAndValuesStay) {
	// The hash and the equality test must both ignore case: with a case-sensitive hash, "Door" and
	// "DOOR" could land in different places and never be compared.
	HashMap<String, int, IgnoreCase_Hash, IgnoreCase_EqualTo> m;
	m["Door"] = 1;
	m["DOOR"] = 2;   // the same key: the value is replaced
	m["window"] = 3;
	EXPECT_EQ(2u, m.size());
	EXPECT_EQ(2, m.getVal("door"));
	EXPECT_TRUE(m.contains("WINDOW"));
	EXPECT_FALSE(m.contains("windows"));
	// Taken before the 100 insertions, so that a growth step that moved values would show as a
	// changed address.
	int *addr = &m["door"];
	for (int i = 0; i < 100; ++i)
		m[String::format("key%d", i)] = i;
	EXPECT_EQ(addr, &m["dOoR"]);   // values keep their addresses while the map grows
	m.erase("DoOr");
	EXPECT_FALSE(m.contains("door"));
	EXPECT_EQ(0, m.getVal("door"));
	// Two keys plus 100, less the erased one. Being checked after getVal("door"), the count also
	// shows that looking up a missing key does not insert it.
	EXPECT_EQ(m.size(), 101u);

	StringMap sm;
	sm["Path"] = "/games";
	EXPECT_EQ(String("/games"), sm.getVal("PATH"));
}
