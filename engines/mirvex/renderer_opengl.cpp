/*
 * Implements the renderer on OpenGL, through shaders or the fixed-function pipeline. Spans and
 * filled rectangles are queued in _pending as triangles in canvas coordinates, and flush sends
 * them in one batch. Operations that change how pixels are combined, read the frame or draw
 * something else flush first, so queued shapes keep their place in the drawing order. begin3D
 * moves the viewport to a view and builds the camera matrix, polygons are then drawn at once, and
 * end3D returns to the 2-D state. Both pipelines meet in draw, which takes the same vertex layout
 * for either.
 */
#include "mirvex/renderer_opengl.h"

#include "backends/graphics-init.h"
#include "common/ptr.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/functions.h"
#include "graphics/surface.h"

#include <math.h>
#include <string.h>

namespace Mirvex {

using namespace OpenGL;

namespace {

// The position in this list is the program number that draw takes: 0 for queued 2-D shapes, 1 for
// 3-D polygons, 2 for textured surfaces.
const char *const kProgramNames[3] = { "mirvex_flat2d", "mirvex_flat3d", "mirvex_surface" };

const char kFlatVertex[] =
	"#version 120\n"
	"uniform mat4 matrix;\n"
	"attribute vec3 position;\n"
	"attribute vec4 colour;\n"
	"varying vec4 vColour;\n"
	"void main() { vColour = colour; gl_Position = matrix * vec4(position, 1.0); }\n";
const char kFlatFragment[] =
	"#version 120\n"
	"varying vec4 vColour;\n"
	"void main() { gl_FragColor = vColour; }\n";
const char kSurfaceVertex[] =
	"#version 120\n"
	"uniform mat4 matrix;\n"
	"attribute vec3 position;\n"
	"attribute vec2 texCoord;\n"
	"varying vec2 vTexCoord;\n"
	"void main() { vTexCoord = texCoord; gl_Position = matrix * vec4(position, 1.0); }\n";
const char kSurfaceFragment[] =
	"#version 120\n"
	"uniform sampler2D image;\n"
	"varying vec2 vTexCoord;\n"
	"void main() { gl_FragColor = texture2D(image, vTexCoord); }\n";

void registerPrograms() {
	registerShaderProgram(kProgramNames[0], kFlatVertex, kFlatFragment);
	registerShaderProgram(kProgramNames[1], kFlatVertex, kFlatFragment);
	registerShaderProgram(kProgramNames[2], kSurfaceVertex, kSurfaceFragment);
}

void identity(float *m) {
	memset(m, 0, 16 * sizeof(float));
	m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// c = a * b, column-major.
void multiply(const float *a, const float *b, float *c) {
	// Element (row, col) lies at col * 4 + row. The result is written while a and b are still
	// being read, so c must be a separate array.
	for (int col = 0; col < 4; col++)
		for (int row = 0; row < 4; row++) {
			float s = 0;
			for (int k = 0; k < 4; k++)
				s += a[k * 4 + row] * b[col * 4 + k];
			c[col * 4 + row] = s;
		}
}

} // End of anonymous namespace

OpenGLRenderer::OpenGLRenderer(Context &context, int canvasW, int canvasH, bool shaders)
	: Renderer(canvasW, canvasH), _context(context), _shaders(shaders), _vbo(0), _vao(0), _texture(0), _in3D(false),
	  _wireframe(false), _wireFill(-1) {
	_programs[0] = _programs[1] = _programs[2] = 0;
	identity(_projection3D);
}

OpenGLRenderer::~OpenGLRenderer() {
	// Object names mean something only in the context that made them; in another one the same
	// numbers could belong to something else, so nothing is deleted there.
	if (currentContext() != &_context)
		return;
	const Functions &f = gl();
	if (_texture)
		f.DeleteTextures(1, &_texture);
	if (_shaders) {
		// Unbinds first, since a program that is still in use would only be marked for deletion.
		f.UseProgram(0);
		f.BindBuffer(GL_ARRAY_BUFFER, 0);
		f.BindVertexArray(0);
		for (unsigned int p : _programs)
			if (p)
				f.DeleteProgram(p);
		if (_vbo)
			f.DeleteBuffers(1, &_vbo);
		if (_vao)
			f.DeleteVertexArrays(1, &_vao);
	}
}

OpenGLRenderer *OpenGLRenderer::create(Context &context, int canvasW, int canvasH, bool preferShaders) {
	const int pipelines = context.pipelines();
	// The preference counts only if the context offers shaders. Without it the fixed pipeline is
	// used, unless shaders are all there is.
	bool shaders = preferShaders && (pipelines & kPipelineShaders);
	if (!shaders && !(pipelines & kPipelineFixedFunction))
		shaders = (pipelines & kPipelineShaders) != 0;
	if (!pipelines)
		return nullptr;
	// If setUp fails, the scoped pointer destroys the half-built object; the destructor skips
	// names that are still 0.
	Common::ScopedPtr<OpenGLRenderer> r(new OpenGLRenderer(context, canvasW, canvasH, shaders));
	if (!r->setUp())
		return nullptr;
	return r.release();
}

bool OpenGLRenderer::setUp() {
	const Functions &f = gl();
	if (_shaders) {
		// The programs are loaded by name below, so their sources have to be registered before
		// that.
		registerPrograms();
		for (int i = 0; i < 3; i++) {
			_programs[i] = loadShaderProgram(kProgramNames[i]);
			if (!_programs[i])
				return false;
		}
		f.GenVertexArrays(1, &_vao);
		f.BindVertexArray(_vao);
		f.GenBuffers(1, &_vbo);
	} else if (f.hasShaders()) {
		// Client arrays and the fixed pipeline: no program or buffer of an earlier back end.
		f.UseProgram(0);
		f.BindBuffer(GL_ARRAY_BUFFER, 0);
		f.BindVertexArray(0);
	}
	f.GenTextures(1, &_texture);
	f.Disable(GL_DEPTH_TEST);
	f.Disable(GL_BLEND);
	// Fills _ortho and the GL viewport, which the first 2-D batch needs.
	computeScreenViewport();
	return true;
}

void OpenGLRenderer::computeScreenViewport() {
	// Queued quads belong to the old matrix and viewport, so they go out before either changes.
	flush();
	_screenViewport = fitViewport(_context.width(), _context.height(), _canvasW, _canvasH, _squarePixels);
	// Canvas pixel (x, y) covers [x, x + 1) x [y, y + 1); y grows downwards.
	memset(_ortho, 0, sizeof(_ortho));
	// Maps x to 2x / width - 1 and y to 1 - 2y / height: on a 640x480 canvas (0, 0) becomes (-1,
	// 1), the top left, and (640, 480) becomes (1, -1).
	_ortho[0] = 2.0f / MAX(_canvasW, 1);
	_ortho[5] = -2.0f / MAX(_canvasH, 1);
	_ortho[10] = -1.0f;
	_ortho[12] = -1.0f;
	_ortho[13] = 1.0f;
	_ortho[15] = 1.0f;
	// During a 3-D stage the GL viewport belongs to the view; end3D sets it back to the whole
	// canvas.
	if (!_in3D)
		setWindowViewport(Common::Rect((int16)_canvasW, (int16)_canvasH));
}

void OpenGLRenderer::setWindowViewport(const Common::Rect &r) {
	const Common::Rect &v = _screenViewport;
	if (v.isEmpty() || _canvasW <= 0 || _canvasH <= 0)
		return;
	// Scales each edge by itself rather than a position and a size, so that views sharing an edge
	// on the canvas meet in the window without a gap.
	const int x1 = v.left + r.left * v.width() / _canvasW, x2 = v.left + r.right * v.width() / _canvasW;
	const int y1 = v.top + r.top * v.height() / _canvasH, y2 = v.top + r.bottom * v.height() / _canvasH;
	// GL counts rows from the bottom of the window, hence the lower edge y2 subtracted from the
	// window height.
	gl().Viewport(x1, _context.height() - y2, x2 - x1, y2 - y1);
	gl().Scissor(x1, _context.height() - y2, x2 - x1, y2 - y1);
}

void OpenGLRenderer::addQuad(float x1, float y1, float x2, float y2, uint32 argb) {
	Vertex c;
	c.z = 0;
	c.r = (byte)(argb >> 16);
	c.g = (byte)(argb >> 8);
	c.b = (byte)argb;
	// The alpha of the colour is dropped: queued shapes are opaque.
	c.a = 255;
	c.u = c.v = 0;
	// Two triangles sharing the diagonal from (x1, y1) to (x2, y2).
	const float corners[6][2] = { { x1, y1 }, { x2, y1 }, { x2, y2 }, { x1, y1 }, { x2, y2 }, { x1, y2 } };
	for (const auto &p : corners) {
		c.x = p[0];
		c.y = p[1];
		_pending.push_back(c);
	}
}

void OpenGLRenderer::drawSpan(int x1, int x2, int y, uint32 argb) {
	// x2 is the last pixel of the run, while the quad needs its outer edge: pixels 3 to 5 become a
	// quad from 3 to 6.
	addQuad((float)x1, (float)y, (float)(x2 + 1), (float)(y + 1), argb);
}

void OpenGLRenderer::fillRect(const Common::Rect &r, uint32 colour) {
	// One quad replaces the row-by-row spans of the base class, which also makes clear cheap.
	// Clipping is done here because this path bypasses span.
	Common::Rect c = r;
	c.clip(Common::Rect((int16)_canvasW, (int16)_canvasH));
	if (c.isEmpty() || r.isEmpty())
		return;
	addQuad(c.left, c.top, c.right, c.bottom, resolveColour(colour));
}

void OpenGLRenderer::flush() {
	if (_pending.empty())
		return;
	draw(_pending.data(), (int)_pending.size(), GL_TRIANGLES, _ortho, 0);
	_pending.clear();
}

void OpenGLRenderer::draw(const Vertex *v, int count, unsigned int mode, const float *matrix, int program) {
	const Functions &f = gl();
	const bool textured = program == 2;
	if (_shaders) {
		f.UseProgram(_programs[program]);
		f.UniformMatrix4fv(f.GetUniformLocation(_programs[program], "matrix"), 1, 0, matrix);
		if (textured)
			f.Uniform1i(f.GetUniformLocation(_programs[program], "image"), 0);
		f.BindVertexArray(_vao);
		f.BindBuffer(GL_ARRAY_BUFFER, _vbo);
		// The whole array is uploaded anew for each call, so the caller may reuse its vertices as
		// soon as draw returns.
		f.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(count * sizeof(Vertex)), v, GL_STREAM_DRAW);
		f.EnableVertexAttribArray(0);
		f.VertexAttribPointer(0, 3, GL_FLOAT, 0, sizeof(Vertex), (const void *)offsetof(Vertex, x));
		f.EnableVertexAttribArray(1);
		// The colour bytes are normalised, so 255 reaches the shader as 1.0.
		f.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, 1, sizeof(Vertex), (const void *)offsetof(Vertex, r));
		f.EnableVertexAttribArray(2);
		f.VertexAttribPointer(2, 2, GL_FLOAT, 0, sizeof(Vertex), (const void *)offsetof(Vertex, u));
		f.DrawArrays(mode, 0, count);
		return;
	}
	f.MatrixMode(GL_PROJECTION);
	f.LoadMatrixf(matrix);
	float id[16];
	identity(id);
	f.MatrixMode(GL_MODELVIEW);
	f.LoadMatrixf(id);
	f.EnableClientState(GL_VERTEX_ARRAY);
	// The client arrays point straight into v, which must stay valid until DrawArrays has read it.
	f.VertexPointer(3, GL_FLOAT, sizeof(Vertex), &v->x);
	if (textured) {
		f.Enable(GL_TEXTURE_2D);
		f.DisableClientState(GL_COLOR_ARRAY);
		f.EnableClientState(GL_TEXTURE_COORD_ARRAY);
		f.TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->u);
	} else {
		f.EnableClientState(GL_COLOR_ARRAY);
		f.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &v->r);
	}
	f.DrawArrays(mode, 0, count);
	if (textured) {
		// Turned off again so that the next flat batch is not textured.
		f.DisableClientState(GL_TEXTURE_COORD_ARRAY);
		f.Disable(GL_TEXTURE_2D);
	}
}

