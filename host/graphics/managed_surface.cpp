/*
 * Wraps a plain Surface, _inner, with ownership of its pixels, an optional palette and transparent
 * colour, and reports of changed areas. A surface either owns its pixels, borrows them from a
 * caller, or is a view that shares those of _owner. Drawing and copying calls change _inner and
 * then pass the clipped area to addDirtyRect, which a view translates and hands up to its owner.
 * The blit overloads fill in default rectangles and palettes and end in blitInternal, which picks
 * a fast copy or works pixel by pixel. Whatever replaces the pixels goes through free() first, or
 * must keep _owned correct itself.
 */
#include "graphics/managed_surface.h"
#include "graphics/conversion.h"
#include "common/textconsole.h"
#include "common/ptr.h"

namespace Graphics {

// w, h, pitch and format are set up from _inner here and not assigned again in these methods, so
// later tests against them rely on their following _inner.
ManagedSurface::ManagedSurface()
	: w(_inner.w), h(_inner.h), pitch(_inner.pitch), format(_inner.format), _owned(false), _owner(nullptr),
	  _keepsDirtyList(false), _transparentColorSet(false), _transparentColor(0), _paletteSet(false) {
	memset(_palette, 0, sizeof(_palette));
}

ManagedSurface::ManagedSurface(int16 width, int16 height) : ManagedSurface() {
	create(width, height);
}

ManagedSurface::ManagedSurface(int16 width, int16 height, const PixelFormat &pixelFormat) : ManagedSurface() {
	create(width, height, pixelFormat);
}

ManagedSurface::ManagedSurface(ManagedSurface &owner, const Common::Rect &bounds) : ManagedSurface() {
	create(owner, bounds);
}

// The default constructor runs first because the assignment calls free(), which needs _owned and
// _owner to be set.
ManagedSurface::ManagedSurface(const ManagedSurface &surf) : ManagedSurface() {
	*this = surf;
}

// Makes a deep copy with its own pixels. A view that is assigned to therefore leaves its owner,
// whose pixels stay unchanged; copyFrom is the call that writes through a view.
ManagedSurface &ManagedSurface::operator=(const ManagedSurface &surf) {
	if (this == &surf)
		return *this;
	free();
	_inner.copyFrom(surf._inner);
	_owned = _inner.pixels != nullptr;
	_transparentColorSet = surf._transparentColorSet;
	_transparentColor = surf._transparentColor;
	_paletteSet = surf._paletteSet;
	memcpy(_palette, surf._palette, sizeof(_palette));
	return *this;
}

ManagedSurface::~ManagedSurface() {
	if (_owned)
		_inner.free();
}

// The caller keeps ownership of newPixels: _owned is cleared, so neither free() nor the destructor
// releases them.
void ManagedSurface::setPixels(void *newPixels) {
	if (_owned)
		_inner.free();
	_owned = false;
	_inner.setPixels(newPixels);
}

void ManagedSurface::create(int16 width, int16 height) {
	create(width, height, PixelFormat::createFormatCLUT8());
}

void ManagedSurface::create(int16 width, int16 height, const PixelFormat &pixelFormat) {
	free();
	_inner.create(width, height, pixelFormat);
	_owned = _inner.pixels != nullptr;
	addDirtyRect(getBounds());
}

// Makes this surface a window onto part of the owner's pixels, so drawing here changes the owner.
// The owner must outlive the view, since only a plain pointer to it is kept. Palette and
// transparent colour are copied once and do not follow later changes in the owner.
void ManagedSurface::create(ManagedSurface &owner, const Common::Rect &bounds) {
	free();
	Common::Rect r = bounds;
	r.clip(owner.getBounds());
	_inner = owner._inner.getSubArea(r);
	_owner = &owner;
	// The offset comes from the clipped rectangle, because that is where the shared pixels begin:
	// bounds starting at x = -5 give an offset of 0.
	_offsetFromOwner = Common::Point(r.left, r.top);
	_owned = false;
	_transparentColorSet = owner._transparentColorSet;
	_transparentColor = owner._transparentColor;
	_paletteSet = owner._paletteSet;
	memcpy(_palette, owner._palette, sizeof(_palette));
}

// Leaves an empty surface without an owner. The palette and the transparent colour survive, so a
// create() afterwards keeps them.
void ManagedSurface::free() {
	// The pending area must never reach outside the surface (setPixel trusts it).
	reportPendingDirty();
	if (_owned)
		_inner.free();
	else
		_inner.init(0, 0, 0, nullptr, PixelFormat());
	_owned = false;
	_owner = nullptr;
	_offsetFromOwner = Common::Point();
}

// For a view at (10, 20), the area (0, 0, 5, 5) becomes (10, 20, 15, 25) in the owner. With views
// of views each level adds its own offset. Without an owner there is nobody to tell and nothing
// happens.
void ManagedSurface::addDirtyRect(const Common::Rect &r) {
	if (_owner) {
		Common::Rect o = r;
		o.translate(_offsetFromOwner.x, _offsetFromOwner.y);
		_owner->addDirtyRect(o);
	}
}

// Gathers single pixels into a pending area so that not every one is reported by itself. When the
// pixel does not fit the pending area, a surface without a dirty list reports it at once; one with
// a list reports the old area and starts a new one at this pixel, unless the pixel is already
// covered.
void ManagedSurface::notePixelDirty(int x, int y) {
	if (growPendingDirty(x, y))
		return;
	const Common::Rect pixel((int16)x, (int16)y, (int16)(x + 1), (int16)(y + 1));
	if (!_keepsDirtyList) {
		addDirtyRect(pixel);
		return;
	}
	// Reporting the pending area may grow the area known to be listed over this pixel.
	reportPendingDirty();
	if (!_reportedDirty.contains(x, y))
		_pendingDirty = pixel;
}

// Borrows the pixels of surf without copying them: surf's memory must stay valid while it is in
// use here, and drawing writes into it despite the const parameter.
void ManagedSurface::setSurface(const Surface &surf) {
	free();
	_inner.init(surf.w, surf.h, surf.pitch, const_cast<void *>(surf.getPixels()), surf.format);
}

void ManagedSurface::copyFrom(const Surface &surf) {
	if (&surf == &_inner)
		return;
	// A view whose size or format differs from surf cannot share any longer: it takes the last
	// branch, leaves its owner and gets pixels of its own. The owner is then not told of a change,
	// as its pixels had none.
	bool wasView = _owner != nullptr;
	if (wasView && surf.w == w && surf.h == h && surf.format == format) {
		// A view keeps sharing its owner's pixels: copy into them.
		_inner.copyRectToSurface(surf, 0, 0, surf.getBounds());
	} else if (_owned && surf.pixels && surf.w == w && surf.h == h && surf.format == format) {
		// Its own pixels of the same size and format are written over where they are.
		reportPendingDirty();
		_inner.copyFrom(surf);
	} else {
		free();
		_inner.copyFrom(surf);
		_owned = _inner.pixels != nullptr;
	}
	addDirtyRect(getBounds());
}

void ManagedSurface::convertFrom(const Surface &surf, const PixelFormat &fmt, const byte *palette) {
	// The conversion is finished before free(), so surf may lie in this surface's own pixels, and
	// a failed conversion leaves everything as it was.
	Common::ScopedPtr<Surface> s(surf.convertTo(fmt, palette));
	if (!s)
		return;
	free();
	_inner = std::move(*s);
	_owned = _inner.pixels != nullptr;
	addDirtyRect(getBounds());
}

// Unlike the overload for a plain Surface, this one also takes over the palette and the
// transparent colour. A view of matching size and format remains a view.
void ManagedSurface::copyFrom(const ManagedSurface &surf) {
	if (&surf == this)
		return;
	copyFrom(surf._inner);
	_transparentColorSet = surf._transparentColorSet;
	_transparentColor = surf._transparentColor;
	_paletteSet = surf._paletteSet;
	memcpy(_palette, surf._palette, sizeof(_palette));
}

void ManagedSurface::copyRectToSurface(const void *buffer, int srcPitch, int destX, int destY, int width, int height) {
	_inner.copyRectToSurface(buffer, srcPitch, destX, destY, width, height);
	// Rect holds 16-bit coordinates, so the values are limited before the cast. Without that,
	// 40000 would wrap to -25536 and the reported area would be wrong.
	Common::Rect r((int16)CLIP(destX, -32768, 32767), (int16)CLIP(destY, -32768, 32767),
	               (int16)CLIP(destX + width, -32768, 32767), (int16)CLIP(destY + height, -32768, 32767));
	r.clip(getBounds());
	if (!r.isEmpty())
		addDirtyRect(r);
}

void ManagedSurface::copyRectToSurface(const Surface &src, int destX, int destY, const Common::Rect &subRect) {
	Common::Rect sub = subRect;
	sub.clip(src.getBounds());
	// Clipping the source on the left or top moves the destination by the same amount: a subRect
	// starting at x = -3 is cut to 0 and destX grows by 3, so the remaining pixels land where they
	// would have anyway.
	destX += sub.left - subRect.left;
	destY += sub.top - subRect.top;
	// Bytes are copied unconverted, so only the pixel sizes have to agree; with different sizes
	// the call does nothing.
	if (sub.isEmpty() || src.format.bytesPerPixel != format.bytesPerPixel)
		return;
	copyRectToSurface(src.getBasePtr(sub.left, sub.top), src.pitch, destX, destY, sub.width(), sub.height());
}

void ManagedSurface::copyRectToSurface(const ManagedSurface &src, int destX, int destY, const Common::Rect &subRect) {
	copyRectToSurface(src._inner, destX, destY, subRect);
}

// --- Opaque blits ---

void ManagedSurface::blitFrom(const Surface &src, const byte *palette) {
	blitFrom(src, src.getBounds(), Common::Point(0, 0), palette);
}

void ManagedSurface::blitFrom(const Surface &src, const Common::Point &destPos, const byte *palette) {
	blitFrom(src, src.getBounds(), destPos, palette);
}

void ManagedSurface::blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos, const byte *palette) {
	// The destination takes the size of the source rectangle, so this form never scales; the
	// overload with two rectangles scales when their sizes differ.
	blitInternal(src, srcRect, Common::Rect(destPos, srcRect.width(), srcRect.height()), false, 0, false, 0, 0xFF, palette);
}

