#ifndef COMMON_ARRAY_H
#define COMMON_ARRAY_H

#include "common/types.h"
#include <vector>
#include <initializer_list>

namespace Common {

// Growable array. Element access is bounds-checked by assertion.
template<class T>
class Array : public std::vector<T> {
	typedef std::vector<T> Base;
public:
	typedef uint32 size_type;
	using Base::Base;
	Array() {}
	Array(std::initializer_list<T> l) : Base(l) {}
	Array(const T *data, uint32 n) : Base(data, data + n) {}

	uint32 size() const { return (uint32)Base::size(); }
	T &operator[](uint32 i) { assert(i < Base::size()); return Base::operator[](i); }
	const T &operator[](uint32 i) const { assert(i < Base::size()); return Base::operator[](i); }

	// GCC 12's optimiser reports the vector's own growth copy as out of bounds when it inlines
	// these into a caller that appended a few bytes just before (a false report, its bug 107852).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
	void push_back(const T &v) { Base::push_back(v); }
	void push_back(T &&v) { Base::push_back(std::move(v)); }
	void push_back(const Array<T> &a) { Base::insert(Base::end(), a.begin(), a.end()); }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
	void insert_at(uint32 idx, const T &v) { assert(idx <= size()); Base::insert(Base::begin() + idx, v); }
	void insert_at(uint32 idx, const Array<T> &a) { assert(idx <= size()); Base::insert(Base::begin() + idx, a.begin(), a.end()); }
	T remove_at(uint32 idx) {
		assert(idx < size());
		T v = std::move(Base::operator[](idx));
		Base::erase(Base::begin() + idx);
		return v;
	}
	void pop_back() { assert(!Base::empty()); Base::pop_back(); }
	using Base::insert;
	using Base::erase;
	void resize(uint32 n) { Base::resize(n); }
	void resize(uint32 n, const T &v) { Base::resize(n, v); }
	void reserve(uint32 n) { Base::reserve(n); }
	bool contains(const T &v) const {
		for (const T &e : *this)
			if (e == v)
				return true;
		return false;
	}
	T *data() { return Base::data(); }
	const T *data() const { return Base::data(); }
};

} // End of namespace Common

#endif
