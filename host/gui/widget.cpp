/*
 * Implements the widget tree: ownership, commands, input and drawing. A widget enrols with its
 * boss on construction, and the boss then owns it. Input arrives as mouse, wheel, key or activate
 * calls; handlers that act change the widget's state first and then use sendCommand(), which
 * climbs from boss to boss until a handleCommand() override deals with it. Plain setters change
 * state without a command. Drawing takes screen positions from the chain of bosses and leaves the
 * widget unchanged.
 */
#include "gui/widget.h"

#include "graphics/surface.h"
#include "gui/painter.h"

namespace GUI {

// --- GuiObject ---

GuiObject::GuiObject(const Common::String &name) : _name(name) {
}

GuiObject::GuiObject(int x, int y, int w, int h) : _x(x), _y(y), _w(w), _h(h) {
}

GuiObject::~GuiObject() {
	// Last created first; each child is detached before it goes so it does not look for us.
	while (!_children.empty()) {
		// The child leaves the array before it is deleted at the end of the pass, so the list
		// holds no dying entry while its destructor runs.
		Common::ScopedPtr<Widget> w(std::move(_children.back()));
		_children.pop_back();
		w->_boss = nullptr;
	}
}

Common::Array<Widget *> GuiObject::getChildren() const {
	Common::Array<Widget *> list;
	for (const Common::ScopedPtr<Widget> &w : _children)
		list.push_back(w.get());
	return list;
}

Widget *GuiObject::findWidget(const Common::String &name) const {
	for (const Common::ScopedPtr<Widget> &w : _children) {
		if (w->getName() == name)
			return w.get();
		if (Widget *inner = w->findWidget(name))
			return inner;
	}
	return nullptr;
}

// The sender is passed on unchanged, so the final receiver sees the widget that started the
// command, not the container that relayed it. At an object without a parent the command is
// dropped.
void GuiObject::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	if (GuiObject *parent = parentObject())
		parent->handleCommand(sender, cmd, data);
}

// Runs from the Widget constructor, before the derived part of w exists, so nothing virtual may be
// called on it here.
void GuiObject::addChild(Widget *w) {
	_children.push_back(Common::ScopedPtr<Widget>(w));
}

void GuiObject::removeChild(Widget *w) {
	// The child is being destroyed on its own: it leaves the list without being deleted again.
	for (uint i = 0; i < _children.size(); ++i) {
		if (_children[i].get() == w) {
			// Ownership is given up first; remove_at() alone would delete the widget a second
			// time, from within its own destructor.
			_children[i].release();
			_children.remove_at(i);
			return;
		}
	}
}

// --- Widget ---

Widget::Widget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip)
	: GuiObject(name), _boss(boss), _tooltip(tooltip) {
	if (_boss)
		_boss->addChild(this);
}

Widget::Widget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip)
	: GuiObject(x, y, w, h), _boss(boss), _tooltip(tooltip) {
	if (_boss)
		_boss->addChild(this);
}

// Derived members are already gone here, and the children go afterwards in ~GuiObject().
// removeChild() therefore relies on the address alone.
Widget::~Widget() {
	if (_boss)
		_boss->removeChild(this);
}

bool Widget::isVisible() const {
	return _visible && (!_boss || _boss->isVisible());
}

bool Widget::isEnabled() const {
	if (!_enabled)
		return false;
	// A boss that is no widget, such as a dialog, has no enabled state and ends the climb. A null
	// boss does the same, since the cast then gives null.
	const Widget *bossWidget = dynamic_cast<const Widget *>(_boss);
	return !bossWidget || bossWidget->isEnabled();
}

void Widget::sendCommand(uint32 cmd, uint32 data) {
	if (cmd != 0 && _boss)
		_boss->handleCommand(this, cmd, data);
}

void Widget::handleMouseDown(int x, int y) {
	(void)x;
	(void)y;
}

bool Widget::handleKeyDown(const Common::KeyState &state) {
	(void)state;
	return false;
}

void Widget::drawWidget(DialogPainter &painter, bool focused) const {
	(void)painter;
	(void)focused;
}

