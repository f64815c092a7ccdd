#ifndef COMMON_STR_H
#define COMMON_STR_H

#include "common/types.h"
#include <string>
#include <vector>
#include <cstdarg>

namespace Common {

// Host code page numbers. Values are fixed: engines store and pass them as plain numbers.
enum CodePage {
	kASCII = 0,          // 7-bit ASCII; other bytes map to code points of the same value
	kWindows1250 = 1,
	kWindows1251 = 2,
	kWindows1252 = 3,
	kWindows1253 = 4,
	kWindows1254 = 5,
	kWindows1255 = 6,
	kWindows1256 = 7,
	kWindows1257 = 8,
	kWindows932 = 9,     // Shift JIS
	kWindows936 = 10,
	kWindows949 = 11,
	kWindows950 = 12,
	kISO8859_1 = 13,
	kISO8859_2 = 14,
	kISO8859_5 = 15,
	kMacRoman = 16,
	kUtf8 = 17,
	kDos850 = 18,
	kDos437 = 19,        // separate value for the original IBM PC code page
	kDos862 = 20,
	kDos866 = 21,
	kLatin1 = kISO8859_1
};

class U32String;

// Byte string in a single-byte character set. Indexing is by byte.
class String {
public:
	static const uint32 npos = 0xFFFFFFFFu;
	typedef char value_type;
	typedef char *iterator;
	typedef const char *const_iterator;

	String() {}
	String(const char *s) : _s(s ? s : "") {}
	String(const char *s, uint32 len) : _s(s ? std::string(s, len) : std::string()) {}
	String(const char *b, const char *e) : _s(b, e) {}
	String(const std::string &s) : _s(s) {}
	String(std::string &&s) : _s(std::move(s)) {}
	explicit String(char c) : _s(1, c) {}
	String(uint32 n, char c) : _s(n, c) {}
	// Converts to the given code page; characters it cannot hold become '?'.
	String(const U32String &str, CodePage page = kUtf8);

	const char *c_str() const { return _s.c_str(); }
	uint32 size() const { return (uint32)_s.size(); }
	bool empty() const { return _s.empty(); }
	bool isEmpty() const { return _s.empty(); }
	void clear() { _s.clear(); }

	char operator[](int idx) const { assert(idx >= 0 && (uint32)idx < _s.size()); return _s[idx]; }
	char &operator[](int idx) { assert(idx >= 0 && (uint32)idx < _s.size()); return _s[idx]; }
	char firstChar() const { return _s.empty() ? 0 : _s[0]; }
	char lastChar() const { return _s.empty() ? 0 : _s.back(); }
	void setChar(char c, uint32 p) { if (p < _s.size()) _s[p] = c; }

	iterator begin() { return &_s[0]; }
	iterator end() { return &_s[0] + _s.size(); }
	const_iterator begin() const { return _s.data(); }
	const_iterator end() const { return _s.data() + _s.size(); }

	String &operator=(const char *s) { _s = s ? s : ""; return *this; }
	String &operator+=(const String &s) { _s += s._s; return *this; }
	String &operator+=(const char *s) { if (s) _s += s; return *this; }
	String &operator+=(char c) { _s += c; return *this; }

	bool operator==(const String &o) const { return _s == o._s; }
	bool operator!=(const String &o) const { return _s != o._s; }
	bool operator==(const char *o) const { return _s == (o ? o : ""); }
	bool operator!=(const char *o) const { return !(*this == o); }
	bool operator<(const String &o) const { return _s < o._s; }
	bool operator>(const String &o) const { return _s > o._s; }
	bool operator<=(const String &o) const { return _s <= o._s; }
	bool operator>=(const String &o) const { return _s >= o._s; }

	bool equals(const String &o) const { return _s == o._s; }
	bool equalsIgnoreCase(const String &o) const;
	bool equalsIgnoreCase(const char *o) const { return equalsIgnoreCase(String(o)); }
	int compareTo(const String &o) const;
	int compareToIgnoreCase(const String &o) const;
	int compareDictionary(const String &o) const { return compareToIgnoreCase(o); }

	bool hasPrefix(const String &x) const;
	bool hasSuffix(const String &x) const;
	bool hasPrefixIgnoreCase(const String &x) const;
	bool hasSuffixIgnoreCase(const String &x) const;
	bool contains(const String &x) const { return _s.find(x._s) != std::string::npos; }
	bool contains(char c) const { return _s.find(c) != std::string::npos; }
	bool containsIgnoreCase(const String &x) const;

	void toLowercase();
	void toUppercase();
	String asLowercase() const { String r(*this); r.toLowercase(); return r; }
	String asUppercase() const { String r(*this); r.toUppercase(); return r; }

	void deleteLastChar() { if (!_s.empty()) _s.pop_back(); }
	void deleteChar(uint32 p) { if (p < _s.size()) _s.erase(p, 1); }
	void erase(uint32 p, uint32 len = npos);
	void insertChar(char c, uint32 p) { if (p <= _s.size()) _s.insert(_s.begin() + p, c); }
	void insertString(const String &s, uint32 p) { if (p <= _s.size()) _s.insert(p, s._s); }
	// Replaces every occurrence of a character.
	void replace(char from, char to);
	// Replaces every occurrence of a string.
	void replaceAll(const String &from, const String &to);
	// Removes blanks (isSpace) at both ends.
	void trim();
	void chop(uint32 n = 1) { _s.resize(_s.size() > n ? _s.size() - n : 0); }

