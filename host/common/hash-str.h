/*
 * Supplies the hash and equality functors that hash containers take as template arguments, used in
 * matching pairs because keys that compare equal must also hash alike: IgnoreCase_Hash goes with
 * IgnoreCase_EqualTo.
 */
#ifndef COMMON_HASH_STR_H
#define COMMON_HASH_STR_H

#include "common/str.h"

namespace Common {

template<class T> struct Hash {
	uint operator()(const T &v) const { return (uint)std::hash<T>()(v); }
};
template<> struct Hash<String> {
	uint operator()(const String &s) const { return s.hash(); }
};
// Hashes the characters, not the address, so it gives the same number as the equal String.
template<> struct Hash<const char *> {
	uint operator()(const char *s) const { return String(s).hash(); }
};

struct IgnoreCase_Hash {
	uint operator()(const String &s) const { return s.hashIgnoreCase(); }
};
struct IgnoreCase_EqualTo {
	bool operator()(const String &a, const String &b) const { return a.equalsIgnoreCase(b); }
};
struct CaseSensitiveString_Hash {
	uint operator()(const String &s) const { return s.hash(); }
};
struct CaseSensitiveString_EqualTo {
	bool operator()(const String &a, const String &b) const { return a == b; }
};

template<class T> struct EqualTo {
	bool operator()(const T &a, const T &b) const { return a == b; }
};

} // End of namespace Common

#endif
