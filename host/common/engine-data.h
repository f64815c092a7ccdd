#ifndef COMMON_ENGINE_DATA_H
#define COMMON_ENGINE_DATA_H

#include "common/str.h"
#include "common/stream.h"

namespace Common {

// Engine data files: data shipped with the host for one engine (tables, extra pictures and the
// like), served to the engine as ordinary files.
//
// Layout of such a file (all numbers big-endian):
//   offset 0   4 bytes  magic "TAVD"
//   offset 4   1 byte   n, the length of the engine id
//   offset 5   n bytes  the engine id (ASCII, compared ignoring case)
//   then       2 bytes  major version
//              2 bytes  minor version
//   then       a ZIP archive (stored or deflated members) up to the end of the file
//
// Version rule: the major version must equal the one asked for and the minor version must be
// at least the one asked for (a newer minor version only adds members).

// Opens `filename` through the search manager (and, when the configuration key "extrapath"
// names a folder, in that folder), checks the header against the engine id and version and
// registers the archive in the search manager under the name "data" (priority 0, owned by it;
// an earlier "data" archive is replaced). False with a message in errorMessage when the file is
// missing, damaged, of another engine or of another version.
bool load_engine_data(const String &filename, const String &engineId, int major, int minor, U32String &errorMessage);

// The same checks on a stream the caller owns; on success returns the archive over the member
// data (it takes over the stream), else null and a message.
class Archive;
Archive *openEngineData(SeekableReadStream *stream, const String &engineId, int major, int minor, String &errorMessage);

// Writes the header of an engine data file; the ZIP data follows it.
void writeEngineDataHeader(WriteStream &out, const String &engineId, uint16 major, uint16 minor);

} // End of namespace Common

#endif
