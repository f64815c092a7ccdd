#ifndef COMMON_INI_FILE_H
#define COMMON_INI_FILE_H

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "common/list.h"
#include "common/path.h"
#include "common/stream.h"

namespace Common {

// A text file of [sections] holding "key=value" lines.
//
// Reading rules: lines whose first non-blank character is '#' or ';' are comments; blanks around
// section names, keys and values are trimmed; section names and keys are compared ignoring case
// (their first spelling is kept for writing); a key that repeats in a section replaces the
// earlier value; a section that repeats adds its keys to the first one. Keys before any section
// header belong to the default section when one is set, and make the load fail otherwise.
// A line with no '=' is a key with an empty value, unless requireKeyValueDelimiter() is on: then
// it is skipped (with a warning unless suppressValuelessLineWarning() is on). Without
// allowNonEnglishCharacters(), names may hold printable ASCII only and a name with any other
// byte makes the load fail; values may hold any byte.
class INIFile {
public:
	struct KeyValue {
		String key;
		String value;
		String comment;   // comment lines written before the key, each ending in '\n'
	};
	typedef List<KeyValue> SectionKeyList;

	// Its keys are read from keys and changed through setKey and removeKey, which keep the
	// index by name that makes a file's reading and writing take time in step with its size.
	struct Section {
		String name;
		List<KeyValue> keys;
		String comment;

		Section() {}
		Section(const Section &other) : name(other.name), keys(other.keys), comment(other.comment) { reindex(); }
		Section &operator=(const Section &other);

		bool hasKey(const String &key) const { return getKey(key) != nullptr; }
		const KeyValue *getKey(const String &key) const;
		KeyValue *getKey(const String &key);
		void setKey(const String &key, const String &value);
		void removeKey(const String &key);
		const SectionKeyList getKeys() const { return keys; }

	private:
		void reindex();
		HashMap<String, KeyValue *, IgnoreCase_Hash, IgnoreCase_EqualTo> _byName;
	};
	typedef List<Section> SectionList;

	INIFile() {}
	INIFile(const INIFile &other);
	INIFile &operator=(const INIFile &other);

	// A failed load returns false; what was read up to the faulty line is kept.
	bool loadFromFile(const Path &filename);
	bool loadFromStream(SeekableReadStream &stream);
	// Written whole beside the file and renamed over it (replaceNativeFile): false, the old file left
	// as it was, when that fails or the file is write-protected.
	bool saveToFile(const Path &filename) const;
	bool saveToStream(WriteStream &stream) const;
	void clear();

	bool hasSection(const String &section) const { return getSection(section) != nullptr; }
	void addSection(const String &section);
	void removeSection(const String &section);
	void renameSection(const String &oldName, const String &newName);

	bool hasKey(const String &key, const String &section) const;
	// True when the key exists in the section; value receives its text.
	bool getKey(const String &key, const String &section, String &value) const;
	// Adds the section when it is missing.
	void setKey(const String &key, const String &section, const String &value);
	void removeKey(const String &key, const String &section);

	const SectionList &getSections() const { return _sections; }
	const SectionKeyList getKeys(const String &section) const;

	// The section that keys before the first section header belong to (empty = none).
	void setDefaultSectionName(const String &name) { _defaultSectionName = name; }
	void allowNonEnglishCharacters() { _allowNonEnglishCharacters = true; }
	void requireKeyValueDelimiter() { _requireKeyValueDelimiter = true; }
	void suppressValuelessLineWarning() { _suppressValuelessLineWarning = true; }

	bool isValidName(const String &name) const;

private:
	const Section *getSection(const String &section) const;
	Section *getSection(const String &section);

	void reindex();

	SectionList _sections;
	HashMap<String, Section *, IgnoreCase_Hash, IgnoreCase_EqualTo> _sectionsByName;
	String _defaultSectionName;
	bool _allowNonEnglishCharacters = false;
	bool _requireKeyValueDelimiter = false;
	bool _suppressValuelessLineWarning = false;
};

} // End of namespace Common

#endif
