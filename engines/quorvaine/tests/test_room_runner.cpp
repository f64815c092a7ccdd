// The room runner over the playable sample town: close-ups nest inside their parent room and
// leave back to it, the restart target after a close-up, and rooms that cannot be drawn.

#include <gtest/gtest.h>

#include <functional>

#include "backends/headless/headless-system.h"
#include "testing/testing.h"

#include "fixtures/room_flow_game.h"
#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "fixtures/town_script_builder.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

struct Click {
	uint32 after; // ms after the first room has faded in and its frame loop starts
	int x, y;
};

struct RunnerRun {
	int loopCode = -1;
	Common::String history;
	uint32 soundsAtEnd = 0;
};

RunnerRun runRooms(const GameBuilder &game, const char *target, const Common::Array<Click> &clicks, uint32 quitAfter,
                   const std::function<void(Script &)> &prepare = nullptr) {
	Testing::TestHost host;
	RunnerRun run;
	runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
		if (prepare)
			prepare(*engine.getScript());
		const uint32 start = roomFadeEndMillis(host.millis());
		for (const Click &c : clicks)
			host.events().addClick(start + c.after, c.x, c.y);
		host.events().addQuit(start + quitAfter);
		SceneRunner &runner = flow.getRoomRunner();
		run.loopCode = flow.runRoomLoop(target).getCode();
		for (const Common::String &room : runner.getRoomHistory())
			run.history += (run.history.empty() ? "" : ",") + room;
		run.history.toUppercase();
	});
	return run;
}