void ManagedSurface::blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect, const byte *palette) {
	blitInternal(src, srcRect, destRect, false, 0, false, 0, 0xFF, palette);
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const byte *palette) {
	// A palette given by the caller wins over the source's own. The other overloads that take a
	// ManagedSurface choose in the same way.
	blitFrom(src._inner, palette ? palette : src.getPalette());
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const Common::Point &destPos, const byte *palette) {
	blitFrom(src._inner, destPos, palette ? palette : src.getPalette());
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos, const byte *palette) {
	blitFrom(src._inner, srcRect, destPos, palette ? palette : src.getPalette());
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect, const byte *palette) {
	blitFrom(src._inner, srcRect, destRect, palette ? palette : src.getPalette());
}

// --- Transparent blits ---

void ManagedSurface::transBlitFrom(const Surface &src, uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha,
                                   const byte *palette) {
	transBlitFrom(src, src.getBounds(), Common::Point(0, 0), transColor, flipped, overrideColor, alpha, palette);
}

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Point &destPos, uint32 transColor, bool flipped,
                                   uint32 overrideColor, uint32 alpha, const byte *palette) {
	transBlitFrom(src, src.getBounds(), destPos, transColor, flipped, overrideColor, alpha, palette);
}

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                   uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha, const byte *palette) {
	// An overrideColor of 0 means no override, so a colour whose pixel value is 0 cannot be used
	// as one.
	blitInternal(src, srcRect, Common::Rect(destPos, srcRect.width(), srcRect.height()), true, transColor, flipped,
	             overrideColor, alpha, palette);
}

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha, const byte *palette) {
	blitInternal(src, srcRect, destRect, true, transColor, flipped, overrideColor, alpha, palette);
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, uint32 transColor, bool flipped, uint32 overrideColor,
                                   uint32 alpha, const byte *palette) {
	transBlitFrom(src._inner, transColor, flipped, overrideColor, alpha, palette ? palette : src.getPalette());
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, const Common::Point &destPos, uint32 transColor, bool flipped,
                                   uint32 overrideColor, uint32 alpha, const byte *palette) {
	transBlitFrom(src._inner, destPos, transColor, flipped, overrideColor, alpha, palette ? palette : src.getPalette());
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                   uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha, const byte *palette) {
	transBlitFrom(src._inner, srcRect, destPos, transColor, flipped, overrideColor, alpha, palette ? palette : src.getPalette());
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha, const byte *palette) {
	transBlitFrom(src._inner, srcRect, destRect, transColor, flipped, overrideColor, alpha, palette ? palette : src.getPalette());
}

