#ifndef COMMON_SYSTEM_H
#define COMMON_SYSTEM_H

#include "common/array.h"
#include "common/list.h"
#include "common/str.h"
#include "common/rect.h"
#include "graphics/pixelformat.h"

namespace Audio { class Mixer; }
namespace Graphics { struct Surface; }
namespace Common {
class EventManager;
class SaveFileManager;
class TimerManager;
class Keymapper;
}
class PaletteManager;
class AudioCDManager;

struct TimeDate {
	int tm_sec;   // 0..59
	int tm_min;   // 0..59
	int tm_hour;  // 0..23
	int tm_mday;  // 1..31
	int tm_mon;   // 0..11
	int tm_year;  // years since 1900
	int tm_wday;  // 0 = Sunday
};

// The palette of the 8-bit screen. One palette serves the screen, Graphics::Screen::setPalette
// and this manager alike.
class PaletteManager {
public:
	virtual ~PaletteManager() {}
	// colors holds num RGB triples (8 bits per component) for entries start..start+num-1.
	virtual void setPalette(const byte *colors, uint start, uint num) = 0;
	virtual void grabPalette(byte *colors, uint start, uint num) const = 0;
};

// The host system: screen, input, clock, sound and save files. One instance, g_system, exists
// while a game runs; it may be absent (null) in unit tests that need no system at all.
class OSystem {
public:
	virtual ~OSystem() {}

	enum Feature {
		kFeatureFullscreenMode = 0,
		kFeatureAspectRatioCorrection = 1,
		kFeatureFilteringMode = 2,
		kFeatureCursorPalette = 3,
		kFeatureVirtualKeyboard = 4,
		kFeatureOpenGLForGame = 5
	};
	virtual bool hasFeature(Feature f) { (void)f; return false; }
	virtual void setFeatureState(Feature f, bool enable) { (void)f; (void)enable; }
	virtual bool getFeatureState(Feature f) { (void)f; return false; }

	// --- Graphics ---
	// Sets the game screen's size and pixel format (null = 8-bit palette). A format the back end
	// cannot give is replaced by the nearest one it can; getScreenFormat() tells which.
	virtual void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) = 0;
	virtual Graphics::PixelFormat getScreenFormat() const = 0;
	virtual Common::List<Graphics::PixelFormat> getSupportedFormats() const = 0;
	virtual int16 getWidth() = 0;
	virtual int16 getHeight() = 0;
	// Copies w x h pixels from buf (pitch bytes a row) to the screen at (x, y), clipped to it.
	virtual void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) = 0;
	// The screen's own surface; changes made through it show at the next updateScreen.
	virtual Graphics::Surface *lockScreen() = 0;
	virtual void unlockScreen() = 0;
	virtual void fillScreen(uint32 col) = 0;
	virtual void fillScreen(const Common::Rect &r, uint32 col) = 0;
	virtual void updateScreen() = 0;
	virtual void setShakePos(int shakeXOffset, int shakeYOffset) = 0;
	virtual PaletteManager *getPaletteManager() = 0;
	// The last presented frame, as RGB (8 bits a component, 3 bytes a pixel); for thumbnails.
	virtual bool grabScreenRGB(Common::Array<byte> &rgb, int &w, int &h) = 0;
	// Lends the frame grabScreenRGB copies to fn for the length of the call, without copying it:
	// w x h native-endian 0x00RRGGBB values, rows packed (fn makes no calls on the system).
	// False, without calling fn, where the system has no such frame to lend.
	virtual bool lendScreenXRGB(void (*fn)(void *ctx, const uint32 *pixels, int w, int h), void *ctx) {
		(void)fn;
		(void)ctx;
		return false;
	}
	virtual void beginGFXTransaction() {}
	virtual void endGFXTransaction() {}

	// --- Overlay (host dialogs draw here) ---
	virtual void showOverlay(bool inGUI = true) { (void)inGUI; }
	virtual void hideOverlay() {}
	virtual bool isOverlayVisible() const { return false; }

	// --- Mouse ---
	virtual bool showMouse(bool visible) = 0;
	virtual bool isMouseVisible() const = 0;
	virtual void warpMouse(int x, int y) = 0;
	virtual bool lockMouse(bool lock) = 0;
	// The cursor's pixels (in the given format, null = 8-bit palette indices); keycolor is transparent.
	virtual void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                            bool dontScale = false, const Graphics::PixelFormat *format = nullptr,
	                            const byte *mask = nullptr) = 0;
	virtual void setCursorPalette(const byte *colors, uint start, uint num) = 0;

	// --- Time ---
	// Milliseconds since the system started (unsigned, may wrap).
	virtual uint32 getMillis(bool skipRecord = false) = 0;
	virtual void delayMillis(uint msecs) = 0;
	virtual void getTimeAndDate(TimeDate &td, bool skipRecord = false) const = 0;

	// --- Services ---
	virtual Common::EventManager *getEventManager() = 0;
	virtual Common::TimerManager *getTimerManager() = 0;
	virtual Audio::Mixer *getMixer() = 0;
	virtual Common::SaveFileManager *getSavefileManager() = 0;
	virtual AudioCDManager *getAudioCDManager() { return nullptr; }
	virtual void setClipboardText(const Common::U32String &text) { _clipboard = text; }
	virtual Common::U32String getClipboardText() const { return _clipboard; }
	virtual void applyBackendSettings() {}
	// Ends the host program (not an engine quit request).
	virtual void quit() = 0;
	virtual void logMessage(int kind, const char *message);
	virtual void displayMessageOnOSD(const Common::U32String &msg) { (void)msg; }

	// --- OpenGL 3-D screen ---
	// Opens the game screen as an OpenGL context drawing width x height pixels and makes it
	// OpenGL::currentContext(); updateScreen then shows what was drawn. False (and the screen as
	// it was) when the system has no OpenGL.
	virtual bool initOpenGLScreen(int width, int height) {
		(void)width, (void)height;
		return false;
	}

	// --- Tool windows (Dear ImGui) ---
	// The host owns the immediate-mode context. While a set with any callback is installed, it
	// calls init once (with the new context current), render on every presented frame between
	// ImGui::NewFrame and ImGui::Render, and cleanup when the set is replaced by an empty one
	// (then the context is destroyed). A system without the tool-window layer ignores the set.
	struct ImGuiCallbacks {
		void (*init)() = nullptr;
		void (*render)() = nullptr;
		void (*cleanup)() = nullptr;
		// Optional: false while the engine shows no tool window. Then the host builds no frame
		// (render is not called) and the windows take no input; null means always shown.
		bool (*shown)() = nullptr;
		bool empty() const { return !init && !render && !cleanup; }
	};
	virtual void setImGuiCallbacks(const ImGuiCallbacks &callbacks) { (void)callbacks; }
	// A texture for ImGui::Image of an 8-bit surface through palette (paletteCount RGB
	// triples; indices past them are black). The host owns it; it is valid until the end of the
	// frame being rendered. Null (0) when the host made none.
	virtual void *getImGuiTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) {
		(void)surface, (void)palette, (void)paletteCount;
		return nullptr;
	}

protected:
	Common::U32String _clipboard;
};

// The running host system, or null.
extern OSystem *g_system;

#endif
