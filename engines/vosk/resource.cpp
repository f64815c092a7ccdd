// The table file "VOSK.TBL", the resources it locates in the data files, and the main texts.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include <assert.h>
#include <string.h>

namespace Vosk {

namespace {

const uint32 kTableMagic = 0x5654424C; // "VTBL"
const char *const kTableFileName = "VOSK.TBL";

// The scrambled main text resource (editions other than version 3): four tables, each field a
// length byte and the characters, two language columns side by side.
struct MainTextTable {
	uint32 first;
	int rows;
	int stride;
	int width;
};
const MainTextTable kPrepositionTable = { 0, kVerbPrepositionCount, 14, kVerbPrepositionWidth };
const MainTextTable kObjectNameTable = { 42, kGlobalObjectNameCount, 62, kObjectNameWidth };
const MainTextTable kDialogueTextTable = { 2234, 250, 102, kGlobalDialogueTextWidth };
const MainTextTable kVerbNameTable = { 27812, kVerbNameCount, 24, kVerbNameWidth };

// The room text substitution: two ranges of stored codes shifted down by the text offset, and
// seven stored codes for accented letters of code page 437.
const uint8 kRoomTextRange1First = 0x60, kRoomTextRange1Last = 0x9F;
const uint8 kRoomTextRange2First = 0xA1, kRoomTextRange2Last = 0xBE;
const uint8 kRoomTextAccentFirst = 0xC0;
const uint8 kRoomTextAccents[7] = { 0x82, 0x8A, 0x85, 0x87, 0xA4, 0x81, 0x94 };

// Copies a scrambled field: the stored length byte minus the text offset, then the characters
// minus the offset. A length below the offset is an empty text; a text longer than its row is
// cut to the row.
void decodeMainText(const uint8 *field, char *dst, int width) {
	int len = field[0] >= kTextOffset ? field[0] - kTextOffset : 0;
	len = MIN(len, width - 1);
	for (int i = 0; i < len; i++)
		dst[i] = (char)(uint8)(field[1 + i] - kTextOffset);
	dst[len] = 0;
}

void decodeMainTextTable(const uint8 *data, const MainTextTable &table, char *rows, const char *name) {
	for (int r = 0; r < table.rows; r++) {
		char *row = rows + r * table.width;
		decodeMainText(data + table.first + r * table.stride, row, table.width);
		debugC(9, kDebugVosk, "loadMainTexts() %s[%d] '%s'", name, r, row);
	}
}

// Copies a plain field (version 3): the length byte, then the characters.
void copyFloppyText(const uint8 *field, char *dst, int width, const Common::String &prefix) {
	const int len = field[0];
	if (len >= width)
		error("%sInvalid text length in the floppy text table", prefix.c_str());
	memcpy(dst, field + 1, len);
	dst[len] = 0;
}

} // End of anonymous namespace

void VoskEngine::readTableFile() {
	uint32 stringsOffset = 0, resourcesOffset = 0, soundsOffset = 0;
	uint32 version = 0;
	// The table's records are told apart by the size of their edition's data file: a data file
	// that is damaged or cut short matches none, and is named with its size.
	const int64 dataSize = _dataFile.size();
	bool editionsRead = false;
	if (_tableFile.open(kTableFileName) && _tableFile.readUint32BE() == kTableMagic) {
		version = _tableFile.readUint32BE();
		if (version >= 4 && version <= 6) {
			stringsOffset = _tableFile.readUint32BE();
			const int count = _tableFile.readByte();
			int i = 0;
			for (; i < count && !_tableFile.eos(); i++) {
				const uint32 size = _tableFile.readUint32BE();
				if (size == dataSize) {
					resourcesOffset = _tableFile.readUint32BE();
					soundsOffset = _tableFile.readUint32BE();
					break;
				}
				_tableFile.skip(8);
			}
			editionsRead = i == count && !_tableFile.eos() && !_tableFile.err();
		}
	}
	if (editionsRead)
		error("Unable to read '%s': none of its editions has a '%s' of %lld bytes", kTableFileName, _dataFileName.c_str(),
		      (long long)dataSize);
	if (resourcesOffset == 0 || soundsOffset == 0 || _tableFile.eos())
		error("Unable to read '%s'", kTableFileName);

	_tableFile.seek(resourcesOffset);
	const int resourceCount = _tableFile.readUint16BE();
	_resourceTable.resize(resourceCount);
	for (ResourceRecord &r : _resourceTable) {
		r.id = _tableFile.readUint16BE();
		r.offset = (int32)_tableFile.readUint32BE();
		r.size = (int32)_tableFile.readUint32BE();
		r.source = 0;
		if (version >= 5) {
			r.source = _tableFile.readByte();
			if (r.source != 0 && (version != 6 || r.source != 2))
				error("Invalid resource source in '%s'", kTableFileName);
		}
	}

	_tableFile.seek(soundsOffset);
	const int soundCount = _tableFile.readUint16BE();
	_soundTable.resize(soundCount);
	for (uint32 &offset : _soundTable)
		offset = _tableFile.readUint32BE();

	_tableFile.seek(stringsOffset);
	const int stringCount = _tableFile.readUint16BE();
	for (int i = 0; i < stringCount && !_tableFile.eos(); i++) {
		const int id = _tableFile.readUint16BE();
		const uint8 language = _tableFile.readByte();
		const uint8 length = _tableFile.readByte();
		if ((language == 1 && _gameLanguage != 7) || (language == 2 && _gameLanguage != 10)) {
			_tableFile.skip(length);
			continue;
		}
		char text[256];
		const uint32 got = _tableFile.read(text, length);
		text[got] = 0;
		_stringEntries.push_back(StringEntry(id, text));
	}
	if (_tableFile.err())
		error("Unable to read '%s'", kTableFileName);
}

const ResourceRecord *VoskEngine::findData(int id) const {
	const ResourceRecord *r = lookUpData(id);
	if (!r)
		error("Resource %d is not in '%s'", id, kTableFileName);
	return r;
}

const ResourceRecord *VoskEngine::lookUpData(int id) const {
	int lo = 0, hi = (int)_resourceTable.size() - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		const int cmp = id - _resourceTable[mid].id;
		if (cmp == 0)
			return &_resourceTable[mid];
		if (cmp < 0)
			hi = mid - 1;
		else
			lo = mid + 1;
	}
	return nullptr;
}

