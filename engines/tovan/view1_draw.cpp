#include "tovan/view1_draw.h"
#include "tovan/draw_memo.h"
#include "tovan/text.h"

#include <climits>
#include <string.h>

namespace Tovan {

namespace {

inline bool onSurface(const Graphics::ManagedSurface &s, int x, int y) {
	return x >= 0 && y >= 0 && x < s.w && y < s.h;
}

// True when a pixel with this threshold is in front of the depth map at (x, y).
inline bool inFront(const BlitContext &ctx, int x, int y, byte threshold) {
	const Graphics::ManagedSurface *d = ctx.depthMap;
	if (!d || !onSurface(*d, x, y))
		return false;
	return (byte)d->getPixel(x, y) < threshold;
}

inline bool belowBar(const BlitContext &ctx, int y) {
	return ctx.barPersistent && y >= ctx.barTop;
}

// Writes a sprite's pixels straight into the surface and reports the area they cover as one
// dirty rectangle once it is done. The draw memo is told before anything is read or written.
class PixelWriter {
public:
	PixelWriter(const BlitContext *ctx, Graphics::ManagedSurface &surface)
		: _ctx(ctx), _surface(surface), _bpp(surface.format.bytesPerPixel), _left(INT_MAX), _top(INT_MAX),
		  _right(INT_MIN), _bottom(INT_MIN) {
		DrawMemo::otherDrawing();
	}
	~PixelWriter() {
		if (_left <= _right)
			_surface.addDirtyRect(Common::Rect((int16)_left, (int16)_top, (int16)(_right + 1), (int16)(_bottom + 1)));
	}

	// Whether some rows' colours are looked up (see rowColours).
	bool recolours() const { return _ctx && _ctx->planarColours && _ctx->planarColoursSize >= 64 * 200; }
	// The context's colours for the pixels below 64 of row y, or null when they stay.
	const byte *rowColours(int y) const {
		if (recolours() && y >= 0 && y < 200)
			return _ctx->planarColours + y * 64;
		return nullptr;
	}

	// One pixel, clipped; colours below 64 go through the context's per-row colours.
	void store(int x, int y, byte c) {
		if (!onSurface(_surface, x, y))
			return;
		const byte *colours = rowColours(y);
		if (colours && c < 64)
			c = colours[c];
		byte *p = (byte *)_surface.getBasePtr(x, y);
		if (_bpp == 1)
			*p = c;
		else
			Graphics::writePixelValue(p, _bpp, c);
		_left = MIN(_left, x);
		_right = MAX(_right, x);
		_top = MIN(_top, y);
		_bottom = MAX(_bottom, y);
	}

