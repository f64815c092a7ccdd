/*
 * Checks the widget tree, pop-up selection and an options page built on them. A CommandLog stands
 * at the root in place of a dialog: widgets attach themselves to the parent they are given, are
 * freed with it, and send their commands up to it. SpeedPage is a sample page that loads its
 * widgets from a ConfMan domain, saves them back and describes its layout to a ThemeEval.
 */
#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "gui/options-container.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

using namespace GUI;
using Common::String;
using Common::U32String;

namespace {

// Collects the commands that reach it.
class CommandLog : public GuiObject {
public:
	// Holds the sender's name instead of a pointer, so an entry does not depend on the widget
	// still being there.
	struct Cmd {
		String sender;
		uint32 cmd, data;
	};
	Common::Array<Cmd> cmds;
	// A command without a sender is recorded with an empty name.
	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override {
		cmds.push_back({ sender ? sender->getName() : String(), cmd, data });
	}
};

const uint32 kHintsCmd = 0x48494E54;     // 'HINT'
const uint32 kFastCmd = 0x46415354;       // 'FAST'

// A settings page made the way an engine makes one: a label, a pop-up of speeds tagged with
// their values, and two check boxes with commands.
class SpeedPage : public OptionsContainerWidget {
public:
	// The widgets are given to widgetsBoss(), which owns them from then on; the label needs no
	// member for that reason. The part of each name before the dot is the layout's name, and the
	// part after it is what defineLayout uses.
	SpeedPage(GuiObject *boss, const String &name, const String &domain)
		: OptionsContainerWidget(boss, name, "SpeedPageDialog", domain) {
		new StaticTextWidget(widgetsBoss(), "SpeedPageDialog.speedLabel", U32String("Speed:"), U32String(),
		                     Graphics::kTextAlignRight, kFontStyleBold, Common::UNK_LANG, true);
		_speed = new PopUpWidget(widgetsBoss(), "SpeedPageDialog.speed", U32String("How fast the game runs"));
		// The number is the tag, which is what goes into the configuration; the position in the
		// list is separate. "Slow" is entry 0 with tag 10.
		_speed->appendEntry(U32String("Slow"), 10);
		_speed->appendEntry(U32String("Normal"), 20);
		_speed->appendEntry(U32String("Fast"), 30);
		_hints = new CheckboxWidget(widgetsBoss(), "SpeedPageDialog.hints", U32String("Show hints"),
		                                U32String(), kHintsCmd);
		_fast = new CheckboxWidget(widgetsBoss(), "SpeedPageDialog.fastMode", U32String("Fast mode"), U32String(),
		                           kFastCmd);
	}

	// Selects 20 first because setSelectedTag ignores a tag that no entry has. A stored 25
	// therefore leaves "Normal" selected; without the first call nothing would be.
	void load() override {
		_speed->setSelectedTag(20);
		if (ConfMan.hasKey("speed", _domain))
			_speed->setSelectedTag(ConfMan.getInt("speed", _domain));
		// An absent key reads as false, so the check boxes need no default of their own.
		_hints->setState(ConfMan.getBool("show_hints", _domain));
		_fast->setState(ConfMan.getBool("fast_mode", _domain));
	}

	bool save() override {
		// Stores the tag, not the index, so choosing the first entry writes 10 and not 0. Giving
		// _domain with each key keeps the values out of the other domains.
		ConfMan.setInt("speed", (int)_speed->getSelectedTag(), _domain);
		ConfMan.setBool("show_hints", _hints->getState(), _domain);
		ConfMan.setBool("fast_mode", _fast->getState(), _domain);
		return true;
	}

