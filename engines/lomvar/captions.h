#ifndef LOMVAR_CAPTIONS_H
#define LOMVAR_CAPTIONS_H

// The record archive "all.bin" and the movies' caption records inside it.
//
// The archive starts with a big-endian 32-bit entry count and a directory of 40-byte entries:
// the record's offset and size (big-endian 32 bits each) and its name in 32 bytes, padded with
// NUL bytes (a name of 32 characters has none). An offset of 0xFFFFFFFF ends the directory.
//
// A caption record ("MES%04d.TXT" for movie N) is a sequence of captions of three CR LF lines
// each: the start frame in decimal, the first text line and the second (perhaps empty) one. A
// line holds at most 39 bytes before its CR LF.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Lomvar {

// The record's bytes inside the archive, or null when it has no such record or the record runs
// past the archive's end; size is 0 unless a record is found. When given, damaged is set when the
// search met the archive's damage: a count without room for it, a directory entry or the record
// named running past the end (and left as it is otherwise).
const byte *findArchiveRecord(const byte *archive, uint32 archiveSize, const Common::String &name, uint32 &size,
                              bool *damaged = nullptr);

// The name of a movie's caption record.
Common::String captionRecordName(uint32 movie);

// Reads one CR LF line at position (advanced past it); false at the end of the buffer, when the
// line is cut short, or when no CR LF follows within 40 bytes.
bool readCaptionLine(const Common::Array<byte> &buffer, int32 &position, Common::String &line);

// Removes blanks (space, tab) and ideographic spaces (0x81 0x40, 0xA1 0xA1) at both ends.
void trimCaptionText(Common::String &text);

// The start frame as a C program's atoi reads it: leading white space, a sign, digits; a number
// beyond the 32-bit range is held at its end.
int32 parseCaptionFrame(const Common::String &line);

// One caption: its start frame and its text lines, trimmed.
struct TimedCaption {
	int32 startFrame = 0;
	Common::String firstLine, secondLine;
};

// Reads the caption at position; false (the reading ends there) when any of its lines fails.
bool readTimedCaption(const Common::Array<byte> &buffer, int32 &position, TimedCaption &caption);

} // End of namespace Lomvar

#endif
