// The whole engine on the demo case, one of its files replaced by the input: the picture,
// animation, site and balloon archives, the fonts, the palettes, the case file and the scrapbook
// panels reach the start-up, the site screen, the partner's balloons and the accuse screen, with
// the player clicking through the demo's first steps.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "zub/detection.h"
#include "zub/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return ZubFixtures::writeDemoGame(host.gameDir(), events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Zub::ZubMetaEngine meta;
	return host.createEngine(meta, &Zub::zubGameDescription(Zub::kEditionFirstDosCD)->desc);
}

// The profile is the game's only saved file, and it is not loaded from the host's menu.
const Fuzz::EngineGame kGame = { writeGame, createEngine, 60, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
