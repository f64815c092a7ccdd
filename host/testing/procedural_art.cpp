/*
 * Draws shapes, shading and text on a canvas of one-byte palette indices. The shapes, blits and
 * text write through set, which drops points outside the canvas, so they may reach past its edges.
 * Shaded shapes pick from a run of consecutive indices, dark to light, and paletteRamp can fill
 * such a run with colours.
 */
#include "testing/procedural_art.h"

#include <math.h>

#include "testing/ttf_glyphs.h"

namespace Testing {

Canvas::Canvas(int width, int height, byte background)
    : _width(MAX(0, width)), _height(MAX(0, height)), _pixels((uint32)(_width * _height), background) {
}

byte Canvas::at(int x, int y) const {
	if (x < 0 || y < 0 || x >= _width || y >= _height)
		return 0;
	return _pixels[(uint32)(y * _width + x)];
}

void Canvas::set(int x, int y, byte colour) {
	if (x >= 0 && y >= 0 && x < _width && y < _height)
		_pixels[(uint32)(y * _width + x)] = colour;
}

void Canvas::fillRect(const Common::Rect &r, byte colour) {
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			set(x, y, colour);
}

namespace {

// The shade of a position t (0 = lit end, 1 = dark end) in a run of count indices.
byte shade(byte first, int count, double t) {
	t = CLIP(t, 0.0, 1.0);
	// The lit end is the highest index: with first 16 and count 8, t 0 gives 23, t 1 gives 16, and
	// t 0.25 gives 16 + lround(5.25) = 21.
	const int step = (int)lround((1.0 - t) * (count - 1));
	return (byte)(first + CLIP(step, 0, MAX(0, count - 1)));
}

} // End of anonymous namespace

void Canvas::shadedRect(const Common::Rect &r, byte first, int count, bool vertical) {
	// One less than the size, so that the last row or column reaches t 1; at least 1, so that a
	// single one does not divide by zero.
	const int span = MAX(1, (vertical ? r.height() : r.width()) - 1);
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			set(x, y, shade(first, count, (double)(vertical ? y - r.top : x - r.left) / span));
}

void Canvas::bevelRect(const Common::Rect &r, byte first, int count, int bevel) {
	fillRect(r, shade(first, count, 0.5));
	for (int i = 0; i < bevel; i++) {
		for (int x = r.left + i; x < r.right - i; x++) {
			set(x, r.top + i, shade(first, count, 0.0));
			set(x, r.bottom - 1 - i, shade(first, count, 1.0));
		}
		// Drawn after the top and bottom edges, so the sides own the corner pixels of each ring.
		for (int y = r.top + i; y < r.bottom - i; y++) {
			set(r.left + i, y, shade(first, count, 0.1));
			set(r.right - 1 - i, y, shade(first, count, 0.9));
		}
	}
}

void Canvas::fillEllipse(const Common::Rect &r, byte colour) {
	// A run of one index leaves shade only step 0, so the whole ellipse is plain colour.
	shadedEllipse(r, colour, 1);
}

void Canvas::shadedEllipse(const Common::Rect &r, byte first, int count) {
	const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
	const double rx = MAX(0.5, r.width() / 2.0), ry = MAX(0.5, r.height() / 2.0);
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++) {
			// Measured from pixel centres and scaled so that the rim is at distance 1. The centre
			// lies 0.495 from the highlight, which gives t 0.35; the lower right rim, at 1.495,
			// goes past 1 and is clipped.
			const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
			if (dx * dx + dy * dy > 1.0)
				continue;
			// Distance from the highlight, a third of the way to the top left.
			const double hx = dx + 0.35, hy = dy + 0.35;
			set(x, y, shade(first, count, sqrt(hx * hx + hy * hy) / 1.4));
		}
}

