#ifndef SELVARIUM_WISE_H
#define SELVARIUM_WISE_H

#include "common/archive.h"
#include "common/array.h"
#include "common/stream.h"

namespace Selvarium {

// Opens a setup program (a 16-bit NE executable with a compressed overlay) as a read-only
// archive of the files it installs into its main folder. Takes the stream: the archive keeps
// it, and it is freed when no archive results (a program that is not such an installer).
// Damaged compressed data and a damaged install script are fatal errors naming the program; a
// damaged member is warned of once, naming the program and the member, and is missing. The
// members' streams are named "PROGRAM: member".
Common::Archive *createWISEArchive(Common::SeekableReadStream *stream);

// The most bytes a file of the installer inflates to, and its packed program library.
const uint32 kMaxInstalledFile = 128 * 1024 * 1024;
const uint32 kMaxInstallerLibrary = 16 * 1024 * 1024;
// What tryInflateWithCrc answers for a stream that gives more bytes than it may.
extern const char *const kInflatedTooLarge;

// Inflates the raw deflate stream of `size` bytes at the stream's position, the last 4 of
// them the CRC-32 of the inflated bytes, and leaves the stream after it. Damage, and more than
// `limit` inflated bytes, are fatal, naming the stream.
Common::Array<byte> inflateWithCrc(Common::SeekableReadStream &stream, int64 size, uint32 limit = kMaxInstalledFile);
// The same, answering what is wrong (bytes then empty), or null when nothing is. Inflating stops
// at `limit` bytes: a stream that gives more answers kInflatedTooLarge. With `keep` false the
// bytes are checked against their CRC but not kept.
const char *tryInflateWithCrc(Common::SeekableReadStream &stream, int64 size, Common::Array<byte> &bytes,
                              uint32 limit = kMaxInstalledFile, bool keep = true);

} // End of namespace Selvarium

#endif
