/*
 * Converts Unicode names to plain ASCII and back with punycode, and adds a file-name layer on top.
 * The encoder writes the ASCII characters first, then one variable-length number for each
 * remaining character, giving its value and position together. decode() replays those numbers with
 * the same n, delta and bias steps, so a change to the arithmetic on one side must be matched on
 * the other. The file-name functions add or strip "xn--" and move forbidden ASCII characters out
 * of the way and back.
 */
#include "common/punycode.h"

namespace Common {

// Parameters of the punycode bootstring.
static const uint32 kBase = 36;
static const uint32 kTMin = 1;
static const uint32 kTMax = 26;
static const uint32 kSkew = 38;
static const uint32 kDamp = 700;
static const uint32 kInitialBias = 72;
static const uint32 kInitialN = 0x80;
static const uint32 kMaxCodePoint = 0x10FFFF;
static const uint32 kShiftBase = 0xF000;   // where file-name-unsafe ASCII characters are moved

// Computes the bias for the next number from the size of the last one, so that typical numbers
// need few digits. The first delta is damped harder, as it includes the jump from 0x80: delta 745
// with 6 points becomes 1 and gives bias 0.
static uint32 adapt(uint32 delta, uint32 numPoints, bool firstTime) {
	delta = firstTime ? delta / kDamp : delta / 2;
	delta += delta / numPoints;
	uint32 k = 0;
	while (delta > ((kBase - kTMin) * kTMax) / 2) {
		delta /= kBase - kTMin;
		k += kBase;
	}
	return k + (((kBase - kTMin + 1) * delta) / (delta + kSkew));
}

// Digits 0 to 25 are a to z, and 26 to 35 are 0 to 9.
static char encodeDigit(uint32 d) {
	return (char)(d < 26 ? 'a' + d : '0' + (d - 26));
}

static int decodeDigit(char c) {
	if (c >= '0' && c <= '9')
		return c - '0' + 26;
	if (c >= 'a' && c <= 'z')
		return c - 'a';
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	return -1;
}

String punycode_encode(const U32String &src) {
	std::string out;
	uint32 srcLen = src.size();
	for (uint32 i = 0; i < srcLen; ++i)
		if (src[i] < 0x80)
			out += (char)src[i];
	uint32 basic = (uint32)out.size();
	uint32 handled = basic;
	// The delimiter follows any basic code points, even when nothing else comes, so the
	// decoder never mistakes them for encoded digits.
	if (basic > 0)
		out += '-';

	uint32 n = kInitialN, delta = 0, bias = kInitialBias;
	while (handled < srcLen) {
		// Finds the smallest character not yet handled. Characters are encoded in order of value,
		// so n only has to grow.
		uint32 m = 0xFFFFFFFFu;
		for (uint32 i = 0; i < srcLen; ++i)
			if (src[i] >= n && src[i] < m)
				m = src[i];
		if ((uint64)(m - n) * (handled + 1) + delta > 0xFFFFFFFFu)
			return String();   // overflow: cannot happen for valid code points and sane lengths
		delta += (m - n) * (handled + 1);
		n = m;
		for (uint32 i = 0; i < srcLen; ++i) {
			uint32 c = src[i];
			// Each smaller character is already in the decoder's output and is one more position
			// to step over.
			if (c < n)
				++delta;
			if (c != n)
				continue;
			// Writes delta with the low digit first; a digit below its threshold t ends the
			// number. For "bücher" delta is 124 * 6 + 1 = 745, which gives the digits 10, 21 and
			// 0, so the result is "bcher-kva".
			uint32 q = delta;
			for (uint32 k = kBase;; k += kBase) {
				uint32 t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
				if (q < t)
					break;
				out += encodeDigit(t + (q - t) % (kBase - t));
				q = (q - t) / (kBase - t);
			}
			out += encodeDigit(q);
			bias = adapt(delta, handled + 1, handled == basic);
			delta = 0;
			++handled;
		}
		++delta;
		++n;
	}
	return String(out);
}

// Decodes; false on malformed input.
static bool decode(const String &src, std::u32string &out) {
	uint32 len = src.size();
	uint32 b = 0;
	// The last '-' is the delimiter, since basic text may hold others and encoded digits never do.
	// With no '-', or one only at the front, b stays 0 and decoding starts at the first character.
	for (uint32 j = 0; j < len; ++j)
		if (src[j] == '-')
			b = j;
	for (uint32 j = 0; j < b; ++j) {
		if ((byte)src[j] >= 0x80)
			return false;
		out += (char32_t)(byte)src[j];
	}
	uint32 n = kInitialN, i = 0, bias = kInitialBias;
	for (uint32 in = b > 0 ? b + 1 : 0; in < len;) {
		uint32 oldi = i, w = 1;
		for (uint32 k = kBase;; k += kBase) {
			if (in >= len)
				return false;
			int digit = decodeDigit(src[in++]);
			if (digit < 0)
				return false;
			// Checked in 64 bits, because a wrapped i would decode to a wrong character instead of
			// failing.
			if ((uint64)digit * w + i > 0xFFFFFFFFu)
				return false;
			i += (uint32)digit * w;
			uint32 t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
			if ((uint32)digit < t)
				break;
			if ((uint64)w * (kBase - t) > 0xFFFFFFFFu)
				return false;
			w *= kBase - t;
		}
		uint32 count = (uint32)out.size() + 1;
		// oldi is 0 for the first number only, as i is at least 1 after each insertion; this
		// matches the encoder's first-time test.
		bias = adapt(i - oldi, count, oldi == 0);
		if (i / count > kMaxCodePoint - n)
			return false;
		// i holds value and position together: 745 with count 6 raises n by 124 to 0xFC and leaves
		// position 1, which puts the ü after the b.
		n += i / count;
		i %= count;
		if (n > kMaxCodePoint || (n >= 0xD800 && n <= 0xDFFF))
			return false;
		out.insert(out.begin() + i, (char32_t)n);
		++i;
	}
	return true;
}

U32String punycode_decode(const String &src) {
	std::u32string out;
	// out may be partly filled on failure, so it is dropped and the input returned.
	if (!decode(src, out))
		return U32String(src, kASCII);
	return U32String(out);
}

static bool isUnsafeAscii(uint32 c) {
	return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
		c == '"' || c == '<' || c == '>' || c == '|';
}

bool punycode_needEncode(const U32String &src) {
	if (src.empty())
		return false;
	for (uint32 i = 0; i < src.size(); ++i)
		if (src[i] >= 0x80 || isUnsafeAscii(src[i]))
			return true;
	// An ending space or dot forces encoding though neither is moved: "a." becomes "xn--a.-",
	// where the delimiter now comes last.
	uint32 last = src[src.size() - 1];
	return last == ' ' || last == '.';
}

bool punycode_needEncode(const String &src) {
	if (src.empty())
		return false;
	for (char c : src)
		if ((byte)c >= 0x80 || isUnsafeAscii((byte)c))
			return true;
	char last = src.lastChar();
	return last == ' ' || last == '.';
}

String punycode_encodefilename(const U32String &src) {
	if (!punycode_needEncode(src))
		return String(src, kASCII);
	std::u32string moved;
	for (uint32 i = 0; i < src.size(); ++i) {
		uint32 c = src[i];
		// For example ':' (0x3A) becomes U+F03A, which is no longer basic and so ends up in the
		// encoded digits.
		moved += (char32_t)(isUnsafeAscii(c) ? kShiftBase + c : c);
	}
	return "xn--" + punycode_encode(U32String(moved));
}

U32String punycode_decodefilename(const String &src) {
	if (!src.hasPrefixIgnoreCase("xn--"))
		return U32String(src, kUtf8);
	std::u32string out;
	// On failure the whole name is returned, prefix included.
	if (!decode(src.substr(4), out))
		return U32String(src, kUtf8);
	// Restores just the values the encoder can have moved; U+F041 stays as it is, because 'A' is
	// not a forbidden character.
	for (char32_t &c : out)
		if (c >= kShiftBase && c < kShiftBase + 0x80 && isUnsafeAscii((uint32)c - kShiftBase))
			c = (char32_t)(c - kShiftBase);
	return U32String(out);
}

} // End of namespace Common