Common::String VoskEngine::resourceFileName(int id) const {
	const ResourceRecord *r = lookUpData(id);
	if (r && r->source == 2)
		return kTableFileName;
	// The bytes of a resource in the data file are where the table's record says they are: what
	// they hold can be wrong by either file.
	return Common::String::format("%s or %s", kTableFileName, _dataFileName.c_str());
}

int VoskEngine::loadData(int id, uint8 *dst, int capacity) {
	debugC(9, kDebugVosk, "loadData() id %d", id);
	const ResourceRecord *r = findData(id);
	if (r->size < 0 || r->size > capacity)
		error("%s: the record of resource %d gives %d bytes in '%s', which does not fit its buffer of %d bytes", kTableFileName,
		      id, r->size, r->source == 2 ? kTableFileName : _dataFileName.c_str(), capacity);
	Common::File &file = r->source == 2 ? _tableFile : _dataFile;
	file.clearErr();
	uint32 got = 0;
	if (file.seek(r->offset))
		got = file.read(dst, r->size);
	if (got < (uint32)r->size) {
		if (r->source == 2)
			error("Unable to read resource %d from '%s'", id, kTableFileName);
		// The main data file reports no errors: what lies beyond its end reads as zeros.
		memset(dst + got, 0, r->size - got);
	}
	return r->size;
}

