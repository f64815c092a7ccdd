// What lies under the mouse in the populated START room of the sample town: the cursor
// sequence and prompt for each kind of thing, occlusion and the walking band.

#include <gtest/gtest.h>

#include <functional>

#include "testing/testing.h"

#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Characters with a conversation, by name.
class Handlers : public RoomNpcHandlerLookup {
public:
	// Compared without regard to case, so the entry "bob" answers for the character BOB. An empty
	// list answers false for everyone.
	Common::Array<Common::String> names;
	bool hasRoomNpcHandler(const Common::String &name) const override {
		for (const Common::String &n : names)
			if (n.equalsIgnoreCase(name))
				return true;
		return false;
	}
};

// Sets START up with all its entities and calls body with the scene state.
void withStartRoom(const std::function<void(QuorvaineEngine &, Flow &, SceneState &)> &body) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, RoomLoopGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
		// The scene lives only as long as this callback, so body must not keep the references it
		// is given. The three steps below build on one another: the setup resolved for START_DOOR
		// decides what is loaded, and the loaded scene is what gets populated.
		SceneState scene;
		RoomSetupState setup;
		// A failed ASSERT returns from this lambda only. The body is then skipped, but the test is
		// still marked as failed.
		ASSERT_TRUE(engine.getScript()->resolveRoomSetupState("START_DOOR", setup, *engine.getResources()));
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, *engine.getResources(), scene));
		ASSERT_TRUE(SceneRunner::populateRoomSceneEntities(engine, scene));
		body(engine, flow, scene);
	});
	EXPECT_EQ(code, 0);
}

// Characters come from the setup, while objects and regions come from the scene itself. With the
// default null handlers the room is queried as if there were no dialogue system.
RoomHoverState hoverAt(QuorvaineEngine &engine, Flow &flow, const SceneState &scene, const Common::Point &p,
                       const RoomNpcHandlerLookup *handlers = nullptr) {
	return Input::resolveRoomHoverState(engine, scene.setup, scene.objects, scene.setup.roomNpcs, scene.regions, p,
	                                    flow.getMenuTextConfig(), handlers);
}

// A point at which the named entity is the topmost one, or (-1, -1).
Common::Point topmostPointOf(const EntityManager &manager, const char *name) {
	// Samples every second pixel, row by row from the top left. Points where something else covers
	// the entity do not count, because only the topmost name is compared. Callers must check for
	// -1 before using the point.
	for (int y = 0; y < 480; y += 2)
		for (int x = 0; x < 640; x += 2) {
			const Entity *e = manager.findTopSceneEntityAt(Common::Point(x, y), -1);
			if (e && e->getName().equalsIgnoreCase(name))
				return Common::Point(x, y);
		}
	return Common::Point(-1, -1);
}

TEST(QuorvaineRoomHover, WhatLiesUnderTheMouse) {
	struct Case {
		const char *what;
		Common::Point point;
		uint32 cursor;
		const char *label;
		const char *object;
		const char *region;
	};
	// One point for each kind of thing, with the cursor it must give: 4 for the door, 1 for the
	// key, 6 for the exit and 0 for the floor. Only the two usable objects carry a prompt; the
	// exit names its region but has no label.
	const Case cases[] = {
		{ "door hotspot", Common::Point(620, 460), 4, "Operate the Closet", "DOOR_HS", "" },
		{ "key whose identification is pending", Common::Point(110, 210), 1, "Look at the Brass Key", "KEY", "" },
		// The decoration offers nothing, so the walking band under it decides.
		{ "object without use on the floor", Common::Point(305, 305), 0, "", "", "" },
		{ "floor", Common::Point(600, 250), 0, "", "", "" },
		{ "exit region", Common::Point(50, 450), 6, "", "", "DOOR_REGION" },
		{ "background above the floor", Common::Point(10, 10), 7, "", "", "" },
	};
	withStartRoom([&](QuorvaineEngine &engine, Flow &flow, SceneState &scene) {
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			const RoomHoverState h = hoverAt(engine, flow, scene, c.point);
			EXPECT_EQ((uint32)h.cursor, c.cursor);
			EXPECT_STREQ(h.label.c_str(), c.label);
			// A null object or region is turned into "" first, since EXPECT_STREQ treats a null
			// pointer and an empty string as different.
			EXPECT_STREQ(h.object ? h.object->id.c_str() : "", c.object);
			EXPECT_STREQ(h.region ? h.region->name.c_str() : "", c.region);
			// No handlers are passed here, so no row may report a character.
			EXPECT_EQ(h.character, nullptr);
			EXPECT_EQ(h.entity, nullptr);
		}
	});
}

