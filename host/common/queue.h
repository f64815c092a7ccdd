/*
 * A first-in, first-out queue over std::deque: push() adds at the back and pop() takes from the
 * front.
 */
#ifndef COMMON_QUEUE_H
#define COMMON_QUEUE_H

#include "common/types.h"
#include <deque>
#include <utility>

namespace Common {

template<class T>
class Queue {
	std::deque<T> _q;
public:
	bool empty() const { return _q.empty(); }
	void clear() { _q.clear(); }
	void push(const T &v) { _q.push_back(v); }
	void push(T &&v) { _q.push_back(std::move(v)); }
	T &front() { assert(!_q.empty()); return _q.front(); }
	const T &front() const { assert(!_q.empty()); return _q.front(); }
	T &back() { assert(!_q.empty()); return _q.back(); }
	// The value is moved out first because pop_front() destroys the element. Calling this on an
	// empty queue trips the assert in front().
	T pop() { T v = std::move(front()); _q.pop_front(); return v; }
	uint32 size() const { return (uint32)_q.size(); }
	typename std::deque<T>::iterator begin() { return _q.begin(); }
	typename std::deque<T>::iterator end() { return _q.end(); }
};

} // End of namespace Common

#endif