Common::Array<uint8> VoskEngine::loadResource(int id) {
	const ResourceRecord *r = findData(id);
	const Common::File &file = r->source == 2 ? _tableFile : _dataFile;
	// Both are taken as unsigned: a negative offset or size lies past any file.
	const uint64 offset = (uint32)r->offset, size = (uint32)r->size;
	if (file.size() < 0 || offset + size > (uint64)file.size())
		error("%s: the record of resource %d lies outside its file '%s'", kTableFileName, id,
		      r->source == 2 ? kTableFileName : _dataFileName.c_str());
	Common::Array<uint8> buffer(r->size);
	loadData(id, buffer.data(), r->size);
	return buffer;
}

void VoskEngine::loadActionData(int id) {
	if (id == 0)
		return;
	loadData(id, _roomActionsTable, kRoomActionsTableSize);
	_roomActionsId = id;
}

void VoskEngine::loadAnimData(const int *ids, int offset) {
	if (offset == 0) {
		memset(_animData, 0, kAnimDataSize);
		_animDataId = *ids;
	}
	for (; *ids; ids++) {
		if (offset < 0 || offset > kAnimDataSize)
			error("%sAnimation resource %d lies beyond the animation buffer", resourceFilePrefix(*ids).c_str(), *ids);
		offset += loadData(*ids, _animData + offset, kAnimDataSize - offset);
	}
}

const char *VoskEngine::getString(int id) const {
	for (const StringEntry &e : _stringEntries) {
		if (e.id == id)
			return e.text.c_str();
	}
	return nullptr;
}

void VoskEngine::loadMainTexts() {
	const ResourceRecord *panel = findData(322);
	if (panel->size > 3840 || panel->size % 320 != 0)
		error("%sInvalid verbs panel dimensions (resource 322)", resourceFilePrefix(322).c_str());
	_verbsPanelImageSize = loadData(322, _verbsPanelImage, 320 * 12);
	debugC(9, kDebugVosk, "loadMainTexts()");
	if (_gameVersion == 5) {
		static const int kCaptionCentres[7] = { 21, 67, 113, 159, 205, 251, 297 };
		for (int i = 0; i < 7; i++) {
			const char *caption = getString(402 + i);
			if (!caption)
				continue;
			// A caption wider than its place starts at the panel's left edge.
			const int x = MAX(0, kCaptionCentres[i] - _dialogueFont->getStringWidth(caption) / 2);
			_dialogueFont->drawString(_verbsPanelImage, caption, x, 0, 242, -1, 0);
		}
	}

	const Common::Array<uint8> texts = loadResource(323);
	const int size = (int)texts.size();
	if (_gameVersion == 3) {
		loadData(1246, _floppySentenceColors, sizeof(_floppySentenceColors));
		if (size < 2234 || (size - 2234) % 102 != 0 || (size - 2234) / 102 > kGlobalDialogueTextCount || size <= 2335)
			error("%sInvalid main text resource 323", resourceFilePrefix(323).c_str());
		const int n = (size - 2234) / 102;
		for (int r = 0; r < kVerbPrepositionCount; r++)
			copyFloppyText(texts.data() + kPrepositionTable.first + r * kPrepositionTable.stride, _verbPrepositions[r],
			               kVerbPrepositionWidth, resourceFilePrefix(323));
		for (int r = 0; r < kGlobalObjectNameCount; r++)
			copyFloppyText(texts.data() + kObjectNameTable.first + r * kObjectNameTable.stride, _globalObjectNames[r],
			               kObjectNameWidth, resourceFilePrefix(323));
		for (int r = 0; r < n; r++)
			copyFloppyText(texts.data() + kDialogueTextTable.first + r * kDialogueTextTable.stride,
			               _globalDialogueTexts[r], kGlobalDialogueTextWidth, resourceFilePrefix(323));

		const Common::Array<uint8> verbs = loadResource(1240);
		if (verbs.size() != 192)
			error("%sInvalid verbs text resource 1240", resourceFilePrefix(1240).c_str());
		for (int k = 1; k <= 8; k++)
			copyFloppyText(verbs.data() + (k - 1) * 24, _verbsName[k], kVerbNameWidth, resourceFilePrefix(1240));
		debugC(9, kDebugVosk, "loadMainTexts() %u dialogue texts", (uint)n);
		return;
	}

	// The scrambled layout ends with the verb names.
	const int needed = (int)kVerbNameTable.first + (kVerbNameTable.rows - 1) * kVerbNameTable.stride + kVerbNameTable.width;
	if (size < needed)
		error("%sInvalid main text resource 323", resourceFilePrefix(323).c_str());
	decodeMainTextTable(texts.data(), kPrepositionTable, &_verbPrepositions[0][0], "_verbPrepositions");
	decodeMainTextTable(texts.data(), kObjectNameTable, &_globalObjectNames[0][0], "_globalObjectNames");
	decodeMainTextTable(texts.data(), kDialogueTextTable, &_globalDialogueTexts[0][0], "_globalDialogueTexts");
	decodeMainTextTable(texts.data(), kVerbNameTable, &_verbsName[0][0], "_verbsName");
}

