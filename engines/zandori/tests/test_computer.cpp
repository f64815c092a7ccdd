// The library computer on a fixture catalogue: the search by the first letter of a title or an
// author, paging through the matches, memorising an available book into the game state, the lines
// drawn for a result, and the whole screen played from keys, with the remark afterwards.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "engines/engine.h"
#include "graphics/cursorman.h"
#include "testing/testing.h"

#include "fixtures/screens_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/computer.h"
#include "zandori/metaengine.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct ZandoriComputer : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	ScreensDef screens = defaultScreens();

	void SetUp() override {
		ASSERT_TRUE(writeWorld(host.gameDir(), smallWorld()));
		ASSERT_TRUE(writeScreens(host.gameDir(), screens));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
		state()._memorizedBookShelf = -1;
		state()._memorizedBookItem = -1;
		state()._memorizedBookLetter = 0;
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	GameStateData &state() { return *z()._gameState; }
	ZandoriEventManager &events() { return *z()._events; }
	// Hands the key to the handler of the screen's state, as a pass of its loop does.
	void press(Computer &c, uint32 key) {
		events()._lastKeyCode = key;
		switch (c._state) {
		case MAIN_CHOICE:
			c.handleMainMenu();
			break;
		case TITLE_SEARCH:
		case AUTHOR_SEARCH:
			c.handleSearchInput();
			break;
		case SHOW_RESULTS:
			c.handleResultsDisplay();
			break;
		default:
			break;
		}
	}
	Common::Array<int32> search(Computer &c, bool byAuthor, char letter) {
		c._searchByAuthor = byAuthor;
		c._searchLetter = letter;
		c.performSearch();
		return c._results;
	}
};

TEST_F(ZandoriComputer, ReadsTheCatalogueAndItsWords) {
	Computer c(z()._events.get());
	ASSERT_EQ(126u, c._books.size());
	EXPECT_EQ(Common::String("VOLUME TWO"), c._books[0].titleLines[1]);
	EXPECT_EQ(Common::String("TITLE  "), c._titleWord);
	EXPECT_EQ(Common::String("AUTHOR"), c._authorWord);
	EXPECT_EQ(Common::String("I shall look under "), c._memoText);
	EXPECT_EQ(8, c._lineHeight);
	EXPECT_EQ(MAIN_CHOICE, c._state);
	EXPECT_EQ(-1, c._chosenBook);
	EXPECT_TRUE(c._results.empty());
}

TEST_F(ZandoriComputer, SearchComparesTheFirstCharacterOnly) {
	Computer c(z()._events.get());
	struct Case {
		bool byAuthor;
		char letter;
		Common::Array<int32> found;
	};
	const Case cases[] = {
		{ false, 'A', { 0, 1, 4 } }, // a lower-case first letter counts as upper case
		{ false, 'B', { 2 } },
		{ false, 'V', {} },          // the second title line is not searched
		{ false, 'Q', {} },          // a title that starts with a quote
		{ true, 'A', { 1, 2, 4 } },
		{ true, 'G', {} },
	};
	for (const Case &k : cases)
		EXPECT_EQ(k.found, search(c, k.byAuthor, k.letter)) << k.byAuthor << " " << k.letter;
}

TEST_F(ZandoriComputer, KeysMoveBetweenTheStates) {
	Computer c(z()._events.get());
	struct Step {
		uint32 key;
		ComputerState after;
		uint32 keyLeft; // the key code left pending afterwards
	};
	const Step steps[] = {
		{ 'x', MAIN_CHOICE, 'x' },    // ignored, stays pending
		{ '1', TITLE_SEARCH, 0 },
		{ 'A', TITLE_SEARCH, 'A' },   // upper-case codes are not letters here
		{ 27, MAIN_CHOICE, 0 },
		{ '2', AUTHOR_SEARCH, 0 },
		{ 'g', MAIN_CHOICE, 0 },      // no author starts with G
		{ '1', TITLE_SEARCH, 0 },
		{ 'b', SHOW_RESULTS, 0 },
		{ 'q', SHOW_RESULTS, 'q' },
		{ 's', MAIN_CHOICE, 0 },      // past the only match
		{ '3', COMPUTER_EXIT, '3' },  // leaving keeps the key
	};
	for (const Step &s : steps) {
		press(c, s.key);
		EXPECT_EQ(s.after, c._state) << (char)s.key;
		EXPECT_EQ(s.keyLeft, events()._lastKeyCode) << (char)s.key;
	}
	EXPECT_EQ(-1, c._chosenBook);
}

