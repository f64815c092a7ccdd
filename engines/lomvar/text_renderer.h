#ifndef LOMVAR_TEXT_RENDERER_H
#define LOMVAR_TEXT_RENDERER_H

// Lines of translated text drawn into RGBA layers (4 bytes a pixel in memory order R, G, B, A)
// from an outline face: anti-aliased glyphs, an optional stroked outline and offset shadow
// copies beneath them. The face is a TrueType file inside the font archives "fonts.dat" or
// "fonts-cjk.dat". Callers draw at a multiple of the picture's size and shrink the layer after.

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/surface.h"

namespace Lomvar {

class HighQualityTextRenderer {
public:
	// Loads the font file of that name and opens its face; isValid() tells whether it worked.
	explicit HighQualityTextRenderer(const Common::String &fontName);
	~HighQualityTextRenderer();

	bool isValid() const;

	// Draws one line with an em of pixelSize pixels: first a plain copy in shadowColor at each
	// shadow offset, then, with outlineWidth > 0, the glyphs' outside border of that width in
	// shadowColor, then the glyphs in textColor. (x, y) is the line box's top left, or with
	// yIsBaseline x and the baseline. Colours are in the layer's format. True when every copy
	// was drawn; false with nothing drawn when the face lacks a character.
	bool drawLine(Graphics::Surface &layer, int pixelSize, const Common::Array<Common::Point> &shadowOffsets,
	              const Common::U32String &text, int x, int y, uint32 textColor, uint32 shadowColor,
	              int outlineWidth, bool yIsBaseline);

	struct FontData;

private:
	Common::ScopedPtr<FontData> _font;
};

// Blends an 8-bit coverage image (rows x width bytes, rows pitch bytes apart) in the colour onto
// the layer at (x, y), clipped to the layer: over a transparent pixel the colour with the
// coverage as alpha, over any other the colour interpolated by the coverage and the alpha
// raised by the over rule.
void blendCoverageBitmap(Graphics::Surface &layer, const byte *coverage, uint32 rows, uint32 width, int32 pitch,
                         int x, int y, uint32 color);

} // End of namespace Lomvar

#endif
