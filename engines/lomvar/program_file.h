#ifndef LOMVAR_PROGRAM_FILE_H
#define LOMVAR_PROGRAM_FILE_H

// Texts inside the game's Windows program file: the scene choice labels, the Move label, the
// map's place names, the game-over texts and the questions of the system screen. They lie at
// fixed virtual addresses of each edition's program; the PE section table turns those into file
// offsets. Strings are NUL-terminated in the program's code page; a string pointer is a 32-bit
// little-endian virtual address, 0 for none.

#include "common/array.h"
#include "common/language.h"
#include "common/str.h"

namespace Lomvar {

// The addresses of one edition.
struct ExecutableDataTableLayout {
	uint8 language;
	const char *programFile;
	uint32 codePage;
	uint32 sceneChoiceTableStart;
	uint32 sceneChoiceTableEnd;
	uint32 mapPlaceNameTable;
	uint32 gameOverTextTable;
	uint32 saveSlotOccupiedText;
	uint32 saveSlotEmptyText;
	uint32 noSaveDataText;
	uint32 moveChoiceLabelText;
	uint32 loadSlotConfirmText;
	uint32 saveSlotOverwriteConfirmText;
	uint32 saveSlotEmptyConfirmText;
	uint32 returnToTitleConfirmText;
	uint32 titleExitConfirmText;
};

// The Korean edition's layout for Korean, the Japanese edition's for every other language.
const ExecutableDataTableLayout &executableDataTableLayout(Common::Language language);

enum {
	kMapPlaceNameCount = 19,
	kGameOverTextCount = 10,
	kChoiceLabelsPerSet = 8,
	kSystemTextCount = 7
};

// The texts as the program holds them (undecoded).
struct ExecutableTexts {
	// Index = choice set; entry 0 stays empty.
	Common::Array<Common::Array<Common::String> > sceneChoiceLabels;
	Common::String moveChoiceLabel;
	Common::Array<Common::String> mapPlaceNames;
	Common::Array<Common::String> gameOverTexts;
	Common::String titleExitConfirm;
	// 0 slot occupied, 1 slot empty, 2 load question, 3 overwrite question, 4 save-to-empty
	// question, 5 no saved data, 6 return-to-title question.
	Common::String systemTexts[kSystemTextCount];
};

// A PE image in memory: its section map and the reads through virtual addresses, each bounded
// by the image's bytes.
class ProgramImage {
public:
	// Checks the "MZ" and "PE" headers and reads the section table; false for a file that is not
	// such an image or whose headers or section table lie beyond its end.
	bool load(const byte *data, uint32 size);

	// The file offset of a virtual address, when a section's raw data holds it; sectionEnd gets
	// the end of that raw data (within the file).
	bool mapAddress(uint32 address, uint32 &offset, uint32 *sectionEnd = nullptr) const;
	// The NUL-terminated string at an address (up to the end of the file); false when the address
	// is unmapped or the string empty. The strings read from one image add up to at most the
	// image's size: past that every read fails (told once).
	bool readString(uint32 address, Common::String &out);
	// The 32-bit little-endian value at a file offset; false when it does not lie inside the file.
	bool readWord(uint32 offset, uint32 &value) const;
	// The string a pointer stored at a file offset names; false when the pointer is 0, cannot be
	// read or names no string.
	bool readStringPointer(uint32 offset, Common::String &out);

	uint32 imageBase() const { return _imageBase; }
	uint32 sectionCount() const { return _sections.size(); }

private:
	struct Section {
		uint32 address;
		uint32 mappedSize;
		uint32 rawOffset;
		uint32 rawSize;
	};

	const byte *_data = nullptr;
	uint32 _size = 0;
	uint32 _imageBase = 0;
	uint32 _textBudget = 0;
	bool _textBudgetTold = false;
	Common::Array<Section> _sections;
};

// Reads every text of the layout from a program file's bytes, in the order: choice table,
// Move label, map names, game-over texts, title exit question, system texts. The choice table's
// rows end where the raw data of the section holding its start ends. Returns false at
// the first required part that is missing; what was read before stays in out.
bool readExecutableTexts(const byte *data, uint32 size, const ExecutableDataTableLayout &layout, ExecutableTexts &out);

} // End of namespace Lomvar

#endif
