#include <gtest/gtest.h>

#include "testing/testing.h"

#include "drav/game.h"
#include "fixtures/shell_screen.h"

using namespace Drav;
using namespace Graphics::MacToolbox;
using DravFixtures::ShellScreen;

namespace {

class DravDrawing : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		shell.reset(new ShellScreen());
	}
	void TearDown() override {
		shell.reset();
		HostFixture::TearDown();
	}
	DravGame &game() { return shell->game; }
	uint32 passesOf(void (*f)(DravGame &)) {
		const uint32 before = host().frameCount();
		f(game());
		return host().frameCount() - before;
	}

	Common::ScopedPtr<ShellScreen> shell;
};

} // End of anonymous namespace

// Both fills cover (top, left)-(bottom, right) exactly; the paint form leaves the pen normal.
TEST_F(DravDrawing, FillsCoverTheirEdges) {
	shell->fill(kQDBlack);
	game().fillRect(295, 105, 312, 400, 0);
	EXPECT_EQ(512 * 342 - 295 * 17, shell->blackIn(Common::Rect(0, 0, 512, 342)));
	EXPECT_EQ(0, shell->blackIn(Common::Rect(105, 295, 400, 312)));

	shell->fill(kQDWhite);
	game().toolbox->PenSize(3, 3);
	game().fillRect(1, patXor, 10, 20, 12, 24);
	game().fillRect(1, patXor, 10, 20, 11, 24);
	EXPECT_EQ((std::vector<std::string>{ "......", "......", ".####.", "......" }), shell->rows(Common::Rect(19, 9, 25, 13)));
	EXPECT_EQ(4, shell->blackIn(Common::Rect(0, 0, 512, 342)));
	EXPECT_EQ(patCopy, game().storyPort->pnMode);
	EXPECT_EQ(Common::Point(1, 1), game().storyPort->pnSize);
}

// steps - 2 rectangles lie between the ends, each followed by one host pass; the second
// rectangle is painted last.
TEST_F(DravDrawing, ZoomRectPaintsItsSteps) {
	const struct {
		int16 steps;
		uint32 passes;
	} cases[] = { { 25, 23 }, { 3, 1 }, { 2, 0 }, { 1, 0 }, { 0, 0 } };
	for (const auto &c : cases) {
		shell->fill(kQDWhite);
		const uint32 before = host().frameCount();
		game().zoomRect(304, 118, 304, 118, 20, 0, 342, 512, 1, patCopy, c.steps);
		EXPECT_EQ(c.passes, host().frameCount() - before) << "steps " << c.steps;
		EXPECT_EQ(512 * 322, shell->blackIn(Common::Rect(0, 0, 512, 342))) << "steps " << c.steps;
	}
	// In exclusive-or mode the rectangles show one over another: from an empty rectangle in 5
	// steps come squares of 20, 40, 60 and 100 pixels.
	shell->fill(kQDWhite);
	game().zoomRect(100, 100, 100, 100, 100, 100, 200, 200, 1, patXor, 5);
	EXPECT_EQ(kQDWhite, shell->at(110, 110));
	EXPECT_EQ(kQDBlack, shell->at(130, 130));
	EXPECT_EQ(kQDWhite, shell->at(150, 150));
	EXPECT_EQ(kQDBlack, shell->at(170, 170));
}

// The effect's working words stay in zoomParams: the last rectangle and the signed steps.
TEST_F(DravDrawing, StoryZoomWalksItsFrame) {
	const struct {
		int16 direction, size;
		int16 steps, stepY, stepX, top, left, bottom, right;
	} cases[] = {
		{ 0, 0, 29, 4, 7, 47, 55, 287, 475 },
		{ 1, 0, 29, -4, -7, 163, 259, 171, 271 },
		{ 0, 1, 42, 4, 6, 20, -2, 353, 514 },
		{ 1, 1, 42, -4, -6, 188, 251, 174, 261 },
	};
	for (const auto &c : cases) {
		game().screenZap(1, 1, 0, 1, c.direction, c.size);
		const int16 *z = game().zoomParams;
		const int16 want[13] = { 1, 1, 0, 1, c.direction, c.size, c.stepY, c.stepX,
		                         c.top, c.left, c.bottom, c.right, c.steps };
		for (int i = 0; i < 13; i++)
			EXPECT_EQ(want[i], z[i]) << "direction " << c.direction << " size " << c.size << " word " << i;
	}
	// A direction of 2 keeps the rectangle where the last effect left it and grows it on.
	game().screenZap(1, 1, 0, 1, 2, 0);
	EXPECT_EQ(188 - 4 * 30, game().zoomParams[8]);
	EXPECT_EQ(251 - 7 * 30, game().zoomParams[9]);
	EXPECT_EQ(29, game().zoomParams[12]);
}

