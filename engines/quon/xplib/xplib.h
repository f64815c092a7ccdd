#ifndef QUON_XPLIB_XPLIB_H
#define QUON_XPLIB_XPLIB_H

// The platform layer the PC edition's game code is written against: drawing, input, time and
// events, sound, and the memory, file and random-number services. One object, owned by the
// engine; no threads, every call runs on the engine's thread.

#include "common/array.h"
#include "common/game-clock.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/rect.h"
#include "common/types.h"

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "quon/xplib/events.h"
#include "quon/xplib/picture.h"

namespace Common {
class File;
}

namespace Quon {

class QuonEngine;
struct DisplaySpecs;

// One display layer: its own pixel buffer with its palette of 127 colours (layer-local 1 to
// 127), and on the front layer a full-screen run-length picture decoded only at presentation.
struct XPSurface {
	XPPicDesc picture;
	XPPicDesc deferredPicture;
	int16 paletteLow = 0;
	int16 paletteHigh = 0;
};

// One palette colour cycle: start < end rotates upwards, start > end downwards.
struct XPCycleState {
	int16 start = 0;
	int16 end = 0;
	int16 delay = 0;       // milliseconds between steps
	uint32 nextTime = 0;
	byte active = 0;
};

class XpLib {
public:
	explicit XpLib(QuonEngine *engine);
	~XpLib();
	XpLib(const XpLib &) = delete;
	XpLib &operator=(const XpLib &) = delete;

	// Starts every service; false when already started or when a service failed (then all
	// are stopped again).
	bool initialize();
	void terminate();
	bool isInitialized() const { return _initialized; }

	// --- Memory ---
	// A zero-filled block; stops the program when there is no memory.
	byte *allocMem(uint32 size);
	// A zero-filled block, or null with a warning.
	byte *tryAllocMem(uint32 size);
	// tryAllocMem refuses blocks larger than this, as it does when memory runs short.
	void setTryAllocLimit(uint32 bytes) { _tryAllocLimit = bytes; }
	// Releases a block of either allocator; null is allowed.
	void freeMem(void *block);

	// --- Files ---
	// Opens a file for reading (mode 1); a missing or unreadable file stops the program. The
	// layer keeps the file object until closeFile.
	Common::File *openFile(const Common::String &path, int16 mode);
	// Closes and deletes a file of openFile; null is allowed.
	void closeFile(Common::File *file);
	// Reads size bytes; size becomes the number read. A short read stops the program.
	bool readFile(Common::File *file, void *buffer, uint32 &size);
	// Moves to position + origin from the start; false when the host refuses.
	bool setFilePos(Common::File *file, int32 position, int32 origin);
	// Stops the colour cycles and the program with the message and the name of the file.
	void fileError(const char *message, const Common::String &fileName);

	// --- Random numbers ---
	// 0 to bound - 1 (0 for bound 0).
	int16 getRandom(uint16 bound);
	void randomize();

	// --- Blitters ---
	// The blit kind of a picture: run-length 2, plus 1 when transparent.
	enum BlitKind {
		kBlitPlain = 0,
		kBlitMask = 1,
		kBlitRle = 2,
		kBlitRleMask = 3
	};
	// Row flags of rleCompositeBlit and dirtyBlit.
	enum {
		kRowComposed = 2,  // entirely transparent front row, composed from the back layer
		kRowCopied = 3     // such a row, also copied to the frame buffer since
	};
	// Copies height rows of width bytes.
	static void blit(const byte *src, uint16 srcPitch, byte *dst, uint16 dstPitch, uint16 width, uint16 height);
	// The same; a source byte 0 leaves the destination.
	static void maskBlit(const byte *src, uint16 srcPitch, byte *dst, uint16 dstPitch, uint16 width, uint16 height);
	// Front byte when not 0, else back byte; one pitch for all three.
	static void compositeBlit(const byte *front, const byte *back, byte *dst, uint16 pitch, uint16 width, uint16 height);
	// Copies the rows whose flag is not 3 (pitch = width); flag 2 becomes 3, others 0.
	static void dirtyBlit(const byte *src, byte *dst, uint16 width, uint16 height, byte *rowFlags);
	// Decodes height coded rows (no more than the size bytes at src) into rows of width bytes.
	// Pixels past a row's width are dropped; decoding ends where the data ends.
	static void rleBlit(const byte *src, uint32 srcSize, byte *dst, uint16 dstPitch, uint16 width, uint16 height);
	// The same; colour 0, literal or run, leaves the destination.
	static void rleMaskBlit(const byte *src, uint32 srcSize, byte *dst, uint16 dstPitch, uint16 width, uint16 height);
	// Decodes a front picture over an uncompressed back picture (pitch = width); rows that are
	// entirely transparent are composed once and then skipped while their flag has bit 1.
	static void rleCompositeBlit(const byte *src, uint32 srcSize, const byte *back, byte *dst, uint16 width,
	                             uint16 height, byte *rowFlags);
	// Bytes of the first rows coded rows, at most size.
	static uint16 rleDataSize(const byte *data, uint32 size, uint16 rows);
	// Calls the routine of a blit kind; srcSize bounds the run-length kinds. Other kinds do nothing.
	static void dispatchBlit(int kind, const byte *src, uint16 srcPitch, uint32 srcSize, byte *dst, uint16 dstPitch,
	                         uint16 width, uint16 height);
	// Draws src into dst with its top-left corner at (x, y); a run-length picture only whole.
	// drawn, when given, receives the rectangle drawn. True when something was drawn.
	static bool clipAndBlit(const XPPicDesc &src, XPPicDesc &dst, int16 x, int16 y, Common::Rect *drawn);

