#ifndef COMMON_SINGLETON_H
#define COMMON_SINGLETON_H

#include "common/types.h"

namespace Common {

// One instance per type, created on first use and destroyed by destroy(). The instance lives in
// the module that instantiates the template: host singletons are instantiated in the host library.
template<class T>
class Singleton {
public:
	static T &instance() {
		if (!_singleton)
			_singleton = new T();
		return *_singleton;
	}
	static bool hasInstance() { return _singleton != nullptr; }
	static void destroy() {
		delete _singleton;
		_singleton = nullptr;
	}
protected:
	Singleton() {}
	virtual ~Singleton() {}
	Singleton(const Singleton &) = delete;
	Singleton &operator=(const Singleton &) = delete;
	static T *_singleton;
};

template<class T> T *Singleton<T>::_singleton = nullptr;

} // End of namespace Common

#endif

// A singleton whose one instance must be shared by the host and every plug-in declares its
// storage in its header with DECLARE_SINGLETON and defines it once in the host with
// DEFINE_SINGLETON, so no module gets a private copy.
#define DECLARE_SINGLETON(T) namespace Common { template<> T *Singleton<T>::_singleton; }
#define DEFINE_SINGLETON(T) namespace Common { template<> T *Singleton<T>::_singleton = nullptr; }
