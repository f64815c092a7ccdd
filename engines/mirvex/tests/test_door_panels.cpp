// The passage panels: doors, airlocks (with the breach), the elevator of both editions and the
// teleporter booth, and the world's door and airlock openers.

#include <gtest/gtest.h>

#include "common/events.h"
#include "testing/testing.h"

#include "fixtures/panel_rig.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

Common::StringArray words(std::initializer_list<const char *> list) {
	Common::StringArray out;
	for (const char *w : list)
		out.push_back(w);
	return out;
}

TEST(MirvexPassagePanels, DoorsOpenAndCloseByEdition) {
	const struct {
		MirvexEdition edition;
		int frames;
		Common::StringArray opening, closing;
	} cases[] = {
		{ kEditionDOS, 4, words({ "1", "2", "3", "4" }), words({ "4", "3", "2", "1" }) },
		{ kEditionMac, 4, words({ "2", "3", "4" }), words({ "3", "2", "1" }) },
		{ kEditionMac, 1, words({ "1" }), words({ "1" }) },
	};
	for (const auto &c : cases) {
		PanelRig r(c.edition);
		ASSERT_TRUE(r.open("door", actionPanel(c.edition == kEditionMac, 3, { { 2, c.frames } })));
		MirvexEngine &e = r.e();
		r.watch({ 2 });
		r.click(1);
		EXPECT_TRUE(e._animationRunning) << "the way through is shut";
		r.click(3);
		EXPECT_EQ(r.steps, c.opening) << c.edition << " " << c.frames;
		if (r.stepTimes.size() > 1) {
			EXPECT_EQ(r.stepTimes[1] - r.stepTimes[0], 80u);
		}
		EXPECT_EQ(e._panelDoor, 1);
		r.takeSteps();
		r.click(3);
		EXPECT_EQ(r.takeSteps(), c.closing);
		EXPECT_EQ(e._panelDoor, 0);
		EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 25, 25 }));
		r.click(3);
		r.click(1);
		EXPECT_EQ(e.panelResult, 1);
		EXPECT_FALSE(e._animationRunning);
	}
}

// Level 1: the airlock operated on side x + 1 of (2, 2), another on side y + 1 of (5, 5).
MapBuilder airlockMaps() {
	MapBuilder maps;
	maps.level(1).box(0, 0, 8, 8).door(2, 2, kSlotXPlus, true, kFeatureAirlock).door(5, 5, kSlotYPlus, true, kFeatureAirlock).start(2, 2, 0);
	return maps;
}

TEST(MirvexPassagePanels, TheAirlockLeverAndTheBreach) {
	const struct {
		int32 power, unlocked;
		bool wall, otherOpen;
		bool opens, breach;
	} cases[] = {
		{ 2, 1, true, false, true, false },
		{ 1, 1, true, false, true, false }, // emergency power is power
		{ 2, 1, true, true, true, true },   // two airlocks open at once
		{ 0, 1, true, false, false, false },
		{ 2, 0, true, false, false, false }, // the security keypad not used yet
		{ 2, 1, false, false, false, false },
	};
	for (const auto &c : cases) {
		PanelRig r(kEditionDOS, airlockMaps());
		MirvexEngine &e = r.e();
		if (c.otherOpen) {
			ASSERT_TRUE(e.setDoorState(5, 5, kSlotYPlus, 0));
		}
		ASSERT_TRUE(r.open("airlock", actionPanel(false, 2, { { 2, 3 } })));
		e.corePower[0] = c.power;
		e.unlocked = c.unlocked;
		if (c.wall) {
			e.airlockWall[0] = e.airlockWall[1] = 2;
			e.airlockWall[2] = kSlotXPlus;
		}
		r.watch({ 2 });
		r.click(1);
		const auto what = testing::Message() << c.power << " " << c.unlocked << " " << c.wall << " " << c.otherOpen;
		EXPECT_EQ(r.takeSteps(), c.opens ? words({ "1", "2", "3" }) : Common::StringArray()) << what;
		EXPECT_EQ(r.takeSounds(), c.opens ? Common::Array<int>({ 1 }) : Common::Array<int>()) << what;
		EXPECT_EQ(e.map().features[2][2][kSlotXPlus].closed, c.opens ? 0 : 1) << what;
		EXPECT_EQ(e.map().features[3][2][kSlotXMinus].closed, c.opens ? 0 : 1) << "the same wall from the next cell";
		EXPECT_EQ(e._panelDoor, c.opens ? 1 : 0);
		EXPECT_EQ(e.airlockBreach, c.breach) << what;
		EXPECT_EQ(e._animationRunning, !c.breach) << what;
		EXPECT_EQ(e.panelResult, 0);
		if (!c.opens || c.breach)
			continue;
		// Open: the door lets the player through; the lever closes it again.
		r.click(1);
		EXPECT_EQ(r.takeSteps(), words({ "3", "2", "1" }));
		EXPECT_EQ(e.map().features[2][2][kSlotXPlus].closed, 1);
		EXPECT_EQ(e.map().openAirlocks, 0);
		r.click(2);
		EXPECT_TRUE(e._animationRunning) << "shut";
		r.click(1);
		r.click(2);
		EXPECT_EQ(e.panelResult, 1);
		EXPECT_FALSE(e._animationRunning);
	}
	// Without a recorded wall the door flag tells whether it is open; the lever cannot move it.
	PanelRig r(kEditionMac);
	ASSERT_TRUE(r.open("airlock", actionPanel(true, 3)));
	r.e().unlocked = 1;
	r.e()._panelDoor = 1;
	r.click(2); // the Macintosh lever
	EXPECT_TRUE(r.takeSounds().empty());
	r.click(3); // the Macintosh door
	EXPECT_EQ(r.e().panelResult, 1);
	EXPECT_FALSE(r.e()._animationRunning);
}

