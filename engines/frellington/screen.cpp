/*
 * Draws 8-bit pictures, rectangles and text, and passes the results to the host screen in batches.
 * The free functions do the pixel work for pictures and rectangles; QJSurface gives them itself as
 * the target, Screen gives them _vgaSurface, which points at its own copy of the host screen while
 * an update is open. Each Screen drawing method opens an update, draws, widens _drawn and closes
 * the update. Updates nest through _updateCounter, and only the outermost endUpdate copies _drawn
 * to the host, so a sequence between beginUpdate and endUpdate appears at once.
 */
#include "frellington/screen.h"

#include "common/rect.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "frellington/font.h"

namespace Frellington {

namespace {

// The rectangle from (x1, y1) to (x2, y2), right and bottom excluded, brought within the sides a
// screen can have (empty when it has no area).
Common::Rect bounds(int x1, int y1, int x2, int y2) {
	// Rect keeps its sides in 16 bits; limiting them first stops a large coordinate from turning
	// negative in the casts below.
	x1 = CLIP(x1, 0, 0x7FFF);
	y1 = CLIP(y1, 0, 0x7FFF);
	x2 = CLIP(x2, 0, 0x7FFF);
	y2 = CLIP(y2, 0, 0x7FFF);
	if (x2 <= x1 || y2 <= y1)
		return Common::Rect();
	return Common::Rect((int16)x1, (int16)y1, (int16)x2, (int16)y2);
}

} // End of anonymous namespace

// Copies src onto dst with its top left corner at (x, y), cut to dst. Both must have one byte per
// pixel, because lengths in pixels are used as lengths in bytes.
void drawSurfaceIntern(Graphics::Surface *dst, const Graphics::Surface *src, int x, int y, bool transparent) {
	if (!dst || !src || !dst->pixels || !src->pixels)
		return;
	const int dstW = dst->w, dstH = dst->h;
	if (x >= dstW || y >= dstH)
		return;

	int rows = src->h, firstRow = 0;
	if (y < 0) {
		// A picture 30 rows high at y -10 loses its top 10: rows becomes 20, firstRow 10 and y 0.
		// Columns are cut the same way below.
		rows += y;
		if (rows <= 0)
			return;
		firstRow = -y;
		y = 0;
	}
	if (y + rows > dstH)
		rows = dstH - y;

	int length = src->w, firstColumn = 0;
	if (x < 0) {
		length += x;
		if (length <= 0)
			return;
		firstColumn = -x;
		x = 0;
	}
	if (x + length > dstW)
		length = dstW - x;
	if (rows <= 0 || length <= 0)
		return;

	for (int r = 0; r < rows; r++) {
		const byte *s = (const byte *)src->getBasePtr(firstColumn, firstRow + r);
		byte *d = (byte *)dst->getBasePtr(x, y + r);
		if (!transparent) {
			memcpy(d, s, length);
			continue;
		}
		for (int i = 0; i < length; i++) {
			// Index 0 is the transparent colour: the target keeps its pixel there.
			if (s[i] != 0)
				d[i] = s[i];
		}
	}
}

// Stretches or shrinks the source to fill dst by picking nearest pixels, with no blending and no
// division inside the loops.
void scaleSurfaceOnto(Graphics::Surface *dst, const Graphics::Surface *source) {
	if (!dst || !source || !dst->pixels || !source->pixels || dst->w <= 0 || dst->h <= 0)
		return;
	const int dw = dst->w, dh = dst->h, sw = source->w, sh = source->h, p = source->pitch;
	// Each target column moves the source by the whole step, and the remainders add up until they
	// make one more pixel. From 5 columns to 3 the step is 1 and the remainder 2, which picks
	// columns 0, 1 and 3. Enlarging gives a step of 0, so pixels repeat. Rows work alike.
	const int columnStep = sw / dw, columnRemainder = sw % dw;
	const int rowStep = sh / dh, rowRemainder = sh % dh;
	const byte *rowPtr = (const byte *)source->pixels;
	int rowError = 0;
	for (int y = 0; y < dh; y++) {
		const byte *s = rowPtr;
		byte *d = (byte *)dst->getBasePtr(0, y);
		int columnError = 0;
		for (int x = 0; x < dw; x++) {
			d[x] = *s;
			columnError += columnRemainder;
			s += columnStep;
			if (columnError >= dw) {
				s++;
				columnError -= dw;
			}
		}
		rowError += rowRemainder;
		rowPtr += rowStep * p;
		if (rowError >= dh) {
			rowPtr += p;
			rowError -= dh;
		}
	}
}

void frameRectOn(Graphics::Surface *dst, int x1, int y1, int x2, int y2, byte colour) {
	if (dst && dst->pixels)
		dst->frameRect(Common::Rect(x1, y1, x2, y2), colour);
}

void fillRectOn(Graphics::Surface *dst, int x1, int y1, int x2, int y2, byte colour) {
	if (dst && dst->pixels)
		dst->fillRect(Common::Rect(x1, y1, x2, y2), colour);
}

QJSurface::QJSurface(int width, int height) {
	create(width, height, Graphics::PixelFormat::createFormatCLUT8());
	if (pixels)
		memset(pixels, 0, (size_t)pitch * h);
}

QJSurface::QJSurface(const Graphics::Surface &source) : Graphics::Surface() {
	copyFrom(source);
}

QJSurface::QJSurface(const QJSurface &source) : Graphics::Surface() {
	// copyFrom duplicates the pixels, so each QJSurface frees a buffer of its own in the
	// destructor.
	copyFrom(source);
}

QJSurface::~QJSurface() {
	free();
}

void QJSurface::drawSurface(const Graphics::Surface *source, int x, int y) {
	drawSurfaceIntern(this, source, x, y, false);
}

void QJSurface::drawSurfaceTransparent(const Graphics::Surface *source, int x, int y) {
	drawSurfaceIntern(this, source, x, y, true);
}

void QJSurface::scaleSurface(const Graphics::Surface *source) {
	scaleSurfaceOnto(this, source);
}

void QJSurface::frameRect(int x1, int y1, int x2, int y2, byte colour) {
	frameRectOn(this, x1, y1, x2, y2, colour);
}

void QJSurface::fillRect(int x1, int y1, int x2, int y2, byte colour) {
	fillRectOn(this, x1, y1, x2, y2, colour);
}

// The far sides are excluded: size 5 at x 10 covers columns 10 to 14.
void QJSurface::fillSquare(int x, int y, int size, byte colour) {
	fillRectOn(this, x, y, x + size, y + size, colour);
}

void QJSurface::clear(byte colour) {
	fillRectOn(this, 0, 0, w, h, colour);
}

Screen::Screen() : _vgaSurface(nullptr), _updateCounter(0) {
}

Screen::~Screen() {
	// An update left open by an interrupted sequence still leaves its drawing on the host screen.
	if (_updateCounter > 0 && _vgaSurface && g_system)
		handOverDrawn();
}

void Screen::markDrawn(const Common::Rect &r) {
	if (!_vgaSurface)
		return;
	Common::Rect c = r;
	c.clip(Common::Rect(_vgaSurface->w, _vgaSurface->h));
	// _drawn is a single box around everything drawn, so two distant changes also send what lies
	// between them, which is simply the copy's current content.
	_drawn.extend(c);
}

void Screen::handOverDrawn() {
	if (!_drawn.isEmpty())
		g_system->copyRectToScreen(_vgaSurface->getBasePtr(_drawn.left, _drawn.top), _vgaSurface->pitch, _drawn.left,
		                           _drawn.top, _drawn.width(), _drawn.height());
	_drawn = Common::Rect();
}

void Screen::beginUpdate() {
	// A nested call only counts: resetting _drawn here would lose what the outer update has drawn
	// so far.
	if (_updateCounter == 0) {
		if (!_picture || _picture->w != g_system->getWidth() || _picture->h != g_system->getHeight() ||
		    _picture->format != g_system->getScreenFormat()) {
			// The host screen as it stands, taken once.
			_picture.reset();
			if (const Graphics::Surface *host = g_system->lockScreen()) {
				Graphics::Surface *copy = new Graphics::Surface();
				copy->copyFrom(*host);
				_picture.reset(copy);
			}
			g_system->unlockScreen();
		}
		// Without a usable copy the pointer is null and the drawing calls do nothing, yet the
		// counter still rises so that endUpdate stays paired.
		_vgaSurface = _picture && _picture->getPixels() ? _picture.get() : nullptr;
		_drawn = Common::Rect();
	}
	_updateCounter++;
}

void Screen::endUpdate() {
	if (_updateCounter <= 0)
		return;
	_updateCounter--;
	if (_updateCounter == 0) {
		// This must come before the pointer is cleared, since handOverDrawn reads its pixels
		// through _vgaSurface.
		if (_vgaSurface)
			handOverDrawn();
		_vgaSurface = nullptr;
		g_system->updateScreen();
	}
}

void Screen::drawSurface(const Graphics::Surface *surface, int x, int y) {
	if (!surface) {
		warning("drawSurface - Trying to draw on a null surface!");
		// Leaving before beginUpdate keeps the counter balanced.
		return;
	}
	beginUpdate();
	drawSurfaceIntern(_vgaSurface, surface, x, y, false);
	markDrawn(bounds(x, y, x + surface->w, y + surface->h));
	endUpdate();
}

void Screen::drawSurfaceTransparent(const Graphics::Surface *surface, int x, int y) {
	if (!surface) {
		warning("drawSurfaceTransparent - Trying to draw on a null surface!");
		return;
	}
	beginUpdate();
	drawSurfaceIntern(_vgaSurface, surface, x, y, true);
	// The whole rectangle is marked, including transparent pixels, where the copy still holds the
	// background.
	markDrawn(bounds(x, y, x + surface->w, y + surface->h));
	endUpdate();
}

void Screen::frameRect(int x1, int y1, int x2, int y2, byte colour) {
	beginUpdate();
	frameRectOn(_vgaSurface, x1, y1, x2, y2, colour);
	markDrawn(bounds(x1, y1, x2, y2));
	endUpdate();
}

void Screen::fillSquare(int x, int y, int size, byte colour) {
	beginUpdate();
	fillRectOn(_vgaSurface, x, y, x + size, y + size, colour);
	markDrawn(bounds(x, y, x + size, y + size));
	endUpdate();
}

void Screen::fillRect(int x1, int y1, int x2, int y2, byte colour) {
	beginUpdate();
	fillRectOn(_vgaSurface, x1, y1, x2, y2, colour);
	markDrawn(bounds(x1, y1, x2, y2));
	endUpdate();
}

void Screen::clear(byte colour) {
	beginUpdate();
	if (_vgaSurface) {
		fillRectOn(_vgaSurface, 0, 0, _vgaSurface->w, _vgaSurface->h, colour);
		markDrawn(Common::Rect(_vgaSurface->w, _vgaSurface->h));
	}
	endUpdate();
}

void Screen::drawText(const GFTFont *font, const Common::String &text, int x, int y, byte colour) {
	beginUpdate();
	if (font && _vgaSurface) {
		font->drawText(_vgaSurface, text, x, y, colour);
		// Its characters' rows, across the screen.
		markDrawn(bounds(0, y, _vgaSurface->w, y + font->getHeight()));
	}
	endUpdate();
}

void Screen::drawWrappedText(const GFTFont *font, const Common::String &text, int x, int y, int width, byte colour) {
	beginUpdate();
	if (font && _vgaSurface) {
		font->drawWrappedText(_vgaSurface, text, x, y, width, colour);
		// Its lines' rows, from the first down.
		markDrawn(bounds(0, y, _vgaSurface->w, _vgaSurface->h));
	}
	endUpdate();
}

void Screen::saveScreenshot() {
	beginUpdate();
	// The old shot is dropped first, so none is left over when there is no surface to copy.
	_screenshot.reset();
	if (_vgaSurface) {
		Graphics::Surface *copy = new Graphics::Surface();
		// The copy includes drawing from an update still open, even though the host does not show
		// it yet.
		copy->copyFrom(*_vgaSurface);
		_screenshot.reset(copy);
	}
	endUpdate();
}

} // End of namespace Frellington
