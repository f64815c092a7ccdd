/*
 * Builds the screen image from two layers, front (0) and back (1), and keeps the palette that
 * colours it. Drawing calls change only the layers and collect flags, dirty rectangles and palette
 * ranges; updateDisplay() then turns these into one frame and hands it to the system. Front pixels
 * use colours 1 to 127 and back pixels have the top bit set, so both layers can show at once with
 * their own colours. A full-screen run-length picture may stay undecoded as the deferred picture,
 * which sends the frame through overlayComposite() instead of compositeToScreen(). Palette cycling
 * and brightness changes go to the system directly, between frames.
 */
#include <string.h>

#include "common/system.h"

#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// Colours 1 to 127 of a layer; colour 0 is the see-through one and has no place in the layer's
// palette.
const int kLayerColours = 127;
// A cycle step needs one triple more than it has entries, so this limit keeps it to 20 triples of
// _cycleWork.
const int kCycleMaxEntries = 19;

} // End of anonymous namespace

bool XpLib::initDisplay() {
	if (!createSurface(_surfaces[0]) || !createSurface(_surfaces[1]))
		return false;
	// createSurface() keeps a surface whose size already fits, old pixels included, so the layers
	// are cleared here. The pixels are null if no size has been set yet.
	for (XPSurface &s : _surfaces) {
		if (s.picture.pixels)
			memset(s.picture.pixels, 0, (uint32)s.picture.width * s.picture.height);
	}
	_displayFlags = 0;
	_prevDisplayFlags = 0;
	_frameRate = 0;
	_dirtyCount = 0;
	_prevDirtyCount = 0;
	_clearPending = 0;
	_saveUnder = XPPicDesc();
	_saveUnder.pixels = _saveUnderPixels;
	_saveUnder.width = 16;
	_saveUnder.height = 16;
	return true;
}

void XpLib::shutdownDisplay() {
	freeSurface(_surfaces[0]);
	freeSurface(_surfaces[1]);
	stopCycle();
}

bool XpLib::setDisplaySpec(int16 &mode, const DisplaySpecs &spec) {
	mode = spec.mode;
	_specWidth = spec.width;
	_specHeight = spec.height;
	return createSurface(_surfaces[0]) && createSurface(_surfaces[1]);
}

// The offsets are taken only if the size matches the current one, so setDisplaySpec() has to come
// first.
void XpLib::setCoordSpec(int16 xOffset, int16 yOffset, int16 width, int16 height) {
	if (width != _specWidth || height != _specHeight)
		return;
	_offsetX = xOffset;
	_offsetY = yOffset;
}

// With an x offset of 100, virtual x 110 is screen x 10; screenToVirtual() is the exact reverse.
void XpLib::virtualToScreen(int16 &x, int16 &y) const {
	x -= _offsetX;
	y -= _offsetY;
}

void XpLib::screenToVirtual(int16 &x, int16 &y) const {
	x += _offsetX;
	y += _offsetY;
}

bool XpLib::createSurface(XPSurface &surface) {
	if (surface.picture.width == _specWidth && surface.picture.height == _specHeight)
		return true;
	freeSurface(surface);
	// A negative width or height counts as 0, which keeps the product from becoming a huge
	// unsigned size.
	uint32 size = (uint32)MAX<int16>(_specWidth, 0) * MAX<int16>(_specHeight, 0);
	surface.picture.pixels = allocMem(size);
	surface.picture.palette = allocMem(kLayerColours * 3);
	surface.picture.width = _specWidth;
	surface.picture.height = _specHeight;
	// The first triple belongs to colour 1, which is why colour c is found at (c - 1) * 3
	// throughout.
	surface.picture.paletteStart = 1;
	surface.picture.paletteCount = kLayerColours;
	surface.picture.flags = 0;
	surface.deferredPicture = XPPicDesc();
	surface.paletteLow = 0;
	surface.paletteHigh = 0;
	return true;
}

