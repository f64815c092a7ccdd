#ifndef MIRVEX_RENDERER_SOFTWARE_H
#define MIRVEX_RENDERER_SOFTWARE_H

// The back end that draws the 2-D primitives into a canvas in memory and copies it to the host
// screen. It has no 3-D stage: the 3-D calls of the last begin3D .. end3D are kept in calls3D.

#include "mirvex/renderer.h"

#include <initializer_list>

namespace Mirvex {

// One 3-D call of the software back end.
struct Call3D {
	Common::String name;
	Common::Array<int64> args;
};

class SoftwareRenderer : public Renderer {
public:
	SoftwareRenderer(int canvasW, int canvasH);

	void setCanvasSize(int w, int h) override;
	void drawLine(int x1, int y1, int x2, int y2, uint32 colour) override;
	void fillRect(const Common::Rect &r, uint32 colour) override;
	void fillDitherRect(const Common::Rect &r, uint32 colour1, uint32 colour2) override;
	void drawRect(const Common::Rect &r, uint32 colour) override;
	void drawSurface(const Graphics::Surface &surface, int x, int y) override;
	Graphics::ManagedSurface *getScreenshot() override;
	void computeScreenViewport() override;
	void refreshScreenViewport() override;
	void copyToScreen() override;

	void begin3D(int32 x, int32 y, int32 z, uint8 angle, int8 pitch, const Common::Rect &view) override;
	void end3D() override;
	void setDepthState(bool test, bool write) override;
	void setDepthRange(float nearPlane, float farPlane) override;
	void setColorMask(bool on) override;
	void setWireframe(bool on, int64 fillColour) override;
	void draw3DPolygon(const int32 *xs, const int32 *ys, const int32 *zs, int count, uint32 colour) override;

	// The canvas as 0xAARRGGBB values, rows packed, with everything drawn so far.
	const Common::Array<uint32> &canvas();
	const Common::Array<Call3D> &calls3D() const { return _calls3D; }

protected:
	void drawSpan(int x1, int x2, int y, uint32 argb) override;

private:
	// A pixel drawn in a resolved colour becomes (pixel & keep) ^ value: a plain write, or in
	// the exclusive-or mode a flip of the colour's bits.
	struct PixelWrite {
		uint32 keep, value;
	};
	PixelWrite pixelWrite(uint32 argb) const;

	// What is drawn goes into a log of the frame's drawing (an operation, then its values), drawn
	// into the canvas when the canvas is wanted: when it is shown, copied or looked at. A frame
	// that covers the whole canvas first and logs what the frame before it logged leaves the
	// canvas as it is, and the screen too.
	enum Op : uint32 {
		kOpSpan,    // x1, x2, y, exclusive-or, colour
		kOpLine,    // x1, y1, x2, y2, keep, value
		kOpDither,  // the rectangle's left edge, left, right, top, bottom (clipped), keep, plain, dithered
		kOpSurface, // x, y, width, height, whole rows, exclusive-or, then the pixels' colours
		kOpFill,    // x1, x2, top, bottom (exclusive), exclusive-or, colour: a span on each row
		kOpColumn,  // x, top, bottom (exclusive), exclusive-or, colour: a pixel on each row
	};
	static const uint kMostLoggedWords = 1u << 20;
	template<uint N>
	void logOp(Op op, const uint32 (&args)[N]);
	// Follows whether the frame so far covers the canvas from the top (see _coveredRows).
	void noteCovering(Op op, const uint32 *args);
	// Adds n words to the log. While the frame's log so far is word for word the start of the
	// log last drawn, the words are only compared with that log and not written down.
	void logWords(const uint32 *words, uint n);
	// Writes down the part of the last drawn log that the frame has matched so far, which the
	// frame's log goes on from.
	void stopMatching();
	uint loggedWords() const { return _matching ? _matched : _ops.size(); }
	// Draws the log into the canvas, unless the canvas holds its drawing already.
	void flush();
	void replay(const Common::Array<uint32> &ops);
	void rasterSpan(int x1, int x2, int y, bool xorMode, uint32 argb);
	void rasterColumn(int x, int top, int bottom, bool xorMode, uint32 argb);
	void rasterLine(int x1, int y1, int x2, int y2, PixelWrite pw);
	void rasterDither(int rectLeft, int left, int right, int top, int bottom, uint32 keep, uint32 plain, uint32 dithered);
	void rasterSurface(const uint32 *src, int n, int rows, int x, int y, bool wholeRows, bool xorMode);
	// Logs the visible part of the surface with toARGB(pixel) giving its 0xAARRGGBB colour;
	// wholeRows: opaque rows are simply copied.
	template<class ToARGB>
	void blendSurface(const Graphics::Surface &surface, int x, int y, bool wholeRows, ToARGB toARGB);

	// The log of the drawing not yet in the canvas, and of the drawing that last went into it.
	// While _matching, the log is the first _matched words of _lastOps and _ops is empty.
	Common::Array<uint32> _ops, _lastOps;
	bool _matching = true;
	uint _matched = 0;
	// One row of a surface's colours on its way into the log.
	Common::Array<uint32> _surfaceRow;
	// The rows the log has covered from the top so far, while it has done nothing else.
	int _coveredRows = 0;
	bool _covering = true;
	// The canvas changed since it was last copied to the screen.
	bool _canvasChanged = true;
	// Converts canvas rows [y0, y1) into the screen's format and copies them to the screen, when
	// the screen shows the canvas at its own size.
	void copyRows(int y0, int y1, const Graphics::PixelFormat &screen);
	void record3D(const char *name, std::initializer_list<int64> args);

	Common::Array<uint32> _canvas;
	Common::Array<uint32> _screenRow;
	// The canvas as last copied to the screen at its own size, where _shownValid says the
	// screen still shows it (same viewport, screen size and format); rows that match it are not
	// copied again.
	Common::Array<uint32> _shown;
	bool _shownValid = false;
	Common::Rect _shownViewport;
	int _shownScreenW = 0, _shownScreenH = 0;
	Graphics::PixelFormat _shownFormat;
	Common::Array<Call3D> _calls3D;
};

} // End of namespace Mirvex

#endif
