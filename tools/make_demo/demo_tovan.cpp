#include "fixtures/amiga_demo.h"
#include "fixtures/demo_game.h"

bool writeTovanDemo(const Common::String &gameDir, Common::String &eventScript) {
	return TovanFixtures::writeDemoGame(gameDir, eventScript);
}

// The planar-disk edition of the demo.
bool writeTovanPlanarDiskDemo(const Common::String &gameDir, Common::String &eventScript) {
	return TovanFixtures::writeAmigaDemoGame(gameDir, eventScript);
}
