// A frame of the quorvaine demo game (tick, draw and present), beside the copy of a 32-bit
// frame of its size; and the share of a core its sound takes to mix.
#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "quorvaine/detection.h"
#include "quorvaine/metaengine.h"

namespace {

Engine *startQuorvaineDemo(Testing::TestHost &host) {
	Common::String events;
	if (!QuorvaineFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
		return nullptr;
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Quorvaine::QuorvaineMetaEngine meta;
	return host.createEngine(meta, Quorvaine::quorvaineGameDescription());
}

void BM_QuorvaineDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy640x480x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, startQuorvaineDemo);
}
BENCHMARK(BM_QuorvaineDemoFrame)->UseManualTime();

// The demo's sound, mixed while it plays: seconds of mixing per second of sound.
void BM_QuorvaineDemoSound(benchmark::State &state) {
	Bench::playDemo(state, Bench::DemoSound, startQuorvaineDemo);
}
BENCHMARK(BM_QuorvaineDemoSound)->UseManualTime();

void BM_Copy640x480x4(benchmark::State &state) {
	Bench::copyBytes(state, 640 * 480 * 4);
}
BENCHMARK(BM_Copy640x480x4);

} // End of anonymous namespace
