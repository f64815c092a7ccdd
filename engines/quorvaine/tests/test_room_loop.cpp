// The room loop over the playable sample town, headless on the fake clock: entering, fading in
// and drawing the first room, the inventory action in the running room, pacing and quitting, leaving by an exit click, timers, and the errors that
// end the loop.

#include <gtest/gtest.h>

#include <functional>

#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/room_harness.h"
#include "fixtures/room_loop_game.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/game_actions.h"
#include "quorvaine/room/inventory.h"
#include "quorvaine/room/room_runner.h"
#include "quorvaine/room/scene.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

struct RoomRun {
	int runCode = -1;
	int loopCode = -1;
	uint32 framesRun = 0;
	uint32 startMillis = 0;
	uint32 framesShown = 0; // screen updates the room loop made after the fade-in
	uint32 endMillis = 0;
	Common::Array<Common::String> history;
	Common::Array<byte> indices; // the screen's colour index at each probe point, at the end
	uint32 promptInk = 0; // drawn pixels on the prompt line at the end
	bool leftStart = false;
	bool quickFired = false;
	bool inventoryOpen = false; // the overlay is open when the loop ends
	uint32 firstFrame = 0;      // the number of the first frame the room showed (drawn black)
};

const Common::Point kProbes[] = { Common::Point(10, 10), Common::Point(400, 300), Common::Point(630, 10) };

// Runs the room loop from target. prepare is called first with the engine and the moment the
// first room's frame loop starts (start-up and the fade-in take their own time), to queue
// events relative to the room's start.
RoomRun runRooms(Testing::TestHost &host, const std::function<void(QuorvaineEngine &, uint32)> &prepare,
                 const char *target = "START_DOOR") {
	RoomRun run;
	run.runCode = runInsideEngine(host, RoomLoopGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
		// The room's frame loop starts once the room has faded in.
		run.startMillis = roomFadeEndMillis(host.millis());
		const uint32 framesBefore = host.frameCount();
		const uint32 entryFrames = roomFadeFrameCount();
		run.firstFrame = framesBefore + 1 + entryFrames - roomFadeInFrameCount();
		prepare(engine, run.startMillis);
		SceneRunner &runner = flow.getRoomRunner();
		run.loopCode = flow.runRoomLoop(target).getCode();
		run.inventoryOpen = flow.getInventory().isOpen();
		run.framesRun = runner.getFramesRun();
		run.history = runner.getRoomHistory();
		run.endMillis = host.millis();
		run.framesShown = host.frameCount() - framesBefore - entryFrames;
		if (Graphics::Screen *screen = engine.getScreen()) {
			for (const Common::Point &p : kProbes)
				run.indices.push_back(*(const byte *)screen->getBasePtr(p.x, p.y));
			for (int y = 455; y < 480; y++)
				for (int x = 0; x < 600; x++)
					if (*(const byte *)screen->getBasePtr(x, y) != 0)
						run.promptInk++;
		}
		run.leftStart = engine.getScript()->getFlagValue("LEFT_START");
		run.quickFired = engine.getScript()->getFlagValue("QUICK_FIRED");
	});
	return run;
}

Common::String joined(const Common::Array<Common::String> &names) {
	Common::String s;
	for (const Common::String &n : names)
		s += (s.empty() ? "" : ",") + n;
	s.toUppercase();
	return s;
}

// The RGB the frame shows for a colour index under its own palette.
uint32 paletteRgb(const Backends::RGBFrame &frame, byte index) {
	return (uint32)frame.palette[index * 3] << 16 | (uint32)frame.palette[index * 3 + 1] << 8 | frame.palette[index * 3 + 2];
}

