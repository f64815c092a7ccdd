// The whole engine on the test fixtures' case, one of its files replaced by the input: the
// picture, animation, site and balloon archives, the font, the palettes and the case file reach
// the start-up, the site screen, the partner's balloons and the accuse screen, with the player
// clicking and pressing on through them.

#include "engine_target.h"
#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/zub_fixture.h"
#include "zub/detection.h"
#include "zub/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	ZubFixtures::ZubGame game = ZubFixtures::ZubGame::standard(Zub::kEditionFirstDosCD);
	game.caseFile = ZubFixtures::MysteryBuilder().build();
	events = "100 click 160 100\n300 key 32\n500 key 32\n700 click 100 100\n900 key 32\n1100 click 200 120\n";
	return game.write(host, Zub::kEditionFirstDosCD);
}

Engine *createEngine(Testing::TestHost &host) {
	static Zub::ZubMetaEngine meta;
	return host.createEngine(meta, &Zub::zubGameDescription(Zub::kEditionFirstDosCD)->desc);
}

// The profile is the game's only saved file, and it is not loaded from the host's menu.
const Fuzz::EngineGame kGame = { writeGame, createEngine, 60, 0 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
