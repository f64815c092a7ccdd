#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The tormvale demo: a new game in a garden, where the walker reads a signpost, picks up a key,
// talks with the gardener through a keyword dialog and walks on to the lake, to its song.
const DemoWriter kTormvaleDemos[] = {
	{ "tormvale", &TormvaleFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
