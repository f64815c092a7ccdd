// The quick tips and the main-menu items: the two file readers, the tips panel's layout and
// its screen driven by scripted events over the playable sample town.

#include <gtest/gtest.h>

#include <functional>

#include "common/random.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/menu_ini_writer.h"
#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "fixtures/screens_writer.h"
#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/quick_tips.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

Common::String joined(const Common::Array<Common::String> &items) {
	Common::String s;
	for (const Common::String &i : items)
		s += (s.empty() ? "" : "|") + i;
	return s;
}

Bytes textBytes(const char *text) {
	return Bytes((const byte *)text, strlen(text));
}

TEST(QuorvaineQuickTips, TipsFileGivesOneTipPerNonBlankLine) {
	const struct {
		const char *what;
		const char *file;
		const char *tips;
	} cases[] = {
		{ "Windows line ends, blank and indented lines", "First tip\r\n\r\n   \tSecond tip \t\r\n\r\nThird\r\n",
		  "First tip|Second tip|Third" },
		{ "last line without a line feed", "One\nTwo", "One|Two" },
		{ "only blank lines", "\r\n  \n\t\t\r\n\n", "" },
		{ "empty file", "", "" },
		{ "a carriage return inside a line is dropped", "Sp\rlit\n", "Split" },
		{ "inner blanks stay", "  a  b  \n", "a  b" },
	};
	for (const auto &c : cases) {
		ResponseLines tips;
		parseQuickTips(textBytes(c.file), tips);
		EXPECT_EQ(joined(tips.all()), c.tips) << c.what;
	}

	// A million tips of one character each (with CR LF and with LF): at most 8 bytes for each of
	// the file's bytes rather than a string each.
	for (const char *end : { "\r\n", "\n" }) {
		Common::String text;
		for (int i = 0; i < 1000000; i++) {
			text += (char)('a' + i % 26);
			text += end;
		}
		ResponseLines tips;
		parseQuickTips(textBytes(text.c_str()), tips);
		ASSERT_EQ(1000000u, tips.size()) << strlen(end);
		EXPECT_LE(tips.bytes(), 8ull * text.size()) << strlen(end);
		EXPECT_STREQ("a", tips[0].c_str());
		EXPECT_STREQ("n", tips[999999].c_str()); // 999,999 = 26 x 38,461 + 13
	}
}

// The engine reads both files at start-up; the body sees what the flow holds.
TEST(QuorvaineQuickTips, StartupReadsTipsAndMenuItemsWithTheBuiltInFallback) {
	const char *const builtIn = "NEW GAME|SAVE GAME|LOAD GAME|OPTIONS|HELP|QUIT GAME";
	const struct {
		const char *what;
		int menu; // 0: no MENU.INI, 1: the lines below under [menu], 2: the lines without a header, 3: damaged,
		          // 4: zeros
		Common::Array<Common::String> lines;
		bool tipsFile;
		const char *items;
		const char *warning; // a warning that must be given, or null
	} cases[] = {
		{ "two keys in number order, an empty value skipped, key 7 never read",
		  1, { "main_menu_5=Fifth", "main_menu_2=Second", "main_menu_3=", "main_menu_7=Seventh" }, true,
		  "Second|Fifth", nullptr },
		{ "keys before any header belong to the menu section",
		  2, { "main_menu_1=Play", "main_menu_6=Leave", "line without delimiter" }, true, "Play|Leave", nullptr },
		// Menus with nothing to select would hold the game: such a file counts as a missing one.
		{ "a file without the keys gives the built-in items", 1, { "exit=Leave" }, true, builtIn,
		  "Quorvaine: startup menu 'MENU.INI' names no menu item" },
		{ "so does one of zeros", 4, {}, true, builtIn, "Quorvaine: startup menu 'MENU.INI' names no menu item" },
		{ "a missing file gives the built-in items", 0, {}, false, builtIn,
		  "Quorvaine: unable to load quick tips 'ADJHEAD.RCS'" },
		{ "a damaged file gives the built-in items as a missing one does", 3, {}, true, builtIn,
		  "Quorvaine: unable to parse startup menu 'MENU.INI'" },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		GameBuilder game = GameBuilder::standardGame();
		game.remove("CD1/MENU.INI");
		if (c.menu == 1 || c.menu == 2)
			game.addFile("CD1/MENU.INI", writeMenuIni(c.lines, true, c.menu == 1));
		else if (c.menu == 3)
			game.addFile("CD1/MENU.INI", textBytes("[menu\r\nmain_menu_1=Broken\r\n"));
		else if (c.menu == 4) {
			Common::Array<byte> zeros;
			zeros.resize(355);
			game.addFile("CD1/MENU.INI", zeros);
		}
		if (c.tipsFile)
			ScreensGame::addQuickTips(game, "Look around.\r\nTalk to people.\r\n");
		Common::String items, tips;
		Testing::WarningLog warnings("Quorvaine:");
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &, Flow &flow) {
			items = joined(flow.getMenuItems());
			for (uint i = 0; i < flow.getQuickTipCount(); i++)
				tips += (tips.empty() ? "" : "|") + flow.getQuickTip(i);
		})) << c.what;
		EXPECT_EQ(items, c.items) << c.what;
		EXPECT_EQ(tips, c.tipsFile ? "Look around.|Talk to people." : "") << c.what;
		if (c.warning) {
			bool found = false;
			for (const Common::String &w : warnings.messages)
				found = found || w.hasPrefix(c.warning);
			EXPECT_TRUE(found) << c.what;
		}
	}
}

