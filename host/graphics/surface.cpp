#include "graphics/surface.h"

#include "common/array.h"
#include "common/ptr.h"
#include "graphics/primitives.h"
#include "graphics/conversion.h"
#include "common/textconsole.h"

#include <new>

namespace Graphics {

namespace {
// Plot callback for the primitives: writes one pixel, clipped to the surface.
void surfacePlot(int x, int y, uint32 color, void *data) {
	((Surface *)data)->setPixel(x, y, color);
}
} // End of anonymous namespace

uint32 Surface::getPixel(int x, int y) const {
	if (!pixels || x < 0 || y < 0 || x >= w || y >= h)
		return 0;
	return readPixelValue((const byte *)getBasePtr(x, y), format.bytesPerPixel);
}

void Surface::setPixel(int x, int y, uint32 color) {
	if (!pixels || x < 0 || y < 0 || x >= w || y >= h)
		return;
	writePixelValue((byte *)getBasePtr(x, y), format.bytesPerPixel, color);
}

void Surface::create(int16 width, int16 height, const PixelFormat &f) {
	allocate(width, height, f, true);
}

void Surface::allocate(int16 width, int16 height, const PixelFormat &f, bool cleared) {
	w = MAX<int16>(width, 0);
	h = MAX<int16>(height, 0);
	format = f;
	pitch = (int32)w * f.bytesPerPixel;
	size_t n = (size_t)pitch * h;
	pixels = !n ? nullptr : cleared ? calloc(n, 1) : malloc(n);
	_owned = pixels != nullptr;
	// A negative size makes a 0 x 0 surface: no row of it can be reached through a null pointer.
	if (width < 0 || height < 0 || (n && !pixels)) {
		w = h = 0;
		pitch = 0;
	}
	// Pixels that memory cannot give fail as any other allocation does: a surface left empty
	// would be a picture that is never drawn, the game going on without a word.
	if (n && !pixels)
		throw std::bad_alloc();
}

void Surface::free() {
	if (_owned)
		::free(pixels);
	pixels = nullptr;
	_owned = false;
	w = h = 0;
	pitch = 0;
	format = PixelFormat();
}

void Surface::init(int16 width, int16 height, int32 newPitch, void *newPixels, const PixelFormat &f) {
	w = width;
	h = height;
	pitch = newPitch;
	pixels = newPixels;
	format = f;
	_owned = false;
}

void Surface::copyFrom(const Surface &surf) {
	if (&surf == this)
		return;
	// Pixels of its own of the same size and format are written over where they are.
	const bool inPlace = _owned && pixels && surf.pixels && w == surf.w && h == surf.h && format == surf.format &&
	                     pitch == (int32)w * format.bytesPerPixel;
	if (!inPlace) {
		free();
		// Every byte is copied over, unless there is nothing to copy.
		allocate(surf.w, surf.h, surf.format, !surf.pixels);
	}
	if (!pixels || !surf.pixels || pixels == surf.pixels)
		return;
	const size_t row = (size_t)w * format.bytesPerPixel;
	// Rows that follow each other in both take one copy.
	if ((size_t)pitch == row && (size_t)surf.pitch == row) {
		memcpy(pixels, surf.pixels, row * h);
		return;
	}
	for (int y = 0; y < h; y++)
		memcpy(getBasePtr(0, y), surf.getBasePtr(0, y), row);
}

void Surface::copyRectToSurface(const void *buffer, int srcPitch, int destX, int destY, int width, int height) {
	if (!buffer || !pixels)
		return;
	Common::Rect src(0, 0, (int16)CLIP(width, 0, 32767), (int16)CLIP(height, 0, 32767));
	Common::Point dst((int16)CLIP(destX, -32768, 32767), (int16)CLIP(destY, -32768, 32767));
	if (!Common::Rect::getBlitRect(dst, src, getBounds()))
		return;
	int bpp = format.bytesPerPixel;
	const byte *s = (const byte *)buffer + (ptrdiff_t)src.top * srcPitch + (ptrdiff_t)src.left * bpp;
	for (int y = 0; y < src.height(); y++)
		memmove(getBasePtr(dst.x, dst.y + y), s + (ptrdiff_t)y * srcPitch, (size_t)src.width() * bpp);
}

void Surface::copyRectToSurface(const Surface &srcSurface, int destX, int destY, const Common::Rect &subRect) {
	if (srcSurface.format.bytesPerPixel != format.bytesPerPixel || !srcSurface.pixels)
		return;
	Common::Rect sub = subRect;
	sub.clip(srcSurface.getBounds());
	// Keep the destination position of what remains of the rectangle.
	destX += sub.left - subRect.left;
	destY += sub.top - subRect.top;
	if (sub.isEmpty())
		return;
	copyRectToSurface(srcSurface.getBasePtr(sub.left, sub.top), srcSurface.pitch, destX, destY, sub.width(), sub.height());
}

Surface Surface::getSubArea(const Common::Rect &area) {
	Common::Rect r = area;
	r.clip(getBounds());
	Surface s;
	if (r.isEmpty() || !pixels) {
		s.init(0, 0, pitch, pixels, format);
		return s;
	}
	s.init(r.width(), r.height(), pitch, getBasePtr(r.left, r.top), format);
	return s;
}

const Surface Surface::getSubArea(const Common::Rect &area) const {
	return const_cast<Surface *>(this)->getSubArea(area);
}

void Surface::hLine(int x, int y, int x2, uint32 color) {
	if (x2 < x) {
		int t = x;
		x = x2;
		x2 = t;
	}
	if (y < 0 || y >= h)
		return;
	x = MAX(x, 0);
	x2 = MIN(x2, w - 1);
	if (x > x2)
		return;
	fillRect(Common::Rect((int16)x, (int16)y, (int16)(x2 + 1), (int16)(y + 1)), color);
}

void Surface::vLine(int x, int y, int y2, uint32 color) {
	if (y2 < y) {
		int t = y;
		y = y2;
		y2 = t;
	}
	if (x < 0 || x >= w)
		return;
	y = MAX(y, 0);
	y2 = MIN(y2, h - 1);
	if (y > y2)
		return;
	fillRect(Common::Rect((int16)x, (int16)y, (int16)(x + 1), (int16)(y2 + 1)), color);
}

void Surface::drawLine(int x0, int y0, int x1, int y1, uint32 color) {
	if (y0 == y1)
		hLine(x0, y0, x1, color);
	else if (x0 == x1)
		vLine(x0, y0, y1, color);
	else
		Graphics::drawLine(x0, y0, x1, y1, color, surfacePlot, this);
}

void Surface::drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color) {
	Graphics::drawThickLine(x0, y0, x1, y1, penX, penY, color, surfacePlot, this);
}