void XpLib::freeSurface(XPSurface &surface) {
	freeMem(surface.picture.palette);
	freeMem(surface.picture.pixels);
	surface.picture.palette = nullptr;
	surface.picture.pixels = nullptr;
	surface.picture.width = 0;
	surface.picture.height = 0;
}

// The whole-screen routines use one offset or pitch for layers and frame buffer alike, so they may
// run only when the sizes are equal and all the pixels exist.
bool XpLib::layersFitScreen() const {
	for (const XPSurface &s : _surfaces) {
		if (!s.picture.pixels || s.picture.width != _screenWidth || s.picture.height != _screenHeight)
			return false;
	}
	return _vgaFramebuffer != nullptr;
}

// To be called before picture memory is freed or reused. The deferred picture is only a reference
// into such memory, so if its pixels lie in this block it is decoded into the front layer now, and
// later frames take the ordinary path.
void XpLib::releasePictureMemory(const byte *memory, uint32 size) {
	const byte *pixels = _surfaces[0].deferredPicture.pixels;
	if (!(_displayFlags & kDisplayDeferred) || !pixels || pixels < memory || pixels >= memory + size)
		return;
	clipAndBlit(_surfaces[0].deferredPicture, _surfaces[0].picture, 0, 0, nullptr);
	_displayFlags &= ~kDisplayDeferred;
	_surfaces[0].deferredPicture = XPPicDesc();
}

void XpLib::displayPic(const XPPicDesc &picture, int16 x, int16 y, int16 layer) {
	if (layer != 0 && layer != 1)
		return;
	virtualToScreen(x, y);
	XPSurface &target = _surfaces[layer];

	if (picture.pixels) {
		bool full = picture.width == _specWidth && picture.height == _specHeight;
		if (full)
			_displayFlags |= kDisplayFullRedraw;
		if (full && layer == 0 && (picture.flags & XPPicDesc::kFlagRle) && !(picture.flags & XPPicDesc::kFlagTransparent)) {
			// Only the descriptor is kept: the pixels are decoded at each frame that draws, so
			// they must stay in memory until the picture is replaced or releasePictureMemory() has
			// run.
			target.deferredPicture = picture;
			_displayFlags |= kDisplayDeferred;
		} else {
			if ((_displayFlags & kDisplayDeferred) && layer == 0) {
				// A smaller picture goes on top of the deferred one, which therefore has to be in
				// the layer first. A full-size picture takes its place, so decoding would be
				// wasted.
				if (!full)
					clipAndBlit(_surfaces[0].deferredPicture, _surfaces[0].picture, 0, 0, nullptr);
				_displayFlags &= ~kDisplayDeferred;
			}
			Common::Rect drawn;
			if (clipAndBlit(picture, target.picture, x, y, &drawn))
				addDirtyRect(drawn);
		}
		_displayFlags |= layer == 0 ? kDisplayFrontDrawn : kDisplayBackDrawn;
	}

	if (picture.palette && target.picture.palette) {
		int32 first = picture.paletteStart;
		int32 last = first + (int32)picture.paletteCount - 1;
		const byte *triples = picture.palette;
		// Layer-local colour 0 is never set: triples for it (or below it) are skipped.
		if (first < 1) {
			// A palette of 5 colours starting at -1 covers -1 to 3: two triples are skipped and
			// colours 1 to 3 are set.
			triples += (1 - first) * 3;
			first = 1;
		}
		first = MIN<int32>(first, kLayerColours);
		last = MIN<int32>(last, kLayerColours);
		if (last >= first) {
			memcpy(target.picture.palette + (first - 1) * 3, triples, (last - first + 1) * 3);
			uint16 flag = layer == 0 ? kDisplayFrontPalette : kDisplayBackPalette;
			// Several palettes in one frame widen a single range: 10 to 20 and then 50 to 60 make
			// 10 to 60. The colours between are sent again with the values the layer already has.
			if (_displayFlags & flag) {
				target.paletteLow = MIN<int16>(target.paletteLow, (int16)first);
				target.paletteHigh = MAX<int16>(target.paletteHigh, (int16)last);
			} else {
				target.paletteLow = (int16)first;
				target.paletteHigh = (int16)last;
				_displayFlags |= flag;
			}
		}
	}
}

