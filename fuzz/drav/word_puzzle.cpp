// A word puzzle's record racked and played on a test screen, every play left at its first pass of
// the screen as if the player had quit. The first byte picks the progress (new, solved before, or
// half way with letters and a crib), the second the puzzle number (its hint line and styles); the
// rest is the record.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/shell_screen.h"
#include "fixtures/words_records.h"

using namespace DravFixtures;

namespace {

Testing::TestHost *host = nullptr;
Engine *engine = nullptr;

void leaveAtOnce(void *refCon) {
	((Drav::DravGame *)refCon)->stateBits |= 32 | 1;
}

std::vector<byte> seed(byte progress, byte puzzle, const std::vector<JumbleSubpuzzle> &subpuzzles) {
	std::vector<byte> out = { progress, puzzle };
	const std::vector<byte> record = jumbleRecord(subpuzzles);
	out.insert(out.end(), record.begin(), record.end());
	return out;
}

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("drav-mac");
	static Drav::DravMetaEngine meta;
	engine = host->createEngine(meta, &Drav::dravGameDescription(Drav::kEditionFull)->desc);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	JumbleSubpuzzle rearrange = jumbleSubpuzzle(1, { 3, 2 }, { { "CAT", { 1, 2, 3 }, "Pet" }, { "DOG", { 4, 5, -6 }, "" } });
	rearrange.withPatterns = true;
	rearrange.shadeMasks = { 0, 0x0101 };
	rearrange.labels = { { 10, 300, "Label" } };
	JumbleSubpuzzle hidden = jumbleSubpuzzle(6, { 4, 2 }, { { "SOS", { 2, 3, 4 }, "" } });
	hidden.cellValues = { 20, 0, 0, 0, 0, 0, 0, 30 };
	hidden.finalCells = { 1, 8 };
	const std::vector<int16> square = { 7, 8, 9, 12, 13, 14, 17, 18, 19 };
	seeds.add("fresh", seed(0, 0, { rearrange, hidden }));
	seeds.add("solved-before", seed(1, 4, { rearrange, jumbleSubpuzzle(4, { 5, 5 }, { { "ABCDEFGHI", square, "" } }) }));
	seeds.add("crib", seed(2, 6, { jumbleSubpuzzle(2, { 4, 1 }, { { "SEE", { 1, 2, 3 }, "BEE" } }) }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2 || !engine)
		return;
	static const int16 kPuzzles[] = { 3, 20, 53, 60, 81, 84, 85 };
	const RecordsFile f = recordsFile({ std::vector<byte>(data + 2, data + size) });
	if (!host->writeGameFile("Drav's Puzzles", f.bytes.data(), (uint32)f.bytes.size()))
		return;
	ShellScreen shell;
	Drav::DravGame &game = shell.game;
	game.basic.reset(new Drav::DravBasic());
	game.basic->setToolbox(game.toolbox.get());
	game.basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
	for (int b = 0; b < 16; b++)
		game.bitValues[b] = (int16)(1 << b);
	game.toolbox->setPresenter(leaveAtOnce, &game);
	game.storyFlags = 1;
	game.currentPuzzle = kPuzzles[data[1] % 7];
	game.puzzlePositions[game.currentPuzzle] = f.positions[0];
	game.puzzlePositions[game.currentPuzzle + 1] = f.positions[1];
	switch (data[0] % 3) {
	case 1:
		game.puzzleState = 101;
		break;
	case 2:
		game.puzzleState = 1;
		game.puzzleContext = "QSSBSS";
		break;
	default:
		break;
	}
	game.jumbleRun();
	Fuzz::keep((uint32)game.puzzleState + game.puzzleContext.size() + game.jumbleLength);
}
