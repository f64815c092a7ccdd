// The whole engine on the demo game, one of its files replaced by the input: start-up reads the
// resident block and the sound driver's and PCM files; launched with a save slot that holds no
// game (the load is refused and the game goes on), it leaves out the boot logo, whose 16 s
// would outlast a run; the title draws its picture from the title module's load list and
// palette events and plays its CD track, and Start opens its options window from the module's
// draw lists (a run of the whole demo, whose frames are drawn line by line, would outlast the
// fuzzer's time for an input many times over).

#include "engine_target.h"
#include "fuzz.h"

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	Common::String demoEvents;
	if (!VeltrinkFixtures::writeDemoGame(host, demoEvents))
		return false;
	events = "# Start on the title\n2700 key 13\n";
	return true;
}

Engine *createEngine(Testing::TestHost &host) {
	static Veltrink::VeltrinkMetaEngine meta;
	host.system().setAudioCDManager(new FakeAudioCDManager());
	ConfMan.setInt("save_slot", 9, host.target());
	return host.createEngine(meta, &Veltrink::veltrinkGameDescription()->desc);
}

// The title and its options: 3.3 s of the game's sixtieths.
const Fuzz::EngineGame kGame = {writeGame, createEngine, 200, 0};

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
