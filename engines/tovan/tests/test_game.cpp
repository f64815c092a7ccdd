#include <gtest/gtest.h>

#include <vector>

#include "common/config-manager.h"
#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/animation.h"
#include "tovan/detection.h"
#include "tovan/game_objects.h"
#include "tovan/metaengine.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

// A small synthetic game played through the engine's own frame loop: the game view is the one
// the loop builds, so the walks, waits and scene changes below are served by its tick exactly
// as in a real game.

using namespace Tovan;
using namespace TovanFixtures;
using TovanTest::ScriptWriter;

namespace {

Bytes toBytes(const ScriptWriter &s) {
	return Bytes(s.bytes().begin(), s.bytes().end());
}

// An object of scene 1 at (x, y) drawn as a 4 x 8 block of colour 9 in every direction.
ObjectSpec figure(uint16 id, int16 x, int16 y) {
	ObjectSpec o;
	o.id = id;
	o.scene = 1;
	o.x = x;
	o.y = y;
	for (uint slot = 1; slot <= 20; slot++)
		o.slots[slot].blob = makeBlob({ 11 }, { solidFrame(4, 8, 9) });
	return o;
}

// Two scenes of one colour each (scene 1 red, scene 2 green) with all-walkable maps, and a hero
// (object 1) standing in scene 1 at (20, 20); extra objects join scene 1.
ResourceWriter twoSceneGame(const ScriptWriter &sceneOne, const ScriptWriter &sceneTwo,
                            const std::vector<ObjectSpec> &extra = std::vector<ObjectSpec>()) {
	ResourceWriter w(1);
	w.objects.push_back(figure(1, 20, 20));
	for (const ObjectSpec &o : extra)
		w.objects.push_back(o);
	const byte colours[2] = { 7, 8 };
	for (int i = 0; i < 2; i++) {
		SceneSpec scene;
		scene.id = (uint16)(i + 1);
		scene.background.assign(320 * 200, colours[i]);
		scene.palette.assign(768, 0);
		scene.palette[7 * 3] = 63;     // colour 7 is red
		scene.palette[8 * 3 + 1] = 63; // colour 8 is green
		scene.palette[9 * 3 + 2] = 63; // colour 9 is blue
		scene.script = toBytes(i == 0 ? sceneOne : sceneTwo);
		w.scenes.push_back(scene);
	}
	return w;
}

// Runs the game for a number of presented frames; the engine stays alive for inspection.
struct PlayedGame {
	Testing::TestHost host;
	Engine *engine = nullptr;