void Surface::fillRect(Common::Rect r, uint32 color) {
	r.clip(getBounds());
	if (r.isEmpty() || !pixels)
		return;
	int bpp = format.bytesPerPixel;
	int width = r.width();
	if (bpp == 1) {
		for (int y = r.top; y < r.bottom; y++)
			memset(getBasePtr(r.left, y), (byte)color, width);
		return;
	}
	// Fill the first row pixel by pixel, then copy it to the others.
	byte *first = (byte *)getBasePtr(r.left, r.top);
	for (int x = 0; x < width; x++)
		writePixelValue(first + x * bpp, bpp, color);
	for (int y = r.top + 1; y < r.bottom; y++)
		memcpy(getBasePtr(r.left, y), first, (size_t)width * bpp);
}

void Surface::frameRect(const Common::Rect &r, uint32 color) {
	if (r.isEmpty())
		return;
	hLine(r.left, r.top, r.right - 1, color);
	hLine(r.left, r.bottom - 1, r.right - 1, color);
	if (r.height() > 2) {
		vLine(r.left, r.top + 1, r.bottom - 2, color);
		vLine(r.right - 1, r.top + 1, r.bottom - 2, color);
	}
}

void Surface::drawRoundRect(const Common::Rect &r, int radius, uint32 color, bool filled) {
	Graphics::drawRoundRect(r, radius, color, filled, surfacePlot, this);
}

void Surface::drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled) {
	Graphics::drawEllipse(x0, y0, x1, y1, color, filled, surfacePlot, this);
}

void Surface::move(int dx, int dy, int height) {
	if (!pixels || (dx == 0 && dy == 0))
		return;
	height = CLIP(height, 0, (int)h);
	int bpp = format.bytesPerPixel;
	// Destination rows dy..dy+height-1 inside the surface, taken from rows y - dy.
	int yStart = MAX(0, dy), yEnd = MIN((int)h, height + dy);
	int xStart = MAX(0, dx), xEnd = MIN((int)w, w + dx);
	if (yStart >= yEnd || xStart >= xEnd)
		return;
	size_t n = (size_t)(xEnd - xStart) * bpp;
	if (dy > 0) {
		for (int y = yEnd - 1; y >= yStart; y--)
			memmove(getBasePtr(xStart, y), getBasePtr(xStart - dx, y - dy), n);
	} else {
		for (int y = yStart; y < yEnd; y++)
			memmove(getBasePtr(xStart, y), getBasePtr(xStart - dx, y - dy), n);
	}
}

