#include "screen_fixture.h"

#include <unistd.h>

#include "graphics/screen.h"

#include "lomvar/rects.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

// Slot s (1..20): columns at x 83, 171, 259, 347, 435; rows at y 125, 195, 265, 335.
Common::Point slot(int s) {
	return Common::Point(83 + 88 * ((s - 1) % 5), 125 + 70 * ((s - 1) / 5));
}

const Common::Point kMainClose(50, 41);
const Common::Point kDetailClose(55, 51);
const Common::Point kNextPage(509, 403);

// The script answers every decision with the computer again: code 4 (the detail screen of the
// card in word 9) after a card, code 3 (the main screen) otherwise.
class LomvarComputer : public ScreenFixture {
protected:
	void SetUp() override {
		options.script = ScriptAssembler(1)
		                     .sequence(1)
		                     .cond({ ref(9), 255, op(kOpEq) }, "card")
		                     .assign(0, 3)
		                     .label("card")
		                     .assign(0, 4)
		                     .bytes();
		ScreenFixture::SetUp();
	}
	void secondary(uint32 n, uint32 value) { engine->gameState[38 + n] = value; }
	uint32 sounds() { return host().playedSounds().size(); }
};

} // End of anonymous namespace

// Group 1 (the middle tab) shows its available cards in card order from
// slot 1; a card whose dependency word is exactly 1 shows its icon with the unavailable marker
// and takes no clicks; with the word at 2 it takes no slot.
TEST_F(LomvarComputer, CardsInTheirSlots) {
	const struct Case {
		uint32 word30;
		bool blockedShown;
	} cases[] = { { 1, true }, { 2, false }, { 0, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.word30);
		start();
		secondary(0, 1);
		secondary(2, 1);
		secondary(30, c.word30);
		secondary(12, 5);
		engine->computerChoiceGroup = 1;
		ASSERT_TRUE(engine->dispatchComputerMainControls());
		EXPECT_EQ(kScreenModeComputer, engine->getScreenMode());
		EXPECT_EQ(kTabStripColourBase + 1, rgb(60, 67));
		EXPECT_EQ(kTabStripColourBase + 1, rgb(291, 88));
		EXPECT_EQ(kCardIconColourBase + 0, rgb(slot(1).x, slot(1).y));
		EXPECT_EQ(kCardIconColourBase + 2, rgb(slot(2).x + 63, slot(2).y + 63));
		if (c.blockedShown) {
			EXPECT_EQ(kCardIconColourBase + 9, rgb(slot(3).x, slot(3).y));
			EXPECT_EQ(kUnavailableColour, rgb(slot(3).x + 5, slot(3).y + 12));
			EXPECT_EQ(kUnavailableColour, rgb(slot(3).x + 58, slot(3).y + 35));
			EXPECT_EQ(kCardIconColourBase + 9, rgb(slot(3).x + 59, slot(3).y + 36));
			EXPECT_EQ(kCardIconColourBase + 12, rgb(slot(4).x, slot(4).y));
		} else {
			EXPECT_EQ(kCardIconColourBase + 12, rgb(slot(3).x, slot(3).y));
			EXPECT_EQ(kComputerColour, rgb(slot(4).x, slot(4).y));
		}
		EXPECT_EQ(Common::Array<int32>({ 701, 703, 713 }), engine->computerHitValues);
		EXPECT_EQ(slot(c.blockedShown ? 4 : 3).x, engine->computerHitRects[2].left);
	}
}

// With all 21 cards of group 1 available the 21st (value 21) has no slot and no click.
TEST_F(LomvarComputer, TwentyOneCardsForTwentySlots) {
	for (uint32 k = 0; k <= 20; k++)
		secondary(k, 1);
	engine->computerChoiceGroup = 1;
	ASSERT_TRUE(engine->dispatchComputerMainControls());
	ASSERT_EQ(20u, engine->computerHitValues.size());
	EXPECT_EQ(720, engine->computerHitValues[19]);
	// Card 19's icon is the picture's top-left corner.
	EXPECT_EQ(kComputerColour, rgb(slot(20).x, slot(20).y));
	EXPECT_EQ(kCardIconColourBase + 18, rgb(slot(19).x, slot(19).y));
}

