// The main and room menus: visible items, keyboard and mouse navigation, the two hit tests, the
// plain and the game-font screens, and the sub-screens the items open.

#include <gtest/gtest.h>

#include <functional>

#include "engines/engine.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/menu_game.h"
#include "fixtures/room_harness.h"
#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

typedef Common::Array<Common::String> Items;

const Items kBuiltIn = { "NEW GAME", "SAVE GAME", "LOAD GAME", "OPTIONS", "HELP", "QUIT GAME" };

IndexedBitmap roomPicture(byte seed) {
	IndexedBitmap b;
	b.width = 640;
	b.height = 480;
	b.pixels.resize(640 * 480);
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			b.pixels[y * 640 + x] = menuPicturePixel(seed, x, y);
	return b;
}

Common::Event keyEvent(Common::KeyCode key) {
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState(key);
	return e;
}

Common::Event mouseEvent(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

TEST(QuorvaineMenuMain, VisibleItemsBlankWhatCannotBeDone) {
	const struct {
		Items source;
		bool canSave, canLoad;
		Items visible;
	} cases[] = {
		{ kBuiltIn, true, true, kBuiltIn },
		{ kBuiltIn, false, true, { "NEW GAME", " ", "LOAD GAME", "OPTIONS", "HELP", "QUIT GAME" } },
		{ kBuiltIn, false, false, { "NEW GAME", " ", " ", "OPTIONS", "HELP", "QUIT GAME" } },
		{ { "A" }, false, false, { "A" } },
		{ { "A", "B" }, false, false, { "A", " " } },
		{ {}, false, false, {} },
	};
	for (const auto &c : cases) {
		Items out = { "stale" };
		MenuSystem::buildVisibleMenuItems(c.source, c.canSave, c.canLoad, out);
		EXPECT_EQ(out, c.visible);
	}
}

TEST(QuorvaineMenuMain, GameFontRowHitTest) {
	const CftFontData data = makeMenuFont("ROWS", 1);
	CftFontResource resource;
	ASSERT_EQ(parseCftFont(writeCft(data), "ROWS.CFT", resource), 0);
	const QuorvaineCftFont font(resource);
	ASSERT_EQ(MenuRendering::getNativeRoomMenuLineHeight(font), kMenuFontHeight + 2);
	const struct {
		uint32 count;
		int y;
		int32 row;
	} cases[] = {
		{ 6, 50, 0 },  { 6, 100, 0 }, { 6, 113, 0 }, { 6, 114, 1 }, { 6, 141, 2 },
		{ 6, 470, 5 }, { 1, 470, 0 }, { 0, 120, -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.y);
		// x does not matter.
		EXPECT_EQ(MenuSystem::getNativeRoomMenuSelectionFromMouse(font, c.count, Common::Point(5, (int16)c.y)), c.row);
		EXPECT_EQ(MenuSystem::getNativeRoomMenuSelectionFromMouse(font, c.count, Common::Point(600, (int16)c.y)), c.row);
	}
}

TEST(QuorvaineMenuMain, NavigationOverBothLayouts) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &, Flow &flow) {
		MenuSystem &menus = flow.getMenuSystem();
		const Graphics::Font &gui = *FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
		// The centre of plain-screen row i.
		const auto plainRow = [&](int i) { return Common::Point(320, (int16)(100 + 28 * i + gui.getFontHeight() / 2)); };
		const Common::Point plain2 = plainRow(2);
		const int plainRight4 = (640 + gui.getStringWidth(kBuiltIn[4])) / 2 + 12; // exclusive edge of row 4

		struct Case {
			const char *what;
			Items items;
			int32 start;
			bool backdrop;
			Common::Event event;
			int32 selected;
			MenuSystem::MenuNavigationResult result;
			bool redraw;
		};
		const Case cases[] = {
			{ "Down wraps", kBuiltIn, 5, false, keyEvent(Common::KEYCODE_DOWN), 0, MenuSystem::kNavigationNone, true },
			{ "Up wraps", kBuiltIn, 0, false, keyEvent(Common::KEYCODE_UP), 5, MenuSystem::kNavigationNone, true },
			{ "Up from nothing lands on n - 2", kBuiltIn, -1, false, keyEvent(Common::KEYCODE_UP), 4,
			  MenuSystem::kNavigationNone, true },
			{ "Down from nothing lands on 0", kBuiltIn, -1, false, keyEvent(Common::KEYCODE_DOWN), 0,
			  MenuSystem::kNavigationNone, true },
			{ "Up with one item", { "A" }, -1, false, keyEvent(Common::KEYCODE_UP), 0, MenuSystem::kNavigationNone, true },
			{ "Return activates", kBuiltIn, 3, false, keyEvent(Common::KEYCODE_RETURN), 3,
			  MenuSystem::kNavigationActivate, false },
			{ "keypad Enter activates", kBuiltIn, 3, false, keyEvent(Common::KEYCODE_KP_ENTER), 3,
			  MenuSystem::kNavigationActivate, false },
			{ "Escape closes", kBuiltIn, 3, false, keyEvent(Common::KEYCODE_ESCAPE), 3, MenuSystem::kNavigationClose,
			  false },
			{ "Escape closes an empty menu", {}, -1, false, keyEvent(Common::KEYCODE_ESCAPE), -1,
			  MenuSystem::kNavigationClose, false },
			{ "keys do nothing on an empty menu", {}, -1, false, keyEvent(Common::KEYCODE_DOWN), -1,
			  MenuSystem::kNavigationNone, false },
			{ "Return does nothing on an empty menu", {}, -1, false, keyEvent(Common::KEYCODE_RETURN), -1,
			  MenuSystem::kNavigationNone, false },
			{ "other keys do nothing", kBuiltIn, 2, false, keyEvent(Common::KEYCODE_a), 2, MenuSystem::kNavigationNone,
			  false },
			{ "hover selects", kBuiltIn, 0, false, mouseEvent(Common::EVENT_MOUSEMOVE, plain2.x, plain2.y), 2,
			  MenuSystem::kNavigationNone, true },
			{ "hover over the selected row", kBuiltIn, 2, false, mouseEvent(Common::EVENT_MOUSEMOVE, plain2.x, plain2.y),
			  2, MenuSystem::kNavigationNone, false },
			{ "hover over nothing keeps the row", kBuiltIn, 2, false, mouseEvent(Common::EVENT_MOUSEMOVE, 5, 5), 2,
			  MenuSystem::kNavigationNone, false },
			{ "click activates the row", kBuiltIn, 0, false, mouseEvent(Common::EVENT_LBUTTONDOWN, plain2.x, plain2.y),
			  2, MenuSystem::kNavigationActivate, false },
			{ "click outside deselects", kBuiltIn, 2, false, mouseEvent(Common::EVENT_LBUTTONDOWN, 5, 5), -1,
			  MenuSystem::kNavigationNone, false },
			{ "click just past a row's right edge", kBuiltIn, 2, false,
			  mouseEvent(Common::EVENT_LBUTTONDOWN, plainRight4, plainRow(4).y), -1, MenuSystem::kNavigationNone, false },
			{ "click on a row's last column", kBuiltIn, 2, false,
			  mouseEvent(Common::EVENT_LBUTTONDOWN, plainRight4 - 1, plainRow(4).y), 4, MenuSystem::kNavigationActivate,
			  false },
			{ "click on an empty menu", {}, -1, false, mouseEvent(Common::EVENT_LBUTTONDOWN, plain2.x, plain2.y), -1,
			  MenuSystem::kNavigationNone, false },
			// Game-font rows are 14 pixels apart from y 100 and ignore x.
			{ "game-font hover above the list", kBuiltIn, 3, true, mouseEvent(Common::EVENT_MOUSEMOVE, 5, 50), 0,
			  MenuSystem::kNavigationNone, true },
			{ "game-font click below the list", kBuiltIn, 0, true, mouseEvent(Common::EVENT_LBUTTONDOWN, 5, 470), 5,
			  MenuSystem::kNavigationActivate, false },
			{ "game-font row 2", kBuiltIn, 0, true, mouseEvent(Common::EVENT_MOUSEMOVE, 600, 100 + 14 * 2 + 1), 2,
			  MenuSystem::kNavigationNone, true },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			MenuSystem::MenuSelection selection;
			selection.items = c.items;
			selection.selectedIndex = c.start;
			selection.needsRedraw = false;
			if (c.event.type != Common::EVENT_KEYDOWN)
				flow.mousePos() = c.event.mouse;
			EXPECT_EQ(menus.handleMenuNavigationEvent(selection, c.event, c.backdrop), c.result);
			EXPECT_EQ(selection.selectedIndex, c.selected);
			EXPECT_EQ(selection.needsRedraw, c.redraw);
		}
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuMain, ResourceLoadersCheckTheirSizes) {
	Testing::TestHost host;
	GameBuilder game = menuGame();
	Bytes pal800(800);
	for (uint i = 0; i < pal800.size(); i++)
		pal800[i] = (byte)(i % 64);
	game.addFile("CD1/P700.PAL", Bytes(700, 5));
	game.addFile("CD1/P800.PAL", pal800);
	game.addFile("CD1/SHORT.BM", Bytes(11, 1));
	const int code = runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &) {
		ResourceManager &resources = *engine.getResources();
		byte palette[768];
		memset(palette, 0x77, sizeof(palette));
		EXPECT_FALSE(MenuSystem::loadPaletteResource(resources, "P700.PAL", palette));
		EXPECT_EQ(palette[0], 0x77);
		EXPECT_FALSE(MenuSystem::loadPaletteResource(resources, "MISSING.PAL", palette));
		ASSERT_TRUE(MenuSystem::loadPaletteResource(resources, "P800.PAL", palette));
		EXPECT_EQ(0, memcmp(palette, pal800.data(), 768));
		IndexedBitmap bitmap;
		EXPECT_FALSE(MenuSystem::loadBitmapResource(resources, "SHORT.BM", bitmap));
		ASSERT_TRUE(MenuSystem::loadBitmapResource(resources, "1:/GRAPHIC/OTHER/GAMEOVER.BM", bitmap));
		EXPECT_EQ(bitmap.width, 640u);
		EXPECT_EQ(bitmap.pixels[0], menuPicturePixel(kSeedGameOver, 0, 0));
	});
	EXPECT_EQ(code, 0);
}

