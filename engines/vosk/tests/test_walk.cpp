#include <gtest/gtest.h>

#include "common/system.h"
#include "common/timer.h"
#include "testing/testing.h"

#include "fixtures/action_writer.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/room_writers.h"
#include "vosk/vosk.h"

#include <string.h>

using namespace Vosk;
using namespace VoskFixtures;

namespace {

// A room of two walk areas: x below 160 is area 1, the rest area 2 (records 1 and 2), rows above
// 40 are not walkable (record 0); full scale everywhere.
void twoAreaMask(FixtureEngine &e) {
	for (int y = 0; y < kRoomHeight; y++)
		for (int x = 0; x < kScreenWidth; x++)
			e._roomMask[y * kScreenWidth + x] = y < 40 ? 0 : (x < 160 ? 1 : 2);
	e._roomObjectAreasTable[1] = { 1, 0, 0, 0, 0 };
	e._roomObjectAreasTable[2] = { 2, 0, 0, 0, 0 };
	memset(e._roomScaleColumns, 1, sizeof(e._roomScaleColumns));
	memset(e._roomScaleRows, 50, sizeof(e._roomScaleRows));
}

ActionDataWriter twoAreaActions() {
	ActionDataWriter w(2);
	w.corners(1, 2, { 158, 60 }, { 158, 100 }, { 158, 130 }).corners(2, 1, { 161, 60 }, { 161, 100 }, { 161, 130 });
	return w;
}

void twoAreaRoom(FixtureEngine &e) {
	twoAreaMask(e);
	ActionDataWriter w = twoAreaActions();
	w.route(1, 2, { 2 }).route(2, 1, { 1 });
	const Bytes data = w.bytes();
	memcpy(e._roomActionsTable, data.data(), data.size());
	memcpy(e._roomDataOffsets, w.offsets(), sizeof(e._roomDataOffsets));
}

void placeHero(FixtureEngine &e, int x, int y, uint8 facing) {
	e._walkData[0].setPos(x, y, facing, 0);
	e._walkData[0].setDefaultScale();
	e._walkDataLastIndex = 0;
	e._walkToObjectFacing = facing;
	e._walkCurrentFrame = 1;
}

TEST(VoskWalkPaths, PathsCrossThePassageCorner) {
	StartedRig r;
	FixtureEngine &e = r.e();
	twoAreaRoom(e);
	placeHero(e, 60, 100, 2);
	e._walkDestPosX = 260;
	e._walkDestPosY = 128;
	e.buildWalkPath(60, 100, 260, 128);
	const WalkData &last = e._walkData[e._walkDataLastIndex];
	EXPECT_EQ(last.x, 260);
	EXPECT_EQ(last.y, 128);
	// The last corner is the one nearest to both ends: (158, 100) has the least sum of squares.
	bool corner = false;
	for (int i = 1; i < e._walkDataLastIndex; i++)
		corner |= e._walkData[i].x == 158 && e._walkData[i].y == 100;
	EXPECT_TRUE(corner);
	EXPECT_EQ(e._walkData[0].x, 60); // the current step is kept in record 0

	// Inside one area: one straight leg, every record on the way right.
	placeHero(e, 20, 100, 2);
	e.buildWalkPath(20, 100, 140, 100);
	for (int i = 1; i <= e._walkDataLastIndex; i++) {
		EXPECT_EQ(e._walkData[i].facing, 2) << i;
		EXPECT_EQ(e._walkData[i].y, 100) << i;
		EXPECT_GT(e._walkData[i].x, e._walkData[i - 1].x) << i;
	}
}

// A route of the room's action resource that leads nowhere ends the game naming the file and
// the resource.
TEST(VoskWalkPaths, ARouteThatLeadsNowhereNamesItsResource) {
	const int kActions = 1500;
	ActionDataWriter w = twoAreaActions();
	w.route(1, 2, { 0 }).route(2, 1, { 1 });
	StartedRig r(4, kFeatureSpeech, VoskFixture().resource(kActions, w.bytes()));
	FixtureEngine &e = r.e();
	twoAreaMask(e);
	e.loadActionData(kActions);
	memcpy(e._roomDataOffsets, w.offsets(), sizeof(e._roomDataOffsets));
	placeHero(e, 60, 100, 2);
	EXPECT_TRUE(Testing::expectFatalError([&] { e.buildWalkPath(60, 100, 260, 128); }, "VOSK.DAT: "));
	EXPECT_TRUE(Testing::expectFatalError([&] { e.buildWalkPath(60, 100, 260, 128); }, "action resource 1500"));
}

TEST(VoskWalkPaths, LegDirectionsAndTurns) {
	struct Case {
		int dx, dy;
		uint8 facingBefore;
		uint8 legFacing;
		int turnFacing; // -1: no turn record
		int turnFrame;
	};
	const Case cases[] = {
		{ 40, 20, 2, 2, -1, 0 },   // |dx| = 2|dy|: sideways
		{ 39, 20, 2, 3, -1, 0 },   // steeper: down
		{ -40, -20, 4, 4, -1, 0 },
		{ 10, -40, 3, 1, 2, 5 },   // facing front, sent up: turn to the right first
		{ -10, -40, 3, 1, 4, 5 },
		{ 10, 40, 1, 3, 2, 1 },    // facing back, sent down
		{ 60, -10, 4, 2, 1, 5 },   // facing left, sent right and up
		{ -60, 10, 2, 4, 3, 5 },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		twoAreaRoom(e);
		placeHero(e, 100, 90, c.facingBefore);
		e._walkDestPosX = -1;
		e.buildWalkPathSimple(100, 90, 100 + c.dx, 90 + c.dy);
		const WalkData &first = e._walkData[1];
		if (c.turnFacing >= 0) {
			EXPECT_EQ(first.facing, c.turnFacing) << c.dx << "," << c.dy;
			EXPECT_EQ(first.frame, c.turnFrame);
			EXPECT_EQ(first.x, 100);
			EXPECT_EQ(first.y, 90);
			EXPECT_EQ(e._walkData[2].facing, c.legFacing);
		} else {
			EXPECT_EQ(first.facing, c.legFacing) << c.dx << "," << c.dy;
		}
		EXPECT_EQ(e._walkData[e._walkDataLastIndex].x, 100 + c.dx);
		EXPECT_EQ(e._walkToObjectFacing, c.legFacing);
	}
}

// The walk phase runs on from leg to leg: a sideways walk has eight phases, an upward or
// downward one six, so a phase past six going into a vertical leg is taken six lower.
TEST(VoskWalkPaths, AVerticalLegTakesThePhaseOfTheSidewaysWalkIntoItsSix) {
	const struct Case {
		uint8 phase;
		uint8 frames[3]; // of the leg's first three steps
	} cases[] = {
		{ 1, { 1, 2, 3 } },
		{ 6, { 6, 1, 2 } },
		{ 7, { 1, 2, 3 } },
		{ 8, { 2, 3, 4 } },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		twoAreaRoom(e);
		placeHero(e, 100, 90, 3);
		e._walkCurrentFrame = c.phase;
		e._walkDestPosX = -1;
		e.buildWalkPathSimple(100, 90, 100, 130);
		ASSERT_GE(e._walkDataLastIndex, 4) << (int)c.phase;
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(e._walkData[1 + i].facing, 3) << (int)c.phase;
			EXPECT_EQ(e._walkData[1 + i].frame, c.frames[i]) << "phase " << (int)c.phase << ", step " << i + 1;
		}
	}
}

