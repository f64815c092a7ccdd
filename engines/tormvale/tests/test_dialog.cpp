#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/kro_writer.h"
#include "fixtures/resource_writers.h"
#include "fixtures/script_assembler.h"
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"
#include "tormvale/screen.h"
#include "tormvale/script_opcodes.h"
#include "tormvale/tormvale.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

enum {
	kFontHeight = 14,
	kKeywordInk = 201,     // text display 0
	kKeywordOutline = 202,
	kHighlightInk = 203,   // text display 3
	kHighlightOutline = 204
};

// A main font 14 pixels high whose glyphs fill their 8 x 14 box (left half the first colour
// index, right half the second); every glyph advances 10.
Bytes dialogFont() {
	FontBuilder font(32, 126, kFontHeight, 2);
	Bytes pixels;
	for (int y = 0; y < kFontHeight; y++)
		for (int x = 0; x < 8; x++)
			pixels.push_back(x < 4 ? 96 : 255);
	for (uint c = 33; c <= 126; c++)
		font.glyph({ (byte)c, 8, kFontHeight, 0, 12, 10, pixels });
	font.glyph({ 32, 0, 0, 0, 0, 4, Bytes() });
	return font.build();
}

// The keyword panel's four corners: element i a 2 x 2 block of colour 90 + i.
Bytes cornerPanel() {
	AnimationBuilder b;
	for (int i = 0; i < 4; i++) {
		b.element(0, { { 1, (byte)i, 0, { { 0, 1 } } } });
		const Bytes row = celRow({ { 0, Bytes(2, (byte)(90 + i)) } }, 0);
		b.cel(2, 2, { row, row });
	}
	return b.build();
}

// Dialog texts "X_TZONE" slot 2 (seven keywords "K0" to "K6", K3 100 pixels wide) and slot 3 (60
// keywords); the scene program's script 1 loads dialog slot 2, enables keywords 2 and 5 and
// starts it; a chosen keyword goes to global variable 50, a cancelled dialog sets variable 51.
class TormvaleDialog : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		TextBuilder seven, many;
		for (int i = 0; i < 7; i++)
			seven.item(Common::String::format("KW%d", i), { { i == 3 ? "AAAAAAAAAA" : Common::String::format("K%d", i) } });
		for (int i = 0; i < 60; i++)
			many.item(Common::String::format("M%d", i), { { "M" } });
		const Asm talk = Asm()
		                     .op(k_op_setGlobalVar)
		                     .w(1)
		                     .op(k_op_loadDialog)
		                     .str("X_TZONE")
		                     .k(2)
		                     .op(k_op_enableDialogKeyword)
		                     .k(0)
		                     .k(2)
		                     .op(k_op_enableDialogKeyword)
		                     .k(0)
		                     .k(5)
		                     .op(k_op_startDialog)
		                     .k(0)
		                     .op(k_op_jumpRel)
		                     .w(7)
		                     .op(k_op_setGlobalVar)
		                     .w(50)
		                     .op(k_op_getSysVar)
		                     .w(6)
		                     .sleep(30000)
		                     .setGlobal(51, 1)
		                     .sleep(30000);
		const Asm reset = Asm().op(k_op_resetMessageValues).op(k_op_startDialog).k(0).setGlobal(52, 1).sleep(30000);
		ASSERT_TRUE(writeTormvaleGame(host().gameDir(), 'E',
		                              { { "E_TZONE", 2, seven.build() },
		                                { "E_TZONE", 3, many.build() },
		                                { "S_FONT", 1, dialogFont() },
		                                { "S_PANEL", 13, cornerPanel() },
		                                { "SM02", 2, scriptBytes({ Asm().bytes(), talk.bytes(), reset.bytes() }) } }));
		engine.reset(static_cast<TormvaleEngine *>(
		    host().createEngine(meta, tormvaleGameDescription(kEditionEnglish))));
		engine->startUp();
		engine->clearActors();
		engine->initDialog();
		engine->_menuActive = false; // in the game, not in the main menu
		engine->_gameStarted = true;
		engine->_cameraX = engine->_cameraY = 0;
		engine->setTextDisplayColor(0, kKeywordOutline, kKeywordInk);
		engine->setTextDisplayColor(3, kHighlightOutline, kHighlightInk);
		ASSERT_EQ(3, engine->loadScriptProgram("SM02", 2, 0));
		engine->_frameTicks = 3;
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}
	int16 load(int16 slot) {
		Common::String pak = "X_TZONE";
		return engine->loadDialog(pak, slot);
	}
	// A main actor whose sprite stands at screen x.
	void mainActorAt(int16 x) {
		engine->_mainActorIndex = 0;
		engine->_actorSprites[0].used = true;
		engine->_actorSprites[0].x = x;
		engine->_actorSprites[0].stepBackX = 0;
	}
	// Pixels of colour c in the rows y1 to y2.
	uint pixels(byte c, int y1, int y2) {
		uint n = 0;
		for (int y = y1; y <= y2; y++)
			for (int x = 0; x < 640; x++)
				n += *(const byte *)engine->_screen->getScreen()->getBasePtr(x, y) == c;
		return n;
	}
	// Script passes (one instruction each) until script i of the scene program waits.
	void runUntilWait(int16 i) {
		for (int n = 0; n < 20 && engine->getScript(0, i).status == kScriptRunning; n++)
			engine->runScripts(0);
	}
	void click(int16 x, int16 y, uint16 buttons) {
		engine->_mouseX = x;
		engine->_mouseY = y;
		engine->_mouseButtons = buttons;
		engine->inpSetWaitRelease(false); // the buttons were up before
		engine->_currMouseCursor = 8;
		engine->handleInput(x, y);
		engine->_mouseButtons = 0;
	}

	TormvaleMetaEngine meta;
	Common::ScopedPtr<TormvaleEngine> engine;
};

} // End of anonymous namespace