namespace {
// Blends one channel, with a = 0 giving d and a = 255 giving s exactly. Adding 127 rounds to
// nearest: s = 200, d = 100 and a = 128 give 38427 / 255 = 150.
inline uint8 mix(uint32 s, uint32 d, uint32 a) {
	return (uint8)((s * a + d * (255 - a) + 127) / 255);
}
} // End of anonymous namespace

void ManagedSurface::blitInternal(const Surface &src, const Common::Rect &srcRectIn, const Common::Rect &destRect,
                                  bool transparent, uint32 transColor, bool flipped, uint32 overrideColor, uint32 alpha,
                                  const byte *palette) {
	if (!src.pixels || !_inner.pixels || srcRectIn.isEmpty() || destRect.isEmpty())
		return;
	const PixelFormat &sf = src.format;
	const PixelFormat &df = _inner.format;
	int sb = sf.bytesPerPixel, db = df.bytesPerPixel;
	if (sb < 1 || sb > 4 || db < 1 || db > 4)
		return;
	// No nearest colour is searched for in a palette, so an 8-bit target accepts 8-bit sources
	// only, and their indexes are stored unchanged.
	if (df.isCLUT8() && !sf.isCLUT8()) {
		warning("ManagedSurface: cannot blit %s pixels onto an 8-bit palette surface", sf.toString().c_str());
		return;
	}
	alpha = MIN<uint32>(alpha, 255);
	if (transparent && alpha == 0)
		return;

	// Destination area actually drawn, and the mapping from it back to the source rectangle.
	Common::Rect dr = destRect;
	// Only dr is clipped. The mapping below keeps using the full destRect, so a blit that is
	// partly off the surface keeps its scale and position.
	dr.clip(getBounds());
	if (dr.isEmpty())
		return;
	const Common::Rect &sr = srcRectIn;
	int sw = sr.width(), sh = sr.height(), dw = destRect.width(), dh = destRect.height();
	bool scaled = sw != dw || sh != dh;
	Common::Rect srcBounds = src.getBounds();

	bool sameBuffer = src.pixels == _inner.pixels;
	bool plain = !transparent && !flipped && !scaled;

	// Fast paths: unscaled opaque copies of the same format, and 8-bit to true colour.
	if (plain && sr.left >= 0 && sr.top >= 0 && sr.right <= src.w && sr.bottom <= src.h) {
		// Skips the part of the source that clipping cut off: a destRect starting at x = -10
		// begins 10 pixels into the source rectangle.
		int sx0 = sr.left + (dr.left - destRect.left), sy0 = sr.top + (dr.top - destRect.top);
		int cw = dr.width(), ch = dr.height();
		if (sf == df) {
			size_t n = (size_t)cw * db;
			// Row i lies i pitches past the first on either side; a copy down the same buffer goes
			// from the bottom row up.
			bool up = sameBuffer && dr.top > sy0;
			byte *to = (byte *)_inner.getBasePtr(dr.left, dr.top);
			const byte *from = (const byte *)src.getBasePtr(sx0, sy0);
			const ptrdiff_t toPitch = _inner.pitch, fromPitch = src.pitch;
			const size_t all = n * ch;
			// One memcpy needs rows without gaps on both sides, as the gap would be copied too,
			// and ranges that do not overlap, as memcpy does not allow that.
			if ((ptrdiff_t)n == toPitch && (ptrdiff_t)n == fromPitch && (to + all <= from || from + all <= to)) {
				// Whole rows that follow each other on both sides, apart: one copy.
				memcpy(to, from, all);
			} else if (up) {
				// Moving a picture down by one row from the top would overwrite row 1 before it
				// had been read. memmove covers overlap within a row, and the signed counter lets
				// the loop end below 0.
				for (ptrdiff_t i = ch - 1; i >= 0; i--)
					memmove(to + i * toPitch, from + i * fromPitch, n);
			} else {
				for (ptrdiff_t i = 0; i < ch; i++)
					memmove(to + i * toPitch, from + i * fromPitch, n);
			}
			addDirtyRect(dr);
			return;
		}
		if (sf.isCLUT8() && !sameBuffer) {
			// The palette is converted to the target format once, so each pixel costs only a table
			// lookup.
			uint32 map[256];
			paletteToMap(map, df, palette, 256);
			crossBlitMap((byte *)_inner.getBasePtr(dr.left, dr.top), (const byte *)src.getBasePtr(sx0, sy0), _inner.pitch,
			             src.pitch, cw, ch, db, map);
			addDirtyRect(dr);
			return;
		}
		// Only two different true-colour formats get here. A blit within one buffer goes on to the
		// general path, which reads from a copy.
		if (!sameBuffer && !sf.isCLUT8()) {
			crossBlit((byte *)_inner.getBasePtr(dr.left, dr.top), (const byte *)src.getBasePtr(sx0, sy0), _inner.pitch,
			          src.pitch, cw, ch, df, sf);
			addDirtyRect(dr);
			return;
		}
	}
	// 8-bit transparent copy without effects.
	if (transparent && !flipped && !scaled && !overrideColor && sf.isCLUT8() && df.isCLUT8() && alpha >= 128 && transColor <= 0xFF &&
	    sr.left >= 0 && sr.top >= 0 && sr.right <= src.w && sr.bottom <= src.h && !sameBuffer) {
		// On an 8-bit target an alpha of 128 or more counts as opaque, the same limit as in the
		// general path, so both paths draw the same pixels. A key above 0xFF cannot match an 8-bit
		// pixel and is left to the general path.
		int sx0 = sr.left + (dr.left - destRect.left), sy0 = sr.top + (dr.top - destRect.top);
		keyBlit((byte *)_inner.getBasePtr(dr.left, dr.top), (const byte *)src.getBasePtr(sx0, sy0), _inner.pitch, src.pitch,
		        dr.width(), dr.height(), 1, transColor);
		addDirtyRect(dr);
		return;
	}

	// General path, pixel by pixel. With an overlapping self-blit the source is copied first.
	Surface copy;
	const Surface *s = &src;
	if (sameBuffer) {
		copy.copyFrom(src);
		s = &copy;
	}
	uint32 map[256];
	// The table uses a fixed ARGB layout here, not the target's format, because blending needs the
	// separate channels that the shifts below take out.
	if (sf.isCLUT8())
		paletteToMap(map, PixelFormat::createFormatARGB32(), palette, 256);
	// Only transparent blits weigh pixels by their own alpha; an opaque blit stores that alpha in
	// the target instead of mixing with it.
	bool srcAlpha = transparent && !sf.isCLUT8() && sf.aBits() > 0;
	for (int y = dr.top; y < dr.bottom; y++) {
		// Picks the nearest source row by rounding down: 2 rows stretched over 4 give rows 0, 0,
		// 1, 1. The 64-bit product cannot overflow, and rows outside the source are skipped rather
		// than read.
		int sy = sr.top + (int)((int64)(y - destRect.top) * sh / dh);
		if (sy < srcBounds.top || sy >= srcBounds.bottom)
			continue;
		const byte *srow = (const byte *)s->getBasePtr(0, sy);
		byte *drow = (byte *)_inner.getBasePtr(0, y);
		for (int x = dr.left; x < dr.right; x++) {
			int off = (int)((int64)(x - destRect.left) * sw / dw);
			// Flipping counts back from the last column: for a source rectangle from 0 to 8,
			// offset 0 reads column 7.
			int sx = flipped ? sr.right - 1 - off : sr.left + off;
			if (sx < srcBounds.left || sx >= srcBounds.right)
				continue;
			// The pixel is compared with transColor before any conversion, so the key must be
			// given in the source's format.
			uint32 v = readPixelValue(srow + sx * sb, sb);
			if (transparent && v == transColor)
				continue;
			byte *dp = drow + x * db;
			uint8 a, r, g, b;
			if (sf.isCLUT8()) {
				a = 0xFF;
				r = (uint8)(map[v & 0xFF] >> 16);
				g = (uint8)(map[v & 0xFF] >> 8);
				b = (uint8)map[v & 0xFF];
			} else {
				sf.colorToARGB(v, a, r, g, b);
			}
			// The call's alpha and the pixel's own multiply: 128 and 128 give 128 * 128 / 255 =
			// 64.
			uint32 op = alpha;
			if (srcAlpha)
				op = op * a / 255;
			if (df.isCLUT8()) {
				// Palette indexes cannot be mixed, so a pixel is either written whole or left out,
				// with the limit at half opacity.
				if (op < 128)
					continue;
				writePixelValue(dp, 1, overrideColor ? overrideColor : v);
				continue;
			}
			if (overrideColor) {
				// The override colour is in the target's format. The opacity was worked out from
				// the source pixel beforehand, so its soft edges keep their shape in the new
				// colour.
				df.colorToARGB(overrideColor, a, r, g, b);
				if (!srcAlpha)
					a = 0xFF;
			}
			if (!transparent) {
				writePixelValue(dp, db, df.ARGBToColor(a, r, g, b));
				continue;
			}
			if (op == 0)
				continue;
			if (op >= 255) {
				writePixelValue(dp, db, df.ARGBToColor(0xFF, r, g, b));
				continue;
			}
			uint8 da, dr8, dg, dbl;
			df.colorToARGB(readPixelValue(dp, db), da, dr8, dg, dbl);
			// The target's alpha can only grow: with op = 64, an opaque target stays at 64 + 191 =
			// 255 and a fully clear one becomes 64.
			uint8 oa = (uint8)MIN<uint32>(255, op + da * (255 - op) / 255);
			writePixelValue(dp, db, df.ARGBToColor(oa, mix(r, dr8, op), mix(g, dg, op), mix(b, dbl, op)));
		}
	}
	copy.free();
	// The whole drawn rectangle is reported, even where transparent pixels left the target alone.
	addDirtyRect(dr);
}

