// Quibly's moving-walls chase on the PC: the joystick directions, the saved record in both
// editions, winning by walking off the maze, the layout order, and the walking, turning and
// moving-wall rules, on the synthetic "quibly.qnb" of fixtures/quibly_level.

#include <string.h>

#include <functional>

#include <gtest/gtest.h>

#include "common/endian.h"

#include "fixtures/av_writer.h"
#include "fixtures/booth_cdi.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/quibly_level.h"
#include "fixtures/quon_fixture.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

using namespace Quon;
using namespace QuonFixtures;
using Festrel::FestrelEngine;

namespace {

uint32 joystick(int16 h, int16 v) {
	return (uint32)(uint16)h << 16 | (uint16)v;
}

// A PC engine with the platform, the record store and the game's library file.
struct QuiblyRig {
	QuonRig rig{ kEditionFestrelPC };
	FestrelEngine &e;
	XpLib &xp;

	explicit QuiblyRig(const QuiblyGamePC &game = QuiblyGamePC())
	    : e(rig.festrel()), xp(rig.startPlatform(true)) {
		const Bytes lib = game.library();
		rig.host().writeGameFile("quibly.qnb", lib.data(), lib.size());
		EXPECT_TRUE(e.allocResourceIndex());
		EXPECT_TRUE(e.initVRam(1500));
	}
	// The whole show with the joystick held in a direction from the first frame (the first help
	// of a run left through its play object, where the cursor starts).
	int16 play(int16 h, int16 v) {
		xp.postEvent(kXPEventTimer, 0, nullptr);
		if (e._quiblyFirstHelp)
			xp.postEvent(kXPEventButtonDown, 0, nullptr);
		xp.postEvent(kXPEventJoystick, joystick(h, v), nullptr);
		return e.quiblyGame(5);
	}
	// The game set up without its play loop.
	bool open() {
		FestrelEngine::GameArea &area = e._games[FestrelEngine::kQuibly];
		if (!e.openQUONLib(&area.lib, &area.callbacks, QuonEngine::assetPath("quibly.qnb")))
			return false;
		xp.postEvent(kXPEventTimer, 0, nullptr);
		return e.initQuibly();
	}
	void close() {
		e.cleanUpQuibly();
		e.closeQUONLib(&e._games[FestrelEngine::kQuibly].lib);
	}
	// Runs frames of the per-frame rules with a held input.
	void frames(int count, int16 input) {
		for (int i = 0; i < count; i++) {
			e.updateQuiblyLocation();
			e.updateQuiblyDirection(input);
			e.updateQuiblyTransition();
			e.updateQuiblyWalls();
		}
	}
	// The member number the sprite shows now.
	int16 shown() const {
		const byte *frame = e._quibly.frames[0];
		for (int16 n = 0; n < 38; n++)
			if (e.memberAddr(e._games[FestrelEngine::kQuibly].lib, n) == frame)
				return n;
		return -1;
	}
	Bytes record(const char *name) {
		int32 offset;
		if (!e.findRecord(Common::String(name) + " ", offset))
			return Bytes();
		const byte *p = e.dataAddress(offset);
		return Bytes(p, e.dataSize(offset));
	}
};

// The scratch picture that walls are copied through holds no more than the walls' pixels give:
// a wall whose header claims 32767 rows of its four does not make room for them.
TEST(QuonQuibly, WallScratchHeldToTheWallsPixels) {
	for (uint16 height : { 0, 32767 }) {
		QuiblyGamePC game;
		game.lastWallHeight = height;
		QuiblyRig r(game);
		ASSERT_TRUE(r.open()) << height;
		// The largest wall holds 35 x 4 pixels.
		EXPECT_EQ(r.e._quiblyScratchSize, 35u * 4) << height;
		r.close();
	}
}

TEST(QuonQuibly, JoystickDirections) {
	const struct {
		int16 h, v, direction;
	} cases[] = { { -1, 0, 6 }, { -1, 1, 5 }, { -1, -1, 7 }, { 0, 0, -1 }, { 0, 1, 4 },
		          { 0, -1, 0 }, { 1, 0, 2 },  { 1, 1, 3 },   { 1, -1, 1 }, { 2, 0, 0 } };
	for (const auto &c : cases)
		EXPECT_EQ(FestrelEngine::xpDirToQUONDir(joystick(c.h, c.v)), c.direction) << c.h << "," << c.v;
	EXPECT_EQ(FestrelEngine::xpDirToQUONDir(0x00010002), 0);
}

// The record's fields in both editions: the seven cell fields are 16-bit on the PC and 32-bit
// sign-extended on the CD-i; the frame pointers are written as zeros and read as null.
TEST(QuonQuibly, SavedRecordInBothEditions) {
	const struct {
		QuonEdition edition;
		uint16 size, cells, tail;
	} cases[] = { { kEditionFestrelPC, 282, 224, 238 }, { kEditionFestrelCDi, 296, 224, 252 } };
	for (const auto &c : cases) {
		QuonRig rig(c.edition);
		FestrelEngine &e = rig.festrel();
		e._isCDi = c.edition == kEditionFestrelCDi;
		FestrelEngine::QuiblyState &q = e._quibly;
		q.level = 11;
		q.layoutCounters[9] = 2;
		q.won = 1;
		q.walls[24][3] = 3;
		q.cell = -1;
		q.centreCell = 23;
		q.x = -7;
		q.facing = 6;
		q.frameCount = 6;
		q.frames[0] = (byte *)&q;
		byte out[300];
		memset(out, 0xAA, sizeof(out));
		ASSERT_TRUE(e.writeQuiblyState(out, c.size)) << c.size;
		EXPECT_EQ(READ_BE_UINT16(out), 11);
		EXPECT_EQ(READ_BE_UINT16(out + 2 + 18), 2);
		EXPECT_EQ(READ_BE_UINT16(out + 22), 1);
		EXPECT_EQ(READ_BE_UINT16(out + 24 + 2 * 99), 3);
		const int wide = c.size == 296 ? 4 : 2;
		EXPECT_EQ(out[c.cells], 0xFF);
		EXPECT_EQ(out[c.cells + wide - 1], 0xFF);
		EXPECT_EQ(READ_BE_UINT16(out + c.cells + 6 * wide + wide - 2), 23);
		if (wide == 4) {
			EXPECT_EQ(READ_BE_UINT16(out + c.cells + 6 * 4), 0);
		}
		EXPECT_EQ((int16)READ_BE_UINT16(out + c.tail), -7);
		EXPECT_EQ(READ_BE_UINT16(out + c.tail + 16), 6);
		EXPECT_EQ(READ_BE_UINT16(out + c.tail + 18), 6);
		for (int i = c.tail + 20; i < c.size; i++)
			EXPECT_EQ(out[i], 0) << i;
		EXPECT_EQ(out[c.size], 0xAA) << "nothing is written beyond the record";
		// A smaller buffer is no record.
		EXPECT_FALSE(e.writeQuiblyState(out, (uint16)(c.size - 2)));
	}
}

TEST(QuonQuibly, SavedRecordRoundTrip) {
	QuonRig rig(kEditionFestrelCDi);
	FestrelEngine &e = rig.festrel();
	e._isCDi = true;
	FestrelEngine::QuiblyState &q = e._quibly;
	q.level = 4;
	q.cell = -1;
	q.lowerCell = 19;
	q.walkVelocity[1] = -3;
	q.decidedDirection = -3;
	byte out[296];
	ASSERT_TRUE(e.writeQuiblyState(out, 296));
	q = FestrelEngine::QuiblyState();
	q.frames[2] = out;
	ASSERT_TRUE(e.readQuiblyState(out, 296));
	EXPECT_EQ(q.level, 4);
	EXPECT_EQ(q.cell, -1);
	EXPECT_EQ(q.lowerCell, 19);
	EXPECT_EQ(q.walkVelocity[1], -3);
	EXPECT_EQ(q.decidedDirection, -3);
	EXPECT_EQ(q.frames[2], nullptr);
}

// A new run starts at the layout's start cell standing facing right on its centre; the maze
// uses the low half of the palette only.
TEST(QuonQuibly, NewRunStartsStandingOnTheStartCell) {
	QuiblyGamePC game;
	QuiblyRig r(game);
	ASSERT_TRUE(r.open());
	FestrelEngine &e = r.e;
	const FestrelEngine::QuiblyState &q = e._quibly;
	EXPECT_EQ(q.level, 1);
	EXPECT_EQ(e._quiblyLayout, e._quiblyOrder[0]);
	const int16 start = game.starts[e._quiblyLayout];
	EXPECT_EQ(q.cell, start);
	EXPECT_EQ(q.wallCell, start);
	EXPECT_EQ(q.x, QuiblyGamePC::centreX(start));
	EXPECT_EQ(q.y, QuiblyGamePC::centreY(start));
	EXPECT_EQ(q.currentDirection, -2);
	EXPECT_EQ(q.facing, 2);
	EXPECT_EQ(r.shown(), 34);
	EXPECT_EQ(q.rightCell, start + 1);
	EXPECT_EQ(q.leftCell, -1);
	ASSERT_TRUE(e._quiblyMaze);
	const byte *maze = e.getResolvedPtr(e._quiblyMaze, QuonEngine::kPicturePixels);
	ASSERT_TRUE(maze);
	EXPECT_EQ(maze[0], 1) << "bit 7 of the maze pixels is cleared";
	EXPECT_EQ(maze[384 * 240 - 1], 1);
	// Each row of the layout order is a permutation of 0, 1, 2 with zero second bytes.
	for (int row = 0; row < 10; row++) {
		int seen = 0;
		for (int s = 0; s < 3; s++) {
			seen |= 1 << e._quiblyOrder[6 * row + 2 * s];
			EXPECT_EQ(e._quiblyOrder[6 * row + 2 * s + 1], 0);
		}
		EXPECT_EQ(seen, 7) << row;
	}
	r.close();
	EXPECT_EQ(r.record("Quibly").size(), 282u);
	EXPECT_EQ(r.record("QuiblyGlobal").size(), 60u);
	EXPECT_EQ(e._quiblyLevelRecord, nullptr);
}

// Walking off the maze at any side wins: the show returns 16, the record holds the next level
// and won = 1, and the walk-off goes on until Quibly is more than half his size off the screen.
TEST(QuonQuibly, WalkingOffAnySideWins) {
	const struct {
		const char *name;
		int16 start, h, v;
		int16 walkX, walkY;
	} cases[] = {
		{ "left", 10, -1, 0, -3, 0 },
		{ "right", 14, 1, 0, 3, 0 },
		{ "top", 2, 0, -1, 0, -3 },
		{ "bottom", 22, 0, 1, 0, 3 },
	};
	for (const auto &c : cases) {
		QuiblyGamePC game;
		for (int16 &s : game.starts)
			s = c.start;
		QuiblyRig r(game);
		EXPECT_EQ(r.play(c.h, c.v), 16) << c.name;
		const FestrelEngine::QuiblyState &q = r.e._quibly;
		EXPECT_EQ(q.walkVelocity[0], c.walkX) << c.name;
		EXPECT_EQ(q.walkVelocity[1], c.walkY) << c.name;
		// Half of Quibly's 8 x 8 picture beyond the 384 x 240 screen.
		EXPECT_TRUE(q.x <= -4 || q.x >= 388 || q.y <= -4 || q.y >= 244) << c.name << " " << q.x << "," << q.y;
		EXPECT_TRUE(q.x > -7 && q.x < 391 && q.y > -7 && q.y < 247) << c.name << " " << q.x << "," << q.y;
		const Bytes record = r.record("Quibly");
		ASSERT_EQ(record.size(), 282u) << c.name;
		EXPECT_EQ(READ_BE_UINT16(record.data()), 2) << c.name;
		EXPECT_EQ(READ_BE_UINT16(record.data() + 2), 1) << c.name << ": level 1's layout counter";
		EXPECT_EQ(READ_BE_UINT16(record.data() + 22), 1) << c.name;
		EXPECT_EQ(r.e._games[FestrelEngine::kQuibly].lib, nullptr) << c.name;
	}
}

// A picture of Quibly that claims more than the screen (32767 pixels wide or high, all held)
// walks him off no further than half a screen beyond its edge, told naming the library.
TEST(QuonQuibly, WalkOffOfAPictureLargerThanTheScreen) {
	const struct {
		const char *name;
		int16 start, h, v;
		uint16 width, height;
	} cases[] = {
		{ "right, 32767 pixels wide", 14, 1, 0, 32767, 8 },
		{ "bottom, 32767 pixels high", 22, 0, 1, 8, 32767 },
	};
	for (const auto &c : cases) {
		QuiblyGamePC game;
		for (int16 &s : game.starts)
			s = c.start;
		game.firstWidth = c.width;
		game.firstHeight = c.height;
		QuiblyRig r(game);
		Common::forgetFileWarnings();
		Testing::WarningLog log("quibly.qnb: FestrelEngine::updateQuiblyLocation(): ");
		EXPECT_EQ(r.play(c.h, c.v), 16) << c.name;
		const FestrelEngine::QuiblyState &q = r.e._quibly;
		// Half of the 384 x 240 screen beyond its edge, reached in steps of 3.
		EXPECT_TRUE(q.x >= 384 + 192 || q.y >= 240 + 120) << c.name << " " << q.x << "," << q.y;
		EXPECT_TRUE(q.x < 384 + 192 + 3 && q.y < 240 + 120 + 3) << c.name << " " << q.x << "," << q.y;
		EXPECT_EQ(log.messages.size(), 1u) << c.name;
	}
}

// A won level is followed by the next one set up fresh; after level 12 comes level 10, whose
// layout row and counter also serve levels 11 and 12.
TEST(QuonQuibly, NextLevelAfterAWin) {
	const struct {
		int16 level, next, counterRow;
	} cases[] = { { 1, 2, 0 }, { 9, 10, 8 }, { 10, 11, 9 }, { 11, 12, 9 }, { 12, 10, 9 } };
	for (const auto &c : cases) {
		QuiblyGamePC game;
		game.starts[0] = game.starts[1] = game.starts[2] = 10;
		QuiblyRig r(game);
		FestrelEngine &e = r.e;
		// A record of the level just won (won = 1, the level already advanced to c.level).
		e._quibly.level = c.level;
		e._quibly.won = 1;
		e._quibly.layoutCounters[c.counterRow] = 2;
		byte record[282];
		ASSERT_TRUE(e.writeQuiblyState(record, 282));
		ASSERT_TRUE(e.vSave(record, 282, "Quibly"));
		e._quibly = FestrelEngine::QuiblyState();
		EXPECT_EQ(r.play(-1, 0), 16) << c.level;
		EXPECT_EQ(e._quiblyCappedLevel, MIN<int16>(c.level, 10)) << c.level;
		EXPECT_EQ(e._quiblyLayout, e._quiblyOrder[6 * c.counterRow + 4]) << c.level << ": counter 2's slot";
		EXPECT_EQ(e._quibly.level, c.next) << c.level;
		EXPECT_EQ(e._quibly.layoutCounters[c.counterRow], 0) << c.level << ": the counter wraps at 3";
	}
}

// Three wins of level 1 in a run (the entrance's reset deleting "Quibly" between them) show its
// three layouts once each, in the order of the layout row.
TEST(QuonQuibly, LayoutsComeInTheOrderOfTheRow) {
	QuiblyGamePC game;
	QuiblyRig r(game);
	FestrelEngine &e = r.e;
	Common::Array<int16> layouts;
	for (int visit = 0; visit < 3; visit++) {
		ASSERT_TRUE(r.open());
		layouts.push_back(e._quiblyLayout);
		EXPECT_EQ(e._quibly.cell, game.starts[e._quiblyLayout]);
		r.close();
		ASSERT_TRUE(e.vDelete("Quibly"));
		// The walk-off and the won level.
		e._quibly.layoutCounters[0] = (int16)((visit + 1) % 3);
	}
	const Bytes order = r.record("QuiblyGlobal");
	ASSERT_EQ(order.size(), 60u);
	for (int s = 0; s < 3; s++)
		EXPECT_EQ(layouts[s], order[2 * s]) << s;
}

// Leaving a level unfinished saves won = 0; the next visit resumes on the centre of the last
// centre cell with the saved direction, facing and velocity, and the walls of the level record.
TEST(QuonQuibly, ResumeAnUnfinishedLevel) {
	QuiblyGamePC game;
	for (auto &layout : game.walls)
		layout[7][1] = 2;
	QuiblyRig r(game);
	FestrelEngine &e = r.e;
	ASSERT_TRUE(r.open());
	FestrelEngine::QuiblyState &q = e._quibly;
	q.centreCell = 7;
	q.wallCell = 6;
	q.x = 200;
	q.y = 77;
	q.walkVelocity[0] = 3;
	q.currentDirection = q.decidedDirection = 6;
	q.facing = 6;
	q.walls[7][1] = 0;
	r.close();
	q = FestrelEngine::QuiblyState();
	ASSERT_TRUE(r.open());
	EXPECT_EQ(q.won, 0);
	EXPECT_EQ(q.x, QuiblyGamePC::centreX(7));
	EXPECT_EQ(q.y, QuiblyGamePC::centreY(7));
	EXPECT_EQ(q.cell, 6);
	EXPECT_EQ(q.rightCell, 7);
	EXPECT_EQ(q.walkVelocity[0], 3);
	EXPECT_EQ(q.currentDirection, 6);
	EXPECT_EQ(q.facing, 6);
	EXPECT_EQ(r.shown(), 35) << "standing facing left";
	EXPECT_EQ(q.walls[7][1], 2) << "the walls come from the level record";
	r.close();
}

TEST(QuonQuibly, ShowEndsWithoutAWin) {
	// A missing level group: a warning, the state still saved, back to the booth.
	{
		QuiblyGamePC game;
		game.levels = 0;
		QuiblyRig r(game);
		Testing::WarningLog log("quibly.qnb: FestrelEngine::");
		EXPECT_EQ(r.play(-1, 0), 5);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "The level group could not be loaded"), nullptr);
		EXPECT_EQ(r.record("Quibly").size(), 282u);
		EXPECT_EQ(r.record("QuiblyGlobal").size(), 60u);
	}
	// A record of another size is not read over the state.
	{
		QuiblyGamePC game;
		QuiblyRig r(game);
		byte big[400] = { 0, 7 };
		ASSERT_TRUE(r.e.vSave(big, 400, "Quibly"));
		Testing::WarningLog log("FestrelEngine::");
		ASSERT_TRUE(r.open());
		EXPECT_EQ(r.e._quibly.level, 1);
		EXPECT_EQ(log.messages.size(), 1u);
		r.close();
	}
	// A quit during play ends the show with 0 and saves the level unfinished.
	{
		QuiblyGamePC game;
		QuiblyRig r(game);
		r.rig.host().quitAfterFrame(5);
		EXPECT_EQ(r.play(0, 0), 0);
		const Bytes record = r.record("Quibly");
		ASSERT_EQ(record.size(), 282u);
		EXPECT_EQ(READ_BE_UINT16(record.data()), 1);
		EXPECT_EQ(READ_BE_UINT16(record.data() + 22), 0);
	}
}

