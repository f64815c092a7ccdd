#ifndef BACKENDS_BASE_BASE_SYSTEM_H
#define BACKENDS_BASE_BASE_SYSTEM_H

#include "common/system.h"
#include "audio/audiocd.h"
#include "common/array.h"
#include "common/ptr.h"
#include "common/mutex.h"
#include "backends/base/imgui-host.h"
#include "graphics/conversion.h"

namespace Graphics { struct Surface; }
namespace OpenGL { class Context; }

namespace Backends {

// The screen palette: 256 RGB entries. Graphics::Screen goes through this manager too, so the
// screen's palette and the palette manager's are one and the same.
class BasePaletteManager : public PaletteManager {
public:
	BasePaletteManager() { memset(_colors, 0, sizeof(_colors)); }
	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) const override;
	const byte *data() const { return _colors; }
	// Counts the calls of setPalette that changed an entry.
	uint32 changes() const { return _changes; }

private:
	byte _colors[256 * 3];
	uint32 _changes = 0;
};

// An RGB picture as presented: width x height pixels, each a native-endian 32-bit 0x00RRGGBB
// value (the layout windowing systems hold natively), rows packed.
struct RGBFrame {
	int width = 0;
	int height = 0;
	Common::Array<uint32> pixels;
	// The screen palette at the time of the frame (768 bytes), also for true-colour screens.
	Common::Array<byte> palette;

	// The R, G, B of pixel (x, y) packed as 0xRRGGBB; 0 outside the frame.
	uint32 pixel(int x, int y) const;
	// The picture as packed R, G, B bytes, rows packed.
	Common::Array<byte> toRGB24() const;
	// Takes a w x h picture of packed R, G, B bytes.
	void fromRGB24(const byte *rgb, int w, int h);
};

// What both back ends share: the game screen in any supported format and size, shake, the
// palette, the cursor, the overlay, the mouse position and the composition of all of them into
// the presented RGB frame. The back ends add the clock, the input, the sound output and the window.
class BaseSystem : public OSystem {
public:
	BaseSystem();
	~BaseSystem() override;

	bool hasFeature(Feature f) override;
	void setFeatureState(Feature f, bool enable) override;
	bool getFeatureState(Feature f) override;

	// A format that getSupportedFormats does not list is replaced by the listed format with the
	// same number of bytes per pixel that loses least: 1 byte -> CLUT8, 2 bytes -> RGB565,
	// 3 or 4 bytes -> ARGB32. Sizes of 0 or above 4096 are refused with error().
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	Graphics::PixelFormat getScreenFormat() const override { return _screenFormat; }
	// Best first: ARGB32 (shifts a24 r16 g8 b0), XRGB32 (the same without alpha bits), RGBA32
	// (r24 g16 b8 a0), BGRA32 (b24 g16 r8 a0), ABGR32 (a24 b16 g8 r0), RGB565, CLUT8.
	// Pixels are stored as native-endian 16/32-bit values.
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	int16 getWidth() override { return (int16)_screenW; }
	int16 getHeight() override { return (int16)_screenH; }
	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	Graphics::Surface *lockScreen() override;
	void unlockScreen() override;
	void fillScreen(uint32 col) override;
	void fillScreen(const Common::Rect &r, uint32 col) override;
	// Positive offsets move the picture right and down; the uncovered band is black.
	void setShakePos(int shakeXOffset, int shakeYOffset) override;
	PaletteManager *getPaletteManager() override { return &_palette; }
	bool grabScreenRGB(Common::Array<byte> &rgb, int &w, int &h) override;
	bool lendScreenXRGB(void (*fn)(void *ctx, const uint32 *pixels, int w, int h), void *ctx) override;

	void showOverlay(bool inGUI = true) override;
	void hideOverlay() override;
	bool isOverlayVisible() const override { return _overlayVisible; }