TEST_F(ZandoriComputer, NextPagesThroughTheMatchesAndStartsAgain) {
	Computer c(z()._events.get());
	press(c, '1');
	press(c, 'a');
	ASSERT_EQ(SHOW_RESULTS, c._state);
	EXPECT_EQ('A', c._searchLetter);
	EXPECT_EQ(0u, c._resultIndex);
	press(c, 's');
	EXPECT_EQ(1u, c._resultIndex);
	press(c, 's');
	EXPECT_EQ(2u, c._resultIndex);
	EXPECT_EQ(SHOW_RESULTS, c._state);
	press(c, 's');
	EXPECT_EQ(MAIN_CHOICE, c._state);
	press(c, '1');
	press(c, 'a');
	EXPECT_EQ(0u, c._resultIndex);
	EXPECT_EQ(SHOW_RESULTS, c._state);
}

TEST_F(ZandoriComputer, MemorisingAnAvailableBookEndsTheScreen) {
	Computer c(z()._events.get());
	press(c, '1');
	press(c, 'a');
	press(c, 's'); // "avocado": item 12, shelf 2
	press(c, 'm');
	EXPECT_EQ(COMPUTER_EXIT, c._state);
	EXPECT_EQ(1, c._chosenBook);
	EXPECT_EQ(2, state()._memorizedBookShelf);
	EXPECT_EQ(12, state()._memorizedBookItem);
	EXPECT_EQ('a', state()._memorizedBookLetter);
	EXPECT_EQ(0u, events()._lastKeyCode);
}

TEST_F(ZandoriComputer, AnUnavailableBookCannotBeMemorised) {
	Computer c(z()._events.get());
	press(c, '1');
	press(c, 'a');
	press(c, 's');
	press(c, 's'); // "ANCHORS", not available
	press(c, 'm');
	EXPECT_EQ(SHOW_RESULTS, c._state);
	EXPECT_EQ(-1, c._chosenBook);
	EXPECT_EQ(-1, state()._memorizedBookItem);
	EXPECT_EQ(0u, events()._lastKeyCode);
}

TEST_F(ZandoriComputer, CancelForgetsABookOfAnEarlierVisit) {
	for (uint32 key : { (uint32)'c', (uint32)27 }) {
		state()._memorizedBookShelf = 4;
		state()._memorizedBookItem = 14;
		state()._memorizedBookLetter = '1';
		Computer c(z()._events.get());
		press(c, '2');
		press(c, 'a');
		ASSERT_EQ(SHOW_RESULTS, c._state);
		press(c, key);
		EXPECT_EQ(MAIN_CHOICE, c._state) << key;
		EXPECT_EQ(-1, state()._memorizedBookShelf) << key;
		EXPECT_EQ(-1, state()._memorizedBookItem) << key;
		EXPECT_EQ(0, state()._memorizedBookLetter) << key;
	}
}

TEST_F(ZandoriComputer, ResultLinesFillThePlaceholders) {
	Computer c(z()._events.get());
	press(c, '1');
	press(c, 'a');
	Common::Array<Computer::PlacedLine> lines = c.resultLines();
	ASSERT_EQ(8u, lines.size());
	struct Expect {
		const char *text;
		int x, y, width;
	};
	const Expect first[] = {
		{ "BY TITLE   LETTER A", 210, 97, 200 },
		{ "TITLE: APPLE TREES", 161, 131, 340 },
		{ "VOLUME TWO", 161, 139, 340 },
		{ "AUTHOR: BROWN", 161, 159, 340 },
		{ "AND GREEN", 161, 167, 340 },
		{ "REF: A-1", 161, 187, 340 },
		{ "STATUS: FREE", 161, 215, 340 },
		{ "S-NEXT M-MEMO C-BACK", 174, 258, 325 },
	};
	for (uint32 i = 0; i < lines.size(); i++) {
		EXPECT_EQ(Common::String(first[i].text), lines[i].text) << i;
		EXPECT_EQ(first[i].x, lines[i].x) << i;
		EXPECT_EQ(first[i].y, lines[i].y) << i;
		EXPECT_EQ(first[i].width, lines[i].width) << i;
	}

	// An author search names the author word; a book on loan marks its key hints.
	press(c, 27);
	press(c, '2');
	press(c, 'a');
	press(c, 's'); // "BANANA" by "apple", not available
	lines = c.resultLines();
	ASSERT_EQ(6u, lines.size());
	EXPECT_EQ(Common::String("BY AUTHOR LETTER A"), lines[0].text);
	EXPECT_EQ(Common::String("STATUS: LENT"), lines[4].text);
	Common::String hints = "S-NEXT M-MEMO C-BACK";
	hints.setChar((char)180, 1);
	hints.setChar((char)180, 4);
	EXPECT_EQ(hints, lines[5].text);
}

TEST_F(ZandoriComputer, AHeaderWithoutPlaceholderDrawsNoResult) {
	screens.computerTexts[2] = { "RESULTS" };
	ASSERT_TRUE(writeScreens(host.gameDir(), screens));
	Computer c(z()._events.get());
	press(c, '1');
	press(c, 'a');
	EXPECT_EQ(SHOW_RESULTS, c._state);
	EXPECT_TRUE(c.resultLines().empty());
}

