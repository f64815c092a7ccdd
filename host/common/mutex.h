#ifndef COMMON_MUTEX_H
#define COMMON_MUTEX_H

#include "common/types.h"
#include "common/ptr.h"

namespace Common {

// A recursive lock: its holder may lock it again, and must unlock as often. Works across the
// engine, audio and timer threads.
class Mutex {
public:
	Mutex();
	~Mutex();
	Mutex(const Mutex &) = delete;
	Mutex &operator=(const Mutex &) = delete;
	bool lock();
	// Takes the lock only when it is free (or already ours); false otherwise, without waiting.
	bool tryLock();
	bool unlock();
private:
	struct Impl;
	ScopedPtr<Impl> _impl;
};

class StackLock {
public:
	explicit StackLock(Mutex &mutex, const char *name = nullptr) : _mutex(mutex) { (void)name; _mutex.lock(); }
	~StackLock() { _mutex.unlock(); }
	StackLock(const StackLock &) = delete;
	StackLock &operator=(const StackLock &) = delete;
private:
	Mutex &_mutex;
};

} // End of namespace Common

#endif
