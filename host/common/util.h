#ifndef COMMON_UTIL_H
#define COMMON_UTIL_H

#include "common/str.h"

namespace Common {

// A hex dump: lines of bytesPerLine bytes, each "OOOOOOOO: hh hh ...  |text|" with the offset
// (counted from startOffset) in hexadecimal and '.' for bytes that are not printable ASCII.
// The last line is padded so its text column lines up.
String hexdump(const byte *data, uint32 len, uint32 bytesPerLine = 16, uint32 startOffset = 0);

// A four-character tag as text ("RIFF"); bytes that are not printable become '.'.
String tag2str(uint32 tag);
// The tag of up to four characters, first character in the top byte, padded with spaces.
uint32 str2tag(const String &str);

} // End of namespace Common

#endif
