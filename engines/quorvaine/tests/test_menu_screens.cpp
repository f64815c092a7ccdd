// The help pages, the disc prompt and the game-over picture, driven by scripted input.

#include <cstring>

#include <gtest/gtest.h>

#include "engines/engine.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/menu_game.h"
#include "fixtures/room_harness.h"
#include "quorvaine/flow.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/quorvaine.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

Common::Array<byte> screenPalette(const Graphics::Screen &screen) {
	Common::Array<byte> p(768);
	screen.getPalette(p.data(), 0, 256);
	return p;
}

Common::Array<byte> displayPalette(QuorvaineEngine &engine, const Bytes &palette, float brightness) {
	Common::Array<byte> p(768);
	buildQuorvaineDisplayPalette(palette.data(), brightness * engine.getGammaBrightnessScale(), p.data());
	return p;
}

// Which full-screen picture the screen shows (its seed), or -1.
int shownPicture(const Graphics::Screen &screen) {
	for (int seed = 0; seed < 20; seed++) {
		bool all = true;
		for (int i = 0; i < 8 && all; i++) {
			const int x = 37 + 71 * i;
			const int y = 23 + 53 * i;
			all = screenPixel(screen, x, y) == menuPicturePixel((byte)seed, x, y);
		}
		if (all)
			return seed;
	}
	return -1;
}

TEST(QuorvaineMenuScreens, HelpPagesFlipAndEscapeRestoresTheCallersPalette) {
	struct Case {
		const char *what;
		const char *events; // before the final event that stops the screen
		int page;           // seed shown last
	};
	const Case cases[] = {
		{ "first page", "", kSeedMouseHelp },
		{ "a click flips", "click 10 10", kSeedKeysHelp },
		{ "a key flips", "key 'a'", kSeedKeysHelp },
		{ "two flips come back", "click 10 10\n+10 key 32", kSeedMouseHelp },
		{ "a mouse move does not flip", "move 100 100", kSeedMouseHelp },
	};
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Graphics::Screen &screen = *engine.getScreen();
		const Bytes caller = makeMenuPalette(12);
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			// Stopped by a quit to look at the last page drawn.
			queueEventsNow(host, Common::String(c.events) + "\n+50 quit");
			EXPECT_EQ(flow.getMenuSystem().runHelpScreen(caller.data(), 0.5f, flow).getCode(), Common::kNoError);
			EXPECT_EQ(shownPicture(screen), c.page);
			const Bytes pagePalette = makeMenuPalette((byte)c.page);
			EXPECT_EQ(screenPalette(screen), displayPalette(engine, pagePalette, 1.0f));
			Engine::resetQuitState();
		}
		const char *const leaving[] = { "key 27", "rclick 10 10" };
		for (const char *leave : leaving) {
			SCOPED_TRACE(leave);
			queueEventsNow(host, Common::String("click 5 5\n+30 ") + leave);
			EXPECT_EQ(flow.getMenuSystem().runHelpScreen(caller.data(), 0.5f, flow).getCode(), Common::kNoError);
			EXPECT_FALSE(Engine::shouldQuit());
			EXPECT_EQ(screenPalette(screen), displayPalette(engine, caller, 0.5f));
			EXPECT_EQ(countColour(screen, 0, 0, 640, 480, 0), 640u * 480u);
		}
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuScreens, CdPromptNeedsAFreshPressAndRelease) {
	struct Case {
		const char *what;
		const char *events;
		bool accepted;
		bool quit;
	};
	const Case cases[] = {
		// The press was queued before the prompt showed: its release does not count.
		{ "release of an earlier press", "ldown 10 10\n+30 lup 10 10\n+5000 quit", false, true },
		{ "a fresh press and release", "ldown 10 10\n+30 lup 10 10\n+60 ldown 20 20\n+90 lup 20 20", true, false },
		{ "keys and the right button are ignored", "+30 key 13\n+40 key 27\n+50 rclick 5 5\n+5000 quit", false, true },
		{ "a full click", "+30 click 300 300", true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			queueEventsNow(host, c.events);
			bool accepted = !c.accepted;
			EXPECT_EQ(flow.getMenuSystem().showCdChangePrompt(2, *engine.getResources(), flow, accepted).getCode(),
			          Common::kNoError);
			EXPECT_EQ(accepted, c.accepted);
			EXPECT_EQ(Engine::shouldQuit(), c.quit);
			// Disc 2's picture under the palette of disc 1's prompt.
			const Graphics::Screen &screen = *engine.getScreen();
			EXPECT_EQ(shownPicture(screen), kSeedCd + 2);
			EXPECT_EQ(screenPalette(screen), displayPalette(engine, makeMenuPalette(kSeedCd + 1), 1.0f));
		});
		EXPECT_EQ(code, 0);
	}
}

