#include "common/fs-directory.h"
#include "common/macresman.h"
#include "common/textconsole.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Common {

FSDirectory::FSDirectory(const FSNode &node, int depth, bool flat) : _node(node), _depth(depth), _flat(flat) {
}

FSDirectory::FSDirectory(const Path &path, int depth, bool flat) : _node(path), _depth(depth), _flat(flat) {
}

FSDirectory::~FSDirectory() {
}

void FSDirectory::ensureCached() const {
	StackLock lock(_cacheMutex);
	if (_cached)
		return;
	_cached = true;
	if (!_node.isDirectory())
		return;
	_realRoot = realNativePath(_node.getPath().toString().c_str());
	cacheFolder(_node, Path(), _depth);
	// A Macintosh file kept in MacBinary form as "name.bin" is also the file "name" (its data
	// fork) when the folder has none of that name, as detection sees it; the Mac file reader
	// (MacResManager) still finds its forks under "name.bin".
	const Array<Path> scanned = _order;
	for (const Path &key : scanned) {
		const String plainName = MacResManager::macBinaryPlainName(key.toString());
		if (plainName.empty())
			continue;
		const Path plain(plainName);
		const Entry bin = _entries.find(key)->second;
		if (!bin._isDir && !_entries.contains(plain))
			addDataFork(plain, bin);
	}
}

const FSDirectory::Entry *FSDirectory::addDataFork(const Path &key, const Entry &bin) const {
	EntryMap::const_iterator known = _entries.find(key);
	if (known != _entries.end())
		return &known->second;
	if (!MacResManager::isMacBinaryFile(bin._node.getPath().toString().c_str()))
		return nullptr;
	Entry e;
	e._relPath = Path(MacResManager::macBinaryPlainName(bin._relPath.toString()));
	e._node = bin._node;
	e._isDir = false;
	e._dataFork = true;
	_entries[key] = e;
	_order.push_back(key);
	return &_entries[key];
}

void FSDirectory::cacheFolder(const FSNode &folder, const Path &prefix, int depthLeft) const {
	if (depthLeft <= 0)
		return;
	FSList children;
	if (!folder.getChildren(children, FSNode::kListAll, true))
		return;
	for (const FSNode &child : children) {
		// Entries reached through a symbolic link count only when the link stays inside the
		// folder; everything else lies inside because its parent does.
		struct stat st;
		if (lstat(child.getPath().toString().c_str(), &st) != 0)
			continue;
		if (S_ISLNK(st.st_mode) && !insideRoot(child))
			continue;
		const bool dir = child.isDirectory();
		// A file copied from a disc is a member under the name the game knows it by.
		const String name = dir ? child.getName() : discCopyName(child.getName());
		Path rel = _flat ? Path(name) : prefix.appendComponent(name);
		// A flat listing names only files; its folders are searched but not members.
		if (!(dir && _flat)) {
			EntryMap::iterator it = _entries.find(rel);
			if (it == _entries.end()) {
				Entry e;
				e._relPath = rel;
				e._node = child;
				e._isDir = dir;
				_entries[rel] = e;
				_order.push_back(rel);
			} else if (!dir && !it->second._isDir && (!_flat || it->second._node.getParent().getPath() == folder.getPath())) {
				// Files of one folder under one name: one is read, the others are kept to be told of.
				Entry &e = it->second;
				if (takesPrecedenceAmongTwins(child.getPath().toString(), e._node.getPath().toString())) {
					e._twins.push_back(e._node);
					e._node = child;
					e._relPath = rel;
				} else {
					e._twins.push_back(child);
				}
			}
		}
		if (dir)
			cacheFolder(child, prefix.appendComponent(child.getName()), depthLeft - 1);
	}
}

const FSDirectory::Entry *FSDirectory::lookup(const Path &path) const {
	if (path.empty() || path.escapesRoot())
		return nullptr;
	ensureCached();
	Path key = path.normalize();
	if (_flat) {
		// Flat members are single names; a path with folders never matches.
		if (key.splitComponents().size() != 1)
			return nullptr;
	}
	EntryMap::const_iterator it = _entries.find(key);
	if (it != _entries.end())
		return &it->second;
	if (_flat)
		return nullptr;
	const Entry *found = lookupOnDisk(key);
	if (found)
		return found;
	const Entry *bin = lookupOnDisk(key.append(".bin"));
	if (!bin || bin->_isDir)
		return nullptr;
	const Entry held = *bin;
	StackLock lock(_cacheMutex);
	return addDataFork(key, held);
}

