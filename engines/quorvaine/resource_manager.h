#ifndef QUORVAINE_RESOURCE_MANAGER_H
#define QUORVAINE_RESOURCE_MANAGER_H

#include "common/archive.h"
#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/types.h"

namespace Quorvaine {

// One archive set: the set character of "N:/" paths, its index and data file names and its
// search priority.
struct ArchiveSetInfo {
	char set;
	const char *indexName;
	const char *dataName;
	int priority;
};

const uint kArchiveSetCount = 3;
extern const ArchiveSetInfo kArchiveSets[kArchiveSetCount];
const int kMinDisc = 1;
const int kMaxDisc = 3;

// The single door to game data. Files lie in the disc folders "CD<n>/" below the game folder
// (on disc 1 also directly in the game folder), partly loose and partly in the disc's archive
// sets. A set-prefixed path ("1:/GRAPHIC/PAL/WAIT.PAL") is looked up in that set of the current
// disc, then loose; a plain path loose first, then in every set of the current disc.
class ResourceManager {
public:
	ResourceManager();
	~ResourceManager();

	void reset();
	int getCurrentDisc() const { return _currentDisc; }
	bool mountStartupArchives();
	// Mounts the disc's sets and unmounts the other discs'; a disc with no set at all is
	// refused and the current disc stays in use.
	bool setCurrentDisc(int disc);
	bool ensureDiscMounted(int disc);
	void unmountOtherDiscArchives(int disc);
	Common::Archive *getMountedDiscArchive(int disc, char set) const;
	Common::Archive *findArchiveForMember(char set, const Common::Path &path) const;
	bool hasInMountedArchives(const Common::Path &path) const;
	Common::SeekableReadStream *openFromMountedArchives(const Common::Path &path) const;

	// Like normalizeQuorvaineResourcePath, but a set prefix is kept as "N:/rest".
	Common::String normalizeResourcePath(const Common::String &path) const;
	bool hasFile(const Common::String &path) const;
	Common::SeekableReadStream *openFile(const Common::String &path) const;
	// Reads the whole file. False, with the array untouched, when the file is missing or
	// cannot be read completely.
	bool loadFile(const Common::String &path, Common::Array<byte> &bytes) const;
	// " (INDEX: member, stored in DATA)" when the file is a member of one of the disc's archives
	// (the damage lies in the index's record or in the data file); for a file not found, what kept it from the disc's archives (its
	// set's pair missing, in part or whole, or damaged); else empty: for the messages about a
	// file that cannot be used.
	Common::String sourceNote(const Common::String &path) const;
	void mountArchive(const Common::String &name, Common::Archive *archive, int priority, bool owned);

	// "quorvaine-disc-<disc>-xfile-<set>": the search-set name of a mounted archive.
	static Common::String discArchiveName(int disc, char set);

private:
	Common::String resolveDiscFilePath(int disc, const Common::String &name) const;
	Common::String resolveLooseFilePath(int disc, const Common::String &name) const;

	// What a file not found may be missing for: the disc's archive sets in which the game looks
	// for it, and what was wrong with each.
	Common::String missingNote(const Common::String &normalized) const;

	Common::SearchSet _archives;
	// By archive name: what left a disc's set unmounted or incomplete, naming the file.
	Common::HashMap<Common::String, Common::String> _setProblems;
	int _currentDisc;
};

} // End of namespace Quorvaine

#endif
