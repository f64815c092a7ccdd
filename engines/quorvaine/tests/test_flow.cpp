// The game flow on its own: its requests and queues, the event filter of modal screens, the
// region tests, the palette fades, the wait frame between rooms and the change of disc.

#include <gtest/gtest.h>

#include <functional>

#include "common/events.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/room_flow_game.h"
#include "fixtures/room_harness.h"
#include "quorvaine/flow.h"
#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Each call builds its own host and engine, so a queued quit, the clock and the flow's state do
// not leak from one call to the next. A failing ASSERT inside the body returns from the body
// alone; the test itself carries on after this call.
void inFlowGame(const std::function<void(Testing::TestHost &, QuorvaineEngine &, Flow &)> &body) {
	Testing::TestHost host;
	EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
		body(host, engine, flow);
	}));
}

TEST(QuorvaineFlow, RequestsAreTakenOnceAndMenuReturnsForgetTheSaveSnapshot) {
	struct Case {
		const char *what;
		void (Flow::*request)();
		bool (Flow::*has)() const;
		bool (Flow::*take)();
		void (Flow::*clear)();
		bool mainMenuToo; // the request also asks for the main menu
	};
	const Case cases[] = {
		{ "new-game restart", &Flow::requestNewGameRestart, &Flow::hasPendingNewGameRestart,
		  &Flow::takePendingNewGameRestart, &Flow::clearPendingNewGameRestart, false },
		{ "game-over return", &Flow::requestGameOverReturn, &Flow::hasPendingGameOverReturn,
		  &Flow::takePendingGameOverReturn, &Flow::clearPendingGameOverReturn, true },
		{ "main-menu return", &Flow::requestMainMenuReturn, &Flow::hasPendingMainMenuReturn,
		  &Flow::takePendingMainMenuReturn, &Flow::clearPendingMainMenuReturn, true },
		{ "close-up parent restart", &Flow::requestCloseupParentRestart, &Flow::hasPendingCloseupParentRestart,
		  &Flow::takePendingCloseupParentRestart, &Flow::clearPendingCloseupParentRestart, false },
	};
	inFlowGame([&](Testing::TestHost &, QuorvaineEngine &engine, Flow &flow) {
		// The rows share one flow, so each has to end with nothing pending. The snapshot is
		// captured anew per row because the menu returns discard it.
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 1, 2, 3, 0, 1, "");
			EXPECT_FALSE((flow.*c.has)());
			(flow.*c.request)();
			EXPECT_TRUE((flow.*c.has)());
			EXPECT_EQ(flow.hasPendingMainMenuReturn(), c.mainMenuToo);
			// A menu return ends the room: no save until a room captures its state again.
			EXPECT_EQ(engine.hasCurrentSaveRoomState(), !c.mainMenuToo);
			EXPECT_TRUE((flow.*c.take)());
			EXPECT_FALSE((flow.*c.has)());
			EXPECT_FALSE((flow.*c.take)());
			(flow.*c.request)();
			(flow.*c.clear)();
			EXPECT_FALSE((flow.*c.has)());
			// The game-over request raises the main-menu one as well, and the following row starts
			// by expecting that to be down.
			flow.clearPendingMainMenuReturn();
		}
		// Taking the menu return leaves the game-over flag for the main menu to see.
		flow.requestGameOverReturn();
		EXPECT_TRUE(flow.takePendingMainMenuReturn());
		EXPECT_TRUE(flow.hasPendingGameOverReturn());
		flow.clearPendingGameOverReturn();
	});
}

