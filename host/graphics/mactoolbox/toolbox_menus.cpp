// The Toolbox's menus: the menu records, the bar and the tracking of MenuSelect and MenuKey.

#include "graphics/mactoolbox/toolbox.h"

#include "common/events.h"
#include "common/system.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/managed_surface.h"

namespace Graphics {
namespace MacToolbox {

namespace {

// Keeps the menu bar as an array in which entry 0 of a menu's list is its title and the items
// follow from 1, so an item number is also its index. The record calls change this data without
// drawing it; DrawMenuBar, HiliteMenu and MenuSelect show it, with titles on _menuSurface and
// lists on _menuScreen. Title and list boxes are worked out from the text widths for drawing and
// hit-testing alike, so the two agree. MenuSelect saves the pixels under a list before drawing it
// and puts them back when the list closes.
const int kBarHeight = 20;     // the strip, its bottom line included
const int kBarBaseline = 14;
const int kFirstTitleX = 10;
const int kTitlePad = 8;       // on each side of a title's text
const int kItemHeight = 16;
const int kItemBaseline = 12;
const int kMarkWidth = 14;     // left of an item's text
const int kCmdWidth = 30;      // right of it, for the command key

// --- Menu text ---
// The bar's and the lists' text: the menu font when it is installed, else the host's GUI font,
// in black or white at a baseline.

const Font *guiFont() {
	return FontMan.getFontByUsage(FontManager::kGUIFont);
}

// On an 8-bit surface black is index 255 and white index 0, which is why the XOR in invertBox
// swaps them.
uint32 inkOf(const ManagedSurface &s, bool black) {
	if (s.format.bytesPerPixel == 1)
		return black ? 255 : 0;
	return black ? s.format.RGBToColor(0, 0, 0) : s.format.RGBToColor(255, 255, 255);
}

// --- Drawing helpers on 8-bit or true-colour surfaces ---

void fillBox(ManagedSurface &dst, const Common::Rect &r, bool black) {
	Common::Rect c = r.findIntersectingRect(dst.getBounds());
	if (!c.isEmpty())
		dst.fillRect(c, inkOf(dst, black));
}

// In true colour a black pixel turns white and any other turns black, so blended text edges do not
// come back on a second call. To remove a hilite, callers redraw the title or list instead.
void invertBox(ManagedSurface &dst, const Common::Rect &r) {
	Common::Rect c = r.findIntersectingRect(dst.getBounds());
	uint32 black = inkOf(dst, true), white = inkOf(dst, false);
	for (int y = c.top; y < c.bottom; ++y)
		for (int x = c.left; x < c.right; ++x) {
			uint32 p = dst.getPixel(x, y);
			if (dst.format.bytesPerPixel == 1)
				dst.setPixel(x, y, p ^ 0xFF);
			else
				dst.setPixel(x, y, p == black ? white : black);
		}
}

// Whitens every other pixel of a disabled text, the Mac's grey.
void greyBox(ManagedSurface &dst, const Common::Rect &r) {
	Common::Rect c = r.findIntersectingRect(dst.getBounds());
	uint32 white = inkOf(dst, false);
	for (int y = c.top; y < c.bottom; ++y)
		for (int x = c.left; x < c.right; ++x)
			if (((x + y) & 1) != 0)
				dst.setPixel(x, y, white);
}

Common::U32String macChar(byte c) {
	Common::U32String s;
	if (c == checkMark || c == 0xC3)
		s += (uint32)0x221A;
	else if (c)
		s += codePageByteToUnicode(c, Common::kMacRoman);
	return s;
}

byte macByteOf(uint32 u) {
	if (u < 0x80)
		return (byte)u;
	Common::U32String s;
	s += u;
	Common::String b = s.encode(Common::kMacRoman);
	return b.empty() ? 0 : (byte)b[0];
}

bool sameKey(byte a, uint16 b) {
	auto lower = [](uint32 c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
	// An item without a command key holds 0, which must not match a character 0. Case is ignored
	// for the letters A to Z alone.
	return a != 0 && lower(a) == lower(b);
}

} // End of anonymous namespace

// --- Menu text ---

const Font *Toolbox::menuTextFont(bool &macRoman) const {
	int nativeSize;
	const Font *f = _menuFontFamily >= 0 ? familyFont(_menuFontFamily, _menuFontSize, nativeSize) : nullptr;
	// A Macintosh font has the glyphs of the Mac Roman characters under their codes.
	macRoman = f != nullptr;
	return f ? f : guiFont();
}

int Toolbox::menuTextWidth(const Common::U32String &text) const {
	bool macRoman;
	const Font *f = menuTextFont(macRoman);
	if (!f)
		return 0;
	return macRoman ? f->getStringWidth(text.encode(Common::kMacRoman)) : f->getStringWidth(text);
}

void Toolbox::menuDrawText(ManagedSurface &dst, int x, int baseline, const Common::U32String &text, bool black) const {
	bool macRoman;
	const Font *f = menuTextFont(macRoman);
	if (!f)
		return;
	// Text is placed by its top edge, so the ascent comes off the baseline: baseline 14 with an
	// ascent of 12 gives top 2.
	const int top = baseline - f->getFontAscent();
	if (macRoman)
		f->drawString(&dst, text.encode(Common::kMacRoman), x, top, dst.w - x, inkOf(dst, black));
	else
		f->drawString(&dst, text, x, top, dst.w - x, inkOf(dst, black));
}

// --- Menu records ---

Common::U32String MenuEntry::metaText() const {
	if (text.size() == 1 && text[0] == '-')
		return text;
	Common::U32String s;
	if (!enabled)
		s += (uint32)'(';
	if (mark) {
		s += (uint32)'!';
		s += macChar(mark);
	}
	if (cmdChar) {
		s += (uint32)'/';
		s += (uint32)cmdChar;
	}
	s += text;
	return s;
}

MenuHandle Toolbox::NewMenu(int16 menuID, const Common::U32String &title) {
	MenuHandle m(new MenuInfo());
	m->menuID = menuID;
	MenuEntry t;
	t.text = title;
	m->list.push_back(t);
	// The game never inserts its menus itself: a new menu takes its place in the bar at once.
	uint32 i = 0;
	// Finds the first menu whose ID is not below the new one, which keeps the bar in ascending ID
	// order. A menu with the same ID is replaced in its place.
	while (i < _menuBar.size() && _menuBar[i]->menuID < menuID)
		++i;
	if (i < _menuBar.size() && _menuBar[i]->menuID == menuID)
		_menuBar[i] = m;
	else
		_menuBar.insert_at(i, m);
	return m;
}

MenuHandle Toolbox::GetMHandle(int16 menuID) const {
	for (const MenuHandle &m : _menuBar)
		if (m->menuID == menuID)
			return m;
	return MenuHandle();
}

void Toolbox::AppendMenu(const MenuHandle &menu, const Common::U32String &text) {
	if (!menu)
		return;
	MenuEntry e;
	// Runs one step past the end, where a made-up ';' closes the last item. "Open/O;(-;Quit/Q"
	// gives Open with key O, a disabled dividing line, and Quit with key Q.
	for (uint32 i = 0; i <= text.size(); ++i) {
		uint32 c = i < text.size() ? text[i] : (uint32)';';
		if (c == ';' || c == '\r') {
			if (e.text.size() == 1 && e.text[0] == '-') {
				e.enabled = false;
				e.cmdChar = e.mark = 0;
			}
			menu->list.push_back(e);
			e = MenuEntry();
			continue;
		}
		// A '/', '!', '^' or '<' as the very last character has no argument and stays in the text.
		bool hasArg = i + 1 < text.size();
		if (c == '(') {
			e.enabled = false;
		} else if ((c == '/' || c == '!' || c == '^' || c == '<') && hasArg) {
			// The argument is consumed for all four signs, but those of '^' and '<' are dropped,
			// which keeps them out of the text.
			uint32 arg = text[++i];
			if (c == '/')
				e.cmdChar = macByteOf(arg);
			else if (c == '!')
				e.mark = macByteOf(arg);
		} else {
			e.text += c;
		}
	}
}

// Item 0 is accepted and means the title, so EnableItem and DisableItem with 0 switch the whole
// menu. The pointer goes into the list and must not be kept while items are added.
MenuEntry *Toolbox::entry(const MenuHandle &menu, int16 item) const {
	if (!menu || item < 0 || (uint32)item >= menu->list.size())
		return nullptr;
	return &menu->list[item];
}

void Toolbox::SetItem(const MenuHandle &menu, int16 item, const Common::U32String &text) {
	if (!menu || item < 1)
		return;
	// Fills any gap with blank entries: setting item 5 of a menu with 2 items adds 3, 4 and 5.
	while (menu->list.size() <= (uint32)item)
		menu->list.push_back(MenuEntry());
	menu->list[item].text = text;
}

int16 Toolbox::CountMItems(const MenuHandle &menu) const {
	// The title entry is not counted.
	return menu ? (int16)(menu->list.size() - 1) : 0;
}

void Toolbox::EnableItem(const MenuHandle &menu, int16 item) {
	if (MenuEntry *e = entry(menu, item))
		e->enabled = true;
}

void Toolbox::DisableItem(const MenuHandle &menu, int16 item) {
	if (MenuEntry *e = entry(menu, item))
		e->enabled = false;
}

void Toolbox::CheckItem(const MenuHandle &menu, int16 item, bool checked) {
	SetItemMark(menu, item, checked ? (byte)checkMark : 0);
}

void Toolbox::SetItemMark(const MenuHandle &menu, int16 item, byte markChar) {
	if (item < 1)
		return;
	if (MenuEntry *e = entry(menu, item))
		e->mark = markChar;
}

void Toolbox::DeleteMenu(int16 menuID) {
	for (uint32 i = 0; i < _menuBar.size(); ++i)
		if (_menuBar[i]->menuID == menuID) {
			_menuBar.remove_at(i);
			break;
		}
	if (_hilitedMenu == menuID)
		_hilitedMenu = 0;
}

void Toolbox::DisposeMenu(MenuHandle &menu) {
	if (!menu)
		return;
	for (uint32 i = 0; i < _menuBar.size(); ++i)
		if (_menuBar[i] == menu) {
			_menuBar.remove_at(i);
			break;
		}
	// The ID has to be read before the handle is reset.
	if (_hilitedMenu == menu->menuID)
		_hilitedMenu = 0;
	menu.reset();
}

void Toolbox::ClearMenuBar() {
	_menuBar.clear();
	_hilitedMenu = 0;
}

// --- The bar ---

Common::Rect Toolbox::titleBox(int index) const {
	// Each title takes its text width plus 16 pixels, so texts of 50 and 40 give boxes from 10 to
	// 76 and from 76 to 132. The bottom line of the bar lies outside them.
	int x = kFirstTitleX;
	for (int i = 0; i < index; ++i)
		x += menuTextWidth(_menuBar[i]->list[0].text) + 2 * kTitlePad;
	int w = menuTextWidth(_menuBar[index]->list[0].text) + 2 * kTitlePad;
	return Common::Rect(x, 0, x + w, kBarHeight - 1);
}

int Toolbox::titleAt(const Common::Point &pt) const {
	if (pt.y < 0 || pt.y >= kBarHeight)
		return -1;
	for (uint32 i = 0; i < _menuBar.size(); ++i)
		if (titleBox(i).contains(pt))
			return (int)i;
	return -1;
}

void Toolbox::drawTitle(int index, bool hilited) {
	if (!_menuSurface || index < 0 || (uint32)index >= _menuBar.size())
		return;
	Common::Rect box = titleBox(index);
	const MenuEntry &t = _menuBar[index]->list[0];
	// White first, then text, then grey, then inversion: each step works on the pixels the one
	// before left.
	fillBox(*_menuSurface, box, false);
	menuDrawText(*_menuSurface, box.left + kTitlePad, kBarBaseline, t.text, true);
	if (!t.enabled)
		greyBox(*_menuSurface, box);
	if (hilited)
		invertBox(*_menuSurface, box);
}

void Toolbox::DrawMenuBar() {
	if (!_menuSurface)
		return;
	ManagedSurface &s = *_menuSurface;
	fillBox(s, Common::Rect(0, 0, s.w, kBarHeight - 1), false);
	fillBox(s, Common::Rect(0, kBarHeight - 1, s.w, kBarHeight), true);
	for (uint32 i = 0; i < _menuBar.size(); ++i)
		drawTitle((int)i, _menuBar[i]->menuID == _hilitedMenu);
}

// Redraws only the titles whose state changes. An ID that is not in the bar, such as 0, clears the
// hilite.
void Toolbox::HiliteMenu(int16 menuID) {
	for (uint32 i = 0; i < _menuBar.size(); ++i) {
		int16 id = _menuBar[i]->menuID;
		if (id == _hilitedMenu && id != menuID)
			drawTitle((int)i, false);
		else if (id == menuID && id != _hilitedMenu)
			drawTitle((int)i, true);
	}
	// Set after the loop, which still compares against the old value.
	_hilitedMenu = GetMHandle(menuID) ? menuID : 0;
}

// --- Pulled-down lists ---

Common::Rect Toolbox::listBox(int index) const {
	const MenuInfo &m = *_menuBar[index];
	int w = 0;
	for (uint32 i = 1; i < m.list.size(); ++i)
		w = MAX(w, menuTextWidth(m.list[i].text));
	w += kMarkWidth + kCmdWidth;
	int left = titleBox(index).left;
	// Inside the screen where it can be, as the Mac moves a list that would leave it.
	if (_menuScreen && left + w + 1 > _menuScreen->w)
		left = MAX(0, _menuScreen->w - w - 1);
	// The top edge lies on the bar's bottom line, and 2 rows are added for the frame: 3 items give
	// 19 to 69.
	return Common::Rect(left, kBarHeight - 1, left + w, kBarHeight - 1 + (int)(m.list.size() - 1) * kItemHeight + 2);
}

int Toolbox::itemAt(int index, const Common::Point &pt) const {
	Common::Rect box = listBox(index);
	if (!box.contains(pt) || pt.y < box.top + 1)
		return 0;
	// Rows start one pixel below the top edge: with the top at 19, y 20 to 35 is item 1 and 36
	// starts item 2. The bottom frame row would count as one item too many, so the next line turns
	// it into 0.
	int item = (pt.y - box.top - 1) / kItemHeight + 1;
	return item < (int)_menuBar[index]->list.size() ? item : 0;
}

// Needs _menuScreen to be set. The rectangle is clipped first, and the clipped one is kept, so
// that restoreUnderList copies back exactly what was read.
void Toolbox::saveUnderList(const Common::Rect &r) {
	_underRect = r.findIntersectingRect(_menuScreen->getBounds());
	uint32 bpp = _menuScreen->format.bytesPerPixel;
	_under.resize((uint32)_underRect.width() * _underRect.height() * bpp);
	for (int y = _underRect.top; y < _underRect.bottom; ++y)
		memcpy(&_under[(uint32)(y - _underRect.top) * _underRect.width() * bpp],
		       _menuScreen->getBasePtr(_underRect.left, y), (size_t)_underRect.width() * bpp);
}

void Toolbox::restoreUnderList() {
	if (!_menuScreen || _underRect.isEmpty())
		return;
	uint32 bpp = _menuScreen->format.bytesPerPixel;
	_menuScreen->copyRectToSurface(_under.data(), _underRect.width() * bpp, _underRect.left, _underRect.top,
	                               _underRect.width(), _underRect.height());
	// Emptying the rectangle makes a second restore do nothing.
	_underRect = Common::Rect();
	_under.clear();
}

void Toolbox::drawList(int index, int hilitedItem) {
	if (!_menuScreen)
		return;
	ManagedSurface &s = *_menuScreen;
	const MenuInfo &m = *_menuBar[index];
	Common::Rect box = listBox(index);
	// The frame, with its shadow on the right and below.
	fillBox(s, Common::Rect(box.left, box.top, box.right + 1, box.bottom + 1), true);
	// Leaves one black pixel at the left and top, and two at the right and bottom, where the frame
	// and its shadow meet.
	fillBox(s, Common::Rect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), false);
	bool menuOn = m.list[0].enabled;
	for (uint32 i = 1; i < m.list.size(); ++i) {
		const MenuEntry &e = m.list[i];
		// The whole list is painted anew on each call, so a changed hilite needs no erasing of the
		// old row.
		Common::Rect row(box.left + 1, box.top + 1 + (int)(i - 1) * kItemHeight, box.right - 1,
		                 box.top + 1 + (int)i * kItemHeight);
		int baseline = row.top + kItemBaseline;
		if (e.text.size() == 1 && e.text[0] == '-') {
			int y = row.top + kItemHeight / 2;
			for (int x = row.left; x < row.right; x += 2)
				s.setPixel(x, y, inkOf(s, true));
			continue;
		}
		if (e.mark)
			menuDrawText(s, row.left + 2, baseline, macChar(e.mark), true);
		menuDrawText(s, row.left + kMarkWidth, baseline, e.text, true);
		if (e.cmdChar) {
			Common::U32String key;
			key += (uint32)e.cmdChar;
			menuDrawText(s, row.right - kCmdWidth + 12, baseline, key, true);
		}
		// A disabled title greys every item, and a greyed row is never inverted.
		if (!e.enabled || !menuOn)
			greyBox(s, row);
		else if ((int)i == hilitedItem)
			invertBox(s, row);
	}
}

// Tracks the mouse until the button is up or a quit is pending, and returns the menu ID in the
// high half and the item in the low half, or 0 for no choice. Menu 3, item 2 gives 0x00030002.
int32 Toolbox::MenuSelect(const Common::Point &startPt) {
	int open = -1, hilited = 0;
	Common::Point pt = startPt;
	HiliteMenu(0);
	for (;;) {
		int title = titleAt(pt);
		// Moving off the titles keeps the last list open; only another title replaces it. The old
		// list must be restored before the new background is saved, or its pixels would be saved
		// along with it.
		if (title >= 0 && title != open) {
			if (open >= 0) {
				restoreUnderList();
				drawTitle(open, false);
			}
			open = title;
			hilited = 0;
			drawTitle(open, true);
			if (_menuScreen) {
				Common::Rect box = listBox(open);
				saveUnderList(Common::Rect(box.left, box.top, box.right + 1, box.bottom + 1));
			}
			drawList(open, 0);
			_pulledDown = open;
			_pulledDownItem = 0;
		}
		if (open >= 0) {
			int item = itemAt(open, pt);
			const MenuInfo &m = *_menuBar[open];
			// Disabled items count as no item, so releasing over one chooses nothing.
			if (item && !(m.list[0].enabled && m.list[item].enabled))
				item = 0;
			if (item != hilited) {
				hilited = item;
				drawList(open, hilited);
				_pulledDownItem = hilited;
			}
		}
		// Tested after the item is updated, so the position read in the last pass decides the
		// choice.
		if (!_buttonDown || hostQuitPending())
			break;
		// Presents the screen and serves host events, which is how _buttonDown gets cleared and
		// the loop can end.
		hostPass();
		pt = mousePos();
	}
	int32 result = 0;
	_pulledDown = -1;
	if (open >= 0) {
		restoreUnderList();
		if (hilited && !hostQuitPending()) {
			result = ((int32)_menuBar[open]->menuID << 16) | hilited;
			// The chosen menu's title stays inverted until a later HiliteMenu call clears it.
			_hilitedMenu = _menuBar[open]->menuID;
		} else {
			drawTitle(open, false);
		}
	}
	return result;
}

// Paints the open list and its hilited item again, for when the screen is repainted during a pass
// of MenuSelect. It leaves the saved background alone and does nothing while no list is open.
void Toolbox::drawPulledDownMenu() {
	if (_pulledDown >= 0 && (uint32)_pulledDown < _menuBar.size())
		drawList(_pulledDown, _pulledDownItem);
}

// The first enabled match in bar order wins, and its title is left hilited. The result is packed
// as in MenuSelect; without a match it is 0 and the hilite does not change.
int32 Toolbox::MenuKey(uint16 ch) {
	for (const MenuHandle &m : _menuBar) {
		if (!m->list[0].enabled)
			continue;
		for (uint32 i = 1; i < m->list.size(); ++i)
			if (m->list[i].enabled && sameKey(m->list[i].cmdChar, ch)) {
				HiliteMenu(m->menuID);
				return ((int32)m->menuID << 16) | (int32)i;
			}
	}
	return 0;
}

} // End of namespace MacToolbox
} // End of namespace Graphics
