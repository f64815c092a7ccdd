#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/path.h"
#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/program_writer.h"
#include "fixtures/puzzle_session.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::ProgramFile;
using DravFixtures::PuzzleTest;

namespace {

// The services of the shell that the puzzles' own event loops stand on, played in a puzzle
// session on scripted host events.
class DravPuzzleServices : public PuzzleTest {
protected:
	// Takes events of the mask until one that is not a null event, at most limit calls.
	uint16 nextNonNull(long mask, int limit = 200) {
		for (int i = 0; i < limit; i++) {
			game().getNextEvent(mask);
			if (game().event.what != nullEvent)
				return game().event.what;
		}
		return nullEvent;
	}
	uint32 elapsed() { return host().millis() - session->start; }
};

int presented = 0;
void countPresent(void *) {
	presented++;
}

} // End of anonymous namespace

// A mask takes only its kinds and leaves the others queued; mask 0 takes nothing.
TEST_F(DravPuzzleServices, EventMasks) {
	const struct {
		long firstMask;
		uint16 first;   // the first kind it takes
		long thenMask;
		uint16 then;    // what a second mask takes afterwards
	} cases[] = {
		{ everyEvent, mouseDown, everyEvent, mouseUp },
		{ 1 << mouseUp, mouseUp, 1 << mouseDown, mouseDown },
		{ 1 << mouseDown, mouseDown, 1 << mouseDown, nullEvent },
		{ 0, nullEvent, everyEvent, mouseDown },
	};
	for (const auto &c : cases) {
		session->restartScript();
		session->at(10, "ldown 200 150");
		session->at(30, "lup 210 160");
		EXPECT_EQ(c.first, nextNonNull(c.firstMask, 20)) << c.firstMask;
		if (c.first == mouseUp) {
			EXPECT_EQ(Common::Point(210, 160), game().eventWhere) << c.firstMask;
		}
		EXPECT_EQ(c.then, nextNonNull(c.thenMask, 20)) << c.firstMask;
		game().toolbox->FlushEvents(everyEvent, 0);
	}
}

// A null event brings the mouse up to date, and the next call shows the frame first: a loop of
// getNextEvent presents every step it draws.
TEST_F(DravPuzzleServices, NullEventsPresentTheNextStep) {
	game().toolbox->setPresenter(countPresent, nullptr);
	session->at(5, "move 300 90");
	game().event.what = mouseDown;
	presented = 0;
	game().getNextEvent(0);
	EXPECT_EQ(0, presented) << "after a real event nothing is presented";
	EXPECT_EQ(nullEvent, game().event.what);
	for (int i = 0; i < 5; i++)
		game().getNextEvent(0);
	EXPECT_EQ(5, presented);
	EXPECT_EQ(Common::Point(300, 90), game().eventWhere);
	EXPECT_TRUE(game().event.modifiers & btnState);
}

// A press in the 20-pixel menu bar goes to the menus and the puzzle sees a null event, unless
// the menus are locked; keys without Command give their character to the puzzle, Command keys
// go to the menus (Command-L leaves the puzzle).
TEST_F(DravPuzzleServices, MenuBarKeysAndCommandKeys) {
	const struct {
		int y;
		bool locked;
		uint16 kind;
	} presses[] = { { 19, false, nullEvent }, { 0, false, nullEvent }, { 20, false, mouseDown }, { 19, true, mouseDown } };
	for (const auto &p : presses) {
		session->restartScript();
		game().menusLocked = p.locked;
		session->at(10, "ldown 40 " + std::to_string(p.y));
		session->at(60, "lup 40 " + std::to_string(p.y));
		EXPECT_EQ(p.kind, nextNonNull(1 << mouseDown, 20)) << "y " << p.y << " locked " << p.locked;
		if (p.kind == mouseDown) {
			EXPECT_EQ(p.y, game().eventWhere.y);
		}
		game().toolbox->FlushEvents(everyEvent, 0);
	}
	game().menusLocked = false;

	session->restartScript();
	game().keyChar = 0;
	session->at(10, "key 'k'");
	EXPECT_EQ(keyDown, nextNonNull(1 << keyDown, 20));
	EXPECT_EQ('k', game().keyChar);
	EXPECT_EQ(0, game().stateBits);

	// The menu's choice drains the queue: the puzzle sees a null event, no typed character and
	// the leave request.
	session->restartScript();
	session->commandKey(10, 'l');
	for (int i = 0; i < 20 && !(game().stateBits & 1); i++)
		game().getNextEvent(everyEvent);
	EXPECT_EQ(1, game().stateBits & 1);
	EXPECT_EQ(nullEvent, game().event.what);
	EXPECT_EQ(0, game().keyChar);
}

