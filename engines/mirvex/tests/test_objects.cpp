// The objects of the station with close-up panels: stepping into the wall an object stands
// against opens its panel with the object's action values, and the player stays where it is.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/panel_rig.h"
#include "fixtures/text_file.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// A desk (panel 0), the suit rack (panel 7) and an object naming no panel, each against the east
// wall of its own cell of a corridor running north from (1, 1).
MapBuilder objectMaps() {
	MapBuilder maps;
	maps.level(1).box(1, 1, 1, 4).start(1, 1, 0);
	maps.feature(1, 1, kSlotXPlus, kFeaturePanelObject, false, 0, 12, 57);
	maps.feature(1, 2, kSlotXPlus, kFeaturePanelObject, false, 7, 0, 0);
	maps.feature(1, 3, kSlotXPlus, kFeaturePanelObject, false, (byte)kObjectPanelCount, 0, 0);
	return maps;
}

TEST(MirvexObjectPanels, TouchingAnObjectOpensItsPanel) {
	const struct {
		int cellY;
		int32 reactorPower, armor, weapons;
		const char *opened;        // the panel loaded, or null
		const char *suitFrames;    // the suit rack's sprites 1 to 4 while it is open
	} cases[] = {
		{ 1, 2, 0, 0, "desk", nullptr },
		{ 2, 2, 2, 1, "suit", "5 3 3 2" },
		{ 2, 2, 3, 0, "suit", "7 1 4 1" },
		{ 2, 0, 1, 1, nullptr, nullptr },  // the suit rack needs the reactor's power
		{ 3, 2, 0, 0, nullptr, nullptr },  // no such panel
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "cell y " << c.cellY << ", reactor " << c.reactorPower);
		PanelRig r(kEditionDOS, objectMaps());
		MirvexEngine &e = r.e();
		ASSERT_TRUE(r.write("desk", actionPanel(false, 25)));
		ASSERT_TRUE(r.write("suit", actionPanel(false, 6)));
		e._player.cellY = c.cellY;
		e._player.y = (c.cellY << 8) + 128;
		e.corePower[e.coreIndex] = c.reactorPower;
		e.armor = c.armor;
		e.weapons = c.weapons;
		e.slideNumber = 4;
		r.watch({ 1, 2, 3, 4 });
		r.rig().events().at(r.rig().host().millis() + 300).quit();
		r.rig().take();
		e.stepPlayer(1);
		const Common::StringArray loads = only(r.rig().take(), { "loadAnimation" });
		if (c.opened) {
			ASSERT_EQ(loads.size(), 1u);
			EXPECT_EQ(loads[0], Common::String("loadAnimation ") + c.opened);
			EXPECT_EQ(e.slideNumber, 1);
			ASSERT_FALSE(r.steps.empty()) << "the panel was shown";
		} else {
			EXPECT_TRUE(loads.empty());
			EXPECT_TRUE(r.steps.empty());
		}
		if (c.cellY == 1) {
			EXPECT_EQ(e.action0, 12);
			EXPECT_EQ(e.action1, 57);
		}
		if (c.suitFrames) {
			EXPECT_EQ(r.steps.front(), c.suitFrames);
		}
		EXPECT_EQ(e._player.cellX, 1) << "the object's wall stays shut";
		EXPECT_EQ(e._player.cellY, c.cellY);
	}
}

} // End of anonymous namespace

namespace {

// A click on item `item` of the open action panel at `ms` of the host clock.
void clickAt(PanelRig &r, uint32 ms, int item) {
	Common::Point p = actionSpriteAt(item);
	p += r.e().panelOrigin() + Common::Point(2, 2);
	r.rig().events().at(ms).button(false, false, p.x, p.y).button(false, true, p.x, p.y);
}

// Level 1: the player at (1, 1) facing east, the elevator in the east wall, leading to (5, 6) of
// the floor chosen. Levels 2 and 3 have the car's cell boxed in with room to step out west.
MapBuilder elevatorMaps() {
	MapBuilder maps;
	maps.level(1).box(1, 1, 1, 1).start(1, 1, 0);
	maps.feature(1, 1, kSlotXPlus, kFeatureElevator, false, 0, 5, 6);
	for (int level : { 2, 3 })
		maps.level(level).box(4, 6, 5, 6).start(4, 6, 64);
	return maps;
}

} // End of anonymous namespace

