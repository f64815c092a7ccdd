#include "demo_writer.h"
#include "fixtures/amiga_demo.h"
#include "fixtures/demo_game.h"

// The forms of the tovan demo, one name each.
const DemoWriter kTovanDemos[] = {
	{ "tovan", &TovanFixtures::writeDemoGame, &TovanFixtures::demoSettingLines },
	// The planar-disk edition of the demo.
	{ "tovan-planar", &TovanFixtures::writeAmigaDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