// A game standing on the centre of cell 12, with walls of cell 12 given by the case.
struct CentreGame {
	QuiblyGamePC game;
	Common::ScopedPtr<QuiblyRig> r;
	explicit CentreGame(const int16 (&walls)[4] = { 0, 0, 0, 0 }) {
		for (int l = 0; l < 3; l++) {
			game.starts[l] = 12;
			for (int s = 0; s < 4; s++)
				game.walls[l][12][s] = walls[s];
		}
		r.reset(new QuiblyRig(game));
		EXPECT_TRUE(r->open());
	}
	~CentreGame() { r->close(); }
};

// Input at a cell centre: a walking direction is taken at once unless a solid wall is on its
// side, a diagonal after four frames, resolved to its preferred side unless only the other one
// is open; a blocking wall at the centre gives no velocity.
TEST(QuonQuibly, InputAtACellCentre) {
	const struct {
		const char *name;
		int16 walls[4];
		int16 input, framesToTake, direction, vx, vy;
	} cases[] = {
		{ "right", { 0, 0, 0, 0 }, 2, 1, 2, 3, 0 },
		{ "left into a rising wall", { 0, 0, 0, 3 }, 6, 1, 6, 0, 0 },
		{ "left against a solid wall", { 0, 0, 0, 2 }, 6, 4, 6, 0, 0 },
		{ "up-right, both open", { 0, 0, 0, 0 }, 1, 4, 0, 0, -3 },
		{ "up-right, up solid", { 2, 0, 0, 0 }, 1, 4, 2, 3, 0 },
		{ "up-right, up rising, right solid", { 3, 2, 0, 0 }, 1, 4, 0, 0, 0 },
		{ "down-left, down solid", { 0, 0, 2, 0 }, 5, 4, 6, -3, 0 },
		{ "up-left, left open", { 0, 0, 0, 0 }, 7, 4, 6, -3, 0 },
	};
	for (const auto &c : cases) {
		CentreGame g(c.walls);
		FestrelEngine &e = g.r->e;
		for (int f = 1; f < c.framesToTake; f++) {
			e.updateQuiblyDirection(c.input);
			EXPECT_EQ(e._quiblyConfirmed, -1) << c.name << " frame " << f;
			EXPECT_EQ(e._quibly.decidedDirection, -2) << c.name << ": standing facing right";
		}
		e.updateQuiblyDirection(c.input);
		EXPECT_EQ(e._quiblyConfirmed, c.input) << c.name;
		EXPECT_EQ(e._quibly.decidedDirection, c.direction) << c.name;
		EXPECT_EQ(e._quibly.decidedVelocity[0], c.vx) << c.name;
		EXPECT_EQ(e._quibly.decidedVelocity[1], c.vy) << c.name;
		EXPECT_EQ(e._quiblyDecided, 1) << c.name;
	}
}

