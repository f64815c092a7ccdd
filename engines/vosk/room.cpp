// The room data: palette, picture, object areas, mask and texts.

#include "vosk/vosk.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include <string.h>

namespace Vosk {

namespace {

// Fills the engine's room buffers from up to five resources, each picked by its own id.
// loadRoomData() fetches them and hands areas, mask and texts to a decoder each. The text resource
// starts with scaling tables, followed by two marked lists: object names, then dialogue lines. One
// list reader walks both and reports how many bytes it used, which is how the second list is
// found. Damaged areas or texts stop the game through error().
const uint8 kTextFirstColumn = 244;
const uint8 kTextSecondColumn = 245;
const uint8 kTextListEnd = 246;
const int kRoomScaleTablesSize = 320 + 3 * 144; // 752
const int kRoomDialogueTextFirst = 200;
const int kRoomDialogueTextLast = 249;

} // End of anonymous namespace

void VoskEngine::loadRoomData(int paletteId, int imageId, int areasId, int maskId, int textId) {
	// The steps of the room now entered are told of anew.
	_toldStepFacing = _toldStepNotFitting = false;
	// An id of 0 skips its part, so the data already in that buffer stays in use.
	if (paletteId)
		loadData(paletteId, _paletteBuffer, sizeof(_paletteBuffer));
	if (imageId)
		loadData(imageId, _roomImage, kRoomSize);
	if (areasId) {
		const Common::Array<uint8> areas = loadResource(areasId);
		// The decoder writes only the records the resource holds, so the rest must be zeroed here.
		memset(_roomObjectAreasTable, 0, sizeof(_roomObjectAreasTable));
		if (areas.size() % 5 != 0)
			error("%sInvalid room area resource %d", resourceFilePrefix(areasId).c_str(), areasId);
		decodeRoomAreas(areasId, areas.data(), areas.size() / 5);
	}
	if (maskId) {
		const Common::Array<uint8> mask = loadResource(maskId);
		decodeRoomMask(mask.data(), mask.size());
	}
	if (textId) {
		const Common::Array<uint8> text = loadResource(textId);
		decodeRoomText(textId, text.data(), text.size());
	}
}

void VoskEngine::decodeRoomAreas(int id, const uint8 *src, int count) {
	if (count > 256) {
		Common::fileWarning(resourceFileName(id), "Room area resource %d holds %d records, the table 256", id, count);
		count = 256;
	}
	for (int i = 0; i < count; i++, src += 5) {
		RoomAreaRecord &r = _roomObjectAreasTable[i];
		r.area = src[0];
		r.object = src[1];
		r.frontY = src[2];
		r.lightY = src[3];
		r.shade = src[4];
		// The top bit must be clear, which limits an area to 0 to 127.
		if (r.area & 0x80)
			error("%sInvalid walk area %d in record %d of room area resource %d", resourceFilePrefix(id).c_str(), r.area, i, id);
	}
}

void VoskEngine::decodeRoomMask(const uint8 *src, int size) {
	int pos = 0;
	for (int i = 0; i + 3 <= size && pos < kRoomSize; i += 3) {
		// A run is a value byte and a little-endian count: 5, 0x2C, 0x01 writes 300 bytes of 5.
		// The count is cut to the room left in the mask.
		const int count = MIN<int>(READ_LE_UINT16(src + i + 1), kRoomSize - pos);
		memset(_roomMask + pos, src[i], count);
		pos += count;
	}
	// Runs that end early leave the rest of the room on record 0.
	memset(_roomMask + pos, 0, kRoomSize - pos);
}

void VoskEngine::decodeRoomText(int id, const uint8 *src, int size) {
	debugC(9, kDebugVosk, "decodeRoomText()");
	if (size < kRoomScaleTablesSize)
		error("%sInvalid room text resource %d of %d bytes", resourceFilePrefix(id).c_str(), id, size);
	memcpy(_roomScaleColumns, src, sizeof(_roomScaleColumns));
	memcpy(_roomScaleRows, src + sizeof(_roomScaleColumns), sizeof(_roomScaleRows));
	decodeRoomStrings(id, src + kRoomScaleTablesSize, size - kRoomScaleTablesSize, false);
}

// Items are a marker, a length byte and the text. Rows are addressed by absolute index, so rows
// must point at row 0 of the table even when first is higher. Rows without a text are not touched;
// the caller clears them beforehand.
int VoskEngine::decodeRoomTextList(int id, const uint8 *src, int size, char *rows, int width, int first, int last,
                                   const char *name) {
	int index = first - 1;
	int pos = 0;
	while (pos < size && src[pos] != kTextListEnd) {
		const uint8 marker = src[pos];
		// An item is a text of either language column: any other byte where an item starts is
		// damage (a list of zeros would leave the room without a name or a line).
		if (marker != kTextFirstColumn && marker != kTextSecondColumn)
			error("%sInvalid item marker %d at byte %d of a text list in room text resource %d",
			      resourceFilePrefix(id).c_str(), marker, pos, id);
		if (pos + 1 >= size)
			break;
		const int len = src[pos + 1];
		pos += 2;
		// Only first-column items advance the index; second-column ones are stepped over by their
		// length.
		if (marker == kTextFirstColumn)
			index++;
		// An empty text still uses up its index, and texts past last are dropped while the walk
		// goes on to the list's end.
		if (len > 0 && marker == kTextFirstColumn && index >= first && index <= last) {
			// Cut to the row, less its closing zero, and to the bytes left in the resource.
			const int n = MIN(MIN(len, width - 1), size - pos);
			char *row = rows + index * width;
			decodeRoomString(src + pos, row, n);
			row[n] = 0;
			debugC(9, kDebugVosk, "decodeRoomStrings() %s[%d] '%s'", name, index, row);
		}
		pos += len;
	}
	// Steps past the end marker, or stops at size when the data ran out first.
	return MIN(pos + 1, size);
}

void VoskEngine::decodeRoomStrings(int id, const uint8 *src, int size, bool dialogueOnly) {
	// With dialogueOnly the names stay as they are, and src must start at the dialogue list.
	if (!dialogueOnly) {
		for (int i = 0; i < kRoomObjectNameCount; i++)
			_roomObjectNames[i][0] = 0;
		const int used = decodeRoomTextList(id, src, size, &_roomObjectNames[0][0], kObjectNameWidth, 0,
		                                    kRoomObjectNameCount - 1, "_roomObjectNames");
		src += used;
		size -= used;
	}
	for (int i = kRoomDialogueTextFirst; i <= kRoomDialogueTextLast; i++)
		_globalDialogueTexts[i][0] = 0;
	// Row 200 is cleared above but not filled: the first text goes to row 201.
	decodeRoomTextList(id, src, size, &_globalDialogueTexts[0][0], kGlobalDialogueTextWidth, kRoomDialogueTextFirst + 1,
	                   kRoomDialogueTextLast, "_globalDialogueTexts");
}

void VoskEngine::playRoomSound(int soundId, int floppySoundId) {
	// Version 3 takes the floppy id; an id of 0 or less plays nothing.
	const int id = _gameVersion == 3 ? floppySoundId : soundId;
	if (id > 0)
		playSound(id, 1);
}

} // End of namespace Vosk
