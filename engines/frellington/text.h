#ifndef FRELLINGTON_TEXT_H
#define FRELLINGTON_TEXT_H

// The game's text files ("name.txt"): records of 60 bytes, record n at byte 60 * n, every byte
// scrambled with one fixed mask by exclusive-or. A record holds its text and the terminator '+';
// what follows the terminator is ignored.

#include "common/str.h"

namespace Common {
class SeekableReadStream;
}

namespace Frellington {

static const byte kTextMask = 0x5A;
static const uint32 kTextRecordSize = 60;
static const char kTextTerminator = '+';

// The text of record index; a record without terminator gives its first 59 characters, one
// beyond the end of the file an empty text.
Common::String readTextRecord(Common::SeekableReadStream &stream, int index);

} // End of namespace Frellington

#endif