// --- Drawing ---

void ManagedSurface::fillRect(const Common::Rect &r, uint32 color) {
	Common::Rect c = r;
	c.clip(getBounds());
	if (c.isEmpty())
		return;
	_inner.fillRect(c, color);
	addDirtyRect(c);
}

void ManagedSurface::frameRect(const Common::Rect &r, uint32 color) {
	Common::Rect c = r;
	c.clip(getBounds());
	if (c.isEmpty())
		return;
	// The unclipped rectangle is passed on: framing c would draw an edge along the surface's
	// border where the real edge lies outside. Only the reported area is clipped.
	_inner.frameRect(r, color);
	addDirtyRect(c);
}

namespace {
// The area (clipped to bounds) of the inclusive box spanned by two points, grown by margins.
Common::Rect boxOf(int x0, int y0, int x1, int y1, int growLeft, int growRight, const Common::Rect &bounds) {
	// The points may come in either order. They are inclusive while a Rect ends before its right
	// and bottom, hence the extra 1: a line from x = 3 to 7 gives 3 to 8.
	int l = MIN(x0, x1) - growLeft, t = MIN(y0, y1) - growLeft;
	int r = MAX(x0, x1) + 1 + growRight, b = MAX(y0, y1) + 1 + growRight;
	Common::Rect box((int16)CLIP(l, -32768, 32767), (int16)CLIP(t, -32768, 32767), (int16)CLIP(r, -32768, 32767),
	                 (int16)CLIP(b, -32768, 32767));
	box.clip(bounds);
	return box;
}
} // End of anonymous namespace