void XpLib::fillDisplay(int16 colour, int16 layer) {
	if (layer != 0 && layer != 1)
		return;
	// Back-layer colours are given as screen colours: 130 is stored as 2, and updateDisplay() sets
	// the top bit to make it 130 again.
	XPSurface &target = _surfaces[layer];
	if (target.picture.pixels)
		memset(target.picture.pixels, (byte)(layer == 1 ? colour - 128 : colour),
		       (uint32)target.picture.width * target.picture.height);
	_displayFlags |= layer == 0 ? kDisplayFrontDrawn : kDisplayBackDrawn;
	_displayFlags &= ~kDisplayDeferred;
	// The fill wiped the pictures of earlier frames without a dirty rectangle of its own; this
	// makes compositeToScreen() repaint their places too.
	_clearPending = 1;
}

void XpLib::setTransparency(bool on) {
	if (on)
		_displayFlags |= kDisplayTransparent;
	else
		_displayFlags &= ~kDisplayTransparent;
}

void XpLib::addDirtyRect(const Common::Rect &rect) {
	if (_displayFlags & kDisplayFullRedraw)
		return;
	// When the list is full, the frame falls back to a full redraw, so no changed area is lost.
	if (_dirtyCount >= kMaxDirtyRects) {
		_displayFlags |= kDisplayFullRedraw;
		return;
	}
	_dirtyRects[_dirtyCount++] = rect;
}

void XpLib::setFrameRate(int16 framesPerSecond) {
	_frameRate = framesPerSecond;
}

void XpLib::waitForFrameRate() {
	if (_frameRate <= 0)
		return;
	OSystem *system = _engine->_system;
	const uint32 period = 1000 / _frameRate;
	// The next frame is at most a frame's time away: one never set (0, which lies half the
	// clock's range ahead once the machine is up 24.9 days) or set before the clock jumped is due.
	if ((int32)(_nextFrameTime - gameMillis()) > (int32)period)
		_nextFrameTime = gameMillis();
	// At 30 frames a second the period is 33 ms. The wait goes in steps of 16 ms and may run over
	// by part of a step; a quit request ends it early.
	while (!Common::timeReached(gameMillis(), _nextFrameTime) && !Engine::shouldQuit())
		system->delayMillis(16);
	// Counted from now and not from the planned time, so a late frame is not followed by a burst
	// of short ones.
	_nextFrameTime = gameMillis() + period;
}

// Moves pixels to the upper palette half, 5 to 133 for example. Doing it twice changes nothing, so
// a layer that is already marked may be marked again.
void XpLib::markCursorPixels(byte *buffer, uint32 length) {
	for (uint32 i = 0; i < length; i++)
		buffer[i] |= 0x80;
}

void XpLib::updateDisplay() {
	if (!_vgaFramebuffer)
		return;
	if (_cursorHideCount == 0)
		_displayFlags |= kDisplayCursorShown;
	else
		_displayFlags &= ~kDisplayCursorShown;
	// The transitions compare this frame's flags with the last frame's and need the palette as it
	// was, so they run before composing, which flushes the new colours.
	waitForFrameRate();
	handlePaletteTransitions();
	if (_displayFlags & kDisplayBackDrawn) {
		const XPPicDesc &back = _surfaces[1].picture;
		if (back.pixels)
			markCursorPixels(back.pixels, (uint32)back.width * back.height);
		// Rows flagged as finished were made from the old back layer and have to be composed
		// again.
		memset(_rowDirtyFlags, 0, _screenHeight);
	}
	if (_displayFlags & kDisplayDeferred)
		overlayComposite();
	else
		compositeToScreen();
	_prevDisplayFlags = _displayFlags;
	// Only the deferred picture and the transparency mode outlive a frame; the drawing, palette
	// and redraw requests are used up.
	_displayFlags &= kDisplayDeferred | kDisplayTransparent;
	OSystem *system = _engine->_system;
	system->copyRectToScreen(_vgaFramebuffer, _screenWidth, 0, 0, _screenWidth, _screenHeight);
	system->updateScreen();
}

