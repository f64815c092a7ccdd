#ifndef COMMON_ZIP_ARCHIVE_H
#define COMMON_ZIP_ARCHIVE_H

#include "common/archive.h"
#include "common/fs.h"
#include "common/path.h"
#include "common/stream.h"

namespace Common {

// An archive over a ZIP file whose members are stored or deflated. Member names are looked up
// ignoring case; with flattenTree each member is known by its last path component only (the
// first member of a name wins). A ZIP file with several parts, ZIP64 records or encrypted
// members is not supported: the archive is refused (null, with a warning) when its directory is
// of such a kind, and an encrypted member cannot be opened. The data may be preceded by other
// bytes (the offsets are then corrected from the directory's real position).
//
// Opening a member reads and inflates it whole into memory and checks its CRC-32; a damaged
// member gives null. Members may be opened from several threads.

// Takes over the stream (also when it fails); null when it holds no readable ZIP directory.
Archive *makeZipArchive(SeekableReadStream *stream, bool flattenTree = false);
// Opens the file through the search manager.
Archive *makeZipArchive(const Path &name, bool flattenTree = false);
// Opens a file of the real file system.
Archive *makeZipArchive(const FSNode &node, bool flattenTree = false);

} // End of namespace Common

#endif