// The first tab is selected at the start. A tab click selects its group with the interface
// sound; the selected tab again changes nothing.
TEST_F(LomvarComputer, Tabs) {
	secondary(0, 1);
	secondary(21, 1);
	secondary(28, 1);
	ASSERT_TRUE(engine->dispatchComputerMainControls());
	EXPECT_EQ(kTabStripColourBase + 0, rgb(100, 70));
	EXPECT_EQ(kCardIconColourBase + 21, rgb(slot(1).x, slot(1).y));
	EXPECT_EQ(Common::Array<int32>({ 722 }), engine->computerHitValues);
	const uint32 before = sounds();
	EXPECT_TRUE(engine->handleComputerClick(Common::Point(60, 67)));
	EXPECT_EQ(before, sounds());
	EXPECT_TRUE(engine->handleComputerClick(Common::Point(207, 88)));
	EXPECT_EQ(before + 1, sounds());
	EXPECT_EQ(1, engine->computerChoiceGroup);
	EXPECT_EQ(kTabStripColourBase + 1, rgb(100, 70));
	EXPECT_EQ(Common::Array<int32>({ 701 }), engine->computerHitValues);
	EXPECT_TRUE(engine->handleComputerClick(Common::Point(284, 88)));
	EXPECT_EQ(2, engine->computerChoiceGroup);
	EXPECT_EQ(Common::Array<int32>({ 729 }), engine->computerHitValues);
	EXPECT_FALSE(engine->handleComputerClick(Common::Point(300, 70)));
}

// Closing writes 255 and runs the script; Escape is a click on the close button.
TEST_F(LomvarComputer, Closing) {
	for (bool byKey : { false, true }) {
		SCOPED_TRACE(byKey);
		start();
		ASSERT_TRUE(engine->dispatchComputerMainControls());
		engine->gameState[9] = 0;
		host().system().setKeepAllFrames(true);
		const uint32 frames = host().frames().size();
		if (byKey)
			EXPECT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_ESCAPE)));
		else
			EXPECT_TRUE(engine->handleComputerClick(kMainClose));
		EXPECT_EQ(255u, engine->gameState[9]);
		ASSERT_LT(frames, host().frames().size());
		EXPECT_EQ(kMainClosePressedColour, host().frames()[frames].pixel(49, 40));
		// The script brought the main screen back, active again.
		EXPECT_TRUE(engine->computerMainActive);
		host().system().setKeepAllFrames(false);
	}
}

// Opening a card: the outlines grow from the slot and leave the screen as it was, the card's value
// goes into word 9 and the script's code 4 shows the card's page with its close button working.
TEST_F(LomvarComputer, OpeningAndClosingACard) {
	secondary(0, 1);
	engine->computerChoiceGroup = 1;
	ASSERT_TRUE(engine->dispatchComputerMainControls());
	host().system().setKeepAllFrames(true);
	uint32 frames = host().frames().size();
	EXPECT_TRUE(engine->handleComputerClick(Common::Point(slot(1).x + 10, slot(1).y + 10)));
	EXPECT_EQ(1u, engine->gameState[9]);
	EXPECT_EQ(kScreenModeComputerDetail, engine->getScreenMode());
	EXPECT_TRUE(engine->computerDetailActive);
	EXPECT_FALSE(engine->preparedComputerCard);
	EXPECT_EQ(cardPageColour(1, 0), rgb(36, 35));
	EXPECT_EQ(cardPageColour(1, 0), rgb(639, 479));
	EXPECT_EQ(kComputerColour, rgb(35, 35));
	EXPECT_FALSE(engine->computerDetailHasPages);
	// The animation: 22 steps of outlines, the first one step out of the slot.
	EXPECT_LE(frames + 22, host().frames().size());
	EXPECT_EQ(Common::Rect(83, 125, 147, 189), engine->computerSelectedCardRect);
	// Space on a one-page card is not the computer's.
	EXPECT_FALSE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_SPACE)));

	frames = host().frames().size();
	EXPECT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_ESCAPE)));
	EXPECT_EQ(kDetailClosePressedColour, host().frames()[frames].pixel(54, 50));
	EXPECT_LE(frames + 22, host().frames().size());
	EXPECT_EQ(1u, engine->gameState[9]);
}

