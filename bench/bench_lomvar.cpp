// A frame of the lomvar demo (the logo, the title, the intro movie with its captions, the pier and
// the office with their choices, the system menu's save, the map, the computer's card and the
// ending; a frame a pass of the engine's main loop), beside the copy of a 32-bit frame of the
// game's 640 x 480 screen.
#include <stdio.h>

#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "lomvar/detection.h"
#include "lomvar/metaengine.h"

namespace {

Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	if (!LomvarFixtures::writeDemoGame(host.gameDir(), events)) {
		fprintf(stderr, "bench_lomvar: the demo game could not be written into %s\n", host.gameDir().c_str());
		return nullptr;
	}
	if (!host.loadEventScript(events)) {
		fprintf(stderr, "bench_lomvar: the demo's event script was refused\n");
		return nullptr;
	}
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Lomvar::LomvarMetaEngine meta;
	const DetectedGames found = Lomvar::LomvarMetaEngineDetection().detectGames(host.gameDir());
	if (found.empty()) {
		fprintf(stderr, "bench_lomvar: no game detected in the demo's folder\n");
		return nullptr;
	}
	return host.createEngine(meta, found[0].desc);
}

void BM_LomvarDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy640x480x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_LomvarDemoFrame)->UseManualTime();

void BM_Copy640x480x4(benchmark::State &state) {
	Bench::copyBytes(state, 640 * 480 * 4);
}
BENCHMARK(BM_Copy640x480x4);

} // End of anonymous namespace