// Off a cell's centre line a direction across it first walks Quibly back onto the line,
// unless a solid wall is on that side.
TEST(QuonQuibly, BackOntoTheCentreLine) {
	const struct {
		const char *name;
		int16 wallUp, dx, dy, input, direction, vx, vy;
	} cases[] = {
		{ "up, right of the line", 0, 6, 0, 0, 6, -3, 0 },
		{ "up, left of the line", 0, -6, 0, 0, 2, 3, 0 },
		{ "up, solid wall", 2, 6, 0, 0, 0, 0, 0 },
		{ "left, below the line", 0, 0, 6, 6, 0, 0, -3 },
		{ "right, above the line", 0, 0, -3, 2, 4, 0, 3 },
	};
	for (const auto &c : cases) {
		CentreGame g({ c.wallUp, 0, 0, 0 });
		FestrelEngine &e = g.r->e;
		e._quibly.x = (int16)(QuiblyGamePC::centreX(12) + c.dx);
		e._quibly.y = (int16)(QuiblyGamePC::centreY(12) + c.dy);
		for (int f = 0; f < 4; f++)
			e.updateQuiblyDirection(c.input);
		EXPECT_EQ(e._quibly.decidedDirection, c.direction) << c.name;
		EXPECT_EQ(e._quibly.decidedVelocity[0], c.vx) << c.name;
		EXPECT_EQ(e._quibly.decidedVelocity[1], c.vy) << c.name;
	}
}

