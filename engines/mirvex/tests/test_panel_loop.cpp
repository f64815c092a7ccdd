// The close-up panel loop: opening and closing, events, clicks, self-animation, colours, drawing
// and the hit test.

#include <gtest/gtest.h>

#include <string.h>

#include "common/events.h"
#include "common/keyboard.h"
#include "common/timer.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/mirvex_fixtures.h"
#include "fixtures/panel_rig.h"
#include "fixtures/panel_writer.h"
#include "fixtures/renderer_scenes.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// Pictures: 0 a 16 x 8 block, solid mask; 1 the same with the mask's left half clear; 2 a block
// without mask data. Sprites: 1 at (40, 30) showing 0; 2 at (48, 30) showing 1, over sprite 1's
// right half; 3 type 0 with three frames at (200, 100); 4 the same but locked; 5 hidden by a frame
// index out of range.
PanelWriter loopPanel(bool mac) {
	PanelWriter w(mac);
	PanelImage halfMask = PanelImage::filled(16, 8, 0x00);
	for (size_t i = 1; i < halfMask.data.size(); i += 2)
		halfMask.data[i] = 0xFF;
	PanelImage noMask;
	w.picture(PanelImage::filled(16, 8, 0xF0), PanelImage::filled(16, 8, 0xFF), Common::Rect(0, 0, 16, 8))
	    .picture(PanelImage::filled(16, 8, 0x0F), halfMask, Common::Rect(0, 0, 16, 8))
	    .picture(PanelImage::filled(8, 8, 0xAA), noMask, Common::Rect(0, 0, 8, 8));
	PanelSpriteSpec a, b, c, d, e;
	a.frame(0).at(40, 30);
	a.type = 1;
	b.frame(1).at(48, 30);
	b.type = 1;
	c.frame(2).frame(2, 1, 0).frame(2, 2, 0).at(200, 100);
	d = c;
	d.locked = 1;
	e.frame(7).at(300, 10);
	e.type = 1;
	w.sprite(a).sprite(b).sprite(c).sprite(d).sprite(e);
	return w;
}

class PanelLoop : public ::testing::Test {
protected:
	void open(const char *name, MirvexEdition edition = kEditionDOS, const char *look = nullptr) {
		_rig.reset(); // one host at a time
		_rig.reset(new MirvexRig(edition, MapBuilder(), look));
		ASSERT_TRUE(loopPanel(edition == kEditionMac).write(rig().host().gameDir(), Common::String(name) + ".pic"));
		e().updateViewportLayout();
		ASSERT_TRUE(e().loadAnimation(name));
		rig().take();
	}
	MirvexRig &rig() { return *_rig; }
	MirvexEngine &e() { return _rig->engine(); }
	// A canvas point of the panel.
	Common::Point at(int x, int y) { return Common::Point((int16)(e().panelOrigin().x + x), (int16)(e().panelOrigin().y + y)); }

	Common::ScopedPtr<MirvexRig> _rig;
};

TEST_F(PanelLoop, OriginIsAMultipleOfEight) {
	open("desk");
	const struct {
		Common::Rect view;
		int ox, oy;
	} cases[] = {
		{ Common::Rect(100, 0, 640, 480), 160, 108 }, // 100 + 62, down to 160
		{ Common::Rect(96, 20, 640, 472), 160, 114 },
		{ Common::Rect(0, 0, 300, 200), -56, -32 }, // toward zero
	};
	for (const auto &c : cases) {
		e()._viewRect = c.view;
		EXPECT_EQ(e().panelOrigin(), Common::Point(c.ox, c.oy));
	}
}

TEST_F(PanelLoop, ColourCodes) {
	open("desk");
	// Entry n: first RGB (n, 0, 0), second (0, n, 0), as 16-bit channels.
	e()._color256.resize(145 * 7);
	for (int n = 0; n < 145; n++) {
		e()._color256[n * 7] = (uint16)(n << 8);
		e()._color256[n * 7 + 4] = (uint16)(n << 8);
	}
	const struct {
		int code, level, power;
		uint32 colour;
	} cases[] = {
		{ 0, 8, 2, packRGB(0, 6, 0) },   // no level colour at level 8
		{ 0, 3, 2, packRGB(10, 0, 0) },  // level 3, powered: entry 10's first colour
		{ 0, 3, 0, packRGB(0, 6, 0) },   // unpowered
		{ 145, 1, 2, 0xFFFFFFFFu },
		{ -30, 1, 2, 0xFFFFFFFFu },
		{ -205, 1, 2, 0xFFFF0000u },
		{ -33, 1, 2, 0xFF000000u },
		{ -409, 1, 2, 0xFF0000FFu },
		{ 5, 1, 2, packRGB(0, 5, 0) },
	};
	for (const auto &c : cases) {
		e().level = c.level;
		e().corePower[e().coreIndex] = c.power;
		EXPECT_EQ(e().resolveAnimColor(c.code), c.colour) << c.code << " at level " << c.level;
	}
}

