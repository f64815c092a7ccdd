// The scene-change opcode over a real resource file: fade or cut, the new scene's entry
// passes, and the abandoned rest of the calling pass.

#include <gtest/gtest.h>

#include "fixtures/resource_writer.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "common/system.h"
#include "tovan/view1.h"

using Tovan::Script::ScriptExecutor;
using TovanFixtures::Bytes;
using TovanFixtures::LoadedGame;
using TovanFixtures::ResourceWriter;
using TovanTest::ScriptWriter;

namespace {

Bytes toBytes(const ScriptWriter &s) {
	return Bytes(s.bytes().begin(), s.bytes().end());
}

// Scene 1 calls changeScene; scene 2's entry script adds 1 to v250 in its init pass and 10 in
// its repeat pass, optionally blocking on a frame wait in the init pass.
ResourceWriter twoScenes(int version, const ScriptWriter &caller, bool entryBlocks) {
	ResourceWriter w(version);
	TovanFixtures::ObjectSpec hero;
	hero.id = 1;
	hero.scene = 1;
	w.objects.push_back(hero);
	TovanFixtures::SceneSpec one, two;
	one.id = 1;
	one.script = toBytes(caller);
	two.id = 2;
	ScriptWriter entry(version == 2);
	entry.emit(0x04, entry.ops().special(0x26));
	entry.emit(0x24, entry.ops().var(250).lit(1));
	if (entryBlocks)
		entry.frameWait(1);
	entry.elseOp();
	entry.emit(0x24, entry.ops().var(250).lit(10));
	entry.endIf();
	two.script = toBytes(entry);
	w.scenes.push_back(one);
	w.scenes.push_back(two);
	return w;
}

ScriptWriter changeTo2(int version, uint16 mode, uint16 speed) {
	ScriptWriter s(version == 2);
	if (version == 1)
		s.emit(0x0C, s.ops().lit(2).lit(mode).lit(speed));
	else
		s.emit(0x0C, s.ops().lit(2));
	s.setVar(251, 1); // the rest of the calling script is abandoned
	return s;
}

TEST(ScriptSceneChange, FadesOrCutsAndRunsTheEntryPasses) {
	// A fade out and in takes one 16 ms step of the game clock per palette level it shows
	// (out: 0..64 by speed; in: 64 + speed down by speed); a cut takes no time.
	const struct {
		int version;
		uint16 mode, speed;
		uint32 elapsedMs;
	} cases[] = {
		{ 1, 0, 64, (2 + 2) * 16 },
		{ 1, 0, 3, (22 + 23) * 16 },
		{ 1, 1, 0, 0 },
		{ 2, 0, 0, 0 }, // the second generation always cuts
	};
	for (const auto &c : cases) {
		ScriptWriter caller = changeTo2(c.version, c.mode, c.speed);
		ResourceWriter w = twoScenes(c.version, caller, false);
		LoadedGame game(w);
		Tovan::TovanEngine &e = *game.engine;
		Tovan::View1 view;
		view._sceneEntered = 1;
		e.changeScene(1, false);
		ScriptExecutor &se = *e._scriptExecutor;
		const uint32 before = g_system->getMillis();
		se.run(false);

		const std::string label = std::string("version ") + std::to_string(c.version) + " mode " + std::to_string(c.mode);
		EXPECT_EQ(0, se._errorCode) << label;
		EXPECT_EQ(2u, Tovan::Scenes::instance().currentScene) << label;
		EXPECT_EQ(1u, Tovan::Scenes::instance().previousScene) << label;
		EXPECT_EQ(11u, se.getVariableValue(250)) << label; // init pass, then repeat pass
		EXPECT_EQ(0u, se.getVariableValue(251)) << label;
		EXPECT_FALSE(se.isExecuting()) << label;
		EXPECT_EQ(c.elapsedMs, g_system->getMillis() - before) << label;
		EXPECT_EQ(-1, view._fadeLevel) << label; // never left faded to black
		if (c.version == 1) {
			EXPECT_EQ(Tovan::Script::Walk, se._mouseMode) << label;
		}
	}
}

TEST(ScriptSceneChange, InsideAnObjectScriptTheRestOfTheOldPassIsAbandoned) {
	// Object 2 calls changeScene; object 3 counts its runs in v252. It runs once in the new
	// scene's init pass and once in its repeat pass, never again in the abandoned old pass.
	ResourceWriter w = twoScenes(1, ScriptWriter(false), false);
	TovanFixtures::ObjectSpec caller, counter;
	caller.id = 2;
	caller.scene = 1;
	// Every pass runs every object script, so the caller only changes the scene from scene 1.
	ScriptWriter guarded(false);
	guarded.emit(0x05, guarded.ops().b(1).special(0x2D).lit(1));
	const ScriptWriter change = changeTo2(1, 1, 0);
	for (byte b : change.bytes())
		guarded.raw(b);
	guarded.endIf();
	caller.script = toBytes(guarded);
	counter.id = 3;
	counter.scene = 1;
	ScriptWriter count(false);
	count.emit(0x24, count.ops().var(252).lit(1));
	counter.script = toBytes(count);
	w.objects.push_back(caller);
	w.objects.push_back(counter);
	LoadedGame game(w);
	Tovan::TovanEngine &e = *game.engine;
	Tovan::View1 view;
	view._sceneEntered = 1;
	e.changeScene(1, false);
	ScriptExecutor &se = *e._scriptExecutor;
	se.run(false);
	EXPECT_EQ(0, se._errorCode);
	EXPECT_EQ(2u, Tovan::Scenes::instance().currentScene);
	EXPECT_EQ(11u, se.getVariableValue(250));
	EXPECT_EQ(0u, se.getVariableValue(251));
	EXPECT_EQ(2u, se.getVariableValue(252));
	EXPECT_FALSE(se.isExecuting());
}

TEST(ScriptSceneChange, ABlockingEntryScriptSuspendsAndTheRepeatPassFollowsLater) {
	ResourceWriter w = twoScenes(1, changeTo2(1, 1, 0), true);
	LoadedGame game(w);
	Tovan::TovanEngine &e = *game.engine;
	Tovan::View1 view;
	view._sceneEntered = 1;
	e.changeScene(1, false);
	ScriptExecutor &se = *e._scriptExecutor;
	se.run(false);
	EXPECT_EQ(2u, Tovan::Scenes::instance().currentScene);
	EXPECT_EQ(1u, se.getVariableValue(250));
	EXPECT_TRUE(se.isWaitingForCallback());
	EXPECT_TRUE(se._repeatPassDeferred);
	se.tick();
	se.endFrameWait();
	se.run(false);
	EXPECT_EQ(11u, se.getVariableValue(250));
	EXPECT_EQ(0u, se.getVariableValue(251));
	EXPECT_FALSE(se.isExecuting());
}

} // namespace

