// The whole engine on the demo game with a French translation package, one file of it replaced
// by the input (or a fuzzed saved game loaded while it runs).

#include "engine_target.h"
#include "fuzz.h"

#include "common/config-manager.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "fixtures/tqz2_writer.h"
#include "tovan/detection.h"
#include "tovan/metaengine.h"

namespace {

bool writeGame(Testing::TestHost &host, Common::String &events) {
	if (!TovanFixtures::writeDemoGame(host.gameDir(), events))
		return false;
	const Common::Array<byte> package = TovanFixtures::TranslationPackageWriter()
	                                        .scene(1, { "Une rue", "La porte" })
	                                        .object(31, { "une clef" })
	                                        .hotspotLabel("door", "porte")
	                                        .uiLabel("Save", "Sauver")
	                                        .bytes();
	return host.writeGameFile("tovan-translation-fr.dat", package.data(), package.size());
}

Engine *createEngine(Testing::TestHost &host) {
	static Tovan::TovanMetaEngine meta;
	ConfMan.set("tovan_translation", "fr");
	return host.createEngine(meta, Tovan::tovanGameDescription());
}

const Fuzz::EngineGame kGame = { writeGame, createEngine, 300, 40 };

} // End of anonymous namespace

TAVRINO_WHOLE_ENGINE_TARGET(kGame)
