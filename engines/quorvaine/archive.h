#ifndef QUORVAINE_ARCHIVE_H
#define QUORVAINE_ARCHIVE_H

#include "common/archive.h"
#include "common/file.h"
#include "common/hashmap.h"
#include "common/mutex.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Quorvaine {

// Debug channel of archives, resource look-ups, picture decoding and disc switches.
const uint32 kDebugArchives = 4;

// One record of an archive index: "XFLE" (big-endian), a 128-byte name, then offset, stored
// size, packed flag and unpacked size (little-endian).
const uint32 kXFileSignature = 0x58464C45;
const uint32 kXFileIndexRecordSize = 148;
const uint32 kXFileNameSize = 128;

// Turns a member name into its look-up key: backslashes become slashes, leading "./" groups, a
// one-character prefix followed by ":/" and leading slashes are removed. Case is kept (look-ups
// ignore it). The result may be empty.
Common::String normalizeQuorvaineResourcePath(const Common::String &path);

// Unpacks the archive's run-length code: a control byte above 128 repeats the next byte
// (control - 128) times, one of 0..128 copies that many literal bytes. Output beyond
// outSize is cut off. Returns the number of bytes written; a caller treats fewer than outSize
// as a damaged member.
uint32 unpackXFileRle(const byte *in, uint32 inSize, byte *out, uint32 outSize);

// One disc archive pair (an index of fixed records and a data file) seen as a host archive.
// Member names are normalised and compared ignoring case; a later record of the same name
// replaces an earlier one.
class XFileArchive : public Common::Archive {
public:
	struct Entry {
		uint32 offset = 0;
		uint32 storedSize = 0;
		uint32 packed = 0;
		uint32 unpackedSize = 0;
	};

	XFileArchive();
	~XFileArchive() override;

	// Both paths are looked up through the host search manager. True when at least one member
	// was indexed. A wrong signature in any record fails the whole archive, told once naming the
	// index.
	bool open(const Common::String &indexPath, const Common::String &dataPath);
	void close();
	// Why the last open failed, naming the file ("CD1/INDEX.001 holds no archive record");
	// empty when it opened.
	const Common::String &problem() const { return _problem; }

	bool hasFile(const Common::Path &path) const override;
	int listMembers(Common::ArchiveMemberList &list) const override;
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override;
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override;

	// Stored members read the data file under the archive's mutex, so the archive must outlive
	// them. Packed members own their bytes. A member whose bytes do not lie wholly inside the
	// data file, or whose packed data does not produce exactly its unpacked size, opens as null
	// (createReadStreamForMember tells it once, naming "INDEX: member" and the data file; the
	// streams it opens carry "INDEX: member").
	Common::SeekableReadStream *openStoredEntry(const Entry &entry) const;
	Common::SeekableReadStream *openPackedEntry(const Entry &entry) const;

	uint32 getMemberCount() const { return _members.size(); }

private:
	typedef Common::HashMap<Common::Path, Entry, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo> EntryMap;

	// Whether the entry's stored bytes lie inside the data file.
	bool entryFitsData(const Entry &entry) const;

	Common::String _indexPath;
	Common::Path _dataPath;
	Common::ScopedPtr<Common::File> _dataFile;
	mutable Common::Mutex _streamMutex;
	EntryMap _members;
	Common::String _problem;
};

} // End of namespace Quorvaine

#endif