	// Widgets are named here without the "SpeedPageDialog." prefix, as the dialog name supplies
	// it. Sizes come from theme variables, so the page follows resolution and scale; -1 is used
	// where the page fixes no size.
	void defineLayout(ThemeEval &layouts, const String &layoutName, const String &overlayedLayout) const override {
		int labelWidth = layouts.getVar("Globals.GameOptionsLabel.Width");
		int spacing = layouts.getVar("Globals.GameOptions.Spacing");
		int lineHeight = layouts.getVar("Globals.Line.Height");
		layouts.addDialog(layoutName, overlayedLayout, -1, -1, 0)
			.addLayout(ThemeLayout::kLayoutVertical, 5, ThemeLayout::kItemAlignStart)
			.addPadding(0, 0, 0, 0)
			.addLayout(ThemeLayout::kLayoutHorizontal, spacing, ThemeLayout::kItemAlignCenter)
			.addWidget("speedLabel", "", labelWidth, lineHeight, Graphics::kTextAlignEnd, true)
			.addWidget("speed", "PopUp", -1, -1, Graphics::kTextAlignStart, true)
			.closeLayout()
			.addWidget("hints", "Checkbox", -1, -1, Graphics::kTextAlignStart, true)
			.addSpace(10)
			.addWidget("fastMode", "Checkbox", -1, -1, Graphics::kTextAlignStart, false)
			.closeLayout()
			.closeDialog();
	}

	PopUpWidget *_speed;
	CheckboxWidget *_hints, *_fast;
};

// Gives each test an empty game domain and removes it afterwards, as ConfMan is shared by the
// whole program.
class SpeedPageTest : public ::testing::Test {
protected:
	void SetUp() override { ConfMan.addGameDomain("pagegame"); }
	void TearDown() override { ConfMan.removeGameDomain("pagegame"); }
};

} // End of anonymous namespace

TEST_F(SpeedPageTest, LoadsFromTheDomainAndSavesBack) {
	struct Case {
		const char *speed, *hints, *fastMode;  // null: key absent
		uint32 shownSpeed;
		bool shownHints, shownFast;
	} cases[] = {
		{ nullptr, nullptr, nullptr, 20, false, false },  // nothing set: the page's defaults
		{ "30", "true", "false", 30, true, false },
		{ "10", "no", "yes", 10, false, true },
		{ "25", nullptr, "1", 20, false, true },           // a speed no entry has keeps the default
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "speed " << (c.speed ? c.speed : "-"));
		// Removing and adding the domain empties it. The previous case's save wrote all three
		// keys, which would otherwise show up where this case has null.
		ConfMan.removeGameDomain("pagegame");
		ConfMan.addGameDomain("pagegame");
		if (c.speed)
			ConfMan.set("speed", c.speed, "pagegame");
		if (c.hints)
			ConfMan.set("show_hints", c.hints, "pagegame");
		if (c.fastMode)
			ConfMan.set("fast_mode", c.fastMode, "pagegame");

		CommandLog dialog;
		// Owned by dialog, so it is freed at the end of this pass without a delete.
		SpeedPage *page = new SpeedPage(&dialog, "page", "pagegame");
		page->load();
		EXPECT_EQ(c.shownSpeed, page->_speed->getSelectedTag());
		EXPECT_EQ(c.shownHints, page->_hints->getState());
		EXPECT_EQ(c.shownFast, page->_fast->getState());

		// The user changes everything, then confirms.
		page->_speed->chooseEntry(0);
		// A click flips the state and sends the command, so these two lines account for both
		// entries expected in dialog.cmds.
		page->_hints->click();
		page->_fast->click();
		EXPECT_TRUE(page->save());
		EXPECT_EQ(10, ConfMan.getInt("speed", "pagegame"));
		EXPECT_EQ(!c.shownHints, ConfMan.getBool("show_hints", "pagegame"));
		EXPECT_EQ(!c.shownFast, ConfMan.getBool("fast_mode", "pagegame"));
		// Other domains are not touched.
		EXPECT_FALSE(ConfMan.hasKey("speed", ConfMan.kApplicationDomain));

		// The check boxes' commands reached the dialog through the page; the pop-up has none.
		ASSERT_EQ(2u, dialog.cmds.size());
		EXPECT_EQ("SpeedPageDialog.hints", dialog.cmds[0].sender);
		EXPECT_EQ(kHintsCmd, dialog.cmds[0].cmd);
		// The data is the state after the click: a box that was shown checked sends 0.
		EXPECT_EQ(c.shownHints ? 0u : 1u, dialog.cmds[0].data);
		EXPECT_EQ(kFastCmd, dialog.cmds[1].cmd);
		EXPECT_EQ(c.shownFast ? 0u : 1u, dialog.cmds[1].data);
	}
}