void Canvas::fillTriangle(Common::Point a, Common::Point b, Common::Point c, byte colour) {
	const int minY = MIN(a.y, MIN(b.y, c.y)), maxY = MAX(a.y, MAX(b.y, c.y));
	const int minX = MIN(a.x, MIN(b.x, c.x)), maxX = MAX(a.x, MAX(b.x, c.x));
	auto edge = [](Common::Point p, Common::Point q, double x, double y) {
		return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
	};
	for (int y = minY; y <= maxY; y++)
		for (int x = minX; x <= maxX; x++) {
			const double px = x + 0.5, py = y + 0.5;
			const double e0 = edge(a, b, px, py), e1 = edge(b, c, px, py), e2 = edge(c, a, px, py);
			// Either sign is accepted, so the corners may come in clockwise or anticlockwise
			// order. Centres exactly on an edge count as inside.
			if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
				set(x, y, colour);
		}
}

void Canvas::line(Common::Point from, Common::Point to, byte colour, int thickness) {
	const int steps = MAX(ABS(to.x - from.x), ABS(to.y - from.y));
	// An even thickness puts its extra pixel to the right and below: 3 gives -1..1, 2 gives 0..1.
	const int lo = -(thickness - 1) / 2, hi = thickness / 2;
	for (int i = 0; i <= steps; i++) {
		const double t = steps ? (double)i / steps : 0.0;
		const int x = (int)lround(from.x + (to.x - from.x) * t), y = (int)lround(from.y + (to.y - from.y) * t);
		for (int oy = lo; oy <= hi; oy++)
			for (int ox = lo; ox <= hi; ox++)
				set(x + ox, y + oy, colour);
	}
}

void Canvas::outline(byte colour, byte transparent) {
	// Neighbours are tested in a copy; otherwise each new outline pixel would count as drawn and
	// the outline would spread over the background.
	const Common::Array<byte> before = _pixels;
	auto drawn = [&](int x, int y) {
		return x >= 0 && y >= 0 && x < _width && y < _height && before[(uint32)(y * _width + x)] != transparent;
	};
	for (int y = 0; y < _height; y++)
		for (int x = 0; x < _width; x++)
			if (before[(uint32)(y * _width + x)] == transparent &&
			    (drawn(x - 1, y) || drawn(x + 1, y) || drawn(x, y - 1) || drawn(x, y + 1)))
				_pixels[(uint32)(y * _width + x)] = colour;
}

void Canvas::blit(const Canvas &src, int x, int y, byte transparent) {
	for (int sy = 0; sy < src.height(); sy++)
		for (int sx = 0; sx < src.width(); sx++) {
			const byte c = src.at(sx, sy);
			if (c != transparent)
				set(x + sx, y + sy, c);
		}
}

void Canvas::text(const RenderedFont &font, int x, int baseline, const Common::String &str, byte colour) {
	for (uint i = 0; i < str.size(); i++) {
		// The cast keeps characters above 127 from becoming negative where char is signed. A
		// character without a glyph is skipped and takes no width.
		const RenderedGlyph *g = font.glyph((byte)str[i]);
		if (!g)
			continue;
		for (int gy = 0; gy < g->height; gy++)
			for (int gx = 0; gx < g->width; gx++)
				if (g->inkAt(gx, gy))
					set(x + g->left + gx, baseline - g->top + gy, colour);
		x += g->advance;
	}
}

void paletteRamp(Common::Array<byte> &palette, int first, int count, uint32 fromRgb, uint32 toRgb) {
	if (palette.size() < 768)
		palette.resize(768);
	for (int i = 0; i < count && first + i < 256; i++) {
		// Both ends are included: 5 steps from 0 to 255 in a channel give 0, 64, 128, 191, 255. A
		// single entry takes fromRgb.
		const double t = count > 1 ? (double)i / (count - 1) : 0.0;
		for (int ch = 0; ch < 3; ch++) {
			const int shift = 16 - 8 * ch;
			const int a = (int)((fromRgb >> shift) & 0xFF), b = (int)((toRgb >> shift) & 0xFF);
			palette[(uint32)((first + i) * 3 + ch)] = (byte)lround(a + (b - a) * t);
		}
	}
}

} // End of namespace Testing