// A four-page card pages on with the next button through b, c and d; on d the button's pressed
// look is the back-to-first one, and the next press returns to page a.
TEST_F(LomvarComputer, FourPages) {
	engine->gameState[9] = 22;
	ASSERT_TRUE(engine->dispatchComputerDetailControls());
	EXPECT_TRUE(engine->computerDetailHasPages);
	EXPECT_EQ(cardPageColour(22, 0), rgb(300, 200));
	host().system().setKeepAllFrames(true);
	const uint32 pressedLooks[4] = { kNextPagePressedColour, kNextPagePressedColour, kNextPagePressedColour,
	                                 kFirstPagePressedColour };
	const int pages[4] = { 1, 2, 3, 0 };
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(i);
		const uint32 frames = host().frames().size();
		EXPECT_TRUE(engine->handleComputerKey(Common::KeyState(Common::KEYCODE_SPACE)));
		EXPECT_EQ(pressedLooks[i], host().frames()[frames].pixel(508, 402));
		EXPECT_EQ(cardPageColour(22, pages[i]), rgb(300, 200));
		EXPECT_EQ(pages[i] == 3 ? -1 : pages[i], engine->computerDetailPage);
	}
	// Reached without a card click: closing plays no animation.
	const uint32 frames = host().frames().size();
	EXPECT_TRUE(engine->handleComputerClick(kDetailClose));
	EXPECT_GT(frames + 5, host().frames().size());
}

// Values without pages, missing pictures and a missing computer picture show nothing.
TEST_F(LomvarComputer, NothingToShow) {
	for (uint32 value : { 0u, 31u, 255u, 2u }) {
		SCOPED_TRACE(value);
		engine->gameState[9] = value;
		EXPECT_FALSE(engine->dispatchComputerDetailControls());
	}
	ASSERT_EQ(0, unlink((host().gameDir() + "/256com.bmp").c_str()));
	start();
	EXPECT_FALSE(engine->dispatchComputerMainControls());
	engine->gameState[9] = 1;
	EXPECT_FALSE(engine->dispatchComputerDetailControls());
}

// An outline is drawn on the rectangle's exclusive right and bottom coordinates; the top-left
// corner is inverted twice and keeps its colour, as does (right, bottom). A rectangle reaching
// past the screen is clipped, its far edges left out.
TEST_F(LomvarComputer, XorOutline) {
	const uint32 grey = 0x406080;
	const uint32 inverted = 0xBF9F7F;
	const struct Case {
		Common::Rect r;
		Common::Point changed[4];
		Common::Point kept[3];
	} cases[] = {
		{ Common::Rect(10, 10, 20, 15),
		  { Common::Point(11, 10), Common::Point(10, 11), Common::Point(20, 11), Common::Point(11, 15) },
		  { Common::Point(10, 10), Common::Point(20, 15), Common::Point(15, 12) } },
		{ Common::Rect(-5, -5, 5, 5),
		  { Common::Point(1, 0), Common::Point(0, 1), Common::Point(5, 1), Common::Point(1, 5) },
		  { Common::Point(0, 0), Common::Point(5, 5), Common::Point(2, 2) } },
		{ Common::Rect(630, 470, 640, 480),
		  { Common::Point(631, 470), Common::Point(630, 471), Common::Point(639, 470), Common::Point(630, 479) },
		  { Common::Point(630, 470), Common::Point(639, 479), Common::Point(635, 475) } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top);
		engine->screen->fillRect(Common::Rect(0, 0, 640, 480), engine->screen->format.RGBToColor(0x40, 0x60, 0x80));
		engine->drawXorRectangleBorder(c.r);
		for (const Common::Point &p : c.changed)
			EXPECT_EQ(inverted, rgb(p.x, p.y)) << p.x << "," << p.y;
		for (const Common::Point &p : c.kept)
			EXPECT_EQ(grey, rgb(p.x, p.y)) << p.x << "," << p.y;
	}
	// Inverting keeps the alpha channel.
	Graphics::Surface s;
	s.create(1, 1, engine->screen->format);
	s.setPixel(0, 0, s.format.ARGBToColor(0x12, 0x40, 0x60, 0x80));
	invertPixel(s, 0, 0);
	uint8 a, r, g, b;
	s.format.colorToARGB(s.getPixel(0, 0), a, r, g, b);
	EXPECT_EQ(0x12, a);
	EXPECT_EQ(0xBF, r);
	EXPECT_EQ(0x9F, g);
	EXPECT_EQ(0x7F, b);
	s.free();
}