TEST(QuorvaineRoomLoop, FirstRoomIsEnteredAndDrawn) {
	Testing::TestHost host;
	const RoomRun run = runRooms(host, [&](QuorvaineEngine &, uint32 start) { host.events().addQuit(start + 500); });
	EXPECT_EQ(run.runCode, 0);
	EXPECT_EQ(run.loopCode, 0);
	EXPECT_EQ(joined(run.history), "START");
	ASSERT_GT(host.frameCount(), 0u);
	const Backends::RGBFrame &frame = host.lastFrame();
	// The small background candidate (colour 2) covers the top left; the rest stays clear.
	ASSERT_EQ(run.indices.size(), 3u);
	EXPECT_EQ(run.indices[0], 2);
	EXPECT_EQ(run.indices[1], 0);
	EXPECT_EQ(run.indices[2], 0);
	// What the host shows is the screen through the scene's palette.
	for (uint i = 0; i < 3; i++)
		EXPECT_EQ(frame.pixel(kProbes[i].x, kProbes[i].y), paletteRgb(frame, run.indices[i])) << i;
	EXPECT_EQ(frameChecksum(frame), 0x47232f1cu);
}

uint32 paletteSum(const Backends::RGBFrame &frame) {
	uint32 sum = 0;
	for (byte b : frame.palette)
		sum += b;
	return sum;
}

TEST(QuorvaineRoomLoop, FirstRoomFadesInAndTheInventoryActionOpensTheOverlay) {
	struct Case {
		const char *what;
		int actionAt; // ms relative to the end of the fade; 0: no action
		bool open;
	};
	const Case cases[] = {
		{ "no action", 0, false },
		{ "action in the running room", 300, true },
		{ "action during the fade is swallowed", -1000, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const RoomRun run = runRooms(host, [&](QuorvaineEngine &, uint32 start) {
			if (c.actionAt)
				host.events().addCustomAction(start + c.actionAt, kGameActionInventory);
			host.events().addQuit(start + 600);
		});
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_EQ(joined(run.history), "START");
		EXPECT_EQ(run.inventoryOpen, c.open);

		// The room drawn black, the steps 0.0 to 0.9 and the one just below 1.0, then the
		// palette at exactly 1.0; the room loop's frames follow with the full palette.
		const uint32 fadeFrames = roomFadeInFrameCount();
		ASSERT_EQ(fadeFrames, 13u);
		ASSERT_GT(host.frameCount(), run.firstFrame + fadeFrames);
		const Backends::RGBFrame &full = host.frame(run.firstFrame + fadeFrames);
		const Backends::RGBFrame &last = host.frame(run.firstFrame + fadeFrames - 1);
		EXPECT_GT(paletteSum(full), 0u);
		EXPECT_TRUE(last.palette == full.palette);
		EXPECT_EQ(paletteSum(host.frame(run.firstFrame)), 0u);
		EXPECT_EQ(paletteSum(host.frame(run.firstFrame + 1)), 0u); // the step at 0.0
		for (uint32 step = 1; step <= 10; step++) {
			SCOPED_TRACE(step);
			const uint32 previous = paletteSum(host.frame(run.firstFrame + step));
			const uint32 current = paletteSum(host.frame(run.firstFrame + step + 1));
			EXPECT_GT(current, previous);
			EXPECT_LE(current, paletteSum(full));
		}
		// Every step shows the room's picture: the top left is the background candidate.
		EXPECT_EQ(host.frame(run.firstFrame + 6).pixel(10, 10), paletteRgb(host.frame(run.firstFrame + 6), 2));
	}
}

TEST(QuorvaineRoomLoop, PacesAtSixtyFramesAndEndsOnQuit) {
	for (const uint32 quitAfter : { 250u, 1000u }) {
		SCOPED_TRACE(quitAfter);
		Testing::TestHost host;
		const RoomRun run =
		    runRooms(host, [&](QuorvaineEngine &, uint32 start) { host.events().addQuit(start + quitAfter); });
		EXPECT_EQ(run.loopCode, 0);
		const uint32 expected = quitAfter * Scene::kFramesPerSecond / 1000;
		EXPECT_GE(run.framesRun + 2, expected);
		EXPECT_LE(run.framesRun, expected + 2);
		// Frames without a visible change are not drawn (only the fire and the character move).
		EXPECT_GT(run.framesShown, 0u);
		EXPECT_LT(run.framesShown, run.framesRun);
		// The quit is seen within a frame of its arrival.
		EXPECT_GE(run.endMillis, run.startMillis + quitAfter);
		EXPECT_LE(run.endMillis, run.startMillis + quitAfter + 34);
	}
}

TEST(QuorvaineRoomLoop, ExitClickRunsExitCommandsAndEntersTheSecondRoom) {
	struct Case {
		const char *what;
		bool loopingExitChain;
	};
	for (const Case &c : { Case{ "plain exit chain", false }, Case{ "exit chain that loops", true } }) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		Testing::WarningLog warnings("Quorvaine:");
		uint32 clickAt = 0;
		const RoomRun run = runRooms(host, [&](QuorvaineEngine &engine, uint32 start) {
			if (c.loopingExitChain) {
				// A command that stops the chain and names itself as its continuation.
				CommandRecord loop;
				loop.tag = "LEFT_START2";
				loop.opcode = "CHANGE_LIGHTING";
				loop.argument1 = "DIM";
				loop.argument4 = "LEFT_START2";
				for (CommandRecord &cmd : engine.getScript()->commands)
					if (cmd.tag == "LEFT_START2")
						cmd = loop;
			}
			clickAt = start + 300;
			host.events().addClick(clickAt, 620, 460);
			host.events().addQuit(start + 800);
		});
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_EQ(joined(run.history), "START,CLOSET");
		EXPECT_TRUE(run.leftStart);
		// The closet's own picture is on screen at the end.
		ASSERT_EQ(run.indices.size(), 3u);
		EXPECT_EQ(run.indices[1], RoomLoopGame::kClosetColour);
		uint32 exitSounds = 0;
		for (const Testing::PlayedSound &s : host.playedSounds())
			if (s.atMillis >= clickAt && s.atMillis < clickAt + 40)
				exitSounds++;
		bool capped = false;
		for (const Common::String &w : warnings.messages)
			capped = capped || strstr(w.c_str(), "room exit command chain");
		EXPECT_EQ(capped, c.loopingExitChain);
		if (!c.loopingExitChain) {
			EXPECT_GE(exitSounds, 1u); // the continuation of the exit commands played its sound
		}
	}
}

