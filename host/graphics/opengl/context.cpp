/*
 * Fills one table of OpenGL entry points for whichever context was last made current here, and
 * runs pipeline detection, the off-screen buffer, frame read-back and shader building through it.
 * setCurrentContext comes first: it refills the table through the context's getProcAddress, or
 * empties it for null, and the other calls test entries in it before relying on them. Shader
 * sources wait in a registry under their names, apart from any context, until loadShaderProgram
 * builds them in the current one.
 */
#include "graphics/opengl/context.h"

#include "common/hashmap.h"
#include "common/hash-str.h"
#include "common/textconsole.h"
#include "graphics/opengl/functions.h"

#include <string.h>

namespace OpenGL {

namespace {

Functions g_functions;
Context *g_context = nullptr;

struct ShaderSources {
	const char *vertex;
	const char *fragment;
};

// Built on first use, so a registration made during static initialisation finds the map ready.
Common::HashMap<Common::String, ShaderSources> &shaderRegistry() {
	static Common::HashMap<Common::String, ShaderSources> registry;
	return registry;
}

// F is deduced from the table entry, so the untyped address is cast to that entry's own signature.
template<class F>
bool resolve(F *&fn, const char *name, void *(*loader)(const char *, void *), void *refCon) {
	fn = (F *)loader(name, refCon);
	return fn != nullptr;
}

} // End of anonymous namespace

bool Functions::load(void *(*loader)(const char *name, void *refCon), void *refCon) {
	*this = Functions();
	bool ok = true;
// For GetString this looks up "glGetString". The &= does not short-circuit, so the remaining
// entries are still resolved after a miss.
#define TAVRINO_GL_REQUIRED(ret, name, args) ok &= resolve(name, "gl" #name, loader, refCon);
#define TAVRINO_GL_OPTIONAL(ret, name, args) resolve(name, "gl" #name, loader, refCon);
	TAVRINO_GL_FUNCTIONS(TAVRINO_GL_REQUIRED)
	TAVRINO_GL_FIXED_FUNCTIONS(TAVRINO_GL_OPTIONAL)
	TAVRINO_GL_SHADER_FUNCTIONS(TAVRINO_GL_OPTIONAL)
	TAVRINO_GL_FRAMEBUFFER_FUNCTIONS(TAVRINO_GL_OPTIONAL)
#undef TAVRINO_GL_REQUIRED
#undef TAVRINO_GL_OPTIONAL
	return ok;
}

bool Functions::hasFixedFunction() const {
	bool ok = true;
// Stays defined for the next two methods as well and is undefined in the last, so the order of the
// three matters.
#define TAVRINO_GL_HAS(ret, name, args) ok &= name != nullptr;
	TAVRINO_GL_FIXED_FUNCTIONS(TAVRINO_GL_HAS)
	return ok;
}

bool Functions::hasShaders() const {
	bool ok = true;
	TAVRINO_GL_SHADER_FUNCTIONS(TAVRINO_GL_HAS)
	return ok;
}

bool Functions::hasFramebuffers() const {
	bool ok = true;
	TAVRINO_GL_FRAMEBUFFER_FUNCTIONS(TAVRINO_GL_HAS)
#undef TAVRINO_GL_HAS
	return ok;
}

const Functions &gl() {
	return g_functions;
}

Context *currentContext() {
	return g_context;
}

// Only records the context and resolves its calls; it does not bind it to the thread, which the
// caller does beforehand. The pointer is not owned.
void setCurrentContext(Context *context) {
	g_context = context;
	if (!context) {
		g_functions = Functions();
		return;
	}
	// The lambda captures nothing, so it converts to the plain function pointer load takes; the
	// context travels as refCon.
	g_functions.load([](const char *name, void *refCon) { return static_cast<Context *>(refCon)->getProcAddress(name); }, context);
}

void Context::detectPipelines() {
	_pipelines = 0;
	const char *version = g_functions.GetString ? (const char *)g_functions.GetString(GL_VERSION) : nullptr;
	if (!version)
		return;
	// "4.5 (Core Profile)" gives 4; a string that starts with a letter, as OpenGL ES ones do,
	// gives 0 and so no shader pipeline.
	const int major = version[0] >= '0' && version[0] <= '9' ? version[0] - '0' : 0;
	// A core profile names itself; only a compatibility context keeps the fixed-function calls.
	if (!strstr(version, "Core") && g_functions.hasFixedFunction())
		_pipelines |= kPipelineFixedFunction;
	// The version is tested too, because a loader may return an address for a call the context
	// does not support.
	if (major >= 2 && g_functions.hasShaders())
		_pipelines |= kPipelineShaders;
}

bool Context::createFrameBuffer(int w, int h) {
	const Functions &f = g_functions;
	if (!f.GetString || !f.hasFramebuffers())
		return false;
	_width = w;
	_height = h;
	GLuint fb = 0, colour = 0, depth = 0;
	f.GenFramebuffers(1, &fb);
	_frameBuffer = fb;
	f.BindFramebuffer(GL_FRAMEBUFFER, fb);
	f.GenRenderbuffers(1, &colour);
	f.BindRenderbuffer(GL_RENDERBUFFER, colour);
	f.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
	f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
	f.GenRenderbuffers(1, &depth);
	f.BindRenderbuffer(GL_RENDERBUFFER, depth);
	f.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
	f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
	if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
		return false;
	// A context made current without a surface starts with an empty viewport, so nothing would
	// show until it is set.
	f.Viewport(0, 0, w, h);
	return true;
}

bool Context::readPixels(Common::Array<byte> &rgba) {
	const Functions &f = g_functions;
	if (!f.ReadPixels || _width <= 0 || _height <= 0)
		return false;
	if (f.BindFramebuffer)
		f.BindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
	Common::Array<byte> rows;
	rows.resize((uint)(_width * _height * 4));
	// Rows must be packed tightly for the copy below: with an alignment of 8, a row 3 pixels wide
	// would take 16 bytes instead of 12.
	f.PixelStorei(GL_PACK_ALIGNMENT, 1);
	f.ReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
	// OpenGL gives the bottom row first.
	rgba.resize(rows.size());
	// With a height of 200, output row 0 comes from row 199 and output row 199 from row 0.
	const uint pitch = (uint)_width * 4;
	for (int y = 0; y < _height; y++)
		memcpy(&rgba[(uint)y * pitch], &rows[(uint)(_height - 1 - y) * pitch], pitch);
	return true;
}

// Keeps the two pointers, not the text, so the sources must stay valid until the last load.
// Registering a name again replaces its entry.
void registerShaderProgram(const Common::String &name, const char *vertexSource, const char *fragmentSource) {
	ShaderSources s;
	s.vertex = vertexSource;
	s.fragment = fragmentSource;
	shaderRegistry()[name] = s;
}

namespace {

GLuint compileShader(GLenum type, const char *source, const Common::String &name) {
	const Functions &f = g_functions;
	const GLuint shader = f.CreateShader(type);
	// The null length array means the source is read up to its terminating zero.
	f.ShaderSource(shader, 1, &source, nullptr);
	f.CompileShader(shader);
	GLint ok = 0;
	f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if (!ok) {
		warning("OpenGL: the %s shader of \"%s\" does not compile", type == GL_VERTEX_SHADER ? "vertex" : "fragment", name.c_str());
		f.DeleteShader(shader);
		return 0;
	}
	return shader;
}

} // End of anonymous namespace

uint32 loadShaderProgram(const Common::String &name) {
	const Functions &f = g_functions;
	if (!g_context || !(g_context->pipelines() & kPipelineShaders)) {
		warning("OpenGL: no shaders in this context for \"%s\"", name.c_str());
		return 0;
	}
	// Tested first because operator[] would add an empty entry for an unknown name.
	if (!shaderRegistry().contains(name)) {
		warning("OpenGL: no shader program \"%s\"", name.c_str());
		return 0;
	}
	const ShaderSources sources = shaderRegistry()[name];
	const GLuint vs = compileShader(GL_VERTEX_SHADER, sources.vertex, name);
	// Compiled even when the vertex shader failed, so that one call warns about both.
	const GLuint fs = compileShader(GL_FRAGMENT_SHADER, sources.fragment, name);
	if (!vs || !fs) {
		if (vs)
			f.DeleteShader(vs);
		if (fs)
			f.DeleteShader(fs);
		return 0;
	}
	const GLuint program = f.CreateProgram();
	f.AttachShader(program, vs);
	f.AttachShader(program, fs);
	// Attribute 0 position, 1 colour, 2 texture coordinates in every program.
	f.BindAttribLocation(program, 0, "position");
	f.BindAttribLocation(program, 1, "colour");
	f.BindAttribLocation(program, 2, "texCoord");
	// Attribute bindings take effect only at linking, so they have to be made before this.
	f.LinkProgram(program);
	// An attached shader is only marked here and goes away with the program, so the failure path
	// below needs to delete just the program.
	f.DeleteShader(vs);
	f.DeleteShader(fs);
	GLint ok = 0;
	f.GetProgramiv(program, GL_LINK_STATUS, &ok);
	if (!ok) {
		warning("OpenGL: the shader program \"%s\" does not link", name.c_str());
		f.DeleteProgram(program);
		return 0;
	}
	return program;
}

} // End of namespace OpenGL
