#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/lomvar.h"
#include "lomvar/program_file.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

const ExecutableDataTableLayout &japanese() {
	return executableDataTableLayout(Common::JA_JPN);
}

const ExecutableDataTableLayout &korean() {
	return executableDataTableLayout(Common::KO_KOR);
}

const byte kScript[] = { 0x02, 0x00, 0xFF, 0x7F };

bool read(const Bytes &bytes, const ExecutableDataTableLayout &layout, ExecutableTexts &out) {
	return readExecutableTexts(bytes.data(), bytes.size(), layout, out);
}

} // End of anonymous namespace

// Both editions' thirteen addresses, read from a program file that holds the texts there.
TEST(LomvarProgramFile, BothEditions) {
	struct Edition {
		const char *name;
		const ExecutableDataTableLayout &layout;
		uint32 start, end, names, gameOver, titleExit, moveLabel;
		uint32 codePage;
	} editions[] = {
		{ "Japanese", japanese(), 0x412000, 0x412D20, 0x412CD4, 0x413648, 0x416474, 0x4163D0, Common::kWindows932 },
		{ "Korean", korean(), 0x421878, 0x422598, 0x41E404, 0x41F2A8, 4339916, 0x4239DC, Common::kWindows949 },
	};
	for (const Edition &e : editions) {
		SCOPED_TRACE(e.name);
		EXPECT_EQ(e.start, e.layout.sceneChoiceTableStart);
		EXPECT_EQ(e.end, e.layout.sceneChoiceTableEnd);
		EXPECT_EQ(e.names, e.layout.mapPlaceNameTable);
		EXPECT_EQ(e.gameOver, e.layout.gameOverTextTable);
		EXPECT_EQ(e.titleExit, e.layout.titleExitConfirmText);
		EXPECT_EQ(e.moveLabel, e.layout.moveChoiceLabelText);
		EXPECT_EQ(e.codePage, e.layout.codePage);
		EXPECT_STREQ("qex.exe", e.layout.programFile);

		ProgramTexts texts;
		ExecutableTexts out;
		ASSERT_TRUE(read(programFile(e.layout, texts).bytes(), e.layout, out));
		// 105 rows of 32 bytes, set 0 empty.
		ASSERT_EQ(106u, out.sceneChoiceLabels.size());
		EXPECT_TRUE(out.sceneChoiceLabels[0].empty());
		ASSERT_EQ(2u, out.sceneChoiceLabels[1].size());
		EXPECT_EQ(Common::String("Set 1 choice 1"), out.sceneChoiceLabels[1][0]);
		EXPECT_EQ(Common::String("Set 3 choice 2"), out.sceneChoiceLabels[3][1]);
		EXPECT_TRUE(out.sceneChoiceLabels[4].empty());
		EXPECT_EQ(Common::String("Move"), out.moveChoiceLabel);
		ASSERT_EQ(19u, out.mapPlaceNames.size());
		EXPECT_EQ(Common::String("Place 1"), out.mapPlaceNames[0]);
		EXPECT_EQ(Common::String("Place 19"), out.mapPlaceNames[18]);
		ASSERT_EQ(10u, out.gameOverTexts.size());
		EXPECT_EQ(Common::String("Game over 9"), out.gameOverTexts[9]);
		EXPECT_EQ(Common::String("Quit the game?"), out.titleExitConfirm);
		const char *const system[] = { "%d: %02d/%02d", "Empty", "Load?", "Overwrite?", "Save?", "No data", "Title?" };
		for (int i = 0; i < 7; i++)
			EXPECT_EQ(Common::String(system[i]), out.systemTexts[i]) << i;
	}
	// Any language but Korean uses the Japanese record.
	EXPECT_EQ(&japanese(), &executableDataTableLayout((Common::Language)23));
	EXPECT_EQ(&japanese(), &executableDataTableLayout(Common::EN_ANY));
}

// In the Japanese edition the map's 19 name pointers are the last 76 bytes of the choice
// table: sets 104 and 105 read place names as their labels.
TEST(LomvarProgramFile, MapNamesInsideTheChoiceTable) {
	ProgramTexts texts;
	texts.choiceSets = 105;
	texts.labelsPerSet = 8;
	ExecutableTexts out;
	ASSERT_TRUE(read(programFile(japanese(), texts).bytes(), japanese(), out));
	ASSERT_EQ(8u, out.sceneChoiceLabels[103].size());
	EXPECT_EQ(Common::String("Set 103 choice 5"), out.sceneChoiceLabels[103][4]);
	EXPECT_EQ(Common::String("Place 1"), out.sceneChoiceLabels[103][5]);
	ASSERT_EQ(8u, out.sceneChoiceLabels[105].size());
	EXPECT_EQ(Common::String("Place 12"), out.sceneChoiceLabels[105][0]);
	EXPECT_EQ(Common::String("Place 19"), out.sceneChoiceLabels[105][7]);
}

