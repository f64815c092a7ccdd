#include <gtest/gtest.h>

#include "common/events.h"
#include "common/keyboard.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/macgui/mactext.h"
#include "gui/saveload.h"

#include "mirvex/endings.h"

#include "fixtures/mirvex_fixtures.h"

using namespace Mirvex;
using namespace MirvexFixtures;

namespace {

int countOf(const Common::StringArray &log, const Common::String &call) {
	int n = 0;
	for (const Common::String &s : log)
		n += s == call;
	return n;
}

// The colours of the frames cleared, in order.
Common::StringArray clears(const Common::StringArray &log) {
	return only(log, { "clear " });
}

const Common::String kDeathLine("drawString '   YOU HAVE BEEN TERMINATED!   '");

int deathMessages(const Common::StringArray &log) {
	int n = 0;
	for (const Common::String &s : log)
		n += s.hasPrefix(kDeathLine);
	return n;
}

// The screen position of a button of the endgame or save dialog on the rig's canvas.
Common::Point dialogButton(MirvexEngine &e, const Common::U32String labels[3], const Common::U32String &message, int i) {
	const Graphics::Font *font = e.macWindowManager()->getFontManager()->getFont(Graphics::MacFont(0, 12, 0));
	const int wt = macDialogMessageWidth(e._canvasWidth);
	Graphics::MacText text(message, e.macWindowManager(), font, 0, 0, wt, Graphics::kTextAlignCenter);
	const MacDialogLayout l = layoutMacDialog(font, labels, e._canvasWidth, text.getTextHeight());
	const int height = l.buttonTop + 28 + Graphics::MacDialog::kMarginBottom;
	const int left = (e._canvasWidth - l.dialogWidth) / 2, top = (e._canvasHeight - height) / 2;
	return Common::Point((int16)(left + l.buttonX[i] + 4), (int16)(top + l.buttonTop + 4));
}

void click(MirvexRig &rig, const Common::Point &p) {
	rig.events().move(p.x, p.y).button(false, false, p.x, p.y).button(false, true, p.x, p.y);
}

const Common::U32String kEndLabels[3] = { Common::U32String("New Game"), Common::U32String("Load Game"),
	                                      Common::U32String("Quit") };
const Common::U32String kSaveLabels[3] = { Common::U32String("Yes"), Common::U32String("No"), Common::U32String("Cancel") };

} // namespace

TEST(MirvexEndings, TextPageAndSavedChambers) {
	const struct {
		bool kill;
		int saved, page;
	} cases[] = {
		{ true, 6, 256 }, { true, 5, 257 }, { true, 1, 257 }, { true, 0, 258 }, { true, -1, 258 },
		{ false, 6, 259 }, { false, 7, 260 }, { false, 1, 260 }, { false, 0, 261 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.page, endingTextPage(c.kill, c.saved)) << c.kill << " " << c.saved;

	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	const MovedObject moved[] = {
		{ 33, 1, 0, 0 }, { 33, 1, 3, 3 }, { 33, 2, 0, 0 }, // one went to level 2
		{ 34, 1, 0, 0 }, { 12, 1, 0, 0 },                  // other objects on level 1
	};
	e.map().moved.assign(moved, moved + 5);
	EXPECT_EQ(2, e.countSavedCryos());
}

TEST(MirvexEndings, DialogLayout) {
	const struct {
		int canvas, wt;
	} widths[] = { { 200, 180 }, { 228, 180 }, { 300, 252 }, { 328, 280 }, { 640, 280 } };
	for (const auto &w : widths)
		EXPECT_EQ(w.wt, macDialogMessageWidth(w.canvas)) << w.canvas;

	// Without a font every button is 80 wide: row 264, dialog 284 (the message only 180 + 20).
	MacDialogLayout l = layoutMacDialog(nullptr, kEndLabels, 200, 16);
	EXPECT_EQ(80, l.buttonWidth[1]);
	EXPECT_EQ(284, l.dialogWidth);
	EXPECT_EQ(46, l.buttonTop);
	EXPECT_EQ(10, l.buttonX[0]);
	EXPECT_EQ(102, l.buttonX[1]);
	EXPECT_EQ(194, l.buttonX[2]);
	// With a font: the label's width + 26, at least 68; the message can make the dialog wider.
	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kBigGUIFont);
	const Common::U32String labels[3] = { Common::U32String("A"), Common::U32String("Load Game"),
		                                  Common::U32String("B") };
	l = layoutMacDialog(font, labels, 640, 0);
	EXPECT_EQ(68, l.buttonWidth[0]);
	EXPECT_EQ(68, l.buttonWidth[2]);
	EXPECT_EQ(MAX(68, font->getStringWidth("Load Game") + 26), l.buttonWidth[1]);
	const int row = 136 + l.buttonWidth[1] + 24;
	EXPECT_EQ(MAX(300, row + 20), l.dialogWidth) << "the message width 280 + 20, or the row's";
	EXPECT_EQ((l.dialogWidth - row) / 2, l.buttonX[0]);
	l = layoutMacDialog(font, kSaveLabels, 640, 0);
	EXPECT_EQ(300, l.dialogWidth) << "short labels: the message decides";
}