// The plain main menu: the save item is blank while saving is impossible and does nothing; the
// selected row is drawn in colour 251, the others in 255, over the wait palette as stored.
TEST(QuorvaineMenuMain, PlainMainMenuScreen) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		ASSERT_FALSE(engine.canSaveGameStateCurrently());
		ASSERT_EQ(flow.getMenuItems(), kBuiltIn);
		// Down to the blank save row, Return on it (nothing happens), then Escape later.
		queueEventsNow(host, "key 274\nkey 13\n+100 key 27");
		const uint32 framesBefore = host.frameCount();
		EXPECT_EQ(flow.getMenuSystem().runMainMenu(flow).getCode(), Common::kNoError);
		EXPECT_FALSE(Engine::shouldQuit());
		EXPECT_GT(host.frameCount(), framesBefore);
		const Graphics::Screen &screen = *engine.getScreen();
		const Graphics::Font &gui = *FontMan.getFontByUsage(Graphics::FontManager::kGUIFont);
		const int rowH = gui.getFontHeight();
		// Row 1 is selected but blank: nothing in 251 anywhere, rows 0 and 2 in 255.
		EXPECT_EQ(countColour(screen, 96, 96, 544, 432, MenuRendering::kTextColorSelected), 0u);
		EXPECT_GT(countColour(screen, 96, 100, 544, 100 + rowH, MenuRendering::kTextColorNormal), 0u);
		EXPECT_EQ(countColour(screen, 96, 128, 544, 128 + rowH, MenuRendering::kTextColorNormal), 0u);
		EXPECT_GT(countColour(screen, 96, 156, 544, 156 + rowH, MenuRendering::kTextColorNormal), 0u);
		// The hint line in 248; the panel in colour 1.
		EXPECT_GT(countColour(screen, 96, 404, 544, 404 + rowH, MenuRendering::kTextColorHint), 0u);
		EXPECT_EQ(screenPixel(screen, 100, 300), MenuRendering::kPanelColor);
		// The wait palette as stored, whatever the gamma level.
		byte expected[768];
		buildQuorvaineDisplayPalette(engine.getArt()->getWaitPalette(), 1.0f, expected);
		byte actual[768];
		screen.getPalette(actual, 0, 256);
		EXPECT_EQ(0, memcmp(expected, actual, 768));

		// Down to row 3 and back up: row 2 (LOAD GAME) drawn selected.
		queueEventsNow(host, "key 274\nkey 274\nkey 274\nkey 273\n+100 key 27");
		flow.getMenuSystem().runMainMenu(flow);
		EXPECT_GT(countColour(screen, 96, 156, 544, 156 + rowH, MenuRendering::kTextColorSelected), 0u);
		EXPECT_EQ(countColour(screen, 96, 100, 544, 100 + rowH, MenuRendering::kTextColorSelected), 0u);
	});
	EXPECT_EQ(code, 0);
}

