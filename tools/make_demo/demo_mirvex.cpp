#include "demo_writer.h"
#include "fixtures/demo_game.h"

const DemoWriter kMirvexDemos[] = {
	{ "mirvex", &MirvexFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