void VoskEngine::decodeRoomString(const uint8 *src, char *dst, int count) {
	for (int i = 0; i < count; i++) {
		const uint8 c = src[i];
		if ((c >= kRoomTextRange1First && c <= kRoomTextRange1Last) || (c >= kRoomTextRange2First && c <= kRoomTextRange2Last))
			dst[i] = (char)(uint8)(c - kTextOffset);
		else if (c >= kRoomTextAccentFirst && c < kRoomTextAccentFirst + 7)
			dst[i] = (char)kRoomTextAccents[c - kRoomTextAccentFirst];
		else
			dst[i] = (char)c;
	}
}

void VoskEngine::loadVoskFrames() {
	for (int i = 0; i < 4; i++)
		loadData(317 + i, _voskFrames[i], kVoskFramesSize);
	loadData(321, _voskHeadFrames, kVoskHeadFramesSize);
	memcpy(_voskPalette, PAL_VOSK_1, sizeof(_voskPalette));
}

void VoskEngine::loadVoskBeachFrames() {
	for (int i = 0; i < 4; i++)
		loadData(386 + i, _voskFrames[i], kVoskFramesSize);
	loadData(390, _voskHeadFrames, kVoskHeadFramesSize);
	memcpy(_voskPalette, PAL_VOSK_2, sizeof(_voskPalette));
}

void VoskEngine::loadInventoryResources() {
	_inventoryPanelImageSize = loadData(332, _inventoryPanelImage, 320 * 60);
	loadData(333, _inventoryImagesBuffer, 320 * 150);
}

// --- Dialogue resources ---

namespace {

const int kQuestionRecordSize = 164, kQuestionColumnSize = 82, kQuestionSlotSize = 41;
const int kReplyRecordSize = 102, kReplyColumnSize = 51;

// Decodes one slot (a length byte, then the characters) into a row of width bytes; a length
// beyond the row is cut to it.
void decodeDialogueSlot(const uint8 *slot, char *row, int width) {
	const int n = MIN<int>(slot[0], width - 1);
	VoskEngine::decodeRoomString(slot + 1, row, n);
	row[n] = 0;
}

} // End of anonymous namespace

