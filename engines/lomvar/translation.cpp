// Translation packages: the string file reader, the finding and loading of packages and the
// engine's look-ups with their fall-backs to the game's own texts.

#include "lomvar/translation.h"

#include "common/config-manager.h"
#include "common/fs.h"
#include "common/language.h"
#include "common/textconsole.h"
#include "common/zip-archive.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

namespace {

// Both prefixes must keep the length given in kArchivePrefixLength, because archiveLanguage cuts
// the language out by that one count, whichever prefix matched.
const char *const kArchivePrefixes[] = { "qex-translation-", "qex_translation_" };
const uint32 kArchivePrefixLength = 16;
// What the keys of a string table may take together: sixteen bytes for each byte of the file
// and a megabyte more, far above a real table's keys of a few short names each.
const uint64 kKeyBytesPerFileByte = 16;
const uint64 kKeyBytesBase = 1024 * 1024;

// The scan and the loader both build the name here, so the file looked for inside an archive and
// the one later opened by loadTranslationPackage follow the same pattern, "strings_fr.yml" for
// "fr".
Common::String stringFileName(const Common::String &language) {
	return Common::String::format("strings_%s.yml", language.c_str());
}

// The digit's value, 0 to 15, or -1 for any other character; unescapeTranslationValue relies on
// the negative result to tell a bad escape from a short one.
int hexDigit(char c) {
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The language of a package file's name, or empty when it is not one.
Common::String archiveLanguage(const Common::String &fileName) {
	Common::String lower = fileName;
	lower.toLowercase();
	// The 4 is the length of ".dat". The size test demands at least one character between prefix
	// and suffix, which also keeps the subtraction below from wrapping. "qex-translation-fr.dat"
	// has 22 characters, so the part taken starts at 16 and is 22 - 16 - 4 = 2 long: "fr".
	if (!lower.hasSuffix(".dat") || lower.size() <= kArchivePrefixLength + 4)
		return Common::String();
	for (const char *prefix : kArchivePrefixes) {
		if (lower.hasPrefix(prefix))
			return lower.substr(kArchivePrefixLength, lower.size() - kArchivePrefixLength - 4);
	}
	return Common::String();
}

// The language of a loose string file's name, or empty.
Common::String stringFileLanguage(const Common::String &fileName) {
	Common::String lower = fileName;
	lower.toLowercase();
	// 12 is "strings_" (8) plus ".yml" (4), so a name with nothing between them is refused.
	// "strings_de.yml" has 14 characters and gives the 2 from position 8, "de".
	if (!lower.hasPrefix("strings_") || !lower.hasSuffix(".yml") || lower.size() <= 12)
		return Common::String();
	return lower.substr(8, lower.size() - 12);
}

// Keeps one entry per language, compared without regard to case. Loose files pass an empty
// archivePath, so an entry made by them can still gain an archive found later, while an archive
// already recorded is never replaced: the first one found wins.
void findOrAdd(Common::Array<TranslationPackageDefinition> &list, const Common::String &language,
               const Common::String &archivePath) {
	for (TranslationPackageDefinition &entry : list) {
		if (entry.language.equalsIgnoreCase(language)) {
			if (entry.archivePath.empty())
				entry.archivePath = archivePath;
			return;
		}
	}
	TranslationPackageDefinition entry;
	entry.language = language;
	// A language code the engine library does not know still gets an entry, with the code itself
	// standing as its description.
	const Common::Language id = Common::parseLanguage(language);
	const char *description = id != Common::UNK_LANG ? Common::getLanguageDescription(id) : nullptr;
	entry.description = description ? Common::String(description) : language;
	entry.archivePath = archivePath;
	list.push_back(entry);
}

// Adds what one folder offers: archives lying directly in it, then loose string files in its
// "translation" subfolder, then those one level deeper in folders named after a language. The list
// is only added to, so the order in which folders are scanned decides which archive an entry
// keeps.
void scanFolder(const Common::FSNode &folder, Common::Array<TranslationPackageDefinition> &list) {
	Common::FSList files;
	if (folder.isDirectory() && folder.getChildren(files, Common::FSNode::kListFilesOnly, true)) {
		for (const Common::FSNode &file : files) {
			const Common::String language = archiveLanguage(file.getName());
			if (language.empty())
				continue;
			// The archive is opened only to check that it holds the string file of the language
			// its name claims; it is closed again at the end of each turn, and
			// loadTranslationPackage reopens it from the stored path.
			Common::ScopedPtr<Common::Archive> zip(Common::makeZipArchive(file));
			if (zip && zip->hasFile(Common::Path(stringFileName(language))))
				findOrAdd(list, language, file.getPath().toString());
		}
	}

	const Common::FSNode translation = folder.findChildIgnoringCase("translation");
	if (!translation.isDirectory())
		return;
	Common::FSList loose;
	if (translation.getChildren(loose, Common::FSNode::kListFilesOnly, true)) {
		for (const Common::FSNode &file : loose) {
			const Common::String language = stringFileLanguage(file.getName());
			if (!language.empty())
				findOrAdd(list, language, Common::String());
		}
	}
	Common::FSList subfolders;
	if (translation.getChildren(subfolders, Common::FSNode::kListDirectoriesOnly, true)) {
		for (const Common::FSNode &sub : subfolders) {
			Common::FSList subFiles;
			if (!sub.getChildren(subFiles, Common::FSNode::kListFilesOnly, true))
				continue;
			for (const Common::FSNode &file : subFiles) {
				const Common::String language = stringFileLanguage(file.getName());
				// A string file in a subfolder counts only when both name the same language:
				// "translation/fr/strings_fr.yml" is listed, "translation/fr/strings_de.yml" is
				// not.
				if (!language.empty() && language.equalsIgnoreCase(sub.getName()))
					findOrAdd(list, sub.getName(), Common::String());
			}
		}
	}
}

// The subfolder of folder whose name equals the language, without regard to case.
Common::FSNode languageSubfolder(const Common::FSNode &folder, const Common::String &language) {
	Common::FSList subfolders;
	if (folder.isDirectory() && folder.getChildren(subfolders, Common::FSNode::kListDirectoriesOnly, true)) {
		for (const Common::FSNode &sub : subfolders) {
			if (sub.getName().equalsIgnoreCase(language))
				return sub;
		}
	}
	// The default node is not a directory, so callers can test the result with isDirectory()
	// alone.
	return Common::FSNode();
}

} // End of anonymous namespace

// Strips one pair of enclosing quotes, then resolves backslash escapes in a single pass. out is
// written only on success; false comes only from a \x whose first following character is not a hex
// digit.
bool unescapeTranslationValue(const Common::String &value, Common::String &out, Common::String *fault) {
	Common::String text = value;
	if (text.size() >= 1 && text.hasPrefix("\"") && text.hasSuffix("\""))
		text = text.size() >= 2 ? text.substr(1, text.size() - 2) : Common::String();
	Common::String result;
	const uint32 n = text.size();
	for (uint32 i = 0; i < n; i++) {
		const char c = text[i];
		// A backslash as the last character has nothing to escape and is kept as it stands.
		if (c != '\\' || i + 1 >= n) {
			result += c;
			continue;
		}
		const char next = text[i + 1];
		switch (next) {
		case '"':
		case '\\':
			result += next;
			i++;
			break;
		case 'n':
		case 'r':
			// \r gives a line feed just as \n does, so the text "\r\n" written as escapes yields
			// two line breaks.
			result += '\n';
			i++;
			break;
		case 't':
			result += '\t';
			i++;
			break;
		case 'x': {
			// With fewer than two characters left after the x the escape is not read: the
			// backslash is kept, i stays put, and the x follows as ordinary text on the next turn.
			if (i + 3 >= n) {
				result += c;
				break;
			}
			const int high = hexDigit(text[i + 2]);
			const int low = hexDigit(text[i + 3]);
			if (high < 0) {
				if (fault)
					*fault = Common::String::format("QEX translation string has invalid hex escape near \"%s\"",
					                                text.substr(i).c_str());
				return false;
			}
			// One digit is enough when the second character is not hex: "\x9g" gives the byte 9
			// and then "g", while "\x41" gives 4 * 16 + 1 = 65, "A".
			if (low < 0) {
				result += (char)high;
				i += 2;
			} else {
				result += (char)(high * 16 + low);
				i += 3;
			}
			break;
		}
		default:
			// An unknown escape keeps its backslash, and the character after it is copied by the
			// next turn.
			result += c;
			break;
		}
	}
	out = result;
	return true;
}

// Reads "name: value" lines nested by leading tabs into a flat map of dotted keys. The lines
// "map:" and, one tab in, "12: Harbour" give the key "map.12". The stream is owned and freed here
// on every path. A null stream returns false without setting fault, which loadTranslationPackage
// uses to report a missing file.
bool TextStringTable::load(Common::SeekableReadStream *stream, Common::String *fault) {
	Common::ScopedPtr<Common::SeekableReadStream> owned(stream);
	if (!owned)
		return false;
	StringMap strings;
	Common::Array<Common::String> sections;
	// An entry's key repeats the names of its open sections: the keys together may take a few
	// times the file's bytes, never the square of them (one long section name over many
	// short entries).
	const uint64 keyBytesAllowed = kKeyBytesPerFileByte * (uint64)MAX<int64>(owned->size(), 0) + kKeyBytesBase;
	uint64 keyBytes = 0;
	while (!owned->eos() && !owned->err()) {
		Common::String line = owned->readLine(true);
		Common::String trimmed = line;
		trimmed.trim();
		if (trimmed.empty() || trimmed.hasPrefix("#"))
			continue;
		uint32 depth = 0;
		while (depth < line.size() && line[depth] == '\t')
			depth++;
		const Common::String rest = line.substr(depth);
		// Only the first colon separates, so a value may contain further colons.
		const size_t colon = rest.findFirstOf(':');
		if (colon == Common::String::npos) {
			if (fault)
				*fault = "QEX translation string line encountered without colon";
			return false;
		}
		Common::String name = rest.substr(0, colon);
		Common::String value = rest.substr(colon + 1);
		name.trim();
		value.trim();
		// A line may be at most one level deeper than the section above it, since each leading tab
		// must correspond to an open section.
		if (depth > sections.size()) {
			if (fault)
				*fault = "QEX translation string table has incorrect indentation";
			return false;
		}
		// Going back to a smaller depth closes the deeper sections. This must come before a new
		// section is pushed or a key is built, or the names of finished sections would end up in
		// the keys.
		sections.resize(depth);
		// Nothing after the colon opens a section; an entry that is meant to be empty has to be
		// written with quotes, "".
		if (value.empty()) {
			sections.push_back(name);
			continue;
		}
		// Counted before the key is built, so an oversized one is never allocated. The extra 1 is
		// the full stop after each section: "map" and "12" make 2 + 3 + 1 = 6, the length of
		// "map.12".
		uint64 keySize = name.size();
		for (const Common::String &section : sections)
			keySize += section.size() + 1;
		keyBytes += keySize;
		if (keyBytes > keyBytesAllowed) {
			if (fault)
				*fault = "QEX translation string table has keys longer than its file can hold";
			return false;
		}
		Common::String key;
		for (const Common::String &section : sections)
			key += section + ".";
		key += name;
		Common::String unescaped;
		if (!unescapeTranslationValue(value, unescaped, fault))
			return false;
		// A key that occurs twice keeps the later value.
		strings[key] = unescaped;
	}
	// The table is replaced only after the whole file has been read, so a failed load leaves the
	// earlier strings in place.
	_strings = strings;
	return true;
}

// The pointer leads into the table itself and must not be kept across a load() or clear(). Null
// means the key is absent; an entry with an empty value gives a pointer to an empty string.
const Common::String *TextStringTable::getString(const Common::String &key) const {
	StringMap::const_iterator it = _strings.find(key);
	return it == _strings.end() ? nullptr : &it->second;
}

void TextTranslationData::clear() {
	imageFonts.clear();
	strings.clear();
	searchSet.reset();
}

// Creates the renderer on first use and keeps it in imageFonts, even when the font is not valid,
// so the warning appears once per name until clear(). Callers have to check isValid() themselves,
// and the reference ends with clear().
HighQualityTextRenderer &TextTranslationData::getImageFont(const Common::String &name) const {
	Common::ScopedPtr<HighQualityTextRenderer> &font = imageFonts[name];
	if (!font) {
		font.reset(new HighQualityTextRenderer(name));
		if (!font->isValid())
			warning("QEX: Could not load translation font '%s'", name.c_str());
	}
	return *font;
}

// The keys must match the section layout of the string files: type kTextTranslationSceneChoice
// with 3 and 1 gives "scene_choices.3.1". index2 matters for that type only, and a type not
// handled here gives an empty key.
Common::String makeTextStringKey(int type, uint32 index1, uint32 index2) {
	switch (type) {
	case kTextTranslationSceneChoice:
		return Common::String::format("scene_choices.%u.%u", index1, index2);
	case kTextTranslationMap:
		return Common::String::format("map.%u", index1);
	case kTextTranslationGameOver:
		return Common::String::format("game_over.%u", index1);
	case kTextTranslationSceneChoiceMove:
		return "system.scene_choice_move";
	default:
		return Common::String();
	}
}

const Common::String *getTextTranslation(const TextTranslationData &data, int type, uint32 index1, uint32 index2) {
	return data.strings.getString(makeTextStringKey(type, index1, index2));
}

const Common::String *getSystemTextTranslation(const TextTranslationData &data, const Common::String &name) {
	return data.strings.getString("system." + name);
}

// The game folder is scanned before the extra path, so its archive wins when both have one for the
// same language. An empty domain asks the configuration without naming a domain.
void listAvailableTranslationPackages(const Common::String &gameFolder, Common::Array<TranslationPackageDefinition> &list,
                                      const Common::String &domain) {
	list.clear();
	scanFolder(Common::FSNode(Common::Path(gameFolder)), list);
	const bool hasExtra = domain.empty() ? ConfMan.hasKey("extrapath") : ConfMan.hasKey("extrapath", domain);
	if (!hasExtra)
		return;
	const Common::String extra = domain.empty() ? ConfMan.get("extrapath") : ConfMan.get("extrapath", domain);
	if (!extra.empty())
		scanFolder(Common::FSNode(Common::Path(extra)), list);
}

bool isTranslationPackageAvailable(const Common::String &gameFolder, const Common::String &language) {
	Common::Array<TranslationPackageDefinition> list;
	listAvailableTranslationPackages(gameFolder, list);
	for (const TranslationPackageDefinition &entry : list) {
		if (entry.language.equalsIgnoreCase(language))
			return true;
	}
	return false;
}

bool loadTranslationPackage(const Common::String &gameFolder, const Common::String &language, TextTranslationData &data,
                            Common::String *fault) {
	// The previous package is dropped before anything is checked, so after a failure data is empty
	// rather than still holding the old language.
	data.clear();
	Common::Array<TranslationPackageDefinition> list;
	listAvailableTranslationPackages(gameFolder, list);
	const TranslationPackageDefinition *entry = nullptr;
	for (const TranslationPackageDefinition &e : list) {
		if (e.language.equalsIgnoreCase(language))
			entry = &e;
		if (entry)
			break;
	}
	if (!entry) {
		if (fault)
			*fault = "no such package";
		return false;
	}

	data.searchSet.reset(new Common::SearchSet());
	Common::SearchSet &set = *data.searchSet;
	if (!entry->archivePath.empty()) {
		Common::Archive *zip = Common::makeZipArchive(Common::FSNode(Common::Path(entry->archivePath)));
		// An archive that no longer opens is passed over; loose files may still supply the
		// strings. The set takes ownership of the archive. A higher number is searched first, so
		// loose files override the archive, a language's own subfolder overrides the shared
		// folder, and the extra path overrides the game folder.
		if (zip)
			set.add("translation archive", zip, 0, true);
	}
	const Common::FSNode gameTranslation = Common::FSNode(Common::Path(gameFolder)).findChildIgnoringCase("translation");
	if (gameTranslation.isDirectory()) {
		set.addDirectory("game translation", gameTranslation, 1, 3, false);
		const Common::FSNode sub = languageSubfolder(gameTranslation, language);
		if (sub.isDirectory())
			set.addDirectory("game language translation", sub, 2, 3, false);
	}
	const Common::String extra = ConfMan.hasKey("extrapath") ? ConfMan.get("extrapath") : Common::String();
	if (!extra.empty()) {
		const Common::FSNode extraTranslation = Common::FSNode(Common::Path(extra)).findChildIgnoringCase("translation");
		if (extraTranslation.isDirectory()) {
			set.addDirectory("extra translation", extraTranslation, 3, 3, false);
			const Common::FSNode sub = languageSubfolder(extraTranslation, language);
			if (sub.isDirectory())
				set.addDirectory("extra language translation", sub, 4, 3, false);
		}
	}

	Common::String why;
	if (!data.strings.load(set.createReadStreamForMember(Common::Path(stringFileName(language))), &why)) {
		data.clear();
		// An empty reason means load() was given no stream, as no member of the set had the string
		// file.
		if (fault)
			*fault = why.empty() ? Common::String("its string file is missing") : why;
		return false;
	}
	// The faces of the translated pictures are made now rather than on a screen's first use.
	static const char *const kPreloadedFonts[] = { "LiberationSerif-BoldItalic.ttf", "LiberationSans-Regular.ttf",
	                                               "LiberationSans-BoldItalic.ttf", "LiberationSerif-Regular.ttf" };
	for (const char *name : kPreloadedFonts)
		data.getImageFont(name);
	// Fonts the strings name themselves are made now too. Only the copy of the key is lowered for
	// the suffix test; the font name is passed on as written.
	for (const auto &entry : data.strings.entries()) {
		Common::String key = entry.first;
		key.toLowercase();
		if (key.hasSuffix(".font") && !entry.second.empty())
			data.getImageFont(entry.second);
	}
	return true;
}

// Fills printf-like conversions from values in order, accepting only integers, so a format read
// from a file cannot ask for an argument that was not passed. Any other conversion, or more of
// them than count, gives false with out empty; surplus values are ignored.
bool formatTextWithNumbers(const Common::String &format, const int32 *values, uint count, Common::String &out) {
	out.clear();
	Common::String result;
	uint used = 0;
	const uint32 n = format.size();
	for (uint32 i = 0; i < n; i++) {
		if (format[i] != '%') {
			result += format[i];
			continue;
		}
		if (i + 1 < n && format[i + 1] == '%') {
			result += '%';
			i++;
			continue;
		}
		// Flags, width, length letters, then the conversion: only d and i are ours.
		uint32 j = i + 1;
		Common::String spec("%");
		while (j < n && strchr("-+ 0#", format[j]))
			spec += format[j++];
		uint32 widthDigits = 0;
		// At most three width digits are taken; a fourth is then found where d or i should be and
		// the format is refused.
		while (j < n && format[j] >= '0' && format[j] <= '9' && widthDigits < 3) {
			spec += format[j++];
			widthDigits++;
		}
		// Length letters are dropped because the value is passed as a plain int: "%02ld" with 7 is
		// rebuilt as "%02d" and gives "07".
		while (j < n && (format[j] == 'l' || format[j] == 'h'))
			j++;
		if (j >= n || (format[j] != 'd' && format[j] != 'i') || used >= count)
			return false;
		spec += 'd';
		result += Common::String::format(spec.c_str(), (int)values[used++]);
		i = j;
	}
	out = result;
	return true;
}

Common::String fillClockPlaceholders(const Common::String &text, int32 slot, int32 dayIndex, int32 minutes) {
	// Whole days are taken off first: 1505 minutes become 65, which is hour 1 and minute "05", AM.
	const int32 m = minutes % 1440;
	const int32 hour24 = m / 60;
	// Hours 0 and 12 both show as 12 on the twelve-hour clock; 825 minutes are hour 13, shown as 1
	// with PM.
	const int32 hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
	Common::String result = text;
	result.replaceAll("{slot}", Common::String::format("%d", slot));
	// Days are shown from 10 on: index 2 reads as 12.
	result.replaceAll("{day}", Common::String::format("%d", dayIndex + 10));
	result.replaceAll("{hour24}", Common::String::format("%d", hour24));
	result.replaceAll("{hour12}", Common::String::format("%d", hour12));
	result.replaceAll("{min}", Common::String::format("%02d", m % 60));
	result.replaceAll("{ampm}", hour24 > 11 ? "PM" : "AM");
	return result;
}

// --- The engine's look-ups ---

Common::U32String QEXEngine::translateTextForDisplay(TextTranslationType type, int32 index1, int32 index2,
                                                   const Common::U32String &fallback, bool *translated) const {
	if (translated)
		*translated = false;
	if (translationLoaded) {
		const Common::String *value = getTextTranslation(translation, type, (uint32)index1, (uint32)index2);
		// An empty translation counts as none, so the fallback is shown and translated stays
		// false.
		if (value && !value->empty()) {
			if (translated)
				*translated = true;
			return Common::U32String(*value, Common::kUtf8);
		}
	}
	return fallback;
}

Common::U32String QEXEngine::translateSystemTextForDisplay(const Common::String &name, const Common::U32String &fallback,
                                                         bool *translated) const {
	if (translated)
		*translated = false;
	if (translationLoaded) {
		const Common::String *value = getSystemTextTranslation(translation, name);
		if (value && !value->empty()) {
			if (translated)
				*translated = true;
			return Common::U32String(*value, Common::kUtf8);
		}
	}
	return fallback;
}

// A translated format that formatTextWithNumbers refuses is treated like a missing one.
// Translations are UTF-8, while the fallback goes through decodeExecutableTextForDisplay, so the
// two must not share one decoding step.
Common::U32String QEXEngine::formatSystemTextForDisplay(const Common::String &name, const Common::String &fallbackFormat,
                                                      int32 value) const {
	Common::String text;
	if (translationLoaded) {
		const Common::String *format = getSystemTextTranslation(translation, name);
		if (format && !format->empty() && formatTextWithNumbers(*format, &value, 1, text))
			return Common::U32String(text, Common::kUtf8);
	}
	formatTextWithNumbers(fallbackFormat, &value, 1, text);
	return decodeExecutableTextForDisplay(text);
}

Common::U32String QEXEngine::formatSystemClockTextForDisplay(const Common::String &name, const Common::String &fallbackFormat,
                                                           int32 slot, int32 dayIndex, int32 minutes) const {
	if (translationLoaded) {
		const Common::String *text = getSystemTextTranslation(translation, name);
		if (text && !text->empty())
			return Common::U32String(fillClockPlaceholders(*text, slot, dayIndex, minutes), Common::kUtf8);
	}
	// The fallback takes plain numbers by position instead of named placeholders, so its
	// conversions must come in this order: slot, day index, hour, minute. 825 minutes give 13 and
	// 45.
	const int32 values[4] = { slot, dayIndex, minutes / 60, minutes % 60 };
	Common::String text;
	formatTextWithNumbers(fallbackFormat, values, 4, text);
	return decodeExecutableTextForDisplay(text);
}

bool QEXEngine::translatesEditionPictures() const {
	// With no game description the edition is taken to be the Japanese one.
	return translationLoaded && (!gameDescription || gameDescription->desc.language == Common::JA_JPN);
}

void QEXEngine::loadTranslation() {
	// Cleared first so that every early return leaves the look-ups on their fallback texts. An
	// empty language setting means no translation is wanted and gives no warning.
	translationLoaded = false;
	const Common::String language = ConfMan.get("qex_text_language");
	if (language.empty())
		return;
	Common::String fault;
	translationLoaded = loadTranslationPackage(gameFolder().toString(), language, translation, &fault);
	if (!translationLoaded)
		warning("QEX: Translation package '%s' is unavailable (%s); using original text", language.c_str(), fault.c_str());
}

} // End of namespace Lomvar
