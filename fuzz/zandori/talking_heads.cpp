// The talking-head file: 55-byte records by room and the "BUDA" block of head frames each
// names. The first byte picks the room.

#include "fuzz.h"

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/gamestate.h"
#include "zandori/resources.h"
#include "zandori/room.h"

using namespace ZandoriFixtures;

namespace {

Testing::TestHost *host = nullptr;
Common::ScopedPtr<Zandori::GameStateData> state;
Zandori::ResourceManager *resources = nullptr;
// Built last in prepare(), because it is given both the state and the resources above; the same
// manager then serves each input.
Zandori::RoomManager *rooms = nullptr;

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
	writeWorld(host->gameDir(), smallWorld());
	state.reset(new Zandori::GameStateData());
	resources = new Zandori::ResourceManager();
	rooms = new Zandori::RoomManager(state, *resources);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	// Two records of 55 bytes: room 0 stays all zero and room 1 starts at 55. Its first byte, 110,
	// is 2 * 55, the place of the block appended behind the records.
	ByteBuffer file = filled(2 * 55, 0);
	file[55] = 110;
	// These values agree with the pixel data below: 4 * 3 * 2 is the 24 bytes of value 5, and 2 *
	// 2 * 3 the 12 bytes of value 6.
	file[55 + 9] = 4;
	file[55 + 10] = 3;
	file[55 + 13] = 2;
	file[55 + 21] = 2;
	file[55 + 22] = 2;
	file[55 + 25] = 3;
	ByteBuffer frames = filled(24, 5);
	Testing::appendAll(frames, filled(12, 6));
	ByteBuffer block = rleEncode(frames);
	Testing::appendText(block, "BUDA");
	Testing::appendAll(file, block);
	seeds.add("room-1", prefixed({ 1 }, file));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 1)
		return;
	// The room byte is left out of the stream, so record offsets count from data + 1.
	Common::MemoryReadStream s(data + 1, (uint32)size - 1);
	rooms->loadRoomTalkingAnimations(s, data[0]);
	uint32 sum = rooms->_talkingAnims._framesA.size() + rooms->_talkingAnims._framesB.size();
	for (const ByteBuffer &f : rooms->_talkingAnims._framesA)
		sum += f.size();
	keep(sum);
}
