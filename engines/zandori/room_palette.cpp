// A room's palette and background from the main room file, its shadow map and remap tables,
// the water remap table and palette animations of the program file, and its music and sounds.

#include "zandori/room.h"
#include "zandori/resources.h"
#include "zandori/sound.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/textconsole.h"

namespace Zandori {

namespace {

const uint32 kWaterRemapOffset = 313212;

struct PaletteAnimOffset {
	int room;
	uint32 offset;
};

const PaletteAnimOffset kPaletteAnimOffsets[] = {
	{ 0, 309388 }, { 2, 309344 }, { 9, 309364 }, { 17, 309356 }, { 18, 309360 }, { 19, 309368 }, { 21, 309380 },
	{ 25, 309392 }, { 32, 309400 }, { 33, 309404 }, { 38, 309396 }, { 39, 309384 }, { 46, 309408 }
};

} // End of anonymous namespace

bool RoomManager::getPalette(Common::SeekableReadStream &file, uint32 base, byte *palette) {
	uint32 offset, size;
	if (!readSlotEntry(file, base, kSlotPalette, offset, size) || size == 0)
		return false;
	if (size > kPaletteBytes || (int64)offset + size > file.size()) {
		Common::fileWarning(file, "a room palette of %u bytes at %u refused", size, offset);
		return false;
	}
	byte buf[kPaletteBytes];
	file.seek(offset, SEEK_SET);
	if (file.read(buf, size) != size)
		return false;
	for (uint32 i = 0; i < size; i++)
		palette[i] = (byte)(buf[i] * 4);
	return true;
}

uint32 RoomManager::getBackground(Common::SeekableReadStream &file, uint32 base, ByteBuffer &pixels) {
	pixels.resize(kScreenBytes);
	uint32 total = 0;
	for (int i = 0; i < 8; i++) {
		const int64 e = (int64)base + 8 * i;
		if (file.size() < e + 8)
			continue;
		uint32 offset, size;
		readSlotEntry(file, base, i, offset, size);
		if (offset == 0 || size == 0 || offset >= file.size())
			continue;
		const uint32 avail = (uint32)MIN<int64>(size, file.size() - offset);
		ByteBuffer raw;
		raw.resize(avail);
		file.seek(offset, SEEK_SET);
		raw.resize(file.read(raw.data(), avail));
		ByteBuffer decoded;
		rleDecompress(raw.data(), raw.size(), raw.size(), 0, kScreenBytes - total + 1, decoded, true);
		uint32 n = decoded.size();
		if (n > kScreenBytes - total) {
			debug(" Warning: decompressed background size exceeds buffer size!");
			n = kScreenBytes - total;
		}
		if (n)
			memcpy(pixels.data() + total, decoded.data(), n);
		total += n;
	}
	return total;
}

ByteBuffer RoomManager::loadShadowMap(int room) {
	Common::File file;
	if (!file.open("ORMUND.5"))
		error("RoomManager::loadShadowMap(): Couldnt find file ORMUND.5");
	return loadShadowMap(file, room);
}

ByteBuffer RoomManager::loadShadowMap(Common::SeekableReadStream &shadows, int room) {
	ByteBuffer map;
	const int64 at = (int64)room * 6;
	if (at + 3 > shadows.size() || !shadows.seek(at, SEEK_SET))
		return map;
	const uint32 low = shadows.readUint16LE();
	const uint32 high = shadows.readByte();
	const uint32 offset = low | (high << 16);
	rleDecompressSingleBuda(shadows, offset, map, kScreenBytes);
	if (map.empty()) {
		debug("Failed to decompress shadow map for room %d", room);
		return map;
	}
	// The map has one value per screen pixel: a short map has no shadow where it ends.
	map.resize(kScreenBytes, 255);
	return map;
}

void RoomManager::loadRemaps(int room) {
	Common::File file;
	if (!file.open("ORMUND.9"))
		error("RoomManager::loadRemaps(): Couldnt find file ORMUND.9");
	// A table the file does not hold in full leaves the colours it lacks unchanged: no shadow
	// rather than a shadow of colour 0.
	uint32 got = 0;
	for (int k = 0; k < 4; k++)
		for (int c = 0; c < 256; c++)
			_remaps[k][c] = (byte)c;
	if (file.seek((int64)room * 1024, SEEK_SET))
		for (int k = 0; k < 4; k++)
			got += file.read(_remaps[k], 256);
	if (got < sizeof(_remaps))
		Common::fileWarning(file, "holds %u of the 1024 bytes of room %d's shadow tables; the rest casts no shadow", got,
		                    room);
}

void RoomManager::loadWaterPaletteRemap() {
	Common::File file;
	if (!file.open("JUEGO.EXE"))
		error("RoomManager::loadWaterPaletteRemap(): Couldnt find file JUEGO.EXE");
	memset(_waterPaletteRemap, 0, sizeof(_waterPaletteRemap));
	const ByteBuffer table = readResource(file, kWaterRemapOffset, sizeof(_waterPaletteRemap), "the water remap table");
	if (!table.empty())
		memcpy(_waterPaletteRemap, table.data(), table.size());
}

PaletteAnim *RoomManager::getPaletteAnimForRoom(int room) {
	const PaletteAnimOffset *entry = nullptr;
	for (const PaletteAnimOffset &o : kPaletteAnimOffsets)
		if (o.room == room)
			entry = &o;
	if (!entry)
		return nullptr;
	Common::File file;
	if (!file.open("JUEGO.EXE")) {
		debug("Could not open JUEGO.EXE for palette animation!");
		return nullptr;
	}
	Common::ScopedPtr<PaletteAnim> anim(new PaletteAnim());
	// What the file lacks of the record reads as zeros.
	ByteBuffer record = readResource(file, entry->offset, 2 + sizeof(anim->_data), "the room's palette animation");
	record.resize(2 + sizeof(anim->_data), 0);
	anim->_startIndex = record[0];
	anim->_mode = record[1];
	memcpy(anim->_data, record.data() + 2, sizeof(anim->_data));
	if (anim->_mode == 1)
		for (int i = 0; i < 9; i++)
			anim->_data[i] = (byte)(anim->_data[i] * 4);
	return anim.release();
}

uint8 RoomManager::loadMusicTrackForRoom(Common::SeekableReadStream &file, uint32 base) {
	uint32 offset, size;
	if (!readSlotEntry(file, base, kSlotSound, offset, size) || offset >= file.size())
		return 0;
	file.seek(offset, SEEK_SET);
	const byte code = file.readByte();
	return code == 0 ? 0 : (uint8)(code + 1);
}

Common::Array<byte> RoomManager::loadRoomSfx(Common::SeekableReadStream &file, uint32 base) {
	Common::Array<byte> sfx;
	sfx.resize(9, 0);
	uint32 offset, size;
	if (!readSlotEntry(file, base, kSlotSound, offset, size) || offset >= file.size())
		return sfx;
	file.seek((int64)offset + 1, SEEK_SET);
	for (int i = 0; i < 9 && !file.eos(); i++) {
		const byte sound = file.readByte();
		// A number past the game's sounds (the record read from another room's or block's bytes)
		// names none: the room plays nothing there, told once here rather than at every play.
		if (sound >= kNumSoundNames) {
			Common::fileWarning(file, "sound %d of room %u is number %d; the game's sounds are 0 to %d", i,
			                    base / kRoomDirectorySize, sound, kNumSoundNames - 1);
			continue;
		}
		sfx[i] = sound;
	}
	return sfx;
}

} // End of namespace Zandori
