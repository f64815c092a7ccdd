/*
 * Collects the areas drawn on a surface and copies them to the host screen once a frame. Drawing
 * leaves a pending rectangle that is moved into the dirty list only when the list is needed, so
 * code reading _dirtyRects must call reportPendingDirty first.
 */
#include "graphics/screen.h"
#include "common/system.h"

namespace Graphics {

Screen::Screen() : ManagedSurface() {
	setKeepsDirtyList();
	if (g_system)
		create(g_system->getWidth(), g_system->getHeight(), g_system->getScreenFormat());
	// A new screen starts with nothing dirty, so update copies only what is marked from here on.
	clearDirtyRects();
}

Screen::Screen(int16 width, int16 height) : ManagedSurface() {
	setKeepsDirtyList();
	create(width, height);
	clearDirtyRects();
}

Screen::Screen(int16 width, int16 height, const PixelFormat &pixelFormat) : ManagedSurface() {
	setKeepsDirtyList();
	create(width, height, pixelFormat);
	clearDirtyRects();
}

void Screen::reportPendingDirty() const {
	// Already inside the screen when its pixels were drawn.
	if (!_pendingDirty.isEmpty()) {
		_reportedDirty = _dirtyRects.add(_pendingDirty);
		_pendingDirty = Common::Rect();
	}
}

void Screen::addDirtyRect(const Common::Rect &r) {
	// Flushed first so that _reportedDirty ends up holding the result for r, not for the older
	// area.
	reportPendingDirty();
	Common::Rect c = r;
	c.clip(getBounds());
	_reportedDirty = _dirtyRects.add(c);
}

void Screen::updateScreen(const Common::Rect &r) {
	Common::Rect c = r;
	c.clip(getBounds());
	if (!g_system || c.isEmpty() || !getPixels())
		return;
	g_system->copyRectToScreen(getBasePtr(c.left, c.top), pitch, c.left, c.top, c.width(), c.height());
}

void Screen::update() {
	// Without this the latest drawing would miss the frame and then be dropped by clearDirtyRects.
	reportPendingDirty();
	for (const Common::Rect &r : _dirtyRects)
		updateScreen(r);
	clearDirtyRects();
	if (g_system)
		g_system->updateScreen();
}

void Screen::setPalette(const byte *colors, uint start, uint num) {
	ManagedSurface::setPalette(colors, start, num);
	// The start check keeps 256 - start from wrapping; start 250 with num 10 passes on 6 entries.
	if (g_system && g_system->getPaletteManager() && colors && start < 256)
		g_system->getPaletteManager()->setPalette(colors, start, MIN(num, 256 - start));
}

void Screen::getPalette(byte *colors, uint start, uint num) const {
	if (!colors || start >= 256)
		return;
	num = MIN(num, 256 - start);
	if (g_system && g_system->getPaletteManager())
		g_system->getPaletteManager()->grabPalette(colors, start, num);
	else
		grabPalette(colors, start, num);
}

void Screen::clearPalette() {
	byte black[256 * 3];
	memset(black, 0, sizeof(black));
	setPalette(black, 0, 256);
}

} // End of namespace Graphics