// Turns show their turning pictures (member n - 1 for picture n) and then the walking or
// standing pictures; Quibly does not move meanwhile.
TEST(QuonQuibly, TurningPictures) {
	const struct {
		const char *name;
		int16 from, to;
		int16 shown[3];
		int16 facing;
	} cases[] = {
		{ "down to up", 4, 0, { 25, 27, 12 }, 2 },
		{ "up to down", 0, 4, { 26, 24, 18 }, 2 },
		{ "stop walking left", 6, -3, { 29, 35, -1 }, 6 },
		{ "stop walking right", 2, -2, { 28, 34, -1 }, 2 },
		{ "start walking left", -2, 6, { 29, 6, -1 }, 6 },
		{ "up to right", 0, 2, { 30, 0, -1 }, 2 },
		{ "left to right", 6, 2, { 25, 0, -1 }, 2 },
	};
	for (const auto &c : cases) {
		CentreGame g;
		FestrelEngine &e = g.r->e;
		FestrelEngine::QuiblyState &q = e._quibly;
		q.currentDirection = c.from;
		q.facing = c.from == 6 ? 6 : 2;
		q.decidedDirection = c.to;
		q.decidedVelocity[0] = c.to == 6 ? -3 : (c.to == 2 ? 3 : 0);
		q.decidedVelocity[1] = c.to == 0 ? -3 : (c.to == 4 ? 3 : 0);
		e._quiblyDecided = 1;
		const int16 x = q.x, y = q.y;
		int frames = 0;
		for (int16 want : c.shown) {
			if (want < 0)
				break;
			e.updateQuiblyTransition();
			frames++;
			EXPECT_EQ(g.r->shown(), want) << c.name << " frame " << frames;
		}
		EXPECT_EQ(e._quiblyTransition, 0) << c.name;
		EXPECT_EQ(q.currentDirection, c.to) << c.name;
		EXPECT_EQ(q.facing, c.facing) << c.name;
		EXPECT_EQ(q.walkVelocity[0], q.decidedVelocity[0]) << c.name;
		EXPECT_EQ(q.walkVelocity[1], q.decidedVelocity[1]) << c.name;
		const Common::Point at = QuonEngine::getSSpriteLoc(&e._quiblySprite);
		EXPECT_EQ(at.x - x, frames > 0 ? q.walkVelocity[0] : 0) << c.name << ": only the last frame moves";
		EXPECT_EQ(at.y - y, frames > 0 ? q.walkVelocity[1] : 0) << c.name;
	}
}

