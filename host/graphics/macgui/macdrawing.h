#ifndef GRAPHICS_MACGUI_MACDRAWING_H
#define GRAPHICS_MACGUI_MACDRAWING_H

#include "common/array.h"
#include "common/rect.h"
#include "graphics/managed_surface.h"

namespace Graphics {

// An 8 x 8 one-bit pattern, top row first, the leftmost pixel in the high bit of its row.
struct MacPattern {
	byte rows[8];
};
typedef Common::Array<MacPattern> MacPatterns;

// Built-in pattern list of a window manager (see MacPlotData for how the fill types pick them).
enum {
	kMacPatternBlack = 0,  // fill type 2
	kMacPatternGray = 1,   // fill type 3: every other pixel
	kMacPatternLight = 2,  // fill type 4: one pixel in four
	kMacPatternLighter = 3, // fill type 5: one pixel in eight
	kMacPatternDark = 4,   // fill type 6: three pixels in four
	kMacPatternCount = 5
};
// The built-in list above.
MacPatterns makeMacPatterns();

// Where and how the drawing primitives draw. Fill type 1 draws in the colour; type n from 2 on
// uses pattern n - 2 of the list (solid colour when the list or the pattern is missing): its set
// bits in the colour, its clear bits in bgColor, the pattern anchored at the fill origin.
// invert swaps the pattern's set and clear bits. With a mask (same size as the surface) only
// pixels where the mask's pixel is not 0 are drawn. The pen of the line primitive is
// thicknessX x thicknessY pixels.
struct MacPlotData {
	ManagedSurface *surface;
	ManagedSurface *mask;
	MacPatterns *patterns;
	uint fillType;
	int fillOriginX, fillOriginY;
	int thicknessX, thicknessY;
	uint32 bgColor;
	bool invert;

	MacPlotData(ManagedSurface *s, ManagedSurface *m, MacPatterns *p, uint f, int fx, int fy, int tx, int ty,
	            uint32 bg, bool inv = false)
	    : surface(s), mask(m), patterns(p), fillType(f), fillOriginX(fx), fillOriginY(fy), thicknessX(tx),
	      thicknessY(ty), bgColor(bg), invert(inv) {}

	// Draws one pixel of the fill at (x, y), clipped to the surface and the mask.
	void plot(int x, int y, uint32 color);
};

// The drawing primitives of a window manager; all draw through a MacPlotData.
class MacDrawPrimitives {
public:
	virtual ~MacDrawPrimitives() {}
	// Fills r (right and bottom edges outside) with the plot data's fill.
	virtual void drawFilledRect(const Common::Rect &r, uint32 color, MacPlotData &pd) const;
	// Fills the polygon of the first npoints points (closed back to the first), even-odd rule,
	// sampling each pixel at its centre; only pixels inside bbox are drawn.
	virtual void drawPolygon(const Common::Array<int> &xs, const Common::Array<int> &ys, int npoints,
	                         const Common::Rect &bbox, uint32 color, MacPlotData &pd) const;
	// Line between two inclusive end points with the plot data's pen and fill.
	virtual void drawLine(int x0, int y0, int x1, int y1, uint32 color, MacPlotData &pd) const;
};

// The border of a window, drawn over a surface of the window's outer size: the frame fills the
// offsets along the four edges and leaves the inner area as it was. Only the active look exists.
class MacWindowBorder {
public:
	enum {
		kWindowBorderInactive = 0,
		kWindowBorderActive = 1
	};
	struct Offsets {
		int left, right, top, bottom;
	};

	// The built-in border of a modal dialog: a black line, a white line, a black frame two pixels
	// thick and a white margin of two, six pixels on every side.
	static MacWindowBorder makeDialogBorder();

	bool hasBorder(uint32 flags) const { return flags == kWindowBorderActive; }
	bool hasOffsets() const { return true; }
	const Offsets &getOffset() const { return _offsets; }
	int getMinWidth(uint32 flags) const;
	int getMinHeight(uint32 flags) const;
	// Draws the frame over the whole of dest (nothing for a look the border does not have).
	void blitBorderInto(ManagedSurface &dest, uint32 flags, uint32 black, uint32 white) const;

private:
	Offsets _offsets = { 0, 0, 0, 0 };
	// From the outside in: 1 for a black ring, 0 for a white one.
	Common::Array<byte> _rings;
};

} // End of namespace Graphics

#endif
