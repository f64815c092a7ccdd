/*
 * Reads the translations file in one pass, byte by byte, with a set of state flags; the mode and
 * the arguments decide whether the pass lists languages, notes section positions or fills a text
 * table. Each call opens and reads the file anew. Positions noted by one call are byte offsets for
 * a later one, so the file must not change in between. Parsed texts enter the table through
 * updateDataTable, which also takes texts straight from the game's memory.
 */
#include "veltrink/fantranslations_detection.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/textconsole.h"

namespace Veltrink {

namespace FanTranslationHandlerDetection {

const char *const kTranslationsFile = "veltrink_translations.dat";

namespace {

const int kTranslationsVersion = 1;
// A translations file larger than this is not a text file of ours.
const int64 kMaxFileSize = 64 * 1024 * 1024;

// Names are compared as text, and a name that is not listed leaves the code page as it was.
const struct {
	const char *text;
	int32 value;
} kCodePages[] = {
	{ "1250", 1 }, { "1251", 2 }, { "1252", 3 }, { "1253", 4 }, { "1254", 5 }, { "1255", 6 }, { "1256", 7 },
	{ "1257", 8 }, { "932", 9 }, { "936", 10 }, { "949", 11 }, { "950", 12 }, { "850", 18 }, { "862", 20 },
	{ "866", 21 }
};

// Tries the host's search paths first, then the folders under "path" and "extrapath", in that
// order, ignoring case in the name. The first folder holding the name decides: if that file does
// not open, no further folder is tried.
bool openTranslations(Common::File &file) {
	if (file.open(Common::Path(kTranslationsFile)))
		return true;
	const char *const keys[] = { "path", "extrapath" };
	for (const char *key : keys) {
		if (!ConfMan.hasKey(key))
			continue;
		Common::FSList children;
		if (!Common::FSNode(ConfMan.getPath(key)).getChildren(children, Common::FSNode::kListAll, true))
			continue;
		for (const Common::FSNode &child : children) {
			if (child.getName().equalsIgnoreCase(kTranslationsFile))
				return file.open(child);
		}
	}
	return false;
}

// A language by its full descriptor or by its first two characters.
Common::Language readLanguage(const Common::String &value) {
	Common::Language l = Common::parseLanguage(value);
	// If FR_FRA is not known as a whole, FR is tried; a value that fails both ways stays UNK_LANG.
	if (l == Common::UNK_LANG && value.size() >= 2)
		l = Common::parseLanguage(Common::String(value.c_str(), 2));
	return l;
}

// Gives -1 for a character that is no hexadecimal digit, by which the parser tells a true \xHH
// escape from a broken one.
int hexDigit(uint8 c) {
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

} // End of anonymous namespace

// A language marked DEFAULT goes to *defaultLanguage instead of the list. The parse may leave that
// variable untouched, so the caller must set it beforehand.
Common::List<Common::Language> listTranslations(Common::Platform platform, Common::Language *defaultLanguage) {
	Common::List<Common::Language> languages;
	parseTranslations(platform, (Common::Language)-1, kDetect, -1, nullptr, &languages, defaultLanguage, nullptr,
	                  nullptr);
	return languages;
}

// Reads text up to and including 0xFF, but at most size bytes, which must be readable if no 0xFF
// comes earlier. In collect mode the bytes are stored escaped, otherwise raw.
void updateDataTable(uint32 address, const uint8 *text, TextTable *table, TranslatorMode mode, uint size, int file) {
	Common::String bytes;
	bool ended = false;
	for (uint i = 0; i < size; i++) {
		bytes += (char)text[i];
		if (text[i] == 0xFF) {
			ended = true;
			break;
		}
	}
	// A text without an end byte is emptied here and so dropped further down.
	if (!ended)
		bytes.clear();
	if (mode == kCollect) {
		Common::String escaped;
		// Counts the characters a translator could work on. The bytes 'H', 'i', 0xFF become Hi\xFF
		// with a count of 2, while 0xF2, 0xFF gives 0 and is not kept.
		int plain = 0;
		for (uint i = 0; i < bytes.size(); i++) {
			const uint8 c = (uint8)bytes[i];
			if (c < 0x20 || c >= 0x80) {
				escaped += Common::String::format("\\x%02X", c);
			} else if (c == '"') {
				escaped += "\\\"";
			} else {
				escaped += (char)c;
				plain++;
			}
		}
		if (plain == 0)
			return;
		bytes = escaped;
	}
	// Texts of no data file, or of a file index the table has no place for, are not kept.
	if (bytes.empty() || !table || file < 0 || file >= kFileCount)
		return;
	Common::ScopedPtr<PerFileTranslateableData> &record = (*table)[file];
	if (!record)
		record.reset(new PerFileTranslateableData());
	Common::List<PerFileTranslateableData::Entry> &entries = record->entries;
	// Keeps the list sorted by address without duplicates: with 0x10 and 0x30 present, 0x20 stops
	// at 0x30 and goes in before it.
	auto it = entries.begin();
	for (; it != entries.end(); ++it) {
		if (it->address == address)
			return; // the first text for an address stays
		if (it->address > address)
			break;
	}
	PerFileTranslateableData::Entry e;
	e.address = address;
	e.text = bytes;
	entries.insert(it, e);
}

// Mode kDetect lists languages. Mode kTranslate with file -1 and fileOffsets records where
// sections begin, and a file number with fileOffsets starts reading at the recorded place. Mode
// kCollect fills the table from whole blocks. Outputs that a job does not need may be null. When
// the file is missing, empty, too large or not read in full, the call returns quietly and leaves
// the outputs unchanged.
void parseTranslations(Common::Platform platform, Common::Language language, TranslatorMode mode, int file,
                       TextTable *table, Common::List<Common::Language> *languages,
                       Common::Language *defaultLanguage, uint32 *fileOffsets, FontProperties *fontProperties) {
	if (platform == Common::kPlatformUnknown && !fileOffsets)
		error("%s(): Platform must be specified to load a translation", "parseTranslations");
	Common::File f;
	if (!openTranslations(f))
		return;
	const int64 size = f.size();
	// This check also makes the casts to uint32 below lossless.
	if (size <= 0 || size > kMaxFileSize)
		return;
	Common::Array<uint8> data((uint32)size);
	if (f.read(data.data(), (uint32)size) != (uint32)size)
		return;

	bool lineStart = true, comment = false, expectFile = false, inSection = false, inQuotes = false;
	bool isDefault = false, recordOffset = false, fileNumberNext = false;
	// Section positions are taken from the blocks of the chosen platform and language only: a
	// later block of another platform or language does not take a data file's texts over.
	bool blockSelected = false;
	// Bracket level: 0 is outside tags, 2 holds platform or language, 3 a subtag. The tag [[
	// PLATFORM: X ] [ LANGUAGE: FR_FRA [ RTL: 1 ]]] goes through 1, 2, 1, 2, 3, 2, 1, 0.
	int depth = 0;
	int curFile = -1;
	uint32 curAddress = 0;
	Common::String collect, fileNumber;
	Common::String platformValue, languageValue, versionValue, codePageValue, fontFileValue, rtlValue;
	Common::String *target = &collect;
	Common::Language *languageTarget = nullptr;
	const bool singleFile = file != -1 && fileOffsets && file < kFileCount;
	uint32 pos = 0;

	if (singleFile) {
		if (file < 0 || fileOffsets[file] == 0)
			return;
		// Reading starts after the file tag's line, so the state which the tags would have set is
		// put in by hand.
		pos = fileOffsets[file];
		curFile = file;
		inSection = true;
		lineStart = true;
	}

	auto finishFileTag = [&]() {
		const int n = atoi(fileNumber.c_str());
		fileNumber.clear();
		fileNumberNext = false;
		inSection = true;
		// A section of a file index past the table's end is read over, not stored.
		curFile = n >= 0 && n < kFileCount ? n : -1;
		collect.clear();
		target = &collect;
		expectFile = false;
		// Only arms the recording; the position is taken at the line end, so that it points past
		// the whole tag line. That position is at least 1, which leaves 0 free to mean no section.
		recordOffset = platform != Common::kPlatformUnknown && language != (Common::Language)-1 && mode == kTranslate &&
		               fileOffsets && file == -1 && curFile != -1 && blockSelected;
	};
	// Ends a text at its closing quote, at the line end or at the end of the data, and adds a
	// missing 0xFF. In a collecting pass over the whole file, a text is kept from a DEFAULT block
	// if no language was given, and from an unmarked block if one was.
	auto finishText = [&]() {
		if (collect.empty() || (uint8)collect.lastChar() != 0xFF)
			collect += (char)0xFF;
		if (table && (file != -1 || (mode == kCollect && isDefault == (language == (Common::Language)-1))))
			updateDataTable(curAddress, (const uint8 *)collect.c_str(), table, mode, collect.size(), curFile);
		collect.clear();
		curAddress = 0;
		inQuotes = false;
	};

	for (; pos < data.size(); pos++) {
		const uint8 b = data[pos];
		// Spaces and stars are dropped around tags, so "LANGUAGE: FR_FRA" is matched as
		// LANGUAGE:FR_FRA. Inside quotes they belong to the text.
		if ((b == ' ' || b == '*') && (lineStart || depth > 0 || expectFile) && !inQuotes) {
			if (b == '*') {
				if (lineStart && !expectFile) {
					curFile = -1;
					expectFile = true;
				}
				if (!fileNumber.empty())
					finishFileTag();
			}
			continue;
		}
		if (b == '\r' || b == '\n') {
			comment = false;
			// Must come before the offset is stored below, since it sets curFile and recordOffset
			// for a tag that has no closing star.
			if (!fileNumber.empty())
				finishFileTag();
			if (inQuotes)
				finishText();
			collect.clear();
			lineStart = true;
			// A '*' after the file tag may have left the file again.
			if (recordOffset && curFile >= 0 && curFile < kFileCount)
				fileOffsets[curFile] = pos + 1;
			recordOffset = false;
			continue;
		}
		lineStart = false;
		if (comment)
			continue;
		if (!inQuotes && b == ';') {
			comment = true;
			continue;
		}
		if (!inQuotes && b == '[') {
			depth++;
			// A new outer tag forgets all that the previous block set, so its texts cannot count
			// for the new one.
			if (depth == 1) {
				platformValue.clear();
				languageValue.clear();
				versionValue.clear();
				codePageValue.clear();
				fontFileValue.clear();
				rtlValue.clear();
				collect.clear();
				target = &collect;
				curFile = -1;
				inSection = false;
				expectFile = false;
				isDefault = false;
				blockSelected = false;
				// The next block has begun: a single file's section ends here.
				if (singleFile)
					return;
			} else if (depth == 3) {
				collect.clear();
				target = &collect;
			}
			continue;
		}
		if (!inQuotes && b == ']') {
			// A stray closing bracket must not take the level below 0, or the tests for level 0
			// would fail from then on.
			depth = depth > 0 ? depth - 1 : 0;
			if (depth == 2) {
				if (isDefault)
					languageTarget = defaultLanguage;
				if (!languageTarget && readLanguage(languageValue) != Common::UNK_LANG && fileOffsets && fontProperties) {
					for (const auto &cp : kCodePages) {
						if (!codePageValue.empty() && codePageValue.equalsIgnoreCase(cp.text))
							fontProperties->codePage = cp.value;
					}
					if (!fontFileValue.empty())
						fontProperties->fontFile = fontFileValue;
					if (!rtlValue.empty())
						fontProperties->rtl = rtlValue.equalsIgnoreCase("TRUE") || rtlValue.equalsIgnoreCase("YES") ||
						                      rtlValue == "1";
				}
				codePageValue.clear();
				fontFileValue.clear();
				rtlValue.clear();
			} else if (depth == 0) {
				if (!versionValue.empty()) {
					const int version = atoi(versionValue.c_str());
					if (version < kTranslationsVersion)
						Common::fileWarning(kTranslationsFile, "The translation file is outdated (version %d, expected %d)",
						                    version, kTranslationsVersion);
					versionValue.clear();
				}
				if (!platformValue.empty() && Common::parsePlatform(platformValue) == platform) {
					const Common::Language blockLanguage = readLanguage(languageValue);
					// When collecting without a language, all blocks of the platform pass here,
					// and finishText sorts out those not marked DEFAULT.
					const bool selected = (mode == kCollect && language == (Common::Language)-1) || file != -1 ||
					                      (language != (Common::Language)-1 && language == blockLanguage);
					if (selected) {
						expectFile = true;
						blockSelected = true;
					} else if (mode == kDetect && language == (Common::Language)-1 && blockLanguage != Common::UNK_LANG) {
						if (languageTarget)
							*languageTarget = blockLanguage;
						else if (languages)
							languages->push_back(blockLanguage);
					}
					languageValue.clear();
					languageTarget = nullptr;
				}
			}
			collect.clear();
			target = &collect;
			continue;
		}
		if (depth == 0 && expectFile) {
			if (fileNumberNext) {
				fileNumber += (char)b;
			} else {
				collect += (char)b;
				// In "*** FILE: 05 ***" the letters gather here until FILE: is complete; 05 then
				// goes to fileNumber, and the next star ends the tag as file 5.
				if (collect.equalsIgnoreCase("FILE:")) {
					fileNumberNext = true;
					collect.clear();
				}
			}
			continue;
		}
		if (depth == 0 && inSection) {
			if (inQuotes && b == '\\') {
				// An escape: \xHH is that byte, \" a quote, anything else is dropped.
				if (pos + 1 < data.size() && (data[pos + 1] == 'x' || data[pos + 1] == 'X') && pos + 3 < data.size() &&
				    hexDigit(data[pos + 2]) >= 0 && hexDigit(data[pos + 3]) >= 0) {
					// \xF2 gives 15 * 16 + 2 = 242. The skip of 3 passes the x and the first digit
					// and lands on the second, and the loop's own step moves on.
					collect += (char)(hexDigit(data[pos + 2]) * 16 + hexDigit(data[pos + 3]));
					pos += 3;
				} else if (pos + 1 < data.size() && data[pos + 1] == '"') {
					collect += '"';
					pos += 1;
				} else if (pos + 1 < data.size() && data[pos + 1] != '\r' && data[pos + 1] != '\n') {
					// A line end after a backslash is not skipped, as it still has to end the
					// text.
					pos += 1;
				}
			} else if (b == '"') {
				if (!inQuotes) {
					inQuotes = true;
					collect.clear();
				} else {
					finishText();
				}
			} else if (!inQuotes && (b == ':' || b == ' ')) {
				// Address 0 stands for none read yet. In 0001F0: the colon turns the digits into
				// 0x1F0, and the space after it finds collect empty and changes nothing.
				if (curAddress == 0 && !collect.empty()) {
					Common::String hex = collect;
					if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
						hex = Common::String(hex.c_str() + 2);
					curAddress = (uint32)strtoul(hex.c_str(), nullptr, 16);
				}
				collect.clear();
			} else {
				collect += (char)b;
			}
			continue;
		}
		if (depth == 0)
			continue;
		// Inside brackets: a keyword, then its value.
		*target += (char)b;
		// Once a keyword such as LANGUAGE: is complete, the characters that follow go to its value
		// until a bracket closes. DEFAULT has no value and just sets the flag.
		if (target == &collect) {
			if (collect.equalsIgnoreCase("VERSION:"))
				target = &versionValue;
			else if (collect.equalsIgnoreCase("PLATFORM:"))
				target = &platformValue;
			else if (collect.equalsIgnoreCase("LANGUAGE:"))
				target = &languageValue;
			else if (collect.equalsIgnoreCase("CODEPAGE:"))
				target = &codePageValue;
			else if (collect.equalsIgnoreCase("FONTFILE:"))
				target = &fontFileValue;
			else if (collect.equalsIgnoreCase("RTL:"))
				target = &rtlValue;
			else if (collect.equalsIgnoreCase("DEFAULT"))
				isDefault = true;
			if (target != &collect)
				collect.clear();
		}
	}
	// The last line of the file ends the text it holds.
	if (inQuotes)
		finishText();
}

} // End of namespace FanTranslationHandlerDetection

} // End of namespace Veltrink