	// --- Display ---
	// Display flags.
	enum {
		kDisplayDeferred = 0x01,     // a full-screen run-length picture waits on the front layer
		kDisplayTransparent = 0x02,  // the back layer shows through front colour 0
		kDisplayFullRedraw = 0x04,
		kDisplayFrontDrawn = 0x08,
		kDisplayBackDrawn = 0x10,
		kDisplayFrontPalette = 0x20,
		kDisplayBackPalette = 0x40,
		kDisplayCursorShown = 0x80
	};
	static constexpr int kMaxDirtyRects = 30;

	// Makes the spec's size the layers' size; mode receives the spec's mode number.
	bool setDisplaySpec(int16 &mode, const DisplaySpecs &spec);
	// Takes the offset only when the size is the display spec's.
	void setCoordSpec(int16 xOffset, int16 yOffset, int16 width, int16 height);
	void virtualToScreen(int16 &x, int16 &y) const;
	void screenToVirtual(int16 &x, int16 &y) const;
	bool createSurface(XPSurface &surface);
	void freeSurface(XPSurface &surface);
	// Draws a picture at game coordinates into layer 0 (front) or 1 (back) and takes over its
	// palette.
	void displayPic(const XPPicDesc &picture, int16 x, int16 y, int16 layer);
	// The size bytes at memory are about to be freed: a full-screen picture from them that still
	// waits on the front layer is drawn into the layer now, as the next smaller picture would.
	void releasePictureMemory(const byte *memory, uint32 size);
	// Fills a layer with a host palette index (128 to 255 for layer 1).
	void fillDisplay(int16 colour, int16 layer);
	void setTransparency(bool on);
	void addDirtyRect(const Common::Rect &rect);
	void setFrameRate(int16 framesPerSecond);
	// Paces, composes and presents a frame.
	void updateDisplay();
	// count triples of the palette from entry first.
	void getPalette(int16 first, int16 count, byte *out) const;
	// Sets count entries from first; entry 0 is never set, entry 128 only on its own.
	void setPalette(int16 count, int16 first, const byte *triples);
	void setScreenBrightness(uint8 percent);
	bool startCycle(const XPCycleState *states);
	void cycleColors();
	void stopCycle();

	uint16 displayFlags() const { return _displayFlags; }
	const XPSurface &surface(int layer) const { return _surfaces[layer]; }
	const byte *palette() const { return _palette; }
	int16 brightnessShift() const { return _brightnessShift; }
	int16 dirtyRectCount() const { return _dirtyCount; }
	const XPCycleState &cycle(int i) const { return _cycles[i]; }

	// --- Frame ---
	byte *vgaFramebuffer() const { return _vgaFramebuffer; }
	byte *rowDirtyFlags() const { return _rowDirtyFlags; }
	int16 screenWidth() const { return _screenWidth; }
	int16 screenHeight() const { return _screenHeight; }

