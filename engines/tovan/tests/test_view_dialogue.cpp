// Dialogue choices: which line of the box picks which choice, digit keys, and what reaches the
// interpreter.

#include <gtest/gtest.h>

#include "fixtures/view_fixtures.h"

using namespace Tovan;
using TovanTest::TextSprite;
using TovanTest::ViewWorld;

namespace {

// Choices of 2, 1 and 3 lines from a speaker without a character, shown at (10, 10): glyphs are
// 3 high, so lines are 5 apart and the first line's top is 10 + 9 = 19.
void showChoices(ViewWorld &w) {
	w.setDialogueFont("ab", TextSprite(2, 3, 7));
	const Common::Array<Common::Array<Common::String> > choices{{"a", "ab"}, {"b"}, {"a", "b", "ab"}};
	w.view().showDialogueChoice(9, choices, Common::Point(10, 10), false);
}

} // End of anonymous namespace

TEST(ViewDialogue, ClickedLinePicksItsChoice) {
	struct Case {
		const char *name;
		int16 x, y;
		bool picked;
		uint32 result;
	} cases[] = {
		{"first line", 19, 19, true, 8},
		{"third line belongs to choice 2", 19, 29, true, 9},
		{"fourth line belongs to choice 3", 19, 34, true, 3}, // beyond the id list: the number
		{"left of the text inset", 18, 34, false, 0},
		{"above the first line", 19, 18, false, 0},
		// The box's right and lower edges are inclusive: x 10 + 18 + 6 - 9, y 10 + 16 + 30 - 9.
		{"right edge", 25, 20, true, 8},
		{"beyond the right edge", 26, 20, false, 0},
		{"lower edge: the last line of choice 3", 19, 47, true, 3},
		{"below the lower edge", 19, 48, false, 0},
	};
	for (const Case &c : cases) {
		ViewWorld w(1);
		w.makeView();
		w.interp()._dialogueChoiceIds = Common::Array<uint16>{8, 9};
		w.interp()._dialogueResult = 0;
		showChoices(w);
		EXPECT_EQ(3, w.view()._choiceCount);
		EXPECT_EQ(c.picked, w.view().handleDialogueChoiceClick(c.y, c.x)) << c.name;
		EXPECT_EQ(c.result, w.interp()._dialogueResult) << c.name;
		EXPECT_EQ(c.picked ? 0 : 1, w.view()._dialogueChoiceShown) << c.name;
	}
}

TEST(ViewDialogue, DigitKeysAndStrayPicks) {
	struct Case {
		char key;
		uint32 result;
		byte stillShown;
	} cases[] = {{'2', 9, 0}, {'7', 0, 1}, {'0', 0, 1}};
	for (const Case &c : cases) {
		ViewWorld w(1);
		View1 &v = w.makeView();
		w.interp()._dialogueChoiceIds = Common::Array<uint16>{8, 9};
		showChoices(w);
		Common::KeyState ks;
		ks.keycode = (Common::KeyCode)c.key;
		ks.ascii = (uint16)c.key;
		v.msgKeypress(KeypressMessage(ks));
		EXPECT_EQ(c.result, w.interp()._dialogueResult) << c.key;
		EXPECT_EQ(c.stillShown, v._dialogueChoiceShown) << c.key;
		EXPECT_EQ(c.stillShown, v._speechActShown) << c.key << ": a pick closes the box";
	}

	// A pick without choices on screen changes nothing.
	ViewWorld w(1);
	View1 &v = w.makeView();
	w.interp()._dialogueResult = 5;
	v.triggerDialogueChoice(1);
	EXPECT_EQ(5u, w.interp()._dialogueResult);
}
