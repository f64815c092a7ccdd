// The shadow-map file: the index of 24-bit offsets by room, and the "BUDA" block each points at,
// decoded to a 640x400 map. The first byte picks the room.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/world_writer.h"
#include "zandori/room.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer file = filled(12, 0);
	ByteBuffer map = filled(20000, 255);
	Testing::appendAll(map, filled(3000, 1));
	file[6] = 12;
	Testing::appendAll(file, rleBlock(map));
	seeds.add("room-1", prefixed({ 1 }, file));
	seeds.add("room-0", prefixed({ 0 }, file));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	Common::MemoryReadStream s(data + 1, (uint32)size - 1);
	const ByteBuffer map = Zandori::RoomManager::loadShadowMap(s, data[0]);
	keep(map.size() + (map.empty() ? 0 : map[map.size() / 2]));
}
