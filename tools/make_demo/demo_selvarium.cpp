#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The selvarium demo, one game in each script dialect.
const DemoWriter kSelvariumDemos[] = {
	{ "selvarium", &SelvariumFixtures::writeDemoGame, nullptr },
	{ "selvarium-dialect2", &SelvariumFixtures::writeDemoGameDialect2, nullptr },
	{ nullptr, nullptr, nullptr }
};