void ManagedSurface::hLine(int x, int y, int x2, uint32 color) {
	// The box serves twice: when it is empty the line misses the surface and is not drawn,
	// otherwise it is the area to report. The other line and ellipse calls work the same way.
	Common::Rect box = boxOf(x, y, x2, y, 0, 0, getBounds());
	if (box.isEmpty())
		return;
	_inner.hLine(x, y, x2, color);
	addDirtyRect(box);
}

void ManagedSurface::vLine(int x, int y, int y2, uint32 color) {
	Common::Rect box = boxOf(x, y, x, y2, 0, 0, getBounds());
	if (box.isEmpty())
		return;
	_inner.vLine(x, y, y2, color);
	addDirtyRect(box);
}

void ManagedSurface::drawLine(int x0, int y0, int x1, int y1, uint32 color) {
	Common::Rect box = boxOf(x0, y0, x1, y1, 0, 0, getBounds());
	if (box.isEmpty())
		return;
	_inner.drawLine(x0, y0, x1, y1, color);
	addDirtyRect(box);
}

void ManagedSurface::drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color) {
	// The larger pen side, at least 1, sets the margin on all sides. A pen of 4 grows the box by 2
	// to the left and top and by 3 to the right and bottom, so the reported area covers the line's
	// thickness.
	int pen = MAX(MAX(penX, penY), 1);
	Common::Rect box = boxOf(x0, y0, x1, y1, (pen - 1) / 2 + 1, pen / 2 + 1, getBounds());
	if (box.isEmpty())
		return;
	_inner.drawThickLine(x0, y0, x1, y1, penX, penY, color);
	addDirtyRect(box);
}

