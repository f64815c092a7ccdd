#include <gtest/gtest.h>

#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/puzzles_writer.h"

using namespace Drav;
using DravFixtures::PuzzlesFile;
using DravFixtures::RecordWriter;
using Testing::expectFatalError;

namespace {

class DravPuzzlesFile : public Testing::HostFixture {
protected:
	DravPuzzlesFile() : game(kDravV20, "") {
		game.basic.reset(new DravBasic());
	}

	// Writes the file into the game folder, opens it as runtime file 1 and reads its header
	// into puzzleData, as the start-up routine does.
	void open(const PuzzlesFile &f) {
		const std::vector<byte> bytes = f.bytes();
		ASSERT_TRUE(host().writeGameFile("Drav's Puzzles", bytes.data(), (uint32)bytes.size()));
		game.basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
		const int32 length = game.basic->readFileDblInt(1);
		game.puzzleData = game.basic->readFile(1, (unsigned long)length);
		ASSERT_EQ((uint32)length, game.puzzleData.size());
	}

	void setData(const std::vector<byte> &bytes) {
		game.puzzleData = Common::Array<byte>(bytes.begin(), bytes.end());
		game.puzzleReadPos = 0;
	}

	DravGame game;
};

} // End of anonymous namespace

TEST_F(DravPuzzlesFile, Readers) {
	setData(RecordWriter().byte8(0xF0).byte8(0xF0).byte8(0x01).byte8(0).str("ab\x8a").dword(-70000).bytes());
	EXPECT_EQ(240, game.puzzlesReadByte());
	EXPECT_EQ(-4095, game.puzzlesReadShort());
	EXPECT_EQ("", game.puzzlesReadString());
	EXPECT_EQ(0, game.puzzleStringLength);
	EXPECT_EQ(4, game.puzzleReadPos);
	EXPECT_EQ("ab\x8a", game.puzzlesReadString());
	EXPECT_EQ(3, game.puzzleStringLength);
	EXPECT_EQ(-70000, game.puzzlesReadLong());
	EXPECT_EQ(12, game.puzzleReadPos);
}

// A record that ends early stops its reader with an error instead of reading on.
TEST_F(DravPuzzlesFile, ReadsPastTheRecordEndAreRefused) {
	const struct {
		std::vector<byte> bytes;
		int reader; // 0 byte, 1 short, 2 long, 3 string, 4 grid
	} cases[] = {
		{ {}, 0 }, { { 1 }, 1 }, { { 1, 2, 3 }, 2 }, { { 5, 'a', 'b' }, 3 }, { {}, 3 },
		{ std::vector<byte>(29, 0), 4 },
	};
	for (const auto &c : cases) {
		setData(c.bytes);
		EXPECT_TRUE(expectFatalError(
			[&] {
				switch (c.reader) {
				case 0: game.puzzlesReadByte(); break;
				case 1: game.puzzlesReadShort(); break;
				case 2: game.puzzlesReadLong(); break;
				case 3: game.puzzlesReadString(); break;
				default: game.puzzlesReadGridInfo(); break;
				}
			},
			"read past the end of the puzzle data"))
			<< c.reader;
	}
}

TEST_F(DravPuzzlesFile, GridInfoWordsInOrder) {
	std::vector<int16> words;
	for (int16 i = 0; i < 15; i++)
		words.push_back((int16)(i * 11 - 20));
	setData(RecordWriter().words(words).bytes());
	game.gridInfo = game.puzzlesReadGridInfo();
	const GridInfo &g = game.gridInfo;
	const int16 got[] = { g.columns,   g.rows,     g.textDx,    g.textDy,   g.originX,
	                      g.originY,   g.cellWidth, g.cellHeight, g.firstTop, g.lastTop,
	                      g.firstLeft, g.lastLeft,  g.boxHeight,  g.boxWidth, g.textSize };
	for (int i = 0; i < 15; i++)
		EXPECT_EQ(words[i], got[i]) << i;

	game.gridWords[40] = 7;
	game.clearGridInfo();
	EXPECT_EQ(0, game.gridInfo.columns);
	EXPECT_EQ(0, game.gridInfo.boxWidth);
	EXPECT_EQ(8, game.gridInfo.textSize);
	EXPECT_EQ(0, game.gridWords[40]);
}

