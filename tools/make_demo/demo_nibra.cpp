#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The nibra demo: a sunny meadow with a bird flying over it; the toy keyboard's keys make the
// sun rise with its song, a ball bounce to a drum beat and a star shoot across the sky.
Common::String nibraDemoSettings() {
	return "shown_peripheral_warning=true\n";
}

const DemoWriter kNibraDemos[] = {
	{ "nibra", &NibraFixtures::writeDemoGame, &nibraDemoSettings },
	{ nullptr, nullptr, nullptr }
};