void ManagedSurface::drawRoundRect(const Common::Rect &r, int radius, uint32 color, bool filled) {
	Common::Rect c = r;
	c.clip(getBounds());
	if (c.isEmpty())
		return;
	// As with frameRect, the full rectangle is drawn so that the corners stay in their true
	// places.
	_inner.drawRoundRect(r, radius, color, filled);
	addDirtyRect(c);
}

void ManagedSurface::drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled) {
	Common::Rect box = boxOf(x0, y0, x1, y1, 0, 0, getBounds());
	if (box.isEmpty())
		return;
	_inner.drawEllipse(x0, y0, x1, y1, color, filled);
	addDirtyRect(box);
}

// --- Palette, conversion, scaling ---

void ManagedSurface::setPalette(const byte *colors, uint start, uint num) {
	if (!colors || start >= 256)
		return;
	// Cuts the count at the end of the table: start 250 with num 10 sets 6 entries, 3 bytes each.
	num = MIN(num, 256 - start);
	// With the first palette, the entries outside the given range become black.
	if (!_paletteSet)
		memset(_palette, 0, sizeof(_palette));
	memcpy(_palette + start * 3, colors, num * 3);
	_paletteSet = true;
}

void ManagedSurface::grabPalette(byte *colors, uint start, uint num) const {
	if (!colors || start >= 256)
		return;
	num = MIN(num, 256 - start);
	memcpy(colors, _palette + start * 3, num * 3);
}