// A room picture of one colour for the screens that open over one.
IndexedBitmap plainBackdrop() {
	IndexedBitmap backdrop;
	backdrop.width = 640;
	backdrop.height = 480;
	backdrop.pixels = Common::Array<byte>(640 * 480, 30);
	return backdrop;
}

// The help pages and the options screen open over a room or a menu that needs none of their
// files: without one the screen stays shut and the player is told which file it lacks, and the
// game goes on (no error, which would end it).
TEST(QuorvaineMenuScreens, AScreenMissingAPictureIsToldAndTheGameGoesOn) {
	struct Case {
		const char *removed;
		bool help; // else the options screen
	};
	const Case cases[] = {
		{ "CD1/GRAPHIC/OTHER/MOUSHELP.BM", true },
		{ "CD1/GRAPHIC/OTHER/KEYSHELP.BM", true },
		{ "CD1/GRAPHIC/PAL/KEYSHELP.PAL", true },
		{ "CD1/GRAPHIC/OTHER/VOLUME.BM", false },
		{ "CD1/GRAPHIC/OTHER/INDICATR.BM", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.removed);
		Testing::TestHost host;
		GameBuilder game = menuGame();
		ASSERT_TRUE(game.remove(c.removed));
		const int code = runInsideEngine(host, game, [&](QuorvaineEngine &, Flow &flow) {
			MenuSystem &menus = flow.getMenuSystem();
			const IndexedBitmap backdrop = plainBackdrop();
			g_gui.clearRecords();
			const Common::Error e = c.help ? menus.runHelpScreen(nullptr, 1.0f, flow)
			                               : menus.runOptionsMenu(backdrop, nullptr, 1.0f, flow);
			EXPECT_EQ(e.getCode(), Common::kNoError);
			ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
			const Common::String told(g_gui.getErrorLog()[0]);
			EXPECT_TRUE(told.contains(strchr(c.removed, '/') + 1)) << told.c_str();
		});
		EXPECT_EQ(code, 0);
	}
}

// The screens find their fonts by the names the font files give them: a font file whose name is
// damaged leaves a screen without it, which stays shut, told naming the file, and the game goes on (before, the
// options screen ended the game, and the room menu held it drawing nothing). The prompts'
// test has the yes/no prompt.
TEST(QuorvaineMenuScreens, AScreenWhoseFontIsNotFoundIsToldAndTheGameGoesOn) {
	enum Screen { kRoomMenu, kOptions, kSlotMenu };
	struct Case {
		const char *what;
		const char *file;
		const char *font; // the name the file gives it, and the one the screen looks for
		byte colour;
		Screen screen;
	};
	const Case cases[] = {
		{ "the room menu", "CD1/GRAPHIC/FONT/QUORFNT2.CFT", "QUORFNT2", kQuorFnt2Colour, kRoomMenu },
		{ "the options screen", "CD1/GRAPHIC/FONT/QUORFONT.CFT", "QUORFONT", kQuorFontColour, kOptions },
		{ "the slot menu", "CD1/GRAPHIC/FONT/MEDFONT2.CFT", "MEDFONT2", kMedFont2Colour, kSlotMenu },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		GameBuilder game = menuGame();
		addFontWithDamagedName(game, c.file, c.font, c.colour);
		const int code = runInsideEngine(host, game, [&](QuorvaineEngine &, Flow &flow) {
			MenuSystem &menus = flow.getMenuSystem();
			const IndexedBitmap backdrop = plainBackdrop();
			// A screen that opened anyway is left by Escape (or its Return).
			queueEventsNow(host, "+200 key 27\n+300 key 13\n+400 key 27\n+5000 quit");
			g_gui.clearRecords();
			// Nor is the slot menu's work done.
			bool done = c.screen == kSlotMenu;
			Common::Error e;
			switch (c.screen) {
			case kRoomMenu:
				e = menus.runRoomMenu(backdrop, nullptr, 1.0f, flow, true);
				break;
			case kOptions:
				e = menus.runOptionsMenu(backdrop, nullptr, 1.0f, flow);
				break;
			case kSlotMenu:
				e = menus.runSaveSlotMenu(flow, MenuSystem::kLoadMode, done);
				break;
			}
			EXPECT_EQ(e.getCode(), Common::kNoError);
			EXPECT_FALSE(done);
			ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
			const Common::String told(g_gui.getErrorLog()[0]);
			// Only the font not found is named, with the file it is read from (past the disc).
			EXPECT_TRUE(told.contains(
			    Common::String::format("its font %s (%s) is missing or damaged", c.font, c.file + strlen("CD1/"))))
			    << told.c_str();
			EXPECT_FALSE(Engine::shouldQuit());
		});
		EXPECT_EQ(code, 0);
	}
}

