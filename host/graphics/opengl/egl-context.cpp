// The headless OpenGL context: Mesa's EGL without a window or surface (the software rasteriser
// where there is no GPU), drawing into a frame buffer object of the screen's size. libEGL is
// opened at run time, so a machine without it simply has no 3-D screen.

#include "graphics/opengl/context.h"

#include "common/ptr.h"
#include "common/textconsole.h"
#include "graphics/opengl/functions.h"

#include <dlfcn.h>

namespace OpenGL {

namespace {

typedef void *EGLDisplay;
typedef void *EGLContext;
typedef void *EGLConfig;
typedef int32 EGLint;
typedef unsigned int EGLBoolean;

const EGLint EGL_NONE = 0x3038;
const unsigned int EGL_OPENGL_API = 0x30A2;
const unsigned int EGL_PLATFORM_SURFACELESS_MESA = 0x31DD;

class EglContext : public Context {
public:
	~EglContext() override;
	bool open(int w, int h);
	void *getProcAddress(const char *name) override {
		return _getProcAddress ? _getProcAddress(name) : nullptr;
	}

private:
	void *_lib = nullptr;
	EGLDisplay _display = nullptr;
	EGLContext _context = nullptr;
	void *(*_getProcAddress)(const char *) = nullptr;
	EGLBoolean (*_makeCurrent)(EGLDisplay, void *, void *, EGLContext) = nullptr;
	EGLBoolean (*_destroyContext)(EGLDisplay, EGLContext) = nullptr;
};

bool EglContext::open(int w, int h) {
	_lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
	if (!_lib)
		return false;
	_getProcAddress = (void *(*)(const char *))dlsym(_lib, "eglGetProcAddress");
	_makeCurrent = (EGLBoolean(*)(EGLDisplay, void *, void *, EGLContext))dlsym(_lib, "eglMakeCurrent");
	_destroyContext = (EGLBoolean(*)(EGLDisplay, EGLContext))dlsym(_lib, "eglDestroyContext");
	EGLBoolean (*initialize)(EGLDisplay, EGLint *, EGLint *) = (EGLBoolean(*)(EGLDisplay, EGLint *, EGLint *))dlsym(_lib, "eglInitialize");
	EGLBoolean (*bindAPI)(unsigned int) = (EGLBoolean(*)(unsigned int))dlsym(_lib, "eglBindAPI");
	EGLContext (*createContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint *) =
		(EGLContext(*)(EGLDisplay, EGLConfig, EGLContext, const EGLint *))dlsym(_lib, "eglCreateContext");
	if (!_getProcAddress || !_makeCurrent || !_destroyContext || !initialize || !bindAPI || !createContext)
		return false;
	EGLDisplay (*platformDisplay)(unsigned int, void *, const EGLint *) =
		(EGLDisplay(*)(unsigned int, void *, const EGLint *))_getProcAddress("eglGetPlatformDisplayEXT");
	if (!platformDisplay)
		return false;
	_display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr);
	EGLint major = 0, minor = 0;
	if (!_display || !initialize(_display, &major, &minor)) {
		_display = nullptr;
		return false;
	}
	if (!bindAPI(EGL_OPENGL_API))
		return false;
	const EGLint attributes[] = { EGL_NONE };
	_context = createContext(_display, nullptr, nullptr, attributes);
	if (!_context || !_makeCurrent(_display, nullptr, nullptr, _context))
		return false;

	setCurrentContext(this);
	if (!createFrameBuffer(w, h)) {
		setCurrentContext(nullptr);
		return false;
	}
	detectPipelines();
	setCurrentContext(nullptr);
	return true;
}

EglContext::~EglContext() {
	if (currentContext() == this)
		setCurrentContext(nullptr);
	if (_display && _context) {
		_makeCurrent(_display, nullptr, nullptr, nullptr);
		_destroyContext(_display, _context);
	}
	// The display stays initialised and the library loaded: the driver keeps state for the whole
	// process, and the next context reuses the display.
}

} // End of anonymous namespace

Context *createHeadlessContext(int w, int h) {
	if (w <= 0 || h <= 0)
		return nullptr;
	Common::ScopedPtr<EglContext> context(new EglContext());
	if (!context->open(w, h))
		return nullptr;
	return context.release();
}

} // End of namespace OpenGL
