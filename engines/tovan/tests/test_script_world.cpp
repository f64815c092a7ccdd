// Opcodes that act on the world: walking and waiting for walks, moving objects between scenes
// and inventories, walk-map overrides, inventory panels opened by scripts, hotspot and scene
// changes.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "fixtures/script_writer.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using Tovan::Character;
using Tovan::GameObject;
using Tovan::Script::ScriptExecutor;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// Installs the bytes as the scene's script and runs one interpreter pass. Tests call it repeatedly
// on one world, so objects, variables and the error code carry on from the pass before.
void runScene(ScriptWorld &w, const ScriptWriter &s) {
	w.setSceneScript(s.bytes());
	w.se().run(false);
}

// One game frame as the game view runs it: the characters step, then an ended walk wait is
// cleared and the interpreter resumed.
void viewFrame(ScriptWorld &w, Tovan::View1 &view) {
	// The characters move before the check below, so a walk that ends in this frame also resumes
	// the script in this frame.
	for (const Common::ScopedPtr<Character> &c : view._characters)
		c->update();
	ScriptExecutor &se = w.se();
	// Zero means that no walk is being waited for; otherwise the value is the index of the awaited
	// object.
	if (se._walkTarget) {
		Character *c = view.getCharacterByIndex(se._walkTarget);
		// Reaching the destination is not enough: a character that still has vertical motion to
		// finish keeps the script waiting.
		if (c && c->getPosition() == c->finalDest && !c->hasPendingVerticalMotion()) {
			// Cleared before the script resumes, because the resumed script may wait for another
			// walk and set a new target, which a later reset would wipe out.
			se._walkTarget = 0;
			se.run(false);
		}
	}
}

// Starts a walk, waits for it and then sets variable 200, which therefore tells whether the script
// has got past the wait. Both script generations run the same steps.
TEST(ScriptWalking, WaitForWalkBlocksUntilTheViewSeesTheWalkEnd) {
	for (int version : { 1, 2 }) {
		ScriptWorld w(version);
		Tovan::View1 &view = w.addView();
		w.makeWalkMap(0);
		GameObject *hero = w.addObject(1, 1, Common::Point(20, 20));
		hero->orientation = 9;
		ScriptWriter s(version == 2);
		s.emit(0x10, s.ops().object(1).lit(30).lit(20)); // doubled to 60 in the second generation
		s.emit(0x11, s.ops().object(1));
		s.setVar(200, 1);
		runScene(w, s);
		ScriptExecutor &se = w.se();
		ASSERT_TRUE(se.isWaitingForCallback());
		EXPECT_EQ(1, se._walkTarget);
		EXPECT_EQ(0u, se.getVariableValue(200));
		ASSERT_NE(nullptr, view.getCharacterByIndex(1));
		// The second generation doubles both coordinates, so the operands 30, 20 become 60, 40;
		// the first takes them as they are.
		const int16 targetX = version == 2 ? 60 : 30;
		EXPECT_EQ(Common::Point(targetX, version == 2 ? 40 : 20), view.getCharacterByIndex(1)->finalDest);

		int frames = 0;
		// The limit of 200 frames turns a walk that does not end into a failed expectation instead
		// of an endless loop.
		while (se.isExecuting() && frames < 200) {
			viewFrame(w, view);
			++frames;
		}
		EXPECT_FALSE(se.isExecuting());
		EXPECT_GT(frames, 3); // the walk took frames, the pass did not run through at once
		EXPECT_EQ(1u, se.getVariableValue(200));
		EXPECT_EQ(Tovan::Script::Walk, se._mouseMode);
	}
}