void XpLib::drawCursor(Common::Rect *rects) {
	if (!(_displayFlags & kDisplayCursorShown))
		return;
	int16 cx = _cursorX - _cursorHotX, cy = _cursorY - _cursorHotY;
	// The front layer is drawn into the small save buffer at the negated position: for a cursor at
	// 100, 50 the clipping picks the pixels from column 100, row 50 on.
	clipAndBlit(_surfaces[0].picture, _saveUnder, -cx, -cy, nullptr);
	// clipAndBlit() leaves the rectangle alone when nothing is visible, so it is emptied first, or
	// the last position would be repainted.
	rects[0] = Common::Rect();
	clipAndBlit(_cursorPicture, _surfaces[0].picture, cx, cy, &rects[0]);
}

// Has to follow drawCursor() with the cursor position unchanged, or the saved pixels land in the
// wrong place. The rectangle moves to slot 1, where the next frame finds the area to wipe.
void XpLib::removeCursor(Common::Rect *rects) {
	if (!(_displayFlags & kDisplayCursorShown))
		return;
	rects[1] = rects[0];
	clipAndBlit(_saveUnder, _surfaces[0].picture, _cursorX - _cursorHotX, _cursorY - _cursorHotY, nullptr);
}

void XpLib::refreshCursorRects(Common::Rect *rects, bool compose) {
	if (_displayFlags & kDisplayCursorShown) {
		if (compose)
			compositeDirtyRects(&rects[0], 1);
		else
			blitDirtyRects(&rects[0], 1);
	}
	// The old cursor is already gone from the front layer, so copying its former area wipes it
	// from the screen. This is also what removes a cursor that has just been hidden.
	if (_prevDisplayFlags & kDisplayCursorShown) {
		if (compose)
			compositeDirtyRects(&rects[1], 1);
		else
			blitDirtyRects(&rects[1], 1);
	}
}

void XpLib::blitDirtyRects(Common::Rect *rects, int count) {
	const XPPicDesc &front = _surfaces[0].picture;
	Common::Rect screen(0, 0, _screenWidth, _screenHeight);
	Common::Rect layer(0, 0, front.width, front.height);
	for (int i = 0; i < count; i++) {
		Common::Rect &r = rects[i];
		// A negative right edge marks a rectangle that mergeDirtyRects() has joined to another. It
		// is skipped once and its edge restored, since the list is still to be saved for a later
		// frame.
		if (r.right < 0) {
			r.right = -r.right;
			continue;
		}
		Common::Rect c = r.findIntersectingRect(screen).findIntersectingRect(layer);
		if (c.isEmpty())
			continue;
		blit(front.pixels + c.top * front.width + c.left, front.width, _vgaFramebuffer + c.top * _screenWidth + c.left,
		     _screenWidth, c.width(), c.height());
	}
}

void XpLib::compositeDirtyRects(Common::Rect *rects, int count) {
	bool fit = layersFitScreen();
	for (int i = 0; i < count; i++) {
		Common::Rect &r = rects[i];
		if (r.right < 0) {
			r.right = -r.right;
			continue;
		}
		Common::Rect c = r.findIntersectingRect(Common::Rect(0, 0, _screenWidth, _screenHeight));
		if (!fit || c.isEmpty())
			continue;
		uint32 offset = c.top * _screenWidth + c.left;
		compositeBlit(_surfaces[0].picture.pixels + offset, _surfaces[1].picture.pixels + offset, _vgaFramebuffer + offset,
		              _screenWidth, c.width(), c.height());
	}
}

// Joins each old rectangle with the first new one that overlaps it, so that the shared area is
// copied once. Old (0, 0, 10, 10) and new (5, 5, 20, 20) give (0, 0, 20, 20), and the new one's
// right edge becomes -20. Drawn rectangles are not empty and start at 0 or above, so their right
// edge is positive and the sign is free to serve as a mark.
void XpLib::mergeDirtyRects() {
	for (int p = 0; p < _prevDirtyCount; p++) {
		for (int c = 0; c < _dirtyCount; c++) {
			Common::Rect &cur = _dirtyRects[c];
			if (cur.right < 0 || !_prevDirtyRects[p].intersects(cur))
				continue;
			_prevDirtyRects[p].extend(cur);
			cur.right = -cur.right;
			break;
		}
	}
}

