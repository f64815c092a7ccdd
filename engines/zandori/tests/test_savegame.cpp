// The saved-game payload: the bytes a new game writes, payloads with every kind of list read
// and written back, and payloads that are cut short or damaged, which leave the game alone.

#include <gtest/gtest.h>

#include <utility>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "gui/dialogs.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "fixtures/payload_writer.h"
#include "fixtures/play_world.h"
#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/savegame.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct ZandoriSave : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	void SetUp() override {
		WorldDef w = smallWorld();
		w.stickers.push_back(StickerDef{ 93, 120, 130, 5, 6, filled(30, 9) });
		// Room 3 has conversation data for the payloads' disabled choice.
		w.rooms.resize(4);
		w.rooms[3].conversation = filled(64, 1);
		ASSERT_TRUE(writeWorld(host.gameDir(), w));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	ByteBuffer save() {
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		EXPECT_EQ(Common::kNoError, z().saveGameStream(&out, false).getCode());
		return ByteBuffer(out.getData(), out.getData() + out.size());
	}
	Common::Error load(const ByteBuffer &bytes) {
		Common::MemoryReadStream in(bytes.data(), bytes.size());
		return z().loadGameStream(&in);
	}
};

TEST_F(ZandoriSave, ANewGameSavedAtOnceWrites201Bytes) {
	z()._ormund._x = 0x1234;
	z()._ormund._y = 0x0102;
	z()._ormund._direction = kDirLeft;
	z()._gameState->_gameState = 102;
	const ByteBuffer bytes = save();
	ASSERT_EQ(201u, bytes.size());
	PayloadDef d;
	d.x = 0x1234;
	d.y = 0x0102;
	d.facing = 1;
	EXPECT_EQ(payload(d), bytes);
	EXPECT_EQ(100u, z()._gameState->_gameState); // saving sets the state word
}

// A room's list is counted in 16 bits in the payload: one longer than that is refused when
// saving, with a message for the player, rather than written with a wrong count; the slot's
// old save stays whole and the menu tells the player.
TEST_F(ZandoriSave, AListLongerThanTheSaveCanCountIsRefused) {
	ASSERT_EQ(Common::kNoError, z().saveGameState(4, "before", false).getCode());
	const Common::String slot = host.saveDir() + "/" + z().getSaveStateName(4);
	const Common::String before = Testing::readTextFile(slot);
	ASSERT_FALSE(before.empty());

	Common::Array<SpriteChange> &changes = z()._gameState->_roomSpriteChanges[7];
	changes.resize(0x10000, SpriteChange{ 7, 2, 255 });
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	const Common::Error e = z().saveGameStream(&out, false);
	EXPECT_EQ(17, (int)e.getCode());
	EXPECT_TRUE(e.getDesc().contains(
	    "The game cannot be saved: room 7 holds 65536 sprite changes, more than a saved game can keep (65535)."))
	    << e.getDesc().c_str();
	EXPECT_NE(Common::kNoError, z().saveGameState(4, "after", false).getCode());
	EXPECT_EQ(before, Testing::readTextFile(slot));

	// 65535 records still fit.
	changes.resize(0xFFFF);
	ASSERT_EQ(0xFFFFu * 3 + 201 + 3, save().size());
}

TEST_F(ZandoriSave, EveryKindOfListReadsAndWritesBack) {
	const ByteBuffer written = payload(everyKindPayload());
	ASSERT_EQ(Common::kNoError, load(written).getCode());
	GameStateData &s = *z()._gameState;
	EXPECT_EQ(1, z()._roomManager->_currentRoom);
	EXPECT_EQ(300, z()._ormund._x);
	EXPECT_EQ(280, z()._ormund._y);
	EXPECT_EQ(kDirUp, z()._ormund._direction);
	EXPECT_EQ(100u, s._gameState);
	EXPECT_EQ(7, s.getFlag(10));
	EXPECT_EQ(1, s.getFlag(4));
	EXPECT_EQ((Common::Array<byte>{ 5, 20, 5 }), s._inventory);
	EXPECT_EQ(20, s._selectedItem);
	// The sticker is rebuilt from the game data.
	ASSERT_EQ(1u, s._roomStickers[3].size());
	EXPECT_EQ(93, s._roomStickers[3][0]._stickerIndex);
	EXPECT_EQ(120, s._roomStickers[3][0]._x);
	EXPECT_EQ(6, s._roomStickers[3][0]._h);
	ASSERT_EQ(1u, s._roomExitChanges[3].size());
	EXPECT_EQ(2, s._roomExitChanges[3][0]._exitIndex);
	ASSERT_EQ(1u, s._roomWalkBoxChanges[3].size());
	const WalkBoxChange &box = s._roomWalkBoxChanges[3][0];
	EXPECT_EQ(4, box._box._index);
	EXPECT_EQ(20, box._box._y);
	EXPECT_EQ(1, box._box._flags);
	ASSERT_EQ(1u, s._roomHotSpotChanges[3].size());
	const HotSpot &h = s._roomHotSpotChanges[3][0]._hotspot;
	EXPECT_EQ(0x01020304, h._spare);
	EXPECT_EQ(40, h._w);
	EXPECT_EQ(5, h._h);
	EXPECT_EQ(628, h._extra);
	EXPECT_EQ(0, h._isEnabled);
	EXPECT_EQ(77, h._zOrder);
	ASSERT_EQ(1u, s._roomSpriteChanges[7].size());
	EXPECT_EQ(255, s._roomSpriteChanges[7][0]._zOrder);
	ASSERT_EQ(1u, s._disabledBranches[3].size());
	EXPECT_EQ((ByteBuffer{ 250, 9 }), s._disabledBranches[3][0]._data);
	EXPECT_EQ(4, s.getCurrentRoot(5, 0));
	EXPECT_EQ(2, s.getCurrentRoot(27, 1));
	// Written again, the same bytes (one room per list, so no order to depend on).
	EXPECT_EQ(written, save());
}

