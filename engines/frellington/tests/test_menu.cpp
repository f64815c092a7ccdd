#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/savefile.h"
#include "common/system.h"
#include "gui/dialogs.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/room_objects.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

class FrellingtonMenu : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		ASSERT_TRUE(writeStartupFiles(*host));
		ASSERT_TRUE(writeMenuArchive(*host));
		ASSERT_TRUE(writeMessages(*host, "c04", 40));
		ASSERT_TRUE(writeMessages(*host, "c11", 40));
		engine.reset(newEngineWithSurfaces());
		engine->_musicEnabled = false;
		engine->startGame();
		logic = engine->_logic.get();
	}
	void click(int x, int y) {
		engine->_mouseClickX = x;
		engine->_mouseClickY = y;
		engine->handleMouseLeftClick();
	}
	byte menuAt(int x, int y) { return *(byte *)logic->_menuSurface->getBasePtr(x, y); }
	byte screenAt(int x, int y) {
		g_system->updateScreen();
		Graphics::Surface *vga = g_system->lockScreen();
		const byte c = *(const byte *)vga->getBasePtr(x, y);
		g_system->unlockScreen();
		return c;
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
	GameLogic *logic = nullptr;
};

TEST_F(FrellingtonMenu, OpensOverTheRoomAndTogglesMusicAndSound) {
	logic->r0_handleRoomEvent1();
	EXPECT_EQ(engine->_gameState, kStateMenu);
	EXPECT_EQ(logic->_menuGameState, kStateRoom);
	EXPECT_EQ(engine->_mouseBounds, Common::Rect(113, 20, 206, 136));
	ASSERT_TRUE((bool)logic->_menuSurface);
	EXPECT_EQ(menuAt(120, 100), 40);
	EXPECT_EQ(menuAt(176, 28), 42); // music off
	EXPECT_EQ(menuAt(176, 44), 41); // sound on

	click(150, 20); // row (20 - 24) / 16 = 0
	EXPECT_TRUE(engine->_musicEnabled);
	EXPECT_EQ(menuAt(185, 31), 41);
	click(150, 50);
	EXPECT_FALSE(engine->_soundEnabled);
	EXPECT_EQ(menuAt(176, 44), 42);
	click(150, 20);
	EXPECT_FALSE(engine->_musicEnabled);
	EXPECT_EQ(engine->_gameState, kStateMenu);
}

TEST_F(FrellingtonMenu, RestartLoadsTheRestartStateAndClosesTheMenu) {
	PayloadFields f;
	f.bexelX = 61;
	f.r0Flags = 0x01;
	const Bytes rst = writePayload(f);
	ASSERT_TRUE(host->writeGameFile("qj.rst", rst.data(), rst.size()));
	engine->_bexelX = 200;
	logic->r0_handleRoomEvent1();
	click(150, 90); // row 4
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_EQ(engine->_bexelX, 61);
	EXPECT_EQ(logic->_r0_flags, 0x01);
	EXPECT_FALSE((bool)logic->_menuSurface);
	EXPECT_EQ(engine->_mouseBounds, Common::Rect(0, 0, 320, 200));
}

// A save the host makes while the game menu is open (the main menu or its quit question) closes
// the menu as the menu's own save does: the room is shown whole and takes the clicks again, and
// the next menu opened is the main menu.
TEST_F(FrellingtonMenu, AHostSaveInTheGameMenuClosesIt) {
	for (bool quitAsked : { false, true }) {
		SCOPED_TRACE(quitAsked ? "quit asked" : "main menu");
		logic->r0_handleRoomEvent1();
		if (quitAsked)
			click(150, 110); // row 5: quit?
		ASSERT_EQ(screenAt(120, 100), 40);
		ASSERT_EQ(Common::kNoError, engine->saveGameState(5, "in the menu").getCode());
		EXPECT_EQ(engine->_gameState, kStateRoom);
		EXPECT_FALSE((bool)logic->_menuSurface);
		EXPECT_FALSE(logic->_isQuitMenuOpen);
		EXPECT_EQ(engine->_mouseBounds, Common::Rect(0, 0, 320, 200));
		EXPECT_NE(screenAt(120, 100), 40);
		// The save goes on in room play when loaded.
		ASSERT_EQ(Common::kNoError, engine->loadGameState(5).getCode());
		EXPECT_EQ(engine->_gameState, kStateRoom);
		logic->r0_handleRoomEvent1();
		click(150, 20); // row 0: music
		EXPECT_TRUE(engine->_musicEnabled);
		EXPECT_FALSE(Engine::shouldQuit());
		click(150, 20);
		logic->menuExit();
	}
}

