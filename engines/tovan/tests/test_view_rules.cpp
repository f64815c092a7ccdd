// The game view's engine-free rules: music fade, palette effect cadence, cursor image,
// speech box layout and dialogue choice lines.

#include <gtest/gtest.h>

#include "tovan/view1_rules.h"

using namespace Tovan;

// The level is an attenuation: mode 1 counts it down to 0, mode 2 up to 62. 60 + 2 = 62 is still
// set, but 61 + 2 = 63 is too far, so slot and mode go to 0 and the level stays 61.
TEST(ViewRules, MusicFade) {
	struct Case {
		const char *name;
		uint16 slot, mode, step, level;
		MusicFadeAction action;
		uint16 slotAfter, modeAfter, levelAfter;
	} cases[] = {
		{"fade-in with step 0 moves by 1", 1, 1, 0, 40, kMusicFadeSetVolume, 1, 1, 39},
		{"fade-in by its step", 2, 1, 5, 40, kMusicFadeSetVolume, 2, 1, 35},
		{"fade-in reaching 0 ends, song stays", 1, 1, 5, 5, kMusicFadeSetVolume, 1, 0, 0},
		{"fade-out by its step", 1, 2, 4, 50, kMusicFadeSetVolume, 1, 2, 54},
		{"fade-out up to 62 still sets the volume", 1, 2, 2, 60, kMusicFadeSetVolume, 1, 2, 62},
		{"fade-out passing 62 stops instead of 63", 1, 2, 2, 61, kMusicFadeStop, 0, 0, 61},
		{"no active song: nothing", 0, 1, 5, 40, kMusicFadeIdle, 0, 1, 40},
		{"no fade: nothing", 1, 0, 5, 40, kMusicFadeIdle, 1, 0, 40},
	};
	for (const Case &c : cases) {
		// Copies, since stepMusicFade changes all three through its arguments.
		uint16 slot = c.slot, mode = c.mode, level = c.level;
		EXPECT_EQ(c.action, stepMusicFade(slot, mode, c.step, level)) << c.name;
		EXPECT_EQ(c.slotAfter, slot) << c.name;
		EXPECT_EQ(c.modeAfter, mode) << c.name;
		EXPECT_EQ(c.levelAfter, level) << c.name;
	}
}

// Modes 3 and 2 are due when the counter reaches 2 or 40, and it then restarts at 0: 79 ticks of
// mode 2 give one due call and leave 79 - 40 = 39. Modes 0 and 1 just count on.
TEST(ViewRules, PaletteEffectCadence) {
	struct Case {
		uint16 mode;
		int ticks;
		int dueCalls;
		uint32 counterAfter;
	} cases[] = {
		{3, 10, 5, 0}, // every second tick
		{2, 80, 2, 0}, // every fortieth tick
		{2, 79, 1, 39},
		{1, 100, 0, 100},
		{0, 7, 0, 7},
	};
	for (const Case &c : cases) {
		uint32 counter = 0;
		int due = 0;
		for (int i = 0; i < c.ticks; i++)
			due += paletteEffectDue(counter, c.mode) ? 1 : 0;
		EXPECT_EQ(c.dueCalls, due) << "mode " << c.mode;
		EXPECT_EQ(c.counterAfter, counter) << "mode " << c.mode;
	}
}

TEST(ViewRules, CursorImageAndHotspot) {
	const byte pixels[] = {0, 1, 2, 200};
	// Entry 0 is not black, so a transparent pixel drawn in its palette colour would show up as
	// 0x090909FF instead of 0.
	byte palette[3 * 3] = {9, 9, 9, 0x12, 0x34, 0x56, 0, 0, 0};
	Common::Array<uint32> out;
	buildCursorImage(PixelView(2, 2, pixels), palette, 3, out);
	ASSERT_EQ(4u, out.size());
	EXPECT_EQ(0u, out[0]) << "transparent pixel is the key colour";
	EXPECT_EQ(0x123456FFu, out[1]);
	EXPECT_EQ(0x000000FFu, out[2]) << "black stays visible";
	EXPECT_EQ(0x000000FFu, out[3]) << "colour beyond the palette is black";

	// An entry of (0, 0) gets the centre, 15 / 2 = 7 and 9 / 2 = 4; if either coordinate is
	// non-zero, even negative, the entry is used as it is.
	struct Case {
		Common::Point entry;
		uint16 w, h;
		Common::Point expected;
	} cases[] = {
		{Common::Point(0, 0), 15, 9, Common::Point(7, 4)},
		{Common::Point(0, 5), 15, 9, Common::Point(0, 5)},
		{Common::Point(-2, 0), 15, 9, Common::Point(-2, 0)},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, cursorHotspot(c.entry, c.w, c.h)) << c.entry.x << "," << c.entry.y;
}

TEST(ViewRules, SpeechLayout) {
	// Widest line 100, 3 lines of 12, pads 18 x 16, gap 18.
	struct Case {
		const char *name;
		bool rightSide;
		int portraitWidth;
		Common::Point text, portrait;
	} cases[] = {
		{"no portrait: the box stands at the position", false, 0, Common::Point(200, 50), Common::Point(200, 50)},
		{"no portrait, right side", true, 0, Common::Point(200, 50), Common::Point(200, 50)},
		{"portrait left, text right of it", false, 40, Common::Point(258, 50), Common::Point(200, 50)},
		// The text box ends pw + gap left of x; the portrait box starts 4 right of it.
		{"portrait right", true, 40, Common::Point(24, 50), Common::Point(146, 50)},
	};
	for (const Case &c : cases) {
		// The box is 100 + 18 = 118 by 3 x 12 + 16 = 52. Beside a left portrait the text starts at
		// 200 + 40 + 18 = 258; with a right one its box ends at 200 - 40 - 18 = 142 and so starts
		// at 142 - 118 = 24.
		SpeechLayout l = layoutSpeechAct(Common::Point(200, 50), c.rightSide, 100, 3, 12, 18, 16, c.portraitWidth, 18);
		EXPECT_EQ(Common::Point(118, 52), l.boxSize) << c.name;
		EXPECT_EQ(c.text, l.textPosition) << c.name;
		EXPECT_EQ(c.portrait, l.portraitPosition) << c.name;
	}
	// A box of more lines or a wider line than 16 bits of pixels hold stays at the largest,
	// reaching past the screen, instead of wrapping to a small or negative size.
	EXPECT_EQ(Common::Point(118, 32767), layoutSpeechAct(Common::Point(200, 50), false, 100, 65535, 5, 18, 16, 0, 18).boxSize);
	// The width 40000 + 18 is cut to 32767 without touching the height, 3 x 5 + 16 = 31.
	EXPECT_EQ(Common::Point(32767, 31), layoutSpeechAct(Common::Point(200, 50), false, 40000, 3, 5, 18, 16, 0, 18).boxSize);
}

TEST(ViewRules, ChoiceLines) {
	const Common::Array<uint16> counts{2, 1, 3};
	struct Case {
		int line;
		uint16 choice;
		int first;
	} cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 2, 2}, {3, 3, 3}, {5, 3, 3}, {6, 0, -1}, {-1, 0, -1}};
	for (const Case &c : cases) {
		int first = -1;
		EXPECT_EQ(c.choice, choiceAtLine(counts, c.line, &first)) << "line " << c.line;
		EXPECT_EQ(c.first, first) << "line " << c.line;
	}
	EXPECT_EQ(0, choiceAtLine(Common::Array<uint16>(), 0));
}
