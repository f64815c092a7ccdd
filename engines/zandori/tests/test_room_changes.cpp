// Changes to rooms: the mode bits (1 the room on screen, 2 the game state, 3 both), the merge
// on the next load, stickers and disabled conversation choices.

#include <gtest/gtest.h>

#include "fixtures/room_fixture.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

WorldDef stickerWorld() {
	WorldDef w = smallWorld();
	w.stickers.push_back(StickerDef{ 3, 120, 80, 4, 2, ByteBuffer{ 1, 2, 3, 4, 5, 6, 7, 8 } });
	w.stickers.push_back(StickerDef{ 136, 10, 20, 2, 1, ByteBuffer{ 9, 9 } });
	return w;
}

TEST(ZandoriRoomChanges, ModesApplyAndRecord) {
	struct Case {
		int mode;
		bool now;
		bool recorded;
	};
	const Case cases[] = { { 1, true, false }, { 2, false, true }, { 3, true, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		RoomFixture f;
		f.load(0);
		RoomManager &r = *f.rooms;
		GameStateData &s = *f.state;

		r.disableExit(0, c.mode);
		EXPECT_EQ(c.now ? 0 : 1, r._currentRoomExits[0]._isEnabled);
		EXPECT_EQ(c.recorded ? 1u : 0u, s._roomExitChanges[0].size());

		WalkBox box = r._currentRoomWalkboxes[0];
		box._w = 10;
		r.changeWalkBox(box, c.mode);
		EXPECT_EQ(c.now ? 10 : 150, r._currentRoomWalkboxes[0]._w);
		EXPECT_EQ(c.recorded ? 1u : 0u, s._roomWalkBoxChanges[0].size());

		r.disableSprite(0, c.mode);
		EXPECT_EQ(c.now ? 255 : 10, r._currentRoomAnims[0]._zOrder);
		EXPECT_EQ(c.recorded ? 1u : 0u, s._roomSpriteChanges[0].size());

		HotSpot *h = r.findHotspotByIndex(0);
		r.moveHotspot(h, 5, 6, c.mode);
		EXPECT_EQ(c.now ? 5 : 100, r._currentRoomHotspots[1]._x);
		EXPECT_EQ(c.recorded ? 1u : 0u, s._roomHotSpotChanges[0].size());
		if (c.recorded) {
			EXPECT_EQ(5, s._roomHotSpotChanges[0][0]._hotspot._x);
		}

		// Whatever was recorded comes back when the room is loaded again.
		f.load(1);
		f.load(0);
		EXPECT_EQ(c.recorded ? 0 : 1, r._currentRoomExits[0]._isEnabled);
		EXPECT_EQ(c.recorded ? 10 : 150, r._currentRoomWalkboxes[0]._w);
		EXPECT_EQ(c.recorded ? 255 : 10, r._currentRoomAnims[0]._zOrder);
		EXPECT_EQ(c.recorded ? 5 : 100, r._currentRoomHotspots[1]._x);
	}
}

TEST(ZandoriRoomChanges, ChangesToAnotherRoom) {
	RoomFixture f;
	f.load(0);
	RoomManager &r = *f.rooms;
	// Disabling exit 1 of room 1 from room 0 leaves room 0's exits alone.
	r.disableExit(1, 1, 2);
	r.disableExit(1, 0, 1);
	EXPECT_EQ(1, r._currentRoomExits[1 - 1]._isEnabled);
	EXPECT_EQ(1u, f.state->_roomExitChanges[1].size());
	EXPECT_EQ(0u, f.state->_roomExitChanges[0].size());
	r.disableSprite(1, 0, 3);
	EXPECT_EQ(10, r._currentRoomAnims[0]._zOrder);
	EXPECT_EQ(1u, f.state->_roomSpriteChanges[1].size());
}

TEST(ZandoriRoomChanges, EnableSpriteDropsTheRecordedEntry) {
	RoomFixture f;
	f.load(0);
	RoomManager &r = *f.rooms;
	r.disableSprite(0, 3);
	r.enableSprite(0, 100, 1);
	EXPECT_EQ(100, r._currentRoomAnims[0]._zOrder);
	EXPECT_TRUE(f.state->_roomSpriteChanges[0].empty());
	r.enableSprite(0, 40, 2);
	ASSERT_EQ(1u, f.state->_roomSpriteChanges[0].size());
	EXPECT_EQ(40, f.state->_roomSpriteChanges[0][0]._zOrder);

	// Hiding a sprite that has an entry changes that entry: each sprite is recorded once, and
	// the next load of the room hides it.
	r.disableSprite(0, 3);
	r.disableSprite(0, 3);
	r.disableSprite(0, 0, 2);
	ASSERT_EQ(1u, f.state->_roomSpriteChanges[0].size());
	EXPECT_EQ(255, f.state->_roomSpriteChanges[0][0]._zOrder);
	f.load(0);
	EXPECT_EQ(255, r._currentRoomAnims[0]._zOrder);
}

TEST(ZandoriRoomChanges, HotSpotsAndWalkBoxes) {
	RoomFixture f;
	f.load(0);
	RoomManager &r = *f.rooms;
	HotSpot *h = r.findHotspotByIndex(0);
	r.disableHotspot(h, 3);
	EXPECT_EQ(0, r._currentRoomHotspots[1]._isEnabled);
	r.setActionMask(h, 0x30, 3);
	EXPECT_EQ(0x30, r._currentRoomHotspots[1]._actionMask);
	f.load(0);
	EXPECT_EQ(0, r._currentRoomHotspots[1]._isEnabled);
	EXPECT_EQ(0x30, r._currentRoomHotspots[1]._actionMask);
	r.enableHotspot(r.findHotspotByIndex(0), 3);
	f.load(0);
	EXPECT_EQ(1, r._currentRoomHotspots[1]._isEnabled);
	EXPECT_EQ(1u, f.state->_roomHotSpotChanges[0].size());

	// A later change of the same exit is the one the next load applies.
	r.disableExit(0, 3);
	r.enableExit(0, 3);
	f.load(0);
	EXPECT_EQ(1, r._currentRoomExits[0]._isEnabled);
	EXPECT_EQ(1u, f.state->_roomExitChanges[0].size());

	// A box numbered past the room's boxes is appended on every load.
	WalkBox extra;
	extra._index = 5;
	extra._x = 1;
	r.addWalkbox(extra, 3);
	EXPECT_EQ(3u, r._currentRoomWalkboxes.size());
	f.load(0);
	ASSERT_EQ(3u, r._currentRoomWalkboxes.size());
	EXPECT_EQ(1, r._currentRoomWalkboxes[2]._x);
	// Added again (a handler the player runs again), it is held once, on screen as recorded.
	extra._x = 2;
	for (int i = 0; i < 3; i++)
		r.addWalkbox(extra, 3);
	ASSERT_EQ(3u, r._currentRoomWalkboxes.size());
	EXPECT_EQ(2, r._currentRoomWalkboxes[2]._x);
	EXPECT_EQ(1u, f.state->_roomWalkBoxChanges[0].size());

	// Out-of-range numbers change nothing in the room on screen.
	Testing::WarningLog log("RoomManager::change");
	r.changeExit(9, 0, 1);
	WalkBox far;
	far._index = 40;
	r.changeWalkBox(far, 1);
	EXPECT_EQ(2u, log.messages.size());
	EXPECT_EQ(3u, r._currentRoomWalkboxes.size());
}

TEST(ZandoriRoomChanges, Stickers) {
	RoomFixture f(stickerWorld());
	f.load(0);
	RoomManager &r = *f.rooms;
	r.addSticker(3, 3);
	r.addSticker(3, 3); // already there: nothing
	ASSERT_EQ(1u, r._currentRoomStickers.size());
	EXPECT_EQ(1u, f.state->_roomStickers[0].size());
	EXPECT_EQ(120, r._currentRoomStickers[0]._x);
	EXPECT_EQ(80, r._currentRoomStickers[0]._y);
	EXPECT_EQ(4, r._currentRoomStickers[0]._w);
	EXPECT_EQ((ByteBuffer{ 1, 2, 3, 4, 5, 6, 7, 8 }), r._stickerPixels[0]);
	EXPECT_TRUE(r.hasSticker(3));

	// Recorded only: not drawn now, shown on the next load.
	r.addSticker(136, 2);
	EXPECT_EQ(1u, r._currentRoomStickers.size());
	EXPECT_TRUE(r.hasSticker(136));
	f.load(0);
	ASSERT_EQ(2u, r._currentRoomStickers.size());
	EXPECT_EQ((ByteBuffer{ 9, 9 }), r._stickerPixels[1]);

	r.removeSticker(3);
	EXPECT_FALSE(r.hasSticker(3));
	ASSERT_EQ(1u, r._stickerPixels.size());
	EXPECT_EQ((ByteBuffer{ 9, 9 }), r._stickerPixels[0]);
	r.removeSticker(77); // not there: nothing changes
	EXPECT_EQ(1u, r._currentRoomStickers.size());

	// A number outside the table is refused.
	Testing::WarningLog log;
	r.addSticker(137, 3);
	r.addSticker(-1, 3);
	EXPECT_EQ(1u, r._currentRoomStickers.size());
	EXPECT_EQ(1u, f.state->_roomStickers[0].size());

	// Recorded again for a room not on screen (a handler the player runs again), a sticker is
	// kept once, and one removal takes it away.
	for (int mode : { 2, 3, 3 })
		r.addStickerToRoom(1, 3, mode);
	EXPECT_EQ(1u, f.state->_roomStickers[1].size());
	r.removeStickerFromRoom(1, 3);
	EXPECT_TRUE(f.state->_roomStickers[1].empty());
}

TEST(ZandoriRoomChanges, DisabledChoices) {
	RoomFixture f;
	f.load(0);
	RoomManager &r = *f.rooms;
	ChoiceOption choice;
	choice._room = 0;
	choice._dataOffset = 3;
	r.addDisabledChoice(choice);
	EXPECT_EQ(250, r._conversationData[5]);
	ASSERT_EQ(1u, f.state->_disabledBranches[0].size());
	EXPECT_EQ(5, f.state->_disabledBranches[0][0]._offset);
	f.load(1);
	f.load(0);
	EXPECT_EQ(250, r._conversationData[5]);
	EXPECT_EQ(5, r._conversationData[4]);

	// An entry past the end of the data is not written.
	ResetEntry far;
	far._offset = 9;
	far._size = 2;
	far._data = ByteBuffer{ 1, 2 };
	ByteBuffer data = filled(10, 0);
	Testing::WarningLog log;
	EXPECT_FALSE(RoomManager::applyDisabledChoice(far, data));
	EXPECT_EQ(filled(10, 0), data);
	far._offset = 8;
	EXPECT_TRUE(RoomManager::applyDisabledChoice(far, data));
	EXPECT_EQ(2, data[9]);
}

} // End of anonymous namespace
