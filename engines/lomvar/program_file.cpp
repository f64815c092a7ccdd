/*
 * Reads the game's texts out of its Windows program file and decodes them for display. The
 * edition's layout gives virtual addresses, ProgramImage turns them into file offsets through the
 * section table, and readExecutableTexts() collects the raw strings, which the engine then
 * converts with the edition's code page. load() has to succeed before any address is looked up.
 * Offsets and sizes come from the file itself, so they are checked against its length before bytes
 * are read.
 */
#include "lomvar/program_file.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include "lomvar/lomvar.h"

namespace Lomvar {

namespace {

const ExecutableDataTableLayout kExecutableDataTableLayouts[2] = {
	{ Common::JA_JPN, "qex.exe", Common::kWindows932, 0x412000, 0x412D20, 0x412CD4, 0x413648, 0x416394, 0x4163B4, 0x4163BB,
	  0x4163D0, 0x4163D8, 0x416418, 0x416444, 0x416460, 0x416474 },
	{ Common::KO_KOR, "qex.exe", Common::kWindows949, 0x421878, 0x422598, 0x41E404, 0x41F2A8, 0x423A10, 0x4239F4, 0x423980,
	  0x4239DC, 0x4239A0, 0x42394C, 0x423934, 0x4238FC, 4339916 }
};

// One row holds kChoiceLabelsPerSet (8) string pointers of 4 bytes each.
const uint32 kChoiceRowBytes = 32;
const uint32 kSectionHeaderBytes = 40;

} // End of anonymous namespace

const ExecutableDataTableLayout &executableDataTableLayout(Common::Language language) {
	return language == Common::KO_KOR ? kExecutableDataTableLayouts[1] : kExecutableDataTableLayouts[0];
}

bool ProgramImage::load(const byte *data, uint32 size) {
	// Only the pointer is kept, so the caller's bytes have to outlive the image. Strings read from
	// it are copies.
	_data = data;
	_size = size;
	_textBudget = size;
	_textBudgetTold = false;
	_sections.clear();
	if (size < 64 || data[0] != 'M' || data[1] != 'Z')
		return false;
	// Held in 64 bits so that adding to a header offset near the 32-bit limit cannot wrap past the
	// size check.
	const uint64 header = READ_LE_UINT32(data + 60);
	if (header + 24 > size || data[header] != 'P' || data[header + 1] != 'E')
		return false;
	const uint32 count = READ_LE_UINT16(data + header + 6);
	const uint32 optionalSize = READ_LE_UINT16(data + header + 20);
	const uint64 optional = header + 24;
	const uint64 table = optional + optionalSize;
	// The image base takes 4 bytes at offset 28 of the optional header, hence the 32; the whole
	// section table has to fit as well, so the loop below needs no checks.
	if (optional + 32 > size || table + (uint64)count * kSectionHeaderBytes > size)
		return false;
	_imageBase = READ_LE_UINT32(data + optional + 28);
	for (uint32 i = 0; i < count; i++) {
		const byte *entry = data + table + i * kSectionHeaderBytes;
		Section s;
		const uint32 virtualSize = READ_LE_UINT32(entry + 8);
		s.address = READ_LE_UINT32(entry + 12);
		s.rawSize = READ_LE_UINT32(entry + 16);
		s.rawOffset = READ_LE_UINT32(entry + 20);
		// A section can span more memory than the file stores for it. Addresses in that surplus
		// belong to the section but have no bytes to read, which mapAddress() reports as a
		// failure.
		s.mappedSize = MAX(virtualSize, s.rawSize);
		_sections.push_back(s);
	}
	return true;
}

// With an image base of 0x400000 and a section at 0x12000 stored from file offset 0x10000, address
// 0x412D20 becomes 0x12D20, lies 0xD20 inside the section and maps to 0x10D20. The offset is not
// compared with the file's size here; callers do that before they read.
bool ProgramImage::mapAddress(uint32 address, uint32 &offset, uint32 *sectionEnd) const {
	const uint32 relative = address - _imageBase;
	for (const Section &s : _sections) {
		if (relative < s.address || (uint64)relative >= (uint64)s.address + s.mappedSize)
			continue;
		// The first section that spans the address decides, even past its raw data.
		const uint32 inside = relative - s.address;
		if (inside >= s.rawSize)
			return false;
		const uint64 at = (uint64)s.rawOffset + inside;
		if (at > 0xFFFFFFFFu)
			return false;
		offset = (uint32)at;
		if (sectionEnd)
			*sectionEnd = (uint32)MIN<uint64>((uint64)s.rawOffset + s.rawSize, _size);
		return true;
	}
	return false;
}

bool ProgramImage::readString(uint32 address, Common::String &out) {
	uint32 offset;
	if (!mapAddress(address, offset) || offset >= _size)
		return false;
	uint32 end = offset;
	// A string with no terminator ends at the end of the file.
	while (end < _size && _data[end] != 0)
		end++;
	if (end == offset)
		return false;
	// However its tables point, what the texts take stays within the file's own size.
	if (end - offset > _textBudget) {
		if (!_textBudgetTold)
			warning("QEX: The texts of the program file take more than its %u bytes; the rest is not read", _size);
		_textBudget = 0;
		_textBudgetTold = true;
		return false;
	}
	_textBudget -= end - offset;
	out = Common::String((const char *)_data + offset, end - offset);
	return true;
}

bool ProgramImage::readWord(uint32 offset, uint32 &value) const {
	if ((uint64)offset + 4 > _size)
		return false;
	value = READ_LE_UINT32(_data + offset);
	return true;
}

bool ProgramImage::readStringPointer(uint32 offset, Common::String &out) {
	uint32 pointer;
	if (!readWord(offset, pointer) || pointer == 0)
		return false;
	return readString(pointer, out);
}

bool readExecutableTexts(const byte *data, uint32 size, const ExecutableDataTableLayout &layout, ExecutableTexts &out) {
	ProgramImage image;
	if (!image.load(data, size))
		return false;

	uint32 start, end, sectionEnd;
	if (!image.mapAddress(layout.sceneChoiceTableStart, start, &sectionEnd) || !image.mapAddress(layout.sceneChoiceTableEnd, end))
		return false;
	if (end < start) {
		warning("QEX: The scene choice table of %s ends before it starts", layout.programFile);
		return false;
	}
	// Tested before the clamp below, which would otherwise hide a table that leaves the file.
	if (end > size) {
		warning("QEX: The scene choice table of %s lies past the end of the file", layout.programFile);
		return false;
	}
	// The rows are what the section that holds the table's start holds of it.
	if (end > sectionEnd) {
		warning("QEX: The scene choice table of %s runs past the end of its section", layout.programFile);
		end = MAX(start, sectionEnd);
	}
	// An incomplete last row is dropped. The Korean table runs from 0x421878 to 0x422598, which is
	// 3360 bytes or 105 rows.
	const uint32 rows = (end - start) / kChoiceRowBytes;
	out.sceneChoiceLabels.clear();
	// Choice sets count from 1, so one more entry than rows is needed.
	out.sceneChoiceLabels.resize(rows + 1);
	for (uint32 s = 1; s <= rows; s++) {
		const uint32 row = start + kChoiceRowBytes * (s - 1);
		for (uint32 n = 0; n < kChoiceLabelsPerSet; n++) {
			Common::String label;
			// The first pointer that gives no text ends the row, so a set can have fewer than
			// eight labels.
			if (!image.readStringPointer(row + 4 * n, label))
				break;
			out.sceneChoiceLabels[s].push_back(std::move(label));
		}
	}

	if (!image.readString(layout.moveChoiceLabelText, out.moveChoiceLabel))
		return false;

	uint32 names;
	if (!image.mapAddress(layout.mapPlaceNameTable, names))
		return false;
	out.mapPlaceNames.clear();
	out.mapPlaceNames.resize(kMapPlaceNameCount);
	// A name that cannot be read stays empty and keeps its place, so the later ones do not shift.
	// Only a table that cannot be mapped counts as a failure; the game-over texts work the same
	// way.
	for (uint32 i = 0; i < kMapPlaceNameCount; i++)
		image.readStringPointer(names + 4 * i, out.mapPlaceNames[i]);

	uint32 texts;
	if (!image.mapAddress(layout.gameOverTextTable, texts))
		return false;
	out.gameOverTexts.clear();
	out.gameOverTexts.resize(kGameOverTextCount);
	for (uint32 i = 0; i < kGameOverTextCount; i++)
		image.readStringPointer(texts + 4 * i, out.gameOverTexts[i]);

	if (!image.readString(layout.titleExitConfirmText, out.titleExitConfirm))
		return false;

	// Listed in the index order of ExecutableTexts::systemTexts, which differs from the field
	// order of the layout. Swapping entries would attach the wrong text to an index.
	const uint32 system[kSystemTextCount] = {
		layout.saveSlotOccupiedText, layout.saveSlotEmptyText, layout.loadSlotConfirmText,
		layout.saveSlotOverwriteConfirmText, layout.saveSlotEmptyConfirmText, layout.noSaveDataText,
		layout.returnToTitleConfirmText
	};
	for (uint32 i = 0; i < kSystemTextCount; i++) {
		if (!image.readString(system[i], out.systemTexts[i]))
			return false;
	}
	return true;
}

namespace {

const ExecutableDataTableLayout &editionLayout(const LomvarGameDescription *description) {
	// Without a game description the Japanese edition is assumed.
	return executableDataTableLayout(description ? description->desc.language : Common::JA_JPN);
}

} // End of anonymous namespace

const char *QEXEngine::programFileName() const {
	return editionLayout(gameDescription).programFile;
}

// Returns false when the program file cannot be read, leaving the text lists as they were, or when
// a required text is missing.
bool QEXEngine::loadExecutableDataTables() {
	const ExecutableDataTableLayout &layout = editionLayout(gameDescription);
	// Set before the decoding below, which takes its code page from this field.
	programCodePage = layout.codePage;

	Common::Array<byte> bytes;
	if (!readIntoArray(createProgramReadStream(layout.programFile), bytes))
		return false;
	ExecutableTexts texts;
	const bool complete = readExecutableTexts(bytes.data(), bytes.size(), layout, texts);

	// Whatever was read before a missing part is kept.
	sceneChoiceTexts.clear();
	sceneChoiceTexts.resize(texts.sceneChoiceLabels.size());
	for (uint32 s = 0; s < texts.sceneChoiceLabels.size(); s++) {
		for (const Common::String &label : texts.sceneChoiceLabels[s])
			sceneChoiceTexts[s].push_back(decodeExecutableTextForDisplay(label));
	}
	moveChoiceLabelRaw = texts.moveChoiceLabel;
	moveChoiceLabel = decodeExecutableTextForDisplay(moveChoiceLabelRaw);
	mapPlaceNamesRaw = texts.mapPlaceNames;
	mapPlaceNames.clear();
	for (const Common::String &name : mapPlaceNamesRaw)
		mapPlaceNames.push_back(decodeExecutableTextForDisplay(name));
	gameOverTexts.clear();
	for (const Common::String &text : texts.gameOverTexts)
		gameOverTexts.push_back(decodeExecutableTextForDisplay(text));
	titleExitConfirmText = decodeExecutableTextForDisplay(texts.titleExitConfirm);
	// These stay undecoded here, unlike the title question above; whoever shows them has to
	// convert them.
	for (uint32 i = 0; i < kSystemTextCount; i++)
		systemTextsRaw[i] = texts.systemTexts[i];
	return complete;
}

Common::U32String QEXEngine::decodeExecutableTextForDisplay(const Common::String &raw) const {
	return Common::U32String(raw, (Common::CodePage)programCodePage);
}

} // End of namespace Lomvar
