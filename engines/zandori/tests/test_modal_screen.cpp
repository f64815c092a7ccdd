// The loop of the modal screens (the background book, the CD player, the spell book, the library
// computer) draws the screen at its first turn and again only after an input changed what it
// shows, and still shows the player the very frames that drawing it every turn gives.

#include <gtest/gtest.h>

#include <vector>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/screens_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/background_book.h"
#include "zandori/cd_player.h"
#include "zandori/computer.h"
#include "zandori/metaengine.h"
#include "zandori/spell_book.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

enum Kind { kBook, kCD, kSpellBook, kComputer };

// The extra screen each kind shows.
int extraScreenOf(Kind kind) {
	const int screens[] = { 13, 10, 8, 1 };
	return screens[kind];
}

// An input of the event script, taken at the turn that presents frame `turn` of the screen's run
// (counted from 0).
struct Step {
	int turn;
	const char *what; // move, click, rclick, ldown, lup, or key with the key code as x
	int x, y;
};

const int kLeaveTurn = 120;
const Step kRightClickLeaves = { kLeaveTurn, "rclick", 300, 300 };

// The turns that present a frame when the screen is left at turn `leave`: the spell book and the
// computer draw before they take the input, so the turn that leaves is shown too.
int turnsShown(Kind kind, int leave) {
	return kind == kSpellBook || kind == kComputer ? leave + 1 : leave;
}

// The frames presented while the screen runs: the computer hands its screen, unchanged, to the
// system once more as it leaves.
int framesPresented(Kind kind, int leave) {
	return turnsShown(kind, leave) + (kind == kComputer ? 1 : 0);
}

// One run of a screen on a fresh engine: every frame presented while it runs, and whether the
// screen was drawn for it. A pixel of the game screen that every draw covers is overwritten after
// each frame, outside the dirty areas: the next frame finds it again unless the screen was drawn.
struct ModalRun {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	Common::ScopedPtr<ModalScreen> screen;
	ModalScreen *running = nullptr;
	bool drawEveryTurn = false; // as the loop did when it drew at every turn
	byte mark = 0;
	std::vector<uint32> frames;
	std::vector<int> drawnTurns;

	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	byte &markedPixel() { return *(byte *)z()._screen->getBasePtr(0, 0); }

	static void hook(Backends::HeadlessSystem &system, void *refCon) {
		ModalRun *r = (ModalRun *)refCon;
		if (!r->running)
			return;
		if (r->markedPixel() != r->mark)
			r->drawnTurns.push_back((int)r->frames.size());
		r->markedPixel() = r->mark;
		// A frame that changed no row is the one before it.
		const bool same = !r->frames.empty() && system.presentedTop() == system.presentedBottom();
		r->frames.push_back(same ? r->frames.back() : Testing::frameHash(system.lastFrame()));
		if (r->drawEveryTurn)
			r->running->_changed = true;
	}

	void play(Kind kind, const std::vector<Step> &steps, const Step &leave, bool everyTurn) {
		WorldDef world = smallWorld();
		// Rooms 2 to 12 for the book's names, each with its own picture and palette.
		world.rooms.resize(13);
		for (int r = 2; r < 13; r++) {
			world.rooms[r] = world.rooms[1];
			world.rooms[r].background = filled(kScreenBytes, (byte)(70 + r));
			for (int i = 0; i < 768; i++)
				world.rooms[r].palette[i] = (byte)((i + 5 * r) % 64);
		}
		world.sounds.push_back(PackEntry{ "11ZZZZZZ.SMP", rawSound(20000) });
		ASSERT_TRUE(writeWorld(host.gameDir(), world));
		ASSERT_TRUE(writeScreens(host.gameDir(), defaultScreens()));
		host.system().setAudioCDManager(new FakeAudioCDManager());
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		ASSERT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();

		if (kind == kBook)
			screen.reset(new BackgroundBook(z()._events.get(), z()._resourceManager.get(), z()._roomManager.get()));
		else if (kind == kCD)
			screen.reset(new CDPlayer(z()._events.get(), z()._resourceManager.get(), z()._soundManager.get()));
		else if (kind == kSpellBook)
			screen.reset(new SpellBook(z()._events.get(), z()._resourceManager.get()));
		else
			screen.reset(new Computer(z()._events.get()));
		mark = (byte)(extraScreenValue(extraScreenOf(kind)) ^ 0x80);
		const uint32 f = host.frameCount();
		Common::String script;
		for (const Step &s : steps)
			script += Common::String::format("f%u %s %d %d\n", f + s.turn, s.what, s.x, s.y);
		script += Common::String::format("f%u %s %d %d\n", f + leave.turn, leave.what, leave.x, leave.y);
		ASSERT_TRUE(host.loadEventScript(script));
		host.quitAfterFrame(f + 400); // a screen that does not end fails, not hangs
		drawEveryTurn = everyTurn;
		if (everyTurn)
			screen->_changed = true;
		markedPixel() = mark;
		running = screen.get();
		host.system().setFrameHook(&ModalRun::hook, this);
		screen->run();
		host.system().setFrameHook(nullptr, nullptr);
		running = nullptr;
		screen.reset();
	}
};

