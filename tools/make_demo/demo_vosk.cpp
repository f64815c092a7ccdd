#include "demo_writer.h"
#include "fixtures/demo_game.h"

const DemoWriter kVoskDemos[] = {
	{ "vosk", &VoskFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