TEST(ScriptWalking, WalkErrorsAndObjectsOutsideTheScene) {
	// Each row waits on one object: 0 gives error 2, the absent 9 gives 25, object 3 without data
	// gives 2, and object 2 with a bounds attachment gives 31.
	const struct {
		uint16 object;
		bool attach;
		uint16 error;
	} cases[] = { { 0, false, 2 }, { 9, false, 25 }, { 3, false, 2 }, { 2, true, 31 } };
	for (const auto &c : cases) {
		ScriptWorld w(1);
		w.addView();
		w.addObject(1, 1, Common::Point(10, 10));
		w.addObject(2, 1, Common::Point(10, 10))->hasBoundsAttachment = c.attach;
		w.addObject(3, 1, Common::Point(10, 10))->dataOffset = 0;
		ScriptWriter s(false);
		s.emit(0x11, s.ops().object(c.object));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "object " << c.object;
		EXPECT_FALSE(w.se().isExecuting());
		// A refused wait must leave no target behind, or the view would go on looking for the end
		// of a walk that was not started.
		EXPECT_EQ(0, w.se()._walkTarget);
	}

	// An object of another scene keeps the walk in its stored state; no character is made.
	ScriptWorld w(1);
	Tovan::View1 &view = w.addView();
	w.makeWalkMap(0);
	GameObject *away = w.addObject(5, 4, Common::Point(10, 10));
	ScriptWriter s(false);
	s.emit(0x10, s.ops().object(5).lit(40).lit(10));
	const uint charactersBefore = view._characters.size(); // the view's own protagonist
	runScene(w, s);
	EXPECT_EQ(charactersBefore, view._characters.size());
	EXPECT_EQ(nullptr, view.getCharacterByIndex(5));
	EXPECT_TRUE(away->runtime.valid);
	// The target is kept unscaled because this world runs the first generation.
	EXPECT_EQ(Common::Point(40, 10), away->runtime.finalDest);
}

// Checks the numbers a stored walk begins with, then when a character is created for an object and
// when it is not.
TEST(ScriptWalking, StoredWalkStateSeeds) {
	ScriptWorld w(1);
	GameObject *o = w.addObject(4, 1, Common::Point(10, 20));
	o->verticalOffsetScale = 30;
	// No character is passed, so the state is written to the object itself. From (10, 20) to (4,
	// 30) the distances are 6 and 10 without sign, their sum is 16, and the vertical offset goes
	// from 30 to 12, a difference of 18.
	w.se().seedMoveToPositionState(o, nullptr, Common::Point(4, 30), 12);
	EXPECT_TRUE(o->runtime.valid);
	EXPECT_EQ(6, o->runtime.deltaX);
	EXPECT_EQ(10, o->runtime.deltaY);
	EXPECT_EQ(16, o->runtime.motionDistance);
	EXPECT_EQ(18, o->runtime.verticalOffsetDelta);

	// A new character for an object that never had a walk state keeps its defaults.
	Tovan::View1 &view = w.addView();
	const uint charactersBefore = view._characters.size(); // the view's own protagonist
	GameObject *fresh = w.addObject(6, 1, Common::Point(1, 2));
	Character *c = w.se().getOrCreateCharacter(6);
	ASSERT_NE(nullptr, c);
	// Asking again returns the same character. That is why the count at the end has grown by one
	// only, although four further requests were made.
	EXPECT_EQ(c, w.se().getOrCreateCharacter(6));
	EXPECT_EQ(Common::Point(0, 0), c->finalDest);
	EXPECT_TRUE(c->path.empty());
	EXPECT_EQ(fresh, c->object);
	// Objects of other scenes or without data get none.
	w.addObject(7, 2, Common::Point(0, 0));
	w.addObject(8, 1, Common::Point(0, 0))->dataOffset = 0;
	EXPECT_EQ(nullptr, w.se().getOrCreateCharacter(7));
	EXPECT_EQ(nullptr, w.se().getOrCreateCharacter(8));
	EXPECT_EQ(charactersBefore + 1, view._characters.size());
}

TEST(ScriptWalking, MoveToPositionRefusesAWalkableTargetBehindAWall) {
	// The value at the target decides. A target of 0 beyond the wall is refused with error 21,
	// while a target that itself has the wall's value 250 is accepted.
	const struct {
		byte targetValue;
		uint16 error;
	} cases[] = { { 0, 21 }, { 250, 0 } };
	for (const auto &c : cases) {
		ScriptWorld w(1);
		w.makeWalkMap(0);
		// The wall is the column x = 50 from y = 0 to 199, between the object at (10, 10) and the
		// target at (80, 10).
		w.setWalkPixels(50, 0, 50, 199, 250);
		w.setWalkPixels(80, 10, 80, 10, c.targetValue);
		GameObject *o = w.addObject(2, 1, Common::Point(10, 10));
		ScriptWriter s(false);
		s.emit(0x23, s.ops().object(2).lit(80).lit(10).lit(5));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "target value " << (int)c.targetValue;
		// A refused move must not leave a stored walk in the object.
		EXPECT_EQ(c.error == 0, o->runtime.valid);
	}
}