// The world's opener: walking into the airlock, pulling the lever and going through the door, or
// dying of the breach when another airlock stands open.
TEST(MirvexPassagePanels, WalkingThroughAnAirlock) {
	for (bool otherOpen : { false, true }) {
		PanelRig r(kEditionDOS, airlockMaps());
		MirvexEngine &e = r.e();
		ASSERT_TRUE(r.write("airlock", actionPanel(false, 2, { { 2, 3 } })));
		if (otherOpen) {
			ASSERT_TRUE(e.setDoorState(5, 5, kSlotYPlus, 0));
		}
		e.unlocked = 1;
		e._player.heading = 0; // toward x + 1
		const Common::Point o = e.panelOrigin();
		const uint32 t = r.rig().host().millis();
		Common::Point lever = actionSpriteAt(1), door = actionSpriteAt(2);
		lever += o + Common::Point(2, 2);
		door += o + Common::Point(2, 2);
		r.rig().events().at(t + 100).button(false, false, lever.x, lever.y).button(false, true, lever.x, lever.y);
		r.rig().events().at(t + 800).button(false, false, door.x, door.y).button(false, true, door.x, door.y);
		r.rig().events().at(t + 3000).quit();
		r.rig().take();
		e.stepPlayer(1);
		const Common::StringArray calls = only(r.rig().take(), { "loadAnimation", "terminateGame", "deleteAnimation" });
		// Loading replaces the panel before, closing frees it after.
		EXPECT_EQ(calls, otherOpen ? words({ "loadAnimation airlock", "deleteAnimation", "deleteAnimation", "terminateGame 1" })
		                           : words({ "loadAnimation airlock", "deleteAnimation", "deleteAnimation" }));
		EXPECT_EQ(e._player.cellX, otherOpen ? 2 : 3);
		EXPECT_EQ(Common::Array<int32>(e.airlockWall, 3), Common::Array<int32>({ -1, -1, -1 }));
		// The panel closed by itself; after a breach the death screen waits for its answer (the quit).
		if (!otherOpen) {
			EXPECT_LT(r.rig().host().millis(), t + 3000) << "the panel closed by itself";
		}
	}
}

TEST(MirvexPassagePanels, WalkingThroughADoor) {
	MapBuilder maps;
	maps.level(1).box(0, 0, 4, 4).door(1, 1, kSlotXPlus, true).start(1, 1, 0);
	PanelRig r(kEditionDOS, maps);
	MirvexEngine &e = r.e();
	ASSERT_TRUE(r.write("door", actionPanel(false, 3, { { 2, 4 } })));
	const Common::Point o = e.panelOrigin();
	Common::Point handle = actionSpriteAt(3), through = actionSpriteAt(1);
	handle += o + Common::Point(2, 2);
	through += o + Common::Point(2, 2);
	const uint32 t = r.rig().host().millis();
	// The way through before the door is opened does nothing.
	r.rig().events().at(t + 100).button(false, false, through.x, through.y).button(false, true, through.x, through.y);
	r.rig().events().at(t + 400).button(false, false, handle.x, handle.y).button(false, true, handle.x, handle.y);
	r.rig().events().at(t + 1000).button(false, false, through.x, through.y).button(false, true, through.x, through.y);
	r.rig().events().at(t + 3000).quit();
	r.watch({ 2 });
	e.stepPlayer(1);
	EXPECT_EQ(e._player.cellX, 2);
	EXPECT_EQ(e.map().features[1][1][kSlotXPlus].closed, 0);
	EXPECT_EQ(r.steps.front(), "1") << "the opener shows the door shut";
	EXPECT_LT(r.rig().host().millis(), t + 3000);
}

