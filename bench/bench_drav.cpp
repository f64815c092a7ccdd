// A frame of the drav demo (the title's band sliding down, the story's pages, the shapes puzzle
// put together and the page that follows; a frame a tick of the Toolbox's 60 a second), beside
// the copy of a 32-bit frame of the game's 512 x 342 screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "drav/detection.h"
#include "drav/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!DravFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_drav: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_drav: the demo's event script was refused\n");
		return nullptr;
	}
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Drav::DravMetaEngine meta;
	const DetectedGames found = Drav::DravMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_drav: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_DravDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy512x342x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_DravDemoFrame)->UseManualTime();

void BM_Copy512x342x4(benchmark::State &state) {
	Bench::copyBytes(state, 512 * 342 * 4);
}
BENCHMARK(BM_Copy512x342x4);

} // End of anonymous namespace