	PlayedGame(const ResourceWriter &w, uint32 frames, const char *events = nullptr) {
		const Common::Array<byte> file = w.build();
		if (events) {
			Common::String message;
			EXPECT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
		}
		EXPECT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		ConfMan.setInt("tovan_game_speed_mode", 1); // a frame on every pass of the loop
		TovanMetaEngine meta;
		engine = host.createEngine(meta, tovanGameDescription());
		if (engine) {
			EXPECT_EQ(host.runEngine(engine, frames).getCode(), Common::kNoError);
		}
	}
	~PlayedGame() { delete engine; }
	TovanEngine &tovan() { return *static_cast<TovanEngine *>(engine); }
};

TEST(TovanGame, TheEntryScriptWalksWaitsAndChangesScene) {
	// Scene 1's init pass walks the hero to (60, 20) and waits for the walk, then marks v200 and
	// changes to scene 2 with a cut; scene 2's init pass marks v201. Only the view's tick can end
	// the walk wait, so both marks together show the loop's view served it.
	const struct {
		const char *what;
		bool wait;
	} cases[] = {
		{ "waiting for the walk", true },
		{ "without waiting", false },
	};
	for (const auto &c : cases) {
		ScriptWriter one(false), two(false);
		one.emit(0x04, one.ops().special(0x26));
		one.emit(0x10, one.ops().object(1).lit(60).lit(20));
		if (c.wait)
			one.emit(0x11, one.ops().object(1));
		one.setVar(200, 1);
		one.emit(0x0C, one.ops().lit(2).lit(1).lit(0));
		one.endIf();
		two.emit(0x04, two.ops().special(0x26));
		two.setVar(201, 1);
		two.endIf();

		Testing::WarningLog quiet;
		PlayedGame game(twoSceneGame(one, two), 120);
		ASSERT_TRUE(game.engine) << c.what;
		Script::ScriptExecutor &se = *game.tovan()._scriptExecutor;
		EXPECT_EQ(0, se._errorCode) << c.what;
		EXPECT_EQ(1u, se.getVariableValue(200)) << c.what;
		EXPECT_EQ(1u, se.getVariableValue(201)) << c.what;
		EXPECT_EQ(2u, Scenes::instance().currentScene) << c.what;
		EXPECT_EQ(0, se._walkTarget) << c.what;
		GameObject *hero = GameObjects::getObjectByIndex(1);
		ASSERT_TRUE(hero) << c.what;
		if (c.wait) {
			// The walk ran to its end before the scene changed (the hero's last step may fall
			// just short of x 60; the walk's own end point is where it stands).
			EXPECT_EQ(hero->runtime.finalDest, hero->position) << c.what;
			EXPECT_GE(hero->position.x, 56) << c.what;
			EXPECT_EQ(20, hero->position.y) << c.what;
		} else {
			// The scene changed at once and left the hero's walk barely begun.
			EXPECT_LT(hero->position.x, 30) << c.what;
		}
		// The last frame shows scene 2's background.
		EXPECT_EQ(0x00FF00u, game.host.lastFrame().pixel(200, 150)) << c.what;
	}
}

// The middle of the verb menu's Use button when the menu is opened by a right click at p: the
// menu is laid out from the largest of the game's first nine interface pictures.
Common::Point useButtonCentre(const ResourceWriter &w, const Common::Point &p) {
	int pw = 0, ph = 0;
	{
		LoadedGame probe(w);
		const Common::Array<AnimFrame> &images = probe.engine->_uiImages;
		for (uint i = 0; i < 9 && i < images.size(); i++) {
			pw = MAX<int>(pw, images[i].sprite.width);
			ph = MAX<int>(ph, images[i].sprite.height);
		}
	}
	const int left = p.x - (3 * pw + 34) / 2, top = p.y - (3 * ph + 34) / 2;
	return Common::Point((int16)(left + 2 * (pw + 10) + 4 + (pw + 6) / 2), (int16)(top + 4 + (ph + 6) / 2));
}

TEST(TovanGame, ThePlayerWalksTakesTheKeyAndUsesTheDoor) {
	// Scene 1 holds a key (object 2) and a door (object 3). Used, the key goes into the hero's
	// inventory and the door leads to scene 2. The player clicks the floor (a walk), picks the
	// Use verb from the right-click menu, clicks the key, then the door.
	ScriptWriter one(false), two(false);
	one.emit(0x05, one.ops().b(1).special(0x01).lit(1026));
	one.emit(0x0B, one.ops().object(2).lit(1025).lit(0).lit(0));
	one.endIf();
	one.emit(0x05, one.ops().b(1).special(0x01).lit(1027));
	one.emit(0x0C, one.ops().lit(2).lit(1).lit(0));
	one.endIf();
	two.emit(0x04, two.ops().special(0x26));
	two.setVar(201, 1);
	two.endIf();
	const ResourceWriter w = twoSceneGame(one, two, { figure(2, 150, 80), figure(3, 250, 80) });

	const Common::Point use = useButtonCentre(w, Common::Point(160, 100));
	const Common::String events = Common::String::format("f5 click 100 150\n"
	                                                     "f10 rclick 160 100\n"
	                                                     "f12 click %d %d\n"
	                                                     "f15 click 150 76\n"
	                                                     "f18 click 250 76\n",
	                                                     use.x, use.y);
	Testing::WarningLog quiet;
	PlayedGame game(w, 40, events.c_str());
	ASSERT_TRUE(game.engine);
	Script::ScriptExecutor &se = *game.tovan()._scriptExecutor;
	EXPECT_EQ(0, se._errorCode);
	GameObject *hero = GameObjects::getObjectByIndex(1);
	GameObject *key = GameObjects::getObjectByIndex(2);
	GameObject *door = GameObjects::getObjectByIndex(3);
	ASSERT_TRUE(hero && key && door);
	// The floor click set the hero walking towards (100, 150); using the key stopped the walk
	// where the hero stood.
	EXPECT_GT(hero->position.x, 20);
	EXPECT_GT(hero->position.y, 20);
	EXPECT_LT(hero->position.x, 100);
	EXPECT_TRUE(hero->runtime.valid);
	EXPECT_EQ(hero->position, hero->runtime.finalDest);
	EXPECT_EQ(1025, key->sceneIndex); // taken
	EXPECT_EQ(1, door->sceneIndex);   // used, not taken
	EXPECT_EQ(2u, Scenes::instance().currentScene);
	EXPECT_EQ(1u, se.getVariableValue(201));
	EXPECT_EQ(0x00FF00u, game.host.lastFrame().pixel(200, 150));
}

} // End of anonymous namespace