// Death in the DOS look: the flash (8 frames for an explosion, 4 otherwise, black first, with
// the sound off), the message, then the player's choice.
TEST(MirvexEndings, DosDeath) {
	const struct {
		bool blowup;
		int key;     // 0: the key-map action ESCAPE
		bool quits;
	} cases[] = {
		{ true, Common::KEYCODE_q, true },
		{ false, 0, true },
		{ false, Common::KEYCODE_n, false },
	};
	for (const auto &c : cases) {
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		e._mouseCapture = true;
		e.level = 3;
		const uint32 later = rig.host().millis() + 1000; // after the flash, past the purge of keys
		if (c.key)
			rig.events().at(later).key(c.key);
		else
			rig.events().at(later).action(kActionEscape);
		rig.take();
		e.setTotalPlayTime(5 * 3600 * 1000);
		e.terminateGame(c.blowup);
		const Common::StringArray log = rig.take();
		Common::StringArray expected({ "clear 0" });
		for (int i = 0; i < (c.blowup ? 8 : 4); i++)
			expected.push_back(i & 1 ? "clear 255" : "clear 0");
		expected.push_back("clear 0");
		const Common::StringArray got = clears(log);
		ASSERT_GE(got.size(), expected.size());
		EXPECT_EQ(Common::StringArray(got.begin(), got.begin() + expected.size()), expected) << c.blowup;
		EXPECT_EQ(1, deathMessages(log));
		EXPECT_EQ(c.quits, Engine::shouldQuit());
		if (!c.quits) {
			bool notice = false;
			for (const Common::String &s : log)
				notice |= s.hasPrefix("drawString 'New Game!'");
			EXPECT_TRUE(notice);
			EXPECT_EQ(1, e.level) << "a new game";
			EXPECT_LT(e.getTotalPlayTime(), 60u * 1000) << "the new game's play time counts from 0";
			EXPECT_TRUE(e._mouseCapture) << "restored";
		}
		EXPECT_NE(e._viewRect, Common::Rect((int16)e._canvasWidth, (int16)e._canvasHeight)) << "the view is back";
		rig.sound().played.clear();
	}
}

