// What clicks on a close-up panel do: sprite states, the sprites' own actions, dragging with
// keys over locks, and the handlers of the desk, vanity, slide shows, keypads, suit and controls.

#include <gtest/gtest.h>

#include <stdlib.h>

#include "common/events.h"
#include "testing/testing.h"

#include "fixtures/panel_rig.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

// The text pages asked for while it lives (the fixture's text file has none, so each one warns).
class PageLog {
public:
	PageLog() : _log("doText: Entry") {}
	Common::Array<int> pages() const {
		Common::Array<int> out;
		for (const Common::String &m : _log.messages)
			out.push_back(atoi(m.c_str() + strlen("doText: Entry ")));
		return out;
	}

private:
	Testing::WarningLog _log;
};

// Consecutive equal steps as one.
Common::StringArray changes(const Common::StringArray &steps) {
	Common::StringArray out;
	for (const Common::String &s : steps)
		if (out.empty() || out.back() != s)
			out.push_back(s);
	return out;
}

Common::StringArray words(const char *text) {
	Common::StringArray out;
	Common::String cur;
	for (const char *p = text;; p++) {
		if (*p == ',' || !*p) {
			if (!cur.empty())
				out.push_back(cur);
			cur.clear();
			if (!*p)
				break;
		} else {
			cur += *p;
		}
	}
	return out;
}

TEST(MirvexPanelActions, SpriteStates) {
	PanelRig r;
	ASSERT_TRUE(r.open("desk", actionPanel(false, 3, { { 2, 3 } })));
	MirvexEngine &e = r.e();
	e.setObjectState(2, 2);
	EXPECT_EQ(e.objectState(2), 2);
	EXPECT_EQ(e.animSprites[1]->current, 1);
	const Common::Point o = e.panelOrigin(), p = actionSpriteAt(2);
	const Common::Point over((int16)(o.x + p.x + 2), (int16)(o.y + p.y + 2));
	EXPECT_EQ(e.whichSprite(over), 2);
	// A frame the sprite does not have is kept; the sprite is then neither drawn nor hit.
	e.setObjectState(2, 5);
	EXPECT_EQ(e.objectState(2), 5);
	EXPECT_EQ(e.whichSprite(over), 0);
	// Numbers outside the list change nothing.
	for (int item : { 0, 4, -1 }) {
		e.setObjectState(item, 1);
		e.setObjectOnOff(item, false);
		EXPECT_EQ(e.objectState(item), 0);
	}
	EXPECT_TRUE(e.animSprites[0]->onoff && e.animSprites[2]->onoff);
	e.dolSprite(3); // out of range: nothing
	e.dolSprite(-1);
}

TEST(MirvexPanelActions, OwnActionsOfSwitchesDoorsAndDrawers) {
	const struct {
		uint8 type, locked;
		int16 current;
		const char *steps; // frames of the sprite (4 frames), one a 50 ms step
	} cases[] = {
		{ 1, 0, 0, "2,3,4" }, // a switch runs to its last frame
		{ 1, 0, 1, "3,4" },
		{ 1, 0, 3, "3,2,1" }, // and back from frame 3 on
		{ 1, 1, 0, "" },      // a locked switch does not leave frame 1
		{ 1, 1, 2, "2,1" },
		{ 2, 1, 0, "" },      // a locked door stays shut
		{ 2, 1, 1, "3,4" },   // unlocked by its key: opens
		{ 2, 1, 3, "3,2,1" }, // closes, and so locks again
		{ 2, 0, 0, "2,3,4" },
		{ 2, 0, 2, "2,1" },
		{ 0, 0, 1, "" }, // frozen type 0
		{ 3, 0, 0, "" }, // no action of its own
		// A first frame past the last, as a damaged file gives it: back from the last frame.
		{ 1, 0, 32767, "3,2,1" },
		{ 2, 1, 32767, "3,2,1" },
		{ 2, 0, 4, "3,2,1" },
	};
	for (const auto &c : cases) {
		PanelRig r;
		ASSERT_TRUE(r.open("teleshow", actionPanel(false, 2, { { 1, 4 } })));
		ComplexSprite &s = *r.e().animSprites[0];
		s.type = c.type;
		s.frozen = 1;
		s.locked = c.locked;
		s.current = c.current;
		r.watch({ 1 });
		const uint32 start = r.rig().host().millis();
		r.e().dolSprite(0);
		const Common::StringArray expected = words(c.steps);
		EXPECT_EQ(r.steps, expected) << (int)c.type << " " << (int)c.locked << " " << c.current;
		if (!expected.empty()) {
			EXPECT_EQ(r.stepTimes.back() - start, 50u * (expected.size() - 1));
			EXPECT_EQ(r.rig().host().millis() - start, 50u * expected.size());
		}
	}
	// A switch with a key takes the sprites of its lock along, each up to its own last frame.
	PanelRig r;
	ASSERT_TRUE(r.open("teleshow", actionPanel(false, 4, { { 1, 4 }, { 2, 2 }, { 3, 4 } })));
	MirvexEngine &e = r.e();
	e.animSprites[0]->type = 1;
	e.animSprites[0]->frozen = 1;
	e.animSprites[0]->key = 7;
	e.animSprites[1]->lock = 7;
	e.animSprites[2]->lock = 7;
	r.watch({ 1, 2, 3, 4 });
	e.dolSprite(0);
	EXPECT_EQ(r.steps, Common::StringArray({ "2 2 2 1", "3 2 3 1", "4 2 4 1" }));
}

