// The maps of the maze: visited cells, the mini map and the automap.

#include <gtest/gtest.h>

#include <array>
#include <stdio.h>
#include <string.h>

#include "common/algorithm.h"
#include "testing/testing.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/renderer_scenes.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// A started DOS game on the given maps with the player in the middle of cell (x, y) at view angle
// `angle`.
class MapFixture {
public:
	// Without a look the rig is the DOS edition, with one the Macintosh edition. The player is
	// placed after the game has started, so the test's position is the one that stands, and the
	// call log is emptied last, so a test compares just the calls it makes itself.
	MapFixture(const MapBuilder &maps, int x, int y, uint8 angle, const char *look = nullptr)
		: rig(look ? kEditionMac : kEditionDOS, maps, look) {
		// Lives to the end of the constructor, so it covers the start of the game but not what the
		// test does afterwards.
		Testing::WarningLog quiet("loadPictSurface");
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		place(x, y, angle);
		rig.calls.clear();
	}
	// Sets the cell and the fine position together so that they agree. A cell is 256 units wide
	// and 128 is its middle: cell 5 gives 5 * 256 + 128 = 1408. It marks no cells as visited; a
	// test that needs them calls markVisited() or writes _visited itself.
	void place(int x, int y, uint8 angle) {
		MirvexEngine &e = rig.engine();
		e._player.cellX = x;
		e._player.cellY = y;
		e._player.x = x * 256 + 128;
		e._player.y = y * 256 + 128;
		e._player.viewAngle = e._player.heading = angle;
	}
	MirvexEngine &engine() { return rig.engine(); }
	MirvexRig rig;
};

// Builds the expected log text of a run of lines from their end points, all in one colour. The
// tests compare whole arrays, so the order of the lines and the direction of each one count.
Common::StringArray lineList(std::initializer_list<std::array<int, 4>> ends, uint32 colour = 0) {
	Common::StringArray out;
	for (const auto &e : ends)
		out.push_back(Common::String::format("drawLine %d %d %d %d %u", e[0], e[1], e[2], e[3], colour));
	return out;
}

// --- Visited cells ---

// The 3 x 3 cells round the player as rows y + 1, y, y - 1, each from x - 1 to x + 1 ('#' seen).
Common::String seenAround(const MirvexEngine &e, int level, int px, int py) {
	// The level counts from 1 while the grid's first index counts from 0. A cell off the map reads
	// as '.', the same as an unseen one, so the function can be used at the map's corners.
	Common::String s;
	for (int y = py + 1; y >= py - 1; y--) {
		for (int x = px - 1; x <= px + 1; x++)
			s += (x >= 0 && y >= 0 && x < kMapSize && y < kMapSize && e._visited[level - 1][x][y]) ? '#' : '.';
		// The slash goes between rows and not after the last, which gives eleven characters in
		// all, such as "###/###/...", where the row y - 1 is unseen.
		if (y > py - 1)
			s += '/';
	}
	return s;
}