TEST(VoskWalkPaths, ShortLegsAndTheStandingRecord) {
	StartedRig r;
	FixtureEngine &e = r.e();
	twoAreaRoom(e);
	// Shorter than one vertical step (3 rows at full scale): only the final record...
	placeHero(e, 100, 90, 2);
	e._walkDestPosX = -1;
	e.buildWalkPathSimple(100, 90, 100, 92);
	EXPECT_EQ(e._walkDataLastIndex, 1);
	EXPECT_EQ(e._walkData[1].y, 92);
	// ...and the standing record when the hero already faces that way at the walk's end.
	placeHero(e, 100, 90, 3);
	e._walkDestPosX = 100;
	e._walkDestPosY = 92;
	e.buildWalkPathSimple(100, 90, 100, 92);
	EXPECT_EQ(e._walkDataLastIndex, 2);
	EXPECT_EQ(e._walkData[1].frame, 1);
	EXPECT_EQ(e._walkData[1].y, 90);
}

TEST(VoskWalkPaths, EdgeClips) {
	struct Case {
		int x;
		bool right;
		int clipWidth, clipStartX, movedRight;
	};
	const Case cases[] = {
		{ 310, true, 25, 1, 1 }, { 310, false, 25, 1, 0 }, { 5, true, 20, 11, 1 },
		{ 5, false, 20, 11, 0 }, { 160, true, 30, 1, 1 },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		twoAreaRoom(e);
		const int from = c.right ? c.x - 40 : c.x + 40;
		placeHero(e, from, 100, c.right ? 2 : 4);
		e._walkDestPosX = -1;
		e.buildWalkPathSimple(from, 100, c.x, 100);
		const WalkData &last = e._walkData[e._walkDataLastIndex];
		EXPECT_EQ(last.x, c.x);
		EXPECT_EQ(last.clipWidth, c.clipWidth) << c.x << c.right;
		EXPECT_EQ(last.clipStartX, c.clipStartX) << c.x << c.right;
		EXPECT_EQ(last.movedRight, c.movedRight) << c.x << c.right;
	}
}

