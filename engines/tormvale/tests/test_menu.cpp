#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/fs.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "tormvale/detection.h"
#include "tormvale/menu.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/tormvale.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// The screen points of main-menu items and dialog buttons (panel origin 67, 77).
const int kItemX = 67 + 200;
const int kItemY[] = { 77 + 130, 77 + 155, 77 + 188, 77 + 212, 77 + 245, 77 + 270 };

class TormvaleMenus : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeTormvaleGame(host().gameDir()));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	// A key press or a click within one poll and the frame's input step, then a frame without
	// input (in which the released key or button stops being waited for).
	void key(int keycode) {
		host().events().addKey(0, keycode);
		step();
	}
	void click(int x, int y) {
		host().events().addClick(0, x, y);
		step();
	}
	void step() {
		engine->updateEvents();
		engine->handleInput((int16)engine->_mouseX, (int16)engine->_mouseY);
		engine->updateEvents();
		int32 k;
		uint16 b;
		engine->getInputStatus(k, b);
	}
	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleMenus, PanelTable) {
	const struct {
		int32 panel;
		byte color0, color1;
	} cases[] = { { 0, 255, 255 }, { 1, 156, 156 }, { 6, 156, 156 }, { 7, 126, 126 },
	              { 10, 255, 255 }, { 11, 156, 156 }, { 12, 155, 153 }, { 13, 89, 87 } };
	for (const auto &c : cases) {
		const MenuPanelData *d = engine->getMenuPanelData(c.panel);
		EXPECT_EQ(c.panel, d->id);
		EXPECT_STREQ("S_PANEL", d->resourceName);
		EXPECT_EQ(c.panel, d->slot);
		EXPECT_EQ(c.color0, d->textColors[0]) << c.panel;
		EXPECT_EQ(c.color1, d->textColors[1]) << c.panel;
	}
	for (int16 slot : engine->_menuPanels)
		EXPECT_NE(-1, slot);
	EXPECT_NE(-1, engine->_screenTextPanelResource);
	const MenuRect rects[] = { { 0, 0, 10, 10 }, { 5, 5, 20, 20 } };
	EXPECT_EQ(0, findMenuRectAt(rects, 2, 5, 5));
	EXPECT_EQ(1, findMenuRectAt(rects, 2, 11, 5));
	EXPECT_EQ(-1, findMenuRectAt(rects, 2, 21, 5));
	EXPECT_EQ(-1, findMenuRectAt(rects, 1, 11, 5));
}

TEST_F(TormvaleMenus, TheMainMenuWithoutAGame) {
	TormvaleEngine &e = *engine;
	e._menuActive = true;
	EXPECT_EQ(2, e._menuState);
	EXPECT_EQ(1, e._mainMenuSelection);
	EXPECT_EQ("New game", e._mainMenuTexts[1]);
	EXPECT_FALSE(e.isMainMenuItemActive(0));
	EXPECT_FALSE(e.isMainMenuItemActive(3));
	EXPECT_TRUE(e.isMainMenuItemActive(5));
	// Up from 1 skips 0 and wraps to 5; Down from 5 wraps past 0 to 1; Down from 2 skips 3.
	const struct {
		int keycode;
		int8 to;
	} moves[] = { { 273, 5 }, { 274, 1 }, { 274, 2 }, { 274, 4 }, { 273, 2 } };
	for (const auto &m : moves) {
		key(m.keycode);
		EXPECT_EQ(m.to, e._mainMenuSelection) << m.keycode;
	}
	// A click on a greyed item or the title does nothing.
	click(kItemX, kItemY[0]);
	click(kItemX, 77 + 20);
	EXPECT_FALSE(e._messageDialogActive);
	EXPECT_TRUE(e._menuActive);
	EXPECT_EQ(2, e._mainMenuSelection);
	// The highlight is drawn at the selected item's corner; the greyed items are darkened.
	e._screen->clear();
	e.updateMainMenu(67, 77);
	EXPECT_EQ(250, *(const byte *)e._screen->getScreen()->getBasePtr(67 + 111, 77 + 177));
	// Escape without a game does nothing in the main menu.
	key(27);
	EXPECT_TRUE(e._menuActive);
}

TEST_F(TormvaleMenus, OpeningFromTheGame) {
	TormvaleEngine &e = *engine;
	e._gameStarted = true;
	e._menuActive = false;
	e._currSceneNum = 0;
	e._screen->fillRect(0, 0, 639, 479, 9);
	e.openMainMenu();
	EXPECT_TRUE(e._menuActive);
	EXPECT_TRUE(e._savedScreenValid);
	EXPECT_EQ(9, *(const byte *)e._savedScreen.getBasePtr(639, 479));
	EXPECT_EQ(0, e._mainMenuSelection);
	EXPECT_TRUE(e.isMainMenuItemActive(0));
	EXPECT_TRUE(e.isMainMenuItemActive(3));
	key(274);
	EXPECT_EQ(1, e._mainMenuSelection);
	// Escape returns to the game; opened again, the highlight is back on "M_RETG".
	key(27);
	EXPECT_FALSE(e._menuActive);
	e.openMainMenu();
	EXPECT_EQ(0, e._mainMenuSelection);
	click(kItemX, kItemY[0]);
	EXPECT_FALSE(e._menuActive);
}

