#ifndef COMMON_MACRESMAN_H
#define COMMON_MACRESMAN_H

#include "common/archive.h"
#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"

namespace Common {

// Reads the two forks of Macintosh files as they reach other systems.
//
// A file `name` is found as, in this order:
//   - `name` in MacBinary form (data and resource fork in one file);
//   - `name` as the data fork, with the resource fork in an AppleDouble (or AppleSingle) file
//     "._name" or "%name" beside it, in a raw resource fork "name.rsrc" beside it, or in the
//     named fork "name/..namedfork/rsrc" (an AppleDouble file holding no resource fork, such
//     as a copy to a disk without forks leaves beside every file, gives the Finder's type and
//     creator and the search goes on);
//   - only one of those resource fork files, without a data fork.
// Files are opened through an archive, by default the global search manager.
//
// Every reader checks its input: a resource map with offsets outside its fork, a MacBinary
// header whose forks do not fit the file or a damaged AppleDouble table is refused (a warning
// names the fault; the fork is then treated as absent).
class MacResManager {
public:
	typedef Array<uint16> MacResIDArray;
	typedef Array<uint32> MacResTagArray;

	MacResManager();
	~MacResManager();
	MacResManager(const MacResManager &) = delete;
	MacResManager &operator=(const MacResManager &) = delete;

	// Opens a file as described above; true when a data fork or a resource fork was found.
	bool open(const Path &fileName);
	bool open(const Path &fileName, Archive &archive);
	void close();
	bool isOpen() const { return _dataFork.exists || _resFork.exists; }

	// A plain file or the data fork of a MacBinary or AppleSingle file ('/' separates path
	// components); a new stream owned by the caller, or null.
	static SeekableReadStream *openFileOrDataFork(const Path &fileName);
	static SeekableReadStream *openFileOrDataFork(const Path &fileName, Archive &archive);
	// True when open() would find the file.
	static bool exists(const Path &fileName);

	// True when the file came as a Macintosh file: MacBinary, with an AppleDouble or AppleSingle
	// companion, or with a resource fork of any form.
	bool isMacFile() const { return _isMacFile; }
	bool hasDataFork() const { return _dataFork.exists; }
	bool hasResFork() const { return _resFork.exists; }
	// The size of the resource fork's data area.
	uint32 getResForkDataSize() const { return _resDataLength; }
	// The name the file was opened by (its last component).
	String getBaseFileName() const { return _baseFileName; }

	// A new stream on the data fork (owned by the caller), or null.
	SeekableReadStream *getDataFork();

	// A new stream on a resource's bytes (owned by the caller), or null when there is none.
	SeekableReadStream *getResource(uint32 typeID, uint16 resID);
	// The first resource of the type with this name (case-sensitive), or null.
	SeekableReadStream *getResource(uint32 typeID, const String &name);
	// The first resource of any type with this name, or null.
	SeekableReadStream *getResource(const String &name);
	// The name of a resource ("" when it has none or does not exist).
	String getResName(uint32 typeID, uint16 resID) const;
	// The ids of the resources of a type, in the order of the map.
	MacResIDArray getResIDArray(uint32 typeID) const;
	// The resource types, in the order of the map.
	MacResTagArray getResTagArray() const;
	// How many types and resources the lookups by tag, id and name have looked at since the
	// fork was opened: a check that a lookup costs the same however many resources the fork has.
	uint64 lookupSteps() const { return _lookupSteps; }

	// The Finder type and creator of the file, when MacBinary or AppleDouble data gave them (0
	// otherwise).
	uint32 getFileType() const { return _fileType; }
	uint32 getFileCreator() const { return _fileCreator; }

	// Whether the stream (from its start) holds a valid MacBinary file: a consistent header with
	// a matching checksum (or an old header without one) whose forks fit in the stream. The
	// stream's position is left at its start.
	static bool isMacBinary(SeekableReadStream &stream);
	// Whether the file of the real file system at nativePath holds a valid MacBinary file; a read
	// the system fails is warned of, naming the file, and answers no (a file only looked at).
	static bool isMacBinaryFile(const char *nativePath);
	// The name a Macintosh file kept in MacBinary form under "name.bin" goes by to the game
	// ("name", which the folder archive and detection give it where the folder has nothing of
	// that name), or empty for a name without that ending.
	static String macBinaryPlainName(const String &name);
	// Takes over the stream (also on failure) and returns a stream on its data fork, or null when
	// it is not MacBinary.
	static SeekableReadStream *openDataForkFromMacBinary(SeekableReadStream *inStream);

	// Writes a MacBinary III file. The file name is stored as given, cut to 63 bytes (the most a
	// header holds; an empty name is refused). Dates are seconds since 1904 (0: none). False when
	// the stream fails.
	static bool writeMacBinary(WriteStream &out, const byte *dataFork, uint32 dataForkSize,
	                           const byte *resFork, uint32 resForkSize, const String &fileName,
	                           uint32 type, uint32 creator, uint32 creationDate = 0, uint32 modificationDate = 0);

private:
	struct ForkSource {
		bool exists = false;
		Path path;         // the file holding the fork
		uint32 offset = 0; // where the fork starts in it
		uint32 length = 0;
		bool whole = false; // the whole file is the fork
	};
	struct Resource {
		uint16 id;
		int32 nameOffset; // -1: none
		uint32 dataOffset;
		String name;
	};
	struct ResType {
		uint32 tag;
		Array<Resource> resources;
		// The first resource of each id and of each name, by its index in resources.
		HashMap<uint16, uint32> byId;
		HashMap<String, uint32> byName;
	};
	// Index of the first resource of each name over all types: its type, then its place there.
	struct NamedAt {
		uint32 type, resource;
	};

	bool findResourceFork(const Path &fileName);
	bool tryMacBinary(const Path &fileName);
	bool tryAppleDouble(const Path &fileName);
	bool tryRawFork(const Path &fileName);
	bool loadResourceMap();
	SeekableReadStream *openFork(const ForkSource &fork) const;
	const Resource *findResource(uint32 typeID, uint16 resID) const;
	SeekableReadStream *readResource(const Resource &res, uint32 typeID);

	Archive *_archive = nullptr;
	ForkSource _dataFork, _resFork;
	bool _isMacFile = false;
	String _baseFileName;
	uint32 _fileType = 0, _fileCreator = 0;

	ScopedPtr<SeekableReadStream> _resStream;
	uint32 _resDataOffset = 0, _resDataLength = 0;
	// Whether the resources' data, in the data area of dataLength bytes at dataOffset of the fork,
	// lie apart from one another.
	bool dataApart(SeekableReadStream &fork, uint32 dataOffset, uint32 dataLength) const;

	// Types in the order of the map, those the map lists twice taken as one; their index by tag.
	Array<ResType> _types;
	HashMap<uint32, uint32> _typeIndex;
	HashMap<String, NamedAt> _nameIndex;
	mutable uint64 _lookupSteps = 0;
	const ResType *findType(uint32 typeID) const;
	void indexResources();
};

} // End of namespace Common

#endif