TEST(QuorvaineQuickTips, LayoutFollowsTheHeaderAndTheToggleLabel) {
	Testing::TestHost host;
	EXPECT_EQ(0, runInsideEngine(host, GameBuilder::standardGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		const Graphics::Font *font = FontMan.getFontByUsage(2);
		const IndexedBitmap *box = engine.getArt()->getQuickTipsTextboxBitmap();
		ASSERT_TRUE(font && box && box->isValid());
		MenuTextConfig config = flow.getMenuTextConfig();
		QuickTipsLayout layout;

		config.quickTipsHeader.clear();
		ASSERT_TRUE(resolveQuickTipsLayout(engine, config, layout));
		EXPECT_EQ(layout.exitRect, Common::Rect(180, 280, 238, 291));
		EXPECT_EQ(layout.nextRect, Common::Rect(420, 280, 492, 291));
		EXPECT_EQ(layout.toggleRect, Common::Rect(258, 280, 366, 291));

		config.quickTipsHeader = "Did you know?";
		config.exitLabel = "Leave";
		config.nextLabel = "More";
		config.showTipsOnLabel = "Tips shown";
		config.showTipsOffLabel = "Off";
		const int h = font->getFontHeight();
		for (bool on : { true, false }) {
			engine.getScript()->setQuickTipsEnabled(on);
			ASSERT_TRUE(resolveQuickTipsLayout(engine, config, layout));
			EXPECT_EQ(layout.exitRect, Common::Rect(180, 308, 180 + font->getStringWidth("Leave"), 308 + h));
			const int toggleWidth = font->getStringWidth(on ? "Tips shown" : "Off");
			EXPECT_EQ(layout.toggleRect, Common::Rect(258, 308, 258 + toggleWidth, 308 + h)) << on;
			// The next label ends 8 pixels inside the text box's right edge.
			EXPECT_EQ(layout.nextRect.right, 167 + (int)box->width - 8);
			EXPECT_EQ(layout.nextRect.width(), font->getStringWidth("More"));
		}
		// An empty label still gets a clickable pixel.
		config.exitLabel.clear();
		ASSERT_TRUE(resolveQuickTipsLayout(engine, config, layout));
		EXPECT_EQ(layout.exitRect, Common::Rect(180, 308, 181, 308 + h));
	}));
}

// The tips text and the labels as the last presented frame shows them.
struct PanelPixels {
	Common::Array<uint32> tip;
	Common::Array<uint32> toggle;
};

PanelPixels panelPixels(const Backends::RGBFrame &frame) {
	PanelPixels p;
	for (int y = 228; y < 270; y++)
		for (int x = 180; x < 460; x++)
			p.tip.push_back(frame.pixel(x, y));
	// The labels' line of the header layout.
	for (int y = 300; y < 330; y++)
		for (int x = 250; x < 420; x++)
			p.toggle.push_back(frame.pixel(x, y));
	return p;
}

const char *const kTips[] = { "Alpha: click the floor to walk.", "Beta: right click to look.", "Gamma: Escape opens the menu." };
const uint32 kSeed = 1234;