// Pattern 0 takes the current puzzle's number; with the pattern changing every frame, 80 is
// followed by 1. The chapter's zoom presets 13 and 14 blacken the bottom corners.
TEST_F(DravDrawing, StoryZoomSteppedPatterns) {
	game().currentPuzzle = 80;
	game().chapterZoomPreset[80] = 13;
	game().screenZap(1, 0, 0, 0, 0, 0);
	// The first frame (pattern 1, black) is the 14 x 8 block around the centre point.
	EXPECT_EQ(14 * 8, shell->blackIn(Common::Rect(258, 163, 272, 171)));
	EXPECT_EQ(7 * 7 * 2, shell->blackIn(Common::Rect(0, 335, 512, 342)));

	const struct {
		int16 preset;
		int blackCorners;
	} presets[] = { { 12, 0 }, { 14, 98 } };
	for (const auto &p : presets) {
		shell->fill(kQDWhite);
		game().chapterZoomPreset[80] = p.preset;
		game().screenZap(1, 2, 0, 1, 0, 0);
		EXPECT_EQ(p.blackCorners, shell->blackIn(Common::Rect(0, 335, 7, 342)) + shell->blackIn(Common::Rect(505, 335, 512, 342)));
	}
}

// Kind 0 opens from the puzzle button to the story area.
TEST_F(DravDrawing, StoryZoomKindZeroOpensFromTheButton) {
	game().screenZap(0, 1, 0, 0, 0, 0);
	EXPECT_EQ(512 * 322, shell->blackIn(Common::Rect(0, 0, 512, 342)));
	EXPECT_EQ(kQDWhite, shell->at(5, 19));
}

// Every wait makes at least one host pass, and a frame lasts its ticks from the marker.
TEST_F(DravDrawing, WaitsCountTicks) {
	EXPECT_EQ(1u, passesOf([](DravGame &g) { g.delay(0); }));
	EXPECT_EQ(1u, passesOf([](DravGame &g) { g.delay(-5); }));

	const uint32 t0 = game().toolbox->TickCount();
	game().delay(10);
	EXPECT_GE(game().toolbox->TickCount() - t0, 10u);

	game().tickMarker = game().toolbox->TickCount();
	host().advanceTime(200);   // 12 ticks of drawing
	EXPECT_EQ(1u, passesOf([](DravGame &g) { g.delayFromMarker(8); }));
	game().tickMarker = game().toolbox->TickCount();
	game().delayFromMarker(8);
	EXPECT_GE(game().toolbox->TickCount() - game().tickMarker, 8u);
}

// A timed hold of the game goes on where it was after the program stood still (a machine
// suspended, a disk holding it), a leap of the ticks counting as a second at most.
TEST_F(DravDrawing, AHoldGoesOnWhereItWasAfterTheProgramStalls) {
	for (uint32 stall : { 60000u, 3600000u }) {
		SCOPED_TRACE(stall);
		Backends::HeadlessSystem &system = host().system();
		const uint32 start = system.playMillis();
		system.addStall(start + 500, stall);
		game().delay(180);
		const uint32 took = system.playMillis() - start;
		EXPECT_GE(took, 1900u) << "the hold went on after the wake";
		EXPECT_LE(took, 3050u);
	}
}

