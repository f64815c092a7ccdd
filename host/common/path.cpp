/*
 * Keeps a path as one string with '/' between components and derives everything else from that
 * text. The separator is converted on the way in by set() and on the way out by toString(), so the
 * methods between them look for '/' alone. normalize() splits the text, folds the components on a
 * stack and joins them again, and escapesRoot() judges that result.
 */
#include "common/path.h"

namespace Common {

void Path::set(const char *str, char separator) {
	_str = str ? str : "";
	if (separator != '/')
		_str.replace(separator, '/');
}

String Path::toString(char separator) const {
	if (separator == '/')
		return _str;
	String r(_str);
	r.replace('/', separator);
	return r;
}

StringArray Path::splitComponents() const {
	StringArray out;
	uint32 start = 0;
	const uint32 n = _str.size();
	while (start <= n) {
		uint32 e = _str.find('/', start);
		if (e == String::npos)
			e = n;
		// An empty piece has e equal to start and is skipped: "a//b" moves start through 0, 2, 3
		// and 5 and yields a and b.
		if (e > start)
			out.push_back(_str.substr(start, e - start));
		start = e + 1;
	}
	return out;
}

Path Path::joinComponents(const StringArray &components) {
	Path p;
	for (uint32 i = 0; i < components.size(); i++) {
		if (i)
			p._str += '/';
		p._str += components[i];
	}
	return p;
}

Path Path::getParent() const {
	if (_str.empty() || _str == "/")
		return *this;
	uint32 end = _str.size();
	if (_str.lastChar() == '/')
		end--;
	uint32 s = end == 0 ? String::npos : _str.findLastOf('/', end - 1);
	if (s == String::npos)
		return Path();
	Path p;
	// The separator at s is kept, so "a/b/c" with s = 3 gives "a/b/".
	p._str = _str.substr(0, s + 1);
	return p;
}

String Path::baseName() const {
	uint32 end = _str.size();
	while (end > 0 && _str[end - 1] == '/')
		end--;
	if (end == 0)
		return String();
	uint32 s = _str.findLastOf('/', end - 1);
	uint32 start = s == String::npos ? 0 : s + 1;
	return _str.substr(start, end - start);
}

Path Path::getLastComponent() const {
	Path p;
	p._str = baseName();
	return p;
}

Path &Path::appendComponent(const String &name) {
	if (name.empty())
		return *this;
	if (!_str.empty() && _str.lastChar() != '/')
		_str += '/';
	_str += name;
	return *this;
}

Path &Path::joinInPlace(const Path &other) {
	if (other._str.empty())
		return *this;
	// An empty left side takes the other path unchanged, including a leading '/', so the result
	// can be absolute. Otherwise leading separators are skipped: "a" with "/b" gives "a/b".
	if (_str.empty()) {
		_str = other._str;
		return *this;
	}
	uint32 skip = 0;
	while (skip < other._str.size() && other._str[skip] == '/')
		skip++;
	if (_str.lastChar() != '/')
		_str += '/';
	_str += other._str.substr(skip);
	return *this;
}

Path Path::normalize() const {
	StringArray parts = splitComponents();
	StringArray out;
	const bool absolute = isAbsolute();
	for (uint32 i = 0; i < parts.size(); i++) {
		const String &c = parts[i];
		if (c == ".")
			continue;
		if (c == "..") {
			// A ".." removes the last kept name but not another "..": "a/../../b" empties the
			// stack, then keeps one ".." and ends as "../b".
			if (!out.empty() && out.back() != "..")
				out.pop_back();
			else if (!absolute)
				out.push_back(c);
			continue;
		}
		out.push_back(c);
	}
	Path p = joinComponents(out);
	if (absolute)
		p._str = "/" + p._str;
	return p;
}

bool Path::escapesRoot() const {
	if (isAbsolute())
		return true;
	Path n = normalize();
	// The slash in the prefix keeps a first component such as "..x" from counting as a climb.
	return n._str == ".." || n._str.hasPrefix("../");
}

bool Path::matchPattern(const Path &pattern, bool ignoreCase) const {
	return matchString(_str.c_str(), pattern._str.c_str(), ignoreCase);
}

} // End of namespace Common
