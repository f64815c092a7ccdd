// A frame of the quorvaine demo game (tick, draw and present), beside the copy of a 32-bit
// frame of its size.
#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "quorvaine/detection.h"
#include "quorvaine/metaengine.h"

namespace {

void BM_QuorvaineDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy640x480x4");
	Bench::playDemoFrames(state, [](Testing::TestHost &host) -> Engine * {
		Common::String events;
		if (!QuorvaineFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
			return nullptr;
		Quorvaine::QuorvaineMetaEngine meta;
		return host.createEngine(meta, Quorvaine::quorvaineGameDescription());
	});
}
BENCHMARK(BM_QuorvaineDemoFrame)->UseManualTime();

void BM_Copy640x480x4(benchmark::State &state) {
	Bench::copyBytes(state, 640 * 480 * 4);
}
BENCHMARK(BM_Copy640x480x4);

} // End of anonymous namespace