TEST_F(PanelLoop, HitTestLaterSpritesWinAndClearMaskPixelsPass) {
	open("desk");
	const struct {
		int x, y;
		int item;
	} cases[] = {
		{ 42, 31, 1 },   // only sprite 1
		{ 50, 31, 1 },   // sprite 2's clear mask half: passed to sprite 1
		{ 58, 31, 2 },   // sprite 2's solid half, over sprite 1
		{ 62, 37, 2 },   // beyond sprite 1
		{ 64, 31, 0 },   // past both
		{ 201, 101, 4 }, // no mask data: the box decides (4 lies over 3)
		{ 301, 11, 0 },  // sprite 5's frame is out of range
	};
	for (const auto &c : cases) {
		EXPECT_EQ(e().whichSprite(at(c.x, c.y)), c.item) << c.x << "," << c.y;
	}
	EXPECT_EQ(e().whichSprite(at(58, 31)), 2);
	EXPECT_EQ(e().lastHitBox, Common::Rect(at(48, 30).x, at(48, 30).y, at(64, 38).x, at(64, 38).y));
	e().setObjectOnOff(1, false);
	EXPECT_EQ(e().whichSprite(at(42, 31)), 0) << "a hidden sprite is not hit";
}

TEST_F(PanelLoop, SelfAnimationAndTheClickDebounce) {
	open("desk");
	Testing::TestHost &host = rig().host();
	host.system().advanceTime(1000);
	const int expected[] = { 1, 2, 0, 1 };
	for (int step : expected) {
		e().updateAnimation();
		EXPECT_EQ(e().animSprites[2]->current, step);
		EXPECT_EQ(e().animSprites[3]->current, 0) << "locked";
		EXPECT_EQ(e().animSprites[0]->current, 0) << "one frame";
		host.system().advanceTime(49);
		e().updateAnimation();
		EXPECT_EQ(e().animSprites[2]->current, step) << "not yet";
		host.system().advanceTime(1);
	}
	// Clicks 249 ms apart are one click; 250 ms apart two. The sprites clicked are dragged until
	// the button is let go.
	rig().events().button(false, true).button(false, true);
	rig().take();
	e().handleAnimationClick(3);
	host.system().advanceTime(249);
	e().handleAnimationClick(4);
	host.system().advanceTime(1);
	e().handleAnimationClick(5);
	EXPECT_EQ(only(rig().take(), { "dolSprite", "handle" }),
	          Common::StringArray({ "dolSprite 2", "handleDeskClick 3", "dolSprite 4", "handleDeskClick 5" }));
}

// The host's menu pauses the game: the time it is open is no time of the panel's. A flash of the
// teleport booth (eight of 60 ms) shown when it opened is shown its whole time after it; the
// panel's own animation and its click debounce count play only.
TEST_F(PanelLoop, TheTimeTheMenuIsOpenIsNoPanelTime) {
	open("desk");
	Testing::TestHost &host = rig().host();
	host.system().advanceTime(1000);
	// The menu opens 30 ms into the first flash and is left open 5 s.
	struct Menu {
		static void proc(void *refCon) {
			Menu &m = *(Menu *)refCon;
			if (m.opened++)
				return;
			PauseToken pause = m.engine->pauseEngine();
			g_system->delayMillis(5000);
		}
		Engine *engine;
		int opened;
	} menu = { &e(), 0 };
	ASSERT_TRUE(g_system->getTimerManager()->installTimerProc(&Menu::proc, 30000, &menu, "menu"));
	const uint32 before = host.millis();
	e().flashTeleportBooth();
	g_system->getTimerManager()->removeTimerProc(&Menu::proc);
	ASSERT_GE(menu.opened, 1);
	EXPECT_GE(host.millis() - before, 5000u + 8 * 60) << "the flashes' 480 ms of play";

	// The panel's animation: 30 ms after a step the menu is open 5 s; the next step is 20 ms of
	// play later.
	e().updateAnimation();
	const int shown = e().animSprites[2]->current;
	host.system().advanceTime(30);
	{
		PauseToken pause = e().pauseEngine();
		host.system().advanceTime(5000);
	}
	host.system().advanceTime(19);
	e().updateAnimation();
	EXPECT_EQ(shown, e().animSprites[2]->current) << "not yet";
	host.system().advanceTime(1);
	e().updateAnimation();
	EXPECT_NE(shown, e().animSprites[2]->current);

	// Two clicks 100 ms of play apart, the menu open between them, are one click.
	rig().events().button(false, true).button(false, true);
	rig().take();
	e().handleAnimationClick(3);
	host.system().advanceTime(50);
	{
		PauseToken pause = e().pauseEngine();
		host.system().advanceTime(5000);
	}
	host.system().advanceTime(50);
	e().handleAnimationClick(4);
	EXPECT_EQ(only(rig().take(), { "dolSprite", "handle" }), Common::StringArray({ "dolSprite 2", "handleDeskClick 3" }));
}

