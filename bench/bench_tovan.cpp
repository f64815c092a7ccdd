// A frame of the tovan demo game (tick, draw and present), beside the copy of a 32-bit frame of
// its size; and the share of a core its sound (FM music and samples) takes to mix.
#include "bench.h"
#include "demo_frames.h"

#include "common/ptr.h"
#include "fixtures/demo_game.h"
#include "tovan/detection.h"
#include "tovan/metaengine.h"

namespace {

Engine *startTovanDemo(Testing::TestHost &host) {
	Common::String events;
	if (!TovanFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
		return nullptr;
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Tovan::TovanMetaEngine meta;
	return host.createEngine(meta, Tovan::tovanGameDescription());
}

void BM_TovanDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4");
	Bench::playDemo(state, Bench::DemoFrame, startTovanDemo);
}
BENCHMARK(BM_TovanDemoFrame)->UseManualTime();

// The demo's sound, mixed while it plays: seconds of mixing per second of sound.
void BM_TovanDemoSound(benchmark::State &state) {
	Bench::playDemo(state, Bench::DemoSound, startTovanDemo);
}
BENCHMARK(BM_TovanDemoSound)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

} // End of anonymous namespace
