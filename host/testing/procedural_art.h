#ifndef TESTING_PROCEDURAL_ART_H
#define TESTING_PROCEDURAL_ART_H

// Procedural pictures for fixture builders: an 8-bit canvas of palette indices with shaded
// shapes, lines, outlines and text, and palette ramps for the shading. Shading uses a run of
// `count` palette indices from `first` (darkest) to first + count - 1 (lightest), made with
// paletteRamp; light falls from the top left.

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Testing {

struct RenderedFont;

class Canvas {
public:
	Canvas(int width, int height, byte background = 0);

	int width() const { return _width; }
	int height() const { return _height; }
	// The pixels, row by row.
	const Common::Array<byte> &pixels() const { return _pixels; }
	byte at(int x, int y) const;
	void set(int x, int y, byte colour); // ignored outside the canvas

	void fillRect(const Common::Rect &r, byte colour);
	// A rectangle shaded along its height (vertical) or width: lightest at the top (left).
	void shadedRect(const Common::Rect &r, byte first, int count, bool vertical = true);
	// A box with a lit top and left edge and a dark bottom and right edge, `bevel` pixels wide.
	void bevelRect(const Common::Rect &r, byte first, int count, int bevel = 2);
	void fillEllipse(const Common::Rect &r, byte colour);
	// An ellipse shaded as a ball lit from the top left.
	void shadedEllipse(const Common::Rect &r, byte first, int count);
	void fillTriangle(Common::Point a, Common::Point b, Common::Point c, byte colour);
	void line(Common::Point from, Common::Point to, byte colour, int thickness = 1);
	// Every `transparent` pixel that touches (4-neighbourhood) another colour takes `colour`,
	// so the shapes drawn get a one-pixel border.
	void outline(byte colour, byte transparent);
	// Copies src with its top left at (x, y), leaving out its `transparent` pixels.
	void blit(const Canvas &src, int x, int y, byte transparent);
	// Draws text with the pen starting at (x, baseline); covered pixels (>= 128) take colour.
	void text(const RenderedFont &font, int x, int baseline, const Common::String &text, byte colour);

private:
	int _width, _height;
	Common::Array<byte> _pixels;
};

// Writes count colours into a 768-byte palette from index first, going evenly from fromRgb to
// toRgb (0xRRGGBB).
void paletteRamp(Common::Array<byte> &palette, int first, int count, uint32 fromRgb, uint32 toRgb);

} // End of namespace Testing

#endif
