// The options menu: sliders by click, drag and arrow keys, the text mode, gore, the parental
// password and the quick-tips overlay; every change lands in CONFIG.INI at once.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "common/config-manager.h"
#include "engines/engine.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "testing/testing.h"

#include "fixtures/menu_game.h"
#include "fixtures/room_harness.h"
#include "quorvaine/flow.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/quick_tips.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

IndexedBitmap plainBackdrop(byte colour) {
	IndexedBitmap b;
	b.width = 640;
	b.height = 480;
	b.pixels = Common::Array<byte>(640 * 480, colour);
	return b;
}

bool configHas(Testing::TestHost &host, const char *line) {
	return readGameConfig(host).contains(line);
}

TEST(QuorvaineMenuOptions, SliderLevelsFromThePointer) {
	const struct {
		int32 x;
		int32 level;
	} cases[] = { { 300, 0 }, { 367, 0 }, { 376, 0 }, { 377, 1 }, { 386, 1 }, { 395, 1 }, { 396, 2 }, { 537, 9 }, { 555, 9 }, { 900, 9 } };
	for (const auto &c : cases)
		EXPECT_EQ(MenuSystem::getOptionsSliderLevelAtX(c.x), c.level) << c.x;
	EXPECT_EQ(MenuSystem::getOptionsSliderRect(1, 14), Common::Rect(367, 122, 556, 153));
}

// Clicks on the first slider (effects volume, level 7 in the game's configuration).
TEST(QuorvaineMenuOptions, SliderClicksSetAndSaveTheLevel) {
	struct Case {
		const char *what;
		const char *events;
		int32 fx;
		int32 music;
		bool saved;   // CONFIG.INI written again
		uint sounds;  // whip samples played
	};
	const Case cases[] = {
		{ "x 376 is level 0", "click 376 110", 0, 5, true, 1 },
		{ "x 377 is level 1", "click 377 110", 1, 5, true, 1 },
		{ "x 555 is level 9", "click 555 120", 9, 5, true, 1 },
		{ "x 556 lies outside the slider", "click 556 110", 7, 5, false, 0 },
		{ "the same level saves nothing", "click 500 110", 7, 5, false, 0 },
		// Row 1's rectangle starts where row 0's ends.
		{ "music slider below the first", "click 400 145", 7, 2, true, 0 },
		{ "Right with SOUND FX selected", "move 367 105\nkey 275", 1, 5, true, 1 },
		{ "Right at the end stays at 9", "move 555 105\nkey 275", 9, 5, true, 1 },
		{ "Left moves one level down", "move 500 105\nkey 276", 6, 5, true, 1 },
		{ "Right with TEXT selected does nothing", "key 274\nkey 274\nkey 274\nkey 275", 7, 5, false, 0 },
		{ "drag keeps following far above the menu", "ldown 367 110\nmove 555 10\nmove 460 10\nlup 460 10\nmove 367 10", 5,
		  5, true, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Script &script = *engine.getScript();
			ASSERT_EQ(script.getFxVolumeLevel(), 7);
			ASSERT_TRUE(removeGameConfig(host));
			const uint soundsBefore = host.playedSounds().size();
			queueEventsNow(host, Common::String(c.events) + "\n+100 key 27");
			const IndexedBitmap backdrop = plainBackdrop(30);
			EXPECT_EQ(flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow).getCode(), Common::kNoError);
			EXPECT_EQ(script.getFxVolumeLevel(), c.fx);
			EXPECT_EQ(script.getMusicVolumeLevel(), c.music);
			uint whips = 0;
			for (uint i = soundsBefore; i < host.playedSounds().size(); i++)
				whips++;
			EXPECT_EQ(whips, c.sounds);
			if (c.saved)
				EXPECT_TRUE(configHas(host, Common::String::format("FX_VOLUME=%d\n", c.fx).c_str()));
			else
				EXPECT_EQ(readGameConfig(host), "");
		});
		EXPECT_EQ(code, 0);
	}
}

