/*
 * Identifies games by comparing the files of a folder with an engine's table of descriptions.
 * collectFiles walks the folder into a map from names to paths and sizes, compareFiles checks one
 * description against that map, and detectGamesFromFiles keeps the descriptions with the most
 * matched files. unknownEditionFiles uses the same comparison to report files that have a known
 * name but another size or MD5. Sums and read errors are stored in the map's entries when first
 * needed, so later descriptions reuse them.
 */
#include "engines/advancedDetector.h"

#include "common/config-manager.h"
#include "common/fs.h"
#include "common/gui-options.h"
#include "common/language.h"
#include "common/macresman.h"
#include "common/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

AdvancedMetaEngineDetection::AdvancedMetaEngineDetection(const void *descs, uint descItemSize, const PlainGameDescriptor *gameIds)
	: _gameDescriptors((const byte *)descs), _descItemSize(descItemSize), _gameIds(gameIds), _flags(0), _maxScanDepth(1),
	  _directoryGlobs(nullptr), _md5Bytes(5000) {
}

const ADGameDescription *AdvancedMetaEngineDetection::getDescription(uint index) const {
	// The step is descItemSize, not sizeof(ADGameDescription), because a table's records may be
	// larger and merely begin with that struct. A null gameId marks the end of the table, so index
	// must not go beyond that entry.
	const ADGameDescription *d = (const ADGameDescription *)(_gameDescriptors + (size_t)index * _descItemSize);
	return d->gameId ? d : nullptr;
}

uint AdvancedMetaEngineDetection::getDescriptionCount() const {
	uint n = 0;
	while (_gameDescriptors && getDescription(n))
		n++;
	return n;
}

PlainGameList AdvancedMetaEngineDetection::getSupportedGames() const {
	PlainGameList list;
	for (const PlainGameDescriptor *g = _gameIds; g && g->gameId; ++g)
		list.push_back(*g);
	return list;
}

PlainGameDescriptor AdvancedMetaEngineDetection::findGame(const char *gameId) const {
	for (const PlainGameDescriptor *g = _gameIds; g && g->gameId && gameId; ++g)
		if (Common::String(g->gameId).equalsIgnoreCase(gameId))
			return *g;
	// Two null fields mean the id is unknown; detectGamesFromFiles then uses the id itself as the
	// description.
	PlainGameDescriptor none = { nullptr, nullptr };
	return none;
}