class MirvexPanelDrag : public ::testing::Test {
protected:
	// Sprites 1 and 2 of link 3, sprite 3 alone; sprites 4 and 5 locks of key 5 at (100, 40)
	// and (200, 40).
	void SetUp() override {
		ASSERT_TRUE(r.open("teleshow", actionPanel(false, 5, { { 1, 3 }, { 4, 2 }, { 5, 2 } })));
		MirvexEngine &e = r.e();
		for (int i : { 0, 1, 2 })
			e.animSprites[i]->type = 0;
		e.animSprites[0]->link = e.animSprites[1]->link = 3;
		for (int i : { 3, 4 }) {
			e.animSprites[i]->lock = 5;
			e.animSprites[i]->yloc = 40;
		}
		e.animSprites[3]->xloc = 100;
		e.animSprites[4]->xloc = 200;
		moveTo(Common::Point(4, 4));
		Common::Event ev;
		while (e._eventMan->pollEvent(ev)) {
		}
		t = r.rig().host().millis();
	}
	void moveTo(const Common::Point &panel) {
		const Common::Point o = r.e().panelOrigin();
		r.rig().events().at(t).move(o.x + panel.x, o.y + panel.y);
	}
	// The pointer goes to the panel points in turn, 10 ms apart, then the button is let go.
	void drag(std::initializer_list<Common::Point> path, bool quit = false) {
		Common::Point last;
		for (const Common::Point &p : path) {
			t += 10;
			moveTo(p);
			last = p;
		}
		t += 10;
		const Common::Point o = r.e().panelOrigin();
		if (quit)
			r.rig().events().at(t).quit();
		else
			r.rig().events().at(t).button(false, true, o.x + last.x, o.y + last.y);
		r.e().dolSprite(0);
	}
	PanelRig r;
	uint32 t = 0;
};

TEST_F(MirvexPanelDrag, TheGroupMovesAndTheSpriteTurnsUntilReleased) {
	MirvexEngine &e = r.e();
	r.watch({ 1 });
	drag({ Common::Point(9, 4), Common::Point(9, 7) });
	EXPECT_EQ(changes(r.steps), Common::StringArray({ "1", "2", "3", "1" })) << "a frame per move, frame 1 on release";
	for (int i : { 0, 1 }) {
		EXPECT_EQ(e.animSprites[i]->xloc, actionSpriteAt(i + 1).x + 5);
		EXPECT_EQ(e.animSprites[i]->yloc, actionSpriteAt(i + 1).y + 3);
	}
	EXPECT_EQ(e.animSprites[2]->xloc, actionSpriteAt(3).x) << "not of the group";
	// A type 2 sprite is neither turned nor reset.
	e.animSprites[0]->type = 2;
	e.animSprites[0]->current = 1;
	drag({ Common::Point(20, 20) });
	EXPECT_EQ(e.animSprites[0]->current, 1);
	EXPECT_EQ(e.animSprites[0]->xloc, actionSpriteAt(1).x + 16);
}

TEST_F(MirvexPanelDrag, AQuitEndsTheDragAtOnce) {
	r.watch({ 1 });
	drag({ Common::Point(9, 4) }, true);
	EXPECT_EQ(r.e().animSprites[0]->current, 1) << "no return to frame 1";
	EXPECT_EQ(changes(r.steps), Common::StringArray({ "1", "2" }));
}