TEST(QuorvaineMenuOptions, TextModeGoreAndLabels) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		const MenuTextConfig &texts = flow.getMenuTextConfig();
		const IndexedBitmap backdrop = plainBackdrop(30);
		struct Case {
			int mode;
			const char *label;
			int next;
		};
		const Case modes[] = {
			{ 0, "TEXT - No", 1 }, { 1, "TEXT - Yes", 2 }, { 2, "TEXT - CLICK", 0 }
		};
		for (const Case &c : modes) {
			SCOPED_TRACE(c.mode);
			script.setDialogueTextMode((StartupDialogueTextMode)c.mode);
			EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 3), c.label);
			queueEventsNow(host, "key 't'\n+50 key 27");
			flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
			EXPECT_EQ((int)script.getDialogueTextMode(), c.next);
			const char *const saved[] = { "TEXT=NO\n", "TEXT=YES\n", "TEXT=CLICK\n" };
			EXPECT_TRUE(configHas(host, saved[c.next]));
		}

		// Gore needs no password, even with one set, and writes the host key too.
		script.setParentalPassword("ABC");
		ASSERT_TRUE(script.isGoreEnabled());
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 4), "GORE - On");
		ConfMan.setBool("gore", true);
		queueEventsNow(host, "key 'g'\n+50 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		EXPECT_FALSE(script.isGoreEnabled());
		EXPECT_FALSE(ConfMan.getBool("gore"));
		EXPECT_FALSE(engine.isGoreEnabled());
		EXPECT_TRUE(configHas(host, "GORE=NO\n"));
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 4), "GORE - Off");
		// The same by Return on the GORE row.
		queueEventsNow(host, "key 274\nkey 274\nkey 274\nkey 274\nkey 13\n+50 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		EXPECT_TRUE(script.isGoreEnabled());
		EXPECT_TRUE(ConfMan.getBool("gore"));
		EXPECT_TRUE(script.hasParentalPassword());
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 99), "");
	});
	EXPECT_EQ(code, 0);
}

// Setting a password opens the masked prompt and stores only a salted hash; choosing
// PASSWORD again removes it without asking.
TEST(QuorvaineMenuOptions, ParentalPasswordSetAndRemoved) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		const MenuTextConfig &texts = flow.getMenuTextConfig();
		const IndexedBitmap backdrop = plainBackdrop(30);
		ASSERT_FALSE(script.hasParentalPassword());
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 6), "PASSWORD - Off");

		// Cancelled: nothing set.
		queueEventsNow(host, "key 'p'\n+20 key 'x'\n+40 key 27\n+80 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		EXPECT_FALSE(script.hasParentalPassword());

		// Typed "Lock" and confirmed (by a click on the row this time).
		queueEventsNow(host, "click 300 185\n+20 key 'l' 76\n+20 key 'o'\n+20 key 'c'\n+20 key 'k'\n+40 key 13\n+80 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		ASSERT_TRUE(script.hasParentalPassword());
		EXPECT_TRUE(script.matchesParentalPassword("LOCK"));
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 6), "PASSWORD - On");
		const Common::String config = readGameConfig(host);
		EXPECT_TRUE(config.contains("PASSWORD=PBKDF2-SHA256$"));
		EXPECT_FALSE(config.contains("Lock"));
		EXPECT_FALSE(config.contains("LOCK"));
		EXPECT_FALSE(config.contains("lock"));

		// Removed at once.
		queueEventsNow(host, "key 'p'\n+50 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		EXPECT_FALSE(script.hasParentalPassword());
		EXPECT_FALSE(readGameConfig(host).contains("PASSWORD="));
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 6), "PASSWORD - Off");
	});
	EXPECT_EQ(code, 0);
}

