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
	void record3D(const char *name, std::initializer_list<int64> args);

	Common::Array<uint32> _canvas;
	Common::Array<uint32> _screenRow;
	Common::Array<Call3D> _calls3D;
};

} // End of namespace Mirvex

#endif