// Each case builds its own map and gives the cells expected after one markVisited() call. A
// blocked side takes the whole row or column of three with it, diagonals included: a door toward y
// + 1 empties the first row. Airlocks and doors block whether open or closed.
TEST(MirvexVisited, DoorsAndAirlocksHideWhatIsBehindStairsDoNot) {
	const struct {
		const char *what;
		void (*build)(MapBuilder &m);
		int x, y;
		const char *seen;
	} cases[] = {
		{ "open all round", [](MapBuilder &) {}, 5, 5, "###/###/###" },
		{ "closed door toward y + 1", [](MapBuilder &m) { m.door(5, 5, kSlotYPlus, true); }, 5, 5, ".../###/###" },
		{ "open door toward y - 1", [](MapBuilder &m) { m.door(5, 5, kSlotYMinus, false); }, 5, 5, "###/###/..." },
		{ "open airlock toward x + 1", [](MapBuilder &m) { m.door(5, 5, kSlotXPlus, false, kFeatureAirlock); }, 5, 5, "##./##./##." },
		{ "closed airlock toward x - 1", [](MapBuilder &m) { m.door(5, 5, kSlotXMinus, true, kFeatureAirlock); }, 5, 5, ".##/.##/.##" },
		{ "stairs, elevator, tunnel",
		  [](MapBuilder &m) {
			  m.feature(5, 5, kSlotYPlus, kFeatureStairsUp, false)
			      .feature(5, 5, kSlotYMinus, kFeatureStairsDown, false)
			      .feature(5, 5, kSlotXPlus, kFeatureElevator, true)
			      .feature(5, 5, kSlotXMinus, kFeatureTunnel, false);
		  },
		  5, 5, "###/###/###" },
		{ "walls toward x - 1 and y - 1", [](MapBuilder &m) { m.wall(5, 5, kWallXMinus | kWallYMinus); }, 5, 5, ".##/.##/..." },
		{ "walls toward x + 1 and y + 1",
		  [](MapBuilder &m) { m.wall(6, 5, kWallXMinus).wall(5, 6, kWallYMinus); },
		  5, 5, ".../##./##." },
		{ "a corridor along x", [](MapBuilder &m) { m.wall(5, 5, kWallYMinus).wall(5, 6, kWallYMinus); }, 5, 5, ".../###/..." },
		{ "the map's corner", [](MapBuilder &) {}, 0, 0, ".##/.##/..." },
		{ "the far corner", [](MapBuilder &) {}, 31, 31, ".../##./##." },
	};
	for (const auto &c : cases) {
		MapBuilder maps;
		c.build(maps);
		MapFixture f(maps, c.x, c.y, 0);
		MirvexEngine &e = f.engine();
		// Empties the grid after the start of the game, so that the marks counted below come from
		// the single call that follows.
		memset(e._visited, 0, sizeof(e._visited));
		e.markVisited();
		EXPECT_EQ(seenAround(e, 1, c.x, c.y), c.seen) << c.what;
		// The sum runs over all levels and cells, while seenAround() looks at nine cells of one
		// level. A mark two cells away or on another level would leave the picture right but make
		// this sum larger than the number of '#' in it.
		int total = 0;
		for (int l = 0; l < kLevelCount; l++)
			for (int x = 0; x < kMapSize; x++)
				for (int y = 0; y < kMapSize; y++)
					total += e._visited[l][x][y];
		int expected = 0;
		for (const char *p = c.seen; *p; p++)
			expected += *p == '#';
		EXPECT_EQ(total, expected) << c.what << ": nothing beyond the neighbours";
	}
}

// Level 4 must fill its own grid and leave level 1 empty. After that the whole array serves as a
// snapshot that calls from impossible places must not change.
TEST(MirvexVisited, CellsAreKeptPerLevelAndOnlyForAPlaceOnTheMap) {
	MapFixture f(MapBuilder(), 3, 3, 0);
	MirvexEngine &e = f.engine();
	memset(e._visited, 0, sizeof(e._visited));
	e.level = 4;
	e.markVisited();
	EXPECT_EQ(seenAround(e, 4, 3, 3), "###/###/###");
	EXPECT_EQ(seenAround(e, 1, 3, 3), ".../.../...");
	byte before[sizeof(e._visited)];
	memcpy(before, e._visited, sizeof(before));
	// The grid is indexed by level - 1, so level 0 would give the index -1. Both values must leave
	// every byte as it was.
	for (int l : { 0, 9 }) {
		e.level = l;
		e.markVisited();
	}
	e.level = 1;
	f.place(3, 3, 0);
	// Just the cell is moved off the map; the fine position stays in cell 3, so the cell has to
	// decide. Cells 32 and -1 both have neighbours on the map, in columns 31 and 0, and even those
	// must stay unmarked.
	e._player.cellX = 32;
	e.markVisited();
	e._player.cellX = -1;
	e.markVisited();
	EXPECT_EQ(memcmp(before, e._visited, sizeof(before)), 0);
}

// --- Mini map ---

// Markers of the DOS mini map are squares (drawRect); the mini map of 640 x 480 is (2, 334, 96,
// 402) with its centre at (49, 368), the cell 72 pixels drawn 36 apart. At view angle 0 the
// neighbour toward x + 1 lies above the player, toward y + 1 to the left; at 64 x + 1 lies to the
// right.
TEST(MirvexMiniMap, MarksOfEggsAndRobotsInTheOpenNeighbours) {
	// Objects are numbered from 1 in the order of the thing() calls, and robot() and food() refer
	// to them by that number. In the third case food 2 is the object of type 50 and gives no mark,
	// while food 3, of type 5, is an egg but lies behind the wall. A robot's square reaches 2
	// pixels from its centre and an egg's 1, with right and bottom exclusive: a robot at (85, 368)
	// gives 83 366 88 371.
	const struct {
		const char *what;
		void (*build)(MapBuilder &m);
		int x, y;
		uint8 angle;
		Common::StringArray marks;
	} cases[] = {
		{ "row 31 is never looked at; an egg index past the objects is an egg",
		  [](MapBuilder &m) { m.robot(5, 31, 1).robot(5, 29, 1).food(5, 30, 9).thing(1, true, 0, 0, 0); },
		  5, 30, 0, { "drawRect 48 367 51 370 0", "drawRect 83 366 88 371 0" } },
		{ "nor column 31", [](MapBuilder &m) { m.robot(31, 5, 1).robot(29, 5, 1).thing(1, true, 0, 0, 0); }, 30, 5, 64,
		  { "drawRect 11 366 16 371 0" } },
		{ "a wall hides the robot behind it; a static object in the food grid is no egg",
		  [](MapBuilder &m) {
			  m.wall(5, 6, kWallYMinus).robot(5, 6, 1).robot(5, 4, 1).food(5, 4, 2).food(5, 6, 3);
			  m.thing(1, true, 0, 0, 0).thing(50, true, 0, 0, 0).thing(5, true, 0, 0, 0);
		  },
		  5, 5, 0, { "drawRect 83 366 88 371 0" } },
		{ "an egg and a robot in one cell", [](MapBuilder &m) { m.robot(5, 6, 1).food(5, 6, 2).thing(1, true, 0, 0, 0).thing(7, true, 0, 0, 0); },
		  5, 5, 0, { "drawRect 12 367 15 370 0", "drawRect 11 366 16 371 0" } },
	};
	for (const auto &c : cases) {
		MapBuilder maps;
		c.build(maps);
		MapFixture f(maps, c.x, c.y, c.angle);
		// The log is filtered to the rectangles, so the grid lines and the player's mark do not
		// matter here. The order of the marks does: the egg of a cell comes before its robot.
		f.engine().drawMiniMap(0);
		EXPECT_EQ(only(f.rig.calls, { "drawRect" }), c.marks) << c.what;
	}
}