// Holding a direction toward a solid wall leaves Quibly in place facing it, with the
// standing-against-a-wall sound.
TEST(QuonQuibly, HoldingAgainstASolidWall) {
	CentreGame g({ 0, 0, 0, 2 });
	FestrelEngine &e = g.r->e;
	g.r->frames(8, 6);
	EXPECT_EQ(e._quibly.x, QuiblyGamePC::centreX(12));
	EXPECT_EQ(e._quibly.currentDirection, 6);
	EXPECT_EQ(e._quibly.facing, 6);
	EXPECT_GE(g.r->shown(), 6);
	EXPECT_LE(g.r->shown(), 11);
	EXPECT_EQ(e._quiblySoundMode, 2);
	// Letting go stops him facing left, with no walking sound.
	g.r->frames(8, -1);
	EXPECT_EQ(e._quibly.currentDirection, -3);
	EXPECT_EQ(g.r->shown(), 35);
	EXPECT_EQ(e._quiblySoundMode, 0);
}

// Walking from cell 12 into cell 13: the new cell's state-1 wall sinks and its state-3 wall
// rises, the old cell's state-1 wall rises, the state-1 wall they share stays; the animation
// takes six frames and then the wall cell follows Quibly.
TEST(QuonQuibly, MovingWallsFollowQuibly) {
	QuiblyGamePC game;
	for (int l = 0; l < 3; l++) {
		game.starts[l] = 12;
		game.walls[l][12][1] = game.walls[l][13][3] = 1;
		game.walls[l][13][0] = 1;
		game.walls[l][13][2] = 3;
		game.walls[l][12][2] = 1;
	}
	QuiblyRig r(game);
	ASSERT_TRUE(r.open());
	FestrelEngine &e = r.e;
	int frames = 0;
	while (!e._quiblyAnimating && frames < 40) {
		r.frames(1, 2);
		frames++;
	}
	ASSERT_EQ(e._quiblyAnimating, 1);
	EXPECT_EQ(e._quibly.cell, 13);
	EXPECT_EQ(e._quibly.centreCell, 13);
	EXPECT_EQ(e._quiblySinking, 1);
	EXPECT_EQ(e._quiblyRising, 2);
	EXPECT_EQ(e._quiblyWallSound, 10) << "walls rising and sinking";
	for (int f = 2; f <= 5; f++) {
		r.frames(1, 2);
		EXPECT_EQ(e._quiblyStep, f);
		EXPECT_EQ(e._quibly.wallCell, 12) << f;
	}
	r.frames(1, 2);
	EXPECT_EQ(e._quiblyAnimating, 0);
	EXPECT_EQ(e._quiblyStep, 5);
	EXPECT_EQ(e._quibly.wallCell, e._quibly.cell);
	r.close();
}

