// A frame of the veltrink demo (the boot logo, the title, the harbour at night, then the keeper's
// room with its verbs tab and the lamp room with their dialog boxes, drawn by the console presentation's tile
// renderer from its planes and sprites a frame a sixtieth of a second), beside the copy of a
// 32-bit frame of the console's 256 x 224 screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "veltrink/detection.h"
#include "veltrink/metaengine.h"
#include "fixtures/demo_game.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!VeltrinkFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_veltrink: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_veltrink: the demo's event script was refused\n");
		return nullptr;
	}
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Veltrink::VeltrinkMetaEngine meta;
	const DetectedGames found = Veltrink::VeltrinkMetaEngineDetection().detectGames(host.gameDir());
	if (found.size() != 1) {
		fprintf(stderr, "bench_veltrink: %u games detected in the demo's folder\n", (unsigned)found.size());
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_VeltrinkDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy256x224x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_VeltrinkDemoFrame)->UseManualTime();

void BM_Copy256x224x4(benchmark::State &state) {
	Bench::copyBytes(state, 256 * 224 * 4);
}
BENCHMARK(BM_Copy256x224x4);

} // End of anonymous namespace