void OpenGLRenderer::drawSurface(const Graphics::Surface &surface, int x, int y) {
	if (surface.w <= 0 || surface.h <= 0 || surface.format.bytesPerPixel != 4 || !surface.getPixels())
		return;
	// Shapes queued earlier must lie beneath the surface.
	flush();
	Common::Array<byte> rgba;
	rgba.resize((uint)(surface.w * surface.h * 4));
	for (int row = 0; row < surface.h; row++) {
		const uint32 *src = (const uint32 *)surface.getBasePtr(0, row);
		for (int col = 0; col < surface.w; col++) {
			byte *d = &rgba[(uint)((row * surface.w + col) * 4)];
			// A pixel value of 0 is fully transparent whatever the format says, even one without
			// an alpha channel.
			if (!src[col]) {
				d[0] = d[1] = d[2] = d[3] = 0;
				continue;
			}
			surface.format.colorToARGB(src[col], d[3], d[0], d[1], d[2]);
		}
	}
	const Functions &f = gl();
	f.BindTexture(GL_TEXTURE_2D, _texture);
	// Without mipmaps the default minifying filter would leave the texture incomplete; nearest
	// sampling also keeps pixel edges hard.
	f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	// The copy has no padding between rows, so its rows are to be read as tightly packed.
	f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
	f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface.w, surface.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	Vertex v[6];
	const float x1 = (float)x, y1 = (float)y, x2 = (float)(x + surface.w), y2 = (float)(y + surface.h);
	// The first uploaded row has texture coordinate 0 and goes to y1, the top edge, so no flip is
	// needed.
	const float corners[6][4] = { { x1, y1, 0, 0 }, { x2, y1, 1, 0 }, { x2, y2, 1, 1 },
	                              { x1, y1, 0, 0 }, { x2, y2, 1, 1 }, { x1, y2, 0, 1 } };
	for (int i = 0; i < 6; i++) {
		v[i].x = corners[i][0];
		v[i].y = corners[i][1];
		v[i].z = 0;
		v[i].u = corners[i][2];
		v[i].v = corners[i][3];
		v[i].r = v[i].g = v[i].b = v[i].a = 255;
	}
	// The logic operation takes the place of blending in exclusive-or mode; zero pixels then leave
	// the frame unchanged.
	if (!_xor) {
		f.Enable(GL_BLEND);
		f.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	}
	draw(v, 6, GL_TRIANGLES, _ortho, 2);
	f.Disable(GL_BLEND);
}

