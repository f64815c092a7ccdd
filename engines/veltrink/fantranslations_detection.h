#ifndef VELTRINK_FANTRANSLATIONS_DETECTION_H
#define VELTRINK_FANTRANSLATIONS_DETECTION_H

// The reader of "veltrink_translations.dat": blocks of texts per platform and language, in them
// sections per data file, in them texts keyed by their emulated addresses.

#include "common/array.h"
#include "common/language.h"
#include "common/list.h"
#include "common/platform.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Veltrink {

namespace FanTranslationHandlerDetection {

enum TranslatorMode {
	kDetect = 0,
	kTranslate = 1,
	kCollect = 2
};

// The data file indices a translation can hold texts for.
const int kFileCount = 100;

// The texts of one data file, in ascending address order, each address once.
struct PerFileTranslateableData {
	struct Entry {
		uint32 address;
		Common::String text; // the bytes to print, ending with 0xFF (escaped in collect mode)
	};
	Common::List<Entry> entries;
};

// One record per data file index, none where a file has no texts.
struct TextTable {
	Common::ScopedPtr<PerFileTranslateableData> &operator[](int file) { return files[file]; }
	const Common::ScopedPtr<PerFileTranslateableData> &operator[](int file) const { return files[file]; }
	Common::ScopedPtr<PerFileTranslateableData> files[kFileCount];
};

struct FontProperties {
	FontProperties() : codePage(-1), rtl(false) {}
	int32 codePage;
	Common::String fontFile;
	bool rtl;
};

// The languages of the platform's blocks; a DEFAULT block's goes to defaultLanguage instead
// when it is given.
Common::List<Common::Language> listTranslations(Common::Platform platform, Common::Language *defaultLanguage);

// -1 for no platform, language or file; the pointers may be null.
void parseTranslations(Common::Platform platform, Common::Language language, TranslatorMode mode, int file,
                       TextTable *table, Common::List<Common::Language> *languages,
                       Common::Language *defaultLanguage, uint32 *fileOffsets, FontProperties *fontProperties);

// Stores one text (up to its first 0xFF, at most size bytes) unless its address is there.
void updateDataTable(uint32 address, const uint8 *text, TextTable *table, TranslatorMode mode, uint size, int file);

// The translations file's name.
extern const char *const kTranslationsFile;

} // End of namespace FanTranslationHandlerDetection

} // End of namespace Veltrink

#endif