TEST_F(MirvexPanelDrag, AKeyTogglesALockOncePerEntry) {
	MirvexEngine &e = r.e();
	e.animSprites[0]->key = 5;
	r.watch({ 4, 5 });
	drag({
	    Common::Point(102, 42), // into lock 4: unlocked
	    Common::Point(150, 42), // off it
	    Common::Point(104, 43), // back on it: the lock met last, no toggle
	    Common::Point(216, 48), // lock 5's corner: its edges belong to it, but the mask ends there
	    Common::Point(216, 42), // lock 5's right edge: unlocked
	    Common::Point(103, 41), // lock 4 again after another: locked again
	});
	EXPECT_EQ(changes(r.steps), Common::StringArray({ "1 1", "2 1", "2 2", "1 2" }));
	// Each toggle turned the key a frame more; released it is back at frame 1.
	EXPECT_EQ(e.animSprites[0]->current, 0);
	// A lock past its frame 2 is left alone.
	e.animSprites[3]->frames.push_back(e.animSprites[3]->frames[0]);
	e.animSprites[3]->current = 2;
	drag({ Common::Point(102, 42) });
	EXPECT_EQ(e.animSprites[3]->current, 2);
}

// The input a death or an ending waits for: the skip action now and then (the star flights and
// the planet's end), then a key for the death screen's quit or "THE END".
void scriptTheEnd(PanelRig &r) {
	const uint32 t = r.rig().host().millis();
	for (uint32 ms = 1000; ms <= 4000; ms += 1000)
		r.rig().events().at(t + ms).action(kActionEscape);
	r.rig().events().at(t + 8000).key(Common::KEYCODE_q);
}

TEST(MirvexPanelActions, DeskAndVanityPages) {
	const struct {
		const char *panel;
		int item, frame7;
		Common::Array<int> pages;
		bool dies;
	} cases[] = {
		{ "desk", 7, 1, {}, false },   // the drawer shut
		{ "desk", 7, 2, { 40 }, false }, // open
		{ "desk", 9, 1, { 40 }, false },
		{ "desk", 22, 1, { 40 }, false },
		{ "desk", 25, 1, { 40 }, false },
		{ "desk", 17, 1, { 30 }, false },
		{ "desk", 24, 1, { 55 }, true },
		{ "desk", 8, 1, {}, false },
		{ "vanity", 4, 1, { 30 }, false },
		{ "vanity", 7, 1, { 30 }, false },
		{ "vanity", 13, 1, { 30 }, false },
		{ "vanity", 14, 1, { 80 }, false },
	};
	for (const auto &c : cases) {
		PanelRig r;
		ASSERT_TRUE(r.open(c.panel, actionPanel(false, 25)));
		r.e().action0 = 30;
		r.e().action1 = 40;
		r.e().setObjectState(7, c.frame7);
		PageLog log;
		if (c.dies)
			scriptTheEnd(r);
		r.click(c.item);
		EXPECT_EQ(log.pages(), c.pages) << c.panel << " " << c.item;
		EXPECT_EQ(only(r.rig().take(), { "terminateGame" }).size(), c.dies ? 1u : 0u);
		// The death screen closes the panel.
		EXPECT_EQ(r.e()._animationRunning, !c.dies);
	}
}

TEST(MirvexPanelActions, TheVanityDoorRunsOnlyWhileTheFlagIsClear) {
	PanelRig r;
	ASSERT_TRUE(r.open("vanity", actionPanel(false, 14)));
	r.watch({ 12 });
	r.click(12);
	EXPECT_EQ(r.takeSteps(), words("1,2,3,4,5"));
	EXPECT_EQ(r.e()._panelDoor, 1);
	r.click(12);
	EXPECT_TRUE(r.takeSteps().empty());
	r.e()._panelDoor = 0; // as a passage panel leaves it
	r.click(12);
	EXPECT_EQ(r.takeSteps().size(), 5u);
}

TEST(MirvexPanelActions, SlidesWrapAndShowTheirPages) {
	const struct {
		const char *panel;
		int slide, item, after;
	} cases[] = {
		{ "slides", 1, 5, 8 }, { "slides", 8, 6, 1 }, { "slides", 3, 6, 4 }, { "slides", 3, 5, 2 },
		{ "teleshow", 7, 6, 1 }, { "teleshow", 1, 5, 7 }, { "teleshow", 4, 6, 5 },
	};
	for (const auto &c : cases) {
		PanelRig r;
		ASSERT_TRUE(r.open(c.panel, actionPanel(false, 6)));
		r.e().slideNumber = c.slide;
		r.click(c.item);
		EXPECT_EQ(r.e().slideNumber, c.after) << c.panel << " " << c.slide << " " << c.item;
		EXPECT_EQ(r.e().objectState(1), c.after);
		PageLog log;
		r.click(2);
		EXPECT_EQ(log.pages(), Common::Array<int>({ c.after + (strcmp(c.panel, "slides") == 0 ? 261 : 269) }));
		EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 12 }));
		EXPECT_EQ(r.e().slideNumber, c.after) << "the page does not change the slide";
	}
}

