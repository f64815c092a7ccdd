#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/game-clock.h"

#include <vector>

using namespace Common;

namespace {

struct Reading {
	uint32 reading;
	uint64 count;
};

struct ExtenderCase {
	const char *name;
	std::vector<Reading> readings;
};

const uint64 kWrap = 0x100000000ULL;

} // End of anonymous namespace

TEST(ClockExtender, CountsOnFromTheFirstReadingAcrossTheWrap) {
	const ExtenderCase cases[] = {
		{"before the wrap", {{1000, 1000}, {1000, 1000}, {5000, 5000}, {0x7FFFFFFF, 0x7FFFFFFF}, {0x80000010, 0x80000010}}},
		{"across the wrap", {{0xFFFFF000, 0xFFFFF000}, {0xFFFFFFFF, 0xFFFFFFFF}, {0, kWrap}, {0x1000, kWrap + 0x1000}}},
		// Steps of a quarter of the range and of 2^31 - 1: five wraps on, the count is five times
		// 2^32 past where it would be without them.
		{"long after the wrap",
		 {{0xFFFFFF00, 0xFFFFFF00}, {0x3FFFFF00, kWrap + 0x3FFFFF00}, {0x7FFFFF00, kWrap + 0x7FFFFF00},
		  {0xBFFFFF00, kWrap + 0xBFFFFF00}, {0xFFFFFF00, kWrap + 0xFFFFFF00}, {0x3FFFFF00, 2 * kWrap + 0x3FFFFF00},
		  {0xBFFFFEFF, 2 * kWrap + 0xBFFFFEFF}, {0x3FFFFEFE, 3 * kWrap + 0x3FFFFEFE}, {0xBFFFFEFD, 3 * kWrap + 0xBFFFFEFD},
		  {0x3FFFFEFC, 4 * kWrap + 0x3FFFFEFC}, {0xBFFFFEFB, 4 * kWrap + 0xBFFFFEFB}, {0x3FFFFEFA, 5 * kWrap + 0x3FFFFEFA},
		  {0x3FFFFF05, 5 * kWrap + 0x3FFFFF05}}},
		// The count stands while the clock is behind the last reading, then goes on from that one.
		{"a reading back by a little", {{5000, 5000}, {4990, 5000}, {4999, 5000}, {5005, 5005}, {5010, 5010}}},
		{"back across the wrap", {{0xFFFFFFF0, 0xFFFFFFF0}, {0x10, kWrap + 0x10}, {0xFFFFFFF8, kWrap + 0x10}, {0x18, kWrap + 0x18}}},
		// A machine suspended for weeks: the clock leapt by more than half its range (and one
		// leap far behind the last reading, as after a wake near the clock's own wrap) and the
		// count goes on by the leap.
		{"a leap of 30 days", {{5000, 5000}, {5000 + 2592000000u, 5000 + 2592000000ULL}, {5016 + 2592000000u, 5016 + 2592000000ULL}}},
		{"a leap of 2^31 across the wrap", {{0xC0000000, 0xC0000000}, {0x40000000, kWrap + 0x40000000}, {0x40000010, kWrap + 0x40000010}}},
		{"a leap of 49 days", {{1000, 1000}, {1000 + 4233600000u, 1000 + 4233600000ULL}, {2000 + 4233600000u, 2000 + 4233600000ULL}}},
		{"first reading 0", {{0, 0}, {1, 1}}},
		{"first reading 2^31 - 1", {{0x7FFFFFFF, 0x7FFFFFFF}, {0x80000000, 0x80000000}}},
		{"first reading 2^31", {{0x80000000, 0x80000000}, {0x80000001, 0x80000001}}},
		{"first reading past 2^31", {{3000000000u, 3000000000u}, {3000000016u, 3000000016u}}},
		{"first reading near the wrap", {{4294964295u, 4294964295u}, {3000, kWrap + 3000}}},
		{"first reading 2^32 - 1", {{0xFFFFFFFF, 0xFFFFFFFF}, {0, kWrap}, {1, kWrap + 1}}},
	};
	for (const ExtenderCase &c : cases) {
		ClockExtender clock;
		for (size_t i = 0; i < c.readings.size(); i++)
			EXPECT_EQ(clock.extend(c.readings[i].reading), c.readings[i].count) << c.name << ", reading " << i;
	}
}

