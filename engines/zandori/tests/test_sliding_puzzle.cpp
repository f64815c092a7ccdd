// The screen saver's sliding puzzle over the game picture: tile sizes from run to run, the shuffle
// (stopped by a key, always solvable), sliding tiles beside the empty square, and the endings by
// solving it and by Escape.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/world_writer.h"
#include "zandori/events.h"
#include "zandori/metaengine.h"
#include "zandori/sliding_puzzle.h"
#include "zandori/sound.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

struct ZandoriSlidingPuzzle : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<SlidingPuzzle> puzzle;

	void SetUp() override {
		WorldDef w = smallWorld();
		w.sounds.push_back(PackEntry{ "11ZZZZZZ.SMP", rawSound(20000) });
		w.sounds.push_back(PackEntry{ "GARMOTTE.WAV", rawSound(200) });
		ASSERT_TRUE(writeWorld(host.gameDir(), w));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
		SlidingPuzzle::_sizeIndex = 0;
		// A picture whose every pixel tells where it came from.
		Graphics::ManagedSurface &pic = z()._compositeBuffer;
		for (int y = 0; y < pic.h; y++)
			for (int x = 0; x < pic.w; x++)
				*(byte *)pic.getBasePtr(x, y) = (byte)(16 + (x / 80) + 8 * (y / 80));
		puzzle.reset(new SlidingPuzzle(z()._events.get(), z()._soundManager.get()));
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	// Runs the puzzle: a key stops the shuffle, then Escape leaves.
	void runAndEscape() {
		const uint32 f = host.frameCount();
		host.keyAfterFrame(f + 2, 'a');
		host.keyAfterFrame(f + 6, 27);
		host.quitAfterFrame(f + 400);
		puzzle->run();
	}
	SoundManager &sound() { return *z()._soundManager; }
	ZandoriEventManager &events() { return *z()._events; }
	byte at(int x, int y) { return *(const byte *)puzzle->_surface.getBasePtr(x, y); }
	// A solved grid with the empty square at position p.
	void solvedWithEmptyAt(int p) {
		puzzle->setUp();
		puzzle->_emptyIndex = puzzle->_tileCount - 1;
		puzzle->fillEmptyTile(puzzle->_emptyIndex);
		if (p != puzzle->_emptyIndex)
			puzzle->swapTiles(p, puzzle->_emptyIndex);
		puzzle->_emptyIndex = p;
	}
};

TEST_F(ZandoriSlidingPuzzle, TileSizesGoRoundFourRuns) {
	struct Case {
		int size, cols, rows, count;
	};
	const Case cases[] = { { 80, 8, 5, 40 }, { 40, 16, 10, 160 }, { 20, 32, 20, 640 }, { 10, 64, 40, 2560 },
		                   { 80, 8, 5, 40 } };
	for (const Case &c : cases) {
		SlidingPuzzle p(z()._events.get(), z()._soundManager.get());
		p.setUp();
		EXPECT_EQ(c.size, p._tileSize);
		EXPECT_EQ(c.cols, p._cols);
		EXPECT_EQ(c.rows, p._rows);
		EXPECT_EQ(c.count, p._tileCount);
		SlidingPuzzle::_sizeIndex = (SlidingPuzzle::_sizeIndex + 1) % 4;
	}
}

// A game started after another in the same process (the host's launcher, say) starts its first
// screen saver at the largest tiles, as a game in a process of its own does.
TEST_F(ZandoriSlidingPuzzle, AGameStartedAfterAnotherStartsAtTheLargestTiles) {
	runAndEscape();
	ASSERT_EQ(1, SlidingPuzzle::_sizeIndex);
	puzzle.reset();
	engine.reset(host.createEngine(meta, zandoriGameDescription()));
	SlidingPuzzle next(z()._events.get(), z()._soundManager.get());
	next.setUp();
	EXPECT_EQ(80, next._tileSize);
	EXPECT_EQ(40, next._tileCount);
}

