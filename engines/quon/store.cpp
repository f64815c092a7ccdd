/*
 * Keeps named blocks of bytes in two stores. The first is one memory block of records packed
 * without gaps, each with its total size, name length, name and data; it is searched from the
 * start and closed up after a deletion, so offsets are good only until the next change. It must be
 * set up before use, and its calls leave their outcome in a shared status. The second writes the
 * bytes as hexadecimal text to the game's settings, where they outlast the run.
 */
#include <string.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/quon.h"
#include "quon/xplib/xplib.h"
#include "gui/dialogs.h"

namespace Quon {

namespace {

const int kRecordHeader = 4;

// The stored form of a name: one space appended to a name of even length, so that the name
// with its zero byte has an even length.
Common::String normalise(const Common::String &name) {
	// "ab" is stored as "ab ", so these two names mean the same record.
	return (name.size() % 2 == 0) ? name + " " : name;
}

} // End of anonymous namespace

bool QuonEngine::initVRam(int16 size) {
	_vramCount = 0;
	_vramUsed = 0;
	_vramBlock = size > 0 ? _xp->allocMem((uint32)size) : nullptr;
	if (!_vramBlock) {
		_vramStatus = kStoreNotSetUp;
		return false;
	}
	_vramCapacity = size;
	_vramStatus = kStoreDone;
	return true;
}

bool QuonEngine::initCRS(int16 size) {
	_vramStatus = kStoreNotSetUp;
	return initVRam(size);
}

void QuonEngine::freeVRam() {
	_xp->freeMem(_vramBlock);
	_vramBlock = nullptr;
	_vramCapacity = 0;
}

int16 QuonEngine::recordTotal(int32 offset) const {
	return (int16)READ_UINT16(_vramBlock + offset);
}

int16 QuonEngine::recordNameLength(int32 offset) const {
	return (int16)READ_UINT16(_vramBlock + offset + 2);
}

// Steps from record to record by their total sizes. The name must already be in its stored form,
// and the offset is set only on success.
bool QuonEngine::findRecord(const Common::String &name, int32 &offset) const {
	if (!_vramBlock)
		return false;
	int32 at = 0;
	for (int32 i = 0; i < _vramCount; i++) {
		if (!strcmp((const char *)_vramBlock + at + kRecordHeader, name.c_str())) {
			offset = at;
			return true;
		}
		at += recordTotal(at);
	}
	return false;
}

byte *QuonEngine::dataAddress(int32 offset) const {
	return _vramBlock + offset + kRecordHeader + recordNameLength(offset);
}

uint16 QuonEngine::dataSize(int32 offset) const {
	return (uint16)(recordTotal(offset) - recordNameLength(offset) - kRecordHeader);
}

bool QuonEngine::vSave(const byte *data, uint16 size, const Common::String &name) {
	Common::String stored = normalise(name);
	int32 nameLength = stored.size() + 1;
	int32 total = size + nameLength + kRecordHeader;
	// The room an older record of the name frees counts, but it is removed only when the new
	// one fits: a save that fails keeps it.
	int32 old = 0, oldTotal = 0;
	if (findRecord(stored, old))
		oldTotal = recordTotal(old);
	// Sizes are read back as signed 16-bit numbers, hence the upper bound. With 100 bytes of room,
	// 90 used and an old record of 30, a new one of 35 fits, as 95 are then used.
	if (!_vramBlock || total > 0x7FFF || _vramCapacity < _vramUsed - oldTotal + total) {
		_vramStatus = _vramBlock ? kStoreNoRoom : kStoreNotSetUp;
		return false;
	}
	// Deleting moves the later records down, so the end of the used part is taken only afterwards.
	vDelete(name);
	byte *at = _vramBlock + _vramUsed;
	WRITE_UINT16(at, (uint16)total);
	WRITE_UINT16(at + 2, (uint16)nameLength);
	memcpy(at + kRecordHeader, stored.c_str(), nameLength);
	if (size)
		memcpy(at + kRecordHeader + nameLength, data, size);
	_vramUsed += total;
	_vramCount++;
	_vramStatus = kStoreDone;
	return true;
}

// The whole record is copied and its size is not reported, so dest must have room for what was
// saved.
bool QuonEngine::vLoad(byte *dest, const Common::String &name) {
	int32 offset;
	if (!findRecord(normalise(name), offset)) {
		_vramStatus = kStoreNotFound;
		return false;
	}
	memcpy(dest, dataAddress(offset), dataSize(offset));
	_vramStatus = kStoreDone;
	return true;
}

bool QuonEngine::vDelete(const Common::String &name) {
	_vramStatus = kStoreNotFound;
	int32 offset;
	if (_vramCount == 0 || !findRecord(normalise(name), offset))
		return false;
	int32 total = recordTotal(offset);
	// The later records slide over the gap; source and target may overlap, which memmove allows.
	memmove(_vramBlock + offset, _vramBlock + offset + total, _vramUsed - offset - total);
	_vramUsed -= total;
	_vramCount--;
	_vramStatus = kStoreDone;
	return true;
}

// Each byte becomes two digits: 10 and 255 give "0aff".
bool QuonEngine::nvSave(const byte *data, const Common::String &name, uint16 size) {
	Common::String text;
	for (int i = 0; i < size; i++)
		text += Common::String::format("%02x", data[i]);
	ConfMan.set("nvram_" + name, text, ConfMan.getActiveDomainName());
	GUI::writeSettingsOrTellOnce();
	return true;
}

// A missing entry fails without a warning.
bool QuonEngine::nvLoad(byte *dest, const Common::String &name, uint16 size) {
	Common::String key = "nvram_" + name;
	const Common::String &domain = ConfMan.getActiveDomainName();
	if (!ConfMan.hasKey(key, domain))
		return false;
	const Common::String &text = ConfMan.get(key, domain);
	if (text.size() != 2u * size) {
		warning("QuonEngine::nvLoad(): The data for \"%s\" has the wrong size", name.c_str());
		return false;
	}
	// All digits are checked before the first byte is written, so a failed load leaves dest as it
	// was.
	for (uint i = 0; i < text.size(); i++) {
		if (Common::hexDigitValue(text[i]) < 0) {
			warning("QuonEngine::nvLoad(): Invalid data for \"%s\"", name.c_str());
			return false;
		}
	}
	for (int i = 0; i < size; i++)
		dest[i] = (byte)((Common::hexDigitValue(text[2 * i]) << 4) | Common::hexDigitValue(text[2 * i + 1]));
	return true;
}

} // End of namespace Quon
