#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The quon demo: the fair's opening, its entrance, the balloon booth, its game won and the letter
// awarded, on the PC edition's 320 x 200 screen and on the CD-i edition's 384 x 240 one.
const DemoWriter kQuonDemos[] = {
	{ "quon", &QuonFixtures::writeFairDemo, nullptr },
	{ "quon-cdi", &QuonFixtures::writeFairDemoCDi, nullptr },
	{ nullptr, nullptr, nullptr }
};
