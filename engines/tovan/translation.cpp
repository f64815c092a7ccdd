#include "tovan/translation.h"

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/fs.h"
#include "common/language.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "tovan/tovan.h"

#include <string.h>

// Package layout, numbers little-endian: "TQZ2", version 1, the scene, object, hotspot label
// and interface label counts (16 bits each), then the scene and the object directory of
// {16-bit number, 16-bit string count, 32-bit position of the string list} records. Each
// string list is count strings of a 16-bit length and the bytes. The label pairs {key, value},
// each a 16-bit length and bytes, follow the string list that ends last.

namespace Tovan {

namespace {

const uint32 kPackageMagic = MKTAG('T', 'Q', 'Z', '2');
const uint16 kPackageVersion = 1;
const int32 kHeaderSize = 14;

const uint16 kDemoObjectIds[] = {0,   1,   85,  87,  96,  97,  6,   98,  99,  101, 102,
                                 103, 12,  107, 108, 15,  109, 113, 114, 19,  115, 117,
                                 118, 119, 120, 126, 130, 134, 138, 139, 141};

struct DemoStringShift {
	int scene, firstIndex, amount;
};

const DemoStringShift kDemoStringShifts[] = {
	{30, 250, -1}, {30, 297, 1},  {30, 299, 3},  {30, 304, 5},  {30, 308, 23}, {30, 313, 26},
	{30, 318, 32}, {31, 77, 17},  {31, 80, 25},  {32, 3, 2},    {32, 4, 5},    {32, 66, 10},
	{32, 70, 17},  {32, 73, 21},  {32, 75, 25},  {33, 6, 3},    {33, 82, 11},
};

// Reads the magic and the version; false unless they are a package's.
bool readPackageHeader(Common::SeekableReadStream &s, uint32 &magic, uint16 &version) {
	byte tag[4];
	if (s.read(tag, 4) != 4)
		return false;
	magic = READ_BE_UINT32(tag);
	version = s.readUint16LE();
	return !s.err();
}

// A 16-bit little-endian length and that many bytes; false, with what is there, when the
// length or the bytes run past the end of the file.
bool readPackageString(Common::SeekableReadStream &s, Common::String &out) {
	out.clear();
	const uint16 len = s.readUint16LE();
	if (s.eos() || s.err())
		return false;
	if (len == 0)
		return true;
	const int64 left = s.size() - s.pos();
	const uint32 n = (uint32)MIN<int64>(len, MAX<int64>(left, 0));
	Common::Array<char> buf(n);
	if (n)
		s.read(buf.data(), n);
	out = Common::String(buf.data(), n);
	return n == len;
}

struct DirectoryRecord {
	uint16 key, count;
	uint32 position;
};

// How reading the string lists or the labels ended.
enum ListsRead { kListsWhole, kListsOverlap, kListsPastTheEnd };

// Reads each record's string list into table; returns the greatest end position reached.
// `budget` is what is left of the file's size for the lists to read: each byte read counts,
// so that lists that overlap, or records that all name one list, cannot make the tables
// grow past a small multiple of the file. A list the file does not hold whole (it begins or
// ends past the file's end: a file cut short, or a damaged position or count) would show
// strings cut off or leave texts untranslated.
ListsRead readStringLists(Common::SeekableReadStream &s, const Common::Array<DirectoryRecord> &records,
                          Common::HashMap<uint32, TovanEngine::TranslationEntry> &table, int64 &end, int64 &budget) {
	for (const DirectoryRecord &r : records) {
		TovanEngine::TranslationEntry entry;
		if ((int64)r.position <= s.size() && s.seek(r.position)) {
			for (uint i = 0; i < r.count; i++) {
				Common::String text;
				if (!readPackageString(s, text))
					return kListsPastTheEnd;
				entry.strings.push_back(normalizeTranslationString(text));
				if (s.pos() - (int64)r.position > budget)
					return kListsOverlap;
			}
			budget -= s.pos() - (int64)r.position;
			end = MAX<int64>(end, s.pos());
		} else if (r.count) {
			return kListsPastTheEnd;
		}
		table[r.key] = entry;
	}
	return kListsWhole;
}

bool readLabels(Common::SeekableReadStream &s, uint count, Common::HashMap<Common::String, Common::String> &table) {
	for (uint i = 0; i < count; i++) {
		Common::String key, value;
		if (!readPackageString(s, key) || !readPackageString(s, value))
			return false;
		value = normalizeTranslationString(value);
		if (!key.empty() && !value.empty())
			table[key] = value;
	}
	return true;
}

} // End of anonymous namespace

Common::Array<TranslationPackage> listTranslationPackages(const Common::FSNode &folder, const Common::String &gameId) {
	Common::Array<TranslationPackage> packages;
	Common::FSList files;
	if (!folder.getChildren(files, Common::FSNode::kListFilesOnly, true))
		return packages;

	Common::String prefix = gameId + "-translation-";
	prefix.toLowercase();
	const Common::String suffix = ".dat";
	for (const Common::FSNode &file : files) {
		Common::String name = file.getName();
		name.toLowercase();
		if (name.size() <= prefix.size() + suffix.size() || !name.hasPrefix(prefix) || !name.hasSuffix(suffix))
			continue;
		Common::ScopedPtr<Common::SeekableReadStream> stream(file.createReadStream());
		if (!stream || stream->size() < kHeaderSize)
			continue;
		uint32 magic = 0;
		uint16 version = 0;
		if (!readPackageHeader(*stream, magic, version) || magic != kPackageMagic || version != kPackageVersion)
			continue;
		TranslationPackage package;
		package.code = Common::String(name.c_str() + prefix.size(), name.size() - prefix.size() - suffix.size());
		const char *description = Common::getLanguageDescription(Common::parseLanguage(package.code));
		package.description = (description && *description) ? Common::String(description) : package.code;
		package.fileName = file.getName();
		packages.push_back(package);
	}
	Common::sort(packages.begin(), packages.end(), [](const TranslationPackage &a, const TranslationPackage &b) {
		return strcmp(a.code.c_str(), b.code.c_str()) < 0;
	});
	return packages;
}

Common::String normalizeTranslationString(const Common::String &s) {
	Common::String out;
	for (uint i = 0; i < s.size(); i++) {
		if ((byte)s[i] != 0xF0)
			out += s[i];
	}
	if (!s.empty() && out.empty())
		out = " ";
	return out;
}

uint16 remapDemoTranslationObjectId(uint16 id) {
	return id < ARRAYSIZE(kDemoObjectIds) ? kDemoObjectIds[id] : id;
}

int remapDemoTranslationSceneStringIndex(int scene, int index) {
	if (scene == 30 && index == 249)
		return -1;
	int amount = 0;
	for (const DemoStringShift &row : kDemoStringShifts) {
		if (row.scene == scene && row.firstIndex <= index)
			amount = row.amount;
	}
	return index + amount;
}

void TovanEngine::loadTranslation() {
	const Common::String id = ConfMan.get("tovan_translation");
	if (id.empty() || isAmiga())
		return;

	const Common::FSNode folder(ConfMan.getPath("path"));
	Common::ScopedPtr<Common::SeekableReadStream> s;
	Common::String fileName;
	for (const TranslationPackage &p : listTranslationPackages(folder, getGameId())) {
		if (p.code.equalsIgnoreCase(id)) {
			fileName = p.fileName;
			s.reset(folder.getChild(p.fileName).createReadStream());
			break;
		}
	}
	if (!s) {
		warning("Cannot open %s translation package for '%s'", getGameId(), id.c_str());
		return;
	}

	uint32 magic = 0;
	uint16 version = 0;
	if (!readPackageHeader(*s, magic, version) || magic != kPackageMagic) {
		warning("Invalid %s magic", fileName.c_str());
		return;
	}
	if (version != kPackageVersion) {
		warning("Unsupported %s version %u", fileName.c_str(), version);
		return;
	}

	const uint16 sceneCount = s->readUint16LE();
	const uint16 objectCount = s->readUint16LE();
	const uint16 hotspotCount = s->readUint16LE();
	const uint16 uiCount = s->readUint16LE();
	// The directories are read whole before any list: records the file cannot hold come from a
	// damaged count, and are refused before room is made for them.
	const int64 directoryEnd = kHeaderSize + 8 * ((int64)sceneCount + objectCount);
	if (directoryEnd > s->size()) {
		warning("%s is damaged: its directory runs past the end of the file; the game keeps its own texts",
		        fileName.c_str());
		return;
	}
	Common::Array<DirectoryRecord> scenes(sceneCount), objects(objectCount);
	for (DirectoryRecord &r : scenes) {
		r.key = s->readUint16LE();
		r.count = s->readUint16LE();
		r.position = s->readUint32LE();
	}
	for (DirectoryRecord &r : objects) {
		r.key = s->readUint16LE();
		r.count = s->readUint16LE();
		r.position = s->readUint32LE();
	}

	// Without any string list the labels follow the directories.
	int64 labelStart = directoryEnd;
	if (sceneCount || objectCount)
		labelStart = 0;
	int64 budget = s->size();
	ListsRead read = readStringLists(*s, scenes, _sceneTranslations, labelStart, budget);
	if (read == kListsWhole)
		read = readStringLists(*s, objects, _objectTranslations, labelStart, budget);
	_hotspotLabelTranslations.clear();
	_uiLabelTranslations.clear();
	if (read == kListsWhole && (hotspotCount || uiCount) &&
	    (labelStart > s->size() || !s->seek(labelStart) || !readLabels(*s, hotspotCount, _hotspotLabelTranslations) ||
	     !readLabels(*s, uiCount, _uiLabelTranslations)))
		read = kListsPastTheEnd;
	if (read != kListsWhole) {
		_sceneTranslations.clear();
		_objectTranslations.clear();
		_hotspotLabelTranslations.clear();
		_uiLabelTranslations.clear();
		warning("%s is damaged: its %s; the game keeps its own texts", fileName.c_str(),
		        read == kListsOverlap ? "string lists overlap" : "texts run past the end of the file");
		return;
	}

	_translationFile = fileName;
	debug(1, "Loaded %s: %u scenes, %u objects, %u overlay labels, %u UI labels", fileName.c_str(), sceneCount,
	      objectCount, _hotspotLabelTranslations.size(), _uiLabelTranslations.size());
}

Common::String TovanEngine::translateHotspotLabel(const Common::String &label) const {
	if (label.empty() || !_hotspotLabelTranslations.contains(label))
		return label;
	return _hotspotLabelTranslations.getVal(label);
}

Common::String TovanEngine::textFileOf(const Common::String &line) const {
	if (!_translationFile.empty() && !line.empty()) {
		auto holds = [&](const Common::String &text) { return text.contains(line); };
		for (const auto &entry : _sceneTranslations)
			for (const Common::String &text : entry.second.strings)
				if (holds(text))
					return _translationFile;
		for (const auto &entry : _objectTranslations)
			for (const Common::String &text : entry.second.strings)
				if (holds(text))
					return _translationFile;
		for (const auto &label : _hotspotLabelTranslations)
			if (holds(label.second))
				return _translationFile;
		for (const auto &label : _uiLabelTranslations)
			if (holds(label.second))
				return _translationFile;
	}
	const Common::SeekableReadStream *resources = getResourceStream();
	return resources ? resources->getStreamName() : Common::String();
}

Common::String TovanEngine::translateUiLabel(const Common::String &label) const {
	if (label.empty() || !_uiLabelTranslations.contains(label))
		return label;
	return _uiLabelTranslations.getVal(label);
}

} // End of namespace Tovan
