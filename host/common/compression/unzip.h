#ifndef COMMON_COMPRESSION_UNZIP_H
#define COMMON_COMPRESSION_UNZIP_H

#include "common/array.h"
#include "common/str.h"
#include "common/stream.h"

namespace Common {

// One entry of a ZIP file's central directory.
struct ZipEntry {
	String name;               // as stored, '/' between components; folders end with '/'
	uint16 flags = 0;          // bit 0: encrypted
	uint16 method = 0;         // 0 stored, 8 deflated
	uint32 crc = 0;
	uint32 compressedSize = 0;
	uint32 uncompressedSize = 0;
	uint32 localHeaderOffset = 0; // from the start of the stream (already corrected)
	uint32 end = 0xFFFFFFFFu;     // where the next member or the directory begins
};

// Reads the central directory of a ZIP file. False with a message in `error` when the stream
// holds none, or one that is truncated, inconsistent or of an unsupported kind, or whose members
// lie over one another.
bool readZipDirectory(SeekableReadStream &stream, Array<ZipEntry> &entries, String &error);

// Reads and unpacks one member into a malloc'ed buffer of entry.uncompressedSize bytes (null and
// a message when the member is damaged, encrypted, of an unknown method or fails its CRC-32; a
// member of 0 bytes gives a 1-byte buffer).
byte *extractZipEntry(SeekableReadStream &stream, const ZipEntry &entry, String &error);

} // End of namespace Common

#endif
