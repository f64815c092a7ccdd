/*
 * Runs the inventory inside a small built game whose archive holds a few icons of chosen sizes,
 * and compares what it lays out, finds and selects with worked-out results. Each session replaces
 * the script's run-time objects and calls refresh() to have the inventory rebuild its icons from
 * them, so a change to the objects shows only after the next refresh. The first session covers
 * icon positions, shared pixels and hit testing; the second covers selection, weapons, secondary
 * actions and the day label. A session runs as a callback in the engine and reports through a bool
 * that it was reached.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// A width of 0 marks a picture that is written as a few bytes and cannot be read.
struct Icon {
	const char *path;
	uint32 width, height;
};

const Icon kIcons[] = {
	{ "1:/GRAPHIC/INV/W200.BM", 200, 40 },
	{ "1:/GRAPHIC/INV/W100.BM", 100, 60 },
	{ "1:/GRAPHIC/INV/W495.BM", 495, 10 },
	{ "1:/GRAPHIC/INV/STAT.BM", 30, 30 },
	{ "1:/GRAPHIC/INV/TINY.BM", 0, 0 }, // shorter than a picture header
};

// A fully visible object in the player's hands. Tests that need it elsewhere overwrite owner
// afterwards.
ObjectRecord held(const char *id, const char *sprite) {
	ObjectRecord o;
	o.id = id;
	o.sprite = sprite;
	o.owner = o.baseOwner = Script::kInventoryOwnerName;
	o.visible = o.runtimeVisible = true;
	return o;
}

GameBuilder inventoryGame() {
	GameBuilder game = roomActorGame(Common::Array<int>(), Common::Array<Common::String>());
	for (const Icon &icon : kIcons) {
		ArchiveMember member;
		// Skips the three characters "1:/", as archive members are named without the disc prefix
		// that the script's paths carry.
		member.name = icon.path + 3;
		member.data = icon.width ? writeBm(icon.width, icon.height, Bytes(icon.width * icon.height, 7)) : Bytes(8, 1);
		game.addArchiveMember(1, '1', member);
	}
	return game;
}

// The flag is set before the first ASSERT, because a failed ASSERT merely returns from this
// function; the flag tells a session that ran from one that was never called.
void layoutSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Script *script = engine.getScript();
	ASSERT_TRUE(script);
	InventorySystem inventory(engine);

	// A reference to the script's own array, so each edit here is what the next refresh() reads.
	Common::Array<ObjectRecord> &objects = script->runtimeObjects;
	objects.clear();
	objects.push_back(held("WIDE1", kIcons[0].path));
	ObjectRecord inRoom = held("LAMP", kIcons[1].path);
	inRoom.owner = inRoom.baseOwner = "HALL";
	objects.push_back(inRoom);
	objects.push_back(held("WIDE2", kIcons[0].path)); // the same picture again
	// The sprite is a file the archive does not have, so the 100 by 60 bounds expected below can
	// only come from the alternative picture.
	ObjectRecord narrow = held("NARROW", "1:/GRAPHIC/INV/NONE.BM");
	narrow.alt = kIcons[1].path; // held objects show their alternative picture
	objects.push_back(narrow);
	ObjectRecord exit = held("INV_EXIT", "");
	exit.x = 560;
	exit.y = 60;
	exit.right = 600;
	exit.bottom = 90;
	objects.push_back(exit);
	ObjectRecord broken = held("BROKEN", kIcons[4].path);
	broken.x = 10;
	broken.y = 10;
	broken.right = 20;
	broken.bottom = 20;
	objects.push_back(broken);
	ObjectRecord status = held("INV_STAT1", kIcons[3].path);
	// Not held by the player, yet expected among the visuals, unlike LAMP, which lies in a room
	// and is left out.
	status.owner = "NOWHERE";
	status.x = 80; // over WIDE1
	status.y = 120;
	objects.push_back(status);
	// Either answer of the setter will do, as long as the script ends up with 30 hit points.
	ASSERT_TRUE(script->setPlayerCurrentHitPoints(30) || script->getPlayerCurrentHitPoints() == 30);

	ASSERT_TRUE(inventory.refresh());
	struct Expect {
		const char *id;
		int left, top, right, bottom;
		bool hasBitmap;
	};
	// Rows start at x 73 and y 115, with 5 pixels between icons. WIDE1 ends at 73 + 200 = 273, so
	// WIDE2 starts at 278 and ends at 478. NARROW would start at 483 but wraps, to y 115 + 40 + 5
	// = 160. LAMP takes up no space.
	const Expect expected[] = {
		{ "WIDE1", 73, 115, 273, 155, true },
		{ "WIDE2", 278, 115, 478, 155, true },
		{ "NARROW", 73, 160, 173, 220, true },  // 483 + 100 passes 564: a new row below the tallest
		{ "INV_EXIT", 560, 60, 601, 91, false }, // its own rectangle, right and bottom inclusive
		{ "BROKEN", 10, 10, 21, 21, false },     // an unreadable icon: its own rectangle
		{ "INV_STAT1", 80, 120, 110, 150, true }, // the health icon stays where it is, last
	};
	const Common::Array<InventoryVisual> &visuals = inventory.getVisuals();
	// Has to stop on a mismatch, because the loop indexes expected with the position in visuals.
	ASSERT_EQ(visuals.size(), ARRAYSIZE(expected));
	for (uint i = 0; i < visuals.size(); i++) {
		const Expect &e = expected[i];
		EXPECT_STREQ(visuals[i].record.id.c_str(), e.id);
		EXPECT_EQ(visuals[i].bounds, Common::Rect(e.left, e.top, e.right, e.bottom)) << e.id;
		EXPECT_EQ(visuals[i].hasBitmap, e.hasBitmap) << e.id;
		// Only the first three icons are placed by the row layout, and for them the position is
		// also written back to the record. The others keep the coordinates they came with.
		if (e.hasBitmap && i < 3) {
			EXPECT_EQ(visuals[i].record.x, e.left) << e.id;
			EXPECT_EQ(visuals[i].record.y, e.top) << e.id;
		}
	}
	// Icons of one picture share its pixels: an inventory may hold very many objects, and a
	// copy for each would cost the picture's bytes for every line of the town script.
	inventory.selectItem("WIDE1");
	ASSERT_TRUE(inventory.getSelectedItemBitmap());
	// Comparing the address, not the contents, is the point: two separate copies of W200.BM would
	// hold equal bytes and still fail here.
	const byte *shared = inventory.getSelectedItemBitmap()->pixels.data();
	inventory.selectItem("WIDE2");
	ASSERT_TRUE(inventory.getSelectedItemBitmap());
	EXPECT_EQ(shared, inventory.getSelectedItemBitmap()->pixels.data());
	EXPECT_EQ(200u, inventory.getSelectedItemBitmap()->width);
	inventory.selectItem("");

	// Later entries win where rectangles overlap.
	struct Hit {
		int x, y;
		const char *id; // null: nothing
	};
	// Right and bottom edges lie outside: WIDE1 covers x 73 to 272, so 273 falls into the gap
	// before WIDE2. INV_EXIT was given right 600 and is stored as 601, so 600 still hits and 601
	// misses. The point 85,125 is inside both WIDE1 and INV_STAT1.
	const Hit hits[] = {
		{ 75, 117, "WIDE1" }, { 85, 125, "INV_STAT1" }, { 273, 117, nullptr }, { 278, 154, "WIDE2" },
		{ 600, 90, "INV_EXIT" }, { 601, 90, nullptr },
	};
	for (const Hit &h : hits) {
		const InventoryVisual *v = inventory.findItemAtPoint(Common::Point((int16)h.x, (int16)h.y));
		if (h.id) {
			ASSERT_TRUE(v) << h.x << "," << h.y;
			EXPECT_STREQ(v->record.id.c_str(), h.id);
		} else {
			EXPECT_FALSE(v) << h.x << "," << h.y;
		}
	}

	// An icon too wide for any row breaks even as the first of a row.
	objects.clear();
	objects.push_back(held("BANNER", kIcons[2].path));
	ASSERT_TRUE(inventory.refresh());
	ASSERT_EQ(inventory.getVisuals().size(), 1u);
	// 73 + 495 = 568 passes 564, so the row breaks while still empty: its height is 0 and only the
	// gap of 5 is added, giving y 120. The icon is then placed although it still does not fit.
	EXPECT_EQ(inventory.getVisuals()[0].bounds, Common::Rect(73, 120, 568, 130));
}

TEST(Inventory, IconLayout) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, inventoryGame(), layoutSession, &ran));
	EXPECT_TRUE(ran);
}

void choicesSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Script *script = engine.getScript();
	ASSERT_TRUE(script);
	InventorySystem inventory(engine);
	Common::Array<ObjectRecord> &objects = script->runtimeObjects;
	objects.clear();
	// WIDE1 is the held object that a selection may survive on; CLEAVER is in the list as the
	// weapon.
	objects.push_back(held("WIDE1", kIcons[0].path));
	objects.push_back(held("CLEAVER", kIcons[1].path));

	// Selection: an object that is not held is dropped, with its prompt, by the next refresh.
	inventory.selectItem("GHOST");
	inventory.setPromptText("Use GHOST on");
	ASSERT_TRUE(inventory.refresh());
	EXPECT_FALSE(inventory.hasSelection());
	EXPECT_TRUE(inventory.getPromptText().empty());
	// Selecting accepts a name in other case, and the held WIDE1 keeps it alive through the
	// refresh.
	inventory.selectItem("wide1");
	inventory.setPromptText("Use it");
	ASSERT_TRUE(inventory.refresh());
	EXPECT_TRUE(inventory.hasSelection());
	ASSERT_TRUE(inventory.getSelectedItemBitmap());
	EXPECT_EQ(inventory.getSelectedItemBitmap()->width, 200u);
	// Opening keeps the selection and empties the prompt.
	EXPECT_TRUE(inventory.open());
	EXPECT_TRUE(inventory.isOpen());
	EXPECT_TRUE(inventory.getPromptText().empty());
	EXPECT_TRUE(inventory.hasSelection());
	EXPECT_TRUE(inventory.close());
	// A second close, like a second clearSelection below, returns false because there is nothing
	// left to change.
	EXPECT_FALSE(inventory.close());
	EXPECT_TRUE(inventory.clearSelection());
	EXPECT_FALSE(inventory.clearSelection());
	EXPECT_FALSE(inventory.getSelectedItemBitmap());

	// Weapons toggle between themselves and bare hands; other objects are no weapons.
	bool changed = false;
	ObjectRecord cleaver = held("cleaver", "");
	// Starts from loadout 1, the cleaver, so that the first toggle has a weapon to put away.
	ASSERT_TRUE(script->setPlayerCombatLoadout(1) || script->getPlayerCombatLoadout() == 1);
	// The second argument is the loadout taken as current. With 1 the cleaver is already in hand,
	// so toggling it gives 0, bare hands.
	EXPECT_TRUE(inventory.toggleCombatLoadout(cleaver, 1, changed));
	EXPECT_TRUE(changed);
	EXPECT_EQ(script->getPlayerCombatLoadout(), 0);
	EXPECT_TRUE(inventory.toggleCombatLoadout(cleaver, -1, changed)); // the script's loadout, 0
	EXPECT_TRUE(changed);
	EXPECT_EQ(script->getPlayerCombatLoadout(), 1);
	EXPECT_FALSE(inventory.toggleCombatLoadout(held("WIDE1", ""), 1, changed));
	// changed was true from the call before, so this also shows that a refusal resets it.
	EXPECT_FALSE(changed);
	EXPECT_EQ(script->getPlayerCombatLoadout(), 1);

	struct Secondary {
		const char *id;
		const char *action;
		bool resolved;
		const char *tag;
		bool close;
	};
	// The notes and the clue go by id alone: "note_photocopy" resolves in spite of its action "X".
	// The syringe also needs the action USE_SYRINGE, and an ordinary object such as KEY resolves
	// to nothing even with an action. Only the close-ups close the inventory.
	const Secondary secondaries[] = {
		{ "NOTE", "", true, "GO_TAMSNOTECU", true }, { "note_photocopy", "X", true, "GO_TAMSCOPYCU", true },
		{ "CLUE", "", true, "GOTO_CLUE_CU", true },
		{ "SYRINGE", "", false, "", false }, { "Syringe", "USE_SYRINGE", true, "USE_SYRINGE", false },
		{ "KEY", "OPEN_DOOR", false, "", false },
	};
	for (const Secondary &s : secondaries) {
		ObjectRecord o = held(s.id, "");
		o.action = s.action;
		InventorySecondaryAction out;
		// Prefilled so that an unresolved object must be seen to empty the tag, not just leave it
		// untouched.
		out.action = "STALE";
		EXPECT_EQ(inventory.resolveSecondaryAction(o, out), s.resolved) << s.id;
		EXPECT_STREQ(out.action.c_str(), s.tag) << s.id;
		EXPECT_EQ(out.closeInventory, s.close) << s.id;
	}

	// The day label: none on day 0 or beyond the names, none while the blade is held.
	MenuTextConfig texts;
	// Replaced by two known names, so that DAY_3 lies beyond the list. DAY_2 picks the second
	// name, TUESDAY, as days count from 1.
	texts.dayNames.clear();
	texts.dayNames.push_back("MONDAY");
	texts.dayNames.push_back("TUESDAY");
	struct Day {
		const char *flag;
		bool blade;
		const char *label;
	};
	const Day days[] = {
		{ nullptr, false, "" }, { "DAY_2", false, "TUESDAY" }, { "DAY_1", false, "MONDAY" },
		{ "DAY_3", false, "" }, { "DAY_2", true, "" },
	};
	for (const Day &d : days) {
		// Flags and objects are emptied for each row, or the day and the blade of an earlier row
		// would decide this one.
		script->runtimeFlags.clear();
		if (d.flag) {
			FlagRecord flag;
			flag.name = d.flag;
			flag.value = true;
			script->runtimeFlags.push_back(flag);
		}
		objects.clear();
		if (d.blade)
			objects.push_back(held("QUORVAN_BLADE", ""));
		EXPECT_STREQ(inventory.resolveWeekdayLabel(texts).c_str(), d.label) << (d.flag ? d.flag : "none");
	}
}

TEST(Inventory, SelectionWeaponsSecondaryActionsAndDays) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, inventoryGame(), choicesSession, &ran));
	EXPECT_TRUE(ran);
}

} // End of anonymous namespace
