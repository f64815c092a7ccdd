/*
 * Matches archive members against path patterns and presents many archives as one searchable set.
 * The set keeps its entries in a single list ordered from the highest priority to the lowest, and
 * look-ups walk it from the front, so position alone decides which archive answers first. Adding,
 * removing and changing a priority have to keep that order and carry ownership along with the
 * entry. The game folder enters the same list by its own rule, ahead of its equals instead of
 * behind them.
 */
#include "common/archive.h"
#include "common/fs-directory.h"
#include "common/hashmap.h"

namespace Common {

// The member holds only a reference to its archive and asks it again by path on each call, so the
// archive must outlive the member.
SeekableReadStream *GenericArchiveMember::createReadStream() const {
	return _parent.createReadStreamForMember(_path);
}

bool GenericArchiveMember::isDirectory() const {
	return _parent.isPathDirectory(_path);
}

namespace {

bool matchMemberPath(const Path &path, const Path &pattern, bool matchPathComponents) {
	if (!matchPathComponents)
		return path.matchPattern(pattern, true);
	StringArray a = path.splitComponents();
	StringArray b = pattern.splitComponents();
	// "disc1/a.scr" has two components and "*.scr" has one, so they do not match here, although
	// whole-path matching accepts the pair.
	if (a.size() != b.size())
		return false;
	for (uint32 i = 0; i < a.size(); i++)
		if (!matchString(a[i].c_str(), b[i].c_str(), true))
			return false;
	return true;
}

// Look-ups of member paths that are absolute or climb above the top are refused outright.
bool safeMemberPath(const Path &path) {
	// The empty path is refused as well, so asking the set whether "" is a directory gives false.
	return !path.empty() && !path.escapesRoot();
}

} // End of anonymous namespace

// Filters a full listing, so an archive that only provides listMembers gets pattern search for
// free. The result counts this call's additions, not what the list already held.
int Archive::listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool matchPathComponents) const {
	ArchiveMemberList all;
	listMembers(all);
	int n = 0;
	for (const ArchiveMemberPtr &m : all) {
		if (matchMemberPath(m->getPathInArchive(), pattern, matchPathComponents)) {
			list.push_back(m);
			n++;
		}
	}
	return n;
}

SearchSet::~SearchSet() {
	clear();
}

SearchSet::ArchiveNodeList::iterator SearchSet::find(const String &name) {
	for (ArchiveNodeList::iterator it = _list.begin(); it != _list.end(); ++it)
		if (it->_name.equalsIgnoreCase(name))
			return it;
	return _list.end();
}

SearchSet::ArchiveNodeList::const_iterator SearchSet::find(const String &name) const {
	for (ArchiveNodeList::const_iterator it = _list.begin(); it != _list.end(); ++it)
		if (it->_name.equalsIgnoreCase(name))
			return it;
	return _list.end();
}

void SearchSet::insert(Node &&node) {
	// After every entry of the same or a higher priority: equal priorities keep the order in
	// which they were added.
	ArchiveNodeList::iterator it = _list.begin();
	// With priorities 5, 0, 0 in the list, a new 0 goes last and a new 3 goes right after the 5.
	while (it != _list.end() && it->_priority >= node._priority)
		++it;
	_list.insert(it, std::move(node));
}

void SearchSet::add(const String &name, Archive *archive, int priority, bool autoFree) {
	// Ownership is taken before the checks, so the early return deletes a rejected archive and the
	// caller must not use the pointer afterwards. The set itself is left out, or adding it to
	// itself would delete it.
	ScopedPtr<Archive> owned(autoFree && archive != this ? archive : nullptr);
	if (!archive || find(name) != _list.end() || archive == this)
		return;
	Node n;
	n._priority = priority;
	n._name = name;
	n._arc = archive;
	n._owned = std::move(owned);
	insert(std::move(n));
}

