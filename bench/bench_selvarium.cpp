// A frame of the selvarium demo game (tick, draw and present) for each sixtieth of a second of
// game time, with every frame presented in it, and the panorama projection of a 640x480 view
// from a 360-degree picture (turning, or still over a changing picture), each beside a plain
// copy of a frame of its size.
#include "bench.h"
#include "demo_frames.h"

#include <math.h>

#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "common/memstream.h"

#include "fixtures/demo_game.h"
#include "fixtures/picture_writer.h"
#include "selvarium/detection.h"
#include "selvarium/metaengine.h"
#include "selvarium/vr.h"

namespace {

const int kW = 640, kH = 480;

void BM_SelvariumDemoFrame(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopy640x480_32bit", 2);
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

// A scene change's picture: a whole 360-degree picture file read and decoded into the 16-bit
// picture of 256x6144 pixels, beside a plain copy of those pixels.
void BM_DecodeCubePicture16bit(benchmark::State &state) {
	Bench::floorIs(state, "BM_PlainCopyCube16bit");
	SelvariumTest::RGBPicture panorama(512, 256);
	for (int y = 0; y < panorama.h; y++)
		for (int x = 0; x < panorama.w; x++)
			panorama.pixels[(uint32)(y * panorama.w + x)] = (uint32)((x * 7) & 0xFF) << 16 | (uint32)((y * 5) & 0xFF) << 8 |
			                                                 (uint32)(((x ^ y) * 3) & 0xFF);
	const Common::Array<byte> file = SelvariumTest::cubePictureFile(panorama);
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	for (auto _ : state) {
		Common::MemoryReadStream stream(file.data(), file.size());
		Selvarium::VR vr = Selvarium::VR::loadStatic(format, stream);
		benchmark::DoNotOptimize(vr.surface->getPixels());
	}
}
BENCHMARK(BM_DecodeCubePicture16bit);

void BM_PlainCopyCube16bit(benchmark::State &state) {
	Bench::copyBytes(state, (size_t)256 * 6144 * 2);
}
BENCHMARK(BM_PlainCopyCube16bit);

} // End of anonymous namespace