TEST(VoskWalkPaths, PathsLongerThan101RecordsAreTruncated) {
	StartedRig r;
	FixtureEngine &e = r.e();
	twoAreaRoom(e);
	memset(e._roomScaleRows, 1, sizeof(e._roomScaleRows)); // tiny steps: hundreds of them
	placeHero(e, 2, 100, 2);
	Testing::WarningLog warnings("Walk path too long");
	e.buildWalkPathSimple(2, 100, 318, 100);
	EXPECT_EQ(e._walkDataLastIndex, 99);
	EXPECT_EQ(e._walkData[100].x, 318); // the destination is still the last record written
	EXPECT_EQ(e._walkData[100].y, 100);
	// A path of hundreds of steps more than the records hold, and a second one, from a hero
	// place as far off the screen as a damaged save can put it: told once, not once a step.
	placeHero(e, 2, 100, 2);
	e.buildWalkPathSimple(2, 100, 318, 100);
	placeHero(e, 32767, 100, 2);
	e.buildWalkPathSimple(32767, 100, 100, 100);
	EXPECT_EQ(1u, warnings.messages.size());
	EXPECT_EQ(e._walkDataLastIndex, 99);
	EXPECT_EQ(e._walkData[100].x, 100);
}

TEST(VoskWalkPaths, ScaleLookups) {
	StartedRig r;
	FixtureEngine &e = r.e();
	struct Case {
		int scale, column, row, index;
	};
	const Case cases[] = {
		{ 50, 0, 0, 0 },       { 50, 29, 49, 49 * 30 + 29 }, { 1, 0, 0, 49 * 30 + 29 },
		{ 25, 14, 0, 1 * 30 + 28 }, { 49, 28, 48, 48 * 30 + 29 },
	};
	for (const Case &c : cases)
		EXPECT_EQ(e.lookupScale(c.column, c.row, c.scale), c.index) << c.scale;
	EXPECT_EQ(VoskEngine::walkWidth(1), 1);
	EXPECT_EQ(VoskEngine::walkWidth(3), 2);
	EXPECT_EQ(VoskEngine::walkWidth(50), 30);
	// Scale 15 draws every other column from 0.
	EXPECT_EQ(e.lookupScale(1, 0, 25) % 30, 2);
}

TEST(VoskHero, WalkingRightLeavesNoTrail) {
	StartedRig r;
	FixtureEngine &e = r.e();
	twoAreaRoom(e);
	for (int i = 0; i < kRoomSize; i++)
		e._roomImage[i] = (uint8)(1 + i % 90);
	memcpy(e._screenVGA, e._roomImage, kRoomSize);
	for (int f = 0; f < 4; f++)
		memset(e._voskFrames[f], 200, kVoskFramesSize);
	placeHero(e, 40, 120, 2);
	e._walkDestPosX = 150;
	e._walkDestPosY = 110;
	e.buildWalkPath(40, 120, 150, 110);
	e._walkDataCurrentIndex = 1;
	e._gameState.heroWalking = true;
	e.waitForVoskMove(nullptr, false, false, -1);
	const WalkData &last = e._walkData[e._walkDataLastIndex - 1];
	EXPECT_EQ(last.x, 150);
	const int left = last.x - 15, right = last.x + 14, top = last.y - 49, bottom = last.y;
	int heroPixels = 0;
	for (int y = 0; y < kRoomHeight; y++) {
		for (int x = 0; x < kScreenWidth; x++) {
			const int o = y * kScreenWidth + x;
			if (x >= left && x <= right && y >= top && y <= bottom) {
				heroPixels += e._screenVGA[o] == 200;
				continue;
			}
			ASSERT_EQ(e._screenVGA[o], e._roomImage[o]) << x << "," << y;
		}
	}
	EXPECT_EQ(heroPixels, 30 * 50);
}