// After a game over the main menu opens over the game-over picture and draws its rows in the
// game's fonts; the game-over screen first waits for a key or click.
TEST(QuorvaineMenuMain, MainMenuOverTheGameOverPicture) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		flow.requestGameOverReturn();
		// A move (redraw), a key to leave the game-over screen, a hover on row 2, Escape.
		queueEventsNow(host, "+20 key 32\n+60 move 300 130\n+120 key 27");
		EXPECT_EQ(flow.getMenuSystem().runMainMenu(flow).getCode(), Common::kNoError);
		EXPECT_FALSE(flow.hasPendingGameOverReturn());
		EXPECT_TRUE(flow.getMenuSystem().hasBackdrop());
		const Graphics::Screen &screen = *engine.getScreen();
		EXPECT_EQ(screenPixel(screen, 5, 470), menuPicturePixel(kSeedGameOver, 5, 470));
		// Row 2 ("LOAD GAME", 9 glyphs) at y 128 centred, highlighted; row 0 in the other font.
		const int w2 = 9 * kMenuGlyphWidth;
		EXPECT_EQ(screenPixel(screen, (640 - w2) / 2, 129), kQuorFontColour);
		const int w0 = 8 * kMenuGlyphWidth;
		EXPECT_EQ(screenPixel(screen, (640 - w0) / 2, 101), kQuorFnt2Colour);
		// The palette is the game-over palette at the player's gamma.
		byte expected[768];
		buildQuorvaineDisplayPalette(makeMenuPalette(kSeedGameOver).data(), engine.getGammaBrightnessScale(), expected);
		byte actual[768];
		screen.getPalette(actual, 0, 256);
		EXPECT_EQ(0, memcmp(expected, actual, 768));

		// Without a pending game over the backdrop goes and the plain screen returns.
		queueEventsNow(host, "+20 key 27");
		flow.getMenuSystem().runMainMenu(flow);
		EXPECT_FALSE(flow.getMenuSystem().hasBackdrop());
		EXPECT_EQ(screenPixel(screen, 100, 300), MenuRendering::kPanelColor);
	});
	EXPECT_EQ(code, 0);
}

