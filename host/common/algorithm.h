#ifndef COMMON_ALGORITHM_H
#define COMMON_ALGORITHM_H

#include "common/types.h"
#include <algorithm>

namespace Common {

// Sorting is stable, so equal elements keep their order on every machine.
template<class It, class Cmp>
void sort(It first, It last, Cmp cmp) { std::stable_sort(first, last, cmp); }
template<class It>
void sort(It first, It last) { std::stable_sort(first, last); }

template<class It, class T>
It find(It first, It last, const T &v) { return std::find(first, last, v); }
template<class It, class T>
void fill(It first, It last, const T &v) { std::fill(first, last, v); }
template<class In, class Out>
Out copy(In first, In last, Out dst) { return std::copy(first, last, dst); }
// The standard swap itself, so that sorting Common types finds one swap, not two equal ones.
using std::swap;

} // End of namespace Common

#endif
