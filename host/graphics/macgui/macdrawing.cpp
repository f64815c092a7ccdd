/*
 * Supplies the drawing primitives and window border for Mac-style graphics. Shapes are reduced to
 * single pixels that all pass through MacPlotData::plot, which applies clipping, the mask and the
 * fill pattern in one place. The border works differently: it draws nested frames straight onto
 * its destination.
 */
#include "graphics/macgui/macdrawing.h"

#include "graphics/primitives.h"

#include <algorithm>

namespace Graphics {

MacPatterns makeMacPatterns() {
	// A fill type of n selects row n - 2 in plot, so reordering these rows changes what existing
	// fill types draw.
	static const MacPattern kBuiltIn[kMacPatternCount] = {
		{ { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } },
		{ { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } },
		{ { 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22 } },
		{ { 0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00 } },
		{ { 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD } },
	};
	return MacPatterns(kBuiltIn, kMacPatternCount);
}

void MacPlotData::plot(int x, int y, uint32 color) {
	if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
		return;
	// Pixels beyond the mask's edge count as masked out, just like those where it holds 0.
	if (mask && (x >= mask->w || y >= mask->h || mask->getPixel(x, y) == 0))
		return;
	uint32 c = color;
	// Fill types below 2, or past the end of the pattern list, fall through to the plain colour.
	if (fillType >= 2 && patterns && fillType - 2 < patterns->size()) {
		const MacPattern &p = (*patterns)[fillType - 2];
		// The pattern is anchored at the fill origin and repeats every 8 pixels. The & 7 also
		// works left of or above it: x = 3 with origin 5 gives -2 & 7 = 6. The top bit of a row is
		// its leftmost pixel.
		const int px = (x - fillOriginX) & 7, py = (y - fillOriginY) & 7;
		bool set = (p.rows[py] >> (7 - px)) & 1;
		if (invert)
			set = !set;
		c = set ? color : bgColor;
	}
	surface->setPixel(x, y, c);
}

// Fits plot to the callback form of the shared primitives; data must point to a MacPlotData.
static void plotThrough(int x, int y, uint32 color, void *data) {
	static_cast<MacPlotData *>(data)->plot(x, y, color);
}

void MacDrawPrimitives::drawFilledRect(const Common::Rect &r, uint32 color, MacPlotData &pd) const {
	Graphics::drawFilledRect(r, color, plotThrough, &pd);
}

// Fills by the even-odd rule, testing pixel centres row by row. Only pixels inside bbox are drawn,
// and fewer than three usable points draw nothing.
void MacDrawPrimitives::drawPolygon(const Common::Array<int> &xs, const Common::Array<int> &ys, int npoints,
                                    const Common::Rect &bbox, uint32 color, MacPlotData &pd) const {
	const int n = MIN<int>(npoints, (int)MIN(xs.size(), ys.size()));
	if (n < 3 || bbox.isEmpty())
		return;
	Common::Array<double> cross;
	for (int y = bbox.top; y < bbox.bottom; y++) {
		const double yc = y + 0.5;
		cross.clear();
		for (int i = 0; i < n; i++) {
			const int j = (i + 1) % n;
			const double y0 = ys[i], y1 = ys[j];
			// Horizontal edges fail both tests, so the division below never sees y1 equal to y0.
			// The half-open ranges count a shared corner once, which keeps the crossings even in
			// number.
			if ((y0 <= yc && yc < y1) || (y1 <= yc && yc < y0))
				cross.push_back(xs[i] + (yc - y0) * (xs[j] - xs[i]) / (y1 - y0));
		}
		std::sort(cross.begin(), cross.end());
		// Each sorted pair bounds one filled span. For the triangle (0,0), (10,0), (10,10), row 4
		// crosses at 4.5 and 10, so columns 4 to 9 are drawn.
		for (uint k = 0; k + 1 < cross.size(); k += 2) {
			for (int x = MAX<int>(bbox.left, 0); x < bbox.right; x++) {
				const double xc = x + 0.5;
				if (xc >= cross[k + 1])
					break;
				if (xc >= cross[k])
					pd.plot(x, y, color);
			}
		}
	}
}

void MacDrawPrimitives::drawLine(int x0, int y0, int x1, int y1, uint32 color, MacPlotData &pd) const {
	if (pd.thicknessX <= 1 && pd.thicknessY <= 1)
		Graphics::drawLine(x0, y0, x1, y1, color, plotThrough, &pd);
	else
		Graphics::drawThickLine(x0, y0, x1, y1, pd.thicknessX, pd.thicknessY, color, plotThrough, &pd);
}

MacWindowBorder MacWindowBorder::makeDialogBorder() {
	MacWindowBorder b;
	// Listed from the outside inwards, 1 for black and 0 for white. The offsets follow from the
	// count, here 6 on each side.
	b._rings = { 1, 0, 1, 1, 0, 0 };
	const int n = (int)b._rings.size();
	b._offsets = { n, n, n, n };
	return b;
}

int MacWindowBorder::getMinWidth(uint32 flags) const {
	// The extra 2 leaves some interior: the dialog border needs at least 6 + 6 + 2 = 14 pixels.
	return hasBorder(flags) ? _offsets.left + _offsets.right + 2 : 0;
}

int MacWindowBorder::getMinHeight(uint32 flags) const {
	return hasBorder(flags) ? _offsets.top + _offsets.bottom + 2 : 0;
}

void MacWindowBorder::blitBorderInto(ManagedSurface &dest, uint32 flags, uint32 black, uint32 white) const {
	if (!hasBorder(flags))
		return;
	for (uint i = 0; i < _rings.size(); i++) {
		// Ring i is inset i pixels on each side. The area inside the last ring is left untouched,
		// and a destination too small for all rings gets just the outer ones.
		const Common::Rect r((int16)i, (int16)i, (int16)(dest.w - (int)i), (int16)(dest.h - (int)i));
		if (r.isEmpty())
			break;
		dest.frameRect(r, _rings[i] ? black : white);
	}
}

} // End of namespace Graphics
