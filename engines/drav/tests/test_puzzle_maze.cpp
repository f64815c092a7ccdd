#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/maze_records.h"
#include "fixtures/puzzles_writer.h"
#include "fixtures/scot_writer.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::MazeRecord;
using DravFixtures::mazeEntry;
using DravFixtures::mazeOp;
using DravFixtures::mazeOpLetter;
using DravFixtures::mazeWords;
using DravFixtures::ShellScreen;
using Testing::expectFatalError;

namespace {

enum { kWall = 0x1, kHotspotOn = 0x1000 };

class DravMaze : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		newGame();
	}
	// A new screen and game object with the maze strings, as the shell leaves them.
	void newGame() {
		shell.reset(new ShellScreen());
		DravGame &g = game();
		g.chooseEdition();
		g.basic.reset(new DravBasic());
		g.basic->setToolbox(g.toolbox.get());
		DravFixtures::loadMazeStrings(*g.basic, g.stringBases[8]);
		for (int i = 0; i < 16; i++)
			g.bitValues[i] = (int16)(1 << i);
		g.puzzlesFileName = Common::U32String("Drav's Puzzles");
		g.currentPuzzle = 30;
		g.chapterTitles[30] = Common::U32String("The Maze");
		g.storyFlags = 1;
	}
	void TearDown() override {
		shell.reset();
		engine.reset();
		HostFixture::TearDown();
	}
	DravGame &game() { return shell->game; }

	// The record read and drawn as mazeRun sets it up, with the progress given.
	void setUp(const MazeRecord &rec, const Common::String &context = Common::String()) {
		const std::vector<byte> bytes = rec.bytes();
		game().puzzleData = Common::Array<byte>(bytes.begin(), bytes.end());
		game().puzzleReadPos = 0;
		game().puzzleContext = context;
		game().puzzleSolved = false;
		game().mazeSetUp();
	}
	// A mouse press at a point, as the event pump leaves it.
	void clickAt(const Common::Point &p) {
		game().eventWhere = p;
		game().mazeOnClick();
	}
	// The script of entry 1 run as the hot spot of the player's cell. The board of the previous
	// call is used again, its state back to the start, unless fresh or another record is given.
	void runScript(const MazeRecord &rec, const std::string &script, const std::vector<int16> &cells = {},
	               bool fresh = false) {
		MazeRecord r = rec;
		r.entries = { mazeEntry(cells, 666, "") };
		r.hotspot(r.startColumn, r.startRow) = 1;
		const std::vector<byte> key = r.bytes();
		DravGame &g = game();
		const int16 start = r.cell(r.startColumn, r.startRow);
		if (fresh || key != scriptBoard) {
			setUp(r);
			scriptBoard = key;
		} else {
			for (uint16 &m : g.mazeCellMask)
				m &= (uint16)~kHotspotOn;
			for (int16 &l : g.mazeCellLetter)
				l = 0;
			for (int16 &n : g.mazeItemCount)
				n = 0;
			g.mazePlayerColumn = r.startColumn;
			g.mazePlayerRow = r.startRow;
			g.mazeCurrentCell = g.mazePrevCell = start;
			g.mazeDoorCell = g.mazeDoorOpenSide = g.mazeDoorShutSide = 0;
			g.mazeClearMessage = false;
		}
		const std::string entry = mazeEntry(cells, 666, script);
		g.basic->indexRawSet(Common::String(entry.c_str(), entry.size()), 1, 1);
		g.mazeCellMask[start] |= kHotspotOn;
		g.mazeHotspot();
	}
	bool allBlack(const Common::Rect &r) const { return shell->blackIn(r) == r.width() * r.height(); }
	Common::Rect inset(const Common::Rect &b) const {
		return Common::Rect((int16)(b.left + 4), (int16)(b.top + 4), (int16)(b.right - 4), (int16)(b.bottom - 4));
	}
	std::vector<std::string> menuTexts() {
		std::vector<std::string> out;
		MenuHandle m = game().toolbox->GetMHandle(8);
		if (m)
			for (const MenuEntry &e : m->list)
				out.push_back(std::string(e.text.encode().c_str()) + (e.enabled ? "" : " (off)"));
		return out;
	}

	std::vector<byte> scriptBoard;
	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<ShellScreen> shell;
};

} // End of anonymous namespace

// Records whose grid, entries or start do not fit the game's tables, or that end early, are
// refused before anything is indexed with them.
TEST_F(DravMaze, RecordsThatDoNotFitAreRefused) {
	const struct {
		int16 columns, rows, entries, startColumn;
		int16 lastLeftCells; // boxes laid out per row, 0: one per column
		bool truncated;
		const char *message;
	} cases[] = {
		{ 32, 1, 0, 1, 0, false, "32 x 1 cells" },
		{ 3, 0, 0, 1, 0, false, "3 x 0 cells" },
		{ 24, 24, 0, 1, 0, false, "24 x 24 cells" },
		{ 3, 3, 128, 1, 0, false, "128 entries" },
		{ 3, 3, 0, 32, 0, false, "the start (32, 1)" },
		{ 3, 2, 0, 1, 1, false, "2 boxes for 6 cells" },
		{ 3, 3, 1, 1, 0, true, "read past the end" },
	};
	for (const auto &c : cases) {
		MazeRecord r(c.columns, c.rows);
		r.cellSize = 4;
		r.startColumn = c.startColumn;
		r.entries.assign(c.entries, mazeEntry({}, 666, ""));
		std::vector<byte> bytes = r.bytes();
		if (c.lastLeftCells) {
			// lastLeft (word 12) = firstLeft: one box per row.
			bytes[22] = bytes[20];
			bytes[23] = bytes[21];
		}
		if (c.truncated)
			bytes.resize(bytes.size() - 1);
		game().puzzleData = Common::Array<byte>(bytes.begin(), bytes.end());
		game().puzzleReadPos = 0;
		EXPECT_TRUE(expectFatalError([&] { game().mazeReadRecord(); }, c.message)) << c.message;
	}
}