TEST(MirvexPassagePanels, RidingTheMacintoshElevator) {
	PanelRig r(kEditionMac);
	ASSERT_TRUE(r.open("elevator2", actionPanel(true, 9, { { 3, 5 }, { 4, 5 } })));
	MirvexEngine &e = r.e();
	e.level = 5;
	e.elevatorFloor = 4;
	r.watch({ 2, 3, 4 }, true);
	e.setObjectState(3, 5);
	e.setObjectState(4, 5);
	r.click(6); // floor 2
	// Doors shut, the ride down with the indicator and the level colours of the floors passed,
	// doors open, the button let go.
	EXPECT_EQ(r.takeSteps(), words({ "1 4 4 L5", "1 3 3 L5", "1 2 2 L5", "1 1 1 L5", "4 1 1 L5", "3 1 1 L4", "2 1 1 L3",
	                                 "2 2 2 L5", "2 3 3 L5", "2 4 4 L5", "2 5 5 L5", "2 5 5 L5" }));
	EXPECT_EQ(e.elevatorFloor, 2);
	EXPECT_EQ(e.level, 5);
	EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 10, 10 }));
	// The button of the floor the car is on is only let go.
	e.setObjectState(6, 2);
	r.click(6);
	EXPECT_EQ(r.takeSteps(), words({ "2 5 5 L5" }));
	EXPECT_TRUE(r.takeSounds().empty());
	EXPECT_EQ(e.objectState(6), 1);
	// Up from floor 0 (level 1): no indicator frame for floor 0.
	e.elevatorFloor = 0;
	e.setObjectState(2, 7);
	r.click(5);
	const Common::StringArray up = r.takeSteps();
	ASSERT_EQ(up.size(), 4u + 2u + 4u + 1u);
	EXPECT_EQ(up[4], "7 1 1 L1");
	EXPECT_EQ(up[5], "1 1 1 L2");
	EXPECT_TRUE(e._animationRunning);
	r.click(1);
	EXPECT_FALSE(e._animationRunning);
}

TEST(MirvexPassagePanels, EnteringTheMacintoshElevator) {
	const struct {
		bool doorOpen, insideFile;
		int32 result;
		bool running;
	} cases[] = {
		{ true, true, 2, true },    // in: the inside panel carries on
		{ true, false, 0, false },  // no inside panel: the player stays
		{ false, true, 0, false },  // the doors shut: leaving
	};
	for (const auto &c : cases) {
		PanelRig r(kEditionMac);
		ASSERT_TRUE(r.open("elevator", actionPanel(true, 4, { { 2, 5 }, { 3, 5 } })));
		if (c.insideFile) {
			ASSERT_TRUE(r.write("elevator2", actionPanel(true, 9, { { 3, 5 }, { 4, 5 } })));
		}
		MirvexEngine &e = r.e();
		e.elevatorFloor = 3;
		r.watch({ 2, 3 });
		if (c.doorOpen) {
			r.click(4);
			EXPECT_EQ(r.takeSteps(), words({ "2 2", "3 3", "4 4", "5 5" }));
			EXPECT_EQ(e._panelDoor, 1);
		}
		r.click(1);
		EXPECT_EQ(e.panelResult, c.result) << c.doorOpen << c.insideFile;
		EXPECT_EQ(e._animationRunning, c.running) << c.doorOpen << c.insideFile;
		if (c.result == 2) {
			EXPECT_EQ(e.animationName, "elevator2");
			EXPECT_EQ(e.animSprites.size(), 9u);
			EXPECT_EQ(r.takeSteps(), words({ "3 5" })) << "the indicator at the car's floor, the doors open";
			EXPECT_EQ(e.objectState(4), 5);
		}
	}
	// Shutting the doors again.
	PanelRig r(kEditionMac);
	ASSERT_TRUE(r.open("elev", actionPanel(true, 4, { { 2, 5 }, { 3, 5 } })));
	r.e()._panelDoor = 1;
	r.e().setObjectState(2, 5);
	r.e().setObjectState(3, 5);
	r.watch({ 2, 3 });
	r.click(4);
	EXPECT_EQ(r.takeSteps(), words({ "4 4", "3 3", "2 2", "1 1" }));
	EXPECT_EQ(r.e()._panelDoor, 0);
}

