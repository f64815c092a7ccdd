#ifndef GRAPHICS_MACGUI_MACTEXT_H
#define GRAPHICS_MACGUI_MACTEXT_H

#include "common/str.h"
#include "common/str-array.h"
#include "graphics/font.h"
#include "graphics/managed_surface.h"

namespace Graphics {

class MacWindowManager;

// A block of text broken into lines no wider than maxWidth (at spaces and at '\n'), drawn in one
// font and colour with the given alignment inside a field maxWidth wide. Lines are the font's
// height plus interlinear pixels apart. Without a font the host's interface font serves.
class MacText {
public:
	MacText(const Common::U32String &text, MacWindowManager *wm, const Font *font, uint32 fgColor, uint32 bgColor,
	        int maxWidth, TextAlign align = kTextAlignLeft, int interlinear = 0);

	const Common::U32StringArray &getLines() const { return _lines; }
	int getTextHeight() const;
	// The widest line.
	int getTextMaxWidth() const { return _textWidth; }
	int getMaxWidth() const { return _maxWidth; }
	const Font *getFont() const { return _font; }

	// Draws the lines with the block's top-left corner at (x, y); with fillBackground the block
	// (maxWidth x its height) is filled with the background colour first.
	void draw(ManagedSurface *g, int x, int y, bool fillBackground = false) const;

private:
	const Font *_font;
	uint32 _fg, _bg;
	int _maxWidth, _interlinear, _textWidth;
	TextAlign _align;
	Common::U32StringArray _lines;
};

} // End of namespace Graphics

#endif
