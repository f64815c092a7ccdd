// The inventory overlay's clicks, keys and drag-out, and the combat loadout switch with its
// status message.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "fixtures/room_key_services.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/game_actions.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

const char *const kIcon = "1:/GRAPHIC/INV/ICON.BM"; // 100 x 60

// Builds a visible record owned by the inventory, with the shared icon as its sprite. The
// rectangle defaults to zeros for the items whose place comes from the icon layout; the exit
// button and the status object pass their own.
ObjectRecord held(const Common::String &id, int x = 0, int y = 0, int right = 0, int bottom = 0) {
	ObjectRecord o;
	o.id = id;
	o.sprite = kIcon;
	o.owner = o.baseOwner = Script::kInventoryOwnerName;
	o.visible = o.runtimeVisible = true;
	o.x = x;
	o.y = y;
	o.right = right;
	o.bottom = bottom;
	return o;
}

GameBuilder overlayGame() {
	GameBuilder game = roomActorGame(Common::Array<int>(), Common::Array<Common::String>());
	ArchiveMember icon;
	// Skips the three characters "1:/", leaving the path inside the archive that is added under
	// '1' below.
	icon.name = kIcon + 3;
	icon.data = writeBm(100, 60, Bytes(100 * 60, 7));
	game.addArchiveMember(1, '1', icon);
	return game;
}

// Icons are laid out from (73, 115), 5 pixels apart: CANDLE, the weapon, ROPE. The exit button
// and a status object keep their own rectangles.
const Common::Point kCandle(80, 120), kWeapon(185, 120), kRope(290, 120), kExit(570, 60), kStatus(95, 405);

// Everything one overlay test needs, without a running room. Members are constructed in
// declaration order, so the states, inventory, cheats and services must stay above the overlay
// that is built from them, and the overlay above the key input that is given it.
struct OverlayRig {
	SceneState sceneState;
	Player player;
	InputState inputState;
	RoomPresentationState presentation;
	InventorySystem inventory;
	CheatSystem cheats;
	RecordingKeyServices services;
	InventoryOverlayInput overlay;
	RoomKeyInput keys;

	explicit OverlayRig(QuorvaineEngine &engine)
	    : inventory(engine), cheats(engine),
	      overlay(engine, sceneState, player, inputState, presentation, inventory, services,
	              engine.getFlow()->getMenuTextConfig()),
	      keys(engine, sceneState, player, inputState, presentation, inventory, cheats, services, overlay) {
		sceneState.setup.roomName = "HALL";
	}

	// Sends the click through the room's key input rather than straight to the overlay, so the
	// routing to an open overlay is tested as well. The caller owns the redraw flag and clears it
	// first.
	InputResult click(Common::EventType type, const Common::Point &p, bool &redraw) {
		Common::Event e;
		e.type = type;
		e.mouse = p;
		return keys.handleEvent(e, redraw);
	}
};

