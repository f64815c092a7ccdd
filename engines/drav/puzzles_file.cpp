#include "drav/game.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "drav/detection.h"

namespace Drav {

namespace {

// The puzzles file the data comes from, for the messages.
Common::String puzzlesFileOf(const DravGame &g) {
	return (g.puzzlesFilePath.empty() ? g.puzzlesFileName : g.puzzlesFilePath).encode();
}

} // End of anonymous namespace

Common::String DravGame::puzzleRecordName() const {
	return Common::String::format("%s: puzzle %d", puzzlesFileOf(*this).c_str(), currentPuzzle);
}

Graphics::MacToolbox::PicHandle DravGame::recordPicture(const char *routine, int16 id) {
	Graphics::MacToolbox::PicHandle pic = toolbox->GetPicture(id);
	if (!pic)
		Common::fileWarning(puzzleRecordName(), "%s: the record names picture %d, which is not there", routine, id);
	return pic;
}

const byte *DravGame::puzzlesTake(const char *routine, uint32 n) {
	if (puzzleReadPos < 0 || (uint32)puzzleReadPos > puzzleData.size() || n > puzzleData.size() - (uint32)puzzleReadPos)
		error("%s: DravGame::%s: read past the end of the puzzle data at %d (%u bytes)", puzzlesFileOf(*this).c_str(), routine,
		      puzzleReadPos, (uint)puzzleData.size());
	const byte *p = puzzleData.data() + puzzleReadPos;
	puzzleReadPos += (int32)n;
	return p;
}

int16 DravGame::puzzlesReadByte() {
	const int32 at = puzzleReadPos;
	const int16 v = *puzzlesTake("puzzlesReadByte", 1);
	debugC(8, kDebugTables, "Read[%04x]: %02x", at, v);
	return v;
}

int16 DravGame::puzzlesReadShort() {
	const int32 at = puzzleReadPos;
	const int16 v = (int16)READ_BE_UINT16(puzzlesTake("puzzlesReadShort", 2));
	debugC(8, kDebugTables, "Read[%04x]: %04x", at, (uint16)v);
	return v;
}

int32 DravGame::puzzlesReadLong() {
	const int32 at = puzzleReadPos;
	const int32 v = (int32)READ_BE_UINT32(puzzlesTake("puzzlesReadLong", 4));
	debugC(8, kDebugTables, "Read[%04x]: %08x", at, (uint32)v);
	return v;
}

Common::String DravGame::puzzlesReadString() {
	const int32 at = puzzleReadPos;
	const byte n = *puzzlesTake("puzzlesReadString", 1);
	const char *text = (const char *)puzzlesTake("puzzlesReadString", n);
	puzzleStringLength = n;
	Common::String s(text, n);
	debugC(8, kDebugTables, "Read[%04x]: %s", at, s.c_str());
	return s;
}

GridInfo DravGame::puzzlesReadGridInfo() {
	GridInfo g;
	int16 *const words[] = { &g.columns,  &g.rows,      &g.textDx,   &g.textDy,    &g.originX,
	                         &g.originY,  &g.cellWidth, &g.cellHeight, &g.firstTop, &g.lastTop,
	                         &g.firstLeft, &g.lastLeft, &g.boxHeight, &g.boxWidth, &g.textSize };
	for (int16 *w : words)
		*w = puzzlesReadShort();
	return g;
}

int16 DravGame::puzzlesReadCount(const char *table, int16 bound) {
	const int16 n = puzzlesReadShort();
	// The tables have room for so many entries only, and a table has none or more.
	if (n < 0 || n > bound)
		error("%s: DravGame::readPuzzlesHeader: %d %s, at most %d", puzzlesFileOf(*this).c_str(), n, table, bound);
	return n;
}

void DravGame::readPuzzlesHeader() {
	puzzleReadPos = 0;
	for (int i = 1; i <= kMaxPuzzles; i++)
		puzzlePositions[i] = puzzlesReadLong();
	if (version == kDravDemo)
		for (int i = 1; i <= kDemoChapters; i++)
			demoChapterVisible[i] = (byte)puzzlesReadByte();
	for (int i = 0; i < kPatterns; i++)
		for (int j = 0; j < 8; j++)
			patterns[i][j] = (byte)puzzlesReadByte();
	for (int i = 1; i <= kCursors; i++) {
		Graphics::MacToolbox::Cursor &c = cursors[i];
		for (int row = 0; row < 16; row++)
			c.data[row] = (uint16)puzzlesReadShort();
		for (int row = 0; row < 16; row++)
			c.mask[row] = (uint16)puzzlesReadShort();
		c.hotSpotV = puzzlesReadShort();
		c.hotSpotH = puzzlesReadShort();
		c.render();
	}
	for (int i = 0; i < 16; i++)
		bitValues[i] = puzzlesReadShort();
	for (int i = 1; i <= kSunMapCells; i++)
		sunMapTarget[i] = (byte)puzzlesReadByte();
	for (int i = 1; i <= kMetapuzzleParts; i++)
		for (int j = 0; j < 4; j++)
			metapuzzleRects[i][j] = puzzlesReadShort();

	chapterCount = puzzlesReadCount("chapters", kMaxChapters);
	for (int c = 1; c <= chapterCount; c++) {
		chapterModule[c] = puzzlesReadShort();
		chapterZoomPreset[c] = puzzlesReadShort();
		chapterUnlocks[c] = puzzlesReadShort();
		chapterTitles[c] = Common::U32String(puzzlesReadString(), Common::kMacRoman);
	}
	zoomPresetCount = puzzlesReadCount("zoom presets", kMaxZoomPresets);
	for (int z = 1; z <= zoomPresetCount; z++)
		for (int j = 0; j < 6; j++)
			zoomPresets[z][j] = puzzlesReadShort();
	pageCount = puzzlesReadCount("pages", kMaxPages);
	for (int p = 1; p <= pageCount; p++)
		pageChapter[p] = puzzlesReadShort();
	for (int p = 1; p <= pageCount; p++) {
		pageFirstLine[p] = puzzlesReadShort();
		pageLastLine[p] = puzzlesReadShort();
	}
	moduleCount = puzzlesReadCount("modules", kMaxModules);
	for (int m = 1; m <= moduleCount; m++) {
		moduleFirstLine[m] = puzzlesReadShort();
		moduleLastLine[m] = puzzlesReadShort();
	}

	storyLineCount = puzzlesReadCount("story lines", kMaxStoryLines);
	for (int i = 1; i <= storyLineCount; i++) {
		int16 style = puzzlesReadByte();
		Common::String line = puzzlesReadString();
		if (style & 8) {
			style &= ~8;
			line = "    " + line;
		}
		lineFace[i] = (style == 2 || style == 5) ? 1 : (style == 3 || style == 6) ? 25 : 0;
		lineBreak[i] = style > 3 ? 1 : 0;
		basic->indexRawSet(line, 0, (int16)i);
	}
	textLineCount = puzzlesReadCount("text lines", kMaxStoryLines);
	for (int i = storyLineCount + 1; i <= textLineCount; i++)
		basic->indexRawSet(puzzlesReadString(), 0, (int16)i);
	// A module's instruction lines, which its puzzle menu lists one item each, are lines of the
	// text; a pair whose last is below its first has none.
	const int lines = MAX<int>(storyLineCount, textLineCount);
	for (int m = 1; m <= moduleCount; m++) {
		if (moduleLastLine[m] >= moduleFirstLine[m] && (moduleFirstLine[m] < 1 || moduleLastLine[m] > lines))
			error("%s: DravGame::readPuzzlesHeader: module %d has lines %d to %d, not of the %d lines of the text",
			      puzzlesFileOf(*this).c_str(), m, moduleFirstLine[m], moduleLastLine[m], lines);
	}
	// A page's lines are drawn each time the page shows: one reaching past the text's last line
	// is told once and shows the lines the text holds.
	for (int p = 1; p <= pageCount; p++) {
		if (pageLastLine[p] >= pageFirstLine[p] && pageLastLine[p] > lines) {
			Common::fileWarning(puzzlesFileOf(*this), "page %d has lines %d to %d, past the %d lines of the text", p,
			                    pageFirstLine[p], pageLastLine[p], lines);
			pageLastLine[p] = (int16)lines;
		}
	}

	// Rows of each page; a line number outside the story lines has no row break.
	for (int p = 1; p <= pageCount; p++) {
		pageLines[p] = 0;
		for (int i = MAX<int>(pageFirstLine[p], 1); i <= MIN<int>(pageLastLine[p], storyLineCount); i++)
			pageLines[p] += lineBreak[i];
	}
	for (int p = 1; p <= pageCount; p++)
		pageSuffix[p].clear();
	for (int c = 1; c <= kDemoChapters; c++) {
		int pages = 0;
		for (int p = 1; p <= pageCount; p++)
			pages += pageChapter[p] == c;
		if (pages < 2)
			continue;
		int k = 0;
		for (int p = 1; p <= pageCount; p++)
			if (pageChapter[p] == c)
				pageSuffix[p] = Common::U32String(Common::String::format(" - %d of %d", ++k, pages));
	}
	storyRead = true;
}

void DravGame::fetchPuzzleData() {
	const int n = currentPuzzle;
	// Record n ends where record n + 1 begins.
	// A page of the puzzles file may name chapter 100, which has no record: the file is named.
	if (n < 1 || n >= kMaxPuzzles)
		error("%s: DravGame::fetchPuzzleData: no puzzle %d", puzzlesFileOf(*this).c_str(), n);
	// A record starts at or after the file's first byte, in a record number the file layer can
	// reach, and does not end before it starts.
	const int64 p = (int64)puzzlePositions[n] - 1;
	const int64 length = (int64)puzzlePositions[n + 1] - puzzlePositions[n];
	if (p < 0 || p / 1000 > INT16_MAX || length < 0)
		error("%s: DravGame::fetchPuzzleData: the file is damaged: puzzle %d lies at positions %d to %d",
		      puzzlesFileOf(*this).c_str(), n, puzzlePositions[n], puzzlePositions[n + 1]);
	const int16 rec = (int16)(p / 1000), offset = (int16)(p % 1000);
	basic->record(1, rec, offset);
	puzzleReadPos = 0;
	debugC(8, kDebugTables, "fetchPuzzleData: seek puzzles to puzzle %d at position %x (rec: %d, offset: %d), length %x",
	       n, (int32)p, rec, offset, (int32)length);
	puzzleData = basic->readFile(1, (unsigned long)length);
}

void DravGame::clearGridInfo() {
	gridInfo = GridInfo();
	for (int16 &w : gridWords)
		w = 0;
}

void DravGame::getGridFromMouse(int16 &column, int16 &row) const {
	// A zero step has no cells to count.
	column = gridInfo.cellWidth ? (int16)((eventWhere.x - gridInfo.originX) / gridInfo.cellWidth) : 0;
	row = gridInfo.cellHeight ? (int16)((eventWhere.y - gridInfo.originY) / gridInfo.cellHeight) : 0;
}

void DravGame::clampToGrid(int16 &column, int16 &row) const {
	if (column <= 0)
		column = 1;
	if (column > gridInfo.columns)
		column = gridInfo.columns;
	if (row <= 0)
		row = 1;
	if (row > gridInfo.rows)
		row = gridInfo.rows;
}

} // End of namespace Drav
