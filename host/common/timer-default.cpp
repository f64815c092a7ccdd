#include "common/timer-default.h"

namespace Common {

DefaultTimerManager::DefaultTimerManager(uint32 startMillis) : _lastMillis(startMillis) {
}

DefaultTimerManager::~DefaultTimerManager() {
	StackLock lock(_mutex);
	_slots.clear();
}

bool DefaultTimerManager::installTimerProc(TimerProc proc, int32 interval, void *refCon, const String &id) {
	if (!proc || interval <= 0)
		return false;
	StackLock lock(_mutex);
	Slot s;
	s.proc = proc;
	s.refCon = refCon;
	s.id = id;
	s.intervalUs = (uint64)interval;
	s.dueUs = _nowUs + (uint64)interval;
	s.order = _nextOrder++;
	_slots.push_back(s);
	return true;
}

void DefaultTimerManager::removeTimerProc(TimerProc proc) {
	// Taking the lock waits for a callback running on another thread to return; the timer
	// thread holds it for as long as callbacks run.
	StackLock lock(_mutex);
	for (uint32 i = 0; i < _slots.size();) {
		if (_slots[i].proc == proc)
			_slots.erase(_slots.begin() + i);
		else
			++i;
	}
}

uint32 DefaultTimerManager::timerCount() const {
	StackLock lock(_mutex);
	return _slots.size();
}

void DefaultTimerManager::handler(uint32 nowMillis) {
	StackLock lock(_mutex);
	// Unsigned difference, so a wrapping clock still moves forward.
	uint32 delta = nowMillis - _lastMillis;
	_lastMillis = nowMillis;
	const uint64 targetUs = _nowUs + (uint64)delta * 1000;

	for (;;) {
		// The slot due first; callbacks may have changed the list, so search again each time.
		int best = -1;
		for (uint32 i = 0; i < _slots.size(); ++i) {
			const Slot &s = _slots[i];
			if (s.dueUs > targetUs)
				continue;
			if (best < 0 || s.dueUs < _slots[best].dueUs ||
			    (s.dueUs == _slots[best].dueUs && s.order < _slots[best].order))
				best = (int)i;
		}
		if (best < 0)
			break;
		Slot &s = _slots[best];
		// Timers installed by the callback count from the moment it ran for.
		_nowUs = s.dueUs;
		s.dueUs += s.intervalUs;
		TimerProc proc = s.proc;
		void *refCon = s.refCon;
		proc(refCon);
	}
	_nowUs = targetUs;
}

} // End of namespace Common
