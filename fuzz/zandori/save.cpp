// The saved-game payload: read into a fresh game state (stickers rebuilt from a synthetic
// world's sticker file), checked against the world's rooms as a load checks it, and, when it
// reads whole, written back and read again.

#include "fuzz.h"

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/payload_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/resources.h"
#include "zandori/room.h"
#include "zandori/savegame.h"

using namespace ZandoriFixtures;

namespace {

Testing::TestHost *host = nullptr;
Zandori::ResourceManager *resources = nullptr;
Common::ScopedPtr<Zandori::GameStateData> *roomState = nullptr;
Zandori::RoomManager *rooms = nullptr;

bool readPayload(const byte *data, uint32 size, Zandori::GameStateData &state, Zandori::SaveGameData &general) {
	Common::MemoryReadStream in(data, size);
	Common::Serializer s(&in, nullptr);
	Zandori::SaveSync sync{ s, &in, resources, Common::String() };
	general._stateData = &state;
	return Zandori::syncSaveData(sync, general).getCode() == Common::kNoError;
}

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
	WorldDef w = smallWorld();
	w.stickers.push_back(StickerDef{ 93, 120, 130, 5, 6, filled(30, 9) });
	writeWorld(host->gameDir(), w);
	resources = new Zandori::ResourceManager();
	roomState = new Common::ScopedPtr<Zandori::GameStateData>(new Zandori::GameStateData());
	rooms = new Zandori::RoomManager(*roomState, *resources);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("new-game", payload(PayloadDef()));
	seeds.add("every-kind", payload(everyKindPayload()));
	// A walk under way to open a hot spot, in the block of the room on screen after the state.
	PayloadDef standing;
	standing.x = 250;
	standing.y = 300;
	ByteBuffer walking = payload(standing);
	Testing::appendAll(walking, walkingRoomBlock().bytes());
	seeds.add("room-on-screen", walking);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Zandori::GameStateData state;
	Zandori::SaveGameData general;
	if (!readPayload(data, (uint32)size, state, general))
		return;
	Fuzz::keep((uint32)rooms->savedGameFault(general).size());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer w(nullptr, &out);
	Zandori::SaveSync sync{ w, nullptr, nullptr, Common::String() };
	Zandori::syncSaveData(sync, general);
	Zandori::GameStateData again;
	Zandori::SaveGameData general2;
	readPayload(out.getData(), (uint32)out.size(), again, general2);
}
