#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The drav demo: the title over a lighthouse, the first chapter's pages, its shapes puzzle put
// together, and the story going on.
const DemoWriter kDravDemos[] = {
	{ "drav", &DravFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