TEST(VoskHero, ForegroundAndLight) {
	StartedRig r;
	FixtureEngine &e = r.e();
	twoAreaRoom(e);
	memset(e._roomImage, 7, kRoomSize);
	for (int f = 0; f < 4; f++)
		memset(e._voskFrames[f], 200, kVoskFramesSize);
	// Record 3 hides the hero when his feet are at or above row 100; record 4 shades him.
	e._roomObjectAreasTable[3] = { 1, 0, 100, 0, 0 };
	e._roomObjectAreasTable[4] = { 1, 0, 0, 120, 5 };
	for (int y = 60; y < 80; y++) {
		e._roomMask[y * 320 + 50] = 3;
		e._roomMask[y * 320 + 51] = 4;
	}
	for (int feet : { 100, 101 }) {
		placeHero(e, 50, feet, 2);
		e._walkDataCurrentIndex = 0;
		e.moveVosk(2, 0);
		EXPECT_EQ(e._screenVGA[70 * 320 + 50], feet <= 100 ? 7 : 200) << feet;
		EXPECT_EQ(e._screenVGA[70 * 320 + 51], 195) << feet;
	}
	// Light mode 2: the hero's colours follow the light level under his feet.
	e._gameState.enableLight = 2;
	e._roomObjectAreasTable[5] = { 1, 0, 0, (uint8)(int8)-10, 0 };
	e._roomMask[100 * 320 + 50] = 5;
	placeHero(e, 50, 100, 2);
	e._walkDataCurrentIndex = 0;
	e.moveVosk(2, 0);
	EXPECT_EQ(e._gameState.lightLevel, -10);
	EXPECT_EQ(e._currentPalette[192 * 3], PAL_VOSK_1[0] - 10);
	EXPECT_EQ(e._currentPalette[197 * 3], 52); // 62 - 10
	EXPECT_EQ(e._currentPalette[196 * 3 + 2], 0); // 6 - 10, clamped
	Testing::WarningLog warnings;
	e.moveVosk(5, 0);
	EXPECT_EQ(warnings.messages.size(), 1u);
}

// A step the room's data makes undrawable (a wrong facing, a scale wider than the step buffer)
// is told once a room, not at every frame of every walk, and told again in the next room.
TEST(VoskHero, AStepThatCannotBeDrawnIsToldOnceARoom) {
	StartedRig r;
	FixtureEngine &e = r.e();
	twoAreaRoom(e);
	Testing::WarningLog warnings;
	for (int room = 0; room < 2; room++) {
		for (int frame = 0; frame < 200; frame++) {
			placeHero(e, 50, 100, 2);
			e._walkData[0].clipStartX = 0; // before the first column of the frame
			e._walkDataCurrentIndex = 0;
			e.moveVosk(2, 0);
			e.moveVosk(5 + frame % 3, 0);
		}
		ASSERT_EQ(warnings.messages.size(), 2u * (room + 1)) << room;
		EXPECT_EQ(warnings.messages[2 * room], "moveVosk: step 0 does not fit the step buffer, not drawn");
		EXPECT_EQ(warnings.messages[2 * room + 1], "moveVosk: invalid facing 5, step not drawn");
		e.loadRoomData(0, 0, 0, 0, 0);
	}
}