const FSDirectory::Entry *FSDirectory::lookupOnDisk(const Path &key) const {
	// A file created after the folder was scanned: resolve the path one component at a time,
	// ignoring case, and remember it. Only the folders along the path are listed.
	Array<String> parts = key.splitComponents();
	if (parts.empty() || (int)parts.size() > _depth)
		return nullptr;
	StackLock lock(_cacheMutex);
	// What is known already (the scan's "name.bin" asked for on behalf of "name", or a file another
	// thread found meanwhile) is not added again: the listing would hold it once more each time.
	EntryMap::const_iterator known = _entries.find(key);
	if (known != _entries.end())
		return &known->second;
	FSNode node = _node;
	Path rel;
	for (const String &part : parts) {
		if (!node.isDirectory())
			return nullptr;
		// On names differing only in case, the first in byte order wins, as in the scan.
		const FSNode match = node.findChildIgnoringCase(part);
		if (!match.exists())
			return nullptr;
		struct stat st;
		if (lstat(match.getPath().toString().c_str(), &st) != 0 || (S_ISLNK(st.st_mode) && !insideRoot(match)))
			return nullptr;
		rel = rel.appendComponent(match.getName());
		node = match;
	}
	Entry e;
	e._relPath = rel;
	e._node = node;
	e._isDir = node.isDirectory();
	_entries[key] = e;
	_order.push_back(key);
	return &_entries[key];
}

bool FSDirectory::insideRoot(const FSNode &node) const {
	return liesInsideFolder(_realRoot, node.getPath().toString().c_str());
}

FSNode FSDirectory::getNodeForMember(const Path &path) const {
	const Entry *e = lookup(path);
	if (!e || e->_isDir || !insideRoot(e->_node))
		return FSNode();
	return e->_node;
}

bool FSDirectory::hasFile(const Path &path) const {
	const Entry *e = lookup(path);
	return e && !e->_isDir;
}


bool FSDirectory::isPathDirectory(const Path &path) const {
	const Entry *e = lookup(path);
	return e && e->_isDir;
}

int FSDirectory::listMembers(ArchiveMemberList &list) const {
	ensureCached();
	int n = 0;
	for (const Path &key : _order) {
		const Entry &e = _entries.find(key)->second;
		if (e._isDir)
			continue;
		list.push_back(ArchiveMemberPtr(new GenericArchiveMember(e._relPath, *this)));
		n++;
	}
	return n;
}

const ArchiveMemberPtr FSDirectory::getMember(const Path &path) const {
	const Entry *e = lookup(path);
	if (!e || e->_isDir)
		return ArchiveMemberPtr();
	return ArchiveMemberPtr(new GenericArchiveMember(e->_relPath, *this));
}

void FSDirectory::tellTwins(const Path &path) const {
	Array<FSNode> twins;
	FSNode read;
	{
		const Entry *e = lookup(path);
		StackLock lock(_cacheMutex);
		if (!e || e->_twins.empty() || e->_twinsTold)
			return;
		e->_twinsTold = true;
		twins = e->_twins;
		read = e->_node;
	}
	const String readPath = read.getPath().toString();
	for (const FSNode &twin : twins) {
		const String twinPath = twin.getPath().toString();
		if (nativeFileSize(twinPath.c_str()) < 0 || access(twinPath.c_str(), R_OK) != 0)
			warning("%s and %s are one file to the game (their names differ only in case or in a disc copy's ending) but %s is no file "
			        "that can be read: %s is read",
			        readPath.c_str(), twinPath.c_str(), twin.getName().c_str(), read.getName().c_str());
		else if (!nativeFilesHoldSameBytes(readPath.c_str(), twinPath.c_str()))
			warning("%s and %s are one file to the game (their names differ only in case or in a disc copy's ending) but hold different bytes: %s is read",
			        readPath.c_str(), twinPath.c_str(), read.getName().c_str());
	}
}

SeekableReadStream *FSDirectory::createReadStreamForMember(const Path &path) const {
	FSNode node = getNodeForMember(path);
	if (!node.isValid())
		return nullptr;
	tellTwins(path);
	SeekableReadStream *s = node.createReadStream();
	const Entry *e = lookup(path);
	if (s && e && e->_dataFork)
		s = MacResManager::openDataForkFromMacBinary(s);
	// Named as the game asked for it, relative to the folder.
	if (s)
		s->setStreamName(path.toString());
	return s;
}

bool FSDirectory::getChildren(const Path &path, Array<String> &list, FSNode::ListMode mode, bool hidden) const {
	if (path.isAbsolute() || path.escapesRoot())
		return false;
	ensureCached();
	Path folder = path.normalize();
	if (!folder.empty()) {
		if (_flat)
			return false;
		const Entry *e = lookup(folder);
		if (!e || !e->_isDir)
			return false;
	}
	Path::IgnoreCase_EqualTo eq;
	for (const Path &key : _order) {
		const Entry &e = _entries.find(key)->second;
		if (!_flat && !eq(e._relPath.getParent().normalize(), folder))
			continue;
		if ((e._isDir && !(mode & FSNode::kListDirectoriesOnly)) || (!e._isDir && !(mode & FSNode::kListFilesOnly)))
			continue;
		String name = e._relPath.baseName();
		if (!hidden && name.firstChar() == '.')
			continue;
		list.push_back(name);
	}
	return true;
}

} // End of namespace Common
