/*
 * Smart pointers that differ in who deletes the object. ScopedPtr has a single owner and SharedPtr
 * counts its owners, both by wrapping the standard library's pointers, while DisposablePtr carries
 * a flag that decides at run time whether it deletes at all. The two deleter structs replace plain
 * delete for memory that came from new[] or malloc.
 */
#ifndef COMMON_PTR_H
#define COMMON_PTR_H

#include "common/types.h"
#include <memory>

namespace Common {

// The deleter is part of the type, so pass ArrayDeleter<T> or FreeDeleter as D when the memory did
// not come from plain new.
template<class T, class D = std::default_delete<T> >
class ScopedPtr {
	std::unique_ptr<T, D> _p;
public:
	ScopedPtr() {}
	explicit ScopedPtr(T *p) : _p(p) {}
	ScopedPtr(std::nullptr_t) {}
	ScopedPtr(ScopedPtr &&o) : _p(std::move(o._p)) {}
	// Takes ownership from a pointer to another type, leaving the source null. The object is later
	// deleted as a T, so a T that is a base class of U needs a virtual destructor.
	template<class U> ScopedPtr(ScopedPtr<U> &&o) : _p(o.release()) {}
	ScopedPtr &operator=(ScopedPtr &&o) { _p = std::move(o._p); return *this; }
	ScopedPtr &operator=(T *p) { _p.reset(p); return *this; }
	T *get() const { return _p.get(); }
	T *operator->() const { assert(_p); return _p.get(); }
	T &operator*() const { assert(_p); return *_p; }
	explicit operator bool() const { return (bool)_p; }
	void reset(T *p = nullptr) { _p.reset(p); }
	// Gives up ownership without deleting; the caller must dispose of the result.
	T *release() { return _p.release(); }
	bool operator==(std::nullptr_t) const { return !_p; }
	bool operator!=(std::nullptr_t) const { return (bool)_p; }
};

template<class T>
class SharedPtr {
	std::shared_ptr<T> _p;
	// Lets the converting constructor read _p of a SharedPtr to another type.
	template<class U> friend class SharedPtr;
public:
	SharedPtr() {}
	SharedPtr(std::nullptr_t) {}
	// Starts a new owner count. Wrapping the same raw pointer twice would delete the object twice;
	// copy an existing SharedPtr instead.
	explicit SharedPtr(T *p) : _p(p) {}
	template<class D> SharedPtr(T *p, D d) : _p(p, d) {}
	template<class U> SharedPtr(const SharedPtr<U> &o) : _p(o._p) {}
	SharedPtr(const std::shared_ptr<T> &p) : _p(p) {}
	T *get() const { return _p.get(); }
	T *operator->() const { assert(_p); return _p.get(); }
	T &operator*() const { assert(_p); return *_p; }
	explicit operator bool() const { return (bool)_p; }
	void reset(T *p = nullptr) { _p.reset(p); }
	long refCount() const { return _p.use_count(); }
	bool unique() const { return _p.use_count() == 1; }
	bool operator==(const SharedPtr &o) const { return _p == o._p; }
	bool operator!=(const SharedPtr &o) const { return _p != o._p; }
	template<class U> SharedPtr<U> staticCast() const { return SharedPtr<U>(std::static_pointer_cast<U>(_p)); }
	// Shares the owner count with this pointer. When the object is not a U the result is null and
	// the count does not change.
	template<class U> SharedPtr<U> dynamicCast() const { return SharedPtr<U>(std::dynamic_pointer_cast<U>(_p)); }
	const std::shared_ptr<T> &std_ptr() const { return _p; }
};

// Disposes of an array allocated with new[].
template<class T> struct ArrayDeleter {
	void operator()(T *p) const { delete[] p; }
};
// Disposes of memory allocated with malloc.
struct FreeDeleter {
	void operator()(void *p) const { free(p); }
};

template<class T> class DisposablePtr {
	T *_p;
	DisposeAfterUse::Flag _d;
public:
	DisposablePtr(T *p, DisposeAfterUse::Flag d) : _p(p), _d(d) {}
	~DisposablePtr() { if (_d == DisposeAfterUse::YES) delete _p; }
	DisposablePtr(const DisposablePtr &) = delete;
	DisposablePtr &operator=(const DisposablePtr &) = delete;
	// Moving hands the pointer and its flag over; the source is left empty.
	DisposablePtr(DisposablePtr &&o) : _p(o._p), _d(o._d) { o._p = nullptr; o._d = DisposeAfterUse::NO; }
	DisposablePtr &operator=(DisposablePtr &&o) {
		// Without this test, moving an owning pointer onto itself would delete its object in
		// reset() and then clear the pointer.
		if (this != &o) {
			reset(o._p, o._d);
			o._p = nullptr;
			o._d = DisposeAfterUse::NO;
		}
		return *this;
	}
	T *get() const { return _p; }
	T *operator->() const { return _p; }
	T &operator*() const { return *_p; }
	explicit operator bool() const { return _p != nullptr; }
	void reset(T *p, DisposeAfterUse::Flag d) { if (_d == DisposeAfterUse::YES) delete _p; _p = p; _d = d; }
	// The pointer stays readable through get(), but from here on another owner has to delete the
	// object.
	void disownPtr() { _d = DisposeAfterUse::NO; }
};

} // End of namespace Common

#endif
