#ifndef COMMON_LIST_H
#define COMMON_LIST_H

#include "common/types.h"
#include <list>
#include <initializer_list>

namespace Common {

// Doubly linked list. Elements are stored by value and never move once created.
template<class T>
class List : public std::list<T> {
	typedef std::list<T> Base;
public:
	using Base::Base;
	List() {}
	List(std::initializer_list<T> l) : Base(l) {}
	uint32 size() const { return (uint32)Base::size(); }
	void remove(const T &v) { Base::remove(v); }
};

} // End of namespace Common

#endif
