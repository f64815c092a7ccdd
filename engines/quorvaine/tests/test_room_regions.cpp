// Interaction results applied to a room in their fixed order, and the room's regions: pending
// after a click, activated when the player stands in them facing their way, passive ones.

#include <gtest/gtest.h>

#include <functional>

#include "testing/testing.h"

#include "fixtures/room_arena.h"
#include "fixtures/wav_writer.h"
#include "quorvaine/resource_manager.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The engine's music path is later compared with this ignoring case, so the spelling may differ in
// case but not in folder or name.
const char *const kMusic = "MUSIC/ARENA.WAV";
const char *const kSound = "SOUND/GONG.WAV";

// The arena game with a music track, a sound and an archive pair on discs 2 and 3.
GameBuilder interactionGame() {
	GameBuilder game = arenaGame();
	// One buffer of 2205 equal samples at rate 22050 serves as both the music and the sound, so
	// the tests can tell them apart by path or by count, not by content.
	const Bytes wav = writeWav16(Common::Array<int16>(2205, 500), 22050);
	game.addFile(kMusic, wav);
	game.addFile(kSound, wav);
	// Each of the two discs gets a DISC.TXT holding its own number four times: the bytes 2 2 2 2
	// on disc 2, and 3 3 3 3 on disc 3.
	for (int disc = 2; disc <= 3; disc++) {
		ArchiveMember m;
		m.name = "DISC.TXT";
		m.data = Bytes(4, (byte)disc);
		game.addArchiveMember(disc, '1', m);
	}
	return game;
}

// Appends one command record to the script. The second argument is not a parameter here, so a
// caller that needs it sets it on commands.back() afterwards. In the loop test the fourth argument
// is the tag to continue with.
void addCommand(Script &script, const char *tag, const char *opcode, const char *arg1, const char *arg4 = "") {
	CommandRecord c;
	c.tag = tag;
	c.opcode = opcode;
	c.argument1 = arg1;
	c.argument4 = arg4;
	script.commands.push_back(c);
}

// Stands in for the inventory: it counts how often a region asks for a refresh and answers with a
// preset result, so setting that to false plays a failing refresh.
class CountingInventory : public InteractionInventory {
public:
	bool refresh() override {
		refreshes++;
		return result;
	}
	int refreshes = 0;
	bool result = true;
};

