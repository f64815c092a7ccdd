#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/config-manager.h"
#include "common/keyboard.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/system.h"
#include "graphics/cursorman.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"
#include "drav/metaengine.h"
#include "fixtures/puzzle_session.h"
#include "fixtures/puzzle_visit.h"
#include "fixtures/ships_records.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::PuzzleTest;

namespace {

const int16 kPuzzle = 32;
const char kSeed[] = "4242";

// The ships inside a puzzle session and an engine whose random numbers start from a known seed;
// the puzzle's texts in the string table; the reward cursor's hot spot (5, 11) tells it apart.
class DravShips : public PuzzleTest {
protected:
	void SetUp() override {
		PuzzleTest::SetUp();
		ConfMan.set("random_seed", kSeed);
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		ASSERT_TRUE(engine);
		player.reset(new DravFixtures::PuzzleVisit(*session, kPuzzle));
		session->loadStrings(DravFixtures::shipsTexts(game().stringBases[2]));
		game().cursors[16].hotSpotH = 5;
		game().cursors[16].hotSpotV = 11;
		game().currentPuzzle = kPuzzle;
		game().gameFileName = Common::U32String("drav-mac-Ships.002");
	}
	void TearDown() override {
		player.reset();
		session.reset();
		engine.reset();
		ConfMan.removeKey("random_seed", Common::String());
		PuzzleTest::TearDown();
	}
	// The button drawn at a place, its picture and what lies under it taken as the start does.
	void placeButton(int16 top, int16 left) {
		DravGame &g = game();
		g.drawPuzzleButton(Common::U32String("Ship"));
		g.basic->get(108, 295, 132, 311, g.shipsImage, false);
		g.basic->get(0, 20, 24, 36, g.shipsBackground, false);
		g.puzzleButtonRect = Common::Rect(left, top, (int16)(left + 24), (int16)(top + 16));
	}
	static Common::Rect grown(Common::Rect r) {
		r.grow(10);
		return r;
	}
	// Where the start's six jumps leave the button: the two random numbers it draws, from the
	// same seed.
	static Common::Rect startPlace() {
		Common::RandomSource r("replay");
		const int16 dx = (int16)(r.getRandomNumber(4) + 1 + 5), dy = (int16)(r.getRandomNumber(4) + 1 - 10);
		return Common::Rect((int16)(108 + 6 * dx), (int16)(295 + 6 * dy), (int16)(132 + 6 * dx), (int16)(311 + 6 * dy));
	}
	int16 cursorHotSpotX() const {
		const Graphics::CursorManager::Cursor *c = CursorMan.getTopCursor();
		return c ? (int16)c->hotspotX : -1;
	}

	DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<DravFixtures::PuzzleVisit> player;
};

} // End of anonymous namespace

