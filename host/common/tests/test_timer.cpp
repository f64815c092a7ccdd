#include <gtest/gtest.h>

#include "common/timer-default.h"
#include "common/util.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace Common;

namespace {

// Records which timer ran, in order.
struct Log {
	Array<int> calls;
};

struct Tick {
	Log *log;
	int id;
	DefaultTimerManager *mgr = nullptr;
	int removeAfter = -1;   // remove own proc when this many calls are logged
};

void tickA(void *p) {
	Tick *t = static_cast<Tick *>(p);
	t->log->calls.push_back(t->id);
	if (t->removeAfter >= 0 && (int)t->log->calls.size() >= t->removeAfter)
		t->mgr->removeTimerProc(tickA);
}

void tickB(void *p) {
	Tick *t = static_cast<Tick *>(p);
	t->log->calls.push_back(t->id);
}

void countCall(void *p) {
	++*static_cast<size_t *>(p);
}

} // namespace

TEST(DefaultTimerManager, RunsDueCallbacksInOrderOfDueTime) {
	// A every 10 ms, B every 25 ms, both installed at time 0.
	const struct { uint32 now; Array<int> calls; } steps[] = {
		{ 5, {} },
		{ 10, { 1 } },
		{ 24, { 1 } },
		// Due: B 25, A 30, A 40, then A 50 before B 50 (ties in order of installation).
		{ 50, { 2, 1, 1, 1, 2 } },
		{ 50, {} },
		{ 59, {} },
		{ 60, { 1 } },
	};
	DefaultTimerManager mgr(0);
	Log log;
	Tick a{&log, 1}, b{&log, 2};
	ASSERT_TRUE(mgr.installTimerProc(tickA, 10000, &a, "A"));
	ASSERT_TRUE(mgr.installTimerProc(tickB, 25000, &b, "B"));
	for (const auto &s : steps) {
		log.calls.clear();
		mgr.handler(s.now);
		EXPECT_EQ(log.calls, s.calls) << "at " << s.now;
	}
}