TEST(QuorvaineFlow, DebugRoomChangesAndQueuedResults) {
	inFlowGame([&](Testing::TestHost &, QuorvaineEngine &, Flow &flow) {
		// An accepted request comes first so that the refused rows below have something to leave
		// untouched: after disc 0, disc 4 and the empty name, KEEP on disc 2 must still be
		// pending.
		ASSERT_TRUE(flow.requestDebugRoomChange("KEEP", 2));
		struct Case {
			const char *room;
			int disc;
			bool accepted;
		};
		const Case cases[] = {
			{ "YARD", 0, false }, { "YARD", 4, false }, { "", 1, false }, { "YARD", 3, true }, { "PIT", 1, true },
		};
		Common::String room = "KEEP";
		int disc = 2;
		for (const Case &c : cases) {
			SCOPED_TRACE(Common::String::format("%s on %d", c.room, c.disc).c_str());
			EXPECT_EQ(flow.requestDebugRoomChange(c.room, c.disc), c.accepted);
			if (c.accepted) {
				room = c.room;
				disc = c.disc;
			}
			EXPECT_EQ(flow.getPendingDebugRoomName(), room);
			EXPECT_EQ(flow.getPendingDebugRoomDisc(), disc);
		}
		int taken = 0;
		// The name is the return value and the disc comes back through the argument. Taking
		// empties both, which leaves disc 0, a number that a request is refused for.
		EXPECT_EQ(flow.takePendingDebugRoomChange(taken), "PIT");
		EXPECT_EQ(taken, 1);
		EXPECT_FALSE(flow.hasPendingDebugRoomChange());
		EXPECT_EQ(flow.getPendingDebugRoomDisc(), 0);

		// Only the last dialogue result survives; a second debug result waits for the first.
		InteractionResult first, second, out;
		first.nextRoom = "YARD";
		second.nextRoom = "PIT";
		flow.queueDialogueInteraction(first);
		flow.queueDialogueInteraction(second);
		ASSERT_TRUE(flow.takeQueuedDialogueInteraction(out));
		EXPECT_EQ(out.nextRoom, "PIT");
		EXPECT_FALSE(flow.takeQueuedDialogueInteraction(out));
		EXPECT_TRUE(flow.queueDebugInteraction(first));
		EXPECT_FALSE(flow.queueDebugInteraction(second));
		ASSERT_TRUE(flow.takeQueuedDebugInteraction(out));
		EXPECT_EQ(out.nextRoom, "YARD");
		EXPECT_FALSE(flow.hasQueuedDebugInteraction());
	});
}

TEST(QuorvaineFlow, SystemEventsEndModalScreensAndMouseEventsMoveThePointer) {
	struct Case {
		Common::EventType type;
		bool ends;
		bool moves;
	};
	const Case cases[] = {
		{ Common::EVENT_MOUSEMOVE, false, true },     { Common::EVENT_LBUTTONDOWN, false, true },
		{ Common::EVENT_LBUTTONUP, false, true },     { Common::EVENT_RBUTTONDOWN, false, true },
		{ Common::EVENT_RBUTTONUP, false, true },     { Common::EVENT_KEYDOWN, false, false },
		{ Common::EVENT_WHEELUP, false, false },      { Common::EVENT_QUIT, true, false },
		{ Common::EVENT_RETURN_TO_LAUNCHER, true, false },
	};
	inFlowGame([&](Testing::TestHost &, QuorvaineEngine &, Flow &flow) {
		EXPECT_EQ(flow.getMousePos(), Common::Point(320, 200));
		for (const Case &c : cases) {
			SCOPED_TRACE((int)c.type);
			// The pointer starts each row away from the event's position, and the key, wheel and
			// quit events carry that position too, so the event type is what decides whether it
			// moves.
			flow.mousePos() = Common::Point(1, 1);
			Common::Event event;
			event.type = c.type;
			event.mouse = Common::Point(40, 50);
			// Starting from kUnknownError tells a call that leaves the error alone from one that
			// sets it: an event that ends the screen has to write kNoError.
			Common::Error error = Common::kUnknownError;
			EXPECT_EQ(flow.handleSystemEvent(event, error), c.ends);
			EXPECT_EQ(error.getCode(), c.ends ? Common::kNoError : Common::kUnknownError);
			EXPECT_EQ(flow.getMousePos(), c.moves ? Common::Point(40, 50) : Common::Point(1, 1));
		}
	});
}

