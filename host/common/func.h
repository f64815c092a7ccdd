/*
 * Binds an object and one of its member functions behind an abstract call operator taking no, one
 * or two arguments, so a caller holding only the base type can invoke it without knowing T. The
 * call operators dereference both stored pointers unchecked, so test isValid() first when either
 * may be null. Arguments and result pass straight through.
 */
#ifndef COMMON_FUNC_H
#define COMMON_FUNC_H

#include "common/types.h"

namespace Common {

template<class Res>
struct Functor0 {
	virtual ~Functor0() {}
	virtual bool isValid() const = 0;
	virtual Res operator()() const = 0;
};

template<class Res, class T>
class Functor0Mem : public Functor0<Res> {
public:
	// A pointer to a const member function does not convert to this type.
	typedef Res (T::*FuncType)();
	Functor0Mem(T *t, const FuncType &f) : _t(t), _f(f) {}
	bool isValid() const override { return _f != nullptr && _t != nullptr; }
	Res operator()() const override { return (_t->*_f)(); }
private:
	// Borrowed: nothing here deletes it, so the object must outlive the functor.
	mutable T *_t;
	const FuncType _f;
};

template<class Arg, class Res>
struct Functor1 {
	virtual ~Functor1() {}
	virtual bool isValid() const = 0;
	virtual Res operator()(Arg) const = 0;
};

template<class Arg, class Res, class T>
class Functor1Mem : public Functor1<Arg, Res> {
public:
	typedef Res (T::*FuncType)(Arg);
	Functor1Mem(T *t, const FuncType &f) : _t(t), _f(f) {}
	bool isValid() const override { return _f != nullptr && _t != nullptr; }
	Res operator()(Arg v1) const override { return (_t->*_f)(v1); }
private:
	mutable T *_t;
	const FuncType _f;
};

template<class Arg1, class Arg2, class Res>
struct Functor2 {
	virtual ~Functor2() {}
	virtual bool isValid() const = 0;
	virtual Res operator()(Arg1, Arg2) const = 0;
};

template<class Arg1, class Arg2, class Res, class T>
class Functor2Mem : public Functor2<Arg1, Arg2, Res> {
public:
	typedef Res (T::*FuncType)(Arg1, Arg2);
	Functor2Mem(T *t, const FuncType &f) : _t(t), _f(f) {}
	bool isValid() const override { return _f != nullptr && _t != nullptr; }
	Res operator()(Arg1 v1, Arg2 v2) const override { return (_t->*_f)(v1, v2); }
private:
	mutable T *_t;
	const FuncType _f;
};

} // End of namespace Common

#endif
