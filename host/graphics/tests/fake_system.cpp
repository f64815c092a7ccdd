/*
 * Keeps screen, palettes and cursor state in memory so that a test can read back what drawing code
 * sent. Copies reach _screen clipped, while their rectangles are logged as requested, and
 * grabScreenRGB() turns the screen into RGB bytes through _palette or the pixel format. The
 * constructor takes over g_system and the destructor puts the former one back, so nested instances
 * have to end in reverse order of creation.
 */
#include "fake_system.h"

namespace GraphicsTest {

FakeSystem::FakeSystem(int w, int h, const Graphics::PixelFormat &f) {
	memset(_palette, 0, sizeof(_palette));
	memset(_cursorPalette, 0, sizeof(_cursorPalette));
	initSize(w, h, &f);
	_previous = g_system;
	g_system = this;
}

FakeSystem::~FakeSystem() {
	_screen.free();
	g_system = _previous;
}

void FakeSystem::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	// create() frees nothing itself, so the old pixels have to go first or a resize would leak
	// them.
	_screen.free();
	_screen.create((int16)width, (int16)height, format ? *format : Graphics::PixelFormat::createFormatCLUT8());
}

Common::List<Graphics::PixelFormat> FakeSystem::getSupportedFormats() const {
	Common::List<Graphics::PixelFormat> l;
	l.push_back(_screen.format);
	return l;
}

void FakeSystem::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	// Logged before clipping: 10 columns at x = 315 on a 320-wide screen give right = 325, though
	// only 5 are drawn.
	_copies.push_back(Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)));
	_screen.copyRectToSurface(buf, pitch, x, y, w, h);
}

bool FakeSystem::grabScreenRGB(Common::Array<byte> &rgb, int &w, int &h) {
	w = _screen.w;
	h = _screen.h;
	rgb.resize((uint32)w * h * 3);
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++) {
			uint32 v = _screen.getPixel(x, y);
			byte *d = &rgb[(uint32)(y * w + x) * 3];
			if (_screen.format.isCLUT8())
				memcpy(d, _palette + v * 3, 3);
			else
				_screen.format.colorToRGB(v, d[0], d[1], d[2]);
		}
	return true;
}

void FakeSystem::setPalette(const byte *colors, uint start, uint num) {
	memcpy(_palette + start * 3, colors, num * 3);
}

void FakeSystem::grabPalette(byte *colors, uint start, uint num) const {
	memcpy(colors, _palette + start * 3, num * 3);
}

bool FakeSystem::showMouse(bool visible) {
	bool old = _mouseVisible;
	_mouseVisible = visible;
	return old;
}

void FakeSystem::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale,
                                const Graphics::PixelFormat *format, const byte *) {
	_cursorCalls++;
	int bpp = format ? format->bytesPerPixel : 1;
	_cursorPixels.clear();
	// The pixels are copied, so the caller may reuse buf; a null buf leaves the list empty while
	// the size is still stored.
	if (buf)
		_cursorPixels.assign((const byte *)buf, (const byte *)buf + w * h * bpp);
	_cursorW = w;
	_cursorH = h;
	_cursorHotX = hotspotX;
	_cursorHotY = hotspotY;
	_cursorKey = keycolor;
	_cursorDontScale = dontScale;
	_cursorTrueColor = format != nullptr;
}

void FakeSystem::setCursorPalette(const byte *colors, uint start, uint num) {
	memcpy(_cursorPalette + start * 3, colors, num * 3);
}

void FakeSystem::setFeatureState(Feature f, bool enable) {
	if (f == kFeatureCursorPalette)
		_cursorPaletteOn = enable;
}

} // End of namespace GraphicsTest
