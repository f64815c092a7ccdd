// The demo game played headless through the engine from its event script, as tavrino plays it:
// the start-up over the drawn title, the story's pages, the shapes puzzle solved and autosaved,
// Save As and Open through the File menu, and a quit whose save question nobody answers.

#include <gtest/gtest.h>

#include "backends/headless/headless-system.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/engine.h"
#include "gui/saveload.h"
#include "testing/testing.h"

#include "drav/detection.h"
#include "drav/metaengine.h"
#include "fixtures/demo_game.h"
#include "fixtures/polyomino_records.h"

using namespace DravFixtures;

namespace {

// The frames shown first at or after given moments of game time.
struct Moments {
	static const int kCount = 8;
	enum { kTitle, kFirstPage, kSecondPage, kPuzzle, kMoved, kNextPage, kAsked, kReopened };
	uint32 at[kCount] = { 3000, 7500, 9500, 12500, 17500, 21500, 24800, 26500 };
	Backends::RGBFrame frames[kCount];
	bool taken[kCount] = {};

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		Moments *m = (Moments *)refCon;
		for (int i = 0; i < kCount; i++) {
			if (!m->taken[i] && system.getMillis() >= m->at[i]) {
				m->frames[i] = system.lastFrame();
				m->taken[i] = true;
			}
		}
	}
};

int blackIn(const Backends::RGBFrame &f, const Common::Rect &r) {
	int n = 0;
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			n += f.pixel(x, y) == 0;
	return n;
}

bool sameIn(const Backends::RGBFrame &a, const Backends::RGBFrame &b, const Common::Rect &r) {
	for (int y = r.top; y < r.bottom; y++)
		for (int x = r.left; x < r.right; x++)
			if (a.pixel(x, y) != b.pixel(x, y))
				return false;
	return true;
}

bool saved(const char *name) {
	return g_system->getSavefileManager()->listSavefiles(name).size() == 1;
}

} // End of anonymous namespace

TEST(DravEndToEnd, DemoGameFromTitleToQuit) {
	TAVRINO_REQUIRE_HOST_MODULE("freetype"); // the fonts are rendered from an outline face
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	Common::String events;
	ASSERT_TRUE(writeDemoGame(host.gameDir(), events));
	// After the demo's own steps: Save As "Mine", Open "Mine" (not saving the game first), then a
	// quit whose question stays unanswered.
	events = events.substr(0, events.find("# Leave"));
	ASSERT_TRUE(host.loadEventScript(events));
	Backends::EventScript &ev = host.events();
	ev.addKey(22000, 'a', 'a', Common::KBD_META);
	ev.addKey(24000, 'o', 'o', Common::KBD_META);
	ev.addClick(25000, 256, 182);
	ev.addQuit(27000);
	GUI::SaveLoadChooser::setScriptedChoice(7, Common::U32String("Mine"));

	const DetectedGames found = Drav::DravMetaEngineDetection().detectGames(host.gameDir());
	ASSERT_EQ(1u, found.size());
	Drav::DravMetaEngine meta;
	Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
	ASSERT_TRUE(engine);
	Moments moments;
	host.system().setFrameHook(&Moments::hook, &moments);
	{
		Testing::WarningLog quiet; // the strings the demo's program lacks
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 0).getCode());
	}
	host.system().setFrameHook(nullptr, nullptr);
	GUI::SaveLoadChooser::setScriptedChoice(-1);
	for (int i = 0; i < Moments::kCount; i++)
		ASSERT_TRUE(moments.taken[i]) << i;

	// The unanswered question ended with the quit asked for again, a few seconds on.
	EXPECT_GE(host.millis(), 27000u + Backends::HeadlessSystem::kQuitRepeatMillis);
	EXPECT_LT(host.millis(), 27000u + 3 * Backends::HeadlessSystem::kQuitRepeatMillis);

	const Backends::RGBFrame *f = moments.frames;
	// The title slid down: the cliff at the bottom, the tower's shaft grown up to the lamp room,
	// the sky beside it white.
	EXPECT_GT(blackIn(f[Moments::kTitle], Common::Rect(420, 305, 512, 335)), 2500);
	EXPECT_EQ(0u, f[Moments::kTitle].pixel(345, 200));
	EXPECT_EQ(0xFFFFFFu, f[Moments::kTitle].pixel(30, 150));
	// The pages: lines of text in the scroll, a different text on each page.
	const Common::Rect text(60, 50, 470, 290);
	for (int m : { Moments::kFirstPage, Moments::kSecondPage, Moments::kNextPage })
		EXPECT_GT(blackIn(f[m], text), 800) << m;
	EXPECT_FALSE(sameIn(f[Moments::kFirstPage], f[Moments::kSecondPage], text));
	// The puzzle: the fixed piece and the row of two at their places, then laid into the frame.
	auto black = [&](int m, int column, int row) {
		const Common::Point p = PolyominoRecord::middle(column, row);
		return f[m].pixel(p.x, p.y) == 0;
	};
	EXPECT_TRUE(black(Moments::kPuzzle, 1, 1));
	EXPECT_TRUE(black(Moments::kPuzzle, 1, 2));
	EXPECT_FALSE(black(Moments::kPuzzle, 2, 1));
	EXPECT_TRUE(black(Moments::kMoved, 2, 1));
	EXPECT_TRUE(black(Moments::kMoved, 3, 1));
	EXPECT_TRUE(black(Moments::kMoved, 4, 2));
	EXPECT_FALSE(black(Moments::kMoved, 1, 2));
	// The drop on the fixed piece was refused with a buzz.
	EXPECT_GT(host.system().peakSample(), 1000);

	// Solving opened chapter 2 and saved the game by itself; Save As wrote the named game; Open
	// asked whether to save first (a box over the scroll), then showed the game's page again.
	EXPECT_TRUE(saved("testgame-Autosave.000"));
	EXPECT_TRUE(saved("testgame-Mine.007"));
	const Common::Rect question(150, 140, 360, 200);
	EXPECT_LT(blackIn(f[Moments::kNextPage], question), 200);
	EXPECT_GT(blackIn(f[Moments::kAsked], question), 2000);
	// (left of the pointer)
	EXPECT_TRUE(sameIn(f[Moments::kNextPage], f[Moments::kReopened], Common::Rect(60, 210, 390, 290)));
}