TEST(QuorvaineRoomHover, CharactersAreTalkTargetsOnlyWithAConversation) {
	withStartRoom([&](QuorvaineEngine &engine, Flow &flow, SceneState &scene) {
		// Found by scanning, not written as fixed coordinates, so the test holds wherever the town
		// puts Bob, provided a sampled part of him is uncovered.
		const Common::Point bob = topmostPointOf(*engine.getRuntimeEntities(), "BOB");
		ASSERT_GE(bob.x, 0);
		Handlers none;
		Handlers withBob;
		// Lower case on purpose: the lookup has to match the character's name BOB regardless of
		// case.
		withBob.names.push_back("bob");
		struct Case {
			const char *what;
			const RoomNpcHandlerLookup *handlers;
			bool talk;
		};
		const Case cases[] = {
			{ "no dialogue system", nullptr, false },
			{ "no handler for the character", &none, false },
			{ "handler", &withBob, true },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			const RoomHoverState h = hoverAt(engine, flow, scene, bob, c.handlers);
			if (c.talk) {
				ASSERT_NE(h.character, nullptr);
				EXPECT_STREQ(h.character->name.c_str(), "BOB");
				EXPECT_EQ(h.cursor, 2);
				// The label column, underscores shown as blanks.
				EXPECT_STREQ(h.label.c_str(), (flow.getMenuTextConfig().talkToLabel + " Old Bob").c_str());
			} else {
				EXPECT_EQ(h.character, nullptr);
				// Without a conversation the cursor is left open except that it must not be 2, the
				// talk cursor.
				EXPECT_NE(h.cursor, 2);
			}
		}
	});
}

TEST(QuorvaineRoomHover, ObjectsByVisibilityThenDrawOrder) {
	withStartRoom([&](QuorvaineEngine &engine, Flow &, SceneState &scene) {
		// The flags set through these pointers below have to reach scene.objects, which is what
		// the hit test reads. Do not add to that array while they are in use.
		ObjectRecord *key = SceneEntities::findSceneObjectByName(scene.objects, "KEY");
		ObjectRecord *top = SceneEntities::findSceneObjectByName(scene.objects, "START_TOP");
		Entity *keyEntity = engine.getRuntimeEntities()->findSceneEntityByName("KEY");
		ASSERT_TRUE(key && top && keyEntity);
		// The key (farther, drawn first) is moved over the small background (drawn later).
		keyEntity->setPosition(100, 100, keyEntity->getZ());
		// Ten pixels inside the key's new position and also on START_TOP, so both objects compete
		// for the point.
		const Common::Point p(110, 110);
		struct Case {
			const char *what;
			bool backgroundFullyVisible;
			const char *expected;
		};
		for (const Case &c : { Case{ "both fully visible: the one drawn later", true, "START_TOP" },
		                       Case{ "fully visible beats drawn later", false, "KEY" } }) {
			SCOPED_TRACE(c.what);
			// Each row writes all four flags, so neither depends on the other. Only the
			// background's runtimeVisible differs: "fully visible" means that both flags are set.
			key->visible = key->runtimeVisible = true;
			top->visible = true;
			top->runtimeVisible = c.backgroundFullyVisible;
			const ObjectRecord *found = Input::findRoomObjectAtPoint(engine, scene.objects, p);
			ASSERT_NE(found, nullptr);
			EXPECT_STREQ(found->id.c_str(), c.expected);
		}
	});
}

} // End of anonymous namespace