TEST(QuorvaineFlow, RegionTestsCountEdgesAndTheDepthSpan) {
	// The player's rectangle is (100, 100)-(120, 140) at depth 10 reaching 5 deeper.
	struct Case {
		const char *what;
		int left, top, right, bottom, zMin, zMax;
		bool overlaps;
	};
	// Touching counts, at the edges and in depth. The player covers depths 10 to 15, so a region
	// starting at 15 or ending at 10 still meets it, while 16 or 9 does not. A region of no width
	// or height does not match, even where it lies within the rectangle's span, as x = 110 does.
	const Case cases[] = {
		{ "inside", 90, 90, 200, 200, 0, 50, true },
		{ "region without width", 110, 90, 110, 200, 0, 50, false },
		{ "region without height", 90, 120, 200, 120, 0, 50, false },
		{ "region starting at the right edge", 120, 90, 200, 200, 0, 50, true },
		{ "region starting past the right edge", 121, 90, 200, 200, 0, 50, false },
		{ "region ending at the top edge", 0, 0, 200, 100, 0, 50, true },
		{ "region ending above", 0, 0, 200, 99, 0, 50, false },
		{ "nearest region depth at the far end", 90, 90, 200, 200, 15, 50, true },
		{ "region beyond the far end", 90, 90, 200, 200, 16, 50, false },
		{ "farthest region depth at the near end", 90, 90, 200, 200, 0, 10, true },
		{ "region in front", 90, 90, 200, 200, 0, 9, false },
	};
	inFlowGame([&](Testing::TestHost &, QuorvaineEngine &engine, Flow &) {
		EntityManager &manager = *engine.getRuntimeEntities();
		Entity *player = manager.spawnSceneHotspotEntity("P", Common::Rect(100, 100, 120, 140), 10.0f);
		ASSERT_TRUE(player);
		player->setZExtent(5.0f);
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			RegionRecord region;
			region.left = c.left;
			region.top = c.top;
			region.right = c.right;
			region.bottom = c.bottom;
			region.zMin = c.zMin;
			region.zMax = c.zMax;
			EXPECT_EQ(doesPlayerOverlapRegion(*player, region), c.overlaps);
		}
		// A required facing of -1 accepts the facing given with it, 2 here, while a facing of -1
		// on the player's side is no wildcard and fails against 0.
		const struct {
			int required, facing;
			bool matches;
		} facings[] = { { -1, 2, true }, { 2, 2, true }, { 2, 1, false }, { 0, -1, false } };
		for (const auto &f : facings) {
			RegionRecord region;
			region.facing = f.required;
			EXPECT_EQ(doesPlayerFacingMatchRegion(f.facing, region), f.matches) << f.required << " " << f.facing;
		}
	});
}

// The display palette of a room palette at a brightness, as the host shows it.
Common::Array<byte> displayed(QuorvaineEngine &engine, const Bytes &palette, double scale) {
	// The fade scale is multiplied by the engine's gamma brightness, so the expected colours
	// follow whatever that setting is. The 768 bytes are 256 colours of three components.
	Common::Array<byte> out(768, 0);
	buildQuorvaineDisplayPalette(palette.data(), (float)scale * engine.getGammaBrightnessScale(), out.data());
	return out;
}