// Runs the options menu while the files this process writes may hold no more than a few bytes,
// as on a full disk.
void runOptionsMenuOnAFullDisk(Flow &flow, const IndexedBitmap &backdrop) {
	struct rlimit limit;
	ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
	const struct rlimit small = { 16, limit.rlim_max };
	void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
	flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
	setrlimit(RLIMIT_FSIZE, &limit);
	signal(SIGXFSZ, previous);
}

// A password set or removed while CONFIG.INI cannot be written is told on screen, naming the
// file, and the password stays as the file keeps it.
TEST(QuorvaineMenuOptions, AParentalPasswordThatCannotBeSavedIsToldAndNotChanged) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		const MenuTextConfig &texts = flow.getMenuTextConfig();
		const IndexedBitmap backdrop = plainBackdrop(30);
		const Common::String file = host.gameDir() + "/CONFIG.INI";
		const char setLock[] = "key 'p'\n+20 key 'l' 76\n+20 key 'o'\n+20 key 'c'\n+20 key 'k'\n+40 key 13\n+80 key 27";
		auto toldOnce = [&](const char *what) {
			const Common::U32StringArray &told = g_gui.getErrorLog();
			ASSERT_EQ(told.size(), 1u);
			const Common::String text(told[0]);
			EXPECT_TRUE(text.contains(what)) << text.c_str();
			EXPECT_TRUE(text.contains(file)) << text.c_str();
		};

		const Common::String before = readGameConfig(host);
		g_gui.clearRecords();
		queueEventsNow(host, setLock);
		runOptionsMenuOnAFullDisk(flow, backdrop);
		toldOnce("not set");
		EXPECT_FALSE(script.hasParentalPassword());
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 6), "PASSWORD - Off");
		EXPECT_EQ(readGameConfig(host), before);

		queueEventsNow(host, setLock);
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		ASSERT_TRUE(script.hasParentalPassword());
		const Common::String locked = readGameConfig(host);
		ASSERT_TRUE(locked.contains("PASSWORD="));

		g_gui.clearRecords();
		queueEventsNow(host, "key 'p'\n+50 key 27");
		runOptionsMenuOnAFullDisk(flow, backdrop);
		toldOnce("not removed");
		EXPECT_TRUE(script.matchesParentalPassword("LOCK"));
		EXPECT_EQ(MenuRendering::buildOptionsMenuItemLabel(script, texts, 6), "PASSWORD - On");
		EXPECT_EQ(readGameConfig(host), locked);
	});
	EXPECT_EQ(code, 0);
}

