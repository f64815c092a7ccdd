#include "demo_writer.h"
#include "fixtures/demo_game_floppy.h"

// The floppy edition of the vosk demo, with AdLib music; listed after the CD form in demo_vosk.cpp.
extern const DemoWriter kVoskFloppyDemo;
const DemoWriter kVoskFloppyDemo = { "vosk-floppy", &VoskFixtures::writeFloppyDemoGame, nullptr };
