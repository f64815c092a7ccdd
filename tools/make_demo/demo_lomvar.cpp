#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The lomvar demo: an evening at a harbour, from the logo through two scenes with their
// choices, the map, the office computer's card and a save, to the ending still.
const DemoWriter kLomvarDemos[] = {
	{ "lomvar", &LomvarFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