// The record fills the cell tables row by row; set-up draws the walls marked for it, leaves
// hidden ones undrawn and opens an exit to the right edge on rows whose last-but-one cell has no
// right wall.
TEST_F(DravMaze, SetUpDrawsTheBoard) {
	MazeRecord r(5, 3);
	r.wallRight(1, 1);
	r.wallRight(2, 1, true);
	r.wallRight(4, 2); // row 2 has no exit
	r.entries = { mazeEntry({ 7 }, 666, ""), mazeEntry({ 8 }, 666, "") };
	r.hotspot(2, 2) = 2;
	setUp(r);
	DravGame &g = game();

	EXPECT_EQ(15, g.mazeCells());
	EXPECT_EQ(8, g.mazeCellNumber[3][2]);
	EXPECT_EQ(2, g.mazeHotspotEntry[2][2]);
	EXPECT_EQ(r.box(3, 2), g.cellRects[8]);
	EXPECT_EQ(Common::String(mazeEntry({ 8 }, 666, "").c_str(), 6), g.basic->indexRaw(1, 2));
	// The drawn wall has its drawn bit, the hidden one not.
	EXPECT_EQ(0x04 | 0x40 | 0x400, g.mazeCellMask[1]);
	EXPECT_EQ(0x01 | 0x10 | 0x100 | 0x04, g.mazeCellMask[2]);

	const Common::Rect b1 = r.box(1, 1), b2 = r.box(2, 1);
	EXPECT_TRUE(allBlack(Common::Rect((int16)(b1.right - 3), (int16)(b1.top - 2), (int16)(b1.right + 2), (int16)(b1.bottom + 2))));
	EXPECT_FALSE(allBlack(Common::Rect((int16)(b2.right - 3), (int16)(b2.top + 3), (int16)(b2.right + 2), (int16)(b2.bottom - 3))));
	// Exits: grey out to x 511 on rows 1 and 3, the wall pattern on row 2.
	for (int row = 1; row <= 3; row++) {
		const int16 y = r.centre(5, row).y;
		EXPECT_EQ(row != 2, shell->at(510, y) != shell->at(511, y)) << row;
	}
	// The marker at the start, its menu built.
	EXPECT_EQ(inset(r.box(1, 1)), g.mazePlayerOval);
	EXPECT_EQ(1, g.mazeCurrentCell);
	const std::vector<std::string> menu = { "The Maze", "Leave Maze", "- (off)", "Restart", "Hint", "Help" };
	EXPECT_EQ(menu, menuTexts());
}

// A record naming a picture that is not there is told once, naming the record and the picture,
// and the board is set up without it.
TEST_F(DravMaze, APictureThatIsNotThereIsTold) {
	MazeRecord r(5, 3);
	r.pictureId = 900;
	Common::forgetFileWarnings();
	Testing::WarningLog log("Drav's Puzzles");
	setUp(r);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ("Drav's Puzzles: puzzle 30: mazeSetUp: the record names picture 900, which is not there", log.messages[0]);
	EXPECT_EQ(15, game().mazeCells());
	EXPECT_EQ(1, game().mazeCurrentCell);
}

// The direction toward the mouse: the later tests win, so diagonals move left, down or right.
TEST_F(DravMaze, MovesTowardTheMouse) {
	MazeRecord r(5, 5);
	r.startColumn = r.startRow = 3;
	const struct {
		int dc, dr;
		int16 column, row;
	} cases[] = {
		{ 0, 0, 3, 3 }, { 2, -1, 4, 3 }, { -1, 1, 3, 4 }, { -1, -1, 2, 3 }, { 1, 1, 4, 3 }, { 0, -2, 3, 2 }, { 0, 1, 3, 4 },
	};
	setUp(r);
	for (const auto &c : cases) {
		DravGame &g = game();
		g.toolbox->InvertOval(g.mazePlayerOval);
		g.mazePlayerColumn = g.mazePlayerRow = 3;
		g.mazeDrawPlayer();
		clickAt(r.centre(3 + c.dc, 3 + c.dr));
		EXPECT_EQ(c.column, game().mazePlayerColumn) << c.dc << "," << c.dr;
		EXPECT_EQ(c.row, game().mazePlayerRow) << c.dc << "," << c.dr;
		EXPECT_EQ(inset(r.box(c.column, c.row)), game().mazePlayerOval) << c.dc << "," << c.dr;
	}
}

// Walls block a move from the cell that has them; a hidden wall only flashes unless revealed
// walls are kept; an opened door lets the player through a wall and closes behind; a shut door
// blocks silently.
TEST_F(DravMaze, WallsAndDoors) {
	const struct {
		const char *name;
		bool hidden;
		int16 reveal, openSide, shutSide;
		bool wall, moves, screenKept, wallShown;
	} cases[] = {
		{ "drawn wall", false, 0, 0, 0, true, false, true, true },
		{ "hidden wall flashes", true, 0, 0, 0, true, false, true, false },
		{ "hidden wall revealed", true, 1, 0, 0, true, false, false, true },
		{ "open door", false, 0, 3, 0, true, true, false, true },
		{ "shut door", false, 0, 0, 3, false, false, true, false },
	};
	for (const auto &c : cases) {
		MazeRecord r(4, 3);
		r.startColumn = 2;
		r.startRow = 2;
		r.revealWalls = c.reveal;
		if (c.wall)
			r.wallRight(2, 2, c.hidden);
		setUp(r);
		DravGame &g = game();
		g.mazeDoorCell = g.mazeCurrentCell;
		g.mazeDoorOpenSide = c.openSide;
		g.mazeDoorShutSide = c.shutSide;
		if (c.openSide) {
			// The script's door: the wall's inner part erased.
			g.toolbox->PenNormal();
			g.toolbox->PenPat(Pattern());
			g.toolbox->PenSize(5, 5);
			g.mazeDrawWall(3);
		}
		const std::vector<byte> before = shell->pixels();
		clickAt(r.centre(4, 2));
		EXPECT_EQ(c.moves ? 3 : 2, g.mazePlayerColumn) << c.name;
		const Common::Rect b = r.box(2, 2);
		const Common::Rect inner((int16)(b.right - 3), (int16)(b.top + 3), (int16)(b.right + 2), (int16)(b.bottom - 3));
		if (!c.moves) {
			EXPECT_EQ(c.screenKept, before == shell->pixels()) << c.name;
		}
		EXPECT_EQ(c.wallShown, allBlack(inner)) << c.name;
		if (c.moves) {
			EXPECT_EQ(0, g.mazeDoorOpenSide | g.mazeDoorShutSide | g.mazeDoorCell) << c.name;
		}
		EXPECT_EQ(c.wall, (g.mazeCellMask[6] & 0x400) != 0) << c.name;
	}
}

// Moves stop at the cell tables' edges (column and row 1 to 31) whatever the walls say.
TEST_F(DravMaze, MovesStayInsideTheCellTables) {
	MazeRecord r(31, 2);
	r.cellSize = 14;
	r.left = 10;
	r.startColumn = 31;
	setUp(r);
	clickAt(Common::Point(505, r.centre(31, 1).y));
	EXPECT_EQ(31, game().mazePlayerColumn);
	clickAt(Common::Point(r.centre(31, 1).x, 30));
	EXPECT_EQ(1, game().mazePlayerRow);
	clickAt(r.centre(31, 2));
	EXPECT_EQ(2, game().mazePlayerRow);
}