// waitForClick waits for the button to come up, then for a press and its release.
TEST_F(DravPuzzleServices, WaitForClick) {
	session->at(0, "ldown 100 100");
	session->at(200, "lup 100 100");
	session->at(500, "ldown 120 110");
	session->at(700, "lup 120 110");
	game().waitForMouseUp();
	EXPECT_GE(elapsed(), 200u);
	EXPECT_LT(elapsed(), 500u);
	game().waitForClick();
	EXPECT_GE(elapsed(), 700u);
	EXPECT_TRUE(game().event.modifiers & btnState);
	// With the button already up, waitForMouseUp takes one event and returns.
	const uint32 before = elapsed();
	game().waitForMouseUp();
	EXPECT_LT(elapsed() - before, 100u);
}

// A tone plays only with sound on; with wait the call returns once it has ended.
TEST_F(DravPuzzleServices, Tones) {
	const struct {
		bool soundOn, wait;
		size_t sounds;
		uint32 minMs, maxMs; // the time the call takes
	} cases[] = {
		{ false, true, 0, 0, 20 },
		{ true, false, 1, 0, 20 },
		{ true, true, 1, 480, 700 },
	};
	for (const auto &c : cases) {
		session->restartScript();
		game().soundOn = c.soundOn;
		const size_t before = host().playedSounds().size();
		const uint32 t0 = host().millis();
		game().playTone(440, 500, c.wait);
		const uint32 took = host().millis() - t0;
		EXPECT_EQ(c.sounds, host().playedSounds().size() - before) << c.soundOn << c.wait;
		EXPECT_GE(took, c.minMs) << c.soundOn << c.wait;
		EXPECT_LE(took, c.maxMs) << c.soundOn << c.wait;
		game().toolbox->Delay(40);
	}
}

// The groups of program strings the puzzles read, in each of the five editions.
TEST_F(DravPuzzleServices, EditionBasesOfThePuzzles) {
	const struct {
		DravVersion version;
		int32 ships, wordSearch, polyomino, reveal, sentence, thoth;
	} cases[] = {
		{ kDravV11, 81, 170, 188, 192, 194, 280 },
		{ kDravV20, 103, 191, 209, 213, 215, 301 },
		{ kDravV201, 103, 184, 202, 206, 208, 294 },
		{ kDravV30, 98, 161, 179, 183, 185, 273 },
		{ kDravDemo, 0, 128, 146, 150, 152, 213 },
	};
	for (const auto &c : cases) {
		DravGame g(c.version, "");
		g.chooseEdition();
		ASSERT_TRUE(g.stringBases);
		const int32 got[6] = { g.stringBases[2], g.stringBases[3], g.stringBases[5],
		                       g.stringBases[6], g.stringBases[7], g.stringBases[11] };
		const int32 want[6] = { c.ships, c.wordSearch, c.polyomino, c.reveal, c.sentence, c.thoth };
		for (int i = 0; i < 6; i++)
			EXPECT_EQ(want[i], got[i]) << "edition " << c.version << " group " << i;
	}
	// A puzzle's text k is program string base + k.
	session->loadStrings({ { 191 + 4, "Found" } });
	EXPECT_EQ(Common::U32String("Found"), game().basic->str((unsigned int)(game().stringBases[3] + 4)));
}