// The flash inverts once every periodMs * 60 / 1000 idle passes and stops at the press.
TEST_F(DravDrawing, FlashRectStopsAtThePress) {
	ASSERT_TRUE(host().loadEventScript("1000 ldown 5 50\n"));
	const uint32 before = host().frameCount();
	game().flashRect(100, 100, 110, 110, 500);
	const uint32 passes = host().frameCount() - before;
	EXPECT_GT(passes, 30u);
	// Each inversion is followed by up to 30 passes; the press ended the last group.
	const int inversions = (int)passes / 30 + 1;
	EXPECT_EQ(inversions % 2 ? 100 : 0, shell->blackIn(Common::Rect(100, 100, 110, 110)));
	EXPECT_EQ(0, game().event.modifiers & btnState);

	// With the button already down nothing is drawn.
	shell->fill(kQDWhite);
	game().flashRect(100, 100, 110, 110, 500);
	EXPECT_EQ(0, shell->blackIn(Common::Rect(0, 0, 512, 342)));
}

// A quit the game has taken already (in the wait before the flash) ends it before it starts;
// without that the flash would last until the press.
TEST_F(DravDrawing, FlashRectEndsWhenTheGameIsQuitting) {
	ASSERT_TRUE(host().loadEventScript("1000 ldown 5 50\n"));
	shell->fill(kQDWhite);
	game().event.modifiers = btnState;
	game().stateBits = 32 | 1;
	const uint32 before = host().frameCount();
	game().flashRect(100, 100, 110, 110, 500);
	EXPECT_EQ(before, host().frameCount());
	EXPECT_EQ(0, shell->blackIn(Common::Rect(0, 0, 512, 342)));
}

// A quit the host asks for while the frame flashes is asked about at once: No ends the flash,
// Cancel lets it flash on until the press.
TEST_F(DravDrawing, FlashRectAsksAboutAQuitAtOnce) {
	const struct {
		const char *what;
		int x; // of the button clicked in the question's box
		bool quits;
	} cases[] = { { "No", 256, true }, { "Cancel", 326, false } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Engine::resetQuitState();
		game().stateBits = 0;
		game().storyFlags = 0;
		game().event.modifiers = btnState;
		const uint32 start = host().millis();
		// The answer, then (for a flash that goes on) the press.
		Common::String script = Common::String::format("%u click %d 182\n", start + 800, c.x);
		if (!c.quits)
			script += Common::String::format("%u ldown 5 50\n%u lup 5 50\n", start + 3000, start + 3100);
		ASSERT_TRUE(host().loadEventScript(script));
		host().events().addQuit(start + 500);
		game().flashRect(100, 100, 110, 110, 500);
		EXPECT_EQ(Common::U32String("Do you wish to save this game?"), game().messageLines[0]);
		EXPECT_EQ(c.quits, (game().stateBits & 32) != 0);
		EXPECT_EQ(c.quits, Engine::shouldQuit());
		if (c.quits)
			EXPECT_LT(host().millis(), start + 1500) << "ended at the answer";
		else
			EXPECT_GE(host().millis(), start + 3000) << "flashed on until the press";
	}
	Engine::resetQuitState();
}

// The strip messages are drawn in the menu-bar port, whose clear leaves 7 pixels at each end.
TEST_F(DravDrawing, StripMessagesClearTheStrip) {
	shell->fill(kQDBlack);
	game().menuLoadingMessage(50);
	EXPECT_EQ(game().storyPort, game().toolbox->GetPort());
	EXPECT_EQ(7 * 19 * 2 + 512 * (342 - 19), shell->blackIn(Common::Rect(0, 0, 512, 342)) - shell->blackIn(Common::Rect(7, 0, 505, 19)));
	EXPECT_EQ(512 * (342 - 19), shell->blackIn(Common::Rect(0, 19, 512, 342)));
}

