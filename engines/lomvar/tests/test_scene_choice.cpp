#include "screen_fixture.h"

#include <unistd.h>

#include "graphics/screen.h"

#include "lomvar/program_file.h"
#include "lomvar/rects.h"

using namespace Lomvar;
using namespace LomvarFixtures;
using LomvarTests::ScreenFixture;

namespace {

const uint32 kHandColour = 0x505050;
const uint32 kLabelColour = 0x734B20;
const uint32 kLabelOffsetColour = 0xF6D368;
const uint32 kPressedLabelColour = 0x8C3C05;
const uint32 kPressedOffsetColour = 0xFFD383;

Common::Rect buttonRect(int n) {
	return Common::Rect(432, 48 + 46 * (n - 1), 624, 88 + 46 * (n - 1));
}

class LomvarSceneChoice : public ScreenFixture {
protected:
	bool show(uint32 set) {
		engine->gameState[7] = set;
		return engine->showActiveSceneChoiceControls();
	}
};

class LomvarEightChoices : public ScreenFixture {
protected:
	void SetUp() override {
		ProgramTexts texts;
		texts.labelsPerSet = 8;
		options.program = programFile(executableDataTableLayout(Common::JA_JPN), texts).bytes();
		ScreenFixture::SetUp();
	}
};

} // End of anonymous namespace

// Set 1 has two labels and offers the move choice (l_tbl.bin byte 1): buttons 1 and 2 with their
// labels and the move label on button 3, over the main picture with the scene picture, the clock
// at 19:00 and the first day's chip.
TEST_F(LomvarSceneChoice, TwoLabelsAndTheMoveChoice) {
	ASSERT_TRUE(show(1));
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_TRUE(engine->sceneChoiceActive);
	EXPECT_EQ(1u, engine->gameState[10]);
	EXPECT_EQ(3, engine->moveChoiceButtonIndex);
	EXPECT_EQ(3, engine->sceneChoiceButtonCount);
	for (int n = 0; n <= 10; n++)
		EXPECT_EQ(n >= 1 && n <= 3, engine->isSceneChoiceButtonVisible(n)) << n;

	// The scene picture (480x240) shows its top-left 400x200 pixels at (16, 48).
	EXPECT_EQ(kScenePictureColour, rgb(16, 48));
	EXPECT_EQ(kScenePictureColour, rgb(415, 247));
	EXPECT_EQ(kMainDayColour, rgb(416, 100));
	EXPECT_EQ(kMainDayColour, rgb(100, 248));

	for (int n = 1; n <= 4; n++) {
		SCOPED_TRACE(n);
		const Common::Rect r = buttonRect(n);
		const bool shown = n <= 3;
		EXPECT_EQ(shown ? kButtonFaceColour : kMainDayColour, rgb(r.right - 1, r.top));
		EXPECT_EQ(shown, count(r, kLabelColour) > 0);
		EXPECT_EQ(shown, count(r, kLabelOffsetColour) > 0);
		EXPECT_EQ(0, count(r, kPressedLabelColour));
	}
	// The label is drawn from x + 10, vertically centred.
	EXPECT_EQ(0, count(Common::Rect(432, 48, 442, 88), kLabelColour));

	// Hands for 19:00 and the chip of day index 0.
	EXPECT_EQ(kHandColour, rgb(73, 430));
	EXPECT_EQ(kHandColour, rgb(85, 376));
	EXPECT_EQ(kChipColourBase, rgb(140, 364));
	EXPECT_EQ(kChipColourBase, rgb(227, 413));
}

// What a key writes into state word 9 and how far the choice moves the clock: l_tim.bin has 10
// and 20 for set 1, 0xFE (two minutes back) for set 2's first button. Set 2 offers no move
// choice, so key 9 and the key of a missing button choose nothing.
TEST_F(LomvarSceneChoice, ChoicesByKey) {
	const struct Case {
		uint32 set;
		int key;
		uint32 value;     // 77: nothing was chosen
		int32 clockDelta;
	} cases[] = {
		{ 1, 1, 1, 10 }, { 1, 2, 2, 20 }, { 1, 3, 255, 0 }, { 1, 9, 255, 0 },
		{ 2, 1, 1, -2 }, { 2, 9, 77, 0 }, { 2, 3, 77, 0 }, { 1, 4, 77, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "set " << c.set << " key " << c.key);
		start();
		engine->gameState[9] = 77;
		engine->gameState[34] = 3;
		ASSERT_TRUE(show(c.set));
		engine->handleSceneChoiceKeyboardSelection(c.key);
		EXPECT_EQ(c.value, engine->gameState[9]);
		EXPECT_EQ(c.clockDelta, engine->pendingClockTickDelta);
		EXPECT_EQ(c.value == 77 ? 3u : 0u, engine->gameState[34]);
		// The script shows set c.set again afterwards; the clock is not drawn again there.
		EXPECT_EQ(1140u, engine->gameState[3]);
	}
}