// The death's flash lasts as long as its sound plays, and takes no input: a quit or a return to
// the launcher during it ends it, and the death, at once.
TEST(MirvexEndings, AQuitDuringTheDeathFlashEndsItAtOnce) {
	const struct {
		const char *what;
		bool blowup, launcher;
	} cases[] = {
		{ "terminated, quit", false, false },
		{ "blown up, return to the launcher", true, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		e.startNewGame();
		rig.sound().duration = 30000;
		const uint32 start = rig.host().millis();
		if (c.launcher)
			rig.events().at(start + 300).returnToLauncher();
		else
			rig.events().at(start + 300).quit();
		e.terminateGame(c.blowup);
		EXPECT_TRUE(Engine::shouldQuit());
		EXPECT_LE(rig.host().millis() - start, 400u);
		EXPECT_EQ(0, deathMessages(rig.take()));
	}
}

// 'l' with the load dialog cancelled shows the message again; 'q' then quits.
TEST(MirvexEndings, DosDeathCancelledLoad) {
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	MirvexRig rig;
	MirvexEngine &e = rig.engine();
	e.startNewGame();
	const uint32 later = rig.host().millis() + 1000;
	rig.events().at(later).key(Common::KEYCODE_l).at(later + 1000).key(Common::KEYCODE_q);
	rig.take();
	e.terminateGame(false);
	EXPECT_EQ(2, deathMessages(rig.take()));
	EXPECT_TRUE(Engine::shouldQuit());
}

namespace {

// The Macintosh look with its window manager; the canvas maps one to one onto the window.
struct MacRig {
	MirvexRig rig{ kEditionMac, MapBuilder(), "macintosh" };
	MirvexEngine &e = rig.engine();
	MacRig() { e.createMacWindowManager(); }
};

// The player's answer to a dialog: a click on button (0 to 2), Escape (-1) or a quit request (-2).
void answer(MirvexRig &rig, const Common::U32String labels[3], const Common::U32String &message, int button) {
	if (button >= 0)
		click(rig, dialogButton(rig.engine(), labels, message, button));
	else if (button == -1)
		rig.events().key(Common::KEYCODE_ESCAPE);
	else
		rig.events().quit();
}

} // namespace

TEST(MirvexEndings, MacEndgameDialog) {
	const struct {
		int button; // -1: Escape, -2: a quit request
		int result;
	} cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { -1, -1 }, { -2, -2 } };
	for (const auto &c : cases) {
		MacRig m;
		const uint32 cursors = CursorMan.getCursorCount();
		answer(m.rig, kEndLabels, Common::U32String("Gone."), c.button);
		EXPECT_EQ(c.result, m.e.runMacEndgameDialog("Gone.")) << c.button;
		EXPECT_EQ(cursors, CursorMan.getCursorCount()) << "the arrow is popped";
		// Black everywhere: the saved area is put back as it was.
		const Graphics::ManagedSurface &s = *m.e.macScreen();
		const uint32 black = s.format.ARGBToColor(255, 0, 0, 0);
		int others = 0;
		for (int y = 0; y < s.h; y += 3)
			for (int x = 0; x < s.w; x += 3)
				others += s.getPixel(x, y) != black;
		EXPECT_EQ(0, others);
	}
}

// A press on one button released on another chooses nothing; the dialog goes on.
TEST(MirvexEndings, MacDialogReleaseElsewhere) {
	MacRig m;
	const Common::Point no = dialogButton(m.e, kSaveLabels, Common::U32String("Save this game?"), 1);
	const Common::Point yes = dialogButton(m.e, kSaveLabels, Common::U32String("Save this game?"), 0);
	m.rig.events().button(false, false, no.x, no.y).move(yes.x, yes.y).button(false, true, yes.x, yes.y);
	click(m.rig, yes);
	EXPECT_EQ(1, m.e.runMacSaveQuery());
}

TEST(MirvexEndings, MacSaveQuery) {
	const struct {
		int button;
		int result;
	} cases[] = { { 0, 1 }, { 1, 2 }, { 2, 0 }, { -1, 0 }, { -2, 0 } };
	for (const auto &c : cases) {
		MacRig m;
		answer(m.rig, kSaveLabels, Common::U32String("Save this game?"), c.button);
		EXPECT_EQ(c.result, m.e.runMacSaveQuery()) << c.button;
	}
	// Outside the Macintosh looks, or without the window manager: 2 without showing anything.
	{
		MirvexRig dos;
		dos.take();
		EXPECT_EQ(2, dos.engine().runMacSaveQuery());
		EXPECT_EQ(-2, dos.engine().runMacEndgameDialog("x"));
		EXPECT_TRUE(dos.take().empty());
	}
	MirvexRig noWm(kEditionMac, MapBuilder(), "macintosh");
	EXPECT_EQ(2, noWm.engine().runMacSaveQuery());
}