TEST(MirvexMiniMap, GridAroundThePlayersCellAndItsMark) {
	MapFixture f(MapBuilder(), 5, 5, 0);
	MirvexEngine &e = f.engine();
	e._player.x += 64; // a quarter cell on toward x + 1: the grid moves down by 9 pixels
	// The upright sides lie half a cell from the centre, at 49 - 18 = 31 and 49 + 18 = 67. The
	// level ones would be at 350 and 386; the player's 64 units are 64 * 36 / 256 = 9 pixels,
	// which puts them at 359 and 395.
	e.drawMiniMap(7);
	// The cell's sides (36 apart) run on a cell beyond both corners, cut to the frame's inside
	// (3, 335, 95, 401).
	EXPECT_EQ(only(f.rig.calls, { "drawLine" }), Common::StringArray({ "drawLine 67 400 67 335 7", "drawLine 94 359 3 359 7",
	                                                                     "drawLine 31 335 31 400 7", "drawLine 3 395 94 395 7" }));
	// The player's mark: an ellipse of 12 x 4 round (49, 368) and a disc of 6 x 4 inside it.
	int left = 1000, right = -1, top = 1000, bottom = -1;
	// Joins the spans into one bounding box, which must be 49 - 12 to 49 + 12 across and 368 - 4
	// to 368 + 4 down. With no span drawn the starting values would remain and the comparison
	// would fail.
	for (const Common::String &s : only(f.rig.calls, { "span" })) {
		int x1, x2, y;
		ASSERT_EQ(sscanf(s.c_str(), "span %d %d %d", &x1, &x2, &y), 3);
		left = MIN(left, x1);
		right = MAX(right, x2);
		top = MIN(top, y);
		bottom = MAX(bottom, y);
	}
	EXPECT_EQ(Common::String::format("%d %d %d %d", left, top, right, bottom), "37 364 61 372");

	// Nothing in battle or off the map.
	f.rig.calls.clear();
	// The log also records the call of drawMiniMap itself, so a call that draws nothing still
	// leaves one entry. The mode is set back before the cell is moved, so that the second call is
	// stopped by the position alone.
	e.gameMode = kModeBattle;
	e.drawMiniMap(0);
	e.gameMode = kModeMaze;
	e._player.cellY = 32;
	e.drawMiniMap(0);
	EXPECT_EQ(f.rig.calls, Common::StringArray({ "drawMiniMap 0", "drawMiniMap 0" }));
}