// The button flees when the mouse has moved inside its margin: six jumps of a random step of 6
// to 10 pixels each way, except near the limits of the page, where it always turns back toward
// the middle. A mouse held still does not move it.
TEST_F(DravShips, FleeBounds) {
	const struct {
		const char *name;
		int16 top, left;
		int16 dx, dy; // 0: random
	} cases[] = {
		{ "in the middle", 150, 200, 0, 0 },
		{ "top at 79", 79, 200, 0, 10 },
		{ "left at 59", 150, 59, 10, 0 },
		{ "bottom past 260", 245, 200, 0, -10 },
		{ "right past 420", 150, 397, -10, 0 },
		{ "top left corner", 60, 40, 10, 10 },
		{ "bottom right corner", 250, 410, -10, -10 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		for (int round = 0; round < 8; round++) {
			placeButton(c.top, c.left);
			DravGame &g = game();
			g.event.where = Common::Point((int16)(c.left - 3), (int16)(c.top - 3));
			g.shipsLastMouseX = (int16)(c.left - 4);
			g.shipsLastMouseY = (int16)(c.top - 3);
			g.sub_128_55ac();
			if (c.dx != 0) {
				EXPECT_EQ(c.dx, g.shipsDx);
			} else {
				EXPECT_GE(ABS(g.shipsDx), 6);
				EXPECT_LE(ABS(g.shipsDx), 10);
			}
			if (c.dy != 0) {
				EXPECT_EQ(c.dy, g.shipsDy);
			} else {
				EXPECT_GE(ABS(g.shipsDy), 6);
				EXPECT_LE(ABS(g.shipsDy), 10);
			}
			const Common::Rect moved((int16)(c.left + 6 * g.shipsDx), (int16)(c.top + 6 * g.shipsDy),
			                         (int16)(c.left + 24 + 6 * g.shipsDx), (int16)(c.top + 16 + 6 * g.shipsDy));
			EXPECT_EQ(moved, g.puzzleButtonRect);
			EXPECT_EQ(grown(moved), g.shipsCatchRect);
		}
	}

	// With its bottom at 260 (not past it) the vertical step is random: not always -10.
	Common::Array<int16> steps;
	for (int round = 0; round < 8; round++) {
		placeButton(244, 200);
		DravGame &g = game();
		g.event.where = Common::Point(197, 241);
		g.shipsLastMouseX = 196;
		g.shipsLastMouseY = 241;
		g.sub_128_55ac();
		if (std::find(steps.begin(), steps.end(), g.shipsDy) == steps.end())
			steps.push_back(g.shipsDy);
	}
	EXPECT_GT(steps.size(), 1u);

	placeButton(150, 200);
	game().event.where = Common::Point(198, 148);
	game().shipsLastMouseX = 198;
	game().shipsLastMouseY = 148;
	game().shipsCatchRect = grown(game().puzzleButtonRect);
	game().sub_128_55ac();
	EXPECT_EQ(Common::Rect(200, 150, 224, 166), game().puzzleButtonRect);
}

// The steering keys, in either case, move the button by its height or width; off an edge it comes
// back at the opposite one. A key that is no steering letter only clears the key; a steering
// letter that moves nowhere redraws the button in place. Either way the catch is tested: the
// button under the mouse is caught.
TEST_F(DravShips, KeyMoves) {
	const struct {
		const char *name;
		char key;
		int16 top, left;
		Common::Point mouse;
		Common::Rect after;
		bool caught;
	} cases[] = {
		{ "up", 'i', 100, 200, Common::Point(5, 30), Common::Rect(200, 84, 224, 100), false },
		{ "up in upper case", 'I', 100, 200, Common::Point(5, 30), Common::Rect(200, 84, 224, 100), false },
		{ "up past the menu bar wraps to the bottom", 'i', 30, 200, Common::Point(5, 30), Common::Rect(200, 326, 224, 342), false },
		{ "up onto row 19 wraps too", 'i', 35, 200, Common::Point(5, 30), Common::Rect(200, 326, 224, 342), false },
		{ "up onto row 20 stays", 'i', 36, 200, Common::Point(5, 30), Common::Rect(200, 20, 224, 36), false },
		{ "left", 'j', 100, 200, Common::Point(5, 30), Common::Rect(176, 100, 200, 116), false },
		{ "down", 'm', 100, 200, Common::Point(5, 30), Common::Rect(200, 116, 224, 132), false },
		{ "left past the edge wraps to the right", 'j', 100, 10, Common::Point(5, 30), Common::Rect(488, 100, 512, 116), false },
		{ "down past the bottom wraps to the top", 'm', 320, 200, Common::Point(5, 30), Common::Rect(200, 20, 224, 36), false },
		{ "right past the edge wraps to the left", 'k', 100, 480, Common::Point(100, 30), Common::Rect(0, 100, 24, 116), false },
		{ "a key that steers nothing", 'x', 100, 200, Common::Point(210, 105), Common::Rect(200, 100, 224, 116), false },
		{ "a steering letter without a direction", 'l', 100, 200, Common::Point(210, 105), Common::Rect(200, 100, 224, 116), true },
		{ "moved under the mouse", 'k', 100, 200, Common::Point(230, 105), Common::Rect(224, 100, 248, 116), true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		DravGame &g = game();
		session->shell->fill(kQDWhite);
		placeButton(c.top, c.left);
		g.puzzleSolved = false;
		g.event.where = c.mouse;
		g.keyChar = c.key;
		const std::vector<byte> before = session->shell->pixels();
		g.sub_128_57a2();
		EXPECT_EQ(c.after, g.puzzleButtonRect);
		EXPECT_EQ(grown(c.after), g.shipsCatchRect);
		EXPECT_EQ(c.caught, g.puzzleSolved);
		EXPECT_EQ(0, g.keyChar);
		// The button is drawn where it went: its label's ink is there.
		const bool steered = c.key != 'x';
		EXPECT_EQ(steered, session->shell->blackIn(c.after) > 0);
		if (!steered) {
			EXPECT_EQ(before, session->shell->pixels());
		}
	}
}

// A first catch, from a status of 99: the button is steered under the resting pointer; the
// pointer becomes the reward cursor, the play area fills with grey, the reward is shown, the
// status is 100 and the reward is carried (story flag 2). A replay shows the rings only: the
// cursor, the flags and the status stay.
TEST_F(DravShips, CatchAndReplay) {
	const Common::Rect start = startPlace();
	const Common::Point rest((int16)(start.left + 36), (int16)(start.top + 8));
	const struct {
		int16 status;
		bool reward;
		int16 after;
	} cases[] = {
		{ 99, true, 100 },
		{ 101, false, 101 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.status);
		DravGame &g = game();
		ConfMan.set("random_seed", kSeed);
		engine.reset(host().createEngine(meta, &dravGameDescription(kEditionFull)->desc));
		g.storyFlags = 1;
		g.toolbox->InitCursor();
		g.puzzleButtonRect = Common::Rect(108, 295, 132, 311);
		player->begin(c.status, "");
		session->at(500, Common::String::format("move %d %d", rest.x, rest.y).c_str());
		session->host.events().addKey(session->start + 900, Common::KEYCODE_k, 'k', 0);
		if (c.reward)
			player->click(4000, Common::Point(250, 200));
		player->run(&DravGame::shipsRun);
		EXPECT_TRUE(g.puzzleSolved);
		EXPECT_EQ(c.after, g.puzzleCompletionStatus[kPuzzle]);
		EXPECT_EQ(c.reward ? 5 : Toolbox::arrow().hotSpotH, cursorHotSpotX());
		EXPECT_EQ(c.reward ? 1 | 2 : 1, g.storyFlags);
		// Grey in the play area from the zoom, away from the reward's box.
		const int grey = session->shell->blackIn(Common::Rect(0, 22, 40, 30));
		EXPECT_EQ(c.reward ? 160 : 0, grey);
		if (!c.reward) {
			// An odd number of rings has inverted the pointer's point.
			EXPECT_EQ(kQDBlack, session->shell->at(rest.x + 5, rest.y - 5));
		}
		EXPECT_EQ("", player->stored());
	}
}

// A save asked for in the puzzle writes the game file and the play goes on; leaving ends it at
// once: nothing is caught, nothing stored, the status stays.
TEST_F(DravShips, SaveThenLeave) {
	game().storyFlags = 1;
	game().puzzleButtonRect = Common::Rect(108, 295, 132, 311);
	player->begin(7, "");
	session->commandKey(500, 's');
	session->commandKey(900, 'l');
	player->run(&DravGame::shipsRun);
	EXPECT_FALSE(game().puzzleSolved);
	EXPECT_EQ(1, game().stateBits);
	EXPECT_EQ(7, game().puzzleCompletionStatus[kPuzzle]);
	EXPECT_EQ(1u, g_system->getSavefileManager()->listSavefiles("drav-mac-Ships.002").size());
	EXPECT_EQ("", player->stored());
}
