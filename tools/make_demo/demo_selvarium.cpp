#include "fixtures/demo_game.h"

bool writeSelvariumDemo(const Common::String &gameDir, Common::String &eventScript) {
	return SelvariumFixtures::writeDemoGame(gameDir, eventScript);
}

bool writeSelvariumDialect2Demo(const Common::String &gameDir, Common::String &eventScript) {
	return SelvariumFixtures::writeDemoGameDialect2(gameDir, eventScript);
}