TEST(ScriptWorldOpcodes, PathfindingOverridesAndOrientation) {
	ScriptWorld w(1);
	w.makeWalkMap(0);
	// Pixel (5, 5) belongs to area 210, so looking it up shows what the override of that area
	// does.
	w.setWalkPixels(5, 5, 5, 5, 210);
	w.addObject(2, 1, Common::Point(0, 0))->dataOffset = 0;
	// The rows share one world and depend on their order: area 210 gets 7, then 9 in its place,
	// then loses its override and reads 255 again. Areas 199 and 240 are refused with error 13 and
	// change nothing.
	const struct {
		uint16 area, active, value;
		uint16 error;
		uint16 walk;
	} cases[] = {
		{ 210, 1, 7, 0, 7 }, { 210, 1, 9, 0, 9 }, { 210, 0, 0, 0, 255 }, { 199, 1, 7, 13, 255 }, { 240, 1, 7, 13, 255 },
	};
	for (const auto &c : cases) {
		ScriptWriter s(false);
		s.emit(0x12, s.ops().lit(c.area).lit(c.active).lit(c.value));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "area " << c.area;
		EXPECT_EQ(c.walk, w.engine()._pathfinding.walkabilityAt(5, 5)) << "area " << c.area;
	}
	// Setting area 210 twice must replace its entry, not add a second one.
	EXPECT_LE(w.engine()._pathfinding.walkOverrides.size(), 1u);

	// Orientations 9 and 16 are accepted, 8 and 17 beside them give error 20. Object 2 has no
	// data, which does not keep its orientation from being set.
	const struct {
		uint16 orientation;
		uint16 error;
	} orientations[] = { { 8, 20 }, { 17, 20 }, { 9, 0 }, { 16, 0 } };
	for (const auto &c : orientations) {
		ScriptWriter s(false);
		s.emit(0x22, s.ops().object(2).lit(c.orientation));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "orientation " << c.orientation;
		if (!c.error) {
			EXPECT_EQ(c.orientation, Tovan::GameObjects::getObjectByIndex(2)->orientation);
		}
	}
}

TEST(ScriptMoveObject, BetweenScenesAndIntoTheInventory) {
	ScriptWorld w(1);
	Tovan::View1 &view = w.addView();
	w.makeWalkMap(0);
	w.addObject(1, 1, Common::Point(10, 10));
	GameObject *item = w.addObject(5, 1, Common::Point(30, 30));
	// The object gets a character first, so that the move to another scene has one to remove.
	ASSERT_NE(nullptr, w.se().getOrCreateCharacter(5));

	// Runs one move as a pass of its own. A destination above 1024 means an inventory: 1025 is
	// 1024 + 1, carried by object 1.
	auto move = [&](uint16 id, uint32 dest, int16 x, int16 y) {
		ScriptWriter s(false);
		s.emit(0x0B, s.ops().object(id).lit(dest).lit(x).lit(y));
		runScene(w, s);
	};
	move(5, 3, 40, 40); // away: the character goes, its walk state stays in the object
	EXPECT_EQ(nullptr, view.getCharacterByIndex(5));
	EXPECT_EQ(3, item->sceneIndex);
	EXPECT_TRUE(item->runtime.valid);
	move(5, 1, 50, 50); // back: a new character at the place
	ASSERT_NE(nullptr, view.getCharacterByIndex(5));
	EXPECT_EQ(Common::Point(50, 50), view.getCharacterByIndex(5)->getPosition());
	move(5, 1025, 0, 0); // into the protagonist's inventory, twice: listed once
	move(5, 1025, 0, 0);
	ASSERT_EQ(1u, view._inventoryItems.size());
	EXPECT_EQ(item, view._inventoryItems[0]);
	// The item is made the one in use, so taking it out of the inventory also has to drop the
	// active item and turn the mouse mode from UseInventory back to Use.
	view._activeInventoryItem = item;
	w.se()._mouseMode = Tovan::Script::UseInventory;
	move(5, 2, 0, 0);
	EXPECT_TRUE(view._inventoryItems.empty());
	EXPECT_EQ(nullptr, view._activeInventoryItem);
	EXPECT_EQ(Tovan::Script::Use, w.se()._mouseMode);
	move(5, 1024 + 77, 0, 0); // a missing carrier
	EXPECT_EQ(25, w.se()._errorCode);
	// The failed move leaves the item in scene 2, where the previous move had put it.
	EXPECT_EQ(2, item->sceneIndex);
}