// The host's menu can open at every wait of play. A game is saved while the player walks, but not
// while a scene plays: a verb's action, or the game menu's opening of the planning dialog, which
// marks the dialog as begun before its first line (a save there came back with no dialog to
// come); nor is a game loaded in either.
TEST_F(FrellingtonMenu, TheHostsMenuSavesAWalkButNotAScene) {
	const struct {
		const char *name;
		bool opensMenu;
		int verb, object, x, y;
		bool saves;
	} cases[] = {
		{ "the player walks", false, 1, kObjectNone, 250, 120, true },
		{ "the guitar is picked up", false, 1, 80, 20, 90, false },
		{ "the planning dialog opens", true, 1, kObjectNone, 150, 122, false },
	};
	ASSERT_TRUE(writeMessages(*host, "c01", 40)); // what a verb's action says
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		engine->changeRoom(0);
		engine->_roomEventNum = 0;
		engine->_gameState = kStateRoom;
		if (c.opensMenu)
			logic->r0_handleRoomEvent1();
		ASSERT_TRUE(engine->canSaveGameStateCurrently());
		engine->_verbNumber = c.verb;
		engine->_hoverObjectNumber = c.object;
		// At the object already: the walk to it is the player's walk.
		if (const RoomObject *o = c.object > 77 ? engine->getRoomObject(c.object) : nullptr)
			engine->setBexelPosition(o->_walkX, o->_walkY);
		{
			HostMenuWatch watch(*host, *engine, 4000);
			click(c.x, c.y);
			EXPECT_GT(watch.opened, 0);
			EXPECT_EQ(watch.saveable > 0, c.saves);
			EXPECT_EQ(watch.loadable, 0);
		}
		host->events().clear();
	}
	EXPECT_TRUE(logic->_r0_flags & 0x01); // the guitar was taken
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 29);
}

// The game menu's Save through the host's save dialog comes back to the game menu, drawn whole
// over the room.
TEST_F(FrellingtonMenu, SavingThroughTheHostsDialogComesBackToTheMenu) {
	engine->_useOriginalSaveLoad = false;
	logic->r0_handleRoomEvent1();
	GUI::SaveLoadChooser::setScriptedChoice(6);
	click(150, 80); // row 3: save
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading("qj06.sav"));
	EXPECT_TRUE((bool)in);
	EXPECT_EQ(engine->_gameState, kStateMenu);
	ASSERT_TRUE((bool)logic->_menuSurface);
	EXPECT_EQ(screenAt(120, 100), 40);
	EXPECT_EQ(engine->_mouseBounds, Common::Rect(113, 20, 206, 136));
}

TEST_F(FrellingtonMenu, QuitAsksFirst) {
	logic->r0_handleRoomEvent1();
	click(150, 110); // row 5
	EXPECT_TRUE(logic->_isQuitMenuOpen);
	EXPECT_EQ(engine->_mouseBounds, Common::Rect(116, 118, 203, 134));
	EXPECT_EQ(menuAt(150, 120), 45);
	click(159, 120); // the right half, from x 159: no
	EXPECT_FALSE(logic->_isQuitMenuOpen);
	EXPECT_FALSE(Engine::shouldQuit());
	EXPECT_EQ(menuAt(176, 44), 41);
	click(150, 110);
	click(158, 125); // yes: x up to 158
	EXPECT_TRUE(Engine::shouldQuit());
	EXPECT_EQ(engine->_gameState, kStateRoom);
}

// A load from the host's menu while the game menu asks whether to quit closes the question with
// the menu: the next game menu opened answers its clicks as the menu, not as a yes to quitting.
TEST_F(FrellingtonMenu, ALoadWhileTheQuitQuestionIsOpenClosesTheQuestion) {
	ASSERT_TRUE(writeSaveFile(*host, "qj03.sav", writePayload(PayloadFields())));
	logic->r0_handleRoomEvent1();
	click(150, 110); // row 5: quit?
	ASSERT_TRUE(logic->_isQuitMenuOpen);
	ASSERT_EQ(Common::kNoError, engine->loadGameState(3).getCode());
	EXPECT_EQ(engine->_gameState, kStateRoom);
	EXPECT_FALSE(logic->_isQuitMenuOpen);
	logic->r0_handleRoomEvent1();
	click(150, 20); // row 0: music
	EXPECT_FALSE(Engine::shouldQuit());
	EXPECT_TRUE(engine->_musicEnabled);
	EXPECT_EQ(engine->_gameState, kStateMenu);
}

