#ifndef COMMON_PUNYCODE_H
#define COMMON_PUNYCODE_H

#include "common/str.h"

namespace Common {

// Punycode (the encoding of internationalised domain names) used to store names with any
// characters as plain ASCII file names.

// Encodes text with the standard punycode algorithm, without any prefix. Basic (ASCII) code
// points come first, then '-' when there were any, then the encoded rest.
String punycode_encode(const U32String &src);
// Decodes punycode without a prefix; the input itself (as ASCII) when it is not valid punycode.
U32String punycode_decode(const String &src);

// True when the name cannot be stored as it is: it holds a character above 0x7F, a control
// character, one of / \ : * ? " < > |, or ends in a space or a dot.
bool punycode_needEncode(const String &src);
bool punycode_needEncode(const U32String &src);

// A file name for the text: the text itself when it needs no encoding, otherwise "xn--"
// followed by its punycode. Control characters and / \ : * ? " < > | are first moved to
// U+F000 plus their value, so the result holds none of them.
String punycode_encodefilename(const U32String &src);
// The reverse: a name with the "xn--" prefix is decoded (and the moved characters restored);
// any other name is taken as UTF-8.
U32String punycode_decodefilename(const String &src);

} // End of namespace Common

#endif
