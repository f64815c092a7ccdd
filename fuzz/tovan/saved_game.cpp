// The game's save payload (the same bytes as the game's own SAVEGAME.n files), loaded into a
// small running game in its start scene. A load either succeeds or answers error 11 and leaves
// the game as it was: its own save afterwards gives the same bytes as before.

#include "fuzz.h"

#include "common/error.h"

#include "fixtures/save_world.h"
#include "fixtures/script_writer.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

#include <cstdio>
#include <cstdlib>

using namespace TovanFixtures;

namespace {

// The save world whose start scene's script shows a line and waits on it, then sets a variable:
// a save made while the line is shown stands its script at the instruction that shows it, and
// its load runs that instruction again.
ResourceWriter lineWorld() {
	TovanTest::StringBlock strings;
	const uint16 line = strings.add("Hello there.");
	TovanTest::ScriptWriter one(false);
	one.emit(0x0A, one.ops().lit(40).lit(30).w(line).w(1));
	one.setVar(160, 1);
	ResourceWriter game = saveGameWorld();
	game.scenes[0].script = Bytes(one.bytes().begin(), one.bytes().end());
	game.scenes[0].strings = Bytes(strings.bytes().begin(), strings.bytes().end());
	return game;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {
	SaveWorld world(lineWorld());
	seeds.add("start-scene", world.save());
	world.engine()._scriptExecutor->run(false);
	seeds.add("line-shown", world.save());
	world.engine().changeScene(2, false);
	seeds.add("second-scene", world.save());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	SaveWorld world(lineWorld());
	// The world as the game leaves it after a load (its inventory list made from the pocket,
	// its characters drawn once), a state the game is in while it plays.
	if (world.load(world.save()).getCode() != Common::kNoError)
		abort();
	const Common::Array<byte> before = world.save();
	const Common::Error e = world.load(Common::Array<byte>(data, (uint32)size));
	if (e.getCode() == Common::kNoError)
		return;
	if (e.getCode() != Common::kReadingFailed) {
		fprintf(stderr, "a damaged save gave error %d, not %d\n", (int)e.getCode(), (int)Common::kReadingFailed);
		abort();
	}
	if (world.save() != before) {
		fprintf(stderr, "a failed load changed the game\n");
		abort();
	}
}
