// A frame of the tormvale demo (its intro videos, then the garden where the walker walks the path
// graph, reads the signpost, picks up the key, opens the tin box with it in the inventory bar,
// talks with the gardener and walks on to the lake;
// a frame a tick of the game's clock), beside the copy of an 8-bit frame of the game's 640 x 480
// screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!TormvaleFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_tormvale: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_tormvale: the demo's event script was refused\n");
		return nullptr;
	}
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Tormvale::TormvaleMetaEngine meta;
	const DetectedGames found = Tormvale::TormvaleMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_tormvale: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_TormvaleDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy640x480x1", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_TormvaleDemoFrame)->UseManualTime();

void BM_Copy640x480x1(benchmark::State &state) {
	Bench::copyBytes(state, 640 * 480);
}
BENCHMARK(BM_Copy640x480x1);

} // End of anonymous namespace