TEST(QuorvaineFlow, PaletteFadesStepByTenthsAndStopAtAQuit) {
	// 0.1 has no exact binary form, so ten steps end just short of 0 and of 1. A full fade
	// therefore shows that near miss and then the exact target, which makes 12 frames where exact
	// steps would give 11.
	const double kLast = 1.3877787807814457e-16; // 1.0 less ten steps of 0.1 in double precision
	struct Case {
		const char *what;
		bool fadeIn; // fadeInRoomScene(to) instead of fadePalette(from, to)
		float from, to;
		Common::Array<double> scales; // one shown frame each
		int quitAfter;                // ms; 0: no quit
		uint32 frameCost;             // ms every frame takes (a slow machine)
	};
	const Case cases[] = {
		{ "out to black", false, 1.0f, 0.0f, { 1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, kLast, 0.0 }, 0, 0 },
		{ "equal scales only set the target", false, 0.5f, 0.5f, { 0.5 }, 0, 0 },
		{ "fade in to black only sets black", true, 0.0f, 0.0f, { 0.0 }, 0, 0 },
		{ "fade in", true, 0.0f, 1.0f, { 0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.9999999999999999, 1.0 }, 0, 0 },
		// The quit arrives while the first step is held.
		{ "a quit stops it where it is", true, 0.0f, 1.0f, { 0.0 }, 1, 0 },
		// Every frame takes longer than a step: the quit is heard all the same.
		{ "a quit stops it on a slow machine", true, 0.0f, 1.0f, { 0.0 }, 1, 200 },
		{ "a slow machine shows every step", false, 1.0f, 0.0f, { 1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, kLast, 0.0 }, 0, 200 },
	};
	const Bytes palette = rampPalette();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		inFlowGame([&](Testing::TestHost &host, QuorvaineEngine &engine, Flow &flow) {
			// The quit falls due 1 ms after the fade starts, so just the first frame, at scale
			// 0.0, is shown, and the fade still returns kNoError.
			if (c.quitAfter)
				host.events().addQuit(host.millis() + c.quitAfter);
			host.system().setFrameCost(c.frameCost);
			const uint32 before = host.frameCount();
			const Common::Error e = c.fadeIn ? flow.fadeInRoomScene(palette.data(), c.to)
			                                 : flow.fadePalette(palette.data(), c.from, c.to);
			host.system().setFrameCost(0);
			EXPECT_EQ(e.getCode(), Common::kNoError);
			// The count must match before the loop below looks up frames by number, or it would
			// ask for frames that were not shown.
			ASSERT_EQ(host.frameCount() - before, c.scales.size());
			for (uint i = 0; i < c.scales.size(); i++)
				EXPECT_TRUE(host.frame(before + 1 + i).palette == displayed(engine, palette, c.scales[i])) << i;
		});
	}
}

TEST(QuorvaineFlow, RoomSetupTransitionFadesOutAndHoldsTheWaitFrame) {
	struct Case {
		const char *what;
		bool black;        // the shown palette is black already
		uint32 setupMillis; // the time the room's set-up takes
		uint32 fadeFrames; // frames shown before the wait frame
		uint32 holdMillis; // what the hold still waits
	};
	// The hold lasts 120 ms from the end of the fade, whose own time does not count: 50 ms of
	// set-up leave 70 to wait, and 300 ms leave none. The 12 fade frames are those of a fade from
	// 1.0 to 0.0; a black palette has nothing to fade.
	const Case cases[] = {
		{ "from a room", false, 0, 12, 120 },
		{ "from black", true, 0, 0, 120 },
		{ "set-up counts toward the hold", false, 50, 12, 70 },
		{ "a long set-up is not held", true, 300, 0, 0 },
	};
	const Bytes palette = rampPalette();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		inFlowGame([&](Testing::TestHost &host, QuorvaineEngine &engine, Flow &flow) {
			Graphics::Screen &screen = *engine.getScreen();
			setScaledPalette(screen, palette.data(), c.black ? 0.0f : 1.0f);
			// The cursor entity has to exist before the transition, since its visibility is read
			// afterwards through a pointer that is not checked.
			ASSERT_TRUE(flow.ensureCursorEntity());
			flow.resetCursorAnimationSequence();
			const uint32 before = host.frameCount();
			EXPECT_EQ(flow.beginRoomSetupTransition().getCode(), Common::kNoError);
			// The steps darken down to black, the wait frame comes last.
			ASSERT_EQ(host.frameCount() - before, c.fadeFrames + 1);
			// Compares the brightness sums of neighbouring frames up to the pair 10 and 11. Frames
			// 11 and 12 stand at practically 0 and at 0, so that pair could not be told apart.
			// Writing i + 1 < fadeFrames also skips the loop when fadeFrames is 0, where
			// fadeFrames - 1 would wrap around as an unsigned value.
			for (uint32 i = 1; i + 1 < c.fadeFrames; i++) {
				uint32 previous = 0, current = 0;
				for (byte b : host.frame(before + i).palette)
					previous += b;
				for (byte b : host.frame(before + i + 1).palette)
					current += b;
				EXPECT_LT(current, previous) << i;
			}
			if (c.fadeFrames) {
				for (byte b : host.frame(before + c.fadeFrames).palette)
					ASSERT_EQ(b, 0);
			}
			EXPECT_FALSE(engine.getRuntimeEntities()->getCursorEntity()->isVisible());
			host.advanceTime(c.setupMillis);
			const uint32 held = host.millis();
			EXPECT_EQ(flow.waitForRoomSetupTransitionHold().getCode(), Common::kNoError);
			EXPECT_EQ(host.millis() - held, c.holdMillis);
			// The start time is back at 0 once the hold is over, also when there was nothing left
			// to wait for.
			EXPECT_EQ(flow.getTransitionStartMillis(), 0u);
		});
	}
}