TEST_F(PanelLoop, AClickRunsTheHandlerAndEscapeCloses) {
	open("desk");
	rig().host().system().advanceTime(1000);
	const Common::Point p = at(58, 31);
	rig().events().button(false, false, p.x, p.y).button(false, true, p.x, p.y).at(1100).action(kActionEscape);
	e().playAnimation();
	EXPECT_EQ(only(rig().calls, { "dolSprite", "handle", "deleteAnimation" }),
	          Common::StringArray({ "dolSprite 1", "handleDeskClick 2", "deleteAnimation" }));
	EXPECT_FALSE(e()._animationRunning);
	EXPECT_TRUE(e().animSprites.empty()) << "freed at the end";
	EXPECT_TRUE(e()._muteCollisionSound);
	EXPECT_TRUE(e().lastHitBox.isEmpty());
}

TEST_F(PanelLoop, WaysOut) {
	const struct {
		const char *panel;
		int keycode; // 0: the right button
		bool closes;
	} cases[] = {
		{ "desk", 0, true },
		{ "desk", Common::KEYCODE_RETURN, true },
		{ "reactor", Common::KEYCODE_RETURN, true },    // item 12 instead, whose action closes
		{ "security", Common::KEYCODE_KP_ENTER, true },
		{ "desk", Common::KEYCODE_a, false },
	};
	for (const auto &c : cases) {
		open(c.panel);
		rig().host().system().advanceTime(1000);
		if (c.keycode)
			rig().events().key(c.keycode);
		else
			rig().events().button(true, false, 10, 10);
		// The quit of the host ends the loop whatever happened before (the security keypad closes
		// after its 200 ms flash).
		rig().events().at(1500).quit();
		e().playAnimation();
		const Common::StringArray clicks = only(rig().calls, { "handleKeypadClick" });
		if (strcmp(c.panel, "desk") != 0) {
			EXPECT_EQ(clicks, Common::StringArray({ "handleKeypadClick 12" })) << c.panel;
		}
		EXPECT_EQ(rig().host().millis() < 1500, c.closes) << c.panel << " " << c.keycode;
	}
}

TEST_F(PanelLoop, TheExitButton) {
	// Press on EXIT, leave, release: still open; press, leave, come back, release: closed.
	for (bool comeBack : { false, true }) {
		open("desk", kEditionMac, "macintoshbw");
		e().drawAnimation(); // lays out the strip
		const Common::Rect b = e().exitButtonRect;
		ASSERT_FALSE(b.isEmpty());
		const Common::Point in((int16)(b.left + 2), (int16)(b.top + 2)), out((int16)(b.left - 30), (int16)(b.top + 2));
		rig().host().system().advanceTime(1000);
		// After the first drawing of the loop, which lays the strip out again.
		ScriptedEvents ev = rig().events();
		ev.at(1010).button(false, false, in.x, in.y).move(out.x, out.y);
		if (comeBack)
			ev.move(in.x, in.y);
		ev.button(false, true, comeBack ? in.x : out.x, in.y);
		// A press in the strip beside the button reaches no sprite and does nothing.
		ev.button(false, false, out.x, out.y).button(false, true, out.x, out.y);
		ev.at(1100).quit();
		e().playAnimation();
		EXPECT_EQ(rig().host().millis() < 1100, comeBack);
		EXPECT_TRUE(only(rig().calls, { "dolSprite" }).empty());
	}
	// The DOS look has no strip.
	open("desk");
	e().drawAnimation();
	EXPECT_TRUE(e().exitButtonRect.isEmpty());
}