TEST_F(ZandoriSave, ListsOfSeveralRoomsDoNotDependOnTheirOrder) {
	GameStateData &s = *z()._gameState;
	for (byte room : { 40, 2, 17 }) {
		ExitChange e;
		e._room = room;
		e._exitIndex = (uint8)(room / 2);
		s._roomExitChanges[room].push_back(e);
		SpriteChange c;
		c._room = room;
		c._spriteIndex = 1;
		c._zOrder = room;
		s._roomSpriteChanges[room].push_back(c);
		c._spriteIndex = 2;
		s._roomSpriteChanges[room].push_back(c);
	}
	const ByteBuffer first = save();
	ASSERT_EQ(Common::kNoError, load(first).getCode());
	GameStateData &t = *z()._gameState;
	for (byte room : { 40, 2, 17 }) {
		ASSERT_EQ(1u, t._roomExitChanges[room].size());
		EXPECT_EQ(room / 2, t._roomExitChanges[room][0]._exitIndex);
		ASSERT_EQ(2u, t._roomSpriteChanges[room].size());
		EXPECT_EQ(room, t._roomSpriteChanges[room][1]._zOrder);
	}
	EXPECT_EQ(first.size(), save().size());

	// The same room twice keeps the array read last; an entry of size 0 has no data.
	PayloadDef d;
	ByteBuffer twice;
	Testing::appendLE16(twice, 2);
	put8(twice, 9);
	Testing::appendLE16(twice, 1);
	Testing::appendAll(twice, ByteBuffer{ 9, 0, 1 });
	put8(twice, 9);
	Testing::appendLE16(twice, 2);
	Testing::appendAll(twice, ByteBuffer{ 9, 1, 1, 9, 2, 0 });
	d.lists[1] = twice;
	ByteBuffer empty;
	Testing::appendLE16(empty, 9);
	Testing::appendLE16(empty, 3);
	put8(empty, 0);
	d.lists[5] = oneRoomList(9, 1, empty);
	ASSERT_EQ(Common::kNoError, load(payload(d)).getCode());
	ASSERT_EQ(2u, z()._gameState->_roomExitChanges[9].size());
	EXPECT_EQ(2, z()._gameState->_roomExitChanges[9][1]._exitIndex);
	ASSERT_EQ(1u, z()._gameState->_disabledBranches[9].size());
	EXPECT_TRUE(z()._gameState->_disabledBranches[9][0]._data.empty());
}

