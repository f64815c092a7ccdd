// The popup main menu: placement at the screen corners, button actions and the release that
// closes it.

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "fixtures/view_fixtures.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

// Nine 20 x 10 button pictures: the menu is 94 x 64, its buttons 26 x 16.
void menuPictures(ViewWorld &w) {
	// The buttons stand 3 x 3, each its picture plus 6 both ways, with 16 per axis left for
	// margins and gaps: 3 x 26 + 16 = 94 and 3 x 16 + 16 = 64. The rectangles expected below hold
	// only for this picture size.
	for (int i = 0; i < 9; i++) {
		Sprite &s = w.engine()._uiImages[i].sprite;
		s.width = 20;
		s.height = 10;
		s.pixels = Common::Array<byte>(200, (byte)(50 + i));
	}
}

} // End of anonymous namespace

// The menu is centred on the point, then pushed back inside. At (160, 100) its left is 160 - 47 =
// 113; at (319, 199) the centred left of 272 becomes 319 - 94 = 225.
TEST(ViewMenu, OpensCentredAndClampedToTheGameArea) {
	struct Case {
		Common::Point at;
		Common::Rect expected;
	} cases[] = {
		{Common::Point(160, 100), Common::Rect(113, 68, 207, 132)},
		{Common::Point(0, 0), Common::Rect(0, 0, 94, 64)},
		// Bottom right: it ends one pixel inside the game area.
		{Common::Point(319, 199), Common::Rect(225, 135, 319, 199)},
	};
	for (const Case &c : cases) {
		ViewWorld w(1);
		menuPictures(w);
		View1 &v = w.makeView();
		// Set before opening, because opening stores this mode in _panelCursorMode and puts
		// PanelCursor in its place.
		w.interp()._mouseMode = Script::Look;
		v.openMainMenu(c.at);
		EXPECT_EQ(c.expected, v._mainMenuRect) << c.at.x << "," << c.at.y;
		EXPECT_EQ(View1::kPanelMainMenu, v._panelState);
		EXPECT_EQ(Script::Look, v._panelCursorMode);
		EXPECT_EQ(Script::PanelCursor, w.interp()._mouseMode);
		ASSERT_EQ(9u, v._mainMenuButtonRects.size());
		// Button 4 (middle) at column 1, row 1.
		EXPECT_EQ(Common::Rect(c.expected.left + 34, c.expected.top + 24, c.expected.left + 60, c.expected.top + 40),
		          v._mainMenuButtonRects[4]);
	}
}

TEST(ViewMenu, ButtonActionsAndRelease) {
	struct Case {
		const char *name;
		int button;
		bool withHeldItem;
		// Compared only in rows without a pending request, so the value in the Inventar row has no
		// effect.
		int modeAfterRelease;
		uint16 pendingRequest;
	} cases[] = {
		{"Reden", 0, false, Script::Talk, 0},
		{"Gehen", 3, false, Script::Walk, 0},
		{"Inventar opens the inventory at the next tick", 4, false, Script::Look, 1},
		{"Gegenstand benutzen without a held item", 5, false, Script::Look, 0},
		{"Gegenstand benutzen with a held item", 5, true, Script::UseInventory, 0},
		{"Schliessen", 8, false, Script::Look, 0},
	};
	for (const Case &c : cases) {
		ViewWorld w(1);
		menuPictures(w);
		GameObject *item = w.addObject(7, 10, 10, TextSprite(2, 2, 3));
		item->sceneIndex = 1024 + 1;
		View1 &v = w.makeView();
		w.interp()._mouseMode = Script::Look;
		if (c.withHeldItem)
			v._activeInventoryItem = item;
		v.openMainMenu(Common::Point(160, 100));
		const Common::Rect b = v._mainMenuButtonRects[c.button];
		const Common::Point inside((int16)(b.left + 1), (int16)(b.top + 1));
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, inside));
		// The view counts the pressed button from 1, so button 4 is stored as 5.
		EXPECT_EQ(c.button + 1, v._clickedButtonIndex) << c.name;
		// Presses wait for the release.
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(v._mainMenuButtonRects[0].left + 1,
		                                                                    v._mainMenuButtonRects[0].top + 1)));
		// Had the second press counted, this would now be 1, the number of button 0.
		EXPECT_EQ(c.button + 1, v._clickedButtonIndex) << c.name;
		EXPECT_TRUE(v.msgMouseUp(MouseUpMessage(MouseMessage::Left, inside)));
		EXPECT_EQ(View1::kPanelNone, v._panelState) << c.name;
		// The release only records the inventory as request 1; the panel state is still kPanelNone
		// here.
		EXPECT_EQ(c.pendingRequest, v._pendingPanelRequest) << c.name;
		if (!c.pendingRequest) {
			EXPECT_EQ(c.modeAfterRelease, (int)w.interp()._mouseMode) << c.name;
		}
		if (c.withHeldItem) {
			// The held object 7 reaches the interpreter as 1024 + 7 = 1031.
			EXPECT_EQ(1024 + 7, w.interp()._interactedOther);
		}
	}
}

TEST(ViewMenu, RightPressTogglesAndScriptsOpenAndClose) {
	ViewWorld w(1);
	menuPictures(w);
	View1 &v = w.makeView();
	w.interp()._mouseMode = Script::Use;
	v.msgMouseDown(MouseDownMessage(MouseMessage::Right, Common::Point(100, 100)));
	EXPECT_EQ(View1::kPanelMainMenu, v._panelState);
	// Unlike a left press, the second right press acts at once and closes the menu without a
	// release.
	v.msgMouseDown(MouseDownMessage(MouseMessage::Right, Common::Point(100, 100)));
	EXPECT_EQ(View1::kPanelNone, v._panelState);
	EXPECT_EQ(Script::Use, w.interp()._mouseMode) << "closing restores the mode it had";

	// A script opens it with its own mode and closes it again, reading the mode back.
	v.openScriptActionBar(Common::Point(50, 50), Script::Talk);
	EXPECT_EQ(View1::kPanelMainMenu, v._panelState);
	// The script's mode stays current while the menu is open, where openMainMenu puts PanelCursor.
	EXPECT_EQ(Script::Talk, w.interp()._mouseMode);
	// Starts as a mode other than Talk, so that Talk can only come from the close.
	Script::MouseMode out = Script::Walk;
	v.closeScriptActionBar(out);
	EXPECT_EQ(Script::Talk, out);
	EXPECT_EQ(View1::kPanelNone, v._panelState);
	// Closing when nothing is open leaves the out value alone.
	out = Script::Walk;
	v.closeScriptActionBar(out);
	EXPECT_EQ(Script::Walk, out);
}