	// --- Cursor ---
	// The 16 x 16 pointer from 32 bytes of bits (2 a row, most significant bit first): a set
	// bit shows the pointer colour (host entry 128).
	void setCursorImage(const byte *bits, int16 hotX, int16 hotY);
	const byte *cursorImage() const { return _cursorImage; }
	int16 cursorHotX() const { return _cursorHotX; }
	int16 cursorHotY() const { return _cursorHotY; }
	// Screen coordinates of the hot spot.
	int16 cursorX() const { return _cursorX; }
	int16 cursorY() const { return _cursorY; }
	int16 cursorHideCount() const { return _cursorHideCount; }
	void setCursorColor(byte r, byte g, byte b);
	// Moves the pointer to game coordinates (and the host mouse with it).
	void setCursorPos(int16 x, int16 y);
	// The pointer position in game coordinates and, when asked, the buttons; false while hidden.
	bool readCursor(uint16 *buttons, int16 &x, int16 &y);
	// The pointer position of the host mouse, in game coordinates, stored without a redraw.
	void readJoystick(int16 &x, int16 &y);
	void updateCursorPosition();
	// Lowers the hide count; true once the pointer is shown.
	bool showCursor();
	void hideCursor();
	uint16 getButtonState() const;

	// --- Input modes ---
	enum InputMode {
		kInputNone = 0,
		kInputMouse = 1,
		kInputController = 2
	};
	void enableMouse();
	void disableMouse();
	// Refused (false) in mouse mode.
	bool enableController();
	void disableController();
	int16 inputMode() const { return _inputMode; }

	// --- Events ---
	static constexpr int kEventPoolSize = 40;
	// The oldest event of the type (0: any), after a pump; 0 when none (value left alone).
	int16 getEvent(int16 type, uint32 &value, byte **data);
	// The same without taking it out; writes only the value.
	int16 peekEvent(int16 type, uint32 &value, byte **data);
	void postEvent(int16 type, uint32 value, byte *data);
	// Turns finished sound buffers, host input and expired timers into events.
	void pumpMessages();
	void handleKey(int keycode, bool down);
	void handleMouseMove(bool &moved);
	void handleMouseButton(bool down, int button);
	void handleTimer(uint32 id);
	void postJoystickEvent(int16 source, int16 x, int16 y);
	// Lets go of every key and button held, with the events their releases give: the host's
	// menu (or another window) takes the input while the game waits, and the releases made
	// there never come to the game.
	void releaseInput();
	// Events queued, oldest first (for inspection).
	int queuedEventCount() const;
	const XPEvent *queueHead() const { return _queueHead; }

	// --- Inactivity ---
	int16 setInactivityTimer(int16 seconds);
	int16 setScreenSaverTimer(int16 seconds);
	void activateScreenSaver();
	void resetInactivity();
	bool screenSaverActive() const { return _saverActive; }

	// --- Timers ---
	static constexpr int kTimerCount = 128;
	// A timer id (never 0), or 0 when every slot runs.
	// Runs out milliseconds after now; up to 2^31 - 1 of them (the game's own timers are 16-bit,
	// the gift-shuffle intervals given in ticks longer). The timers count the game's clock, on
	// which one leap between two passes (the program standing still: the machine suspended, a
	// disk holding it) counts as a second at most: a picture or a colour cycle held for its
	// seconds goes on where it was at the wake.
	uint32 startTimer(uint32 milliseconds);
	void updateTimers();
	bool killTimer(uint32 id);

	// --- Sound ---
	static constexpr int kMaxQueuedSounds = 50;
	// Queues a copy of 8-bit unsigned mono samples at 22050 Hz; false for another rate.
	bool playSound(const byte *data, uint32 size, int16 rate);
	// True when one buffer has just been reported finished; buffer receives the caller's pointer.
	bool pollSound(byte **buffer);
	bool pauseSound();
	bool resumeSound();
	bool stopSound();
	int16 queuedSounds() const { return _soundQueued; }
	uint32 soundDeadline() const { return _soundDeadline; }

	// Makes the stream the sound output plays on (the host's queuing stream by default).
	typedef Audio::QueuingAudioStream *(*SoundStreamFactory)();
	static void setSoundStreamFactory(SoundStreamFactory factory);

private:
	// Start and stop of the single services.
	bool initTimer();
	bool initEvents();
	bool initSound();
	bool initDisplay();
	bool initCursor();
	void shutdownCursor();
	void shutdownDisplay();
	void shutdownSound();
	void shutdownEvents();
	void shutdownTimer();
	void stopAllCycles();

	void enqueueEvent(XPEvent *event);
	void unlinkEvent(XPEvent *event);
	static bool canDropEvent(int16 type);
	XPEvent *findEvent(int16 type) const;
	void postCursorMoved();
	// The screen position of the host mouse; false without a mouse range.
	bool hostMouseOnScreen(int16 &x, int16 &y) const;
	// Makes and starts the output stream.
	void startSoundStream();

