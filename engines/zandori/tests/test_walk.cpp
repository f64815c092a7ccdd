// Walk boxes: clamping a target, adjacency, the box-to-box search and the movement steps.

#include <gtest/gtest.h>

#include "zandori/walk.h"

using namespace Zandori;

namespace {

WalkBox box(int x, int y, int w, int h) {
	WalkBox b;
	b._x = (int16)x;
	b._y = (int16)y;
	b._w = (int16)w;
	b._h = (int16)h;
	return b;
}

// An expected step: dx and dy are unsigned distances, and the direction is in flags alone.
struct Step {
	byte flags;
	uint16 dx, dy;
};

TEST(ZandoriWalk, FindsPathsOverTouchingBoxes) {
	struct Case {
		const char *name;
		Common::Array<WalkBox> boxes;
		int sx, sy, tx, ty;
		bool found;
		Common::Array<Step> steps;
	};
	// The first box ends at 50 + 300 = 350, where the second begins; one shared coordinate is
	// enough to cross.
	const Common::Array<WalkBox> touching = { box(50, 290, 300, 60), box(350, 300, 250, 40) };
	const Common::Array<WalkBox> gap = { box(50, 290, 300, 60), box(351, 300, 250, 40) };
	// An L: 0 leads to 1 (a dead end) and to 2, which leads to 3.
	const Common::Array<WalkBox> branches = { box(0, 0, 100, 100), box(0, 100, 50, 50), box(100, 0, 50, 50),
		                                      box(150, 0, 50, 50) };
	// The last step has a flag for both axes, left or up where the target is not greater, so an
	// empty step reads left and up. In the clamped case (700, 380) becomes (599, 339); from the
	// edge at (350, 300) that leaves 249 and 39.
	const Case cases[] = {
		{ "inside the own box: one step", touching, 100, 300, 200, 320, true, { { kMoveRight | kMoveDown, 100, 20 } } },
		{ "a click where he stands: one empty step", touching, 100, 300, 100, 300, true, { { kMoveLeft | kMoveUp, 0, 0 } } },
		{ "box to box: the near edge, then the target", touching, 100, 300, 500, 320, true,
		  { { kMoveRight, 250, 0 }, { kMoveRight | kMoveDown, 150, 20 } } },
		{ "a one-pixel gap: no path", gap, 100, 300, 500, 320, false, {} },
		{ "a target outside every box is clamped", touching, 100, 300, 700, 380, true,
		  { { kMoveRight, 250, 0 }, { kMoveRight | kMoveDown, 249, 39 } } },
		{ "a start outside every box", touching, 10, 10, 100, 300, false, {} },
		{ "a dead end is left for the next branch", branches, 10, 10, 180, 20, true,
		  { { kMoveRight, 90, 0 }, { kMoveRight, 50, 0 }, { kMoveRight | kMoveDown, 30, 10 } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::Array<WalkBox> boxes = c.boxes;
		PathContext path;
		EXPECT_EQ(c.found, findPath(c.sx, c.sy, c.tx, c.ty, boxes, path));
		// Fatal, as the loop below indexes by the expected count; without a path it also requires
		// a stepCount of 0.
		ASSERT_EQ(c.steps.size(), path.stepCount);
		for (uint32 i = 0; i < c.steps.size(); i++) {
			SCOPED_TRACE(i);
			EXPECT_EQ(c.steps[i].flags, path.steps[i].flags);
			EXPECT_EQ(c.steps[i].dx, path.steps[i].dx);
			EXPECT_EQ(c.steps[i].dy, path.steps[i].dy);
		}
	}
}

TEST(ZandoriWalk, AdjacencyAndContainment) {
	struct Case {
		WalkBox a, b;
		bool adjacent;
	};
	// Far edges belong to a box, so sharing one coordinate or a corner is touching, and so is
	// lying inside the other box.
	const Case cases[] = {
		{ box(0, 0, 10, 10), box(10, 0, 10, 10), true },  // sharing an edge
		{ box(0, 0, 10, 10), box(11, 0, 10, 10), false }, // a one-pixel gap
		{ box(0, 0, 10, 10), box(0, 10, 10, 10), true },
		{ box(0, 0, 10, 10), box(0, 11, 10, 10), false },
		{ box(0, 0, 10, 10), box(10, 10, 5, 5), true }, // corners touching
		{ box(0, 0, 10, 10), box(2, 2, 3, 3), true },
		{ box(20, 0, 10, 10), box(0, 0, 10, 10), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.adjacent, areWalkboxesAdjacent(c.a, c.b));
		EXPECT_EQ(c.adjacent, areWalkboxesAdjacent(c.b, c.a));
	}
	const WalkBox b = box(10, 20, 30, 40);
	EXPECT_TRUE(isPointInWalkbox(b, 10, 20));
	EXPECT_TRUE(isPointInWalkbox(b, 40, 60)); // both far edges included
	EXPECT_FALSE(isPointInWalkbox(b, 41, 60));
	EXPECT_FALSE(isPointInWalkbox(b, 9, 30));
	// (7, 7) lies in both boxes and the lower index wins; (12, 12) lies only in the second.
	const Common::Array<WalkBox> boxes = { box(0, 0, 10, 10), box(5, 5, 10, 10) };
	EXPECT_EQ(0, findWalkboxForPoint(boxes, 7, 7));
	EXPECT_EQ(1, findWalkboxForPoint(boxes, 12, 12));
	EXPECT_EQ(kNoBox, findWalkboxForPoint(boxes, 30, 30));
}

TEST(ZandoriWalk, WalkTargets) {
	// x = 225 is 76 pixels from 149, the last column a target gets in the first box, and 76 from
	// 301, where the second begins: an exact tie.
	const Common::Array<WalkBox> boxes = { box(100, 100, 50, 50), box(301, 100, 50, 50) };
	struct Case {
		int x, y;
		int ex, ey;
	};
	// Clamping ends at x + w - 1 although isPointInWalkbox still accepts x + w.
	const Case cases[] = {
		{ 120, 120, 120, 120 }, // inside
		{ 160, 120, 149, 120 }, // right of box 0: x + w - 1
		{ 90, 120, 100, 120 },  // left: the box's x
		{ 120, 160, 120, 149 }, // below: y + h - 1
		{ 120, 90, 120, 100 },  // above
		{ 225, 120, 149, 120 }, // equally far from both: the first wins
		{ 290, 200, 301, 149 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x * 1000 + c.y);
		const Common::Point p = calculateWalkTarget(boxes, c.x, c.y, nullptr);
		EXPECT_EQ(c.ex, p.x);
		EXPECT_EQ(c.ey, p.y);
	}
	// With a hot spot the click at (0, 0) is not used: x is its middle, 305 + 21 / 2 = 315, and as
	// it lies wholly above the boxes, y is clamped to their top, 100.
	HotSpot h;
	h._x = 305;
	h._y = 20;
	h._w = 21;
	h._h = 40;
	const Common::Point p = calculateWalkTarget(boxes, 0, 0, &h);
	EXPECT_EQ(315, p.x);
	EXPECT_EQ(100, p.y);
	EXPECT_EQ(Common::Point(7, 8), calculateWalkTarget(Common::Array<WalkBox>(), 7, 8, nullptr));
}

TEST(ZandoriWalk, SearchExhaustsAndRouteLimits) {
	// The start's only neighbour is a dead end: no path to an island.
	Common::Array<WalkBox> boxes = { box(0, 0, 10, 10), box(10, 0, 10, 10), box(100, 100, 10, 10) };
	Common::Array<byte> route;
	EXPECT_EQ(0, buildWalkboxPath(boxes, 0, 2, route));
	// A chain of 120 boxes stops at the route limit with what it found.
	Common::Array<WalkBox> chain;
	// Each box touches only its direct neighbours, so the way from 0 to 119 needs all 120.
	for (int i = 0; i < 120; i++)
		chain.push_back(box(i * 10, 0, 10, 10));
	const uint16 length = buildWalkboxPath(chain, 0, 119, route);
	// The result is 99 although box 119 was not reached, so a length above 0 does not prove
	// arrival. kNoBox closes the route after its last entry.
	EXPECT_EQ(99, length);
	EXPECT_EQ(98, route[98]);
	EXPECT_EQ(kNoBox, route[99]);
	ASSERT_EQ((uint32)kMaxRoute, route.size());
}

TEST(ZandoriWalk, MovementWords) {
	struct Case {
		uint16 flags;
		int16 x, y;
		uint8 z;
	};
	// In a word, bits 0 to 2 are the x amount, bit 3 its sign (set for plus) and bit 4 its switch.
	// The same layout for y starts at bit 5; z has its amount from bit 10, its sign in bit 13 and
	// its switch in bit 14. 736 is 0x17 << 5: amount 7, sign clear, switch set, so 50 becomes 43.
	const Case cases[] = {
		{ 0, 100, 50, 10 },
		{ 0x1F, 107, 50, 10 },         // x + 7
		{ 0x17, 93, 50, 10 },          // x - 7
		{ 0x0F, 100, 50, 10 },         // x amount without the switch
		{ 992, 100, 57, 10 },          // y + 7
		{ 736, 100, 43, 10 },          // y - 7
		{ 0x300 | (2 << 5), 100, 52, 10 },
		{ (1 << 14) | (1 << 13) | (3 << 10), 100, 50, 13 },
		{ (1 << 14) | (3 << 10), 100, 50, 7 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		int16 x = 100, y = 50;
		uint8 z = 10;
		applyMovement(x, y, z, c.flags);
		EXPECT_EQ(c.x, x);
		EXPECT_EQ(c.y, y);
		EXPECT_EQ(c.z, z);
	}
}

} // End of anonymous namespace
