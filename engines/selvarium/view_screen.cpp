/*
 * Puts a view under the screen's drawing and restores it cheaply on the next frame. Drawing
 * arrives through addDirtyRect, which records it in _drawn as well as in the base class's list,
 * and layView uses that record and then empties it. Replacing or freeing the pixels drops the
 * record and the serial, so the next view is copied whole.
 */
#include "selvarium/view_screen.h"

namespace Selvarium {

ViewScreen::ViewScreen(int16 width, int16 height, const Graphics::PixelFormat &format) : Graphics::Screen(width, height, format) {
}

void ViewScreen::layView(const Graphics::ManagedSurface &view, uint32 serial) {
	Common::Rect shown = view.getBounds();
	shown.clip(getBounds());
	if (view.format != format || shown.isEmpty()) {
		// Drawn (and converted) as any other surface would be.
		copyRectToSurface(view, 0, 0, view.getBounds());
		forgetView();
		return;
	}
	// The copies below are reported to the presented list only: they are not drawing.
	Graphics::Surface &own = rawSurface();
	const Graphics::Surface &src = view.rawSurface();
	if (serial != 0 && serial == _laidSerial) {
		// Pixels still pending must be in _drawn before it is walked, or they would stay over the
		// view.
		reportPendingDirty();
		for (const Common::Rect &r : _drawn) {
			Common::Rect c = r;
			// The view may be smaller than the screen: columns 600 to 660 over a view 640 wide
			// become 600 to 640.
			c.clip(shown);
			if (c.isEmpty())
				continue;
			own.copyRectToSurface(src, c.left, c.top, c);
			Graphics::Screen::addDirtyRect(c);
		}
	} else {
		own.copyRectToSurface(src, 0, 0, shown);
		Graphics::Screen::addDirtyRect(shown);
	}
	_drawn.clear();
	_laidSerial = serial;
}

void ViewScreen::addDirtyRect(const Common::Rect &r) {
	reportPendingDirty();
	Common::Rect c = r;
	c.clip(getBounds());
	_drawn.add(c);
	Graphics::Screen::addDirtyRect(c);
}

void ViewScreen::reportPendingDirty() const {
	if (!_pendingDirty.isEmpty())
		_drawn.add(_pendingDirty);
	Graphics::Screen::reportPendingDirty();
}

void ViewScreen::clearDirtyRects() {
	// Pixels written by setPixel and not reported yet were still drawn.
	if (!_pendingDirty.isEmpty())
		_drawn.add(_pendingDirty);
	// _drawn is kept here: presenting an area does not put the view back under it.
	Graphics::Screen::clearDirtyRects();
}

void ViewScreen::setPixels(void *newPixels) {
	Graphics::Screen::setPixels(newPixels);
	forgetView();
}

void ViewScreen::create(int16 width, int16 height) {
	Graphics::Screen::create(width, height);
	forgetView();
}

void ViewScreen::create(int16 width, int16 height, const Graphics::PixelFormat &pixelFormat) {
	Graphics::Screen::create(width, height, pixelFormat);
	forgetView();
}

void ViewScreen::create(Graphics::ManagedSurface &owner, const Common::Rect &bounds) {
	Graphics::Screen::create(owner, bounds);
	forgetView();
}

void ViewScreen::free() {
	Graphics::Screen::free();
	forgetView();
}

} // End of namespace Selvarium
