#include <gtest/gtest.h>

#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "graphics/font.h"
#include "lomvar/lomvar.h"
#include "screen_fixture.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

class LomvarDispatcher : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeGame(host()));
		engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
		ASSERT_TRUE(engine->initializeSearchPaths());
		ASSERT_TRUE(engine->loadExecutableDataTables());
		engine->resetGameState();
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}

	Common::ScopedPtr<QEXEngine> engine;
};

} // End of anonymous namespace

// A control code above 6 warns once, sets the fault and leaves the screen as it is; the next
// call tries again.
TEST_F(LomvarDispatcher, RefusesControlCode7) {
	engine->setScriptBytes(ScriptAssembler(1).sequence(1).assign(0, 7).bytes());
	engine->screenMode = kScreenModeMap;
	Testing::WarningLog log;
	EXPECT_FALSE(engine->processGameStateDispatcher(true));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("QEXEngine::processGameStateDispatcher(): Invalid dispatcher control code 7"), log.messages[0]);
	EXPECT_TRUE(engine->scriptFault);
	EXPECT_EQ(kScreenModeMap, engine->getScreenMode());
	EXPECT_FALSE(engine->processGameStateDispatcher(false));
	EXPECT_EQ(2u, log.messages.size());
}

// Control code 1 puts the main scene up and stops the dispatcher; code 6 enters the game-over
// timing without touching its counter.
TEST_F(LomvarDispatcher, ControlCodesThatWait) {
	engine->setScriptBytes(ScriptAssembler(2)
	                           .sequence(1)
	                           .expr({ ref(0), 1, op(kOpAssign), ref(7), 1, op(kOpAssign) })
	                           .sequence(2)
	                           .assign(0, 6)
	                           .bytes());
	EXPECT_TRUE(engine->processGameStateDispatcher(true));
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	engine->gameOverTicks = 17;
	engine->gameState[8] = 2;
	EXPECT_TRUE(engine->processGameStateDispatcher(true));
	EXPECT_EQ(kScreenModeGameOver, engine->getScreenMode());
	EXPECT_EQ(17, engine->gameOverTicks);
}

// A script that keeps leaving control code 0 is cut off instead of holding the engine; without
// the script a pass that shows nothing is not repeated.
TEST_F(LomvarDispatcher, PassesAreBounded) {
	engine->setScriptBytes(ScriptAssembler(1).sequence(1).assign(7, 1).bytes());
	Testing::WarningLog log("QEXEngine::processGameStateDispatcher()");
	EXPECT_FALSE(engine->processGameStateDispatcher(true));
	EXPECT_EQ(1u, log.messages.size());
	log.messages.clear();
	EXPECT_FALSE(engine->processGameStateDispatcher(false));
	EXPECT_TRUE(log.messages.empty());
}

// A chain of sequences that each name the next runs through to the one that shows a screen.
TEST_F(LomvarDispatcher, SequencesChain) {
	engine->setScriptBytes(ScriptAssembler(3)
	                           .sequence(1)
	                           .assign(8, 2)
	                           .sequence(2)
	                           .expr({ ref(8), 3, op(kOpAssign), ref(20), 4, op(kOpAssign) })
	                           .sequence(3)
	                           .expr({ ref(0), 1, op(kOpAssign), ref(7), 2, op(kOpAssign) })
	                           .bytes());
	EXPECT_TRUE(engine->processGameStateDispatcher(true));
	EXPECT_EQ(4u, engine->gameState[20]);
	EXPECT_EQ(2u, engine->gameState[7]);
}

// A movie that cannot be played is still recorded, its request cleared; the game goes on with
// the script instead of waiting for a movie end that never comes.
TEST_F(LomvarDispatcher, MissingMovieMovesOn) {
	engine->setScriptBytes(ScriptAssembler(1).sequence(1).expr({ ref(0), 1, op(kOpAssign), ref(7), 1, op(kOpAssign) }).bytes());
	engine->gameState[1] = 9;
	Testing::WarningLog log;
	EXPECT_TRUE(engine->processGameStateDispatcher(true));
	EXPECT_EQ(0u, engine->gameState[1]);
	EXPECT_EQ(1u, engine->gameState[34]);
	EXPECT_EQ(9u, engine->gameState[16]);
	EXPECT_FALSE(engine->dispatchOnMovieEnd);
	EXPECT_FALSE(engine->isActiveMoviePlaying());
	EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_EQ(Common::String("QEXEngine::playNumberedMovie(): Missing mov0009.avi"), log.messages[0]);
	EXPECT_EQ(Common::String("QEXEngine::playNumberedMovie(): Movie 9 could not be played"), log.messages[1]);
}