TEST_F(DravPuzzlesFile, MouseToCellAndClamp) {
	const struct {
		int16 columns, originX, cellWidth, mouseX;
		int16 column, clamped;
	} cases[] = {
		{ 9, 40, 20, 39, 0, 1 },  { 9, 40, 20, 79, 1, 1 },  { 9, 40, 20, 80, 2, 2 },
		{ 9, 40, 20, 10, -1, 1 }, { 9, 40, 20, 300, 13, 9 }, { 0, 40, 20, 100, 3, 0 },
		{ 9, 40, 0, 100, 0, 1 }, // a grid without steps has no cells to count
	};
	for (const auto &c : cases) {
		game.clearGridInfo();
		game.gridInfo.columns = c.columns;
		game.gridInfo.rows = c.columns;
		game.gridInfo.originX = c.originX;
		game.gridInfo.originY = c.originX;
		game.gridInfo.cellWidth = c.cellWidth;
		game.gridInfo.cellHeight = c.cellWidth;
		game.eventWhere = Common::Point(c.mouseX, c.mouseX);
		int16 column, row;
		game.getGridFromMouse(column, row);
		EXPECT_EQ(c.column, column) << c.mouseX;
		EXPECT_EQ(c.column, row) << c.mouseX;
		game.clampToGrid(column, row);
		EXPECT_EQ(c.clamped, column) << c.mouseX;
		EXPECT_EQ(c.clamped, row) << c.mouseX;
	}
}

// Every table of the header lands where the tables say; the story lines' styles decide face,
// row break and indent; pages count their rows and chapters of several pages number them.
TEST_F(DravPuzzlesFile, Header) {
	PuzzlesFile f;
	f.chapters = { { 3, 2, 5, "First \x8a" }, { 0, 0, 0, "" }, { 7, 1, 0, "Third" } };
	f.zoomPresets = { { 1, 2, 3, 4, 5, 6 }, { -1, -2, -3, -4, -5, -6 } };
	const struct {
		uint8 style;
		int16 face, lineBreak;
		bool indented;
	} styles[] = {
		{ 1, 0, 0, false }, { 2, 1, 0, false }, { 3, 25, 0, false }, { 4, 0, 1, false }, { 5, 1, 1, false },
		{ 6, 25, 1, false }, { 13, 1, 1, true }, { 9, 0, 0, true }, { 0, 0, 0, false }, { 7, 0, 1, false },
	};
	for (const auto &s : styles)
		f.storyLines.push_back({ s.style, "line" + std::to_string(s.style) });
	f.moreLines = { "help one", "help two" };
	f.modules = { { 11, 12 }, { 5, 4 } };
	// Chapter 1 has three pages, chapter 2 one, chapter 3 two.
	f.pages = { { 1, 1, 3 }, { 1, 4, 6 }, { 1, 7, 10 }, { 2, 1, 10 }, { 3, 0, 2 }, { 3, 9, 20 } };
	open(f);
	game.readPuzzlesHeader();

	for (int p = 0; p < 81; p++)
		for (int row = 0; row < 8; row++)
			ASSERT_EQ(PuzzlesFile::patternByte(p, row), game.patterns[p][row]) << p;
	for (int c = 1; c <= 42; c++) {
		for (int row = 0; row < 16; row++) {
			ASSERT_EQ(PuzzlesFile::cursorRow(c, row, false), game.cursors[c].data[row]) << c;
			ASSERT_EQ(PuzzlesFile::cursorRow(c, row, true), game.cursors[c].mask[row]) << c;
		}
		EXPECT_EQ(PuzzlesFile::hotSpot(c, false), game.cursors[c].hotSpotV) << c;
		EXPECT_EQ(PuzzlesFile::hotSpot(c, true), game.cursors[c].hotSpotH) << c;
	}
	// Rendered once read: row 0 of cursor 1 is 0x0100, so its pixel 7 is black.
	EXPECT_EQ(Graphics::MacToolbox::Cursor::kBlack, game.cursors[1].pixels()[7]);
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(PuzzlesFile::bitValue(i), game.bitValues[i]);
	for (int i = 1; i <= 81; i++)
		EXPECT_EQ(PuzzlesFile::sunMapTarget(i), game.sunMapTarget[i]);
	for (int part = 1; part <= 12; part++)
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(PuzzlesFile::metapuzzleWord(part, i), game.metapuzzleRects[part][i]);

	ASSERT_EQ(3, game.chapterCount);
	EXPECT_EQ(3, game.chapterModule[1]);
	EXPECT_EQ(2, game.chapterZoomPreset[1]);
	EXPECT_EQ(5, game.chapterUnlocks[1]);
	EXPECT_EQ("First \xc3\xa4", game.chapterTitles[1].encode());
	EXPECT_EQ("", game.chapterTitles[2].encode());
	EXPECT_EQ(7, game.chapterModule[3]);
	ASSERT_EQ(2, game.zoomPresetCount);
	EXPECT_EQ(6, game.zoomPresets[1][5]);
	EXPECT_EQ(-1, game.zoomPresets[2][0]);
	ASSERT_EQ(2, game.moduleCount);
	EXPECT_EQ(11, game.moduleFirstLine[1]);
	EXPECT_EQ(4, game.moduleLastLine[2]);

	ASSERT_EQ(10, game.storyLineCount);
	ASSERT_EQ(12, game.textLineCount);
	for (int i = 0; i < 10; i++) {
		const auto &s = styles[i];
		EXPECT_EQ(s.face, game.lineFace[i + 1]) << (int)s.style;
		EXPECT_EQ(s.lineBreak, game.lineBreak[i + 1]) << (int)s.style;
		EXPECT_EQ((s.indented ? "    line" : "line") + std::to_string(s.style), game.basic->indexRaw(0, (int16)(i + 1)).c_str());
	}
	EXPECT_EQ("help one", game.basic->indexRaw(0, 11));
	EXPECT_EQ("help two", game.basic->indexRaw(0, 12));

	// Row breaks: lines 4 to 7 and 10.
	const struct {
		int16 lines;
		const char *suffix;
	} pages[] = { { 0, " - 1 of 3" }, { 3, " - 2 of 3" }, { 2, " - 3 of 3" }, { 5, "" }, { 0, " - 1 of 2" }, { 1, " - 2 of 2" } };
	ASSERT_EQ(6, game.pageCount);
	for (int p = 1; p <= 6; p++) {
		EXPECT_EQ(pages[p - 1].lines, game.pageLines[p]) << p;
		EXPECT_EQ(pages[p - 1].suffix, game.pageSuffix[p].encode()) << p;
	}
}

