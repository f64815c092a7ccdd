#ifndef GRAPHICS_MACGUI_MACWINDOW_H
#define GRAPHICS_MACGUI_MACWINDOW_H

#include "common/rect.h"
#include "graphics/managed_surface.h"

namespace Graphics {

class MacWindowManager;

// A window of a window manager: a surface placed on the screen, with or without the built-in
// border around it. The window draws its own surface unless another one is set in its place.
class MacWindow {
public:
	MacWindow(int id, bool scrollable, bool resizable, bool editable, MacWindowManager *wm);

	int getId() const { return _id; }
	bool isScrollable() const { return _scrollable; }
	bool isResizable() const { return _resizable; }
	bool isEditable() const { return _editable; }

	void disableBorder() { _borderEnabled = false; }
	bool hasBorder() const { return _borderEnabled; }

	// The inner area's size; the window's own surface is made anew (white).
	void resize(int w, int h);
	// Places the inner area's top-left corner on the screen.
	void move(int x, int y);
	// The inner area on the screen.
	Common::Rect getInnerDimensions() const { return _inner; }
	// The area the window covers on the screen, its border included.
	Common::Rect getDimensions() const;

	// The surface shown in the inner area.
	ManagedSurface *getSurface() { return _surface ? _surface : &_own; }
	// Shows another surface in the inner area (not owned); null returns to the window's own.
	void setSurface(ManagedSurface *surface) { _surface = surface; }

	// Draws the window (border and surface, clipped) onto dest.
	void draw(ManagedSurface &dest) const;

private:
	int _id;
	bool _scrollable, _resizable, _editable;
	bool _borderEnabled = true;
	MacWindowManager *_wm;
	Common::Rect _inner;
	ManagedSurface _own;
	ManagedSurface *_surface = nullptr;
};

} // End of namespace Graphics

#endif