// A row stops at its first pointer of 0: the pointers after it are not read.
TEST(LomvarProgramFile, RowStopsAtTheFirstMissingLabel) {
	PeWriter pe = programFile(japanese());
	const uint32 row1 = japanese().sceneChoiceTableStart;
	pe.putWord(row1 + 16, japanese().moveChoiceLabelText); // fifth pointer, after a 0 third one
	// A pointer to an unmapped address ends a row too; map names and game-over texts stay empty.
	pe.putWord(row1 + 32 + 4, 0x7000000);
	pe.putWord(japanese().mapPlaceNameTable + 8, 0x7000000);
	pe.putWord(japanese().gameOverTextTable + 4, 0);
	ExecutableTexts out;
	ASSERT_TRUE(read(pe.bytes(), japanese(), out));
	EXPECT_EQ(2u, out.sceneChoiceLabels[1].size());
	EXPECT_EQ(1u, out.sceneChoiceLabels[2].size());
	EXPECT_TRUE(out.mapPlaceNames[2].empty());
	EXPECT_EQ(Common::String("Place 4"), out.mapPlaceNames[3]);
	EXPECT_TRUE(out.gameOverTexts[1].empty());
	EXPECT_EQ(Common::String("Game over 2"), out.gameOverTexts[2]);
}

// A section whose virtual size exceeds its raw size: addresses past its raw data are unmapped,
// even when the next section's raw data would hold them.
TEST(LomvarProgramFile, VirtualSizePastRawSize) {
	for (uint32 virtualSize : { 0x5000u, 0x4474u }) {
		SCOPED_TRACE(virtualSize);
		PeWriter pe;
		// The title exit question at 0x416474 lies just past the first section's raw data.
		pe.section(0x12000, virtualSize, 0x4474);
		pe.section(0x16000, 0x1000, 0x1000);
		pe.section(0x17000, 0x11000, 0x11000);
		putProgramTexts(pe, japanese());
		// The file bytes right after the first section's raw data are the second section's.
		pe.putString(0x416000, "Wrong");
		const Bytes bytes = pe.bytes();
		ExecutableTexts out;
		EXPECT_EQ(virtualSize == 0x4474, read(bytes, japanese(), out));
		EXPECT_EQ(Common::String("Move"), out.moveChoiceLabel);
		ProgramImage image;
		ASSERT_TRUE(image.load(bytes.data(), bytes.size()));
		EXPECT_EQ(3u, image.sectionCount());
		EXPECT_EQ(0x400000u, image.imageBase());
		uint32 offset = 0;
		EXPECT_EQ(virtualSize == 0x4474, image.mapAddress(0x416474, offset));
	}
}

// Files the reader refuses.
TEST(LomvarProgramFile, RefusedFiles) {
	ProgramTexts emptyTitleExit;
	emptyTitleExit.titleExit = "";
	ProgramTexts emptyMove;
	emptyMove.moveLabel = "";
	const Bytes good = programFile(japanese()).bytes();
	Bytes notPe = good;
	notPe[0x81] = 'X';
	Bytes peOutside = good;
	peOutside[60] = 0xF0;
	peOutside[61] = 0xFF;
	Bytes cut = good;
	cut.resize(0x2000);
	struct Case {
		const char *what;
		Bytes bytes;
	} cases[] = {
		{ "empty title exit text", programFile(japanese(), emptyTitleExit).bytes() },
		{ "empty Move label", programFile(japanese(), emptyMove).bytes() },
		{ "section table past the end", PeWriter().section(0x12000, 0x100, 0x100).claimSections(200).bytes() },
		{ "no PE signature", notPe },
		{ "PE header outside the file", peOutside },
		{ "cut short inside the tables", cut },
		{ "too short for a header", Bytes({ 'M', 'Z' }) },
		{ "no sections", PeWriter().bytes() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ExecutableTexts out;
		Testing::WarningLog log;
		EXPECT_FALSE(read(c.bytes, japanese(), out));
	}

	// A choice table that ends before it starts.
	ExecutableDataTableLayout backwards = japanese();
	backwards.sceneChoiceTableStart = backwards.sceneChoiceTableEnd + 32;
	ExecutableTexts out;
	Testing::WarningLog log;
	EXPECT_FALSE(read(good, backwards, out));
	EXPECT_EQ(1u, log.messages.size());

	// A choice table whose end maps past the end of the file (the section claims more raw data
	// than the file holds) is refused before anything is sized by it.
	ExecutableDataTableLayout huge = japanese();
	huge.sceneChoiceTableEnd = 0x427FF0;
	PeWriter claims;
	claims.section(0x12000, 0x16000, 0x16000);
	putProgramTexts(claims, japanese());
	Bytes truncated = claims.bytes();
	truncated.resize(0x10000);
	log.messages.clear();
	EXPECT_FALSE(read(truncated, huge, out));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("QEX: The scene choice table of qex.exe lies past the end of the file"), log.messages[0]);
}