TEST(MirvexPassagePanels, TheDosElevator) {
	PanelRig r;
	ASSERT_TRUE(r.open("elev", actionPanel(false, 10, { { 3, 3 }, { 4, 3 } })));
	MirvexEngine &e = r.e();
	for (int k = 6; k <= 10; k++)
		e.setObjectOnOff(k, false);
	e.elevatorFloor = 0;
	r.watch({ 3, 4 });
	r.click(5);
	EXPECT_EQ(r.takeSteps(), words({ "1 1", "2 2", "3 3" }));
	EXPECT_EQ(e._panelDoor, 1);
	r.click(8); // a floor button while outside: nothing
	EXPECT_TRUE(r.takeSteps().empty());
	r.click(2);
	EXPECT_EQ(e.panelResult, 2);
	for (int k = 1; k <= 10; k++)
		EXPECT_EQ(e.animSprites[k - 1]->onoff, k != 2 && k != 5) << k;
	r.takeSteps();
	r.takeSounds();
	r.click(8); // floor 3
	EXPECT_EQ(r.takeSteps(), words({ "3 3", "2 2", "1 1", "1 1", "2 2", "3 3" }));
	EXPECT_EQ(e.elevatorFloor, 3);
	EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 10 }));
	r.click(8);
	EXPECT_TRUE(r.takeSounds().empty());
	EXPECT_TRUE(e._animationRunning);
	r.click(1);
	EXPECT_FALSE(e._animationRunning);
	EXPECT_EQ(e.panelResult, 2);
}

TEST(MirvexPassagePanels, TheDosTeleporterTeleportsOnce) {
	PanelRig r;
	ASSERT_TRUE(r.open("tele", actionPanel(false, 4)));
	MirvexEngine &e = r.e();
	r.click(4);
	r.click(2);
	EXPECT_TRUE(only(r.rig().take(), { "teleportPlayer" }).empty()) << "the booth is shut";
	EXPECT_TRUE(e._animationRunning);
	r.click(3);
	EXPECT_TRUE(e.teleDoorOpen);
	EXPECT_FALSE(e.animSprites[0]->onoff || e.animSprites[2]->onoff);
	r.rig().take();
	const uint32 start = r.rig().host().system().getMillis();
	r.click(4);
	// Eight frames over the panel, white and black in turn, 60 ms each.
	const Common::Point o = e.panelOrigin();
	Common::StringArray flash;
	for (int k = 0; k < 8; k++)
		flash.push_back(Common::String::format("fillRect %d %d %d %d %u", o.x, o.y, o.x + 416, o.y + 264, k % 2 ? 0u : 255u));
	flash.push_back("teleportPlayer");
	EXPECT_EQ(only(r.rig().take(), { "fillRect", "teleportPlayer" }), flash);
	EXPECT_EQ(r.rig().host().system().getMillis() - start, 250u + 8 * 60);
	EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 18 }));
	EXPECT_TRUE(e.teleportUsed);
	r.click(4);
	EXPECT_TRUE(only(r.rig().take(), { "teleportPlayer" }).empty()) << "no second teleport";
	r.click(2);
	EXPECT_FALSE(e._animationRunning);
}

TEST(MirvexPassagePanels, TheMacintoshBooth) {
	{
		PanelRig r(kEditionMac);
		ASSERT_TRUE(r.open("tele", actionPanel(true, 2)));
		ASSERT_TRUE(r.write("teleporter2", actionPanel(true, 2)));
		MirvexEngine &e = r.e();
		r.click(2);
		EXPECT_EQ(e.animationName, "tele");
		r.click(1);
		EXPECT_EQ(e.animationName, "teleporter2");
		EXPECT_EQ(e.objectState(2), 6) << "the booth door open";
		r.rig().take();
		r.click(2);
		r.click(2);
		EXPECT_EQ(only(r.rig().take(), { "teleportPlayer" }), words({ "teleportPlayer" }));
		e.setObjectState(2, 1);
		r.click(1);
		EXPECT_TRUE(e._animationRunning) << "the door shut";
		e.setObjectState(2, 6);
		r.click(1);
		EXPECT_FALSE(e._animationRunning);
	}
	// Without the inside panel the booth closes.
	PanelRig r(kEditionMac);
	ASSERT_TRUE(r.open("tele", actionPanel(true, 2)));
	r.click(1);
	EXPECT_FALSE(r.e()._animationRunning);
}

} // End of anonymous namespace
