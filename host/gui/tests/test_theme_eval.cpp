/*
 * Checks that ThemeEval records layout descriptions faithfully. Chained add and close calls build
 * a tree for each named dialog, which the tests read back as indented text from dump or as nodes
 * from getDialog. Layout variables follow the resolution class and scale kept in g_gui, so the
 * test that changes these does it through GuiScale. Call sequences with a mistake in them must
 * still leave a usable record, along with one warning and a false isWellFormed.
 */
#include <gtest/gtest.h>

#include "gui/dialogs.h"
#include "gui/theme-eval.h"
#include "testing/testing.h"

using namespace GUI;
using Common::String;

namespace {

// Restores the GUI's resolution class and scale after a test changed them.
class GuiScale {
public:
	// Sets both values for the lifetime of the object. The destructor returns to fixed ones,
	// normal resolution and scale 1.0, rather than to those it found, so two of these are not to
	// be nested.
	GuiScale(bool lowres, float scale) {
		g_gui.setLowresGUI(lowres);
		g_gui.setScaleFactor(scale);
	}
	~GuiScale() {
		g_gui.setLowresGUI(false);
		g_gui.setScaleFactor(1.0f);
	}
};

} // End of anonymous namespace

TEST(ThemeEval, RecordsNestedLayoutsWithPaddingOnTheOpenLayout) {
	// A page with a label and pop-up row over three check boxes; the paddings given after a
	// widget belong to the layout around it, and the last one given wins.
	ThemeEval eval;
	// addPadding acts on the innermost open layout. The row first gets 0,30,0,0, then 10,0,0,0
	// after its label, and keeps the latter. Once the row is closed the calls reach the vertical
	// layout, where 0,0,12,0 replaces 0,0,10,0.
	eval.addDialog("PadPage", "GameOptions", -1, -1, 0)
		.addLayout(ThemeLayout::kLayoutVertical, -1, 0)
		.addLayout(ThemeLayout::kLayoutHorizontal, -1, 0)
		.addPadding(0, 30, 0, 0)
		.addWidget("RemapLabel", "OptionsLabel", -1, -1, 1, true)
		.addPadding(10, 0, 0, 0)
		.addSpace(10)
		.addWidget("RemapPopup", "PopupWidget", -1, -1, 1, true)
		.closeLayout()
		.addPadding(0, 0, 10, 0)
		.addWidget("MonoBox", "Checkbox", -1, -1, 1, true)
		.addPadding(0, 0, 12, 0)
		.addWidget("GunBox", "Checkbox", 80, 20, 3, false)
		.closeLayout()
		.closeDialog();
	EXPECT_TRUE(eval.isWellFormed());
	// Padding is printed on the line of its layout although it was given after the children, and
	// the final true or false of addWidget appears as rtl or ltr.
	EXPECT_EQ(String("dialog PadPage over GameOptions size -1x-1 inset 0\n"
	                 "  layout vertical spacing -1 align 0 padding 0,0,12,0\n"
	                 "    layout horizontal spacing -1 align 0 padding 10,0,0,0\n"
	                 "      widget RemapLabel type OptionsLabel size -1x-1 align 1 rtl\n"
	                 "      space 10\n"
	                 "      widget RemapPopup type PopupWidget size -1x-1 align 1 rtl\n"
	                 "    widget MonoBox type Checkbox size -1x-1 align 1 rtl\n"
	                 "    widget GunBox type Checkbox size 80x20 align 3 ltr\n"),
	          eval.dump("PadPage"));
	// An unknown name gives an empty string, which can't be mistaken for a dialog without content,
	// as that still has its header line.
	EXPECT_EQ(String(), eval.dump("NoSuchPage"));
}

TEST(ThemeEval, WidgetTypeNames) {
	struct Case {
		const char *type;
		ThemeWidgetType kind;
	} cases[] = {
		{ "PopUp", kWidgetTypePopUp },
		{ "PopupWidget", kWidgetTypePopUp },
		{ "Checkbox", kWidgetTypeCheckbox },
		{ "OptionsLabel", kWidgetTypeOptionsLabel },
		{ "", kWidgetTypeNone },
		{ "popup", kWidgetTypeOther },  // type names are case-sensitive
		{ "Gauge", kWidgetTypeOther },
	};
	ThemeEval eval;
	eval.addDialog("Types", "");
	// The prefix gives each widget a name of its own, and a non-empty one for the case whose type
	// is empty.
	for (const Case &c : cases)
		eval.addWidget(String("w_") + c.type, c.type);
	eval.closeDialog();
	const ThemeLayoutNode *d = eval.getDialog("Types");
	ASSERT_NE(nullptr, d);
	for (const Case &c : cases) {
		const ThemeLayoutNode *w = d->findWidget(String("w_") + c.type);
		ASSERT_NE(nullptr, w) << c.type;
		EXPECT_EQ(c.kind, w->widgetType) << c.type;
		// An unknown type such as "Gauge" is still readable from the node, although its kind is
		// only kWidgetTypeOther.
		EXPECT_EQ(String(c.type), w->type);  // kept as given
	}
}