GameBuilder tipsGame(const Common::String &tipsFile) {
	GameBuilder game = RoomLoopGame::build();
	ScreensGame::addCursor(game);
	ScreensGame::addQuickTips(game, tipsFile);
	return game;
}

struct OverlayRun {
	int code = -1;
	bool flagAfter = true;
	uint32 frames = 0;
	int shownTip = -1;   // which candidate tip the last frame shows (-1: none)
	int shownToggle = -1; // 1 when the last frame shows the ON label, 0 for OFF, -1 neither, -2 both
};

// Prepares the START scene as the new game would, opens the panel with the events (times
// relative to its opening) and tells which tip and toggle label the last frame shows.
OverlayRun runOverlay(Testing::TestHost &host, const Common::String &tipsFile,
                      const std::function<void(uint32 start, const QuickTipsLayout &layout)> &events) {
	OverlayRun run;
	EXPECT_EQ(0, runInsideEngine(host, tipsGame(tipsFile), [&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		script.setQuickTipsEnabled(true);
		RoomSetupState setup;
		SceneState scene;
		ASSERT_TRUE(script.resolveRoomSetupState("START", setup, *engine.getResources()));
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, *engine.getResources(), scene));
		ASSERT_TRUE(SceneRunner::populateRoomSceneEntities(engine, scene));
		engine.getRandomSource().setSeed(kSeed);
		QuickTipsLayout opening;
		ASSERT_TRUE(resolveQuickTipsLayout(engine, flow.getMenuTextConfig(), opening));
		events(host.millis(), opening);
		const uint32 before = host.frameCount();
		run.code = flow.runQuickTipsOverlay(scene).getCode();
		run.frames = host.frameCount() - before;
		run.flagAfter = script.isQuickTipsEnabled();
		if (run.frames == 0)
			return;
		const PanelPixels shown = panelPixels(host.lastFrame());

		// Draw every candidate the way the panel does and see which one the run showed.
		Graphics::Screen &screen = *engine.getScreen();
		QuickTipsLayout layout;
		for (uint t = 0; t < flow.getQuickTipCount(); t++) {
			for (int on = 0; on < 2; on++) {
				script.setQuickTipsEnabled(on != 0);
				ASSERT_TRUE(resolveQuickTipsLayout(engine, flow.getMenuTextConfig(), layout));
				RoomPresentation::drawRoomScene(engine, screen, scene, scene.brightness);
				drawQuickTipsPanel(engine, flow.getMenuTextConfig(), layout, flow.getQuickTip(t));
				if (EntityManager *entities = engine.getRuntimeEntities())
					entities->drawCursor(screen);
				screen.makeAllDirty();
				screen.update();
				const PanelPixels candidate = panelPixels(host.lastFrame());
				if (candidate.tip == shown.tip)
					run.shownTip = (int)t;
				// Both labels matching would mean the region tells nothing.
				if (candidate.toggle == shown.toggle)
					run.shownToggle = run.shownToggle == -1 || run.shownToggle == on ? on : -2;
			}
		}
		script.setQuickTipsEnabled(run.flagAfter);
	}));
	return run;
}

Common::String threeTips() {
	return Common::String::format("%s\r\n%s\r\n%s\r\n", kTips[0], kTips[1], kTips[2]);
}

