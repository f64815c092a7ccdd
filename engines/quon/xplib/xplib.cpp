#include "quon/xplib/xplib.h"

#include <string.h>

#include "common/file.h"

#include "quon/quon.h"

namespace Quon {

XpLib::XpLib(QuonEngine *engine)
	: _engine(engine), _initialized(false), _vgaFramebuffer(nullptr), _rowDirtyFlags(nullptr),
	  _screenWidth(0), _screenHeight(0), _cursorHotX(0), _cursorHotY(0) {
	memset(_cursorImage, 0, sizeof(_cursorImage));
}

XpLib::~XpLib() {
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
	if (!initTimer() || !initEvents() || !initSound() || !initDisplay() || !initCursor()) {
		terminate();
		return false;
	}
	return true;
}

void XpLib::terminate() {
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

bool XpLib::initTimer() {
	return true;
}

bool XpLib::initEvents() {
	return true;
}

bool XpLib::initSound() {
	return true;
}

bool XpLib::initDisplay() {
	return true;
}

bool XpLib::initCursor() {
	return true;
}

void XpLib::shutdownCursor() {
}

void XpLib::shutdownDisplay() {
}

void XpLib::shutdownSound() {
}

void XpLib::shutdownEvents() {
}

void XpLib::shutdownTimer() {
}

void XpLib::stopAllCycles() {
}

void XpLib::setCursorImage(const byte *image, int16 hotX, int16 hotY) {
	memcpy(_cursorImage, image, sizeof(_cursorImage));
	_cursorHotX = hotX;
	_cursorHotY = hotY;
}

int16 XpLib::getRandom(uint16 bound) {
	uint32 r = _engine->_rnd.getRandomNumber(32767);
	return (int16)((r * bound) / 32768);
}

void XpLib::randomize() {
	// The numbers come from the engine's random source, which the host seeded when the engine
	// was made; the layer keeps no random state of its own to reseed.
}

} // End of namespace Quon
