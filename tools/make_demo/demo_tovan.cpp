#include "demo_writer.h"
#include "fixtures/amiga_demo.h"
#include "fixtures/demo_game.h"

// The forms of the tovan demo, one name each: the first data generation, the second, and the
// planar-disk edition.
const DemoWriter kTovanDemos[] = {
	{ "tovan", &TovanFixtures::writeDemoGame, &TovanFixtures::demoSettingLines },
	{ "tovan-v2", &TovanFixtures::writeSecondGenerationDemo, nullptr },
	{ "tovan-planar", &TovanFixtures::writeAmigaDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
