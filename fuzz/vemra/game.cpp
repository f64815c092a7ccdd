// The whole engine on the mover game, its run file replaced by the input: the module loader,
// the records, the placement table, the action tables, the scripts with their system calls,
// the object update and the drawing all run on what the fuzzer makes of it, with the player
// clicking on the button and elsewhere.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/mover_game.h"
#include "vemra/detection.h"
#include "vemra/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	const VemraFixtures::Bytes file = VemraFixtures::MoverGame::runFile();
	events = "# a click on the button, one on the floor, the pointer resting on the button\n"
	         "f3 click 100 4\n"
	         "f6 click 20 40\n"
	         "f8 move 98 2\n"
	         "f10 key 275\n";
	return host.writeGameFile("vemra.exe", file.data(), file.size());
}

Engine *createEngine(Testing::TestHost &host) {
	static Vemra::VemraMetaEngine meta;
	return host.createEngine(meta, &Vemra::vemraGameDescription()->desc);
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 30, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
