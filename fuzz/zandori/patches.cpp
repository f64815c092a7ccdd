// A patch file (room, offset, length and bytes, records sorted by room) written over a block;
// the first byte picks the room and the second the block's length.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/world_writer.h"
#include "zandori/room.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<PatchRecord> records;
	records.push_back(PatchRecord{ 2, 1, { 0xA2 } });
	records.push_back(PatchRecord{ 5, 0, { 0xB0, 0xB1 } });
	records.push_back(PatchRecord{ 5, 30, { 0xB6, 1, 2, 3 } });
	records.push_back(PatchRecord{ 6, 2, { 0xC2 } });
	const ByteBuffer file = patchFile(records);
	seeds.add("room-5", prefixed({ 5, 40 }, file));
	seeds.add("room-6-short", prefixed({ 6, 2 }, file));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2)
		return;
	ByteBuffer block = filled(data[1], 0);
	Common::MemoryReadStream s(data + 2, (uint32)size - 2);
	const int applied = Zandori::RoomManager::applyPatches(s, data[0], block);
	uint32 sum = (uint32)applied;
	for (byte b : block)
		sum += b;
	keep(sum);
}
