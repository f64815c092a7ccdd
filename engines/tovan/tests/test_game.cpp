#include <gtest/gtest.h>

#include <vector>

#include "common/config-manager.h"
#include "common/ptr.h"
#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "tovan/view1_rules.h"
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
	return pictureObject(id, x, y, solidFrame(4, 8, 9));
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
	Common::ScopedPtr<Engine> engine;

	PlayedGame(const ResourceWriter &w, uint32 frames, const char *events = nullptr) {
		const Common::Array<byte> file = w.build();
		if (events) {
			Common::String message;
			EXPECT_TRUE(host.loadEventScript(events, &message)) << message.c_str();
		}
		EXPECT_TRUE(host.writeGameFile("RESOURCE.TQZ", file.data(), file.size()));
		ConfMan.setInt("tovan_game_speed_mode", 1); // a frame on every pass of the loop
		TovanMetaEngine meta;
		engine.reset(host.createEngine(meta, tovanGameDescription()));
		if (engine) {
			EXPECT_EQ(host.runEngine(engine.get(), frames).getCode(), Common::kNoError);
		}
	}
	TovanEngine &tovan() { return *static_cast<TovanEngine *>(engine.get()); }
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

// The middle of a button in the verb menu's top row (0 Talk, 1 Look, 2 Use) when the menu is
// opened by a right click at p: the menu is laid out from the largest of the game's first nine
// interface pictures.
Common::Point verbButtonCentre(const ResourceWriter &w, const Common::Point &p, int column) {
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
	return Common::Point((int16)(left + column * (pw + 10) + 4 + (pw + 6) / 2), (int16)(top + 4 + (ph + 6) / 2));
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

	const Common::Point use = verbButtonCentre(w, Common::Point(160, 100), 2);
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

TEST(TovanGame, ThePlayerTalksToACharacterAndPicksAnAnswer) {
	// Scene 1 holds a key (object 2), a door (object 3) and a man (object 4). Used, the key goes
	// into the hero's inventory; talked to, the man says a line and the hero picks one of two
	// answers (ids 7 and 9), kept in v202; used, the door leads to scene 2. The player walks,
	// takes the key, talks to the man, dismisses his line with a click, clicks the second
	// answer and uses the door.
	TovanTest::StringBlock strings;
	const uint16 hello = strings.add("hallo");
	const uint16 yes = strings.add("ja");
	const uint16 no = strings.add("nein");
	ScriptWriter one(false), two(false);
	one.emit(0x05, one.ops().b(1).special(0x01).lit(1026));
	one.emit(0x0B, one.ops().object(2).lit(1025).lit(0).lit(0));
	one.endIf();
	one.emit(0x05, one.ops().b(1).special(0x03).lit(1028));
	one.emit(0x0D, one.ops().object(4).lit(150).lit(30).lit(0).w(hello).w(1));
	one.emit(0x15);
	one.emit(0x16, one.ops().lit(7).w(yes).w(1));
	one.emit(0x16, one.ops().lit(9).w(no).w(1));
	one.emit(0x17, one.ops().lit(20).lit(120).lit(0));
	one.setVarFrom(202, one.ops().special(0x0D));
	one.endIf();
	one.emit(0x05, one.ops().b(1).special(0x01).lit(1027));
	one.emit(0x0C, one.ops().lit(2).lit(1).lit(0));
	one.endIf();
	two.emit(0x04, two.ops().special(0x26));
	two.setVar(201, 1);
	two.endIf();
	ResourceWriter w = twoSceneGame(one, two, { figure(2, 150, 80), figure(3, 250, 80), figure(4, 200, 80) });
	w.scenes[0].strings = Bytes(strings.bytes().begin(), strings.bytes().end());
	w.scenes[0].palette[10 * 3] = w.scenes[0].palette[10 * 3 + 1] = 63; // colour 10 is yellow
	for (char c = 'a'; c <= 'z'; c++) {
		Glyph g;
		g.code = (byte)c;
		g.w = 5;
		g.h = 7;
		g.pixels.assign(35, 10);
		w.font1.push_back(g);
	}

	// The boxes' places: a speaker with a 4-pixel portrait puts the text 4 + 18 pixels right of
	// the given point; the first line starts 9 pixels inside, lines are 7 + 2 apart.
	const SpeechLayout line = layoutSpeechAct(Common::Point(150, 30), false, 30, 1, 9, 18, 16, 4, 18);
	const SpeechLayout answers = layoutSpeechAct(Common::Point(20, 120), false, 24, 2, 9, 18, 16, 4, 18);
	const Common::Point firstGlyph(line.textPosition.x + 9, line.textPosition.y + 9);
	const Common::Point secondAnswer(answers.textPosition.x + 11, answers.textPosition.y + 9 + 9 + 3);

	const Common::Point menu(160, 100);
	const Common::Point talk = verbButtonCentre(w, menu, 0), use = verbButtonCentre(w, menu, 2);
	const Common::String events = Common::String::format("f5 click 100 150\n"
	                                                     "f10 rclick 160 100\n"
	                                                     "f12 click %d %d\n"
	                                                     "f15 click 150 76\n"
	                                                     "f18 rclick 160 100\n"
	                                                     "f20 click %d %d\n"
	                                                     "f23 click 200 76\n"
	                                                     "f27 click 10 190\n"
	                                                     "f31 click %d %d\n"
	                                                     "f35 rclick 160 100\n"
	                                                     "f37 click %d %d\n"
	                                                     "f40 click 250 76\n",
	                                                     use.x, use.y, talk.x, talk.y, secondAnswer.x, secondAnswer.y,
	                                                     use.x, use.y);
	Testing::WarningLog quiet;
	PlayedGame game(w, 50, events.c_str());
	ASSERT_TRUE(game.engine);
	Script::ScriptExecutor &se = *game.tovan()._scriptExecutor;
	EXPECT_EQ(0, se._errorCode);
	EXPECT_EQ(1025, GameObjects::getObjectByIndex(2)->sceneIndex);
	EXPECT_EQ(9u, se.getVariableValue(202)) << "the second answer's id";
	EXPECT_EQ(2u, Scenes::instance().currentScene);
	EXPECT_EQ(1u, se.getVariableValue(201));

	// The man's line was on screen until the click that dismissed it, then the answers until
	// the pick; the last frame shows scene 2.
	const uint32 yellow = 0xFFFF00u;
	ASSERT_GE(game.host.frameCount(), 34u);
	EXPECT_NE(yellow, game.host.frame(22).pixel(firstGlyph.x + 2, firstGlyph.y + 3));
	EXPECT_EQ(yellow, game.host.frame(26).pixel(firstGlyph.x + 2, firstGlyph.y + 3));
	EXPECT_NE(yellow, game.host.frame(30).pixel(firstGlyph.x + 2, firstGlyph.y + 3));
	EXPECT_EQ(yellow, game.host.frame(30).pixel(secondAnswer.x, secondAnswer.y));
	EXPECT_NE(yellow, game.host.frame(34).pixel(secondAnswer.x, secondAnswer.y));
	EXPECT_EQ(0x00FF00u, game.host.lastFrame().pixel(200, 150));
}

} // End of anonymous namespace