namespace {

// A box of one empty line and three buttons "Yes", "No", "Cancel": left 125, top 132, right
// 387, bottom 210, buttons at x 156, 226 and 296 from y 172. The last frame presented before
// the box closed is kept.
class DravModal : public DravDrawing {
protected:
	void SetUp() override {
		DravDrawing::SetUp();
		labels();
	}
	void labels() {
		game().messageLines[1] = Common::U32String("Yes");
		game().messageLines[2] = Common::U32String("No");
		game().messageLines[3] = Common::U32String("Cancel");
		game().toolbox->setPresenter(&DravModal::present, this);
	}
	static void present(void *refCon) {
		DravModal *self = (DravModal *)refCon;
		self->shown = self->shell->pixels();
	}
	// Runs the box on a script whose times count from now.
	int16 choose(const std::string &script) {
		std::string timed;
		size_t at = 0;
		while (at < script.size()) {
			const size_t end = script.find('\n', at);
			const std::string line = script.substr(at, end - at);
			const size_t space = line.find(' ');
			timed += std::to_string(host().millis() + std::stoul(line.substr(0, space))) + line.substr(space) + "\n";
			at = end + 1;
		}
		EXPECT_TRUE(host().loadEventScript(timed.c_str()));
		game().showChoiceModal(255, 0, 3, false, false);
		return game().modalChoice;
	}
	std::string shownRow(int x1, int x2, int y) const {
		std::string s;
		for (int x = x1; x < x2; x++) {
			const byte v = shown[y * 512 + x];
			s += v == kQDBlack ? '#' : v == kQDWhite ? '.' : '?';
		}
		return s;
	}

	std::vector<byte> shown;
};

} // End of anonymous namespace

// The box stands centred on (256, 171): outer frame in pattern 0, a grey and a black band of 5,
// the inside in pattern 0. Return chooses the first button and the screen comes back.
TEST_F(DravModal, BoxAndReturn) {
	shell->fill(kQDBlack);
	const std::vector<byte> before = shell->pixels();
	EXPECT_EQ(1, choose("500 key 13\n"));
	EXPECT_EQ(before, shell->pixels());
	EXPECT_EQ(13, game().modalKey);
	EXPECT_EQ(game().storyPort, game().toolbox->GetPort());
	EXPECT_EQ(10, game().zoneCursor);

	ASSERT_EQ(before.size(), shown.size());
	EXPECT_EQ("##.#.#.######...", shownRow(123, 139, 150));
	EXPECT_EQ("...#####.#.#..##", shownRow(373, 389, 150));
	EXPECT_EQ('#', shownRow(256, 257, 131)[0]);
	EXPECT_EQ('.', shownRow(256, 257, 132)[0]);
	EXPECT_EQ('.', shownRow(256, 257, 209)[0]);
	EXPECT_EQ('#', shownRow(256, 257, 210)[0]);
	// The first button's rounded frame: its top edge and its rounded corner.
	EXPECT_EQ('#', shownRow(186, 187, 172)[0]);
	EXPECT_EQ('.', shownRow(156, 157, 172)[0]);
}

// A press is a choice only when the button is released on the button it started on.
TEST_F(DravModal, ButtonPresses) {
	const struct {
		const char *script;
		int16 choice;
	} cases[] = {
		{ "500 ldown 330 180\n600 lup 330 180\n", 3 },
		{ "500 ldown 200 180\n600 lup 200 180\n", 1 },
		// Out and back in before the release.
		{ "500 ldown 250 180\n550 move 100 100\n600 move 250 182\n650 lup 250 182\n", 2 },
		// Released outside: no choice, the box stays for the next press.
		{ "500 ldown 250 180\n550 move 100 100\n600 lup 100 100\n900 ldown 330 180\n1000 lup 330 180\n", 3 },
		// Between the buttons: nothing.
		{ "500 ldown 221 180\n600 lup 221 180\n900 key 13\n", 1 },
		// Other keys are kept but choose nothing.
		{ "500 key 'x'\n900 ldown 250 180\n1000 lup 250 180\n", 2 },
	};
	for (const auto &c : cases) {
		shell.reset(new ShellScreen());
		labels();
		EXPECT_EQ(c.choice, choose(c.script)) << c.script;
		EXPECT_EQ(kQDWhite, shell->at(250, 180)) << c.script;
	}
}

