// A frame of the tovan demo game (tick, draw and present), beside the copy of a 32-bit frame of
// its size; and the emulated FM chip's cost per second of sound, silent and playing.
#include "bench.h"
#include "demo_frames.h"

#include "audio/fmopl.h"
#include "common/ptr.h"
#include "fixtures/demo_game.h"
#include "tovan/detection.h"
#include "tovan/metaengine.h"

namespace {

void BM_TovanDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4");
	Bench::playDemoFrames(state, [](Testing::TestHost &host) -> Engine * {
		Common::String events;
		if (!TovanFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
			return nullptr;
		Tovan::TovanMetaEngine meta;
		return host.createEngine(meta, Tovan::tovanGameDescription());
	});
}
BENCHMARK(BM_TovanDemoFrame)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

} // End of anonymous namespace
