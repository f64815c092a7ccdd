/*
 * Turns four macro lists into one table of OpenGL function pointers, beside the types and
 * constants their calls take. Each list row holds a return type, a name and a parenthesised
 * argument list, and Functions expands the rows into members that start out null. The table has to
 * be loaded before a call goes through it, and the optional groups need their own check as well.
 * The constants are enumerators, so a system OpenGL header, which defines the same names as
 * macros, can't be included ahead of this one.
 */
#ifndef GRAPHICS_OPENGL_FUNCTIONS_H
#define GRAPHICS_OPENGL_FUNCTIONS_H

// The OpenGL entry points and constants the host and the games use, resolved at run time through
// the context's loader (no OpenGL library or header is needed to build).

#include "common/types.h"

namespace OpenGL {

// These sizes are part of the binary interface: the driver is called through pointers typed with
// them, so a wrong width garbles arguments without a compile error.
typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef double GLdouble;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef char GLchar;
// Pointer-sized, so that BufferData's size isn't cut to 32 bits in a 64-bit build.
typedef ptrdiff_t GLsizeiptr;

enum : GLenum {
	// Bits for Clear's mask, which can be joined: 0x0100 | 0x4000 gives 0x4100 and clears both
	// buffers in one call.
	GL_DEPTH_BUFFER_BIT = 0x0100, GL_COLOR_BUFFER_BIT = 0x4000,
	GL_LINE_LOOP = 0x0002, GL_TRIANGLES = 0x0004, GL_TRIANGLE_FAN = 0x0006,
	GL_LESS = 0x0201, GL_LEQUAL = 0x0203, GL_SRC_ALPHA = 0x0302, GL_ONE_MINUS_SRC_ALPHA = 0x0303,
	GL_FRONT_AND_BACK = 0x0408, GL_DEPTH_TEST = 0x0B71, GL_BLEND = 0x0BE2, GL_COLOR_LOGIC_OP = 0x0BF2,
	// Rows in client memory are padded to these alignments, 4 by default: tightly packed rows of 6
	// bytes would be read as 8 unless the value is lowered through PixelStorei.
	GL_SCISSOR_TEST = 0x0C11, GL_UNPACK_ALIGNMENT = 0x0CF5, GL_PACK_ALIGNMENT = 0x0D05, GL_TEXTURE_2D = 0x0DE1,
	GL_UNSIGNED_BYTE = 0x1401, GL_FLOAT = 0x1406, GL_COPY = 0x1503, GL_XOR = 0x1506,
	GL_MODELVIEW = 0x1700, GL_PROJECTION = 0x1701, GL_RGBA = 0x1908,
	GL_LINE = 0x1B01, GL_FILL = 0x1B02, GL_RENDERER = 0x1F01, GL_VERSION = 0x1F02,
	// The default minifying filter expects mipmaps, so a texture with only level 0 is incomplete
	// until GL_TEXTURE_MIN_FILTER is set to a filter such as GL_NEAREST.
	GL_NEAREST = 0x2600, GL_TEXTURE_MAG_FILTER = 0x2800, GL_TEXTURE_MIN_FILTER = 0x2801,
	GL_VERTEX_ARRAY = 0x8074, GL_COLOR_ARRAY = 0x8076, GL_TEXTURE_COORD_ARRAY = 0x8078,
	GL_RGBA8 = 0x8058, GL_DEPTH_COMPONENT24 = 0x81A6, GL_ARRAY_BUFFER = 0x8892, GL_STREAM_DRAW = 0x88E0,
	GL_FRAGMENT_SHADER = 0x8B30, GL_VERTEX_SHADER = 0x8B31, GL_COMPILE_STATUS = 0x8B81, GL_LINK_STATUS = 0x8B82,
	GL_FRAMEBUFFER_COMPLETE = 0x8CD5, GL_COLOR_ATTACHMENT0 = 0x8CE0, GL_DEPTH_ATTACHMENT = 0x8D00,
	GL_FRAMEBUFFER = 0x8D40, GL_RENDERBUFFER = 0x8D41
};

#define TAVRINO_GL_FUNCTIONS(X) \
	X(const unsigned char *, GetString, (GLenum name)) \
	X(GLenum, GetError, (void)) \
	X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h)) \
	X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h)) \
	X(void, Enable, (GLenum cap)) \
	X(void, Disable, (GLenum cap)) \
	X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a)) \
	X(void, Clear, (GLbitfield mask)) \
	X(void, BlendFunc, (GLenum s, GLenum d)) \
	X(void, LogicOp, (GLenum op)) \
	X(void, DepthFunc, (GLenum f)) \
	X(void, DepthMask, (GLboolean on)) \
	X(void, DepthRange, (GLdouble n, GLdouble f)) \
	X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a)) \
	X(void, PolygonMode, (GLenum face, GLenum mode)) \
	X(void, PixelStorei, (GLenum name, GLint v)) \
	X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void *p)) \
	X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count)) \
	X(void, GenTextures, (GLsizei n, GLuint *t)) \
	X(void, DeleteTextures, (GLsizei n, const GLuint *t)) \
	X(void, BindTexture, (GLenum target, GLuint t)) \
	X(void, TexParameteri, (GLenum target, GLenum name, GLint v)) \
	X(void, TexImage2D, (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum f, GLenum t, const void *p)) \
	X(void, Finish, (void))

