// Blit, conversion, drawing and frame presentation speed, each beside a plain memcpy of the same
// number of bytes (or direct writes of the same pixels).
#include "bench.h"
#include "backends/backends.h"
#include "backends/headless/headless-system.h"
#include "common/system.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "common/array.h"
#include "common/ptr.h"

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
	Bench::copyBytes(state, bytes);
}

void BM_BlitClut8Opaque320x200(benchmark::State &state) {
	Graphics::Surface src = makeClut(320, 200);
	Graphics::ManagedSurface dst(320, 200);
	Bench::floorIs(state, "BM_Memcpy320x200");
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
	Bench::floorIs(state, "BM_Memcpy320x200");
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
	Bench::floorIs(state, "BM_Memcpy640x480x4", 2);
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
	Bench::floorIs(state, "BM_Memcpy640x480x4");
	for (auto _ : state) {
		const Common::ScopedPtr<Graphics::Surface> s(src.convertTo(Graphics::PixelFormat::createFormatRGBA32(), pal));
		benchmark::DoNotOptimize(s->getPixels());
		s->free();
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 4);
	src.free();
}
BENCHMARK(BM_ConvertToNewSurfaceClut8ToRgba32_640x480);

// --- Frame presentation: an 8-bit 640x480 screen composed into the 32-bit frame ---

// A headless system of 640x480 8-bit with a picture and a palette, installed while it lives.
struct PresentedScreen {
	Backends::HeadlessSystem *sys;
	PresentedScreen() : sys(Backends::createHeadlessSystem()) {
		Backends::installSystem(sys);
		sys->initSize(640, 480);
		Graphics::Surface pic = makeClut(640, 480);
		sys->copyRectToScreen(pic.getPixels(), pic.pitch, 0, 0, 640, 480);
		pic.free();
		byte pal[768];
		for (int i = 0; i < 768; i++)
			pal[i] = (byte)(i * 5);
		sys->getPaletteManager()->setPalette(pal, 0, 256);
		sys->updateScreen();
	}
	~PresentedScreen() { Backends::uninstallSystem(true); }
};