// The room menu draws over the frozen room in the game's fonts; the save row is blank when the
// room forbids saving even though the engine could save.
TEST(QuorvaineMenuMain, RoomMenu) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		engine.captureCurrentSaveRoomState("START_DOOR", "START", 100, 100, 100, 0, 1, "");
		ASSERT_TRUE(engine.canSaveGameStateCurrently());
		const IndexedBitmap room = roomPicture(40);
		const Bytes palette = makeMenuPalette(40);
		const Graphics::Screen &screen = *engine.getScreen();
		MenuSystem &menus = flow.getMenuSystem();

		struct Case {
			const char *what;
			bool allowSave;
			const char *events;
			bool closesByItself; // else the trailing Escape closes it
			bool newGameRequested;
			int selectedRow;
			bool saveRowShown;
		};
		const Case cases[] = {
			{ "save forbidden by the room", false, "key 274\nkey 13\n+100 key 27", false, false, 1, false },
			{ "save allowed", true, "key 274\n+100 key 27", false, false, 1, true },
			{ "pointer above the list selects row 0", true, "move 5 50\n+100 key 27", false, false, 0, true },
			{ "pointer far below selects the last row", true, "move 5 470\n+100 key 27", false, false, 5, true },
			{ "NEW GAME declined stays", true, "key 13\n+50 key 110\n+100 key 27", false, false, 0, true },
			{ "NEW GAME confirmed closes", true, "key 13\n+50 key 121", true, true, 0, true },
			{ "save menu cancelled stays", true, "key 274\nkey 13\n+50 key 27\n+100 key 27", false, false, 1, true },
			{ "a save closes it", true, "key 274\nkey 13\n+50 key 13\n+60 key 'a'\n+70 key 13", true, false, 1, true },
			{ "a load closes it", true, "key 274\nkey 274\nkey 13\n+50 key 13", true, false, 2, true },
			{ "options, help and quit prompt come back to the menu", true,
			  "key 274\nkey 274\nkey 274\nkey 13\n+50 key 27\n+100 key 274\n+100 key 13\n+150 key 27\n+200 key 274\n"
			  "+200 key 13\n+250 key 110\n+300 key 27",
			  false, false, 5, true },
		};
		ASSERT_EQ(engine.saveGameState(0, "Before", false).getCode(), Common::kNoError);
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			flow.clearPendingNewGameRestart();
			queueEventsNow(host, c.events);
			EXPECT_EQ(menus.runRoomMenu(room, palette.data(), 0.8f, flow, c.allowSave).getCode(), Common::kNoError);
			EXPECT_FALSE(Engine::shouldQuit());
			EXPECT_EQ(flow.hasPendingNewGameRestart(), c.newGameRequested);
			if (c.closesByItself) {
				EXPECT_EQ(host.events().pending(), 1u); // only the safety quit is left
				continue;
			}
			// Back on the room menu: the room picture, the rows in the game's fonts.
			EXPECT_EQ(screenPixel(screen, 5, 470), menuPicturePixel(40, 5, 470));
			if (c.selectedRow != 1 || c.saveRowShown) {
				const int y = 100 + 14 * c.selectedRow + 1;
				const int w = (int)kBuiltIn[c.selectedRow].size() * kMenuGlyphWidth;
				EXPECT_EQ(screenPixel(screen, (640 - w) / 2, y), kQuorFontColour);
			}
			const int saveW = 9 * kMenuGlyphWidth;
			const uint32 saveRowFont = countColour(screen, (640 - saveW) / 2, 114, (640 + saveW) / 2, 126,
			                                       c.selectedRow == 1 ? kQuorFontColour : kQuorFnt2Colour);
			EXPECT_EQ(saveRowFont > 0, c.saveRowShown);
			// The room's palette at its brightness and the player's gamma.
			byte expected[768];
			buildQuorvaineDisplayPalette(palette.data(), 0.8f * engine.getGammaBrightnessScale(), expected);
			byte actual[768];
			screen.getPalette(actual, 0, 256);
			EXPECT_EQ(0, memcmp(expected, actual, 768));
		}
	});
	EXPECT_EQ(code, 0);
}