TEST_F(TormvaleMenus, ConfirmingANewGame) {
	TormvaleEngine &e = *engine;
	e._menuActive = true;
	e.setGlobalScriptVar(7, 3);
	click(kItemX, kItemY[1]);
	ASSERT_TRUE(e._messageDialogActive);
	EXPECT_EQ("Warning", e._messageDialogTitle);
	ASSERT_EQ(2u, e._messageDialogButtons.size());
	EXPECT_EQ("OK", e._messageDialogButtons[0]);
	EXPECT_EQ("CANCEL", e._messageDialogButtons[1]); // no such text: the key itself
	ASSERT_EQ(2u, e._messageDialogLines.size());
	EXPECT_EQ("The game in progress is lost.", e._messageDialogLines[1]);
	EXPECT_EQ(kMenuPanelDialog2, e._messageDialogPanel);

	// Right and Return on "CANCEL" only closes; Tab from the last button goes to the first;
	// Escape never confirms; a click beside the buttons does nothing.
	key(275);
	EXPECT_EQ(1, e._messageDialogSelection);
	key(275);
	EXPECT_EQ(1, e._messageDialogSelection);
	key(13);
	EXPECT_FALSE(e._messageDialogActive);
	EXPECT_EQ(-1, e._newModuleNum);
	click(kItemX, kItemY[1]);
	key(9);
	key(9);
	EXPECT_EQ(0, e._messageDialogSelection);
	key(27);
	EXPECT_FALSE(e._messageDialogActive);
	EXPECT_EQ(-1, e._newModuleNum);
	click(kItemX, kItemY[1]);
	click(67 + 250, 77 + 315);
	EXPECT_TRUE(e._messageDialogActive);

	// OK: the new game asks for module 2, scene 39.
	click(67 + 150, 77 + 315);
	EXPECT_FALSE(e._messageDialogActive);
	EXPECT_FALSE(e._menuActive);
	EXPECT_TRUE(e._gameStarted);
	EXPECT_EQ(2, e._newModuleNum);
	EXPECT_EQ(39, e._newSceneNum);
	EXPECT_EQ(-1, e._currModuleNum);
	EXPECT_EQ(0, e.getGlobalScriptVar(7));
	EXPECT_EQ(-1, e.getGlobalScriptVar(0));
}

TEST_F(TormvaleMenus, TheOptionsMenu) {
	TormvaleEngine &e = *engine;
	// F4 during play: item 4 reads "M_RETG" and leads back to the game.
	e._gameStarted = true;
	e._menuActive = false;
	e._currSceneNum = 0;
	key(285);
	EXPECT_TRUE(e._menuActive);
	EXPECT_EQ(1, e._menuState);
	EXPECT_TRUE(e._optionsFromGame);
	EXPECT_EQ("Back to the game", e._optionsMenuTexts[4]);
	key(273); // Up from 0 goes to 4
	EXPECT_EQ(4, e._optionsMenuSelection);
	key(13);
	EXPECT_FALSE(e._menuActive);

	// From the main menu item 4 reads "M_BACK" and leads to the main menu.
	e.openMainMenu();
	click(kItemX, kItemY[4]);
	EXPECT_EQ(1, e._menuState);
	EXPECT_EQ("Back", e._optionsMenuTexts[4]);
	click(67 + 200, 77 + 310);
	EXPECT_EQ(2, e._menuState);
	EXPECT_TRUE(e._menuActive);

	// With "original_menus" the game's own volume screen opens; Escape leads back.
	ConfMan.setBool("original_menus", true);
	click(kItemX, kItemY[4]);
	click(67 + 200, 77 + 80);
	EXPECT_EQ(3, e._menuState);
	key(27);
	EXPECT_EQ(1, e._menuState);
	EXPECT_TRUE(e._menuActive);
	click(67 + 200, 77 + 200);
	EXPECT_EQ(11, e._menuState);
}

// Saving the settings writes the configuration file; one that cannot be written (a folder stands
// in its place) is told, naming it, and what lies there is left as it is.
TEST_F(TormvaleMenus, SavingTheSettingsWritesThemOrTellsTheFile) {
	TormvaleEngine &e = *engine;
	const Common::String file = host().configFile();
	struct Case {
		const char *what;
		bool folder;
	} cases[] = { { "a file", false }, { "a folder in its place", true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		g_gui.clearRecords();
		ConfMan.setInt("music_volume", c.folder ? 100 : 200);
		if (c.folder) {
			ASSERT_EQ(0, unlink(file.c_str()));
			ASSERT_EQ(0, mkdir(file.c_str(), 0755));
		}
		e.openMainMenu();
		click(kItemX, kItemY[4]);
		ASSERT_EQ(1, e._menuState);
		e.doOptionsMenuAction(3);
		struct stat st;
		ASSERT_EQ(0, stat(file.c_str(), &st));
		EXPECT_EQ(c.folder, S_ISDIR(st.st_mode));
		if (c.folder) {
			ASSERT_EQ(1u, g_gui.getErrorLog().size());
			EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains(file)) << Common::String(g_gui.getErrorLog()[0]).c_str();
		} else {
			EXPECT_TRUE(g_gui.getErrorLog().empty());
			Common::String text;
			ASSERT_TRUE(Common::readNativeFile(file.c_str(), text));
			EXPECT_TRUE(text.contains("music_volume=200"));
		}
	}
	rmdir(file.c_str());
}

TEST_F(TormvaleMenus, ExitEndsTheMainLoop) {
	TormvaleEngine &e = *engine;
	e._menuActive = true;
	click(kItemX, kItemY[5]);
	ASSERT_TRUE(e._messageDialogActive);
	key(13);
	EXPECT_TRUE(e._quitRequested);
	EXPECT_TRUE(e._endSequence);
	const uint32 frames = host().frameCount();
	e.mainLoop();
	EXPECT_EQ(frames, host().frameCount());
}