namespace {

// The face of a one-line widget: its box, lighter with the focus, with a frame.
void drawBox(DialogPainter &painter, const Common::Rect &r, bool focused) {
	painter.fill(r, focused ? kDialogFocus : kDialogWidget);
	painter.frame(r, kDialogBorder);
}

uint32 textColour(const Widget &w) {
	return w.isEnabled() ? kDialogText : kDialogDisabledText;
}

// The rectangle inside a widget's frame that its text takes.
Common::Rect textArea(const Common::Rect &r) {
	// Three pixels go at each side. In a box from 10 to 14 the text would run from 13 to 11, so
	// MAX makes it an empty 13 to 13.
	return Common::Rect(r.left + 3, r.top, MAX<int>(r.left + 3, r.right - 3), r.bottom);
}

} // End of anonymous namespace

// --- StaticTextWidget ---

StaticTextWidget::StaticTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                                   const Common::U32String &tooltip, int align, int fontStyle,
                                   Common::Language language, bool useEllipsis)
	: Widget(boss, name, tooltip), _label(label), _align((Graphics::TextAlign)align), _fontStyle(fontStyle),
	  _language(language), _useEllipsis(useEllipsis) {
}

void StaticTextWidget::drawWidget(DialogPainter &painter, bool focused) const {
	(void)focused;
	Graphics::TextAlign align = _align;
	if (align == Graphics::kTextAlignStart || align == Graphics::kTextAlignInvalid)
		align = Graphics::kTextAlignLeft;
	else if (align == Graphics::kTextAlignEnd)
		align = Graphics::kTextAlignRight;
	painter.text(_label, getAbsRect(), textColour(*this), align);
}

// --- ButtonWidget ---

ButtonWidget::ButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                           const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
	: Widget(boss, name, tooltip), _label(label), _cmd(cmd), _hotkey(hotkey) {
}

void ButtonWidget::click() {
	if (isEnabled())
		sendCommand(_cmd, 0);
}

void ButtonWidget::handleMouseDown(int x, int y) {
	(void)x;
	(void)y;
	click();
}

void ButtonWidget::drawWidget(DialogPainter &painter, bool focused) const {
	const Common::Rect r = getAbsRect();
	drawBox(painter, r, focused && isEnabled());
	painter.text(_label, textArea(r), textColour(*this), Graphics::kTextAlignCenter);
}

// --- CheckboxWidget ---

CheckboxWidget::CheckboxWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                               const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
	: ButtonWidget(boss, name, label, tooltip, cmd, hotkey) {
}

// Replaces the button's click, so the mouse and activate() toggle too. The state flips before the
// command goes out, so a handler that asks getState() gets the new value.
void CheckboxWidget::click() {
	if (!isEnabled())
		return;
	_state = !_state;
	sendCommand(getCmd(), _state ? 1 : 0);
}

void CheckboxWidget::drawWidget(DialogPainter &painter, bool focused) const {
	const Common::Rect r = getAbsRect();
	// The box is square, never higher than the widget, and centred: in a height of 20 with a line
	// height of 12, the side is 14 and the box starts 3 below the top.
	const int side = MIN<int>(r.height(), painter.lineHeight() + 2);
	const Common::Rect box(r.left, r.top + (r.height() - side) / 2, r.left + side, r.top + (r.height() - side) / 2 + side);
	drawBox(painter, box, focused && isEnabled());
	if (getState())
		painter.fill(Common::Rect(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3), textColour(*this));
	painter.text(getLabel(), Common::Rect(box.right + 4, r.top, r.right, r.bottom), textColour(*this));
}

// --- PopUpWidget ---

PopUpWidget::PopUpWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip, uint32 cmd)
	: Widget(boss, name, tooltip), _cmd(cmd) {
}

void PopUpWidget::appendEntry(const Common::U32String &text, uint32 tag) {
	Entry e;
	e.text = text;
	// The size before the append is the new entry's index: the third entry, given no tag, gets 2.
	e.tag = tag == kNoTag ? _entries.size() : tag;
	_entries.push_back(e);
}

// The selection must go too, because getSelectedTag() and getSelectedString() use it as an index
// whenever it is not negative.
void PopUpWidget::clearEntries() {
	_entries.clear();
	_selected = -1;
}

void PopUpWidget::setSelected(int item) {
	if (item >= 0 && (uint)item < _entries.size())
		_selected = item;
}

void PopUpWidget::setSelectedTag(uint32 tag) {
	for (uint i = 0; i < _entries.size(); ++i) {
		if (_entries[i].tag == tag) {
			_selected = (int)i;
			return;
		}
	}
}

