// The whole engine on the demo game, one of its files replaced by the input: the fonts, the
// picture archives and their pictures, the walk mask, the text files, the songs and the sounds
// all reach the start-up, the game menu, the planning dialog and room play, with the player
// clicking the menu's last line, a dialog line, a verb and the floor.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "frellington/detection.h"
#include "frellington/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	Common::String demoEvents;
	if (!FrellingtonFixtures::writeDemoGame(host.gameDir(), demoEvents))
		return false;
	events = "# the menu's last line, the first dialog line, a verb, the floor\n"
	         "f3 click 150 128\n"
	         "f8 click 60 155\n"
	         "f14 click 231 180\n"
	         "f16 click 125 60\n"
	         "f20 click 250 130\n";
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	static Frellington::FrellingtonMetaEngine meta;
	return host.createEngine(meta, Frellington::frellingtonGameDescription());
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 40, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