TEST_F(DravPuzzlesFile, DemoHeaderHasTheVisibleChapters) {
	PuzzlesFile f;
	f.demo = true;
	f.demoChapterVisible[0] = 1;
	f.demoChapterVisible[79] = 9;
	f.chapters = { { 1, 0, 0, "Demo" } };
	game.version = kDravDemo;
	open(f);
	game.readPuzzlesHeader();
	EXPECT_EQ(1, game.demoChapterVisible[1]);
	EXPECT_EQ(0, game.demoChapterVisible[2]);
	EXPECT_EQ(9, game.demoChapterVisible[80]);
	EXPECT_EQ(PuzzlesFile::patternByte(0, 0), game.patterns[0][0]);
	EXPECT_EQ("Demo", game.chapterTitles[1].encode());
}

// A table larger than the game's room for it, or of fewer than no entries, is refused.
TEST_F(DravPuzzlesFile, OversizedTablesAreRefused) {
	const struct {
		int which;
		const char *message;
	} cases[] = { { 0, "101 chapters" }, { 1, "32 zoom presets" }, { 2, "101 pages" }, { 3, "32 modules" } };
	for (const auto &c : cases) {
		PuzzlesFile f;
		if (c.which == 0)
			f.chapters.resize(101, { 0, 0, 0, "" });
		if (c.which == 1)
			f.zoomPresets.resize(32, std::vector<int16>(6, 0));
		if (c.which == 2)
			f.pages.resize(101, { 1, 1, 1 });
		if (c.which == 3)
			f.modules.resize(32, { 1, 1 });
		setData(f.header());
		EXPECT_TRUE(expectFatalError([&] { game.readPuzzlesHeader(); }, c.message)) << c.message;
	}

	// A count below zero is no table either: each of the six counts of an empty header (its last
	// twelve bytes) set to -1, and to the smallest word.
	const char *const tables[] = { "chapters", "zoom presets", "pages", "modules", "story lines", "text lines" };
	for (int k = 0; k < 6; k++) {
		for (int16 v : { (int16)-1, (int16)INT16_MIN }) {
			std::vector<byte> h = PuzzlesFile().header();
			const size_t at = h.size() - 12 + 2 * k;
			h[at] = (byte)((uint16)v >> 8);
			h[at + 1] = (byte)v;
			setData(h);
			const std::string message = std::to_string(v) + " " + tables[k];
			EXPECT_TRUE(expectFatalError([&] { game.readPuzzlesHeader(); }, message.c_str())) << message;
		}
	}
}

