// A frame of the zub demo case (the balloons, the gallery redrawn every 100 ms, the scrapbook
// panels), on the DOS and the Mac screen, beside the copy of a 32-bit frame of each size.
#include "bench.h"
#include "demo_frames.h"

#include "common/config-manager.h"
#include "fixtures/demo_game.h"
#include "zub/detection.h"
#include "zub/metaengine.h"

namespace {

template<bool mac>
Engine *startDemo(Testing::TestHost &host) {
	Common::String events;
	const bool written = mac ? ZubFixtures::writeMacDemoGame(host.gameDir(), events)
	                         : ZubFixtures::writeDemoGame(host.gameDir(), events);
	if (!written || !host.loadEventScript(events))
		return nullptr;
	ConfMan.setBool("restored_content", true);
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Zub::ZubMetaEngine meta;
	return host.createEngine(meta, &Zub::zubGameDescription(mac ? Zub::kEditionFirstMacCD : Zub::kEditionFirstDosCD)->desc);
}

void BM_ZubDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo<false>);
}
BENCHMARK(BM_ZubDemoFrame)->UseManualTime();

void BM_ZubMacDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy512x384x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo<true>);
}
BENCHMARK(BM_ZubMacDemoFrame)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

void BM_Copy512x384x4(benchmark::State &state) {
	Bench::copyBytes(state, 512 * 384 * 4);
}
BENCHMARK(BM_Copy512x384x4);

} // End of anonymous namespace
