/*
 * Lays out, tracks and paints a modal alert box on a screen surface. The constructor fixes the
 * box's size and place once; after that, mouse calls change which button is armed and whether the
 * pointer is on it, and set the redraw flag. Painting turns that state into pixels and clears the
 * flag. Message and buttons are read through the caller's pointers each time.
 */
#include "graphics/macgui/macdialog.h"

#include "graphics/macgui/mactext.h"
#include "graphics/macgui/macwindowmanager.h"

namespace Graphics {

MacDialog::MacDialog(ManagedSurface *screen, MacWindowManager *wm, int width, MacText *mactext, int maxTextWidth,
                     MacDialogButtonArray *buttons, uint32 defaultButton)
    : _screen(screen), _wm(wm), _mactext(mactext), _maxTextWidth(maxTextWidth), _buttons(buttons),
      _defaultButton(defaultButton) {
	// The box is as tall as the message needs, or taller if a button reaches lower. A 40-pixel
	// message gives 10 + 40 + 10 = 60, but a button ending at 80 raises that to 90.
	int height = kMarginTop + (mactext ? mactext->getTextHeight() : 0) + kMarginBottom;
	if (buttons)
		for (const MacDialogButton *b : *buttons)
			if (b)
				height = MAX<int>(height, b->bounds.bottom + kMarginBottom);
	const int sw = screen ? screen->w : 0, sh = screen ? screen->h : 0;
	const int left = (sw - width) / 2, top = (sh - height) / 2;
	_bbox = Common::Rect((int16)left, (int16)top, (int16)(left + width), (int16)(top + height));
}

MacDialog::~MacDialog() {}

bool MacDialog::processEvent(const Common::Event &) {
	return false;
}

// Shifts the point into the box's own coordinates, which the button bounds use, and returns the
// first match or -1. Null entries are skipped but keep their index, so the result always indexes
// the caller's array.
int MacDialog::buttonAt(int x, int y) const {
	if (!_buttons)
		return -1;
	const Common::Point p((int16)(x - _bbox.left), (int16)(y - _bbox.top));
	for (uint i = 0; i < _buttons->size(); i++)
		if ((*_buttons)[i] && (*_buttons)[i]->bounds.contains(p))
			return (int)i;
	return -1;
}

void MacDialog::mouseMove(int x, int y) {
	if (_pressedButton < 0)
		return;
	const bool inside = buttonAt(x, y) == _pressedButton;
	// Only crossing the armed button's edge asks for a redraw, not every movement.
	if (inside != _mouseInside) {
		_mouseInside = inside;
		_needsRedraw = true;
	}
}

void MacDialog::mouseClick(int x, int y) {
	const int b = buttonAt(x, y);
	if (b < 0)
		return;
	_pressedButton = b;
	_mouseInside = true;
	_needsRedraw = true;
}

bool MacDialog::mouseRaise(int x, int y) {
	if (_pressedButton < 0)
		return false;
	// The button stays armed on success, so the owner can still read its index from
	// getPressedButton.
	if (buttonAt(x, y) == _pressedButton)
		return true;
	_pressedButton = -1;
	_mouseInside = false;
	_needsRedraw = true;
	return false;
}

void MacDialog::paint() {
	_needsRedraw = false;
	if (!_screen || !_wm)
		return;
	const uint32 black = _wm->black(), white = _wm->white();
	// The box: white, framed by the dialog border.
	ManagedSurface box(_bbox.width(), _bbox.height(), _screen->format);
	box.clear(white);
	const MacWindowBorder *border = _wm->getBorder(MacWindowManager::kDialogBorder);
	border->blitBorderInto(box, MacWindowBorder::kWindowBorderActive, black, white);
	if (_mactext)
		_mactext->draw(&box, (_bbox.width() - _mactext->getMaxWidth()) / 2, kMarginTop);
	// Labels share the message's font; with no message the buttons are drawn without text.
	const Font *font = _mactext ? _mactext->getFont() : nullptr;
	if (_buttons) {
		for (uint i = 0; i < _buttons->size(); i++) {
			const MacDialogButton *b = (*_buttons)[i];
			if (!b)
				continue;
			// An armed button goes back to its normal look while the pointer is off it.
			const bool pressed = (int)i == _pressedButton && _mouseInside;
			box.drawRoundRect(b->bounds, 8, black, pressed);
			if (i == _defaultButton) {
				Common::Rect ring = b->bounds;
				// Two outlines, 3 and then 2 pixels outside the button, make a thick ring with a
				// one-pixel gap: for a left edge at 20 they fall on columns 17 and 18, and 19
				// stays clear.
				ring.grow(3);
				box.drawRoundRect(ring, 11, black, false);
				ring.grow(-1);
				box.drawRoundRect(ring, 10, black, false);
			}
			if (font) {
				const int ty = b->bounds.top + (b->bounds.height() - font->getFontHeight()) / 2;
				font->drawString(&box, b->text, b->bounds.left, ty, b->bounds.width(), pressed ? white : black,
				                 kTextAlignCenter);
			}
		}
	}
	_screen->blitFrom(box, Common::Point(_bbox.left, _bbox.top));
}

} // End of namespace Graphics
