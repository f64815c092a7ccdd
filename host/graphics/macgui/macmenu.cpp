/*
 * Turns mouse events into menu state and paints that state. processEvent moves the open title and
 * the hilited item, and on release calls the callback; draw later renders the strip into the
 * menu's surface, copies it to the destination and paints the open list straight on top. Two flags
 * link them: _contentDirty asks for the strip to be rendered again, _overlayDirty only for it to
 * be copied again. Title boxes are kept in screen coordinates and serve both hit testing and
 * painting, so layout has to run after a change of titles or font.
 */
#include "graphics/macgui/macmenu.h"

#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/macgui/macwindowmanager.h"

namespace Graphics {

static const int kTitlePadding = 10; // on each side of a title
static const int kItemHeight = 16;
static const int kItemPadding = 18; // left of an item's text (room for the check mark), and right

MacMenu::MacMenu(int id, const Common::Rect &bounds, MacWindowManager *wm) : _id(id), _bounds(bounds), _wm(wm) {
	_own.create(bounds.width(), bounds.height(), wm->getPixelFormat());
}

int MacMenu::addMenuItem(const Common::String &title) {
	_menus.push_back(Menu{ title, {}, Common::Rect() });
	_contentDirty = true;
	layout();
	return (int)_menus.size() - 1;
}

void MacMenu::addSubMenuItem(int menu, const Common::String &text, int action, bool enabled) {
	if (menu < 0 || menu >= (int)_menus.size())
		return;
	// No dirty flag is needed: the strip shows titles only, and an open list is painted on every
	// draw.
	_menus[menu].items.push_back(Item{ text, action, enabled && !text.empty(), false });
}

void MacMenu::enableItem(int menu, int item, bool enabled) {
	// getItemCount gives 0 for a bad menu index, so this one test covers both indices. A separator
	// stays disabled whatever is asked.
	if (item >= 0 && item < getItemCount(menu))
		_menus[menu].items[item].enabled = enabled && !_menus[menu].items[item].text.empty();
}

void MacMenu::checkItem(int menu, int item, bool checked) {
	if (item >= 0 && item < getItemCount(menu))
		_menus[menu].items[item].checked = checked;
}

void MacMenu::clearMenus() {
	// Must come before the list is emptied, or _openMenu would index a removed title.
	closeMenu();
	_active = false;
	_menus.clear();
	_contentDirty = true;
}

int MacMenu::getItemCount(int menu) const {
	return menu >= 0 && menu < (int)_menus.size() ? (int)_menus[menu].items.size() : 0;
}

void MacMenu::setSurface(ManagedSurface *surface) {
	_surface = surface;
	_overlayDirty = true;
}

void MacMenu::setFont(int fontId, int size) {
	_fontId = fontId;
	_fontSize = size;
	_contentDirty = true;
	layout();
}

const Font *MacMenu::font() const {
	const Font *f = nullptr;
	if (_wm->getFontManager()) {
		f = _wm->getFontManager()->getFont(MacFont(_fontId, _fontSize, 0));
		if (!f)
			f = _wm->getFontManager()->getFont(MacFont(MacFont::kSystemFontId, 12, 0));
	}
	return f ? f : FontMan.getFontByUsage(FontManager::kGUIFont);
}

// Boxes touch, so a drag along the bar passes straight from one title to the next. With the bar at
// x 0, texts 30 and 40 pixels wide get boxes 5 to 55 and 55 to 115.
void MacMenu::layout() {
	const Font *f = font();
	int x = _bounds.left + kTitlePadding / 2;
	for (Menu &m : _menus) {
		const int w = f->getStringWidth(m.title) + 2 * kTitlePadding;
		m.titleBox = Common::Rect((int16)x, _bounds.top, (int16)(x + w), (int16)(_bounds.top + kMenuHeight));
		x += w;
	}
}

void MacMenu::closeMenu() {
	if (_openMenu >= 0)
		_contentDirty = true;
	_openMenu = -1;
	_hilitedItem = -1;
}

// The index must be valid. The 2 extra pixels are the frame's top and bottom lines: three items
// under a title ending at y 20 span 20 to 70.
Common::Rect MacMenu::listBox(int menu) const {
	const Menu &m = _menus[menu];
	const Font *f = font();
	int w = 0;
	for (const Item &it : m.items)
		w = MAX(w, f->getStringWidth(it.text));
	w += 2 * kItemPadding;
	const int16 top = m.titleBox.bottom;
	return Common::Rect(m.titleBox.left, top, (int16)(m.titleBox.left + w),
	                    (int16)(top + (int)m.items.size() * kItemHeight + 2));
}

int MacMenu::titleAt(const Common::Point &p) const {
	for (uint i = 0; i < _menus.size(); i++)
		if (_menus[i].titleBox.contains(p))
			return (int)i;
	return -1;
}

int MacMenu::itemAt(const Common::Point &p) const {
	if (_openMenu < 0)
		return -1;
	const Common::Rect box = listBox(_openMenu);
	if (!box.contains(p))
		return -1;
	// The 1 skips the top frame line: in a box from y 20, y 37 gives row 1. The top line itself
	// gives -1 / 16, which truncates to row 0; the bottom line gives the item count and is refused
	// below.
	const int i = (p.y - box.top - 1) / kItemHeight;
	return i >= 0 && i < getItemCount(_openMenu) ? i : -1;
}

bool MacMenu::processEvent(const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_LBUTTONDOWN:
		if (!_bounds.contains(event.mouse))
			return false;
		_active = true;
		// A press beside the titles still activates the bar with nothing open (-1); dragging onto
		// a title then opens it.
		_openMenu = titleAt(event.mouse);
		_hilitedItem = -1;
		_contentDirty = true;
		return true;
	case Common::EVENT_MOUSEMOVE: {
		if (!_active)
			return false;
		const int t = titleAt(event.mouse);
		if (t >= 0 && t != _openMenu) {
			_openMenu = t;
			_hilitedItem = -1;
			_contentDirty = true;
		} else {
			const int i = itemAt(event.mouse);
			// itemAt returns -1 when no list is open, so _openMenu is used as an index only when
			// it is valid.
			const int wanted = i >= 0 && _menus[_openMenu].items[i].enabled ? i : -1;
			if (wanted != _hilitedItem) {
				_hilitedItem = wanted;
				_contentDirty = true;
			}
		}
		return true;
	}
	case Common::EVENT_LBUTTONUP: {
		if (!_active)
			return false;
		_active = false;
		const int i = itemAt(event.mouse);
		// Both the item and the open title are read before closeMenu resets them.
		const int menu = _openMenu;
		closeMenu();
		_contentDirty = true;
		if (i >= 0 && _menus[menu].items[i].enabled && _callback)
			_callback(_menus[menu].items[i].action, _menus[menu].items[i].text, _callbackData);
		return true;
	}
	default:
		return _active && Common::isMouseEvent(event);
	}
}