TEST_F(PanelLoop, LiftAndForklift) {
	open("lift");
	e().liftVariant = 1;
	e()._forklift = 1;
	rig().host().system().advanceTime(1000);
	rig().events().at(1100).quit();
	e().playAnimation();
	EXPECT_FALSE(e().liftRaised) << "not carrying: the fork is down";
	EXPECT_EQ(e().animSprites.size(), 0u);
	// Loaded again: item 8 while the fork is down does not move it; the result follows the fork.
	ASSERT_TRUE(e().loadAnimation("lift"));
	e().liftRaised = false;
	e()._forklift = 2;
	rig().host().system().advanceTime(1000);
	e().handleAnimationClick(8);
	EXPECT_FALSE(e().liftRaised);
	EXPECT_EQ(e().panelResult, 1) << "the fork is down while a load is carried";
	rig().host().system().advanceTime(1000);
	rig().sound().played.clear();
	e().handleAnimationClick(9);
	EXPECT_TRUE(e().liftRaised);
	EXPECT_EQ(e().panelResult, 0);
	EXPECT_EQ(rig().sound().played, Common::Array<int>({ 22 }));

	open("forklift");
	e()._animationRunning = true;
	rig().host().system().advanceTime(1000);
	rig().events().button(false, true); // the release that ends the drag of sprite 1
	e().handleAnimationClick(1);
	EXPECT_EQ(e().panelResult, 1);
	EXPECT_FALSE(e()._animationRunning);
}

// What the panel shows when it opens, taken at its first presented frame: the items hidden
// ("h6 h18") and, for the watched items, their frames ("1:3").
struct Opened {
	Common::String hidden, frames;
};

Opened openAndLook(const char *name, int sprites, std::initializer_list<int> watched, void (*setUp)(MirvexEngine &e, int a, int b),
                   int a, int b) {
	PanelRig r;
	EXPECT_TRUE(r.open(name, actionPanel(false, sprites)));
	setUp(r.e(), a, b);
	Opened got;
	bool seen = false;
	const Common::Array<int> items(watched);
	r.renderer().onPresent = [&]() {
		if (seen)
			return;
		seen = true;
		for (int i = 1; i <= sprites; i++)
			if (!r.e().animSprites[i - 1]->onoff)
				got.hidden += Common::String::format("%sh%d", got.hidden.empty() ? "" : " ", i);
		for (int i : items)
			got.frames += Common::String::format("%s%d:%d", got.frames.empty() ? "" : " ", i, r.e().objectState(i));
	};
	const uint32 now = r.rig().host().millis();
	r.rig().events().at(now + 100).quit();
	r.e().playAnimation();
	EXPECT_TRUE(seen);
	return got;
}

TEST(MirvexPanelPreparation, TheDeskHidesWhatItsActionValuesDoNotShow) {
	// action0 10 keeps 23 and 24, 30 keeps 6, 33 keeps 18 to 21; action1 / 10 (toward zero) picks
	// which of 7, 8, 9, 22 and 25 stay: none for 0 to 3, 7 and 8 for 4, 22 for 5, 9 for 6, 25 for 7,
	// all of them otherwise.
	const struct {
		int action0, action1;
		const char *hidden;
	} cases[] = {
		{ 10, 0, "h6 h7 h8 h9 h18 h19 h20 h21 h22 h25" },
		{ 30, 45, "h9 h18 h19 h20 h21 h22 h23 h24 h25" },
		{ 33, 55, "h6 h7 h8 h9 h23 h24 h25" },
		{ 0, 65, "h6 h7 h8 h18 h19 h20 h21 h22 h23 h24 h25" },
		{ 0, 79, "h6 h7 h8 h9 h18 h19 h20 h21 h22 h23 h24" },
		{ 0, 80, "h6 h18 h19 h20 h21 h23 h24" },
		{ 0, -15, "h6 h18 h19 h20 h21 h23 h24" },
		{ 0, -5, "h6 h7 h8 h9 h18 h19 h20 h21 h22 h23 h24 h25" },
		{ 0, 39, "h6 h7 h8 h9 h18 h19 h20 h21 h22 h23 h24 h25" },
	};
	for (const auto &c : cases) {
		const Opened got = openAndLook("desk", 25, {}, [](MirvexEngine &e, int a, int b) {
			e.action0 = a;
			e.action1 = b;
		}, c.action0, c.action1);
		EXPECT_EQ(got.hidden, c.hidden) << c.action0 << " " << c.action1;
	}
}