TEST_F(ZandoriComputer, ColourCodesCarryFromLineToLine) {
	screens.computerTexts[0] = { "@\x05" "A", "B" };
	ASSERT_TRUE(writeScreens(host.gameDir(), screens));
	Computer c(z()._events.get());
	c.loadBackground();
	c.drawScreen();
	// The glyphs' outer columns: line 0 at (225, 97), line 1 eight rows lower, both in colour 5.
	EXPECT_EQ(5, *(const byte *)z()._screen->getBasePtr(225, 97));
	EXPECT_EQ(5, *(const byte *)z()._screen->getBasePtr(232, 105));
	EXPECT_EQ(extraScreenValue(1), *(const byte *)z()._screen->getBasePtr(226, 105));
}

TEST_F(ZandoriComputer, PlayedFromKeysItMemorisesAndRestoresThePalette) {
	Computer c(z()._events.get());
	const uint32 f = host.frameCount();
	host.keyAfterFrame(f + 2, '1');
	host.keyAfterFrame(f + 4, 'a');
	host.keyAfterFrame(f + 6, 'm');
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	c.loadBackground();
	EXPECT_EQ(extraScreenPaletteByte(1, 15) * 4, host.palette()[3 * 5]);
	c.drawScreen();
	EXPECT_EQ(extraScreenValue(1), *(const byte *)z()._screen->getBasePtr(600, 10));
	// Text 0 drawn over the picture in colour 0.
	bool drawn = false;
	for (int y = 97; y < 97 + 24 && !drawn; y++)
		for (int x = 225; x < 425 && !drawn; x++)
			drawn = *(const byte *)z()._screen->getBasePtr(x, y) == 0;
	EXPECT_TRUE(drawn);

	EXPECT_EQ(0, c.run());
	EXPECT_TRUE(CursorMan.isVisible());
	EXPECT_EQ(1, state()._memorizedBookShelf);
	EXPECT_EQ(11, state()._memorizedBookItem);
	EXPECT_EQ('A', state()._memorizedBookLetter);
	EXPECT_TRUE(c._palette.empty());
	// The room's palette is back: room 0's entry 5 has red 5 (6-bit).
	EXPECT_EQ(5 * 4, host.palette()[3 * 5]);
}

TEST_F(ZandoriComputer, TheTopLoopRunsItAndHeNamesTheInitial) {
	state()._gameState = kStateComputer;
	const uint32 f = host.frameCount();
	host.keyAfterFrame(f + 2, '1');
	host.keyAfterFrame(f + 4, 'b');
	host.keyAfterFrame(f + 6, 's');
	host.keyAfterFrame(f + 8, '1');
	host.keyAfterFrame(f + 10, 'a');
	host.keyAfterFrame(f + 12, 's');
	host.keyAfterFrame(f + 14, 'm');
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	z().computerLoop();
	EXPECT_EQ(12, state()._memorizedBookItem);
	const Common::Array<SpokenLine> &spoken = z()._dialogManager->_spoken;
	ASSERT_FALSE(spoken.empty());
	EXPECT_EQ(Common::String("I shall look under a"), spoken.back().text);
	EXPECT_EQ(-1, spoken.back().speaker);
}

TEST_F(ZandoriComputer, ThePointerIsHiddenWhileTheScreenRuns) {
	host.system().setKeepAllFrames(true);
	const uint32 kept = host.frames().size();
	const uint32 f = host.frameCount();
	host.loadEventScript(Common::String::format("f%u move 600 300\n", f + 1));
	host.keyAfterFrame(f + 6, '3');
	host.quitAfterFrame(f + 400);
	z().computerLoop();
	const Common::Array<Backends::RGBFrame> &frames = host.frames();
	ASSERT_GT(frames.size(), kept + 4);
	auto rgb = [](const Backends::RGBFrame &fr, byte index) {
		return (uint32)fr.palette[3 * index] << 16 | (uint32)fr.palette[3 * index + 1] << 8 | fr.palette[3 * index + 2];
	};
	// The frames of the screen show the picture where the pointer is; the one after it the pointer.
	for (uint32 i = kept + 2; i + 1 < frames.size(); i++)
		EXPECT_EQ(rgb(frames[i], extraScreenValue(1)), frames[i].pixel(602, 302)) << i;
	EXPECT_EQ(rgb(frames.back(), cursorValue(0)), frames.back().pixel(602, 302));
}

TEST_F(ZandoriComputer, LeavingWithoutABookSaysNothing) {
	const uint32 before = z()._dialogManager->_spoken.size();
	host.quitAfterFrame(host.frameCount() + 400); // a screen that does not end fails, not hangs
	host.keyAfterFrame(host.frameCount() + 2, '3');
	z().computerLoop();
	EXPECT_EQ(before, z()._dialogManager->_spoken.size());
	EXPECT_TRUE(CursorMan.isVisible());
}

} // End of anonymous namespace
