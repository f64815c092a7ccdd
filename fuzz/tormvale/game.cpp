// The whole engine on the demo game, one file of it replaced by the input: the archives, the
// language directory, the language archive or one of the intro's videos, damaged as the fuzzer
// likes, are read from start-up on (fonts, menu panels, global texts, the videos), and the game's
// new game enters the garden with its scripts, background, palette, actors, zones, sound, song and
// fade. Or the game runs whole and, in the garden, loads the input as a saved game.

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

const Fuzz::EngineGame kGame = { writeGame, createEngine, TormvaleFixtures::kDemoIntroFrames + 130,
	                              TormvaleFixtures::kDemoIntroFrames + 100 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
