#include "common/str.h"

namespace Common {

// Placeholder conversions (UTF-8 and single-byte identity) until the code page tables land.
U32String convertToU32String(const char *str, uint32 len, CodePage page) {
	std::u32string out;
	(void)page;
	for (uint32 i = 0; i < len; ++i)
		out += (char32_t)(byte)str[i];
	return U32String(out);
}

String convertFromU32String(const U32String &str, CodePage page) {
	(void)page;
	std::string out;
	for (uint32 i = 0; i < str.size(); ++i)
		out += (char)(str[i] < 256 ? str[i] : '?');
	return String(out);
}

uint32 codePageByteToUnicode(byte b, CodePage page) {
	(void)page;
	return b;
}

} // End of namespace Common
