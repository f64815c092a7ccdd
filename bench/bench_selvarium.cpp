// A frame of the selvarium demo game (tick, draw and present) for each sixtieth of a second of
// game time, with every frame presented in it, and the panorama projection of a 640x480 view
// from a 360-degree picture (turning, or still over a changing picture), each beside a plain
// copy of a frame of its size.
#include "bench.h"
#include "demo_frames.h"

#include <math.h>

#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "fixtures/demo_game.h"
#include "selvarium/detection.h"
#include "selvarium/metaengine.h"
#include "selvarium/vr.h"

namespace {

const int kW = 640, kH = 480;

void BM_SelvariumDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_32bit", 3);
	Bench::playDemo(state, Bench::DemoSixtieth, [](Testing::TestHost &host) -> Engine * {
		Common::String events;
		if (!SelvariumFixtures::writeDemoGame(host.gameDir(), events) || !host.loadEventScript(events))
			return nullptr;
		// The engine keeps a pointer to its meta engine for as long as it runs.
		static Selvarium::SelvariumMetaEngine meta;
		return host.createEngine(meta, Selvarium::findSelvariumGame("virrowen"));
	});
}
BENCHMARK(BM_SelvariumDemoFrame)->UseManualTime();

// A view that crosses face seams, turning a little every frame, or held still while the
// picture changes under it every frame (an animation playing in it).
void renderView(benchmark::State &state, const Graphics::PixelFormat &format, bool turning) {
	Selvarium::VR vr;
	vr.vr = true;
	vr.surface.reset(new Graphics::ManagedSurface(256, 6144, format));
	for (int y = 0; y < 6144; y++)
		for (int x = 0; x < 256; x++)
			vr.surface->setPixel(x, y, format.RGBToColor((uint8)x, (uint8)y, (uint8)(x ^ y)));
	Graphics::Screen screen(kW, kH, format);
	float ax = 0.7f;
	for (auto _ : state) {
		vr.render(screen, ax, -1.2f, (float)M_PI / 2, 0.016f, nullptr);
		if (turning)
			ax += 0.001f;
		else
			vr.pictureChanged();
		benchmark::DoNotOptimize(screen.getPixels());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * kW * kH);
}

void BM_PanoramaView640x480_16bit(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_16bit", 5);
	renderView(state, Graphics::PixelFormat::createFormatRGB565(), true);
}
BENCHMARK(BM_PanoramaView640x480_16bit);

void BM_PanoramaStillView640x480_16bit(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_16bit", 5);
	renderView(state, Graphics::PixelFormat::createFormatRGB565(), false);
}
BENCHMARK(BM_PanoramaStillView640x480_16bit);

void BM_PlainCopy640x480_16bit(benchmark::State &state) {
	Bench::copyBytes(state, (size_t)kW * kH * 2);
}
BENCHMARK(BM_PlainCopy640x480_16bit);

void BM_PanoramaView640x480_32bit(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_32bit", 5);
	renderView(state, Graphics::PixelFormat::createFormatARGB32(), true);
}
BENCHMARK(BM_PanoramaView640x480_32bit);

void BM_PanoramaStillView640x480_32bit(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_32bit", 5);
	renderView(state, Graphics::PixelFormat::createFormatARGB32(), false);
}
BENCHMARK(BM_PanoramaStillView640x480_32bit);

void BM_PlainCopy640x480_32bit(benchmark::State &state) {
	Bench::copyBytes(state, (size_t)kW * kH * 4);
}
BENCHMARK(BM_PlainCopy640x480_32bit);

} // End of anonymous namespace