	// Steps of a frame.
	void waitForFrameRate();
	void handlePaletteTransitions();
	void applyCursorPalette();
	void prepareBackSurface();
	void flushPalette();
	void compositeToScreen();
	void overlayComposite();
	void mergeDirtyRects();
	void blitDirtyRects(Common::Rect *rects, int count);
	void compositeDirtyRects(Common::Rect *rects, int count);
	static void markCursorPixels(byte *buffer, uint32 length);
	// The pointer into the front layer (this frame's rectangle into rects[0]), and out again
	// (rects[1] takes rects[0]).
	void drawCursor(Common::Rect *rects);
	void removeCursor(Common::Rect *rects);
	// The pointer's rectangles of this frame and the last, copied or composed.
	void refreshCursorRects(Common::Rect *rects, bool compose);
	// Whether the layers have the screen's size, which every full-screen pass needs.
	bool layersFitScreen() const;
	uint32 screenBytes() const { return (uint32)_screenWidth * _screenHeight; }

	QuonEngine *_engine;
	bool _initialized;
	uint32 _tryAllocLimit = 0xFFFFFFFF;

	byte *_vgaFramebuffer;
	byte *_rowDirtyFlags;
	int16 _screenWidth;
	int16 _screenHeight;

	// Display.
	byte _palette[256 * 3];
	byte _dimPalette[256 * 3];
	int16 _brightnessShift;
	XPSurface _surfaces[2];
	int16 _specWidth, _specHeight;
	int16 _offsetX, _offsetY;
	uint16 _displayFlags, _prevDisplayFlags;
	int16 _frameRate;
	uint32 _nextFrameTime;
	Common::Rect _dirtyRects[kMaxDirtyRects];
	int16 _dirtyCount;
	Common::Rect _prevDirtyRects[kMaxDirtyRects];
	int16 _prevDirtyCount;
	int16 _clearPending;
	// This frame's and last frame's pointer rectangle: [0..1] normal path, [2..3] overlay path.
	Common::Rect _cursorRects[4];
	byte _saveUnderPixels[256];
	XPPicDesc _saveUnder;
	XPCycleState _cycles[4];
	byte _cycleWork[20 * 3];

	// Pointer.
	byte _cursorImage[256];
	XPPicDesc _cursorPicture;
	int16 _cursorHotX, _cursorHotY;
	int16 _cursorX, _cursorY;
	int16 _cursorRangeX, _cursorRangeY;
	int16 _cursorHideCount;

	// Events and input.
	XPEvent _eventPool[kEventPoolSize];
	XPEvent *_queueHead, *_queueTail, *_freeList;
	uint32 _lastCursorValue;
	int16 _inputMode;
	uint16 _mouseButtons;
	uint16 _escapeState;
	byte _arrowKeys[4]; // left, right, up, down
	int16 _lastJoyX, _lastJoyY;
	int16 _joystickSource;
	uint32 _recenterTime;
	bool _recenterPending = false;
	Common::Point _hostMouse;

	// Inactivity.
	uint32 _tickTimerId;
	int16 _inactivityTimeout, _inactivityCountdown;
	int16 _saverTimeout, _saverCountdown;
	bool _saverActive;

	// Timers.
	XPTimer _timers[kTimerCount];
	Common::GameClock _timerClock{1000};
	uint16 _nextTimerId;
	// The next id no running timer holds.
	uint16 takeTimerId();
	bool _timersReady;

	// Sound.
	Common::ScopedPtr<Audio::QueuingAudioStream> _soundStream;
	Audio::SoundHandle _soundHandle;
	Common::Array<uint32> _soundDurations;
	Common::Array<byte *> _soundBuffers;
	int16 _soundQueued;
	int32 _soundCompleted;
	int16 _soundState;
	byte _soundPaused;
	uint32 _soundDeadline;
	uint32 _soundStartTime;
	uint32 _soundPauseTime;

	Common::Array<Common::ScopedPtr<Common::File>> _openFiles;
};

// A block of the layer's allocator owned until release(): scratch buffers and buffers on their
// way to an owner are not lost when a fatal error unwinds past them.
class XpBlock {
public:
	XpBlock(XpLib &xp, uint32 size) : _xp(xp), _block(xp.allocMem(size)) {}
	~XpBlock() { _xp.freeMem(_block); }
	XpBlock(const XpBlock &) = delete;
	XpBlock &operator=(const XpBlock &) = delete;
	byte *get() const { return _block; }
	byte *release() {
		byte *b = _block;
		_block = nullptr;
		return b;
	}

private:
	XpLib &_xp;
	byte *_block;
};

} // End of namespace Quon

#endif
