#ifndef GUI_PAINTER_H
#define GUI_PAINTER_H

#include "common/rect.h"
#include "common/str.h"
#include "graphics/font.h"

namespace Graphics {
struct Surface;
}

namespace GUI {

// The colours of the host's dialogs (ARGB values).
enum DialogColour {
	kDialogShade = 0xA0000000,       // laid over the game screen around a dialog
	kDialogBackground = 0xFF202C40,
	kDialogBorder = 0xFFA0B4D0,
	kDialogText = 0xFFF0F0F0,
	kDialogDisabledText = 0xFF707C8C,
	kDialogWidget = 0xFF34445C,      // buttons, fields and lists
	kDialogFocus = 0xFF4C78B8,       // the widget with the keyboard focus, the chosen list row
	kDialogPointer = 0xFFFFFFFF,
	kDialogPointerEdge = 0xFF000000
};

// The font of the host's dialogs (the GUI font) and the height of a one-line widget in it (a
// line of text and the frame around it).
const Graphics::Font &dialogFont();
int dialogRowHeight();

// Draws the host's dialogs with the GUI font onto an ARGB32 picture of the screen's size (the
// system's overlay). Everything is clipped to the picture.
class DialogPainter {
public:
	explicit DialogPainter(Graphics::Surface &argb);

	int width() const;
	int height() const;
	const Graphics::Font &font() const { return *_font; }
	// The height of a line of text, and of a one-line widget (a line and a frame around it).
	int lineHeight() const { return _font->getFontHeight(); }
	int rowHeight() const { return dialogRowHeight(); }
	int textWidth(const Common::U32String &text) const { return _font->getStringWidth(text); }

	void fill(const Common::Rect &r, uint32 colour);
	// A one-pixel frame on the inside of r.
	void frame(const Common::Rect &r, uint32 colour);
	// One line of text in r, vertically centred, aligned, cut with "..." when it is too wide.
	void text(const Common::U32String &s, const Common::Rect &r, uint32 colour,
	          Graphics::TextAlign align = Graphics::kTextAlignLeft);
	// A picture in any pixel format but 8-bit, scaled to fit r keeping its proportions, centred.
	void picture(const Graphics::Surface &src, const Common::Rect &r);
	// The mouse pointer with its tip at (x, y).
	void pointer(int x, int y);

private:
	Graphics::Surface &_dst;
	const Graphics::Font *_font;
};

} // End of namespace GUI

#endif