// The disc prompt only asks for the disc: without its picture or palette the change goes on
// unasked, told by the file it lacks.
TEST(QuorvaineMenuScreens, ADiscPromptMissingItsFilesIsToldAndTheChangeGoesOn) {
	struct Case {
		int disc;
		const char *removed;
		const char *told;
	};
	const Case cases[] = {
		{ 4, nullptr, "1:/GRAPHIC/OTHER/CD4.BM" },
		{ 2, "CD1/GRAPHIC/PAL/CD1.PAL", "1:/GRAPHIC/PAL/CD1.PAL" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.told);
		Testing::TestHost host;
		GameBuilder game = menuGame();
		if (c.removed) {
			ASSERT_TRUE(game.remove(c.removed));
		}
		const int code = runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			Testing::WarningLog warnings("Quorvaine: unable to load CD change prompt");
			g_gui.clearRecords();
			bool accepted = false;
			EXPECT_EQ(flow.getMenuSystem().showCdChangePrompt(c.disc, *engine.getResources(), flow, accepted).getCode(),
			          Common::kNoError);
			EXPECT_TRUE(accepted);
			EXPECT_EQ(warnings.messages.size(), 1u);
			ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
			EXPECT_TRUE(Common::String(g_gui.getErrorLog()[0]).contains(c.told)) << Common::String(g_gui.getErrorLog()[0]).c_str();
		});
		EXPECT_EQ(code, 0);
	}
}

TEST(QuorvaineMenuScreens, AMissingGameOverPictureGivesReadingFailed) {
	Testing::TestHost host;
	GameBuilder game = menuGame();
	ASSERT_TRUE(game.remove("CD1/GRAPHIC/PAL/GAMEOVER.PAL"));
	const int code = runInsideEngine(host, game, [&](QuorvaineEngine &, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		const Common::Error e = menus.showGameOverBackdrop(flow);
		EXPECT_EQ(e.getCode(), Common::kReadingFailed);
		EXPECT_TRUE(e.getDesc().contains("1:/GRAPHIC/PAL/GAMEOVER.PAL")) << e.getDesc().c_str();
		EXPECT_FALSE(menus.hasBackdrop());
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuScreens, GameOverWaitsForAKeyOrClick) {
	const char *const leaving[] = { "+30 key 'x'", "+30 click 10 10", "+30 rclick 10 10" };
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		for (const char *leave : leaving) {
			SCOPED_TRACE(leave);
			flow.getMenuSystem().clearMainMenuBackdrop();
			queueEventsNow(host, Common::String("move 50 50\n") + leave);
			EXPECT_EQ(flow.getMenuSystem().showGameOverBackdrop(flow).getCode(), Common::kNoError);
			EXPECT_FALSE(Engine::shouldQuit());
			EXPECT_TRUE(flow.getMenuSystem().hasBackdrop());
			EXPECT_EQ(flow.getMenuSystem().getBackdrop().pixels[0], menuPicturePixel(kSeedGameOver, 0, 0));
			EXPECT_EQ(shownPicture(*engine.getScreen()), kSeedGameOver);
			EXPECT_EQ(host.events().pending(), 1u); // only the safety quit is left
		}
	});
	EXPECT_EQ(code, 0);
}

} // End of anonymous namespace