void Surface::flipVertical(const Common::Rect &area) {
	Common::Rect r = area;
	r.clip(getBounds());
	if (r.isEmpty() || !pixels)
		return;
	size_t n = (size_t)r.width() * format.bytesPerPixel;
	Common::Array<byte> tmp(n);
	for (int y = r.top, y2 = r.bottom - 1; y < y2; y++, y2--) {
		memcpy(tmp.data(), getBasePtr(r.left, y), n);
		memcpy(getBasePtr(r.left, y), getBasePtr(r.left, y2), n);
		memcpy(getBasePtr(r.left, y2), tmp.data(), n);
	}
}

void Surface::flipHorizontal(const Common::Rect &area) {
	Common::Rect r = area;
	r.clip(getBounds());
	if (r.isEmpty() || !pixels)
		return;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left, x2 = r.right - 1; x < x2; x++, x2--) {
			uint32 a = getPixel(x, y), b = getPixel(x2, y);
			setPixel(x, y, b);
			setPixel(x2, y, a);
		}
}

Surface *Surface::convertTo(const PixelFormat &dstFormat, const byte *palette, int paletteCount) const {
	if (dstFormat.isCLUT8() && !format.isCLUT8()) {
		warning("Surface::convertTo: cannot convert %s to the 8-bit palette format", format.toString().c_str());
		return nullptr;
	}
	if (dstFormat.bytesPerPixel < 1 || dstFormat.bytesPerPixel > 4 || format.bytesPerPixel < 1 || format.bytesPerPixel > 4)
		return nullptr;
	// Every byte of the new pixels is written below (their rows have no padding), so they are
	// not cleared first; without source pixels the surface is left cleared.
	Surface *s = new Surface();
	s->allocate(w, h, dstFormat, !pixels);
	if (!pixels || !s->pixels)
		return s;
	if (format.isCLUT8() && !dstFormat.isCLUT8()) {
		uint32 map[256];
		paletteToMap(map, dstFormat, palette, paletteCount);
		crossBlitMap((byte *)s->pixels, (const byte *)pixels, s->pitch, pitch, w, h, dstFormat.bytesPerPixel, map);
	} else {
		crossBlit((byte *)s->pixels, (const byte *)pixels, s->pitch, pitch, w, h, dstFormat, format);
	}
	return s;
}

void Surface::convertToInPlace(const PixelFormat &dstFormat, const byte *palette, uint16 paletteCount) {
	if (format == dstFormat)
		return;
	Common::ScopedPtr<Surface, SurfaceDeleter> s(convertTo(dstFormat, palette, paletteCount));
	if (!s)
		return;
	if (format.bytesPerPixel == dstFormat.bytesPerPixel && pixels) {
		// Same size: write the converted pixels back over the original ones.
		format = dstFormat;
		copyRectToSurface(s->pixels, s->pitch, 0, 0, w, h);
		return;
	}
	free();
	*this = std::move(*s);
}

namespace {

// Nearest-neighbour rows for pixels of Bpp bytes (0: any size, given in bpp). Column offsets
// are precomputed; a destination row whose source row is the previous one's is copied whole.
template<int Bpp>
void scaleNearest(const Surface &src, Surface &dst, const int32 *colOffset, int bpp) {
	const int n = Bpp ? Bpp : bpp;
	const size_t rowBytes = (size_t)dst.w * n;
	int prevSy = -1;
	for (int y = 0; y < dst.h; y++) {
		int sy = (int)((int64)y * src.h / dst.h);
		byte *drow = (byte *)dst.getBasePtr(0, y);
		if (sy == prevSy) {
			memcpy(drow, (const byte *)dst.getBasePtr(0, y - 1), rowBytes);
			continue;
		}
		prevSy = sy;
		const byte *srow = (const byte *)src.getBasePtr(0, sy);
		for (int x = 0; x < dst.w; x++, drow += n)
			memcpy(drow, srow + colOffset[x], n);
	}
}

// One source column pair of the bilinear filter: byte offsets of the two pixels and the
// weight of the right one, in 16.16.
struct FilterColumn {
	int32 off0, off1;
	uint32 wx;
};

// A channel of a pixel value: (value >> shift) & mask, expanded to 8 bits through a table
// made with the format's own colorToARGB.
struct ChannelTable {
	int shift;
	uint32 mask;
	uint8 expand[256];
};

template<int Bpp>
void scaleBilinear(const Surface &src, Surface &dst, const FilterColumn *cols, const ChannelTable *tab) {
	const PixelFormat &format = src.format;
	for (int y = 0; y < dst.h; y++) {
		int64 fy = ((int64)(2 * y + 1) * src.h * 65536) / (2 * dst.h) - 32768;
		if (fy < 0)
			fy = 0;
		int y0 = (int)(fy >> 16), y1 = MIN(y0 + 1, src.h - 1);
		uint32 wy = (uint32)(fy & 0xFFFF);
		const byte *row0 = (const byte *)src.getBasePtr(0, y0);
		const byte *row1 = (const byte *)src.getBasePtr(0, y1);
		byte *drow = (byte *)dst.getBasePtr(0, y);
		for (int x = 0; x < dst.w; x++, drow += Bpp) {
			const FilterColumn &col = cols[x];
			const uint32 px[4] = {readPixelValue(row0 + col.off0, Bpp), readPixelValue(row0 + col.off1, Bpp),
			                      readPixelValue(row1 + col.off0, Bpp), readPixelValue(row1 + col.off1, Bpp)};
			uint8 out[4];
			for (int ch = 0; ch < 4; ch++) {
				const ChannelTable &t = tab[ch];
				uint32 c0 = t.expand[(px[0] >> t.shift) & t.mask], c1 = t.expand[(px[1] >> t.shift) & t.mask];
				uint32 c2 = t.expand[(px[2] >> t.shift) & t.mask], c3 = t.expand[(px[3] >> t.shift) & t.mask];
				uint64 top = c0 * (65536 - col.wx) + c1 * col.wx;
				uint64 bot = c2 * (65536 - col.wx) + c3 * col.wx;
				uint64 v = (top * (65536 - wy) + bot * wy + (1ull << 31)) >> 32;
				out[ch] = (uint8)MIN<uint64>(v, 255);
			}
			writePixelValue(drow, Bpp, format.ARGBToColor(out[0], out[1], out[2], out[3]));
		}
	}
}

} // End of anonymous namespace