// A game started from the main menu whose first room cannot be set up (the menu game's rooms
// have no palette files) leaves the menu up with the reason under its items (y 352 on): after a
// new game, and after a load.
TEST(QuorvaineMenuMain, RoomsThatCannotBeSetUpShowTheirStatusMessage) {
	struct Case {
		const char *what;
		bool saveFirst;
		const char *events;
		bool statusShown;
	};
	const Case cases[] = {
		{ "the menu alone shows none", false, "key 27", false },
		{ "a new game", false, "key 13\n+30 key 121\n+3000 key 27", true },
		{ "a loaded game", true, "key 274\nkey 274\nkey 13\n+50 key 13\n+3000 key 27", true },
		// A game loaded through the host's menu is played as one loaded from the game's own.
		{ "a game loaded through the host's menu", true,
		  "key ctrl+286\ndialog press GlobalMenu.Load\ndialog key 279\ndialog key 13\n+3000 key 27", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			if (c.saveFirst) {
				engine.captureCurrentSaveRoomState("", "START", 100, 100, 100, 0, 1, "");
				ASSERT_EQ(engine.saveGameState(0, "Start", false).getCode(), Common::kNoError);
			}
			queueEventsNow(host, c.events);
			EXPECT_EQ(flow.getMenuSystem().runMainMenu(flow).getCode(), Common::kNoError);
			EXPECT_FALSE(Engine::shouldQuit());
			EXPECT_EQ(host.events().pending(), 1u); // the menu took the Escape: only the safety quit is left
			const uint32 status = countColour(*engine.getScreen(), 120, 352, 520, 400, MenuRendering::kTextColorNormal);
			EXPECT_EQ(status > 0, c.statusShown) << status;
		});
		EXPECT_EQ(code, 0);
	}
}

