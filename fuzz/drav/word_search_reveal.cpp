// A word-search or a reveal record played on a test screen with packed progress, every play left
// at its first pass of the screen as if the player had quit. The first byte is the length of the
// progress, which ends the input; the second picks the puzzle (even: the word search, odd: the
// reveal); the bytes between are the record.

#include "fuzz.h"

#include "common/ptr.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/reveal_records.h"
#include "fixtures/shell_screen.h"
#include "fixtures/word_search_records.h"
#include "fixtures/words_records.h"

using namespace DravFixtures;

namespace {

Testing::TestHost *host = nullptr;
Engine *engine = nullptr;
const int16 kPuzzle = 40;

void leaveAtOnce(void *refCon) {
	((Drav::DravGame *)refCon)->stateBits |= 32 | 1;
}

std::vector<byte> seed(byte module, const std::vector<byte> &record, const std::string &progress) {
	std::vector<byte> out = { (byte)progress.size(), module };
	out.insert(out.end(), record.begin(), record.end());
	out.insert(out.end(), progress.begin(), progress.end());
	return out;
}

} // End of anonymous namespace

void Fuzz::prepare() {
	host = new Testing::TestHost("drav-mac");
	static Drav::DravMetaEngine meta;
	engine = host->createEngine(meta, &Drav::dravGameDescription(Drav::kEditionFull)->desc);
}

void Fuzz::writeSeeds(Seeds &seeds) {
	const WordSearchRecord words({ "CATS", "OXTA", "WXXX" }, { "CAT", "CO-W", "SO", "A" });
	seeds.add("word-search", seed(0, words.bytes(), ""));
	seeds.add("word-search-half", seed(0, words.bytes(), wordSearchProgress("1010", { 0x001F })));
	seeds.add("reveal", seed(1, RevealRecord({ 1, 2, 3, 1 }, "ABCD").bytes(), std::string("\x00\x05", 2)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2 || !engine)
		return;
	const size_t progressLength = MIN<size_t>(data[0], size - 2);
	const size_t recordEnd = size - progressLength;
	const RecordsFile f = recordsFile({ std::vector<byte>(data + 2, data + recordEnd) });
	if (!host->writeGameFile("Drav's Puzzles", f.bytes.data(), (uint32)f.bytes.size()))
		return;
	ShellScreen shell;
	Drav::DravGame &game = shell.game;
	game.chooseEdition();
	game.basic.reset(new Drav::DravBasic());
	game.basic->setToolbox(game.toolbox.get());
	game.basic->openR(1, Common::U32String("Drav's Puzzles"), 1000, 0);
	for (int b = 0; b < 16; b++)
		game.bitValues[b] = (int16)(1 << b);
	game.toolbox->setPresenter(leaveAtOnce, &game);
	game.storyFlags = 1;
	game.currentPuzzle = kPuzzle;
	game.puzzlePositions[kPuzzle] = f.positions[0];
	game.puzzlePositions[kPuzzle + 1] = f.positions[1];
	game.puzzleContext = Common::String((const char *)data + recordEnd, progressLength);
	if (data[1] % 2)
		game.revealRun();
	else
		game.wordSearchRun();
	Fuzz::keep((uint32)game.puzzleState + game.puzzleContext.size() + (uint32)game.wordsFound + game.revealState);
}