// Does nothing when the format already matches. Otherwise the surface ends up with pixels of its
// own, so a view leaves its owner, whose pixels keep their format.
void ManagedSurface::convertToInPlace(const PixelFormat &dstFormat, const byte *palette) {
	if (format == dstFormat)
		return;
	// Converting before free() is required, as the source pixels are the ones free() gives up.
	Common::ScopedPtr<Surface> s(_inner.convertTo(dstFormat, palette ? palette : getPalette()));
	if (!s)
		return;
	free();
	_inner = std::move(*s);
	_owned = _inner.pixels != nullptr;
	addDirtyRect(getBounds());
}

// Returns a new surface that the caller must delete; this one stays unchanged. In flip, bit 1
// mirrors left to right and bit 2 top to bottom, so 3 does both.
ManagedSurface *ManagedSurface::scale(int16 newWidth, int16 newHeight, bool filtering, int flip) const {
	ManagedSurface *m = new ManagedSurface();
	Common::ScopedPtr<Surface> s(_inner.scale(newWidth, newHeight, filtering));
	if (flip & 1)
		s->flipHorizontal(s->getBounds());
	if (flip & 2)
		s->flipVertical();
	// The scaled pixels pass to the new surface, which has to be marked as their owner or its
	// destructor would not free them.
	m->_inner = std::move(*s);
	m->_owned = m->_inner.pixels != nullptr;
	s.reset();
	m->_transparentColorSet = _transparentColorSet;
	m->_transparentColor = _transparentColor;
	m->_paletteSet = _paletteSet;
	memcpy(m->_palette, _palette, sizeof(_palette));
	return m;
}

} // End of namespace Graphics
