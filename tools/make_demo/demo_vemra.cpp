#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The vemra demo: an intro movie, then three marbles rolling over a landscape while the
// buttons start the music, ring a bell and save the game.
const DemoWriter kVemraDemos[] = {
	{ "vemra", &VemraFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
