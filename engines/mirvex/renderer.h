#ifndef MIRVEX_RENDERER_H
#define MIRVEX_RENDERER_H

// The drawing interface of the game: 2-D primitives on a canvas of the game's logical size, an
// exclusive-or mode, a 256-entry palette, read-back of the frame and a 3-D stage for the corridor
// and battle views.
//
// Colours: a value above 0xFFFFFF is a packed colour (alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7); any smaller value is a palette index (its low byte), looked up when the primitive is
// drawn, so later palette changes leave what is drawn alone.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/pixelformat.h"

namespace Graphics {
class Font;
class ManagedSurface;
struct Surface;
}

namespace Mirvex {

// The packed colour of three 8-bit channels with alpha 255.
inline uint32 packRGB(byte r, byte g, byte b) {
	return 0xFF000000u | ((uint32)r << 16) | ((uint32)g << 8) | b;
}
// packRGB of the high byte of three 16-bit Macintosh channels.
uint32 packMacColor(uint16 r, uint16 g, uint16 b);
// The 32-bit RGBA format of render colours and of the surfaces drawSurface takes.
Graphics::PixelFormat renderColorFormat();
// A window position in canvas coordinates: clamped into the viewport, taken relative to its
// top-left corner and scaled to the canvas size. Unchanged when the viewport is empty or a canvas
// size is not positive.
Common::Point windowToCanvas(const Common::Rect &viewport, const Common::Point &p, int canvasW, int canvasH);
// The inverse: a canvas position in window coordinates inside the viewport.
Common::Point canvasToWindow(const Common::Rect &viewport, const Common::Point &p, int canvasW, int canvasH);
// The largest rectangle of the canvas's aspect (square pixels) or of the whole window (stretched),
// centred in a window of the given size.
Common::Rect fitViewport(int windowW, int windowH, int canvasW, int canvasH, bool squarePixels);

// Calls plot(x, y) for every pixel of the line from (x1, y1) to (x2, y2), each once, from the
// first end to the second: one step along the longer axis per pixel, and a step along the other
// where the error term says so.
template<class Plot>
void walkLine(int x1, int y1, int x2, int y2, Plot plot) {
	const int dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y1 - y2 : y2 - y1;
	const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
	int err = dx + dy;
	if (-dy >= dx) {
		for (int n = -dy;; n--) {
			plot(x1, y1);
			if (!n)
				break;
			const bool step = 2 * err >= dy;
			err += (step ? dy : 0) + dx;
			x1 += step ? sx : 0;
			y1 += sy;
		}
	} else {
		for (int n = dx;; n--) {
			plot(x1, y1);
			if (!n)
				break;
			const bool step = 2 * err <= dx;
			err += (step ? dx : 0) + dy;
			y1 += step ? sy : 0;
			x1 += sx;
		}
	}
}

// A prism model of the battle: points and surfaces (colour code, vertex count, up to six point
// indices).
struct PrismPartDef {
	int32 pointCount;
	const int32 (*points)[3];
	int32 surfaceCount;
	const int32 (*surfaces)[8];
};

// Where the text of drawString begins relative to x.
enum StringAlign {
	kAlignCentre = 3,
	kAlignRight = 5
};

class Renderer {
public:
	virtual ~Renderer() {}

	static uint32 black() { return 0; }
	static uint32 white() { return 255; }

	int canvasWidth() const { return _canvasW; }
	int canvasHeight() const { return _canvasH; }
	// Sets the canvas size (the back ends reallocate what they draw into).
	virtual void setCanvasSize(int w, int h);

	virtual void clear(uint32 colour);
	virtual void drawLine(int x1, int y1, int x2, int y2, uint32 colour);
	virtual void setPixel(int x, int y, uint32 colour);
	virtual void drawRect(const Common::Rect &r, uint32 colour);
	virtual void fillRect(const Common::Rect &r, uint32 colour);
	virtual void fillDitherRect(const Common::Rect &r, uint32 colour1, uint32 colour2);
	virtual void drawEllipse(int cx, int cy, int rx, int ry, uint32 colour);
	virtual void fillEllipse(int cx, int cy, int rx, int ry, uint32 colour);
	virtual void drawString(const Graphics::Font *font, const Common::String &text, int x, int y, uint32 colour, int alignment);
	// A surface of 4-byte pixels in getPixelFormat(), blended by its alpha.
	virtual void drawSurface(const Graphics::Surface &surface, int x, int y) = 0;
	Graphics::PixelFormat getPixelFormat() const { return renderColorFormat(); }
	// A new RGBA copy of the frame, top row first; null when the back end cannot read back.
	virtual Graphics::ManagedSurface *getScreenshot() = 0;

	void setPalette(const byte *rgb, int start, int count);
	const byte *palette() const { return _palette; }
	virtual void setXorMode(bool on) { _xor = on; }
	bool xorMode() const { return _xor; }

	void setSquarePixelViewport(bool on);
	bool squarePixelViewport() const { return _squarePixels; }
	virtual void computeScreenViewport() = 0;
	// The viewport brought up to the window as computeScreenViewport does, for a caller that
	// looks at every frame whether the window changed: a back end may go on trusting what it
	// knows the screen shows while the viewport, the screen's size and its format stay the same.
	virtual void refreshScreenViewport() { computeScreenViewport(); }
	const Common::Rect &screenViewport() const { return _screenViewport; }
	virtual void copyToScreen() = 0;

	// --- 3-D ---
	virtual void begin3D(int32 x, int32 y, int32 z, uint8 angle, int8 pitch, const Common::Rect &view) = 0;
	virtual void end3D() = 0;
	virtual void setDepthState(bool test, bool write) = 0;
	virtual void setDepthRange(float nearPlane, float farPlane) = 0;
	virtual void setColorMask(bool on) = 0;
	virtual void setWireframe(bool on, int64 fillColour) = 0;
	virtual void draw3DQuad(const int32 corners[4][3], uint32 colour);
	virtual void draw3DPolygon(const int32 *xs, const int32 *ys, const int32 *zs, int count, uint32 colour) = 0;

	// The colour as 0xAARRGGBB: packed colours as they are, indices through the palette (alpha 255).
	uint32 resolveColour(uint32 colour) const;

protected:
	Renderer(int canvasW, int canvasH);
	// What the shared shapes are made of: a run of pixels [x1, x2] on row y, already clipped to
	// the canvas, in a resolved 0xAARRGGBB colour (combined by exclusive-or in that mode).
	virtual void drawSpan(int x1, int x2, int y, uint32 argb) = 0;
	void plot(int x, int y, uint32 argb);
	void span(int x1, int x2, int y, uint32 argb);

	int _canvasW, _canvasH;
	byte _palette[256 * 3];
	bool _xor;
	bool _squarePixels;
	Common::Rect _screenViewport;
};

} // End of namespace Mirvex

#endif
