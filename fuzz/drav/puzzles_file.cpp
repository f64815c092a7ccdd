// The puzzles file's header: every table unpacked, then the bytes after it read as a grid
// puzzle's record. The first byte picks the edition (odd: the demo, whose header is longer).

#include "fuzz.h"

#include "drav/game.h"
#include "fixtures/puzzles_writer.h"

using DravFixtures::PuzzlesFile;

namespace {

std::vector<byte> seed(bool demo, bool withRecord) {
	PuzzlesFile f;
	f.demo = demo;
	f.chapters = { { 3, 1, 2, "One" }, { 0, 0, 0, "Two \x8a" } };
	f.zoomPresets = { { 1, 2, 3, 4, 5, 6 } };
	f.pages = { { 1, 1, 2 }, { 1, 3, 3 }, { 2, 0, 9 } };
	f.modules = { { 4, 4 }, { 2, 1 } };
	f.storyLines = { { 1, "plain" }, { 13, "indented" }, { 6, "face" } };
	f.moreLines = { "instruction" };
	// This byte has to agree with f.demo, since fuzzOne chooses the edition from its lowest bit
	// and the two headers differ in length.
	std::vector<byte> out(1, demo ? 1 : 0);
	std::vector<byte> header = f.header();
	out.insert(out.end(), header.begin(), header.end());
	if (withRecord) {
		DravFixtures::RecordWriter r;
		r.words({ 5, 5, 2, 12, 40, 30, 20, 20, 30, 110, 40, 120, 18, 18, 9 }).str("WORDS").byte8(7);
		out.insert(out.end(), r.bytes().begin(), r.bytes().end());
	}
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("full", seed(false, true));
	seeds.add("demo", seed(true, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (!size)
		return;
	Drav::DravGame game((data[0] & 1) ? Drav::kDravDemo : Drav::kDravV20, "");
	game.basic.reset(new Drav::DravBasic());
	game.puzzleData = Common::Array<byte>(data + 1, data + size);
	// Leaves puzzleReadPos behind the header, where the grid record is then read from.
	game.readPuzzlesHeader();
	uint32 sum = 0;
	for (int p = 1; p <= game.pageCount; p++)
		sum += game.pageLines[p] + game.pageSuffix[p].size();
	for (int i = 1; i <= game.textLineCount; i++)
		sum += game.basic->indexRaw(0, (int16)i).size();
	// Stored in the game before the mouse calls below, which are handed only the column and row to
	// fill.
	game.gridInfo = game.puzzlesReadGridInfo();
	int16 column = 0, row = 0;
	// The sum stands in for a mouse position, so it varies with the input and may lie far off the
	// grid: 1000 gives (1000, 125), while 40000 wraps to (-25536, 5000). That is why the cell is
	// clamped afterwards.
	game.eventWhere = Common::Point((int16)sum, (int16)(sum >> 3));
	game.getGridFromMouse(column, row);
	game.clampToGrid(column, row);
	sum += (uint32)column + (uint32)row;
	// Reads whatever is left as strings. The loop ends because each read moves puzzleReadPos
	// forward, even for an empty string.
	while ((uint32)game.puzzleReadPos < game.puzzleData.size())
		sum += game.puzzlesReadString().size();
	Fuzz::keep(sum);
}
