#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The frellington demo: the game menu in the basement, the planning dialog with its ideas, the
// stairs, a trip over the town map and back, and Fennick across the room.
const DemoWriter kFrellingtonDemos[] = {
	{ "frellington", &FrellingtonFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
