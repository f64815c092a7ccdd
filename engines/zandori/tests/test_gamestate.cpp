// The game state: a new game, the range rules of flags and conversation roots, the inventory
// and the small state records.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "zandori/gamestate.h"

using namespace Zandori;

namespace {

// Checks the constructor's values, then moves several of them away from their start so that
// clear() has something to restore. Flag 4 is the one flag that starts at 1, and -1 stands for no
// root, item or shelf.
TEST(ZandoriGameState, ANewGame) {
	GameStateData s;
	EXPECT_EQ(100u, s._gameState);
	for (int i = 0; i < kNumFlags; i++)
		EXPECT_EQ(i == 4 ? 1 : 0, s.getFlag(i)) << i;
	for (int r = 0; r < kNumRootRooms; r++)
		for (int slot = 0; slot < 2; slot++)
			EXPECT_EQ(-1, s.getCurrentRoot(r, slot));
	EXPECT_TRUE(s._inventory.empty());
	EXPECT_EQ(-1, s._selectedItem);
	EXPECT_EQ(-1, s._memorizedBookShelf);
	EXPECT_EQ(-1, s._memorizedBookItem);
	EXPECT_EQ(0, s._memorizedBookLetter);

	// Clearing keeps the selection while the inventory empties.
	s.addInventoryItem(3);
	s._selectedItem = 3;
	s.setFlag(4, 0);
	s.setFlag(10, 2);
	s.setCurrentRoot(7, 12, 1);
	s._roomExitChanges[2].push_back(ExitChange{ 2, 0, 0 });
	s._gameState = 102;
	s.clear();
	// A selection can therefore outlive its item: after clear(), _selectedItem does not prove that
	// the item is held. clearInventory() differs and sets it to -1.
	EXPECT_EQ(3, s._selectedItem);
	EXPECT_TRUE(s._inventory.empty());
	EXPECT_EQ(1, s.getFlag(4));
	EXPECT_EQ(0, s.getFlag(10));
	EXPECT_EQ(-1, s.getCurrentRoot(7, 1));
	EXPECT_TRUE(s._roomExitChanges.empty());
	EXPECT_EQ(100u, s._gameState);
}

TEST(ZandoriGameState, RangeRules) {
	GameStateData s;
	struct FlagCase {
		int index;
		byte stored;
	};
	// Indexes 0 to 62 are stored. Outside them a write is dropped and a read gives 0, so 63 reads
	// 0 although 9 was just written.
	const FlagCase flags[] = { { -1, 0 }, { 0, 9 }, { 62, 9 }, { 63, 0 }, { 1000, 0 } };
	for (const FlagCase &c : flags) {
		SCOPED_TRACE(c.index);
		s.setFlag(c.index, 9);
		EXPECT_EQ(c.stored, s.getFlag(c.index));
		EXPECT_EQ(c.stored != 0, s.getBoolFlag(c.index));
	}
	struct RootCase {
		int room, root, slot;
		int read;
	};
	// A root fits one byte, so 254 is the highest that reads back; 255 and 300 read as -1. Writing
	// -1 removes the 5 that the first row stored for room 10. Rooms run from 0 to 55 and slots are
	// 0 and 1.
	const RootCase roots[] = {
		{ 10, 5, 0, 5 }, { 10, 254, 1, 254 }, { 10, -1, 0, -1 }, { 11, 255, 0, -1 }, { 11, 300, 1, -1 },
		{ 55, 7, 1, 7 }, { 56, 7, 0, -1 }, { -1, 7, 0, -1 }, { 3, 7, 2, -1 },
	};
	for (const RootCase &c : roots) {
		SCOPED_TRACE(c.room * 1000 + c.root);
		s.setCurrentRoot(c.room, c.root, c.slot);
		EXPECT_EQ(c.read, s.getCurrentRoot(c.room, c.slot));
	}
	// Room 55 slot 1 is the last byte; nothing was written past it.
	EXPECT_EQ(7, s._conversationRoots[111]);
}

TEST(ZandoriGameState, Inventory) {
	GameStateData s;
	s.addInventoryItem(20);
	s.addInventoryItem(7);
	// Duplicates are allowed and order is kept, giving 20, 7, 20. Removing 7 passes the selection
	// to a remaining item; both neighbours are 20, so this does not settle which side is chosen.
	s.addInventoryItem(20);
	EXPECT_EQ(3u, s._inventory.size());
	s._selectedItem = 7;
	s.removeInventoryItem(7);
	EXPECT_EQ(20, s._selectedItem);
	EXPECT_EQ((Common::Array<byte>{ 20, 20 }), s._inventory);
	s.removeInventoryItem(20);
	// One call removes one copy, so the second 20 is still held.
	EXPECT_TRUE(s.hasInventoryItem(20));
	s.removeInventoryItem(99);
	EXPECT_EQ(1u, s._inventory.size());
	s._selectedItem = 20;
	s.removeInventoryItem(20);
	EXPECT_EQ(-1, s._selectedItem);

	// Items 10 and 59 lie just outside the books' range, 58 and 11 just inside its ends.
	s.addInventoryItem(10);
	s.addInventoryItem(59);
	EXPECT_EQ(-1, s.findFirstBookIndex());
	EXPECT_EQ(0, s.booksInInventory());
	s.addInventoryItem(58);
	s.addInventoryItem(11);
	// The result is the item number, not its position: the list is 10, 59, 58, 11, and 58 comes
	// first by order of pick-up, not by value.
	EXPECT_EQ(58, s.findFirstBookIndex());
	EXPECT_EQ(2, s.booksInInventory());
	s._selectedItem = 10;
	s.clearInventory();
	EXPECT_TRUE(s._inventory.empty());
	EXPECT_EQ(-1, s._selectedItem);
}

TEST(ZandoriGameState, DisabledBranches) {
	GameStateData s;
	ResetEntry a, b;
	// 0x105 & 0xFF is 5, so both entries land in room 5's list, in the order they were added.
	a._room = 0x105; // the low byte names the room
	a._offset = 1;
	a._size = 1;
	a._data.push_back(250);
	b._room = 5;
	b._offset = 2;
	s.addDisabledBranch(a);
	s.addDisabledBranch(b);
	ASSERT_EQ(2u, s._disabledBranches[5].size());
	EXPECT_EQ(1, s._disabledBranches[5][0]._offset);
	EXPECT_EQ(2, s._disabledBranches[5][1]._offset);
	s.clearBranches();
	EXPECT_TRUE(s._disabledBranches.empty());
	// A second call on the empty map must do no harm.
	s.clearBranches();
	EXPECT_TRUE(s._disabledBranches.empty());
}

TEST(ZandoriGameState, SmallRecords) {
	OrmundState o;
	EXPECT_EQ(235, o._x);
	EXPECT_EQ(279, o._y);
	EXPECT_EQ(2, o._direction);
	EXPECT_EQ(6, o._stepX);
	EXPECT_EQ(5, o._stepY);
	o._idleCounter = 5;
	o._screenSaverCounter = 9;
	o.resetIdles();
	EXPECT_EQ(0u, o._idleCounter);
	EXPECT_EQ(0u, o._screenSaverCounter);
	o._curFrame = 4;
	// A new state starts its animation at frame 0, whatever frame the old one had reached.
	o.setState(kOrmundWalking);
	EXPECT_EQ(0u, o._curFrame);

	InventoryOverlayState inv;
	// The strip covers x 0 to 639 and y 340 to 399, ends included; the three refused points each
	// lie one step outside.
	EXPECT_TRUE(inv.posInInventorySelectionArea(0, 340));
	EXPECT_TRUE(inv.posInInventorySelectionArea(639, 399));
	EXPECT_FALSE(inv.posInInventorySelectionArea(640, 350));
	EXPECT_FALSE(inv.posInInventorySelectionArea(10, 400));
	EXPECT_FALSE(inv.posInInventorySelectionArea(10, 339));

	Testing::TestHost host;
	ShakeEffectState shake;
	shake.enable();
	shake._shakeX = 3;
	EXPECT_EQ(1, shake._enabled);
	// Disabling also zeroes the horizontal offset, so the 3 set above does not linger.
	shake.disable();
	EXPECT_EQ(0, shake._enabled);
	EXPECT_EQ(0, shake._shakeX);
}

} // End of anonymous namespace