TEST_F(ZandoriSave, AShortOrDamagedPayloadIsRefusedAndTheGameGoesOn) {
	GameStateData *before = z()._gameState.get();
	before->setFlag(30, 9);
	z()._ormund._x = 222;
	const ByteBuffer whole = payload(everyKindPayload());
	for (uint32 cut = 0; cut < whole.size(); cut++) {
		SCOPED_TRACE(cut);
		const ByteBuffer part(whole.begin(), whole.begin() + cut);
		const Common::Error e = load(part);
		ASSERT_EQ(kSaveFailed, e.getCode());
		EXPECT_EQ(cut < 6 ? "Failed to sync general save game data." : "Failed to sync game state data.",
		          e.getExtra());
		ASSERT_EQ(before, z()._gameState.get());
	}
	EXPECT_EQ(9, before->getFlag(30));
	EXPECT_EQ(222, z()._ormund._x);
	EXPECT_EQ(0, z()._roomManager->_currentRoom);

	// Counts beyond the data, a room the game does not have, a facing it does not know.
	struct Case {
		const char *what;
		ByteBuffer bytes;
	};
	PayloadDef items;
	ByteBuffer manyItems = payload(items);
	manyItems[6 + 4 + 63] = 0xFF;
	manyItems[6 + 4 + 63 + 1] = 0xFF;
	PayloadDef rooms;
	rooms.lists[2] = ByteBuffer{ 0xFF, 0xFF };
	PayloadDef records;
	records.lists[3] = ByteBuffer{ 1, 0, 4, 0xFF, 0xFF };
	PayloadDef room;
	room.room = 200;
	PayloadDef facing;
	facing.facing = 4;
	const Case cases[] = {
		{ "inventory", manyItems }, { "rooms", payload(rooms) }, { "records", payload(records) },
		{ "room", payload(room) }, { "facing", payload(facing) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(kSaveFailed, load(c.bytes).getCode());
		EXPECT_EQ(before, z()._gameState.get());
	}

	// Lists the game cannot have: each is refused with what is wrong with it.
	struct Told {
		const char *what;
		int list;
		ByteBuffer bytes;
		const char *message;
	};
	ByteBuffer sticker93, sticker500;
	Testing::appendLE32(sticker93, 93);
	Testing::appendLE32(sticker500, 500);
	ByteBuffer manyStickers;
	for (int i = 0; i < 0xFFFF; i++)
		Testing::appendAll(manyStickers, sticker93);
	ByteBuffer otherRoom;
	Testing::appendLE16(otherRoom, 1);
	Testing::appendLE16(otherRoom, 3);
	put8(otherRoom, 1);
	put8(otherRoom, 250);
	const Told told[] = {
		{ "a room past the game's", 1, oneRoomList(56, 1, ByteBuffer{ 56, 0, 1 }),
		  "The saved game lists exit changes of room 56; the game's rooms are 0 to 55." },
		{ "65535 stickers in a room", 0, oneRoomList(0, 0xFFFF, manyStickers),
		  "The saved game lists 65535 stickers in room 0, more than the game can have there (137)." },
		{ "a sticker the game lacks", 0, oneRoomList(0, 1, sticker500),
		  "The saved game names sticker 500, which the game does not have." },
		{ "a choice filed under another room", 5, oneRoomList(3, 1, otherRoom),
		  "The saved game files a disabled choice of room 1 under room 3." },
	};
	for (const Told &c : told) {
		SCOPED_TRACE(c.what);
		PayloadDef d;
		d.lists[c.list] = c.bytes;
		const Common::Error e = load(payload(d));
		EXPECT_EQ(kSaveFailed, e.getCode());
		EXPECT_EQ(c.message, e.getExtra());
		EXPECT_EQ(before, z()._gameState.get());
	}
}

// A room applies the first change it finds of each exit, box, hot spot and sprite, and the game
// replaces a change rather than add one; earlier versions added a sprite's hiding again at each
// entry into its room. A save listing one of them 65,534 times loads as the room showed it, with
// one change of each, and a sprite shown again afterwards is shown at the next entry.
TEST_F(ZandoriSave, AChangeListedManyTimesLoadsOnceAndALaterChangeHolds) {
	typedef Common::Array<std::pair<int, int> > Loaded; // index and value, in list order
	struct Kind {
		const char *what;
		int list;
		byte room;
		ByteBuffer (*record)(byte room, byte index, byte value);
		Loaded (*loaded)(GameStateData &s);
	};
	const Kind kinds[] = {
		{ "exit changes", 1, 3, [](byte room, byte index, byte value) { return ByteBuffer{ room, index, value }; },
		  [](GameStateData &s) {
			  Loaded l;
			  for (const ExitChange &c : s._roomExitChanges[3])
				  l.push_back(std::pair<int, int>(c._exitIndex, c._isEnabled));
			  return l;
		  } },
		{ "walk-box changes", 2, 3,
		  [](byte room, byte index, byte value) {
			  ByteBuffer b{ room, index };
			  Testing::appendLE16(b, value);
			  Testing::appendLE16(b, 20);
			  Testing::appendLE16(b, 30);
			  Testing::appendLE16(b, 40);
			  put8(b, 1);
			  return b;
		  },
		  [](GameStateData &s) {
			  Loaded l;
			  for (const WalkBoxChange &c : s._roomWalkBoxChanges[3])
				  l.push_back(std::pair<int, int>(c._boxIndex, c._box._x));
			  return l;
		  } },
		{ "hot-spot changes", 3, 3,
		  [](byte room, byte index, byte value) {
			  HotSpotChangeDef h;
			  h.room = room;
			  h.changeIndex = h.index = h.innerIndex = index;
			  h.x = value;
			  h.y = 12;
			  h.w = 40;
			  h.h = 5;
			  h.enabled = 1;
			  return h.bytes();
		  },
		  [](GameStateData &s) {
			  Loaded l;
			  for (const HotSpotChange &c : s._roomHotSpotChanges[3])
				  l.push_back(std::pair<int, int>(c._hotspotIndex, c._hotspot._x));
			  return l;
		  } },
		{ "sprite changes", 4, 7, [](byte room, byte index, byte value) { return ByteBuffer{ room, index, value }; },
		  [](GameStateData &s) {
			  Loaded l;
			  for (const SpriteChange &c : s._roomSpriteChanges[7])
				  l.push_back(std::pair<int, int>(c._spriteIndex, c._zOrder));
			  return l;
		  } },
	};
	for (const Kind &k : kinds) {
		SCOPED_TRACE(k.what);
		// The change of one 2 the room applies, 65,533 later ones of it, then one of 5.
		ByteBuffer records = k.record(k.room, 2, 1);
		const ByteBuffer later = k.record(k.room, 2, 0);
		for (int i = 0; i < 0xFFFD; i++)
			Testing::appendAll(records, later);
		Testing::appendAll(records, k.record(k.room, 5, 1));
		PayloadDef d;
		d.lists[k.list] = oneRoomList(k.room, 0xFFFF, records);
		const Common::Error e = load(payload(d));
		ASSERT_EQ(Common::kNoError, e.getCode()) << e.getDesc().c_str();
		const Loaded loaded = k.loaded(*z()._gameState);
		ASSERT_EQ(2u, loaded.size());
		EXPECT_EQ(2, loaded[0].first);
		EXPECT_EQ(1, loaded[0].second);
		EXPECT_EQ(5, loaded[1].first);
		EXPECT_EQ(1, loaded[1].second);
	}

	// A sprite hidden at every entry, then shown at depth 60: the room applies the showing.
	ByteBuffer hidden;
	for (int i = 0; i < 0xFFFF; i++)
		Testing::appendAll(hidden, ByteBuffer{ 7, 2, 255 });
	PayloadDef d;
	d.lists[4] = oneRoomList(7, 0xFFFF, hidden);
	ASSERT_EQ(Common::kNoError, load(payload(d)).getCode());
	z()._roomManager->enableSprite(7, 2, 60, kChangeRecord);
	const Common::Array<SpriteChange> &changes = z()._gameState->_roomSpriteChanges[7];
	ASSERT_FALSE(changes.empty());
	EXPECT_EQ(2, changes[0]._spriteIndex);
	EXPECT_EQ(60, changes[0]._zOrder);
}

// Places and sizes a save gives lie within the room's 640x400 picture, as every walk box, hot
// spot and stand of the protagonist the game makes does: anything else is refused, saying which,
// and the game goes on as it was.
TEST_F(ZandoriSave, PlacesAndSizesOutsideTheRoomAreRefused) {
	GameStateData *before = z()._gameState.get();
	z()._ormund._x = 222;
	auto box = [](int16 x, int16 y, int16 w, int16 h) {
		ByteBuffer b{ 0, 0 };
		for (int16 v : { x, y, w, h })
			Testing::appendLE16(b, (uint16)v);
		put8(b, 0);
		return oneRoomList(0, 1, b);
	};
	auto spot = [](int16 x, int16 y, int16 w, int16 h) {
		ByteBuffer b{ 0, 2, 2, 2 };
		Testing::appendLE32(b, 0);
		for (int16 v : { x, y, w, h })
			Testing::appendLE16(b, (uint16)v);
		put8(b, 8);
		Testing::appendLE16(b, 5);
		Testing::appendAll(b, ByteBuffer{ 1, 0, 0 });
		return oneRoomList(0, 1, b);
	};
	struct Case {
		const char *what;
		int list; // -1: the protagonist's place
		ByteBuffer bytes;
		int x, y;
		bool taken;
	};
	const Case cases[] = {
		{ "a box over the whole picture", 2, box(0, 0, 640, 400), 0, 0, true },
		{ "a box of no size", 2, box(639, 399, 0, 0), 0, 0, true },
		{ "a box of the game's", 2, box(436, 356, 4, 14), 0, 0, true },
		{ "a box from -32768 over all", 2, box(-32768, -32768, 32767, 32767), 0, 0, false },
		{ "a box left of the picture", 2, box(-1, 10, 5, 5), 0, 0, false },
		{ "a box above the picture", 2, box(10, -1, 5, 5), 0, 0, false },
		{ "a box past the right edge", 2, box(600, 10, 41, 5), 0, 0, false },
		{ "a box past the bottom", 2, box(10, 390, 5, 11), 0, 0, false },
		{ "a box of negative width", 2, box(10, 10, -1, 5), 0, 0, false },
		{ "a box of negative height", 2, box(10, 10, 5, -1), 0, 0, false },
		{ "a box at 32767", 2, box(32767, 32767, 0, 0), 0, 0, false },
		{ "a hot spot of the game's", 3, spot(221, 202, 50, 56), 0, 0, true },
		{ "a hot spot at the corner", 3, spot(639, 399, 1, 1), 0, 0, true },
		{ "a hot spot left of the picture", 3, spot(-5, 10, 5, 5), 0, 0, false },
		{ "a hot spot below the picture", 3, spot(5, 400, 5, 5), 0, 0, false },
		{ "a hot spot of negative size", 3, spot(5, 5, 5, -5), 0, 0, false },
		{ "a hot spot over all", 3, spot(0, 0, 32767, 32767), 0, 0, false },
		{ "the protagonist at the corner", -1, ByteBuffer(), 640, 400, true },
		{ "the protagonist right of the picture", -1, ByteBuffer(), 641, 10, false },
		{ "the protagonist below the picture", -1, ByteBuffer(), 10, 401, false },
		{ "the protagonist at 65535", -1, ByteBuffer(), 65535, 65535, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		PayloadDef d;
		d.x = (uint16)c.x;
		d.y = (uint16)c.y;
		if (c.list >= 0)
			d.lists[c.list] = c.bytes;
		const Common::Error e = load(payload(d));
		if (c.taken) {
			EXPECT_EQ(Common::kNoError, e.getCode()) << e.getDesc().c_str();
			before = z()._gameState.get();
			z()._ormund._x = 222;
			continue;
		}
		EXPECT_EQ(kSaveFailed, e.getCode());
		EXPECT_TRUE(e.getExtra().contains("640x400")) << e.getExtra().c_str();
		EXPECT_EQ(before, z()._gameState.get());
		EXPECT_EQ(222, z()._ormund._x);
	}
}

// The items a save carries and holds in hand are the game's (0 to 112, -1 in hand for none).
TEST_F(ZandoriSave, ItemsTheGameLacksAreRefused) {
	GameStateData *before = z()._gameState.get();
	struct Case {
		ByteBuffer inventory;
		int selected;
		const char *message; // null: taken
	};
	const Case cases[] = {
		{ ByteBuffer{ 0, 112, 57 }, 112, nullptr },
		{ ByteBuffer(), -1, nullptr },
		{ ByteBuffer{ 5, 113 }, 5, "The saved game's inventory holds item 113; the game's items are 0 to 112." },
		{ ByteBuffer{ 255 }, -1, "The saved game's inventory holds item 255; the game's items are 0 to 112." },
		{ ByteBuffer{ 5 }, 113, "The saved game holds item 113 in hand; the game's items are 0 to 112." },
		{ ByteBuffer{ 5 }, -2, "The saved game holds item -2 in hand; the game's items are 0 to 112." },
		{ ByteBuffer{ 5 }, 32767, "The saved game holds item 32767 in hand; the game's items are 0 to 112." },
		// The item in hand is one he carries, or none (he may carry some with none in hand).
		{ ByteBuffer{ 5 }, -1, nullptr },
		{ ByteBuffer{ 5, 7 }, 9, "The saved game holds item 9 in hand, which its inventory does not hold." },
		{ ByteBuffer(), 0, "The saved game holds item 0 in hand, which its inventory does not hold." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.selected);
		PayloadDef d;
		d.inventory = c.inventory;
		d.selected = (int16)c.selected;
		const Common::Error e = load(payload(d));
		if (!c.message) {
			EXPECT_EQ(Common::kNoError, e.getCode()) << e.getDesc().c_str();
			before = z()._gameState.get();
			continue;
		}
		EXPECT_EQ(kSaveFailed, e.getCode());
		EXPECT_EQ(c.message, e.getExtra());
		EXPECT_EQ(before, z()._gameState.get());
	}
}

TEST_F(ZandoriSave, AUsedUpChoiceStaysGoneAfterASaveAndALoad) {
	ResetEntry e;
	e._room = 0;
	e._offset = 3;
	e._size = 1;
	e._data.push_back(250);
	z()._gameState->addDisabledBranch(e);
	const ByteBuffer bytes = save();
	z()._gameState->clearBranches();
	ASSERT_EQ(Common::kNoError, load(bytes).getCode());
	// Room 0 was entered again from the save: its script carries the mark.
	EXPECT_EQ(0, z()._roomManager->_currentRoom);
	EXPECT_EQ(250, z()._roomManager->_conversationData[3]);
}

// A handler the player can run again and again (the museum guard shown the pass once paid, the
// lamppost's cable picked at) records its stickers for another room each time: the save the
// game writes after many runs loads.
TEST_F(ZandoriSave, AStickerRecordedAgainAndAgainStillLoads) {
	// More runs than the game has stickers (137).
	for (int i = 0; i < 140; i++)
		z()._roomManager->addStickerToRoom(3, 93, kChangeRecord);
	const ByteBuffer bytes = save();
	const Common::Error e = load(bytes);
	ASSERT_EQ(Common::kNoError, e.getCode()) << e.getDesc().c_str();
	ASSERT_EQ(1u, z()._gameState->_roomStickers[3].size());
	EXPECT_EQ(93, z()._gameState->_roomStickers[3][0]._stickerIndex);
}

// A door opened for this visit only (as the game's room doors open), a sticker and a sprite's
// depth of this visit, a walk under way to pick up a hot spot with the clicks waiting for it:
// a save holds them after the game state, and the load puts them back in the room it enters,
// which a new entry would give without them.
TEST_F(ZandoriSave, TheRoomOnScreenComesBackWithThisVisitsChangesAndTheWalk) {
	RoomManager &rooms = *z()._roomManager;
	ASSERT_EQ(0, rooms._currentRoom);
	ASSERT_EQ(2u, rooms._currentRoomExits.size());
	ASSERT_EQ(1u, rooms._currentRoomAnims.size());
	rooms.disableExit(0, kChangeNow);
	rooms.enableExit(1, kChangeNow);
	rooms.addSticker(93, kChangeNow);
	rooms.enableSprite(0, 40, kChangeNow);
	// On his way along y 290, past the first box and above the second (in neither), with 100
	// pixels to go right, then 30 down.
	z()._ormund._x = 400;
	z()._ormund._y = 290;
	z()._ormund.setState(kOrmundWalking);
	z()._path = PathContext();
	z()._path.steps.resize(kMaxRoute);
	z()._path.steps[1].flags = kMoveRight;
	z()._path.steps[1].dx = 100;
	z()._path.steps[2].flags = kMoveDown;
	z()._path.steps[2].dy = 30;
	z()._path.stepCount = 3;
	z()._pathStep = 1; // the first step is done
	z()._queuedAction.verb = kVerbPickup;
	z()._queuedAction.hotspotIndex = 1;
	z()._queuedAction.pending = true;
	z()._inputLocked = true;
	const ByteBuffer bytes = save();

	// The bytes the format gives: the new game's 201, then the block.
	RoomBlock expected;
	expected.exitCount = 2;
	expected.exits = ByteBuffer{ 0, 0, 0, 0, 1, 1 };
	expected.stickerCount = 1;
	Testing::appendLE32(expected.stickers, 93);
	expected.spriteCount = 1;
	expected.sprites = ByteBuffer{ 0, 0, 40 };
	expected.activity = 1;
	expected.stepCount = 2;
	expected.steps = ByteBuffer{ 1, 100, 0, 0, 0, 4, 0, 0, 30, 0 };
	expected.locked = 1;
	expected.queued = 1;
	expected.verb = 0;
	expected.hotspot = 1;
	PayloadDef d;
	d.x = z()._ormund._x;
	d.y = z()._ormund._y;
	d.facing = (byte)z()._ormund._direction;
	ByteBuffer whole = payload(d);
	Testing::appendAll(whole, expected.bytes());
	EXPECT_EQ(whole, bytes);

	// He leaves and comes back: the visit's changes are gone, then the load brings them back.
	z().setScreenAndPrepare(1, kDirDown);
	z().setScreenAndPrepare(0, kDirDown);
	z()._queuedAction = QueuedAction();
	z()._inputLocked = false;
	ASSERT_EQ(1, rooms._currentRoomExits[0]._isEnabled);
	ASSERT_TRUE(rooms._currentRoomStickers.empty());
	ASSERT_EQ(Common::kNoError, load(bytes).getCode());
	EXPECT_EQ(0, rooms._currentRoomExits[0]._isEnabled);
	EXPECT_EQ(1, rooms._currentRoomExits[1]._isEnabled);
	ASSERT_EQ(1u, rooms._currentRoomStickers.size());
	EXPECT_EQ(93, rooms._currentRoomStickers[0]._stickerIndex);
	EXPECT_EQ(120, rooms._currentRoomStickers[0]._x); // rebuilt from the game data, with its pixels
	ASSERT_EQ(1u, rooms._stickerPixels.size());
	EXPECT_EQ(30u, rooms._stickerPixels[0].size());
	EXPECT_EQ(40, rooms._currentRoomAnims[0]._zOrder);
	EXPECT_EQ((uint32)kOrmundWalking, z()._ormund._animState);
	EXPECT_EQ(400, z()._ormund._x);
	EXPECT_EQ(290, z()._ormund._y);
	ASSERT_EQ(2u, z()._path.stepCount);
	EXPECT_EQ(0u, z()._pathStep);
	EXPECT_EQ(kMoveRight, z()._path.steps[0].flags);
	EXPECT_EQ(100, z()._path.steps[0].dx);
	EXPECT_EQ(kMoveDown, z()._path.steps[1].flags);
	EXPECT_EQ(30, z()._path.steps[1].dy);
	EXPECT_TRUE(z()._queuedAction.pending);
	EXPECT_EQ(kVerbPickup, z()._queuedAction.verb);
	EXPECT_EQ(1, z()._queuedAction.hotspotIndex);
	EXPECT_TRUE(z()._inputLocked);
	// Nothing of the visit recorded for later ones.
	EXPECT_TRUE(z()._gameState->_roomStickers[0].empty());
	EXPECT_TRUE(z()._gameState->_roomExitChanges[0].empty());

	// Saved while he reaches for the hot spot, the load has him reach for it again. The walk's
	// end let the clicks go before he reaches.
	z()._ormund.setState(kOrmundInteracting);
	z()._inputLocked = false;
	const ByteBuffer reaching = save();
	z().setScreenAndPrepare(0, kDirDown);
	z()._queuedAction = QueuedAction();
	ASSERT_EQ(Common::kNoError, load(reaching).getCode());
	EXPECT_EQ((uint32)kOrmundInteracting, z()._ormund._animState);
	EXPECT_TRUE(z()._queuedAction.pending);

	// A save of a visit without such changes, or one from before the block, enters the room as
	// a new visit does, with nothing under way.
	z().setScreenAndPrepare(0, kDirDown);
	z()._queuedAction = QueuedAction();
	z()._inputLocked = false;
	rooms.enableExit(1, kChangeNow | kChangeRecord);
	const ByteBuffer plain = save();
	EXPECT_EQ(201u + 6u, plain.size()); // room 0's recorded exit change, no block
	rooms.disableExit(0, kChangeNow);
	z()._queuedAction.pending = true;
	ASSERT_EQ(Common::kNoError, load(plain).getCode());
	EXPECT_EQ(1, rooms._currentRoomExits[0]._isEnabled);
	EXPECT_EQ(1, rooms._currentRoomExits[1]._isEnabled);
	EXPECT_FALSE(z()._queuedAction.pending);
	EXPECT_EQ((uint32)kOrmundIdle, z()._ormund._animState);
}

// A click where he stands (or one off the screen, which lands where the last one did) starts a
// walk whose one step goes nowhere, marked left and up; saved before it is walked, the game
// loads it back, and the walk ends at once where he stands.
TEST_F(ZandoriSave, AWalkToWhereHeStandsSavesAndLoads) {
	z()._ormund._x = 250;
	z()._ormund._y = 300;
	z().walkTo(250, 300);
	ASSERT_EQ(1u, z()._path.stepCount);
	const ByteBuffer bytes = save();
	z().setScreenAndPrepare(1, kDirDown);
	ASSERT_EQ(Common::kNoError, load(bytes).getCode()) << load(bytes).getExtra().c_str();
	EXPECT_EQ(0, z()._roomManager->_currentRoom);
	EXPECT_EQ((uint32)kOrmundWalking, z()._ormund._animState);
	ASSERT_EQ(1u, z()._path.stepCount);
	EXPECT_EQ(kMoveLeft | kMoveUp, z()._path.steps[0].flags);
	EXPECT_EQ(0, z()._path.steps[0].dx);
	EXPECT_EQ(0, z()._path.steps[0].dy);
	EXPECT_EQ(250, z()._ormund._x);
	EXPECT_EQ(300, z()._ormund._y);
	z().chooseOrmundStateAndDraw();
	EXPECT_EQ((uint32)kOrmundIdle, z()._ormund._animState);
	EXPECT_EQ(250, z()._ormund._x);
	EXPECT_EQ(300, z()._ormund._y);
}

// A block that is cut, not the game's, or holds what the game cannot have is refused, saying
// what; the game goes on as it was.
TEST_F(ZandoriSave, ADamagedBlockOfTheRoomOnScreenIsRefused) {
	RoomBlock good;
	good.exitCount = 2;
	good.exits = ByteBuffer{ 0, 0, 1, 0, 1, 0 };
	good.stickerCount = 1;
	Testing::appendLE32(good.stickers, 93);
	good.spriteCount = 1;
	good.sprites = ByteBuffer{ 0, 0, 10 };
	good.activity = 1;
	good.stepCount = 1;
	good.steps = ByteBuffer{ 2, 30, 0, 0, 0 }; // from (250, 300) 30 left, within walk box 0
	good.queued = 1;
	good.verb = 6;
	good.hotspot = 1;
	PayloadDef at;
	at.x = 250;
	at.y = 300;
	const ByteBuffer head = payload(at);
	ByteBuffer whole = head;
	Testing::appendAll(whole, good.bytes());
	ASSERT_EQ(Common::kNoError, load(whole).getCode());

	// What he is about as the game saves it: nothing, a walk (with the clicks waiting for it, and
	// an action at its end), or the reach for the action.
	struct About {
		byte activity, locked, queued;
	};
	const About saved[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 }, { 2, 0, 1 } };
	for (const About &a : saved) {
		SCOPED_TRACE(Common::String::format("about %d, clicks waiting %d, queued %d", a.activity, a.locked, a.queued)
		                 .c_str());
		RoomBlock b = good;
		b.activity = a.activity;
		b.locked = a.locked;
		b.queued = a.queued;
		if (a.activity != 1) {
			b.stepCount = 0;
			b.steps.clear();
		}
		ByteBuffer bytes = head;
		Testing::appendAll(bytes, b.bytes());
		EXPECT_EQ(Common::kNoError, load(bytes).getCode());
		EXPECT_EQ(a.locked == 1, z()._inputLocked);
		EXPECT_EQ(a.queued == 1, z()._queuedAction.pending);
	}
	{
		ByteBuffer walkToOpen = head;
		Testing::appendAll(walkToOpen, walkingRoomBlock().bytes());
		EXPECT_EQ(Common::kNoError, load(walkToOpen).getCode());
		// A step walked to its end across, with 20 pixels down left, keeps both its marks.
		RoomBlock across = good;
		across.steps = ByteBuffer{ kMoveRight | kMoveDown, 0, 0, 20, 0 };
		ByteBuffer downLeft = head;
		Testing::appendAll(downLeft, across.bytes());
		EXPECT_EQ(Common::kNoError, load(downLeft).getCode());
	}

	GameStateData *before = z()._gameState.get();
	z()._roomManager->disableExit(0, kChangeNow);
	z()._queuedAction = QueuedAction();
	for (uint32 cut = head.size() + 1; cut < whole.size(); cut++) {
		SCOPED_TRACE(cut);
		const ByteBuffer part(whole.begin(), whole.begin() + cut);
		EXPECT_EQ(kSaveFailed, load(part).getCode());
		ASSERT_EQ(before, z()._gameState.get());
	}

	struct Case {
		const char *what;
		ByteBuffer bytes;
		const char *message;
	};
	Common::Array<Case> cases;
	auto add = [&](const char *what, const RoomBlock &b, const char *message) {
		ByteBuffer bytes = head;
		Testing::appendAll(bytes, b.bytes());
		cases.push_back(Case{ what, bytes, message });
	};
	{
		ByteBuffer other = head;
		Testing::appendAll(other, ByteBuffer{ 'R', 'O', 'O', 'N', 1, 0 });
		cases.push_back(Case{ "another mark", other,
		                      "The saved game ends with 6 bytes that are not a block of the room on screen this game "
		                      "reads." });
		ByteBuffer later = head;
		Testing::appendAll(later, ByteBuffer{ 'R', 'O', 'O', 'M', 2, 0 });
		cases.push_back(Case{ "a later version", later,
		                      "The saved game ends with 6 bytes that are not a block of the room on screen this game "
		                      "reads." });
		ByteBuffer longer = whole;
		longer.push_back(0);
		cases.push_back(Case{ "a byte past the block", longer, "The saved game goes on past its end (1 bytes more)." });
	}
	RoomBlock b = good;
	b.exits[3] = 5;
	add("an exit of another room", b, "The saved game files exit changes of room 5 under the room on screen, 0.");
	b = good;
	b.stickers.clear();
	Testing::appendLE32(b.stickers, 500);
	add("a sticker the game lacks", b, "The saved game names sticker 500, which the game does not have.");
	b = good;
	b.sprites[0] = 1;
	add("a sprite of another room", b, "The saved game files sprite changes of room 1 under the room on screen, 0.");
	b = good;
	b.activity = 3;
	add("an activity the game lacks", b,
	    "The saved game's protagonist is about thing 3, with clicks waiting 0 and an action queued 1; the game knows "
	    "things 0 to 2 and 0 or 1 for the others.");
	b = good;
	b.locked = 2;
	add("clicks waiting neither yes nor no", b,
	    "The saved game's protagonist is about thing 1, with clicks waiting 2 and an action queued 1; the game knows "
	    "things 0 to 2 and 0 or 1 for the others.");
	// Clicks waiting with no walk to end the wait, an action waiting with nothing to lead to it,
	// a reach for no action.
	const struct {
		const char *what;
		byte activity, locked, queued;
	} stuck[] = {
		{ "clicks waiting while he stands", 0, 1, 0 },
		{ "clicks waiting while he reaches", 2, 1, 1 },
		{ "an action waiting while he stands", 0, 0, 1 },
		{ "a reach for no action", 2, 0, 0 },
	};
	for (const auto &st : stuck) {
		b = good;
		b.activity = st.activity;
		b.locked = st.locked;
		b.queued = st.queued;
		b.stepCount = 0;
		b.steps.clear();
		add(st.what, b, nullptr);
	}
	struct Step {
		const char *what;
		ByteBuffer bytes;
	};
	const Step steps[] = {
		{ "a step wider than the picture", ByteBuffer{ 1, 0x81, 2, 0, 0 } },
		{ "a step taller than the picture", ByteBuffer{ 4, 0, 0, 0x91, 1 } },
		{ "a step left and right at once", ByteBuffer{ 3, 5, 0, 0, 0 } },
		{ "a step up and down at once", ByteBuffer{ 12, 0, 0, 5, 0 } },
		{ "a step of another direction", ByteBuffer{ 16, 5, 0, 0, 0 } },
		// The walk would take these 30 left, 30 up and nowhere, where the step's marks do not say.
		{ "a step across with no way marked", ByteBuffer{ 0, 30, 0, 0, 0 } },
		{ "a step down with no way marked", ByteBuffer{ 2, 30, 0, 30, 0 } },
		{ "a step that goes nowhere", ByteBuffer{ 0, 0, 0, 0, 0 } },
		{ "a marked step that goes nowhere", ByteBuffer{ 6, 0, 0, 0, 0 } },
	};
	for (const Step &st : steps) {
		b = good;
		b.steps = st.bytes;
		add(st.what, b, nullptr);
	}
	// From (250, 300) out of the picture and back to where he stood, within walk box 0.
	const struct {
		const char *what;
		ByteBuffer steps;
		const char *message;
	} outside[] = {
		{ "a walk past the left edge", ByteBuffer{ 2, 0x2c, 1, 0, 0, 1, 0x2c, 1, 0, 0 },
		  "The saved game's walk takes the protagonist to (-50, 300), outside the room's 640x400 picture." },
		{ "a walk past the right edge", ByteBuffer{ 1, 0x91, 1, 0, 0, 2, 0x91, 1, 0, 0 },
		  "The saved game's walk takes the protagonist to (651, 300), outside the room's 640x400 picture." },
		{ "a walk past the top", ByteBuffer{ 8, 0, 0, 0x2d, 1, 4, 0, 0, 0x2d, 1 },
		  "The saved game's walk takes the protagonist to (250, -1), outside the room's 640x400 picture." },
		{ "a walk past the bottom", ByteBuffer{ 4, 0, 0, 101, 0, 8, 0, 0, 101, 0 },
		  "The saved game's walk takes the protagonist to (250, 401), outside the room's 640x400 picture." },
	};
	for (const auto &o : outside) {
		b = good;
		b.stepCount = 2;
		b.steps = o.steps;
		add(o.what, b, o.message);
	}
	b = good;
	b.steps = ByteBuffer{ 8, 0, 0, 100, 0 };
	add("a walk that ends outside the walk boxes", b,
	    "The saved game's walk ends at (250, 200), in none of room 0's walk boxes.");
	b = good;
	b.stepCount = 101;
	for (int i = 0; i < 101; i++)
		Testing::appendAll(b.steps, ByteBuffer{ 1, 1, 0, 0, 0 });
	add("more steps than a walk has", b,
	    "The saved game's walk has 101 steps left, more than a walk of the game can have (100).");
	b = good;
	b.activity = 2;
	add("steps for one who does not walk", b, "The saved game gives a walk of 1 steps to a protagonist who is not walking.");
	for (byte verb : { 2, 5, 10, 255 }) {
		b = good;
		b.verb = verb;
		add("an action that is no verb", b, nullptr);
	}
	for (int16 hotspot : { -1, 256 }) {
		b = good;
		b.hotspot = hotspot;
		add("a hot spot the room cannot have", b, nullptr);
	}
	// Room 0 has its sprite and its own hot spot: hot spots 0 and 1.
	for (int16 hotspot : { 2, 255 }) {
		b = good;
		b.hotspot = hotspot;
		add("a hot spot the room does not have", b,
		    hotspot == 2 ? "The saved game queues an action on hot spot 2; room 0 has 2 hot spots."
		                 : "The saved game queues an action on hot spot 255; room 0 has 2 hot spots.");
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Common::Error e = load(c.bytes);
		EXPECT_EQ(kSaveFailed, e.getCode());
		if (c.message)
			EXPECT_EQ(c.message, e.getExtra());
		else
			EXPECT_TRUE(e.getExtra().hasPrefix("The saved game queues action ") ||
			            e.getExtra().hasPrefix("The saved game's walk has a step ") ||
			            e.getExtra().hasSuffix("clicks wait only during a walk, and an action only during the walk "
			                                   "to it or the reach for it."))
			    << e.getExtra().c_str();
		EXPECT_EQ(before, z()._gameState.get());
		EXPECT_EQ(0, z()._roomManager->_currentRoomExits[0]._isEnabled);
		EXPECT_FALSE(z()._queuedAction.pending);
	}
}

// A scene that walks him to a hot spot goes on once the action is done, which a save cannot
// hold: the host's menu does not save during that walk, and says why (the walk the player's
// click starts saves, as the moments below show).
TEST_F(ZandoriSave, TheHostsMenuDoesNotSaveDuringAWalkAScenesStarted) {
	z()._ormund._x = 250;
	z()._ormund._y = 300;
	const uint32 at = host.millis() + 50;
	ASSERT_TRUE(host.loadEventScript(Common::String::format(
	    "%u key ctrl+286\n%u dialog press GlobalMenu.Save\n%u dialog type scene\n%u dialog key 13\n%u quit\n", at,
	    at, at, at, at + 5000)));
	GUI::SaveLoadChooser::setScriptedChoice(-1); // the script's keys choose
	ASSERT_FALSE(z()._roomManager->_currentRoomHotspots.empty());
	Engine::resetQuitState(); // the fixture's run ended by asking the game to quit
	z()._gameStepRunning = true; // the scene runs in a pass of the game screen
	z().walkAndAction(&z()._roomManager->_currentRoomHotspots[0], kVerbPush);
	z()._gameStepRunning = false;
	EXPECT_GT(host.millis(), at) << "the walk lasted past the menu's moment";
	EXPECT_FALSE(Engine::shouldQuit()) << "the walk and its action ended";
	EXPECT_TRUE(meta.listSaves(host.target().c_str()).empty());
	EXPECT_EQ(Common::U32String("The game can be saved once what the protagonist is doing is done."),
	          GUI::MessageDialog::lastMessage());
}

// The play of the small world, with the host's menu opened at a moment to save or load; then,
// for a save made, that save loaded as the game starts and played on.
struct Moments {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;

	static Common::String hostMenu(uint32 at, const char *button) {
		Common::String s = Common::String::format("%u key ctrl+286\n%u dialog press %s\n", at, at, button);
		if (strcmp(button, "GlobalMenu.Save") == 0)
			s += Common::String::format("%u dialog type moment\n", at);
		return s + Common::String::format("%u dialog key 13\n", at);
	}
	void play(const Common::String &events, uint32 frames) {
		Common::String play;
		EXPECT_TRUE(writePlayWorld(host.gameDir(), play));
		ASSERT_TRUE(host.loadEventScript(events));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		g_gui.clearRecords();
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), frames).getCode());
	}
	// Saved through the host's menu at 100 ms; then the events before, the host's menu loading that
	// save at loadAt and the events after: the one load is taken without an error.
	void playWithALoad(const Common::String &before, uint32 loadAt, const Common::String &after, uint32 frames) {
		GUI::SaveLoadChooser::setScriptedChoice(-1); // the script's keys choose
		play(hostMenu(100, "GlobalMenu.Save") + before + hostMenu(loadAt, "GlobalMenu.Load") + after, frames);
		EXPECT_EQ(Common::Array<int>{ 1 }, slots());
		EXPECT_TRUE(g_gui.getErrorLog().empty());
		EXPECT_EQ(1, z()._loadCount);
	}
	// The slots saved so far.
	Common::Array<int> slots() const {
		Common::Array<int> found;
		for (const SaveStateDescriptor &d : meta.listSaves(host.target().c_str()))
			found.push_back(d.getSaveSlot());
		return found;
	}
	// Loads the save as the game starts and plays frames more.
	void loadAtStart(int slot, uint32 frames) {
		frames += host.system().frameCount();
		engine.reset();
		ConfMan.setInt("save_slot", slot);
		host.loadEventScript("");
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), frames).getCode());
		ConfMan.removeKey("save_slot");
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	Common::StringArray said() {
		Common::StringArray lines;
		for (const SpokenLine &l : z()._dialogManager->_spoken)
			lines.push_back(l.text);
		return lines;
	}
};

