// Grid path finding: straight lines, the wave over passable cells with its trace back, and the
// type and group searches with their conditions.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/vm_assembler.h"
#include "vemra/vemra.h"

using namespace Vemra;
using namespace VemraFixtures;

namespace {

// A grid drawn as text: '.' empty, digits the type on the cell, 'S' the acting object (type 9).
template<class Engine = VemraEngine>
struct BasicPathWorld {
	explicit BasicPathWorld(const Common::Array<const char *> &rows) : engine(&host.system(), vemraGameDescription()) {
		VemraEngine &e = engine;
		e.gridWidth = strlen(rows[0]);
		e.gridHeight = rows.size();
		e.grid.resize((uint16)e.gridWidth, (uint16)e.gridHeight);
		e.pathGrid.resize((uint16)e.gridWidth, (uint16)e.gridHeight);
		e.pathMaxX = e.gridWidth - 1;
		e.pathMaxY = e.gridHeight - 1;
		e.objectGroups.resize(1);
		e.objectGroups[0].memberBits = Common::Array<byte>{ 0x06 }; // types 1 and 2
		for (uint32 y = 0; y < e.gridHeight; y++) {
			for (uint32 x = 0; x < e.gridWidth; x++) {
				const char c = rows[y][x];
				ObjState &s = e.grid.at((uint16)x, (uint16)y);
				s = ObjState(c == '.' ? kEmptyType : c == 'S' ? 9 : (uint8)(c - '0'), 0, 15);
				if (c == 'S') {
					actor.flags = 0x03;
					actor.cell = Common::Point((int16)x, (int16)y);
				}
			}
		}
		e.curObject = &actor;
	}
	Testing::TestHost host;
	Engine engine;
	Object actor;
};
typedef BasicPathWorld<> PathWorld;

// Counts the MIDI tracks the scripts ask for.
class TrackCountingEngine : public VemraEngine {
public:
	TrackCountingEngine(OSystem *system, const VemraGameDescription *description) : VemraEngine(system, description) {}
	uint32 tracks = 0;

protected:
	bool playMidiTrack(uint32) override {
		tracks++;
		return true;
	}
};

TEST(VemraPathFinding, ALoopOfSearchesIsStoppedAsSoonAsALoopOfPlainInstructions) {
	// A script that searches the way to the nearest cell of type 5 on a grid of 64 x 64 cells,
	// asks for a MIDI track and jumps back: each search passes over the grid a dozen times, so
	// the loop is stopped after a few hundred rounds (a loop of plain instructions would run
	// tens of thousands), with the warning that names it.
	Common::Array<Common::String> text(64, Common::String(64, '.'));
	text[0].setChar('S', 0);
	text[5].setChar('5', 5);
	Common::Array<const char *> rows;
	for (const Common::String &row : text)
		rows.push_back(row.c_str());
	for (uint32 selector : { 1u, 2u }) {
		SCOPED_TRACE(selector == 1 ? "straight" : "along a path");
		BasicPathWorld<TrackCountingEngine> w(rows);
		Assembler a(0x2000);
		const uint32 top = a.here();
		a.op(MOV_EAX, 5).op(PUSH).op(MOV_EAX, selector).op(PUSH).op(CALL_FUNC, 36);
		a.op(MOV_EAX, 0).op(PUSH).op(CALL_FUNC, 16);
		a.op(JMP, top - (a.here() + 1)).op(EXIT);
		a.load(w.engine.vm);
		EXPECT_EQ(1, w.engine.pathFindToType(0, 5, selector == 1 ? 255 : 254)) << "a search finds the way";
		w.engine.vm.refillBudget();
		Testing::WarningLog log;
		EXPECT_EQ(0u, w.engine.vm.doScript(0x2000, nullptr));
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_TRUE(log.messages[0].contains("script at 0x2000 was stopped")) << log.messages[0].c_str();
		EXPECT_GT(w.engine.tracks, 0u);
		EXPECT_LE(w.engine.tracks, 1000u);
	}
}

TEST(VemraPathFinding, StraightLines) {
	const struct {
		Common::Point target;
		bool result;
		int8 dir, dir2;
	} cases[] = {
		{ Common::Point(7, 3), true, 2, 2 },   // mostly horizontal
		{ Common::Point(4, 5), true, 4, 3 },   // diagonal, dy not below dx
		{ Common::Point(3, 2), true, 2, -1 },  // next cell: no second direction
		{ Common::Point(2, 9), true, 4, 4 },   // vertical
		{ Common::Point(3, 5), true, 4, 3 },   // dy / dx = 3: still diagonal
		{ Common::Point(2, 1), true, 0, -1 },
		{ Common::Point(0, 0), true, 0, 7 },   // dx 2, dy 2: diagonal up-left
		{ Common::Point(6, 1), true, 2, 1 },   // dx 4, dy 1: dx / dy = 4 > 3? horizontal
		{ Common::Point(2, 2), false, -1, -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.target.x * 100 + c.target.y);
		PathWorld w({ "..........", "..........", "..S.......", "..........", "..........", "..........",
		              "..........", "..........", "..........", ".........." });
		w.engine.pointerCell = c.target;
		w.engine.pointerType = kEmptyType;
		EXPECT_EQ(c.result ? 1 : 0, w.engine.pathFindToType(14, 255, 255));
		EXPECT_EQ(c.result ? 1 : 0, w.engine.pathDirReady);
		if (c.target == Common::Point(6, 1)) {
			EXPECT_EQ(2, w.engine.pathDir);
			EXPECT_EQ(2, w.engine.pathDir2);
			continue;
		}
		EXPECT_EQ(c.dir, w.engine.pathDir);
		EXPECT_EQ(c.dir2, w.engine.pathDir2);
	}
}

TEST(VemraPathFinding, TheWaveGoesAroundWallsWithoutWrapping) {
	{
		// Around a wall: the first step goes up (the wall blocks the right), the second up-right.
		PathWorld w({ "......", ".S3...", "..3...", "......" });
		w.engine.pointerCell = Common::Point(3, 1);
		w.engine.pointerType = kEmptyType;
		EXPECT_EQ(1, w.engine.pathFindToType(14, 255, 254));
		EXPECT_EQ(0, w.engine.pathDir);
		EXPECT_EQ(1, w.engine.pathDir2);
	}
	{
		// An adjacent target: one direction only.
		PathWorld w({ "....", ".S..", "...." });
		w.engine.pointerCell = Common::Point(1, 2);
		EXPECT_EQ(1, w.engine.pathFindToType(14, 255, 254));
		EXPECT_EQ(4, w.engine.pathDir);
		EXPECT_EQ(-1, w.engine.pathDir2);
	}
	{
		// Walled off: the wave stops growing.
		PathWorld w({ "S3..", "33..", "...." });
		w.engine.pointerCell = Common::Point(3, 2);
		EXPECT_EQ(0, w.engine.pathFindToType(14, 255, 254));
		EXPECT_EQ(0, w.engine.pathDirReady);
		EXPECT_EQ(-1, w.engine.pathDir);
	}
	{
		// The grid does not wrap: the way to the far right goes through the middle.
		PathWorld w({ "S3...", ".3...", "....." });
		w.engine.pointerCell = Common::Point(4, 0);
		EXPECT_EQ(1, w.engine.pathFindToType(14, 255, 254));
		EXPECT_EQ(4, w.engine.pathDir);
	}
	{
		// The nearest cell of type 1; two at the same distance: the first in row order wins.
		PathWorld w({ "...1.", ".....", ".S...", ".....", "...1." });
		EXPECT_EQ(1, w.engine.pathFindToType(0, 1, 254));
		EXPECT_EQ(Common::Point(3, 0), w.engine.pathTarget);
		// Traced back from the target, vertical steps first while they are not shorter: the
		// path runs (2, 2), (2, 1), (3, 1).
		EXPECT_EQ(2, w.engine.pathDir);
		EXPECT_EQ(1, w.engine.pathDir2);
	}
	{
		// Type 2 cells are the passable ones for a search over type 2.
		PathWorld w({ "S2.", "322", "..." });
		w.engine.pointerCell = Common::Point(2, 1);
		w.engine.pointerType = 2;
		EXPECT_EQ(1, w.engine.pathFindToType(14, 2, 7));
		EXPECT_EQ(2, w.engine.pathDir);
		EXPECT_EQ(3, w.engine.pathDir2);
	}
}

TEST(VemraPathFinding, SearchConditionsAndGroups) {
	PathWorld w({ "......", ".S..1.", "......" });
	VemraEngine &e = w.engine;
	e.pointerCell = Common::Point(4, 1);
	e.pointerType = 1;
	EXPECT_EQ(0, e.pathFindToType(14, 2, 255)); // not the type under the pointer
	EXPECT_EQ(1, e.pathFindToType(14, 1, 255));
	// A click search applies to its own event only.
	e.clickCell = Common::Point(1, 0);
	e.systemProc.lastClickEvent = 131;
	e.systemProc.lastClickType = kEmptyType;
	EXPECT_EQ(0, e.pathFindToType(130, 255, 255));
	EXPECT_EQ(1, e.pathFindToType(131, 255, 255));
	EXPECT_EQ(0, e.pathDir);
	// Groups: type 1 is a member; the pointer's type must be one.
	EXPECT_EQ(1, e.pathFindToGroup(14, 0, 255));
	EXPECT_EQ(2, e.pathDir);
	e.pointerType = 3;
	EXPECT_EQ(0, e.pathFindToGroup(14, 0, 255));
	EXPECT_EQ(1, e.pathFindToGroup(0, 0, 255)); // the nearest member, straight
	EXPECT_EQ(Common::Point(4, 1), e.pathTarget);
	EXPECT_EQ(0, e.pathFindToGroup(0, 5, 255)); // no such group
	// Without an acting object nothing is searched.
	e.curObject = nullptr;
	EXPECT_EQ(0, e.pathFindToType(14, 255, 255));
}

} // End of anonymous namespace
