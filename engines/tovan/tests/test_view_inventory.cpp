// Inventory and container panels: the list, the panel layout, scrolling, holding an item,
// closing a container, and what a pickup does to the list.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "fixtures/view_fixtures.h"
#include "tovan/actionbar.h"
#include "tovan/characters.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

// Protagonist 1 carries `count` items 10, 11, ... (icons 8 x 8 of colour 60 + k); button
// pictures are interface pictures 1..6 of 10 x 6.
void carry(ViewWorld &w, int count, uint16 owner = 1) {
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	for (int k = 0; k < count; k++) {
		GameObject *o = w.addObject((uint16)(10 + k), 0, 0, TextSprite(2, 2, 3));
		o->sceneIndex = (uint16)(1024 + owner);
		o->blobs[19] = TovanTest::makeFrameBlob(TextSprite(8, 8, (byte)(60 + k)));
	}
	TovanEngine &e = w.engine();
	e._protagonistInventoryButtonIcons = Common::Array<uint16>{1, 2, 3, 4, 5, 6};
	e._containerInventoryButtonIcons = Common::Array<uint16>{1, 2, 3, 4, 5, 6};
	for (int i = 0; i < 6; i++) {
		e._uiImages[i].sprite.width = 10;
		e._uiImages[i].sprite.height = 6;
		e._uiImages[i].sprite.pixels = Common::Array<byte>(60, (byte)(20 + i));
	}
}

Common::Point centre(const Common::Rect &r) {
	return Common::Point((int16)((r.left + r.right) / 2), (int16)((r.top + r.bottom) / 2));
}

} // End of anonymous namespace

TEST(ViewInventory, PanelLayoutAndScrolling) {
	struct Case {
		int items;
		uint16 scrollAfterDown;
	} cases[] = {{10, 5}, {9, 0}, {3, 0}};
	for (const Case &c : cases) {
		ViewWorld w(1);
		carry(w, c.items);
		View1 &v = w.makeView();
		v.openInventory(GameObjects::getProtagonistObject());
		ASSERT_EQ(View1::kPanelInventory, v._panelState);
		ASSERT_EQ((uint)c.items, v._inventoryItems.size());
		v.draw();
		// Buttons 16 x 12, cells 38 x 38: the panel is 222 x 112 in the middle of 320 x 200.
		EXPECT_EQ(Common::Point(57, 52), v._inventoryPanelOrigin) << c.items;
		EXPECT_EQ(Common::Point(38, 38), v._inventoryPanelSize) << c.items;
		EXPECT_EQ(Common::Rect(102, 140, 118, 152), v._inventoryButtonRects[0]) << c.items;
		EXPECT_EQ(Common::Rect(202, 140, 218, 152), v._inventoryButtonRects[5]) << c.items;
		// The first icon is centred in the first cell.
		EXPECT_EQ(60u, w.screen().getPixel(57 + 15, 52 + 15)) << c.items;

		// "Runter" scrolls by five only while scroll + 9 is below the count; "Hoch" at 0 does
		// nothing.
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, centre(v._inventoryButtonRects[2])));
		v.msgMouseUp(MouseUpMessage(MouseMessage::Left, Common::Point(0, 0)));
		EXPECT_EQ(0, v._inventoryScroll);
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, centre(v._inventoryButtonRects[3])));
		v.msgMouseUp(MouseUpMessage(MouseMessage::Left, Common::Point(0, 0)));
		EXPECT_EQ(c.scrollAfterDown, v._inventoryScroll) << c.items;
		EXPECT_EQ(View1::kPanelInventory, v._panelState) << "only the close button closes";
	}
}

TEST(ViewInventory, HoldingAnItemAndClosing) {
	ViewWorld w(1);
	carry(w, 2);
	View1 &v = w.makeView();
	w.interp()._mouseMode = Script::Walk;
	v._panelCursorMode = Script::Walk;
	v.openInventory(GameObjects::getProtagonistObject());
	EXPECT_EQ(Script::Use, w.interp()._mouseMode);
	v.draw();
	const Common::Point second((int16)(v._inventoryPanelOrigin.x + 38 + 4 + 5), (int16)(v._inventoryPanelOrigin.y + 5));
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, second));
	ASSERT_EQ(GameObjects::getObjectByIndex(11), v._activeInventoryItem);
	EXPECT_EQ(Script::UseInventory, w.interp()._mouseMode);
	EXPECT_EQ(61, w.engine()._uiImages[22].sprite.pixels[0]) << "the icon becomes the cursor picture";
	// Close in UseInventory mode: the item stays in hand.
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, centre(v._inventoryButtonRects[5])));
	EXPECT_EQ(6, v._clickedButtonIndex);
	v.msgMouseUp(MouseUpMessage(MouseMessage::Left, Common::Point(0, 0)));
	EXPECT_EQ(View1::kPanelNone, v._panelState);
	EXPECT_EQ(Script::UseInventory, w.interp()._mouseMode);
	EXPECT_EQ(1024 + 11, w.interp()._interactedOther);
}

