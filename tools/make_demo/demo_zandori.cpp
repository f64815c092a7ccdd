#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The zandori demo: a town square at dusk and a bank's hall. The protagonist walks, finds a bank
// card in a flower box, talks with the music shop's keeper, saves from the game's menu, opens the
// bank's door, draws a banknote from the cash machine with the card, buys the guitar in the shop's
// window with it and loads the save back; played without the intro film.
const DemoWriter kZandoriDemos[] = {
	{ "zandori", &ZandoriFixtures::writeDemoGame, &ZandoriFixtures::demoSettings },
	{ nullptr, nullptr, nullptr }
};
