/*
 * Runs Common::matchString over a table of string and pattern pairs, then with a fourth argument
 * naming characters a star may not match.
 */
#include <gtest/gtest.h>

#include "common/str.h"

namespace {

struct MatchCase {
	const char *str;
	const char *pattern;
	bool ignoreCase;
	bool expected;
};

// A star may match nothing or need a second try: in "abcabd" the first "ab" meets c, so "*abd"
// fits only from the later one.
const MatchCase kMatchCases[] = {
	{"game.001", "game.*", false, true},
	{"game.", "game.*", false, true},
	{"game", "game.*", false, false},
	{"game.001", "game.###", false, true},
	{"game.01a", "game.###", false, false},
	{"GAME.001", "game.###", true, true},
	{"GAME.001", "game.###", false, false},
	{"qj12.sav", "qj##.sav", false, true},
	{"abcabd", "*abd", false, true},
	{"abc", "a?c", false, true},
	{"ac", "a?c", false, false},
	{"", "*", false, true},
	{"", "", false, true},
	{"x", "", false, false},
	{"save.1.txt", "*.txt", false, true},
	{"a/b.txt", "*.txt", false, true},
};

TEST(MatchString, Table) {
	for (const MatchCase &c : kMatchCases)
		EXPECT_EQ(c.expected, Common::matchString(c.str, c.pattern, c.ignoreCase)) << c.str << " vs " << c.pattern;
}

TEST(MatchString, StarDoesNotCrossExcludedCharacters) {
	// The star would have to take "a/b", slash included; the table expects this pair to match
	// without the exclusion.
	EXPECT_FALSE(Common::matchString("a/b.txt", "*.txt", false, "/"));
	EXPECT_TRUE(Common::matchString("b.txt", "*.txt", false, "/"));
}

} // namespace
