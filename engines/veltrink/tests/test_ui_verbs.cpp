// The verbs tab (rows, pages, highlight bar, answers), the flash light over the open tab, and
// the letter keyboard and phone keypad with their typed answers.

#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/system.h"
#include "testing/testing.h"

#include "fixtures/verbs_rig.h"
#include "veltrink/console_parts.h"
#include "veltrink/gfxengine.h"
#include "veltrink/memmap.h"
#include "veltrink/saveload.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

const uint16 kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kCancel = 0x10, kSelect = 0x20, kStart = 0x80;

Common::String job(std::initializer_list<int> bytes, const char *text = "") {
	Common::String s;
	for (int b : bytes)
		s += (char)b;
	return s + text;
}

// A verb row as the tab prints it: x 16, y 9 a row.
Common::String verbRow(int color, int row, const char *text) {
	return job({ 0xFC, 0, 0xF9, 1, 0xFE, color, 0xFB, 16, 9 * row }, text);
}

const char *const kEightVerbs[] = { "V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7" };

void offerVerbs(VerbsRig &r, int count) {
	switch (count) {
	case 1: r.offer({ "V0" }); break;
	case 3: r.offer({ "V0", "V1", "V2" }); break;
	case 6: r.offer({ "V0", "V1", "V2", "V3", "V4", "V5" }); break;
	case 7: r.offer({ "V0", "V1", "V2", "V3", "V4", "V5", "V6" }); break;
	default: r.offer({ "V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7" }); break;
	}
}

TEST(VeltrinkVerbsTab, OpensRowByRowUnderTheBarAndAnswers) {
	VerbsRig r;
	r.offer({ "LOOK", "TAKE", "USE" });
	// Frame 1 resets the text fields, then one row a frame.
	EXPECT_FALSE(r.frame());
	EXPECT_TRUE(r.queued == Common::Array<uint16>({ kCmdResetTextFields }));
	for (int i = 0; i < 3; i++)
		EXPECT_FALSE(r.frame());
	ASSERT_EQ(3u, r.gfx.printed.size());
	EXPECT_EQ(verbRow(4, 0, "LOOK"), r.gfx.printed[0]);
	EXPECT_EQ(verbRow(4, 1, "TAKE"), r.gfx.printed[1]);
	EXPECT_EQ(verbRow(4, 2, "USE"), r.gfx.printed[2]);
	// The rows are done; the highlighted row is drawn plain, then in colour 1 under the bar.
	EXPECT_FALSE(r.frame());
	EXPECT_EQ(verbRow(4, 0, "LOOK"), r.gfx.printed.back());
	EXPECT_FALSE(r.frame());
	EXPECT_EQ(verbRow(1, 0, "LOOK"), r.gfx.printed.back());
	EXPECT_EQ(16, r.gfx.animParams[0][kAnimX]);
	EXPECT_EQ(143, r.gfx.animParams[0][kAnimY]);
	EXPECT_EQ(0, r.ui->getSelectedVerb());

	// The prompt slides the tab in and waits until it is shown.
	r.gfx.verbsTabActive = false;
	EXPECT_FALSE(r.frame());
	EXPECT_TRUE(r.gfx.calls.contains("transition 0xd"));
	EXPECT_FALSE(r.frame());
	EXPECT_EQ(101, r.ui->verbsStep());
	r.gfx.verbsTabActive = true;
	r.gfx.animParams[0][kAnimStateBits] = 3;
	EXPECT_FALSE(r.frame());
	EXPECT_EQ(103, r.ui->verbsStep());
	EXPECT_EQ(1, r.gfx.animParams[0][kAnimActive]);
	EXPECT_EQ(0, r.gfx.animParams[0][kAnimStateBits]);
	EXPECT_TRUE(r.ui->canSaveHere());

	// Down: the old row goes plain at once, the bar follows on the next frame.
	r.gfx.printed.clear();
	EXPECT_FALSE(r.frame(kDown));
	EXPECT_EQ(0x167, r.ui->verbsStep());
	EXPECT_TRUE(r.ui->canSaveHere());
	ASSERT_EQ(1u, r.gfx.printed.size());
	EXPECT_EQ(verbRow(4, 0, "LOOK"), r.gfx.printed[0]);
	EXPECT_FALSE(r.frame());
	EXPECT_EQ(verbRow(1, 1, "TAKE"), r.gfx.printed.back());
	EXPECT_EQ(152, r.gfx.animParams[0][kAnimY]);

	// Select answers the second verb with the selection sound; the tab slides out.
	r.queued.clear();
	r.gfx.transitionBusy = true;
	EXPECT_FALSE(r.frame(kSelect));
	EXPECT_EQ(2, r.ui->getSelectedVerb());
	EXPECT_TRUE(r.queued == Common::Array<uint16>({ kCmdFmSoundEffect, 29 }));
	EXPECT_EQ(3, r.gfx.animParams[0][kAnimStateBits]);
	EXPECT_TRUE(r.gfx.calls.contains("transition 0xe"));
	EXPECT_FALSE(r.frame());
	r.gfx.transitionBusy = false;
	EXPECT_TRUE(r.frame());
	EXPECT_EQ(0xFFFF, r.ui->verbsStep());
	EXPECT_EQ(2, r.ui->getSelectedVerb());
}