void XpLib::compositeToScreen() {
	// The cursor is part of the front layer only while the frame is composed; removeCursor() at
	// the end gives the layer its own pixels back.
	drawCursor(&_cursorRects[0]);
	flushPalette();
	bool transparent = _displayFlags & kDisplayTransparent;
	bool drawnAny = _displayFlags & (kDisplayFrontDrawn | kDisplayBackDrawn);
	if (transparent) {
		if (drawnAny && ((_displayFlags & kDisplayFullRedraw) || _clearPending || _dirtyCount)) {
			if (layersFitScreen())
				compositeBlit(_surfaces[0].picture.pixels, _surfaces[1].picture.pixels, _vgaFramebuffer, _screenWidth,
				              _screenWidth, _screenHeight);
			_dirtyCount = 0;
			_prevDirtyCount = 0;
		} else {
			refreshCursorRects(_cursorRects, true);
		}
	} else if (_displayFlags & kDisplayFrontDrawn) {
		if (_displayFlags & kDisplayFullRedraw) {
			if (layersFitScreen())
				blit(_surfaces[0].picture.pixels, _surfaces[0].picture.width, _vgaFramebuffer, _screenWidth, _screenWidth,
				     _screenHeight);
		} else {
			// After a fill, the old places must be copied as well, or pictures no longer in the
			// layer would stay on the screen. They go first because the merged areas include the
			// new rectangles that the second call skips.
			if (_clearPending) {
				mergeDirtyRects();
				blitDirtyRects(_prevDirtyRects, _prevDirtyCount);
			}
			blitDirtyRects(_dirtyRects, _dirtyCount);
			refreshCursorRects(_cursorRects, false);
		}
	} else {
		refreshCursorRects(_cursorRects, false);
	}
	// The areas drawn over this fill are kept as the ones to repaint after the next fill. This
	// needs the edges that blitDirtyRects() has restored.
	if (_clearPending) {
		_clearPending = 0;
		for (int i = 0; i < _dirtyCount; i++)
			_prevDirtyRects[i] = _dirtyRects[i];
		_prevDirtyCount = _dirtyCount;
	}
	_dirtyCount = 0;
	removeCursor(&_cursorRects[0]);
}

void XpLib::overlayComposite() {
	bool transparent = _displayFlags & kDisplayTransparent;
	bool drawnAny = _displayFlags & (kDisplayFrontDrawn | kDisplayBackDrawn);
	// With nothing drawn and no cursor now or in the last frame, the frame buffer is still right
	// and only colours can have changed.
	if (!drawnAny && !(_displayFlags & kDisplayCursorShown) && !(_prevDisplayFlags & kDisplayCursorShown)) {
		flushPalette();
		return;
	}
	bool fit = layersFitScreen();
	const XPPicDesc &deferred = _surfaces[0].deferredPicture;
	byte *front = _surfaces[0].picture.pixels;
	if (drawnAny && fit) {
		// In transparent mode the front layer receives the finished mixture of both pictures, and
		// the row flags spare rows that show only an unchanged back picture.
		if (transparent)
			rleCompositeBlit(deferred.pixels, deferred.dataSize, _surfaces[1].picture.pixels, front, _screenWidth,
			                 _screenHeight, _rowDirtyFlags);
		else
			rleBlit(deferred.pixels, deferred.dataSize, front, _surfaces[0].picture.width, _screenWidth, _screenHeight);
	}
	drawCursor(&_cursorRects[2]);
	flushPalette();
	if (drawnAny) {
		if (fit) {
			if (transparent)
				dirtyBlit(front, _vgaFramebuffer, _screenWidth, _screenHeight, _rowDirtyFlags);
			else
				memcpy(_vgaFramebuffer, front, screenBytes());
		}
	} else {
		refreshCursorRects(&_cursorRects[2], true);
	}
	removeCursor(&_cursorRects[2]);
}

