// Blit and conversion speed, each beside a plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>
#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "common/array.h"

namespace {

Graphics::Surface makeClut(int w, int h) {
	Graphics::Surface s;
	s.create((int16)w, (int16)h, Graphics::PixelFormat::createFormatCLUT8());
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			s.setPixel(x, y, (uint32)((x * 7 + y * 3) & 0xFF));
	return s;
}

void memcpyOf(benchmark::State &state, size_t bytes) {
	Common::Array<byte> a(bytes, 1), b(bytes, 0);
	for (auto _ : state) {
		memcpy(b.data(), a.data(), bytes);
		benchmark::DoNotOptimize(b.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * bytes);
}

void BM_BlitClut8Opaque320x200(benchmark::State &state) {
	Graphics::Surface src = makeClut(320, 200);
	Graphics::ManagedSurface dst(320, 200);
	for (auto _ : state) {
		dst.blitFrom(src);
		benchmark::DoNotOptimize(dst.getPixels());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 320 * 200);
	src.free();
}
BENCHMARK(BM_BlitClut8Opaque320x200);

void BM_Memcpy320x200(benchmark::State &state) {
	memcpyOf(state, 320 * 200);
}
BENCHMARK(BM_Memcpy320x200);

void BM_BlitClut8Transparent320x200(benchmark::State &state) {
	Graphics::Surface src = makeClut(320, 200);
	Graphics::ManagedSurface dst(320, 200);
	for (auto _ : state) {
		dst.transBlitFrom(src, Common::Point(0, 0), 0);
		benchmark::DoNotOptimize(dst.getPixels());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 320 * 200);
	src.free();
}
BENCHMARK(BM_BlitClut8Transparent320x200);

void BM_ConvertClut8ToRgba32_640x480(benchmark::State &state) {
	Graphics::Surface src = makeClut(640, 480);
	byte pal[768];
	for (int i = 0; i < 768; i++)
		pal[i] = (byte)(i * 5);
	Graphics::ManagedSurface dst(640, 480, Graphics::PixelFormat::createFormatRGBA32());
	for (auto _ : state) {
		dst.blitFrom(src, pal);
		benchmark::DoNotOptimize(dst.getPixels());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 4);
	src.free();
}
BENCHMARK(BM_ConvertClut8ToRgba32_640x480);

void BM_Memcpy640x480x4(benchmark::State &state) {
	memcpyOf(state, 640 * 480 * 4);
}
BENCHMARK(BM_Memcpy640x480x4);

void BM_ConvertToNewSurfaceClut8ToRgba32_640x480(benchmark::State &state) {
	Graphics::Surface src = makeClut(640, 480);
	byte pal[768] = {0};
	for (auto _ : state) {
		Graphics::Surface *s = src.convertTo(Graphics::PixelFormat::createFormatRGBA32(), pal);
		benchmark::DoNotOptimize(s->getPixels());
		s->free();
		delete s;
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 4);
	src.free();
}
BENCHMARK(BM_ConvertToNewSurfaceClut8ToRgba32_640x480);

} // End of anonymous namespace
