#include "common/timer-default.h"

namespace Common {

namespace {

// The longest stretch a call may pass over without the lock, well inside the range of a
// difference of two wrapping millisecond values.
const uint32 kMaxQuietMillis = 1u << 30;

// How far behind the clock a call catches a timer up. A timer thread held back by a busy machine
// (a slow frame, a callback waiting on the game's lock) is late by a few hundred milliseconds and
// runs every interval missed, so music keeps its tempo; one that wakes after the program was
// stopped (a suspended machine, a debugger, a disk that hung) does not run an interval for every
// one the stall passed, which for a long one would hang the program and play minutes of music at
// once: the intervals older than this are dropped, and the timer goes on at its rate from there.
const uint64 kMaxCatchUpUs = (uint64)DefaultTimerManager::kMaxCatchUpMillis * 1000;

} // End of anonymous namespace

DefaultTimerManager::DefaultTimerManager(uint32 startMillis)
	: _lastMillis(startMillis), _seenMillis(startMillis), _quietMillis(kMaxQuietMillis) {
}

DefaultTimerManager::~DefaultTimerManager() {
	StackLock lock(_mutex);
	_slots.clear();
}

uint64 DefaultTimerManager::nowUs() const {
	return _nowUs + (uint64)(uint32)(_seenMillis.load() - _lastMillis.load()) * 1000;
}

void DefaultTimerManager::noteQuietTime() {
	uint64 quiet = kMaxQuietMillis;
	for (const Slot &s : _slots) {
		// Due times lie after _nowUs, except for timers a callback installs while it runs.
		const uint64 wait = s.dueUs > _nowUs ? (s.dueUs - _nowUs - 1) / 1000 : 0;
		quiet = MIN(quiet, wait);
	}
	_quietMillis.store((uint32)quiet);
}

bool DefaultTimerManager::installTimerProc(TimerProc proc, int32 interval, void *refCon, const String &id) {
	if (!proc || interval <= 0)
		return false;
	StackLock lock(_mutex);
	_changes.fetch_add(1);
	Slot s;
	s.proc = proc;
	s.refCon = refCon;
	s.id = id;
	s.intervalUs = (uint64)interval;
	s.dueUs = nowUs() + (uint64)interval;
	s.order = _nextOrder++;
	_slots.push_back(s);
	_count.store(_slots.size());
	noteQuietTime();
	_changes.fetch_add(1);
	return true;
}

void DefaultTimerManager::removeTimerProc(TimerProc proc) {
	// Taking the lock waits for a callback running on another thread to return; the timer
	// thread holds it for as long as callbacks run.
	StackLock lock(_mutex);
	_changes.fetch_add(1);
	for (uint32 i = 0; i < _slots.size();) {
		if (_slots[i].proc == proc)
			_slots.erase(_slots.begin() + i);
		else
			++i;
	}
	_count.store(_slots.size());
	noteQuietTime();
	_changes.fetch_add(1);
}

uint32 DefaultTimerManager::timerCount() const {
	return _count.load();
}

uint32 DefaultTimerManager::quietMillis() const {
	// The calls of handler() for the times up to _lastMillis + _quietMillis take the quick way.
	const uint32 changes = _changes.load();
	if (changes & 1)
		return 0;
	const uint32 since = _seenMillis.load() - _lastMillis.load();
	const uint32 quiet = _quietMillis.load();
	if (_changes.load() != changes)
		return 0;
	return since <= quiet ? quiet - since : 0;
}

void DefaultTimerManager::handler(uint32 nowMillis) {
	// Nothing falls due before the quiet time ends. An install or removal running meanwhile
	// (seen in _changes) sends the call the long way; one starting after it counts from this
	// call's time, which it finds in _seenMillis.
	const uint32 changes = _changes.load();
	if ((changes & 1) == 0 && nowMillis - _lastMillis.load() <= _quietMillis.load()) {
		_seenMillis.store(nowMillis);
		if (_changes.load() == changes)
			return;
	}

	StackLock lock(_mutex);
	// Unsigned difference, so a wrapping clock still moves forward.
	uint32 delta = nowMillis - _lastMillis.load();
	_lastMillis.store(nowMillis);
	_seenMillis.store(nowMillis);
	const uint64 targetUs = _nowUs + (uint64)delta * 1000;
	if (targetUs > kMaxCatchUpUs) {
		const uint64 oldestUs = targetUs - kMaxCatchUpUs;
		for (Slot &s : _slots)
			if (s.dueUs <= oldestUs)
				s.dueUs += ((oldestUs - s.dueUs) / s.intervalUs + 1) * s.intervalUs;
	}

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
	noteQuietTime();
}

} // End of namespace Common
