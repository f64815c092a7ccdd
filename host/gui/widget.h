#ifndef GUI_WIDGET_H
#define GUI_WIDGET_H

#include "common/array.h"
#include "common/language.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/font.h"

namespace GUI {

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

	// The children in creation order.
	const Common::Array<Widget *> &getChildren() const { return _children; }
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
	Common::Array<Widget *> _children;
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

private:
	struct Entry {
		Common::U32String text;
		uint32 tag;
	};
	Common::Array<Entry> _entries;
	int _selected = -1;
	uint32 _cmd;
};

} // End of namespace GUI

#endif
