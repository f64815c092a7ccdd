#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The zandori demo: a town square at dusk and a bank's hall. The protagonist walks, looks at a
// bank card and picks it up, talks with a man, saves from the game's menu, opens the bank's door,
// tries the card in the cash machine and loads the save back; played without the intro film.
const DemoWriter kZandoriDemos[] = {
	{ "zandori", &ZandoriFixtures::writeDemoGame, &ZandoriFixtures::demoSettings },
	{ nullptr, nullptr, nullptr }
};