TEST(ViewInventory, ContainerCloseResumesTheOpeningScript) {
	ViewWorld w(1);
	carry(w, 1, 5); // object 5, a chest, holds item 10
	w.addObject(5, 50, 50, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	w.interp()._inventoryOpen = true;
	w.interp()._inventoryOwner = 5;
	w.interp()._inventoryMouseMode = Script::Look;
	v._panelCursorMode = Script::Talk;
	v.openInventory(GameObjects::getObjectByIndex(5));
	ASSERT_EQ(View1::kPanelContainerInventory, v._panelState);
	ASSERT_EQ(1u, v._inventoryItems.size());
	v.draw();
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, centre(v._inventoryButtonRects[5])));
	v.msgMouseUp(MouseUpMessage(MouseMessage::Left, Common::Point(0, 0)));
	EXPECT_EQ(View1::kPanelNone, v._panelState);
	// The script's return mode is set first, then the release's closing step restores the
	// mode kept for the panel.
	EXPECT_EQ(Script::Talk, w.interp()._mouseMode);
	EXPECT_FALSE(w.interp()._inventoryOpen);
	EXPECT_EQ(0, w.interp()._inventoryOwner);
	EXPECT_EQ(1, v._inventorySource->index) << "the source falls back to the protagonist";
}

TEST(ViewInventory, PickupMovesTheObjectIntoTheList) {
	struct Case {
		const char *name;
		uint16 sourceId;
		bool listedAfter;
	} cases[] = {{"own inventory listed: appended once", 1, true}, {"a container listed: removed", 5, false}};
	for (const Case &c : cases) {
		ViewWorld w(1);
		carry(w, 0);
		w.addObject(5, 50, 50, TextSprite(2, 2, 3));
		GameObject *apple = w.addObject(20, 80, 80, TextSprite(2, 2, 3));
		View1 &v = w.makeView();
		Character *walker = new Character();
		walker->object = apple;
		v._characters.push_back(Common::ScopedPtr<Character>(walker));
		v.rebuildCharacterLookupTable();
		v.setInventorySource(GameObjects::getObjectByIndex(c.sourceId));
		if (c.sourceId != 1)
			v._inventoryItems.push_back(apple);
		w.interp()._pickupActorId = 1;
		v.transferPickupTarget(apple);
		v.transferPickupTarget(apple);
		EXPECT_EQ(1024 + 1, apple->sceneIndex) << c.name;
		EXPECT_EQ(c.listedAfter ? 0 : -1, v.findInventoryItem(apple) == -1 ? -1 : 0) << c.name;
		EXPECT_EQ(c.listedAfter ? 1u : 0u, v._inventoryItems.size()) << c.name;
		// The walker is deleted later, not at once.
		EXPECT_EQ(nullptr, v.getCharacterByIndex(20)) << c.name;
		EXPECT_EQ(1u, v._pendingCharacterDeletes.size()) << c.name;
		EXPECT_TRUE(walker->pendingDelete);
	}
}

// What an actor carries is looked for at every place of the object table, in the order of the
// ids, up to the last object of the game (512); a place beyond it holds none. The inventory's
// list and the action bar's strip both read it so.
TEST(ViewInventory, ListsReadEveryPlaceOfTheObjectTable) {
	ViewWorld w(1);
	carry(w, 0);
	for (uint16 id : {512, 2, 300, 513})
		w.addObject(id, 0, 0, TextSprite(2, 2, 3))->sceneIndex = 1024 + 1;
	w.addObject(511, 0, 0, TextSprite(2, 2, 3))->sceneIndex = 1024 + 7; // another actor's
	View1 &v = w.makeView();
	auto idsOf = [](const Common::Array<GameObject *> &list) {
		Common::Array<uint16> ids;
		for (const GameObject *o : list)
			ids.push_back(o ? o->index : 0);
		return ids;
	};
	const Common::Array<uint16> expected = {2, 300, 512};
	v.setInventorySource(GameObjects::getProtagonistObject());
	EXPECT_EQ(expected, idsOf(v._inventoryItems));
	v._inventoryItems.clear();
	ActionBar bar(&v);
	bar.rebuildProtagonistItems();
	EXPECT_EQ(expected, idsOf(bar._items));
}
