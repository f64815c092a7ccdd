#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The tormvale demo: a new game in a garden, where the walker reads a signpost aloud, picks up a
// key, opens the tin box he carries with it in the inventory bar and finds a map, talks with the
// gardener through a keyword dialog and walks on to the lake, to its song.
const DemoWriter kTormvaleDemos[] = {
	{ "tormvale", &TormvaleFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