TEST(QuorvaineRoomLoop, TimerFiresItsActionOnTime) {
	// The timer runs one second from the room's start; the game clock steps at 18.2 Hz.
	struct Case {
		uint32 quitAfter;
		bool fired;
	};
	for (const Case &c : { Case{ 900, false }, Case{ 1400, true } }) {
		SCOPED_TRACE(c.quitAfter);
		Testing::TestHost host;
		uint32 soundsBefore = 0;
		const RoomRun run = runRooms(host, [&](QuorvaineEngine &, uint32 start) {
			soundsBefore = host.playedSounds().size();
			host.events().addQuit(start + c.quitAfter);
		});
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_EQ(run.quickFired, c.fired);
		Common::Array<uint32> times;
		for (uint32 i = soundsBefore; i < host.playedSounds().size(); i++)
			if (host.playedSounds()[i].atMillis > run.startMillis + 200)
				times.push_back(host.playedSounds()[i].atMillis - run.startMillis);
		ASSERT_EQ(times.size(), c.fired ? 1u : 0u);
		if (c.fired) {
			EXPECT_GE(times[0], 1000u);
			EXPECT_LE(times[0], 1000u + 2 * 55u);
		}
	}
}

TEST(QuorvaineRoomLoop, TargetsThatCannotBeSetUp) {
	struct Case {
		const char *target;
		int code;
		uint rooms;
	};
	for (const Case &c : { Case{ "NOWHERE", Common::kReadingFailed, 0 }, Case{ "", Common::kNoError, 0 } }) {
		SCOPED_TRACE(c.target);
		Testing::TestHost host;
		Testing::WarningLog warnings("Quorvaine:");
		const RoomRun run = runRooms(host, [&](QuorvaineEngine &, uint32 start) { host.events().addQuit(start + 200); },
		                             c.target);
		EXPECT_EQ(run.loopCode, c.code);
		EXPECT_EQ(run.history.size(), c.rooms);
	}
}

