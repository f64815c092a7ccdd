/*
 * Places a surface on the screen and puts the border around it. Only the inner rectangle is
 * stored; the outer one is worked out from it and the border's offsets on each call, so moving,
 * resizing or disabling the border needs no other update.
 */
#include "graphics/macgui/macwindow.h"

#include "graphics/macgui/macwindowmanager.h"

namespace Graphics {

MacWindow::MacWindow(int id, bool scrollable, bool resizable, bool editable, MacWindowManager *wm)
    : _id(id), _scrollable(scrollable), _resizable(resizable), _editable(editable), _wm(wm) {}

void MacWindow::resize(int w, int h) {
	w = MAX(w, 0);
	h = MAX(h, 0);
	_inner.setWidth((int16)w);
	_inner.setHeight((int16)h);
	// Earlier content of the window's own surface is lost; a surface given to setSurface is not
	// touched.
	_own.create((int16)w, (int16)h, _wm->getPixelFormat());
	_own.clear(_wm->white());
}

void MacWindow::move(int x, int y) {
	_inner.moveTo((int16)x, (int16)y);
}

Common::Rect MacWindow::getDimensions() const {
	if (!_borderEnabled)
		return _inner;
	// With six-pixel offsets, an inner area from (100, 100) to (300, 200) gives (94, 94) to (306,
	// 206).
	const MacWindowBorder::Offsets &o = _wm->getBorder(MacWindowManager::kDialogBorder)->getOffset();
	return Common::Rect(_inner.left - o.left, _inner.top - o.top, _inner.right + o.right, _inner.bottom + o.bottom);
}

void MacWindow::draw(ManagedSurface &dest) const {
	if (_borderEnabled) {
		const Common::Rect outer = getDimensions();
		ManagedSurface frame(outer.width(), outer.height(), _wm->getPixelFormat());
		frame.clear(_wm->white());
		_wm->getBorder(MacWindowManager::kDialogBorder)
		    ->blitBorderInto(frame, MacWindowBorder::kWindowBorderActive, _wm->black(), _wm->white());
		// Covers the inner area with white too, so the window's surface has to follow it.
		dest.blitFrom(frame, Common::Point(outer.left, outer.top));
	}
	const ManagedSurface *s = _surface ? _surface : &_own;
	if (!s->empty())
		dest.blitFrom(*s, Common::Rect(MIN<int16>(s->w, _inner.width()), MIN<int16>(s->h, _inner.height())),
		              Common::Point(_inner.left, _inner.top));
}

} // End of namespace Graphics