TEST_F(ZandoriSlidingPuzzle, GridLinesAndPictureInside) {
	puzzle->setUp();
	EXPECT_EQ(15, at(80, 200));  // vertical line of column 1
	EXPECT_EQ(15, at(300, 160)); // horizontal line of row 2
	EXPECT_EQ(15, at(0, 399));
	EXPECT_EQ(16 + 1, at(81, 1));
	EXPECT_EQ(16 + 7, at(639, 1)); // no line at the right edge
	EXPECT_EQ(16 + 8 * 4, at(1, 399)); // nor at the bottom
}

TEST_F(ZandoriSlidingPuzzle, SwapMovesNumbersAndPixelsInsideTheLines) {
	puzzle->setUp();
	puzzle->swapTiles(0, 9); // (0,0) with (1,1)
	EXPECT_EQ(9, puzzle->_tiles[0]);
	EXPECT_EQ(0, puzzle->_tiles[9]);
	EXPECT_EQ(16 + 1 + 8, at(1, 1));
	EXPECT_EQ(16 + 1 + 8, at(79, 79));
	EXPECT_EQ(16, at(81, 81));
	EXPECT_EQ(16, at(159, 159));
	EXPECT_EQ(15, at(80, 100)); // the lines stay
	EXPECT_EQ(15, at(100, 80));
}

TEST_F(ZandoriSlidingPuzzle, KeyDuringFirstPassStopsAfterOneSwapPass) {
	puzzle->setUp();
	events()._lastKeyCode = 'a';
	puzzle->shuffleLoop();
	EXPECT_EQ(0u, events()._lastKeyCode);
	int moved = 0;
	for (int i = 0; i < puzzle->_tileCount; i++)
		if (puzzle->_tiles[i] != i)
			moved++;
	EXPECT_EQ(2, moved); // one swap for 80-pixel tiles
	EXPECT_EQ(39, puzzle->_tiles[39]);
	EXPECT_TRUE(sound().isPlaying());
}

TEST_F(ZandoriSlidingPuzzle, ShuffleIsAlwaysSolvable) {
	for (int size = 0; size < 4; size++) {
		SlidingPuzzle::_sizeIndex = (byte)size;
		for (int round = 0; round < 8; round++) {
			puzzle->setUp();
			// Swaps done by the shuffle's own rule, any count, odd and even.
			for (int n = 0; n <= round; n++)
				puzzle->swapTiles(n % (puzzle->_tileCount - 1), (n * 7 + 3) % (puzzle->_tileCount - 1));
			puzzle->ensureSolvable();
			EXPECT_EQ(0u, puzzle->countInversions() % 2) << size << " " << round;
			EXPECT_EQ(puzzle->_tileCount - 1, puzzle->_tiles[puzzle->_tileCount - 1]);
		}
	}
	// The count itself: tiles 2, 0, 1 first have two wrong pairs; 1, 0 one.
	SlidingPuzzle::_sizeIndex = 0;
	puzzle->setUp();
	puzzle->_tiles[0] = 2;
	puzzle->_tiles[1] = 0;
	puzzle->_tiles[2] = 1;
	EXPECT_EQ(2u, puzzle->countInversions());
	puzzle->initGrid();
	puzzle->swapTiles(0, 1);
	EXPECT_EQ(1u, puzzle->countInversions());
	puzzle->ensureSolvable();
	EXPECT_EQ(0u, puzzle->countInversions());
	EXPECT_EQ(0, puzzle->_tiles[0]);
}