TEST(QuorvaineFlow, DiscChangesReloadTheTownOnlyBetweenTheTownDiscs) {
	struct Case {
		const char *what;
		int from, to;
		int code;
		int discAfter;
		bool reloaded;
	};
	// Disc 2 keeps the town already in memory, so going from 1 to 2 reads nothing, while going to
	// disc 3 reads the town again whether it starts from disc 1 or 2. Disc 0 and the disc in use
	// succeed without a change; disc 4 fails and disc 1 stays active.
	const Case cases[] = {
		{ "to disc 2", 1, 2, 0, 2, false },
		{ "from disc 2 to disc 3", 2, 3, 0, 3, true },
		{ "from disc 1 to disc 3", 1, 3, 0, 3, true },
		{ "to the disc in use", 1, 1, 0, 1, false },
		{ "no disc", 1, 0, 0, 1, false },
		{ "a disc that is not there", 1, 4, Common::kReadingFailed, 1, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		inFlowGame([&](Testing::TestHost &, QuorvaineEngine &engine, Flow &flow) {
			ASSERT_TRUE(engine.activateDisc(c.from));
			Script &script = *engine.getScript();
			// A record no town script has tells whether the town was read again; the flag
			// is run-time state and survives.
			RoomRecord marker;
			marker.name = "MARKER";
			script.rooms.push_back(marker);
			// The flag must start out set: clearing it then makes a difference that a reload
			// taking the value from the town script would undo.
			FlagRecord *seen = script.findRuntimeFlag("DAY_FLAG");
			ASSERT_TRUE(seen && seen->value);
			seen->value = false;
			Testing::WarningLog warnings("Quorvaine:");
			EXPECT_EQ(flow.showCdChangePrompt(c.to).getCode(), c.code);
			EXPECT_EQ(engine.getResources()->getCurrentDisc(), c.discAfter);
			bool marked = false, cellar = false;
			for (const RoomRecord &r : script.getRooms()) {
				marked = marked || r.name == "MARKER";
				cellar = cellar || r.name == "CELLAR";
			}
			EXPECT_EQ(marked, !c.reloaded);
			// CELLAR is in disc 3's town alone, so finding it shows that the new town was read,
			// and losing MARKER shows that the old one was replaced rather than added to.
			EXPECT_EQ(cellar, c.discAfter == 3 && c.reloaded);
			EXPECT_FALSE(script.getFlagValue("DAY_FLAG"));
		});
	}
}

} // End of anonymous namespace