TEST(QuorvaineQuickTips, PanelAnswersItsLabelsAndKeys) {
	Common::RandomSource reference("reference");
	reference.setSeed(kSeed);
	const int first = (int)reference.getRandomNumber(2);
	// The standard menu file brings a header, so the labels sit where the layout puts them.
	enum Target { kNone, kNext, kExit, kToggle, kElsewhere };
	const Target next = kNext, exitLabel = kExit, toggle = kToggle, elsewhere = kElsewhere;

	struct Step {
		const char *kind; // "click", "key", "quit"
		Target at;
	};
	const struct {
		const char *what;
		Common::Array<Step> steps;
		int tip;    // relative to the first tip
		bool flag;  // the quick-tips flag afterwards
	} cases[] = {
		{ "Escape ends at once", { { "key", kNone } }, 0, true },
		{ "the next label advances", { { "click", next }, { "key", kNone } }, 1, true },
		{ "the next label wraps round", { { "click", next }, { "click", next }, { "click", next }, { "key", kNone } }, 0, true },
		{ "the exit label ends", { { "click", next }, { "click", exitLabel } }, 1, true },
		{ "a click elsewhere is ignored", { { "click", elsewhere }, { "key", kNone } }, 0, true },
		{ "the toggle label flips the flag", { { "click", toggle }, { "key", kNone } }, 0, false },
		{ "toggling twice restores it", { { "click", toggle }, { "click", toggle }, { "key", kNone } }, 0, true },
		{ "a quit ends the panel", { { "click", next }, { "quit", kNone } }, 1, true },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		const OverlayRun run = runOverlay(host, threeTips(), [&](uint32 start, const QuickTipsLayout &layout) {
			uint32 at = start + 100;
			for (const Step &s : c.steps) {
				const Common::Rect &r = s.at == kNext ? layout.nextRect : s.at == kExit ? layout.exitRect : layout.toggleRect;
				if (!strcmp(s.kind, "click") && s.at == kElsewhere)
					host.events().addClick(at, 20, 20);
				else if (!strcmp(s.kind, "click"))
					host.events().addClick(at, r.left, r.top);
				else if (!strcmp(s.kind, "key"))
					host.events().addKey(at, Common::KEYCODE_ESCAPE);
				else
					host.events().addQuit(at);
				at += 100;
			}
		});
		EXPECT_EQ(run.code, 0) << c.what;
		EXPECT_GT(run.frames, 0u) << c.what;
		EXPECT_EQ(run.shownTip, (first + c.tip) % 3) << c.what;
		EXPECT_EQ(run.flagAfter, c.flag) << c.what;
		EXPECT_EQ(run.shownToggle, c.flag ? 1 : 0) << c.what;
	}
}

TEST(QuorvaineQuickTips, OneTipShowsItselfAgainOnNext) {
	Testing::TestHost host;
	const OverlayRun run = runOverlay(host, "  Only tip\n", [&](uint32 start, const QuickTipsLayout &layout) {
		host.events().addClick(start + 100, layout.nextRect.left, layout.nextRect.top);
		host.events().addKey(start + 300, Common::KEYCODE_ESCAPE);
	});
	EXPECT_EQ(run.code, 0);
	EXPECT_EQ(run.shownTip, 0);
}

TEST(QuorvaineQuickTips, StartOfGameScreenOnlyWithTipsAndTheFlag) {
	const struct {
		const char *what;
		const char *tipsFile;
		bool flag;
		bool shown;
		const char *removed; // a file the first room needs, taken away
		int code;
	} cases[] = {
		{ "tips on", "Walk around.\n", true, true, nullptr, 0 },
		{ "the flag off skips the screen", "Walk around.\n", false, false, nullptr, 0 },
		{ "a file of blank lines skips the screen", "\r\n   \r\n", true, false, nullptr, 0 },
		{ "a first room that cannot be set up ends the start", "Walk around.\n", true, false, "CD1/GRAPHIC/PAL/START.PAL",
		  11 },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		int code = -1;
		uint32 frames = 0;
		Common::Array<byte> indices;
		GameBuilder game = tipsGame(c.tipsFile);
		if (c.removed) {
			ASSERT_TRUE(game.remove(c.removed)) << c.what;
		}
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			engine.getScript()->setQuickTipsEnabled(c.flag);
			// Well after the room has faded in.
			host.events().addKey(host.millis() + 3000, Common::KEYCODE_ESCAPE);
			const uint32 before = host.frameCount();
			code = flow.runQuickTips().getCode();
			frames = host.frameCount() - before;
			Graphics::Screen &screen = *engine.getScreen();
			indices.push_back(*(const byte *)screen.getBasePtr(10, 10));
			indices.push_back(*(const byte *)screen.getBasePtr(168, 201));
		})) << c.what;
		EXPECT_EQ(code, c.code) << c.what;
		if (c.code == 0) {
			EXPECT_EQ(frames > 0, c.shown) << c.what;
		}
		if (c.shown) {
			// The panel picture (the header text box of the standard menu texts, colour 25)
			// over the first room (its top-left background in colour 2).
			ASSERT_EQ(indices.size(), 2u);
			EXPECT_EQ(indices[0], 2) << c.what;
			EXPECT_EQ(indices[1], 25) << c.what;
		}
	}
}

} // End of anonymous namespace