// Every row runs in a new host, engine and arena, so no music, disc or pending target carries
// over. The whole list of recorded calls is compared, which catches a wrong order as well as a
// call that should not have happened.
TEST(QuorvaineRoomRegions, ResultsAreAppliedInTheirFixedOrder) {
	struct Case {
		const char *what;
		std::function<void(InteractionResult &)> make;
		// May be null when the callbacks keep their default answers.
		std::function<void(RecordingCallbacks &)> prepare;
		int expectedCode;
		// Each recorded call ends with the music path at the moment of the call. That suffix is
		// how a row shows whether the music had already started when the callback ran.
		Common::StringArray expectedCalls;
		const char *pendingTarget;
		bool sceneChanged;
		const char *musicAfter; // the engine's music path afterwards
	};
	// The suffix of a call made once the track is set. The first row expects it on
	// runRoomExitCommands, so the exit commands must run after the music starts.
	const Common::String m = Common::String(" music=") + kMusic;
	const Case cases[] = {
		{ "music and sounds start before the room change",
		  [](InteractionResult &r) {
			  r.music = kMusic;
			  AudioCommand a;
			  a.fileName = kSound;
			  r.audioCommands.push_back(a);
			  r.nextRoom = "YARD";
			  r.transitionKind = InteractionResult::kTransitionRoomChange;
		  },
		  nullptr, 0, { "runRoomExitCommands" + m }, "YARD", true, kMusic },
		// The demo ending runs instead of the rest; this game has none of its screens, so it
		// ends with a data error before the room is left.
		{ "the demo end plays no music",
		  [](InteractionResult &r) {
			  r.endDemo = true;
			  r.music = kMusic;
			  r.nextRoom = "YARD";
		  },
		  nullptr, Common::kReadingFailed, {}, "", false, "" },
		{ "a menu return applies nothing else",
		  [](InteractionResult &r) {
			  r.returnToMainMenu = true;
			  r.music = kMusic;
			  // Would lead to an in-place update on its own, as a later row shows; with the menu
			  // return set, no such call is recorded.
			  r.currentRoomChanged = true;
		  },
		  nullptr, 0, {}, "", false, "" },
		{ "a room without a transition kind is a close-up",
		  [](InteractionResult &r) { r.nextRoom = "CLOSET"; },
		  nullptr, 0, { "runRoomExitCommands music=", "refreshCurrentScene 1 music=" }, "", true, "" },
		{ "an exit command error stops the room change",
		  [](InteractionResult &r) {
			  // The exit commands run before the target is stored. When they fail, the target
			  // stays empty and the scene counts as unchanged, so the player remains in the room.
			  r.nextRoom = "YARD";
			  r.transitionKind = InteractionResult::kTransitionRoomChange;
		  },
		  [](RecordingCallbacks &c) { c.exitError = Common::kReadingFailed; },
		  Common::kReadingFailed, { "runRoomExitCommands music=" }, "", false, "" },
		{ "timers are synchronised, then the room is updated in place",
		  [](InteractionResult &r) {
			  r.stateChanged = r.currentRoomChanged = true;
			  // The number recorded by syncGlobalTimers is the count of timer changes, so two
			  // entries give "syncGlobalTimers 2".
			  r.timerChanges.resize(2);
		  },
		  nullptr, 0, { "syncGlobalTimers 2 music=", "applyInPlace 1 music=" }, "", false, "" },
		{ "a failed in-place update falls back to a refresh",
		  [](InteractionResult &r) { r.currentRoomChanged = true; },
		  [](RecordingCallbacks &c) { c.inPlaceResult = false; },
		  0, { "applyInPlace 1 music=", "refreshCurrentScene 1 music=" }, "", false, "" },
		{ "both failing is a failed room step",
		  [](InteractionResult &r) { r.currentRoomChanged = true; },
		  [](RecordingCallbacks &c) { c.inPlaceResult = c.refreshResult = false; },
		  Common::kReadingFailed, { "applyInPlace 1 music=", "refreshCurrentScene 1 music=" }, "", false, "" },
		{ "a restart goes to the room's entrance",
		  [](InteractionResult &r) { r.restartRoom = true; },
		  nullptr, 0, {}, "ARENA_DOOR", true, "" },
		{ "disc 3 really changed restarts at the start",
		  [](InteractionResult &r) { r.cdChangeDisc = 3; },
		  nullptr, 0, { "showCdChangePrompt 3 music=" }, "START", true, "" },
		{ "disc 2 really changed does not restart",
		  [](InteractionResult &r) { r.cdChangeDisc = 2; },
		  nullptr, 0, { "showCdChangePrompt 2 music=" }, "", false, "" },
		{ "a failed disc prompt ends the call",
		  [](InteractionResult &r) {
			  r.cdChangeDisc = 2;
			  // Set only to show that it is not applied: the prompt's error returns first and the
			  // music path stays empty.
			  r.music = kMusic;
		  },
		  [](RecordingCallbacks &c) { c.promptError = Common::kUserCanceled; },
		  Common::kUserCanceled, { "showCdChangePrompt 2 music=" }, "", false, "" },
		{ "same-room effects in order",
		  [](InteractionResult &r) {
			  // Three effects in one result, each with its own callback, fix the order: position
			  // first, then lighting, then the modal text.
			  r.playerGotoXZRequested = true;
			  r.playerGotoX = 120;
			  r.playerGotoZ = 30;
			  r.lightingMode = 1;
			  r.text.textbox = "BOX2";
			  r.text.displayText = "Hello";
		  },
		  nullptr, 0, { "applyPlayerGotoXZ 120 30 music=", "applyLighting 1 music=", "runModalShowText BOX2 Hello music=" },
		  "", false, "" },
		{ "a close-up exit outside a close-up loop does nothing",
		  [](InteractionResult &r) {
			  r.exitCloseup = true;
			  // The close-up exit takes precedence over this room: neither exit commands nor a
			  // pending target follow.
			  r.nextRoom = "YARD";
		  },
		  nullptr, 0, {}, "", false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, interactionGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			// The plain restart row expects this name as its pending target, so the two must stay
			// equal.
			arena.scene.setup.entranceName = "ARENA_DOOR";
			// The disc prompt of the tests switches the disc at once.
			arena.callbacks.onCdPrompt = [&](int disc) { engine.getResources()->setCurrentDisc(disc); };
			// Calling an empty std::function throws, so rows with a null prepare have to be
			// skipped here.
			if (c.prepare)
				c.prepare(arena.callbacks);
			InteractionResult result;
			c.make(result);
			// Taken before the call so that only sounds started by the result are counted, not
			// those played while the engine was set up.
			const uint32 soundsBefore = host.playedSounds().size();
			// Starting from true makes the rows that expect false meaningful; from false they
			// would pass even if the call never wrote to it.
			bool sceneChanged = true; // cleared on entry
			const Common::Error e = arena.interaction.handleInteractionResult(result, sceneChanged, "", true);
			EXPECT_EQ(e.getCode(), c.expectedCode);
			EXPECT_EQ(arena.callbacks.calls, c.expectedCalls);
			EXPECT_EQ(arena.pendingTarget, c.pendingTarget);
			EXPECT_EQ(sceneChanged, c.sceneChanged);
			EXPECT_TRUE(engine.getMusicPath().equalsIgnoreCase(c.musicAfter)) << engine.getMusicPath().c_str();
			if (!result.audioCommands.empty()) {
				EXPECT_EQ(host.playedSounds().size() - soundsBefore, 2u); // the music and the sound
			}
			if (result.returnToMainMenu) {
				EXPECT_TRUE(arena.interaction.hasPendingMainMenuReturn());
			}
		});
		EXPECT_EQ(code, 0);
	}
}

