// Input of the game view: a press on the scene either starts an interaction or walks, by cursor
// mode; key presses dismiss text boxes.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "gui/dialogs.h"
#include "fixtures/view_fixtures.h"
#include "tovan/characters.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

TEST(ViewInput, ScenePressInteractsOrWalksByMode) {
	struct Case {
		const char *name;
		int mode;
		Common::Point press;
		bool walks;
	} cases[] = {
		{"Walk mode walks even onto an object", Script::Walk, Common::Point(200, 99), true},
		{"Look on an object interacts", Script::Look, Common::Point(200, 99), false},
		{"Look on empty ground walks", Script::Look, Common::Point(60, 120), true},
		{"Disabled does neither", Script::Disabled, Common::Point(60, 120), false},
	};
	for (const Case &c : cases) {
		ViewWorld w(1);
		w.engine()._pathfinding.createMap(320, 200);
		GameObject *actor = w.addObject(1, 100, 150, TextSprite(2, 2, 3));
		GameObject *npc = w.addObject(2, 200, 100, TextSprite(4, 4, 5));
		View1 &v = w.makeView();
		Character *other = new Character();
		other->object = npc;
		v._characters.push_back(Common::ScopedPtr<Character>(other));
		v.rebuildCharacterLookupTable();
		Character *me = v.getCharacterByIndex(1);
		ASSERT_TRUE(me);
		me->finalDest = actor->position;
		w.interp()._mouseMode = (Script::MouseMode)c.mode;
		v.msgMouseDown(MouseDownMessage(MouseMessage::Left, c.press));
		EXPECT_EQ(c.walks, me->finalDest == c.press) << c.name;
		EXPECT_EQ(0, w.interp()._interactedObject) << c.name << ": the interaction id is reset after its pass";
	}
}

TEST(ViewInput, AnyKeyClosesATextBox) {
	ViewWorld w(1);
	View1 &v = w.makeView();
	v._textBoxShown = 1;
	v._speechActShown = 1;
	w.interp()._uiWait = true;
	Common::KeyState ks;
	ks.keycode = Common::KEYCODE_SPACE;
	ks.ascii = ' ';
	EXPECT_TRUE(v.msgKeypress(KeypressMessage(ks)));
	EXPECT_EQ(0, v._textBoxShown);
	EXPECT_EQ(0, v._speechActShown);
	EXPECT_FALSE(w.interp()._uiWait);
}

TEST(ViewInput, KeyMapActions) {
	ViewWorld w(1);
	View1 &v = w.makeView();
	EXPECT_FALSE(v.msgAction(ActionMessage(9)));
	// "Inventory" opens the protagonist's panel like the "i" key.
	w.addObject(1, 10, 10, TextSprite(2, 2, 3));
	EXPECT_TRUE(v.msgAction(ActionMessage(4)));
	EXPECT_EQ(View1::kPanelInventory, v._panelState);
	EXPECT_TRUE(v.msgAction(ActionMessage(4)));
	EXPECT_EQ(View1::kPanelNone, v._panelState);
	// "Cycle game speed" wraps after Slow.
	const uint16 speed = w.engine()._gameSpeedMode;
	for (int i = 0; i < 3; i++)
		v.msgAction(ActionMessage(6));
	EXPECT_EQ(speed, w.engine()._gameSpeedMode);
}

// The game's own key for the host's menu, pressed while a script runs with the pointer disabled
// (a cut-scene's wait): the menu shows the panel cursor, and once it is closed the pointer is
// disabled again, so that a click neither reaches the waiting script nor leaves the panel
// cursor behind when the script ends.
TEST(ViewInput, TheMenuKeyInACutSceneLeavesThePointerDisabled) {
	ViewWorld w(1);
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	Script::ScriptExecutor &se = w.interp();
	se._state = Script::kStateWaiting;
	se._midExecution = true;
	se._mouseMode = Script::Disabled;
	int shownWith = -1;
	struct Seen {
		static void run(GUI::Dialog &dialog, void *refCon) {
			*(int *)refCon = (int)Tovan::g_engine->_scriptExecutor->_mouseMode;
			dialog.close();
		}
	};
	g_gui.setDialogRunner(&Seen::run, &shownWith);
	EXPECT_TRUE(v.msgAction(ActionMessage(7)));
	g_gui.setDialogRunner(nullptr, nullptr);
	EXPECT_EQ((int)Script::PanelCursor, shownWith);
	EXPECT_EQ(Script::Disabled, se._mouseMode);
	se._clickRecord[3] = 0;
	v.msgMouseDown(MouseDownMessage(MouseMessage::Left, Common::Point(60, 120)));
	EXPECT_EQ(0, se._clickRecord[3]) << "the click reached the waiting script";
}

// A cursor picture the data leaves unusable is told once: the cursor is made anew at every change
// of mode and every fade, which told it each time (a dozen times in a few seconds of play).
TEST(ViewInput, AnUnusableCursorPictureIsToldOnce) {
	ViewWorld w(1);
	w.addObject(1, 100, 150, TextSprite(2, 2, 3));
	View1 &v = w.makeView();
	TovanEngine &e = w.engine();
	e._uiImages.resize(33);
	for (AnimFrame &image : e._uiImages) {
		image.sprite.width = image.sprite.height = 4;
		image.sprite.pixels.assign(16, 7);
	}
	e._uiImages[Script::Look - 1].sprite.pixels.resize(3); // fewer pixels than its 4 x 4
	Testing::WarningLog log;
	for (int k = 0; k < 4; k++)
		for (const Script::MouseMode mode : { Script::Look, Script::Walk }) {
			w.interp()._mouseMode = mode;
			v.updateCursor(nullptr);
		}
	uint told = 0;
	for (const Common::String &m : log.messages)
		told += m.contains("Cursor data for mode") ? 1 : 0;
	EXPECT_EQ(1u, told);
	ASSERT_FALSE(log.messages.empty());
	EXPECT_TRUE(log.messages[0].contains("mode 19")) << log.messages[0].c_str();
}