namespace {

// A scene script that counts its turns in v140 and at every turn does one heavy step, for ever.
Bytes heavyLoop(int version, byte opcode, const TovanTest::Operands &operands) {
	ScriptWriter s(version == 2);
	s.emit(0x14, s.ops().w(0x99));
	s.emit(0x24, s.ops().var(140).lit(1));
	s.emit(opcode, operands);
	s.emit(0x13, s.ops().w(0x99));
	return toBytes(s);
}

// Enters scene 1 as the game's view does, runs the pass that follows, and answers the executor.
ScriptExecutor &enterSceneOneAndRun(Tovan::TovanEngine &e) {
	Tovan::View1 view;
	view._sceneEntered = 1;
	e.changeScene(1, false);
	ScriptExecutor &se = *e._scriptExecutor;
	se.run(false);
	return se;
}

} // namespace

TEST(ScriptScenePass, RunawayLoopsOfHeavyStepsEndAsSoonAsCheapOnes) {
	// A loop whose every turn decodes a mask of the whole screen, or shows a frame, or scans a
	// long script for its label, ends its pass after at most a thousand turns, with the warning
	// a loop of cheap steps gives.
	struct Case {
		const char *detail;
		byte opcode;
		bool longScript;
	} cases[] = {
		{ "a distance mask at every turn", 0x69, false },
		{ "an area mask at every turn", 0x6A, false },
		{ "a frame shown at every turn", 0x0E, false },
		{ "a long script scanned at every turn", 0x09, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.detail);
		ResourceWriter w(2);
		TovanFixtures::ObjectSpec hero;
		hero.id = 1;
		hero.scene = 2; // not drawn in the scene
		w.objects.push_back(hero);
		TovanFixtures::SceneSpec scene;
		scene.id = 1;
		// Resource 3: a distance mask of the whole game area; 4: an area mask, shown doubled.
		scene.resources[3] = TovanFixtures::maskPayload(Bytes(640 * 400, 5), 640, 400);
		scene.resources[4] = TovanFixtures::maskPayload(Bytes(320 * 200, 5), 320, 200);
		// A background animation of two frames, whose frame the loop sets.
		TovanFixtures::BgAnimSpec animation;
		animation.blob = TovanFixtures::makeBlob({ 11, 12 }, { TovanFixtures::solidFrame(4, 4, 1), TovanFixtures::solidFrame(4, 4, 2) });
		scene.animations.push_back(animation);
		TovanTest::Operands operands(true);
		if (c.opcode == 0x0E)
			operands.lit(4097).lit(1);
		else if (c.opcode != 0x09)
			operands.b(c.opcode == 0x69 ? 3 : 4);
		Bytes script;
		if (c.longScript) {
			// The label comes after 16,000 instructions the jump back has to pass over.
			ScriptWriter s(true);
			s.emit(0x13, s.ops().w(0x99));
			for (int i = 0; i < 16000; i++)
				s.emit(0x09);
			s.emit(0x14, s.ops().w(0x99));
			s.emit(0x24, s.ops().var(140).lit(1));
			s.emit(0x13, s.ops().w(0x99));
			script = toBytes(s);
		} else {
			script = heavyLoop(2, c.opcode, operands);
		}
		scene.script = script;
		w.scenes.push_back(scene);
		LoadedGame game(w);
		// Told about the file the scene script came from.
		Testing::WarningLog warnings("RESOURCE.TQZ: Tovan::ScriptExecutor: the script");
		ScriptExecutor &se = enterSceneOneAndRun(*game.engine);
		const uint32 turns = se.getVariableValue(140);
		EXPECT_GT(turns, 0u);
		EXPECT_LE(turns, 1000u);
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].contains("in one pass")) << warnings.messages[0].c_str();
		EXPECT_EQ(0, se._errorCode);
	}
}

