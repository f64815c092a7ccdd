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
	void fillDitherRect(const Common::Rect &r, uint32 colour1, uint32 colour2) override;
	void drawSurface(const Graphics::Surface &surface, int x, int y) override;
	Graphics::ManagedSurface *getScreenshot() override;
	void computeScreenViewport() override;
	void copyToScreen() override;

	void begin3D(int32 x, int32 y, int32 z, uint8 angle, int8 pitch, const Common::Rect &view) override;
	void end3D() override;
	void setDepthState(bool test, bool write) override;
	void setDepthRange(float nearPlane, float farPlane) override;
	void setColorMask(bool on) override;
	void setWireframe(bool on, int64 fillColour) override;
	void draw3DPolygon(const int32 *xs, const int32 *ys, const int32 *zs, int count, uint32 colour) override;

	// The canvas as 0xAARRGGBB values, rows packed.
	const Common::Array<uint32> &canvas() const { return _canvas; }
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
	// Draws the surface with toARGB(pixel) giving its 0xAARRGGBB colour; wholeRows: toARGB is
	// cheap enough to look at a row twice, so that opaque rows are simply converted.
	template<class ToARGB>
	void blendSurface(const Graphics::Surface &surface, int x, int y, bool wholeRows, ToARGB toARGB);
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
