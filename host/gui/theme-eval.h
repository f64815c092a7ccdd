#ifndef GUI_THEME_EVAL_H
#define GUI_THEME_EVAL_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/str.h"
#include "graphics/font.h"

namespace GUI {

// Layout kinds and item alignments as the layout calls take them.
struct ThemeLayout {
	enum LayoutType {
		kLayoutMain = 0,
		kLayoutVertical = 1,
		kLayoutHorizontal = 2
	};
	enum ItemAlign {
		kItemAlignStart = 0,
		kItemAlignCenter = 1,
		kItemAlignEnd = 2,
		kItemAlignStretch = 3
	};
};

// The kind of a layout widget, from its type name. "PopUp" and "PopupWidget" are two names of
// the same pop-up kind. An empty type means a widget sized only by the call; an unknown name is
// kept as given with kind kWidgetTypeOther.
enum ThemeWidgetType {
	kWidgetTypeNone = 0,
	kWidgetTypeOptionsLabel,
	kWidgetTypePopUp,
	kWidgetTypeCheckbox,
	kWidgetTypeButton,
	kWidgetTypeRadiobutton,
	kWidgetTypeSlider,
	kWidgetTypeEditText,
	kWidgetTypeOther
};

ThemeWidgetType parseThemeWidgetType(const Common::String &type);

// One element of a recorded layout. Dialogs and layouts hold their elements in call order.
struct ThemeLayoutNode {
	enum Kind { kDialog, kLayout, kWidget, kSpace };

	Kind kind = kDialog;
	Common::String name;          // dialog or widget name
	Common::String overlays;      // dialog: the layout it is drawn over
	Common::String type;          // widget: the type name as given
	ThemeWidgetType widgetType = kWidgetTypeNone;
	int width = -1, height = -1;  // dialog and widget; -1 = the default
	int inset = 0;                // dialog
	int layoutType = 0;           // layout: a ThemeLayout::LayoutType value
	int spacing = -1;             // layout
	int itemAlign = 0;            // layout: a ThemeLayout::ItemAlign value
	int textAlign = Graphics::kTextAlignStart;  // widget: a Graphics::TextAlign value
	bool useRTL = true;           // widget: mirrored for right-to-left languages
	int size = 0;                 // space; -1 = a flexible space
	bool hasPadding = false;      // dialog and layout
	int padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
	Common::Array<Common::ScopedPtr<ThemeLayoutNode> > children;

	ThemeLayoutNode() {}
	~ThemeLayoutNode();
	ThemeLayoutNode(const ThemeLayoutNode &) = delete;
	ThemeLayoutNode &operator=(const ThemeLayoutNode &) = delete;

	// The first widget of that name below this node (depth first), or null.
	const ThemeLayoutNode *findWidget(const Common::String &widgetName) const;
};

// Records the layouts that dialogs and options pages describe, and answers the theme's
// variables.
//
// Every call returns *this so calls can be chained. A dialog opens with addDialog and ends with
// closeDialog; layouts nest with addLayout/closeLayout inside it. addPadding sets the padding of
// the innermost open layout (of the dialog when no layout is open); a later call replaces an
// earlier one. Malformed sequences (an element outside a dialog, closing what is not open, a
// dialog ended with layouts still open) are repaired as well as possible, logged as warnings
// and make isWellFormed() false.
//
// Adding a dialog under a name already recorded replaces the earlier record.
class ThemeEval {
public:
	ThemeEval();
	~ThemeEval();
	ThemeEval(const ThemeEval &) = delete;
	ThemeEval &operator=(const ThemeEval &) = delete;

	ThemeEval &addDialog(const Common::String &name, const Common::String &overlays, int16 maxWidth = -1,
	                     int16 maxHeight = -1, int16 inset = 0);
	ThemeEval &addLayout(int type, int spacing = -1, int itemAlign = ThemeLayout::kItemAlignStart);
	ThemeEval &addPadding(int16 left, int16 right, int16 top, int16 bottom);
	ThemeEval &addWidget(const Common::String &name, const Common::String &type, int w = -1, int h = -1,
	                     int textAlign = Graphics::kTextAlignStart, bool useRTL = true);
	ThemeEval &addSpace(int size = -1);
	ThemeEval &closeLayout();
	ThemeEval &closeDialog();

	// The recorded dialog of that name, or null.
	const ThemeLayoutNode *getDialog(const Common::String &name) const;
	bool hasDialog(const Common::String &name) const { return getDialog(name) != nullptr; }
	// A readable text of a recorded dialog, one element a line, two blanks per nesting level:
	//   dialog Name over Overlay size -1x-1 inset 0
	//     layout vertical spacing 5 align 0 padding 0,0,0,0
	//       widget label type OptionsLabel size -1x-1 align 1 rtl
	//       space 10
	// Layouts show padding only when they got one; widgets end with "rtl" or "ltr".
	Common::String dump(const Common::String &dialogName) const;
	bool isWellFormed() const { return _wellFormed; }
	// Forgets every recorded dialog (the variables stay).
	void reset();

	// Theme variables. A variable that was set answers its value. Otherwise these have built-in
	// values, scaled by the GUI's scale factor (truncated) and smaller on a low-resolution GUI:
	//   Globals.OptionsLabel.Width     110 (low resolution 75)
	//   Globals.GameOptionsLabel.Width Globals.OptionsLabel.Width
	//   Globals.GameOptions.Spacing    10 (low resolution 6)
	//   Globals.Line.Height            16 (low resolution 12)
	//   Globals.Button.Width/Height, Globals.PopUp.Height, Globals.Checkbox.Height
	// Anything else answers def.
	int getVar(const Common::String &name, int def = 0) const;
	bool hasVar(const Common::String &name) const;
	void setVar(const Common::String &name, int value);

private:
	ThemeLayoutNode *current() const;
	ThemeLayoutNode *addChild(ThemeLayoutNode::Kind kind, const char *call);
	void problem(const char *what);
	bool builtInVar(const Common::String &name, int &value) const;

	typedef Common::HashMap<Common::String, Common::ScopedPtr<ThemeLayoutNode>, Common::CaseSensitiveString_Hash,
	                        Common::CaseSensitiveString_EqualTo> DialogMap;
	DialogMap _dialogs;
	Common::ScopedPtr<ThemeLayoutNode> _openDialog;   // being recorded; not yet in _dialogs
	Common::Array<ThemeLayoutNode *> _openLayouts;
	bool _wellFormed = true;

	typedef Common::HashMap<Common::String, int, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> VarMap;
	VarMap _vars;
};

} // End of namespace GUI

#endif
