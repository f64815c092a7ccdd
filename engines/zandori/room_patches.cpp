// The patch files written over a room's data before it is parsed: a sequence of records sorted
// by room, each room (uint16), offset (uint16), length n (byte) and n bytes, with no header.

#include "zandori/room.h"

#include "common/debug.h"
#include "common/file.h"
#include "common/textconsole.h"

namespace Zandori {

int RoomManager::applyPatches(Common::SeekableReadStream &patches, int room, ByteBuffer &block) {
	int applied = 0;
	while (!patches.eos() && patches.pos() < patches.size()) {
		const uint16 recordRoom = patches.readUint16LE();
		const uint16 offset = patches.readUint16LE();
		const byte length = patches.readByte();
		if (patches.err() || patches.eos())
			break;
		if (recordRoom > room)
			break;
		ByteBuffer bytes;
		bytes.resize(length);
		if (length && patches.read(bytes.data(), length) != length)
			break;
		if (recordRoom != room)
			continue;
		if ((uint32)offset + length > block.size()) {
			Common::fileWarning(patches,
			                    "the patch of room %d at %u (%u bytes) passes the end of a %u-byte block; not applied",
			                    room, offset, length, block.size());
			continue;
		}
		if (length)
			memcpy(block.data() + offset, bytes.data(), length);
		applied++;
	}
	return applied;
}

void RoomManager::resetMetadataDefaults(int room, ByteBuffer &block) {
	Common::File file;
	if (!file.open(kMetadataPatchFile))
		error("RoomManager::resetMetadataDefaults(): Couldnt find file %s", kMetadataPatchFile);
	applyPatches(file, room, block);
}

void RoomManager::resetConversationStates(int room, ByteBuffer &block) {
	Common::File file;
	if (!file.open("ORMUND.B")) {
		debug("Could not open ORMUND.B to reset conversation states!");
		return;
	}
	applyPatches(file, room, block);
}

} // End of namespace Zandori
