#ifndef VELTRINK_FANTRANSLATIONS_H
#define VELTRINK_FANTRANSLATIONS_H

// Fan translations: the texts of the loaded data files looked up by their emulated addresses
// just before the game prints them; in collect mode the game's own texts are gathered into a
// template for translators.

#include "common/ptr.h"

#include "veltrink/fantranslations_detection.h"

namespace Veltrink {

class FanTranslationHandler {
public:
	enum ResourceType {
		kResourceNone = -1,
		kResourceModule = 0,
		kResourceScript = 1,
		kResourceSubcode = 2
	};

	FanTranslationHandler(Common::Platform platform, Common::Language defaultLanguage,
	                      Common::Language translationLanguage, FanTranslationHandlerDetection::TranslatorMode mode);
	~FanTranslationHandler();

	// The bytes to print for the text at address.
	const uint8 *process(uint32 address, const uint8 *text);
	void loadFile(int file, ResourceType type);
	const FanTranslationHandlerDetection::FontProperties &getFontProperties() const;
	// Writes the template "veltrink_translations_new.dat".
	void saveFile();

	// Where the section of a data file begins in the translations file (0: none).
	uint32 fileOffset(int file) const;

private:
	FanTranslationHandlerDetection::TextTable *_gameTranslateableData;
	Common::ScopedPtr<FanTranslationHandlerDetection::TextTable> _table;
	Common::ScopedPtr<uint32, Common::ArrayDeleter<uint32> > _fileOffsets;
	Common::ScopedPtr<FanTranslationHandlerDetection::FontProperties> _fontProperties;
	int32 _curModuleFile;
	int32 _curScriptFile;
	int32 _curSubcodeFile;
	FanTranslationHandlerDetection::TranslatorMode _mode;
	Common::Language _defaultLanguage;
	Common::Platform _platform;
};

} // End of namespace Veltrink

#endif
