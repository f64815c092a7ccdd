#ifndef MATH_UTILS_H
#define MATH_UTILS_H

#include "common/types.h"

namespace Math {

template<typename T> inline T deg2rad(T deg) { return deg * (T)(3.14159265358979323846 / 180.0); }
template<typename T> inline T rad2deg(T rad) { return rad * (T)(180.0 / 3.14159265358979323846); }
template<typename T> inline T clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
template<typename T> inline T square(T x) { return x * x; }

// True when |a - b| is at most eps.
inline bool isApprox(float a, float b, float eps = 1e-5f) {
	float d = a - b;
	return (d < 0 ? -d : d) <= eps;
}

} // End of namespace Math

#endif
