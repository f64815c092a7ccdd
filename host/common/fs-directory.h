#ifndef COMMON_FS_DIRECTORY_H
#define COMMON_FS_DIRECTORY_H

#include "common/archive.h"
#include "common/hashmap.h"
#include "common/mutex.h"

namespace Common {

// A folder of the real file system seen as an archive.
//
// depth is the number of folder levels searched: 1 sees only the folder's own files, 2 also
// the files of its sub-folders, and so on. Not flat, a member below the top level is named by
// its path relative to the folder ("sub/name"); flat, every file is named by its last
// component alone. Look-up ignores case on every component, and a file copied from a disc is
// found by its name without the ISO 9660 version suffix and the dot that ends a name without
// extension ("MDIR.;1" as "Mdir"; listings give that name too). When files of one folder share a
// name that way (names differing only in case, a disc copy's name beside the plain one), the one
// takesPrecedenceAmongTwins puts first is read: one the process can read before one it cannot,
// then one with bytes before an empty one, then the first in byte order (so "DATA" before
// "data"); the first time it is opened, a warning names each other file that holds different
// bytes. A Macintosh file kept in MacBinary form as "name.bin" is also the member "name" (its data
// fork, looked up, opened and listed alike) when the folder has nothing of that name; the Mac file
// reader (MacResManager) opens it whole under "name.bin". Paths that are absolute or
// climb out with "..", and files that a symbolic link places outside the folder, are refused.
// The folder is scanned on first use; a file created later is found when it is looked up by
// name (the folders along its path are listed again), but listings show only what the scan saw.
class FSDirectory : public Archive {
public:
	explicit FSDirectory(const FSNode &node, int depth = 1, bool flat = false);
	explicit FSDirectory(const Path &path, int depth = 1, bool flat = false);
	~FSDirectory() override;

	const FSNode &getFSNode() const { return _node; }
	// The real file of a member, or an invalid node when there is none.
	FSNode getNodeForMember(const Path &path) const;

	bool hasFile(const Path &path) const override;
	bool isPathDirectory(const Path &path) const override;
	int listMembers(ArchiveMemberList &list) const override;
	const ArchiveMemberPtr getMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMember(const Path &path) const override;
	bool getChildren(const Path &path, Array<String> &list, FSNode::ListMode mode = FSNode::kListAll, bool hidden = true) const override;

private:
	struct Entry {
		Path _relPath;  // as the folder spells it (a disc copy's name without its ending)
		FSNode _node;
		bool _isDir;
		Array<FSNode> _twins;  // files of the folder under the same name, not read
		bool _dataFork = false;  // the member is the data fork of the MacBinary file _node ("name.bin")
		mutable bool _twinsTold = false;
	};
	typedef HashMap<Path, Entry, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> EntryMap;

	void ensureCached() const;
	void cacheFolder(const FSNode &folder, const Path &prefix, int depthLeft) const;
	const Entry *lookup(const Path &path) const;
	const Entry *lookupOnDisk(const Path &key) const;
	bool insideRoot(const FSNode &node) const;
	// Makes key, which the folder lacks, the data fork of the file entry bin ("key.bin") when that
	// is a MacBinary file; the entry made, or null. Called with the cache's lock held.
	const Entry *addDataFork(const Path &key, const Entry &bin) const;
	// Warns, once, of the other files under a member's name that hold different bytes.
	void tellTwins(const Path &path) const;

	FSNode _node;
	int _depth;
	bool _flat;
	mutable Mutex _cacheMutex;
	mutable bool _cached = false;
	mutable EntryMap _entries;
	mutable Array<Path> _order;  // keys in scan order, for listing
	mutable String _realRoot;
};

} // End of namespace Common

#endif
