#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The zub demo case on the DOS CD and the Mac CD screens.
const DemoWriter kZubDemos[] = {
	{ "zub", &ZubFixtures::writeDemoGame, &ZubFixtures::demoSettingLines },
	{ "zub-mac", &ZubFixtures::writeMacDemoGame, &ZubFixtures::demoSettingLines },
	{ nullptr, nullptr, nullptr }
};
