#ifndef SELVARIUM_PAK_H
#define SELVARIUM_PAK_H

#include "common/str.h"
#include "common/stream.h"

namespace Selvarium {

// Unpacks a PAKF file (36-byte header, then byte-oriented LZ77 codes) into a memory stream
// owned by the caller, named "FILE: content" after the packed file. memberName, when given,
// receives the packed content's name. A damaged file gives null, warned once naming the file.
Common::SeekableReadStream *unpack(Common::SeekableReadStream &stream, Common::String *memberName = nullptr);

} // End of namespace Selvarium

#endif