TEST(MirvexMiniMap, MarkersStayInsideTheirClip) {
	MapFixture f(MapBuilder(), 5, 5, 0);
	MirvexEngine &e = f.engine();
	// The inside of this clip leaves out a pixel on every side, so a centre may lie at x 11 to 28
	// and y 21 to 38. A marker of size 4 at (11, 21) would cover 7 17 16 26 and is cut to 11 21 16
	// 26; one with its centre on the edge is dropped whole, not cut.
	const Common::Rect clip(10, 20, 30, 40);
	const struct {
		int x, y, size;
		const char *drawn; // null: nothing
	} cases[] = {
		{ 20, 30, 2, "drawRect 18 28 23 33 5" },
		{ 11, 21, 4, "drawRect 11 21 16 26 5" }, // cut at the clip's inside
		{ 28, 38, 4, "drawRect 24 34 29 39 5" },
		{ 10, 30, 2, nullptr },                  // on the clip's edge
		{ 29, 30, 2, nullptr },
		{ 20, 39, 2, nullptr },
	};
	for (const auto &c : cases) {
		f.rig.calls.clear();
		e.drawMiniMapMarker(c.x, c.y, c.size, 5, false, &clip);
		EXPECT_EQ(f.rig.calls, c.drawn ? Common::StringArray({ c.drawn }) : Common::StringArray()) << c.x << "," << c.y;
	}
	// Without a clip the mini-map rectangle (2, 334, 96, 402) bounds it.
	f.rig.calls.clear();
	// At x 3 the square would begin at 1 and is cut to 3, the first column inside the frame. At x
	// 2 the centre is on the frame's edge, so the second call adds nothing to the log.
	e.drawMiniMapMarker(3, 370, 2, 5, false, nullptr);
	e.drawMiniMapMarker(2, 370, 2, 5, false, nullptr);
	EXPECT_EQ(f.rig.calls, Common::StringArray({ "drawRect 3 368 6 373 5" }));
}

// The Mac looks: circles round the compass's centre (48, 408), cells of 64 pixels drawn 32 apart,
// the frame cut to (22, 382, 74, 434). At view angle 32 the neighbour toward x + 1 lies at
// (70, 385), toward x - 1 at (26, 431).
TEST(MirvexMiniMap, MacLookCirclesRoundTheCompassCentre) {
	// Both robots refer to object 1, and the egg in the player's own cell to object 2.
	MapBuilder maps;
	maps.robot(6, 5, 1).food(5, 5, 2).robot(4, 5, 1).thing(1, true, 0, 0, 0).thing(8, true, 0, 0, 0);
	MapFixture f(maps, 5, 5, 32, "macintoshbw");
	MirvexEngine &e = f.engine();
	e._menuBarHeight = 20;
	e.updateViewportLayout();
	// The menu bar's height and the layout are set before this, as the renderer takes its size
	// from the canvas. The pointer is kept after setRenderer() to read the frame, and the test
	// does not delete it.
	SoftwareRenderer *r = new SoftwareRenderer(e._canvasWidth, e._canvasHeight);
	e.setRenderer(r);
	r->clear(packRGB(255, 255, 255));
	e.drawMiniMap(packRGB(0, 0, 0));
	const Backends::RGBFrame frame = frameOf(*r);
	// Each pair probes the top of a circle, its centre's y less the radius (408 - 3 = 405, 385 - 5
	// = 380, 431 - 5 = 426), and then the centre, which must still be white because the circles
	// are outlines.
	const struct {
		int x, y;
		uint32 rgb;
		const char *what;
	} pixels[] = {
		{ 48, 405, 0x000000, "the egg's circle of 3" }, { 48, 408, 0xFFFFFF, "inside it" },
		{ 70, 380, 0x000000, "the robot's circle of 5" }, { 70, 385, 0xFFFFFF, "inside it" },
		{ 26, 426, 0x000000, "the robot toward x - 1, at (26, 431)" }, { 26, 431, 0xFFFFFF, "inside it" },
	};
	for (const auto &p : pixels)
		EXPECT_EQ(frame.pixel(p.x, p.y), p.rgb) << p.what;
	// Counts black pixels outside the frame's rectangle. The robot at (70, 385) reaches x 75 and y
	// 380, past the limits of 74 and 382, so a renderer that cut circles at the frame would leave
	// none.
	int marks = 0;
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
			marks += frame.pixel(x, y) == 0 && (x < 22 || x >= 74 || y < 382 || y >= 434);
	EXPECT_GT(marks, 0) << "a circle whose centre is inside is not cut";
}

// --- Automap ---

TEST(MirvexAutomap, ZoomStepsAndLimits) {
	MapFixture f(MapBuilder(), 5, 5, 0);
	MirvexEngine &e = f.engine();
	// Powers of 1.25: the sixth is 3.8147, the seventh would be 4.77 and stops at 4, and a further
	// step stays there. These values are exact in a float, so they can be compared with ==.
	const float in[] = { 1.25f, 1.5625f, 1.953125f, 2.44140625f, 3.0517578125f, 3.814697265625f, 4.0f, 4.0f };
	for (float z : in) {
		e.changeAutomapZoom(true);
		EXPECT_EQ(e._automapZoom, z);
	}
	e._automapZoom = 1.0f;
	// Steps down by the same factor leave 1 / 1.25^6 = 0.262 after the sixth, still above the
	// limit; the seventh would give 0.21 and must land on 0.25 exactly.
	for (int step = 1; step <= 7; step++) {
		e.changeAutomapZoom(false);
		if (step < 7) {
			EXPECT_GT(e._automapZoom, 0.25f) << step;
		}
	}
	EXPECT_EQ(e._automapZoom, 0.25f) << "the seventh step";
	e.changeAutomapZoom(false);
	EXPECT_EQ(e._automapZoom, 0.25f);
}