namespace {

// Detection sees the files the game's folder archive opens when the game runs: none that a
// symbolic link places outside the folder (nor one that loops), none that cannot be read.
void scanFolder(const Common::String &realRoot, const Common::String &folder, const Common::String &prefix, uint depthLeft,
                const char *const *globs, AdvancedMetaEngineDetection::FileMap &files, Common::StringArray *unreadable) {
	DIR *dir = opendir(folder.c_str());
	// A folder that memory cannot be found to list is not one without the game's files.
	if (!dir && errno == ENOMEM)
		throw std::bad_alloc();
	if (!dir) {
		// One that cannot be read is told where nothing is found (a folder the player may not read).
		if (unreadable && errno != ENOENT)
			unreadable->push_back(folder + " (" + strerror(errno) + ")");
		// A folder that cannot be opened adds no files, but the scan of the other folders goes on.
		return;
	}
	Common::StringArray names;
	while (struct dirent *e = readdir(dir)) {
		Common::String name(e->d_name);
		if (name != "." && name != "..")
			names.push_back(name);
	}
	closedir(dir);
	// readdir promises no order. Sorting keeps the first-met rule further down from depending on
	// how the file system lists its entries.
	std::sort(names.begin(), names.end());
	// The files the folder archive reads under each name (see FSDirectory): one of several whose
	// names differ only in case or in a disc copy's ending.
	struct Used {
		Common::String name;
		int64 size;
	};
	Common::HashMap<Common::String, Used, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> used;
	struct Seen {
		struct stat st;
		bool usable;
	};
	Common::Array<Seen> seen;
	// Every name the folder archive has an entry under (of a file, a folder or what it cannot read).
	Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> named;
	for (const Common::String &name : names) {
		const Common::String path = folder + "/" + name;
		struct stat st;
		// lstat looks at the entry itself. For a link whose target lies inside realRoot, stat then
		// overwrites st with the target's data, so the type and size tests below apply to the file
		// behind the link.
		const bool ok = lstat(path.c_str(), &st) == 0 &&
		                !(S_ISLNK(st.st_mode) && (!Common::liesInsideFolder(realRoot, path.c_str()) || stat(path.c_str(), &st) != 0));
		// Unusable names get an entry too, so that seen[i] belongs to names[i] in the second pass.
		seen.push_back(Seen{ st, ok });
		if (ok)
			named.setVal(Common::discCopyName(name), true);
		if (!ok || !S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0)
			continue;
		const Common::String key = Common::discCopyName(name);
		const Used candidate = { name, (int64)st.st_size };
		if (!used.contains(key) || Common::takesPrecedenceAmongTwins(path, folder + "/" + used[key].name))
			used.setVal(key, candidate);
	}
	// A file is known by its path below the folder searched and by its name alone; the first
	// file met under each keeps it.
	auto record = [&](const Common::String &key, const Common::String &path, int64 size) {
		AdvancedMetaEngineDetection::FileProperties props;
		props.size = size;
		props.path = path;
		// With prefix "data/" and key "a.dat" the file is entered as "data/a.dat" and as "a.dat";
		// in the top folder the prefix is empty and one entry is enough. Subfolders are scanned
		// where their names sort, so the holder of the plain name can be a file from a subfolder.
		if (!prefix.empty() && !files.contains(prefix + key))
			files.setVal(prefix + key, props);
		if (!files.contains(key))
			files.setVal(key, props);
	};
	for (uint32 i = 0; i < names.size(); i++) {
		const Common::String &name = names[i];
		Common::String path = folder + "/" + name;
		const struct stat &st = seen[i].st;
		if (!seen[i].usable)
			continue;
		if (S_ISDIR(st.st_mode)) {
			// depthLeft counts the current folder: 1 stops here, 2 allows one level below. Without
			// globs no subfolder is entered.
			if (depthLeft <= 1 || !globs)
				continue;
			bool wanted = false;
			for (const char *const *g = globs; *g; ++g)
				if (Common::matchString(name.c_str(), *g, true))
					wanted = true;
			if (wanted)
				scanFolder(realRoot, path, prefix + name + "/", depthLeft - 1, globs, files, unreadable);
		} else if (S_ISREG(st.st_mode) && used.contains(Common::discCopyName(name)) && used[Common::discCopyName(name)].name == name) {
			// Of several twins, the one chosen in the first pass gets here, so path and size come
			// from the same file.
			record(Common::discCopyName(name), path, (int64)st.st_size);
		}
	}
	// A Macintosh file kept in MacBinary form as "name.bin" is the file "name" to the game (see
	// MacResManager, and the folder archive serves its data fork under that name, FSDirectory)
	// when the folder has nothing of that name.
	for (const auto &u : used) {
		const Common::String name = Common::MacResManager::macBinaryPlainName(u.first);
		if (name.empty() || named.contains(name))
			continue;
		const Common::String path = folder + "/" + u.second.name;
		// The name tests come first, so files that fail them are not examined for the format.
		if (Common::MacResManager::isMacBinaryFile(path.c_str()))
			record(name, path, u.second.size);
	}
}

} // End of anonymous namespace

AdvancedMetaEngineDetection::FileMap AdvancedMetaEngineDetection::collectFiles(const Common::String &folder,
                                                                               Common::StringArray *unreadableFolders) const {
	FileMap files;
	// The real path of the top folder is passed down unchanged, so links in subfolders are also
	// judged against the top folder and not against their own.
	scanFolder(Common::realNativePath(folder.c_str()), folder, Common::String(), MAX<uint>(_maxScanDepth, 1), _directoryGlobs, files,
	           unreadableFolders);
	return files;
}

// False means a listed file is missing, and the arrays may then already hold names from the files
// before it. True alone is not a match: the caller must also look at differing and unreadable.
bool AdvancedMetaEngineDetection::compareFiles(const ADGameDescription &desc, const FileMap &files, Common::StringArray &matched,
                                               Common::StringArray &differing, Common::StringArray &unreadable) const {
	// A list that fills all kADMaxFiles places needs no closing entry.
	for (const ADGameFileDescription *f = desc.filesDescriptions; f < desc.filesDescriptions + kADMaxFiles && f->fileName; ++f) {
		FileMap::const_iterator it = files.find(f->fileName);
		if (it == files.end())
			return false;
		const FileProperties &props = it->second;
		// The size costs no reading, so it is compared first; a file of the wrong size is not
		// hashed.
		bool differs = f->fileSize != AD_NO_SIZE && f->fileSize != props.size;
		const Common::String asNamed = props.path.substr(props.path.findLastOf('/') + 1);
		if (!differs && f->md5) {
			// The sum or the error stays in the map's entry even though the map is const here. A
			// file that failed to read is not tried again for the next description.
			if (props.md5.empty() && !props.readError)
				props.md5 = computeFileMD5(props.path, _md5Bytes, &props.readError);
			if (props.readError) {
				unreadable.push_back(asNamed + " (" + strerror(props.readError) + ")");
				continue;
			}
			differs = !props.md5.equalsIgnoreCase(f->md5);
		}
		// differing receives the name as it is on disk, matched the key the map holds it under.
		if (differs)
			differing.push_back(asNamed);
		else
			matched.push_back(it->first);
	}
	return true;
}

