#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The frellington demo: the game menu in the basement, the planning dialog with its ideas, the
// guitar picked up, the stairs, a trip over the town map and back, Fennick across the room, a
// save and a load.
const DemoWriter kFrellingtonDemos[] = {
	{ "frellington", &FrellingtonFixtures::writeDemoGame, &FrellingtonFixtures::demoSettingLines },
	{ nullptr, nullptr, nullptr }
};
