// The whole engine on the demo game, one of its files replaced by the input: start-up reads the
// resident block and the sound driver's and PCM files, the console presentation shows the boot
// logo, the title draws its picture from the title module's load list and palette events and
// plays its CD track, Start opens its options and goes on to the opening scene's module, Start
// again enters the game, whose script loads the game's module, draws the keeper's room and
// opens the first dialog box in the game's font.

#include "engine_target.h"
#include "fuzz.h"

#include "audio/audiocd.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	return VeltrinkFixtures::writeDemoGame(host, events);
}

Engine *createEngine(Testing::TestHost &host) {
	static Veltrink::VeltrinkMetaEngine meta;
	host.system().setAudioCDManager(new FakeAudioCDManager());
	return host.createEngine(meta, &Veltrink::veltrinkGameDescription()->desc);
}

// Up to the keeper's first words: 30 s of the game's sixtieths.
const Fuzz::EngineGame kGame = {writeGame, createEngine, 1800, 0};

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
