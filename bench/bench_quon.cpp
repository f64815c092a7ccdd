// A frame of the quon demo (the fair's opening: a full-screen transparent frame over the
// background every tenth of a second, paced by its sound, then the held last picture), beside
// the copy of a 32-bit frame of the screen's size; and a frame of the CD-i edition's show (the
// booths on the player's two planes, the balloon game and the letter), beside the copy of a
// 32-bit frame of the player's 384 x 240 screen.
#include "bench.h"
#include "demo_frames.h"

#include "fixtures/demo_game.h"
#include "quon/detection.h"
#include "quon/metaengine.h"

namespace {

Engine *startWith(Testing::TestHost &host, bool (*write)(const Common::String &, Common::String &),
                  Quon::QuonEdition edition) {
	Common::String events;
	if (!write(host.gameDir(), events) || !host.loadEventScript(events))
		return nullptr;
	// The engine keeps a pointer to its meta engine for as long as it runs.
	static Quon::QuonMetaEngine meta;
	return host.createEngine(meta, Quon::quonGameDescription(edition));
}

Engine *startDemo(Testing::TestHost &host) {
	return startWith(host, &QuonFixtures::writeDemoGame, Quon::kEditionFestrelPC);
}

Engine *startCDiShow(Testing::TestHost &host) {
	return startWith(host, &QuonFixtures::writeFairDemoCDi, Quon::kEditionFestrelCDi);
}

void BM_QuonDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy320x200x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startDemo);
}
BENCHMARK(BM_QuonDemoFrame)->UseManualTime();

void BM_Copy320x200x4(benchmark::State &state) {
	Bench::copyBytes(state, 320 * 200 * 4);
}
BENCHMARK(BM_Copy320x200x4);

void BM_QuonCDiShowFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_Copy384x240x4", 2);
	Bench::playDemo(state, Bench::DemoFrame, &startCDiShow);
}
BENCHMARK(BM_QuonCDiShowFrame)->UseManualTime();

void BM_Copy384x240x4(benchmark::State &state) {
	Bench::copyBytes(state, 384 * 240 * 4);
}
BENCHMARK(BM_Copy384x240x4);

} // End of anonymous namespace