// Each edge moves by the fraction of its way, truncated toward zero; the animation inverts each
// outline twice and so leaves the screen as it found it.
TEST_F(LomvarComputer, OutlineAnimation) {
	const Common::Rect from(83, 125, 147, 189), to(36, 36, 606, 444);
	EXPECT_EQ(Common::Rect(60, 81, 376, 316), interpolateRect(from, to, 0.5));
	EXPECT_EQ(from, interpolateRect(from, to, 0.0));
	EXPECT_EQ(to, interpolateRect(from, to, 1.0));
	EXPECT_EQ(Common::Rect(51, 63, 468, 367), interpolateRect(from, to, 0.7));

	ASSERT_TRUE(engine->dispatchComputerMainControls());
	Graphics::Surface before;
	before.copyFrom(engine->screen->rawSurface());
	host().system().setKeepAllFrames(true);
	const uint32 frames = host().frames().size();
	engine->processXorRectangleBorderAnimation(true, from, to);
	EXPECT_EQ(0, memcmp(before.getPixels(), engine->screen->rawSurface().getPixels(), before.pitch * before.h));
	// Some step shows the outline at 70 % of the way, the last one of the opening.
	bool seen = false;
	for (uint32 i = frames; i < host().frames().size(); i++)
		seen = seen || host().frames()[i].pixel(52, 63) != kComputerColour;
	EXPECT_TRUE(seen);
	before.free();
}

// The outlines take their 22 steps of 20 ms also on a machine whose frames are slower than a
// step (a late step is drawn and shown with the next), and still leave the screen as they found it.
TEST_F(LomvarComputer, TheOutlinesTakeTheirTimeOnASlowMachine) {
	const Common::Rect from(83, 125, 147, 189), to(36, 36, 606, 444);
	ASSERT_TRUE(engine->dispatchComputerMainControls());
	Graphics::Surface before;
	before.copyFrom(engine->screen->rawSurface());
	for (uint32 cost : { 0u, 200u, 1000u }) {
		SCOPED_TRACE(testing::Message() << "frame cost " << cost);
		for (bool opening : { true, false }) {
			host().system().setFrameCost(cost);
			const uint32 start = host().millis();
			EXPECT_TRUE(engine->processXorRectangleBorderAnimation(opening, from, to));
			host().system().setFrameCost(0);
			const uint32 took = host().millis() - start;
			EXPECT_GE(took, 440u);
			EXPECT_LE(took, 440u + 2 * cost + 20);
			EXPECT_EQ(0, memcmp(before.getPixels(), engine->screen->rawSurface().getPixels(), before.pitch * before.h));
		}
	}
	before.free();
}

// A game loaded from the host's menu while a card's outlines grow or shrink is the game the
// screen then shows, its words as saved: the card's click goes no further (its value in word 9,
// the script run on the loaded words).
TEST_F(LomvarComputer, AGameLoadedWhileACardOpensOrClosesIsTheGameShown) {
	for (bool opening : { true, false }) {
		SCOPED_TRACE(opening ? "opening" : "closing");
		Engine::resetQuitState();
		hostMenuLoads = 0;
		start();
		// The saved game: the main scene with its choices.
		engine->gameState[0] = 1;
		engine->gameState[7] = 1;
		engine->gameState[100] = 0x5EED;
		ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "", false).getCode());
		start();
		secondary(0, 1);
		engine->computerChoiceGroup = 1;
		ASSERT_TRUE(engine->dispatchComputerMainControls());
		const Common::Point card(slot(1).x + 10, slot(1).y + 10);
		if (!opening) {
			ASSERT_TRUE(engine->handleComputerClick(card));
			ASSERT_EQ(kScreenModeComputerDetail, engine->getScreenMode());
		}
		const uint32 now = host().millis();
		const Common::Point at = opening ? card : kDetailClose;
		host().events().addClick(now + 10, at.x, at.y);
		// The 22 steps of 20 ms of the outlines run from the click on.
		loadFromHostMenuAt(now + 150, 4);
		host().events().addQuit(now + 1500);
		engine->mainLoop();
		EXPECT_EQ(1, hostMenuLoads);
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_TRUE(engine->sceneChoiceActive);
		EXPECT_EQ(1u, engine->gameState[0]);
		EXPECT_EQ(0u, engine->gameState[9]);
		EXPECT_EQ(0x5EEDu, engine->gameState[100]);
		EXPECT_FALSE(engine->preparedComputerCard);
	}
	Engine::resetQuitState();
}
