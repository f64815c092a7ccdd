// A frame of the zandori demo (the town square and the bank's hall: walking, the verb balloon,
// spoken descriptions, the talk, the door, the cash machine, the shop), beside the copy of a
// 32-bit frame of the game's 640 x 400 screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "common/config-manager.h"
#include "zandori/detection.h"
#include "zandori/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!ZandoriFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_zandori: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_zandori: the demo's event script was refused\n");
		return nullptr;
	}
	// Played as the demo is: without the intro film.
	ConfMan.setBool("launched_before", true);
	ConfMan.setBool("play_intro", false);
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Zandori::ZandoriMetaEngine meta;
	const DetectedGames found = Zandori::ZandoriMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_zandori: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_ZandoriDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy640x400x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_ZandoriDemoFrame)->UseManualTime();

void BM_Copy640x400x4(benchmark::State &state) {
	Bench::copyBytes(state, 640 * 400 * 4);
}
BENCHMARK(BM_Copy640x400x4);

} // End of anonymous namespace