TEST(ZandoriModalScreen, DrawnAgainOnlyWhenWhatItShowsChanged) {
	const Common::Rect *cd = CDPlayer::kButtonRects;
	const int nextX = cd[CDPlayer::kNext].left + 2, nextY = cd[CDPlayer::kNext].top + 2;
	const int prevX = cd[CDPlayer::kPrevious].left + 2, prevY = cd[CDPlayer::kPrevious].top + 2;
	const int playX = cd[CDPlayer::kPlay].left + 2, playY = cd[CDPlayer::kPlay].top + 2;
	const int pauseX = cd[CDPlayer::kPause].left + 2, pauseY = cd[CDPlayer::kPause].top + 2;
	// The book's page buttons and its name lines (8 pixels high from y 72).
	const int bookPrevX = 240, bookPrevY = 110, bookNextX = 240, bookNextY = 180;
	auto line = [](int i) { return 72 + 8 * i + 4; };
	struct Case {
		const char *name;
		Kind kind;
		std::vector<Step> steps;
		std::vector<int> drawnTurns;
		Step leave = kRightClickLeaves; // the input that leaves the screen
	};
	const Case cases[] = {
		{ "book left alone", kBook, {}, { 0 } },
		{ "book: moves, clicks and a press beside its buttons and names",
		  kBook,
		  { { 10, "move", 400, 300 }, { 20, "click", 300, 350 }, { 30, "click", 40, 300 }, { 40, "ldown", 400, 100 },
		    { 50, "lup", 400, 100 } },
		  { 0 } },
		{ "book: the previous page on the first page, the next page held while moving, then back",
		  kBook,
		  { { 10, "ldown", bookPrevX, bookPrevY }, { 20, "lup", bookPrevX, bookPrevY },
		    { 30, "ldown", bookNextX, bookNextY }, { 35, "move", 500, 300 }, { 40, "lup", 500, 300 },
		    { 60, "ldown", bookPrevX, bookPrevY }, { 61, "lup", bookPrevX, bookPrevY } },
		  { 0, 10, 20, 30, 40, 60, 61 } },
		{ "book: two rooms chosen",
		  kBook,
		  { { 10, "click", 40, line(10) }, { 30, "click", 40, line(3) } },
		  { 0, 10, 30 } },
		{ "CD player left alone", kCD, {}, { 0 } },
		{ "CD player: moves, clicks and a press beside its buttons",
		  kCD,
		  { { 10, "move", 300, 200 }, { 20, "ldown", 300, 50 }, { 30, "lup", 300, 50 }, { 40, "click", nextX, nextY } },
		  { 0 } },
		{ "CD player: next and previous track, the second released far away",
		  kCD,
		  { { 10, "ldown", nextX, nextY }, { 20, "lup", nextX, nextY }, { 30, "ldown", prevX, prevY },
		    { 40, "move", 500, 300 }, { 50, "lup", 500, 300 } },
		  { 0, 10, 20, 30, 50 } },
		{ "CD player: previous on the first track, play and pause",
		  kCD,
		  { { 10, "ldown", prevX, prevY }, { 20, "lup", prevX, prevY }, { 30, "ldown", playX, playY },
		    { 31, "lup", playX, playY }, { 50, "ldown", pauseX, pauseY }, { 70, "lup", pauseX, pauseY } },
		  { 0, 10, 20, 30, 31, 50, 70 } },
		// The spell book and the computer draw before the input: what a turn's input changes shows
		// at the next turn.
		{ "spell book left alone: moves, a right click, then a click away from the symbols",
		  kSpellBook,
		  { { 10, "move", 400, 300 }, { 20, "rclick", 300, 300 }, { 30, "move", 244, 8 } },
		  { 0 },
		  { kLeaveTurn, "click", 600, 390 } },
		{ "spell book: pages chosen, one twice, one where the button went down, clicks beside the text",
		  kSpellBook,
		  { { 10, "click", 244, 8 }, { 20, "click", 103, 118 }, { 30, "click", 103, 118 }, { 40, "click", 600, 390 },
		    { 45, "click", 321, 121 }, { 50, "ldown", 416, 344 }, { 55, "move", 600, 390 }, { 60, "lup", 600, 390 } },
		  { 0, 11, 21, 31, 61 },
		  { kLeaveTurn, "click", 330, 85 } },
		{ "spell book: a page, then its spell cast",
		  kSpellBook,
		  { { 10, "click", 480, 68 } },
		  { 0, 11 },
		  { 20, "click", 330, 85 } },
		{ "computer left alone: the pointer, and keys the main choice ignores",
		  kComputer,
		  { { 10, "move", 400, 300 }, { 20, "click", 300, 200 }, { 30, "key", 'x', 0 }, { 40, "key", 27, 0 } },
		  { 0 },
		  { kLeaveTurn, "key", '3', 0 } },
		{ "computer: a search by title and one by author chosen, a key the search ignores, escape",
		  kComputer,
		  { { 10, "key", '1', 0 }, { 20, "key", 27, 0 }, { 30, "key", '2', 0 }, { 40, "key", '5', 0 },
		    { 50, "key", 27, 0 } },
		  { 0, 11, 21, 31, 51 },
		  { kLeaveTurn, "key", '3', 0 } },
		{ "computer: letters typed, without matches and ignored",
		  kComputer,
		  { { 10, "key", '1', 0 }, { 20, "key", 'q', 0 }, { 30, "key", '2', 0 }, { 40, "key", 'g', 0 },
		    { 50, "key", '1', 0 }, { 60, "key", 'A', 0 }, { 70, "key", 27, 0 } },
		  { 0, 11, 21, 31, 41, 51, 71 },
		  { kLeaveTurn, "key", '3', 0 } },
		{ "computer: results paged, a book on loan, past the last, by author, cancelled",
		  kComputer,
		  { { 10, "key", '1', 0 }, { 20, "key", 'a', 0 }, { 30, "key", 's', 0 }, { 40, "key", 'q', 0 },
		    { 50, "key", 's', 0 }, { 60, "key", 'm', 0 }, { 70, "key", 's', 0 }, { 80, "key", '2', 0 },
		    { 90, "key", 'a', 0 }, { 100, "key", 'c', 0 } },
		  { 0, 11, 21, 31, 51, 71, 81, 91, 101 },
		  { kLeaveTurn, "key", '3', 0 } },
		{ "computer: a book memorised",
		  kComputer,
		  { { 10, "key", '1', 0 }, { 20, "key", 'a', 0 }, { 30, "key", 's', 0 } },
		  { 0, 11, 21, 31 },
		  { 40, "key", 'm', 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint32> everyTurnFrames;
		{
			ModalRun r;
			r.play(c.kind, c.steps, c.leave, true);
			ASSERT_EQ((size_t)framesPresented(c.kind, c.leave.turn), r.frames.size());
			// The check itself sees every draw.
			ASSERT_EQ((size_t)turnsShown(c.kind, c.leave.turn), r.drawnTurns.size());
			everyTurnFrames = r.frames;
		}
		ModalRun r;
		r.play(c.kind, c.steps, c.leave, false);
		EXPECT_EQ(c.drawnTurns, r.drawnTurns);
		ASSERT_EQ(everyTurnFrames.size(), r.frames.size());
		size_t same = 0;
		while (same < r.frames.size() && r.frames[same] == everyTurnFrames[same])
			same++;
		EXPECT_EQ(r.frames.size(), same) << "frame " << same << " differs";
	}
}

} // End of anonymous namespace