// What the tables point to is read within the file's own size: the choice table's rows are
// only those its section holds, however far away its end address maps, and the labels, however
// many pointers name the same long string, add up to no more bytes than the file has.
TEST(LomvarProgramFile, TextsStayWithinTheFile) {
	const ExecutableDataTableLayout &layout = japanese();
	const Common::String longText(8000, 'x');
	struct Case {
		const char *what;
		Bytes bytes;
		uint32 rows;
		const char *warning;
	} cases[] = {
		{ "end in a far section", Bytes(), 2, "QEX: The scene choice table of qex.exe runs past the end of its section" },
		{ "one string for every label", Bytes(), 105,
		  "QEX: The texts of the program file take more than its %u bytes; the rest is not read" },
	};
	{
		// Two rows in the first section, a long string in the second, the table's end in the third.
		PeWriter pe;
		pe.section(0x12000, 0x40, 0x40);
		pe.section(0x13000, 0x18000, 0x18000);
		pe.section(0x12D00, 0x100, 0x100);
		pe.putString(0x413000, Common::String(0x1000, 'y'));
		for (uint32 i = 0; i < 16; i++)
			pe.putWord(layout.sceneChoiceTableStart + 4 * i, 0x413000);
		cases[0].bytes = pe.bytes();
	}
	{
		PeWriter pe = programFile(layout);
		pe.putString(0x426000, longText);
		for (uint32 i = 0; i < 105 * 8; i++)
			pe.putWord(layout.sceneChoiceTableStart + 4 * i, 0x426000);
		cases[1].bytes = pe.bytes();
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ExecutableTexts out;
		Testing::WarningLog log;
		read(c.bytes, layout, out);
		EXPECT_EQ(c.rows + 1, out.sceneChoiceLabels.size());
		uint64 taken = 0;
		for (const Common::Array<Common::String> &row : out.sceneChoiceLabels)
			for (const Common::String &label : row)
				taken += label.size();
		EXPECT_GT(taken, 0u);
		EXPECT_LE(taken, c.bytes.size());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(Common::String::format(c.warning, c.bytes.size()), log.messages[0]);
	}
}

// The engine reads qex.exe from the program folders, decodes the texts from the edition's
// code page and refuses a missing file.
TEST(LomvarProgramFile, EngineDecodesTheEditionsCodePage) {
	struct Case {
		uint edition;
		const char *move;
		Common::U32String decoded;
		uint32 codePage;
	} cases[] = {
		{ 0, "\x88\xDA\x93\xAE", Common::U32String(U"\u79FB\u52D5"), Common::kWindows932 },
		{ 1, "\xC0\xCC\xB5\xBF", Common::U32String(U"\uC774\uB3D9"), Common::kWindows949 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.edition);
		Testing::TestHost host;
		const ExecutableDataTableLayout &layout = c.edition ? korean() : japanese();
		ProgramTexts texts;
		texts.moveLabel = c.move;
		const Bytes program = programFile(layout, texts).bytes();
		ASSERT_TRUE(host.writeGameFile("program/QEX.EXE", program.data(), program.size()));
		ASSERT_TRUE(host.writeGameFile("check.bin", kScript, sizeof(kScript)));
		QEXEngine engine(&host.system(), lomvarGameDescription(c.edition));
		ASSERT_TRUE(engine.initializeSearchPaths());
		ASSERT_TRUE(engine.loadExecutableDataTables());
		EXPECT_EQ(c.codePage, engine.programCodePage);
		EXPECT_EQ(Common::String(c.move), engine.moveChoiceLabelRaw);
		EXPECT_EQ(c.decoded, engine.moveChoiceLabel);
		ASSERT_EQ(106u, engine.sceneChoiceTexts.size());
		EXPECT_EQ(Common::U32String("Set 2 choice 1"), engine.sceneChoiceTexts[2][0]);
		EXPECT_EQ(Common::U32String("Place 7"), engine.mapPlaceNames[6]);
		EXPECT_EQ(Common::String("Place 7"), engine.mapPlaceNamesRaw[6]);
		EXPECT_EQ(Common::U32String("Game over 3"), engine.gameOverTexts[3]);
		EXPECT_EQ(Common::U32String("Quit the game?"), engine.titleExitConfirmText);
		EXPECT_EQ(Common::String("No data"), engine.systemTextsRaw[5]);
	}
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("check.bin", kScript, sizeof(kScript)));
	QEXEngine engine(&host.system(), lomvarGameDescription(0));
	ASSERT_TRUE(engine.initializeSearchPaths());
	EXPECT_FALSE(engine.loadExecutableDataTables());
}