void SearchSet::addDirectory(const String &name, const Path &directory, int priority, int depth, bool flat) {
	addDirectory(name, FSNode(directory), priority, depth, flat);
}

void SearchSet::addDirectory(const String &name, const FSNode &directory, int priority, int depth, bool flat) {
	if (!directory.isDirectory())
		return;
	add(name, new FSDirectory(directory, depth, flat), priority, true);
}

// Since the path serves as the name, adding the same folder again does nothing while the first
// entry is present.
void SearchSet::addDirectory(const FSNode &directory, int priority, int depth, bool flat) {
	addDirectory(directory.getPath().toString(), directory, priority, depth, flat);
}

void SearchSet::addSubDirectoryMatching(const FSNode &directory, const String &pattern, int priority, int depth, bool flat) {
	StringArray parts = Path(pattern).splitComponents();
	if (parts.empty() || !directory.isDirectory())
		return;
	FSList level;
	level.push_back(directory);
	for (uint32 i = 0; i < parts.size(); i++) {
		FSList next;
		for (const FSNode &folder : level) {
			FSList children;
			folder.getChildren(children, FSNode::kListDirectoriesOnly, true);
			for (const FSNode &c : children)
				if (matchString(c.getName().c_str(), parts[i].c_str(), true))
					next.push_back(c);
		}
		level.swap(next);
	}
	for (const FSNode &folder : level)
		addDirectory(folder.getPath().toString(), folder, priority, depth, flat);
}

void SearchSet::remove(const String &name) {
	ArchiveNodeList::iterator it = find(name);
	if (it == _list.end())
		return;
	// The archive goes after its entry has left the list.
	Node n = std::move(*it);
	_list.erase(it);
}

bool SearchSet::hasArchive(const String &name) const {
	return find(name) != _list.end();
}

Archive *SearchSet::getArchive(const String &name) const {
	ArchiveNodeList::const_iterator it = find(name);
	return it == _list.end() ? nullptr : it->_arc;
}

void SearchSet::setPriority(const String &name, int priority) {
	ArchiveNodeList::iterator it = find(name);
	// An unchanged priority must leave the entry alone: inserting it again would move it behind
	// its equals. With A before B, both at 0, B would then win the names they share.
	if (it == _list.end() || it->_priority == priority)
		return;
	// Moving the node out takes the ownership with it, so erasing the emptied entry does not
	// delete the archive.
	Node n = std::move(*it);
	_list.erase(it);
	n._priority = priority;
	insert(std::move(n));
}

void SearchSet::clear() {
	// First to last, each archive going after its entry has left the list.
	while (!_list.empty()) {
		// The node dies at the end of each pass, so an archive's destructor runs while the list is
		// intact and no longer holds that archive.
		Node n = std::move(_list.front());
		_list.pop_front();
	}
}

bool SearchSet::hasFile(const Path &path) const {
	if (!safeMemberPath(path))
		return false;
	for (const Node &n : _list)
		if (n._arc->hasFile(path))
			return true;
	return false;
}

bool SearchSet::isPathDirectory(const Path &path) const {
	if (!safeMemberPath(path))
		return false;
	for (const Node &n : _list)
		if (n._arc->isPathDirectory(path))
			return true;
	return false;
}

// The returned number can be lower than the sum of what the archives list. Paths are compared
// ignoring case and repeats within one archive are dropped too, but members already in the list
// before the call are not considered.
template<class ListArchive>
int SearchSet::listFirstOfEachPath(ArchiveMemberList &list, ListArchive listArchive) const {
	HashMap<Path, bool, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> seen;
	int count = 0;
	for (const Node &n : _list) {
		ArchiveMemberList found;
		listArchive(*n._arc, found);
		for (const ArchiveMemberPtr &m : found) {
			Path p = m->getPathInArchive();
			if (seen.contains(p))
				continue;
			seen[p] = true;
			list.push_back(m);
			count++;
		}
	}
	return count;
}