TEST(ClockExtender, RestartCountsFromTheNextReading) {
	ClockExtender clock;
	EXPECT_FALSE(clock.goesBack(123));
	EXPECT_EQ(clock.extend(0xFFFFFF00), 0xFFFFFF00u);
	EXPECT_EQ(clock.extend(0x100), kWrap + 0x100);
	EXPECT_FALSE(clock.goesBack(0x100));
	EXPECT_FALSE(clock.goesBack(0x101));
	EXPECT_TRUE(clock.goesBack(0xFF));
	EXPECT_TRUE(clock.goesBack(0xFFFFFFF0));
	clock.restart();
	EXPECT_FALSE(clock.goesBack(50));
	EXPECT_EQ(clock.extend(50), 50u);
	EXPECT_EQ(clock.extend(60), 60u);
}

// A game's clock: a leap between two readings (the machine suspended and woken) counts as the
// longest step, the steps of slow frames up to it in full, across the wrap, and a step back as
// none.
TEST(GameClock, ALeapCountsAsTheLongestStepAndSlowFramesInFull) {
	GameClock clock(1000);
	const Reading readings[] = {
		{ 5000, 5000 },              // the count starts at the first reading
		{ 5400, 5400 },              // a slow frame
		{ 6400, 6400 },              // a frame of exactly the longest step
		{ 3606400, 7400 },           // an hour's stall: one second
		{ 3606300, 7400 },           // a step back
		{ 3606500, 7500 },           // counted on from the last reading counted
		{ 0xF0000000u, 8500 },       // a stall of weeks: one second
		{ 0xFFFFFF00u, 9500 },       // and of days
		{ 0x100, 10012 },            // a slow frame across the wrap
	};
	for (const Reading &r : readings)
		EXPECT_EQ(r.count, clock.count(r.reading)) << r.reading;
}

TEST(ClockCompare, ByTheSignedDifferenceAcrossTheWrap) {
	struct Case {
		uint32 a, b;
		bool reached; // timeReached(a, b)
		bool after;   // timeAfter(a, b)
	};
	const Case cases[] = {
		{5, 5, true, false},
		{6, 5, true, true},
		{4, 5, false, false},
		{2, 0xFFFFFFFE, true, true},           // a just past the wrap, b just before it
		{0xFFFFFFFE, 2, false, false},
		{0, 0xFFFFFFFF, true, true},
		{0xFFFFFFFF, 0, false, false},
		{0x7FFFFFFF, 0, true, true},           // the furthest ahead that counts as later
		{0x80000000, 0, false, false},         // 2^31 apart: the first before the second
		{0, 0x80000000, false, false},
		{0x80000001, 0, false, false},         // more than 2^31 ahead reads as behind
		{3000000000u, 3000000000u - 1, true, true},
		{3000000000u - 1, 3000000000u, false, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(timeReached(c.a, c.b), c.reached) << c.a << " vs " << c.b;
		EXPECT_EQ(timeAfter(c.a, c.b), c.after) << c.a << " vs " << c.b;
	}
}

TEST(ClockCompare, ElapsedSpanAcrossTheWrap) {
	struct Case {
		uint32 now, since, span;
		bool elapsed;
	};
	const Case cases[] = {
		{1000, 1000, 0, true},
		{1099, 1000, 100, false},
		{1100, 1000, 100, true},
		{0x10, 0xFFFFFFF0, 0x20, true},
		{0x10, 0xFFFFFFF0, 0x21, false},
		{0xFFFFFFF0, 0x10, 0, false}, // now behind since
		{0x7FFFFFFF, 0, 0x7FFFFFFF, true},
	};
	for (const Case &c : cases)
		EXPECT_EQ(timeElapsed(c.now, c.since, c.span), c.elapsed) << c.now << " since " << c.since << " span " << c.span;
}