void MacMenu::renderStrip() {
	ManagedSurface &s = *getSurface();
	const Font *f = font();
	const uint32 black = _wm->black(), white = _wm->white();
	s.clear(white);
	s.hLine(0, kMenuHeight - 1, s.w - 1, black);
	for (uint i = 0; i < _menus.size(); i++) {
		Common::Rect box = _menus[i].titleBox;
		// From screen coordinates to the strip's own, which start at 0.
		box.translate(-_bounds.left, -_bounds.top);
		// Stops above the bar's bottom line, so that a hilited title leaves the line and the
		// strip's last row alone.
		box.bottom = kMenuHeight - 1;
		const bool hilite = (int)i == _openMenu;
		if (hilite)
			s.fillRect(box, black);
		f->drawString(&s, _menus[i].title, box.left, (kMenuHeight - 1 - f->getFontHeight()) / 2, box.width(),
		              hilite ? white : black, kTextAlignCenter);
	}
}

bool MacMenu::draw(ManagedSurface *dest, bool forceRedraw) {
	if (!dest)
		return false;
	bool drawn = false;
	if (forceRedraw || _contentDirty) {
		renderStrip();
		_contentDirty = false;
		_overlayDirty = true;
	}
	if (forceRedraw || _overlayDirty) {
		const ManagedSurface &s = *getSurface();
		// A surface set by the caller may differ in size from the bar; only the part they share is
		// copied.
		dest->blitFrom(s, Common::Rect(MIN<int16>(s.w, _bounds.width()), MIN<int16>(s.h, _bounds.height())),
		               Common::Point(_bounds.left, _bounds.top));
		_overlayDirty = false;
		drawn = true;
	}
	// The list is not part of the strip's surface, so it is painted anew each time, after the
	// strip.
	if (_openMenu >= 0) {
		const Font *f = font();
		const uint32 black = _wm->black(), white = _wm->white();
		const Common::Rect box = listBox(_openMenu);
		dest->fillRect(box, white);
		dest->frameRect(box, black);
		dest->vLine(box.right, box.top + 2, box.bottom, black); // the drop shadow
		dest->hLine(box.left + 2, box.bottom, box.right, black);
		const Menu &m = _menus[_openMenu];
		for (uint i = 0; i < m.items.size(); i++) {
			const Item &it = m.items[i];
			const int top = box.top + 1 + (int)i * kItemHeight;
			if (it.text.empty()) {
				dest->hLine(box.left + 1, top + kItemHeight / 2, box.right - 2, black);
				continue;
			}
			const bool hilite = (int)i == _hilitedItem;
			if (hilite)
				dest->fillRect(Common::Rect(box.left + 1, (int16)top, box.right - 1, (int16)(top + kItemHeight)), black);
			const uint32 ink = hilite ? white : black;
			const int ty = top + (kItemHeight - f->getFontHeight()) / 2;
			if (it.checked)
				f->drawString(dest, "*", box.left + 6, ty, 0, ink);
			f->drawString(dest, it.text, box.left + kItemPadding, ty, 0, ink);
			if (!it.enabled) // greyed: every other pixel of the row back to white
				for (int y = top; y < top + kItemHeight; y++)
					for (int x = box.left + 1 + (y & 1); x < box.right - 1; x += 2)
						dest->setPixel(x, y, white);
		}
		drawn = true;
	}
	return drawn;
}

} // End of namespace Graphics
