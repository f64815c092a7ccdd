/*
 * Declares an OSystem that needs no window, input or real clock: drawing calls land in a Surface,
 * palette calls in byte arrays, and the rest are counted, answered with a fixed value or ignored.
 * The object also serves as its own palette manager. The recording fields are public, so a test
 * can run graphics code and then compare them, or set _now beforehand.
 */
#ifndef GRAPHICS_TESTS_FAKE_SYSTEM_H
#define GRAPHICS_TESTS_FAKE_SYSTEM_H

#include "common/system.h"
#include "common/array.h"
#include "graphics/surface.h"

namespace GraphicsTest {

// A minimal host system for the graphics tests: a screen surface, one palette, a clock that
// only moves when delayMillis is called or a test advances it, and a record of what the
// graphics code passed to it. Installs itself as g_system while it lives.
class FakeSystem : public OSystem, public PaletteManager {
public:
	FakeSystem(int w = 320, int h = 200, const Graphics::PixelFormat &f = Graphics::PixelFormat::createFormatCLUT8());
	~FakeSystem() override;

	// Graphics
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	Graphics::PixelFormat getScreenFormat() const override { return _screen.format; }
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	int16 getWidth() override { return _screen.w; }
	int16 getHeight() override { return _screen.h; }
	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	// Hands out the live screen, so drawing through it takes effect at once, adds no entry to
	// _copies and leaves nothing for unlockScreen() to do.
	Graphics::Surface *lockScreen() override { return &_screen; }
	void unlockScreen() override {}
	void fillScreen(uint32 col) override { _screen.fillRect(_screen.getBounds(), col); }
	void fillScreen(const Common::Rect &r, uint32 col) override { _screen.fillRect(r, col); }
	void updateScreen() override { _updates++; }
	void setShakePos(int, int) override {}
	PaletteManager *getPaletteManager() override { return this; }
	bool grabScreenRGB(Common::Array<byte> &rgb, int &w, int &h) override;

	// Palette
	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) const override;

	// Mouse
	bool showMouse(bool visible) override;
	bool isMouseVisible() const override { return _mouseVisible; }
	void warpMouse(int, int) override {}
	bool lockMouse(bool) override { return false; }
	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor, bool dontScale = false,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;
	void setFeatureState(Feature f, bool enable) override;

	// Time
	uint32 getMillis(bool = false) override { return _now; }
	// Returns without waiting: delays of 10 and 20 ms move getMillis() on by 30 and leave both
	// values in _delays.
	void delayMillis(uint msecs) override {
		_now += msecs;
		_delays.push_back(msecs);
	}
	void getTimeAndDate(TimeDate &td, bool = false) const override { memset(&td, 0, sizeof(td)); }

	// Code run on this system has to do without these managers, since each getter gives null.
	Common::EventManager *getEventManager() override { return nullptr; }
	Common::TimerManager *getTimerManager() override { return nullptr; }
	Audio::Mixer *getMixer() override { return nullptr; }
	Common::SaveFileManager *getSavefileManager() override { return nullptr; }
	void quit() override {}
	void logMessage(int, const char *) override {}

	Graphics::Surface _screen;
	// 256 RGB triples, so colour i starts at byte i * 3.
	byte _palette[768];
	int _updates = 0;
	Common::Array<Common::Rect> _copies;
	uint32 _now = 0;
	Common::Array<uint> _delays;

	bool _mouseVisible = false;
	int _cursorCalls = 0;
	Common::Array<byte> _cursorPixels;
	uint _cursorW = 0, _cursorH = 0;
	int _cursorHotX = 0, _cursorHotY = 0;
	uint32 _cursorKey = 0;
	bool _cursorDontScale = false;
	// Set when the last setMouseCursor() call passed a format; otherwise _cursorPixels holds one
	// byte per pixel.
	bool _cursorTrueColor = false;
	byte _cursorPalette[768];
	bool _cursorPaletteOn = false;

private:
	// The g_system found at construction, kept for the destructor to put back; not owned.
	OSystem *_previous;
};

} // End of namespace GraphicsTest

#endif