namespace {

// A movie the decoder refuses: its video format claims a width of 0x7FFFFFFF.
Bytes refusedAvi() {
	Bytes avi = writeAvi();
	for (uint32 i = 0; i + 16 <= avi.size(); i++) {
		if (avi[i] == 's' && avi[i + 1] == 't' && avi[i + 2] == 'r' && avi[i + 3] == 'f') {
			Testing::writeLE32(avi, i + 12, 0x7FFFFFFF);
			break;
		}
	}
	return avi;
}

} // End of anonymous namespace

// A New game whose opening cannot start (missing with the fallback movie 0, or refused by the
// decoder) is told, naming the file, and the game goes on as after the opening: the first
// sequence runs and its screen comes up.
TEST_F(LomvarDispatcher, NewGameWithoutTheOpening) {
	const struct Case {
		const char *what;
		bool refused;
		const char *told;
	} cases[] = {
		{ "missing", false, "QEXEngine::playNumberedMovie(): Missing mov0006.avi" },
		{ "refused", true, "QEXEngine::playNumberedMovie(): Could not load mov0006.avi" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.refused) {
			const Bytes avi = refusedAvi();
			ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0006.avi", avi.data(), avi.size()));
		}
		engine->setScriptBytes(ScriptAssembler(1).sequence(1).expr({ ref(0), 1, op(kOpAssign), ref(7), 1, op(kOpAssign) }).bytes());
		engine->resetGameState();
		engine->screenMode = kScreenModeNone;
		engine->titleActive = true;
		Testing::WarningLog log("QEXEngine::playNumberedMovie()");
		EXPECT_FALSE(engine->startNewGameFromTitle());
		EXPECT_FALSE(engine->isActiveMoviePlaying());
		EXPECT_FALSE(engine->dispatchOnMovieEnd);
		EXPECT_EQ(kScreenModeMainScene, engine->getScreenMode());
		EXPECT_TRUE(engine->sceneChoiceActive);
		ASSERT_FALSE(log.messages.empty());
		EXPECT_EQ(Common::String(c.told), log.messages[0]);
		EXPECT_EQ(Common::String("QEXEngine::playNumberedMovie(): Movie 6 could not be played"), log.messages.back());
	}
}

// A replay passes over the movies that cannot start: the next one plays, and when none is
// left the replay ends and the screen of the state comes back.
TEST_F(LomvarDispatcher, ReplayPassesOverMoviesThatCannotStart) {
	const Bytes avi = writeAvi(), refused = refusedAvi();
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0007.avi", avi.data(), avi.size()));
	ASSERT_TRUE(host().writeGameFile("qex1/movie/mov0008.avi", refused.data(), refused.size()));
	const struct Case {
		const char *what;
		Common::Array<uint32> history;
		bool plays;
	} cases[] = {
		{ "missing and refused, then one that plays", { 9, 8, 7 }, true },
		{ "none plays", { 9, 8 }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		engine->resetGameState();
		engine->stopActiveMovie();
		engine->gameState[0] = 1;
		engine->gameState[7] = 1;
		for (uint32 i = 0; i < c.history.size(); i++)
			engine->gameState[16 + i] = c.history[i];
		engine->gameState[34] = c.history.size();
		engine->previousScreenMode = kScreenModeMainScene;
		engine->screenMode = kScreenModeSceneMovieReplay;
		engine->replayIndex = 0;
		Testing::WarningLog log("QEXEngine::playNumberedMovie()");
		engine->processQueuedMovieSequence();
		EXPECT_EQ(c.plays, engine->isActiveMoviePlaying());
		EXPECT_EQ((int32)c.history.size(), engine->replayIndex);
		EXPECT_EQ(c.plays ? kScreenModeSceneMovieReplay : kScreenModeMainScene, engine->getScreenMode());
		EXPECT_EQ(!c.plays, engine->sceneChoiceActive);
		EXPECT_TRUE(log.messages[0] == "QEXEngine::playNumberedMovie(): Missing mov0009.avi");
		bool refusedTold = false;
		for (const Common::String &m : log.messages)
			refusedTold = refusedTold || m == "QEXEngine::playNumberedMovie(): Could not load mov0008.avi";
		EXPECT_TRUE(refusedTold);
	}
}

// The history keeps 15 movies: the sixteenth and later overwrite word 31.
TEST_F(LomvarDispatcher, MovieHistory) {
	Testing::WarningLog log;
	for (uint32 n = 1; n <= 17; n++) {
		engine->gameState[1] = 100 + n;
		engine->processPendingMovieRequest();
	}
	EXPECT_EQ(15u, engine->gameState[34]);
	for (uint32 i = 0; i < 15; i++)
		EXPECT_EQ(101 + i, engine->gameState[16 + i]) << i;
	EXPECT_EQ(117u, engine->gameState[31]);
	EXPECT_EQ(0u, engine->gameState[32]);
}

// A still id outside 52..59 is dropped with a warning; a missing still picture stays pending.
TEST_F(LomvarDispatcher, StillRequests) {
	Testing::WarningLog log;
	engine->gameState[12] = 60;
	EXPECT_FALSE(engine->showPendingStillImageScreen());
	EXPECT_EQ(0u, engine->gameState[12]);
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("QEXEngine::showPendingStillImageScreen(): Unsupported still id 60"), log.messages[0]);
	engine->gameState[12] = 52;
	EXPECT_FALSE(engine->showPendingStillImageScreen());
	EXPECT_EQ(52u, engine->gameState[12]);

	const Bytes still = writeSolidBmp(16, 8, 0x00FF00);
	ASSERT_TRUE(host().writeGameFile("qex2/bmp/still/16m/pstill_1.bmp", still.data(), still.size()));
	engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
	ASSERT_TRUE(engine->initializeSearchPaths());
	engine->gameState[12] = 52;
	EXPECT_TRUE(engine->showPendingStillImageScreen());
	EXPECT_EQ(0u, engine->gameState[12]);
	EXPECT_EQ(kScreenModeStill, engine->getScreenMode());
	EXPECT_EQ(0, engine->stillIndex);
}