TEST(VoskHero, FixWalkPositionRules) {
	struct Case {
		const char *name;
		int16 part;
		bool clickFix;
		int x, y;
		int ex, ey;
	};
	const Case cases[] = {
		{ "below the floor: up to the floor", 60, false, 100, 143, 100, 130 },
		{ "above the floor: down to it", 60, false, 100, 20, 100, 60 },
		{ "left of x1: x1", 60, false, 2, 100, 30, 100 },
		{ "part 22: y1 at once", 220, false, 100, 100, 100, 50 },
		{ "part 13: row 127 at once", 130, false, 100, 140, 100, 127 },
		{ "part 13 outside its columns", 130, false, 188, 140, 188, 130 },
		{ "part 17: no scan up", 170, false, 100, 140, 100, 135 },
		{ "part 50: clamped, then down", 500, false, 300, 5, 224, 60 },
		// Right of column 144 the search goes down the column, from there along the row.
		{ "part 50 right of column 144: down", 500, false, 145, 30, 145, 60 },
		{ "part 50 at column 144: along the row, to its start", 500, false, 144, 30, 0, 30 },
		{ "part 81: right and high", 810, false, 200, 50, 128, 93 },
		{ "part 81: right, on row 92", 810, false, 200, 92, 128, 93 },
		{ "part 81: right, on row 93: along the row", 810, false, 200, 93, 200, 93 },
		{ "part 81: column 128, high: down the column", 810, false, 128, 50, 128, 60 },
		{ "click correction", 60, true, 100, 10, 100, 60 },
	};
	for (const Case &c : cases) {
		StartedRig r;
		FixtureEngine &e = r.e();
		// Walkable: rows 60 to 130, columns 20 to 300.
		memset(e._roomMask, 0, kRoomSize);
		for (int y = 60; y <= 130; y++)
			memset(e._roomMask + y * 320 + 20, 1, 281);
		e._roomObjectAreasTable[1] = { 1, 0, 0, 0, 0 };
		e._currentPart = c.part;
		e.setRoomWalkBounds(30, 50, 290, 135, -1, -1);
		if (c.clickFix)
			e.setRoomClickFix(60, -1, -1, false, 143);
		int x = c.x, y = c.y;
		e.fixWalkPosition(&x, &y);
		EXPECT_EQ(x, c.ex) << c.name;
		EXPECT_EQ(y, c.ey) << c.name;
	}
}

TEST(VoskInventory, AddRemovePackAndPages) {
	struct Case {
		int version;
		int objects;     // added in order, objects 1..n
		int remove;      // object removed afterwards (0 none)
		int first;       // first visible slot afterwards
		int count;
	};
	const Case cases[] = {
		{ 4, 7, 0, 1, 7 },  { 4, 8, 0, 8, 8 },   { 3, 8, 0, 1, 8 },  { 3, 9, 0, 2, 9 },
		{ 4, 36, 0, 36, 36 }, { 4, 8, 8, 1, 7 }, { 4, 5, 2, 1, 4 },
	};
	for (const Case &c : cases) {
		StartedRig r(c.version);
		FixtureEngine &e = r.e();
		memset(e._inventoryInfo, 0, sizeof(e._inventoryInfo));
		e._inventoryInfo[72] = 1;
		for (int o = 1; o <= c.objects; o++)
			e.addObjectToInventory(o, 35 + o);
		if (c.remove)
			e.removeObjectFromInventory(35 + c.remove);
		EXPECT_EQ(e._inventoryInfo[72], c.first) << c.version << "/" << c.objects;
		EXPECT_EQ(e._inventoryInfo[73], c.count) << c.version << "/" << c.objects;
		// Every carried object's slot entry names its slot.
		for (int s = 1; s <= e._inventoryInfo[73]; s++) {
			const int o = e._inventoryInfo[s - 1];
			ASSERT_NE(o, 0);
			EXPECT_EQ(e._inventoryInfo[35 + o], s);
		}
		if (c.remove) {
			EXPECT_EQ(e._inventoryInfo[35 + c.remove], 0);
			EXPECT_EQ(e._inventoryInfo[e._inventoryInfo[73]], 0);
		}
	}
}