// The parser: the stop mark ends a script, letters name the operation of their last position,
// unknown letters are passed over, a start mark without an end mark ends the script, and so
// does a script that would go round for ever.
TEST_F(DravMaze, ScriptParsing) {
	MazeRecord r(4, 4);
	const std::string on5 = mazeOp(12, mazeWords({ 5 })), on6 = mazeOp(12, mazeWords({ 6 }), true);
	const struct {
		std::string script;
		bool cell5, cell6, clearFlag;
	} cases[] = {
		{ on5 + on6, true, true, false },
		{ mazeOp(12, mazeWords({ 5 }), true) + on6, true, false, false },
		{ mazeOpLetter('U', "x") + on6, false, true, false },
		{ mazeOpLetter('V', "") + on6, false, true, true },
		{ "<<L" + mazeWords({ 5 }), false, false, false },
		// A condition that keeps failing back to an earlier failure mark: the pass still ends.
		{ "##" + mazeOp(12, mazeWords({ 5 })) + mazeOp(6, "I" + mazeWords({ 2 })), true, false, false },
	};
	for (const auto &c : cases) {
		runScript(r, c.script);
		EXPECT_EQ(c.cell5, (game().mazeCellMask[5] & kHotspotOn) != 0) << c.script;
		EXPECT_EQ(c.cell6, (game().mazeCellMask[6] & kHotspotOn) != 0) << c.script;
		EXPECT_EQ(c.clearFlag, game().mazeClearMessage) << c.script;
		EXPECT_EQ(1, game().mazePrevCell);
	}
}

// Messages: the same text twice in a row is drawn once; after the band was cleared by a pass it
// is drawn again.
TEST_F(DravMaze, MessagesAreNotDrawnTwice) {
	MazeRecord r(4, 4);
	runScript(r, mazeOp(1, "Hello", true));
	const Common::Rect band(0, 310, 512, 342);
	const Common::Rect box(245, 318, 265, 332); // inside the grey box behind the text
	EXPECT_EQ(Common::U32String("Hello"), game().mazeLastMessage);
	EXPECT_GT(shell->blackIn(band), 0);
	EXPECT_LT(shell->blackIn(box), box.width() * box.height() / 2 + 1);
	shell->screen.fillRect(band, kQDWhite);
	game().mazeHotspot();
	EXPECT_EQ(0, shell->blackIn(band)) << "not drawn again";
	game().mazeClearMessage = true;
	game().mazeHotspot();
	EXPECT_GT(shell->blackIn(band), 0);
	EXPECT_LT(shell->blackIn(box), box.width() * box.height() / 2 + 1);
}

// Items, triggers and the random switching-on; operations naming cells or items outside the
// tables change nothing.
TEST_F(DravMaze, ItemAndTriggerOperations) {
	MazeRecord r(4, 4);
	const struct {
		std::string script;
		int16 item1, item2;
		bool startOn, cell9On;
	} cases[] = {
		{ mazeOp(2, mazeWords({ 1 })) + mazeOp(2, mazeWords({ 1 }), true), 2, 0, false, false },
		{ mazeOp(2, mazeWords({ 2 })) + mazeOp(2, mazeWords({ 2 })) + mazeOp(2, mazeWords({ 2 })) +
		      mazeOp(3, mazeWords({ 5, 2 }), true),
		  0, 0, false, false },
		{ mazeOp(12, mazeWords({ 9 })) + mazeOp(13, mazeWords({ 1 }), true), 0, 0, false, true },
		{ mazeOp(2, mazeWords({ 200 })) + mazeOp(12, mazeWords({ 600 })) + mazeOp(13, mazeWords({ -1 }), true), 0, 0, true,
		  false },
		// The entry lists only the cell it runs on: nothing is switched on, the cell goes off.
		{ mazeOp(11, "", true), 0, 0, false, false },
	};
	for (const auto &c : cases) {
		runScript(r, c.script, { 1 });
		EXPECT_EQ(c.item1, game().mazeItemCount[1]) << c.script;
		EXPECT_EQ(c.item2, game().mazeItemCount[2]) << c.script;
		EXPECT_EQ(c.startOn, (game().mazeCellMask[1] & kHotspotOn) != 0) << c.script;
		EXPECT_EQ(c.cell9On, (game().mazeCellMask[9] & kHotspotOn) != 0) << c.script;
	}

	// A fresh start switches on exactly a cells of the entry's list.
	for (int round = 0; round < 3; round++) {
		MazeRecord f(4, 4);
		f.entries = { mazeEntry({ 3, 5, 7, 9, 11 }, 2, ""), mazeEntry({ 4 }, 666, "") };
		setUp(f);
		int on = 0;
		for (int j = 1; j <= 16; j++)
			on += (game().mazeCellMask[j] & kHotspotOn) != 0;
		EXPECT_EQ(2, on);
		for (int j : { 3, 5, 7, 9, 11 })
			on -= (game().mazeCellMask[j] & kHotspotOn) != 0;
		EXPECT_EQ(0, on);
	}
}

// Conditions: a failing test jumps to the failure mark, or ends the script without one.
TEST_F(DravMaze, Conditions) {
	MazeRecord r(4, 4);
	const std::string on5 = mazeOp(12, mazeWords({ 5 }), true), on6 = mazeOp(12, mazeWords({ 6 }), true);
	const struct {
		std::string test;
		bool passes;
	} cases[] = {
		{ "I" + mazeWords({ 1 }), true },      // item 1 held (twice)
		{ "I" + mazeWords({ 2 }), false },
		{ "N" + mazeWords({ 2, 1 }), true },
		{ "N" + mazeWords({ 3, 1 }), false },
		{ "I" + mazeWords({ 300 }), false },   // no such item
		{ "S" + mazeWords({ 1 }), true },      // the running cell is on
		{ "S" + mazeWords({ 2 }), false },
		{ "S" + mazeWords({ 999 }), false },
		{ "E" + mazeWords({ 'Q' }), true },    // the player's cell carries Q
		{ "E" + mazeWords({ 'R' }), false },
		{ "A" + mazeWords({ 2, 1, 3 }), true },
		{ "A" + mazeWords({ 2, 1, 4 }), false },
		{ "F" + mazeWords({ 1 }), true },      // the start's own pass ended on cell 1
		{ "F" + mazeWords({ 2 }), false },
	};
	const std::string setup = mazeOp(2, mazeWords({ 1 })) + mazeOp(2, mazeWords({ 1 })) + mazeOp(12, mazeWords({ 1 })) +
	                          mazeOp(5, "H" + mazeWords({ 'Q' })) + mazeOp(5, "P" + mazeWords({ 3, 'Z' }));
	for (const auto &c : cases) {
		for (bool withMark : { false, true }) {
			runScript(r, setup + mazeOp(6, c.test) + on5 + (withMark ? "##" + on6 : ""));
			EXPECT_EQ(c.passes, (game().mazeCellMask[5] & kHotspotOn) != 0) << c.test << withMark;
			EXPECT_EQ(!c.passes && withMark, (game().mazeCellMask[6] & kHotspotOn) != 0) << c.test << withMark;
		}
	}
}

