/*
 * Starts the platform layer and takes it down again, and keeps the cursor picture. initialize
 * sizes the screen and allocates the frame buffer and row flags before it starts the subsystems.
 * If one of them fails, terminate undoes the work, and afterwards initialize may be called again.
 */
#include "quon/xplib/xplib.h"

#include <string.h>

#include "common/file.h"

#include "quon/quon.h"

namespace Quon {

// The hide count starts at 1, so the cursor stays hidden until the first showCursor.
XpLib::XpLib(QuonEngine *engine)
	: _engine(engine), _initialized(false), _vgaFramebuffer(nullptr), _rowDirtyFlags(nullptr),
	  _screenWidth(0), _screenHeight(0), _brightnessShift(0), _specWidth(0), _specHeight(0), _offsetX(0),
	  _offsetY(0), _displayFlags(0), _prevDisplayFlags(0), _frameRate(0), _nextFrameTime(0), _dirtyCount(0),
	  _prevDirtyCount(0), _clearPending(0), _cursorHotX(0), _cursorHotY(0), _cursorX(0), _cursorY(0),
	  _cursorRangeX(0), _cursorRangeY(0), _cursorHideCount(1), _queueHead(nullptr), _queueTail(nullptr),
	  _freeList(nullptr), _lastCursorValue(0), _inputMode(0), _mouseButtons(0), _escapeState(0), _lastJoyX(0),
	  _lastJoyY(0), _joystickSource(0), _recenterTime(0), _tickTimerId(0), _inactivityTimeout(0),
	  _inactivityCountdown(0), _saverTimeout(0), _saverCountdown(0), _saverActive(false), _nextTimerId(0),
	  _timersReady(false), _soundQueued(0), _soundCompleted(0), _soundState(0), _soundPaused(0), _soundDeadline(0),
	  _soundStartTime(0), _soundPauseTime(0) {
	memset(_arrowKeys, 0, sizeof(_arrowKeys));
	memset(_palette, 0, sizeof(_palette));
	memset(_dimPalette, 0, sizeof(_dimPalette));
	memset(_saveUnderPixels, 0, sizeof(_saveUnderPixels));
	memset(_cycleWork, 0, sizeof(_cycleWork));
	memset(_cursorImage, 0, sizeof(_cursorImage));
}

XpLib::~XpLib() {
	freeSurface(_surfaces[0]);
	freeSurface(_surfaces[1]);
	// terminate leaves both pointers null, and free() ignores null.
	freeMem(_vgaFramebuffer);
	freeMem(_rowDirtyFlags);
}

bool XpLib::initialize() {
	if (_initialized)
		return false;
	_initialized = true;
	_screenWidth = _engine->_extendedViewport ? 384 : 320;
	_screenHeight = _engine->_extendedViewport ? 240 : 200;
	_rowDirtyFlags = allocMem(_screenHeight);
	_vgaFramebuffer = allocMem((uint32)_screenWidth * _screenHeight);
	// The chain stops at the first failure, yet terminate shuts down every subsystem, so each
	// shutdown has to cope with one that never started.
	if (!initTimer() || !initEvents() || !initSound() || !initDisplay() || !initCursor()) {
		terminate();
		return false;
	}
	return true;
}

void XpLib::terminate() {
	// Shutdown runs in the reverse of the starting order.
	shutdownCursor();
	shutdownDisplay();
	shutdownSound();
	shutdownEvents();
	shutdownTimer();
	freeMem(_vgaFramebuffer);
	freeMem(_rowDirtyFlags);
	_vgaFramebuffer = nullptr;
	_rowDirtyFlags = nullptr;
	_initialized = false;
}

bool XpLib::initCursor() {
	_cursorRangeX = _screenWidth;
	_cursorRangeY = _screenHeight;
	_cursorPicture = XPPicDesc();
	// The picture points at _cursorImage itself, so setCursorImage only has to rewrite the pixels.
	_cursorPicture.pixels = _cursorImage;
	_cursorPicture.width = 16;
	_cursorPicture.height = 16;
	_cursorPicture.flags = XPPicDesc::kFlagTransparent;
	return true;
}

void XpLib::shutdownCursor() {
}

void XpLib::stopAllCycles() {
	stopCycle();
}

void XpLib::setCursorImage(const byte *bits, int16 hotX, int16 hotY) {
	// Reads 32 bytes as 16 rows of 16 bits, highest bit first. Pixel 17, the second of row 1, is
	// bit 0x40 of byte 2. Clear bits become 0, which is not drawn.
	for (int i = 0; i < 256; i++)
		_cursorImage[i] = (bits[i / 8] & (0x80 >> (i % 8))) ? 0x80 : 0;
	_cursorHotX = hotX;
	_cursorHotY = hotY;
	if (_cursorHideCount <= 0)
		updateDisplay();
}

int16 XpLib::getRandom(uint16 bound) {
	uint32 r = _engine->_rnd.getRandomNumber(32767);
	// Scales 0 to 32767 down to 0 to bound - 1: with bound 6 the largest draw gives 196602 / 32768
	// = 5. A bound of 0 gives 0.
	return (int16)((r * bound) / 32768);
}

void XpLib::randomize() {
	// The numbers come from the engine's random source, which the host seeded when the engine
	// was made; the layer keeps no random state of its own to reseed.
}

} // End of namespace Quon
