// Room clicks on the populated START room: what a left click does on each kind of thing (the
// first click on an unidentified thing names it), the modal text an object's action shows, the
// inspect text that a press after a release dismisses, double clicks on regions, clicks on the
// player, and what an item in hand does to the character, object or other thing it touches.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/fontman.h"
#include "testing/testing.h"

#include "fixtures/archive_writer.h"
#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "fixtures/room_scene_writer.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/item_interactions.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

Common::Event mouseEvent(Common::EventType type, const Common::Point &at) {
	Common::Event e;
	e.type = type;
	e.mouse = at;
	return e;
}

Common::Event leftPress(const Common::Point &at) {
	return mouseEvent(Common::EVENT_LBUTTONDOWN, at);
}

Common::Event leftRelease(const Common::Point &at) {
	return mouseEvent(Common::EVENT_LBUTTONUP, at);
}

Common::Event escapeKey(Common::EventType type) {
	Common::Event e;
	e.type = type;
	e.kbd = Common::KeyState(Common::KEYCODE_ESCAPE);
	return e;
}

// A full click: press and release at one point.
InputResult click(Input &input, const Common::Point &at, bool &needRedraw) {
	const InputResult r = input.handleEvent(leftPress(at), needRedraw);
	if (r.leavesRoom)
		return r;
	return input.handleEvent(leftRelease(at), needRedraw);
}

const Common::Point kKeySpot(110, 210);
const Common::Point kDoorSpot(620, 460);
const Common::Point kRegionSpot(50, 450);
const Common::Point kExitButtonSpot(580, 120);
const Common::Point kNoteSpot(420, 120);

// START with the player standing in it and two more things: the exit button of a room (which only ends the room) and a note
// whose text is shown before its action runs.
// With heldItems, START also holds what the item in hand is tried on: the cloak attendant (a
// character with a conversation, who cleans clothes for the money), a bundle of money that is
// picked up at the first click, a chest with a use-item record for the key, and the four
// grumble tags a miss picks from at random, which all raise GRUMBLED.
GameBuilder clickGame(bool heldItems = false) {
	TownScriptBuilder town = RoomLoopGame::town();
	if (heldItems) {
		town.line("460 300 40 10 NPC START GRAPHIC/NPC/BOB.ABM CLOAK_ATND \"\" T F \"\" \"\" Attendant");
		town.line("150 220 170 240 50 5 OBJECT START BARCASHFIVE GRAPHIC/OBJ/KEY.BM GRAPHIC\\OBJ\\KEY_ALT.BM e2 \"\" e1 X F T \"\" Money");
		town.line("330 200 390 260 10 0 OBJECT START CHEST GRAPHIC/OBJ/SIGN.BM \"\" e2 \"\" e1 \"\" T T \"\" Chest");
		town.line("USEITEM KEY e CHEST KEY_ON_CHEST");
		town.line("COMMAND KEY_ON_CHEST SET_FLAG KEY_USED T \"\" \"\"");
		town.line("COMMAND CLEAN_CLOTHES SET_FLAG CLEANED_CLOTHES T \"\" \"\"");
		for (int i = 1; i <= 4; i++)
			town.line(Common::String::format("COMMAND GEN_RESP_%d SET_FLAG GRUMBLED T \"\" \"\"", i));
		town.line("FLAG KEY_USED F");
		town.line("FLAG CLEANED_CLOTHES F");
		town.line("FLAG GRUMBLED F");
	}
	town.line("560 100 599 139 0 0 OBJECT START EXIT_BM \"\" \"\" e2 \"\" e1 \"\" T T \"\" Out");
	town.line("400 100 440 140 0 0 OBJECT START NOTE \"\" \"\" e2 \"\" e1 NOTE_IDENT F T READ_NOTE Note");
	town.line("TEXT NOTE_IDENT BOX1 A_folded_note.");
	town.line("COMMAND READ_NOTE SET_FLAG NOTE_READ T \"\" \"\"");
	town.line("FLAG NOTE_READ F");
	GameBuilder game = RoomLoopGame::build(town);
	// The player's actor strip, so that the player stands in the room as a scene entity.
	ArchiveMember strip;
	strip.name = "GRAPHIC/MONSTERS/PC/PC0.ABM";
	strip.data = makeActorStrip(296, {}, 100, 60);
	game.addArchiveMember(1, '1', strip);
	if (heldItems) {
		// The conversation screen needs its keyword panel.
		ArchiveMember panel;
		panel.name = "GRAPHIC/OTHER/KEYWORD.BM";
		panel.data = writeSolidBm(200, 190, 40);
		game.addArchiveMember(1, '1', panel);
	}
	return game;
}