// Inside a close-up, a restart somewhere else is taken by the outermost room loop (the close-up
// asks for it and its loop unwinds); a close-up that restarts itself stays a close-up.
TEST(QuorvaineRoomRegions, ARestartElsewhereInsideACloseupLeavesTheCloseup) {
	struct Case {
		const char *what;
		std::function<void(InteractionResult &)> make;
		const char *pendingTarget;
		// Empty for rows where the close-up restarts itself and asks the outer loop for nothing.
		const char *leavesFor; // the room change the close-up asks the outermost loop for
	};
	const Case cases[] = {
		{ "a restart at a given entrance", [](InteractionResult &r) { r.restartRoom = true; r.restartEntrance = "START"; },
		  "START", "START" },
		{ "disc 3 really changed", [](InteractionResult &r) { r.cdChangeDisc = 3; }, "START", "START" },
		{ "a plain restart", [](InteractionResult &r) { r.restartRoom = true; }, "ARENA_DOOR", "" },
		{ "disc 1 really changed", [](InteractionResult &r) { r.cdChangeDisc = 1; }, "ARENA_DOOR", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, interactionGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			// The last argument places the arena inside a close-up loop, which the other tests
			// leave out.
			Arena arena(host, engine, flow, true);
			arena.scene.setup.entranceName = "ARENA_DOOR";
			arena.callbacks.onCdPrompt = [&](int disc) { engine.getResources()->setCurrentDisc(disc); };
			// Starting on disc 2 makes both disc rows a real change: one prompt goes from 2 to 3,
			// the other from 2 to 1. Starting on disc 1 would leave the latter without a change.
			engine.getResources()->setCurrentDisc(2);
			InteractionResult result;
			c.make(result);
			// Starts false here because all rows expect the call to set it.
			bool sceneChanged = false;
			EXPECT_EQ(0, arena.interaction.handleInteractionResult(result, sceneChanged, "", true).getCode());
			EXPECT_TRUE(sceneChanged);
			EXPECT_EQ(arena.pendingTarget, c.pendingTarget);
			EXPECT_STREQ(c.leavesFor, flow.getPendingCloseupRoomChange().c_str());
			flow.clearPendingCloseupRoomChange();
		});
		EXPECT_EQ(code, 0);
	}
}

