#ifndef GRAPHICS_SURFACE_H
#define GRAPHICS_SURFACE_H

#include "common/types.h"
#include "common/endian.h"
#include "common/rect.h"
#include "graphics/pixelformat.h"

namespace Graphics {

// Reads and writes one pixel value of 1 to 4 bytes in the machine's own byte order (pixels are
// in-memory data the host produced; 3-byte pixels hold the value's low 24 bits). Any other size
// reads 0 and writes nothing.
inline uint32 readPixelValue(const byte *p, int bytesPerPixel) {
	switch (bytesPerPixel) {
	case 1:
		return *p;
	case 2:
		return READ_UINT16(p);
	case 3:
#ifdef TAVRINO_BIG_ENDIAN
		return READ_BE_UINT24(p);
#else
		return READ_LE_UINT24(p);
#endif
	case 4:
		return READ_UINT32(p);
	default:
		return 0;
	}
}

inline void writePixelValue(byte *p, int bytesPerPixel, uint32 v) {
	switch (bytesPerPixel) {
	case 1:
		*p = (byte)v;
		break;
	case 2:
		WRITE_UINT16(p, (uint16)v);
		break;
	case 3:
#ifdef TAVRINO_BIG_ENDIAN
		WRITE_BE_UINT24(p, v);
#else
		WRITE_LE_UINT24(p, v);
#endif
		break;
	case 4:
		WRITE_UINT32(p, v);
		break;
	default:
		break;
	}
}

// A rectangle of pixels in some pixel format. A surface either owns its pixels (create/free) or
// is laid over pixels someone else owns (init, getSubArea); free() must only be called on the
// former. Copying the struct copies the pointer, not the pixels (use copyFrom for a deep copy).
//
// Every drawing operation clips to the surface: no rectangle, line or position ever writes
// outside w x h. Rectangles have left/top inclusive, right/bottom exclusive edges; hLine and
// vLine take inclusive end points (as drawLine does).
struct Surface {
	int16 w;
	int16 h;
	int32 pitch; // bytes from one row to the next
	void *pixels;
	PixelFormat format;

	Surface() : w(0), h(0), pitch(0), pixels(nullptr) {}
	// A copy shares the pixels but never owns them, so only the original's free() releases them.
	Surface(const Surface &o) : w(o.w), h(o.h), pitch(o.pitch), pixels(o.pixels), format(o.format), _owned(false) {}
	Surface &operator=(const Surface &o) {
		if (this != &o) {
			w = o.w; h = o.h; pitch = o.pitch; pixels = o.pixels; format = o.format;
			_owned = false;
		}
		return *this;
	}
	// Moving hands ownership over.
	Surface(Surface &&o) noexcept : w(o.w), h(o.h), pitch(o.pitch), pixels(o.pixels), format(o.format), _owned(o._owned) { o._owned = false; }
	Surface &operator=(Surface &&o) noexcept {
		if (this != &o) {
			w = o.w; h = o.h; pitch = o.pitch; pixels = o.pixels; format = o.format;
			_owned = o._owned;
			o._owned = false;
		}
		return *this;
	}
	virtual ~Surface() {}

	const void *getPixels() const { return pixels; }
	void *getPixels() { return pixels; }
	void setPixels(void *newPixels) { pixels = newPixels; }

	// Address of pixel (x, y); no range check (callers use it for in-range positions).
	void *getBasePtr(int x, int y) { return (byte *)pixels + (ptrdiff_t)y * pitch + (ptrdiff_t)x * format.bytesPerPixel; }
	const void *getBasePtr(int x, int y) const { return (const byte *)pixels + (ptrdiff_t)y * pitch + (ptrdiff_t)x * format.bytesPerPixel; }

	// Pixel value at (x, y); 0 outside the surface.
	uint32 getPixel(int x, int y) const;
	// Writes the pixel when (x, y) is inside the surface.
	void setPixel(int x, int y, uint32 color);

	Common::Rect getBounds() const { return Common::Rect(w, h); }
	bool empty() const { return pixels == nullptr || w <= 0 || h <= 0; }

