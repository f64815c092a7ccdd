// The string and number functions of the BASIC run-time.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>

#include "drav/basic.h"
#include "drav/drav.h"

namespace Drav {

namespace {

// Both string kinds through their standard strings.
std::u32string raw(const Common::U32String &s) {
	return s.str();
}

std::string raw(const Common::String &s) {
	// The size is passed along so that zero bytes inside the string survive, such as those
	// encodeInt produces for small numbers.
	return std::string(s.c_str(), s.size());
}

// The second argument is never read; its type picks the overload, so the templates can convert
// back without naming their string kind.
Common::U32String wrap(const std::u32string &s, const Common::U32String &) {
	return Common::U32String(s);
}

Common::String wrap(const std::string &s, const Common::String &) {
	return Common::String(s.data(), (uint32)s.size());
}

// The index is zero-based. A negative one moves to 0 without shortening the count.
template<class S>
S substring(const S &s, int32 index, int32 count) {
	if (index < 0)
		index = 0;
	if (count <= 0)
		return S();
	auto r = raw(s);
	// This check must come before substr, which throws for an index beyond the end; a count that
	// runs too far is simply cut.
	if ((uint32)index >= r.size())
		return S();
	return wrap(r.substr((size_t)index, (size_t)count), s);
}

// The length of s never changes: writing stops at the count, the end of s or the end of t. With
// "HELLO", start 4, count 5 and "XYZ", the result is "HELXY".
template<class S>
void overwrite(S &s, int16 start, int16 count, const S &t) {
	if (start < 1)
		return;
	auto r = raw(s);
	auto src = raw(t);
	for (int32 i = 0; i < count; i++) {
		size_t at = (size_t)(start - 1 + i);
		if (at >= r.size() || (size_t)i >= src.size())
			break;
		r[at] = src[(size_t)i];
	}
	s = wrap(r, s);
}

// Returns a one-based position, or 0 for no match. An empty t matches at the starting point, even
// just past the last character: start 4 in "ABC" gives 4, start 5 gives 0.
template<class S>
int16 position(int16 start, const S &s, const S &t) {
	size_t from = start < 1 ? 0 : (size_t)(start - 1);
	auto r = raw(s);
	if (from > r.size())
		return 0;
	size_t at = r.find(raw(t), from);
	return at == decltype(r)::npos ? 0 : (int16)(at + 1);
}

} // End of anonymous namespace

int16 DravBasic::asc(const Common::U32String &s) const {
	if (s.empty())
		return 0;
	Common::String b = s.substr(0, 1).encode(Common::kMacRoman);
	// Going through byte keeps codes from 128 to 255 positive where char is signed.
	return b.empty() ? 0 : (int16)(byte)b[0];
}

Common::U32String DravBasic::chr(uint16 code) const {
	char c = (char)(code & 0xFF);
	return Common::U32String(Common::String(&c, 1), Common::kMacRoman);
}

int16 DravBasic::castInt(const Common::String &s) const {
	long v = strtol(s.c_str(), nullptr, 10);
	// Keeps the low 16 bits, so "40000" becomes -25536. Text without leading digits gives 0.
	return (int16)(uint16)((unsigned long)v & 0xFFFF);
}

// A start below 1 reads from the first character, whereas midStrSet ignores such a start.
Common::U32String DravBasic::midStr(const Common::U32String &s, int16 start, int16 count) const {
	return substring(s, start - 1, count);
}

Common::String DravBasic::midStr(const Common::String &s, int16 start, int16 count) const {
	return substring(s, start - 1, count);
}

Common::U32String DravBasic::leftStr(const Common::U32String &s, int16 n) const {
	return substring(s, 0, n);
}

Common::String DravBasic::leftStr(const Common::String &s, int16 n) const {
	return substring(s, 0, n);
}

Common::U32String DravBasic::rightStr(const Common::U32String &s, int16 n) const {
	// Asking for 5 of 3 characters gives index -2, which substring moves to 0, so the whole string
	// comes back.
	return substring(s, (int32)s.size() - n, n);
}

Common::String DravBasic::rightStr(const Common::String &s, int16 n) const {
	return substring(s, (int32)s.size() - n, n);
}

void DravBasic::midStrSet(Common::U32String &s, int16 start, int16 count, const Common::U32String &t) const {
	overwrite(s, start, count, t);
}

void DravBasic::midStrSet(Common::String &s, int16 start, int16 count, const Common::String &t) const {
	overwrite(s, start, count, t);
}

int16 DravBasic::instr(int16 start, const Common::U32String &s, const Common::U32String &t) const {
	return position(start, s, t);
}

int16 DravBasic::instr(int16 start, const Common::String &s, const Common::String &t) const {
	return position(start, s, t);
}

// Only the ASCII letters change; accented letters stay as they are.
Common::U32String DravBasic::ucase(const Common::U32String &s) const {
	std::u32string r = s.str();
	for (char32_t &c : r)
		if (c >= U'a' && c <= U'z')
			c = c - U'a' + U'A';
	return Common::U32String(r);
}

Common::U32String DravBasic::space(int16 n) const {
	return n <= 0 ? Common::U32String() : Common::U32String(std::u32string((size_t)n, U' '));
}

void DravBasic::swapInt(int16 &a, int16 &b) const {
	std::swap(a, b);
}

void DravBasic::swapStr(Common::U32String &a, Common::U32String &b) const {
	std::swap(a, b);
}

// The high byte comes first: 0x1234 is stored as 0x12, 0x34, the order decodeInt expects.
Common::String DravBasic::encodeInt(uint16 v) const {
	const char b[2] = { (char)(v >> 8), (char)(v & 0xFF) };
	return Common::String(b, 2);
}

uint16 DravBasic::decodeInt(const Common::String &s) const {
	if (s.empty())
		return 0;
	uint16 hi = (uint16)((byte)s[0] << 8);
	// A lone byte counts as the high one, so "A" decodes to 0x4100.
	return s.size() == 1 ? hi : (uint16)(hi | (byte)s[1]);
}

int16 DravBasic::rndInt(int16 n) const {
	if (n == 0)
		return 0;
	// Negating in 32 bits keeps -32768 from overflowing; the cap then makes it 32767.
	int32 top = n < 0 ? -(int32)n : n;
	if (top > 32767)
		top = 32767;
	return (int16)(g_engine->getRandomNumber((uint)(top - 1)) + 1);
}

bool DravBasic::maybe() const {
	return g_engine->getRandomNumber(1) == 1;
}

// The sign of the step picks the direction of the test: counter 3, step -1 and limit 1 give 2 and
// true. A step of 0 tests upwards.
bool DravBasic::incrAndCheck(int16 &counter, int16 limit, int16 step) const {
	counter = (int16)(uint16)((uint16)counter + (uint16)step);
	return step >= 0 ? counter <= limit : counter >= limit;
}

void DravBasic::blockMove(const void *src, void *dst, uint16 length) const {
	// The two ranges may overlap, which memcpy would not allow.
	memmove(dst, src, length);
}

} // End of namespace Drav
