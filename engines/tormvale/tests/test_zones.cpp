#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/path_graphs.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/path.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// The descriptions' text resource "X_TZONE" (slot 0), an actor animation and a scene program
// of ten scripts that sleep and two that wait at a zone.
class TormvaleZones : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		Common::Array<Bytes> scripts;
		for (int i = 0; i < 10; i++)
			scripts.push_back(Asm().sleep(30000).bytes());
		// Scripts 10 and 11 wait for actor 0 to enter, or to leave, zone 0, then count in global
		// variable 1.
		for (int16 flag = 0; flag < 2; flag++)
			scripts.push_back(Asm().op(k_op_setScriptZoneEnterLeaveFlag).k(flag).k(0).k(0).incGlobal(1).sleep(30000).bytes());
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "E_TZONE", 0, TextBuilder().item("DOOR", { { "A door" } })
		                                                    .item("ME", { { "Myself" } })
		                                                    .build() },
		                                { "SA02", 0, walkingActorAnimation(5, 2) },
		                                { "SM02", 2, scriptBytes(scripts) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->clearActors();
		ASSERT_EQ(12, engine->loadScriptProgram("SM02", 2, 0));
		engine->_frameTicks = engine->_animationFrameTicks = 2;
		engine->_currMouseCursor = 0;
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	int16 textZone(int16 x1, int16 y1, int16 x2, int16 y2, int16 cursor, const char *id) {
		const Common::String pak = "X_TZONE", name = id;
		return engine->addZone(x1, y1, x2, y2, cursor, &pak, 0, &name);
	}
	// Pixels of the description strip that are not colour 0.
	uint stripInk() {
		uint n = 0;
		for (int y = 398; y < 480; y++) {
			for (int x = 0; x < 640; x++)
				n += *(const byte *)engine->_screen->getScreen()->getBasePtr(x, y) != 0;
		}
		return n;
	}

	// The description strip's pixels as they are, read without drawing.
	Common::Array<byte> strip() const {
		Common::Array<byte> pixels;
		for (int y = 398; y < 480; y++) {
			const byte *row = (const byte *)engine->_screen->frame().getBasePtr(0, y);
			for (int x = 0; x < 640; x++)
				pixels.push_back(row[x]);
		}
		return pixels;
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleZones, HoverTakesTheLowestZoneAndTheMainActorsOwnLast) {
	TormvaleEngine &e = *engine;
	EXPECT_EQ(0, textZone(10, 10, 50, 50, 3, "DOOR"));
	EXPECT_EQ(1, textZone(30, 30, 80, 80, -1, "ME"));
	const int16 actor = e.addActor("SA02", 0, 4, -1, 200, 100); // box (198, 90)-(202, 100)
	e.setMainActor(actor);
	const Common::String pak = "X_TZONE";
	EXPECT_EQ(2, e.addActorZone(actor, 7, pak, 0, "ME"));
	EXPECT_EQ(3, e.addZone(195, 95, 300, 300, 5, nullptr, -1, nullptr));

	struct Case {
		const char *name;
		int16 x, y;
		int16 zone;
		bool cursorSet;
		int16 cursor;
		bool shown;
		bool ink;
	};
	const Case cases[] = {
		{ "a door", 20, 20, 0, true, 3, true, true },
		{ "its border", 10, 50, 0, true, 3, true, true },
		{ "two zones: the lower slot", 40, 40, 0, true, 3, true, true },
		{ "the second, without a cursor", 60, 60, 1, false, -1, true, true },
		{ "no text: strip cleared, flag kept", 250, 250, 3, true, 5, true, false },
		{ "the main actor's zone alone", 199, 92, 2, false, -1, true, true },
		{ "the main actor's zone under another", 199, 97, 3, true, 5, true, false },
		{ "nothing", 500, 10, -1, false, -1, false, false },
		{ "nothing again", 500, 20, -1, false, -1, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		e.updateZones(c.x, c.y);
		EXPECT_EQ(c.zone, e._currZoneIndex);
		EXPECT_EQ(c.cursorSet, e._zoneCursorSet);
		EXPECT_EQ(c.cursor, e._zoneCursor);
		EXPECT_EQ(c.shown, e._zoneDescriptionShown);
		EXPECT_EQ(c.ink, stripInk() > 0);
	}
	// A zone whose cursor is the one shown asks for nothing new.
	e._currMouseCursor = 3;
	e._zoneCursorSet = false;
	e._zoneCursor = -1;
	e.updateZones(20, 20);
	EXPECT_FALSE(e._zoneCursorSet);
	EXPECT_EQ(-1, e._zoneCursor);

	// The actor's zone follows its sprite.
	e.actorPutAtPos(actor, 400, 300);
	e.updateZones(399, 295);
	EXPECT_EQ(2, e._currZoneIndex);
	EXPECT_EQ(398, e._zones[2].x1);

	// Hovering is inclusive, being in a zone is not.
	EXPECT_EQ(0, e.isPointInZone(10, 10, 0));
	EXPECT_EQ(0, e.isPointInZone(50, 20, 0));
	EXPECT_EQ(1, e.isPointInZone(11, 11, 0));
	EXPECT_EQ(0, e.isPointInZone(11, 11, 9));

	// Removing the actor removes its zone; removing a zone frees its text.
	const int16 textSlot = e._zones[0].textSlot;
	EXPECT_EQ(textSlot, e._zones[2].textSlot); // one text resource, one holder a zone
	const int32 holders = e._res->getRefCount(textSlot);
	e.clearActor(actor);
	EXPECT_FALSE(e._zones[2].used);
	EXPECT_EQ(holders - 1, e._res->getRefCount(textSlot));
	e.removeZone(0);
	EXPECT_FALSE(e._zones[0].used);
	EXPECT_EQ(holders - 2, e._res->getRefCount(textSlot));
}

// A description hovered again leaves the strip as it was drawn, unless something else drew on
// it since or another description or other colours are asked for: then it is drawn anew.
TEST_F(TormvaleZones, TheDescriptionStripIsDrawnAgainWhenSomethingChanged) {
	TormvaleEngine &e = *engine;
	textZone(10, 10, 50, 50, 3, "DOOR");
	textZone(100, 10, 150, 50, 3, "ME");
	// The fixture font's glyphs are 1s: value 1 takes the description's ink.
	e._fonts[e._mainFont].colorIndex2 = 1;
	e.updateZones(20, 20);
	const Common::Array<byte> door = strip();
	ASSERT_NE(Common::Array<byte>(door.size(), 0), door);
	const FontColorDef colours = e._textDisplayColors[3];
	const struct {
		const char *name;
		int16 fillTop, fillBottom; // rows filled with colour 9 before hovering again (-1: none)
		int16 x; // where the pointer hovers then
		byte shift; // added to the description colours then
		bool showsDoor; // whether the strip then shows the door's description as at first
	} cases[] = {
		{ "nothing changed", -1, -1, 20, 0, true },
		{ "the strip drawn over", 398, 479, 20, 0, true },
		{ "one row of it drawn over", 470, 470, 20, 0, true },
		{ "another description", -1, -1, 120, 0, false },
		{ "other colours", -1, -1, 20, 1, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		e._textDisplayColors[3] = colours;
		e.updateZones(20, 20);
		if (c.fillTop >= 0)
			e._screen->fillRect(0, c.fillTop, 639, c.fillBottom, 9);
		e._textDisplayColors[3].ink = (byte)(colours.ink + c.shift);
		e._textDisplayColors[3].outline = (byte)(colours.outline + c.shift);
		e.updateZones(c.x, 20);
		const Common::Array<byte> now = strip();
		EXPECT_EQ(c.showsDoor, now == door);
		uint nines = 0;
		for (byte p : now)
			nines += p == 9;
		EXPECT_EQ(0u, nines);
	}
}

TEST_F(TormvaleZones, ActionSearchWithFallbacks) {
	TormvaleEngine &e = *engine;
	const int16 zone = textZone(10, 10, 50, 50, -1, "DOOR");
	EXPECT_EQ(0, e.addZoneAction(zone, 1, -1, 5, 0, -1, -1, -1));
	EXPECT_EQ(1, e.addZoneAction(zone, 6, -1, 6, 0, 2, 7, -1)); // names a scene change
	e.setZoneActionScript(1, 7);
	EXPECT_EQ(2, e.addZoneAction(zone, 9, -1, 8, 0, -1, -1, 4));
	EXPECT_EQ(3, e.addZoneAction(zone, 1, -1, 9, 0, -1, -1, -1));

	struct Case {
		const char *name;
		int16 type, item;
		int16 action;
		int16 script;
		int16 value; // 99: not looked at
	};
	const Case cases[] = {
		{ "look: the lowest slot", 1, -1, 0, 5, -1 },
		{ "act", 6, -1, 1, 6, 99 },
		{ "item 4 has its action", 9, 4, 2, 8, 99 },
		{ "item 5 takes the fallback", 9, 5, 1, 7, 5 },
		{ "exit takes the fallback", 3, -1, 1, 7, -3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		e.updateZones(20, 20);
		e._inventoryItemCursor = c.item;
		e._currZoneAction.status = 0;
		e._zoneActionFlag = true;
		EXPECT_EQ(c.action, e.checkZoneAction(c.type));
		EXPECT_EQ(1, e._currZoneAction.status);
		EXPECT_EQ(c.action, e._currZoneAction.zoneActionIndex);
		EXPECT_EQ(c.script, e._currZoneAction.scriptIndex);
		EXPECT_FALSE(e._zoneActionFlag);
		if (c.value != 99) {
			EXPECT_EQ(c.value, e._fallbackZoneActionValue);
		}
	}
	// A fallback never changes the scene; the direct act does.
	e.checkZoneAction(3);
	EXPECT_EQ(-1, e._currZoneAction.moduleIndex);
	e.checkZoneAction(6);
	EXPECT_EQ(2, e._currZoneAction.moduleIndex);
	EXPECT_EQ(7, e._currZoneAction.sceneIndex);

	// Nothing under the pointer: nothing found, and a queued action is dropped.
	e.updateZones(500, 20);
	EXPECT_EQ(-1, e.checkZoneAction(1));
	EXPECT_EQ(0, e._currZoneAction.status);
	// While an action's script runs, clicks do nothing.
	e.updateZones(20, 20);
	e._currZoneAction.status = 2;
	e._currZoneAction.scriptIndex = 5;
	EXPECT_EQ(-1, e.checkZoneAction(6));
	EXPECT_EQ(5, e._currZoneAction.scriptIndex);
}

TEST_F(TormvaleZones, QueuedActionsFireWhenTheActorHasArrived) {
	TormvaleEngine &e = *engine;
	addPathGraph(*e._pathSystem, twoTriangles());
	e._pathSystem->buildPathSystem();
	e._pathSystem->setPathSystemBuilt(true);
	const int16 actor = e.addActor("SA02", 0, 4, -1, 200, 50);
	e.setMainActor(actor);
	const int16 door = textZone(280, 90, 320, 120, -1, "DOOR");
	const int16 look = e.addZoneAction(door, 1, 1, 3, 0, -1, -1, -1); // walk to node 1 (300, 100)
	const int16 exit = e.addZoneAction(door, 3, -1, -1, 0, 2, 40, -1);
	const int16 exitScript = e.addZoneAction(door, 6, -1, 4, 0, 2, 41, -1);

	e.updateZones(300, 100);
	ASSERT_EQ(look, e.checkZoneAction(1));
	EXPECT_EQ(2, e.getActorWalkStepsLeft(actor));
	e.checkQueuedZoneAction();
	EXPECT_EQ(1, e._currZoneAction.status); // still walking
	int frames = 0;
	while (e.getActorWalkStepsLeft(actor) > 0 && frames < 100) {
		e.updateActors();
		e.checkQueuedZoneAction();
		frames++;
	}
	EXPECT_EQ(1, e.getActor(actor).currNode);
	e.updateActors(); // the standing list plays its one frame: no longer busy
	e.checkQueuedZoneAction();
	EXPECT_EQ(2, e._currZoneAction.status);
	EXPECT_EQ(kScriptRunning, e.getScript(0, 3).status);
	EXPECT_EQ(-1, e._currZoneAction.nodeIndex);
	EXPECT_EQ(-1, e._newModuleNum);

	// An exit without a script: the scene change at once, the action finished.
	e._currZoneAction.status = 0;
	ASSERT_EQ(exit, e.checkZoneAction(3));
	e.checkQueuedZoneAction();
	EXPECT_EQ(0, e._currZoneAction.status);
	EXPECT_TRUE(e._zoneActionFlag);
	EXPECT_EQ(2, e._newModuleNum);
	EXPECT_EQ(40, e._newSceneNum);

	// With a script the scene change waits for it.
	ASSERT_EQ(exitScript, e.checkZoneAction(6));
	e.checkQueuedZoneAction();
	EXPECT_EQ(2, e._currZoneAction.status);
	EXPECT_EQ(41, e._newSceneNum);
	EXPECT_FALSE(e.isLeaveSceneScriptFinished());

	e.clearZoneActions();
	EXPECT_EQ(0, e._currZoneAction.status);
	EXPECT_EQ(-1, e.updateZoneActions(1));
}

TEST_F(TormvaleZones, ClicksWalkTheMainActorOrQueueTheLook) {
	TormvaleEngine &e = *engine;
	e._menuActive = false;
	e._gameStarted = true;
	e._inputReady = true;
	addPathGraph(*e._pathSystem, twoTriangles());
	e._pathSystem->buildPathSystem();
	e._pathSystem->setPathSystemBuilt(true);
	const int16 actor = e.addActor("SA02", 0, 4, -1, 200, 50);
	e.setMainActor(actor);
	const int16 door = textZone(280, 90, 320, 120, -1, "DOOR");
	e.addZoneAction(door, 1, 1, 3, 0, -1, -1, -1);

	// A floor click: no zone, no walk-to action, so the main actor walks there over both triangles.
	e.updateZones(200, 150);
	host().events().addClick(0, 200, 150);
	e.updateEvents();
	e.handleInput((int16)e._mouseX, (int16)e._mouseY);
	EXPECT_EQ(2, e.getActorWalkStepsLeft(actor));
	int frames = 0;
	while (e.getActorWalkStepsLeft(actor) > 0 && frames++ < 100)
		e.updateActors();
	EXPECT_EQ(200, e._actorSprites[actor].x);
	EXPECT_EQ(150, e._actorSprites[actor].y);

	// A click on the door queues its look action and walks the actor to the action's node; the
	// script starts once it stands there.
	e._mouseWaitRelease = false;
	e.updateEvents();
	e.updateZones(300, 100);
	EXPECT_TRUE(e._zoneDescriptionShown);
	host().events().addClick(0, 300, 100);
	e.updateEvents();
	e.handleInput((int16)e._mouseX, (int16)e._mouseY);
	EXPECT_EQ(1, e._currZoneAction.status);
	EXPECT_LT(0, e.getActorWalkStepsLeft(actor));
	frames = 0;
	while (e._currZoneAction.status == 1 && frames++ < 200) {
		e.updateActors();
		e.updateEvents();
		e.handleInput((int16)e._mouseX, (int16)e._mouseY);
	}
	EXPECT_EQ(2, e._currZoneAction.status);
	EXPECT_EQ(300, e._actorSprites[actor].x);
	EXPECT_EQ(100, e._actorSprites[actor].y);
	EXPECT_EQ(kScriptRunning, e.getScript(0, 3).status);
}

TEST_F(TormvaleZones, ScriptsWaitForAnActorToEnterOrLeaveAZone) {
	TormvaleEngine &e = *engine;
	const int16 actor = e.addActor("SA02", 0, 4, -1, 100, 100);
	ASSERT_EQ(0, actor);
	ASSERT_EQ(0, textZone(280, 90, 320, 120, -1, "DOOR"));
	const struct {
		const char *name;
		int16 script;
		int16 x, y;   // where the actor stands when the wait begins
		int16 laterX, laterY; // where it goes after the second step
		int16 afterSecond, afterThird;
	} cases[] = {
		// Already inside: the wait ends at the next step, which goes on to the next instruction.
		{ "enter, already inside", 10, 300, 100, 300, 100, 1, 1 },
		{ "enter, from outside", 10, 100, 100, 300, 100, 0, 1 },
		// The zone's edges lie outside it.
		{ "enter, on the left edge", 10, 280, 100, 281, 100, 0, 1 },
		{ "enter, on the bottom edge", 10, 300, 120, 300, 120, 0, 0 },
		{ "leave, already outside", 11, 100, 100, 100, 100, 1, 1 },
		{ "leave, from inside", 11, 300, 100, 320, 100, 0, 1 },
		{ "leave, staying inside", 11, 300, 100, 319, 119, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		e.setGlobalScriptVar(1, 0);
		e._actorSprites[actor].x = c.x;
		e._actorSprites[actor].y = c.y;
		e.startScript(0, c.script);
		e.runScripts(0);
		const Script &s = e.getScript(0, c.script);
		EXPECT_EQ(kScriptWaitZone, s.status);
		EXPECT_EQ(actor, s.waitActorIndex);
		EXPECT_EQ(0, s.zoneIndex);
		EXPECT_EQ(c.script == 10 ? 1 : 0, s.waitForZoneEnter);
		EXPECT_EQ(0, e.getGlobalScriptVar(1));
		e.runScripts(0);
		EXPECT_EQ(c.afterSecond, e.getGlobalScriptVar(1));
		e._actorSprites[actor].x = c.laterX;
		e._actorSprites[actor].y = c.laterY;
		e.runScripts(0);
		EXPECT_EQ(c.afterThird, e.getGlobalScriptVar(1));
		if (c.afterThird) {
			EXPECT_EQ(-1, s.waitActorIndex);
			EXPECT_EQ(-1, s.zoneIndex);
		}
		e.stopScript(0, c.script);
	}
}
