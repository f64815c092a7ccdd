#ifndef TORMVALE_ARCHIVE_H
#define TORMVALE_ARCHIVE_H

// KRO archives: a flat table of numbered entries, each stored plain or as raw deflate data.
// Consecutive entries form named paks; a pak directory gives each pak's first entry number.

#include "common/array.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/textconsole.h"

namespace Tormvale {

// Bytes of a resource that cannot be what they claim. The resource manager, which reads every
// resource, catches it and stops the game with the archive, the pak and the slot named, or lets
// a caller that only asks whether a resource can be read learn why not.
class ResourceDamage : public Common::FatalError {
public:
	explicit ResourceDamage(const Common::String &msg) : Common::FatalError(msg) {}
};

// Throws ResourceDamage with the formatted message.
[[noreturn]] void resourceDamaged(const char *fmt, ...) GCC_PRINTF(1, 2);

struct KroArchiveEntry {
	uint32 size;
	uint32 packedSize;
	uint32 offset;
	uint32 compressionType;
};

struct PakDirectoryEntry {
	Common::String name;
	int32 baseIndex;
};

// A row of a pak table built into the program; a table ends with a row whose name is null.
struct _PakDirectoryEntry {
	const char *name;
	int32 baseIndex;
};

extern const _PakDirectoryEntry kKsvgaPakDirectory[];
extern const _PakDirectoryEntry kKsoundPakDirectory[];

// The start value of the language directory's descrambler.
enum { kDirectoryScrambleStart = 0x5A };

// Descrambles in place: each byte becomes the running value xor the byte, which it then is.
void decryptBuffer(byte *buffer, uint32 size, byte start = kDirectoryScrambleStart);

class KroArchive {
public:
	KroArchive();
	~KroArchive();

	// Opens the archive and reads its entry table; a missing or damaged file stops the game.
	void open(const char *filename);
	// The same over a stream of the archive's bytes (the archive owns it).
	void open(Common::SeekableReadStream *stream, const char *name);
	void loadDirectory(const _PakDirectoryEntry *table);
	// Reads a pak directory file: scrambled, a size-prefixed block at offset; plain, from the
	// start. A missing or damaged file stops the game.
	void loadDirectory(const char *filename, uint32 offset, bool scrambled);
	void loadDirectory(Common::SeekableReadStream &file, const char *name, uint32 offset, bool scrambled);
	void setResourceTypes(const int16 *types) { _resourceTypes = types; }
	bool hasResourceType(int16 type) const;
	// The first entry of the pak (names compared exactly); an unknown pak stops the game, naming
	// the directory file it was looked up in.
	int32 getPakBaseIndex(const Common::String &pakName) const;
	// The same without stopping the game: false for a pak the directory does not name.
	bool findPakBaseIndex(const Common::String &pakName, int32 &baseIndex) const;
	// The bytes of entry index; a missing, damaged or undecodable entry stops the game.
	void load(uint32 index, Common::Array<byte> &data);
	uint32 getSize(uint32 index) const;
	void close();

	uint32 getEntryCount() const { return _entries.size(); }
	const Common::String &getFilename() const { return _filename; }
	// The file the pak directory was read from; empty for a table built into the program.
	const Common::String &getDirectoryFilename() const { return _directoryFilename; }
	const Common::Array<PakDirectoryEntry> &getPakDirectory() const { return _pakDirectory; }

private:
	void readEntryTable();
	const KroArchiveEntry &entry(uint32 index) const;

	Common::ScopedPtr<Common::File> _file;
	Common::String _filename;
	Common::String _directoryFilename;
	Common::Array<KroArchiveEntry> _entries;
	Common::Array<PakDirectoryEntry> _pakDirectory;
	const int16 *_resourceTypes;
};

// Reads a pak directory from a stream (entry count, then 8-byte names and base indices) into
// dir; false when the stream is too short for the count it gives.
bool readPakDirectory(Common::SeekableReadStream &stream, Common::Array<PakDirectoryEntry> &dir);

} // End of namespace Tormvale

#endif
