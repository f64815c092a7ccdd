// Walking characters: speed, leg stepping, direction choice, routes around walls, arrival and
// pickups.

#include <gtest/gtest.h>

#include "fixtures/script_writer.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/pathfinding.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using Tovan::Character;
using Tovan::GameObject;
using Tovan::Pathfinding;
using TovanTest::ScriptWorld;

namespace {

// A first-generation world with flat ground, 100 percent perspective and object 1 standing at
// start facing down; the character is bound to it.
struct Walker {
	ScriptWorld w{ 1 };
	GameObject *obj;
	Character ch;

	explicit Walker(const Common::Point &start) {
		w.makeWalkMap(0);
		w.engine()._walkBaseSpeedPct = 100;
		w.engine()._walkDepthScaleFactor = 0;
		obj = w.addObject(1, 1, start);
		obj->orientation = 9;
		ch.object = obj;
		ch.targetVerticalOffset = obj->verticalOffsetScale;
		Tovan::resetCharacterWalkPath(&ch);
	}
	void giveSlots(std::initializer_list<int> slots) {
		for (int s : slots)
			obj->blobs[s - 1] = Tovan::ByteArray(20, 1);
	}
	bool arrived() const { return obj->position == ch.finalDest && !ch.hasPendingVerticalMotion() && obj->orientation > 8; }
};

TEST(CharacterWalk, SpeedFollowsPerspectiveAndSlotSpeed) {
	const struct {
		uint16 slotSpeed;
		uint16 basePct;
		int expected;
	} cases[] = { { 4, 150, 6 }, { 2, 20, 1 }, { 0, 100, 2 }, { 3, 100, 3 } };
	for (const auto &c : cases) {
		Walker t(Common::Point(10, 10));
		t.obj->orientation = 1;
		t.obj->walkSpeeds[0] = c.slotSpeed;
		t.w.engine()._walkBaseSpeedPct = c.basePct;
		EXPECT_EQ(c.expected, t.ch.walkSpeed()) << "slot speed " << c.slotSpeed << " at " << c.basePct << "%";
	}
	EXPECT_EQ(120, Tovan::perspectivePercentAt(150, 100, 40, 100));
	EXPECT_EQ(80, Tovan::perspectivePercentAt(50, 100, 40, 100));
	// A scene's words at their edges: the percentage stops at what 16 bits hold, and a walk
	// at the largest slot speed stays a number.
	EXPECT_EQ(-32768, Tovan::perspectivePercentAt(170, 65535, 65535, 0));
	EXPECT_EQ(32767, Tovan::perspectivePercentAt(199, 0, 65535, 65535));
	Walker edge(Common::Point(10, 190));
	edge.obj->orientation = 1;
	edge.obj->walkSpeeds[0] = 65535;
	edge.w.engine()._walkDepthThresholdY = 0;
	edge.w.engine()._walkDepthScaleFactor = 65535;
	edge.w.engine()._walkBaseSpeedPct = 65535;
	EXPECT_EQ(65535 * 32767 / 100, edge.ch.walkSpeed());
}

TEST(CharacterWalk, LegsStepInTheErrorPattern) {
	{
		Walker t(Common::Point(10, 10));
		t.ch.setWalkTarget(Common::Point(20, 10), false);
		t.ch.update(); // chooses the direction, no movement
		EXPECT_EQ(Common::Point(10, 10), t.obj->position);
		t.ch.update();
		EXPECT_EQ(Common::Point(12, 10), t.obj->position);
	}
	{
		// (3, 9): one x step for every three y steps.
		Walker t(Common::Point(0, 0));
		t.w.engine()._walkBaseSpeedPct = 50; // speed 1
		t.ch.setWalkTarget(Common::Point(3, 9), false);
		t.ch.update();
		Common::Array<Common::Point> seen;
		for (int i = 0; i < 4; ++i) {
			t.ch.update();
			seen.push_back(t.obj->position);
		}
		EXPECT_EQ(Common::Point(1, 0), seen[0]);
		EXPECT_EQ(Common::Point(1, 1), seen[1]);
		EXPECT_EQ(Common::Point(1, 2), seen[2]);
		EXPECT_EQ(Common::Point(1, 3), seen[3]);
	}
}

TEST(CharacterWalk, DirectionChoiceDependsOnTheSlotsPresent) {
	const struct {
		Common::Point target;
		std::initializer_list<int> slots;
		uint16 start;
		uint16 expected;
	} cases[] = {
		{ Common::Point(50, 90), { 1 }, 9, 1 },       // straight down with slot 1
		{ Common::Point(50, 90), {}, 11, 3 },         // slot 1 missing: standing 11 becomes walking 3
		{ Common::Point(10, 50), { 3 }, 9, 3 },       // left
		{ Common::Point(50, 10), { 5 }, 9, 5 },       // up
		{ Common::Point(90, 50), { 7 }, 9, 7 },       // right
		{ Common::Point(80, 80), { 1, 7, 8 }, 9, 8 }, // diagonal down-right
		{ Common::Point(20, 20), { 3, 5, 4 }, 9, 4 }, // diagonal up-left
		{ Common::Point(50, 90), { 1 }, 18, 1 },
		{ Common::Point(90, 50), { 1 }, 18, 1 },      // above 16 becomes 1 when no slot fits
		{ Common::Point(90, 50), {}, 16, 8 },         // standing 16 becomes walking 8
		{ Common::Point(60, 60), { 1 }, 11, 1 },      // as far down as right: down
		{ Common::Point(60, 60), { 1, 7 }, 9, 7 },    // ...and right, tested later
		// A diagonal only when the smaller distance is more than half the larger one (and more
		// than a quarter the other way round).
		{ Common::Point(55, 60), { 1, 8 }, 9, 1 },    // 5 across, 10 down: exactly half
		{ Common::Point(56, 60), { 1, 8 }, 9, 8 },
		{ Common::Point(70, 55), { 7, 8 }, 9, 7 },    // 20 across, 5 down: exactly a quarter
		{ Common::Point(70, 56), { 7, 8 }, 9, 8 },
	};
	for (const auto &c : cases) {
		Walker t(Common::Point(50, 50));
		t.giveSlots(c.slots);
		t.obj->orientation = c.start;
		t.ch.setWalkTarget(c.target, false);
		t.ch.update();
		EXPECT_EQ(c.expected, t.obj->orientation) << "target (" << c.target.x << "," << c.target.y << ")";
	}
}

TEST(CharacterWalk, WalksAroundAWallThroughANode) {
	Walker t(Common::Point(100, 50));
	t.w.setWalkPixels(160, 0, 160, 149, 250); // a wall with a gap below
	Pathfinding &pf = t.w.engine()._pathfinding;
	Tovan::PathfindingPoint node;
	node.position = Common::Point(160, 175);
	pf.nodes.push_back(node);
	pf.numNodes = 1;
	t.obj->orientation = 3;

	const Common::Point target(220, 50);
	t.ch.setWalkTarget(target, false);
	ASSERT_EQ(1u, t.ch.path.size());
	EXPECT_EQ(Common::Point(160, 175), t.ch.walkTarget);

	bool passedNode = false;
	int frames = 0;
	for (; frames < 1000 && !t.arrived(); ++frames) {
		t.ch.update();
		ASSERT_TRUE(Pathfinding::isWalkabilityWalkable(pf.walkabilityAt(t.obj->position)))
			<< "on a blocking pixel at (" << t.obj->position.x << "," << t.obj->position.y << ")";
		passedNode = passedNode || t.obj->position == Common::Point(160, 175);
	}
	EXPECT_TRUE(t.arrived()) << "still walking after " << frames << " frames";
	EXPECT_TRUE(passedNode);
	EXPECT_LE(ABS(t.obj->position.x - target.x), 2);
	EXPECT_LE(ABS(t.obj->position.y - target.y), 2);
	EXPECT_TRUE(t.obj->orientation >= 9 && t.obj->orientation <= 16);
	EXPECT_TRUE(t.w.engine()._characterAnimSwitched);

	Common::Array<Common::Point> line;
	t.ch.getPathPolyline(line);
	EXPECT_TRUE(line.empty()); // nothing left to walk
}

TEST(CharacterWalk, ArrivalSwitchesToStandingAndSnapsWhenAsked) {
	const struct {
		uint16 orientation;
		bool snap;
		uint16 expectedOrientation;
		bool switched;
	} cases[] = { { 3, false, 11, true }, { 12, false, 12, false }, { 0, true, 8, true } };
	for (const auto &c : cases) {
		Walker t(Common::Point(10, 10));
		t.obj->orientation = c.orientation;
		t.obj->snapToTarget = c.snap;
		t.ch.setWalkTarget(Common::Point(11, 10), false);
		t.w.engine()._characterAnimSwitched = false;
		t.ch.update();
		EXPECT_EQ(c.expectedOrientation, t.obj->orientation) << "orientation " << c.orientation;
		EXPECT_EQ(c.switched, t.w.engine()._characterAnimSwitched);
		EXPECT_EQ(c.snap ? Common::Point(11, 10) : Common::Point(10, 10), t.obj->position);
	}
}

TEST(CharacterWalk, ABlockedStepEndsTheWalkOnGround) {
	Walker t(Common::Point(10, 10));
	t.w.setWalkPixels(14, 0, 14, 199, 250);
	t.ch.walkTarget = t.ch.finalDest = Common::Point(30, 10); // straight through the wall
	t.ch.deltaX = 20;
	t.ch.deltaY = 0;
	for (int i = 0; i < 20; ++i)
		t.ch.update();
	EXPECT_LT(t.obj->position.x, 14);
	EXPECT_EQ(t.obj->position, t.ch.finalDest);
}

TEST(CharacterPickup, HandsTheItemOverAtTheStartFrameAndEndsAtTheEndFrame) {
	Walker t(Common::Point(10, 10));
	Tovan::View1 &view = t.w.addView();
	GameObject *item = t.w.addObject(8, 1, Common::Point(12, 10));
	t.obj->pickupFrameStart = 3;
	t.obj->pickupFrameEnd = 6;
	Tovan::Script::ScriptExecutor &se = t.w.se();
	se._pickupInProgress = true;
	se._pickupActorId = 1;
	se._pickupItemId = 8;
	se._walkTarget = 1;
	t.ch.startPickup(item);
	t.ch.previousOrientation = 11;
	t.obj->orientation = 17; // what the view does on arrival

	int handedOver = 0, ended = 0;
	for (int i = 1; i <= 8 && !ended; ++i) {
		t.ch.update();
		if (!handedOver && item->sceneIndex == 1025)
			handedOver = i;
		if (t.obj->orientation != 17)
			ended = i;
	}
	EXPECT_EQ(4, handedOver);
	EXPECT_EQ(7, ended);
	EXPECT_EQ(11, t.obj->orientation);
	EXPECT_FALSE(se._pickupInProgress);
	EXPECT_EQ(0, se._walkTarget);
	EXPECT_EQ(nullptr, t.ch.pickupTarget);
	ASSERT_EQ(1u, view._inventoryItems.size());
	EXPECT_EQ(item, view._inventoryItems[0]);
}

} // namespace