// The wall sounds of single walls and of several.
TEST(QuonQuibly, WallSoundIds) {
	const struct {
		const char *name;
		int16 newWalls[4], oldWalls[4];
		int16 id;
	} cases[] = {
		{ "new left or right sinking", { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, 1 },
		{ "new top or bottom rising", { 3, 0, 0, 0 }, { 0, 0, 0, 0 }, 8 },
		{ "old top or bottom rising", { 0, 0, 0, 0 }, { 0, 0, 1, 0 }, 6 },
		{ "old left or right sinking", { 0, 0, 0, 0 }, { 3, 0, 0, 0 }, 7 },
		{ "several sinking", { 1, 0, 1, 0 }, { 0, 0, 0, 0 }, 9 },
		{ "several rising", { 3, 0, 3, 0 }, { 0, 0, 0, 0 }, 10 },
	};
	for (const auto &c : cases) {
		CentreGame g;
		FestrelEngine &e = g.r->e;
		FestrelEngine::QuiblyState &q = e._quibly;
		for (int s = 0; s < 4; s++) {
			q.walls[12][s] = c.newWalls[s];
			q.walls[11][s] = c.oldWalls[s];
		}
		q.wallCell = 11;
		e.updateQuiblyWalls();
		EXPECT_EQ(e._quiblyAnimating, 1) << c.name;
		EXPECT_EQ(e._quiblyWallSound, c.id) << c.name;
	}
}


// --- Help screens ---

uint32 at(int16 x, int16 y) {
	return (uint32)(uint16)x << 16 | (uint16)y;
}

uint32 paletteColour(const XpLib &xp, int16 index) {
	byte rgb[3];
	xp.getPalette(index, 1, rgb);
	return (uint32)rgb[0] << 16 | (uint32)rgb[1] << 8 | rgb[2];
}

// The PC help's results by the clicks given: the cursor starts on the play object; the hit test
// leaves out all four edges of a picture; a quit before a choice gives 2.
TEST(QuonQuiblyHelp, PCResultsAndEdges) {
	const int16 l = QuiblyGamePC::helpLeft(0), t = QuiblyGamePC::kHelpY;
	const int16 r = (int16)(l + QuiblyGamePC::kHelpWidth), b = (int16)(t + QuiblyGamePC::kHelpHeight);
	const struct Case {
		const char *name;
		bool moved;
		int16 x, y;
		int16 result;
	} cases[] = {
		{ "a click where the cursor starts", false, 0, 0, 1 },
		{ "inside the leave object", true, (int16)(l + 1), (int16)(t + 1), 0 },
		{ "its last pixel inside", true, (int16)(r - 1), (int16)(b - 1), 0 },
		{ "its left edge", true, l, (int16)(t + 10), 2 },
		{ "its right edge", true, r, (int16)(t + 10), 2 },
		{ "its top edge", true, (int16)(l + 10), t, 2 },
		{ "its bottom edge", true, (int16)(l + 10), b, 2 },
		{ "the instructions object (no animation file)", true, (int16)(QuiblyGamePC::helpLeft(2) + 5), 30, 2 },
	};
	for (const Case &c : cases) {
		QuiblyRig q;
		ASSERT_TRUE(q.open());
		ASSERT_TRUE(q.rig.host().loadEventScript("3000 quit\n"));
		if (c.moved)
			q.xp.postEvent(kXPEventCursorMoved, at(c.x, c.y), nullptr);
		q.xp.postEvent(kXPEventButtonDown, 0, nullptr);
		EXPECT_EQ(q.e.helpQuibly(), c.result) << c.name;
		EXPECT_EQ(q.e._quiblyHovered, nullptr) << c.name;
		q.close();
	}
}

// Opening help stops Quibly, puts the cursor 10 pixels inside the bottom-right corner of the
// second object's picture and lights the play object; the object under the cursor is lit and
// the one it left goes back to its colours; closing puts every colour back.
TEST(QuonQuiblyHelp, PCHoverAndHighlight) {
	QuiblyRig q;
	ASSERT_TRUE(q.open());
	FestrelEngine &e = q.e;
	e._quibly.currentDirection = 2;
	e._quibly.walkVelocity[0] = 3;
	uint32 normal[3];
	for (int j = 0; j < 3; j++)
		normal[j] = paletteColour(q.xp, (int16)(10 + 10 * j));
	ASSERT_TRUE(e.openQuiblyHelp());
	EXPECT_EQ(e._quibly.currentDirection, -2) << "standing facing right";
	EXPECT_EQ(e._quibly.walkVelocity[0], 0);
	EXPECT_EQ(q.xp.cursorX(), QuiblyGamePC::helpLeft(1) + QuiblyGamePC::kHelpWidth - 10);
	EXPECT_EQ(q.xp.cursorY(), QuiblyGamePC::kHelpY + QuiblyGamePC::kHelpHeight - 10);
	const struct Step {
		const char *name;
		int16 x, y;
		int lit; // the lit object, -1 none
	} steps[] = {
		{ "at the start", -1, -1, 1 },
		{ "onto the leave object", 30, 30, 0 },
		{ "between the objects", 70, 30, -1 },
		{ "onto the instructions", 150, 30, 2 },
	};
	for (const Step &s : steps) {
		if (s.x >= 0)
			e.quiblyHelpEvent(kXPEventCursorMoved, at(s.x, s.y));
		for (int j = 0; j < 3; j++) {
			const uint32 want = j == s.lit ? QuiblyGamePC::highlight(j, 0) : normal[j];
			EXPECT_EQ(paletteColour(q.xp, (int16)(10 + 10 * j)), want) << s.name << " " << j;
			EXPECT_EQ(FestrelEngine::quiblyHelpLit(e._quiblyHelpEntries[j]), j == s.lit) << s.name << " " << j;
		}
		if (s.lit >= 0) {
			EXPECT_EQ(paletteColour(q.xp, (int16)(11 + 10 * s.lit)), QuiblyGamePC::highlight(s.lit, 1))
			    << s.name << ": the second colour of the range";
		}
	}
	e.closeQuiblyHelpPC();
	for (int j = 0; j < 3; j++)
		EXPECT_EQ(paletteColour(q.xp, (int16)(10 + 10 * j)), normal[j]) << j;
	q.close();
}

// The instructions: a click starts the animation; its trigger marks make the second object
// blink (on the blink timer), stop it, then the third; a click while it runs stops it without
// starting it again, the next click starts it anew.
TEST(QuonQuiblyHelp, PCSpeechDrivenByTriggers) {
	QuiblyRig q;
	AvWriter av;
	// Stream 28 runs for many packets.
	for (int s = 0; s < 30; s++) {
		av.stream();
		for (int k = 0; k < (s == 28 ? 80 : 1); k++)
			av.sound(2205);
	}
	const Bytes file = av.write();
	q.rig.host().writeGameFile("help.av", file.data(), file.size());
	FestrelEngine &e = q.e;
	e._avFile = e.openRTF("help.av");
	ASSERT_TRUE(e._avFile);
	ASSERT_TRUE(q.open());
	ASSERT_TRUE(e.openQuiblyHelp());
	byte **entries = e._quiblyHelpEntries;
	e.quiblyHelpEvent(kXPEventCursorMoved, at(150, 30));
	e.quiblyHelpEvent(kXPEventButtonDown, 0);
	ASSERT_TRUE(e._quiblyHelpPC.animating);
	EXPECT_EQ(e._quiblyHelpPC.result, 2);
	EXPECT_EQ(e._quiblyBlinkStep, 0);
	const struct Step {
		const char *name;
		int16 type;
		int blinking; // -1 none
		bool secondLit, thirdLit;
	} steps[] = {
		{ "first mark", kXPEventTrigger, 1, true, true },
		{ "blink timer", kXPEventTimer, 1, false, true },
		{ "blink timer again", kXPEventTimer, 1, true, true },
		{ "second mark", kXPEventTrigger, -1, false, true },
		{ "third mark", kXPEventTrigger, 2, false, true },
		{ "fourth mark", kXPEventTrigger, -1, false, true },
	};
	for (const Step &s : steps) {
		e.quiblyHelpEvent(s.type, s.type == kXPEventTimer ? e._quiblyHelpPC.blinkTimer : 0);
		EXPECT_EQ(e._quiblyBlinking, s.blinking >= 0 ? entries[s.blinking] : nullptr) << s.name;
		EXPECT_EQ(FestrelEngine::quiblyHelpLit(entries[1]), s.secondLit) << s.name;
		EXPECT_EQ(FestrelEngine::quiblyHelpLit(entries[2]), s.thirdLit) << s.name;
	}
	e.quiblyHelpEvent(kXPEventTrigger, 0);
	e.quiblyHelpEvent(kXPEventButtonDown, 0);
	EXPECT_FALSE(e._quiblyHelpPC.animating) << "a click during the instructions stops them";
	EXPECT_EQ(e._quiblyBlinking, nullptr);
	EXPECT_EQ(e._quiblyHelpPC.blinkTimer, 0u);
	EXPECT_TRUE(FestrelEngine::quiblyHelpLit(entries[2])) << "still hovered";
	e.quiblyHelpEvent(kXPEventButtonDown, 0);
	EXPECT_TRUE(e._quiblyHelpPC.animating) << "the next click starts them again";
	e.closeQuiblyHelpPC();
	q.close();
	e.closeRTF(e._avFile);
	e._avFile = nullptr;
}

// An object whose range has more colours than its entry holds lights only the 13 it has.
TEST(QuonQuiblyHelp, ColourRangeCutToTheEntry) {
	QuiblyGamePC game;
	game.helpCounts[1] = 20;
	QuiblyRig q(game);
	ASSERT_TRUE(q.open());
	const uint32 beyond = paletteColour(q.xp, 33);
	Testing::WarningLog log("FestrelEngine::");
	ASSERT_TRUE(q.e.openQuiblyHelp());
	EXPECT_EQ(paletteColour(q.xp, 32), QuiblyGamePC::highlight(1, 12));
	EXPECT_EQ(paletteColour(q.xp, 33), beyond);
	ASSERT_FALSE(log.messages.empty());
	EXPECT_NE(strstr(log.messages[0].c_str(), "The help object has 20 colors; 13 are used"), nullptr);
	q.e.closeQuiblyHelpPC();
	q.close();
}

// --- The CD-i flavour ---

// The CD-i booth game with Quibly's groups in its booths archive, started as far as the game
// needs, and the chase's groups loaded.
struct QuiblyCDi {
	QuonRig rig{ kEditionFestrelCDi };
	QuiblyGamePC game;

	explicit QuiblyCDi(const QuiblyGamePC &g = QuiblyGamePC()) : game(g) {
		BoothGameCDi booths;
		const QuiblyGamePC copy = game;
		booths.moreGroups = [copy](QnbWriter &w, int) { copy.appendCDi(w); };
		booths.write(rig.host());
		rig.host().system().setKeepAllFrames(false);
	}
	void run(const char *script, const std::function<void(FestrelEngine &)> &body) {
		ASSERT_TRUE(rig.host().loadEventScript(script));
		bool ran = false;
		rig.run([&](FestrelEngine &e) {
			ASSERT_TRUE(e.allocResourceIndex());
			ASSERT_TRUE(e.initQUON());
			e.initCallbacksCDi();
			e.fillQuiblyCallbacks();
			ASSERT_TRUE(e.initVRam(FestrelEngine::kStoreSize));
			ASSERT_TRUE(e.openQUONLib(&e._mainLib, &e._cdiCallbacks[0], "zq10.qnb"));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0, 1));
			ASSERT_TRUE(e.getQUONGroup(e._mainLib, 0x100, 1));
			e.setUpCursor(e.memberAddr(e._mainLib, 0x100), e.viewPortAt(0), 1);
			e.dsInit(2, 1, 1);
			ran = true;
			body(e);
		});
		EXPECT_TRUE(ran);
	}
	static bool open(FestrelEngine &e) {
		e._games[FestrelEngine::kQuibly].lib = e._mainLib;
		e._quiblyBaseId = 0x4000;
		return e.initQuibly();
	}
};