// Walking into the elevator opens its panel with the car at the player's floor and its floor
// buttons hidden; a ride moves the player to the level chosen, out of the car the other way.
TEST(MirvexElevator, RidingToAnotherFloor) {
	const struct {
		const char *what;
		int32 stationPower;
		int button; // the floor button pressed inside (6 to 10), 0 none
		int level, x, y;
		uint8 heading;
	} cases[] = {
		{ "to floor 2", 2, 7, 3, 5, 6, 128 },
		{ "to floor 1", 1, 6, 2, 5, 6, 128 },
		{ "in and out again", 2, 0, 1, 1, 1, 0 },
		{ "no power in the station", 0, 7, 1, 1, 1, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		PanelRig r(kEditionDOS, elevatorMaps());
		MirvexEngine &e = r.e();
		ASSERT_TRUE(r.write("elev", actionPanel(false, 10, { { 3, 3 }, { 4, 3 } })));
		e.corePower[1] = c.stationPower;
		e.coreIndex = 0;
		e.corePower[0] = 0; // the ship's reactor plays no part
		e.elevatorFloor = 4;
		e.panelResult = 1;
		Common::String opened;
		r.renderer().onPresent = [&]() {
			if (!opened.empty())
				return;
			opened = Common::String::format("floor %d result %d door %d", e.elevatorFloor, e.panelResult, e._panelDoor);
			for (int i = 1; i <= 10; i++)
				opened += e.animSprites[i - 1]->onoff ? "" : Common::String::format(" h%d", i);
		};
		const uint32 t = r.rig().host().millis();
		clickAt(r, t + 100, 5); // the doors open
		clickAt(r, t + 800, 2); // in
		if (c.button)
			clickAt(r, t + 1500, c.button);
		clickAt(r, t + 2500, 1); // out
		r.rig().events().at(t + 6000).quit();
		r.rig().take();
		e.stepPlayer(1);
		const Common::StringArray loads = only(r.rig().take(), { "loadAnimation", "loadMap" });
		if (c.stationPower) {
			EXPECT_EQ(opened, "floor 0 result 0 door 0 h6 h7 h8 h9 h10");
			EXPECT_LT(r.rig().host().millis(), t + 6000) << "the panel closed by itself";
			EXPECT_EQ(loads, c.level != 1 ? Common::StringArray({ "loadAnimation elev", Common::String::format("loadMap %d", c.level) })
			                              : Common::StringArray({ "loadAnimation elev" }));
		} else {
			EXPECT_TRUE(loads.empty());
		}
		EXPECT_EQ(e.level, c.level);
		EXPECT_EQ(Common::String::format("(%d, %d) %d", e._player.cellX, e._player.cellY, e._player.heading),
		          Common::String::format("(%d, %d) %d", c.x, c.y, c.heading));
		EXPECT_EQ(e._player.viewAngle, c.heading);
		if (c.level != 1) {
			EXPECT_EQ(e.map().robots[5][6], kPlayerMark);
			EXPECT_EQ(e.map().robots[4][6], 0) << "the level's start is free";
		}
	}
}

namespace {

// Level 1: the player at (1, 1) facing east, a teleporter booth (object 1) in (2, 1) sending to
// the booth at (5, 5) of level 2, whose free side is the east one.
MapBuilder boothMaps(byte destLevel, bool walledIn = false) {
	MapBuilder maps;
	maps.level(1).box(1, 1, 2, 1).start(1, 1, 0).thing(kObjectTeleporter, true, 0, 0x280, 0x180).robot(2, 1, 1);
	maps.feature(2, 1, kSlotCell, kFeatureTeleporter, false, destLevel, 5, 5);
	maps.level(2).box(5, 5, walledIn ? 5 : 6, 5).start(5, 5, 64);
	return maps;
}

} // End of anonymous namespace

// Walking into a booth opens its panel; teleporting moves the player to the booth it sends to and
// steps the player out of it; a booth that sends nowhere, or one with no way out, kills.
TEST(MirvexTeleporter, TheBoothSendsThePlayer) {
	const struct {
		const char *what;
		byte destLevel;
		bool walledIn;
		const char *calls;
		int level, x, y;
	} cases[] = {
		{ "to level 2", 2, false, "loadAnimation tele|teleportPlayer|loadMap 2", 2, 6, 5 },
		{ "nowhere", 100, false, "loadAnimation tele|teleportPlayer|terminateGame 1", 0, 0, 0 },
		{ "no way out", 2, true, "loadAnimation tele|teleportPlayer|loadMap 2|terminateGame 0", 0, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		PanelRig r(kEditionDOS, boothMaps(c.destLevel, c.walledIn));
		MirvexEngine &e = r.e();
		ASSERT_TRUE(r.write("tele", actionPanel(false, 4)));
		Common::String opened;
		r.renderer().onPresent = [&]() {
			if (opened.empty())
				opened = Common::String::format("booth (%d, %d) door %d used %d", e._teleBooth[0], e._teleBooth[1], e.teleDoorOpen,
				                                e.teleportUsed);
		};
		e.teleDoorOpen = e.teleportUsed = true;
		const uint32 t = r.rig().host().millis();
		clickAt(r, t + 100, 3); // the booth's door
		clickAt(r, t + 800, 4); // teleport
		clickAt(r, t + 2000, 2); // out
		r.rig().events().at(t + 6000).quit();
		r.rig().take();
		Testing::WarningLog log("doText");
		e.stepPlayer(1);
		EXPECT_EQ(opened, "booth (2, 1) door 0 used 0");
		// The text page of the end in the booth (this game has no text file).
		EXPECT_EQ(log.messages.size(), c.walledIn ? 1u : 0u);
		Common::String calls;
		for (const Common::String &s : only(r.rig().take(), { "loadAnimation", "teleportPlayer", "loadMap", "doText", "terminateGame" }))
			calls += (calls.empty() ? "" : "|") + s;
		EXPECT_EQ(calls, c.calls);
		EXPECT_EQ(e._teleBooth[0], -1);
		if (c.level) {
			EXPECT_EQ(e.level, c.level);
			EXPECT_EQ(Common::String::format("(%d, %d)", e._player.cellX, e._player.cellY), Common::String::format("(%d, %d)", c.x, c.y));
			EXPECT_EQ(e.map().robots[c.x][c.y], kPlayerMark);
		}
	}
}

// The page that tells of the end in a booth with no way out is part of the end: while it is up the
// host's menu neither saves (the player stands nowhere) nor loads (the end would follow on the
// game loaded).
TEST(MirvexTeleporter, ThePageOfTheEndInTheBoothTakesNoSaveOrLoad) {
	PanelRig r(kEditionDOS, boothMaps(2, true));
	MirvexEngine &e = r.e();
	ASSERT_TRUE(r.write("tele", actionPanel(false, 4)));
	TextFileWriter text;
	for (int i = 0; i <= 65; i++)
		text.entry(Common::String::format("page %d", i));
	ASSERT_TRUE(text.write(r.rig().host().gameDir(), "T.DAT"));
	int pagePictures = 0;
	bool saved = false, loaded = false;
	r.renderer().onPresent = [&]() {
		if (e.level != 2)
			return;
		pagePictures++;
		saved = saved || e.canSaveGameStateCurrently();
		loaded = loaded || e.canLoadGameStateCurrently();
	};
	ASSERT_TRUE(e.canSaveGameStateCurrently());
	e.teleDoorOpen = e.teleportUsed = true;
	const uint32 t = r.rig().host().millis();
	clickAt(r, t + 100, 3); // the booth's door
	clickAt(r, t + 800, 4); // teleport
	r.rig().events().at(t + 3000).key(Common::KEYCODE_SPACE).key(Common::KEYCODE_SPACE, true); // the page closed
	r.rig().events().at(t + 8000).quit();
	r.rig().take();
	e.stepPlayer(1);
	Common::String calls;
	for (const Common::String &s : only(r.rig().take(), { "teleportPlayer", "loadMap", "terminateGame" }))
		calls += (calls.empty() ? "" : "|") + s;
	EXPECT_EQ(calls, "teleportPlayer|loadMap 2|terminateGame 0");
	EXPECT_GT(pagePictures, 0);
	EXPECT_FALSE(saved);
	EXPECT_FALSE(loaded);
}

namespace {

// Level 1: the player at (1, 1) facing east, the forklift (object 1) in (2, 1), a load (object
// 2, a box unless told) in (3, 1) and the corridor's end at (4, 1).
MapBuilder forkliftMaps(int32 load = kObjectBox) {
	MapBuilder maps;
	maps.level(1).box(1, 1, 4, 1).start(1, 1, 0);
	maps.thing(kObjectForklift, true, 0, 0x280, 0x180).robot(2, 1, 1);
	maps.thing(load, true, 0, 0x380, 0x180).robot(3, 1, 2);
	return maps;
}

// Opens what the player walks into (or, with fire, sets the load down) and closes its panel
// at once with `result` as its outcome; the panel opened, "" for none.
Common::String touch(PanelRig &r, bool fire, int result) {
	MirvexEngine &e = r.e();
	bool shown = false;
	r.renderer().onPresent = [&]() {
		if (shown)
			return;
		shown = true;
		e.panelResult = result;
		e._animationRunning = false;
	};
	r.rig().take();
	if (fire)
		e.setDownLoad();
	else
		e.stepPlayer(1);
	const Common::StringArray loads = only(r.rig().take(), { "loadAnimation" });
	EXPECT_LE(loads.size(), 1u);
	return loads.empty() ? Common::String() : loads[0];
}

} // End of anonymous namespace

// On foot the forklift's panel lets the player in; driving, the lift panel picks up the load in
// front (its code chooses the load shown) and sets it down on the free floor ahead.
TEST(MirvexForkliftWorld, GettingInLiftingAndSettingDown) {
	PanelRig r(kEditionDOS, forkliftMaps());
	MirvexEngine &e = r.e();
	ASSERT_TRUE(r.write("forklift", actionPanel(false, 2)));
	ASSERT_TRUE(r.write("lift", actionPanel(false, 11)));
	EXPECT_EQ(touch(r, false, 0), "loadAnimation forklift");
	EXPECT_EQ(e._forklift, 0) << "not got in";
	EXPECT_EQ(touch(r, false, 1), "loadAnimation forklift");
	EXPECT_EQ(e._forklift, 1);
	EXPECT_EQ(e.map().robots[2][1], 0) << "the forklift goes with the player";
	e.stepPlayer(1);
	EXPECT_EQ(e._player.cellX, 2);
	// Nothing to set down yet.
	EXPECT_EQ(touch(r, true, 1), "");
	EXPECT_EQ(touch(r, false, 0), "loadAnimation lift");
	EXPECT_EQ(e.liftVariant, 2) << "a box";
	EXPECT_EQ(e._forklift, 1);
	EXPECT_EQ(touch(r, false, 1), "loadAnimation lift");
	EXPECT_EQ(e._forklift, 2);
	EXPECT_EQ(e._carriedType, kObjectBox);
	EXPECT_EQ(e.map().robots[3][1], 0);
	e.stepPlayer(1);
	EXPECT_EQ(e._player.cellX, 3);
	EXPECT_EQ(touch(r, true, 0), "loadAnimation lift");
	EXPECT_EQ(e._forklift, 2) << "the fork stayed up";
	EXPECT_EQ(touch(r, true, 1), "loadAnimation lift");
	EXPECT_EQ(e._forklift, 1);
	EXPECT_EQ(e._carriedType, 0);
	const int n = e.map().robots[4][1];
	ASSERT_GE(n, 1);
	ASSERT_LE(n, (int)e.map().things.size());
	EXPECT_EQ(e.map().things[n - 1].type, kObjectBox);
	EXPECT_TRUE(e.map().things[n - 1].alive);
	ASSERT_EQ(e.map().moved.size(), 1u);
	EXPECT_EQ(Common::String::format("%d %d %d %d", e.map().moved[0].type, e.map().moved[0].level, e.map().moved[0].x, e.map().moved[0].y),
	          "34 1 4 1");
	// The box picked up again; no load goes into a wall.
	EXPECT_EQ(touch(r, false, 1), "loadAnimation lift");
	EXPECT_EQ(e._forklift, 2);
	e.turnPlayer(64);
	EXPECT_EQ(touch(r, true, 1), "") << "the wall ahead";
	EXPECT_EQ(e._forklift, 2);
}

// A load is set down and picked up again as often as the player likes: each set-down takes the
// number of a thing that has left the level, and a load picked up takes its record of where it
// went along. So the level keeps one thing and one record per load on its floor, the chambers
// brought home are counted once each, and the saves made all along load. A level whose list has
// no number left keeps the load on the fork and says so, naming the level file.
TEST(MirvexForkliftWorld, LoadsAreSetDownAgainAndAgain) {
	const int kRounds = 1100; // past what a level block holds of either list
	for (int32 load : { kObjectBox, kObjectCryo }) {
		SCOPED_TRACE(testing::Message() << "load type " << load);
		PanelRig r(kEditionDOS, forkliftMaps(load));
		MirvexEngine &e = r.e();
		ASSERT_TRUE(r.write("forklift", actionPanel(false, 2)));
		ASSERT_TRUE(r.write("lift", actionPanel(false, 11)));
		ASSERT_EQ(touch(r, false, 1), "loadAnimation forklift");
		e.stepPlayer(1);
		ASSERT_EQ(touch(r, false, 1), "loadAnimation lift");
		ASSERT_EQ(e._forklift, 2);
		// The most records and chambers counted with the load down, and records with it up.
		uint recordsDown = 0, recordsUp = 0;
		int cryos = 0;
		for (int i = 0; i < kRounds; i++) {
			SCOPED_TRACE(testing::Message() << "round " << i);
			ASSERT_EQ(touch(r, true, 1), "loadAnimation lift");
			ASSERT_EQ(e._forklift, 1) << "the load set down";
			const Thing *t = e.objectAt(3, 1);
			ASSERT_NE(t, nullptr);
			ASSERT_EQ(t->type, load);
			recordsDown = MAX<uint>(recordsDown, e.map().moved.size());
			cryos = MAX(cryos, e.countSavedCryos());
			if (i + 1 == kRounds)
				break;
			ASSERT_EQ(touch(r, false, 1), "loadAnimation lift");
			ASSERT_EQ(e._forklift, 2) << "the load picked up";
			recordsUp = MAX<uint>(recordsUp, e.map().moved.size());
		}
		EXPECT_EQ(recordsDown, 1u);
		EXPECT_EQ(recordsUp, 0u);
		EXPECT_EQ(cryos, load == kObjectCryo ? 1 : 0);
		EXPECT_LE(e.map().things.size(), 2u) << "a number of a thing gone is taken again";
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		ASSERT_EQ(e.saveGameStream(&out).getCode(), Common::kNoError);
		Common::MemoryReadStream in(out.getData(), out.size());
		EXPECT_EQ(e.loadGameStream(&in).getCode(), Common::kNoError);

		// Every number the grid can hold taken by a thing on the floor: the load stays up.
		ASSERT_EQ(touch(r, false, 1), "loadAnimation lift");
		LevelMap &map = e.map();
		for (int n = 1; n < kPlayerMark; n++) {
			if (n > (int)map.things.size())
				map.things.push_back(Thing());
			map.things[n - 1].type = kObjectBox;
			map.things[n - 1].alive = true;
			map.robots[n % kMapSize][10 + n / kMapSize] = (byte)n;
		}
		Testing::WarningLog log;
		EXPECT_EQ(touch(r, true, 1), "");
		EXPECT_EQ(e._forklift, 2);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].contains(kLevelFileName)) << log.messages[0].c_str();
	}
}