// Built-in values are multiplied by the scale and cut to whole numbers: the low-resolution label
// width 75 at 1.25 is 93.75 and becomes 93. Values set with setVar are returned as they are, so 90
// stays 90 at scale 2 while the built-in spacing 10 becomes 20.
TEST(ThemeEval, VariablesFollowResolutionAndScale) {
	struct Case {
		bool lowres;
		float scale;
		int optionsLabelWidth;  // -1: not set
		int gameLabelWidth;     // -1: not set
		int wantGameLabel, wantSpacing, wantLine;
	} cases[] = {
		{ false, 1.0f, -1, -1, 110, 10, 16 },
		{ true, 1.0f, -1, -1, 75, 6, 12 },
		{ false, 1.5f, -1, -1, 165, 15, 24 },
		{ true, 1.25f, -1, -1, 93, 7, 15 },  // 6 x 1.25 = 7.5 is truncated
		{ false, 1.0f, 140, -1, 140, 10, 16 },  // the game label width falls back to the set one
		{ false, 2.0f, 140, 90, 90, 20, 32 },   // its own value wins; set values are not scaled
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "lowres " << c.lowres << " scale " << c.scale);
		// Set before the evaluator is built, so the scale is in force both then and at each
		// lookup.
		GuiScale scale(c.lowres, c.scale);
		ThemeEval eval;
		if (c.optionsLabelWidth >= 0)
			eval.setVar("Globals.OptionsLabel.Width", c.optionsLabelWidth);
		if (c.gameLabelWidth >= 0)
			eval.setVar("Globals.GameOptionsLabel.Width", c.gameLabelWidth);
		EXPECT_EQ(c.wantGameLabel, eval.getVar("Globals.GameOptionsLabel.Width"));
		// The fallback -5 must not be used here, because the variable has a built-in value.
		EXPECT_EQ(c.wantSpacing, eval.getVar("Globals.GameOptions.Spacing", -5));
		EXPECT_EQ(c.wantLine, eval.getVar("Globals.Line.Height"));
		EXPECT_EQ(-5, eval.getVar("Globals.NoSuch.Thing", -5));
		// Asking for a missing variable with a fallback must not create it.
		EXPECT_FALSE(eval.hasVar("Globals.NoSuch.Thing"));
	}
}

TEST(ThemeEval, RepairsMalformedSequences) {
	struct Case {
		const char *what;
		// A plain function pointer is enough, as the lambdas in the table capture nothing.
		void (*calls)(ThemeEval &);
		const char *dialog;
		const char *dump;
	} cases[] = {
		{ "widget outside a dialog is dropped",
		  [](ThemeEval &e) { e.addWidget("lost", "Checkbox").addDialog("D", "").addSpace(4).closeDialog(); },
		  "D", "dialog D over  size -1x-1 inset 0\n  space 4\n" },
		{ "closing a layout that is not open",
		  [](ThemeEval &e) { e.addDialog("D", "").closeLayout().addSpace(4).closeDialog(); },
		  "D", "dialog D over  size -1x-1 inset 0\n  space 4\n" },
		{ "a dialog closed with a layout open keeps it",
		  [](ThemeEval &e) { e.addDialog("D", "").addLayout(1).addSpace(4).closeDialog(); },
		  "D", "dialog D over  size -1x-1 inset 0\n  layout vertical spacing -1 align 0\n    space 4\n" },
		{ "a new dialog ends the open one",
		  [](ThemeEval &e) { e.addDialog("D", "").addSpace(4).addDialog("E", "").closeDialog(); },
		  "D", "dialog D over  size -1x-1 inset 0\n  space 4\n" },
		{ "unknown layout type",
		  [](ThemeEval &e) { e.addDialog("D", "").addLayout(7).closeLayout().closeDialog(); },
		  "D", "dialog D over  size -1x-1 inset 0\n  layout unknown spacing -1 align 0\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// In place before the calls, so it catches what they warn about. Each sequence holds one
		// mistake, hence the single message expected.
		Testing::WarningLog log("Layout:");
		ThemeEval eval;
		c.calls(eval);
		EXPECT_FALSE(eval.isWellFormed());
		EXPECT_EQ(1u, log.messages.size());
		EXPECT_EQ(String(c.dump), eval.dump(c.dialog));
	}

	// A dialog described again under the same name replaces the first record.
	ThemeEval eval;
	// Only the second space is left in the dump. Describing a dialog twice does not count as
	// malformed, unlike starting one while another is still open.
	eval.addDialog("D", "").addSpace(1).closeDialog();
	eval.addDialog("D", "").addSpace(2).closeDialog();
	EXPECT_TRUE(eval.isWellFormed());
	EXPECT_EQ(String("dialog D over  size -1x-1 inset 0\n  space 2\n"), eval.dump("D"));
}
