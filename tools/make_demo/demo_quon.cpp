#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The quon demo: the fair's opening, its entrance, the balloon booth, its game won and the letter
// awarded, on the PC edition's 320 x 200 screen.
const DemoWriter kQuonDemos[] = {
	{ "quon", &QuonFixtures::writeFairDemo, nullptr },
	{ nullptr, nullptr, nullptr }
};
