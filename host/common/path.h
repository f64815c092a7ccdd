#ifndef COMMON_PATH_H
#define COMMON_PATH_H

#include "common/str.h"
#include "common/str-array.h"
#include "common/hash-str.h"

namespace Common {

// A file path inside the game data or on disk. It is kept with '/' between its components,
// whatever separator it was built with, so paths from Mac (':') and DOS ('\\') names compare
// and join alike. Components are stored as given: no escaping or punycode of any kind.
// A Mac name with ':' as separator that holds a '/' inside one component cannot be told apart
// from two components; such names do not occur in the data this host serves.
class Path {
public:
	static const char kNativeSeparator = '/';

	Path() {}
	Path(const char *str, char separator = '/') { set(str, separator); }
	Path(const String &str, char separator = '/') { set(str.c_str(), separator); }

	// The text with the given separator between components.
	String toString(char separator = '/') const;
	bool empty() const { return _str.empty(); }
	bool isEmpty() const { return _str.empty(); }
	void clear() { _str.clear(); }

	bool isAbsolute() const { return !_str.empty() && _str.firstChar() == '/'; }
	bool isRelative() const { return !isAbsolute(); }
	bool isSeparatorTerminated() const { return !_str.empty() && _str.lastChar() == '/'; }

	// The folder holding this path: "a/b/c" and "a/b/c/" give "a/b/", "c" gives the empty
	// path, "/" stays "/".
	Path getParent() const;
	// The last component as a path ("a/b/c" -> "c"; a trailing separator is ignored).
	Path getLastComponent() const;
	// The last component as text, without separators.
	String baseName() const;
	// The components; empty ones (from "//" or the leading '/') are left out.
	StringArray splitComponents() const;
	static Path joinComponents(const StringArray &components);

	// Adds a component after a separator (none is doubled; an empty name adds nothing). A '/'
	// inside the name is not escaped: it separates components as everywhere else.
	Path &appendComponent(const String &name);
	Path appendComponent(const String &name) const { Path p(*this); p.appendComponent(name); return p; }
	// Appends another path as a relative continuation: "a" joined with "b/c" is "a/b/c".
	Path &joinInPlace(const Path &other);
	Path join(const Path &other) const { Path p(*this); p.joinInPlace(other); return p; }
	Path &appendInPlace(const String &str) { _str += str; return *this; }
	Path append(const String &str) const { Path p(*this); p._str += str; return p; }
	Path operator/(const Path &other) const { return join(other); }
	Path &operator/=(const Path &other) { return joinInPlace(other); }

	// Collapses repeated separators, drops "." components and folds "x/.." pairs. ".." that
	// would climb above the start stays at the front of a relative path and is dropped after the
	// root of an absolute one. A trailing separator is removed.
	Path normalize() const;
	// True when the normal form climbs above its start (begins with "..") or is absolute:
	// such a path never names a member inside a folder it is looked up in.
	bool escapesRoot() const;

	bool operator==(const Path &o) const { return _str == o._str; }
	bool operator!=(const Path &o) const { return _str != o._str; }
	bool operator<(const Path &o) const { return _str < o._str; }
	bool equalsIgnoreCase(const Path &o) const { return _str.equalsIgnoreCase(o._str); }
	int compareToIgnoreCase(const Path &o) const { return _str.compareToIgnoreCase(o._str); }
	// Wildcard match ('*', '?', '#') of the whole text, ignoring case when asked.
	bool matchPattern(const Path &pattern, bool ignoreCase = true) const;

	uint hash() const { return _str.hash(); }
	uint hashIgnoreCase() const { return _str.hashIgnoreCase(); }

	// Hash and equality functors for HashMap keys that ignore case.
	struct IgnoreCase_Hash {
		uint operator()(const Path &p) const { return p.hashIgnoreCase(); }
	};
	struct IgnoreCase_EqualTo {
		bool operator()(const Path &a, const Path &b) const { return a.equalsIgnoreCase(b); }
	};

private:
	void set(const char *str, char separator);
	String _str;
};

inline Path operator/(const Path &a, const char *b) { return a.join(Path(b)); }
inline Path operator/(const Path &a, const String &b) { return a.join(Path(b)); }

template<> struct Hash<Path> {
	uint operator()(const Path &p) const { return p.hash(); }
};

typedef Array<Path> PathArray;

} // End of namespace Common

#endif
