/*
 * Checks the BASIC-style helpers of DravBasic by calling them directly and comparing results, with
 * tables of cases where edge values matter. The substring, replace and search helpers run on both
 * byte strings and U32String, and both forms must give the same answer. Except for the random
 * numbers, which are drawn with an engine created first, the tests need nothing but a
 * default-constructed DravBasic.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/basic.h"
#include "drav/drav.h"
#include "drav/metaengine.h"

using namespace Drav;

namespace {

Common::U32String u(const char *utf8) {
	return Common::U32String(utf8);
}

} // End of anonymous namespace

TEST(DravBasicFunctions, CharacterCodes) {
	DravBasic b;
	EXPECT_EQ(65, b.asc(u("Abc")));
	EXPECT_EQ(0, b.asc(u("")));
	EXPECT_EQ(165, b.asc(b.chr(0xA5)));
	// Just the low byte of the code counts: 0x141 & 0xFF is 0x41.
	EXPECT_EQ(b.chr(0x41), b.chr(0x141));
	for (uint code = 0; code < 256; code++)
		EXPECT_EQ((int16)code, b.asc(b.chr((uint16)code))) << code;
}

TEST(DravBasicFunctions, CastInt) {
	DravBasic b;
	// Parsing skips the leading space, takes a sign and stops at the first non-digit. The result
	// wraps to 16 bits: 70000 - 65536 = 4464.
	const struct {
		const char *text;
		int16 value;
	} cases[] = { { " 42abc", 42 }, { "-7", -7 }, { "abc", 0 }, { "70000", 4464 }, { "", 0 }, { "+12", 12 } };
	for (const auto &c : cases)
		EXPECT_EQ(c.value, b.castInt(c.text)) << c.text;
}

// Substrings of both kinds agree; out-of-range positions and lengths give safe results.
TEST(DravBasicFunctions, Substrings) {
	DravBasic b;
	// Positions count from 1, and a mid start of 0 reads as 1. Lengths are cut to what is left, so
	// 9 characters from position 5 give "ef".
	const struct {
		char fn; // M mid, L left, R right
		int16 a, n;
		const char *result;
	} cases[] = {
		{ 'M', 2, 3, "bcd" }, { 'M', 5, 9, "ef" }, { 'M', 7, 1, "" },  { 'M', 0, 2, "ab" }, { 'M', 2, -1, "" },
		{ 'L', 0, 2, "ab" },  { 'L', 0, 9, "abcdef" }, { 'L', 0, -3, "" },
		{ 'R', 0, 2, "ef" },  { 'R', 0, 6, "abcdef" }, { 'R', 0, 9, "abcdef" }, { 'R', 0, 0, "" }, { 'R', 0, -2, "" },
	};
	const Common::String bytes("abcdef");
	const Common::U32String text = u("abcdef");
	for (const auto &c : cases) {
		Common::String rb = c.fn == 'M' ? b.midStr(bytes, c.a, c.n) : c.fn == 'L' ? b.leftStr(bytes, c.n) : b.rightStr(bytes, c.n);
		Common::U32String rt = c.fn == 'M' ? b.midStr(text, c.a, c.n) : c.fn == 'L' ? b.leftStr(text, c.n) : b.rightStr(text, c.n);
		EXPECT_EQ(c.result, rb) << c.fn << c.a << "," << c.n;
		EXPECT_EQ(c.result, rt.encode()) << c.fn << c.a << "," << c.n;
	}
}

TEST(DravBasicFunctions, MidAssignment) {
	DravBasic b;
	// The string never changes length: the characters replaced are the least of count, the length
	// of t and the room left. From position 5 two places remain, so "XYZW" gives "abcdXY". Unlike
	// in midStr, a start of 0 changes nothing.
	const struct {
		int16 start, count;
		const char *t, *result;
	} cases[] = { { 5, 4, "XYZW", "abcdXY" }, { 2, 3, "X", "aXcdef" }, { 1, 2, "XYZ", "XYcdef" },
	              { 7, 1, "X", "abcdef" },   { 0, 2, "XY", "abcdef" }, { 3, 0, "XY", "abcdef" } };
	for (const auto &c : cases) {
		Common::String s("abcdef");
		b.midStrSet(s, c.start, c.count, c.t);
		EXPECT_EQ(c.result, s) << c.start << "," << c.count;
		Common::U32String t = u("abcdef");
		b.midStrSet(t, c.start, c.count, u(c.t));
		EXPECT_EQ(c.result, t.encode()) << c.start << "," << c.count;
	}
}

TEST(DravBasicFunctions, Instr) {
	DravBasic b;
	// The result counts from the start of the whole string, not from the search start: "c" sought
	// from 4 is found at 6. Starts below 1 search from 1, and 0 means not found.
	const struct {
		int16 start;
		const char *t;
		int16 at;
	} cases[] = { { 1, "c", 3 }, { 4, "c", 6 }, { 7, "c", 0 }, { 0, "c", 3 }, { -5, "ab", 1 }, { 1, "x", 0 }, { 9, "c", 0 } };
	for (const auto &c : cases) {
		EXPECT_EQ(c.at, b.instr(c.start, Common::String("abcabc"), Common::String(c.t))) << c.start << c.t;
		EXPECT_EQ(c.at, b.instr(c.start, u("abcabc"), u(c.t))) << c.start << c.t;
	}
}

TEST(DravBasicFunctions, TextHelpers) {
	DravBasic b;
	EXPECT_EQ("ABC1\xc3\xa9", b.ucase(u("aBc1\xc3\xa9")).encode());
	EXPECT_EQ("   ", b.space(3).encode());
	EXPECT_TRUE(b.space(0).empty());
	EXPECT_TRUE(b.space(-4).empty());
	int16 x = 1, y = -2;
	b.swapInt(x, y);
	EXPECT_EQ(-2, x);
	EXPECT_EQ(1, y);
	Common::U32String p = u("p"), q = u("q");
	b.swapStr(p, q);
	EXPECT_EQ("q", p.encode());
	b.stringCopy(q, p);
	EXPECT_EQ("q", q.encode());
	EXPECT_EQ(0x2000000, b.mem(-1));
	EXPECT_EQ(0, b.mem(0));

	byte buf[6] = { 1, 2, 3, 4, 5, 6 };
	// Source comes first, then destination. A plain forward byte copy would overwrite 3 and 4
	// before reading them and leave 1, 2, 1, 2, 1, 2.
	b.blockMove(buf, buf + 2, 4);
	const byte moved[6] = { 1, 2, 1, 2, 3, 4 };
	EXPECT_EQ(0, memcmp(moved, buf, 6)) << "overlapping ranges";
}

TEST(DravBasicFunctions, PackedIntegers) {
	DravBasic b;
	// The counter is wider than 16 bits because a uint16 would wrap at 0xFFFF and the loop would
	// never end.
	for (uint32 v = 0; v <= 0xFFFF; v++)
		ASSERT_EQ(v, b.decodeInt(b.encodeInt((uint16)v))) << v;
	EXPECT_EQ(Common::String("\x12\x34", 2), b.encodeInt(0x1234));
	// The high byte comes first, so a lone 0x01 reads as 0x0100, and bytes after the second are
	// ignored.
	EXPECT_EQ(256, b.decodeInt(Common::String("\x01", 1)));
	EXPECT_EQ(0, b.decodeInt(Common::String()));
	EXPECT_EQ(0x0102, b.decodeInt(Common::String("\x01\x02\x03", 3)));
}

TEST(DravBasicFunctions, ForLoopStep) {
	DravBasic b;
	int16 c = 9;
	// The step is added before the test, so the counter ends one step past the limit. A negative
	// step turns the comparison round.
	EXPECT_TRUE(b.incrAndCheck(c, 10, 1));
	EXPECT_EQ(10, c);
	EXPECT_FALSE(b.incrAndCheck(c, 10, 1));
	EXPECT_EQ(11, c);
	c = 3;
	EXPECT_TRUE(b.incrAndCheck(c, 1, -2));
	EXPECT_EQ(1, c);
	EXPECT_FALSE(b.incrAndCheck(c, 1, -2));
	EXPECT_EQ(-1, c);
	c = 32767;
	EXPECT_TRUE(b.incrAndCheck(c, 0, 1)) << "wraps at 16 bits";
	EXPECT_EQ(-32768, c);
}

TEST(DravBasicFunctions, RandomNumbers) {
	Testing::TestHost host("drav-mac");
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, &dravGameDescription(kEditionFull)->desc));
	ASSERT_TRUE(engine);
	DravBasic b;
	EXPECT_EQ(0, b.rndInt(0));
	bool seen[7] = {};
	for (int i = 0; i < 200; i++) {
		EXPECT_EQ(1, b.rndInt(1));
		int16 r = b.rndInt(-6);
		// These checks must stay fatal and come before the store, since r indexes seen.
		ASSERT_GE(r, 1);
		ASSERT_LE(r, 6);
		seen[r] = true;
		// -32768 has no positive int16 counterpart, yet the result must stay in 1 to 32767.
		int16 big = b.rndInt(-32768);
		ASSERT_GE(big, 1);
		ASSERT_LE(big, 32767);
	}
	for (int v = 1; v <= 6; v++)
		EXPECT_TRUE(seen[v]) << v;
	int ones = 0;
	for (int i = 0; i < 200; i++)
		ones += b.maybe();
	EXPECT_GT(ones, 0);
	EXPECT_LT(ones, 200);
}
