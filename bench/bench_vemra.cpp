// A frame of the vemra demo (the intro movie, then three marbles rolling over the landscape
// while the buttons start the music, ring the bell and save; a frame a step of the game's ten a
// second), beside the copy of a 32-bit frame of the game's 640 x 480 screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "vemra/detection.h"
#include "vemra/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!VemraFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_vemra: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_vemra: the demo's event script was refused\n");
		return nullptr;
	}
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Vemra::VemraMetaEngine meta;
	const DetectedGames found = Vemra::VemraMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_vemra: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_VemraDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy640x480x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_VemraDemoFrame)->UseManualTime();

void BM_Copy640x480x4(benchmark::State &state) {
	Bench::copyBytes(state, 640 * 480 * 4);
}
BENCHMARK(BM_Copy640x480x4);

} // End of anonymous namespace