TEST(VoskInventory, CellsUnderTheCursorAndFloppyPaging) {
	const uint8 carried[] = { 1, 2, 4 };
	{
		StartedRig r(4);
		FixtureEngine &e = r.e();
		memcpy(e._inventoryInfo, carried, 3);
		e._inventoryInfo[72] = 1;
		e._inventoryInfo[73] = 3;
		EXPECT_EQ(e.getObjectFromInventory(19), 0);
		EXPECT_EQ(e.getObjectFromInventory(20), 1);
		EXPECT_EQ(e.getObjectFromInventory(99), 2);
		EXPECT_EQ(e.getObjectFromInventory(100), 4);
		EXPECT_EQ(e.getObjectFromInventory(140), 0); // slot 4 is empty
		EXPECT_EQ(e.getObjectFromInventory(300), 0);
		// Seven cells from column 20: the last column of the seventh is 299.
		const uint8 seven[] = { 1, 2, 4, 5, 6, 7, 9 };
		memcpy(e._inventoryInfo, seven, 7);
		e._inventoryInfo[73] = 7;
		EXPECT_EQ(e.getObjectFromInventory(299), 9);
		EXPECT_EQ(e.getObjectFromInventory(300), 0);
	}
	StartedRig r(3);
	FixtureEngine &e = r.e();
	memcpy(e._inventoryInfo, carried, 3);
	e._inventoryInfo[72] = 1;
	e._inventoryInfo[73] = 3;
	EXPECT_EQ(e.getObjectFromInventory(19), 1);
	memset(e._inventoryInfo, 0, sizeof(e._inventoryInfo));
	for (int o = 1; o <= 12; o++) {
		e._inventoryInfo[o - 1] = (uint8)o;
		e._inventoryInfo[35 + o] = (uint8)o;
	}
	e._inventoryInfo[73] = 12;
	struct Case {
		int first;
		bool forward;
		int after;
	};
	const Case cases[] = { { 3, false, 1 }, { 1, true, 5 }, { 5, true, 5 }, { 1, false, 1 }, { 9, false, 5 } };
	for (const Case &c : cases) {
		e._inventoryInfo[72] = (uint8)c.first;
		e.pageFloppyInventory(c.forward);
		EXPECT_EQ(e._inventoryInfo[72], c.after) << c.first << c.forward;
	}
	e._inventoryInfo[73] = 8;
	e._inventoryInfo[72] = 3;
	e.pageFloppyInventory(false);
	EXPECT_EQ(e._inventoryInfo[72], 3);
}

TEST(VoskInventory, CDPagingScrollsInFiveTicks) {
	StartedRig r(4);
	FixtureEngine &e = r.e();
	for (int o = 1; o <= 10; o++) {
		e._inventoryInfo[o - 1] = (uint8)o;
		e._inventoryInfo[35 + o] = (uint8)o;
	}
	e._inventoryInfo[73] = 10;
	e.drawInventory(1, 0);
	e._inventoryInfo[72] = 8;
	e.drawInventory(8, 1);
	EXPECT_TRUE(e._inventoryScrollPending);
	int ticks = 0;
	while (e._inventoryScrollPending && ticks < 10) {
		e.handleRoomInventoryScroll();
		ticks++;
	}
	EXPECT_EQ(ticks, 5);
	Bytes expected(e._inventoryPanelBuffer + 30 * 320, e._inventoryPanelBuffer + 60 * 320);
	EXPECT_EQ(Bytes(e._screenVGA + 170 * 320, e._screenVGA + 200 * 320), expected);
}

// The game's next tick comes a tick after the last however long the machine has been up: the
// host's clock past 2^31 ms (24.9 days) and a wait across its wrap at 2^32.
TEST(VoskTimer, TheNextTickComesAfterDaysOfUptime) {
	for (uint32 clockStart : { 3000000000u, 0u - 10 }) {
		SCOPED_TRACE(clockStart);
		StartedRig r;
		FixtureEngine &e = r.e();
		r.rig.host().system().setClockStart(clockStart);
		const uint32 start = r.rig.host().millis();
		r.rig.host().events().addQuit(start + 5000);
		e.waitForTimer();
		e.waitForTimer();
		EXPECT_FALSE(e._quitRequested);
		EXPECT_LE(r.rig.host().millis() - start, 2 * 27u);
	}
}

