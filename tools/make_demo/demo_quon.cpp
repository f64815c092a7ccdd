#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The quon demo: the fair's opening animation, then its entrance, on the PC edition's 320 x 200 screen.
const DemoWriter kQuonDemos[] = {
	{ "quon", &QuonFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