	// Searches return npos when nothing is found. Out-of-range starting points are safe.
	uint32 find(char c, uint32 pos = 0) const { size_t r = _s.find(c, pos); return r == std::string::npos ? npos : (uint32)r; }
	uint32 find(const String &s, uint32 pos = 0) const { size_t r = _s.find(s._s, pos); return r == std::string::npos ? npos : (uint32)r; }
	uint32 findFirstOf(char c, uint32 pos = 0) const { return find(c, pos); }
	uint32 findFirstOf(const char *chars, uint32 pos = 0) const { size_t r = _s.find_first_of(chars, pos); return r == std::string::npos ? npos : (uint32)r; }
	uint32 findLastOf(char c, uint32 pos = npos) const { size_t r = _s.rfind(c, pos == npos ? std::string::npos : pos); return r == std::string::npos ? npos : (uint32)r; }
	uint32 rfind(const String &s) const { size_t r = _s.rfind(s._s); return r == std::string::npos ? npos : (uint32)r; }
	// Substring of at most len bytes from pos; clamped to the string, never out of bounds.
	String substr(uint32 pos = 0, uint32 len = npos) const;

	// Reads the leading decimal digits as an unsigned 64-bit number (saturating at the maximum).
	uint64 asUint64() const;

	static String format(const char *fmt, ...) GCC_PRINTF(1, 2);
	static String vformat(const char *fmt, va_list args);

	const std::string &str() const { return _s; }
	uint hash() const;
	// The hash of the lowercase string, without making it.
	uint hashIgnoreCase() const;

private:
	std::string _s;
};

String operator+(const String &a, const String &b);
String operator+(const char *a, const String &b);
String operator+(const String &a, const char *b);
String operator+(const String &a, char b);
String operator+(char a, const String &b);
inline bool operator==(const char *a, const String &b) { return b == a; }
inline bool operator!=(const char *a, const String &b) { return !(b == a); }


// Matches a string against a pattern with '*' (any run), '?' (any one character) and
// '#' (one digit). Compares case-insensitively when ignoreCase is set.
bool matchString(const char *str, const char *pat, bool ignoreCase = false, const char *wildcardExclusions = nullptr);

String tag2string(uint32 tag);
String toPrintable(const String &s);

// Unicode text, one code point per element.
class U32String {
public:
	typedef uint32 value_type;
	static const uint32 npos = 0xFFFFFFFFu;
	U32String() {}
	// A plain C string is taken as UTF-8.
	U32String(const char *utf8);
	U32String(const String &str, CodePage page = kUtf8);
	U32String(const uint32 *s, uint32 len) : _s(s, s + len) {}
	U32String(const std::u32string &s) : _s(s) {}

	uint32 size() const { return (uint32)_s.size(); }
	bool empty() const { return _s.empty(); }
	void clear() { _s.clear(); }
	uint32 operator[](int idx) const { assert(idx >= 0 && (uint32)idx < _s.size()); return _s[idx]; }
	U32String &operator+=(const U32String &o) { _s += o._s; return *this; }
	U32String &operator+=(uint32 c) { _s += (char32_t)c; return *this; }
	bool operator==(const U32String &o) const { return _s == o._s; }
	bool operator!=(const U32String &o) const { return _s != o._s; }
	bool operator<(const U32String &o) const { return _s < o._s; }
	void deleteLastChar() { if (!_s.empty()) _s.pop_back(); }
	void insertChar(uint32 c, uint32 p) { if (p <= _s.size()) _s.insert(_s.begin() + p, (char32_t)c); }
	void deleteChar(uint32 p) { if (p < _s.size()) _s.erase(p, 1); }
	U32String substr(uint32 pos = 0, uint32 len = npos) const;
	uint32 find(uint32 c, uint32 pos = 0) const { size_t r = _s.find((char32_t)c, pos); return r == std::u32string::npos ? npos : (uint32)r; }

	const char32_t *begin() const { return _s.data(); }
	const char32_t *end() const { return _s.data() + _s.size(); }
	const char32_t *c_str() const { return _s.c_str(); }

	String encode(CodePage page = kUtf8) const { return String(*this, page); }
	static U32String decodeUTF8(const String &s) { return U32String(s, kUtf8); }
	static U32String format(const char *fmt, ...) GCC_PRINTF(1, 2);

	const std::u32string &str() const { return _s; }

private:
	std::u32string _s;
};

inline U32String operator+(const U32String &a, const U32String &b) { U32String r(a); r += b; return r; }

// Code page conversion. Unknown bytes decode to U+FFFD; unrepresentable code points encode to '?'.
U32String convertToU32String(const char *str, uint32 len, CodePage page);
String convertFromU32String(const U32String &str, CodePage page);
// The Unicode code point of one byte in a single-byte code page (0..255 -> code point).
uint32 codePageByteToUnicode(byte b, CodePage page);
// The code points of the bytes 0x80..0xFF in Windows-1251 (Cyrillic) and Windows-1252 (Western);
// 0xFFFD where the code page defines no character.
extern const uint16 kWindows1251ConversionTable[128];
extern const uint16 kWindows1252ConversionTable[128];

// Character classes of the 7-bit ASCII set; every other value is none of them.
bool isSpace(int c);   // space, \t, \n, \v, \f and \r
bool isDigit(int c);
bool isAlpha(int c);
bool isAlnum(int c);
bool isUpper(int c);
bool isLower(int c);
bool isPunct(int c);
bool isPrint(int c);
bool isXDigit(int c);
// The value of a hexadecimal digit (either case), or -1 when c is none.
int hexDigitValue(int c);
bool isCntrl(int c);
bool isBlank(int c);

} // End of namespace Common

#endif
