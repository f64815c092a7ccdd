/*
 * Lists the vosk demo's CD form, then its floppy form.
 */
#include "demo_writer.h"
#include "fixtures/demo_game.h"

extern const DemoWriter kVoskFloppyDemo; // demo_vosk_floppy.cpp

// The floppy entry is copied in at start-up, so its own initialiser must stay constant to be set
// earlier.
const DemoWriter kVoskDemos[] = {
	{ "vosk", &VoskFixtures::writeDemoGame, nullptr },
	kVoskFloppyDemo,
	{ nullptr, nullptr, nullptr }
};
