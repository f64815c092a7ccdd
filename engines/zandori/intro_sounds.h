#ifndef ZANDORI_INTRO_SOUNDS_H
#define ZANDORI_INTRO_SOUNDS_H

// The intro film's sound file: "PACK", a 32-bit entry count, then per entry a name ended by a
// zero byte, the sound's offset from the file's start and its size; each sound is unsigned 8-bit
// mono at 11025 Hz without a header.

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

#include "zandori/decoders.h"

namespace Zandori {

struct VoiceData {
	uint32 _offset = 0;
	uint32 _size = 0;
};

typedef Common::HashMap<Common::String, VoiceData> VoiceIndex;

// Reads the directory from the start of the file; false (the index left empty) without the
// magic. Entries that lie outside the file are left out.
bool readVoiceIndex(Common::SeekableReadStream &file, VoiceIndex &index);

// The samples of a directory entry; empty when they cannot be read.
ByteBuffer readVoice(Common::SeekableReadStream &file, const VoiceData &voice);

} // End of namespace Zandori

#endif