// The host's menu saves between two passes of the game screen, and during a walk to do
// something (the save holds the walk and its action); while a talk runs, it says why it does
// not, and writes nothing. A save made at each of those moments plays on from it when loaded.
TEST(ZandoriSaveMoments, TheHostsMenuSavesWhatTheGameCanCarryAndSaysWhyNotElse) {
	struct Case {
		const char *what;
		uint32 at;
		const char *refusal;
		const char *saidAfterTheLoad; // the first line said in the loaded game, or null
		int roomAfterTheLoad;
	};
	// The play: a long press on the sprite released on TALK at 800 ms; the walk to it; the talk
	// with its menu of choices until goodbye is clicked at 12 s; the click on the exit at 18 s.
	const Case cases[] = {
		{ "walking to talk", 1000, nullptr, "Hi.", 0 },
		{ "in the talk's menu", 6000, "The game can be saved once the talk is over.", nullptr, 0 },
		{ "walking to the exit", 18200, nullptr, nullptr, 1 },
		{ "in the room the exit leads to", 30000, nullptr, nullptr, 1 },
	};
	GUI::SaveLoadChooser::setScriptedChoice(-1); // the script's keys choose
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Moments m;
		m.play(playEvents() + Moments::hostMenu(c.at, "GlobalMenu.Save"), c.at / 10 + 100);
		if (c.refusal) {
			EXPECT_TRUE(m.slots().empty());
			EXPECT_EQ(Common::U32String(c.refusal), GUI::MessageDialog::lastMessage());
			continue;
		}
		ASSERT_EQ(1u, m.slots().size());
		m.loadAtStart(m.slots()[0], 600);
		EXPECT_TRUE(g_gui.getErrorLog().empty());
		EXPECT_EQ(c.roomAfterTheLoad, m.z()._roomManager->_currentRoom);
		if (c.saidAfterTheLoad) {
			ASSERT_FALSE(m.said().empty());
			EXPECT_EQ(c.saidAfterTheLoad, m.said()[0]);
		} else {
			EXPECT_TRUE(m.said().empty());
		}
	}
}