TEST(MirvexAutomap, CellSizeAndRadius) {
	const struct {
		int w, h;
		float zoom;
		int baseCell, cell, radius;
	} cases[] = {
		{ 1000, 600, 1.0f, 50, 50, 13 }, // trunc(1166.2 / 100) + 2
		{ 1000, 600, 4.0f, 50, 200, 4 },
		{ 1000, 600, 0.25f, 50, 13, 31 }, // 12.5 rounds up; the radius stops at 31
		{ 640, 480, 1.0f, 40, 40, 12 },
		{ 96, 96, 0.25f, 8, 4, 18 },      // never under 4 pixels
		{ 95, 400, 1.0f, 7, 7, 31 },      // too small for a map
	};
	for (const auto &c : cases) {
		// The base cell is a twelfth of the shorter side, cut to a whole number: 600 / 12 = 50, 95
		// / 12 = 7. The zoom scales it, and the radius is the diagonal over twice the cell, plus
		// 2: for 640 x 480 that is 800 / 80 + 2 = 12.
		const MirvexEngine::AutomapGrid g = MirvexEngine::automapGrid(c.w, c.h, c.zoom);
		EXPECT_EQ(Common::String::format("%d %d %d", g.baseCell, g.cell, g.radius),
		          Common::String::format("%d %d %d", c.baseCell, c.cell, c.radius))
		    << c.w << "x" << c.h << " zoom " << c.zoom;
	}
}

TEST(MirvexAutomap, BackgroundOfEachLookAndNoMapInASmallArea) {
	const struct {
		const char *look;
		int w, h, menuBar;
		const char *fill;
	} cases[] = {
		{ nullptr, 95, 200, 0, "fillRect 0 0 95 200 15" },
		{ "macintoshbw", 200, 115, 20, "fillRect 0 20 200 115 4294967295" },
		{ "macintosh", 120, 115, 20, "fillRect 0 20 120 115 4288729343" },
	};
	for (const auto &c : cases) {
		MapFixture f(MapBuilder(), 5, 5, 0, c.look);
		MirvexEngine &e = f.engine();
		if (c.look && !strcmp(c.look, "macintosh"))
			e._color256.resize(145 * 7);
		// The canvas is set directly, without a new layout. The map's area is what lies below the
		// menu bar, so the Macintosh cases have a height of 115 - 20 = 95, one less than the
		// smallest side that gets a map.
		e._canvasWidth = c.w;
		e._canvasHeight = c.h;
		e._menuBarHeight = c.menuBar;
		// Gives the map seen cells, so that the missing drawing is due to the small area and not
		// to an empty grid.
		e.markVisited();
		f.rig.calls.clear();
		e.drawAutomap();
		EXPECT_EQ(f.rig.calls, Common::StringArray({ "drawAutomap", c.fill,
		                                             Common::String::format("drawRect 0 %d %d %d 0", c.menuBar, c.w, c.h) }))
		    << (c.look ? c.look : "dos");
	}
}

