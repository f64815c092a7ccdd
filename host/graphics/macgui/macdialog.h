#ifndef GRAPHICS_MACGUI_MACDIALOG_H
#define GRAPHICS_MACGUI_MACDIALOG_H

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"

namespace Graphics {

class MacText;
class MacWindowManager;

// A push button of a dialog; bounds are relative to the dialog's box: (x, y) of size w x h
// covers x .. x + w - 1 and y .. y + h - 1.
struct MacDialogButton {
	Common::U32String text;
	Common::Rect bounds;

	MacDialogButton(const Common::U32String &label, int x, int y, int w, int h)
	    : text(label), bounds((int16)x, (int16)y, (int16)(x + w), (int16)(y + h)) {}
};
typedef Common::Array<MacDialogButton *> MacDialogButtonArray;

// A modal alert box centred on a screen surface: a message over a row of push buttons, in the
// window manager's black and white, the default button marked by a ring. Message and buttons
// are the caller's (not owned; they outlive the dialog).
//
// The owner runs the loop: it gives the dialog mouse positions on the screen surface through
// mouseMove, mouseClick and mouseRaise, paints when _needsRedraw is set, and is done when
// mouseRaise reports a chosen button (_pressedButton). The dialog saves nothing by itself:
// _tempSurface is there for the owner to keep the area under the box in.
class MacDialog {
public:
	enum {
		kMarginTop = 10,   // above the message
		kMarginBottom = 10 // below the lowest button
	};

	MacDialog(ManagedSurface *screen, MacWindowManager *wm, int width, MacText *mactext, int maxTextWidth,
	          MacDialogButtonArray *buttons, uint32 defaultButton);
	virtual ~MacDialog();

	// The base takes no event: positions need the owner's mapping onto the screen surface.
	virtual bool processEvent(const Common::Event &event);
	// Draws box, message and buttons into the screen surface and clears _needsRedraw.
	virtual void paint();

	const Common::Rect &getBox() const { return _bbox; }
	int getPressedButton() const { return _pressedButton; }
	bool needsRedraw() const { return _needsRedraw; }

	// Positions on the screen surface. mouseClick arms the button under the point; mouseMove
	// shows an armed button pressed only while the point is on it; mouseRaise chooses the armed
	// button when the point is still on it (true), and otherwise disarms it (false).
	void mouseMove(int x, int y);
	void mouseClick(int x, int y);
	bool mouseRaise(int x, int y);

protected:
	int buttonAt(int x, int y) const;

	ManagedSurface *_screen;
	MacWindowManager *_wm;
	ManagedSurface _tempSurface;
	Common::Rect _bbox;
	int _pressedButton = -1;
	bool _needsRedraw = true;

	MacText *_mactext;
	int _maxTextWidth;
	MacDialogButtonArray *_buttons;
	uint32 _defaultButton;
	bool _mouseInside = false; // the pointer is on the armed button
};

} // End of namespace Graphics

#endif
