#ifndef LOMVAR_TRANSLATION_H
#define LOMVAR_TRANSLATION_H

// Translation packages: the texts of another language for the game's scene choices, map names,
// game-over messages and system texts, with the fonts and picture patches that go with them.
//
// A package is a ZIP file "qex-translation-<code>.dat" (or "qex_translation_<code>.dat") in the
// game folder or the extra folder that holds "strings_<code>.yml" at its top, or loose files in
// their "translation" folder and its per-language subfolders.
//
// The string file: one entry a line, "name: value"; a line whose value is empty opens a section,
// and the lines below it are indented by one TAB more. The key of an entry is the names of its
// open sections and its own, joined by dots ("scene_choices.12.3"); keys compare without regard
// to case. Blank lines and lines starting with "#" are skipped. A value may be quoted and holds
// the escapes \", \\, \n, \r (a line feed too), \t and \xHH.

#include "common/archive.h"
#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/stream.h"

#include "lomvar/text_renderer.h"

namespace Lomvar {

class TextStringTable {
public:
	typedef Common::HashMap<Common::String, Common::String, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> StringMap;

	// Takes the stream (may be null) and replaces the table by the file's entries. A null stream
	// or a malformed file gives false, with the table as it was and, for a malformed file, the
	// fault in *fault.
	bool load(Common::SeekableReadStream *stream, Common::String *fault = nullptr);
	// The value of a key, or null.
	const Common::String *getString(const Common::String &key) const;
	const StringMap &entries() const { return _strings; }
	void clear() { _strings.clear(); }

private:
	StringMap _strings;
};

// The value as it is stored: quotes around the whole value removed, escapes resolved. False,
// with the fault in *fault, for a \x escape without a hexadecimal number.
bool unescapeTranslationValue(const Common::String &value, Common::String &out, Common::String *fault = nullptr);

// One loaded package.
struct TextTranslationData {
	TextStringTable strings;
	// Every file of the package is opened through this set; empty while none is loaded.
	Common::ScopedPtr<Common::SearchSet> searchSet;
	// The outline renderers by font file name (names compare with case); a name that did not
	// load keeps its invalid renderer, so it warns once.
	mutable Common::HashMap<Common::String, Common::ScopedPtr<HighQualityTextRenderer> > imageFonts;

	void clear();
	// The renderer of a font file, made on the first request.
	HighQualityTextRenderer &getImageFont(const Common::String &name) const;
};

// One package found.
struct TranslationPackageDefinition {
	Common::String language;    // the code; lower case where it comes from a file name
	Common::String description; // the host's name for the language, or the code
	Common::String archivePath; // the package file; empty for loose files only
};

// The kinds of game text, each with its key scheme.
enum TextTranslationType {
	kTextTranslationSceneChoice = 0,     // "scene_choices.<set>.<choice>"
	kTextTranslationMap = 1,             // "map.<place>"
	kTextTranslationGameOver = 2,        // "game_over.<message>"
	kTextTranslationSceneChoiceMove = 3  // "system.scene_choice_move"
};

Common::String makeTextStringKey(int type, uint32 index1, uint32 index2);
const Common::String *getTextTranslation(const TextTranslationData &data, int type, uint32 index1, uint32 index2);
const Common::String *getSystemTextTranslation(const TextTranslationData &data, const Common::String &name);

// The packages of the game folder and of the extra folder ("extrapath" of the domain; an empty
// domain name means the active settings), in the order their languages are first met.
void listAvailableTranslationPackages(const Common::String &gameFolder, Common::Array<TranslationPackageDefinition> &list,
                                      const Common::String &domain = Common::String());
bool isTranslationPackageAvailable(const Common::String &gameFolder, const Common::String &language);
// Loads one package into data; on failure data is left cleared and *fault (when given) says why.
bool loadTranslationPackage(const Common::String &gameFolder, const Common::String &language, TextTranslationData &data,
                            Common::String *fault = nullptr);

// A text with one number put in for each "%d"-style conversion (flags, width and the length
// letters l and h allowed; "%%" is a percent sign). A text with any other conversion is not a
// format this system fills: false, and out is empty.
bool formatTextWithNumbers(const Common::String &format, const int32 *values, uint count, Common::String &out);

// "{slot}", "{day}" (index + 10), "{hour24}", "{hour12}", "{min}" (two digits) and "{ampm}" put
// in for a save slot's clock text; the clock is taken modulo 1440.
Common::String fillClockPlaceholders(const Common::String &text, int32 slot, int32 dayIndex, int32 minutes);

} // End of namespace Lomvar

#endif
