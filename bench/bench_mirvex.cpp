// One 640x480 frame of the software renderer as the main loop and the HUD draw it (clear, filled
// and dithered panels, lines, an ellipse, a line of text), changed from the frame before, and a frame of the demo game (input,
// corridor view, presentation) for each sixtieth of a second of game time, with every frame the
// loops present in it, beside a plain copy of its pixels.
#include "bench.h"
#include "demo_frames.h"

#include "graphics/fontman.h"

#include "fixtures/demo_game.h"
#include "mirvex/detection.h"
#include "mirvex/metaengine.h"
#include "mirvex/renderer_software.h"

namespace {

const int kW = 640, kH = 480;

void BM_SoftwareFrame640x480(benchmark::State &state) {
	Mirvex::SoftwareRenderer r(kW, kH);
	const byte grey[] = { 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0xFF };
	r.setPalette(grey, 7, 2);
	const Graphics::Font *font = FontMan.getFontByUsage(1);
	// Every frame differs from the one before it (its lines' colours move on), so that all of
	// it is drawn.
	uint32 frame = 0;
	for (auto _ : state) {
		r.clear(15);
		r.fillRect(Common::Rect(0, 0, 100, 480), 7);
		r.fillDitherRect(Common::Rect(4, 8, 94, 168), 0, 8);
		for (int i = 0; i < 64; i++)
			r.drawLine(100 + i * 8, 0, 640 - i * 8, 479, (uint32)(i + frame) & 0xFF);
		frame++;
		r.fillEllipse(49, 442, 45, 32, 8);
		r.drawString(font, "Level 1", 49, 300, 0, Mirvex::kAlignCentre);
		benchmark::DoNotOptimize(r.canvas().data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * kW * kH);
	Bench::floorIs(state, "BM_PlainCopy640x480_32bit", 2);
}
BENCHMARK(BM_SoftwareFrame640x480);

void BM_MirvexDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_32bit", 2);
	Bench::playDemo(state, Bench::DemoSixtieth, [](Testing::TestHost &host) -> Engine * {
		Common::String events;
		if (!MirvexFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
			return nullptr;
		// The engine keeps a pointer to its meta engine for as long as it runs.
		static Mirvex::MirvexMetaEngine meta;
		return host.createEngine(meta, &Mirvex::mirvexGameDescription(Mirvex::kEditionDOS)->desc);
	});
}
BENCHMARK(BM_MirvexDemoFrame)->UseManualTime();

void BM_PlainCopy640x480_32bit(benchmark::State &state) {
	Bench::copyBytes(state, (size_t)kW * kH * 4);
}
BENCHMARK(BM_PlainCopy640x480_32bit);

} // End of anonymous namespace
