// A frame of the quon demo (the fair's opening: a full-screen transparent frame over the
// background every tenth of a second, paced by its sound, then the held last picture), and one
// of the whole show (the booths, the balloon game and the letter award), beside the copy of a
// 32-bit frame of the screen's size.
#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "quon/detection.h"
#include "quon/metaengine.h"

namespace {

typedef bool (*DemoWriter)(const Common::String &gameDir, Common::String &eventScript);

Engine *startWith(Testing::TestHost &host, DemoWriter writer) {
	Common::String events;
	if (!writer(host.gameDir(), events) || !host.loadEventScript(events))
		return nullptr;
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Quon::QuonMetaEngine meta;
	return host.createEngine(meta, Quon::quonGameDescription(Quon::kEditionFestrelPC));
}

Engine *startDemo(Testing::TestHost &host) {
	return startWith(host, &QuonFixtures::writeDemoGame);
}

Engine *startShow(Testing::TestHost &host) {
	return startWith(host, &QuonFixtures::writeFairDemo);
}

void BM_QuonDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4");
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_QuonDemoFrame)->UseManualTime();

void BM_QuonShowFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4");
	Bench::playDemo(state, Bench::DemoFrame, &startShow);
}
BENCHMARK(BM_QuonShowFrame)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

} // End of anonymous namespace