TEST_F(TormvaleDialog, KeywordsComeFromTheTextItemsDisabled) {
	TormvaleEngine &e = *engine;
	const int16 d = load(2);
	EXPECT_EQ(0, d);
	EXPECT_EQ(d, e._currDialogIndex);
	const Dialog &dialog = e._dialogs[d];
	EXPECT_TRUE(dialog.used);
	EXPECT_EQ("E_TZONE", dialog.pakName);
	EXPECT_EQ(2, dialog.pakSlot);
	ASSERT_EQ(7u, dialog.keywords.size());
	EXPECT_EQ("K0", dialog.keywords[0].text);
	EXPECT_EQ("AAAAAAAAAA", dialog.keywords[3].text);
	for (const DialogKeyword &k : dialog.keywords)
		EXPECT_FALSE(k.enabled);

	// Enabling 5 before 2 still lists them in keyword order.
	e.enableDialogKeyword(d, 5);
	e.enableDialogKeyword(d, 2);
	ASSERT_EQ(2, e._dialogKeywordsCount);
	EXPECT_EQ(2, e._dialogKeywordIndices[0]);
	EXPECT_EQ(5, e._dialogKeywordIndices[1]);
	EXPECT_EQ(kFontHeight, e._dialogKeywordHeight);
	EXPECT_EQ(20, e._dialogMaxKeywordWidth); // "K2": two advances of 10
	e.disableDialogKeyword(d, 2);
	ASSERT_EQ(1, e._dialogKeywordsCount);
	EXPECT_EQ(5, e._dialogKeywordIndices[0]);

	// Three dialogs at most; an unloaded one gives its slot back.
	EXPECT_EQ(1, load(2));
	EXPECT_EQ(2, load(3));
	e.unloadDialog(1);
	EXPECT_EQ(1, load(3));

	// The row table holds 50 keywords: more enabled ones are left out.
	for (int16 i = 0; i < 60; i++)
		e.enableDialogKeyword(2, i);
	EXPECT_EQ(50, e._dialogKeywordsCount);
	EXPECT_EQ(49, e._dialogKeywordIndices[49]);

	// Keywords outside the dialog are refused.
	e.enableDialogKeyword(0, 7);
	e.enableDialogKeyword(0, -1);
	e.enableDialogKeyword(2, 60);
	EXPECT_FALSE(e._dialogs[0].keywords[6].enabled);
}