// Text centred on x 256 in the puzzles' font families, plain and with the shadowed faces 16
// and 24: half the width (truncated) lies left of the middle. The program's fonts are stood in
// for by small bitmap fonts whose "A" is one pixel wide with its own advance.
TEST_F(DravPuzzleServices, CentredTextInThePuzzleFonts) {
	ProgramFile program;
	program.fullEditionFonts(true);
	ASSERT_TRUE(program.writeTo(host(), "Program"));
	Toolbox &tb = *game().toolbox;
	const int16 file = tb.OpenResFile(Common::Path("Program"));
	ASSERT_GE(file, 0);
	tb._loadFonts(file);
	// The advances of "A" in each family; "B" advances 1; faces 16 and 24 add 2 a character.
	const struct {
		int16 family;
		int advanceA;
	} families[] = { { 250, 2 }, { 251, 5 }, { 254, 4 }, { 255, 9 } };
	const int16 faces[] = { 0, 16, 24 };
	const char *const texts[] = { "A", "AB", "BAB" };
	for (const auto &f : families) {
		for (int16 face : faces) {
			for (const char *text : texts) {
				session->shell->fill(kQDWhite);
				tb.TextFont(f.family);
				tb.TextSize(12);
				tb.TextFace(face);
				tb.TextMode(srcOr);
				int width = 0;
				for (const char *p = text; *p; p++)
					width += (*p == 'A' ? f.advanceA : 1) + (face ? 2 : 0);
				const std::string what = std::to_string(f.family) + "/" + std::to_string(face) + " " + text;
				EXPECT_EQ(width, tb.StringWidth(text)) << what;
				game().drawTextCenter(Common::U32String(text), 100);
				const int start = 256 - width / 2;
				EXPECT_EQ(start + width, tb.GetPort()->pnLoc.x) << what;
				// Nothing is drawn left of the text's start, and plain text starts there.
				int left = -1;
				for (int x = 0; x < 512 && left < 0; x++)
					if (session->shell->blackIn(Common::Rect(x, 90, x + 1, 110)))
						left = x;
				EXPECT_GE(left, face ? start - 1 : start) << what;
				if (face == 0 && text[0] == 'A') {
					EXPECT_EQ(start, left) << what;
				}
			}
		}
	}
	tb.TextFace(0);
}

// Around a menu choice the high priestess's playfield is hidden under the reward picture and
// shown again; a save asked for in between stores the enchantment count (at least 1) as the
// progress; a choice that leaves the puzzle leaves the screen as the menu left it.
TEST_F(DravPuzzleServices, PlayfieldHiddenAroundAMenuChoice) {
	const struct {
		uint16 request;
		int16 count;
		const char *context; // the two bytes of the progress afterwards (null: unchanged)
		bool restored;
	} cases[] = {
		{ 4, 0, "\x00\x01", true },
		{ 4, 0x0203, "\x02\x03", true },
		{ 0, 9, nullptr, true },
		{ 1, 9, nullptr, false },
	};
	Toolbox &tb = *game().toolbox;
	game().rewardPicture = tb.OpenPicture(Common::Rect(0, 0, 40, 30));
	tb.PaintRect(Common::Rect(0, 0, 40, 30));
	tb.ClosePicture();
	game().currentPuzzle = 52;
	game().gameFileName = Common::U32String("drav-mac-Priestess.001");
	// The session's progress table holds only the chapters played so far.
	Testing::WarningLog quiet;
	for (const auto &c : cases) {
		session->shell->fill(kQDWhite);
		game().fillRect(100, 100, 150, 200, 1);
		const std::vector<byte> playfield = session->shell->pixels();
		game().puzzleContext = "old";
		game().gridInfo.columns = c.count;
		game().thothHidePlayfield();
		EXPECT_EQ(40 * 30, session->shell->blackIn(Common::Rect(0, 20, 40, 50))) << c.request;
		EXPECT_EQ(0, session->shell->blackIn(Common::Rect(0, 0, 40, 20))) << c.request;
		game().stateBits = c.request;
		game().thothShowPlayfield();
		const std::string context = c.context ? std::string(c.context, 2) : std::string("old");
		EXPECT_EQ(context, std::string(game().puzzleContext.c_str(), game().puzzleContext.size())) << c.request;
		if (c.request == 4) {
			EXPECT_EQ(0, game().stateBits & 4) << "the save request is served";
			EXPECT_EQ(game().puzzleContext, game().basic->indexRaw(2, 52));
		}
		EXPECT_EQ(c.restored, session->shell->pixels() == playfield) << c.request;
	}
}