// Death in the Macintosh looks: "Load Game" with the load cancelled shows the dialog again;
// Escape requests quit; without a window manager death requests quit at once.
TEST(MirvexEndings, MacDeath) {
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	{
		MacRig m;
		m.e.startNewGame();
		const Common::U32String msg("You have been terminated.");
		click(m.rig, dialogButton(m.e, kEndLabels, msg, 1));
		click(m.rig, dialogButton(m.e, kEndLabels, msg, 0));
		m.e.level = 4;
		m.e.terminateGame(false);
		EXPECT_FALSE(Engine::shouldQuit());
		EXPECT_EQ(1, m.e.level) << "the second dialog started a new game";
	}
	{
		MacRig m;
		m.rig.events().key(Common::KEYCODE_ESCAPE);
		m.e.terminateGame(true);
		EXPECT_TRUE(Engine::shouldQuit());
	}
	{
		MirvexRig noWm(kEditionMac, MapBuilder(), "macintosh");
		noWm.engine().terminateGame(false);
		EXPECT_TRUE(Engine::shouldQuit());
	}
}

// The runner itself: no renderer is -2; the screen under the box comes back.
TEST(MirvexEndings, DialogRunner) {
	MacRig m;
	Graphics::ManagedSurface &s = *m.e.macScreen();
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			s.setPixel(x, y, s.format.ARGBToColor(255, (byte)x, (byte)y, 7));
	const Graphics::ManagedSurface before(s);
	Graphics::MacText text(Common::U32String("Hello"), m.e.macWindowManager(), nullptr, 0, 0, 100);
	Graphics::MacDialogButton ok(Common::U32String("OK"), 10, 30, 60, 28);
	Graphics::MacDialogButtonArray buttons({ &ok });
	MirvexMacDialog d(&s, m.e.macWindowManager(), 200, &text, 100, &buttons, 0);
	EXPECT_EQ(-2, d.runWithRenderer(nullptr));
	m.rig.events().screenChanged().key(Common::KEYCODE_ESCAPE);
	const int viewports = m.rig.renderer().viewportComputations;
	EXPECT_EQ(-1, d.runWithRenderer(m.e.renderer()));
	EXPECT_EQ(viewports + 1, m.rig.renderer().viewportComputations);
	int differ = 0;
	for (int y = 0; y < s.h; y++)
		for (int x = 0; x < s.w; x++)
			differ += s.getPixel(x, y) != before.getPixel(x, y);
	EXPECT_EQ(0, differ);
}

// The ending: the text page from the table, the ticker in the Macintosh look, and the host asked
// to quit the application at the close.
TEST(MirvexEndings, GameOver) {
	{
		MirvexRig rig;
		MirvexEngine &e = rig.engine();
		// The skip action cuts each of the two star flights short (the text page is missing here),
		// a key dismisses "THE END".
		const uint32 t = rig.host().millis();
		rig.events().at(t + 1000).action(kActionEscape).at(t + 2000).action(kActionEscape);
		rig.events().at(t + 5000).key(Common::KEYCODE_SPACE);
		rig.take();
		e.gameOver(false, 0);
		EXPECT_GE(rig.host().millis(), t + 5000);
		EXPECT_LT(rig.host().millis(), t + 6000);
		const Common::StringArray log = rig.take();
		EXPECT_EQ(0, countOf(log, "explodePlanet"));
		EXPECT_EQ(2, (int)only(log, { "makeStars 640 480 0" }).size());
		bool theEnd = false;
		for (const Common::String &s : log)
			theEnd |= s.hasPrefix("drawString 'THE END'");
		EXPECT_TRUE(theEnd);
		EXPECT_FALSE(e._mouseCapture);
	}
	{
		MacRig m;
		m.rig.take();
		m.e.gameOver(true, 6);
		const Common::StringArray log = m.rig.take();
		EXPECT_EQ(1, countOf(log, "explodePlanet"));
		EXPECT_EQ(1, countOf(log, "timeSquare ...THE END... 0 1")) << "no ending font in the resources";
		EXPECT_EQ(Common::Array<int>({ 32, 9 }), Common::Array<int>(m.rig.sound().played.end() - 2, m.rig.sound().played.end()));
	}
}
