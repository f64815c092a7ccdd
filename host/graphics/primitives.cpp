#include "graphics/primitives.h"
#include "common/array.h"
#include <cmath>

namespace Graphics {

void drawLine(int x0, int y0, int x1, int y1, uint32 color, PlotProc plot, void *data) {
	int dx = ABS(x1 - x0), sx = x0 < x1 ? 1 : -1;
	int dy = -ABS(y1 - y0), sy = y0 < y1 ? 1 : -1;
	int err = dx + dy;
	for (;;) {
		plot(x0, y0, color, data);
		if (x0 == x1 && y0 == y1)
			break;
		int e2 = 2 * err;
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

void drawHLine(int x0, int x1, int y, uint32 color, PlotProc plot, void *data) {
	if (x1 < x0) {
		int t = x0;
		x0 = x1;
		x1 = t;
	}
	for (int x = x0; x <= x1; x++)
		plot(x, y, color, data);
}

void drawVLine(int x, int y0, int y1, uint32 color, PlotProc plot, void *data) {
	if (y1 < y0) {
		int t = y0;
		y0 = y1;
		y1 = t;
	}
	for (int y = y0; y <= y1; y++)
		plot(x, y, color, data);
}

namespace {
struct PenData {
	int penX, penY;
	PlotProc plot;
	void *data;
};

void penPlot(int x, int y, uint32 color, void *d) {
	const PenData *p = (const PenData *)d;
	int xs = x - (p->penX - 1) / 2, ys = y - (p->penY - 1) / 2;
	for (int yy = 0; yy < p->penY; yy++)
		for (int xx = 0; xx < p->penX; xx++)
			p->plot(xs + xx, ys + yy, color, p->data);
}

// Plots the pixels of row y between xl and xr (inclusive) that lie on the outline of a convex
// shape whose rows above and below span [al, ar] and [bl, br] (empty: l > r).
void plotOutlineRow(int y, int xl, int xr, int al, int ar, int bl, int br, uint32 color, PlotProc plot, void *data) {
	int a = MAX(xl + 1, MAX(al, bl));
	int b = MIN(xr - 1, MIN(ar, br));
	if (al > ar || bl > br || a > b) {
		for (int x = xl; x <= xr; x++)
			plot(x, y, color, data);
		return;
	}
	for (int x = xl; x < a; x++)
		plot(x, y, color, data);
	for (int x = b + 1; x <= xr; x++)
		plot(x, y, color, data);
}

// Draws a convex shape given as one [l, r] span per row of rows top..top+n-1.
void drawSpans(int top, const int *l, const int *r, int n, uint32 color, bool filled, PlotProc plot, void *data) {
	for (int i = 0; i < n; i++) {
		if (l[i] > r[i])
			continue;
		if (filled) {
			for (int x = l[i]; x <= r[i]; x++)
				plot(x, top + i, color, data);
			continue;
		}
		int al = 1, ar = 0, bl = 1, br = 0;
		if (i > 0) {
			al = l[i - 1];
			ar = r[i - 1];
		}
		if (i + 1 < n) {
			bl = l[i + 1];
			br = r[i + 1];
		}
		plotOutlineRow(top + i, l[i], r[i], al, ar, bl, br, color, plot, data);
	}
}
} // End of anonymous namespace

void drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color, PlotProc plot, void *data) {
	PenData p;
	p.penX = MAX(1, penX);
	p.penY = MAX(1, penY);
	p.plot = plot;
	p.data = data;
	drawLine(x0, y0, x1, y1, color, penPlot, &p);
}

void drawFilledRect(const Common::Rect &r, uint32 color, PlotProc plot, void *data) {
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			plot(x, y, color, data);
}

void drawRoundRect(const Common::Rect &r, int radius, uint32 color, bool filled, PlotProc plot, void *data) {
	if (r.isEmpty())
		return;
	int w = r.width(), h = r.height();
	radius = CLIP(radius, 0, MIN(w, h) / 2);
	Common::Array<int> l(h), rr(h);
	for (int i = 0; i < h; i++) {
		int inset = 0;
		int fromEdge = MIN(i, h - 1 - i);
		if (fromEdge < radius) {
			// Circle of radius + 0.5 around the corner pixel (radius, radius), as a midpoint circle.
			double dy = radius - fromEdge, rr = radius + 0.5;
			inset = radius - (int)std::floor(std::sqrt(rr * rr - dy * dy));
			inset = MAX(inset, 0);
		}
		l[i] = r.left + inset;
		rr[i] = r.right - 1 - inset;
	}
	drawSpans(r.top, l.data(), rr.data(), h, color, filled, plot, data);
}

void drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled, PlotProc plot, void *data) {
	if (x1 < x0) {
		int t = x0;
		x0 = x1;
		x1 = t;
	}
	if (y1 < y0) {
		int t = y0;
		y0 = y1;
		y1 = t;
	}
	int w = x1 - x0 + 1, h = y1 - y0 + 1;
	double a = w / 2.0, b = h / 2.0, cx = x0 + a, cy = y0 + b;
	Common::Array<int> l(h), r(h);
	for (int i = 0; i < h; i++) {
		double dy = (y0 + i + 0.5 - cy) / b;
		double q = 1.0 - dy * dy;
		double dx = q > 0 ? a * std::sqrt(q) : 0.0;
		int xl = (int)std::ceil(cx - dx - 0.5), xr = (int)std::floor(cx + dx - 0.5);
		if (xl > xr) {
			// Keep every row of the box covered: the pixel(s) at the centre.
			xl = x0 + (w - 1) / 2;
			xr = x0 + w / 2;
		}
		l[i] = MAX(xl, x0);
		r[i] = MIN(xr, x1);
	}
	drawSpans(y0, l.data(), r.data(), h, color, filled, plot, data);
}

} // End of namespace Graphics