// Letters are put on, taken off and kept per cell; a cell outside the table is refused.
TEST_F(DravMaze, Letters) {
	MazeRecord r(4, 4);
	runScript(r, mazeOp(5, "P" + mazeWords({ 6, 'K' })) + mazeOp(5, "H" + mazeWords({ 'M' })) +
	                 mazeOp(5, "P" + mazeWords({ 7, 'J' })) + mazeOp(5, "T" + mazeWords({ 7 })) +
	                 mazeOp(5, "P" + mazeWords({ 900, 'X' }), true));
	EXPECT_EQ('K', game().mazeCellLetter[6]);
	EXPECT_EQ('M', game().mazeCellLetter[1]);
	EXPECT_EQ(0, game().mazeCellLetter[7]);
	EXPECT_EQ('J', game().mazeLetterCode) << "the last letter drawn was the one taken off";
	EXPECT_EQ(srcOr, game().mazeLetterMode);
}

// Door operations draw or erase the side's inner part for the present cell only; a side outside
// 1 to 4 draws nothing.
TEST_F(DravMaze, DoorOperations) {
	MazeRecord r(4, 4);
	r.startColumn = r.startRow = 2;
	r.wallRight(2, 2);
	const Common::Rect b = r.box(2, 2);
	const Common::Rect right((int16)(b.right - 3), (int16)(b.top + 3), (int16)(b.right + 2), (int16)(b.bottom - 3));
	const Common::Rect bottom((int16)(b.left + 3), (int16)(b.bottom - 3), (int16)(b.right - 3), (int16)(b.bottom + 2));

	setUp(r);
	EXPECT_TRUE(allBlack(right));
	runScript(r, mazeOp(9, mazeWords({ 3 }), true), {}, true);
	EXPECT_FALSE(allBlack(right));
	EXPECT_EQ(3, game().mazeDoorOpenSide);
	EXPECT_EQ(6, game().mazeDoorCell);

	runScript(r, mazeOp(10, mazeWords({ 4 }), true), {}, true);
	EXPECT_TRUE(allBlack(bottom));
	EXPECT_EQ(4, game().mazeDoorShutSide);

	runScript(r, mazeOp(7, mazeWords({ 4 }), true), {}, true);
	EXPECT_FALSE(allBlack(bottom)) << "an invisible barrier";
	EXPECT_EQ(4, game().mazeDoorShutSide);

	MazeRecord o(4, 4);
	o.startColumn = o.startRow = 2;
	setUp(o);
	const std::vector<byte> before = shell->pixels();
	runScript(o, mazeOp(9, mazeWords({ 7 })) + mazeOp(10, mazeWords({ 0 }), true), {}, true);
	EXPECT_TRUE(before == shell->pixels());
	EXPECT_EQ(0, game().mazeDoorShutSide);
	EXPECT_EQ(7, game().mazeDoorOpenSide);
}

// Tones: a frequency of 0 or less reads nothing more; the pitch steps while it lies in 15 to
// 31999.
TEST_F(DravMaze, Tones) {
	MazeRecord r(4, 4);
	setUp(r);
	DravGame &g = game();
	const struct {
		int16 pitch, step, after;
	} cases[] = { { 14, 5, 14 }, { 15, 5, 20 }, { 31999, 1, 32000 }, { 32000, -1, 32000 }, { 100, -90, 10 } };
	for (const auto &c : cases) {
		g.mazeOpArgument = Common::String(mazeWords({ c.pitch, c.step, 50, 0 }).c_str(), 8);
		g.mazeLoadTone(1);
		EXPECT_EQ(100, g.mazeToneDuration);
		g.mazePlayTone();
		EXPECT_EQ(c.after, g.mazeTonePitch) << c.pitch;
	}

	// Operation 14 with frequency 0 keeps the earlier step and length, and sounds nothing.
	g.soundOn = true;
	const std::string zero = mazeWords({ 3, 0, 9, 9, 9 });
	g.mazeOpArgument = Common::String(zero.c_str(), zero.size());
	g.mazePickUpTone();
	EXPECT_EQ(0, g.mazeTonePitch);
	EXPECT_EQ(-90, g.mazeToneStep);
	EXPECT_EQ(100, g.mazeToneDuration);
	EXPECT_TRUE(host().playedSounds().empty());
	const std::string tone = mazeWords({ 2, 440, 0, 10, 0 });
	g.mazeOpArgument = Common::String(tone.c_str(), tone.size());
	g.mazePickUpTone();
	EXPECT_EQ(2u, host().playedSounds().size());
}

// Every effect but the winds leaves the screen as it found it.
TEST_F(DravMaze, EffectsLeaveTheScreenAsFound) {
	MazeRecord r(10, 5);
	r.startColumn = 3;
	const struct {
		int op;
		std::string argument;
	} cases[] = {
		{ 15, mazeWords({ 2, 300, 10, 5, 0 }) },
		{ 16, mazeWords({ 3, 2, 1, 25, 2, 0 }) },
		{ 16, mazeWords({ 0, 2, 1, 25, 2, 0 }) },
		{ 17, mazeWords({ 2, 14, 1, 0 }) },
		{ 17, mazeWords({ 1, 14, 9, 0 }) },
		{ 19, mazeWords({ 1, 50, 2, 0 }) },
		{ 19, mazeWords({ 1, 600, 1, 0 }) },   // a cell outside the boxes
		{ 20, mazeWords({ 14, 1, 1, 200, 7, 5, 0 }) },
		{ 20, mazeWords({ 14, 2, 2, 0 }) },
		{ 20, mazeWords({ 14, 1, 3, 0 }) },
	};
	for (const auto &c : cases) {
		runScript(r, mazeOp(c.op, c.argument, true));
		const std::vector<byte> before = shell->pixels();
		game().mazeCellMask[3] |= kHotspotOn;
		game().mazeHotspot();
		EXPECT_TRUE(before == shell->pixels()) << c.op << " " << c.argument.size();
	}
}