TEST(VoskTimer, WaitsTicksAndQuit) {
	StartedRig r;
	FixtureEngine &e = r.e();
	struct Case {
		int fastMode, units;
		uint32 millis;
	};
	const Case cases[] = { { 1, 291, 1000 }, { 4, 291, 250 }, { 1, 29, 99 } };
	for (const Case &c : cases) {
		e._fastMode = c.fastMode;
		e._gameTicks = 8;
		const uint32 start = r.rig.host().millis();
		e.waitForTimer(c.units);
		EXPECT_EQ(r.rig.host().millis() - start, c.millis) << c.units << "/" << c.fastMode;
		EXPECT_EQ(e._gameTicks, 8);
	}
	e._fastMode = 1;
	struct TickCase {
		int ticks;
		int phase, period;
		bool expected;
	};
	const TickCase ticks[] = {
		{ 16, 19, 32, true }, { 48, 19, 32, true }, { 32, 19, 32, false }, { 0, 1, 16, true },
		{ 8, 1, 16, false },  { 0, 4, 8, true },    { 56, 4, 8, true },
	};
	for (const TickCase &t : ticks) {
		e._gameTicks = t.ticks;
		EXPECT_EQ(e.compareGameTick(t.phase, t.period), t.expected) << t.ticks << "/" << t.phase;
	}
	e._gameTicks = 0;
	EXPECT_TRUE(e.compareGameTick(1));
	e._gameTicks = 56;
	e._mouseCursorFrame = 2;
	e.waitForTimer();
	EXPECT_EQ(e._gameTicks, 0);
	EXPECT_EQ(e._mouseCursorFrame, 3);
	e._gameTicks = 24;
	e.waitForTimer();
	EXPECT_EQ(e._gameTicks, 32);
	EXPECT_EQ(e._mouseCursorFrame, 0);

	r.rig.host().events().addQuit(r.rig.host().millis() + 50);
	e.waitForTimer(291);
	EXPECT_TRUE(e._quitRequested);
	EXPECT_EQ(e._currentPart, 255);
	const uint32 after = r.rig.host().millis();
	e.waitForTimer(2910);
	e.waitForTimer();
	EXPECT_EQ(r.rig.host().millis(), after);
}

// The host's menu held open for 2 s in a wait of 1 s: the game's clock stands still while it is
// open, and the wait ends 1 s of play after it began.
TEST(VoskTimer, AWaitStandsStillWhileTheHostsMenuIsOpen) {
	StartedRig r;
	FixtureEngine &e = r.e();
	const uint32 start = r.rig.host().millis();
	r.rig.host().events().addKey(start + 100, Common::KEYCODE_F5, 0, Common::KBD_CTRL);
	Testing::HeldDialogs menu(r.rig.host().system(), 2000);
	e.waitForTimer(291);
	EXPECT_EQ(menu.held, 1u);
	EXPECT_GE(r.rig.host().millis() - start, 3000u);
	EXPECT_LT(r.rig.host().millis() - start, 3020u);
	EXPECT_FALSE(e._quitRequested);
}

// The program held up in the middle of a wait of 10 s (the machine suspended and woken, a
// debugger, a slow disk), 3 s in: the stall counts as a second, and the hold goes on for the rest
// of its time at the wake instead of ending at once.
struct StallInAWait {
	Testing::TestHost *host;
	uint32 at, ms;
	bool done;
	static void tick(void *refCon) {
		StallInAWait &s = *(StallInAWait *)refCon;
		if (!s.done && s.host->millis() >= s.at) {
			s.done = true;
			s.host->system().stall(s.ms);
		}
	}
};

TEST(VoskTimer, AWaitGoesOnAfterAStallInIt) {
	for (uint32 stall : { 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		StartedRig r;
		FixtureEngine &e = r.e();
		const uint32 start = r.rig.host().millis();
		StallInAWait s = { &r.rig.host(), start + 3000, stall, false };
		g_system->getTimerManager()->installTimerProc(&StallInAWait::tick, 250000, &s, "stall");
		e.waitForTimer(2910);
		g_system->getTimerManager()->removeTimerProc(&StallInAWait::tick);
		EXPECT_TRUE(s.done);
		// A stall inside a wait moves the clock on as a wait does: the played time leaves it out.
		const uint32 played = r.rig.host().millis() - start - stall;
		EXPECT_GE(played, 10000u - 1000 - 20);
		EXPECT_LE(played, 10000u - 1000 + 260);
		EXPECT_FALSE(e._quitRequested);
	}
}

} // End of anonymous namespace