namespace {

class LomvarGameOver : public LomvarTests::ScreenFixture {};

} // End of anonymous namespace

// The game-over screen writes the message the script chose in white within its text box over
// its picture; the screen's font is read when the screen is first shown.
TEST_F(LomvarGameOver, ShowsTheChosenMessage) {
	const Bytes picture = writeSolidBmp(640, 480, 0x204060);
	ASSERT_TRUE(host().writeGameFile("qex1/bmp/still/16m/pover.bmp", picture.data(), picture.size()));
	engine->gameOverTexts.clear();
	engine->gameOverTexts.push_back(Common::U32String("A"));
	engine->gameOverTexts.push_back(Common::U32String("The last ferry has gone"));
	engine->stateDword(kStateSelectedChoice) = 1;
	ASSERT_TRUE(engine->dispatchGameOverScreen());
	EXPECT_EQ(kScreenModeGameOver, engine->getScreenMode());
	const Common::Rect box(100, 200, 540, 400);
	EXPECT_GT(count(box, 0xFFFFFF), 20);
	EXPECT_EQ(640 * 480 - box.width() * box.height(), count(Common::Rect(0, 0, 640, 480), 0x204060) - count(box, 0x204060));
}

namespace {

class LomvarDispatcherWork : public LomvarTests::ScreenFixture {};

} // End of anonymous namespace