// A core profile context lacks these. With no array buffer bound, the pointer calls keep the
// client address itself, so the data must stay valid until DrawArrays has read it.
#define TAVRINO_GL_FIXED_FUNCTIONS(X) \
	X(void, MatrixMode, (GLenum mode)) \
	X(void, LoadMatrixf, (const GLfloat *m)) \
	X(void, EnableClientState, (GLenum a)) \
	X(void, DisableClientState, (GLenum a)) \
	X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void *p)) \
	X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void *p)) \
	X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void *p))

// Order matters here: BindAttribLocation counts only from the next LinkProgram, uniform locations
// exist only after linking, and the Uniform calls act on the program last given to UseProgram.
// VertexAttribPointer records the buffer bound at that moment, so BindBuffer comes first.
#define TAVRINO_GL_SHADER_FUNCTIONS(X) \
	X(GLuint, CreateShader, (GLenum type)) \
	X(void, ShaderSource, (GLuint s, GLsizei n, const GLchar *const *src, const GLint *len)) \
	X(void, CompileShader, (GLuint s)) \
	X(void, GetShaderiv, (GLuint s, GLenum name, GLint *v)) \
	X(void, DeleteShader, (GLuint s)) \
	X(GLuint, CreateProgram, (void)) \
	X(void, AttachShader, (GLuint p, GLuint s)) \
	X(void, BindAttribLocation, (GLuint p, GLuint i, const GLchar *name)) \
	X(void, LinkProgram, (GLuint p)) \
	X(void, GetProgramiv, (GLuint p, GLenum name, GLint *v)) \
	X(void, DeleteProgram, (GLuint p)) \
	X(void, UseProgram, (GLuint p)) \
	X(GLint, GetUniformLocation, (GLuint p, const GLchar *name)) \
	X(void, UniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat *m)) \
	X(void, Uniform1i, (GLint l, GLint v)) \
	X(void, GenBuffers, (GLsizei n, GLuint *b)) \
	X(void, DeleteBuffers, (GLsizei n, const GLuint *b)) \
	X(void, BindBuffer, (GLenum target, GLuint b)) \
	X(void, BufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage)) \
	X(void, GenVertexArrays, (GLsizei n, GLuint *a)) \
	X(void, DeleteVertexArrays, (GLsizei n, const GLuint *a)) \
	X(void, BindVertexArray, (GLuint a)) \
	X(void, EnableVertexAttribArray, (GLuint i)) \
	X(void, VertexAttribPointer, (GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void *p))

// Storage and attachment calls act on the objects currently bound. Drawing needs a status of
// GL_FRAMEBUFFER_COMPLETE, and binding framebuffer 0 goes back to the default one.
#define TAVRINO_GL_FRAMEBUFFER_FUNCTIONS(X) \
	X(void, GenFramebuffers, (GLsizei n, GLuint *f)) \
	X(void, DeleteFramebuffers, (GLsizei n, const GLuint *f)) \
	X(void, BindFramebuffer, (GLenum target, GLuint f)) \
	X(GLenum, CheckFramebufferStatus, (GLenum target)) \
	X(void, GenRenderbuffers, (GLsizei n, GLuint *r)) \
	X(void, DeleteRenderbuffers, (GLsizei n, const GLuint *r)) \
	X(void, BindRenderbuffer, (GLenum target, GLuint r)) \
	X(void, RenderbufferStorage, (GLenum target, GLenum f, GLsizei w, GLsizei h)) \
	X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbTarget, GLuint r))

// Every entry point, as members named after the call without its "gl" (gl.Viewport(...)).
struct Functions {
// The Clear row, for example, becomes: void (*Clear) (GLbitfield mask) = nullptr;
#define TAVRINO_GL_MEMBER(ret, name, args) ret (*name) args = nullptr;
	TAVRINO_GL_FUNCTIONS(TAVRINO_GL_MEMBER)
	TAVRINO_GL_FIXED_FUNCTIONS(TAVRINO_GL_MEMBER)
	TAVRINO_GL_SHADER_FUNCTIONS(TAVRINO_GL_MEMBER)
	TAVRINO_GL_FRAMEBUFFER_FUNCTIONS(TAVRINO_GL_MEMBER)
#undef TAVRINO_GL_MEMBER

	// Resolves them through the loader; false when one of the common calls is missing. The
	// fixed-function and shader groups are told apart by hasFixedFunction and hasShaders.
	bool load(void *(*loader)(const char *name, void *refCon), void *refCon);
	bool hasFixedFunction() const;
	bool hasShaders() const;
	bool hasFramebuffers() const;
};

// The entry points of the current context (valid after initGraphics3d succeeded).
const Functions &gl();

} // End of namespace OpenGL

#endif