// A digit held (a key the key map leaves to the game) chooses once: its repeats choose nothing,
// also when the same button is there again.
TEST_F(LomvarSceneChoice, TheRepeatsOfADigitHeldChooseNothing) {
	engine->gameState[9] = 77;
	ASSERT_TRUE(show(1));
	const uint32 now = host().millis();
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u keyrepeat 50 50\n%u keyrepeat 50 50\n%u keyup 50 50\n",
	                                                          now + 1, now + 2, now + 3)));
	g_system->delayMillis(10);
	EXPECT_TRUE(engine->pollEvents(true));
	EXPECT_EQ(77u, engine->gameState[9]);
	EXPECT_EQ(0, engine->pendingClockTickDelta);
	// A press of its own chooses.
	ASSERT_TRUE(host().loadEventScript(Common::String::format("%u key 50 50\n", host().millis() + 1)));
	g_system->delayMillis(10);
	EXPECT_TRUE(engine->pollEvents(true));
	EXPECT_EQ(2u, engine->gameState[9]);
}

// A click takes the visible button under the point; the advance reaches the clock with the next
// clock drawing, which logs the new value once.
TEST_F(LomvarSceneChoice, ClickAndTheClockAdvance) {
	ASSERT_TRUE(show(2));
	engine->handleSceneChoiceClick(Common::Point(500, 140)); // button 3: not shown in set 2
	EXPECT_EQ(0u, engine->gameState[9]);
	engine->handleSceneChoiceClick(Common::Point(623, 87));
	EXPECT_EQ(1u, engine->gameState[9]);
	EXPECT_EQ(-2, engine->pendingClockTickDelta);
	engine->drawClockAndChipIndicator(true);
	EXPECT_EQ(1138u, engine->gameState[3]);
	EXPECT_EQ(0, engine->pendingClockTickDelta);
	EXPECT_EQ(1138, engine->lastLoggedClockTicks);
	// 18:58: the face erased the old minute hand.
	EXPECT_EQ(kHandColour, rgb(78, 377));
	EXPECT_EQ(kClockFaceColour, rgb(85, 376));
}

// Eight labels and the move choice put the move label on button 9; without the move choice key
// 9 and a click on button 9 do nothing.
TEST_F(LomvarEightChoices, MoveChoiceOnButtonNine) {
	engine->gameState[7] = 1;
	ASSERT_TRUE(engine->showActiveSceneChoiceControls());
	EXPECT_EQ(9, engine->moveChoiceButtonIndex);
	EXPECT_EQ(9, engine->sceneChoiceButtonCount);
	EXPECT_GT(count(buttonRect(9), kLabelColour), 0);
	engine->handleSceneChoiceClick(Common::Point(500, 430));
	EXPECT_EQ(255u, engine->gameState[9]);

	start();
	engine->gameState[7] = 2;
	ASSERT_TRUE(engine->showActiveSceneChoiceControls());
	EXPECT_EQ(9, engine->moveChoiceButtonIndex);
	EXPECT_EQ(8, engine->sceneChoiceButtonCount);
	EXPECT_EQ(0, count(buttonRect(9), kLabelColour));
	EXPECT_EQ(kMainDayColour, rgb(623, 416));
	engine->handleSceneChoiceKeyboardSelection(9);
	engine->handleSceneChoiceClick(Common::Point(500, 430));
	EXPECT_EQ(0u, engine->gameState[9]);
	EXPECT_TRUE(engine->sceneChoiceActive);
	engine->handleSceneChoiceKeyboardSelection(8);
	EXPECT_EQ(128u, engine->gameState[9]);
}

// The chosen button is drawn pressed, the scene area goes black and the other buttons keep their
// ordinary look; the move label takes the pressed colours when the move choice is taken.
TEST_F(LomvarSceneChoice, PressedLookAfterAChoice) {
	ASSERT_TRUE(show(1));
	host().system().setKeepAllFrames(true);
	const uint32 before = host().frames().size();
	engine->handleSceneChoiceKeyboardSelection(9);
	const Backends::RGBFrame *cleared = nullptr;
	for (uint32 i = before; i < host().frames().size() && !cleared; i++) {
		if (host().frames()[i].pixel(100, 100) == 0)
			cleared = &host().frames()[i];
	}
	ASSERT_TRUE(cleared);
	auto countIn = [&](int n, uint32 colour) {
		const Common::Rect r = buttonRect(n);
		int k = 0;
		for (int y = r.top; y < r.bottom; y++)
			for (int x = r.left; x < r.right; x++)
				k += cleared->pixel(x, y) == colour;
		return k;
	};
	EXPECT_GT(countIn(3, kPressedLabelColour), 0);
	EXPECT_GT(countIn(3, kPressedOffsetColour), 0);
	EXPECT_EQ(0, countIn(3, kLabelColour));
	EXPECT_GT(countIn(1, kLabelColour), 0);
	EXPECT_EQ(0, countIn(1, kPressedLabelColour));
	EXPECT_EQ(0u, cleared->pixel(415, 247));
	EXPECT_EQ(kMainDayColour, cleared->pixel(416, 100));
}