// A 640 x 480 automap of the empty level with the player in the middle of (5, 5) at view angle 0:
// cells of 40 pixels drawn 20 apart, x + 1 upward, y + 1 to the left; the centre of cell (5 + dx,
// 5 + dy) lies at (320 - 20 dy, 240 - 20 dx).
TEST(MirvexAutomap, FarRobotsAreHiddenOtherObjectsShown) {
	MapBuilder maps;
	// The last number is the object's, in the order of the thing() calls below. Object 4 is the
	// one that is not active, 3 the teleporter, 6 the cryogenic chamber and 7 the egg, which lies
	// in two cells.
	maps.robot(11, 5, 1).robot(12, 5, 2).robot(12, 6, 3).robot(10, 5, 4).robot(5, 12, 5).robot(12, 4, 6);
	maps.thing(1, true, 0, 0, 0).thing(3, true, 0, 0, 0).thing(36, true, 0, 0, 0).thing(1, false, 0, 0, 0);
	maps.thing(2, true, 0, 0, 0).thing(33, true, 0, 0, 0);
	maps.food(6, 5, 7).food(12, 7, 7).thing(5, true, 0, 0, 0);
	MapFixture f(maps, 5, 5, 0);
	MirvexEngine &e = f.engine();
	// With the whole level seen, distance decides what is shown. The one cell taken back
	// afterwards holds the chamber, which would be drawn at that distance if its cell had been
	// seen.
	for (int x = 0; x < kMapSize; x++)
		for (int y = 0; y < kMapSize; y++)
			e._visited[0][x][y] = 1;
	e._visited[0][12][4] = 0;
	// The player's own cell holds a mark in the robot grid that is not an object's number, and the
	// automap must not draw a robot for it.
	e._map.robots[5][5] = kPlayerMark;
	e.drawAutomap();
	const Common::StringArray lines = only(f.rig.calls, { "drawLine" });
	const Common::StringArray rects = only(f.rig.calls, { "drawRect", "fillRect" });
	auto has = [&](const Common::StringArray &log, const char *s) { return Common::find(log.begin(), log.end(), Common::String(s)) != log.end(); };
	EXPECT_TRUE(has(lines, "drawLine 317 120 323 120 0")) << "a robot 6 cells away: its plus";
	EXPECT_FALSE(has(lines, "drawLine 317 100 323 100 0")) << "a robot 7 cells away";
	EXPECT_TRUE(has(lines, "drawLine 296 100 304 100 0")) << "a teleporter 7 cells away: its bar";
	EXPECT_FALSE(has(lines, "drawLine 317 140 323 140 0")) << "a dead robot";
	EXPECT_FALSE(has(lines, "drawLine 317 240 323 240 0")) << "the player's own cell";
	EXPECT_FALSE(has(lines, "drawLine 177 240 183 240 0")) << "7 cells away the other way";
	EXPECT_FALSE(has(lines, "drawLine 340 95 345 100 0")) << "a cryogenic chamber in a cell not seen";
	// The plus has 2 lines, the octagon 8 and the bar 1. The exact count also catches a marker
	// drawn at a place that none of the checks above name.
	EXPECT_EQ(lines.size(), 2u + 9u) << "one plus and the teleporter's octagon and bar";
	EXPECT_TRUE(has(rects, "drawRect 318 218 323 223 0")) << "an egg a cell away";
	EXPECT_FALSE(has(rects, "drawRect 278 98 283 103 0")) << "an egg 7 cells away";
	EXPECT_EQ(rects.size(), 3u) << "the background, its outline and one egg";
}

// A snoop is drawn where it stands in its cell, with a stroke along its heading: 96 faces
// x - 1, down the screen here.
TEST(MirvexAutomap, TheSnoopStandsWhereItIsAndShowsItsHeading) {
	MapBuilder maps;
	// The snoop is 576 units from the player along x and -64 along y. At 20 pixels to 256 units
	// that is 45 up and 5 to the right, so its diamond is centred on (325, 195) and not on the
	// cell's centre at (320, 200).
	maps.robot(7, 5, 1).thing(20, true, 96, 7 * 256 + 192, 5 * 256 + 64);
	MapFixture f(maps, 5, 5, 0);
	MirvexEngine &e = f.engine();
	e._visited[0][7][5] = 1;
	e.drawAutomap();
	EXPECT_EQ(only(f.rig.calls, { "drawLine" }), lineList({ { 325, 192, 328, 195 }, { 328, 195, 325, 198 }, { 325, 198, 322, 195 },
	                                                         { 322, 195, 325, 192 }, { 325, 195, 325, 199 } }));
}

// Fine positions come from saved games and the level file and may disagree with their cells:
// the player is then drawn at its cell's edge, a snoop far off its cell nowhere.
TEST(MirvexAutomap, FinePositionsOutsideTheirCellsAreSafe) {
	MapBuilder maps;
	maps.wall(5, 5, kWallYMinus | kWallXMinus).robot(6, 5, 1).thing(20, true, 0, INT32_MIN, INT32_MAX).robot(5, 6, 2);
	maps.thing(20, true, 0, INT32_MAX, 6 * 256 + 10);
	MapFixture f(maps, 5, 5, 40);
	MirvexEngine &e = f.engine();
	e._visited[0][5][5] = e._visited[0][6][5] = e._visited[0][5][6] = 1;
	Common::StringArray drawn[2];
	// The first round puts the player on the last unit of cell 5 in x and the first in y, the
	// second at the ends of the 32-bit range. Both must give the same log, which means the
	// position is held to the cell. A plain 32-bit difference between such extremes would
	// overflow.
	const int32 xs[2] = { 5 * 256 + 255, INT32_MAX }, ys[2] = { 5 * 256, INT32_MIN };
	for (int i = 0; i < 2; i++) {
		e._player.x = xs[i];
		e._player.y = ys[i];
		e.drawMiniMap(0);
		e.drawAutomap();
		drawn[i] = f.rig.take();
	}
	EXPECT_EQ(drawn[1], drawn[0]);
	// At angle 40 the walls are slanted and take one line each. A snoop would add five more, four
	// for its diamond and one for its heading.
	EXPECT_EQ(only(drawn[0], { "drawLine" }).size(), 4u + 2u) << "the mini map's grid and the two slanted walls; no snoop";
}