// A module's instruction lines lie among the text's lines (two story lines and two more here),
// each of them an item of its puzzle menu: a pair reaching before the first or past the last
// stops with an error naming the file; a pair whose last is below its first has no lines.
TEST_F(DravPuzzlesFile, ModuleLinesOutsideTheTextAreRefused) {
	const struct {
		int16 first, last;
		bool refused;
	} cases[] = {
		{ 3, 4, false }, { 1, 4, false }, { 4, 4, false }, { 5, 4, false }, { 0, -1, false },
		{ INT16_MAX, INT16_MIN, false }, { 0, 4, true }, { 3, 5, true }, { -1, 2, true },
		{ INT16_MIN, INT16_MAX, true }, { 5, 5, true },
	};
	for (const auto &c : cases) {
		PuzzlesFile f;
		f.storyLines = { { 4, "story one" }, { 4, "story two" } };
		f.moreLines = { "help one", "help two" };
		f.modules = { { 3, 3 }, { c.first, c.last } };
		setData(f.header());
		const std::string message = "DravGame::readPuzzlesHeader: module 2 has lines " +
		                            std::to_string(c.first) + " to " + std::to_string(c.last);
		if (c.refused) {
			EXPECT_TRUE(expectFatalError([&] { game.readPuzzlesHeader(); }, message.c_str())) << message;
		} else {
			game.readPuzzlesHeader();
			EXPECT_EQ(c.first, game.moduleFirstLine[2]) << message;
			EXPECT_EQ(c.last, game.moduleLastLine[2]) << message;
		}
	}
}

// A story page's lines are drawn from the text each time the page shows: a page reaching past
// the text's last line (two story lines and two more here) is told once, naming the file, and
// keeps the lines the text holds; other pages, a page whose last line is below its first among
// them, are kept as they are and told of by nothing.
TEST_F(DravPuzzlesFile, PageLinesPastTheTextAreToldOnce) {
	const struct {
		int16 first, last, kept;
	} cases[] = {
		{ 1, 2, 2 }, { 3, 4, 4 }, { 0, 4, 4 }, { 5, 4, 4 }, { INT16_MAX, INT16_MIN, INT16_MIN },
		{ 3, 5, 4 }, { 5, 5, 4 }, { 1, INT16_MAX, 4 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
		PuzzlesFile f;
		f.storyLines = { { 4, "story one" }, { 4, "story two" } };
		f.moreLines = { "help one", "help two" };
		f.pages = { { 1, 1, 2 }, { 1, c.first, c.last } };
		setData(f.header());
		game.puzzlesFileName = Common::U32String("Drav's Puzzles");
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		game.readPuzzlesHeader();
		game.readPuzzlesHeader();
		EXPECT_EQ(c.first, game.pageFirstLine[2]);
		EXPECT_EQ(c.kept, game.pageLastLine[2]);
		if (c.kept == c.last) {
			EXPECT_TRUE(log.messages.empty());
		} else {
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), "page 2 has lines")) << log.messages[0].c_str();
			EXPECT_NE(nullptr, strstr(log.messages[0].c_str(), "Drav's Puzzles")) << log.messages[0].c_str();
		}
	}
}