void XpLib::flushPalette() {
	for (int layer = 0; layer < 2; layer++) {
		uint16 flag = layer == 0 ? kDisplayFrontPalette : kDisplayBackPalette;
		const XPSurface &s = _surfaces[layer];
		if (!(_displayFlags & flag) || !s.picture.palette || s.paletteLow < 1)
			continue;
		// Back-layer colours lie 128 higher: its range 10 to 20 goes to entries 138 to 148, read
		// from byte 27 of the layer's palette.
		setPalette(s.paletteHigh - s.paletteLow + 1, s.paletteLow + layer * 128, s.picture.palette + (s.paletteLow - 1) * 3);
	}
}

// Keeps the picture on the screen in its old colours while a new picture brings its own palette.
// The old image is moved to the upper palette half, so the lower half can be overwritten. It acts
// only if a layer got both pixels and colours in this frame.
void XpLib::handlePaletteTransitions() {
	bool front = (_displayFlags & kDisplayFrontDrawn) && (_displayFlags & kDisplayFrontPalette);
	bool back = (_displayFlags & kDisplayBackDrawn) && (_displayFlags & kDisplayBackPalette);
	if (!front && !back)
		return;
	// Bit 0 is transparency now and bit 1 transparency in the last frame, so 1 means just switched
	// on and 2 just switched off.
	int transition = ((_displayFlags & kDisplayTransparent) ? 1 : 0) + ((_prevDisplayFlags & kDisplayTransparent) ? 2 : 0);
	switch (transition) {
	case 0:
		applyCursorPalette();
		break;
	case 1: {
		// The move is made only if the back layer's new colours equal those now in the lower half,
		// so that the screen looks the same before and after.
		const XPSurface &s = _surfaces[1];
		if ((_displayFlags & kDisplayBackPalette) && s.paletteLow >= 1 &&
		    !memcmp(s.picture.palette + (s.paletteLow - 1) * 3, _palette + s.paletteLow * 3,
		            (s.paletteHigh - s.paletteLow + 1) * 3))
			applyCursorPalette();
		break;
	}
	case 2: {
		// The reverse case: the front layer's colours must equal those in the upper half, where
		// prepareBackSurface() then shows the picture.
		const XPSurface &s = _surfaces[0];
		if ((_displayFlags & kDisplayFrontPalette) && s.paletteLow >= 1 &&
		    !memcmp(s.picture.palette + (s.paletteLow - 1) * 3, _palette + (128 + s.paletteLow) * 3,
		            (s.paletteHigh - s.paletteLow + 1) * 3))
			prepareBackSurface();
		break;
	}
	default:
		break;
	}
}

// Copies colours 1 to 127 to 129 to 255 and raises the pixels on the screen to match, so each
// keeps its colour through another entry.
void XpLib::applyCursorPalette() {
	byte upper[kLayerColours * 3];
	memcpy(upper, _palette + 3, sizeof(upper));
	setPalette(kLayerColours, 129, upper);
	markCursorPixels(_vgaFramebuffer, screenBytes());
}

void XpLib::prepareBackSurface() {
	XPSurface &front = _surfaces[0];
	XPSurface &back = _surfaces[1];
	// A deferred picture has not necessarily been decoded into the front layer yet, so it is drawn
	// from its own data.
	const XPPicDesc &source = (_displayFlags & kDisplayDeferred) ? front.deferredPicture : front.picture;
	clipAndBlit(source, back.picture, 0, 0, nullptr);
	if (back.picture.pixels)
		markCursorPixels(back.picture.pixels, (uint32)back.picture.width * back.picture.height);
	if (layersFitScreen())
		memcpy(_vgaFramebuffer, back.picture.pixels, screenBytes());
}