TEST(MirvexAutomap, MarkersNeedTheirCentreInsideTheClip) {
	MapFixture f(MapBuilder(), 5, 5, 0);
	MirvexEngine &e = f.engine();
	const Common::Rect clip(0, 0, 100, 100);
	// Seven markers share these parameters and can go through one loop. The snoop's takes two more
	// numbers for its heading stroke and is called by itself below.
	typedef void (MirvexEngine::*Marker)(int, int, int, uint32, const Common::Rect &);
	const Marker markers[] = { &MirvexEngine::drawAutomapCryoMarker,  &MirvexEngine::drawAutomapTeleportMarker,
		                       &MirvexEngine::drawAutomapForkliftMarker, &MirvexEngine::drawAutomapQueenMarker,
		                       &MirvexEngine::drawAutomapDroneMarker, &MirvexEngine::drawAutomapRobotMarker,
		                       &MirvexEngine::drawAutomapObjectMarker };
	for (Marker m : markers) {
		// The clip's right and bottom are exclusive: -1 and 100 are the first positions outside, 0
		// and 99 the last inside.
		for (const std::array<int, 2> &p : { std::array<int, 2>{ -1, 50 }, { 100, 50 }, { 50, 100 }, { 50, -1 } })
			(e.*m)(p[0], p[1], 4, 0, clip);
	}
	e.drawAutomapSnoopMarker(100, 50, 4, 3, 3, 0, clip);
	EXPECT_EQ(f.rig.take(), Common::StringArray());

	// Lines are cut at the clip; the object's square too; the cryogenic chamber's disc only
	// when it fits.
	e.drawAutomapRobotMarker(0, 99, 3, 0, clip);
	// The plus would run from -3 to 3 across and from 96 to 102 down; what is left is 0 to 3 and
	// 96 to 99. take() also empties the log, so each check sees one marker.
	EXPECT_EQ(f.rig.take(), lineList({ { 0, 99, 3, 99 }, { 0, 96, 0, 99 } }));
	e.drawAutomapObjectMarker(99, 0, 2, 0, clip);
	EXPECT_EQ(f.rig.take(), Common::StringArray({ "fillRect 97 0 100 3 0" }));
	e.drawAutomapCryoMarker(1, 50, 5, 0, clip);
	EXPECT_FALSE(only(f.rig.take(), { "span" }).empty()) << "a disc of 1 at x 1 fits";
	// A disc of radius 1 at x 0 would reach column -1, so it is left out whole. Just the spans are
	// checked, as the marker's lines may still be drawn.
	e.drawAutomapCryoMarker(0, 50, 5, 0, clip);
	EXPECT_TRUE(only(f.rig.take(), { "span" }).empty());
}

TEST(MirvexAutomap, WallsAreTwoPixelsWideWithMarksForPassagesAndStairs) {
	MapFixture f(MapBuilder(), 5, 5, 0);
	MirvexEngine &e = f.engine();
	const Common::Rect area(0, 0, 640, 480);
	// The second line of a level wall lies one pixel above it and that of an upright wall one
	// pixel to the right. For the wall of 40 pixels the ticks stand a quarter in from the ends, at
	// 110 and 130, and reach 5 to either side; the stairs' strokes run between these points at 10
	// and 5 pixels on both sides. A wall outside the area draws no marks either, even with a door.
	const struct {
		const char *what;
		int x1, y1, x2, y2, feature;
		Common::StringArray lines;
	} cases[] = {
		{ "a plain wall along x", 100, 100, 140, 100, 0, { "drawLine 100 100 140 100 0", "drawLine 100 99 140 99 0" } },
		{ "along y", 50, 10, 50, 30, 0, { "drawLine 50 10 50 30 0", "drawLine 51 10 51 30 0" } },
		{ "slanted: one line", 0, 0, 10, 10, 0, { "drawLine 0 0 10 10 0" } },
		{ "cut at the edge, its copy too", -20, 479, 20, 479, 0, { "drawLine 0 479 20 479 0", "drawLine 0 478 20 478 0" } },
		{ "outside", -30, -5, -10, -5, kFeatureDoor, {} },
		{ "a door: two ticks across",
		  100, 100, 140, 100, kFeatureDoor,
		  { "drawLine 100 100 140 100 0", "drawLine 100 99 140 99 0", "drawLine 110 105 110 95 0", "drawLine 109 105 109 95 0",
		    "drawLine 130 105 130 95 0", "drawLine 129 105 129 95 0" } },
		{ "stairs: four strokes along it",
		  100, 100, 140, 100, kFeatureStairsDown,
		  { "drawLine 100 100 140 100 0", "drawLine 100 99 140 99 0", "drawLine 110 110 130 110 0", "drawLine 110 109 130 109 0",
		    "drawLine 110 105 130 105 0", "drawLine 110 104 130 104 0", "drawLine 110 95 130 95 0", "drawLine 110 94 130 94 0",
		    "drawLine 110 90 130 90 0", "drawLine 110 89 130 89 0" } },
		{ "a feature that is no passage", 100, 100, 140, 100, 7, { "drawLine 100 100 140 100 0", "drawLine 100 99 140 99 0" } },
	};
	for (const auto &c : cases) {
		f.rig.calls.clear();
		e.automapDrawWallWithFeature(area, c.x1, c.y1, c.x2, c.y2, c.feature, 40, 0);
		EXPECT_EQ(f.rig.calls, c.lines) << c.what;
	}
}