// Runs inside the engine. The flag is set before the first ASSERT, which returns from this
// function when it fails, so the test can tell a session that ran from one that was never called.
// The script's objects are shared by all the blocks below, while the selection and open state
// belong to each rig.
void overlaySession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Script *script = engine.getScript();
	ASSERT_TRUE(script && engine.getFlow());
	// Asking the script for the object of loadout 1 ties the icon to the loadout that the
	// right-click block expects, with no fixed item name here.
	const Common::String weapon = Script::combatLoadoutInventoryObject(1);
	ASSERT_FALSE(weapon.empty());
	script->runtimeObjects.clear();
	// The order of these three records fixes the layout. Icons 100 wide and 5 apart start at x 73,
	// 178 and 283, so the click points at 80, 185 and 290 each lie 7 pixels inside their own icon.
	script->runtimeObjects.push_back(held("CANDLE"));
	script->runtimeObjects.push_back(held(weapon));
	script->runtimeObjects.push_back(held("ROPE"));
	script->runtimeObjects.push_back(held("INV_EXIT", 560, 50, 600, 90));
	ObjectRecord status = held("INV_STAT1", 90, 400, 120, 430);
	status.sprite.clear();
	script->runtimeObjects.push_back(status);

	// One click on a freshly opened overlay. A null selectedBefore skips the selection, but
	// selectedAfter must be "" for none, because it is compared as a string.
	struct ClickCase {
		const char *name;
		const char *selectedBefore; // null: none
		bool right;
		Common::Point at;
		const char *selectedAfter;  // "" when none
		bool openAfter;
		bool redraw;
		const char *calls;
	};
	const Common::Point outside(10, 10);
	// The lower-case "candle" case shows that an item is matched with the selection regardless of
	// case: clicking CANDLE does not use it on itself, and the selection keeps its spelling. A
	// right click takes two steps: with a selection it only clears it, without one it closes the
	// overlay.
	const ClickCase cases[] = {
		{ "left click selects", nullptr, false, kCandle, "CANDLE", true, true, "" },
		{ "left click uses the selection on another item", "CANDLE", false, kRope, "CANDLE", true, true, "useOn ROPE" },
		{ "left click on the selected item itself", "candle", false, kCandle, "candle", true, true, "" },
		{ "exit button clears and closes", "CANDLE", false, kExit, "", false, true, "" },
		{ "status object does nothing", nullptr, false, kStatus, "", true, false, "" },
		{ "outside the panel with no item closes", nullptr, false, outside, "", false, true, "" },
		{ "right click clears the selection only", "ROPE", true, kCandle, "", true, true, "" },
		{ "right click on a plain item closes", nullptr, true, kRope, "", false, true, "" },
		{ "right click on the exit button closes", nullptr, true, kExit, "", false, true, "" },
	};
	for (const ClickCase &c : cases) {
		SCOPED_TRACE(c.name);
		OverlayRig rig(engine);
		ASSERT_TRUE(rig.inventory.open());
		if (c.selectedBefore)
			rig.inventory.selectItem(c.selectedBefore);
		// Starts false so that a true can only come from the handler; the status object case
		// relies on it staying false.
		bool redraw = false;
		const InputResult r = rig.click(c.right ? Common::EVENT_RBUTTONDOWN : Common::EVENT_LBUTTONDOWN, c.at, redraw);
		EXPECT_FALSE(r.leavesRoom);
		EXPECT_STREQ(rig.inventory.getSelectedItemName().c_str(), c.selectedAfter);
		EXPECT_EQ(rig.inventory.isOpen(), c.openAfter);
		EXPECT_EQ(redraw, c.redraw);
		EXPECT_STREQ(rig.services.joined().c_str(), c.calls);
	}

	// A selection made in the overlay carries the prompt built for it.
	{
		OverlayRig rig(engine);
		ASSERT_TRUE(rig.inventory.open());
		bool redraw = false;
		rig.click(Common::EVENT_LBUTTONDOWN, kCandle, redraw);
		EXPECT_FALSE(rig.inventory.getPromptText().empty());
		EXPECT_EQ(rig.inventory.getPromptText(),
		          rig.inventory.buildSelectedPrompt(Common::String(), engine.getFlow()->getMenuTextConfig()));
	}

	// Dragging a selected item: over an item or inside the item area the overlay stays; out of
	// the area it closes and the item stays selected.
	{
		// The points fix column 69 as the first inside the area and row 435 as the last, since 68
		// and 436 close the overlay. For the right and top edges they show only that 568 and 75
		// are still inside.
		const struct {
			Common::Point to;
			bool selected;
			bool openAfter;
		} drags[] = {
			{ kRope, true, true },                   // over another item
			{ Common::Point(69, 435), true, true },  // the area's corners are inside
			{ Common::Point(568, 75), true, true },
			{ Common::Point(68, 300), true, false }, // just left of the area
			{ Common::Point(300, 436), true, false },
			{ Common::Point(20, 20), false, true },  // no selection: nothing is dragged
		};
		for (const auto &d : drags) {
			SCOPED_TRACE(testing::Message() << d.to.x << "," << d.to.y);
			OverlayRig rig(engine);
			ASSERT_TRUE(rig.inventory.open());
			if (d.selected)
				rig.inventory.selectItem("CANDLE");
			bool redraw = false;
			Common::Event move;
			move.type = Common::EVENT_MOUSEMOVE;
			move.mouse = d.to;
			rig.keys.handleEvent(move, redraw);
			// A redraw is expected even with no selection, where the overlay stays as it was.
			EXPECT_TRUE(redraw);
			EXPECT_EQ(rig.inventory.isOpen(), d.openAfter);
			EXPECT_EQ(rig.inventory.hasSelection(), d.selected);
		}
	}

	// Overlay keys: Escape drops the selection and closes, Return and "i" only close.
	{
		// The x key stands for a key without a meaning here: both the selection and the overlay
		// stay.
		const struct {
			Common::KeyCode key;
			bool selectedAfter;
			bool openAfter;
		} keys[] = {
			{ Common::KEYCODE_ESCAPE, false, false }, { Common::KEYCODE_RETURN, true, false },
			{ Common::KEYCODE_KP_ENTER, true, false }, { Common::KEYCODE_i, true, false },
			{ Common::KEYCODE_x, true, true },
		};
		for (const auto &k : keys) {
			SCOPED_TRACE(k.key);
			OverlayRig rig(engine);
			ASSERT_TRUE(rig.inventory.open());
			rig.inventory.selectItem("CANDLE");
			bool redraw = false;
			const InputResult r = rig.keys.handleKeyDown(Common::KeyState(k.key), redraw, false);
			EXPECT_FALSE(r.leavesRoom); // Return in the overlay does not leave the room
			EXPECT_EQ(rig.inventory.hasSelection(), k.selectedAfter);
			EXPECT_EQ(rig.inventory.isOpen(), k.openAfter);
			EXPECT_TRUE(rig.services.calls.empty());
		}
	}

	// Right-clicking the weapon arms it, right-clicking it again puts it away; each change shows
	// its message in box 1 for 75 ticks and closes the overlay with the message.
	{
		// Both rounds share this rig, because the second right-click must find the weapon armed by
		// the first.
		OverlayRig rig(engine);
		// Accepts a setter that returns false, as long as the loadout is 0 afterwards.
		ASSERT_TRUE(script->setPlayerCombatLoadout(0) || script->getPlayerCombatLoadout() == 0);
		rig.player.syncCombatLoadout(&engine, rig.sceneState.setup);
		const int expectedLoadouts[] = { 1, 0 };
		for (int expected : expectedLoadouts) {
			SCOPED_TRACE(expected);
			ASSERT_TRUE(rig.inventory.open());
			// Without this the second round would also see the first round's captureSaveState in
			// the joined calls.
			rig.services.calls.clear();
			bool redraw = false;
			// Read before the click, as the clock may move during it. The expiry must lie between
			// this tick plus 75 and a later reading plus 75: with readings of 1000 and 1002, from
			// 1075 to 1077.
			const uint32 now = getRuntimeClockTicks();
			const InputResult r = rig.click(Common::EVENT_RBUTTONDOWN, kWeapon, redraw);
			EXPECT_FALSE(r.leavesRoom);
			EXPECT_TRUE(redraw);
			EXPECT_EQ(script->getPlayerCombatLoadout(), expected);
			EXPECT_EQ(rig.player.getState().combatLoadout, expected);
			EXPECT_STREQ(rig.presentation.statusText.textbox.c_str(), "BOX1");
			EXPECT_TRUE(rig.presentation.statusText.displayText.hasPrefix(expected ? "Arming " : "Disarming "))
			    << rig.presentation.statusText.displayText.c_str();
			EXPECT_GE(rig.presentation.statusTextExpiryTick, now + 75);
			EXPECT_LE(rig.presentation.statusTextExpiryTick, getRuntimeClockTicks() + 75);
			EXPECT_TRUE(rig.presentation.closeInventoryWithStatusText);
			EXPECT_STREQ(rig.services.joined().c_str(), "captureSaveState");
			// Reset so that the next round's true has to come from its own click.
			rig.presentation.closeInventoryWithStatusText = false;
		}
		// An empty message removes a showing one.
		bool redraw = false;
		// Removal also zeroes the expiry tick and asks for a redraw. The second call finds nothing
		// to remove and must leave the flag alone.
		rig.overlay.queueCombatLoadoutStatusMessage(Common::String(), redraw);
		EXPECT_TRUE(redraw);
		EXPECT_TRUE(rig.presentation.statusText.displayText.empty());
		EXPECT_EQ(rig.presentation.statusTextExpiryTick, 0u);
		redraw = false;
		rig.overlay.queueCombatLoadoutStatusMessage(Common::String(), redraw);
		EXPECT_FALSE(redraw);
	}
}

TEST(RoomInventoryOverlay, ClicksKeysDragAndLoadout) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, overlayGame(), overlaySession, &ran));
	EXPECT_TRUE(ran);
}

} // End of anonymous namespace