void VoskEngine::loadDialogueData(int id) {
	const Common::Array<uint8> data = loadResource(id);
	const int dataSize = (int)data.size();
	const int questionsOffset = _roomDataOffsets[kDlgQuestionsOffset];
	const int questionsCount = _roomDataOffsets[kDlgQuestionsSize];
	const int repliesOffset = _roomDataOffsets[kDlgRepliesOffset];
	const int repliesCount = _roomDataOffsets[kDlgRepliesSize];

	const int dialogueDataSize = dialogueStateSize(questionsOffset);
	// A conversation of few words may give a state block shorter than 205 bytes (a negative
	// offset); only a block that does not exist or does not fit is refused.
	if (dialogueDataSize < 0 || dialogueDataSize > (int)sizeof(_gameState.dialogueData))
		error("%sDialogue resource %d: a state block of %d bytes does not fit the game state", resourceFilePrefix(id).c_str(), id, dialogueDataSize);
	if (questionsCount < 0 || questionsCount > MAX_DIALOGUE_QUESTIONS || repliesCount < 0 ||
	    repliesCount > MAX_DIALOGUE_REPLIES)
		error("%sDialogue resource %d: %d questions and %d replies are too many", resourceFilePrefix(id).c_str(), id, questionsCount, repliesCount);
	// Every record read lies inside the resource.
	if (dialogueDataSize + questionsCount * kQuestionRecordSize > dataSize ||
	    (repliesCount > 0 && (repliesOffset < 0 || repliesOffset + kReplyRecordSize * (repliesCount + 1) > dataSize)))
		error("%sDialogue resource %d is shorter than its questions and replies", resourceFilePrefix(id).c_str(), id);

	if (_dialogueResumed != 1)
		memcpy(_gameState.dialogueData, data.data(), dialogueDataSize);

	memset(_dialogueQuestionSpeech, 0, sizeof(_dialogueQuestionSpeech));
	memset(_dialogueReplySpeech, 0, sizeof(_dialogueReplySpeech));
	if (_gameFeatures & kFeatureSpeech) {
		int questionSounds = _roomDataOffsets[kDlgQuestionSoundsOffset];
		int replySounds = _roomDataOffsets[kDlgReplySoundsOffset];
		int replySoundsCount = _roomDataOffsets[kDlgReplySoundsSize];
		if (questionSounds == 0) {
			questionSounds = dataSize - 2 * (questionsCount + repliesCount + 1);
			replySounds = questionSounds + 2 * questionsCount;
			replySoundsCount = repliesCount;
		}
		if (questionSounds < 0 || questionSounds + (questionsCount + 1) * 2 > dataSize || replySounds < 0 ||
		    replySoundsCount < 0 || replySounds + (replySoundsCount + 1) * 2 > dataSize)
			error("%sDialogue resource %d: its speech ids lie outside it", resourceFilePrefix(id).c_str(), id);
		for (int i = 0; i < questionsCount; i++)
			_dialogueQuestionSpeech[i] = READ_LE_UINT16(data.data() + questionSounds + 2 + 2 * i);
		for (int j = 0; j < MIN(replySoundsCount, MAX_DIALOGUE_REPLIES); j++)
			_dialogueReplySpeech[j] = READ_LE_UINT16(data.data() + replySounds + 2 + 2 * j);
	}

	for (int k = 0; k < questionsCount; k++) {
		for (int m = 0; m < 2; m++) {
			const uint8 *slot = data.data() + dialogueDataSize + _textColumn * kQuestionColumnSize +
			                    k * kQuestionRecordSize + m * kQuestionSlotSize;
			decodeDialogueSlot(slot, _dialogueQuestions[k][m], kDialogueQuestionWidth);
			if (_dialogueQuestions[k][m][0])
				debugC(9, kDebugVosk, "loadDialogueData() _dialogueQuestions[%d][%d] '%s'", k, m, _dialogueQuestions[k][m]);
		}
	}
	for (int l = 0; l < repliesCount; l++) {
		const uint8 *slot = data.data() + repliesOffset + kReplyRecordSize + _textColumn * kReplyColumnSize +
		                    l * kReplyRecordSize;
		decodeDialogueSlot(slot, _dialogueReplies[l], kDialogueReplyWidth);
		debugC(9, kDebugVosk, "loadDialogueData() _dialogueReplies[%d] '%s'", l, _dialogueReplies[l]);
	}
}

} // End of namespace Vosk
