/*
 * Lists the mirvex demo in two forms, of which only "mirvex-mac" brings settings.
 */
#include "demo_writer.h"
#include "fixtures/demo_game.h"

const DemoWriter kMirvexDemos[] = {
	{ "mirvex", &MirvexFixtures::writeDemoGame, nullptr },
	{ "mirvex-mac", &MirvexFixtures::writeMacDemoGame, &MirvexFixtures::macDemoSettings },
	{ nullptr, nullptr, nullptr }
};