TEST(MirvexPanelActions, Keypads) {
	// The reactor's enter key opens or closes the current reactor and closes the panel.
	const struct {
		int32 core, state, after;
	} reactor[] = { { 0, 0, 1 }, { 0, 1, 0 }, { 1, 0, 1 }, { 0, 2, 2 } };
	for (const auto &c : reactor) {
		PanelRig r;
		ASSERT_TRUE(r.open("reactor", actionPanel(false, 27)));
		MirvexEngine &e = r.e();
		e.coreIndex = c.core;
		e.coreState[c.core] = c.state;
		e.coreState[1 - c.core] = 0;
		r.click(12);
		EXPECT_EQ(e.coreState[c.core], c.after) << c.core << " " << c.state;
		EXPECT_EQ(e.coreState[1 - c.core], 0);
		EXPECT_FALSE(e._animationRunning);
		EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 13 }));
	}
	// The security keypad's enter key flashes the keys for 200 ms, unlocks and closes.
	{
		PanelRig r;
		ASSERT_TRUE(r.open("security", actionPanel(false, 27)));
		MirvexEngine &e = r.e();
		r.watch({ 1, 10, 11 });
		r.click(3);
		EXPECT_EQ(r.takeSounds(), Common::Array<int>({ 13 }));
		EXPECT_EQ(r.takeSteps(), Common::StringArray({ "1 1 1" })) << "the key is let go";
		EXPECT_TRUE(e._animationRunning);
		EXPECT_FALSE(e.unlocked);
		r.click(12);
		EXPECT_EQ(r.steps, Common::StringArray({ "2 2 1", "1 1 1" }));
		EXPECT_EQ(r.stepTimes[1] - r.stepTimes[0], 200u);
		EXPECT_TRUE(e.unlocked);
		EXPECT_FALSE(e._animationRunning);
	}
	// The help pages of each keypad.
	const struct {
		const char *panel;
		int item;
		Common::Array<int> pages;
	} pages[] = { { "security", 25, { 14 } }, { "reactor", 27, { 12 } }, { "reactor", 25, {} }, { "security", 27, {} } };
	for (const auto &c : pages) {
		PanelRig p;
		ASSERT_TRUE(p.open(c.panel, actionPanel(false, 27)));
		PageLog log;
		p.click(c.item);
		EXPECT_EQ(log.pages(), c.pages) << c.panel << " " << c.item;
		EXPECT_TRUE(p.takeSounds().empty());
	}
}

TEST(MirvexPanelActions, SuitRacksWrapAtLevelThree) {
	PanelRig r;
	ASSERT_TRUE(r.open("suit", actionPanel(false, 6)));
	MirvexEngine &e = r.e();
	r.watch({ 1, 3 });
	const struct {
		int32 before;
		const char *steps;
	} cases[] = {
		{ 0, "2 1,3 2" }, { 1, "4 2,5 3" }, { 2, "6 3,7 4" },
		{ 3, "6 4,5 3,4 3,3 2,2 2,1 1,1 1" }, // back down to nothing, 30 ms a step
	};
	for (const auto &c : cases) {
		EXPECT_EQ(e.armor, c.before);
		r.click(1);
		EXPECT_EQ(r.steps, words(c.steps)) << c.before;
		EXPECT_EQ(r.stepTimes[1] - r.stepTimes[0], c.before == 3 ? 30u : 50u);
		r.takeSteps();
	}
	EXPECT_EQ(e.armor, 0);
	// The weapon rack, sprites 2 and 4.
	r.watch({ 2, 4, 1 });
	e.weapons = 3;
	r.click(2);
	EXPECT_EQ(e.weapons, 0);
	EXPECT_EQ(r.takeSteps().back(), "1 1 1");
	PageLog log;
	r.click(6);
	EXPECT_EQ(log.pages(), Common::Array<int>({ 13 }));
}

