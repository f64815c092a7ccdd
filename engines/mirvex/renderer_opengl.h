#ifndef MIRVEX_RENDERER_OPENGL_H
#define MIRVEX_RENDERER_OPENGL_H

// The OpenGL back ends: one class over both pipelines of the host's context, the fixed-function
// one (client arrays and matrices) and the shader one (three programs by name, a vertex buffer).
// 2-D primitives are made of the same spans as in the software back end, drawn as quads in a
// pixel-exact projection of the canvas; exclusive-or drawing is the logic operation XOR.

#include "common/array.h"

#include "mirvex/renderer.h"

namespace OpenGL {
class Context;
}

namespace Mirvex {

class OpenGLRenderer : public Renderer {
public:
	~OpenGLRenderer() override;
	bool usesShaders() const { return _shaders; }

	void fillRect(const Common::Rect &r, uint32 colour) override;
	void drawSurface(const Graphics::Surface &surface, int x, int y) override;
	Graphics::ManagedSurface *getScreenshot() override;
	void setXorMode(bool on) override;
	void computeScreenViewport() override;
	void copyToScreen() override;

	void begin3D(int32 x, int32 y, int32 z, uint8 angle, int8 pitch, const Common::Rect &view) override;
	void end3D() override;
	void setDepthState(bool test, bool write) override;
	void setDepthRange(float nearPlane, float farPlane) override;
	void setColorMask(bool on) override;
	void setWireframe(bool on, int64 fillColour) override;
	void draw3DPolygon(const int32 *xs, const int32 *ys, const int32 *zs, int count, uint32 colour) override;

	// The back end for the current context's pipelines (shaders when it has them and
	// preferShaders, else fixed-function); null when it has neither or a program fails.
	static OpenGLRenderer *create(OpenGL::Context &context, int canvasW, int canvasH, bool preferShaders = true);

	struct Vertex {
		float x, y, z;
		byte r, g, b, a;
		float u, v;
	};

protected:
	void drawSpan(int x1, int x2, int y, uint32 argb) override;

private:
	OpenGLRenderer(OpenGL::Context &context, int canvasW, int canvasH, bool shaders);
	bool setUp();
	void addQuad(float x1, float y1, float x2, float y2, uint32 argb);
	void flush();
	// Draws vertices with the given matrix (column-major) and program (0 flat 2-D, 1 flat 3-D,
	// 2 textured 2-D).
	void draw(const Vertex *v, int count, unsigned int mode, const float *matrix, int program);
	void setWindowViewport(const Common::Rect &canvasRect);

	OpenGL::Context &_context;
	bool _shaders;
	unsigned int _programs[3];
	unsigned int _vbo, _vao, _texture;
	Common::Array<Vertex> _pending;
	float _ortho[16];
	float _projection3D[16];
	bool _in3D;
	bool _wireframe;
	int64 _wireFill;
};

// Opens the host's OpenGL screen at the canvas size and makes the back end for it; null
// without OpenGL.
Renderer *createOpenGLRenderer(int canvasW, int canvasH);

} // End of namespace Mirvex

#endif
