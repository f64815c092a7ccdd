// The whole engine on the demo game, one of its files replaced by the input (or a fuzzed saved
// game loaded while it runs): the table file, the data file with its rooms, pictures, texts and
// conversations, and the sound file reach the opening, the logo and the first room, with the
// player clicking through the demo's first steps.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "vosk/detection.h"
#include "vosk/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return VoskFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Vosk::VoskMetaEngine meta;
	return host.createEngine(meta, &Vosk::voskGameDescription(Vosk::kEditionCD)->desc);
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 60, 40 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
