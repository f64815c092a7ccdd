// Pictures drawn from an archive in one call: load, draw (opaque, or leaving colour 0 out), and
// let the decoder go. The picture's palette is not applied.

#include "common/textconsole.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/screen.h"

namespace Frellington {

// The picture goes to the caller's surface through drawSurfaceIntern(); the screen takes no part.
// A null archive ends in error(), which does not return, so the load below runs with an archive in
// hand.
void FrellingtonEngine::drawImageToSurfaceIntern(GxlArchive *archive, const char *name, Graphics::Surface *surface, int x, int y,
                                                 bool transparent) {
	if (!archive)
		error("drawImageToSurfaceIntern() No archive open for '%s'", name);
	// The scoped pointer owns the decoder, and getSurface() lends the decoder's own pixels: the
	// drawing has to be finished before this function returns and frees them.
	Common::ScopedPtr<Image::PCXDecoder> decoder = archive->loadImage(name);
	drawSurfaceIntern(surface, decoder->getSurface(), x, y, transparent);
}

void FrellingtonEngine::drawImageToScreenIntern(GxlArchive *archive, const char *name, int x, int y, bool transparent) {
	if (!archive)
		error("drawImageToScreenIntern() No archive open for '%s'", name);
	Common::ScopedPtr<Image::PCXDecoder> decoder = archive->loadImage(name);
	// The screen has a method of its own for either way of drawing, where a plain surface takes
	// the choice as a flag.
	if (transparent)
		_screen->drawSurfaceTransparent(decoder->getSurface(), x, y);
	else
		_screen->drawSurface(decoder->getSurface(), x, y);
}

void FrellingtonEngine::drawImageToSurface(GxlArchive *archive, const char *name, Graphics::Surface *surface, int x, int y) {
	drawImageToSurfaceIntern(archive, name, surface, x, y, false);
}

void FrellingtonEngine::drawImageToScreen(GxlArchive *archive, const char *name, int x, int y) {
	drawImageToScreenIntern(archive, name, x, y, false);
}

// Needs an open room archive: while _roomGxl is null this ends in error(). The target is the 320
// by 150 picture made in run(), not the screen.
void FrellingtonEngine::drawRoomImageToBackground(const char *name, int x, int y) {
	drawImageToSurfaceIntern(_roomGxl.get(), name, _backgroundSurface.get(), x, y, false);
}

// For pieces laid over a background already drawn: where the piece has colour 0, the background
// stays as it was.
void FrellingtonEngine::drawRoomImageToBackgroundTransparent(const char *name, int x, int y) {
	drawImageToSurfaceIntern(_roomGxl.get(), name, _backgroundSurface.get(), x, y, true);
}

void FrellingtonEngine::drawRoomImageToScreen(const char *name, int x, int y) {
	drawImageToScreenIntern(_roomGxl.get(), name, x, y, false);
}

void FrellingtonEngine::drawRoomImageToSurface(const char *name, Graphics::Surface *surface, int x, int y) {
	drawImageToSurfaceIntern(_roomGxl.get(), name, surface, x, y, false);
}

} // End of namespace Frellington