TEST_F(TormvaleDialog, PanelPlacement) {
	TormvaleEngine &e = *engine;
	const int16 d = load(2);
	e.setActiveFont(e._mainFont);
	ASSERT_EQ(100, e.getTextWidth("AAAAAAAAAA"));
	struct Case {
		int16 actorX, cameraX;
		Common::Array<int16> keywords;
		int16 x1, y2;
	};
	const Case cases[] = {
		{ 600, 0, { 3 }, 530, 96 + 14 + 14 },            // pulled back so that the text ends at 630
		{ 529, 0, { 3 }, 529, 96 + 28 },                 // 529 + 100 stays below 630
		{ 530, 0, { 3 }, 530, 96 + 28 },                 // 630 is pulled back to itself
		{ 3, 0, { 0, 1, 2 }, 10, 96 + 14 + 42 },         // the left limit
		{ 9, 0, { 0 }, 10, 96 + 28 },
		{ 10, 0, { 0 }, 10, 96 + 28 },
		{ 11, 0, { 0 }, 11, 96 + 28 },
		{ 400, 100, { 0, 1 }, 300, 96 + 14 + 28 },       // in screen coordinates
	};
	for (const Case &c : cases) {
		for (int16 i = 0; i < 7; i++)
			e._dialogs[d].keywords[i].enabled = false;
		for (int16 k : c.keywords)
			e._dialogs[d].keywords[k].enabled = true;
		mainActorAt(c.actorX);
		e._cameraX = c.cameraX;
		e.startDialog(d);
		SCOPED_TRACE(c.actorX);
		EXPECT_TRUE(e._dialogActive);
		EXPECT_EQ(c.x1, e._dialogX1);
		EXPECT_EQ(96, e._dialogY1);
		EXPECT_EQ(c.x1 + e._dialogMaxKeywordWidth + 16, e._dialogX2);
		EXPECT_EQ(7, e._dialogMarginY);
		EXPECT_EQ(c.y2, e._dialogY2);
		EXPECT_EQ(e._menuPanels[kMenuPanelKeywords], e._dialogPanelResourceIndex);
	}
}

TEST_F(TormvaleDialog, PointerPicksTheRowUnderIt) {
	TormvaleEngine &e = *engine;
	const int16 d = load(2);
	e.enableDialogKeyword(d, 2);
	e.enableDialogKeyword(d, 5);
	mainActorAt(100);
	e.startDialog(d);
	// Panel (100, 96) to (135, 138): margin 7, rows 103..116 and 117..130.
	ASSERT_EQ(100, e._dialogX1);
	ASSERT_EQ(96 + 7 + 28 + 7, e._dialogY2);
	const int16 x2 = e._dialogX2;
	struct Case {
		int16 x, y;
		int16 row, keyword;
	};
	const Case cases[] = {
		{ 110, 96, -1, -1 },   // on the top border
		{ 100, 110, -1, -1 },  // on the left border
		{ x2, 110, -1, -1 },   // on the right border
		{ 110, 138, -1, -1 },  // on the bottom border
		{ 110, 97, 0, 2 },     // in the top margin: row 0
		{ 110, 102, 0, 2 },
		{ 110, 116, 0, 2 },
		{ 110, 117, 1, 5 },
		{ 110, 137, 1, 5 },    // in the bottom margin: the last row
		{ 300, 110, -1, -1 },  // outside
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.y);
		e.updateDialog(c.x, c.y);
		EXPECT_EQ(c.row, e._dialogHoveredRow);
		EXPECT_EQ(c.keyword, e._dialogSelectedKeyword);
		EXPECT_EQ(c.keyword, e.getSysVar(6));
	}
	// The pointer comes in scene coordinates.
	e._cameraX = 50;
	e._cameraY = 20;
	e.updateDialog(160, 137);
	EXPECT_EQ(5, e._dialogSelectedKeyword);
	EXPECT_TRUE(e.isPointInDialogRect(101, 97));
	EXPECT_FALSE(e.isPointInDialogRect(100, 97));
	EXPECT_FALSE(e.isPointInDialogRect(101, 138));
}