Surface *Surface::scale(int16 newWidth, int16 newHeight, bool filtering) const {
	Surface *s = new Surface();
	s->create(newWidth, newHeight, format);
	if (!pixels || w <= 0 || h <= 0 || !s->pixels)
		return s;
	int bpp = format.bytesPerPixel;
	if (!filtering || format.isCLUT8() || bpp < 2) {
		Common::Array<int32> colOffset;
		colOffset.resize((uint32)s->w);
		for (int x = 0; x < s->w; x++)
			colOffset[x] = (int32)((int64)x * w / s->w) * bpp;
		switch (bpp) {
		case 1: scaleNearest<1>(*this, *s, colOffset.data(), bpp); break;
		case 2: scaleNearest<2>(*this, *s, colOffset.data(), bpp); break;
		case 3: scaleNearest<3>(*this, *s, colOffset.data(), bpp); break;
		case 4: scaleNearest<4>(*this, *s, colOffset.data(), bpp); break;
		default: scaleNearest<0>(*this, *s, colOffset.data(), bpp); break;
		}
		return s;
	}
	// Pixels of other sizes read as 0 and are never written: the cleared surface is the result.
	if (bpp > 4)
		return s;
	// Bilinear: sample at the destination pixel's centre mapped into the source, in 16.16.
	Common::Array<FilterColumn> cols;
	cols.resize((uint32)s->w);
	for (int x = 0; x < s->w; x++) {
		int64 fx = ((int64)(2 * x + 1) * w * 65536) / (2 * s->w) - 32768;
		if (fx < 0)
			fx = 0;
		int x0 = (int)(fx >> 16), x1 = MIN(x0 + 1, w - 1);
		cols[x].off0 = x0 * bpp;
		cols[x].off1 = x1 * bpp;
		cols[x].wx = (uint32)(fx & 0xFFFF);
	}
	// Channels in colorToARGB's order: a, r, g, b.
	ChannelTable tab[4];
	const byte bits[4] = {format.aBits(), format.rBits(), format.gBits(), format.bBits()};
	const byte shifts[4] = {format.aShift, format.rShift, format.gShift, format.bShift};
	for (int ch = 0; ch < 4; ch++) {
		ChannelTable &t = tab[ch];
		int n = bits[ch] > 8 ? 8 : bits[ch];
		t.shift = n ? shifts[ch] : 0;
		t.mask = (1u << n) - 1;
		for (uint32 v = 0; v <= t.mask; v++) {
			uint8 c[4];
			format.colorToARGB(v << t.shift, c[0], c[1], c[2], c[3]);
			t.expand[v] = c[ch];
		}
	}
	switch (bpp) {
	case 2: scaleBilinear<2>(*this, *s, cols.data(), tab); break;
	case 3: scaleBilinear<3>(*this, *s, cols.data(), tab); break;
	default: scaleBilinear<4>(*this, *s, cols.data(), tab); break;
	}
	return s;
}

} // End of namespace Graphics
