#ifndef GUI_WIDGET_H
#define GUI_WIDGET_H

#include "common/array.h"
#include "common/keyboard.h"
#include "common/language.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/str-array.h"
#include "graphics/font.h"

namespace Graphics {
struct Surface;
}

namespace GUI {

class DialogPainter;
class Widget;

// Font styles of widget texts. Engines pass the plain numbers too (0 is the bold GUI font).
enum FontStyle {
	kFontStyleBold = 0,
	kFontStyleNormal = 1,
	kFontStyleItalic = 2,
	kFontStyleFixedNormal = 3,
	kFontStyleFixedBold = 4
};

// Anything that can hold widgets: dialogs, containers and widgets themselves.
//
// A GuiObject owns its children: destroying it destroys them (last created first). A child that
// is destroyed on its own first leaves its parent's list. Positions are relative to the parent;
// the rectangle edges follow Common::Rect (right and bottom exclusive).
class GuiObject {
public:
	explicit GuiObject(const Common::String &name = Common::String());
	GuiObject(int x, int y, int w, int h);
	virtual ~GuiObject();
	GuiObject(const GuiObject &) = delete;
	GuiObject &operator=(const GuiObject &) = delete;

	const Common::String &getName() const { return _name; }

	// Bounds, relative to the parent.
	int getRelX() const { return _x; }
	int getRelY() const { return _y; }
	int getWidth() const { return _w; }
	int getHeight() const { return _h; }
	// Bounds in screen coordinates (the parents' positions added up).
	virtual int getAbsX() const { return _x; }
	virtual int getAbsY() const { return _y; }
	void setPos(int x, int y) { _x = x; _y = y; }
	void setSize(int w, int h) { _w = w; _h = h; }
	Common::Rect getRect() const { return Common::Rect(_x, _y, _x + _w, _y + _h); }

	virtual bool isVisible() const { return true; }

	// The children in creation order (as they are now).
	Common::Array<Widget *> getChildren() const;
	// The first widget of that name among the children and their children (depth first), or null.
	Widget *findWidget(const Common::String &name) const;

	// Receives the commands of its widgets. The base passes them on to its own parent, so a
	// dialog sees the commands of widgets nested in containers.
	virtual void handleCommand(GuiObject *sender, uint32 cmd, uint32 data);

protected:
	friend class Widget;
	void addChild(Widget *w);
	void removeChild(Widget *w);
	virtual GuiObject *parentObject() const { return nullptr; }

	Common::String _name;
	int _x = 0, _y = 0, _w = 0, _h = 0;

private:
	Common::Array<Common::ScopedPtr<Widget> > _children;
};

// A widget: a named element of a dialog with a tooltip, a visibility and an enabled state.
// The boss (parent) takes ownership at construction; a null boss makes a free-standing widget
// that its creator deletes.
class Widget : public GuiObject {
public:
	Widget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String());
	Widget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String());
	~Widget() override;

	GuiObject *getBoss() const { return _boss; }

	int getAbsX() const override { return _x + (_boss ? _boss->getAbsX() : 0); }
	int getAbsY() const override { return _y + (_boss ? _boss->getAbsY() : 0); }

	const Common::U32String &getTooltip() const { return _tooltip; }
	void setTooltip(const Common::U32String &tooltip) { _tooltip = tooltip; }

	// A widget is visible when it is not hidden and its boss is visible.
	bool isVisible() const override;
	void setVisible(bool visible) { _visible = visible; }
	// A widget is enabled when it is not disabled and its boss, if a widget, is enabled.
	bool isEnabled() const;
	void setEnabled(bool enabled) { _enabled = enabled; }

	// Sends a command to the boss (no-op for command 0 or without a boss).
	void sendCommand(uint32 cmd, uint32 data);

	// --- In a shown dialog (see Dialog::handleEvent) ---
	// Whether the keyboard focus can rest on the widget (while it is visible and enabled).
	virtual bool wantsFocus() const { return false; }
	// A left click at (x, y), relative to the widget; only enabled widgets get it.
	virtual void handleMouseDown(int x, int y);
	// The mouse wheel turned over the widget: -1 up, 1 down.
	virtual void handleMouseWheel(int direction) { (void)direction; }
	// A key pressed while the widget has the focus; true when it used the key.
	virtual bool handleKeyDown(const Common::KeyState &state);
	// Return or the space bar while the widget has the focus.
	virtual void activate() {}
	// Draws the widget itself (not its children) at its screen position.
	virtual void drawWidget(DialogPainter &painter, bool focused) const;
	// The widget's rectangle on the screen.
	Common::Rect getAbsRect() const { return Common::Rect(getAbsX(), getAbsY(), getAbsX() + _w, getAbsY() + _h); }

