// Video playback: AVI files of the video folder, each with an optional BMP of the same name
// as its backdrop and palette source, drawn onto the game's 8-bit screen.

#include "vemra/vemra.h"

#include "common/archive.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/system.h"
#include "graphics/palette.h"
#include "graphics/screen.h"
#include "image/bmp.h"
#include "video/avi_decoder.h"

namespace Vemra {

// Plays an AVI on the 8-bit screen in front of a still backdrop, which comes from the BMP or from
// a copy of the screen. 8-bit videos bring their own palette: at each palette change playVideo
// installs it and has surfacePaletteRemap redraw the backdrop in the nearest new colours, then
// draws the frame on top. Videos of other depths are dithered to the screen's palette instead, so
// the backdrop is drawn once before the loop. The backdrop pointers refer to locals of playVideo,
// which have to live until the loop ends.
void VemraEngine::surfacePaletteRemap(Graphics::Surface *dst, const byte *dstPalette, const Graphics::Surface *src,
                                      const byte *srcPalette, uint32 srcCount) {
	if (!dst || !src || !dstPalette || !srcPalette || src->format.bytesPerPixel != 1 || dst->format.bytesPerPixel != 1)
		return;
	Graphics::PaletteLookup lookup(dstPalette, 256);
	byte map[256];
	// Indexes from srcCount on have no entry in srcPalette, so they are not looked up and become
	// colour 0.
	for (uint32 i = 0; i < 256; i++)
		map[i] = i < srcCount ? lookup.findBestColor(srcPalette[i * 3], srcPalette[i * 3 + 1], srcPalette[i * 3 + 2],
		                                             Graphics::kColorDistanceEuclidean)
		                      : 0;
	const int w = MIN(dst->w, src->w), h = MIN(dst->h, src->h);
	for (int y = 0; y < h; y++) {
		const byte *s = (const byte *)src->getBasePtr(0, y);
		byte *d = (byte *)dst->getBasePtr(0, y);
		for (int x = 0; x < w; x++)
			d[x] = map[s[x]];
	}
}

bool VemraEngine::playVideo(const Common::String &name, Common::Point pos, Common::Point size) {
	if (shouldQuit() || !screen)
		return false;
	const Common::String folder = videoDir.empty() ? Common::String() : videoDir + "/";
	const Common::Path bmpPath(folder + name + ".bmp", '/');
	const Common::Path aviPath(folder + name + ".avi", '/');
	if (!SearchMan.hasFile(aviPath))
		return false;

	// The backdrop: the picture beside the video, or a copy of the screen.
	::Image::BitmapDecoder bitmap;
	const Graphics::Surface *backdrop = nullptr;
	const byte *backdropPalette = nullptr;
	uint32 backdropColours = 0;
	Graphics::Surface screenCopy;
	byte screenPalette[768];
	bool fromBitmap = false;
	{
		Common::File bmp;
		// Only an 8-bit picture with a palette qualifies, because the remap works on colour
		// indexes; any other result falls back to the screen copy.
		if (bmp.open(bmpPath) && bitmap.loadStream(bmp) && bitmap.getSurface() &&
		    bitmap.getSurface()->format.bytesPerPixel == 1 && bitmap.getPalette()) {
			backdrop = bitmap.getSurface();
			backdropPalette = bitmap.getPalette();
			backdropColours = bitmap.getPaletteColorCount();
			fromBitmap = true;
		}
	}
	if (!fromBitmap) {
		screenCopy.copyFrom(screen->rawSurface());
		screen->getPalette(screenPalette);
		backdrop = &screenCopy;
		backdropPalette = screenPalette;
		backdropColours = 256;
	}

	Common::ScopedPtr<Common::File> avi(new Common::File());
	Video::AVIDecoder decoder;
	// release() hands the file to the decoder, which owns it from then on; if open fails, the
	// scoped pointer still deletes it.
	if (!avi->open(aviPath) || !decoder.loadStream(avi.release())) {
		screenCopy.free();
		return false;
	}
	decoder.start();
	// A video without sound runs on the clock: while the host's menu or a message holds the
	// game, it stands still with it rather than racing through the time after.
	struct ActiveVideo {
		// Declared after the decoder, so it is destroyed first and activeVideo never outlives the
		// object it points to.
		ActiveVideo(VemraEngine &e, Video::VideoDecoder &d) : engine(e) {
			engine.activeVideo = &d;
			if (engine.isPaused())
				d.pauseVideo(true);
		}
		~ActiveVideo() { engine.activeVideo = nullptr; }
		VemraEngine &engine;
	} active(*this, decoder);
	// One side of 0 or less is enough to select the video's own width and height.
	if (size.x <= 0 || size.y <= 0)
		size = Common::Point((int16)decoder.getWidth(), (int16)decoder.getHeight());

	bool dithered = false;
	if (decoder.getPixelFormat().bytesPerPixel != 1) {
		if (fromBitmap) {
			usePalette(backdropPalette, (int)MIN<uint32>(backdropColours, 256), 0, false);
			screen->blitFrom(*backdrop, Common::Point(0, 0));
			screen->addDirtyRect(screen->getBounds());
		}
		byte pal[768];
		// Read after the backdrop's palette was applied, so the frames are dithered to the colours
		// the backdrop uses.
		screen->getPalette(pal);
		decoder.setDitheringPalette(pal);
		decoder.setOutputPixelFormat(Graphics::PixelFormat::createFormatCLUT8());
		dithered = true;
	}

	while (!decoder.endOfVideo() && !eventsSkip(true)) {
		if (decoder.needsUpdate()) {
			const Graphics::Surface *frame = decoder.decodeNextFrame();
			if (!dithered && decoder.hasDirtyPalette()) {
				const byte *videoPalette = decoder.getPalette();
				screen->setPalette(videoPalette, 0, 256);
				// Remaps from the untouched backdrop, not from the screen, so repeated palette
				// changes do not add up rounding errors. It overwrites the video area too, hence
				// the frame is drawn afterwards.
				surfacePaletteRemap(screen->surfacePtr(), videoPalette, backdrop, backdropPalette, backdropColours);
				screen->addDirtyRect(screen->getBounds());
			}
			if (frame && frame->format.bytesPerPixel == 1) {
				const int16 w = MIN<int16>(size.x, frame->w), h = MIN<int16>(size.y, frame->h);
				Common::Rect to(pos.x, pos.y, pos.x + w, pos.y + h);
				to.clip(screen->getBounds());
				// The source shifts with the clipping: with pos.x = -10 and a width of 320, to
				// covers 0..310 and from covers 10..320.
				const Common::Rect from(to.left - pos.x, to.top - pos.y, to.right - pos.x, to.bottom - pos.y);
				if (!to.isEmpty()) {
					screen->blitFrom(*frame, from, Common::Point(to.left, to.top));
					screen->addDirtyRect(to);
				}
				screen->update();
			}
		} else {
			_system->updateScreen();
		}
		_system->delayMillis(1);
	}
	decoder.stop();
	// The earlier returns need no such call, as they leave before the palette is touched.
	setPaletteCurrentGS();
	screenCopy.free();
	return true;
}

} // End of namespace Vemra
