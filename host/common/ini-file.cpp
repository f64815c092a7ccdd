/*
 * Loads, edits and saves INI text as a list of sections, each with a list of keys and the comment
 * lines that stood above them. The lists keep the file's order, while name indexes of pointers
 * into those lists answer the lookups. Every change must therefore keep list and index in step:
 * adding and removing touch both, and copying rebuilds the index. The file-level key methods find
 * the section first and then leave the work to it.
 */
#include "common/ini-file.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <cstdio>

namespace Common {

// The index is rebuilt, not copied, because the other section's pointers lead to its own keys.
INIFile::Section &INIFile::Section::operator=(const Section &other) {
	if (this != &other) {
		name = other.name;
		keys = other.keys;
		comment = other.comment;
		reindex();
	}
	return *this;
}

// When a name occurs twice, the first one in the list is the one found.
void INIFile::Section::reindex() {
	_byName.clear();
	for (KeyValue &kv : keys)
		if (!_byName.contains(kv.key))
			_byName[kv.key] = &kv;
}

const INIFile::KeyValue *INIFile::Section::getKey(const String &key) const {
	const auto it = _byName.find(key);
	return it == _byName.end() ? nullptr : it->second;
}

INIFile::KeyValue *INIFile::Section::getKey(const String &key) {
	const auto it = _byName.find(key);
	return it == _byName.end() ? nullptr : it->second;
}

// An existing key keeps its place and comment and only its value changes; a new one goes to the
// end.
void INIFile::Section::setKey(const String &key, const String &value) {
	if (KeyValue *kv = getKey(key)) {
		kv->value = value;
		return;
	}
	KeyValue kv;
	kv.key = key;
	kv.value = value;
	keys.push_back(kv);
	// Points at the element in the list, not at the local kv, which dies on return.
	_byName[key] = &keys.back();
}

void INIFile::Section::removeKey(const String &key) {
	const KeyValue *kv = getKey(key);
	if (!kv)
		return;
	for (List<KeyValue>::iterator it = keys.begin(); it != keys.end(); ++it) {
		if (&*it == kv) {
			keys.erase(it);
			break;
		}
	}
	// Left in place, this entry would point at the erased element.
	_byName.erase(key);
}

INIFile::INIFile(const INIFile &other)
	: _sections(other._sections), _defaultSectionName(other._defaultSectionName),
	  _allowNonEnglishCharacters(other._allowNonEnglishCharacters),
	  _requireKeyValueDelimiter(other._requireKeyValueDelimiter),
	  _suppressValuelessLineWarning(other._suppressValuelessLineWarning) {
	// The index is missing from the initialisers on purpose: it has to point into this object's
	// own sections.
	reindex();
}

INIFile &INIFile::operator=(const INIFile &other) {
	if (this != &other) {
		_sections = other._sections;
		_defaultSectionName = other._defaultSectionName;
		_allowNonEnglishCharacters = other._allowNonEnglishCharacters;
		_requireKeyValueDelimiter = other._requireKeyValueDelimiter;
		_suppressValuelessLineWarning = other._suppressValuelessLineWarning;
		reindex();
	}
	return *this;
}

void INIFile::reindex() {
	_sectionsByName.clear();
	for (Section &s : _sections)
		if (!_sectionsByName.contains(s.name))
			_sectionsByName[s.name] = &s;
}

// Bytes from 0x80 up pass only when non-English characters are allowed; the rest must be printable
// and not a bracket, since brackets delimit section headers.
bool INIFile::isValidName(const String &name) const {
	if (name.empty())
		return false;
	for (char c : name) {
		byte b = (byte)c;
		if (b >= 0x80) {
			if (!_allowNonEnglishCharacters)
				return false;
		} else if (!isPrint(b) || b == '[' || b == ']') {
			return false;
		}
	}
	return true;
}

// The parsing settings and the default section name survive.
void INIFile::clear() {
	_sections.clear();
	_sectionsByName.clear();
}

bool INIFile::loadFromFile(const Path &filename) {
	String data;
	if (!readNativeFile(filename.toString().c_str(), data))
		return false;
	MemoryReadStream stream((const byte *)data.c_str(), data.size());
	return loadFromStream(stream);
}

// Adds to what is already held, since nothing is cleared first: a key read again replaces the old
// value. After a false return, everything read before the bad line remains.
bool INIFile::loadFromStream(SeekableReadStream &stream) {
	String comment;
	Section *current = nullptr;
	// Gives keys above the first header a section to go to; without a default name, such a key
	// fails the load.
	if (!_defaultSectionName.empty()) {
		addSection(_defaultSectionName);
		current = getSection(_defaultSectionName);
	}
	int lineno = 0;

	while (!stream.eos() && !stream.err()) {
		String line = stream.readLine(true);
		++lineno;
		// Only an empty line ends the loop here, so a last line without a newline is still parsed.
		if (line.empty() && stream.eos())
			break;
		line.trim();
		if (line.empty())
			continue;

		char first = line.firstChar();
		// Comment lines gather, markers included, until the next header or key takes them; blank
		// lines in between do not break up the block.
		if (first == '#' || first == ';') {
			comment += line;
			comment += '\n';
			continue;
		}

		if (first == '[') {
			uint32 close = line.find(']');
			if (close == String::npos) {
				fileWarning(stream, "INIFile: line %d: section name not closed by ']'", lineno);
				return false;
			}
			// For "[ game ]" close is 7, so six characters are taken and trimmed to "game". Text
			// after the bracket is ignored.
			String name = line.substr(1, close - 1);
			name.trim();
			if (!isValidName(name)) {
				fileWarning(stream, "INIFile: line %d: invalid section name \"%s\"", lineno, name.c_str());
				return false;
			}
			// A repeated header leads back to the first section of that name, which is why its
			// comment is appended to.
			addSection(name);
			current = getSection(name);
			if (!comment.empty()) {
				current->comment += comment;
				comment.clear();
			}
			continue;
		}

		String key, value;
		// Only the first '=' splits: "a = b=c" gives key "a" and value "b=c".
		uint32 eq = line.find('=');
		if (eq == String::npos) {
			if (_requireKeyValueDelimiter) {
				if (!_suppressValuelessLineWarning)
					fileWarning(stream, "INIFile: line %d: no '=' in \"%s\", skipped", lineno, line.c_str());
				// Dropped with its line, or it would attach to the next key.
				comment.clear();
				continue;
			}
			key = line;
		} else {
			key = line.substr(0, eq);
			value = line.substr(eq + 1);
			key.trim();
			value.trim();
		}

		if (!current) {
			fileWarning(stream, "INIFile: line %d: key \"%s\" outside any section", lineno, key.c_str());
			return false;
		}
		if (!isValidName(key)) {
			fileWarning(stream, "INIFile: line %d: invalid key name \"%s\"", lineno, key.c_str());
			return false;
		}
		current->setKey(key, value);
		if (!comment.empty()) {
			// setKey has just run, so the lookup cannot give null.
			current->getKey(key)->comment = comment;
			comment.clear();
		}
	}
	return !stream.err() || stream.eos();
}

bool INIFile::saveToFile(const Path &filename) const {
	// Building the text in memory first means a failure here never touches the file on disk.
	MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	if (!saveToStream(out))
		return false;
	// Replaced whole: a write that fails part way leaves the old file as it was.
	return replaceNativeFile(filename.toString().c_str(), out.getData(), (uint32)out.size()) == kFileReplaced;
}

bool INIFile::saveToStream(WriteStream &stream) const {
	bool firstSection = true;
	for (const Section &s : _sections) {
		if (!firstSection)
			stream.writeString("\n");
		firstSection = false;
		stream.writeString(s.comment);
		stream.writeString("[" + s.name + "]\n");
		for (const KeyValue &kv : s.keys) {
			// Loaded comments already end in a newline, so none is added.
			stream.writeString(kv.comment);
			stream.writeString(kv.key + "=" + kv.value + "\n");
		}
	}
	stream.flush();
	return !stream.err();
}

const INIFile::Section *INIFile::getSection(const String &section) const {
	const auto it = _sectionsByName.find(section);
	return it == _sectionsByName.end() ? nullptr : it->second;
}

INIFile::Section *INIFile::getSection(const String &section) {
	const auto it = _sectionsByName.find(section);
	return it == _sectionsByName.end() ? nullptr : it->second;
}

void INIFile::addSection(const String &section) {
	if (getSection(section))
		return;
	Section s;
	s.name = section;
	_sections.push_back(s);
	_sectionsByName[section] = &_sections.back();
}

void INIFile::removeSection(const String &section) {
	const Section *s = getSection(section);
	if (!s)
		return;
	for (SectionList::iterator it = _sections.begin(); it != _sections.end(); ++it) {
		if (&*it == s) {
			_sections.erase(it);
			break;
		}
	}
	// Without this, getSection would return a pointer to the erased section.
	_sectionsByName.erase(section);
}

void INIFile::renameSection(const String &oldName, const String &newName) {
	Section *s = getSection(oldName);
	if (!s)
		return;
	Section *other = getSection(newName);
	// Both names can lead to the same section; that is a plain rename, not a merge, which would
	// end by removing it.
	if (other && other != s) {
		// Merging into an existing section: its keys win over nothing, ours replace its values.
		for (const KeyValue &kv : s->keys)
			other->setKey(kv.key, kv.value);
		removeSection(oldName);
		return;
	}
	// Erase before inserting: if the index treats both names as equal, the other order would
	// delete the new entry.
	_sectionsByName.erase(oldName);
	s->name = newName;
	_sectionsByName[newName] = s;
}

bool INIFile::hasKey(const String &key, const String &section) const {
	const Section *s = getSection(section);
	return s && s->hasKey(key);
}

// On false, value is left untouched.
bool INIFile::getKey(const String &key, const String &section, String &value) const {
	const Section *s = getSection(section);
	if (!s)
		return false;
	const KeyValue *kv = s->getKey(key);
	if (!kv)
		return false;
	value = kv->value;
	return true;
}

void INIFile::setKey(const String &key, const String &section, const String &value) {
	// Creates the section if needed, so the pointer used next is not null.
	addSection(section);
	getSection(section)->setKey(key, value);
}

void INIFile::removeKey(const String &key, const String &section) {
	if (Section *s = getSection(section))
		s->removeKey(key);
}

// Returns a copy, so editing it does not change the file's keys; an unknown section looks the same
// as an empty one.
const INIFile::SectionKeyList INIFile::getKeys(const String &section) const {
	const Section *s = getSection(section);
	return s ? s->keys : SectionKeyList();
}

} // End of namespace Common