TEST(ScriptMoveObject, EndsTheMovedObjectsOwnScriptAndWorksWithoutAView) {
	ScriptWorld w(1);
	w.addObject(1, 1, Common::Point(10, 10));
	ScriptWriter own(false);
	own.emit(0x0B, own.ops().object(6).lit(4).lit(1).lit(2));
	own.setVar(210, 1); // never reached: the script ends with the move
	GameObject *o = w.addObject(6, 1, Common::Point(0, 0), own.bytes());
	ScriptWriter later(false);
	later.setVar(211, 1);
	w.addObject(7, 1, Common::Point(0, 0), later.bytes());
	// The scene script is empty, so whatever happens in this pass comes from the scripts of
	// objects 6 and 7.
	runScene(w, ScriptWriter(false));
	EXPECT_EQ(0, w.se()._errorCode);
	EXPECT_EQ(4, o->sceneIndex);
	EXPECT_EQ(Common::Point(1, 2), o->position);
	EXPECT_EQ(0u, w.se().getVariableValue(210));
	EXPECT_EQ(1u, w.se().getVariableValue(211)); // the pass goes on with the next object
}

// Object 3 opens the panel in the middle of its script and object 4 has a script after it.
// Variables 220 and 221 tell whether the rest of the first and the whole second have run.
TEST(ScriptInventoryPanel, OpenEndsThePassAndClosingResumesBehindIt) {
	ScriptWorld w(1);
	Tovan::View1 &view = w.addView();
	w.addObject(1, 1, Common::Point(10, 10));
	ScriptWriter opener(false);
	opener.emit(0x29, opener.ops().object(1));
	opener.setVar(220, 1);
	w.addObject(3, 1, Common::Point(0, 0), opener.bytes());
	ScriptWriter later(false);
	later.setVar(221, 1);
	w.addObject(4, 1, Common::Point(0, 0), later.bytes());
	w.se()._mouseMode = Tovan::Script::UseInventory;
	runScene(w, ScriptWriter(false));

	ScriptExecutor &se = w.se();
	EXPECT_FALSE(se.isExecuting());
	EXPECT_EQ(0u, se.getVariableValue(220));
	EXPECT_EQ(0u, se.getVariableValue(221)); // no further object ran in that pass
	EXPECT_TRUE(se._inventoryOpen);
	EXPECT_EQ(1, se._inventoryOwner);
	// The mode was UseInventory when the panel opened, but Use is what the panel remembers.
	EXPECT_EQ(Tovan::Script::Use, se._inventoryMouseMode);
	EXPECT_EQ(2, view._panelState);

	// What the view does when the panel closes.
	se._inventoryOpen = false;
	se._inventoryOwner = 0;
	// Restoring the context only selects object 3 again; the run after it executes the rest of
	// that script and then object 4.
	se.restoreOpenInventoryScriptContext();
	EXPECT_EQ(3, se.getExecutingObjectId());
	se.run(false);
	EXPECT_EQ(1u, se.getVariableValue(220));
	EXPECT_EQ(1u, se.getVariableValue(221));

	// A missing object still ends the pass after error 25.
	ScriptWriter bad(false);
	bad.emit(0x29, bad.ops().object(99));
	bad.setVar(222, 1);
	runScene(w, bad);
	EXPECT_EQ(25, se._errorCode);
	EXPECT_EQ(0u, se.getVariableValue(222));
}

// Every row must fail with its error, keep scene 1 and stop the script before variable 230 is set.
// The scene number, the mode and the speed are each tried with refused values.
TEST(ScriptSceneChange, BadArgumentsKeepTheScene) {
	const struct {
		int version;
		uint32 scene;
		uint16 mode, speed;
		uint16 error;
	} cases[] = {
		{ 1, 0, 1, 0, 3 }, { 1, 513, 1, 0, 3 }, { 1, 2, 0, 65, 38 }, { 1, 2, 0, 0, 38 }, { 1, 2, 2, 1, 4 }, { 2, 600, 0, 0, 3 },
	};
	for (const auto &c : cases) {
		ScriptWorld w(c.version);
		ScriptWriter s(c.version == 2);
		// The first generation reads three operands here and the second only the scene, so each
		// script has to be written to match.
		if (c.version == 1)
			s.emit(0x0C, s.ops().lit(c.scene).lit(c.mode).lit(c.speed));
		else
			s.emit(0x0C, s.ops().lit(c.scene));
		s.setVar(230, 1);
		w.se().startFrameWait(0);
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << "scene " << c.scene << " mode " << c.mode << " speed " << c.speed;
		EXPECT_EQ(1u, Tovan::Scenes::instance().currentScene);
		EXPECT_EQ(0u, w.se().getVariableValue(230));
		EXPECT_FALSE(w.se().isFrameWaitActive()); // a pending frame wait is ended
	}
}

