#ifndef ENGINES_SAVECONTAINER_H
#define ENGINES_SAVECONTAINER_H

#include "common/array.h"
#include "common/str.h"

namespace Common {
class SaveFileManager;
class SeekableReadStream;
class String;
class WriteStream;
}
namespace Graphics { struct Surface; }

// The host's save container: a header in front of the engine's payload. Every number is
// big-endian; strings carry their length in front and no terminator.
//
//   offset  size  field
//   0       4     magic "TVSG" (54 56 53 47)
//   4       2     container version (1)
//   6       2     flags: bit 0 autosave, bit 1 a thumbnail follows; other bits 0
//   8       1     engine id length E
//   9       E     engine id (ASCII)
//   9+E     2     description length D
//   11+E    D     description (UTF-8)
//   11+E+D  2     year (for example 2026)
//           1     month (1..12)
//           1     day (1..31)
//           1     hour (0..23)
//           1     minute (0..59)
//           4     play time in milliseconds
//           4     thumbnail size T (0 without thumbnail)
//           T     thumbnail, in the host's thumbnail format (Graphics::saveThumbnail)
//   then          the engine's payload, to the end of the file
//
// A header appended at the end of a file whose start the engine wrote itself (the extended
// save) is the same header followed by an 8-byte trailer: magic "TVSX" and the uint32 offset of
// the header from the start of the file.
struct ExtendedSavegameHeader {
	ExtendedSavegameHeader() : version(0), isAutosave(false), year(0), month(0), day(0), hour(0), minute(0), playTime(0), thumbnail(nullptr) {}

	uint16 version;
	Common::String engineId;
	Common::String description;  // UTF-8
	bool isAutosave;
	uint16 year;
	byte month, day, hour, minute;
	uint32 playTime;             // milliseconds
	Common::Array<byte> thumbnailData;  // the thumbnail's bytes as stored
	Graphics::Surface *thumbnail;       // decoded on request; the caller frees and deletes it

	// The date and time fields as "YYYY-MM-DD" and "HH:MM".
	Common::String getDateString() const;
	Common::String getTimeString() const;
};

namespace SaveContainer {

enum {
	kMagic = 0x54565347,         // "TVSG"
	kTrailerMagic = 0x54565358,  // "TVSX"
	kVersion = 1,
	kFlagAutosave = 1,
	kFlagThumbnail = 2,
	kTrailerSize = 8,
	// The longest description a header holds, in bytes of UTF-8.
	kMaxDescriptionBytes = 0xFFFF
};

// Writes the header (engine id, description, date, time, play time and thumbnail bytes from h).
// Returns false when the stream reports an error or a string is too long for its field.
bool writeHeader(Common::WriteStream &out, const ExtendedSavegameHeader &h);

// Reads a header at the stream's position. On success the stream stands at the payload. A wrong
// magic, a newer version, a truncated header or (when expectedEngineId is given) another
// engine's id give false; the stream position is then unspecified.
bool readHeader(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, bool skipThumbnail = true,
                const char *expectedEngineId = nullptr);

// Finds a header at the start of the stream or, through the trailer, at its end.
bool findHeader(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, bool skipThumbnail = true);

// readHeader and findHeader for a reader that needs only the fields (a list of saves, a load):
// the same checks, with the thumbnail's bytes passed over rather than copied (h.thumbnailData
// stays empty).
bool readHeaderFields(Common::SeekableReadStream &in, ExtendedSavegameHeader &h, const char *expectedEngineId = nullptr);
bool findHeaderFields(Common::SeekableReadStream &in, ExtendedSavegameHeader &h);

// findHeaderFields on the save file name of saves, which reads only the file's first bytes
// (SaveFileManager::openForLoadingStart) when the header at its start lies within them, and
// the whole file otherwise. The same header is found, or refused, as from the whole file.
bool findHeaderFields(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h);
// findHeader on the save file name of saves in the same way: the header's fields are read from
// the file's first bytes, and a thumbnail to decode from the bytes its own header gives it
// (h.thumbnailData may then stay empty), however many the container's header claims for it.
bool findHeader(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h,
                bool skipThumbnail = true);

// readHeaderFields on the header at the start of the save file name of saves, read from the
// bytes its fields take however large the file is. payloadAt is then the offset of the payload,
// past the thumbnail, which the header's sizes were checked to leave within the file.
bool readHeaderFields(Common::SaveFileManager &saves, const Common::String &name, ExtendedSavegameHeader &h,
                      int64 &payloadAt);

// Fills the date and time fields from the host clock (all zero without g_system).
void stampDateTime(ExtendedSavegameHeader &h);

// Encodes a thumbnail of the current screen into h.thumbnailData (empty when the host
// cannot make one).
void makeScreenThumbnail(ExtendedSavegameHeader &h);

} // End of namespace SaveContainer

#endif