TEST(VeltrinkVerbsTab, ThePagesAndTheirWraps) {
	struct Case {
		const char *name;
		uint8 verbAreaType;
		int verbs;
		const char *moves; // U, D, L, R
		uint8 page;        // 0 one page, 1 the first of two, 2 the second
		int8 row;
		int8 answer;
	};
	const Case cases[] = {
		{ "type 0, eight: down from the sixth verb to the seventh", 0, 8, "DDDDDD", 2, 1, 7 },
		{ "type 0, eight: right moves like down", 0, 8, "RRRRRR", 2, 1, 7 },
		{ "type 0, eight: up from the first verb to the eighth", 0, 8, "U", 2, 2, 8 },
		{ "type 0, eight: down from the eighth wraps to the first", 0, 8, "UD", 1, 0, 1 },
		{ "type 0, eight: up from the seventh passes the back arrow to the sixth", 0, 8, "DDDDDDU", 1, 5, 6 },
		{ "type 0, seven fit one page", 0, 7, "U", 0, 6, 7 },
		{ "type 1, seven: up from the first to the seventh", 1, 7, "U", 2, 2, 7 },
		{ "type 1, seven: down from the seventh wraps to the first", 1, 7, "UD", 1, 0, 1 },
		{ "type 1, seven: down from the fifth verb passes the more arrow", 1, 7, "DDDDD", 2, 1, 6 },
		{ "type 1, eight: up from the first to the eighth", 1, 8, "U", 2, 3, 8 },
		{ "type 1, six: left from the first to the sixth", 1, 6, "L", 0, 5, 6 },
		{ "three: down past the last wraps", 0, 3, "DDD", 0, 0, 1 },
		{ "a single verb does not move", 0, 1, "DU", 0, 0, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VerbsRig r(c.verbAreaType);
		offerVerbs(r, c.verbs);
		r.settle();
		for (const char *m = c.moves; *m; m++)
			r.press(*m == 'U' ? kUp : *m == 'D' ? kDown : *m == 'L' ? kLeft : kRight);
		EXPECT_EQ(c.page, r.ui->pageMode());
		EXPECT_EQ(c.row, r.ui->hilite());
		// The bar sits on the row: 9 pixels a row from 143, 16 lower for the other type.
		EXPECT_EQ(143 + 9 * c.row + (c.verbAreaType ? 16 : 0), r.gfx.animParams[0][kAnimY]);
		r.frame(kSelect);
		EXPECT_EQ(c.answer, r.ui->getSelectedVerb());
	}
}

TEST(VeltrinkVerbsTab, APageChangeRedrawsTheRowsWithTheArrows) {
	for (uint8 type = 0; type < 2; type++) {
		SCOPED_TRACE(type);
		VerbsRig r(type);
		offerVerbs(r, 8);
		r.settle();
		// Page 1 ends in the more arrow of the type.
		EXPECT_TRUE(r.queuedContains({ kCmdPrintText, 0x0001, (uint16)(type == 0 ? 0x0F10 : 0x0F26) }));
		const uint8 firstOfPage2 = type == 0 ? 6 : 5;
		r.gfx.printed.clear();
		r.queued.clear();
		r.press(kUp);
		// The text is cleared, the bar hidden while the rows are drawn; row 0 is the back arrow.
		EXPECT_EQ(kCmdResetTextFields, r.queued[0]);
		EXPECT_TRUE(r.queuedContains({ kCmdPrintText, 0x0001, 0x0EFA }));
		ASSERT_GE(r.gfx.printed.size(), 2u);
		EXPECT_EQ(verbRow(4, 1, kEightVerbs[firstOfPage2]), r.gfx.printed[0]);
		EXPECT_EQ(verbRow(4, 2, kEightVerbs[firstOfPage2 + 1]), r.gfx.printed[1]);
		// Then the last verb under the bar.
		EXPECT_EQ(verbRow(1, r.ui->hilite(), "V7"), r.gfx.printed.back());
		EXPECT_EQ(0, r.gfx.animParams[0][kAnimStateBits]);
	}
	// The highlight never stands on an arrow.
	VerbsRig r;
	offerVerbs(r, 8);
	r.settle();
	for (int i = 0; i < 12; i++) {
		r.press(kDown);
		EXPECT_FALSE(r.ui->pageMode() == 1 && r.ui->hilite() == 6);
		EXPECT_FALSE(r.ui->pageMode() == 2 && r.ui->hilite() == 0);
	}
}

TEST(VeltrinkVerbsTab, ReopensOnTheLastVerbWhileNoSentenceIsBuilt) {
	struct Case {
		const char *name;
		const char *moves;
		bool sentence; // a sentence is being built when it reopens
		uint8 page;
		int8 row;
	};
	const Case cases[] = {
		{ "a verb of page 2", "DDDDDD", false, 2, 1 },
		{ "a verb of page 1", "DD", false, 1, 2 },
		{ "with a sentence begun: the top of page 1", "DDDDDD", true, 1, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VerbsRig r;
		offerVerbs(r, 8);
		r.settle();
		for (const char *m = c.moves; *m; m++)
			r.press(kDown);
		r.press(kSelect);
		ASSERT_EQ(0xFFFF, r.ui->verbsStep());
		if (c.sentence) {
			r.sentence.write(0, 3);
			r.sentence.pos() = 1;
		}
		r.settle();
		EXPECT_EQ(c.page, r.ui->pageMode());
		EXPECT_EQ(c.row, r.ui->hilite());
		EXPECT_EQ(0, r.ui->getSelectedVerb());
	}
	// The script engine's reset forgets the verb.
	VerbsRig r;
	offerVerbs(r, 8);
	r.settle();
	r.press(kDown);
	r.press(kSelect);
	r.ui->resetVerbSelection();
	r.settle();
	EXPECT_EQ(0, r.ui->hilite());
}

TEST(VeltrinkVerbsTab, CancelBacksOutOfASentenceOnly) {
	VerbsRig r;
	r.offer({ "LOOK", "TAKE" });
	r.settle();
	EXPECT_FALSE(r.frame(kCancel));
	EXPECT_EQ(0, r.ui->getSelectedVerb());
	EXPECT_EQ(103, r.ui->verbsStep());

	VerbsRig s;
	s.offer({ "LOOK", "TAKE" });
	s.sentence.write(0, 7);
	s.sentence.pos() = 1;
	s.settle();
	s.frame(kCancel);
	EXPECT_EQ(-1, s.ui->getSelectedVerb());
	// The tab closes.
	EXPECT_EQ(106, s.ui->verbsStep());
	EXPECT_TRUE(s.gfx.calls.contains("transition 0xe"));
}

TEST(VeltrinkVerbsTab, ALoadedSaveHighlightsItsRow) {
	struct Case {
		const char *name;
		uint8 savedRow;
		uint16 flags;
		int8 row;
	};
	const Case cases[] = {
		{ "a full save", 2, 0, 2 },
		{ "an in-game save starts at the top", 2, kSaveInGame, 0 },
		{ "a row the menu does not have starts at the top", 9, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes block = bytesOf({ 0x56, 0x4B, 0x54, 0x52, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.savedRow, 0, 0, 0, 0, 0, 0,
		                              0, 0, 0, 0, 0 });
		VerbsRig r;
		Common::MemoryReadStream in(block.data(), block.size());
		r.ui->loadState(&in, c.flags);
		r.offer({ "LOOK", "TAKE", "USE" });
		r.settle();
		EXPECT_EQ(c.row, r.ui->hilite());
		EXPECT_EQ(143 + 9 * c.row, r.gfx.animParams[0][kAnimY]);
	}
}

TEST(VeltrinkVerbsTab, TheFlashLightMovesWhileCancelIsHeld) {
	VerbsRig r;
	r.offer({ "LOOK", "TAKE", "USE" });
	r.ui->setVerbInterfaceMode(UI::kModeFlashLight);
	r.settle();
	// Cancel held with right and down: the light moves two pixels each way; the bar hides and
	// the verbs stay.
	r.frame(kDown, kCancel | kRight | kDown);
	EXPECT_EQ(2 * 0x10000, r.ui->getFlashLightStatus().x);
	EXPECT_EQ(2 * 0x10000, r.ui->getFlashLightStatus().y);
	EXPECT_EQ(kCancel | kRight | kDown, r.ui->getFlashLightStatus().status);
	EXPECT_EQ(3, r.gfx.animParams[0][kAnimStateBits]);
	EXPECT_EQ(0, r.ui->hilite());
	r.frame(0, kCancel | kLeft | kUp);
	r.frame(0, kCancel | kLeft | kUp);
	EXPECT_EQ(-2 * 0x10000, r.ui->getFlashLightStatus().x);
	EXPECT_EQ(-2 * 0x10000, r.ui->getFlashLightStatus().y);
	// Released, the object under the light is looked up: column (-2 + 72) / 4 = 17, row
	// (-2 + 40) / 4 = 9; the map has 5 at column 18, row 10.
	r.frame();
	EXPECT_EQ(0, r.ui->getFlashLightStatus().object);
	EXPECT_EQ(0, r.gfx.animParams[0][kAnimStateBits]);
	r.frame(0, kCancel | kRight | kDown);
	r.frame(0, kCancel | kRight | kDown);
	r.frame();
	EXPECT_EQ(5, r.ui->getFlashLightStatus().object);
	// Without cancel the verbs move as ever.
	r.press(kDown);
	EXPECT_EQ(1, r.ui->hilite());
}

// Keyboards ---------------------------------------------------------------------------------

const char *const kWords[] = { "OPEN", "TAKE", "LOOK", "USE", "GIVE", "PUSH", "PULL", "TALK", "MOVE", "K" };

void offerWords(VerbsRig &r) {
	r.offer({ "OPEN", "TAKE", "LOOK", "USE", "GIVE", "PUSH", "PULL", "TALK", "MOVE", "K", "ZAP" }, 10);
}

TEST(VeltrinkKeyboard, OpensForAMenuOfMoreThanEightWords) {
	struct Case {
		const char *name;
		bool digits;
		uint16 scriptLength;
		uint16 mode;
		uint16 palette;      // low word of the palette events' address
		uint8 transition;
		int underscores;
		uint8 firstX;
		int16 keyX, keyY;    // the highlight's place on the first key
	};
	const Case cases[] = {
		{ "letters", false, 0, UI::kModeLetterKeyboard, 0x1382, 16, 17, 48, 24, 160 },
		{ "digits", true, 0, UI::kModePhoneKeypad, 0x138C, 15, 10, 24, 216, 199 },
		{ "letters, length from the script", false, 5, UI::kModeLetterKeyboard, 0x1382, 16, 5, 64, 24, 160 },
		{ "a length past the typed word's cells", false, 40, UI::kModeLetterKeyboard, 0x1382, 16, 30, 64, 24, 160 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VerbsRig r;
		if (c.digits)
			r.offer({ "123", "55", "4444", "5", "6", "7", "8", "9", "10" });
		else
			offerWords(r);
		r.ui->setInputStringLength(c.scriptLength);
		r.settle();
		EXPECT_EQ(c.mode, r.ui->verbInterfaceMode());
		EXPECT_TRUE(r.queuedContains({ kCmdPalOps, 0x0001, c.palette }));
		EXPECT_TRUE(r.gfx.calls.contains(Common::String::format("transition 0x%x", c.transition)));
		EXPECT_EQ(c.digits, r.queuedContains({ kCmdPrintText, 0x0001, 0x1454 }));
		// One underscore a frame, 9 pixels apart at y 33, then the cursor blinks out the first.
		int underscores = 0;
		for (const Common::String &p : r.gfx.printed) {
			if (p.size() == 10 && (uint8)p[9] == 0x5F && (uint8)p[8] == 1) {
				EXPECT_EQ(job({ 0xFC, 0, 0xF9, 1, 0xFB, c.firstX + 9 * underscores, 33, 0xFE, 1, 0x5F }), p);
				underscores++;
			}
		}
		EXPECT_EQ(c.underscores, underscores);
		EXPECT_EQ(job({ 0xFC, 0, 0xF9, 1, 0xFB, c.firstX, 33, 0xFE, 0, 0x5F }), r.gfx.printed.back());
		EXPECT_EQ(c.keyX, r.gfx.animParams[63][kAnimX]);
		EXPECT_EQ(c.keyY, r.gfx.animParams[63][kAnimY]);
		EXPECT_EQ(0, r.gfx.animParams[63][kAnimStateBits]);
		EXPECT_EQ(3, r.gfx.animParams[0][kAnimStateBits]);
		EXPECT_EQ(c.digits ? 2 : 0, r.gfx.animParams[63][kAnimScriptStep]);
		// No save while a keyboard asks.
		EXPECT_FALSE(r.ui->canSaveHere());
	}
}

TEST(VeltrinkKeyboard, TheLayoutsCellsSteerTheHighlight) {
	// The letter keyboard's geometry (26 cells a row, 'A' at 27) over a layout of the case's cells.
	struct Cell {
		int index;
		uint8 value;
	};
	struct Case {
		const char *name;
		std::initializer_list<Cell> cells;
		uint16 move;
		int key;
	};
	const Case cases[] = {
		{ "a key next door", { { 28, 'B' } }, kRight, 28 },
		{ "a refused cell", { { 28, 0 }, { 29, 'C' } }, kRight, 27 },
		{ "cells that let the move go on", { { 28, 1 }, { 29, 1 }, { 30, 'D' } }, kRight, 30 },
		{ "steered right past cells going on", { { 53, 2 }, { 54, 1 }, { 55, 'Q' } }, kDown, 55 },
		{ "steered left", { { 53, 3 }, { 52, 1 }, { 51, 'Q' } }, kDown, 51 },
		{ "steered down", { { 28, 4 }, { 54, 1 }, { 80, 'Q' } }, kRight, 80 },
		{ "steered up", { { 28, 5 }, { 2, 'Q' } }, kRight, 2 },
		{ "one row down, then left", { { 53, 6 }, { 78, 'Q' } }, kDown, 78 },
		{ "one row up, then right", { { 28, 7 }, { 3, 'Q' } }, kRight, 3 },
		{ "up off the layout", {}, kUp, 27 },
		{ "steering round in a loop", { { 28, 2 }, { 29, 3 } }, kRight, 27 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes layout(26 * 7, 0);
		layout[27] = 'A';
		for (const Cell &cell : c.cells)
			layout[cell.index] = cell.value;
		VerbsRig r(0, layout);
		offerWords(r);
		r.settle();
		ASSERT_EQ(27, r.ui->keyIndex());
		r.press(c.move);
		EXPECT_EQ(c.key, r.ui->keyIndex());
		// The highlight sprite stands on the key: 8 pixels a cell from (16, 144), one row down.
		EXPECT_EQ(8 * (c.key % 26) + 16, r.gfx.animParams[63][kAnimX]);
		EXPECT_EQ(8 * (c.key / 26 + 1) + 144, r.gfx.animParams[63][kAnimY]);
	}
}

TEST(VeltrinkKeyboard, TypedWordsAnswerTheMatchingEntry) {
	struct Case {
		const char *name;
		const char *keys; // '\t' the delete key, '\b' the end key, '<' cancel, '!' start
		uint16 interpreterMode;
		uint16 length;
		int8 answer;
	};
	const Case cases[] = {
		{ "a word of the menu", "TAKE\b", 0, 0, 2 },
		{ "the last word", "MOVE\b", 0, 0, 9 },
		{ "a word of no entry", "XYZ\b", 0, 0, 1 },
		{ "nothing typed", "\b", 0, 0, 1 },
		{ "an entry kept beyond the count", "ZAP\b", 0, 0, 11 },
		{ "the delete key", "TAKES\t\b", 0, 0, 2 },
		{ "cancel deletes", "TAKES<\b", 0, 0, 2 },
		{ "start ends the word", "LOOK!", 0, 0, 3 },
		{ "the last place is typed over", "TAKXE\b", 0, 4, 2 },
		{ "interpreter mode 1: the first entry with the first letter", "K\b", 1, 0, 2 },
		{ "interpreter mode 1: no entry with it", "Q\b", 1, 0, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VerbsRig r;
		offerWords(r);
		r.ui->setInterpreterMode(c.interpreterMode);
		r.ui->setInputStringLength(c.length);
		r.settle();
		bool done = false;
		for (const char *k = c.keys; *k && !done; k++) {
			if (*k == '<') {
				done = r.press(kCancel);
			} else if (*k == '!') {
				done = r.press(kStart);
			} else {
				r.goToKey((uint8)*k, 26);
				done = r.press(kSelect);
			}
		}
		for (int i = 0; i < 10 && !done; i++)
			done = r.frame();
		EXPECT_TRUE(done);
		EXPECT_EQ(c.answer, r.ui->getSelectedVerb());
		EXPECT_EQ(0xFFFF, r.ui->verbsStep());
	}
}

TEST(VeltrinkKeyboard, TheWordIsPrintedBetweenItsTexts) {
	VerbsRig r;
	offerWords(r);
	r.settle();
	r.queued.clear();
	r.type("TA");
	// Each key: the selection sound, then the line cleared, the text before the word, the
	// word in its cells (18, spaces for empty ones) at the input's place, the text after it.
	EXPECT_TRUE(r.queuedContains({ kCmdFmSoundEffect, 29, kCmdClearTextInputLine, kCmdPrintText, 0x0001, 0x1946,
	                               kCmdPrintText, 0x0001, 0x1942 }));
	const Common::String word = job({ 0xFC, 0, 0xF9, 1, 0xFB, 48, 24, 0xFE, 1 }, "TA                ");
	EXPECT_TRUE(r.gfx.printed.contains(word));
	// The key showed pressed with its frame.
	EXPECT_EQ(pressedKeyFrame(keyIndexOf(r.letterLayout, 'A')), r.gfx.animParams[62][kAnimScriptStep]);
	// The cursor stands on the third cell.
	EXPECT_EQ(2, r.ui->inputPos());
	EXPECT_EQ('T', r.ui->typed()[0]);
	EXPECT_EQ('A', r.ui->typed()[1]);

	// Cancel: the pressed delete key shows over its place, the last letter goes.
	r.keyAnimationEnds = false;
	r.frame(kCancel);
	EXPECT_EQ(88, r.gfx.animParams[62][kAnimX]);
	EXPECT_EQ(192, r.gfx.animParams[62][kAnimY]);
	EXPECT_EQ(104, r.gfx.animParams[62][kAnimScriptStep]);
	EXPECT_EQ(0, r.gfx.animParams[62][kAnimStateBits]);
	EXPECT_EQ(3, r.gfx.animParams[63][kAnimStateBits]);
	for (int i = 0; i < 8; i++)
		r.frame();
	EXPECT_EQ(1, r.ui->inputPos());
	// The sprite waits for its animation.
	EXPECT_EQ(88, r.gfx.animParams[62][kAnimX]);
	r.keyAnimationEnds = true;
	r.settle();
	EXPECT_EQ(0, r.ui->typed()[1]);
	// Once its animation has played the sprite goes back and the highlight shows again.
	EXPECT_EQ(8 * 1 + 16, r.gfx.animParams[62][kAnimX]);
	EXPECT_EQ(0, r.gfx.animParams[63][kAnimStateBits]);
	// Deleting in an empty field does nothing.
	r.press(kCancel);
	r.press(kCancel);
	EXPECT_EQ(0, r.ui->inputPos());
	EXPECT_EQ(0, r.ui->typed()[0]);
}

TEST(VeltrinkKeyboard, TheVideoPhoneEndsANumberByItsLength) {
	struct Case {
		const char *name;
		const char *keys;
		int8 answer;
		int presses; // select presses until the answer
	};
	const Case cases[] = {
		{ "a number beginning with 1 has three digits", "123", 1, 3 },
		{ "one beginning with 5 has two", "55", 2, 2 },
		{ "others have four", "4444", 3, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		VerbsRig r;
		r.offer({ "123", "55", "4444", "5", "6", "7", "8", "9", "10" });
		r.ui->setVideoPhoneMode(1);
		r.settle();
		ASSERT_EQ(UI::kModePhoneKeypad, r.ui->verbInterfaceMode());
		bool done = false;
		int presses = 0;
		for (const char *k = c.keys; *k && !done; k++) {
			r.goToKey((uint8)*k, 6);
			r.gfx.animParams[*k & 0x1F][kAnimStateBits] = 3;
			done = r.press(kSelect);
			presses++;
			// The digit's own sprite shows it.
			EXPECT_EQ(0, r.gfx.animParams[*k & 0x1F][kAnimStateBits]);
			if (!done && r.ui->getSelectedVerb() != 0)
				done = r.settle();
		}
		for (int i = 0; i < 10 && !done; i++)
			done = r.frame();
		EXPECT_TRUE(done);
		EXPECT_EQ(c.presses, presses);
		EXPECT_EQ(c.answer, r.ui->getSelectedVerb());
	}
	// Start does nothing on the video phone.
	VerbsRig r;
	r.offer({ "123", "55", "4444", "5", "6", "7", "8", "9", "10" });
	r.ui->setVideoPhoneMode(1);
	r.settle();
	EXPECT_FALSE(r.ui->canSaveHere());
	r.press(kStart);
	EXPECT_EQ(103, r.ui->verbsStep());
	EXPECT_EQ(0, r.ui->getSelectedVerb());
}

TEST(VeltrinkKeyboard, AWordMatchedByItsLetterIsAskedAgainWhole) {
	VerbsRig r;
	offerWords(r);
	r.ui->setInterpreterMode(1);
	r.settle();
	r.type("K\b");
	for (int i = 0; i < 10 && r.ui->verbsStep() != 0xFFFF; i++)
		r.frame();
	EXPECT_EQ(2, r.ui->getSelectedVerb());
	// The keyboard stays for the next prompt, which answers at once with the whole word.
	EXPECT_EQ(UI::kModeLetterKeyboard, r.ui->verbInterfaceMode());
	// A dialog in between uses the interface's print buffer.
	for (int i = 0; i < 8; i++)
		r.ui->displayDialog(0, 0, 0);
	r.gfx.printed.clear();
	r.gfx.calls.clear();
	EXPECT_TRUE(r.ui->drawVerbs());
	int frames = 0;
	bool done = false;
	InputState none;
	while (!done && frames++ < 10)
		done = r.ui->verbsTabInputPrompt(none);
	EXPECT_TRUE(done);
	EXPECT_EQ(10, r.ui->getSelectedVerb());
	// Nothing was shown; the modes are back to the verbs tab.
	EXPECT_TRUE(r.gfx.printed.empty());
	EXPECT_FALSE(r.gfx.calls.contains("transition 0x10"));
	EXPECT_EQ(UI::kModeVerbs, r.ui->verbInterfaceMode());
	r.offer({ "LOOK", "TAKE" });
	r.settle();
	EXPECT_EQ(UI::kModeVerbs, r.ui->verbInterfaceMode());
	EXPECT_EQ(103, r.ui->verbsStep());
}

// The verbs tab and the letter keyboard on the console's own presentation: its transitions
// slide the tab and the keyboard in and out, its printer draws the rows, and the prompt goes
// through opening, answer and closing.
class VeltrinkVerbsOnTheConsole : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		host().system().setKeepAllFrames(false);
		g_system->initSize(256, 224);
		gfx.reset(new ConsoleGraphics(parts, nullptr, g_system, Common::kPlatformConsoleCD, vmInfo, nullptr, false));
		for (int i = 0; i < 816; i++)
			glyphs[i] = (uint8)(i * 7);
		memset(widths, 8, sizeof(widths));
		gfx->setTextFont(glyphs, sizeof(glyphs), widths, sizeof(widths));
		ui.reset(new UI(gfx.get(), &rig.queue, &rig.scd, nullptr));
		ui->setScriptVerbsArray(&rig.verbs);
		ui->setScriptSentenceArray(&rig.sentence);
	}
	void TearDown() override {
		ui.reset();
		gfx.reset();
		Testing::HostFixture::TearDown();
	}
	// One frame of the main state and the presentation; true once the prompt has answered.
	bool frame(uint16 pressed = 0) {
		InputState in;
		in.pressedMapped = pressed;
		const bool done = ui->drawVerbs() && ui->verbsTabInputPrompt(in);
		rig.queue.reset();
		gfx->updateAnimations();
		gfx->updateText();
		gfx->nextFrame();
		return done;
	}
	// Frames until the prompt waits for input; false when it never does.
	bool untilPrompt() {
		for (int i = 0; i < 200; i++) {
			if (ui->verbsStep() == 103)
				return true;
			frame();
		}
		return false;
	}
	bool untilAnswered() {
		for (int i = 0; i < 200; i++) {
			if (frame())
				return true;
		}
		return false;
	}

	VerbsRig rig;
	VMInfo vmInfo;
	ConsolePartFactory parts;
	Common::ScopedPtr<ConsoleGraphics> gfx;
	Common::ScopedPtr<UI> ui;
	uint8 glyphs[816];
	uint8 widths[102];
};

TEST_F(VeltrinkVerbsOnTheConsole, TheTabSlidesInAnswersAndSlidesOut) {
	rig.offer({ "LOOK", "TAKE", "USE" });
	ui->setScriptTextResource(rig.text.data(), rig.text.size());
	ASSERT_TRUE(untilPrompt());
	EXPECT_TRUE(gfx->isVerbsTabActive());
	EXPECT_TRUE(gfx->transitionStateBusy());
	EXPECT_TRUE(ui->canSaveHere());
	frame(kDown);
	ASSERT_TRUE(untilPrompt());
	EXPECT_EQ(1, ui->hilite());
	EXPECT_EQ(152, gfx->getAnimParameter(0, kAnimY));
	frame(kSelect);
	ASSERT_TRUE(untilAnswered());
	EXPECT_EQ(2, ui->getSelectedVerb());
	EXPECT_FALSE(gfx->isVerbsTabActive());
	EXPECT_FALSE(gfx->transitionStateBusy());
}

TEST_F(VeltrinkVerbsOnTheConsole, TheLetterKeyboardOpensTakesAWordAndCloses) {
	offerWords(rig);
	ui->setScriptTextResource(rig.text.data(), rig.text.size());
	ASSERT_TRUE(untilPrompt());
	EXPECT_EQ(UI::kModeLetterKeyboard, ui->verbInterfaceMode());
	EXPECT_TRUE(gfx->transitionStateBusy());
	// 'B' is the next key to the right; then the end key ends the word.
	frame(kRight);
	ASSERT_TRUE(untilPrompt());
	frame(kSelect);
	ASSERT_TRUE(untilPrompt());
	EXPECT_EQ('B', ui->typed()[0]);
	frame(kStart);
	// The end key's sprite plays its press on the console's animator: the answer waits for
	// it; this animator has no script for the slot, so the answer comes once it is hidden.
	gfx->setAnimParameter(62, kAnimStateBits, 3);
	ASSERT_TRUE(untilAnswered());
	EXPECT_EQ(1, ui->getSelectedVerb());
	EXPECT_FALSE(gfx->transitionStateBusy());
	EXPECT_EQ(UI::kModeVerbs, ui->verbInterfaceMode());
}

} // End of anonymous namespace
