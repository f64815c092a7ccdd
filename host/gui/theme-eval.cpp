/*
 * Records dialog descriptions as trees of nodes and answers named theme variables. Chained calls
 * add nodes under current(), which is the top of _openLayouts or else the open dialog;
 * closeDialog() then moves the whole tree into _dialogs, where getDialog() and dump() find it.
 * _openLayouts holds borrowed pointers into the tree that _openDialog owns, so it may have entries
 * only while a dialog is open. Variables are separate: a value that was set comes first, then a
 * built-in one scaled for the GUI.
 */
#include "gui/theme-eval.h"

#include "common/textconsole.h"
#include "gui/dialogs.h"

namespace GUI {

ThemeWidgetType parseThemeWidgetType(const Common::String &type) {
	static const struct {
		const char *name;
		ThemeWidgetType kind;
	} kTypes[] = {
		{ "OptionsLabel", kWidgetTypeOptionsLabel },
		{ "PopUp", kWidgetTypePopUp },
		{ "PopupWidget", kWidgetTypePopUp },
		{ "Checkbox", kWidgetTypeCheckbox },
		{ "Button", kWidgetTypeButton },
		{ "Radiobutton", kWidgetTypeRadiobutton },
		{ "Slider", kWidgetTypeSlider },
		{ "EditTextWidget", kWidgetTypeEditText },
	};
	if (type.empty())
		return kWidgetTypeNone;
	// The comparison is case-sensitive, so "PopUp" gives kWidgetTypePopUp while "popup" falls
	// through to kWidgetTypeOther.
	for (const auto &t : kTypes) {
		if (type == t.name)
			return t.kind;
	}
	return kWidgetTypeOther;
}

ThemeLayoutNode::~ThemeLayoutNode() {
}

// A child is tested before its own subtree, and that subtree before the next sibling, so with
// duplicate names the widget added first wins.
const ThemeLayoutNode *ThemeLayoutNode::findWidget(const Common::String &widgetName) const {
	for (const Common::ScopedPtr<ThemeLayoutNode> &n : children) {
		if (n->kind == kWidget && n->name == widgetName)
			return n.get();
		if (const ThemeLayoutNode *inner = n->findWidget(widgetName))
			return inner;
	}
	return nullptr;
}

ThemeEval::ThemeEval() {
}

ThemeEval::~ThemeEval() {
	reset();
}

// Also drops a dialog still being recorded. The layout pointers must go with it because they point
// into its tree.
void ThemeEval::reset() {
	_dialogs.clear();
	_openDialog.reset();
	_openLayouts.clear();
	_wellFormed = true;
}

// The flag stays false through later correct calls; only reset() sets it back.
void ThemeEval::problem(const char *what) {
	_wellFormed = false;
	warning("Layout: %s", what);
}

ThemeLayoutNode *ThemeEval::current() const {
	if (!_openLayouts.empty())
		return _openLayouts.back();
	return _openDialog.get();
}

ThemeLayoutNode *ThemeEval::addChild(ThemeLayoutNode::Kind kind, const char *call) {
	ThemeLayoutNode *parent = current();
	if (!parent) {
		problem(Common::String::format("%s outside a dialog is ignored", call).c_str());
		return nullptr;
	}
	// The parent owns the node and the caller gets a borrowed pointer. It stays valid while the
	// array grows, since only the owning pointers move, not the nodes.
	ThemeLayoutNode *n = new ThemeLayoutNode();
	n->kind = kind;
	parent->children.push_back(Common::ScopedPtr<ThemeLayoutNode>(n));
	return n;
}

ThemeEval &ThemeEval::addDialog(const Common::String &name, const Common::String &overlays, int16 maxWidth,
                                int16 maxHeight, int16 inset) {
	// An unclosed dialog is recorded as far as it got. The message needs its name, so it comes
	// before closeDialog() moves the node out.
	if (_openDialog) {
		problem(Common::String::format("dialog %s opened before %s was closed", name.c_str(),
		                               _openDialog->name.c_str()).c_str());
		closeDialog();
	}
	_openDialog.reset(new ThemeLayoutNode());
	_openDialog->kind = ThemeLayoutNode::kDialog;
	_openDialog->name = name;
	_openDialog->overlays = overlays;
	_openDialog->width = maxWidth;
	_openDialog->height = maxHeight;
	_openDialog->inset = inset;
	return *this;
}

// An unknown type is reported but still recorded and opened, so that its closeLayout() closes this
// layout and not an outer one. Type 0, for example, warns and shows as "unknown" in a dump.
ThemeEval &ThemeEval::addLayout(int type, int spacing, int itemAlign) {
	if (type != ThemeLayout::kLayoutVertical && type != ThemeLayout::kLayoutHorizontal)
		problem(Common::String::format("unknown layout type %d", type).c_str());
	ThemeLayoutNode *n = addChild(ThemeLayoutNode::kLayout, "addLayout");
	if (n) {
		n->layoutType = type;
		n->spacing = spacing;
		n->itemAlign = itemAlign;
		_openLayouts.push_back(n);
	}
	return *this;
}

ThemeEval &ThemeEval::addPadding(int16 left, int16 right, int16 top, int16 bottom) {
	ThemeLayoutNode *n = current();
	if (!n) {
		problem("addPadding outside a dialog is ignored");
		return *this;
	}
	// The target depends on the moment of the call: after closeLayout() the padding goes to the
	// enclosing layout or dialog.
	n->hasPadding = true;
	n->padLeft = left;
	n->padRight = right;
	n->padTop = top;
	n->padBottom = bottom;
	return *this;
}

ThemeEval &ThemeEval::addWidget(const Common::String &name, const Common::String &type, int w, int h,
                                int textAlign, bool useRTL) {
	ThemeLayoutNode *n = addChild(ThemeLayoutNode::kWidget, "addWidget");
	if (n) {
		n->name = name;
		n->type = type;
		n->widgetType = parseThemeWidgetType(type);
		n->width = w;
		n->height = h;
		n->textAlign = textAlign;
		n->useRTL = useRTL;
	}
	return *this;
}

ThemeEval &ThemeEval::addSpace(int size) {
	ThemeLayoutNode *n = addChild(ThemeLayoutNode::kSpace, "addSpace");
	if (n)
		n->size = size;
	return *this;
}

ThemeEval &ThemeEval::closeLayout() {
	if (_openLayouts.empty())
		problem("closeLayout without an open layout");
	else
		_openLayouts.pop_back();
	return *this;
}

ThemeEval &ThemeEval::closeDialog() {
	if (!_openDialog) {
		problem("closeDialog without an open dialog");
		return *this;
	}
	// Entries left here would make current() return a layout of the finished dialog, and elements
	// of the next one would land there.
	if (!_openLayouts.empty()) {
		problem(Common::String::format("dialog %s closed with open layouts", _openDialog->name.c_str()).c_str());
		_openLayouts.clear();
	}
	// Replaces (and frees) an earlier dialog of the same name.
	const Common::String name = _openDialog->name;
	// The move leaves _openDialog empty, which is how later calls see that no dialog is open.
	_dialogs[name] = std::move(_openDialog);
	return *this;
}

// A dialog still open is not found. The map keeps ownership, so the pointer is valid until a
// dialog of the same name is closed or reset() runs.
const ThemeLayoutNode *ThemeEval::getDialog(const Common::String &name) const {
	DialogMap::const_iterator it = _dialogs.find(name);
	return it == _dialogs.end() ? nullptr : it->second.get();
}

namespace {

void dumpNode(const ThemeLayoutNode &n, int depth, Common::String &out) {
	out += Common::String(depth * 2, ' ');
	switch (n.kind) {
	case ThemeLayoutNode::kDialog:
		out += Common::String::format("dialog %s over %s size %dx%d inset %d", n.name.c_str(), n.overlays.c_str(),
		                              n.width, n.height, n.inset);
		break;
	case ThemeLayoutNode::kLayout:
		out += Common::String::format("layout %s spacing %d align %d",
		                              n.layoutType == ThemeLayout::kLayoutVertical ? "vertical" :
		                              n.layoutType == ThemeLayout::kLayoutHorizontal ? "horizontal" : "unknown",
		                              n.spacing, n.itemAlign);
		break;
	case ThemeLayoutNode::kWidget:
		out += Common::String::format("widget %s type %s size %dx%d align %d %s", n.name.c_str(),
		                              n.type.empty() ? "-" : n.type.c_str(), n.width, n.height, n.textAlign,
		                              n.useRTL ? "rtl" : "ltr");
		break;
	case ThemeLayoutNode::kSpace:
		out += Common::String::format("space %d", n.size);
		break;
	}
	if (n.hasPadding)
		out += Common::String::format(" padding %d,%d,%d,%d", n.padLeft, n.padRight, n.padTop, n.padBottom);
	out += '\n';
	for (const Common::ScopedPtr<ThemeLayoutNode> &c : n.children)
		dumpNode(*c, depth + 1, out);
}

} // End of anonymous namespace

Common::String ThemeEval::dump(const Common::String &dialogName) const {
	Common::String out;
	if (const ThemeLayoutNode *d = getDialog(dialogName))
		dumpNode(*d, 0, out);
	return out;
}

bool ThemeEval::builtInVar(const Common::String &name, int &value) const {
	const bool lowres = g_gui.lowresGUI();
	int base;
	if (name.equalsIgnoreCase("Globals.GameOptionsLabel.Width")) {
		// Goes back through getVar(), so an option label width that was set applies here too. A
		// built-in result is already scaled, hence the return before the scaling below.
		value = getVar("Globals.OptionsLabel.Width");
		return true;
	}
	if (name.equalsIgnoreCase("Globals.OptionsLabel.Width"))
		base = lowres ? 75 : 110;
	else if (name.equalsIgnoreCase("Globals.GameOptions.Spacing"))
		base = lowres ? 6 : 10;
	else if (name.equalsIgnoreCase("Globals.Line.Height"))
		base = lowres ? 12 : 16;
	else if (name.equalsIgnoreCase("Globals.Button.Width"))
		base = lowres ? 72 : 108;
	else if (name.equalsIgnoreCase("Globals.Button.Height"))
		base = lowres ? 16 : 24;
	else if (name.equalsIgnoreCase("Globals.PopUp.Height"))
		base = lowres ? 16 : 20;
	else if (name.equalsIgnoreCase("Globals.Checkbox.Height"))
		base = lowres ? 14 : 16;
	else
		return false;
	// For example, 75 at a factor of 1.5 is 112.5 and becomes 112.
	value = (int)(base * g_gui.getScaleFactor());
	return true;
}

int ThemeEval::getVar(const Common::String &name, int def) const {
	int value;
	if (_vars.tryGetVal(name, value))
		return value;
	if (builtInVar(name, value))
		return value;
	return def;
}

bool ThemeEval::hasVar(const Common::String &name) const {
	int value;
	return _vars.contains(name) || builtInVar(name, value);
}

// Names that differ only in case share one entry, and a set value hides the built-in one.
void ThemeEval::setVar(const Common::String &name, int value) {
	_vars[name] = value;
}

} // End of namespace GUI
