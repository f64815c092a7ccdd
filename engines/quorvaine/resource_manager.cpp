/*
 * Finds and opens game files, either loose on the search path or inside the index and data pairs
 * of the active disc. Switching discs mounts the new disc's archives, removes those of the others
 * and only then changes the current disc number, which the lookups use to build archive names.
 * Each path is first normalised; a digit prefix such as "2:/" picks one archive set, while a bare
 * path prefers a loose file and then tries the sets in table order. Problems met while mounting
 * are kept by archive name, so that a later message about a missing file can say why.
 */
#include "quorvaine/resource_manager.h"

#include "common/debug.h"
#include "common/ptr.h"
#include "common/textconsole.h"

#include "quorvaine/archive.h"

namespace Quorvaine {

// The character is what a path prefix names: "2:/" means the second row. Lookups without a prefix
// go through the rows from top to bottom, and the falling priorities agree with that order.
const ArchiveSetInfo kArchiveSets[kArchiveSetCount] = {
	{ '1', "INDEX.001", "QUORVAN.DAT", 30 },
	{ '2', "INDEX.002", "SOUND.DAT", 29 },
	{ '3', "INDEX.003", "QUORVAN2.DAT", 28 }
};

namespace {

const char *const kLooseFilesName = "quorvaine-loose-files";

// "//A/B" becomes "A/B"; a text of slashes alone becomes empty, which the callers treat as no
// file.
Common::String stripLeadingSlashes(const Common::String &text) {
	uint32 n = 0;
	while (n < text.size() && text[n] == '/')
		n++;
	return n ? text.substr(n) : text;
}

// Any digit passes, also one without a row in the table, so callers still have to look the set up
// and handle null. The third character must be a slash: "1:A" is not a prefix.
bool hasSetPrefix(const Common::String &text) {
	return text.size() > 2 && text[0] >= '0' && text[0] <= '9' && text[1] == ':' && text[2] == '/';
}

const ArchiveSetInfo *findArchiveSet(char set) {
	for (uint i = 0; i < kArchiveSetCount; i++) {
		if (kArchiveSets[i].set == set)
			return &kArchiveSets[i];
	}
	return nullptr;
}

// Builds the path without checking that it exists: disc 2 and "/SOUND.DAT" give "CD2/SOUND.DAT".
Common::String discFolderPath(int disc, const Common::String &name) {
	return Common::String::format("CD%d/%s", disc, stripLeadingSlashes(name).c_str());
}

} // End of anonymous namespace

ResourceManager::ResourceManager() : _currentDisc(1) {
	reset();
}

ResourceManager::~ResourceManager() {
	_archives.clear();
}

// Back to disc 1 with no disc archive mounted; setCurrentDisc or mountStartupArchives has to
// follow before archived files can be found.
void ResourceManager::reset() {
	_archives.clear();
	_setProblems.clear();
	_currentDisc = 1;
	// Not owned: the search manager is a global of the host, and clearing this set must not delete
	// it.
	_archives.add(kLooseFilesName, &SearchMan, 0, false);
}

// The key shared by the mounted archives and the recorded problems, so both must be built here.
// Disc 2, set 3 gives "quorvaine-disc-2-xfile-3".
Common::String ResourceManager::discArchiveName(int disc, char set) {
	return Common::String::format("quorvaine-disc-%d-xfile-%c", disc, set);
}

bool ResourceManager::mountStartupArchives() {
	return setCurrentDisc(_currentDisc);
}

Common::String ResourceManager::resolveDiscFilePath(int disc, const Common::String &name) const {
	const Common::String stripped = stripLeadingSlashes(name);
	if (stripped.empty())
		return Common::String();
	const Common::String onDisc = discFolderPath(disc, stripped);
	if (SearchMan.hasFile(Common::Path(onDisc, '/')))
		return onDisc;
	// Files outside a disc folder count as disc 1 only. Otherwise an index in the game's root
	// would be taken for the same set of every disc.
	if (disc == 1 && SearchMan.hasFile(Common::Path(stripped, '/')))
		return stripped;
	return Common::String();
}

// Differs from resolveDiscFilePath in one point: a file outside the disc folders is accepted
// whichever disc is active. The disc's own folder still comes first.
Common::String ResourceManager::resolveLooseFilePath(int disc, const Common::String &name) const {
	const Common::String stripped = stripLeadingSlashes(name);
	if (stripped.empty())
		return Common::String();
	const Common::String onDisc = discFolderPath(disc, stripped);
	if (SearchMan.hasFile(Common::Path(onDisc, '/')))
		return onDisc;
	if (SearchMan.hasFile(Common::Path(stripped, '/')))
		return stripped;
	return Common::String();
}

// Mounts whatever sets of the disc are not mounted yet and leaves other discs alone. One usable
// set is enough for true; a missing or damaged set is skipped, not fatal.
bool ResourceManager::ensureDiscMounted(int disc) {
	if (disc <= 0)
		return false;
	bool mounted = false;
	for (uint i = 0; i < kArchiveSetCount; i++) {
		const ArchiveSetInfo &info = kArchiveSets[i];
		const Common::String name = discArchiveName(disc, info.set);
		// Already mounted from an earlier call; adding it again would put a second archive under
		// the same name.
		if (_archives.hasArchive(name)) {
			mounted = true;
			continue;
		}
		const Common::String indexPath = resolveDiscFilePath(disc, info.indexName);
		const Common::String dataPath = resolveDiscFilePath(disc, info.dataName);
		// The set is about to be tried afresh, so what an earlier try recorded no longer holds.
		_setProblems.erase(name);
		if (indexPath.empty() || dataPath.empty()) {
			debugC(1, kDebugArchives, "Quorvaine: missing archive files for disc %d set %c (%s + %s)", disc, info.set,
			       info.indexName, info.dataName);
			// A set may be absent from a disc; half a pair is a damaged one.
			if (!indexPath.empty() || !dataPath.empty()) {
				// Exactly one of the two paths is empty here, so the half that is there tells
				// which one is missing. With only CD2/INDEX.002 present, the note reads
				// "CD2/SOUND.DAT is missing".
				const bool indexThere = !indexPath.empty();
				const Common::String missing = discFolderPath(disc, indexThere ? info.dataName : info.indexName);
				_setProblems[name] = missing + " is missing";
				Common::fileWarning(indexThere ? indexPath : dataPath, "its %s %s is missing; the archive is not used",
				                    indexThere ? "data file" : "index", missing.c_str());
			}
			continue;
		}
		Common::ScopedPtr<XFileArchive> archive(new XFileArchive());
		const bool opened = archive->open(indexPath, dataPath);
		// Recorded before the result is looked at, so an archive that opened but still reports a
		// problem is mounted and keeps its note.
		if (!archive->problem().empty())
			_setProblems[name] = archive->problem();
		if (!opened) {
			debugC(1, kDebugArchives, "Quorvaine: failed to mount disc %d set %c from %s + %s", disc, info.set,
			       indexPath.c_str(), dataPath.c_str());
			Common::fileWarning(indexPath, "the archive is not used (%s)", archive->problem().c_str());
			continue;
		}
		// Ownership passes to the archive set here, which deletes the archive on removal. On the
		// failure path above, the scoped pointer deletes it instead.
		mountArchive(name, archive.release(), info.priority, true);
		debugC(1, kDebugArchives, "Quorvaine: mounted disc %d set %c from %s + %s", disc, info.set, indexPath.c_str(),
		       dataPath.c_str());
		mounted = true;
	}
	return mounted;
}

void ResourceManager::unmountOtherDiscArchives(int disc) {
	// Covers just the disc numbers from kMinDisc to kMaxDisc; an archive mounted under a number
	// outside them would stay.
	for (int other = kMinDisc; other <= kMaxDisc; other++) {
		if (other == disc)
			continue;
		for (uint i = 0; i < kArchiveSetCount; i++) {
			const Common::String name = discArchiveName(other, kArchiveSets[i].set);
			if (_archives.hasArchive(name)) {
				debugC(1, kDebugArchives, "Quorvaine: unmounted disc %d set %c", other, kArchiveSets[i].set);
				_archives.remove(name);
			}
		}
	}
}

bool ResourceManager::setCurrentDisc(int disc) {
	// The new disc is mounted before the old one is let go. If none of its sets can be used, the
	// old archives and the current disc number remain as they were.
	if (disc <= 0 || !ensureDiscMounted(disc))
		return false;
	unmountOtherDiscArchives(disc);
	_currentDisc = disc;
	debugC(1, kDebugArchives, "Quorvaine: switched active disc to %d", disc);
	return true;
}

Common::Archive *ResourceManager::getMountedDiscArchive(int disc, char set) const {
	return _archives.getArchive(discArchiveName(disc, set));
}

// Null both when the set is not mounted for the active disc and when it does not list the path.
// Listing a file does not promise that it opens.
Common::Archive *ResourceManager::findArchiveForMember(char set, const Common::Path &path) const {
	Common::Archive *archive = getMountedDiscArchive(_currentDisc, set);
	return archive && archive->hasFile(path) ? archive : nullptr;
}

bool ResourceManager::hasInMountedArchives(const Common::Path &path) const {
	for (uint i = 0; i < kArchiveSetCount; i++) {
		if (findArchiveForMember(kArchiveSets[i].set, path))
			return true;
	}
	return false;
}

Common::SeekableReadStream *ResourceManager::openFromMountedArchives(const Common::Path &path) const {
	for (uint i = 0; i < kArchiveSetCount; i++) {
		Common::Archive *archive = getMountedDiscArchive(_currentDisc, kArchiveSets[i].set);
		if (!archive)
			continue;
		Common::SeekableReadStream *stream = archive->createReadStreamForMember(path);
		// A set that gives no stream, even for a file it lists, does not end the search; the next
		// row is tried.
		if (stream)
			return stream;
	}
	return nullptr;
}

// Brings the spellings found in game data to one form. "1:\GRAPHIC\A.FST" becomes
// "1:/GRAPHIC/A.FST" and keeps its set, while "C:\GRAPHIC\A.FST" loses its drive and becomes
// "GRAPHIC/A.FST".
Common::String ResourceManager::normalizeResourcePath(const Common::String &path) const {
	Common::String text = path;
	// Comes first because the tests below look for forward slashes only.
	text.replace('\\', '/');
	while (text.hasPrefix("./"))
		text.erase(0, 2);
	// The digit prefix has to be handled before the drive test below, which matches any character
	// before the colon and would strip the set.
	if (hasSetPrefix(text)) {
		const Common::String rest = stripLeadingSlashes(text.substr(3));
		return Common::String::format("%c:/%s", text[0], rest.c_str());
	}
	if (text.size() > 2 && text[1] == ':' && text[2] == '/')
		text.erase(0, 3);
	return stripLeadingSlashes(text);
}

bool ResourceManager::hasFile(const Common::String &path) const {
	const Common::String normalized = normalizeResourcePath(path);
	if (normalized.empty())
		return false;
	if (hasSetPrefix(normalized)) {
		const ArchiveSetInfo *info = findArchiveSet(normalized[0]);
		const Common::String rest = normalized.substr(3);
		if (!info || rest.empty())
			return false;
		if (findArchiveForMember(info->set, Common::Path(rest, '/')))
			return true;
		return !resolveDiscFilePath(_currentDisc, rest).empty();
	}
	if (hasInMountedArchives(Common::Path(normalized, '/')))
		return true;
	// Archives are asked first here, though openFile prefers the loose file of a bare path; for a
	// yes or no answer the order makes no difference.
	return !resolveLooseFilePath(_currentDisc, normalized).empty();
}

Common::SeekableReadStream *ResourceManager::openFile(const Common::String &path) const {
	const Common::String normalized = normalizeResourcePath(path);
	if (normalized.empty())
		return nullptr;

	Common::SeekableReadStream *stream = nullptr;
	// With a prefix the named set comes first and the disc's loose files serve as fallback.
	// Without one it is the other way round, so a loose file replaces the archived one of the same
	// name.
	if (hasSetPrefix(normalized)) {
		const ArchiveSetInfo *info = findArchiveSet(normalized[0]);
		const Common::String rest = normalized.substr(3);
		if (info && !rest.empty()) {
			Common::Archive *archive = findArchiveForMember(info->set, Common::Path(rest, '/'));
			if (archive)
				stream = archive->createReadStreamForMember(Common::Path(rest, '/'));
		}
		if (!stream && !rest.empty()) {
			const Common::String loose = resolveDiscFilePath(_currentDisc, rest);
			if (!loose.empty())
				stream = SearchMan.createReadStreamForMember(Common::Path(loose, '/'));
		}
	} else {
		const Common::String loose = resolveLooseFilePath(_currentDisc, normalized);
		if (!loose.empty())
			stream = SearchMan.createReadStreamForMember(Common::Path(loose, '/'));
		if (!stream)
			stream = openFromMountedArchives(Common::Path(normalized, '/'));
	}

	debugC(3, kDebugArchives, "Quorvaine: openFile(disc=%d, '%s' -> '%s') %s", _currentDisc, path.c_str(),
	       normalized.c_str(), stream ? "hit" : "miss");
	return stream;
}

bool ResourceManager::loadFile(const Common::String &path, Common::Array<byte> &bytes) const {
	Common::ScopedPtr<Common::SeekableReadStream> stream(openFile(path));
	if (!stream)
		return false;
	const int64 size = stream->size();
	// Keeps the size within what the 32-bit casts below can carry.
	if (size < 0 || size > 0x7FFFFFFF)
		return false;
	Common::Array<byte> data;
	data.resize((uint32)size);
	const uint32 got = size ? stream->read(data.data(), (uint32)size) : 0;
	// A short read fails the whole load, so a caller never gets a partly filled array.
	if (got != (uint32)size || stream->err())
		return false;
	// The caller's array changes only on success; after any failure it still holds what it held.
	// An empty file succeeds and leaves it empty.
	bytes.swap(data);
	return true;
}

// Text to append to a message about this file, with its own leading space and brackets, or empty
// when there is nothing to add. The file is opened again to learn where it comes from.
Common::String ResourceManager::sourceNote(const Common::String &path) const {
	Common::ScopedPtr<Common::SeekableReadStream> stream(openFile(path));
	if (!stream)
		return missingNote(normalizeResourcePath(path));
	if (!stream->getStreamName().contains(": "))
		return Common::String();
	return " (" + stream->getStreamName() + ")";
}

Common::String ResourceManager::missingNote(const Common::String &normalized) const {
	const bool prefixed = hasSetPrefix(normalized);
	const ArchiveSetInfo *named = prefixed ? findArchiveSet(normalized[0]) : nullptr;
	// A prefix digit without a row in the table names no archive that could be reported on.
	if (prefixed && !named)
		return Common::String();
	const Common::Path member(prefixed ? normalized.substr(3) : normalized, '/');
	Common::String note;
	for (uint i = 0; i < kArchiveSetCount; i++) {
		const ArchiveSetInfo &info = kArchiveSets[i];
		// A prefixed path gets a word on its own set only; a bare path gathers one from every set
		// that has something to tell.
		if (named && named != &info)
			continue;
		const Common::String name = discArchiveName(_currentDisc, info.set);
		Common::HashMap<Common::String, Common::String>::const_iterator problem = _setProblems.find(name);
		Common::String told;
		// A recorded problem wins over the other findings, even for a set that is mounted.
		if (problem != _setProblems.end())
			told = problem->second;
		else if (!_archives.hasArchive(name)) {
			// For a bare path an absent set is left out, since a disc need not carry every set.
			if (named)
				told = Common::String::format("neither %s nor %s is there", discFolderPath(_currentDisc, info.indexName).c_str(),
				                              discFolderPath(_currentDisc, info.dataName).c_str());
		} else if (findArchiveForMember(info.set, member))
			told = Common::String::format("%s lists it, but it does not read from %s",
			                              resolveDiscFilePath(_currentDisc, info.indexName).c_str(),
			                              resolveDiscFilePath(_currentDisc, info.dataName).c_str());
		else if (named)
			told = Common::String::format("not in %s", resolveDiscFilePath(_currentDisc, info.indexName).c_str());
		// The first finding opens the bracket and later ones follow after a semicolon, giving for
		// example " (CD1/SOUND.DAT is missing; CD1/INDEX.003 is missing)".
		if (!told.empty())
			note += (note.empty() ? " (" : "; ") + told;
	}
	// The bracket is closed only if one was opened.
	return note.empty() ? note : note + ")";
}

void ResourceManager::mountArchive(const Common::String &name, Common::Archive *archive, int priority, bool owned) {
	_archives.add(name, archive, priority, owned);
}

} // End of namespace Quorvaine