TEST(ScriptScenePass, ScenesWhoseEntriesChangeToEachOtherShareThePass) {
	// Scene 1's script goes to scene 2 and scene 2's back to scene 1, each counting its entries
	// in v260. Every change runs the new scene's entry passes inside the pass that asked for it:
	// the changes stop after a bounded count, and the passes inside share the work of the first,
	// so scenes that each decode forty masks before they change end it at the second entry.
	struct Case {
		const char *detail;
		int version;
		uint32 masks, mostEntries;
		const char *warning;
	} cases[] = {
		{ "changes alone", 1, 0, 16, "changed scenes" },
		{ "changes alone", 2, 0, 16, "changed scenes" },
		{ "forty masks before each change", 2, 40, 2, "ran the work of" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.detail);
		SCOPED_TRACE(c.version);
		ResourceWriter w(c.version);
		TovanFixtures::ObjectSpec hero;
		hero.id = 1;
		hero.scene = 1;
		w.objects.push_back(hero);
		for (uint16 id : { 1, 2 }) {
			TovanFixtures::SceneSpec scene;
			scene.id = id;
			scene.resources[3] = TovanFixtures::maskPayload(Bytes(640 * 400, 5), 640, 400);
			ScriptWriter s(c.version == 2);
			s.emit(0x24, s.ops().var(260).lit(1));
			if (c.masks) {
				s.setVar(140, 0);
				s.emit(0x14, s.ops().w(0x99));
				s.emit(0x24, s.ops().var(140).lit(1));
				s.emit(0x69, s.ops().b(3));
				s.emit(0x05, s.ops().b(3).var(140).lit(c.masks));
				s.emit(0x13, s.ops().w(0x99));
				s.endIf();
			}
			if (c.version == 1)
				s.emit(0x0C, s.ops().lit(3 - id).lit(1).lit(0));
			else
				s.emit(0x0C, s.ops().lit(3 - id));
			scene.script = toBytes(s);
			w.scenes.push_back(scene);
		}
		LoadedGame game(w);
		// Told about the file the scene script came from.
		Testing::WarningLog warnings("RESOURCE.TQZ: Tovan::ScriptExecutor: the script");
		ScriptExecutor &se = enterSceneOneAndRun(*game.engine);
		const uint32 entries = se.getVariableValue(260);
		EXPECT_GE(entries, 2u);
		EXPECT_LE(entries, c.mostEntries);
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].contains(c.warning)) << warnings.messages[0].c_str();
	}
}