void OpenGLRenderer::setXorMode(bool on) {
	// Quads queued in the previous mode have to be drawn in it.
	flush();
	Renderer::setXorMode(on);
	if (on) {
		gl().Enable(GL_COLOR_LOGIC_OP);
		gl().LogicOp(GL_XOR);
	} else {
		gl().Disable(GL_COLOR_LOGIC_OP);
	}
}

Graphics::ManagedSurface *OpenGLRenderer::getScreenshot() {
	flush();
	gl().Finish();
	Common::Array<byte> rgba;
	const Common::Rect &v = _screenViewport;
	if (v.isEmpty() || !_context.readPixels(rgba))
		return nullptr;
	const Graphics::PixelFormat format = renderColorFormat();
	// The copy has the size of the viewport in window pixels, not of the canvas. The caller owns
	// it.
	Graphics::ManagedSurface *shot = new Graphics::ManagedSurface((int16)v.width(), (int16)v.height(), format);
	for (int y = 0; y < v.height(); y++) {
		uint32 *dst = (uint32 *)shot->rawSurface().getBasePtr(0, y);
		const byte *src = &rgba[(uint)(((v.top + y) * _context.width() + v.left) * 4)];
		// Alpha is set to 255 whatever the frame buffer holds, as exclusive-or drawing changes it
		// too.
		for (int x = 0; x < v.width(); x++, src += 4)
			dst[x] = format.ARGBToColor(255, src[0], src[1], src[2]);
	}
	return shot;
}

