#ifndef COMMON_TYPES_H
#define COMMON_TYPES_H

// Fixed-size integer names used throughout the host and the engines. They never depend on the
// machine's word size, so data layouts stay the same on 32-bit and 64-bit, big- and little-endian
// targets.

#include <cstddef>
#include <cstdint>
#include <cassert>
#include <cstring>
#include <cstdlib>

typedef uint8_t byte;
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef unsigned int uint;

#ifndef ARRAYSIZE
#define ARRAYSIZE(x) ((int)(sizeof(x) / sizeof(x[0])))
#endif

#ifndef MIN
template<typename T> inline T MIN(T a, T b) { return (a < b) ? a : b; }
template<typename T> inline T MAX(T a, T b) { return (a > b) ? a : b; }
template<typename T> inline T ABS(T x) { return (x >= 0) ? x : -x; }
template<typename T> inline T CLIP(T v, T lo, T hi) { return (v < lo) ? lo : ((v > hi) ? hi : v); }
#define MIN MIN
#endif

#define MKTAG(a0, a1, a2, a3) ((uint32)((uint32)(byte)(a3) | ((uint32)(byte)(a2) << 8) | ((uint32)(byte)(a1) << 16) | ((uint32)(byte)(a0) << 24)))
#define MKTAG16(a0, a1) ((uint16)((uint16)(byte)(a1) | ((uint16)(byte)(a0) << 8)))

#if defined(__GNUC__)
#define GCC_PRINTF(x, y) __attribute__((format(printf, x, y)))
#define NORETURN_PRE
#define NORETURN_POST __attribute__((noreturn))
#define TAVRINO_EXPORT __attribute__((visibility("default")))
#else
#define GCC_PRINTF(x, y)
#define NORETURN_PRE
#define NORETURN_POST
#define TAVRINO_EXPORT
#endif

namespace DisposeAfterUse {
enum Flag { NO, YES };
}

#endif