uint32 PopUpWidget::getSelectedTag() const {
	return _selected >= 0 ? _entries[_selected].tag : kNoTag;
}

Common::U32String PopUpWidget::getSelectedString() const {
	return _selected >= 0 ? _entries[_selected].text : Common::U32String();
}

void PopUpWidget::chooseEntry(int item) {
	if (!isEnabled() || item < 0 || (uint)item >= _entries.size())
		return;
	_selected = item;
	// Choosing the entry already selected sends the command again. The tag is passed by value, so
	// a handler may clear the entries.
	sendCommand(_cmd, _entries[item].tag);
}

void PopUpWidget::handleMouseDown(int x, int y) {
	(void)y;
	if (_entries.empty())
		return;
	const int n = (int)_entries.size();
	// The left third steps back, the rest forward: at width 90, x below 30 goes back. With no
	// selection (-1), back gives the last entry and forward the first.
	if (x < _w / 3)
		chooseEntry(_selected <= 0 ? n - 1 : _selected - 1);
	else
		chooseEntry(_selected + 1 >= n ? 0 : _selected + 1);
}

// Left and Right count as used even at an end where nothing changes. With no selection, Left does
// nothing and Right chooses the first entry.
bool PopUpWidget::handleKeyDown(const Common::KeyState &state) {
	if (state.keycode == Common::KEYCODE_LEFT) {
		if (_selected > 0)
			chooseEntry(_selected - 1);
		return true;
	}
	if (state.keycode == Common::KEYCODE_RIGHT) {
		if (_selected + 1 < (int)_entries.size())
			chooseEntry(_selected + 1);
		return true;
	}
	return false;
}

void PopUpWidget::activate() {
	if (!_entries.empty())
		chooseEntry(_selected + 1 >= (int)_entries.size() ? 0 : _selected + 1);
}

void PopUpWidget::drawWidget(DialogPainter &painter, bool focused) const {
	const Common::Rect r = getAbsRect();
	drawBox(painter, r, focused && isEnabled());
	const Common::Rect t = textArea(r);
	painter.text(Common::U32String("<"), t, textColour(*this), Graphics::kTextAlignLeft);
	painter.text(Common::U32String(">"), t, textColour(*this), Graphics::kTextAlignRight);
	const int arrow = painter.textWidth(Common::U32String("< "));
	painter.text(getSelectedString(), Common::Rect(t.left + arrow, t.top, MAX<int>(t.left + arrow, t.right - arrow), t.bottom),
	             textColour(*this), Graphics::kTextAlignCenter);
}

// --- ListWidget ---

ListWidget::ListWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip)
	: Widget(boss, name, tooltip) {
}

void ListWidget::setList(Common::U32StringArray lines) {
	_lines = std::move(lines);
	_selected = -1;
	_scrollPos = 0;
}

void ListWidget::setSelected(int item) {
	if (item < -1 || item >= (int)_lines.size())
		return;
	_selected = item;
	scrollToSelection();
}

int ListWidget::visibleLines() const {
	// The two pixels are the frame: height 102 with lines of 10 gives 10 lines. A height of 0
	// gives 1, so a page step still moves.
	return MAX(1, (_h - 2) / _lineHeight);
}

void ListWidget::scrollToSelection() {
	const int shown = visibleLines();
	if (_selected >= 0 && _selected < _scrollPos)
		_scrollPos = _selected;
	else if (_selected >= _scrollPos + shown)
		_scrollPos = _selected - shown + 1;
	_scrollPos = CLIP<int>(_scrollPos, 0, MAX<int>(0, (int)_lines.size() - shown));
}

// The path for user input: unlike setSelected() it clamps the index and sends a command. An
// unchanged selection sends nothing, so Up on the first line is silent.
void ListWidget::select(int item) {
	if (_lines.empty())
		return;
	item = CLIP<int>(item, 0, (int)_lines.size() - 1);
	if (item == _selected)
		return;
	setSelected(item);
	sendCommand(kListSelectionChangedCmd, (uint32)_selected);
}

void ListWidget::handleMouseDown(int x, int y) {
	(void)x;
	const int row = (y - 1) / _lineHeight;
	// Division rounds toward zero, so the frame line at y = 0 would also give row 0; the test on y
	// rules it out.
	if (y >= 1 && row < visibleLines() && _scrollPos + row < (int)_lines.size())
		select(_scrollPos + row);
}

