/*
 * Holds the longer operations of the byte and Unicode strings, both of which wrap a standard
 * string: comparing, editing, number reading, formatting, hashing and wildcard matching. Case
 * handling goes through two helpers that know only A to Z, so it does not depend on the locale.
 * Formatted Unicode text is built as bytes first and then decoded through the code page
 * converters.
 */
#include "common/str.h"

#include <cstdio>
#include <cstdlib>
#include <climits>

namespace Common {

// Bytes outside A to Z come back unchanged, so an accented letter in a code page matches only
// itself: 'A' (65) becomes 97, 0xC0 stays 0xC0.
static inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
static inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

bool String::equalsIgnoreCase(const String &o) const {
	if (_s.size() != o._s.size())
		return false;
	for (size_t i = 0; i < _s.size(); ++i)
		if (lowerAscii(_s[i]) != lowerAscii(o._s[i]))
			return false;
	return true;
}

int String::compareTo(const String &o) const {
	int r = _s.compare(o._s);
	return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int String::compareToIgnoreCase(const String &o) const {
	size_t n = MIN(_s.size(), o._s.size());
	for (size_t i = 0; i < n; ++i) {
		// Compared as unsigned bytes, so values from 0x80 up sort after ASCII even where char is
		// signed.
		byte a = (byte)lowerAscii(_s[i]), b = (byte)lowerAscii(o._s[i]);
		if (a != b)
			return a < b ? -1 : 1;
	}
	if (_s.size() == o._s.size())
		return 0;
	// When one string begins the other, the shorter sorts first: "ab" against "ABC" gives -1.
	return _s.size() < o._s.size() ? -1 : 1;
}

bool String::hasPrefix(const String &x) const {
	return x._s.size() <= _s.size() && _s.compare(0, x._s.size(), x._s) == 0;
}

bool String::hasSuffix(const String &x) const {
	// The length test must come first: the subtraction is unsigned and would wrap for a longer
	// suffix.
	return x._s.size() <= _s.size() && _s.compare(_s.size() - x._s.size(), x._s.size(), x._s) == 0;
}

bool String::hasPrefixIgnoreCase(const String &x) const {
	return x._s.size() <= _s.size() && substr(0, x.size()).equalsIgnoreCase(x);
}

bool String::hasSuffixIgnoreCase(const String &x) const {
	return x._s.size() <= _s.size() && substr(size() - x.size()).equalsIgnoreCase(x);
}

bool String::containsIgnoreCase(const String &x) const {
	return asLowercase().contains(x.asLowercase());
}

void String::toLowercase() {
	for (char &c : _s)
		c = lowerAscii(c);
}

void String::toUppercase() {
	for (char &c : _s)
		c = upperAscii(c);
}

void String::erase(uint32 p, uint32 len) {
	if (p >= _s.size())
		return;
	_s.erase(p, len == npos ? std::string::npos : len);
}

void String::replace(char from, char to) {
	for (char &c : _s)
		if (c == from)
			c = to;
}

void String::replaceAll(const String &from, const String &to) {
	// An empty search string is found at every position, so the loop below would not end.
	if (from.empty())
		return;
	size_t pos = 0;
	while ((pos = _s.find(from._s, pos)) != std::string::npos) {
		_s.replace(pos, from._s.size(), to._s);
		// Goes on after the inserted text, so replacing "a" by "aa" in "aba" gives "aabaa" and
		// ends.
		pos += to._s.size();
	}
}

void String::trim() {
	size_t b = 0, e = _s.size();
	while (b < e && isSpace((byte)_s[b]))
		++b;
	while (e > b && isSpace((byte)_s[e - 1]))
		--e;
	_s = _s.substr(b, e - b);
}

String String::substr(uint32 pos, uint32 len) const {
	if (pos >= _s.size())
		return String();
	return String(_s.substr(pos, len == npos ? std::string::npos : len));
}

uint64 String::asUint64() const {
	uint64 r = 0;
	for (char c : _s) {
		if (!isDigit((byte)c))
			break;
		uint64 d = (uint64)(c - '0');
		// Tests before multiplying, as the product could wrap. With r = 1844674407370955161 the
		// digit 5 still fits exactly, while 6 returns the maximum.
		if (r > (UINT64_MAX - d) / 10)
			return UINT64_MAX;
		r = r * 10 + d;
	}
	return r;
}

String String::vformat(const char *fmt, va_list args) {
	// Measuring uses up an argument list, so the first pass runs on a copy and leaves args for the
	// second. A format error gives the empty string, as empty output does.
	va_list copy;
	va_copy(copy, args);
	int n = vsnprintf(nullptr, 0, fmt, copy);
	va_end(copy);
	if (n <= 0)
		return String();
	std::string out((size_t)n, '\0');
	vsnprintf(&out[0], (size_t)n + 1, fmt, args);
	return String(std::move(out));
}

String String::format(const char *fmt, ...) {
	va_list va;
	va_start(va, fmt);
	String r = vformat(fmt, va);
	va_end(va);
	return r;
}

uint String::hash() const {
	uint h = 5381;
	for (char c : _s)
		h = h * 33 + (byte)c;
	return h;
}

uint String::hashIgnoreCase() const {
	// Takes the same steps as hash() over lowercased bytes, so strings that equalsIgnoreCase()
	// finds equal hash alike: "A" and "a" both give 5381 * 33 + 97 = 177670.
	uint h = 5381;
	for (char c : _s)
		h = h * 33 + (byte)lowerAscii(c);
	return h;
}

String operator+(const String &a, const String &b) { String r(a); r += b; return r; }
String operator+(const char *a, const String &b) { String r(a); r += b; return r; }
String operator+(const String &a, const char *b) { String r(a); r += b; return r; }
String operator+(const String &a, char b) { String r(a); r += b; return r; }
String operator+(char a, const String &b) { String r(a); r += b; return r; }

static bool matchOne(char p, char c, bool ignoreCase) {
	if (p == '?')
		return c != 0;
	if (p == '#')
		return isDigit((byte)c);
	if (ignoreCase)
		return lowerAscii(p) == lowerAscii(c);
	return p == c;
}

bool matchString(const char *str, const char *pat, bool ignoreCase, const char *wildcardExclusions) {
	if (!str || !pat)
		return false;
	// Greedy match with one backtracking point: the last '*' seen and where it started matching.
	const char *starPat = nullptr, *starStr = nullptr;
	while (*str) {
		if (*pat == '*') {
			// The star first matches nothing; each later mismatch lets it take one more character
			// and retries the rest of the pattern. For "abcbd" against "a*bd", "bd" fails at "bc",
			// then at "c", and matches at the last two characters. A newer star replaces the older
			// point.
			starPat = ++pat;
			starStr = str;
			continue;
		}
		if (*pat && matchOne(*pat, *str, ignoreCase)) {
			++pat;
			++str;
			continue;
		}
		// A '*' never swallows an excluded character.
		if (starPat && !(wildcardExclusions && strchr(wildcardExclusions, *starStr))) {
			pat = starPat;
			str = ++starStr;
			continue;
		}
		return false;
	}
	// The string is used up, so only stars, which can match nothing, may remain in the pattern.
	while (*pat == '*')
		++pat;
	return *pat == 0;
}

String tag2string(uint32 tag) {
	char s[5];
	for (int i = 0; i < 4; ++i) {
		// Takes the highest byte first, so 0x52494646 reads "RIFF" on any host; unprintable bytes
		// show as dots.
		char c = (char)((tag >> (24 - 8 * i)) & 0xFF);
		s[i] = (c >= 32 && c < 127) ? c : '.';
	}
	s[4] = 0;
	return String(s);
}

String toPrintable(const String &in) {
	String r;
	for (char c : in) {
		byte b = (byte)c;
		if (b == '\n')
			r += "\\n";
		else if (b == '\r')
			r += "\\r";
		else if (b == '\t')
			r += "\\t";
		else if (b < 32 || b >= 127)
			r += String::format("\\x%02x", b);
		else
			r += c;
	}
	return r;
}

bool isSpace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isAlpha(int c) { return isUpper(c) || isLower(c); }
bool isAlnum(int c) { return isAlpha(c) || isDigit(c); }
bool isPunct(int c) { return c > 32 && c < 127 && !isAlnum(c); }
bool isPrint(int c) { return c >= 32 && c < 127; }
bool isXDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexDigitValue(int c) {
	if (isDigit(c))
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}
bool isCntrl(int c) { return (c >= 0 && c < 32) || c == 127; }
bool isBlank(int c) { return c == ' ' || c == '\t'; }

// --- U32String ---

U32String::U32String(const char *utf8) {
	if (utf8)
		*this = convertToU32String(utf8, (uint32)strlen(utf8), kUtf8);
}

U32String::U32String(const String &str, CodePage page) {
	*this = convertToU32String(str.c_str(), str.size(), page);
}

U32String U32String::substr(uint32 pos, uint32 len) const {
	if (pos >= _s.size())
		return U32String();
	return U32String(_s.substr(pos, len == npos ? std::u32string::npos : len));
}

U32String U32String::format(const char *fmt, ...) {
	va_list va;
	va_start(va, fmt);
	// The bytes are decoded as UTF-8 afterwards, so text passed for %s must be UTF-8.
	String r = String::vformat(fmt, va);
	va_end(va);
	return U32String(r, kUtf8);
}

String::String(const U32String &str, CodePage page) : _s(convertFromU32String(str, page)._s) {}

} // End of namespace Common
