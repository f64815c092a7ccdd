// Room clicks on the populated START room: what a left click does on each kind of thing, the
// modal text an object's action shows, and the inspect text that a click shows and the next
// click dismisses.

#include <gtest/gtest.h>

#include <functional>

#include "graphics/fontman.h"
#include "testing/testing.h"

#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

Common::Event leftClick(int x, int y) {
	Common::Event e;
	e.type = Common::EVENT_LBUTTONDOWN;
	e.mouse = Common::Point(x, y);
	return e;
}

// Leaves the key without its action, so that a click on it shows its inspect text.
void dropKeyAction(Scene &scene) {
	for (ObjectRecord &object : scene.getSceneState().objects)
		if (object.id == "KEY")
			object.action.clear();
}

// START set up and populated as the room runner does it, with its scene and input handler.
void withStartScene(const std::function<void(Testing::TestHost &, QuorvaineEngine &, Scene &, Input &)> &body) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, RoomLoopGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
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
		body(host, engine, scene, input);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineRoomClicks, LeftClickActsOnWhatLiesUnderTheMouse) {
	struct Case {
		const char *what;
		Common::Point point;
		bool keyAction; // the key keeps its SHOW_TEXT action
		const char *pendingTarget;
		const char *pendingRegion;
		bool modalText;   // the action's text was shown over the frozen room until a click
		bool inspectText; // the object's inspect text stays up over the running room
		bool leftStart;   // the room's exit commands ran
	};
	const Case cases[] = {
		{ "exit hotspot changes the room", Common::Point(620, 460), true, "CLOSET", "", false, false, true },
		{ "key's action shows its text", Common::Point(110, 210), true, "", "", true, false, false },
		{ "key without an action shows its inspect text", Common::Point(110, 210), false, "", "", false, true, false },
		{ "exit region sends the player there", Common::Point(50, 450), true, "", "DOOR_REGION", false, false, false },
		{ "background does nothing", Common::Point(10, 10), true, "", "", false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		withStartScene([&](Testing::TestHost &host, QuorvaineEngine &engine, Scene &scene, Input &input) {
			if (!c.keyAction)
				dropKeyAction(scene);
			// The click that acknowledges a modal text, long after it came up.
			const uint32 start = host.millis();
			host.events().addClick(start + 500, 10, 10);
			const uint32 framesBefore = host.frameCount();
			bool needRedraw = false;
			const InputResult r = input.handleEvent(leftClick(c.point.x, c.point.y), needRedraw);
			EXPECT_FALSE(r.leavesRoom);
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

TEST(QuorvaineRoomClicks, TheNextClickOnlyDismissesTheInspectText) {
	withStartScene([&](Testing::TestHost &, QuorvaineEngine &engine, Scene &scene, Input &input) {
		dropKeyAction(scene);
		bool needRedraw = false;
		input.handleEvent(leftClick(110, 210), needRedraw);
		ASSERT_TRUE(scene.getPresentationState().inspectTextActive);
		EXPECT_STREQ(scene.getPresentationState().inspectText.displayText.c_str(), "A brass key.");
		EXPECT_TRUE(needRedraw);
		// A click on the exit while the text shows does not leave the room.
		needRedraw = false;
		input.handleEvent(leftClick(620, 460), needRedraw);
		EXPECT_FALSE(scene.getPresentationState().inspectTextActive);
		EXPECT_TRUE(needRedraw);
		EXPECT_TRUE(scene.getPendingTransition().target.empty());
		EXPECT_FALSE(engine.getScript()->getFlagValue("LEFT_START"));
	});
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