	// Allocates zeroed pixels of the given size (pitch = w * bytesPerPixel). Frees nothing: call
	// free() first when the surface already owns pixels.
	void create(int16 width, int16 height, const PixelFormat &f);
	void create(int16 width, int16 height) { create(width, height, PixelFormat::createFormatCLUT8()); }
	// Releases pixels that create() or copyFrom() allocated and empties the surface.
	void free();
	// Lays the surface over foreign pixels without copying.
	void init(int16 width, int16 height, int32 newPitch, void *newPixels, const PixelFormat &f);

	// Deep copy: allocates this surface anew (size, format and pixels of surf).
	void copyFrom(const Surface &surf);

	// Copies width x height pixels (same format) from buffer to (destX, destY), clipped.
	void copyRectToSurface(const void *buffer, int srcPitch, int destX, int destY, int width, int height);
	// Copies subRect of src (same bytes per pixel) to (destX, destY), clipped to both surfaces.
	void copyRectToSurface(const Surface &src, int destX, int destY, const Common::Rect &subRect);

	// A surface over the part of this one inside area (clipped); it shares the pixels.
	Surface getSubArea(const Common::Rect &area);
	const Surface getSubArea(const Common::Rect &area) const;

	void hLine(int x, int y, int x2, uint32 color);
	void vLine(int x, int y, int y2, uint32 color);
	void drawLine(int x0, int y0, int x1, int y1, uint32 color);
	// Line drawn with a penX x penY rectangular pen (see Graphics::drawThickLine for its position).
	void drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color);
	void fillRect(Common::Rect r, uint32 color);
	void frameRect(const Common::Rect &r, uint32 color);
	// Rectangle with quarter-circle corners of the given radius (clamped to half the smaller side).
	void drawRoundRect(const Common::Rect &r, int radius, uint32 color, bool filled);
	// Ellipse inscribed in the inclusive box (x0, y0)-(x1, y1).
	void drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled);

	// Moves the top `height` rows of the picture by (dx, dy); uncovered pixels keep their values.
	void move(int dx, int dy, int height);
	// Mirrors rows top to bottom (within r, default the whole surface).
	void flipVertical(const Common::Rect &r);
	void flipVertical() { flipVertical(getBounds()); }
	void flipHorizontal(const Common::Rect &r);

	// Converts the pixels to dstFormat. From 8-bit palette pixels the palette (count RGB triples)
	// is needed; a missing palette maps index i to grey (i, i, i). Into the 8-bit palette format
	// only an 8-bit surface converts (no colour matching): anything else is refused with a
	// warning and the surface is left unchanged. An owned surface stays owned; a surface laid
	// over foreign pixels of a different size gets its own pixels (owned by the caller, free()).
	void convertToInPlace(const PixelFormat &dstFormat, const byte *palette = nullptr, uint16 paletteCount = 256);
	// A new converted surface (the caller frees and deletes it), or null when refused as above.
	Surface *convertTo(const PixelFormat &dstFormat, const byte *palette = nullptr, int paletteCount = 256) const;

	// A new surface of newWidth x newHeight (the caller frees and deletes it). Without filtering
	// each destination pixel takes the nearest source pixel; with filtering (true-colour surfaces
	// only; 8-bit ones always take the nearest) it is the bilinear mix of the four around it.
	Surface *scale(int16 newWidth, int16 newHeight, bool filtering = false) const;

	// True when the pixels come from create() / copyFrom() (free() then releases them). The
	// destructor never frees: owners call free().
	bool ownsPixels() const { return _owned && pixels != nullptr; }

private:
	// create(), with the pixels left as the allocator gives them unless cleared.
	void allocate(int16 width, int16 height, const PixelFormat &f, bool cleared);

	bool _owned = false;
};

// Deleter for surfaces held by Common::SharedPtr / ScopedPtr: frees the pixels, then the object.
struct SurfaceDeleter {
	void operator()(Surface *s) const {
		if (s) {
			s->free();
			delete s;
		}
	}
};

} // End of namespace Graphics

#endif
