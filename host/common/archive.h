#ifndef COMMON_ARCHIVE_H
#define COMMON_ARCHIVE_H

#include "common/path.h"
#include "common/list.h"
#include "common/ptr.h"
#include "common/singleton.h"
#include "common/stream.h"
#include "common/fs.h"

namespace Common {

class Archive;

// One entry of an archive.
class ArchiveMember {
public:
	virtual ~ArchiveMember() {}
	// A new stream on the member's bytes, owned by the caller; null when it cannot be read.
	virtual SeekableReadStream *createReadStream() const = 0;
	// The last component of the member's path.
	virtual String getName() const = 0;
	virtual String getFileName() const { return getName(); }
	// The full path of the member inside its archive.
	virtual Path getPathInArchive() const = 0;
	virtual bool isDirectory() const { return false; }
};

typedef SharedPtr<ArchiveMember> ArchiveMemberPtr;
typedef List<ArchiveMemberPtr> ArchiveMemberList;

// A member that reads itself back through its archive's createReadStreamForMember.
class GenericArchiveMember : public ArchiveMember {
public:
	GenericArchiveMember(const Path &path, const Archive &parent) : _parent(parent), _path(path) {}
	SeekableReadStream *createReadStream() const override;
	String getName() const override { return _path.baseName(); }
	Path getPathInArchive() const override { return _path; }
	bool isDirectory() const override;

private:
	const Archive &_parent;
	Path _path;
};

enum AltStreamType {
	kAltStreamInvalid = 0,
	kAltStreamMacFinderInfo = 1,
	kAltStreamMacResourceFork = 2
};

// A collection of named members. The virtual slots are declared in a fixed order (engines'
// archives override them and rely on one layout); keep it.
class Archive {
public:
	virtual ~Archive() {}

	// Whether a member of this path exists. Look-ups of the host's own archives ignore case.
	virtual bool hasFile(const Path &path) const = 0;
	virtual bool isPathDirectory(const Path &path) const { (void)path; return false; }
	// Appends the members whose path matches the wildcard pattern ('*', '?', '#'), ignoring
	// case, and returns how many were added. The pattern is matched against the member's whole
	// path, where '*' also spans separators ("*.scr" finds "disc1/a.scr"); with
	// matchPathComponents the pattern and the path must have the same number of components and
	// each is matched on its own.
	virtual int listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool matchPathComponents = false) const;
	// Appends every member and returns how many were added.
	virtual int listMembers(ArchiveMemberList &list) const = 0;
	virtual const ArchiveMemberPtr getMember(const Path &path) const = 0;
	// A new stream on the member, owned by the caller, or null.
	virtual SeekableReadStream *createReadStreamForMember(const Path &path) const = 0;
	virtual SeekableReadStream *createReadStreamForMemberAltStream(const Path &path, AltStreamType altStreamType) const {
		(void)path; (void)altStreamType; return nullptr;
	}
	// In a set of archives: the member's stream from the archive after `starting` (from the
	// first one when null). A single archive answers only for itself.
	virtual SeekableReadStream *createReadStreamForMemberNext(const Path &path, const Archive *starting) const {
		return starting ? nullptr : createReadStreamForMember(path);
	}
	virtual char getPathSeparator() const { return '/'; }
	// The names of the entries directly inside `path` (the empty path: the top level). False
	// when the archive does not know folders.
	virtual bool getChildren(const Path &path, Array<String> &list, FSNode::ListMode mode = FSNode::kListAll, bool hidden = true) const {
		(void)path; (void)list; (void)mode; (void)hidden; return false;
	}
};

// A set of archives searched in order of priority.
//
// Order: the highest priority first; among equal priorities the archive added earlier is asked
// first and so wins a name that both hold. Names of entries are unique and compared ignoring
// case. Member paths that are absolute or climb out with ".." are refused by every look-up.
class SearchSet : public Archive {
public:
	SearchSet() {}
	~SearchSet() override;
	SearchSet(const SearchSet &) = delete;
	SearchSet &operator=(const SearchSet &) = delete;

	// Adds an archive under a name. With autoFree the set owns it and deletes it when it is
	// removed or the set is cleared. When the name is taken (or the archive is null) nothing is
	// added, and an owned archive is deleted at once.
	void add(const String &name, Archive *archive, int priority = 0, bool autoFree = true);
	// Adds the folder as an FSDirectory under a name. Nothing happens when the folder does not
	// exist.
	void addDirectory(const String &name, const Path &directory, int priority = 0, int depth = 1, bool flat = false);
	void addDirectory(const String &name, const FSNode &directory, int priority = 0, int depth = 1, bool flat = false);
	// The folder's own path as the name.
	void addDirectory(const FSNode &directory, int priority = 0, int depth = 1, bool flat = false);
	// Adds every sub-folder of `directory` whose path relative to it matches the pattern, one
	// component at a time ("qex#", "qex/program"), ignoring case; each is named by its full path.
	void addSubDirectoryMatching(const FSNode &directory, const String &pattern, int priority = 0, int depth = 1, bool flat = false);

	void remove(const String &name);
	bool hasArchive(const String &name) const;
	Archive *getArchive(const String &name) const;
	void setPriority(const String &name, int priority);
	void clear();

	bool hasFile(const Path &path) const override;
	bool isPathDirectory(const Path &path) const override;
	// Members of the same path in several archives are listed once, from the first archive.
	int listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool matchPathComponents = false) const override;
	int listMembers(ArchiveMemberList &list) const override;
	const ArchiveMemberPtr getMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMemberAltStream(const Path &path, AltStreamType altStreamType) const override;
	SeekableReadStream *createReadStreamForMemberNext(const Path &path, const Archive *starting) const override;
	bool getChildren(const Path &path, Array<String> &list, FSNode::ListMode mode = FSNode::kListAll, bool hidden = true) const override;

protected:
	struct Node {
		int _priority;
		String _name;
		Archive *_arc;
		ScopedPtr<Archive> _owned; // _arc when the set owns it
	};
	typedef List<Node> ArchiveNodeList;
	ArchiveNodeList _list;

	ArchiveNodeList::iterator find(const String &name);
	ArchiveNodeList::const_iterator find(const String &name) const;
	void insert(Node &&node);
	// What listArchive(archive, found) lists of each archive, a path listed once (from the first
	// archive that has it); the number added.
	template<class ListArchive>
	int listFirstOfEachPath(ArchiveMemberList &list, ListArchive listArchive) const;
};

// The search set behind every Common::File::open: the game folder, the folders and archives the
// running engine adds, and the host's data archives.
class SearchManager : public Singleton<SearchManager>, public SearchSet {
public:
	// Registers the game folder under the name "game" at priority 0, searched `depth` folder
	// levels deep with member paths relative to it. It is added before any engine archive, so on
	// a name clash with an archive of the same priority the game folder wins. Replaces an
	// earlier game folder.
	void setGameFolder(const FSNode &folder, int depth = 4);
	// Removes everything (between games and between tests).
	void reset() { clear(); }

private:
	friend class Singleton<SearchManager>;
	SearchManager() {}
};

} // End of namespace Common

DECLARE_SINGLETON(Common::SearchManager)

#define SearchMan Common::SearchManager::instance()

#endif