// A chain whose every pass does heavy work - a long loop, a cleared screen, a change of disc with
// its reveal, a picture or a movie read again that cannot be shown - ends after a few passes,
// where a chain of cheap passes gets a thousand: one call of the dispatcher stays short. Word 11
// counts the sequence's runs.
TEST_F(LomvarDispatcherWork, HeavyChainsEndAfterAFewPasses) {
	const uint16 countRun[] = { ref(11), ref(11), 1, op(kOpAdd), op(kOpAssign) };
	const Common::Array<uint16> count(countRun, countRun + ARRAYSIZE(countRun));
	// Word 10 = word 10 + 1 + 0 + 0 ... (16,000 words in all), then the test word 10 >= 8.
	Common::Array<uint16> longStatement = { ref(10), ref(10), 1, op(kOpAdd) };
	while (longStatement.size() < 16000) {
		longStatement.push_back(0);
		longStatement.push_back(op(kOpAdd));
	}
	for (uint16 w : { op(kOpAssign), ref(10), (uint16)8, op(kOpGe) })
		longStatement.push_back(w);
	struct Case {
		const char *name;
		Bytes script;
		uint32 still;
		uint32 maxRuns;
		const char *warning;
	} cases[] = {
		{ "16,383 statements a pass",
		  ScriptAssembler(1)
		      .sequence(1)
		      .cond({ ref(10), 0, op(kOpAssign), 1, 1, op(kOpEq) }, "again")
		      .label("again")
		      .cond({ ref(10), ref(10), 1, op(kOpAdd), op(kOpAssign), ref(10), 0x3FFF, op(kOpGe) }, "again")
		      .expr(count)
		      .bytes(),
		  0, 6, "QEXEngine::executeCurrentScriptSequence(): Sequence 1 does not end" },
		{ "eight statements of 16,000 words a pass",
		  ScriptAssembler(1)
		      .sequence(1)
		      .cond({ ref(10), 0, op(kOpAssign), 1, 1, op(kOpEq) }, "again")
		      .label("again")
		      .cond(longStatement, "again")
		      .expr(count)
		      .bytes(),
		  0, 14, "QEXEngine::executeCurrentScriptSequence(): Sequence 1 does not end" },
		{ "a cleared screen a pass",
		  ScriptAssembler(1).sequence(1).cond({ ref(5), 1, op(kOpAssign), 1, 1, op(kOpEq) }, "end").label("end").expr(count).bytes(),
		  0, 21, "QEXEngine::processGameStateDispatcher(): No screen after 21 passes; stopping" },
		{ "a change of disc a pass",
		  ScriptAssembler(1)
		      .sequence(1)
		      .cond({ ref(2), 1, ref(2), op(kOpSub), op(kOpAssign), 1, 1, op(kOpEq) }, "end")
		      .label("end")
		      .expr(count)
		      .bytes(),
		  0, 3, "QEXEngine::processGameStateDispatcher(): No screen after 3 passes; stopping" },
		{ "a still that cannot be read a pass", ScriptAssembler(1).sequence(1).expr(count).bytes(), 52, 20,
		  "QEXEngine::processGameStateDispatcher(): No screen after 20 passes; stopping" },
		{ "a movie that cannot start a pass",
		  ScriptAssembler(1).sequence(1).cond({ ref(1), 9, op(kOpAssign), 1, 1, op(kOpEq) }, "end").label("end").expr(count).bytes(),
		  0, 21, "QEXEngine::processGameStateDispatcher(): No screen after 21 passes; stopping" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		start();
		engine->setScriptBytes(c.script);
		engine->gameState[12] = c.still;
		Testing::WarningLog log("QEXEngine::");
		// The frames of the reveals are not looked at.
		host().system().setKeepAllFrames(false);
		EXPECT_FALSE(engine->processGameStateDispatcher(true));
		EXPECT_LE(engine->gameState[11], c.maxRuns);
		ASSERT_FALSE(log.messages.empty());
		EXPECT_STREQ(c.warning, log.messages.back().c_str());
	}
}

namespace {

// Characters 10 pixels wide and kerned by 1, but 'z' of no width; counts the widths asked.
class CountingFont : public Graphics::Font {
public:
	int getFontHeight() const override { return 10; }
	int getMaxCharWidth() const override { return 10; }
	int getCharWidth(uint32 chr) const override {
		widthsAsked++;
		return chr == 'z' ? 0 : 10;
	}
	int getKerningOffset(uint32, uint32 right) const override { return right == 'z' ? 0 : 1; }
	void drawChar(Graphics::Surface *, uint32, int, int, uint32) const override {}
	mutable uint32 widthsAsked = 0;
};

} // End of anonymous namespace

// A game-over line ends after the last character within the box (at least one) or at its line
// feed, measured as the font measures a string; a text of 20,000 characters without width costs
// a pass over it, not one for each of its characters.
TEST(LomvarGameOverText, LinesEndWithinTheBoxInOnePass) {
	const Common::U32String zeros(Common::String(20000, 'z') + "a");
	const struct Case {
		const char *what;
		Common::U32String text;
		uint32 start, want;
		int width;
	} cases[] = {
		{ "fits whole", Common::U32String("abcd"), 0, 4, 43 },
		{ "one character too many", Common::U32String("abcd"), 0, 3, 42 },
		{ "kerning counts", Common::U32String("abcd"), 0, 2, 31 },
		{ "at least one", Common::U32String("abcd"), 1, 2, 5 },
		{ "to its line feed", Common::U32String("ab\ncd"), 0, 2, 100 },
		{ "from a later start", Common::U32String("ab\ncd"), 3, 5, 100 },
		{ "twenty thousand without width", zeros, 0, 20000, 10 },
	};
	for (const Case &c : cases) {
		CountingFont font;
		EXPECT_EQ(c.want, fitGameOverLine(font, c.text, c.start, c.width)) << c.what;
		font.widthsAsked = 0;
		fitGameOverLine(font, c.text, c.start, c.width);
		EXPECT_LE(font.widthsAsked, 2 * (c.text.size() - c.start) + 2) << c.what;
	}
}
