#include "fixtures/demo_game.h"

bool writeQuorvaineDemo(const Common::String &gameDir, Common::String &eventScript) {
	return QuorvaineFixtures::writeDemoGame(gameDir, eventScript);
}
