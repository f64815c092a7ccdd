#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The frellington demo: the game menu in the basement, the planning dialog with its ideas, then
// both friends at the stairs and across the room.
const DemoWriter kFrellingtonDemos[] = {
	{ "frellington", &FrellingtonFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
