#ifndef GRAPHICS_OPENGL_CONTEXT_H
#define GRAPHICS_OPENGL_CONTEXT_H

// The OpenGL 3-D screen a game opens with initGraphics3d: a context current on the engine's
// thread that draws into the game window (or, headless, into an off-screen frame buffer of the
// screen's size, which updateScreen reads back as the presented frame). Entry points of both
// pipelines are resolved through getProcAddress; the shader programs of a game are registered
// under names and built by loadShaderProgram.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace OpenGL {

// Bits of Context::pipelines().
enum Pipeline {
	kPipelineFixedFunction = 1, // a compatibility context with the fixed-function calls
	kPipelineShaders = 2        // GLSL programs (OpenGL 2.0 and later)
};

class Context {
public:
	virtual ~Context() {}
	// The address of an OpenGL entry point; null when the context has none of that name.
	virtual void *getProcAddress(const char *name) = 0;
	// The pipelines the context supports (Pipeline bits), after limitPipelines.
	int pipelines() const { return _pipelines & _pipelineMask; }
	// Leaves only the pipelines of mask (for a host setting or a test that wants the other one).
	void limitPipelines(int mask) { _pipelineMask = mask; }
	// The size of what the context draws into, in pixels.
	int width() const { return _width; }
	int height() const { return _height; }
	// Reads the drawn frame back as RGBA bytes, top row first; false when it cannot.
	bool readPixels(Common::Array<byte> &rgba);
	// The frame buffer the game draws into (0: the window's own).
	uint32 frameBuffer() const { return _frameBuffer; }

protected:
	Context() : _pipelines(0), _pipelineMask(~0), _width(0), _height(0), _frameBuffer(0) {}
	// Finds out which pipelines the current context supports.
	void detectPipelines();
	// Makes the w x h frame buffer (colour and depth) the current context draws into; false when
	// the context has no frame-buffer objects or the buffer is incomplete. The buffers go with
	// the context.
	bool createFrameBuffer(int w, int h);

	int _pipelines;
	int _pipelineMask;
	int _width, _height;
	uint32 _frameBuffer;
};

// The context of the running game's 3-D screen; null before initGraphics3d or without OpenGL.
Context *currentContext();
void setCurrentContext(Context *context);

// A headless context on the Mesa software rasteriser (EGL without a surface) with a w x h frame
// buffer; null when the libraries are missing or the context cannot be made.
Context *createHeadlessContext(int w, int h);

// Shader programs by name: a game registers its sources, loadShaderProgram compiles and links
// them in the current context (0 and a warning on failure or for an unknown name).
void registerShaderProgram(const Common::String &name, const char *vertexSource, const char *fragmentSource);
uint32 loadShaderProgram(const Common::String &name);

} // End of namespace OpenGL

#endif
