#ifndef GRAPHICS_MANAGED_SURFACE_H
#define GRAPHICS_MANAGED_SURFACE_H

#include "common/types.h"
#include "common/rect.h"
#include "graphics/surface.h"

namespace Graphics {

// A surface that either owns its pixels or is a view into a sub-rectangle of another managed
// surface (sharing its pixels), with an optional transparent colour and palette. Every drawing
// operation clips to the surface and reports the changed area through addDirtyRect (a view also
// reports it to its owner, translated); writes to the raw pixels report nothing.
//
// Blits that go from 8-bit palette pixels to true colour use the palette passed in, else the
// source's own palette (a managed source), else grey (i, i, i) for index i.
class ManagedSurface {
protected:
	// First, so that it exists before the fields below are bound to its members.
	Surface _inner;

public:
	// The shape of the surface, readable as fields (they reflect the inner surface).
	int16 &w;
	int16 &h;
	int32 &pitch;
	PixelFormat &format;

	ManagedSurface();
	ManagedSurface(int16 width, int16 height);
	ManagedSurface(int16 width, int16 height, const PixelFormat &pixelFormat);
	// A view into owner's area bounds (clipped to it).
	ManagedSurface(ManagedSurface &owner, const Common::Rect &bounds);
	// Copies are deep: they own a copy of the pixels (a view's copy too), palette and key colour.
	ManagedSurface(const ManagedSurface &surf);
	ManagedSurface &operator=(const ManagedSurface &surf);

	virtual ~ManagedSurface();

	// Lays the surface over foreign pixels of the current size and format (not owned).
	virtual void setPixels(void *newPixels);
	virtual void create(int16 width, int16 height);
	virtual void create(int16 width, int16 height, const PixelFormat &pixelFormat);
	// Turns this surface into a view into owner's area bounds.
	virtual void create(ManagedSurface &owner, const Common::Rect &bounds);
	virtual void free();
	virtual void clearDirtyRects() {}
	// Receives every area a drawing operation changed (already clipped to the surface). The base
	// forwards a view's areas to its owner.
	virtual void addDirtyRect(const Common::Rect &r);

	// Lays the surface over a Surface's pixels without copying (not owned); format and size follow.
	void setSurface(const Surface &surf);

	Surface &rawSurface() { return _inner; }
	const Surface &rawSurface() const { return _inner; }
	operator const Surface &() const { return _inner; }
	Surface *surfacePtr() { return &_inner; }

	bool empty() const { return _inner.empty(); }
	bool isView() const { return _owner != nullptr; }
	bool disposeAfterUse() const { return _owned; }
	Common::Rect getBounds() const { return Common::Rect(w, h); }
	// For a view: its position inside the owner.
	Common::Point getOffsetFromOwner() const { return _offsetFromOwner; }

	void *getPixels() { return _inner.getPixels(); }
	const void *getPixels() const { return _inner.getPixels(); }
	void *getBasePtr(int x, int y) { return _inner.getBasePtr(x, y); }
	const void *getBasePtr(int x, int y) const { return _inner.getBasePtr(x, y); }
	uint32 getPixel(int x, int y) const { return _inner.getPixel(x, y); }
	// Writes one pixel (clipped) and reports it dirty, unless an area already reported covers it.
	// A surface that keeps a dirty list (setKeepsDirtyList) gathers pixels that touch one another
	// into one pending area, which reaches the list before any other area does and whenever the
	// list is read; every other surface is told of each pixel at once.
	void setPixel(int x, int y, uint32 color) {
		// The usual case first: a pixel inside the pending area, which lies inside the surface
		// (free() reports it before the surface changes), so no bounds test is needed.
		if (holds(_pendingDirty, x, y)) {
			storePixel(x, y, color);
			return;
		}
		if ((uint)x >= (uint)_inner.w || (uint)y >= (uint)_inner.h)
			return;
		// Tested before the store, which may alias it.
		const bool reported = holds(_reportedDirty, x, y);
		storePixel(x, y, color);
		if (!reported)
			notePixelDirty(x, y);
	}