	// Columns left..right of row y were written directly.
	void mark(int left, int right, int y) {
		_left = MIN(_left, left);
		_right = MAX(_right, right);
		_top = MIN(_top, y);
		_bottom = MAX(_bottom, y);
	}

private:
	const BlitContext *_ctx;
	Graphics::ManagedSurface &_surface;
	const int _bpp;
	int _left, _top, _right, _bottom;
};

// n pixels of src over dst, where 0 is transparent and colours below 64 go through colours (when
// given). Without branches on the pixels: a transparent pixel writes back what was there.
void keyedRun(byte *dst, const byte *src, int n, const byte *colours) {
	if (!colours) {
		for (int k = 0; k < n; k++)
			dst[k] = src[k] ? src[k] : dst[k];
		return;
	}
	for (int k = 0; k < n; k++) {
		const byte p = src[k];
		const byte c = p < 64 ? colours[p] : p;
		dst[k] = p ? c : dst[k];
	}
}

// blitSprite's pixels, gathered into out's area.
void blitSpriteTo(PixelWriter &out, const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y,
                  const PixelView &sprite, bool mirror, bool depthTest, byte threshold, bool clipToGame) {
	if (sprite.empty())
		return;
	const int w = sprite.width, h = sprite.height;
	const Graphics::ManagedSurface *depth = ctx.depthMap;
	if (surface.format.bytesPerPixel == 1 && (!depthTest || !depth || depth->format.bytesPerPixel == 1)) {
		// An 8-bit surface (and depth map): whole rows at a time, clipped once.
		const int x0 = MAX(x, 0), x1 = MIN(x + w, (int)surface.w);
		if (!mirror && !depthTest && !out.recolours()) {
			// The plain blit (text, the panels' pictures): the rows on the surface (and above
			// the verb bar), each from its first to its last opaque pixel, found on the row
			// itself; the rows' spans marked together at the end.
			const int j0 = MAX(0, -y);
			const int j1 = MIN(MIN(h, (int)surface.h - y), clipToGame ? ctx.barTop - y : h);
			const int n = x1 - x0;
			if (n <= 0 || j0 >= j1)
				return;
			const ptrdiff_t pitch = surface.pitch;
			const byte *src = sprite.pixels + j0 * w + (x0 - x);
			byte *dst = (byte *)surface.getBasePtr(x0, y + j0);
			int left = n, right = -1, top = -1, bottom = -1;
			for (int j = j0; j < j1; j++, src += w, dst += pitch) {
				int first = 0;
				while (first < n && !src[first])
					++first;
				if (first == n)
					continue;
				int last = n - 1;
				while (!src[last])
					--last;
				keyedRun(dst + first, src + first, last - first + 1, nullptr);
				left = MIN(left, first);
				right = MAX(right, last);
				if (top < 0)
					top = j;
				bottom = j;
			}
			if (top >= 0) {
				out.mark(x0 + left, x0 + right, y + top);
				out.mark(x0 + left, x0 + right, y + bottom);
			}
			return;
		}
		for (int j = 0; j < h && x0 < x1; j++) {
			const int ty = y + j;
			if (ty < 0 || ty >= surface.h || (clipToGame && ty >= ctx.barTop))
				continue;
			const byte *depthRow = nullptr;
			if (depthTest) {
				// No depth map, or a row outside it, hides the pixels.
				if (!depth || ty >= depth->h)
					continue;
				depthRow = (const byte *)depth->getBasePtr(0, ty);
			}
			const int depthEnd = depthRow ? MIN(x1, (int)depth->w) : x1;
			const byte *row = sprite.pixels + j * w;
			byte *dst = (byte *)surface.getBasePtr(0, ty);
			const byte *colours = out.rowColours(ty);
			// A pixel shows where it is not transparent and lies in front of the depth map.
			auto shows = [&](int tx) {
				return row[mirror ? x + w - 1 - tx : tx - x] && !(depthRow && depthRow[tx] >= threshold);
			};
			// The span from the first to the last pixel shown, marked once.
			int first = x0, last = depthEnd - 1;
			while (first < depthEnd && !shows(first))
				++first;
			if (first == depthEnd)
				continue;
			while (!shows(last))
				--last;
			if (!mirror && !colours) {
				// Without branches on the pixels: a hidden one writes back what was there.
				const byte *src = row + (first - x);
				const int n = last - first + 1;
				if (depthRow) {
					byte *d = dst + first;
					const byte *z = depthRow + first;
					for (int k = 0; k < n; k++)
						d[k] = src[k] && z[k] < threshold ? src[k] : d[k];
				} else {
					keyedRun(dst + first, src, n, nullptr);
				}
			} else {
				for (int tx = first; tx <= last; tx++)
					if (shows(tx)) {
						const byte p = row[mirror ? x + w - 1 - tx : tx - x];
						dst[tx] = colours && p < 64 ? colours[p] : p;
					}
			}
			out.mark(first, last, ty);
		}
		return;
	}
	for (int j = 0; j < h; j++) {
		const int ty = y + j;
		if (ty < 0 || ty >= surface.h)
			continue;
		if (clipToGame && ty >= ctx.barTop)
			continue;
		const byte *row = sprite.pixels + j * w;
		for (int i = 0; i < w; i++) {
			const byte p = row[i];
			if (!p)
				continue;
			const int tx = x + (mirror ? w - 1 - i : i);
			if (tx < 0 || tx >= surface.w)
				continue;
			if (depthTest && !inFront(ctx, tx, ty, threshold))
				continue;
			out.store(tx, ty, p);
		}
	}
}

} // End of anonymous namespace

void storePixel(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y, byte c) {
	PixelWriter(&ctx, surface).store(x, y, c);
}

void blitSprite(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y, const PixelView &sprite,
                bool mirror, bool depthTest, byte threshold, bool clipToGame) {
	// Nothing to draw, nor to tell the draw memo of.
	if (sprite.empty())
		return;
	PixelWriter out(&ctx, surface);
	blitSpriteTo(out, ctx, surface, x, y, sprite, mirror, depthTest, threshold, clipToGame);
}

void blitSpriteClipped(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y,
                       const Common::Rect &clip, const PixelView &sprite) {
	if (sprite.empty())
		return;
	// Only the part of the sprite inside the clip is visited.
	const int i0 = MAX<int>(0, clip.left - x), i1 = MIN<int>(sprite.width, clip.right - x);
	const int j0 = MAX<int>(0, clip.top - y), j1 = MIN<int>(sprite.height, clip.bottom - y);
	PixelWriter out(&ctx, surface);
	for (int j = j0; j < j1; j++) {
		const byte *row = sprite.pixels + j * sprite.width;
		for (int i = i0; i < i1; i++)
			if (row[i])
				out.store(x + i, y + j, row[i]);
	}
}

void blitSpriteFitted(const BlitContext &ctx, Graphics::ManagedSurface &surface, const Common::Rect &rect,
                      const PixelView &sprite, int inset) {
	if (sprite.empty())
		return;
	const int left = rect.left + inset, top = rect.top + inset;
	const int iw = rect.width() - 2 * inset, ih = rect.height() - 2 * inset;
	if (iw <= 0 || ih <= 0)
		return;
	const int sw = sprite.width, sh = sprite.height;
	const int f = MIN(iw * 256 / sw, ih * 256 / sh);
	if (f < 1)
		return;
	const int dw = MAX(1, sw * f >> 8), dh = MAX(1, sh * f >> 8);
	const int x0 = left + (iw - dw) / 2, y0 = top + (ih - dh) / 2;
	const Common::Rect inner(left, top, left + iw, top + ih);
	PixelWriter out(&ctx, surface);
	for (int r = 0; r < dh; r++) {
		const int ty = y0 + r;
		if (ty < inner.top || ty >= inner.bottom)
			continue;
		const int sy = r * sh / dh;
		for (int c = 0; c < dw; c++) {
			const int tx = x0 + c;
			const byte p = sprite.pixels[sy * sw + c * sw / dw];
			if (p && inner.contains(tx, ty))
				out.store(tx, ty, p);
		}
	}
}

byte shadedColour(const BlitContext &ctx, byte c, int shade, byte below, bool fullShading) {
	if (!ctx.shadeTable || ctx.shadeTableSize == 0)
		return c;
	uint32 index;
	if (fullShading) {
		const int level = CLIP(shade, 0, 31);
		if (c == 1)
			index = (uint32)below * 32 + level;
		else if (level == 0)
			return c;
		else
			index = (uint32)c * 32 + level;
	} else {
		if (shade == 0 || c < 192)
			return c;
		index = (uint32)(c - 192) * 32 + (uint32)shade;
	}
	return index < ctx.shadeTableSize ? ctx.shadeTable[index] : c;
}

void blitSpriteShaded(const BlitContext &ctx, Graphics::ManagedSurface &surface, int shade, byte threshold, int x,
                      int y, const PixelView &sprite, bool fullShading) {
	if (sprite.empty())
		return;
	PixelWriter out(&ctx, surface);
	for (int j = 0; j < sprite.height; j++) {
		const int ty = y + j;
		if (ty < 0 || ty >= surface.h || belowBar(ctx, ty))
			continue;
		for (int i = 0; i < sprite.width; i++) {
			const int tx = x + i;
			if (tx < 0 || tx >= surface.w)
				continue;
			const byte p = sprite.pixels[j * sprite.width + i];
			if (!p || !inFront(ctx, tx, ty, threshold))
				continue;
			out.store(tx, ty, shadedColour(ctx, p, shade, (byte)surface.getPixel(tx, ty), fullShading));
		}
	}
}

void blitSpriteScaledPercent(const BlitContext &ctx, Graphics::ManagedSurface &surface, int shade, byte threshold,
                             int16 scale, int x, int y, const PixelView &sprite, bool fullShading) {
	if (sprite.empty() || scale <= 0)
		return;
	const int w = sprite.width, h = sprite.height;
	PixelWriter out(&ctx, surface);
	int srcRow = 0, rowAcc = 0, ty = y;
	while (srcRow < h) {
		if (ty >= 0 && ty < surface.h && !belowBar(ctx, ty)) {
			const byte *row = sprite.pixels + srcRow * w;
			int srcCol = 0, colAcc = 0, tx = x;
			while (srcCol < w) {
				const byte p = row[srcCol];
				if (p && tx >= 0 && tx < surface.w && inFront(ctx, tx, ty, threshold))
					out.store(tx, ty, shadedColour(ctx, p, shade, (byte)surface.getPixel(tx, ty), fullShading));
				tx++;
				colAcc += 100;
				while (colAcc > scale && srcCol < w) {
					srcCol++;
					colAcc -= scale;
				}
			}
		}
		ty++;
		rowAcc += 100;
		while (rowAcc > scale && srcRow < h) {
			srcRow++;
			rowAcc -= scale;
		}
	}
}

void darkenRect(Graphics::ManagedSurface &surface, int x, int y, int width, int height, int limitW, int limitH,
                const byte *table, uint32 tableSize) {
	if (!table || tableSize < 256)
		return;
	PixelWriter out(nullptr, surface);
	if (surface.format.bytesPerPixel == 1) {
		const int x0 = MAX(x, 0), x1 = MIN(MIN(x + width, limitW), (int)surface.w);
		for (int j = 0; j < height && x0 < x1; j++) {
			const int ty = y + j;
			if (ty >= limitH || ty < 0 || ty >= surface.h)
				continue;
			byte *dst = (byte *)surface.getBasePtr(0, ty);
			for (int tx = x0; tx < x1; tx++)
				dst[tx] = table[dst[tx]];
			out.mark(x0, x1 - 1, ty);
		}
		return;
	}
	for (int j = 0; j < height; j++) {
		const int ty = y + j;
		if (ty >= limitH || ty < 0 || ty >= surface.h)
			continue;
		for (int i = 0; i < width; i++) {
			const int tx = x + i;
			if (tx >= limitW || tx < 0 || tx >= surface.w)
				continue;
			out.store(tx, ty, table[(byte)surface.getPixel(tx, ty)]);
		}
	}
}

void tileTexture(const BlitContext &ctx, Graphics::ManagedSurface &surface, const Common::Rect &rect,
                 const PixelView &texture) {
	if (texture.empty())
		return;
	// The tiles start at the rectangle's corner: pixel (x, y) shows the texture's pixel
	// ((x - left) mod width, (y - top) mod height). Only the part on the surface is visited.
	const int tw = texture.width, th = texture.height;
	const int x0 = MAX<int>(rect.left, 0), x1 = MIN<int>(rect.right, surface.w);
	const int y0 = MAX<int>(rect.top, 0), y1 = MIN<int>(rect.bottom, surface.h);
	PixelWriter out(&ctx, surface);
	if (x0 >= x1 || y0 >= y1)
		return;
	const bool recoloured = out.recolours();
	if (surface.format.bytesPerPixel == 1 && x1 - x0 == 1) {
		// One column (the frames' bevels): a pixel a row, the rows written marked at the end.
		const byte *column = texture.pixels + (x0 - rect.left) % tw;
		const byte *columnEnd = column + th * tw;
		const byte *src = column + ((y0 - rect.top) % th) * tw;
		byte *dst = (byte *)surface.getBasePtr(x0, y0);
		const ptrdiff_t pitch = surface.pitch;
		int top = -1, bottom = -1;
		for (int y = y0; y < y1; y++, dst += pitch) {
			const byte p = *src;
			src += tw;
			if (src == columnEnd)
				src = column;
			if (!p)
				continue;
			if (recoloured)
				keyedRun(dst, &p, 1, out.rowColours(y));
			else
				*dst = p;
			if (top < 0)
				top = y;
			bottom = y;
		}
		if (top >= 0) {
			out.mark(x0, x0, top);
			out.mark(x0, x0, bottom);
		}
		return;
	}
	if (surface.format.bytesPerPixel != 1) {
		for (int y = y0; y < y1; y++) {
			const byte *row = texture.pixels + ((y - rect.top) % th) * tw;
			for (int x = x0, i = (x0 - rect.left) % tw; x < x1; x++, i = i + 1 == tw ? 0 : i + 1)
				if (row[i])
					out.store(x, y, row[i]);
		}
		return;
	}
	// Each texture row the rectangle shows is laid out once over the span (the row repeated
	// from column i), with its first and last opaque pixels and whether it has a transparent
	// one; the surface's rows then take their texture row's pattern in one run, copied outright
	// where nothing in it is transparent. The span written is marked once a row, from its first
	// and last opaque pixels.
	const int span = x1 - x0;
	const int rows = MIN(th, y1 - y0);
	const int i = (x0 - rect.left) % tw;
	const int kOnStack = 1024;
	byte onStack[kOnStack];
	Common::Array<byte> onHeap;
	byte *patterns = onStack;
	if (rows * span > kOnStack) {
		onHeap.resize((uint32)(rows * span));
		patterns = onHeap.data();
	}
	struct Layout {
		int first, last;
		bool opaque;
	};
	Layout onStackLayouts[64];
	Common::Array<Layout> onHeapLayouts;
	Layout *layouts = onStackLayouts;
	if (rows > 64) {
		onHeapLayouts.resize((uint32)rows);
		layouts = onHeapLayouts.data();
	}
	const int firstRow = (y0 - rect.top) % th;
	for (int r = 0, ty = firstRow; r < rows; r++, ty = ty + 1 == th ? 0 : ty + 1) {
		const byte *row = texture.pixels + ty * tw;
		byte *pat = patterns + r * span;
		// One whole period first (the texture row from column i, then its start), then doubled.
		const int head = MIN(tw - i, span), period = MIN(tw, span);
		memcpy(pat, row + i, head);
		memcpy(pat + head, row, period - head);
		for (int filled = period; filled < span;) {
			const int n = MIN(filled, span - filled);
			memcpy(pat + filled, pat, n);
			filled += n;
		}
		// The pattern repeats its first period: that period tells whether any pixel is transparent.
		Layout &l = layouts[r];
		l.opaque = memchr(pat, 0, period) == nullptr;
		l.first = 0;
		l.last = span - 1;
		while (l.first < span && !pat[l.first])
			++l.first;
		if (l.first < span)
			while (!pat[l.last])
				--l.last;
	}
	for (int y = y0, r = 0; y < y1; y++, r = r + 1 == rows ? 0 : r + 1) {
		const Layout &l = layouts[r];
		if (l.first == span)
			continue;
		byte *dst = (byte *)surface.getBasePtr(x0, y);
		const byte *pat = patterns + r * span;
		if (l.opaque && !recoloured)
			memcpy(dst, pat, span);
		else
			keyedRun(dst, pat, span, out.rowColours(y));
		out.mark(x0 + l.first, x0 + l.last, y);
	}
}

void plotLine(Graphics::ManagedSurface &surface, int x0, int y0, int x1, int y1, byte colour) {
	DrawMemo::otherDrawing();
	const int dx = ABS(x1 - x0), dy = -ABS(y1 - y0);
	const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
	int err = dx + dy;
	for (;;) {
		if (onSurface(surface, x0, y0))
			surface.setPixel(x0, y0, colour);
		if (x0 == x1 && y0 == y1)
			break;
		const int e2 = 2 * err;
		if (e2 >= dy) {
			err += dy;
			x0 += sx;
		}
		if (e2 <= dx) {
			err += dx;
			y0 += sy;
		}
	}
}

void drawPlanarBox(Graphics::ManagedSurface &surface, int a, int b, int w, int h, byte fill1, byte fill2,
                   const byte edge[5]) {
	if (w <= 1 || h <= 1)
		return;
	const byte c1 = fill1 >= 240 ? (byte)(fill1 - 16) : fill1;
	const byte c2 = fill2 >= 240 ? (byte)(fill2 - 16) : fill2;
	{
		PixelWriter out(nullptr, surface);
		for (int i = 0; i <= h - 2; i++)
			for (int j = 0; j <= w - 2; j++)
				out.store(a + j, b + i, ((i + j) & 1) ? c1 : c2);
	}
	const int mx = a + (w - 1) / 2, my = b + (h - 1) / 2, r = a + w - 1, bt = b + h - 1;
	plotLine(surface, a, b, mx, b, edge[0]);
	plotLine(surface, mx, b, r, b, edge[1]);
	plotLine(surface, a, bt, mx, bt, edge[3]);
	plotLine(surface, mx, bt, r, bt, edge[4]);
	plotLine(surface, a, b, a, my, edge[0]);
	plotLine(surface, a, my, a, bt, edge[1]);
	plotLine(surface, r, b, r, my, edge[3]);
	plotLine(surface, r, my, r, bt, edge[4]);
}

const BorderStyle kBorderRaised = {kBevelNone, kBevelLight, kBevelDark};
const BorderStyle kBorderPressed = {kBevelNone, kBevelDark, kBevelLight};

const PixelView *bevelSprite(const FrameSprites &frame, uint32 id) {
	switch (id) {
	case kBevelNone:
		return nullptr;
	case kBevelDark:
		return &frame.dark;
	case kBevelLight:
		return &frame.light;
	default:
		assert(!"unknown bevel sprite id");
		return nullptr;
	}
}

void drawBevelH(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
                int length, uint32 id) {
	const PixelView *spr = bevelSprite(frame, id);
	if (!spr || length <= 0)
		return;
	tileTexture(ctx, surface, Common::Rect(x, y, x + length, y + 1), *spr);
}

void drawBevelV(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
                int length, uint32 id) {
	const PixelView *spr = bevelSprite(frame, id);
	if (!spr || length <= 0)
		return;
	tileTexture(ctx, surface, Common::Rect(x, y, x + 1, y + length), *spr);
}

void drawEdgeTexture(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x,
                     int y, int w, int h) {
	if (frame.edge.empty())
		return;
	tileTexture(ctx, surface, Common::Rect(x + 1, y + 1, x + w, y + h), frame.edge);
}

namespace {

void drawEdges(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
               int w, int h) {
	drawEdgeTexture(ctx, surface, frame, x, y, 6, h);
	drawEdgeTexture(ctx, surface, frame, x + w - 6, y, 6, h);
	drawEdgeTexture(ctx, surface, frame, x, y, w, 6);
	drawEdgeTexture(ctx, surface, frame, x, y + h - 6, w, 6);
}

} // End of anonymous namespace

void drawBoxFrame(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x, int y,
                  int w, int h) {
	darkenRect(surface, x + 1, y + 1, w - 1, h - 1, frame.gameWidth, frame.gameHeight, frame.darkening,
	           frame.darkeningSize);
	drawEdges(ctx, surface, frame, x, y, w, h);
	drawBevelH(ctx, surface, frame, x + 1, y + 1, w - 1, kBevelLight);
	drawBevelV(ctx, surface, frame, x + 1, y + 1, h - 1, kBevelLight);
	drawBevelH(ctx, surface, frame, x + 1, y + h - 1, w - 1, kBevelDark);
	drawBevelV(ctx, surface, frame, x + w - 1, y + 1, h - 1, kBevelDark);
	drawBevelH(ctx, surface, frame, x + 6, y + 6, w - 11, kBevelDark);
	drawBevelV(ctx, surface, frame, x + 6, y + 6, h - 11, kBevelDark);
	drawBevelH(ctx, surface, frame, x + 6, y + h - 6, w - 11, kBevelLight);
	drawBevelV(ctx, surface, frame, x + w - 6, y + 6, h - 11, kBevelLight);
}

void drawNinePatchFrame(const BlitContext &ctx, Graphics::ManagedSurface &surface, const FrameSprites &frame, int x,
                        int y, int w, int h, const BorderStyle &style, bool darken, bool withEdge) {
	if (darken)
		darkenRect(surface, x + 1, y + 1, w - 1, h - 1, frame.gameWidth, frame.gameHeight, frame.darkening,
		           frame.darkeningSize);
	if (withEdge)
		drawEdges(ctx, surface, frame, x, y, w, h);
	drawBevelH(ctx, surface, frame, x, y, w + 1, style.outer);
	drawBevelV(ctx, surface, frame, x, y, h + 1, style.outer);
	drawBevelH(ctx, surface, frame, x, y + h, w + 1, style.outer);
	drawBevelV(ctx, surface, frame, x + w, y, h + 1, style.outer);
	drawBevelH(ctx, surface, frame, x + 1, y + 1, w - 1, style.innerTopLeft);
	drawBevelV(ctx, surface, frame, x + 1, y + 1, h - 1, style.innerTopLeft);
	drawBevelH(ctx, surface, frame, x + 1, y + h - 1, w - 1, style.innerBottomRight);
	drawBevelV(ctx, surface, frame, x + w - 1, y + 1, h - 1, style.innerBottomRight);
}

int drawTextLine(const BlitContext &ctx, Graphics::ManagedSurface &surface, int x, int y, const char *s, uint32 len,
                 const GlyphData *table, uint16 count, MissingGlyphAdvance advance,
                 void (*missing)(byte c, void *refCon), void *refCon, const GlyphIndex *index, int widest) {
	if (!index) {
		if (count > Text::kFontSlots)
			count = Text::kFontSlots;
		const GlyphIndex own(table, count);
		return drawTextLine(ctx, surface, x, y, s, len, table, count, advance, missing, refCon, &own,
		                    advance == kAdvanceWidestInFont ? Text::widestGlyph(table, count) : 1);
	}
	const GlyphIndex &find = *index;
	int substitute = 1;
	if (advance == kAdvanceWidestInFont) {
		substitute = widest;
	} else {
		for (uint32 i = 0; i < len; i++) {
			const GlyphData *g = find[s[i]];
			if (g)
				substitute = MAX(substitute, (int)g->sprite.width);
		}
	}
	// The line's pixels are reported as one area.
	PixelWriter out(&ctx, surface);
	for (uint32 i = 0; i < len; i++) {
		const GlyphData *g = find[s[i]];
		if (!g) {
			if (missing)
				missing((byte)s[i], refCon);
			x += substitute;
			continue;
		}
		const Sprite &spr = g->sprite;
		if (spr.pixels.size() >= (uint32)spr.width * spr.height)
			blitSpriteTo(out, ctx, surface, x, y, PixelView(spr.width, spr.height, spr.pixels.data()), false, false, 0,
			             false);
		x += spr.width + 1;
	}
	return x;
}

void buildFadedPalette(const byte *src6, int darkening, int level, byte *out8) {
	const int f = 100 - CLIP(darkening, 0, 100);
	for (int i = 0; i < 768; i++) {
		int c = src6[i] * f / 100 - level;
		if (c < 0)
			c = 0;
		out8[i] = expand6(c);
	}
}

} // End of namespace Tovan
