// The game's own save and load panel: layout, buttons, paging, saving into a slot, and the
// armed restart and exit buttons.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "fixtures/view_fixtures.h"
#include "gui/dialogs.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

// Button pictures 16 x 8 for every sprite number the panel uses.
void panelPictures(ViewWorld &w) {
	for (uint16 n : {9, 14, 15, 16, 17, 27, 28, 29}) {
		Sprite &s = w.engine()._uiImages[n - 1].sprite;
		s.width = 16;
		s.height = 8;
		s.pixels = Common::Array<byte>(128, (byte)n);
	}
}

Common::Point inside(const Common::Rect &r) {
	return Common::Point((int16)(r.left + 2), (int16)(r.top + 2));
}

void press(View1 &v, const Common::Point &p) {
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, p));
	v.msgMouseUp(MouseUpMessage(MouseMessage::Left, p));
}

} // End of anonymous namespace

TEST(ViewSavePanel, LayoutPagingAndEdges) {
	ViewWorld w(1);
	panelPictures(w);
	View1 &v = w.makeView();
	v.openOriginalSaveLoadPanel();
	ASSERT_EQ(View1::kPanelSaveLoad, v._panelState);
	EXPECT_EQ(Script::PanelCursor, w.interp()._mouseMode);
	// 7 x 16 + 74 = 186 is raised to 212; height 8 + 138; centred on (160, 100).
	EXPECT_EQ(Common::Rect(54, 27, 266, 173), v._saveLoadPanelRect);
	// Buttons 22 x 14 in a row from 162 - (7 x 22 + 28) / 2 = 71.
	EXPECT_EQ(Common::Rect(71, 155, 93, 169), v._saveLoadButtonRects[0]);
	EXPECT_EQ(Common::Rect(227, 155, 249, 169), v._saveLoadButtonRects[6]);

	// Paging wraps after three pages.
	for (uint16 expected : {1, 2, 0}) {
		press(v, inside(v._saveLoadButtonRects[3]));
		EXPECT_EQ(expected, v._saveLoadPage);
	}
	// A press on a button's edge misses it.
	press(v, Common::Point(v._saveLoadButtonRects[1].left, v._saveLoadButtonRects[1].top + 3));
	EXPECT_EQ(0u, v._saveLoadMode);
	press(v, inside(v._saveLoadButtonRects[1]));
	EXPECT_EQ(2u, v._saveLoadMode) << "save mode";
	EXPECT_EQ(View1::kPanelSaveLoad, v._panelState);

	// The sound toggle flips.
	const bool audio = w.interp()._audioEnabled;
	press(v, inside(v._saveLoadButtonRects[2]));
	EXPECT_NE(audio, w.interp()._audioEnabled);

	// Close.
	v._panelCursorMode = Script::Look;
	press(v, inside(v._saveLoadButtonRects[6]));
	EXPECT_EQ(View1::kPanelNone, v._panelState);
	EXPECT_EQ(Script::Look, w.interp()._mouseMode);
}

TEST(ViewSavePanel, SaveIntoTheSecondPage) {
	ViewWorld w(1);
	panelPictures(w);
	View1 &v = w.makeView();
	v.openOriginalSaveLoadPanel();
	press(v, inside(v._saveLoadButtonRects[3])); // page 2
	press(v, inside(v._saveLoadButtonRects[1])); // save mode
	const Common::Rect &r = v._saveLoadPanelRect;
	press(v, Common::Point((int16)(r.left + 20), (int16)(r.top + 12 * 1 + 8))); // line 2
	// Slot 11 was written (or tried); the line shows "Save 12" exactly when the save file
	// exists, so a failed save is not shown as one.
	const bool saved = (bool)Common::ScopedPtr<Common::InSaveFile>(
	    g_system->getSavefileManager()->openForLoading(w.engine().getSaveStateName(11)));
	EXPECT_EQ(saved ? Common::String("Save 12") : Common::String(), v._saveSlotNames[11]);
	for (int k = 0; k < 30; k++) {
		if (k != 11) {
			EXPECT_TRUE(v._saveSlotNames[k].empty()) << k;
		}
	}
}

TEST(ViewSavePanel, ALoadThatFailsIsToldNamingTheFile) {
	ViewWorld w(1);
	panelPictures(w);
	View1 &v = w.makeView();
	v.openOriginalSaveLoadPanel();
	press(v, inside(v._saveLoadButtonRects[0])); // load mode
	ASSERT_EQ(1u, v._saveLoadMode);
	// The line shows a save whose file is gone.
	v._saveSlotNames[2] = "Save 3";
	g_gui.clearRecords();
	const Common::Rect &r = v._saveLoadPanelRect;
	press(v, Common::Point((int16)(r.left + 20), (int16)(r.top + 12 * 2 + 8))); // line 3
	ASSERT_EQ(1u, g_gui.getErrorLog().size());
	const Common::String told(g_gui.getErrorLog()[0]);
	EXPECT_TRUE(told.contains(w.engine().getSaveStateName(2))) << told.c_str();
}

TEST(ViewSavePanel, RestartAndExitNeedTwoPresses) {
	ViewWorld w(1);
	panelPictures(w);
	View1 &v = w.makeView();
	v.openOriginalSaveLoadPanel();
	press(v, inside(v._saveLoadButtonRects[4]));
	EXPECT_EQ(1, v._restartArmed);
	press(v, inside(v._saveLoadButtonRects[3])); // anything else disarms
	EXPECT_EQ(0, v._restartArmed);

	press(v, inside(v._saveLoadButtonRects[5]));
	EXPECT_EQ(1, v._quitArmed);
	EXPECT_FALSE(Engine::shouldQuit());
	press(v, inside(v._saveLoadButtonRects[5]));
	EXPECT_TRUE(Engine::shouldQuit()) << "a confirmed exit leaves the game";
	EXPECT_EQ(View1::kPanelNone, v._panelState) << "and closes the panel on release";
}
