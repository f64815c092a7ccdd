// A maze record and packed maze progress: the first two bytes give the record's length, the
// record follows, the rest is the progress. The record is read, the progress unpacked onto the
// board, the hot spot of the player's cell run, and the progress packed again, which unpacked
// and packed once more must give the same bytes. The host asks the game to quit after five
// seconds of its time, as a player would who tired of a flash repeated thousands of times.

#include "fuzz.h"

#include <cstdlib>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/maze_records.h"
#include "fixtures/shell_screen.h"

using namespace DravFixtures;

namespace {

std::vector<byte> seed(const MazeRecord &r, const std::string &progress) {
	const std::vector<byte> record = r.bytes();
	std::vector<byte> out = { (byte)(record.size() >> 8), (byte)record.size() };
	out.insert(out.end(), record.begin(), record.end());
	out.insert(out.end(), progress.begin(), progress.end());
	return out;
}

MazeRecord scripted() {
	MazeRecord r(5, 4);
	r.revealWalls = 1;
	r.wallRight(2, 2, true);
	r.wallBelow(1, 1);
	r.entries = {
		mazeEntry({ 3, 7 }, 1, mazeOp(1, "Hello") + mazeOp(2, mazeWords({ 1 })) + mazeOp(6, "I" + mazeWords({ 2 })) +
		                           mazeOp(5, "P" + mazeWords({ 4, 'K' }), true) + "##" + mazeOp(9, mazeWords({ 3 }), true)),
		mazeEntry({ 9 }, 666, mazeOp(4, "L" + mazeWords({ 1, 12, 0 })) + mazeOp(20, mazeWords({ 3, 1, 2, 0 }), true)),
	};
	r.hotspot(1, 1) = 1;
	r.hotspot(3, 1) = 2;
	r.hotspot(2, 2) = 1;
	return r;
}

// The frame of the host's clock at which the game is asked to quit.
const uint32 kQuitFrame = 300;

void quitLate(Backends::HeadlessSystem &system, void *) {
	if (system.frameCount() == kQuitFrame)
		system.queueEvent(Common::Event(Common::EVENT_QUIT));
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("fresh", seed(scripted(), ""));
	seeds.add("resumed", seed(scripted(), mazeWords({ 1, 1, 0, 0, 3, 1, 2, 0, 1, 4, 'K', 0x0005 })));
	MazeRecord plain(4, 4);
	plain.entries = { mazeEntry({ 2 }, 666, ""), mazeEntry({ 3 }, 666, "") };
	plain.hotspot(2, 1) = 1;
	seeds.add("twenty-bytes", seed(plain, mazeWords({ 2, 1, 1, 0, 0, 0, 1, 0, 0, 0 })));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < 2)
		return;
	const size_t recordSize = MIN<size_t>((size_t)((data[0] << 8) | data[1]), size - 2);
	Testing::TestHost host("drav-mac");
	host.system().setFrameHook(&quitLate, nullptr);
	Drav::DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, &Drav::dravGameDescription(Drav::kEditionFull)->desc));
	if (!engine)
		return;
	ShellScreen shell;
	Drav::DravGame &game = shell.game;
	game.chooseEdition();
	game.basic.reset(new Drav::DravBasic());
	game.basic->setToolbox(game.toolbox.get());
	loadMazeStrings(*game.basic, game.stringBases[8]);
	for (int i = 0; i < 16; i++)
		game.bitValues[i] = (int16)(1 << i);
	game.currentPuzzle = 87;

	game.puzzleData = Common::Array<byte>(data + 2, data + 2 + recordSize);
	game.puzzleReadPos = 0;
	game.mazeReadRecord();
	game.puzzleContext = Common::String((const char *)data + 2 + recordSize, size - 2 - recordSize);
	game.mazeLoadState();
	game.mazeDrawPlayer();
	game.mazeHotspot();

	game.mazeStoreState();
	const Common::String packed = game.puzzleContext;
	game.mazeLoadState();
	game.mazeStoreState();
	if (game.puzzleContext != packed)
		abort();
	Fuzz::keep((uint32)packed.size() + (uint32)game.mazeCurrentCell);
}
