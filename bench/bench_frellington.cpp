// A frame of the frellington demo (the game menu in the basement, the planning dialog, the
// stairs, the town map, a save and a load; a frame each pass of the main loop), beside the copy of an 8-bit frame
// of the game's 320 x 200 screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "frellington/detection.h"
#include "frellington/metaengine.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!FrellingtonFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_frellington: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_frellington: the demo's event script was refused\n");
		return nullptr;
	}
	FrellingtonFixtures::applyDemoSettings();
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Frellington::FrellingtonMetaEngine meta;
	const DetectedGames found = Frellington::FrellingtonMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_frellington: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_FrellingtonDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_FrellingtonDemoFrame)->UseManualTime();

void BM_Copy320x200(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200);
}
BENCHMARK(BM_Copy320x200);

} // End of anonymous namespace