void BM_PresentChangedFrame640x480(benchmark::State &state) {
	PresentedScreen screen;
	Bench::floorIs(state, "BM_Memcpy640x480x4");
	for (auto _ : state) {
		// The whole screen counts as written (nothing is copied).
		screen.sys->lockScreen();
		screen.sys->unlockScreen();
		screen.sys->updateScreen();
		benchmark::DoNotOptimize(screen.sys->lastFrame().pixels.data());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_PresentChangedFrame640x480);

// A changed 640x480 frame of a 16-bit (5-6-5) screen, whose pixels vary over every value.
void BM_PresentChangedFrame640x480_16bit(benchmark::State &state) {
	Backends::HeadlessSystem *sys = Backends::createHeadlessSystem();
	Backends::installSystem(sys);
	const Graphics::PixelFormat format = Graphics::PixelFormat::createFormatRGB565();
	sys->initSize(640, 480, &format);
	Graphics::Surface *screen = sys->lockScreen();
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			screen->setPixel(x, y, (uint32)((x * 37 + y * 1031) & 0xFFFF));
	sys->unlockScreen();
	sys->updateScreen();
	Bench::floorIs(state, "BM_Memcpy640x480x4", 2);
	for (auto _ : state) {
		sys->lockScreen();
		sys->unlockScreen();
		sys->updateScreen();
		benchmark::DoNotOptimize(sys->lastFrame().pixels.data());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480 * 4);
	Backends::uninstallSystem(true);
}
BENCHMARK(BM_PresentChangedFrame640x480_16bit);

// A 24 x 40 sprite on a 320 x 200 8-bit screen moved a pixel right and back, a frame each: each
// frame copies the 25 x 40 box around both places to the screen and presents it; against a copy
// of the frame's pixels in that box.
void BM_PresentMovedSprite320x200(benchmark::State &state) {
	Backends::HeadlessSystem *sys = Backends::createHeadlessSystem();
	Backends::installSystem(sys);
	sys->initSize(320, 200);
	Graphics::Surface frames[2] = { makeClut(320, 200), makeClut(320, 200) };
	for (int k = 0; k < 2; k++)
		for (int y = 0; y < 40; y++)
			memset(frames[k].getBasePtr(100 + k, 80 + y), 200 + y % 8, 24);
	sys->copyRectToScreen(frames[0].getPixels(), frames[0].pitch, 0, 0, 320, 200);
	byte pal[768];
	for (int i = 0; i < 768; i++)
		pal[i] = (byte)(i * 5);
	sys->getPaletteManager()->setPalette(pal, 0, 256);
	sys->updateScreen();
	Bench::floorIs(state, "BM_Memcpy25x40x4");
	int k = 0;
	for (auto _ : state) {
		k ^= 1;
		sys->copyRectToScreen(frames[k].getBasePtr(100, 80), frames[k].pitch, 100, 80, 25, 40);
		sys->updateScreen();
		benchmark::DoNotOptimize(sys->lastFrame().pixels.data());
	}
	frames[0].free();
	frames[1].free();
	Backends::uninstallSystem(true);
}
BENCHMARK(BM_PresentMovedSprite320x200);

void BM_Memcpy25x40x4(benchmark::State &state) {
	memcpyOf(state, 25 * 40 * 4);
}
BENCHMARK(BM_Memcpy25x40x4);

// A 320 x 200 8-bit screen presented whole each frame, as a scene is entered or a fade begins:
// the whole screen copied to the host screen and presented, against a copy of the frame's
// 32-bit pixels. The pictures alternate between two whose every row differs; the palette is a
// palette of many colours, one all black, or alternates between two palettes whose every entry
// differs (the picture then copied again as it is).
enum WholeScreen { kNewPicture, kNewPictureAtBlack, kNewPalette };

void presentWholeScreens(benchmark::State &state, WholeScreen what) {
	Backends::HeadlessSystem *sys = Backends::createHeadlessSystem();
	Backends::installSystem(sys);
	sys->initSize(320, 200);
	Graphics::Surface pictures[2] = { makeClut(320, 200), makeClut(320, 200) };
	for (int y = 0; y < 200; y++)
		for (int x = 0; x < 320; x++)
			*(byte *)pictures[1].getBasePtr(x, y) = (byte)(*(const byte *)pictures[0].getBasePtr(x, y) + 1 + (x + y) % 7);
	byte palettes[2][768];
	for (int i = 0; i < 768; i++) {
		palettes[0][i] = what == kNewPictureAtBlack ? 0 : (byte)(i * 5);
		palettes[1][i] = (byte)(i * 5 + 1);
	}
	sys->getPaletteManager()->setPalette(palettes[0], 0, 256);
	sys->copyRectToScreen(pictures[0].getPixels(), pictures[0].pitch, 0, 0, 320, 200);
	sys->updateScreen();
	Bench::floorIs(state, "BM_Memcpy320x200x4");
	int k = 0;
	for (auto _ : state) {
		k ^= 1;
		const Graphics::Surface &picture = pictures[what == kNewPalette ? 0 : k];
		if (what == kNewPalette)
			sys->getPaletteManager()->setPalette(palettes[k], 0, 256);
		sys->copyRectToScreen(picture.getPixels(), picture.pitch, 0, 0, 320, 200);
		sys->updateScreen();
		benchmark::DoNotOptimize(sys->lastFrame().pixels.data());
	}
	state.SetBytesProcessed((int64_t)state.iterations() * 320 * 200 * 4);
	pictures[0].free();
	pictures[1].free();
	Backends::uninstallSystem(true);
}

void BM_PresentNewPicture320x200(benchmark::State &state) {
	presentWholeScreens(state, kNewPicture);
}
BENCHMARK(BM_PresentNewPicture320x200);

void BM_PresentNewPictureAtBlackPalette320x200(benchmark::State &state) {
	presentWholeScreens(state, kNewPictureAtBlack);
}
BENCHMARK(BM_PresentNewPictureAtBlackPalette320x200);

void BM_PresentNewPalette320x200(benchmark::State &state) {
	presentWholeScreens(state, kNewPalette);
}
BENCHMARK(BM_PresentNewPalette320x200);

void BM_Memcpy320x200x4(benchmark::State &state) {
	memcpyOf(state, 320 * 200 * 4);
}
BENCHMARK(BM_Memcpy320x200x4);

void BM_PresentUnchangedFrame640x480(benchmark::State &state) {
	PresentedScreen screen;
	Bench::floorIs(state, "BM_PresentChangedFrame640x480");
	for (auto _ : state) {
		screen.sys->updateScreen();
		benchmark::DoNotOptimize(screen.sys->lastFrame().pixels.data());
	}
}
BENCHMARK(BM_PresentUnchangedFrame640x480);

// --- Drawing pixel by pixel on a screen that keeps dirty rectangles ---

// A 200x50 box, row by row.
void BM_SetPixelBox200x50(benchmark::State &state) {
	Graphics::Screen screen(320, 200);
	Bench::floorsAre(state, "BM_DirectWritesBox200x50", 0, "BM_PixelByPixelWritesBox200x50", 2);
	for (auto _ : state) {
		for (int y = 0; y < 50; y++)
			for (int x = 0; x < 200; x++)
				screen.setPixel(60 + x, 70 + y, (uint32)(x ^ y));
		benchmark::ClobberMemory();
		screen.clearDirtyRects();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * 200 * 50);
}
BENCHMARK(BM_SetPixelBox200x50);

void BM_DirectWritesBox200x50(benchmark::State &state) {
	Graphics::Screen screen(320, 200);
	for (auto _ : state) {
		for (int y = 0; y < 50; y++) {
			byte *row = (byte *)screen.getBasePtr(60, 70 + y);
			for (int x = 0; x < 200; x++)
				row[x] = (byte)(x ^ y);
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * 200 * 50);
}
BENCHMARK(BM_DirectWritesBox200x50);

// The same box written one pixel at a time with its bounds test, in a loop the compiler keeps
// scalar (the floor above becomes vector stores): what a per-pixel write costs at the least.
void BM_PixelByPixelWritesBox200x50(benchmark::State &state) {
	Graphics::Screen screen(320, 200);
	const Graphics::Surface &s = screen.rawSurface();
	Bench::floorIs(state, "BM_DirectWritesBox200x50");
	for (auto _ : state) {
		for (int y = 0; y < 50; y++)
			for (int x = 0; x < 200; x++) {
				const int px = 60 + x, py = 70 + y;
				if ((uint)px >= (uint)s.w || (uint)py >= (uint)s.h)
					continue;
				byte *p = (byte *)s.pixels + (ptrdiff_t)py * s.pitch + px;
				*p = (byte)(x ^ y);
				benchmark::DoNotOptimize(p);
			}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * 200 * 50);
}
BENCHMARK(BM_PixelByPixelWritesBox200x50);

// Scattered single pixels: 8 times as many must cost 8 times as much.
void scatteredPixels(benchmark::State &state, int count) {
	Graphics::Screen screen(640, 480);
	for (auto _ : state) {
		uint32 r = 1;
		for (int i = 0; i < count; i++) {
			r = r * 1103515245u + 12345u;
			screen.setPixel((int)((r >> 8) % 640), (int)((r >> 20) % 480), 7);
		}
		benchmark::ClobberMemory();
		screen.clearDirtyRects();
	}
	state.SetItemsProcessed((int64_t)state.iterations() * count);
}

void BM_ScatteredPixels250(benchmark::State &state) {
	scatteredPixels(state, 250);
}
BENCHMARK(BM_ScatteredPixels250);

void BM_ScatteredPixels2000(benchmark::State &state) {
	Bench::floorIs(state, "BM_ScatteredPixels250");
	scatteredPixels(state, 2000);
}
BENCHMARK(BM_ScatteredPixels2000);

} // End of anonymous namespace