TEST_F(SpeedPageTest, DefinesItsLayout) {
	// With no parent the page can live on the stack, since nothing else will delete it.
	SpeedPage page(nullptr, "page", "pagegame");
	ThemeEval eval;
	eval.setVar("Globals.OptionsLabel.Width", 123);  // the game label width falls back to it
	page.defineLayoutOnce(eval, "GameOptions");
	EXPECT_TRUE(eval.isWellFormed());
	// The label's 123 comes from the variable set above, while spacing 10 and height 16 are the
	// built-in values at normal resolution. A widget with an empty type is printed as "-".
	EXPECT_EQ(String("dialog SpeedPageDialog over GameOptions size -1x-1 inset 0\n"
	                 "  layout vertical spacing 5 align 0 padding 0,0,0,0\n"
	                 "    layout horizontal spacing 10 align 1\n"
	                 "      widget speedLabel type - size 123x16 align 4 rtl\n"
	                 "      widget speed type PopUp size -1x-1 align 1 rtl\n"
	                 "    widget hints type Checkbox size -1x-1 align 1 rtl\n"
	                 "    space 10\n"
	                 "    widget fastMode type Checkbox size -1x-1 align 1 ltr\n"),
	          eval.dump("SpeedPageDialog"));

	// The widgets the layout names exist under the layout's name.
	const ThemeLayoutNode *dialog = eval.getDialog("SpeedPageDialog");
	ASSERT_NE(nullptr, dialog);
	for (const char *name : { "speedLabel", "speed", "hints", "fastMode" }) {
		ASSERT_NE(nullptr, dialog->findWidget(name)) << name;
		EXPECT_NE(nullptr, page.findWidget(String("SpeedPageDialog.") + name)) << name;
	}
	EXPECT_EQ(kWidgetTypePopUp, dialog->findWidget("speed")->widgetType);

	// A second definition is skipped once the layout exists.
	eval.setVar("Globals.OptionsLabel.Width", 50);
	// The variable is now 50, so a layout defined anew would show it; the width staying at 123
	// proves the call did nothing.
	page.defineLayoutOnce(eval, "GameOptions");
	EXPECT_EQ(123, eval.getDialog("SpeedPageDialog")->findWidget("speedLabel")->width);
}

TEST(Widgets, ChildrenBelongToTheirParent) {
	CommandLog root;
	Widget *box = new Widget(&root, "box");
	// Declared after root and so destroyed before it. Even if an ASSERT ends the test early, this
	// button goes first and leaves the child list, and box does not delete it again.
	Common::ScopedPtr<Widget> a(new ButtonWidget(box, "a", U32String("A"))); // destroyed on its own below
	Widget *b = new CheckboxWidget(box, "b", U32String("B"));
	new StaticTextWidget(b, "inner", U32String("deep"));
	ASSERT_EQ(2u, box->getChildren().size());
	// Starts two levels above "inner", so the search has to go down through box and b.
	EXPECT_EQ(b->findWidget("inner"), root.findWidget("inner"));
	EXPECT_EQ(nullptr, root.findWidget("missing"));

	// A child destroyed on its own leaves the list; the rest go with their parent (the sanitizer
	// reports leaks and double deletes).
	a.reset();
	ASSERT_EQ(1u, box->getChildren().size());
	EXPECT_EQ(b, box->getChildren()[0]);
	EXPECT_EQ(nullptr, root.findWidget("a"));

	box->setPos(10, 20);
	b->setPos(3, 4);
	b->setSize(30, 8);
	// Positions are relative to the parent and add up: 10 + 3 = 13 across, 20 + 4 = 24 down.
	// getRect stays relative, from 3,4 to 3 + 30, 4 + 8.
	EXPECT_EQ(13, b->getAbsX());
	EXPECT_EQ(24, b->getAbsY());
	EXPECT_EQ(Common::Rect(3, 4, 33, 12), b->getRect());
}