// Gives the colours before dimming. A range past the end is cut, so 10 colours from 250 give 6,
// and an invalid range leaves out untouched.
void XpLib::getPalette(int16 first, int16 count, byte *out) const {
	if (first < 0 || count < 1 || first >= 256)
		return;
	count = MIN<int16>(count, 256 - first);
	memcpy(out, _palette + first * 3, count * 3);
}

void XpLib::setPalette(int16 count, int16 first, const byte *triples) {
	// A range starting at 0 or 128 loses that entry, though 128 can still be set when asked for
	// alone. The triples move along with it, so the other colours keep their places.
	if (first == 0 || (first == 128 && count != 1)) {
		triples += 3;
		first++;
		count--;
	}
	// Entries outside the palette are not set.
	if (first < 0) {
		triples += -first * 3;
		count += first;
		first = 0;
	}
	if (first >= 256)
		return;
	count = MIN<int16>(count, 256 - first);
	if (count < 1)
		return;
	// The source may be _palette itself, as in setScreenBrightness(), so the areas can overlap.
	memmove(_palette + first * 3, triples, count * 3);
	// Dimming applies to a copy: at shift 2, a value of 200 is shown as 50 while _palette keeps
	// 200, so full brightness can return without loss.
	for (int i = first * 3; i < (first + count) * 3; i++)
		_dimPalette[i] = _palette[i] >> _brightnessShift;
	_engine->_system->getPaletteManager()->setPalette(_dimPalette + first * 3, first, count);
}

// Brightness has five steps, each half the one before: 60 percent gives a half and 30 percent a
// quarter. The whole palette is then sent again with the new shift.
void XpLib::setScreenBrightness(uint8 percent) {
	if (percent > 99)
		_brightnessShift = 0;
	else if (percent >= 50)
		_brightnessShift = 1;
	else if (percent >= 25)
		_brightnessShift = 2;
	else if (percent >= 12)
		_brightnessShift = 3;
	else
		_brightnessShift = 4;
	setPalette(256, 0, _palette);
	_engine->_system->updateScreen();
}

// Reads exactly four states. Equal ends leave a slot off, and a start above the end turns the
// colours the other way.
bool XpLib::startCycle(const XPCycleState *states) {
	stopCycle();
	uint32 now = gameMillis();
	for (int i = 0; i < 4; i++) {
		if (states[i].start == states[i].end)
			continue;
		_cycles[i].start = states[i].start;
		_cycles[i].end = states[i].end;
		_cycles[i].delay = states[i].delay;
		_cycles[i].nextTime = now + states[i].delay;
		_cycles[i].active = 1;
	}
	return true;
}

void XpLib::cycleColors() {
	OSystem *system = _engine->_system;
	for (XPCycleState &c : _cycles) {
		if (!c.active)
			continue;
		uint32 now = gameMillis();
		if (!Common::timeReached(now, c.nextTime))
			continue;
		// The next step counts from now, so missed steps are dropped and not made up for.
		c.nextTime = now + c.delay;
		if (c.start < c.end) {
			int16 n = c.end - c.start + 1;
			if (n > kCycleMaxEntries || c.start < 0 || c.end > 255)
				continue;
			// Slots 1..n hold the old colours; slot 0 the last one, which moves to the start.
			getPalette(c.start, n, _cycleWork + 3);
			// Entries 10 to 13 holding A B C D become D A B C.
			memcpy(_cycleWork, _cycleWork + n * 3, 3);
			setPalette(n, c.start, _cycleWork);
		} else {
			int16 n = c.start - c.end + 1;
			if (n > kCycleMaxEntries || c.end < 0 || c.start > 255)
				continue;
			// Slots 0..n-1 hold the old colours; slot n the first one, which moves to the end.
			getPalette(c.end, n, _cycleWork);
			// Started at 13 and ending at 10, the same entries become B C D A.
			memcpy(_cycleWork + n * 3, _cycleWork, 3);
			setPalette(n, c.end, _cycleWork + 3);
		}
		system->updateScreen();
	}
}

void XpLib::stopCycle() {
	for (XPCycleState &c : _cycles)
		c.active = 0;
}

} // End of namespace Quon