// A host quit ends the box without a choice.
TEST_F(DravModal, QuitEndsTheBox) {
	EXPECT_EQ(0, choose("500 quit\n"));
}

// Card styles by the pixels at the middle of the slot, on its top edge and in its corner.
TEST_F(DravDrawing, TarotCardStyles) {
	const struct {
		int16 style;
		const char *centreEdgeCorner;
	} cases[] = {
		{ 0, ".#." },   // frames only: pattern 0 three wide, then pattern 2 one wide
		{ 1, "##." },
		{ 2, "##." },
		{ 3, "##." },
		{ 9, "..." },
	};
	for (const auto &c : cases) {
		shell->fill(kQDWhite);
		game().cellRects[1] = Common::Rect(10, 10, 50, 40);
		game().toolbox->PenSize(4, 4);
		game().drawTarotCard(1, 0, c.style);
		const std::string got = shell->rows(Common::Rect(30, 25, 31, 26))[0] + shell->rows(Common::Rect(30, 10, 31, 11))[0] +
		                        shell->rows(Common::Rect(10, 10, 11, 11))[0];
		EXPECT_EQ(c.centreEdgeCorner, got) << "style " << c.style;
		EXPECT_EQ(Common::Point(1, 1), game().storyPort->pnSize) << "style " << c.style;
	}
	// Style 3 inverts: twice leaves the slot as it was.
	shell->fill(kQDWhite);
	game().drawTarotCard(1, 0, 3);
	game().drawTarotCard(1, 0, 3);
	EXPECT_EQ(0, shell->blackIn(Common::Rect(0, 0, 512, 342)));
}

// The reveal: the chapter's check mark becomes a plain enabled item ending in " ~ ", the
// drawing keeps to the reward area and takes its 37 x 8 + 36 x 2 ticks at least.
TEST_F(DravDrawing, BeholdOpensTheChapterItem) {
	MenuHandle menu = game().toolbox->NewMenu(4, Common::U32String("\xa1"));
	game().toolbox->AppendMenu(menu, Common::U32String("(Tower"));
	game().toolbox->CheckItem(menu, 1, true);
	game().chapterTitles[17] = Common::U32String("Tower");
	game().puzzleFlags[17] = 6;
	game().cursorVisible = true;

	const uint32 t0 = game().toolbox->TickCount();
	game().showBehold(17, 1, Common::U32String("Solved"));
	EXPECT_GE(game().toolbox->TickCount() - t0, 37u * 8 + 36 * 2);
	EXPECT_EQ(5, game().puzzleFlags[17]);
	EXPECT_EQ(Common::U32String("Tower ~ "), menu->list[1].text);
	EXPECT_TRUE(menu->list[1].enabled);
	EXPECT_EQ(0, menu->list[1].mark);
	EXPECT_TRUE(game().cursorVisible);
	// Nothing outside the widest box (left 41 - 67, right 481 + 67 at most, top 20 on).
	EXPECT_EQ(0, shell->blackIn(Common::Rect(0, 0, 512, 20)));
	EXPECT_EQ(kQDWhite, shell->at(261, 100));
}

// Without buttons the box asks for a click in the strip and waits for it.
TEST_F(DravModal, BoxWithoutButtonsWaitsForAClick) {
	game().messageLines[0] = Common::U32String("");
	game().messageLines[1] = Common::U32String("");
	shell->fill(kQDBlack);
	EXPECT_TRUE(host().loadEventScript(Common::String::format("%u click 10 300\n", host().millis() + 300)));
	game().showChoiceModal(255, 1, 0, false, true);
	EXPECT_EQ(0, game().modalChoice);
	ASSERT_FALSE(shown.empty());
	// Two empty lines: w 15, h 23, box left 230 .. right 282, top 137 .. bottom 205; the
	// inverse box is grey inside.
	EXPECT_EQ("##.", shownRow(228, 231, 171));
	EXPECT_EQ(".#.#.#.#", shownRow(242, 250, 171));
	EXPECT_EQ(kQDBlack, shell->at(240, 171));
}
