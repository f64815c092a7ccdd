/*
 * Recursive locking for the engine's threads, done by a std::recursive_mutex held in Impl, out of
 * the header.
 */
#include "common/mutex.h"
#include <mutex>

namespace Common {

struct Mutex::Impl {
	std::recursive_mutex m;
};

Mutex::Mutex() : _impl(new Impl) {}
Mutex::~Mutex() {}
bool Mutex::lock() { _impl->m.lock(); return true; }
bool Mutex::tryLock() { return _impl->m.try_lock(); }
bool Mutex::unlock() { _impl->m.unlock(); return true; }

} // End of namespace Common