TEST(MirvexAutomap, OnlyPassableFeaturesOfTheFeatureGridAreMarked) {
	MapBuilder maps;
	maps.feature(3, 3, kSlotXPlus, kFeatureTunnel, false).feature(3, 3, kSlotYPlus, 7, false).feature(30, 30, kSlotCell, kFeatureDoor, true);
	MapFixture g(maps, 5, 5, 0);
	EXPECT_EQ(g.engine().automapWallFeature(3, 3, kSlotXPlus), kFeatureTunnel);
	// A feature that is no passage gives 0, the value that draws a plain wall.
	EXPECT_EQ(g.engine().automapWallFeature(3, 3, kSlotYPlus), 0);
	EXPECT_EQ(g.engine().automapWallFeature(30, 30, kSlotCell), kFeatureDoor);
	EXPECT_EQ(g.engine().automapWallFeature(31, 30, kSlotCell), 0);
}

// Every marker, a wall of each kind and the player's mark, drawn in software at an angle.
TEST(MirvexAutomap, DosGoldenFrame) {
	MapBuilder maps;
	maps.carve({
	    "..........",
	    ".####.###.",
	    ".#......#.",
	    ".#.####.#.",
	    "...#..#...",
	    ".#.#..#.#.",
	    ".#......#.",
	    ".###.####.",
	    "..........",
	});
	maps.door(2, 4, kSlotXMinus, true).door(4, 1, kSlotYPlus, false, kFeatureAirlock);
	maps.feature(7, 4, kSlotXPlus, kFeatureStairsUp, false).feature(8, 4, kSlotXMinus, kFeatureStairsUp, false);
	maps.feature(4, 2, kSlotYPlus, kFeatureElevator, false);
	const struct {
		int type, x, y;
		byte heading;
	} things[] = { { 33, 2, 2, 0 }, { 36, 7, 2, 0 }, { 32, 2, 6, 0 }, { 17, 7, 6, 0 }, { 20, 5, 6, 96 },
		           { 18, 0, 0, 0 }, { 3, 9, 0, 0 },  { 40, 9, 8, 0 },  { 19, 0, 8, 0 } };
	for (uint i = 0; i < ARRAYSIZE(things); i++) {
		const auto &t = things[i];
		// The objects are numbered from i + 1 because the grids count from 1. The position is off
		// the cell's middle (200 and 90 instead of 128), which shows in the snoop, type 20, as it
		// is drawn where it stands.
		maps.thing(t.type, true, t.heading, t.x * 256 + 200, t.y * 256 + 90).robot(t.x, t.y, (byte)(i + 1));
	}
	// This egg is object 10, after the nine things, and lies in two cells.
	maps.thing(6, true, 0, 0, 0).food(4, 4, ARRAYSIZE(things) + 1).food(6, 0, ARRAYSIZE(things) + 1);
	MapFixture f(maps, 4, 4, 20);
	MirvexEngine &e = f.engine();
	e._canvasWidth = 320;
	e._canvasHeight = 240;
	SoftwareRenderer *r = new SoftwareRenderer(320, 240);
	e.setRenderer(r);
	// The colours drawn here are palette indices, so the palette must be in place before the frame
	// is read as RGB.
	r->setPalette(e._palette, 0, 256);
	r->clear(4);
	for (int x = 0; x < 10; x++)
		for (int y = 0; y < 9; y++)
			e._visited[0][x][y] = 1;
	// Two zoom steps up from 1: the base cell of 240 / 12 = 20 becomes 31.25, drawn as 31 pixels.
	e._automapZoom = 1.5625f;
	e.drawAutomap();
	// A deliberate change to a marker, a wall or the layout shows up in this comparison and may
	// need a new golden picture.
	EXPECT_TRUE(Testing::compareToGolden(frameOf(*r), "engines/mirvex/tests/golden/automap_dos.png"));
}

} // End of anonymous namespace