void OpenGLRenderer::copyToScreen() {
	flush();
	gl().Finish();
	if (g_system)
		g_system->updateScreen();
}

void OpenGLRenderer::begin3D(int32 x, int32 y, int32 z, uint8 angle, int8 pitch, const Common::Rect &view) {
	// Sends queued 2-D shapes while the full-canvas viewport still applies and the depth test is
	// not yet on.
	flush();
	_in3D = true;
	const Functions &f = gl();
	setWindowViewport(view);
	// Clearing ignores the viewport but obeys the scissor rectangle, so this limits the depth
	// clear to the view.
	f.Enable(GL_SCISSOR_TEST);
	// A clear also obeys the depth mask; with writing off the old depths would stay.
	f.DepthMask(1);
	f.Clear(GL_DEPTH_BUFFER_BIT);
	f.Enable(GL_DEPTH_TEST);
	// Lets a later polygon at equal depth cover an earlier one, as with an outline over its own
	// fill.
	f.DepthFunc(GL_LEQUAL);

	// Perspective with a focal length of 256 canvas pixels whatever the size of the view, so that
	// what is drawn lands where the game projects it (its hit rectangles, its horizon).
	const float nearPlane = 1.0f, farPlane = 65536.0f;
	const float focal = 256.0f;
	float proj[16];
	memset(proj, 0, sizeof(proj));
	// A point s to the side at depth d lands 256 * s / d canvas pixels from the view's centre: 100
	// aside at depth 512 gives 50, for a view of any width.
	proj[0] = view.width() > 0 ? 2.0f * focal / view.width() : 1.0f;
	proj[5] = view.height() > 0 ? 2.0f * focal / view.height() : 1.0f;
	proj[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
	proj[11] = -1.0f;
	proj[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);

	// The camera looks along the angle in the ground plane as the game's tables count it (0
	// towards +x, 64 towards +y), a positive pitch tilting it down, with +z up.
	const float a = angle * 2.0f * (float)M_PI / 256.0f, p = pitch * 2.0f * (float)M_PI / 256.0f;
	const float fx = cosf(a) * cosf(p), fy = sinf(a) * cosf(p), fz = -sinf(p);
	// side = forward x up(0, 0, 1), then up' = side x forward.
	float sx = fy, sy = -fx, sz = 0;
	// The pitch shortens the side vector to cos(pitch), so it is brought back to length 1. At
	// angle 0 and pitch 0, forward is (1, 0, 0), side (0, -1, 0) and up (0, 0, 1).
	const float sl = sqrtf(sx * sx + sy * sy);
	sx /= sl;
	sy /= sl;
	const float ux = sy * fz - sz * fy, uy = sz * fx - sx * fz, uz = sx * fy - sy * fx;
	float look[16];
	identity(look);
	look[0] = sx;
	look[4] = sy;
	look[8] = sz;
	look[1] = ux;
	look[5] = uy;
	look[9] = uz;
	// A GL camera looks along its own -z, so the third row is the negated forward vector, and its
	// translation below has the opposite sign to the other two.
	look[2] = -fx;
	look[6] = -fy;
	look[10] = -fz;
	look[12] = -(sx * x + sy * y + sz * z);
	look[13] = -(ux * x + uy * y + uz * z);
	look[14] = fx * x + fy * y + fz * z;
	// The view matrix is applied to a point first, the projection second.
	multiply(proj, look, _projection3D);
}

void OpenGLRenderer::end3D() {
	const Functions &f = gl();
	_in3D = false;
	f.Disable(GL_DEPTH_TEST);
	f.Disable(GL_SCISSOR_TEST);
	// Depth writes, colour writes and filled polygons are restored, as a stage may have changed
	// them and 2-D drawing relies on colour writes.
	f.DepthMask(1);
	f.ColorMask(1, 1, 1, 1);
	f.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	_wireframe = false;
	setWindowViewport(Common::Rect((int16)_canvasW, (int16)_canvasH));
}

void OpenGLRenderer::setDepthState(bool test, bool write) {
	// Whatever is queued was issued under the old depth state.
	flush();
	if (test)
		gl().Enable(GL_DEPTH_TEST);
	else
		gl().Disable(GL_DEPTH_TEST);
	gl().DepthMask(write ? 1 : 0);
}

void OpenGLRenderer::setDepthRange(float nearPlane, float farPlane) {
	flush();
	gl().DepthRange(nearPlane, farPlane);
}

void OpenGLRenderer::setColorMask(bool on) {
	flush();
	gl().ColorMask(on, on, on, on);
}

void OpenGLRenderer::setWireframe(bool on, int64 fillColour) {
	// No flush is needed: these values are read only when a polygon is drawn, and polygons are not
	// queued. The 64-bit parameter keeps -1, meaning no fill, apart from every 32-bit colour,
	// packed white included.
	_wireframe = on;
	_wireFill = fillColour;
}

void OpenGLRenderer::draw3DPolygon(const int32 *xs, const int32 *ys, const int32 *zs, int count, uint32 colour) {
	if (count < 3 || !xs || !ys || !zs)
		return;
	flush();
	Common::Array<Vertex> v;
	v.resize((uint)count);
	// Rewrites all vertices in one colour, so the same array serves for the fill and then the
	// outline.
	auto fill = [&](uint32 argb) {
		for (int i = 0; i < count; i++) {
			v[(uint)i].x = (float)xs[i];
			v[(uint)i].y = (float)ys[i];
			v[(uint)i].z = (float)zs[i];
			v[(uint)i].r = (byte)(argb >> 16);
			v[(uint)i].g = (byte)(argb >> 8);
			v[(uint)i].b = (byte)argb;
			v[(uint)i].a = 255;
			v[(uint)i].u = v[(uint)i].v = 0;
		}
	};
	if (!_wireframe) {
		fill(resolveColour(colour));
		// A triangle fan fills correctly only if the polygon is convex and its points follow the
		// outline.
		draw(v.data(), count, GL_TRIANGLE_FAN, _projection3D, 1);
		return;
	}
	// The fill goes first, so the outline lies on top and hides what is behind the shape; with -1
	// only the outline is drawn.
	if (_wireFill != -1) {
		fill(resolveColour((uint32)_wireFill));
		draw(v.data(), count, GL_TRIANGLE_FAN, _projection3D, 1);
	}
	fill(resolveColour(colour));
	draw(v.data(), count, GL_LINE_LOOP, _projection3D, 1);
}

Renderer *createOpenGLRenderer(int canvasW, int canvasH) {
	// The graphics mode is set up before the current context is asked for, because the renderer is
	// built on that context. The caller owns the result.
	if (!initGraphics3d(canvasW, canvasH) || !currentContext())
		return nullptr;
	return OpenGLRenderer::create(*currentContext(), canvasW, canvasH);
}

} // End of namespace Mirvex
