#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The veltrink demo: after the boot logo a title over a lighthouse at dusk and the harbour at
// night, each with its CD track; then the lighthouse keeper talks in dialog boxes over FM music,
// the verbs tab offers what the player may do and the bell is rung from it, the keeper answers
// and climbs to the lamp room, where a PCM chime sounds.
const DemoWriter kVeltrinkDemos[] = {
	{ "veltrink", &VeltrinkFixtures::writeDemoGame, nullptr },
	{ nullptr, nullptr, nullptr }
};
