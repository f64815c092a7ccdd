/*
 * Swaps a game text for its translation by the text's emulated address or, in collect mode,
 * gathers the game's own texts and writes them out as a template. When translating, the
 * constructor's parse notes where the sections of the data files begin; loadFile later parses from
 * such a position into the table, and process searches that table. So loadFile must run before
 * process can find a file's texts. When collecting, loadFile merely records file numbers, process
 * files each text under one of them, and the destructor writes the template.
 */
#include "veltrink/fantranslations.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/textconsole.h"

#include "veltrink/memmap.h"

#include <string.h>

namespace Veltrink {

using namespace FanTranslationHandlerDetection;

namespace {

// The parser opens veltrink_translations.dat, not this name, so saving leaves the file in use
// untouched.
const char *const kTemplateFile = "veltrink_translations_new.dat";
// The end byte 0xFF must be among this many first bytes of a text, or the text is not collected.
const uint kCollectedTextMax = 1024;
// The platforms whose blocks the template lists, this game's console CD first.
const Common::Platform kTemplatePlatforms[] = { (Common::Platform)19, (Common::Platform)17, (Common::Platform)10,
                                                (Common::Platform)32, (Common::Platform)21 };

// Each line of prose starts with ';', which the parser skips up to the line end. Without it the
// brackets and quotation marks in the prose would be read as tags and texts.
const char *const kTemplateHeader =
	"; This file is used for Veltrink fan translations.\n"
	";\n"
	"; It is grouped into tags of a platform and a language. The first language tag of each\n"
	"; platform, marked [ DEFAULT ], holds the game's built-in texts and serves as the template.\n"
	"; Under each language tag stand file tags, and under each file tag the texts of that data file.\n"
	";\n"
	"; A language tag may carry the subtags CODEPAGE, RTL and FONTFILE; they are read but have no\n"
	"; effect yet.\n"
	";\n"
	"; To add a translation, copy a whole block, change its language to a language descriptor such\n"
	"; as FR_FRA and remove the DEFAULT subtag.\n"
	";\n"
	"; Rules for translators: replace only the texts in quotation marks after the hexadecimal\n"
	"; address; keep a leading digit that sets the text colour; keep control markers such as \\xF2\n"
	"; (the line break) unchanged; use only characters the game font can draw (no accented letters\n"
	"; such as \xC3\xA9, \xC3\xA0 or \xC3\xBC); keep lines of a similar width and height; end each line with the\n"
	"; end marker \\xFF (the reader adds it when it is missing).\n"
	"\n";

void writeString(Common::DumpFile &out, const Common::String &s) {
	out.write(s.c_str(), s.size());
}

// Prints the stored texts as they are, so the table must have been filled in collect mode, where
// quotes and control bytes are already escaped. Address 0x1A2B, for example, starts its line with
// 001A2B.
void writeTable(Common::DumpFile &out, const TextTable &table) {
	for (int file = 0; file < kFileCount; file++) {
		if (!table[file] || table[file]->entries.empty())
			continue;
		writeString(out, Common::String::format("\n*** FILE: %02d ***\n", file));
		for (const PerFileTranslateableData::Entry &e : table[file]->entries)
			writeString(out, Common::String::format("%06X: \"%s\"\n", e.address, e.text.c_str()));
	}
}

} // End of anonymous namespace

// In translate mode without a translation language there is neither a table nor offsets, and
// process then hands back the game's own text.
FanTranslationHandler::FanTranslationHandler(Common::Platform platform, Common::Language defaultLanguage,
                                             Common::Language translationLanguage, TranslatorMode mode)
	: _gameTranslateableData(nullptr), _curModuleFile(-1), _curScriptFile(-1), _curSubcodeFile(-1), _mode(mode),
	  _defaultLanguage(defaultLanguage), _platform(platform) {
	if (mode == kDetect)
		error("%s(): Unsupported mode 'kDetect' specified", "FanTranslationHandler");
	const bool translating = translationLanguage != (Common::Language)-1;
	if (mode == kCollect && translating)
		error("%s(): 'kCollect' mode works only with the default language, not with a fan translation",
		      "FanTranslationHandler");
	if (translating || mode == kCollect) {
		_table.reset(new TextTable());
		_gameTranslateableData = _table.get();
	}
	if (translating) {
		// Zero means that a file has no section, so the array is cleared before the parse fills in
		// the files it meets.
		_fileOffsets.reset(new uint32[kFileCount]);
		memset(_fileOffsets.get(), 0, sizeof(uint32) * kFileCount);
	}
	_fontProperties.reset(new FontProperties());
	// File -1 asks for a pass over the whole file. In collect mode this also loads the texts of
	// the block marked DEFAULT, so collecting goes on from what the translations file already
	// holds.
	parseTranslations(platform, translationLanguage, mode, -1, _gameTranslateableData, nullptr, nullptr,
	                  _fileOffsets.get(), _fontProperties.get());
}

FanTranslationHandler::~FanTranslationHandler() {
	if (_mode == kCollect)
		saveFile();
}

uint32 FanTranslationHandler::fileOffset(int file) const {
	return _fileOffsets && file >= 0 && file < kFileCount ? _fileOffsets.get()[file] : 0;
}

const FontProperties &FanTranslationHandler::getFontProperties() const {
	if (!_fontProperties)
		error("%s(): Font properties not initialized", "getFontProperties");
	return *_fontProperties;
}

void FanTranslationHandler::loadFile(int file, ResourceType type) {
	int32 *current = nullptr;
	switch (type) {
	case kResourceModule:
		current = &_curModuleFile;
		break;
	case kResourceScript:
		current = &_curScriptFile;
		break;
	case kResourceSubcode:
		current = &_curSubcodeFile;
		break;
	default:
		return;
	}
	// Naming the current file again parses nothing, so text pointers handed out by process stay
	// valid.
	if (*current == file)
		return;
	*current = file;
	// Collect mode needs just the number stored above.
	if (!_gameTranslateableData || !_fileOffsets || _mode == kCollect)
		return;
	if (file >= 0 && file < kFileCount) {
		(*_gameTranslateableData)[file].reset();
		// The recorded offset already picks the platform and language, so neither is passed. The
		// unknown platform is accepted because the offsets are given.
		parseTranslations(Common::kPlatformUnknown, (Common::Language)-1, _mode, file, _gameTranslateableData, nullptr,
		                  nullptr, _fileOffsets.get(), nullptr);
	}
}

// A translated text is returned as a pointer into the table. It is valid until loadFile resets
// that file's record or the handler is destroyed.
const uint8 *FanTranslationHandler::process(uint32 address, const uint8 *text) {
	if (_mode == kTranslate && _gameTranslateableData) {
		for (int file = 0; file < kFileCount; file++) {
			const Common::ScopedPtr<PerFileTranslateableData> &record = (*_gameTranslateableData)[file];
			if (!record)
				continue;
			for (const PerFileTranslateableData::Entry &e : record->entries) {
				if (e.address == address)
					return (const uint8 *)e.text.c_str();
			}
		}
	} else if (_mode == kCollect) {
		// The address tells the kind of data file: below MEM_SCRIPT_LOCATION it is subcode, from
		// there up to MEM_MODULE_LOCATION a script, and otherwise a module. This needs the two
		// constants in that order. Before a file of that kind is loaded its number is -1, and
		// updateDataTable drops the text.
		int32 file = _curModuleFile;
		if (address < MEM_SCRIPT_LOCATION)
			file = _curSubcodeFile;
		else if (address < MEM_MODULE_LOCATION)
			file = _curScriptFile;
		updateDataTable(address, text, _gameTranslateableData, kCollect, kCollectedTextMax, file);
	}
	return text;
}

void FanTranslationHandler::saveFile() {
	Common::Path path(kTemplateFile);
	if (ConfMan.hasKey("extrapath"))
		path = ConfMan.getPath("extrapath").join(Common::Path(kTemplateFile));
	Common::DumpFile out;
	if (!out.open(path)) {
		// The game goes on; the collected texts are only lost.
		warning("%s(): Could not open translation file '%s' for writing.", "saveFile", path.toString().c_str());
		return;
	}
	writeString(out, kTemplateHeader);
	writeString(out, Common::String::format("[ VERSION: %04d ]\n", 1));
	for (Common::Platform platform : kTemplatePlatforms) {
		Common::Language defaultLanguage = (Common::Language)-1;
		Common::List<Common::Language> languages = listTranslations(platform, &defaultLanguage);
		// listTranslations hands the default language over apart from the list; at the front it
		// becomes the platform's first language tag, as the template's header says.
		if (defaultLanguage != (Common::Language)-1)
			languages.push_front(defaultLanguage);
		for (Common::Language language : languages) {
			const bool own = platform == _platform && language == _defaultLanguage;
			const char *languageCode = Common::getLanguageCode(language);
			const char *platformName = Common::getPlatformCode(platform);
			if (!languageCode || !platformName)
				continue;
			Common::String code = languageCode;
			if (own)
				code += " [ DEFAULT ]";
			code.toUppercase();
			Common::String platformCode = platformName;
			platformCode.toUppercase();
			writeString(out, Common::String::format("\n[[ PLATFORM: %s ] [ LANGUAGE: %s ]]\n", platformCode.c_str(),
			                                        code.c_str()));
			// This block's texts are in the live table, including those gathered during the run;
			// the other blocks are read again from the translations file.
			if (own && _gameTranslateableData) {
				writeTable(out, *_gameTranslateableData);
			} else {
				Common::ScopedPtr<TextTable> temp(new TextTable());
				// Collect mode yields the escaped form that writeTable prints.
				parseTranslations(platform, language, kCollect, -1, temp.get(), nullptr, nullptr, nullptr, nullptr);
				writeTable(out, *temp);
			}
		}
	}
	out.close();
}

} // End of namespace Veltrink
