#ifndef COMMON_TIMER_H
#define COMMON_TIMER_H

#include "common/str.h"

namespace Common {

// Periodic callbacks on the host's timer thread.
class TimerManager {
public:
	typedef void (*TimerProc)(void *refCon);

	virtual ~TimerManager() {}

	// Calls proc(refCon) every interval microseconds until it is removed. id names the timer
	// for logs. False (nothing installed) when the interval is not positive or proc is null.
	virtual bool installTimerProc(TimerProc proc, int32 interval, void *refCon, const String &id) = 0;
	// Removes every timer running proc. When it returns, proc is not running on the timer
	// thread and never runs again. Call it without holding a lock that proc takes.
	virtual void removeTimerProc(TimerProc proc) = 0;
	// For how many milliseconds of the host's clock moving on from now no callback falls due:
	// 0 when the manager cannot tell.
	virtual uint32 quietMillis() const { return 0; }
};

} // End of namespace Common

#endif