// A game loaded starts with nothing held: a long press made before the host's menu loads a save
// neither opens the verb balloon in the loaded game nor, when let go, does the verb it lands on.
TEST(ZandoriSaveMoments, AnInputHeldAcrossALoadIsNoInputToTheLoadedGame) {
	Moments m;
	// Saved before the press; the press held over the sprite, the balloon open, when the menu
	// loads that save; let go on TALK.
	m.playWithALoad("300 ldown 310 165\n", 600, "800 lup 284 134\n", 300);
	EXPECT_EQ(0, m.z()._actionPopup._isActive);
	EXPECT_FALSE(m.z()._queuedAction.pending);
	EXPECT_TRUE(m.said().empty()) << "the talk the release landed on began";
}

// While the game's own menu is open the host's menu does not save (the load would come back
// without the menu), but the menu's Save button does; a game the host's menu loads while it is
// open is played from the game screen.
TEST(ZandoriSaveMoments, TheGamesOwnMenuSavesFromItsButtonAndALoadLeavesIt) {
	ConfMan.setBool("original_menus", false);
	Moments m;
	GUI::SaveLoadChooser::setScriptedChoice(5, Common::U32String("from the button"));
	// The menu opened, the host's menu's save refused, the menu's Save button used (which leaves
	// the menu); opened again, the host's menu loads that save; then a click to walk.
	m.play("300 rclick 320 200\n" + Moments::hostMenu(1000, "GlobalMenu.Save") +
	           "1500 click 150 200\n"
	           "2000 rclick 320 200\n" +
	           Moments::hostMenu(2500, "GlobalMenu.Load") + "3000 click 500 320\n",
	       1000);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	ConfMan.setBool("original_menus", false);
	EXPECT_EQ(Common::Array<int>{ 5 }, m.slots());
	EXPECT_EQ(Common::U32String("The game can be saved from its menu's Save button, or once its menu is closed."),
	          GUI::MessageDialog::lastMessage());
	EXPECT_TRUE(g_gui.getErrorLog().empty());
	// The click walked him on the game screen to where it was made.
	EXPECT_EQ(500, m.z()._ormund._x);
	EXPECT_EQ(320, m.z()._ormund._y);
}

// The credits page the menu shows waits for a click; a game the host's menu loads meanwhile
// ends the page and the menu, and the next click is the loaded game's.
TEST(ZandoriSaveMoments, AGameLoadedOverTheCreditsPageIsPlayedFromTheGameScreen) {
	Moments m;
	// The menu opened and its credits button clicked; the host's menu loads the save made
	// before; then a click to walk.
	m.playWithALoad("300 rclick 320 200\n800 click 230 300\n", 1500, "3000 click 500 320\n", 1000);
	EXPECT_FALSE(m.z()._menuManager->_isOpen);
	EXPECT_EQ(500, m.z()._ormund._x);
	EXPECT_EQ(320, m.z()._ormund._y);
}

} // End of anonymous namespace
