/*
 * Breaks the text into lines once, in the constructor; height and drawing then work from the
 * stored lines, so a block can be drawn any number of times.
 */
#include "graphics/macgui/mactext.h"

#include "graphics/fontman.h"

namespace Graphics {

MacText::MacText(const Common::U32String &text, MacWindowManager *, const Font *font, uint32 fgColor, uint32 bgColor,
                 int maxWidth, TextAlign align, int interlinear)
    : _font(font ? font : FontMan.getFontByUsage(FontManager::kGUIFont)), _fg(fgColor), _bg(bgColor),
      _maxWidth(MAX(maxWidth, 1)), _interlinear(interlinear), _textWidth(0), _align(align) {
	// Empty text leaves no lines, and so a height of 0.
	if (!text.empty())
		_textWidth = _font->wordWrapText(text, _maxWidth, _lines);
}

// The interlinear space counts after the last line too: 3 lines of 16 pixels with 2 between take
// 54.
int MacText::getTextHeight() const {
	return (int)_lines.size() * (_font->getFontHeight() + _interlinear);
}

void MacText::draw(ManagedSurface *g, int x, int y, bool fillBackground) const {
	if (!g)
		return;
	if (fillBackground)
		g->fillRect(Common::Rect((int16)x, (int16)y, (int16)(x + _maxWidth), (int16)(y + getTextHeight())), _bg);
	const int step = _font->getFontHeight() + _interlinear;
	for (uint i = 0; i < _lines.size(); i++)
		_font->drawString(g, _lines[i], x, y + (int)i * step, _maxWidth, _fg, _align);
}

} // End of namespace Graphics