TEST(QuorvaineRoomLoop, RequestsOfTheFlowRedirectOrEndTheLoop) {
	struct Case {
		const char *what;
		std::function<void(Flow &)> request;
		const char *history;
		bool endsEarly; // before the quit arrives
	};
	const Case cases[] = {
		{ "debug interaction changing the room",
		  [](Flow &flow) {
			  InteractionResult r;
			  r.nextRoom = "CLOSET";
			  r.transitionKind = InteractionResult::kTransitionRoomChange;
			  flow.queueDebugInteraction(r);
		  },
		  "START,CLOSET", false },
		{ "debug interaction returning to the main menu",
		  [](Flow &flow) {
			  InteractionResult r;
			  r.returnToMainMenu = true;
			  flow.queueDebugInteraction(r);
		  },
		  "START", true },
		// The flow takes the change: the room is left and the named room is entered by name.
		{ "debug room change", [](Flow &flow) { flow.requestDebugRoomChange("CLOSET", 1); }, "START,CLOSET", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const RoomRun run = runRooms(host, [&](QuorvaineEngine &engine, uint32 start) {
			c.request(*engine.getFlow());
			host.events().addQuit(start + 500);
		});
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_EQ(joined(run.history), c.history);
		EXPECT_EQ(run.endMillis < run.startMillis + 500, c.endsEarly);
	}
}

TEST(QuorvaineRoomLoop, TheExitButtonEndsTheRoomOrTheCloseup) {
	struct Case {
		const char *what;
		const char *target;
		Common::Array<Common::Point> clicks; // 300 ms into the room, then 3 s apart (fade-ins)
		const char *history;
		bool endsEarly; // the loop ends before the quit at 6.5 s
	};
	const Case cases[] = {
		// CLOSET has no entrance, so its setup adds the exit button at the bottom right.
		{ "in a close-up the room beneath starts again", "START_DOOR",
		  { Common::Point(520, 40), Common::Point(620, 460) }, "START,CLOSET,START", false },
		{ "in a room of its own the loop ends", "CLOSET", { Common::Point(620, 460) }, "CLOSET", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const RoomRun run = runRooms(
		    host,
		    [&](QuorvaineEngine &engine, uint32 start) {
			    // The sample town keeps its exit hotspot hidden; a shown one answers the mouse.
			    for (ObjectRecord &object : engine.getScript()->runtimeObjects)
				    if (object.id == "EXIT_HS")
					    object.visible = object.runtimeVisible = true;
			    for (uint i = 0; i < c.clicks.size(); i++)
				    host.events().addClick(start + 300 + i * 3000, c.clicks[i].x, c.clicks[i].y);
			    host.events().addQuit(start + 6500);
		    },
		    c.target);
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_EQ(joined(run.history), c.history);
		EXPECT_EQ(run.endMillis < run.startMillis + 6500, c.endsEarly);
	}
}

TEST(QuorvaineRoomLoop, PromptLineFollowsTheMouse) {
	struct Case {
		const char *what;
		Common::Point mouse;
		bool prompt;
	};
	for (const Case &c : { Case{ "over the exit", Common::Point(620, 460), true },
	                       Case{ "over the floor", Common::Point(600, 250), false } }) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const RoomRun run = runRooms(host, [&](QuorvaineEngine &, uint32 start) {
			host.events().addMove(start + 200, c.mouse.x, c.mouse.y);
			host.events().addQuit(start + 400);
		});
		EXPECT_EQ(run.loopCode, 0);
		EXPECT_EQ(run.promptInk > 0, c.prompt) << run.promptInk;
	}
}

} // End of anonymous namespace
