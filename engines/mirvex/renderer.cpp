/*
 * Draws the game's 2-D shapes without knowing the back end. Each primitive resolves its colour
 * once, breaks its shape into horizontal runs and passes them through plot or span, which clip to
 * the canvas before calling the back end's drawSpan. Shapes made in a single pass touch a pixel
 * once, so that drawing them again in exclusive-or mode removes them. The free functions convert
 * between window and canvas coordinates and place the viewport in the window.
 */
#include "mirvex/renderer.h"

#include "common/algorithm.h"
#include "graphics/font.h"
#include "graphics/surface.h"

#include <math.h>
#include <utility>
#include <string.h>

namespace Mirvex {

uint32 packMacColor(uint16 r, uint16 g, uint16 b) {
	return packRGB((byte)(r >> 8), (byte)(g >> 8), (byte)(b >> 8));
}

Graphics::PixelFormat renderColorFormat() {
	return Graphics::PixelFormat::createFormatRGBA32();
}

Common::Point windowToCanvas(const Common::Rect &viewport, const Common::Point &p, int canvasW, int canvasH) {
	if (viewport.isEmpty() || canvasW <= 0 || canvasH <= 0)
		return p;
	// Clamping to right - 1 keeps the scaled result below canvasW. With a viewport 640 wide and a
	// canvas of 320, window offset 639 gives 319.
	const int x = CLIP<int>(p.x, viewport.left, viewport.right - 1) - viewport.left;
	const int y = CLIP<int>(p.y, viewport.top, viewport.bottom - 1) - viewport.top;
	return Common::Point((int16)(x * canvasW / viewport.width()), (int16)(y * canvasH / viewport.height()));
}

Common::Point canvasToWindow(const Common::Rect &viewport, const Common::Point &p, int canvasW, int canvasH) {
	if (viewport.isEmpty() || canvasW <= 0 || canvasH <= 0)
		return p;
	const int x = CLIP<int>(p.x, 0, canvasW - 1);
	const int y = CLIP<int>(p.y, 0, canvasH - 1);
	// The window pixel whose canvas position is p: the first one past the previous canvas pixel.
	const int wx = (x * viewport.width() + canvasW - 1) / canvasW;
	// Rounding up makes windowToCanvas return to the same pixel when the viewport is at least as
	// large as the canvas. For canvas 320 and viewport 400, x = 3 gives 4, and 4 * 320 / 400 is 3
	// again; rounding down would give 3 and lead back to 2.
	const int wy = (y * viewport.height() + canvasH - 1) / canvasH;
	return Common::Point((int16)(viewport.left + wx), (int16)(viewport.top + wy));
}

Common::Rect fitViewport(int windowW, int windowH, int canvasW, int canvasH, bool squarePixels) {
	if (windowW <= 0 || windowH <= 0)
		return Common::Rect();
	if (!squarePixels || canvasW <= 0 || canvasH <= 0)
		return Common::Rect((int16)windowW, (int16)windowH);
	// Tries the full width first and falls back to the full height. A 640x480 canvas in a
	// 1920x1080 window would need 1440 rows, so the height becomes 1080, the width 1440 and the
	// left margin 240.
	int w = windowW, h = (int)((int64)windowW * canvasH / canvasW);
	if (h > windowH) {
		h = windowH;
		w = (int)((int64)windowH * canvasW / canvasH);
	}
	const int x = (windowW - w) / 2, y = (windowH - h) / 2;
	return Common::Rect((int16)x, (int16)y, (int16)(x + w), (int16)(y + h));
}

Renderer::Renderer(int canvasW, int canvasH)
	: _canvasW(canvasW), _canvasH(canvasH), _xor(false), _squarePixels(false) {
	memset(_palette, 0, sizeof(_palette));
}

void Renderer::setCanvasSize(int w, int h) {
	_canvasW = w;
	_canvasH = h;
}

uint32 Renderer::resolveColour(uint32 colour) const {
	// Packed black is 0xFF000000 and passes here, while a packed value with alpha 0 would be taken
	// for a palette index.
	if (colour > 0xFFFFFF)
		return colour;
	const byte *rgb = _palette + (colour & 0xFF) * 3;
	return packRGB(rgb[0], rgb[1], rgb[2]);
}

void Renderer::setPalette(const byte *rgb, int start, int count) {
	if (!rgb || start < 0 || start > 255 || count <= 0)
		return;
	// Cuts the run at the end of the palette: start 250 with count 10 copies 6 entries.
	count = MIN(count, 256 - start);
	memcpy(_palette + start * 3, rgb, (size_t)count * 3);
}

void Renderer::setSquarePixelViewport(bool on) {
	if (on == _squarePixels)
		return;
	_squarePixels = on;
	computeScreenViewport();
}

void Renderer::plot(int x, int y, uint32 argb) {
	if (x < 0 || y < 0 || x >= _canvasW || y >= _canvasH)
		return;
	drawSpan(x, x, y, argb);
}

void Renderer::span(int x1, int x2, int y, uint32 argb) {
	if (y < 0 || y >= _canvasH)
		return;
	// The ends may come in either order, but drawSpan expects x1 <= x2 within the canvas.
	if (x1 > x2)
		std::swap(x1, x2);
	x1 = MAX(x1, 0);
	x2 = MIN(x2, _canvasW - 1);
	if (x1 <= x2)
		drawSpan(x1, x2, y, argb);
}

void Renderer::clear(uint32 colour) {
	fillRect(Common::Rect((int16)_canvasW, (int16)_canvasH), colour);
}

void Renderer::drawLine(int x1, int y1, int x2, int y2, uint32 colour) {
	const uint32 argb = resolveColour(colour);
	if (y1 == y2) {
		span(x1, x2, y1, argb);
		return;
	}
	walkLine(x1, y1, x2, y2, [&](int x, int y) { plot(x, y, argb); });
}

void Renderer::setPixel(int x, int y, uint32 colour) {
	plot(x, y, resolveColour(colour));
}

void Renderer::drawRect(const Common::Rect &r, uint32 colour) {
	// Each pixel of the outline once, so that an exclusive-or outline drawn twice goes away.
	const uint32 argb = resolveColour(colour);
	// The right and bottom edges are part of the outline, unlike in fillRect: a rectangle from (0,
	// 0) to (10, 10) is outlined over 11x11 pixels but filled over 10x10.
	span(r.left, r.right, r.top, argb);
	if (r.bottom != r.top)
		span(r.left, r.right, r.bottom, argb);
	// The top and bottom rows already hold the corners, so the sides run strictly between them.
	for (int y = MIN(r.top, r.bottom) + 1; y < MAX(r.top, r.bottom); y++) {
		plot(r.left, y, argb);
		if (r.right != r.left)
			plot(r.right, y, argb);
	}
}

void Renderer::fillRect(const Common::Rect &r, uint32 colour) {
	if (r.isEmpty())
		return;
	const uint32 argb = resolveColour(colour);
	for (int y = r.top; y < r.bottom; y++)
		span(r.left, r.right - 1, y, argb);
}

void Renderer::fillDitherRect(const Common::Rect &r, uint32 colour1, uint32 colour2) {
	fillRect(r, colour1);
	const uint32 argb = resolveColour(colour2);
	for (int y = r.top; y < r.bottom; y++) {
		// Odd canvas rows start one pixel further right, which gives the checkerboard.
		for (int x = r.left + (y & 1); x < r.right; x += 2)
			plot(x, y, argb);
	}
}

namespace {

// Half the width of an ellipse's row dy (|dy| <= ry): the largest dx with
// dx^2 ry^2 + dy^2 rx^2 <= rx^2 ry^2; -1 outside the ellipse.
int ellipseHalfWidth(int rx, int ry, int dy) {
	if (dy < -ry || dy > ry)
		return -1;
	// A flat ellipse is a plain line; going on would divide by zero below.
	if (ry == 0)
		return rx;
	const int64 rx2 = (int64)rx * rx, ry2 = (int64)ry * ry;
	const int64 limit = rx2 * ry2 - (int64)dy * dy * rx2;
	// The floating-point root is only an estimate, and the two loops settle it in exact integers.
	// For rx = 5, ry = 3, dy = 2 the limit is 125: 3 * 3 * 9 = 81 fits and 4 * 4 * 9 = 144 does
	// not, so the result is 3.
	int w = (int)sqrt((double)limit / (double)ry2);
	while (w > 0 && (int64)w * w * ry2 > limit)
		w--;
	while ((int64)(w + 1) * (w + 1) * ry2 <= limit)
		w++;
	return w;
}

} // End of anonymous namespace

void Renderer::drawEllipse(int cx, int cy, int rx, int ry, uint32 colour) {
	const uint32 argb = resolveColour(colour);
	rx = ABS(rx);
	ry = ABS(ry);
	// The boundary pixels of the filled shape, each once.
	for (int dy = -ry; dy <= ry; dy++) {
		const int w = ellipseHalfWidth(rx, ry, dy);
		// Pixels covered in both neighbouring rows are interior. For rx = 5, ry = 3, row 2 has
		// half width 3 and its neighbours 4 and 0, so columns 1 to 3 are drawn on both sides.
		// Beyond the top and bottom rows the half width is -1.
		const int inner = MIN(ellipseHalfWidth(rx, ry, dy - 1), ellipseHalfWidth(rx, ry, dy + 1));
		const int lo = MIN(inner + 1, w);
		// Both halves would include the centre column here, and exclusive-or would cancel it, so
		// the row goes out as one run.
		if (lo <= 0) {
			span(cx - w, cx + w, cy + dy, argb);
		} else {
			span(cx + lo, cx + w, cy + dy, argb);
			span(cx - w, cx - lo, cy + dy, argb);
		}
	}
}

void Renderer::fillEllipse(int cx, int cy, int rx, int ry, uint32 colour) {
	const uint32 argb = resolveColour(colour);
	rx = ABS(rx);
	ry = ABS(ry);
	for (int dy = -ry; dy <= ry; dy++) {
		const int w = ellipseHalfWidth(rx, ry, dy);
		span(cx - w, cx + w, cy + dy, argb);
	}
}

void Renderer::drawString(const Graphics::Font *font, const Common::String &text, int x, int y, uint32 colour, int alignment) {
	if (!font || text.empty())
		return;
	const int w = font->getStringWidth(text), h = font->getFontHeight();
	if (w <= 0 || h <= 0)
		return;
	// Any other alignment value leaves x as the left edge.
	if (alignment == kAlignCentre)
		x -= w / 2;
	else if (alignment == kAlignRight)
		x -= w;
	// The glyphs go into a mask first, so that every back end and the exclusive-or mode put
	// the same pixels down.
	Graphics::Surface mask;
	mask.create((int16)w, (int16)h);
	memset(mask.getPixels(), 0, (size_t)mask.pitch * h);
	font->drawString(&mask, text, 0, 0, w, 1, Graphics::kTextAlignLeft);
	const uint32 argb = resolveColour(colour);
	for (int row = 0; row < h; row++) {
		const byte *p = (const byte *)mask.getBasePtr(0, row);
		for (int col = 0; col < w; col++) {
			if (!p[col])
				continue;
			// Joins neighbouring set pixels into one run, so a glyph row costs one drawSpan call
			// per run.
			int end = col;
			while (end + 1 < w && p[end + 1])
				end++;
			span(x + col, x + end, y + row, argb);
			col = end;
		}
	}
	mask.free();
}

void Renderer::draw3DQuad(const int32 corners[4][3], uint32 colour) {
	int32 xs[4], ys[4], zs[4];
	for (int i = 0; i < 4; i++) {
		xs[i] = corners[i][0];
		ys[i] = corners[i][1];
		zs[i] = corners[i][2];
	}
	// The corners keep their order, so they must follow the outline of the quad.
	draw3DPolygon(xs, ys, zs, 4, colour);
}

} // End of namespace Mirvex