// SAVE GAME in the room menu while the slot menu's picture, palette or fonts cannot be had:
// the host shows why, the room menu comes back and the game can still be saved.
TEST(QuorvaineMenuMain, SaveGameWithoutTheSlotMenusArtComesBackToTheRoomMenu) {
	struct Case {
		const char *what;
		std::function<void(GameBuilder &)> damage;
	};
	const Case cases[] = {
		{ "the picture is missing", [](GameBuilder &g) { ASSERT_TRUE(g.remove("CD1/GRAPHIC/OTHER/SAVEGAME.BM")); } },
		{ "the palette is cut short", [](GameBuilder &g) { g.addFile("CD1/GRAPHIC/PAL/SAVEGAME.PAL", Bytes(700, 9)); } },
		{ "a label font is another font",
		  [](GameBuilder &g) { g.addFile("CD1/GRAPHIC/FONT/MEDFONT2.CFT", writeCft(makeMenuFont("DIGITS", 204))); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		GameBuilder game = menuGame();
		c.damage(game);
		Testing::TestHost host;
		const int code = runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 100, 100, 100, 0, 1, "");
			const IndexedBitmap room = roomPicture(40);
			const Bytes palette = makeMenuPalette(40);
			g_gui.clearRecords();
			queueEventsNow(host, "key 274\nkey 13\n+100 key 27");
			EXPECT_EQ(flow.getMenuSystem().runRoomMenu(room, palette.data(), 0.8f, flow, true).getCode(),
			          Common::kNoError);
			EXPECT_FALSE(Engine::shouldQuit());
			EXPECT_EQ(host.events().pending(), 1u); // the room menu took the Escape: only the safety quit is left
			ASSERT_EQ(g_gui.getErrorLog().size(), 1u);
			const Common::String message(g_gui.getErrorLog()[0]);
			EXPECT_TRUE(message.contains("slot menu")) << message.c_str();
			EXPECT_EQ(screenPixel(*engine.getScreen(), 5, 470), menuPicturePixel(40, 5, 470));
			EXPECT_TRUE(engine.canSaveGameStateCurrently());
			EXPECT_EQ(engine.saveGameState(0, "Later", false).getCode(), Common::kNoError);
		});
		EXPECT_EQ(code, 0);
	}
}

// Frame checksums (pixels and palette) of the menu screens drawn with fixed input: any change
// to layout, fonts, colours or palette handling shows here.
TEST(QuorvaineMenuMain, MenuScreenChecksums) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		const IndexedBitmap room = roomPicture(40);
		const Bytes palette = makeMenuPalette(40);
		MenuSystem &menus = flow.getMenuSystem();
		const Graphics::Screen &screen = *engine.getScreen();
		menus.renderMainMenuScreen(2, "Unable to resolve X room setup from QUORVAN.SCR.", false, kBuiltIn);
		const uint32 plain = screenChecksum(screen);
		menus.renderBackdropMenuScreen(room, palette.data(), 1.0f, kBuiltIn, 3);
		const uint32 backdrop = screenChecksum(screen);
		menus.renderBackdropMenuScreen(room, palette.data(), 1.0f, kBuiltIn, 4);
		const uint32 backdropOther = screenChecksum(screen);
		menus.renderBackdropMenuScreen(room, palette.data(), 0.5f, kBuiltIn, 3);
		const uint32 backdropDim = screenChecksum(screen);
		EXPECT_NE(backdrop, backdropOther);
		EXPECT_NE(backdrop, backdropDim);
		EXPECT_EQ(plain, 0xfc09334fu);
		EXPECT_EQ(backdrop, 0x2a041d6bu);
	});
	EXPECT_EQ(code, 0);
}

} // End of anonymous namespace

namespace {

// NEW GAME asks first; a yes prepares a new game and runs the entrance "START" in the menu's
// own room loop.
TEST(QuorvaineMenuMain, NewGameFromTheMainMenu) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		// Declined: nothing runs.
		queueEventsNow(host, "key 13\n+30 key 110\n+60 key 27");
		EXPECT_EQ(flow.getMenuSystem().runMainMenu(flow).getCode(), Common::kNoError);
		EXPECT_FALSE(Engine::shouldQuit());
		EXPECT_FALSE(engine.hasCurrentSaveRoomState());

		// Confirmed: the new game is prepared (a stale main-menu return is dropped) and the room
		// loop runs; a quit ends it and the menu without error.
		flow.requestMainMenuReturn();
		engine.setTotalPlayTime(5 * 3600 * 1000);
		queueEventsNow(host, "key 13\n+30 key 121\n+2000 quit");
		EXPECT_EQ(flow.getMenuSystem().runMainMenu(flow).getCode(), Common::kNoError);
		EXPECT_TRUE(Engine::shouldQuit());
		EXPECT_FALSE(flow.hasPendingMainMenuReturn());
		// The new game's play time counts from 0 (the room loop's few seconds).
		EXPECT_LT(engine.getTotalPlayTime(), 60u * 1000);
	});
	EXPECT_EQ(code, 0);
}

} // End of anonymous namespace