	bool showMouse(bool visible) override;
	bool isMouseVisible() const override { return _cursorVisible; }
	void warpMouse(int x, int y) override;
	bool lockMouse(bool lock) override;
	// A mask, when given, has one byte a pixel: 0 transparent, anything else opaque; it replaces
	// the key colour test. 8-bit cursors use the cursor palette while it is enabled (any call of
	// setCursorPalette enables it, setFeatureState(kFeatureCursorPalette, false) disables it),
	// otherwise the screen palette.
	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    bool dontScale = false, const Graphics::PixelFormat *format = nullptr,
	                    const byte *mask = nullptr) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;

	Common::EventManager *getEventManager() override { return _eventManager; }
	Common::TimerManager *getTimerManager() override { return _timerManager; }
	Audio::Mixer *getMixer() override { return _mixer; }
	Common::SaveFileManager *getSavefileManager() override { return _saveFileManager.get(); }
	AudioCDManager *getAudioCDManager() override { return _audioCDManager.get(); }
	// Replaces the CD manager (the system takes ownership; null: none), for tests.
	void setAudioCDManager(AudioCDManager *manager) { _audioCDManager.reset(manager); }

	// The tool windows: the first set with a callback creates the layer through the factory of
	// the loaded tool-window library (without one the set is ignored with a warning); the empty
	// set removes it again.
	void setImGuiCallbacks(const ImGuiCallbacks &callbacks) override;
	void *getImGuiTexture(const Graphics::Surface &surface, const byte *palette, int paletteCount) override;
	// The layer while one exists (for the back ends and tests).
	ImGuiHost *imGuiHost() const { return _imGuiHost.get(); }
	// Whether frames are shown in a window of the desktop (the tool windows then draw there).
	virtual bool drawsInAWindow() const { return false; }

	// --- Back-end side, for the back ends, the harness and tests ---
	// The raw screen: getWidth() x getHeight() pixels of getScreenFormat(), rows screenPitch() apart.
	const byte *screenPixels() const { return _screen.data(); }
	uint screenPitch() const { return _screenW * _screenFormat.bytesPerPixel; }
	int shakeX() const { return _shakeX; }
	int shakeY() const { return _shakeY; }
	Common::Point mousePos() const { return Common::Point((int16)_mouseX, (int16)_mouseY); }
	bool isMouseLocked() const { return _mouseLocked; }
	// Moves the back end's idea of the mouse (for events arriving from the input side).
	void setMousePos(int x, int y);

	// The overlay: an ARGB32 picture of the screen's size drawn over the game screen (alpha
	// blended) while it is shown. Host dialogs and the console draw into it.
	uint32 *overlayPixels() { return _overlay.data(); }
	void clearOverlay();

	// Composes game screen (with shake), overlay and cursor as they are now, all of it.
	void composeFrame(RGBFrame &frame) const;
	// The frame that the last updateScreen presented (empty before the first one).
	const RGBFrame &lastFrame() const { return _lastFrame; }
	// The rows [top, bottom) of lastFrame() that the last updateScreen changed; top == bottom
	// when it changed nothing.
	int presentedTop() const { return _presentedTop; }
	int presentedBottom() const { return _presentedBottom; }

	// Which graphics modes the engine announced through initGraphicsModes (width, height pairs).
	void setGraphicsModes(const Common::Array<Common::Point> &modes) { _announcedModes = modes; }
	const Common::Array<Common::Point> &graphicsModes() const { return _announcedModes; }

protected:
	// Brings _lastFrame up to the current picture; the back ends call it from updateScreen. Only
	// what changed since the last call is converted: the screen rows written since, the rows the
	// cursor left or covers anew, an 8-bit screen's pixels that show a colour the palette changed;
	// any other palette change, shake or the overlay convert everything.
	void presentFrame();
	// Copies what the game's OpenGL context drew onto the screen (for presentFrame); false when
	// it cannot be read back.
	bool copyOpenGLFrame(OpenGL::Context &context);
	// A point of time as the broken-down time of the C library has it (seconds since the epoch,
	// in local time or UTC as asked).
	static void timeDateAt(TimeDate &td, int64 seconds, bool utc);

	mutable Common::Mutex _mutex;

	BasePaletteManager _palette;
	uint _screenW, _screenH;
	Graphics::PixelFormat _screenFormat;
	Common::Array<byte> _screen;
	Common::ScopedPtr<Graphics::Surface> _lockedSurface;
	int _shakeX, _shakeY;

	bool _overlayVisible;
	Common::Array<uint32> _overlay;

	bool _cursorVisible;
	Common::Array<byte> _cursor;
	uint _cursorW, _cursorH;
	int _cursorHotX, _cursorHotY;
	uint32 _cursorKey;
	Graphics::PixelFormat _cursorFormat;
	Common::Array<byte> _cursorMask;
	byte _cursorPalette[256 * 3];
	// _cursorPalette's entries as frame pixels, kept with it.
	uint32 _cursorClut[256];
	bool _cursorPaletteEnabled;

	int _mouseX, _mouseY;
	bool _mouseLocked;
	bool _fullscreen;
	bool _aspectCorrection;

	RGBFrame _lastFrame;
	Common::Array<Common::Point> _announcedModes;

	// The services, owned by the back end that sets them; null when it has none.
	Common::EventManager *_eventManager;
	Common::TimerManager *_timerManager;
	Audio::Mixer *_mixer;
	// The save files, set by the back end; the back end decides when they go.
	Common::ScopedPtr<Common::SaveFileManager> _saveFileManager;
	// Plays track files on _mixer; the back ends end it before the mixer.
	Common::ScopedPtr<AudioCDManager> _audioCDManager;

	Common::ScopedPtr<ImGuiHost> _imGuiHost;