TEST(QuorvaineRoomRegions, LoopingContinuationsStopAtTheSafetyLimit) {
	Testing::TestHost host;
	runInsideEngine(host, interactionGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		// The command names its own tag as the continuation, so each pass produces the next one
		// and only the limit ends the chain.
		addCommand(arena.script, "LOOP", "CHANGE_LIGHTING", "DIM", "LOOP");
		InteractionResult result;
		// Runs the first pass and fills the result; the handler then applies it and follows the
		// continuations. A failed ASSERT leaves only this lambda, not the whole test.
		ASSERT_TRUE(arena.script.executeActionTag("LOOP", result, true, arena.scene.executionContext()));
		// Created after the first pass, so the single warning expected below comes from handling
		// the result.
		Testing::WarningLog warnings("Quorvaine:");
		bool sceneChanged = false;
		EXPECT_EQ(arena.interaction.handleInteractionResult(result, sceneChanged, "", true).getCode(), Common::kNoError);
		// The first result is applied once and then once more for each allowed pass: a limit of 10
		// would give 11 lighting calls. Reaching the limit is a warning, not an error, so the
		// handler still returns kNoError.
		EXPECT_EQ(arena.callbacks.callsNamed("applyLighting").size(), 1u + Interaction::kMaxContinuationPasses);
		ASSERT_EQ(warnings.messages.size(), 1u);
		EXPECT_NE(strstr(warnings.messages[0].c_str(), "continuation safety limit"), nullptr);
	});
}

// The result is left empty, so only the hit points decide: 0 starts the defeat sequence, 5 does
// not. The scene counts as changed either way.
TEST(QuorvaineRoomRegions, CombatInteractionDefeatsAPlayerWithoutHitPoints) {
	struct Case {
		int hp;
		bool defeated;
	};
	for (const Case &c : { Case{ 0, true }, Case{ 5, false } }) {
		Testing::TestHost host;
		runInsideEngine(host, interactionGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			arena.script.setPlayerCurrentHitPoints(c.hp);
			InteractionResult result;
			bool sceneChanged = false;
			arena.interaction.handleCombatInteraction(result, sceneChanged);
			EXPECT_TRUE(sceneChanged);
			const Common::StringArray defeat = arena.callbacks.callsNamed("startPlayerDefeatSequence");
			// Must be an ASSERT, since the next check reads the first element and would go out of
			// range on an empty list.
			ASSERT_EQ(defeat.size(), c.defeated ? 1u : 0u);
			if (c.defeated) {
				EXPECT_TRUE(defeat[0].hasPrefix("startPlayerDefeatSequence combat_interaction '' 1"));
			}
		});
	}
}

// Each row sets a single field, so a true row proves that this field is enough by itself. Timer
// changes, a transition kind or a restart entrance alone do not count as something to do on entry.
TEST(QuorvaineRoomRegions, EntryInteractionTest) {
	struct Case {
		const char *what;
		std::function<void(InteractionResult &)> make;
		bool expected;
	};
	const Case cases[] = {
		{ "empty", [](InteractionResult &) {}, false },
		{ "only timer changes", [](InteractionResult &r) { r.timerChanges.resize(1); }, false },
		{ "only a transition kind", [](InteractionResult &r) { r.transitionKind = 1; }, false },
		{ "only a restart entrance", [](InteractionResult &r) { r.restartEntrance = "X"; }, false },
		{ "only state changed", [](InteractionResult &r) { r.stateChanged = true; }, true },
		{ "a text", [](InteractionResult &r) { r.text.displayText = "t"; }, true },
		{ "a lighting mode", [](InteractionResult &r) { r.lightingMode = 2; }, true },
		{ "a disc", [](InteractionResult &r) { r.cdChangeDisc = 2; }, true },
	};
	for (const Case &c : cases) {
		InteractionResult r;
		c.make(r);
		EXPECT_EQ(hasRoomEntryInteraction(r), c.expected) << c.what;
	}
}