// Visibility and enabling are inherited separately: a button in a hidden box is not visible, but
// it is still enabled and its click still sends the command.
TEST(Widgets, HiddenOrDisabledParentsPassOnToChildren) {
	struct Case {
		bool boxVisible, boxEnabled, buttonEnabled;
		bool visible, enabled;
	} cases[] = {
		{ true, true, true, true, true },
		{ false, true, true, false, true },
		{ true, false, true, true, false },
		{ true, true, false, true, false },
	};
	for (const Case &c : cases) {
		CommandLog root;
		Widget *box = new Widget(&root, "box");
		ButtonWidget *button = new ButtonWidget(box, "go", U32String("Go"), U32String("Starts"), 0x474F2020);
		CheckboxWidget *check = new CheckboxWidget(box, "check", U32String("Check"), U32String(), 0x43484B20);
		box->setVisible(c.boxVisible);
		box->setEnabled(c.boxEnabled);
		button->setEnabled(c.buttonEnabled);
		check->setEnabled(c.buttonEnabled);
		EXPECT_EQ(c.visible, button->isVisible());
		EXPECT_EQ(c.enabled, button->isEnabled());

		button->click();
		check->click();
		// Both widgets get the same enabled flag and share a parent, so either both commands
		// arrive or none does.
		EXPECT_EQ(c.enabled ? 2u : 0u, root.cmds.size());
		EXPECT_EQ(c.enabled, check->getState());  // a disabled box does not toggle either
	}
}

TEST(Widgets, PopUpSelection) {
	enum Op { kAppend, kAppendUntagged, kSelectTag, kSelectIndex, kClear };
	struct Step {
		Op op;
		// Read according to op: a tag for kAppend and kSelectTag, an index for kSelectIndex, and
		// unused for kAppendUntagged and kClear.
		int value;
	};
	struct Case {
		const char *what;
		Common::Array<Step> steps;
		int selected;
		uint32 tag;
	} cases[] = {
		{ "nothing selected at first", { { kAppend, 5 }, { kAppend, 7 } }, -1, PopUpWidget::kNoTag },
		{ "select by tag", { { kAppend, 5 }, { kAppend, 7 }, { kSelectTag, 7 } }, 1, 7 },
		{ "unknown tag keeps the selection", { { kAppend, 5 }, { kSelectTag, 5 }, { kSelectTag, 9 } }, 0, 5 },
		{ "bad index keeps the selection", { { kAppend, 5 }, { kSelectIndex, 0 }, { kSelectIndex, 3 } }, 0, 5 },
		{ "untagged entries take their index", { { kAppend, 40 }, { kAppendUntagged, 0 }, { kSelectTag, 1 } }, 1, 1 },
		{ "a shared tag selects the first", { { kAppend, 2 }, { kAppend, 3 }, { kAppend, 3 }, { kSelectTag, 3 } }, 1, 3 },
		{ "clearing drops the selection", { { kAppend, 5 }, { kSelectTag, 5 }, { kClear, 0 } }, -1, PopUpWidget::kNoTag },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		PopUpWidget popup(nullptr, "popup");
		for (const Step &s : c.steps) {
			switch (s.op) {
			case kAppend: popup.appendEntry(U32String(String::format("entry %d", s.value)), s.value); break;
			// Without a tag the entry takes its position as one: added after the entry tagged 40
			// it stands at index 1, so selecting tag 1 finds it.
			case kAppendUntagged: popup.appendEntry(U32String("untagged")); break;
			case kSelectTag: popup.setSelectedTag(s.value); break;
			case kSelectIndex: popup.setSelected(s.value); break;
			case kClear: popup.clearEntries(); break;
			}
		}
		// Index and tag are checked together, as they must agree: with nothing selected they are
		// -1 and kNoTag.
		EXPECT_EQ(c.selected, popup.getSelected());
		EXPECT_EQ(c.tag, popup.getSelectedTag());
	}
}