// The effects that repeat a count of times stop when the host asks the game to quit, after
// a whole flash, however large the count.
TEST_F(DravMaze, CountedEffectsStopWhenTheHostQuits) {
	MazeRecord r(10, 5);
	r.startColumn = 3;
	struct QuitAfter {
		uint32 frame;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			if (system.frameCount() == ((QuitAfter *)refCon)->frame)
				system.queueEvent(Common::Event(Common::EVENT_QUIT));
		}
	};
	const struct {
		int op;
		std::string argument;
	} cases[] = {
		{ 15, mazeWords({ 30000, 300, 10, 5, 0 }) },
		{ 16, mazeWords({ 30000, 2, 1, 25, 2, 0 }) },
		{ 17, mazeWords({ 30000, 14, 1, 0 }) },
	};
	game().soundOn = true;
	for (const auto &c : cases) {
		runScript(r, "");
		const std::vector<byte> before = shell->pixels();
		Engine::resetQuitState();
		QuitAfter quit = { host().system().frameCount() + 20 };
		host().system().setFrameHook(&QuitAfter::hook, &quit);
		runScript(r, mazeOp(c.op, c.argument, true));
		host().system().setFrameHook(nullptr, nullptr);
		EXPECT_LT(host().system().frameCount(), quit.frame + 4) << c.op;
		EXPECT_TRUE(before == shell->pixels()) << c.op;
	}
}

// A pass that goes round forever ends after the work of 32767 operations, a tick its effects
// or delays wait being worth 16 of them and a tone one: a loop of cheap operations still runs
// thousands of times, one of flashes, trails, delays or tones no more than about 34 seconds of
// waits or 32767 tones, with the warning; a counted effect ends with the pass's work too. Each
// round picks up item 1 once.
TEST_F(DravMaze, RunawayPassesEndAfterTheirWork) {
	MazeRecord r(10, 5);
	r.startColumn = 3;
	const std::string pickUp = mazeOp(2, mazeWords({ 1 })), back = mazeOp(6, "I" + mazeWords({ 120 }));
	const struct {
		const char *what;
		std::string body;
		int16 fewest, most;
	} cases[] = {
		{ "cheap", "", 16000, 16384 },
		{ "flash", mazeOp(15, mazeWords({ 1, 0 })), 900, 1025 },                 // 2 ticks a round
		{ "sprite", mazeOp(17, mazeWords({ 1, 14, 1, 0 })), 900, 1025 },         // 2 ticks
		{ "line", mazeOp(16, mazeWords({ 1, 2, 1, 25, 2, 0 })), 900, 1025 },     // 2 ticks
		{ "trail", mazeOp(19, mazeWords({ 1, 50, 2, 0 })), 35, 42 },             // 50 ticks
		{ "frames", mazeOp(20, mazeWords({ 14, 1, 1, 0 })), 35, 43 },            // 48 ticks
		{ "delay", mazeOp(18, mazeWords({ 32767 })), 1, 2 },                     // 1966 ticks
		{ "tones", mazeOp(14, mazeWords({ 1000, 300, 10, 5, 0 })), 30, 33 },     // 1000 tones
		// One effect of 60000 flashes ends with the pass's work, in the first round.
		{ "long flash", mazeOp(15, mazeWords({ 30000, 0 })), 1, 1 },
	};
	game().soundOn = true;
	for (const auto &c : cases) {
		Common::forgetFileWarnings();
		Testing::WarningLog log("Drav's Puzzles: puzzle 30: mazeHotspot");
		const uint32 start = host().system().getMillis();
		runScript(r, "##" + pickUp + c.body + back);
		EXPECT_GE(game().mazeItemCount[1], c.fewest) << c.what;
		EXPECT_LE(game().mazeItemCount[1], c.most) << c.what;
		EXPECT_LE(host().system().getMillis() - start, 35000u) << c.what;
		ASSERT_EQ(1u, log.messages.size()) << c.what;
		EXPECT_TRUE(log.messages[0].contains("does not end")) << c.what;
	}
}

// The pass's work counts the Toolbox's passes since it began across the wrap of their count: a
// pass begun 6 passes before the wrap has done 6 ticks of work after it, not the most a pass may do.
TEST_F(DravMaze, APassAcrossTheWrapOfTheClockCountsItsOwnTime) {
	DravGame &g = game();
	g.mazeInPass = true;
	g.mazePassSteps = 0;
	g.mazePassIdlePasses = 0;
	// Fewer than 6 passes were made since the start, so this is before the wrap.
	ASSERT_LT(g.toolbox->passCount(), 6u);
	g.mazePassStartPasses = g.toolbox->passCount() - 6;
	EXPECT_EQ(g.mazePassWork(), 6u * 16);
	EXPECT_FALSE(g.mazePassSpent());
}

// On the metapuzzle's maze each held item the menu lists is worth an operation: a pass that
// picks up an item over and over with 126 items held ends after 32767 / 128 rounds. The time
// the player holds the button down while a pass waits for its release is not the pass's work.
TEST_F(DravMaze, RunawayPassesCountTheMenuNotThePlayer) {
	{
		MazeRecord r(4, 4);
		const std::string name(200, 'x');
		for (int k = 0; k < 126; k++)
			r.entries.push_back(mazeEntry({}, 666, "@[:_" + name + "]"));
		game().currentPuzzle = 87;
		setUp(r);
		for (int k = 1; k <= 126; k++)
			game().mazeItemCount[k] = 1;
		const std::string entry =
			mazeEntry({}, 666, "##" + mazeOp(2, mazeWords({ 1 })) + mazeOp(6, "I" + mazeWords({ 127 })));
		game().basic->indexRawSet(Common::String(entry.c_str(), entry.size()), 1, 127);
		game().mazeHotspotEntry[game().mazePlayerColumn][game().mazePlayerRow] = 127;
		game().mazeCellMask[game().mazeCurrentCell] |= kHotspotOn;
		Common::forgetFileWarnings();
		Testing::WarningLog log("Drav's Puzzles: puzzle 87: mazeHotspot");
		game().mazeHotspot();
		EXPECT_GE(game().mazeItemCount[1], 200);
		EXPECT_LE(game().mazeItemCount[1], 1 + 256);
		EXPECT_EQ(1u, log.messages.size());
	}

	// The button is let go 60 seconds after the pass began waiting: the pass goes on. (The
	// letters give the wait its own letter, U.)
	newGame();
	std::vector<std::string> strings = DravFixtures::mazeStrings();
	strings[3][20] = 'U';
	DravFixtures::ScotWriter w;
	w.end();
	for (int i = 0; i < game().stringBases[8]; i++)
		w.tableStr("filler");
	for (const std::string &t : strings)
		w.tableStr(t);
	game().basic->loadTables(w.bytes().data(), (uint32)w.bytes().size());
	MazeRecord r(4, 4);
	runScript(r, "");
	const uint32 start = host().millis();
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u ldown 10 30\n%u lup 10 30\n", start, start + 60000)));
	game().toolbox->Delay(0);
	Common::forgetFileWarnings();
	Testing::WarningLog log("Drav's Puzzles");
	runScript(r, mazeOpLetter('U', "") + mazeOp(2, mazeWords({ 1 }), true));
	EXPECT_GE(host().millis() - start, 59000u);
	EXPECT_EQ(1, game().mazeItemCount[1]);
	EXPECT_TRUE(log.messages.empty());
}