TEST(ScriptInventory, CheckAndClearActorInventory) {
	ScriptWorld w(1);
	Tovan::View1 &view = w.addView();
	w.addObject(1, 1, Common::Point(0, 0));
	GameObject *key = w.addObject(5, 1025, Common::Point(0, 0));
	GameObject *coin = w.addObject(6, 1025, Common::Point(0, 0));
	GameObject *other = w.addObject(7, 1026, Common::Point(0, 0));
	// The inventory on show is that of object 1, which carries objects 5 and 6; object 7 is
	// carried by object 2.
	view._inventorySource = Tovan::GameObjects::getObjectByIndex(1);
	view._activeInventoryItem = coin;

	ScriptWriter s(false);
	// The check leaves its answer for the condition after it, so variable 240 is set only if
	// object 5 is found in inventory 1025.
	s.emit(0x2C, s.ops().object(5).lit(1025));
	s.emit(0x04, s.ops().special(0x28));
	s.setVar(240, 1);
	s.endIf();
	s.emit(0x4C);
	runScene(w, s);
	EXPECT_EQ(1u, w.se().getVariableValue(240));
	// Cleared items go to scene 0, while the item of the other carrier stays where it is.
	EXPECT_EQ(0, key->sceneIndex);
	EXPECT_EQ(0, coin->sceneIndex);
	EXPECT_EQ(1026, other->sceneIndex);
	EXPECT_TRUE(view._inventoryItems.empty());
	EXPECT_EQ(nullptr, view._activeInventoryItem);
}

TEST(ScriptPalette, DarknessIsLimited) {
	const struct {
		int16 value;
		uint16 expected;
	} cases[] = { { -5, 0 }, { 150, 100 }, { 40, 40 } };
	// The value is limited to 0 to 100 and read as signed: -5 is written as 65531, which would end
	// as 100 if it were taken as unsigned.
	for (const auto &c : cases) {
		ScriptWorld w(1);
		Tovan::View1 &view = w.addView();
		// Reset first, so that the expectation below proves that the opcode asked for the palette
		// update.
		view._palettePending = false;
		ScriptWriter s(false);
		s.emit(0x31, s.ops().lit((uint16)c.value));
		runScene(w, s);
		EXPECT_EQ(c.expected, w.engine()._paletteDarkness) << c.value;
		EXPECT_TRUE(view._palettePending);
	}
}

} // namespace

TEST(ScriptWalking, PickupInProgressStepsOverTheOperands) {
	for (int version : {1, 2}) {
		ScriptWorld w(version);
		w.addView();
		w.addObject(1, 1, Common::Point(20, 20));
		w.addObject(3, 1, Common::Point(40, 20));
		// The operands of a second pickup hide a complete setVar instruction: run as code they
		// would set variable 201.
		ScriptWriter hidden(version == 2);
		hidden.setVar(201, 7);
		TovanTest::Operands ops(version == 2);
		for (byte b : hidden.bytes())
			ops.b(b);
		ScriptWriter s(version == 2);
		s.emit(0x19, ops);
		s.setVar(200, 1);
		ScriptExecutor &se = w.se();
		// With a pickup under way the opcode does nothing, but it still has to move past exactly
		// its own operands, whose size depends on the generation.
		se._pickupInProgress = true;
		runScene(w, s);
		// Variable 200 is set only if reading went on at the instruction right behind the
		// operands.
		EXPECT_EQ(1u, se.getVariableValue(200)) << "version " << version;
		EXPECT_EQ(0u, se.getVariableValue(201)) << "version " << version << ": operands ran as code";
		EXPECT_EQ(0, se._walkTarget);
	}
}
