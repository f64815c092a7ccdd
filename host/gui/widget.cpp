#include "gui/widget.h"

namespace GUI {

// --- GuiObject ---

GuiObject::GuiObject(const Common::String &name) : _name(name) {
}

GuiObject::GuiObject(int x, int y, int w, int h) : _x(x), _y(y), _w(w), _h(h) {
}

GuiObject::~GuiObject() {
	// Last created first; each child is detached before it goes so it does not look for us.
	while (!_children.empty()) {
		Widget *w = _children.back();
		_children.pop_back();
		w->_boss = nullptr;
		delete w;
	}
}

Widget *GuiObject::findWidget(const Common::String &name) const {
	for (Widget *w : _children) {
		if (w->getName() == name)
			return w;
		if (Widget *inner = w->findWidget(name))
			return inner;
	}
	return nullptr;
}

void GuiObject::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	if (GuiObject *parent = parentObject())
		parent->handleCommand(sender, cmd, data);
}

void GuiObject::addChild(Widget *w) {
	_children.push_back(w);
}

void GuiObject::removeChild(Widget *w) {
	for (uint i = 0; i < _children.size(); ++i) {
		if (_children[i] == w) {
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
	const Widget *bossWidget = dynamic_cast<const Widget *>(_boss);
	return !bossWidget || bossWidget->isEnabled();
}

void Widget::sendCommand(uint32 cmd, uint32 data) {
	if (cmd != 0 && _boss)
		_boss->handleCommand(this, cmd, data);
}

// --- StaticTextWidget ---

StaticTextWidget::StaticTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                                   const Common::U32String &tooltip, int align, int fontStyle,
                                   Common::Language language, bool useEllipsis)
	: Widget(boss, name, tooltip), _label(label), _align((Graphics::TextAlign)align), _fontStyle(fontStyle),
	  _language(language), _useEllipsis(useEllipsis) {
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

// --- CheckboxWidget ---

CheckboxWidget::CheckboxWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                               const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
	: ButtonWidget(boss, name, label, tooltip, cmd, hotkey) {
}

void CheckboxWidget::click() {
	if (!isEnabled())
		return;
	_state = !_state;
	sendCommand(getCmd(), _state ? 1 : 0);
}

// --- PopUpWidget ---

PopUpWidget::PopUpWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip, uint32 cmd)
	: Widget(boss, name, tooltip), _cmd(cmd) {
}

void PopUpWidget::appendEntry(const Common::U32String &text, uint32 tag) {
	Entry e;
	e.text = text;
	e.tag = tag == kNoTag ? _entries.size() : tag;
	_entries.push_back(e);
}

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
	sendCommand(_cmd, _entries[item].tag);
}

} // End of namespace GUI
