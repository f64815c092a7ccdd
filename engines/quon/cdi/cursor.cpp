// The CD-i pointer as the game shows it: either the compositor's 16 x 16 one-colour graphics
// cursor, or a picture that page flipping draws into the pages of one view port.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/quon.h"

namespace Quon {

namespace {

const int kCursorSize = 16;
const int32 kHiddenPosition = -100;
const int32 kCursorBlink = 112;

} // End of anonymous namespace

// The compositor calls stop at the first failure; the fields below then keep their old values, but
// calls already made are not undone.
bool QuonEngine::initCursor() {
	CdiCompositor &c = *_cdiCompositor;
	if (c.gcHide(_videoPath) < 0 || c.gcOrg(_videoPath, 0, 0) < 0 ||
	    c.gcPos(_videoPath, kHiddenPosition, kHiddenPosition) < 0 || c.gcBlnk(_videoPath, kCursorBlink) < 0 ||
	    c.gcCol(_videoPath, 0xFFFFFFFF) < 0)
		return false;
	_cursorX = _cursorY = 0;
	for (int16 &x : _cursorSavedX)
		x = kNoSavedCursor;
	_cursorMode = 0;
	_cursorVisible = 0;
	return true;
}

void QuonEngine::termCursor() {
	_cdiCompositor->gcHide(_videoPath);
	// The reference lets each slot be nulled as it is freed, so that a later setUpCursor()
	// allocates afresh instead of keeping a freed buffer.
	for (byte *&save : _cursorSave) {
		freePic(save);
		save = nullptr;
	}
	_cursorMode = 0;
}

void QuonEngine::setUpCursor(byte *picture, byte *viewPort, int16 mode) {
	if (!readable(picture, kPictureHeaderSize) || !viewPort)
		return;
	int16 width = pictureShort(picture, kPictureWidth), height = pictureShort(picture, kPictureHeight);
	if (mode == 1) {
		const byte *page = getResolvedPtr(viewPort, 32);
		if (!readable(page, kPictureHeaderSize))
			page = nullptr;
		int16 pageX = page ? pictureShort(page, kPictureX) : 0, pageY = page ? pictureShort(page, kPictureY) : 0;
		// cursorPos() adds these offsets before it doubles the sum, so they are in undoubled
		// pixels. With PAL and a page Y of 5 the vertical offset is 16, and a cursor at y 10 goes
		// to (16 + 10) * 2 = 52.
		_cursorOffsetX = (int16)-pageX;
		_cursorOffsetY = (int16)((_cdiPal ? 21 : 1) - pageY);
		// Pixels outside the picture count as clear, so a small picture reads nothing behind it,
		// and so do those past the member they lie in.
		const byte *pixels = getResolvedPtr(picture, kPicturePixels);
		const uint32 held = pixels ? heldPixelBytes(picture, pixels) : 0;
		byte pattern[2 * kCursorSize];
		for (int row = 0; row < kCursorSize; row++) {
			uint16 bits = 0;
			for (int col = 0; col < kCursorSize; col++) {
				if (row < height && col < width && (uint32)(row * width + col) < held && pixels[row * width + col] != 0)
					bits |= 0x8000 >> col;
			}
			// The leftmost pixel is the top bit: a row with only pixels 0 and 3 set gives 0x9000,
			// stored as 90 00 whatever the host's byte order.
			WRITE_BE_UINT16(pattern + 2 * row, bits);
		}
		// Doubled to match the positions cursorPos() sends: a picture X of -3 gives a hot spot of
		// 6.
		int32 hotX = -2 * pictureShort(picture, kPictureX), hotY = -2 * pictureShort(picture, kPictureY);
		if (_cdiCompositor->gcPtn(_videoPath, hotX, hotY, 32, 32, 0, pattern) < 0)
			return;
		cursorPos(_cursorX, _cursorY);
		if (_cursorVisible)
			_cdiCompositor->gcShow(_videoPath);
		_cursorMode = 1;
		return;
	}

	if (_cursorMode == 1 && _cursorVisible)
		_cdiCompositor->gcHide(_videoPath);
	if (width > kCursorSize || height > kCursorSize)
		return;
	uint16 pages = READ_BE_UINT16(viewPort + 6);
	// This bounds the index into _cursorSave in the loop below.
	if (pages >= 4) {
		warning("QuonEngine::setUpCursor(): The view port has %u pages", pages);
		return;
	}
	for (int p = 0; p < pages; p++) {
		// Buffers from an earlier set-up are reused; the size check above ensures that the new
		// picture fits them.
		if (!_cursorSave[p])
			_cursorSave[p] = allocPic(kCursorSize, kCursorSize, 1);
	}
	_cursorViewPort = viewPort;
	_cursorPicture = picture;
	setPictureWord(picture, 0, pictureWord(picture, 0) | 1);
	_cursorMode = 2;
}

bool QuonEngine::cursorColor(int32 colour, int32 rate) {
	// Both calls are made before their results are combined, so a refused blink rate does not keep
	// the colour from being set.
	bool blink = _cdiCompositor->gcBlnk(_videoPath, rate) >= 0;
	bool col = _cdiCompositor->gcCol(_videoPath, (uint32)colour) >= 0;
	return blink && col;
}

bool QuonEngine::cursorPos(int16 x, int16 y) {
	if (_cursorMode == 1 &&
	    _cdiCompositor->gcPos(_videoPath, (_cursorOffsetX + x) * 2, (_cursorOffsetY + y) * 2) < 0)
		return false;
	_cursorX = x;
	_cursorY = y;
	return true;
}

bool QuonEngine::hideCursor() {
	// The flag changes only after the compositor accepts the call; outside mode 1 the flag is all
	// that changes.
	if (_cursorMode == 1 && _cdiCompositor->gcHide(_videoPath) < 0)
		return false;
	_cursorVisible = 0;
	return true;
}

bool QuonEngine::showCursor() {
	if (_cursorMode == 1 && _cdiCompositor->gcShow(_videoPath) < 0)
		return false;
	_cursorVisible = 1;
	return true;
}

} // End of namespace Quon