TEST_F(ZandoriSlidingPuzzle, ClicksBesideTheEmptySquareOnly) {
	// Empty square at column 3, row 2 (position 19) of the 8 by 5 grid.
	struct Case {
		const char *what;
		int x, y;
		bool slides;
	};
	const Case cases[] = {
		{ "the empty square", 3 * 80 + 40, 2 * 80 + 40, false },
		{ "diagonal", 4 * 80 + 5, 3 * 80 + 5, false },
		{ "two columns away", 5 * 80 + 5, 2 * 80 + 5, false },
		{ "two rows away", 3 * 80 + 5, 4 * 80 + 5, false },
		{ "left", 2 * 80 + 79, 2 * 80 + 5, true },
		{ "right", 4 * 80, 2 * 80 + 5, true },
		{ "above", 3 * 80 + 5, 1 * 80 + 5, true },
		{ "below", 3 * 80 + 5, 3 * 80 + 5, true },
		{ "beyond the picture", 700, 2 * 80 + 5, false },
	};
	for (const Case &c : cases) {
		solvedWithEmptyAt(19);
		puzzle->swapTiles(0, 1); // not solved by any one slide
		sound().stopAllSounds();
		const int clicked = (c.y / 80) * 8 + c.x / 80;
		const uint16 tile = c.slides ? puzzle->_tiles[clicked] : 0;
		EXPECT_FALSE(puzzle->handleClick(c.x, c.y)) << c.what;
		EXPECT_EQ(c.slides, sound().isPlaying()) << c.what;
		if (c.slides) {
			EXPECT_EQ(clicked, puzzle->_emptyIndex) << c.what;
			EXPECT_EQ(tile, puzzle->_tiles[19]) << c.what;
			EXPECT_EQ(15, at((clicked % 8) * 80 + 40, (clicked / 8) * 80 + 40)) << c.what;
		} else {
			EXPECT_EQ(19, puzzle->_emptyIndex) << c.what;
		}
	}
}

TEST_F(ZandoriSlidingPuzzle, LastSlideSolvesWithFanfare) {
	solvedWithEmptyAt(38); // tile 38 sits at the last position
	sound().stopAllSounds();
	EXPECT_FALSE(puzzle->isSolved());
	EXPECT_TRUE(puzzle->handleClick(39 % 8 * 80 + 5, 39 / 8 * 80 + 5));
	EXPECT_TRUE(puzzle->isSolved());
	EXPECT_FALSE(sound().isPlaying(SlidingPuzzle::kFanfareChannel)); // waited for and stopped
	EXPECT_EQ(16 + 6 + 8 * 4, at(38 % 8 * 80 + 5, 38 / 8 * 80 + 5));
}

TEST_F(ZandoriSlidingPuzzle, RunEndsOnEscapeAndAdvancesTheSize) {
	runAndEscape();
	EXPECT_FALSE(Engine::shouldQuit());
	EXPECT_EQ(1, SlidingPuzzle::_sizeIndex);
	EXPECT_EQ(39, puzzle->_emptyIndex);
	EXPECT_EQ(0u, puzzle->countInversions() % 2);
	EXPECT_FALSE(puzzle->isSolved() && sound().isPlaying(SlidingPuzzle::kFanfareChannel));
	// The empty square is shown in the line colour (the cursor sits at the top left corner).
	EXPECT_EQ(host.lastFrame().pixel(0, 359), host.lastFrame().pixel(639 - 40, 399 - 40));
	EXPECT_NE(host.lastFrame().pixel(0, 359), host.lastFrame().pixel(1, 359));
}

TEST_F(ZandoriSlidingPuzzle, StartsAfter1090IdleFramesUnlessDisabled) {
	struct Case {
		uint32 counter;
		bool disabled;
		bool starts;
	};
	const Case cases[] = { { 1089, false, false }, { 1090, false, true }, { 1090, true, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.counter);
		SlidingPuzzle::_sizeIndex = 0;
		ConfMan.setBool("disable_screensaver", c.disabled);
		z()._ormund.setState(kOrmundIdle);
		z()._ormund._screenSaverCounter = c.counter;
		if (c.starts) {
			const uint32 f = host.frameCount();
			host.keyAfterFrame(f + 1, 'a');
			host.keyAfterFrame(f + 3, 27);
		}
		z().chooseOrmundStateAndDraw();
		EXPECT_EQ(0u, host.events().pending());
		EXPECT_EQ(c.starts ? 1 : 0, SlidingPuzzle::_sizeIndex);
		EXPECT_EQ(c.starts ? 0u : c.counter + 1, z()._ormund._screenSaverCounter);
	}
	ConfMan.setBool("disable_screensaver", false);
}

} // namespace
