// A frame of the nibra demo (a meadow with a bird flying over it while the toy keyboard's keys
// make the sun rise in an animation with its song, a ball bounce to a drum, a star shoot across
// the sky and a tune start a moment after its key; a frame each tick of the music driver's
// clock), beside the copy of a frame of the game's 320 x 200 screen of 8-bit pixels.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "common/config-manager.h"
#include "nibra/detection.h"
#include "nibra/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!NibraFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_nibra: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_nibra: the demo's event script was refused\n");
		return nullptr;
	}
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Nibra::NibraMetaEngine meta;
	const DetectedGames found = Nibra::NibraMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_nibra: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	// The demo plays as its settings say: the warning about the toy keyboard was read.
	ConfMan.setBool("shown_peripheral_warning", true, host.target());
	return host.createEngine(meta, found[0].desc);
}

void BM_NibraDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_NibraDemoFrame)->UseManualTime();

void BM_Copy320x200(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200);
}
BENCHMARK(BM_Copy320x200);

} // End of anonymous namespace
