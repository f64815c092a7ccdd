// The whole engine on the fixture story, one file of it replaced by the input (or a fuzzed saved
// game loaded while it runs): the script files, the program file, the pictures and the movies
// are read from the logo on through the title's New game, movie 6, the main scene's choice and
// the map.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/detection.h"
#include "lomvar/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	if (!LomvarFixtures::writeStoryGame(host, events))
		return false;
	// The same story, sooner: the logo skipped at once, New game as soon as the title is up.
	events = "300 click 10 10\n"
	         "900 click 500 270\n"
	         "2000 key 49\n"
	         "3000 click 197 19\n";
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	static Lomvar::LomvarMetaEngine meta;
	return host.createEngine(meta, &Lomvar::lomvarGameDescription(0)->desc);
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 1200, 900 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