// Regions over the player, who stands in 250..350 x 240..300 at depths 49..52 facing left.
TEST(QuorvaineRoomRegions, PendingAndPassiveRegions) {
	struct Case {
		const char *what;
		bool enabled;
		// -1 accepts the player whichever way they face; other values must match the player's
		// facing before the region fires.
		int facing;
		Common::Rect rect;
		bool click;        // a click makes it pending (else only the passive check runs)
		bool expectWalk;   // the click started a walk
		bool expectFired;  // the region's commands ran on the next check
		bool expectPending;
		bool expectTurn;
		// Has a default so that rows which don't end the walk can omit it.
		bool arrive = false; // the walk ends before the pending-region check
	};
	const Case cases[] = {
		{ "standing in it facing its way: no walk, fires next frame", true, kFacingLeft, Common::Rect(260, 250, 300, 290), true,
		  false, true, false, false },
		{ "a disabled region is dropped without running while the walk goes on", false, kFacingLeft,
		  Common::Rect(10, 250, 40, 290), true, true, false, false, false },
		{ "any facing fires passively", true, -1, Common::Rect(260, 250, 300, 290), false, false, true, false, false },
		{ "a wrong facing walks, then turns the player and stays pending", true, kFacingRight, Common::Rect(260, 250, 300, 290),
		  true, true, false, true, true, true },
		{ "far away: pending while the player walks", true, kFacingLeft, Common::Rect(10, 250, 40, 290), true, true, false, true,
		  false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		runInsideEngine(host, interactionGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			// The region's only visible effect is this flag, so reading it afterwards tells
			// whether the commands ran.
			addCommand(arena.script, "GATE_OPENS", "SET_FLAG", "GATE_OPEN");
			// The value to set, filled in here because addCommand has no parameter for it.
			arena.script.commands.back().argument2 = "T";
			FlagRecord f;
			f.name = "GATE_OPEN";
			arena.script.flags.push_back(f);
			// The flag goes into both the script's records and its runtime list. It has to start
			// out false, or rows where the region must not fire would fail.
			arena.script.runtimeFlags.push_back(f);
			RegionRecord region;
			region.name = "GATE";
			region.room = "ARENA";
			region.action = "GATE_OPENS";
			region.left = c.rect.left;
			region.top = c.rect.top;
			region.right = c.rect.right;
			region.bottom = c.rect.bottom;
			// The player's depths 49..52 lie inside 40..60 in every row, so only the rectangle,
			// the facing and the enabled state decide. For example, x 260..300 overlaps the
			// player's 250..350, while 10..40 does not.
			region.zMin = 40;
			region.zMax = 60;
			region.facing = c.facing;
			region.enabled = c.enabled;
			region.clickable = true;
			// The region is added to the scene before the click, because the pending state holds
			// only its name, "GATE".
			arena.scene.regions.push_back(region);
			CountingInventory inventory;
			bool redraw = false;
			if (c.click) {
				arena.interaction.queueRegionInteraction(region, Common::Point(c.rect.left, c.rect.top));
				EXPECT_EQ(arena.pendingRegion, "GATE");
				EXPECT_EQ(arena.player.getState().moveTargetActive, c.expectWalk);
				if (c.arrive)
					arena.player.cancelMovement();
				// One call stands for one frame's check. A region that cannot fire yet stays
				// pending for a later call.
				EXPECT_EQ(arena.interaction.tryActivatePendingRegion(inventory, redraw).getCode(), Common::kNoError);
			} else {
				EXPECT_EQ(arena.interaction.tryActivatePassiveRegion(inventory, redraw).getCode(), Common::kNoError);
			}
			EXPECT_EQ(arena.script.getFlagValue("GATE_OPEN"), c.expectFired);
			// The redraw request, the single inventory refresh and the single stop of the player
			// all go with firing; a region that is waiting or dropped causes none of them.
			EXPECT_EQ(redraw, c.expectFired);
			EXPECT_EQ(inventory.refreshes, c.expectFired ? 1 : 0);
			EXPECT_EQ(arena.callbacks.callsNamed("stopPlayerRegionInteraction").size(), c.expectFired ? 1u : 0u);
			EXPECT_EQ(!arena.pendingRegion.empty(), c.expectPending);
			EXPECT_EQ(arena.player.getState().turning, c.expectTurn);
			if (c.expectPending) {
				// While the region is pending, its required facing can be asked for, and it must
				// be the region's own, not the player's.
				EXPECT_EQ(arena.interaction.getPendingRegionFacing(), c.facing);
			}
		});
	}
}

TEST(QuorvaineRoomRegions, FailedInventoryRefreshAfterARegionIsAFailedStep) {
	Testing::TestHost host;
	runInsideEngine(host, interactionGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		addCommand(arena.script, "GATE_OPENS", "CHANGE_LIGHTING", "DIM");
		// Passed directly to runRegionInteraction and never added to the scene, so it needs no
		// rectangle, depth or facing.
		RegionRecord region;
		region.name = "GATE";
		region.action = "GATE_OPENS";
		CountingInventory inventory;
		// The region's commands can still run; it is the refresh after them that fails. The step
		// then returns kReadingFailed and leaves the redraw request unset.
		inventory.result = false;
		bool redraw = false;
		EXPECT_EQ(arena.interaction.runRegionInteraction(region, inventory, redraw).getCode(), Common::kReadingFailed);
		EXPECT_FALSE(redraw);
	});
}

} // End of anonymous namespace