// Records are loaded from their positions: the first at file offset 5233 (position 5234, record
// 5, offset 233) is 300 bytes long; the last one ends at the end of the file.
TEST_F(DravPuzzlesFile, FetchPuzzleData) {
	PuzzlesFile f;
	f.recordsAt = 5233;
	std::vector<byte> first(300), second(17);
	for (uint i = 0; i < first.size(); i++)
		first[i] = (byte)(i + 1);
	for (uint i = 0; i < second.size(); i++)
		second[i] = (byte)(0xA0 + i);
	f.records = { first, second };
	open(f);
	game.readPuzzlesHeader();
	EXPECT_EQ(5234, game.puzzlePositions[1]);
	EXPECT_EQ(5534, game.puzzlePositions[2]);

	for (int16 n : { 2, 1 }) {
		game.currentPuzzle = n;
		game.puzzleReadPos = 5;
		game.fetchPuzzleData();
		const std::vector<byte> &want = n == 1 ? first : second;
		EXPECT_EQ(0, game.puzzleReadPos);
		ASSERT_EQ(want.size(), game.puzzleData.size()) << n;
		EXPECT_TRUE(std::equal(want.begin(), want.end(), game.puzzleData.begin())) << n;
	}
	// Puzzle 3 has no bytes; puzzle 100 has no end.
	game.currentPuzzle = 3;
	game.fetchPuzzleData();
	EXPECT_TRUE(game.puzzleData.empty());
	game.currentPuzzle = 100;
	game.puzzlesFileName = Common::U32String("Drav's Puzzles");
	EXPECT_TRUE(expectFatalError([&] { game.fetchPuzzleData(); }, "Drav's Puzzles: DravGame::fetchPuzzleData: no puzzle 100"));
}

// Positions from a damaged header (the file's first longs after the header length): a record that
// starts before the file, ends before it starts or lies beyond what a record number reaches stops
// the game with an error naming the puzzles file; one that runs past the file's end is cut there.
TEST_F(DravPuzzlesFile, DamagedPositionsNameTheFile) {
	const struct {
		int32 first, second;
		const char *fault; // null: the record is read
	} cases[] = {
		{ 0x7FFFFFFF, (int32)0x80000000, "Drav's Puzzles: DravGame::fetchPuzzleData: the file is damaged" },
		{ (int32)0x80000000, 1, "Drav's Puzzles: DravGame::fetchPuzzleData: the file is damaged" },
		{ 0, 10, "Drav's Puzzles: DravGame::fetchPuzzleData: the file is damaged" },
		{ 200, 100, "Drav's Puzzles: DravGame::fetchPuzzleData: the file is damaged" },
		{ 0x7FFFFFFF, 0x7FFFFFFF, "Drav's Puzzles: DravGame::fetchPuzzleData: the file is damaged" },
		{ 1000000, 1000000, nullptr }, // past the end of the file: no bytes
		{ 1, 0x7FFFFFFF, nullptr },    // the whole file, from its first byte
	};
	PuzzlesFile f;
	f.records = { std::vector<byte>(40, 7) };
	const std::vector<byte> good = f.bytes();
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
		std::vector<byte> bytes = good;
		WRITE_BE_UINT32(&bytes[4], (uint32)c.first);
		WRITE_BE_UINT32(&bytes[8], (uint32)c.second);
		ASSERT_TRUE(host().writeGameFile("Drav's Puzzles", bytes.data(), (uint32)bytes.size()));
		game.basic.reset(new DravBasic());
		game.puzzlesFileName = Common::U32String("Drav's Puzzles");
		game.basic->openR(1, game.puzzlesFileName, 1000, 0);
		const int32 length = game.basic->readFileDblInt(1);
		game.puzzleData = game.basic->readFile(1, (unsigned long)length);
		game.readPuzzlesHeader();
		game.currentPuzzle = 1;
		if (c.fault) {
			EXPECT_TRUE(expectFatalError([&] { game.fetchPuzzleData(); }, c.fault));
			continue;
		}
		game.fetchPuzzleData();
		EXPECT_EQ(c.first == 1 ? bytes.size() : 0u, game.puzzleData.size());
	}
	// Reading an empty record names the file too.
	game.puzzleData.clear();
	game.puzzleReadPos = 0;
	EXPECT_TRUE(expectFatalError([&] { game.puzzlesReadByte(); }, "Drav's Puzzles: DravGame::"));
}
