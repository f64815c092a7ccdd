// A frame of the vosk demo game (tick, draw and present), beside the copy of a 32-bit frame of
// its size.
#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "vosk/detection.h"
#include "vosk/metaengine.h"

namespace {

void BM_VoskDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, [](Testing::TestHost &host) -> Engine * {
		Common::String events;
		if (!VoskFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
			return nullptr;
		// The engine keeps a pointer to its meta engine for as long as it runs.
		static Vosk::VoskMetaEngine meta;
		return host.createEngine(meta, &Vosk::voskGameDescription(Vosk::kEditionCD)->desc);
	});
}
BENCHMARK(BM_VoskDemoFrame)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

} // End of anonymous namespace
