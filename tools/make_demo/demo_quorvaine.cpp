/*
 * Lists the one quorvaine demo, which is played without extra settings.
 */
#include "demo_writer.h"
#include "fixtures/demo_game.h"

const DemoWriter kQuorvaineDemos[] = {
	{ "quorvaine", &QuorvaineFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