TEST(MirvexPanelActions, TheAccelerator) {
	const struct {
		int32 power, state, orbit;
		const char *call; // takeOff, gameOver or none
		bool fails, closes;
		int32 orbitAfter;
	} cases[] = {
		{ 2, 0, 0, "takeOff", false, false, 1 },
		{ 2, 1, 0, nullptr, true, false, 0 }, // the reactor open, even at full power
		{ 2, 2, 0, nullptr, true, false, 0 },
		{ 1, 0, 0, nullptr, true, false, 0 }, // emergency power
		{ 0, 0, 0, nullptr, true, false, 0 },
		{ 2, 0, 1, "gameOver 0", false, true, 1 }, // in orbit: the planet spared
	};
	for (const auto &c : cases) {
		PanelRig r;
		ASSERT_TRUE(r.open("controls", actionPanel(false, 7, { { 4, 6 } })));
		MirvexEngine &e = r.e();
		e.coreIndex = 1;
		e.corePower[1] = c.power;
		e.coreState[1] = c.state;
		e.corePower[0] = 2;
		e.coreState[0] = 0;
		e.orbit = c.orbit;
		e.setObjectState(4, 3);
		r.watch({ 4 });
		if (c.closes)
			scriptTheEnd(r);
		r.click(4);
		EXPECT_EQ(only(r.rig().take(), { "takeOff", "gameOver" }), c.call ? Common::StringArray({ c.call }) : Common::StringArray());
		// The lift-off plays its own sound (26 on DOS) and presents its frames with the lever
		// still at 3; the lever's run follows them.
		const bool liftOff = c.call && Common::String(c.call) == "takeOff";
		// The ending's star flights play 29 each and its last flash 9 (DOS).
		EXPECT_EQ(r.takeSounds(), c.fails    ? Common::Array<int>({ 17 })
		                          : liftOff  ? Common::Array<int>({ 26 })
		                          : c.closes ? Common::Array<int>({ 29, 29, 9 })
		                                     : Common::Array<int>());
		EXPECT_EQ(e.orbit, c.orbitAfter);
		EXPECT_EQ(e._animationRunning, !c.closes);
		uint first = 0;
		// The ending's frames leave the lever at 3 too, and it does not run afterwards.
		while ((liftOff || c.closes) && first < r.steps.size() && r.steps[first] == "3")
			first++;
		const Common::StringArray steps(r.steps.begin() + first, r.steps.end());
		EXPECT_EQ(steps, c.closes ? Common::StringArray() : words("6,5,4,3,2,1"));
		if (!c.closes) {
			ASSERT_GE(r.stepTimes.size(), first + 2);
			EXPECT_EQ(r.stepTimes[first + 1] - r.stepTimes[first], 20u);
		}
	}
}

TEST(MirvexPanelActions, ThePowerSwitchAndTheOtherControls) {
	// The switch toggles off and emergency power of a reactor with its core; full power stays.
	const struct {
		int32 state, power, after;
		const char *shown; // sprites 2 and 5
	} cases[] = {
		{ 0, 0, 1, "1 2" }, { 1, 1, 0, "1 1" }, { 0, 2, 2, "2 1" }, { 1, 2, 2, "2 1" }, { 2, 0, 0, "1 1" }, { 2, 1, 1, "1 2" },
	};
	for (const auto &c : cases) {
		PanelRig r;
		ASSERT_TRUE(r.open("controls", actionPanel(false, 7)));
		MirvexEngine &e = r.e();
		e.coreIndex = 1;
		e.coreState[1] = c.state;
		e.corePower[1] = c.power;
		e.corePower[0] = 0;
		r.watch({ 2, 5 });
		r.click(5);
		EXPECT_EQ(e.corePower[1], c.after) << c.state << " " << c.power;
		EXPECT_EQ(e.corePower[0], 0);
		EXPECT_EQ(r.steps, Common::StringArray({ c.shown }));
	}
	// The self-destruct: death on the planet, the planet destroyed from orbit.
	for (int32 orbit : { 0, 1 }) {
		PanelRig r;
		ASSERT_TRUE(r.open("controls", actionPanel(false, 7)));
		r.e().orbit = orbit;
		scriptTheEnd(r);
		r.click(6);
		EXPECT_FALSE(r.e()._animationRunning);
		EXPECT_EQ(only(r.rig().take(), { "terminateGame", "gameOver" }),
		          Common::StringArray({ orbit ? "gameOver 1" : "terminateGame 1" }));
	}
	// The help page by power and orbit.
	const struct {
		int32 power, orbit, page;
	} help[] = { { 1, 0, 15 }, { 0, 1, 15 }, { 2, 0, 49 }, { 2, 1, 66 } };
	for (const auto &c : help) {
		PanelRig r;
		ASSERT_TRUE(r.open("controls", actionPanel(false, 7)));
		r.e().corePower[0] = c.power;
		r.e().orbit = c.orbit;
		r.e().setObjectState(7, 2);
		PageLog log;
		r.click(7);
		EXPECT_EQ(log.pages(), Common::Array<int>({ c.page }));
		EXPECT_EQ(r.e().objectState(7), 1);
	}
}

} // End of anonymous namespace