// The other settings, kept as they change, are told on screen when CONFIG.INI cannot be written,
// naming the file: once for a run of changes (a slider dragged, the text mode, gore, the
// quick-tips toggle), and again after a write has succeeded.
TEST(QuorvaineMenuOptions, ASettingThatCannotBeSavedIsToldOnce) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		const IndexedBitmap backdrop = plainBackdrop(30);
		const Common::String file = host.gameDir() + "/CONFIG.INI";
		QuickTipsLayout layout;
		ASSERT_TRUE(resolveQuickTipsLayout(engine, flow.getMenuTextConfig(), layout));
		const Common::String changes = Common::String::format(
		    "click 555 120\n+20 ldown 367 110\n+20 move 460 110\n+20 lup 460 110\n+20 key 't'\n+20 key 'g'\n"
		    "+20 key 'q'\n+30 click %d %d\n+30 key 27\n+60 key 27",
		    layout.toggleRect.left + 1, layout.toggleRect.top + 1);
		const Common::String before = readGameConfig(host);
		const int textMode = (int)script.getDialogueTextMode();
		g_gui.clearRecords();
		queueEventsNow(host, changes);
		runOptionsMenuOnAFullDisk(flow, backdrop);
		const Common::U32StringArray &told = g_gui.getErrorLog();
		ASSERT_EQ(told.size(), 1u);
		EXPECT_TRUE(Common::String(told[0]).contains(file)) << Common::String(told[0]).c_str();
		EXPECT_EQ(readGameConfig(host), before);
		EXPECT_NE((int)script.getDialogueTextMode(), textMode) << "the change holds for this run";

		// Written again: a later failure is told again.
		queueEventsNow(host, "click 400 110\n+50 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		EXPECT_EQ(g_gui.getErrorLog().size(), 1u);
		EXPECT_TRUE(configHas(host, Common::String::format("FX_VOLUME=%d\n", script.getFxVolumeLevel()).c_str()));
		queueEventsNow(host, "key 't'\n+50 key 27");
		runOptionsMenuOnAFullDisk(flow, backdrop);
		EXPECT_EQ(g_gui.getErrorLog().size(), 2u);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuOptions, QuickTipsOverlay) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		ASSERT_EQ(flow.getQuickTipCount(), 2u);
		Script &script = *engine.getScript();
		const IndexedBitmap backdrop = plainBackdrop(30);
		QuickTipsLayout layout;
		ASSERT_TRUE(resolveQuickTipsLayout(engine, flow.getMenuTextConfig(), layout));
		const Common::Point toggle(layout.toggleRect.left, layout.toggleRect.top);
		const bool tipsBefore = script.isQuickTipsEnabled();
		const Graphics::Screen &screen = *engine.getScreen();

		// Q opens the overlay; a click on the toggle flips the setting and saves it; Escape
		// closes the overlay, a second Escape the menu.
		ASSERT_TRUE(removeGameConfig(host));
		queueEventsNow(host, Common::String::format("key 'q'\n+30 click %d %d\n+60 move 1 1\n+90 key 27\n+120 key 27",
		                                            toggle.x + 1, toggle.y + 1));
		EXPECT_EQ(flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow).getCode(), Common::kNoError);
		EXPECT_NE(script.isQuickTipsEnabled(), tipsBefore);
		EXPECT_TRUE(configHas(host, script.isQuickTipsEnabled() ? "QUICK_TIPS=ON\n" : "QUICK_TIPS=OFF\n"));
		EXPECT_FALSE(Engine::shouldQuit());

		// While the overlay is up, the options rows are not drawn: stop with the overlay shown.
		queueEventsNow(host, "key 'q'\n+60 move 2 2\n+5000 quit");
		flow.getMenuSystem().runOptionsMenu(backdrop, nullptr, 1.0f, flow);
		EXPECT_EQ(countColour(screen, 0, 100, 640, 112, kQuorFontColour), 0u);
		EXPECT_EQ(countColour(screen, 0, 100, 640, 112, kQuorFnt2Colour), 0u);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineMenuOptions, OptionsScreenShowsRowsAndKnobs) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, menuGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		const IndexedBitmap backdrop = plainBackdrop(30);
		queueEventsNow(host, "key 274\n+50 key 27");
		flow.getMenuSystem().runOptionsMenu(backdrop, makeMenuPalette(7).data(), 1.0f, flow);
		const Graphics::Screen &screen = *engine.getScreen();
		// Row 1 (MUSIC) selected; rows 14 pixels apart from y 100.
		const int musicW = 5 * kMenuGlyphWidth;
		EXPECT_EQ(screenPixel(screen, (640 - musicW) / 2, 115), kQuorFontColour);
		// Knobs at 367 + 19 L, 108 + 14 r for levels 7, 5 and the gamma level.
		EXPECT_EQ(screenPixel(screen, 367 + 19 * 7, 108), 221);
		EXPECT_EQ(screenPixel(screen, 367 + 19 * 5, 122), 221);
		EXPECT_EQ(screenPixel(screen, 367 + 19 * engine.getGammaLevel(), 136), 221);
		// The track under the knob row.
		EXPECT_EQ(screenPixel(screen, 360, 104), 220);
		EXPECT_EQ(screenChecksum(screen), 3692742238u);
	});
	EXPECT_EQ(code, 0);
}

} // End of anonymous namespace
