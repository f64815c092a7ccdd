// The whole engine on the demo game, one file of it replaced by the input: the archives, the
// language directory or the language archive, damaged as the fuzzer likes, are read from start-up
// on (fonts, menu panels, global texts), and the game's new game enters module 2, scene 39 with its
// scripts, background, palette and fade.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return TormvaleFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Tormvale::TormvaleMetaEngine meta;
	return host.createEngine(meta, Tormvale::tormvaleGameDescription(Tormvale::kEditionEnglish));
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 60, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
