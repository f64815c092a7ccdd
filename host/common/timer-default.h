#ifndef COMMON_TIMER_DEFAULT_H
#define COMMON_TIMER_DEFAULT_H

#include "common/timer.h"
#include "common/array.h"
#include "common/mutex.h"

#include <atomic>

namespace Common {

// The timer manager of the back ends. It has no thread of its own: the back end calls
// handler(now) from its timer thread (about every 10 ms), or a test calls it with a fake clock.
// Each call runs every callback that fell due since the previous call, as many times as its
// interval passed, in order of due time (ties in order of installation), up to the last
// kMaxCatchUpMillis: after a stall of the whole program the intervals before them are dropped. A timer installed
// between two calls counts its first interval from the time of the last call (or startMillis).
// Thread-safe; callbacks may install and remove timers, themselves included. A call before
// the first timer falls due takes no lock (a clock stepped every millisecond mostly finds
// nothing due).
class DefaultTimerManager : public TimerManager {
public:
	// The longest stretch of missed intervals a call makes up for.
	static const uint32 kMaxCatchUpMillis = 500;

	explicit DefaultTimerManager(uint32 startMillis = 0);
	~DefaultTimerManager() override;

	bool installTimerProc(TimerProc proc, int32 interval, void *refCon, const String &id) override;
	void removeTimerProc(TimerProc proc) override;

	// Runs the callbacks due up to nowMillis (a millisecond clock that may wrap).
	void handler(uint32 nowMillis);

	uint32 timerCount() const;
	// No callback falls due in the calls of handler() for the milliseconds up to that many after
	// the latest call's time (0 while an install or removal runs).
	uint32 quietMillis() const override;

private:
	struct Slot {
		TimerProc proc;
		void *refCon;
		String id;
		uint64 intervalUs;
		uint64 dueUs;
		uint64 order;
	};
	// The time of the last call, in microseconds since the start, as the slots count it.
	uint64 nowUs() const;
	// Works out _quietMillis from the slots.
	void noteQuietTime();

	// Held while callbacks run, so removal waits for a running callback to finish.
	mutable Mutex _mutex;
	Array<Slot> _slots;
	// The time of the last call that took the lock, in milliseconds and in microseconds.
	std::atomic<uint32> _lastMillis;
	uint64 _nowUs = 0;
	uint64 _nextOrder = 0;
	// The time of the latest call, which may have found nothing due without the lock.
	std::atomic<uint32> _seenMillis;
	// For that many milliseconds after _lastMillis no timer falls due.
	std::atomic<uint32> _quietMillis;
	// Odd while an install or removal runs; each adds two.
	std::atomic<uint32> _changes{0};
	// The number of slots, changed under the lock and read without it.
	std::atomic<uint32> _count{0};
};

} // End of namespace Common

#endif