// Leaves the key without its action, so that a click on it shows its inspect text.
void dropKeyAction(Scene &scene) {
	for (ObjectRecord &object : scene.getSceneState().objects)
		if (object.id == "KEY")
			object.action.clear();
}

// START set up and populated as the room runner does it, with its scene and input handler.
void withStartScene(const std::function<void(Testing::TestHost &, QuorvaineEngine &, Scene &, Input &)> &body,
                    bool heldItems = false) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, clickGame(heldItems), [&](QuorvaineEngine &engine, Flow &flow) {
		SceneState sceneState;
		RoomSetupState setup;
		ASSERT_TRUE(engine.getScript()->resolveRoomSetupState("START_DOOR", setup, *engine.getResources()));
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, *engine.getResources(), sceneState));
		ASSERT_TRUE(SceneRunner::populateRoomSceneEntities(engine, sceneState));
		InventorySystem inventory(engine);
		CheatSystem cheats(engine);
		RoomViewResources view;
		view.art = engine.getArt();
		view.promptFont = view.inspectFont = view.tooltipFont =
		    const_cast<Graphics::Font *>(Graphics::FontManager::instance().getFontByUsage(Graphics::FontManager::kGUIFont));
		Scene scene(engine, flow, sceneState, engine.getRuntimeEntities(), inventory, cheats, view, false);
		scene.initializePlayerState();
		Input input(engine, scene, sceneState);
		// The game clock is not at 0, so that a release stores a real tick.
		host.advanceTime(1000);
		body(host, engine, scene, input);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineRoomClicks, LeftClickActsOnWhatLiesUnderTheMouse) {
	struct Case {
		const char *what;
		Common::Point point;
		bool keyAction;    // the key keeps its SHOW_TEXT action
		int earlierClicks; // full clicks on the point before the press that is checked
		const char *pendingTarget;
		const char *pendingRegion;
		bool modalText;   // the action's text was shown over the frozen room until a click
		bool inspectText; // an inspect text stays up over the running room
		bool leftStart;   // the room's exit commands ran
		bool leaves;      // the press ends the room's run (cleanly)
	};
	const Case cases[] = {
		{ "door hotspot changes the room", kDoorSpot, true, 0, "CLOSET", "", false, false, true, false },
		{ "exit button runs the exit commands and ends the room", kExitButtonSpot, true, 0, "", "", false, false, true,
		  true },
		{ "first click on the key names it", kKeySpot, true, 0, "", "", false, true, false, false },
		// The second click puts the name away; the third tries the pickup, which the action refuses.
		{ "key's action shows its text once it is known", kKeySpot, true, 2, "", "", true, false, false, false },
		{ "exit region sends the player there", kRegionSpot, true, 0, "", "DOOR_REGION", false, false, false, false },
		{ "background does nothing", Common::Point(10, 10), true, 0, "", "", false, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withStartScene([&](Testing::TestHost &host, QuorvaineEngine &engine, Scene &scene, Input &input) {
			if (!c.keyAction)
				dropKeyAction(scene);
			bool needRedraw = false;
			for (int i = 0; i < c.earlierClicks; i++) {
				ASSERT_FALSE(click(input, c.point, needRedraw).leavesRoom);
				host.advanceTime(500);
			}
			// The click that acknowledges a modal text, long after it came up.
			const uint32 start = host.millis();
			host.events().addClick(start + 500, 10, 10);
			const uint32 framesBefore = host.frameCount();
			needRedraw = false;
			const InputResult r = input.handleEvent(leftPress(c.point), needRedraw);
			EXPECT_EQ(r.leavesRoom, c.leaves);
			if (c.leaves) {
				EXPECT_EQ(r.error.getCode(), Common::kNoError);
			}
			EXPECT_STREQ(scene.getPendingTransition().target.c_str(), c.pendingTarget);
			EXPECT_STREQ(scene.getPendingRegionName().c_str(), c.pendingRegion);
			EXPECT_EQ(scene.getPresentationState().inspectTextActive, c.inspectText);
			EXPECT_EQ(engine.getScript()->getFlagValue("LEFT_START"), c.leftStart);
			// A modal text holds the click until its acknowledgement and shows frames meanwhile.
			EXPECT_EQ(host.millis() >= start + 500, c.modalText) << host.millis() - start;
			EXPECT_EQ(host.frameCount() > framesBefore, c.modalText);
		});
	}
}

TEST(QuorvaineRoomClicks, APressAfterAReleaseDismissesTheInspectText) {
	enum Step { kRelease, kPress, kPressOnDoor, kReleaseOnDoor, kEscapeDown, kEscapeUp };
	struct Case {
		const char *what;
		Common::Array<Step> steps; // after the press that shows the note's text
		bool stillShown;
		bool actionRan; // the note's action runs once its text is dismissed
	};
	const Case cases[] = {
		{ "the release of the showing click keeps it", { kRelease }, true, false },
		{ "a press after the release only arms it", { kRelease, kPress }, true, false },
		{ "the next release ends it and runs the action", { kRelease, kPress, kRelease }, false, true },
		{ "a press before any release does not arm it", { kPress, kRelease }, true, false },
		{ "a click on the door ends it without leaving", { kRelease, kPressOnDoor, kReleaseOnDoor }, false, true },
		{ "Escape pressed and released ends it", { kEscapeDown, kEscapeUp }, false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withStartScene([&](Testing::TestHost &, QuorvaineEngine &engine, Scene &scene, Input &input) {
			bool needRedraw = false;
			input.handleEvent(leftPress(kNoteSpot), needRedraw);
			ASSERT_TRUE(scene.getPresentationState().inspectTextActive);
			EXPECT_STREQ(scene.getPresentationState().inspectText.displayText.c_str(), "A folded note.");
			EXPECT_FALSE(engine.getScript()->getFlagValue("NOTE_READ"));
			for (const Step step : c.steps) {
				const Common::Event events[] = { leftRelease(kNoteSpot), leftPress(kNoteSpot), leftPress(kDoorSpot),
				                                 leftRelease(kDoorSpot), escapeKey(Common::EVENT_KEYDOWN),
				                                 escapeKey(Common::EVENT_KEYUP) };
				EXPECT_FALSE(input.handleEvent(events[step], needRedraw).leavesRoom);
			}
			EXPECT_EQ(scene.getPresentationState().inspectTextActive, c.stillShown);
			EXPECT_EQ(engine.getScript()->getFlagValue("NOTE_READ"), c.actionRan);
			EXPECT_TRUE(scene.getPendingTransition().target.empty());
			EXPECT_FALSE(engine.getScript()->getFlagValue("LEFT_START"));
		});
	}
}

TEST(QuorvaineRoomClicks, ADoubleClickStartsARegionAtOnce) {
	struct Case {
		const char *what;
		uint32 gapMillis; // from the first click's release to the second press
		const char *pendingTarget;
		const char *pendingRegion;
	};
	const Case cases[] = {
		{ "within 19 ticks the region runs", 110, "CLOSET", "" },
		{ "later the player walks there first", 330, "", "DOOR_REGION" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withStartScene([&](Testing::TestHost &host, QuorvaineEngine &, Scene &scene, Input &input) {
			bool needRedraw = false;
			ASSERT_FALSE(click(input, kRegionSpot, needRedraw).leavesRoom);
			EXPECT_TRUE(scene.getPendingTransition().target.empty());
			host.advanceTime(c.gapMillis);
			EXPECT_FALSE(input.handleEvent(leftPress(kRegionSpot), needRedraw).leavesRoom);
			EXPECT_STREQ(scene.getPendingTransition().target.c_str(), c.pendingTarget);
			EXPECT_STREQ(scene.getPendingRegionName().c_str(), c.pendingRegion);
		});
	}
}

TEST(QuorvaineRoomClicks, AClickOnThePlayerStandingStillOpensTheInventory) {
	for (const bool walking : { false, true }) {
		SCOPED_TRACE(walking ? "walking" : "standing");
		withStartScene([&](Testing::TestHost &, QuorvaineEngine &, Scene &scene, Input &input) {
			Player &player = scene.getPlayer();
			ASSERT_TRUE(player.getState().entity);
			const Common::Rect rect = player.getState().entity->getScreenRect();
			const Common::Point at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
			if (walking)
				player.setMoveTargetFromScreenPoint(scene.getSceneState().setup, 600, 250);
			ASSERT_EQ(player.getState().moveTargetActive, walking);
			bool needRedraw = false;
			EXPECT_FALSE(input.handleEvent(leftPress(at), needRedraw).leavesRoom);
			EXPECT_EQ(scene.getInventory().isOpen(), !walking);
		});
	}
}

TEST(QuorvaineRoomClicks, AKnownPickupIsCarriedAndAClickOnThePlayerStowsIt) {
	struct Case {
		const char *what;
		bool onPlayer; // else the floor, where the key touches only the background
		bool stillCarried;
	};
	const Case cases[] = {
		{ "on the player it goes into the inventory", true, false },
		{ "elsewhere it stays in hand", false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withStartScene([&](Testing::TestHost &host, QuorvaineEngine &engine, Scene &scene, Input &input) {
			dropKeyAction(scene);
			ItemInteractions &items = scene.getItemInteractions();
			bool needRedraw = false;
			// Named, the name put away, then taken.
			for (int i = 0; i < 3; i++) {
				ASSERT_FALSE(click(input, kKeySpot, needRedraw).leavesRoom);
				host.advanceTime(500);
			}
			ASSERT_TRUE(items.hasCarriedRoomItem());
			EXPECT_STREQ(items.getSelectedItemName().c_str(), "KEY");
			EXPECT_FALSE(engine.getScript()->isObjectInInventory("KEY"));
			Common::Point at(600, 250);
			if (c.onPlayer) {
				const Common::Rect rect = scene.getPlayer().getState().entity->getScreenRect();
				at = Common::Point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
			}
			EXPECT_FALSE(input.handleEvent(leftPress(at), needRedraw).leavesRoom);
			EXPECT_EQ(items.hasCarriedRoomItem(), c.stillCarried);
			EXPECT_EQ(engine.getScript()->isObjectInInventory("KEY"), !c.stillCarried);
			EXPECT_FALSE(scene.getInventory().isOpen());
		});
	}
}

const Common::Point kMoneySpot(160, 230);

// Clicks the pickup at `spot` until it hangs on the cursor (a first click may only name it).
void carry(Testing::TestHost &host, Input &input, Scene &scene, const Common::Point &spot) {
	bool needRedraw = false;
	for (int i = 0; i < 3 && !scene.getItemInteractions().hasCarriedRoomItem(); i++) {
		ASSERT_FALSE(click(input, spot, needRedraw).leavesRoom);
		host.advanceTime(500);
	}
	ASSERT_TRUE(scene.getItemInteractions().hasCarriedRoomItem());
}

// The middle of the named entity's picture, or `fallback` when the name is empty.
Common::Point entityCentre(QuorvaineEngine &engine, const char *name, const Common::Point &fallback) {
	if (!*name)
		return fallback;
	Entity *entity = engine.getRuntimeEntities()->findSceneEntityByName(name);
	EXPECT_TRUE(entity) << name;
	if (!entity)
		return fallback;
	const Common::Rect r = entity->getScreenRect();
	return Common::Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(QuorvaineRoomClicks, AnItemInHandActsOnWhatItsPictureTouches) {
	struct Case {
		const char *what;
		const char *item;    // the pickup in hand: the key or the money
		bool fromInventory;  // selected in the inventory, else carried straight from the floor
		bool deathPending;   // the attendant's death is queued
		const char *target;  // the entity under the mouse, or none for kOpenFloor
		bool talked;         // the attendant's conversation saw the money
		bool used;           // the key's use record on the chest ran
		bool grumbled;       // a miss: one of the grumbles ran
		bool stillInHand;    // the item is still carried or selected
		bool inInventory;    // the item is in the inventory afterwards
	};
	const Common::Point kOpenFloor(600, 250);
	const Case cases[] = {
		// The item goes back to the inventory before the conversation, whatever the character
		// then does with it.
		{ "the money given to the attendant pays for the cleaning", "BARCASHFIVE", false, false, "CLOAK_ATND", true,
		  false, false, false, true },
		{ "the key given to the attendant is handed back unused", "KEY", false, false, "CLOAK_ATND", false, false,
		  false, false, true },
		{ "money selected in the inventory pays the attendant too", "BARCASHFIVE", true, false, "CLOAK_ATND", true,
		  false, false, false, true },
		{ "an attendant whose death is pending does not talk: a miss", "BARCASHFIVE", false, true, "CLOAK_ATND",
		  false, false, true, true, false },
		// A use record takes the item out of hand; where it goes is up to the script's command,
		// and this one moves nothing.
		{ "the carried key on the chest runs its use record", "KEY", false, false, "CHEST", false, true, false, false,
		  false },
		{ "the selected key on the chest runs its use record", "KEY", true, false, "CHEST", false, true, false, false,
		  true },
		{ "the money on the chest has no use record: a grumble", "BARCASHFIVE", false, false, "CHEST", false, false,
		  true, true, false },
		{ "selected money on the chest: a grumble, still selected", "BARCASHFIVE", true, false, "CHEST", false, false,
		  true, true, true },
		{ "a character without a conversation is a miss", "KEY", false, false, "BOB", false, false, true, true,
		  false },
		{ "over the bare floor nothing is touched", "KEY", false, false, "", false, false, false, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withStartScene(
		    [&](Testing::TestHost &host, QuorvaineEngine &engine, Scene &scene, Input &input) {
			    Script &script = *engine.getScript();
			    const bool key = !strcmp(c.item, "KEY");
			    if (key)
				    dropKeyAction(scene);
			    ASSERT_NO_FATAL_FAILURE(carry(host, input, scene, key ? kKeySpot : kMoneySpot));
			    ItemInteractions &items = scene.getItemInteractions();
			    ASSERT_STREQ(items.getSelectedItemName().c_str(), c.item);
			    ASSERT_FALSE(script.isObjectInInventory(c.item));
			    if (c.fromInventory) {
				    ASSERT_TRUE(items.stowCarriedRoomItemToInventory());
				    scene.getInventory().selectItem(c.item);
				    ASSERT_TRUE(scene.getInventory().getSelectedItemBitmap());
			    }
			    if (c.deathPending) {
				    NpcRecord *npc = script.findRuntimeNpc("CLOAK_ATND");
				    ASSERT_TRUE(npc);
				    npc->damageType = 1;
			    }
			    const Common::Point at = entityCentre(engine, c.target, kOpenFloor);
			    if (*c.target) {
				    const Entity *touched = items.findSelectedItemTarget(at, true);
				    ASSERT_TRUE(touched);
				    ASSERT_STREQ(touched->getName().c_str(), c.target);
			    }
			    bool needRedraw = false;
			    const InputResult r = input.handleEvent(leftPress(at), needRedraw);
			    EXPECT_FALSE(r.leavesRoom) << r.error.getCode();
			    EXPECT_EQ(script.getFlagValue("CLEANED_CLOTHES"), c.talked);
			    EXPECT_EQ(script.getFlagValue("KEY_USED"), c.used);
			    EXPECT_EQ(script.getFlagValue("GRUMBLED"), c.grumbled);
			    EXPECT_EQ(items.hasSelectedItem(), c.stillInHand);
			    EXPECT_EQ(items.hasCarriedRoomItem(), c.stillInHand && !c.fromInventory);
			    EXPECT_EQ(script.isObjectInInventory(c.item), c.inInventory);
			    EXPECT_TRUE(scene.getPendingTransition().target.empty());
			    EXPECT_FALSE(scene.getInventory().isOpen());
		    },
		    true);
	}
}

TEST(QuorvaineRoomClicks, QuitAndReturnToLauncherLeaveTheRoom) {
	for (const Common::EventType type : { Common::EVENT_QUIT, Common::EVENT_RETURN_TO_LAUNCHER }) {
		SCOPED_TRACE((int)type);
		withStartScene([&](Testing::TestHost &, QuorvaineEngine &, Scene &, Input &input) {
			Common::Event e;
			e.type = type;
			bool needRedraw = false;
			const InputResult r = input.handleEvent(e, needRedraw);
			EXPECT_TRUE(r.leavesRoom);
			EXPECT_EQ(r.error.getCode(), Common::kNoError);
		});
	}
}

} // End of anonymous namespace
