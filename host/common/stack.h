/*
 * Keeps a last-in, first-out stack in an Array whose back is the top, so index 0 is the oldest
 * element.
 */
#ifndef COMMON_STACK_H
#define COMMON_STACK_H

#include "common/array.h"

namespace Common {

template<class T>
class Stack {
	Array<T> _a;
public:
	bool empty() const { return _a.empty(); }
	void clear() { _a.clear(); }
	void push(const T &v) { _a.push_back(v); }
	T &top() { assert(!_a.empty()); return _a.back(); }
	const T &top() const { assert(!_a.empty()); return _a.back(); }
	// Copies the value out before removing it, since top() returns a reference into the array.
	T pop() { T v = top(); _a.pop_back(); return v; }
	uint32 size() const { return _a.size(); }
	T &operator[](uint32 i) { return _a[i]; }
	const T &operator[](uint32 i) const { return _a[i]; }
};

} // End of namespace Common

#endif