protected:
	GuiObject *parentObject() const override { return _boss; }

private:
	friend class GuiObject;
	GuiObject *_boss;
	Common::U32String _tooltip;
	bool _visible = true;
	bool _enabled = true;
};

// A text label. align is a Graphics::TextAlign value (1 start, 2 left, 3 centre, 4 end,
// 5 right; start and end follow the reading direction), fontStyle a FontStyle value.
class StaticTextWidget : public Widget {
public:
	StaticTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
	                 const Common::U32String &tooltip = Common::U32String(), int align = Graphics::kTextAlignStart,
	                 int fontStyle = kFontStyleBold, Common::Language language = Common::UNK_LANG,
	                 bool useEllipsis = true);

	const Common::U32String &getLabel() const { return _label; }
	void setLabel(const Common::U32String &label) { _label = label; }
	Graphics::TextAlign getAlign() const { return _align; }
	void setAlign(int align) { _align = (Graphics::TextAlign)align; }
	int getFontStyle() const { return _fontStyle; }
	Common::Language getLanguage() const { return _language; }
	bool useEllipsis() const { return _useEllipsis; }

	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	Common::U32String _label;
	Graphics::TextAlign _align;
	int _fontStyle;
	Common::Language _language;
	bool _useEllipsis;
};

// A push button. click() stands for the user pressing it: when enabled it sends its command
// (data 0) to the boss.
class ButtonWidget : public Widget {
public:
	ButtonWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
	             const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0);

	const Common::U32String &getLabel() const { return _label; }
	void setLabel(const Common::U32String &label) { _label = label; }
	uint32 getCmd() const { return _cmd; }
	void setCmd(uint32 cmd) { _cmd = cmd; }
	uint8 getHotkey() const { return _hotkey; }

	virtual void click();

	// In a shown dialog a click and Return press the button.
	bool wantsFocus() const override { return true; }
	void handleMouseDown(int x, int y) override;
	void activate() override { click(); }
	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	Common::U32String _label;
	uint32 _cmd;
	uint8 _hotkey;
};

// A check box. setState only changes the state (it is what load() uses); click() stands for the
// user: when enabled it toggles the state and sends the command with the new state (1 or 0)
// as data.
class CheckboxWidget : public ButtonWidget {
public:
	CheckboxWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0, uint8 hotkey = 0);

	void setState(bool state) { _state = state; }
	bool getState() const { return _state; }
	void toggleState() { _state = !_state; }

	void click() override;

	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	bool _state = false;
};

// A pop-up list of entries, each with a tag the engine chooses.
//
// A new pop-up, and one whose entries were cleared, has no selection: getSelected() is -1 and
// getSelectedTag() is 0xFFFFFFFF. Selecting a tag or an index that no entry has leaves the
// selection as it was. An entry appended without a tag gets its index as tag. When several
// entries share a tag, selecting that tag selects the first of them.
class PopUpWidget : public Widget {
public:
	static const uint32 kNoTag = 0xFFFFFFFFu;

	PopUpWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String(),
	            uint32 cmd = 0);

	void appendEntry(const Common::U32String &text, uint32 tag = kNoTag);
	void clearEntries();
	uint numEntries() const { return _entries.size(); }
	const Common::U32String &getEntryText(uint idx) const { return _entries[idx].text; }
	uint32 getEntryTag(uint idx) const { return _entries[idx].tag; }

	void setSelected(int item);
	void setSelectedTag(uint32 tag);
	int getSelected() const { return _selected; }
	uint32 getSelectedTag() const;
	Common::U32String getSelectedString() const;

	uint32 getCmd() const { return _cmd; }

	// Stands for the user choosing an entry: when enabled and the index is valid, selects it and
	// sends the command with the entry's tag as data.
	void chooseEntry(int item);

	// In a shown dialog: Left and Right choose the entry before or after the selected one (they
	// stop at the ends); Return, and a click on the widget's right part, choose the next entry
	// (after the last one the first), a click on its left part the one before (before the
	// first one the last).
	bool wantsFocus() const override { return true; }
	void handleMouseDown(int x, int y) override;
	bool handleKeyDown(const Common::KeyState &state) override;
	void activate() override;
	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	struct Entry {
		Common::U32String text;
		uint32 tag;
	};
	Common::Array<Entry> _entries;
	int _selected = -1;
	uint32 _cmd;
};

// A list of lines of which one may be selected, scrolled so that the selected one shows.
//
// Up and Down move the selection by one line, Page Up and Page Down by the lines the list shows,
// Home and End to the first and the last; a click selects the line under the pointer. Each
// change of the selection sends kListSelectionChangedCmd with the selected line as data;
// Return sends kListItemActivatedCmd with it. The mouse wheel scrolls by three lines.
class ListWidget : public Widget {
public:
	enum {
		kListSelectionChangedCmd = 0x4C53454C, // 'LSEL'
		kListItemActivatedCmd = 0x4C414354     // 'LACT'
	};

	ListWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String());

	// Replaces the lines; the selection is cleared (-1) and the list scrolled to its top.
	void setList(Common::U32StringArray lines);
	const Common::U32StringArray &getList() const { return _lines; }
	// Selects a line (-1: none) and scrolls to it; an index past the lines is ignored. No
	// command is sent.
	void setSelected(int item);
	int getSelected() const { return _selected; }
	// The first line shown.
	int getScrollPos() const { return _scrollPos; }
	// The lines the list shows at its height (at least 1).
	int visibleLines() const;
	// Set by the dialog's layout: the height of a line.
	void setLineHeight(int h) { _lineHeight = MAX(h, 1); }

	bool wantsFocus() const override { return true; }
	void handleMouseDown(int x, int y) override;
	void handleMouseWheel(int direction) override;
	bool handleKeyDown(const Common::KeyState &state) override;
	void activate() override;
	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	void select(int item);
	void scrollToSelection();

	Common::U32StringArray _lines;
	int _selected = -1;
	int _scrollPos = 0;
	int _lineHeight = 10;
};

// A one-line text field. Typed characters (code 32 and up, but 127 and the function keys) are added at the end while
// the text is shorter than its maximum, Backspace takes the last one away; Return sends the
// field's command with no data. Each change of the text sends kEditChangedCmd.
class EditTextWidget : public Widget {
public:
	enum {
		kEditChangedCmd = 0x45434847 // 'ECHG'
	};

	EditTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
	               const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0);

	void setEditString(const Common::U32String &text) { _text = text; }
	const Common::U32String &getEditString() const { return _text; }
	void setMaxLength(uint n) { _maxLength = n; }

	bool wantsFocus() const override { return true; }
	bool handleKeyDown(const Common::KeyState &state) override;
	void activate() override;
	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	Common::U32String _text;
	uint _maxLength = 64;
	uint32 _cmd;
};

// A picture (a save's thumbnail), scaled to fit the widget; nothing is drawn without one.
class GraphicsWidget : public Widget {
public:
	GraphicsWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String());

	void setSurface(const Common::SharedPtr<Graphics::Surface> &surface) { _surface = surface; }
	const Common::SharedPtr<Graphics::Surface> &getSurface() const { return _surface; }

	void drawWidget(DialogPainter &painter, bool focused) const override;

private:
	Common::SharedPtr<Graphics::Surface> _surface;
};

} // End of namespace GUI

#endif