int SearchSet::listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool matchPathComponents) const {
	return listFirstOfEachPath(list, [&](const Archive &a, ArchiveMemberList &found) {
		a.listMatchingMembers(found, pattern, matchPathComponents);
	});
}

int SearchSet::listMembers(ArchiveMemberList &list) const {
	return listFirstOfEachPath(list, [](const Archive &a, ArchiveMemberList &found) { a.listMembers(found); });
}

// The first archive that reports the file settles the answer, even if the member it returns is
// null.
const ArchiveMemberPtr SearchSet::getMember(const Path &path) const {
	if (!safeMemberPath(path))
		return ArchiveMemberPtr();
	for (const Node &n : _list)
		if (n._arc->hasFile(path))
			return n._arc->getMember(path);
	return ArchiveMemberPtr();
}

SeekableReadStream *SearchSet::createReadStreamForMember(const Path &path) const {
	if (!safeMemberPath(path))
		return nullptr;
	for (const Node &n : _list) {
		// A null stream does not end the search: a member that one archive cannot open may still
		// come from a later one.
		SeekableReadStream *s = n._arc->createReadStreamForMember(path);
		if (s)
			return s;
	}
	return nullptr;
}

SeekableReadStream *SearchSet::createReadStreamForMemberAltStream(const Path &path, AltStreamType altStreamType) const {
	if (!safeMemberPath(path))
		return nullptr;
	for (const Node &n : _list) {
		SeekableReadStream *s = n._arc->createReadStreamForMemberAltStream(path, altStreamType);
		if (s)
			return s;
	}
	return nullptr;
}

SeekableReadStream *SearchSet::createReadStreamForMemberNext(const Path &path, const Archive *starting) const {
	if (!safeMemberPath(path))
		return nullptr;
	ArchiveNodeList::const_iterator it = _list.begin();
	// The starting archive is found by its address. Passing the archive that answered last
	// therefore steps on to the next copy of the file, while one that is not in the set gives null
	// and does not restart from the front.
	if (starting) {
		while (it != _list.end() && it->_arc != starting)
			++it;
		if (it == _list.end())
			return nullptr;
		++it;
	}
	for (; it != _list.end(); ++it) {
		SeekableReadStream *s = it->_arc->createReadStreamForMember(path);
		if (s)
			return s;
	}
	return nullptr;
}

// True means that at least one archive answered for the folder, even with no names. Unlike the
// member listings, names already in the list when the call starts also count as duplicates.
bool SearchSet::getChildren(const Path &path, Array<String> &list, FSNode::ListMode mode, bool hidden) const {
	bool any = false;
	for (const Node &n : _list) {
		Array<String> names;
		if (!n._arc->getChildren(path, names, mode, hidden))
			continue;
		any = true;
		for (const String &name : names) {
			bool dup = false;
			for (const String &have : list)
				if (have.equalsIgnoreCase(name)) {
					dup = true;
					break;
				}
			if (!dup)
				list.push_back(name);
		}
	}
	return any;
}

void SearchManager::setGameFolder(const FSNode &folder, int depth) {
	// The old folder goes first, so a new one that is not a directory leaves the set with no
	// "game" entry. It also frees the name, which is not checked again below.
	remove("game");
	if (!folder.isDirectory())
		return;
	// Put it ahead of every other entry of priority 0 already present.
	Node n;
	n._priority = 0;
	n._name = "game";
	n._arc = new FSDirectory(folder, depth, false);
	n._owned.reset(n._arc);
	ArchiveNodeList::iterator it = _list.begin();
	// Stops at the first entry of priority 0 or lower, where insert() would pass the equal ones.
	// With priorities 5, 0, -1 the game folder lands between the 5 and the 0.
	while (it != _list.end() && it->_priority > 0)
		++it;
	_list.insert(it, std::move(n));
}

} // End of namespace Common

DEFINE_SINGLETON(Common::SearchManager)
