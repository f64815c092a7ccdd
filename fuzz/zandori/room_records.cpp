// A room's metadata block (sprites, exits, walk boxes, scaling, hot spots) and its text block
// (descriptions and conversation data), parsed with recorded changes of the room merged in. The
// first byte picks the room and how the rest is split between the two blocks.

#include "fuzz.h"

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
Zandori::RoomManager *rooms = nullptr;
ByteBuffer pixels;

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("zandori-fuzz");
	writeWorld(host->gameDir(), smallWorld());
	state.reset(new Zandori::GameStateData());
	resources = new Zandori::ResourceManager();
	rooms = new Zandori::RoomManager(state, *resources);
	for (int i = 0; i < 5000; i++)
		pixels.push_back((byte)i);
	// Changes recorded for rooms 3 and 41, with indexes past what most blocks hold.
	Zandori::WalkBox box;
	box._index = 9;
	state->_roomWalkBoxChanges[3].push_back(Zandori::WalkBoxChange{ 3, 9, box });
	state->_roomExitChanges[3].push_back(Zandori::ExitChange{ 3, 200, 0 });
	Zandori::HotSpot h;
	h._innerIndex = 1;
	state->_roomHotSpotChanges[3].push_back(Zandori::HotSpotChange{ 3, 1, h });
	state->_roomSpriteChanges[41].push_back(Zandori::SpriteChange{ 41, 1, 255 });
	Zandori::ResetEntry patch;
	patch._room = 3;
	patch._offset = 4;
	patch._size = 1;
	patch._data.push_back(250);
	state->addDisabledBranch(patch);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	const WorldDef w = smallWorld();
	ByteBuffer both = metadataBlock(w.rooms[0]);
	const uint32 split = both.size();
	Testing::appendAll(both, textBlock(w.rooms[0]));
	ByteBuffer seed = prefixed({ 3, (byte)(split & 0xFF), (byte)(split >> 8) }, both);
	seeds.add("room", seed);
	seed[0] = 41;
	seeds.add("room-41", seed);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 3)
		return;
	const int room = data[0] % 56;
	const uint32 rest = (uint32)size - 3;
	const uint32 split = MIN<uint32>(data[1] | (data[2] << 8), rest);
	const byte *meta = data + 3;
	const byte *text = meta + split;
	rooms->_currentRoom = (uint8)room;
	rooms->clearAnims();
	const uint32 spriteBytes = rooms->spritePixelBytes(meta, split);
	rooms->loadRoomAnimations(pixels.data(), pixels.size(), meta, split);
	rooms->loadHotspots(meta, split);
	rooms->_currentRoomHotspots = rooms->unifyHotspots(rooms->_currentRoomAnims, rooms->_staticHotspots);
	rooms->loadExits(meta, split);
	rooms->loadWalkboxes(meta, split);
	const Zandori::ScalingParams scale = rooms->loadScalingParams(meta, split);
	const uint32 start = rooms->loadDescriptions(text, rest - split, rooms->_currentRoomDescriptions);
	rooms->loadConversationData(text, rest - split, start, rooms->_conversationDataSize, rooms->_conversationData);
	Common::ScopedPtr<Zandori::RoomPasserBys> walks(rooms->loadPasserByAnims(room));
	uint32 sum = rooms->_currentRoomHotspots.size() + rooms->_currentRoomExits.size() +
	             rooms->_currentRoomWalkboxes.size() + rooms->_conversationDataSize + scale._divisor + (walks ? 1 : 0) +
	             spriteBytes;
	for (const Zandori::Description &d : rooms->_currentRoomDescriptions)
		sum += d._text.size();
	keep(sum);
}