TEST(MirvexPanelPreparation, TheVanityShowsTheRacksAndTheBandOfItsFirstValue) {
	// Sprite 1: frame 3 with weapons and armour, 2 weapons only, 1 armour only, 4 neither; 14 only
	// on level 1; action0 up to 89 hides 4, 7, 13; 90s 12, 4, 7; 100s 12, 13, 7; 110s 12, 13, 4.
	const struct {
		int level, action0, weapons, armor;
		const char *hidden;
		int frame;
	} cases[] = {
		{ 1, 50, 1, 1, "h4 h7 h13", 3 },
		{ 1, 89, 1, 1, "h4 h7 h13", 3 },
		{ 2, 90, 2, 0, "h4 h7 h12 h14", 2 },
		{ 1, 109, 0, 3, "h7 h12 h13", 1 },
		{ 3, 110, 0, 0, "h4 h12 h13 h14", 4 },
		{ 1, 119, 0, 0, "h4 h12 h13", 4 },
		{ 1, 120, 1, 0, "", 2 },
	};
	for (const auto &c : cases) {
		static int weapons, armor;
		weapons = c.weapons;
		armor = c.armor;
		const Opened got = openAndLook("vanity", 16, { 1 }, [](MirvexEngine &e, int lv, int a) {
			e.level = lv;
			e.action0 = a;
			e.weapons = weapons;
			e.armor = armor;
		}, c.level, c.action0);
		EXPECT_EQ(got.hidden, c.hidden) << c.level << " " << c.action0;
		EXPECT_EQ(got.frames, Common::String::format("1:%d", c.frame)) << c.weapons << " " << c.armor;
	}
}

TEST(MirvexPanelPreparation, TheLiftShowsOnlyItsLoadWithTheForkWhereItIs) {
	// Carrying (forklift state 2) the fork is up: 9 frame 2, 8 frame 1, the load frame 5; else 9
	// frame 1, 8 frame 2, the load frame 1. Of the loads 1 to 4 only the variant shows.
	for (int variant = 1; variant <= 4; variant++) {
		for (int state : { 1, 2 }) {
			const Opened got = openAndLook("lift", 11, { variant, 8, 9 }, [](MirvexEngine &e, int v, int st) {
				e.liftVariant = v;
				e._forklift = st;
			}, variant, state);
			Common::String hidden;
			for (int i = 1; i <= 4; i++)
				if (i != variant)
					hidden += Common::String::format("%sh%d", hidden.empty() ? "" : " ", i);
			EXPECT_EQ(got.hidden, hidden) << variant << " " << state;
			const bool up = state == 2;
			EXPECT_EQ(got.frames, Common::String::format("%d:%d 8:%d 9:%d", variant, up ? 5 : 1, up ? 1 : 2, up ? 2 : 1))
			    << variant << " " << state;
		}
	}
}

TEST(MirvexPanelDelay, DefersEventsAndPushesThemBack) {
	MirvexRig rig;
	rig.events().move(3, 3).key(Common::KEYCODE_x).button(false, false, 5, 5);
	const uint32 start = rig.host().millis();
	responsiveAnimationDelay(&rig.host().system(), 20);
	EXPECT_GE(rig.host().millis() - start, 20u);
	Common::Event ev;
	Common::Array<int> types;
	while (rig.engine()._eventMan->pollEvent(ev))
		types.push_back(ev.type);
	EXPECT_EQ(types, Common::Array<int>({ Common::EVENT_KEYDOWN, Common::EVENT_LBUTTONDOWN }));
	// A quit ends the wait at once.
	rig.events().quit();
	const uint32 before = rig.host().millis();
	responsiveAnimationDelay(&rig.host().system(), 500);
	EXPECT_LT(rig.host().millis() - before, 500u);
}

// The DOS look of a panel: white ink on black, the pattern, the pictures through their masks.
TEST_F(PanelLoop, DosDrawingGoldenFrame) {
	open("desk");
	SoftwareRenderer *r = new SoftwareRenderer(e()._canvasWidth, e()._canvasHeight);
	e().setRenderer(r);
	e().drawAnimation();
	EXPECT_TRUE(Testing::compareToGolden(frameOf(*r), "engines/mirvex/tests/golden/panel_dos.png"));
}

} // End of anonymous namespace