// Calls before anything falls due change no timer, yet a timer installed after them counts its
// first interval from the latest of them.
TEST(DefaultTimerManager, ATimerInstalledBetweenCallsCountsFromTheLatestCall) {
	struct Step {
		uint32 now;
		Array<int> calls;
	};
	const struct Case {
		const char *what;
		uint32 start;
		bool withA;             // A every 10 ms from the start
		Array<uint32> before;   // calls before B is installed
		int32 intervalB;
		Array<Step> after;
	} cases[] = {
		{ "quiet calls before A falls due", 0, true, { 3, 6 }, 2000, { { 7, {} }, { 8, { 2 } }, { 10, { 1, 2 } } } },
		{ "no timer at all", 0, false, { 4 }, 2500, { { 6, {} }, { 7, { 2 } }, { 9, { 2 } } } },
		{ "a quiet call after A ran", 0, true, { 10, 13 }, 1000, { { 13, {} }, { 14, { 2 } }, { 20, { 2, 2, 2, 2, 2, 1, 2 } } } },
		{ "quiet calls across the clock's wrap", 0xFFFFFFF0u, false, { 0xFFFFFFFAu, 5 }, 1000, { { 5, {} }, { 6, { 2 } } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		DefaultTimerManager mgr(c.start);
		Log log;
		Tick a{&log, 1}, b{&log, 2};
		if (c.withA) {
			ASSERT_TRUE(mgr.installTimerProc(tickA, 10000, &a, "A"));
		}
		for (uint32 now : c.before)
			mgr.handler(now);
		log.calls.clear();
		ASSERT_TRUE(mgr.installTimerProc(tickB, c.intervalB, &b, "B"));
		for (const Step &s : c.after) {
			log.calls.clear();
			mgr.handler(s.now);
			EXPECT_EQ(log.calls, s.calls) << "at " << s.now;
		}
	}
}

// The quiet time is exact: the calls of handler() for each millisecond of it run nothing, and the
// call for the millisecond after it runs what fell due then (the time a timer first falls due
// counted here from its interval and the calls made, with each millisecond's call as the clock
// steps on).
TEST(DefaultTimerManager, TellsHowLongNoCallbackFallsDue) {
	const struct Case {
		const char *what;
		uint32 start;
		Array<int32> intervals; // microseconds, installed at start
		uint32 stepsBefore;     // calls of handler(), a millisecond apart, before the question
	} cases[] = {
		{ "one timer, asked at once", 0, { 10000 }, 0 },
		{ "one timer, part of the way", 0, { 10000 }, 4 },
		{ "one timer, just before it falls due", 0, { 10000 }, 9 },
		{ "one timer, just after it ran", 0, { 10000 }, 10 },
		{ "an interval of part milliseconds", 0, { 10500 }, 12 },
		{ "the earlier of two", 0, { 25000, 7000 }, 3 },
		{ "across the clock's wrap", 0xFFFFFFFCu, { 10000 }, 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		DefaultTimerManager mgr(c.start);
		Log log;
		Tick ticks[2] = { { &log, 1 }, { &log, 2 } };
		for (uint32 i = 0; i < c.intervals.size(); i++)
			ASSERT_TRUE(mgr.installTimerProc(i == 0 ? tickA : tickB, c.intervals[i], &ticks[i], "T"));
		uint32 now = c.start;
		for (uint32 i = 0; i < c.stepsBefore; i++)
			mgr.handler(++now);
		// The first due time after now: the least multiple of an interval past the time passed.
		uint64 firstDueUs = ~0ULL;
		const uint64 passedUs = (uint64)c.stepsBefore * 1000;
		for (int32 interval : c.intervals)
			firstDueUs = MIN<uint64>(firstDueUs, (passedUs / interval + 1) * interval);
		const uint32 expected = (uint32)((firstDueUs + 999) / 1000 - c.stepsBefore - 1);
		const uint32 quiet = mgr.quietMillis();
		EXPECT_EQ(expected, quiet);
		log.calls.clear();
		for (uint32 i = 0; i < quiet; i++)
			mgr.handler(++now);
		EXPECT_TRUE(log.calls.empty()) << "within the quiet time";
		mgr.handler(++now);
		EXPECT_FALSE(log.calls.empty()) << "the millisecond after it";
	}
	// Without a timer nothing ever falls due.
	DefaultTimerManager none(0);
	none.handler(1);
	EXPECT_GE(none.quietMillis(), 1000000u);
}

// A timer thread woken late by a busy machine makes up for every interval it missed; one woken
// after the whole program stood still (a suspended machine, a debugger) makes up for the last
// half second of them at most, however long the stall, and the timer goes on at its rate.
TEST(DefaultTimerManager, MakesUpForABoundedStretchAfterAStall) {
	const struct Case {
		const char *what;
		int32 intervalUs;
		uint32 stallMs;     // from 20 ms after the start, when the timer last ran
		size_t calls;       // when the timer thread wakes
	} cases[] = {
		{ "a late wake of 300 ms: all of it", 10000, 300, 30 },
		{ "half a second: all of it", 10000, 500, 50 },
		{ "a second", 10000, 1000, 50 },
		{ "a minute", 10000, 60000, 50 },
		{ "an hour", 10000, 3600000, 50 },
		{ "the longest leap of the clock", 10000, 0xFFFFFFFFu - 20, 50 },
		{ "an hour, a timer every millisecond", 1000, 3600000, 500 },
		{ "an hour, every 2.5 ms", 2500, 3600000, 200 },
		{ "a minute, a timer every 2 s", 2000000, 60000, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		DefaultTimerManager mgr(0);
		size_t calls = 0;
		ASSERT_TRUE(mgr.installTimerProc(countCall, c.intervalUs, &calls, "A"));
		for (uint32 now = 1; now <= 20; ++now)
			mgr.handler(now);
		calls = 0;
		const uint32 wake = 20 + c.stallMs;
		mgr.handler(wake);
		EXPECT_EQ(c.calls, calls);
		// On at its rate: the callback's next interval from the last one made up for.
		calls = 0;
		const uint32 ms = (uint32)MAX<int32>(1, c.intervalUs / 1000);
		for (uint32 i = 1; i <= 4 * ms; ++i)
			mgr.handler(wake + i);
		EXPECT_EQ((size_t)(4 * ms * 1000 / (uint32)c.intervalUs), calls);
	}
}

TEST(DefaultTimerManager, ClockWrapAndSubMillisecondIntervals) {
	DefaultTimerManager mgr(0xFFFFFFF0u);
	Log log;
	Tick a{&log, 1};
	// 2.5 ms: due at 2.5, 5, 7.5, ... ms after the start; 26 ms pass across the wrap.
	ASSERT_TRUE(mgr.installTimerProc(tickA, 2500, &a, "A"));
	mgr.handler(0x0000000Au);
	EXPECT_EQ(log.calls.size(), 10u);
}

TEST(DefaultTimerManager, RejectsBadTimersAndRemovesFromCallbacks) {
	DefaultTimerManager mgr;
	Log log;
	Tick a{&log, 1, &mgr, 2}, b{&log, 2};
	EXPECT_FALSE(mgr.installTimerProc(tickA, 0, &a, "zero"));
	EXPECT_FALSE(mgr.installTimerProc(tickA, -5, &a, "negative"));
	EXPECT_FALSE(mgr.installTimerProc(nullptr, 1000, &a, "null"));
	EXPECT_EQ(mgr.timerCount(), 0u);

	// A removes itself inside its second call (the log then holds 2 entries); B goes on.
	ASSERT_TRUE(mgr.installTimerProc(tickA, 1000, &a, "A"));
	ASSERT_TRUE(mgr.installTimerProc(tickB, 1000, &b, "B"));
	mgr.handler(3);
	EXPECT_EQ(log.calls, Array<int>({ 1, 2, 1, 2, 2 }));
	EXPECT_EQ(mgr.timerCount(), 1u);

	mgr.removeTimerProc(tickB);
	log.calls.clear();
	mgr.handler(10);
	EXPECT_TRUE(log.calls.empty());
}

namespace {
struct Racer {
	std::atomic<bool> removed{false};
	std::atomic<int> lateCalls{0};
	std::atomic<int> calls{0};
};
void racerProc(void *p) {
	Racer *r = static_cast<Racer *>(p);
	r->calls++;
	// Stay inside the callback a little so removal often meets a running call.
	std::this_thread::sleep_for(std::chrono::microseconds(200));
	if (r->removed)
		r->lateCalls++;
}
} // namespace

TEST(DefaultTimerManager, NoCallAfterRemoveReturnsFromAnotherThread) {
	for (int round = 0; round < 20; ++round) {
		DefaultTimerManager mgr;
		Racer racer;
		ASSERT_TRUE(mgr.installTimerProc(racerProc, 1000, &racer, "racer"));
		std::atomic<bool> stop{false};
		std::thread timerThread([&]() {
			uint32 now = 0;
			while (!stop) {
				mgr.handler(++now);
				std::this_thread::sleep_for(std::chrono::microseconds(50));
			}
		});
		while (racer.calls < 3)
			std::this_thread::yield();
		mgr.removeTimerProc(racerProc);
		racer.removed = true;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
		stop = true;
		timerThread.join();
		EXPECT_EQ(racer.lateCalls, 0) << "round " << round;
	}
}
