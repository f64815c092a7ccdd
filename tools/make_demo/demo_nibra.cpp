#include "demo_writer.h"
#include "fixtures/demo_game.h"

// The nibra demo: a sunny meadow with a bird flying over it; the toy keyboard's keys make the
// sun rise with its song, a ball bounce to a drum beat and a star shoot across the sky. Its
// event script presses the keys, so the on-screen keyboard window stays closed.
Common::String nibraDemoSettings() {
	return "shown_peripheral_warning=true\nuse_imgui_keyboard=false\n";
}

const DemoWriter kNibraDemos[] = {
	{ "nibra", &NibraFixtures::writeDemoGame, &nibraDemoSettings },
	{ nullptr, nullptr, nullptr }
};