TEST_F(TormvaleDialog, HoveredRowIsDrawnInTheSecondColours) {
	TormvaleEngine &e = *engine;
	const int16 d = load(2);
	e.enableDialogKeyword(d, 2);
	e.enableDialogKeyword(d, 5);
	mainActorAt(100);
	e.startDialog(d);
	e._screen->clear();
	e.updateDialog(110, 120); // row 1
	EXPECT_GT(pixels(kKeywordOutline, 103, 116), 0u);
	EXPECT_GT(pixels(kKeywordInk, 103, 116), 0u);
	EXPECT_EQ(0u, pixels(kHighlightOutline, 103, 116));
	EXPECT_GT(pixels(kHighlightOutline, 117, 130), 0u);
	EXPECT_GT(pixels(kHighlightInk, 117, 130), 0u);
	// The frame: colour 87 two pixels out, 89 one pixel out.
	EXPECT_EQ(87, *(const byte *)e._screen->getScreen()->getBasePtr(98, 110));
	EXPECT_EQ(89, *(const byte *)e._screen->getScreen()->getBasePtr(99, 110));

	// A single keyword is always the chosen one, wherever the pointer is.
	e.disableDialogKeyword(d, 2);
	e.startDialog(d);
	e._screen->clear();
	e.updateDialog(500, 400);
	EXPECT_EQ(5, e._dialogSelectedKeyword);
	EXPECT_GT(pixels(kHighlightOutline, 96, e._dialogY2), 0u);
	EXPECT_EQ(0u, pixels(kKeywordOutline, 96, e._dialogY2));

	// No keyword left: the panel closes by itself.
	e._dialogs[d].keywords[5].enabled = false;
	e.refreshDialogKeywords(d);
	e.updateDialog(110, 110);
	EXPECT_FALSE(e._dialogActive);
	EXPECT_EQ(-2, e._dialogSelectedKeyword);
	EXPECT_TRUE(e._dialogEnded);
}

TEST_F(TormvaleDialog, ScriptWaitsForTheChosenKeyword) {
	TormvaleEngine &e = *engine;
	mainActorAt(100);
	struct Case {
		int16 x, y;
		uint16 buttons;
		int16 var50, var51;
	};
	const Case cases[] = {
		{ 110, 120, 1, 5, 0 },  // left click on row 1: keyword 5
		{ 110, 105, 1, 2, 0 },  // row 0: keyword 2
		{ 110, 120, 2, 0, 1 },  // a right click cancels
		{ 300, 300, 1, 0, 1 },  // a click outside cancels
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.y);
		e.initDialog();
		e.setGlobalScriptVar(50, 0);
		e.setGlobalScriptVar(51, 0);
		e.startScript(0, 1);
		runUntilWait(1);
		ASSERT_EQ(kScriptWaitDialog, e.getScript(0, 1).status);
		ASSERT_TRUE(e._dialogActive);
		e.updateDialog(c.x, c.y);
		click(c.x, c.y, c.buttons);
		EXPECT_FALSE(e._dialogActive);
		e.runScripts(0); // the wait ends
		runUntilWait(1);
		EXPECT_EQ(c.var50, e.getGlobalScriptVar(50));
		EXPECT_EQ(c.var51, e.getGlobalScriptVar(51));
		e.stopScriptProgram(0);
	}
}

TEST_F(TormvaleDialog, AClosedDialogSwallowsTheNextStart) {
	TormvaleEngine &e = *engine;
	mainActorAt(100);
	const int16 d = load(2);
	// After the reset the start does not open the panel and the script goes on.
	e.startScript(0, 2);
	runUntilWait(2);
	EXPECT_FALSE(e._dialogActive);
	EXPECT_FALSE(e._dialogEnded);
	EXPECT_EQ(1, e.getGlobalScriptVar(52));
	// The next start opens it.
	e.enableDialogKeyword(d, 1);
	EXPECT_TRUE(e.requestDialogStart(d));
	EXPECT_TRUE(e._dialogActive);

	// Disabling the last keyword while one was chosen ends the dialog and swallows one start.
	e.updateDialog(110, 110);
	ASSERT_EQ(1, e._dialogSelectedKeyword);
	e.disableDialogKeyword(d, 1);
	EXPECT_FALSE(e._dialogActive);
	EXPECT_TRUE(e._dialogEnded);
	EXPECT_EQ(-1, e._dialogSelectedKeyword);
	e.enableDialogKeyword(d, 1);
	EXPECT_FALSE(e.requestDialogStart(d));
	EXPECT_FALSE(e._dialogActive);
	EXPECT_TRUE(e.requestDialogStart(d));

	// Without a chosen keyword nothing is swallowed.
	e._dialogSelectedKeyword = -1;
	e.disableDialogKeyword(d, 1);
	EXPECT_FALSE(e._dialogEnded);
}