// The help entries load from the booths archive in host order; the hit tests of the two
// flavours differ on the edges: the PC leaves all four out, the CD-i takes the left and top in.
TEST(QuonQuiblyHelp, HitTestEdgesInBothFlavours) {
	const int16 l = QuiblyGamePC::helpLeft(1), t = QuiblyGamePC::kHelpY;
	const int16 r = (int16)(l + QuiblyGamePC::kHelpWidth), b = (int16)(t + QuiblyGamePC::kHelpHeight);
	const struct Case {
		int16 x, y;
		int pc, cdi; // the object found, -1 none
	} cases[] = {
		{ (int16)(l + 5), (int16)(t + 5), 1, 1 }, { l, (int16)(t + 5), -1, 1 },     { (int16)(l + 5), t, -1, 1 },
		{ l, t, -1, 1 },                          { (int16)(r - 1), (int16)(b - 1), 1, 1 },
		{ r, (int16)(t + 5), -1, -1 },            { (int16)(l + 5), b, -1, -1 },    { 0, 0, -1, -1 },
	};
	{
		// One test host at a time.
		QuiblyRig pc;
		ASSERT_TRUE(pc.open());
		ASSERT_TRUE(pc.e.loadQuiblyHelpEntries());
		for (const Case &c : cases) {
			byte *found = pc.e.quiblyHelpObjectAt(c.x, c.y);
			EXPECT_EQ(found, c.pc >= 0 ? pc.e._quiblyHelpEntries[c.pc] : nullptr) << "PC " << c.x << "," << c.y;
		}
		pc.close();
	}

	QuiblyCDi cdi;
	cdi.run("5000 quit\n", [&](FestrelEngine &e) {
		ASSERT_TRUE(QuiblyCDi::open(e));
		for (int j = 0; j < 3; j++) {
			ASSERT_NE(e._quiblyHelpEntries[j], nullptr) << j;
			EXPECT_EQ(FestrelEngine::quiblyHelpKind(e._quiblyHelpEntries[j]), (int16)j);
			EXPECT_EQ(READ_UINT32(e._quiblyHelpEntries[j] + 14), QuiblyGamePC::highlight(j, 0)) << "packed, host order";
		}
		for (const Case &c : cases) {
			byte *found = e.quiblyHelpObjectAt(c.x, c.y);
			EXPECT_EQ(found, c.cdi >= 0 ? e._quiblyHelpEntries[c.cdi] : nullptr) << "CD-i " << c.x << "," << c.y;
		}
		e.cleanUpQuibly();
	});
}

