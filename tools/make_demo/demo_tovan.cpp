#include "fixtures/demo_game.h"

bool writeTovanDemo(const Common::String &gameDir, Common::String &eventScript) {
	return TovanFixtures::writeDemoGame(gameDir, eventScript);
}
