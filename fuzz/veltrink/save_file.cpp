// A whole save file as a load reads it into a started game on the recording presentation:
// header, the engine's and game state's words, the temp state, the four blocks, the trailer.

#include "fuzz.h"

#include <stdlib.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace VeltrinkFixtures;

namespace {

// One host and one started engine for every input.
struct Game {
	Game() {
		writeGameFiles(host);
		Veltrink::GameDescription d = Veltrink::veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		engine.reset(new Veltrink::VeltrinkEngine(&host.system(), d));
		engine->setPresentationProvider(&provider);
		started = engine->startUp().getCode() == Common::kNoError;
	}
	// A save of the state made by the engine itself, as the file reaches the slot.
	Fuzz::Bytes save(Veltrink::GameState &state, bool inGame, bool withTemp) {
		Veltrink::SaveLoadManager &saves = *engine->saveLoad();
		if (withTemp)
			saves.saveTempState(state.script);
		saves.requestSave(1, "seed", inGame);
		saves.handleSaveLoad(state);
		if (withTemp)
			saves.restoreTempState(state.script);
		Common::ScopedPtr<Common::InSaveFile> f(g_system->getSavefileManager()->openForLoading(
			Veltrink::SaveLoadManager::getSavegameFilename(1, engine->getTarget())));
		Fuzz::Bytes b;
		if (f) {
			b.resize((size_t)f->size());
			f->read(b.data(), (uint32)b.size());
		}
		return b;
	}

	Testing::TestHost host;
	RecordingProvider provider;
	Common::ScopedPtr<Veltrink::VeltrinkEngine> engine;
	bool started;
};

Game &game() {
	static Game g;
	return g;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	Game &g = game();
	if (!g.started)
		return;
	// The game proper in the first script, in a module of the fixtures.
	Veltrink::GameState state;
	state.gameMode = -1;
	state.mainState = 2;
	state.moduleState = 5;
	state.playTime = 4000;
	state.script.scriptNo = state.script.temp.scriptNo = 63;
	state.script.moduleWord = 0x0101;
	seeds.add("host-save", g.save(state, false, false));
	seeds.add("in-game-with-temp", g.save(state, true, true));
	state.script.moduleWord = 0x0F02;
	seeds.add("scene-data", g.save(state, false, false));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Game &g = game();
	if (!g.started)
		return;
	Common::ScopedPtr<Common::SeekableReadStream> stream(Fuzz::memoryStream(data, size));
	Veltrink::GameState state;
	bool ok = false;
	try {
		ok = g.engine->saveLoad()->readSaveFile(*stream, state);
	} catch (const Common::FatalError &) {
		// Every block is checked before any is read into the game: a damaged file is refused,
		// never a stop of the engine.
		abort();
	}
	Fuzz::keep((ok ? 1u : 0u) + (uint32)state.mainState + state.playTime);
}