TEST(QuorvaineRoomRunner, CloseupsNestAndLeaveBackToTheirParent) {
	struct Case {
		const char *what;
		const char *target;
		Common::Array<Click> clicks;
		const char *history;
	};
	const Case cases[] = {
		// The close-up runs inside START; EXIT_CLOSEUP restarts START from its snapshot. Each
		// room entered fades in first (about 2.4 s), so the second click comes after that.
		{ "close-up and exit", "START_DOOR", { { 300, 520, 40 }, { 3000, 20, 20 } }, "START,CLOSET,START" },
		// Without the exit the close-up stays up until the quit, which ends both loops.
		{ "close-up left open", "START_DOOR", { { 300, 520, 40 } }, "START,CLOSET" },
		// EXIT_CLOSEUP in a room that is no close-up only logs.
		{ "exit outside a close-up", "CLOSET", { { 300, 20, 20 } }, "CLOSET" },
		// A plain room change is no close-up: the exit commands run and START is gone.
		{ "room change", "START_DOOR", { { 300, 620, 460 }, { 3000, 20, 20 } }, "START,CLOSET" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const RunnerRun run = runRooms(RoomLoopGame::build(), c.target, c.clicks, 3500);
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_STREQ(run.history.c_str(), c.history);
	}
}

TEST(QuorvaineRoomRunner, RoomsThatCannotBeSetUpEndWithADataError) {
	struct Case {
		const char *what;
		const char *removed; // a file of the game left out
		const char *target;
		int code;
		const char *history;
		const char *closeupRoom; // replaces the close-up's room, clicked at 300 ms
	};
	const Case cases[] = {
		{ "unknown target", nullptr, "NOWHERE", Common::kReadingFailed, "", nullptr },
		{ "no palette", "CD1/GRAPHIC/PAL/START.PAL", "START_DOOR", Common::kReadingFailed, "", nullptr },
		// A close-up that fails with a data error is treated like a normal end: the parent
		// room resumes in place.
		{ "close-up into an unknown room", nullptr, "START_DOOR", Common::kNoError, "START", "NOWHERE" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		GameBuilder game = RoomLoopGame::build();
		if (c.removed) {
			ASSERT_TRUE(game.remove(c.removed));
		}
		Testing::WarningLog warnings("Quorvaine:");
		Common::Array<Click> clicks;
		if (c.closeupRoom)
			clicks.push_back(Click{ 300, 520, 40 });
		const RunnerRun run = runRooms(game, c.target, clicks, 600, [&](Script &script) {
			if (!c.closeupRoom)
				return;
			for (CommandRecord &cmd : script.commands)
				if (cmd.tag == "PEEK")
					cmd.argument1 = c.closeupRoom;
		});
		EXPECT_EQ(run.loopCode, c.code);
		EXPECT_STREQ(run.history.c_str(), c.history);
	}
}

// A player goes in and out of the same close-up for as long as they play: the runner counts
// every room entered but keeps only the recent ones by name.
TEST(QuorvaineRoomRunner, ARoomEnteredAgainAndAgainKeepsOnlyTheRecentHistory) {
	const uint cycles = SceneRunner::kRoomHistoryLength; // twice as many rooms entered, and one
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	uint roomsEntered = 0;
	Common::Array<Common::String> history;
	runInsideEngine(
	    host, RoomLoopGame::build(),
	    [&](QuorvaineEngine &, Flow &flow) {
		    // Into the close-up and out of it again, each room given the time of its fade-in.
		    uint32 t = roomFadeEndMillis(host.millis()) + 300;
		    for (uint i = 0; i < cycles; i++, t += 8000) {
			    host.events().addClick(t, 520, 40);
			    host.events().addClick(t + 4000, 20, 20);
		    }
		    host.events().addQuit(t);
		    EXPECT_EQ(0, flow.runRoomLoop("START_DOOR").getCode());
		    roomsEntered = flow.getRoomRunner().getRoomsEntered();
		    history = flow.getRoomRunner().getRoomHistory();
	    },
	    100000);
	EXPECT_EQ(2 * cycles + 1, roomsEntered);
	ASSERT_EQ(SceneRunner::kRoomHistoryLength, history.size());
	for (uint i = 0; i < history.size(); i++)
		EXPECT_TRUE(history[i].equalsIgnoreCase(i % 2 ? "START" : "CLOSET")) << i << ": " << history[i].c_str();
}

// Plays `cycles` rounds of the clicks (each `after` ms into its round, the rounds `period` ms
// apart) from START_DOOR; a frame hook reads how deep the room loops nest.
struct CycleRun {
	uint32 deepest = 0;
	uint roomsEntered = 0;
	Common::String history; // upper case
	int disc = 0;           // at the end
};

CycleRun runCycles(const GameBuilder &game, const Common::Array<Click> &round, uint32 period, uint cycles) {
	struct Deepest {
		Flow *flow = nullptr;
		uint32 depth = 0;
		static void hook(Backends::HeadlessSystem &, void *refCon) {
			Deepest *d = (Deepest *)refCon;
			if (d->flow)
				d->depth = MAX(d->depth, d->flow->getRoomLoopDepth());
		}
	} deepest;
	CycleRun run;
	Testing::TestHost host;
	host.system().setKeepAllFrames(false);
	host.system().setFrameHook(&Deepest::hook, &deepest);
	runInsideEngine(
	    host, game,
	    [&](QuorvaineEngine &engine, Flow &flow) {
		    deepest.flow = &flow;
		    uint32 t = roomFadeEndMillis(host.millis()) + 300;
		    for (uint i = 0; i < cycles; i++, t += period)
			    for (const Click &c : round)
				    host.events().addClick(t + c.after, c.x, c.y);
		    host.events().addQuit(t);
		    EXPECT_EQ(0, flow.runRoomLoop("START_DOOR").getCode());
		    EXPECT_EQ(0u, flow.getRoomLoopDepth());
		    EXPECT_FALSE(flow.hasPendingCloseupRoomChange());
		    run.roomsEntered = flow.getRoomRunner().getRoomsEntered();
		    run.disc = engine.getResources()->getCurrentDisc();
		    for (const Common::String &room : flow.getRoomRunner().getRoomHistory())
			    run.history += (run.history.empty() ? "" : ",") + room;
	    },
	    100000);
	host.system().setFrameHook(nullptr, nullptr);
	run.deepest = deepest.depth;
	run.history.toUppercase();
	return run;
}

// START, then the closet and START again for each cycle.
Common::String closetAndBack(uint cycles) {
	Common::String rooms = "START";
	for (uint i = 0; i < cycles; i++)
		rooms += ",CLOSET,START";
	return rooms;
}

// Into the close-up through START's peephole, then the closet's hotspot.
const Common::Array<Click> kPeepholeThenHotspot = { { 0, 520, 40 }, { 4000, 120, 120 } };

// The closet's hotspot leads on from the close-up, each cycle, for as long as the player plays:
// - by a plain room change (CHANGE_ROOM, not EXIT_CLOSEUP), the close-up ends with the room
//   beneath it and the new room runs in the outermost room loop: never more than one close-up deep;
// - by opening START as a close-up, whose peephole opens the closet again, close-ups open each
//   other and nest a room loop at each click only so far: deeper, the close-up asked for is entered
//   as a room change in the outermost loop.
// Either way the rooms follow each other as the clicks ask.
TEST(QuorvaineRoomRunner, ACloseupLeftByARoomChangeOrOpeningAnotherNestsOnlySoDeep) {
	struct Case {
		const char *what;
		const char *command;
		uint cycles;
		uint32 deepest; // the game's room loop and the close-ups over it
	};
	const Case cases[] = {
		{ "a room change inside a close-up leaves the close-up", "CHANGE_ROOM START", 8, 2 },
		{ "close-ups opening each other", "CLOSEUP START_DOOR", 12, 1 + Flow::kMaxCloseupDepth },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TownScriptBuilder town = RoomLoopGame::town();
		town.line("100 100 140 140 0 0 OBJECT CLOSET HOME_HS \"\" \"\" e2 \"\" e1 \"\" T T HOME Home");
		town.line(Common::String::format("COMMAND HOME %s \"\" \"\"", c.command));
		const CycleRun run = runCycles(RoomLoopGame::build(town), kPeepholeThenHotspot, 8000, c.cycles);
		EXPECT_EQ(2 * c.cycles + 1, run.roomsEntered);
		EXPECT_STREQ(closetAndBack(c.cycles).c_str(), run.history.c_str());
		EXPECT_EQ(c.deepest, run.deepest);
	}
}

// A disc change to the third disc made inside a close-up restarts the game at START, as it does
// from a room: START then runs in the outermost room loop, not as one more close-up over the room
// beneath. A player who goes back and forth between the discs through a close-up, for as long as
// they play, is never more than one close-up deep.
TEST(QuorvaineRoomRunner, ADiscChangeInsideACloseupRestartsAtStartOutsideIt) {
	TownScriptBuilder town = RoomLoopGame::town();
	town.line("100 350 25 ENTRANCE RIGHT START START");
	town.line("100 100 140 140 0 0 OBJECT CLOSET DISC3_HS \"\" \"\" e2 \"\" e1 \"\" T T DISC3 Disc");
	town.line("COMMAND DISC3 CHANGE_CD 3 \"\" \"\"");
	town.line("300 20 340 60 0 0 OBJECT START DISC2_HS \"\" \"\" e2 \"\" e1 \"\" T T DISC2 Disc");
	town.line("COMMAND DISC2 CHANGE_CD 2 \"\" \"\"");
	// Into the close-up, to the third disc from it, then back to the second disc from START.
	const Common::Array<Click> round = { { 0, 520, 40 }, { 4000, 120, 120 }, { 8000, 320, 40 } };
	const uint cycles = 6;
	const CycleRun run = runCycles(RoomFlowGame::build(town), round, 12000, cycles);
	EXPECT_STREQ(closetAndBack(cycles).c_str(), run.history.c_str());
	EXPECT_EQ(2, run.disc);
	// The room loop of the game and the close-up's, never one more.
	EXPECT_EQ(2u, run.deepest);
}

} // End of anonymous namespace