TEST_F(FrellingtonMenu, TheGamesOwnSlotsSaveWithTheDefaultDescription) {
	engine->_useOriginalSaveLoad = true;
	logic->r0_handleRoomEvent1();
	click(150, 80); // row 3: save
	EXPECT_EQ(logic->_saveLoadMenuMode, 1);
	EXPECT_EQ(menuAt(100, 100), 43);
	click(158, 124); // slot 6 in the right column, from x 158: 12
	EXPECT_EQ(engine->_gameState, kStateRoom);
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading("qj12.sav"));
	ASSERT_TRUE((bool)in);
	in->seek(1151);
	char description[20] = {};
	in->read(description, 20);
	EXPECT_STREQ(description, "Unnamed savegame 12");

	// Loading an empty slot is refused, and the game menu is back as it was before Load.
	logic->r0_handleRoomEvent1();
	click(150, 60); // row 2: load
	EXPECT_EQ(logic->_saveLoadMenuMode, 2);
	Testing::WarningLog log;
	click(100, 50); // slot 2: empty
	EXPECT_EQ(logic->_saveLoadMenuMode, 0);
	EXPECT_EQ(engine->_gameState, kStateMenu);
	click(160, 50); // the main menu's sound
	EXPECT_FALSE(engine->_soundEnabled);
	// The slot picture still closes by a click below its slots.
	click(150, 60);
	EXPECT_EQ(logic->_saveLoadMenuMode, 2);
	click(100, 125);
	EXPECT_EQ(logic->_saveLoadMenuMode, 0);
}

// A damaged save in one of the game's own slots, or a restart state cut short or damaged, is
// refused: the player is told, naming it, and the game goes on as it was before the load, in the
// game menu drawn whole, which takes clicks.
TEST_F(FrellingtonMenu, ADamagedSlotOrRestartStateIsRefusedAndTold) {
	struct Case {
		bool restart;
		uint32 size;
		uint32 at;
		byte value;
		const char *told;
	};
	const Case cases[] = {
		{ false, 1135, 16, 200, "qj02.sav is damaged: it names room 200, the game's rooms are 0 to 39." },
		{ false, 1135, 33, 7, "qj02.sav is damaged: it names game state 7, which the game cannot go on from." },
		{ true, 1000, 0, 0, "qj.rst is too short for a saved game: it holds 1000 of the 1135 bytes of one." },
		{ true, 1135, 16, 200, "qj.rst is damaged: it names room 200, the game's rooms are 0 to 39." },
	};
	engine->_useOriginalSaveLoad = true;
	engine->_bexelX = 120;
	logic->_r0_flags = 0x44;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.told);
		Bytes damaged = writePayload(PayloadFields());
		damaged[c.at] = c.value;
		damaged.resize(c.size);
		if (c.restart)
			ASSERT_TRUE(host->writeGameFile("qj.rst", damaged.data(), damaged.size()));
		else
			ASSERT_TRUE(writeSaveFile(*host, "qj02.sav", damaged));
		logic->r0_handleRoomEvent1();
		const Graphics::Surface &menu = *logic->_menuSurface;
		const Common::Array<byte> before((const byte *)menu.getPixels(), menu.pitch * menu.h);
		GUI::GuiManager::instance().clearRecords();
		Testing::WarningLog log;
		if (c.restart) {
			click(150, 90); // row 4: restart
		} else {
			click(150, 60); // row 2: load
			ASSERT_EQ(logic->_saveLoadMenuMode, 2);
			click(100, 50); // slot 2
		}
		ASSERT_EQ(1u, GUI::GuiManager::instance().getErrorLog().size());
		EXPECT_EQ(c.told, GUI::GuiManager::instance().getErrorLog()[0].encode());
		EXPECT_EQ(logic->_saveLoadMenuMode, 0);
		EXPECT_EQ(engine->_gameState, kStateMenu);
		EXPECT_EQ(engine->_mouseBounds, Common::Rect(113, 20, 206, 136));
		ASSERT_TRUE((bool)logic->_menuSurface);
		const Graphics::Surface &after = *logic->_menuSurface;
		EXPECT_EQ(before, Common::Array<byte>((const byte *)after.getPixels(), after.pitch * after.h));
		EXPECT_EQ(engine->_bexelX, 120);
		EXPECT_EQ(logic->_r0_flags, 0x44);
		EXPECT_EQ(engine->_currentRoomNumber, 0);
		// The menu answers: music on and off again, then it closes on Play... once played, by
		// the planning dialog; here by the menu's own exit.
		click(150, 20);
		EXPECT_TRUE(engine->_musicEnabled);
		click(150, 20);
		EXPECT_FALSE(engine->_musicEnabled);
		logic->menuExit();
		EXPECT_EQ(engine->_gameState, kStateRoom);
	}
}

TEST_F(FrellingtonMenu, PlayStartsThePlanningDialogOnce) {
	logic->r0_handleRoomEvent1();
	click(150, 130); // row 6
	EXPECT_EQ(engine->_gameState, kStateDialog);
	EXPECT_EQ(engine->_dialogChoices[0], 29);
	EXPECT_EQ(engine->_dialogChoices[4], 33);
	EXPECT_EQ(logic->_r0_flags & 0x02, 0x02);
	engine->_gameState = kStateRoom;
	logic->r0_handleRoomEvent1();
	click(150, 135);
	EXPECT_EQ(engine->_gameState, kStateRoom);
}

} // End of anonymous namespace
