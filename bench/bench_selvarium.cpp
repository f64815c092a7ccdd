// The panorama projection of a 640x480 view from a 360-degree picture, beside a plain copy of
// the same number of pixels.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include "common/array.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "selvarium/vr.h"

namespace {

const int kW = 640, kH = 480;

template<typename PixelType>
void renderView(benchmark::State &state, const Graphics::PixelFormat &format) {
	Selvarium::VR vr;
	vr.vr = true;
	vr.surface.reset(new Graphics::ManagedSurface(256, 6144, format));
	for (int y = 0; y < 6144; y++)
		for (int x = 0; x < 256; x++)
			vr.surface->setPixel(x, y, format.RGBToColor((uint8)x, (uint8)y, (uint8)(x ^ y)));
	Graphics::Screen screen(kW, kH, format);
	// A view that crosses face seams, turning a little every frame.
	float ax = 0.7f;
	for (auto _ : state) {
		vr.render(screen, ax, -1.2f, (float)M_PI / 2, 0.016f, nullptr);
		ax += 0.001f;
		benchmark::DoNotOptimize(screen.getPixels());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * kW * kH);
}

void copyOf(benchmark::State &state, size_t bytesPerPixel) {
	size_t bytes = (size_t)kW * kH * bytesPerPixel;
	Common::Array<byte> a(bytes, 1), b(bytes, 0);
	for (auto _ : state) {
		memcpy(b.data(), a.data(), bytes);
		benchmark::DoNotOptimize(b.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * kW * kH);
}

void BM_PanoramaView640x480_16bit(benchmark::State &state) {
	renderView<uint16>(state, Graphics::PixelFormat::createFormatRGB565());
}
BENCHMARK(BM_PanoramaView640x480_16bit);

void BM_PlainCopy640x480_16bit(benchmark::State &state) {
	copyOf(state, 2);
}
BENCHMARK(BM_PlainCopy640x480_16bit);

void BM_PanoramaView640x480_32bit(benchmark::State &state) {
	renderView<uint32>(state, Graphics::PixelFormat::createFormatARGB32());
}
BENCHMARK(BM_PanoramaView640x480_32bit);

void BM_PlainCopy640x480_32bit(benchmark::State &state) {
	copyOf(state, 4);
}
BENCHMARK(BM_PlainCopy640x480_32bit);

} // End of anonymous namespace