// The host's menu opened for a minute while a pass waits on a delay or an effect holds the game
// paused: the pass goes on where it was when the menu closes, as it does after the player's
// wait, and picks up its item.
TEST_F(DravMaze, RunawayPassesDoNotCountTheHostsMenu) {
	struct HostMenu {
		Engine *engine;
		bool shown;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			HostMenu &m = *(HostMenu *)refCon;
			if (m.shown)
				return;
			m.shown = true;
			const PauseToken pause = m.engine->pauseEngine();
			system.advanceTime(60000);
		}
	};
	MazeRecord r(10, 5);
	r.startColumn = 3;
	const struct {
		const char *what;
		std::string wait;
	} cases[] = {
		{ "delay", mazeOp(18, mazeWords({ 1000 })) },
		{ "flash", mazeOp(15, mazeWords({ 5, 0 })) },
	};
	for (const auto &c : cases) {
		runScript(r, "");
		Common::forgetFileWarnings();
		Testing::WarningLog log("Drav's Puzzles");
		HostMenu menu = { engine.get(), false };
		const uint32 start = host().system().getMillis();
		host().system().setFrameHook(&HostMenu::hook, &menu);
		runScript(r, c.wait + mazeOp(2, mazeWords({ 1 }), true));
		host().system().setFrameHook(nullptr, nullptr);
		EXPECT_TRUE(menu.shown) << c.what;
		EXPECT_GE(host().system().getMillis() - start, 60000u) << c.what;
		EXPECT_EQ(1, game().mazeItemCount[1]) << c.what;
		EXPECT_TRUE(log.messages.empty()) << c.what;
	}
}

// The whole program held for a minute or an hour (a machine suspended, a disk that hangs) while a
// pass waits on a delay or an effect, or every frame taking 300 ms on a slow machine: neither is
// the script's work. The pass goes on and picks up its item, with no warning.
TEST_F(DravMaze, RunawayPassesDoNotCountAStallOrSlowFrames) {
	struct Stall {
		uint32 ms;
		bool done;
		static void hook(Backends::HeadlessSystem &system, void *refCon) {
			Stall &s = *(Stall *)refCon;
			if (s.done)
				return;
			s.done = true;
			system.stall(s.ms);
		}
	};
	MazeRecord r(10, 5);
	r.startColumn = 3;
	const struct {
		const char *what;
		std::string wait;
		uint32 stall, frameCost;
		uint32 took; // at least, of the clock: more than a pass's 34 seconds of ticks
	} cases[] = {
		{ "delay, a minute", mazeOp(18, mazeWords({ 1000 })), 60000, 0, 60000 },
		{ "delay, an hour", mazeOp(18, mazeWords({ 1000 })), 3600000, 0, 3600000 },
		{ "flash, a minute", mazeOp(15, mazeWords({ 5, 0 })), 60000, 0, 60000 },
		{ "trail, an hour", mazeOp(19, mazeWords({ 1, 50, 2, 0 })), 3600000, 0, 3600000 },
		{ "200 flashes at 300 ms a frame", mazeOp(15, mazeWords({ 100, 0 })), 0, 300, 60000 },
	};
	for (const auto &c : cases) {
		runScript(r, "");
		Common::forgetFileWarnings();
		Testing::WarningLog log("Drav's Puzzles");
		Stall stall = { c.stall, c.stall == 0 };
		const uint32 start = host().system().elapsedMillis();
		host().system().setFrameHook(&Stall::hook, &stall);
		host().system().setFrameCost(c.frameCost);
		runScript(r, c.wait + mazeOp(2, mazeWords({ 1 }), true));
		host().system().setFrameCost(0);
		host().system().setFrameHook(nullptr, nullptr);
		EXPECT_TRUE(stall.done) << c.what;
		EXPECT_GE(host().system().elapsedMillis() - start, c.took) << c.what;
		EXPECT_EQ(1, game().mazeItemCount[1]) << c.what;
		EXPECT_TRUE(log.messages.empty()) << c.what;
	}
}