private:
	// The read-back pixels of copyOpenGLFrame, kept between frames.
	Common::Array<byte> _glPixels;
	Common::Array<uint32> _glRows;
	// Screen row y's columns [x0, x1) (not empty) must be converted again; the caller marks the
	// row in the dirty band.
	void markColumns(int y, int x0, int x1) {
		byte &mark = _dirtyRows[y];
		if (mark == 1)
			return;
		uint16 *span = &_rowSpans[2 * y];
		if (mark == 2) {
			x0 = MIN<int>(x0, span[0]);
			x1 = MAX<int>(x1, span[1]);
		}
		if (x0 == 0 && x1 == (int)_screenW) {
			mark = 1;
			return;
		}
		mark = 2;
		span[0] = (uint16)x0;
		span[1] = (uint16)x1;
	}
	// The pixels of r (inside the screen, not empty) were written.
	void markRect(const Common::Rect &r);
	// Rows [y0, y1) hold marks in _dirtyRows.
	void widenDirtyBand(int y0, int y1) {
		if (_dirtyTop >= _dirtyBottom) {
			_dirtyTop = y0;
			_dirtyBottom = y1;
			return;
		}
		_dirtyTop = MIN(_dirtyTop, y0);
		_dirtyBottom = MAX(_dirtyBottom, y1);
	}
	void markAll() { _allDirty = true; }
	// Converts screen rows [y0, y1) into frame rows, shake applied, through the 8-bit colour table.
	void convertRows(RGBFrame &frame, const Graphics::ClutRowTable &clut, int y0, int y1) const;
	// Converts the columns [x0, x1) of screen rows [y0, y1) into _lastFrame (not shaken).
	void convertColumns(int y0, int y1, int x0, int x1);
	// Converts n screen pixels into frame pixels, through the 8-bit colour table.
	void convertPixels(const byte *src, uint32 *dst, int n, const Graphics::ClutRowTable &clut) const;
	// A true-colour screen's component values, expanded to 8 bits and placed where the frame's
	// pixel holds them (as the pixel format's own conversion expands them); built when the
	// screen's format is set.
	struct ComponentTables {
		uint32 r[256], g[256], b[256];
	};
	ComponentTables _componentTables;
	// Every value of a 16-bit screen as the frame's pixel (256 KB, only while the screen is 16-bit
	// and not converted in vector lanes); built with the component tables.
	Common::Array<uint32> _wideTable;
	// Where a component of a 16-bit screen lies (4 to 8 bits): the vector conversion's layout.
	struct Row16Component {
		uint16 shift = 0, mask = 0, up = 0, bits = 0;
		Row16Component() {}
		Row16Component(uint shift, uint bits);
	};
	struct Row16 {
		Row16Component r, g, b;
	};
	Row16 _row16;
	bool _vectorRow16 = false;
	// A 32-bit screen whose components are whole bytes, and how they are moved into the frame's.
	Graphics::ByteComponentMoves _byteMoves;
	bool _byteComponents = false;
	// n 16-bit pixels converted eight at a time in vector lanes; the last n % 8 through table
	// (a table of every value), or worked out one by one without it.
	static void convertRow16(const byte *src, uint32 *dst, int n, const Row16 &layout, const uint32 *table);
	// convertRow16() 32 pixels a step in 512-bit lanes, the last step masked to the row's end,
	// where the processor has them (false: it does not, nothing was written).
	static bool convertRow16Wide(const byte *src, uint32 *dst, int n, const Row16 &layout);
	void buildComponentTables();
	// The overlay and the cursor over a converted frame.
	void blendOverlay(RGBFrame &frame) const;
	void drawCursor(RGBFrame &frame, const uint32 *screenClut) const;
	// Where the cursor covers the screen now (empty when it is hidden), clipped to the screen.
	Common::Rect cursorRect() const;

	// What the next presentFrame must convert again: 0 nothing, 1 the whole row, 2 (a row written
	// in some of its columns, or an 8-bit screen's row showing a colour the palette changed in
	// some) only the columns [_rowSpans[2y], _rowSpans[2y + 1]).
	// A row at 0 holds the bytes _lastFrame shows (unless the whole screen is to be converted).
	Common::Array<byte> _dirtyRows;
	Common::Array<uint16> _rowSpans;
	// The changed bytes of each row of a copyRectToScreen, as copyChangedRows() finds them.
	Common::Array<uint16> _copySpans;
	// The blocks of copyRectToScreen calls whose changed rows all changed in about the same
	// columns (a sprite, a box), kept as blocks to be converted whole instead of row by row; their
	// rows are not marked in _dirtyRows. The next presentFrame converts them and empties the list.
	enum { kMostBlocks = 8 };
	Common::Rect _blocks[kMostBlocks];
	int _blockCount = 0;
	bool _anyDirty;
	// The rows [_dirtyTop, _dirtyBottom) hold every mark in _dirtyRows (empty when none).
	int _dirtyTop = 0, _dirtyBottom = 0;
	bool _allDirty;
	bool _cursorChanged;
	// What _lastFrame shows: its palette and colour table, shake, overlay and cursor rectangle.
	byte _framePalette[256 * 3];
	// The palette manager's count of changes when _framePalette was taken.
	uint32 _framePaletteChanges = 0;
	Graphics::ClutRowTable _frameClut;
	bool _frameClutValid;
	int _frameShakeX, _frameShakeY;
	bool _frameOverlay;
	Common::Rect _frameCursor;
	int _presentedTop, _presentedBottom;
};

} // End of namespace Backends

#endif
