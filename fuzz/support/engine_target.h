#ifndef FUZZ_SUPPORT_ENGINE_TARGET_H
#define FUZZ_SUPPORT_ENGINE_TARGET_H

// Whole-engine targets. The input's first byte chooses one file of the engine's fixture game,
// which the rest of the input replaces; the engine then runs headless for a bounded number of
// frames on the game's fixed event script. A choice byte of kSaveChoice or above instead keeps
// the game whole and, at a fixed frame, loads the rest of the input as a saved game: a load
// that fails must answer the game's loadFailure (kReadingFailed unless it says otherwise) and
// leave the game's state (as its own save shows it) as it was.

#include "fuzz.h"

#include "common/error.h"
#include "common/str-array.h"
#include "common/str.h"

class Engine;

namespace Testing {
class TestHost;
}

namespace Fuzz {

struct EngineGame {
	// Writes the fixture game into the host's (empty) game folder and gives its event script;
	// false when the game cannot be written.
	bool (*writeGame)(Testing::TestHost &host, Common::String &events);
	// Makes the engine the way the host does (the caller owns it).
	Engine *(*createEngine)(Testing::TestHost &host);
	uint32 frames;     // the engine is asked to quit after this many frames
	uint32 saveFrame;  // the frame at which a fuzzed save is loaded (0: the engine has no saves)
	// The error a save that fails to load must give (the engine's own, where it has one).
	Common::ErrorCode loadFailure = Common::kReadingFailed;
};

const uint8 kSaveChoice = 0xF0;

// The files of a game folder, '/' separated and relative to it, sorted.
Common::StringArray listGameFiles(const Common::String &gameDir);
// Writes the game once and keeps its files in memory for every input.
void prepareEngineGame(const EngineGame &game);
void writeEngineSeeds(const EngineGame &game, Seeds &seeds);
void runEngineInput(const EngineGame &game, const byte *data, size_t size);

} // End of namespace Fuzz

// Defines a whole-engine target's two functions over its game.
#define TAVRINO_WHOLE_ENGINE_TARGET(game)                       \
	void Fuzz::writeSeeds(Fuzz::Seeds &seeds) {                 \
		Fuzz::writeEngineSeeds(game, seeds);                    \
	}                                                           \
	void Fuzz::prepare() {                                      \
		Fuzz::prepareEngineGame(game);                          \
	}                                                           \
	void Fuzz::fuzzOne(const byte *data, size_t size) {         \
		Fuzz::runEngineInput(game, data, size);                 \
	}

#endif
