/*
 * Formats bytes as a hex dump and converts four-character tags to and from text.
 */
#include "common/util.h"

namespace Common {

String hexdump(const byte *data, uint32 len, uint32 bytesPerLine, uint32 startOffset) {
	if (bytesPerLine == 0)
		bytesPerLine = 16;
	String out;
	for (uint32 line = 0; line < len; line += bytesPerLine) {
		out += String::format("%08x:", startOffset + line);
		// The last line may be short: len 20 at 16 per line gives n = 4 there, and twelve blank
		// cells.
		uint32 n = MIN(bytesPerLine, len - line);
		for (uint32 i = 0; i < bytesPerLine; ++i) {
			if (i < n)
				out += String::format(" %02x", data[line + i]);
			else
				out += "   ";
		}
		out += "  |";
		for (uint32 i = 0; i < n; ++i) {
			byte b = data[line + i];
			out += (b >= 32 && b < 127) ? (char)b : '.';
		}
		out += "|\n";
	}
	return out;
}

String tag2str(uint32 tag) {
	return tag2string(tag);
}

uint32 str2tag(const String &str) {
	uint32 tag = 0;
	// Missing characters count as spaces, so "AB" gives 0x41422020.
	for (uint32 i = 0; i < 4; ++i)
		tag = (tag << 8) | (byte)(i < str.size() ? str[i] : ' ');
	return tag;
}

} // End of namespace Common