DetectedGames AdvancedMetaEngineDetection::detectGamesFromFiles(const FileMap &files, const Common::String &folder) const {
	DetectedGames found;
	int bestWeight = 0;
	uint count = getDescriptionCount();
	for (uint i = 0; i < count; i++) {
		const ADGameDescription *desc = getDescription(i);
		Common::StringArray matched, differing, unreadable;
		// A description that lists no files would pass the comparison with nothing matched, so an
		// empty matched is refused as well.
		if (!compareFiles(*desc, files, matched, differing, unreadable) || !differing.empty() || !unreadable.empty() || matched.empty())
			continue;
		const int weight = (int)matched.size();
		// Weights of 2, 3, 3 and 1 leave the two descriptions with 3, in table order: the first 3
		// clears the list, the second joins it, and the 1 is passed over.
		if (weight < bestWeight)
			continue;
		if (weight > bestWeight) {
			found.clear();
			bestWeight = weight;
		}
		DetectedGame game;
		game.engineId = getName();
		game.gameId = desc->gameId;
		PlainGameDescriptor plain = findGame(desc->gameId);
		game.description = plain.description ? plain.description : desc->gameId;
		game.extra = desc->extra ? desc->extra : "";
		// The flag just keeps extra out of the description text; game.extra holds it either way.
		if (!game.extra.empty() && !(_flags & kADFlagUseExtraAsHint))
			game.description += " (" + game.extra + ")";
		game.language = desc->language;
		game.platform = desc->platform;
		game.guiOptions = desc->guiOptions ? desc->guiOptions : "";
		game.path = folder;
		game.matchedFiles = matched;
		game.descIndex = (int)i;
		// This points into the engine's table, which therefore has to outlive the result.
		game.desc = desc;
		found.push_back(game);
	}
	return found;
}

Common::StringArray AdvancedMetaEngineDetection::unknownEditionFiles(const FileMap &files, Common::StringArray *unreadable) const {
	Common::StringArray odd, cannotRead;
	auto addOnce = [](Common::StringArray &to, const Common::String &name) {
		if (std::find(to.begin(), to.end(), name) == to.end())
			to.push_back(name);
	};
	const uint count = getDescriptionCount();
	for (uint i = 0; i < count; i++) {
		Common::StringArray matched, differing, failed;
		// A description with a missing file says nothing about the others, so names are gathered
		// just from those whose files are all present. A file may be reported because of one
		// description although it fits another.
		if (!compareFiles(*getDescription(i), files, matched, differing, failed))
			continue;
		for (const Common::String &name : differing)
			addOnce(odd, name);
		for (const Common::String &name : failed)
			addOnce(cannotRead, name);
	}
	// The caller's list is replaced, not added to.
	if (unreadable)
		*unreadable = cannotRead;
	return odd;
}

DetectedGames AdvancedMetaEngineDetection::detectGames(const Common::String &folder) const {
	return detectGamesFromFiles(collectFiles(folder), folder);
}

void setDescriptionSettings(const Common::String &target, const ADGameDescription &desc) {
	const char *platform = desc.platform == Common::kPlatformUnknown ? nullptr : Common::getPlatformCode(desc.platform);
	const char *language = desc.language == Common::UNK_LANG ? nullptr : Common::getLanguageCode(desc.language);
	const Common::String options = desc.guiOptions ? Common::getGameGUIOptionsDescription(desc.guiOptions) : Common::String();
	const struct {
		const char *key;
		Common::String value;
	} settings[] = {
		{ "platform", platform ? platform : "" },
		{ "language", language ? language : "" },
		{ "guioptions", options },
	};
	for (const auto &s : settings) {
		// An empty value means the description does not settle that key, and nothing is written
		// for it. A key the target already has keeps its value.
		if (!s.value.empty() && !ConfMan.hasKey(s.key, target))
			ConfMan.setFromCommandLine(s.key, s.value, target);
	}
}
