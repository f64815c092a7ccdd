// The record archive "all.bin" and the caption records it holds (see captions.h).

#include "common/endian.h"

#include "lomvar/captions.h"

namespace Lomvar {

namespace {

// Finds a named record in an archive held in memory and turns caption bytes into timed captions.
// findArchiveRecord walks the directory and returns a pointer into the caller's buffer, so the
// archive has to outlive that pointer. The reading functions share one position in a byte array,
// which readCaptionLine moves forward and readTimedCaption passes through three lines per caption.
// A failed read leaves the position where the scan stopped, not at the start of the caption.
const uint32 kDirectoryStart = 4;
const uint32 kEntrySize = 40;
const uint32 kNameSize = 32;
const uint32 kEndOfDirectory = 0xFFFFFFFF;
const int kMaxLineBytes = 40;

bool isBlank(byte b) {
	return b == ' ' || b == '\t';
}

bool isIdeographicSpace(byte first, byte second) {
	return (first == 0x81 && second == 0x40) || (first == 0xA1 && second == 0xA1);
}

} // End of anonymous namespace

const byte *findArchiveRecord(const byte *archive, uint32 archiveSize, const Common::String &name, uint32 &size,
                              bool *damaged) {
	size = 0;
	auto damage = [damaged]() -> const byte * {
		if (damaged)
			*damaged = true;
		return nullptr;
	};
	if (!archive || archiveSize == 0)
		return nullptr;
	if (archiveSize <= 3)
		return damage();
	const uint32 count = READ_BE_UINT32(archive);
	for (uint32 i = 0; i < count; i++) {
		// Each entry is checked against the archive before it is read.
		const uint64 entry = kDirectoryStart + (uint64)kEntrySize * i;
		// The 64-bit sum keeps a huge count from wrapping past this check. Damage matters once the
		// search reaches it: a match earlier in the directory is still returned.
		if (entry + kEntrySize > archiveSize)
			return damage();
		const byte *e = archive + entry;
		const uint32 offset = READ_BE_UINT32(e);
		if (offset == kEndOfDirectory)
			return nullptr;
		const uint32 recordSize = READ_BE_UINT32(e + 4);
		const char *entryName = (const char *)(e + 8);
		uint32 nameLength = 0;
		while (nameLength < kNameSize && entryName[nameLength] != 0)
			nameLength++;
		// Without the length test, an entry name that is just the beginning of the wanted name
		// would match.
		if (nameLength != name.size() || memcmp(entryName, name.c_str(), nameLength) != 0)
			continue;
		if ((uint64)offset + recordSize > archiveSize)
			return damage();
		size = recordSize;
		return archive + offset;
	}
	return nullptr;
}

Common::String captionRecordName(uint32 movie) {
	return Common::String::format("MES%04u.TXT", movie);
}

bool readCaptionLine(const Common::Array<byte> &buffer, int32 &position, Common::String &line) {
	line.clear();
	const int64 length = buffer.size();
	if (position < 0 || position >= length)
		return false;
	for (int i = 0; i < kMaxLineBytes; i++) {
		if ((int64)position + 1 >= length)
			return false;
		if (buffer[position] == '\r' && buffer[position + 1] == '\n') {
			position += 2;
			return true;
		}
		line += (char)buffer[position];
		position++;
	}
	return false;
}

void trimCaptionText(Common::String &text) {
	uint32 start = 0, end = text.size();
	bool changed = true;
	// A pass takes at most one space off each end and the loop runs until a pass removes nothing,
	// so mixed runs of one-byte and two-byte spaces go as well.
	while (changed && start < end) {
		changed = false;
		if (isBlank((byte)text[start])) {
			start++;
			changed = true;
		} else if (start + 1 < end && isIdeographicSpace((byte)text[start], (byte)text[start + 1])) {
			start += 2;
			changed = true;
		}
		if (start >= end)
			break;
		if (isBlank((byte)text[end - 1])) {
			end--;
			changed = true;
		} else if (end - start >= 2 && isIdeographicSpace((byte)text[end - 2], (byte)text[end - 1])) {
			end -= 2;
			changed = true;
		}
	}
	text = Common::String(text.c_str() + start, end - start);
}

int32 parseCaptionFrame(const Common::String &line) {
	uint32 i = 0;
	const uint32 n = line.size();
	while (i < n && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r')))
		i++;
	bool negative = false;
	if (i < n && (line[i] == '+' || line[i] == '-')) {
		negative = line[i] == '-';
		i++;
	}
	int64 value = 0;
	for (; i < n && line[i] >= '0' && line[i] <= '9'; i++) {
		value = value * 10 + (line[i] - '0');
		// Held at 2147483648, the value cannot overflow however many digits follow, and
		// -2147483648 stays reachable. "99999999999" gives 2147483647, with a minus sign
		// -2147483648; no digits give 0.
		if (value > (int64)0x80000000)
			value = (int64)0x80000000;
	}
	if (negative)
		return (int32)-value;
	return (int32)MIN<int64>(value, 0x7FFFFFFF);
}

bool readTimedCaption(const Common::Array<byte> &buffer, int32 &position, TimedCaption &caption) {
	Common::String frame;
	if (!readCaptionLine(buffer, position, frame) || !readCaptionLine(buffer, position, caption.firstLine) ||
	    !readCaptionLine(buffer, position, caption.secondLine))
		return false;
	trimCaptionText(caption.firstLine);
	trimCaptionText(caption.secondLine);
	// Set last, so startFrame keeps its old value after a failed read, while the text lines may
	// already have changed.
	caption.startFrame = parseCaptionFrame(frame);
	return true;
}

} // End of namespace Lomvar