// Only the view moves; the selection stays and may scroll out of sight.
void ListWidget::handleMouseWheel(int direction) {
	_scrollPos = CLIP<int>(_scrollPos + direction * 3, 0, MAX<int>(0, (int)_lines.size() - visibleLines()));
}

bool ListWidget::handleKeyDown(const Common::KeyState &state) {
	const int page = visibleLines();
	const int last = (int)_lines.size() - 1;
	switch (state.keycode) {
	case Common::KEYCODE_UP:
		select(_selected < 0 ? 0 : _selected - 1);
		return true;
	case Common::KEYCODE_DOWN:
		select(_selected + 1);
		return true;
	case Common::KEYCODE_PAGEUP:
		select(_selected - page);
		return true;
	case Common::KEYCODE_PAGEDOWN:
		select(_selected < 0 ? page - 1 : _selected + page);
		return true;
	case Common::KEYCODE_HOME:
		select(0);
		return true;
	case Common::KEYCODE_END:
		select(last);
		return true;
	default:
		return false;
	}
}

void ListWidget::activate() {
	if (_selected >= 0)
		sendCommand(kListItemActivatedCmd, (uint32)_selected);
}

void ListWidget::drawWidget(DialogPainter &painter, bool focused) const {
	const Common::Rect r = getAbsRect();
	painter.fill(r, kDialogWidget);
	painter.frame(r, focused ? kDialogText : kDialogBorder);
	const int shown = visibleLines();
	for (int i = 0; i < shown && _scrollPos + i < (int)_lines.size(); ++i) {
		const int item = _scrollPos + i;
		// The extra pixel skips the frame, as in handleMouseDown(); the two must agree for a click
		// to hit the line drawn there.
		const Common::Rect line(r.left + 1, r.top + 1 + i * _lineHeight, r.right - 1, r.top + 1 + (i + 1) * _lineHeight);
		if (item == _selected)
			painter.fill(line, kDialogFocus);
		painter.text(_lines[item], textArea(line), textColour(*this));
	}
}

// --- EditTextWidget ---

EditTextWidget::EditTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
                               const Common::U32String &tooltip, uint32 cmd)
	: Widget(boss, name, tooltip), _text(text), _cmd(cmd) {
}

bool EditTextWidget::handleKeyDown(const Common::KeyState &state) {
	if (state.keycode == Common::KEYCODE_BACKSPACE) {
		if (!_text.empty()) {
			_text.deleteLastChar();
			sendCommand(kEditChangedCmd, 0);
		}
		return true;
	}
	// Function keys carry codes above 255 that are no characters.
	if ((state.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_META)) ||
	    (state.keycode >= Common::KEYCODE_F1 && state.keycode <= Common::KEYCODE_F15))
		return false;
	const uint32 c = state.ascii;
	// Control codes and Return are left to the caller. Space, code 32, is typed.
	if (c < 32 || c == 127 || state.keycode == Common::KEYCODE_RETURN || state.keycode == Common::KEYCODE_KP_ENTER)
		return false;
	// In a full field the key still counts as used, but nothing changes and no command is sent.
	// setEditString() does not apply this limit.
	if (_text.size() < _maxLength) {
		_text += c;
		sendCommand(kEditChangedCmd, 0);
	}
	return true;
}

void EditTextWidget::activate() {
	sendCommand(_cmd, 0);
}

void EditTextWidget::drawWidget(DialogPainter &painter, bool focused) const {
	const Common::Rect r = getAbsRect();
	painter.fill(r, kDialogWidget);
	painter.frame(r, focused ? kDialogText : kDialogBorder);
	Common::U32String shown = _text;
	if (focused)
		shown += Common::U32String("_");
	// The end of a long text shows: characters go from its start until the rest fits.
	const Common::Rect t = textArea(r);
	// The focus mark was added to the copy, so it counts in the fit without entering _text. A
	// result of 0 means the whole text fits.
	const uint32 from = painter.font().getFittingEndStart(shown, t.width());
	painter.text(from ? shown.substr(from) : shown, t, textColour(*this));
}

// --- GraphicsWidget ---

GraphicsWidget::GraphicsWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip)
	: Widget(boss, name, tooltip) {
}

void GraphicsWidget::drawWidget(DialogPainter &painter, bool focused) const {
	(void)focused;
	if (_surface)
		painter.picture(*_surface, getAbsRect());
}

} // End of namespace GUI