// A set without parsed text warns, shows the main screen only and takes no input; set 0 shows
// nothing beyond the main screen without a warning. The night flag takes the night picture.
TEST_F(LomvarSceneChoice, SetsWithoutChoices) {
	Testing::WarningLog log("QEXEngine::showActiveSceneChoiceControls()");
	EXPECT_FALSE(show(5));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("QEXEngine::showActiveSceneChoiceControls(): Scene choice set 5 has no parsed text"),
	          log.messages[0]);
	EXPECT_FALSE(engine->sceneChoiceActive);
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	EXPECT_EQ(kMainDayColour, rgb(500, 60));

	start();
	engine->gameState[88] = 1;
	EXPECT_FALSE(show(0));
	EXPECT_EQ(1u, log.messages.size());
	EXPECT_EQ(kMainNightColour, rgb(500, 60));
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
}

// A missing main picture leaves screen and mode as they were.
TEST_F(LomvarSceneChoice, MissingMainPicture) {
	ASSERT_EQ(0, unlink((host().gameDir() + "/16mmain.bmp").c_str()));
	start();
	engine->screenMode = kScreenModeMap;
	engine->screen->fillRect(Common::Rect(0, 0, 640, 480), engine->screen->format.RGBToColor(1, 2, 3));
	EXPECT_FALSE(engine->drawMainSceneScreen(true));
	EXPECT_EQ(kScreenModeMap, engine->getScreenMode());
	EXPECT_EQ(0x010203u, rgb(320, 240));
}

// The hands' end points: the hour hand (25 pixels) turns half a degree a minute, the minute hand
// (32 pixels) six degrees; the time of day is the clock modulo 1440 with the clock's sign.
TEST_F(LomvarSceneChoice, ClockHands) {
	const struct Case {
		int32 ticks;
		Common::Point hour, minute;
	} cases[] = {
		{ 1140, Common::Point(73, 430), Common::Point(85, 376) },
		{ 0, Common::Point(85, 383), Common::Point(85, 376) },
		{ 1230, Common::Point(61, 414), Common::Point(85, 440) },
		{ 1440 + 1230, Common::Point(61, 414), Common::Point(85, 440) },
		{ -60, Common::Point(73, 386), Common::Point(85, 376) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.ticks);
		Graphics::Surface s;
		s.create(640, 480, engine->screen->format);
		engine->renderClockAndChipToSurface(s, 0, c.ticks);
		EXPECT_EQ(kHandColour, rgbOf(s, c.hour.x, c.hour.y));
		EXPECT_EQ(kHandColour, rgbOf(s, c.minute.x, c.minute.y));
		EXPECT_EQ(kHandColour, rgbOf(s, 85, 408));
		// Nothing beyond the hands' lengths in their direction.
		if (c.minute.y == 376) {
			EXPECT_EQ(0u, rgbOf(s, 85, 373));
		}
		s.free();
	}
}

// The day chip by day index (clipped to 0..4), and only when the chip picture holds it.
TEST_F(LomvarSceneChoice, DayChip) {
	const struct Case {
		int chipWidth;
		uint32 day;
		bool drawn;
		uint32 chip;
	} cases[] = {
		{ 456, 0, true, 0 }, { 456, 2, true, 2 }, { 456, 7, true, 4 }, { 456, 0xFFFFFFFF, true, 0 },
		{ 176, 1, true, 1 }, { 175, 1, false, 0 }, { 176, 2, false, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.chipWidth << " " << c.day);
		const Bytes chip = writeBmp(c.chipWidth, 50, [](int x, int) { return kChipColourBase + (uint32)(x / 88); });
		ASSERT_TRUE(host().writeGameFile("16mchip.bmp", chip.data(), chip.size()));
		start();
		engine->gameState[2] = c.day;
		Graphics::Surface s;
		s.create(640, 480, engine->screen->format);
		engine->renderClockAndChipToSurface(s, 0, 1140);
		EXPECT_EQ(c.drawn ? kChipColourBase + c.chip : 0u, rgbOf(s, 140, 364));
		EXPECT_EQ(c.drawn ? kChipColourBase + c.chip : 0u, rgbOf(s, 227, 413));
		EXPECT_EQ(0u, rgbOf(s, 228, 413));
		s.free();
	}
}

// The clock's date and time: the day of the month is 10 plus the day index (clipped to 0..4).
TEST(LomvarGameClock, DateAndTime) {
	EXPECT_EQ(Common::String("11/10 19:00"), QEXEngine::formatGameClock(0, 1140));
	EXPECT_EQ(Common::String("11/10 19:00"), QEXEngine::formatGameClock(0, 0x474));
	EXPECT_EQ(Common::String("11/14 00:05"), QEXEngine::formatGameClock(9, 1445));
	EXPECT_EQ(Common::String("11/12 23:59"), QEXEngine::formatGameClock(2, 2 * 1440 + 1439));
	EXPECT_EQ(Common::String("11/10 07:30"), QEXEngine::formatGameClock(0xFFFFFFFF, 450));
}