	// Deep copy of the whole source: this surface takes its size, format (and, for a managed
	// source, its palette and transparent colour), and the whole area is reported dirty.
	void copyFrom(const ManagedSurface &surf);
	void copyFrom(const Surface &surf);
	// A copy of surf converted to fmt (8-bit sources use the palette given, else grey).
	void convertFrom(const Surface &surf, const PixelFormat &fmt, const byte *palette = nullptr);
	// Opaque copy of width x height pixels of this surface's format, clipped.
	void copyRectToSurface(const void *buffer, int srcPitch, int destX, int destY, int width, int height);
	void copyRectToSurface(const Surface &src, int destX, int destY, const Common::Rect &subRect);
	void copyRectToSurface(const ManagedSurface &src, int destX, int destY, const Common::Rect &subRect);

	// Opaque blits, converting between pixel formats as needed; clipped to both surfaces. True
	// colour does not go onto an 8-bit surface (warned, nothing drawn).
	void blitFrom(const Surface &src, const byte *palette = nullptr);
	void blitFrom(const Surface &src, const Common::Point &destPos, const byte *palette = nullptr);
	void blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos, const byte *palette = nullptr);
	// Scales srcRect onto destRect (nearest pixel).
	void blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect, const byte *palette = nullptr);
	void blitFrom(const ManagedSurface &src, const byte *palette = nullptr);
	void blitFrom(const ManagedSurface &src, const Common::Point &destPos, const byte *palette = nullptr);
	void blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos, const byte *palette = nullptr);
	void blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect, const byte *palette = nullptr);

	// Transparent blits. Source pixels whose raw value equals transColor are skipped. flipped
	// mirrors the source left to right. A non-zero overrideColor draws every other pixel in that
	// colour (a value of this surface's format). alpha is the opacity: 255 draws the pixels as they
	// are, lower values mix them with the destination (true-colour destinations; on an 8-bit
	// destination a pixel is drawn when alpha >= 128 and skipped below). A source with alpha bits
	// is also blended by each pixel's own alpha. The Rect-to-Rect forms scale (nearest pixel).
	void transBlitFrom(const Surface &src, uint32 transColor = 0, bool flipped = false, uint32 overrideColor = 0,
	                   uint32 alpha = 0xFF, const byte *palette = nullptr);
	void transBlitFrom(const Surface &src, const Common::Point &destPos, uint32 transColor = 0, bool flipped = false,
	                   uint32 overrideColor = 0, uint32 alpha = 0xFF, const byte *palette = nullptr);
	void transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos, uint32 transColor = 0,
	                   bool flipped = false, uint32 overrideColor = 0, uint32 alpha = 0xFF, const byte *palette = nullptr);
	void transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect, uint32 transColor = 0,
	                   bool flipped = false, uint32 overrideColor = 0, uint32 alpha = 0xFF, const byte *palette = nullptr);
	void transBlitFrom(const ManagedSurface &src, uint32 transColor = 0, bool flipped = false, uint32 overrideColor = 0,
	                   uint32 alpha = 0xFF, const byte *palette = nullptr);
	void transBlitFrom(const ManagedSurface &src, const Common::Point &destPos, uint32 transColor = 0, bool flipped = false,
	                   uint32 overrideColor = 0, uint32 alpha = 0xFF, const byte *palette = nullptr);
	void transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                   uint32 transColor = 0, bool flipped = false, uint32 overrideColor = 0, uint32 alpha = 0xFF,
	                   const byte *palette = nullptr);
	void transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   uint32 transColor = 0, bool flipped = false, uint32 overrideColor = 0, uint32 alpha = 0xFF,
	                   const byte *palette = nullptr);

	void fillRect(const Common::Rect &r, uint32 color);
	void clear(uint32 color = 0) { fillRect(getBounds(), color); }
	void frameRect(const Common::Rect &r, uint32 color);
	void hLine(int x, int y, int x2, uint32 color);
	void vLine(int x, int y, int y2, uint32 color);
	void drawLine(int x0, int y0, int x1, int y1, uint32 color);
	void drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color);
	void drawRoundRect(const Common::Rect &r, int radius, uint32 color, bool filled);
	void drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled);

	// Transparent colour of the surface's own pixels (used by callers that ask for it).
	void setTransparentColor(uint32 color) { _transparentColor = color; _transparentColorSet = true; }
	void clearTransparentColor() { _transparentColorSet = false; }
	bool hasTransparentColor() const { return _transparentColorSet; }
	uint32 getTransparentColor() const { return _transparentColor; }

	// The surface's own palette (up to 256 RGB triples, 8 bits a component).
	void setPalette(const byte *colors, uint start, uint num);
	void grabPalette(byte *colors, uint start, uint num) const;
	bool hasPalette() const { return _paletteSet; }
	void clearPalette() { _paletteSet = false; }
	const byte *getPalette() const { return _paletteSet ? _palette : nullptr; }

	// Converts the pixels (see Surface::convertToInPlace); the surface's own palette serves
	// when none is given. A view is first turned into an owning copy.
	void convertToInPlace(const PixelFormat &dstFormat, const byte *palette = nullptr);
	// A new managed surface scaled to newWidth x newHeight (caller deletes it); flip bit 1
	// mirrors left to right, bit 2 top to bottom.
	ManagedSurface *scale(int16 newWidth, int16 newHeight, bool filtering = false, int flip = 0) const;