// A script's delay goes on where it was after the program stood still: a leap of the ticks
// counts as a second at most, so a delay of five seconds still lasts about four of play.
TEST_F(DravMaze, ADelayGoesOnWhereItWasAfterTheProgramStalls) {
	MazeRecord r(10, 5);
	r.startColumn = 3;
	for (uint32 stall : { 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		runScript(r, "");
		Backends::HeadlessSystem &system = host().system();
		const uint32 start = system.playMillis();
		system.addStall(start + 500, stall);
		runScript(r, mazeOp(18, mazeWords({ 5000 })) + mazeOp(2, mazeWords({ 1 }), true));
		EXPECT_GE(system.elapsedMillis() - system.playMillis(), stall) << "the stall came";
		const uint32 took = system.playMillis() - start;
		EXPECT_GE(took, 3900u) << "the delay went on after the wake";
		EXPECT_LE(took, 5100u);
	}
}

// Operation 20, mode 2: frames close in from (20, 0, 342, 342) toward the cell's box + 1, the
// last one 24/25 of the way.
TEST_F(DravMaze, FramesCloseInOnACell) {
	MazeRecord r(25, 2);
	r.left = 70;
	r.cellSize = 17; // the last box's right edge: 70 + 25 x 17 = 495
	runScript(r, mazeOp(20, mazeWords({ 25, 1, 2, 0 }), true));
	const Common::Rect b = r.box(25, 1);
	EXPECT_NEAR(342 + 24.0 * (b.right + 1 - 342) / 25.0, game().mazeAnimRect.right, 1.0);
	EXPECT_NEAR(20 + 24.0 * (b.top + 1 - 20) / 25.0, game().mazeAnimRect.top, 1.0);
	EXPECT_EQ(Common::Rect(0, 20, 342, 342), game().mazeAnimEnd);
}

// The winds carry the player: to a cell of a list, to the corner of a box with no spread, or
// again to the last target; the hot spot of the new cell runs. Winds to no cell leave the player
// where he was, with one warning naming the puzzles file and the record.
TEST_F(DravMaze, WindsCarryThePlayer) {
	const struct {
		std::string argument;
		int16 column, row;
		bool damaged;
	} cases[] = {
		{ "L" + mazeWords({ 1, 25, 0 }), 5, 3, false },
		{ "B" + mazeWords({ 7, 4, 0, 0, 0 }), 7, 4, false },
		{ "L" + mazeWords({ 1, 900, 0 }), 1, 1, true }, // no such cell: the player stays
		{ "B" + mazeWords({ 40, 1, 0, 0, 0 }), 1, 1, true },
	};
	for (const auto &c : cases) {
		Common::forgetFileWarnings();
		Testing::WarningLog warnings("Drav's Puzzles");
		MazeRecord r(10, 5);
		r.cellSize = 12;
		r.entries = { mazeEntry({}, 666, mazeOp(4, c.argument, true)), mazeEntry({}, 666, mazeOp(2, mazeWords({ 2 }), true)) };
		r.hotspot(1, 1) = 1;
		r.hotspot(5, 3) = 2;
		r.hotspot(7, 4) = 2;
		setUp(r);
		DravGame &g = game();
		g.mazeCellMask[1] |= kHotspotOn;
		g.mazeCellMask[25] |= kHotspotOn;
		g.mazeCellMask[37] |= kHotspotOn;
		const std::vector<byte> start = shell->pixels();
		g.mazeMovePlayer();
		EXPECT_EQ(c.column, g.mazePlayerColumn) << c.argument.size();
		EXPECT_EQ(c.row, g.mazePlayerRow) << c.argument.size();
		EXPECT_EQ(inset(r.box(c.column, c.row)), g.mazePlayerOval);
		EXPECT_EQ(c.column == 1 ? 0 : 1, g.mazeItemCount[2]) << "the new cell's hot spot ran";
		if (c.column == 1) {
			EXPECT_TRUE(start == shell->pixels());
		}
		ASSERT_EQ(c.damaged ? 1u : 0u, warnings.messages.size()) << c.argument.size();
		if (c.damaged) {
			EXPECT_TRUE(warnings.messages[0].hasPrefix("Drav's Puzzles: puzzle 30: mazeWanderingWinds: no cell"))
			    << warnings.messages[0].c_str();
		}
	}
}

// A 4 x 4 maze without revealed walls, three hot-spot cells all off, items 1 and 0, no letters:
// twenty bytes, the last word holding the three hot-spot bits.
TEST_F(DravMaze, ProgressOfTwentyBytes) {
	MazeRecord r(4, 4);
	r.entries = { mazeEntry({ 2 }, 666, ""), mazeEntry({ 3 }, 666, "") };
	r.hotspot(2, 1) = 1;
	r.hotspot(3, 1) = 2;
	r.hotspot(4, 4) = 1;
	r.wallRight(1, 1, true);
	setUp(r);
	DravGame &g = game();
	g.mazeItemCount[1] = 1;
	g.mazePlayerColumn = 2;
	g.mazeStoreState();
	const std::string want = mazeWords({ 2, 1, 1, 0, 0, 0, 1, 0, 0, 0 });
	EXPECT_EQ(Common::String(want.c_str(), want.size()), g.puzzleContext);

	g.mazeCellMask[16] |= kHotspotOn;
	g.mazeStoreState();
	EXPECT_EQ(20u, g.puzzleContext.size());
	EXPECT_EQ(0x04, (byte)g.puzzleContext[19]);
}

// Bits run 0 to 15 in a word; the word in progress is written at the end even when empty.
TEST_F(DravMaze, MaskWordsAtSixteenBits) {
	const struct {
		int columns; // cells with a hot spot
		std::vector<uint16> words;
	} cases[] = { { 16, { 0xFFFF, 0x0000 } }, { 17, { 0xFFFF, 0x0001 } }, { 12, { 0x0FFF } } };
	for (const auto &c : cases) {
		MazeRecord r(5, 4);
		r.entries = { mazeEntry({}, 666, "") };
		for (int i = 0; i < c.columns; i++)
			r.hotspots[i] = 1;
		setUp(r);
		DravGame &g = game();
		for (int j = 1; j <= g.mazeCells(); j++)
			g.mazeCellMask[j] |= kHotspotOn;
		g.mazeStoreState();
		const Common::String &p = g.puzzleContext;
		ASSERT_EQ(12u + 2 + 2 + 2 * c.words.size(), p.size()) << c.columns;
		for (uint i = 0; i < c.words.size(); i++)
			EXPECT_EQ(c.words[i], (uint16)(((byte)p[16 + 2 * i] << 8) | (byte)p[17 + 2 * i])) << c.columns << " " << i;
	}
}

// A solved maze has empty progress, except on the metapuzzle's part 87.
TEST_F(DravMaze, SolvedProgress) {
	for (int16 puzzle : { 30, 87 }) {
		MazeRecord r(4, 4);
		game().currentPuzzle = puzzle;
		setUp(r);
		game().mazePlayerColumn = 25;
		game().puzzleSolved = true;
		game().mazeStoreState();
		if (puzzle == 87)
			EXPECT_EQ(Common::String(mazeWords({ 25 }).c_str(), 2), game().puzzleContext.substr(0, 2));
		else
			EXPECT_TRUE(game().puzzleContext.empty());
	}
}

// Packing and unpacking restore position, door, items, letters (not those of code 0 or taken
// off), revealed walls and switched-on hot spots; the resumed screen shows the revealed wall.
TEST_F(DravMaze, ProgressRoundTrip) {
	MazeRecord r(5, 4);
	r.revealWalls = 1;
	r.wallRight(2, 2, true);
	r.wallBelow(4, 1, true);
	r.wallRight(1, 3);
	r.entries = { mazeEntry({}, 666, ""), mazeEntry({}, 666, ""), mazeEntry({}, 666, "") };
	r.hotspot(1, 4) = 1;
	r.hotspot(5, 4) = 2;
	r.hotspot(3, 3) = 3;
	setUp(r);
	DravGame &g = game();
	g.mazeItemCount[1] = 4;
	g.mazeItemCount[3] = 1;
	g.mazeCellLetter[3] = 'A';
	g.mazeCellLetter[19] = 'Q';
	g.mazeCellLetter[8] = 0;
	g.mazeCellMask[16] |= kHotspotOn;
	g.mazeCellMask[13] |= kHotspotOn;
	g.mazeCurrentCell = 7;
	g.mazeMoveDirection = 3;
	g.mazeFlashWall(); // reveals the hidden right wall of cell 7
	g.mazePlayerColumn = 3;
	g.mazePlayerRow = 2;
	g.mazePrevCell = 7;
	g.mazeDoorCell = 8;
	g.mazeDoorOpenSide = 2;
	g.mazeStoreState();
	const Common::String progress = g.puzzleContext;
	// 12 + 6 + 2 + 8 (two letters) + one mask word.
	EXPECT_EQ(30u, progress.size());
	// Bits: cell 4 bottom, 7 right (revealed), 8 left, 9 top, the hot spots of 13 (on), 16 (on)
	// and 20; the wall drawn at set-up has none.
	EXPECT_EQ(0x32, (byte)progress[29]);
	EXPECT_EQ(0x00, (byte)progress[28]);

	EXPECT_EQ(7, (byte)progress[5]);
	const std::vector<uint16> masks(g.mazeCellMask, g.mazeCellMask + 21);
	newGame();
	setUp(r, progress);
	DravGame &h = game();
	EXPECT_EQ(3, h.mazePlayerColumn);
	EXPECT_EQ(2, h.mazePlayerRow);
	EXPECT_EQ(8, h.mazeCurrentCell);
	EXPECT_EQ(8, h.mazePrevCell) << "the start's pass ended on the player's cell";
	EXPECT_EQ(2, h.mazeDoorOpenSide);
	EXPECT_EQ(8, h.mazeDoorCell);
	EXPECT_EQ(4, h.mazeItemCount[1]);
	EXPECT_EQ(0, h.mazeItemCount[2]);
	EXPECT_EQ(1, h.mazeItemCount[3]);
	for (int j = 1; j <= 20; j++) {
		EXPECT_EQ(j == 3 ? 'A' : j == 19 ? 'Q' : 0, h.mazeCellLetter[j]) << j;
		EXPECT_EQ(masks[j] & (kHotspotOn | 0xF00), h.mazeCellMask[j] & (kHotspotOn | 0xF00)) << j;
	}
	const Common::Rect b = r.box(2, 2);
	EXPECT_TRUE(allBlack(Common::Rect((int16)(b.right - 3), (int16)(b.top - 2), (int16)(b.right + 2), (int16)(b.bottom + 2))));
	h.mazeStoreState();
	EXPECT_EQ(progress.substr(6), h.puzzleContext.substr(6));
}

// Progress shorter than the layout reads its missing words as 0; a position outside the cell
// tables puts the player back at the start.
TEST_F(DravMaze, DamagedProgress) {
	MazeRecord r(4, 4);
	r.startColumn = 2;
	r.entries = { mazeEntry({}, 666, "") };
	r.hotspot(3, 3) = 1;
	const struct {
		std::string progress;
		int16 column, item;
	} cases[] = {
		{ mazeWords({ 3, 1, 0, 0, 0, 0, 0x0701 }).substr(0, 13), 3, 0x700 },
		{ mazeWords({ 40, 2, 0, 9, 9, 700, 1, 30000 }), 2, 1 },
		{ mazeWords({ 1, 1, 0, 0, 0, 0, 0, -1 }) + "\x01", 1, 0 },
	};
	for (const auto &c : cases) {
		setUp(r, Common::String(c.progress.c_str(), c.progress.size()));
		EXPECT_EQ(c.column, game().mazePlayerColumn) << c.progress.size();
		EXPECT_EQ(c.item, game().mazeItemCount[1]) << c.progress.size();
		EXPECT_EQ(0, game().mazeDoorCell);
	}
}

// The metapuzzle's maze lists the items held whose entry names one.
TEST_F(DravMaze, MenuListsHeldItems) {
	MazeRecord r(4, 4);
	r.entries = { mazeEntry({}, 666, "@[:_Key]"), mazeEntry({}, 666, "[:Rope]"), mazeEntry({}, 666, "@[:Lamp]") };
	game().currentPuzzle = 87;
	game().chapterTitles[87] = Common::U32String("Part");
	setUp(r);
	game().mazeItemCount[1] = 2;
	game().mazeItemCount[2] = 1;
	game().mazeItemCount[3] = 1;
	game().mazeSetupMenu();
	const std::vector<std::string> menu = { "Part", "Leave Part", "- (off)", "Restart", "Hint", "Help", "- (off)",
		                                    "Items held:", "   2 x Keys.", "   1 x Lamp." };
	EXPECT_EQ(menu, menuTexts());
}

namespace {

// Puzzle 1 of a puzzles file: the given record.
void openPuzzles(Testing::TestHost &host, DravGame &g, const MazeRecord &r) {
	DravFixtures::PuzzlesFile f;
	f.chapters = { { 10, 0, 0, "The Maze" } };
	f.records = { r.bytes() };
	const std::vector<byte> bytes = f.bytes();
	ASSERT_TRUE(host.writeGameFile("Drav's Puzzles", bytes.data(), (uint32)bytes.size()));
	g.basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
	const int32 length = g.basic->readFileDblInt(1);
	g.puzzleData = g.basic->readFile(1, (unsigned long)length);
	g.readPuzzlesHeader();
	g.currentPuzzle = 1;
}

} // End of anonymous namespace

// The whole run on scripted events: holding the button walks the corridor one cell a pass to
// column 25, which solves the maze: status 100, empty progress, the closing animation.
TEST_F(DravMaze, HoldingTheButtonSolvesTheCorridor) {
	MazeRecord r(25, 1);
	r.left = 20;
	openPuzzles(host(), game(), r);
	shell->setPattern(1, 0xFF, 0xFF);
	shell->setPattern(2, 0xAA, 0x55);
	const Common::Point end = r.centre(25, 1);
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u ldown %d %d\n", host().millis() + 50, end.x, end.y)));
	game().puzzleState = 0;
	game().mazeRun();
	EXPECT_EQ(25, game().mazePlayerColumn);
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(100, game().puzzleState);
	EXPECT_TRUE(game().puzzleContext.empty());
}

// Leaving through a quit request (the save question answered No) packs the progress; the next
// visit resumes where the player stood, and a resumed maze standing in column 25 ends at once
// with its success.
TEST_F(DravMaze, LeaveAndResume) {
	MazeRecord r(25, 2);
	r.left = 20;
	openPuzzles(host(), game(), r);
	const Common::Point to = r.centre(4, 1);
	const uint32 t = host().millis();
	ASSERT_TRUE(host().loadEventScript(
		Common::String::format("%u ldown %d %d\n%u lup %d %d\n%u quit\n%u click 256 182\n", t + 50, to.x, to.y, t + 400, to.x,
	                       to.y, t + 600, t + 900)));
	game().mazeRun();
	EXPECT_TRUE(game().stateBits & 1);
	EXPECT_FALSE(game().puzzleSolved);
	const Common::String progress = game().puzzleContext;
	EXPECT_EQ(Common::String(mazeWords({ 4, 1 }).c_str(), 4), progress.substr(0, 4));

	game().stateBits = 0;
	game().puzzleContext = progress;
	game().fetchPuzzleData();
	game().mazeSetUp();
	EXPECT_EQ(4, game().mazePlayerColumn);

	game().puzzleContext = Common::String(mazeWords({ 25, 1, 0, 0, 0, 0, 0, 0 }).c_str(), 16);
	game().puzzleState = 103;
	game().mazeRun();
	EXPECT_TRUE(game().puzzleSolved);
	EXPECT_EQ(103, game().puzzleState) << "a replayed maze keeps its status";
	EXPECT_TRUE(game().puzzleContext.empty());
}


