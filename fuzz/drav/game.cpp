// The whole engine on the demo game (the start-up over the title, the first chapter's pages and
// its shapes puzzle), one file of it replaced by the input. The game keeps its progress in its
// own game files, which the game file target covers, not in the host's saves.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return DravFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Drav::DravMetaEngine meta;
	return host.createEngine(meta, &Drav::dravGameDescription(Drav::kEditionFull)->desc);
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 1500, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