// The help stream's callback: the end of the first record makes the second object blink, the
// second stops it, the third starts the third object and the fourth stops it; an abort ends the
// sequence without lighting anything, and so does the end of the last record.
TEST(QuonQuiblyHelp, CDiFlashesFollowTheRecords) {
	QuiblyCDi cdi;
	cdi.run("5000 quit\n", [&](FestrelEngine &e) {
		ASSERT_TRUE(QuiblyCDi::open(e));
		byte **entries = e._quiblyHelpEntries;
		const uint32 ended = 0xFB110000, aborted = 0xFB810000;
		const struct Step {
			uint32 reason;
			int32 left;
			int blinking;
			int16 step;
		} steps[] = {
			{ ended, 4, 1, 1 }, { ended, 3, -1, 2 }, { ended, 2, 2, 3 }, { ended, 1, -1, 4 }, { ended, 0, -1, -1 },
		};
		e._quiblyBlinkStep = 0;
		for (const Step &s : steps) {
			e._dsRecordsLeft = s.left;
			Festrel::flashQuiblyHelpObjectCb(s.reason, 0);
			EXPECT_EQ(e._quiblyBlinking, s.blinking >= 0 ? entries[s.blinking] : nullptr) << s.left;
			EXPECT_EQ(e._quiblyBlinkStep, s.step) << s.left;
			if (s.blinking >= 0) {
				EXPECT_TRUE(FestrelEngine::quiblyHelpLit(entries[s.blinking]));
				EXPECT_EQ(e.getPackedColor((uint16)(10 + 10 * s.blinking)), QuiblyGamePC::highlight(s.blinking, 0));
			}
		}
		EXPECT_FALSE(FestrelEngine::quiblyHelpLit(entries[1]));
		EXPECT_FALSE(FestrelEngine::quiblyHelpLit(entries[2]));
		e._quiblyBlinkStep = 0;
		e._dsRecordsLeft = 4;
		Festrel::flashQuiblyHelpObjectCb(ended, 0);
		ASSERT_EQ(e._quiblyBlinking, entries[1]);
		Festrel::flashQuiblyHelpObjectCb(aborted, 0);
		EXPECT_EQ(e._quiblyBlinking, nullptr);
		EXPECT_EQ(e._quiblyBlinkStep, -1);
		EXPECT_FALSE(FestrelEngine::quiblyHelpLit(entries[1])) << "an abort leaves it unlit";
		e.cleanUpQuibly();
	});
}


// The chase on the CD-i display: the first help opens by itself with the cursor on the play
// object; a click there and the left arrow held walk Quibly off the open left edge (16, the
// next level stored in the 296-byte record); leaving through help, or a quit, goes back to the
// booth (5) with the level unfinished.
TEST(QuonQuiblyCDi, ChaseWonByThePointer) {
	const int16 playX = (int16)(QuiblyGamePC::helpLeft(1) + QuiblyGamePC::kHelpWidth - 10);
	const int16 playY = (int16)(QuiblyGamePC::kHelpY + QuiblyGamePC::kHelpHeight - 10);
	const struct Case {
		const char *name;
		Common::String script;
		int16 result, level, won;
	} cases[] = {
		{ "won", Common::String::format("1500 click %d %d\n1800 keydown 276\n12000 keyup 276\n12500 quit\n", playX, playY),
		  16, 2, 1 },
		{ "left through help", "1500 click 30 30\n12500 quit\n", 5, 1, 0 },
		{ "quit", "1500 quit\n", 5, 1, 0 },
	};
	for (const Case &c : cases) {
		QuiblyCDi cdi;
		int16 result = -1;
		Bytes record;
		uint32 ended = 0;
		cdi.run(c.script.c_str(), [&](FestrelEngine &e) {
			result = e.quiblyGame(5);
			ended = cdi.rig.host().millis();
			int32 offset;
			if (e.findRecord("Quibly ", offset))
				record = Bytes(e.dataAddress(offset), e.dataSize(offset));
			EXPECT_EQ(e._games[FestrelEngine::kQuibly].lib, nullptr) << c.name;
		});
		EXPECT_EQ(result, c.result) << c.name;
		EXPECT_LT(ended, 12500u) << c.name << ": ended before the script's quit";
		ASSERT_EQ(record.size(), 296u) << c.name;
		EXPECT_EQ(READ_BE_UINT16(&record[0]), c.level) << c.name;
		EXPECT_EQ(READ_BE_UINT16(&record[22]), c.won) << c.name;
	}
}

} // End of anonymous namespace