protected:
	bool _owned;
	ManagedSurface *_owner;
	Common::Point _offsetFromOwner;
	bool _keepsDirtyList;
	bool _transparentColorSet;
	uint32 _transparentColor;
	bool _paletteSet;
	byte _palette[256 * 3];
	// An area known to be in this surface's dirty list, which setPixel need not report again. A
	// surface that keeps a list sets it from addDirtyRect and empties it when the list is cleared;
	// it stays empty otherwise.
	mutable Common::Rect _reportedDirty;
	// Pixels written by setPixel and not yet reported (only on a surface that keeps a list): the
	// bounding box of pixels each of which overlaps or shares an edge with the box of those
	// before it, so reporting the box at once lists the same areas as reporting each pixel.
	mutable Common::Rect _pendingDirty;

	// Called by a surface that keeps a dirty list. Such a surface overrides reportPendingDirty
	// and calls it before it adds to, reads or clears its list.
	void setKeepsDirtyList() { _keepsDirtyList = true; }
	// Moves the pending area into the list (and empties it); sets _reportedDirty.
	virtual void reportPendingDirty() const {}

	// For a pixel outside the pending area: true when it shares an edge with it and was added.
	bool growPendingDirty(int x, int y) {
		Common::Rect &d = _pendingDirty;
		if ((uint)(x - d.left) < (uint)(d.right - d.left))
			return growSpan(y, d.top, d.bottom);
		if ((uint)(y - d.top) < (uint)(d.bottom - d.top))
			return growSpan(x, d.left, d.right);
		return false;
	}
	// Whether area r holds pixel (x, y), in the coordinates' own width (one compare an axis).
	static bool holds(const Common::Rect &r, int x, int y) {
		return (uint)(x - r.left) < (uint)(r.right - r.left) && (uint)(y - r.top) < (uint)(r.bottom - r.top);
	}
	// Widens [lo, hi) by one to take v when v lies just beside it.
	static bool growSpan(int v, int16 &lo, int16 &hi) {
		if (v == hi) {
			hi++;
			return true;
		}
		if (v == lo - 1) {
			lo--;
			return true;
		}
		return false;
	}
	// A pixel outside both areas: added to the pending area beside it, reported, or the start of
	// a new pending area.
	void notePixelDirty(int x, int y);
	// Writes pixel (x, y), which lies inside the surface.
	void storePixel(int x, int y, uint32 color) {
		// The inner surface's fields, not the reference fields (one load each instead of two).
		const Surface &s = _inner;
		byte *p = (byte *)s.pixels + (ptrdiff_t)y * s.pitch;
		const int bpp = s.format.bytesPerPixel;
		if (bpp == 1)
			p[x] = (byte)color;
		else
			writePixelValue(p + (ptrdiff_t)x * bpp, bpp, color);
	}

private:
	void blitInternal(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect, bool transparent,
	                  uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha, const byte *palette);
};

} // End of namespace Graphics

#endif
