// The game flow playing rooms, headless on the fake clock: where a run starts, the player actor
// that a room's entrance brings, walking and fighting in the running room loop, debug room
// changes out of close-ups and the population of a room's scene.

#include <gtest/gtest.h>

#include <functional>

#include "audio/mixer.h"
#include "common/clock.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/timer.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/fst_writer.h"
#include "fixtures/menu_game.h"
#include "fixtures/room_arena.h"
#include "fixtures/room_flow_game.h"
#include "fixtures/room_harness.h"
#include "fixtures/room_scene_writer.h"
#include "fixtures/screens_writer.h"
#include "fixtures/wav_writer.h"
#include "quorvaine/demo_screens.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_actions.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

Common::String joined(const Common::Array<Common::String> &names) {
	Common::String s;
	for (const Common::String &n : names)
		s += (s.empty() ? "" : ",") + n;
	s.toUppercase();
	return s;
}

// Calls a function once the host clock reaches a moment, from inside whatever loop runs then.
struct TimedCall {
	uint32 at = 0;
	std::function<void()> call;
	bool done = false;

	static void tick(void *refCon) {
		TimedCall &t = *(TimedCall *)refCon;
		if (!t.done && Common::timeReached(static_cast<Backends::HeadlessSystem *>(g_system)->elapsedMillis(), t.at)) {
			t.done = true;
			t.call();
		}
	}
};

// What a room loop left behind.
struct LoopRun {
	int code = -1;
	Common::String history;
	uint32 depthAfter = 99;
	int playerX = -1000;
	float playerZ = -1000.0f;
	int playerHp = -1;
	int ghoulHp = -1;
};

// Runs the room loop of the flow from target; prepare queues events relative to the moment the
// first room has faded in.
LoopRun runLoop(const char *target, const std::function<void(Testing::TestHost &, Flow &, uint32)> &prepare,
                uint32 quitAfter) {
	Testing::TestHost host;
	LoopRun run;
	TimedCall timed;
	EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
		const uint32 start = roomFadeEndMillis(host.millis());
		prepare(host, flow, start);
		host.events().addQuit(start + quitAfter);
		run.code = flow.runRoomLoop(target).getCode();
		run.history = joined(flow.getRoomRunner().getRoomHistory());
		run.depthAfter = flow.getRoomLoopDepth();
		if (Entity *player = engine.getRuntimeEntities()->findSceneEntityByName("PLAYER")) {
			const Common::Rect r = player->getScreenRect();
			run.playerX = (r.left + r.right) / 2;
			run.playerZ = player->getZ();
		}
		run.playerHp = engine.getScript()->getPlayerCurrentHitPoints();
		if (MonsterRecord *ghoul = engine.getScript()->findRuntimeMonster("GHOUL"))
			run.ghoulHp = ghoul->hp;
	}));
	return run;
}

TEST(QuorvaineFlowRooms, AFloorClickWalksThePlayerInRoomDepthAroundTheCrate) {
	struct Case {
		const char *what;
		int clickX, clickY;
		int minX, maxX; // where the player's centre ends
		float z;        // and its depth
	};
	const int crateStop = RoomFlowGame::kCrateLeft - RoomFlowGame::kPlayerWidth / 2;
	const Case cases[] = {
		// Open floor in front of the crate: along the band and nearer.
		{ "open floor", 220, 380, 170, 270, 10.0f },
		// Beyond the crate at its depths: the crate stops the walk at its left side.
		{ "crate in the way", 560, 350, crateStop - 30, crateStop + 5, 25.0f },
		// Beyond the crate and deeper: the walk climbs past the crate's depths and goes
		// behind it.
		{ "around the crate in depth", 560, 240, 520, 600, 80.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const LoopRun run = runLoop("YARD_DOOR", [&](Testing::TestHost &host, Flow &, uint32 start) {
			host.events().addClick(start + 200, c.clickX, c.clickY);
		}, 6000);
		EXPECT_EQ(run.code, 0);
		EXPECT_EQ(run.history, "YARD");
		EXPECT_GE(run.playerX, c.minX);
		EXPECT_LE(run.playerX, c.maxX);
		EXPECT_NEAR(run.playerZ, c.z, 10.0f);
	}
}

TEST(QuorvaineFlowRooms, TheMonsterAndThePlayerFightInTheRunningRoom) {
	struct Case {
		const char *what;
		bool keyAttack;    // the high-attack key is held from the start
		bool mouseAttacks; // right clicks on the monster
		bool debugKill;    // "k" with the combat debug overlay on
		bool playerHurt;
		bool ghoulHurt;
	};
	const Case cases[] = {
		{ "the monster engages the player standing next to it", false, false, false, true, false },
		{ "the player strikes back from the keyboard", true, false, false, true, true },
		{ "the player strikes back with the mouse", false, true, false, true, true },
		{ "the debug kill key fells it at once", false, false, true, false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const LoopRun run = runLoop("PIT_DOOR", [&](Testing::TestHost &host, Flow &flow, uint32 start) {
			if (c.debugKill) {
				if (!flow.getEngine().isCombatDebugEnabled())
					flow.getEngine().toggleCombatDebugEnabled();
				host.events().addKey(start, Common::KEYCODE_k);
			}
			if (c.mouseAttacks)
				for (uint32 at = 200; at < 4000; at += 500)
					host.events().addClick(start + at, 250, 320, true);
			if (!c.keyAttack)
				return;
			Backends::ScriptEvent press;
			press.atMillis = start + 100;
			press.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
			press.customType = kGameActionHighAttack;
			host.events().add(press);
		}, 4000);
		EXPECT_EQ(run.code, 0);
		EXPECT_EQ(run.history, "PIT");
		EXPECT_EQ(run.playerHp < 30, c.playerHurt) << run.playerHp;
		EXPECT_EQ(run.ghoulHp >= 0 && run.ghoulHp < 20, c.ghoulHurt) << run.ghoulHp;
		if (c.debugKill) {
			EXPECT_EQ(run.ghoulHp, 0);
		}
	}
}

TEST(QuorvaineFlowRooms, AnExitToAMapEntranceLeadsWhereTheTownMapPoints) {
	struct Case {
		const char *what;
		bool pick; // a location is clicked on the map; otherwise it is left with Escape
		const char *history;
	};
	const Case cases[] = {
		{ "a place picked on the map", true, "YARD,PIT" },
		{ "the map left without a choice keeps the room", false, "YARD" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const LoopRun run = runLoop("YARD_DOOR", [&](Testing::TestHost &host, Flow &, uint32 start) {
			host.events().addClick(start + 300, 590, 50);
			if (c.pick)
				host.events().addClick(start + 1500, 120, 120);
			else
				host.events().addKey(start + 1500, Common::KEYCODE_ESCAPE);
		}, 5000);
		EXPECT_EQ(run.code, 0);
		EXPECT_EQ(run.history, c.history);
	}
	// Targets that name no map entrance pass through without a screen.
	Testing::TestHost host;
	EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &, Flow &flow) {
		const uint32 frames = host.frameCount();
		Common::String target = "unset";
		EXPECT_EQ(flow.resolveRoomTransitionTarget("PIT_DOOR", target).getCode(), Common::kNoError);
		EXPECT_EQ(target, "PIT_DOOR");
		EXPECT_EQ(flow.resolveRoomTransitionTarget("", target).getCode(), Common::kNoError);
		EXPECT_EQ(target, "");
		EXPECT_EQ(host.frameCount(), frames);
	}));
}

TEST(QuorvaineFlowRooms, TheHelpAndMenuKeysOpenTheFlowsScreensOverTheRoom) {
	struct Case {
		const char *what;
		int action; // game action at 100 ms; -1: none
		bool timerFired; // START's one-second timer, by the quit at 2.5 s
	};
	const Case cases[] = {
		{ "no screen", -1, true },
		{ "the help screen holds the room's timers", kGameActionHelp, false },
		{ "the room menu does not", kGameActionMenu, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		int code = -1;
		bool fired = false;
		uint32 frames = 0;
		// The screens' fonts and pictures, so that each screen opens.
		GameBuilder game = RoomFlowGame::build();
		addMenuScreens(game);
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			const uint32 start = roomFadeEndMillis(host.millis());
			if (c.action >= 0)
				host.events().addCustomAction(start + 100, c.action);
			host.events().addQuit(start + 2500);
			code = flow.runRoomLoop("START_DOOR").getCode();
			frames = flow.getRoomRunner().getFramesRun();
			fired = engine.getScript()->getFlagValue("QUICK_FIRED");
		}));
		EXPECT_EQ(code, 0);
		EXPECT_EQ(fired, c.timerFired);
		// While a screen is up the room's own frames stand still.
		if (c.action >= 0) {
			EXPECT_LT(frames, 20u);
		} else {
			EXPECT_GT(frames, 100u);
		}
	}
}

TEST(QuorvaineFlowRooms, TheStartUpProbeMovesOnlyThePointerAndPutsThePlayerBack) {
	struct Case {
		const char *what;
		const char *setting; // "quorvaine_debug_probe_startup_room"; null: not set
		Common::Point mouse; // where the flow's pointer is when the room runs
	};
	// The crate is the only object the room's hit test finds: its centre is the hotspot.
	const Common::Point crateCentre(RoomFlowGame::kCrateLeft + (RoomFlowGame::kCrateWidth - 1) / 2,
	                                200 + (RoomFlowGame::kCrateHeight - 1) / 2);
	const Case cases[] = {
		{ "not set", nullptr, Common::Point(320, 200) },
		{ "off", "false", Common::Point(320, 200) },
		{ "on", "true", crateCentre },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Common::Point mouse;
		int playerX = -1;
		Testing::TestHost host;
		if (c.setting)
			ConfMan.set("quorvaine_debug_probe_startup_room", c.setting);
		EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
			EXPECT_EQ(shouldRunStartupRoomProbe(), c.setting && !strcmp(c.setting, "true"));
			host.events().addQuit(roomFadeEndMillis(host.millis()) + 100);
			EXPECT_EQ(flow.runRoomLoop("YARD_DOOR").getCode(), Common::kNoError);
			mouse = flow.getMousePos();
			const Common::Rect r = engine.getRuntimeEntities()->findSceneEntityByName("PLAYER")->getScreenRect();
			playerX = (r.left + r.right) / 2;
		}));
		EXPECT_EQ(mouse, c.mouse);
		EXPECT_EQ(playerX, 100); // the entrance spot
	}
}

TEST(QuorvaineFlowRooms, ScriptedDialoguesApplyTheQueuedResultThenTheFollowUp) {
	struct Case {
		const char *what;
		bool queueNested; // the conversation queued a result that handled its own follow-up
		bool queueRoomChange;
		bool followUpRan;
		const char *pendingTarget;
	};
	const Case cases[] = {
		{ "nothing queued: the follow-up runs", false, false, true, "" },
		{ "a queued result that ran its own follow-up", true, false, false, "" },
		{ "a queued room change", false, true, false, "YARD" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		EXPECT_EQ(0, runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			CommandRecord follow;
			follow.tag = "FOLLOW";
			follow.opcode = "SET_FLAG";
			follow.argument1 = "DAY_FLAG";
			follow.argument2 = "F";
			arena.script.commands.push_back(follow);
			InteractionResult queued;
			queued.nestedActionHandled = c.queueNested;
			queued.stateChanged = true;
			if (c.queueRoomChange) {
				queued.nextRoom = "YARD";
				queued.transitionKind = InteractionResult::kTransitionRoomChange;
			}
			if (c.queueNested || c.queueRoomChange)
				flow.queueDialogueInteraction(queued);
			// A character the town does not know has no conversation: a warning, then the rest.
			Testing::WarningLog warnings("Quorvaine:");
			bool changed = false;
			EXPECT_EQ(arena.interaction.runScriptedDialogue("NOBODY", "", "FOLLOW", changed).getCode(),
			          Common::kNoError);
			ASSERT_FALSE(warnings.messages.empty());
			EXPECT_STREQ(warnings.messages[0].c_str(),
			             "Quorvaine: unresolved startup dialogue npc 'NOBODY' while processing room dialogue");
			EXPECT_EQ(changed, c.queueRoomChange);
			EXPECT_EQ(arena.pendingTarget, c.pendingTarget);
			EXPECT_EQ(arena.script.getFlagValue("DAY_FLAG"), !c.followUpRan);
			InteractionResult left;
			EXPECT_FALSE(flow.takeQueuedDialogueInteraction(left));
		}));
	}
}

// Writes slot 1 as a game saved standing in the cellar, which only disc 3's town has.
void saveInTheCellar(QuorvaineEngine &engine, Flow &flow) {
	ASSERT_EQ(flow.showCdChangePrompt(3).getCode(), Common::kNoError);
	engine.captureCurrentSaveRoomState("CELLAR_DOOR", "CELLAR", 320, 300, 50, 0, 3, "");
	EXPECT_EQ(engine.saveGameState(1, "cellar").getCode(), Common::kNoError);
	ASSERT_EQ(flow.showCdChangePrompt(1).getCode(), Common::kNoError);
	engine.clearCurrentSaveRoomState();
}

TEST(QuorvaineFlowRooms, RequestsFromOutsideRedirectTheRunningRooms) {
	struct Case {
		const char *what;
		bool inCloseup; // made while the close-up over START is up
		std::function<void(QuorvaineEngine &, Flow &)> request;
		int code;
		const char *history;
		int discAfter;
		bool flagBack; // the flag cleared while playing is set again (the save was made before)
	};
	const Case cases[] = {
		{ "debug room change", false, [](QuorvaineEngine &, Flow &f) { f.requestDebugRoomChange("YARD", 1); }, 0,
		  "START,YARD", 1, false },
		{ "debug room change from inside a close-up", true,
		  [](QuorvaineEngine &, Flow &f) { f.requestDebugRoomChange("YARD", 1); }, 0, "START,CLOSET,YARD", 1, false },
		{ "debug room change to a room of another disc", false,
		  [](QuorvaineEngine &, Flow &f) { f.requestDebugRoomChange("CELLAR", 3); }, 0, "START,CELLAR", 3, false },
		{ "debug room change to a room no town has", false,
		  [](QuorvaineEngine &, Flow &f) { f.requestDebugRoomChange("NOWHERE", 1); }, Common::kReadingFailed, "START",
		  1, false },
		{ "new game from a menu", false, [](QuorvaineEngine &, Flow &f) { f.requestNewGameRestart(); }, 0,
		  "START,START", 1, true },
		{ "a game loaded while playing", false, [](QuorvaineEngine &e, Flow &) { e.loadGameState(1); }, 0,
		  "START,CELLAR", 3, true },
		{ "a game loaded inside a close-up", true, [](QuorvaineEngine &e, Flow &) { e.loadGameState(1); }, 0,
		  "START,CLOSET,CELLAR", 3, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		LoopRun run;
		TimedCall timed;
		int discAfter = 0;
		bool dayFlag = false;
		EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
			saveInTheCellar(engine, flow);
			engine.getScript()->findRuntimeFlag("DAY_FLAG")->value = false;
			const uint32 start = roomFadeEndMillis(host.millis());
			if (c.inCloseup)
				host.events().addClick(start + 300, 520, 40); // PEEK: the close-up
			timed.at = start + (c.inCloseup ? 2500 : 300);
			timed.call = [&]() { c.request(engine, flow); };
			g_system->getTimerManager()->installTimerProc(&TimedCall::tick, 1000, &timed, "request");
			host.events().addQuit(start + 6000);
			Testing::WarningLog warnings("Quorvaine:");
			run.code = flow.runRoomLoop("START_DOOR").getCode();
			g_system->getTimerManager()->removeTimerProc(&TimedCall::tick);
			run.history = joined(flow.getRoomRunner().getRoomHistory());
			run.depthAfter = flow.getRoomLoopDepth();
			discAfter = engine.getResources()->getCurrentDisc();
			dayFlag = engine.getScript()->getFlagValue("DAY_FLAG");
		}));
		EXPECT_TRUE(timed.done);
		EXPECT_EQ(run.code, c.code);
		EXPECT_EQ(run.history, c.history);
		EXPECT_EQ(run.depthAfter, 0u);
		EXPECT_EQ(discAfter, c.discAfter);
		EXPECT_EQ(dayFlag, c.flagBack);
	}
}

// A game loaded or begun anew inside a close-up is played in rooms of its own, not in more
// close-ups over the room the game it replaced had open: leaving a close-up there (EXIT_CLOSEUP)
// does nothing, as in any room, rather than start that old room again, and the game saves where
// it stands. Nor is the old room's music started again as the close-up is left: the loaded
// game's yard has none, and the new game's START plays its own (started again only when the
// close-up's was playing).
TEST(QuorvaineFlowRooms, AGameLoadedOrBegunInsideACloseUpIsNoCloseUp) {
	struct Case {
		const char *what;
		bool inCloseup; // while the close-up over START is up
		bool newGame;   // a new game from the room menu, else slot 1 (saved in the yard) loaded
		const char *history;
		const char *room; // where the game then stands
		uint musicStarted;
	};
	const Case cases[] = {
		{ "a game loaded while playing", false, false, "START,YARD", "YARD", 0 },
		{ "a game loaded inside a close-up", true, false, "START,CLOSET,YARD", "YARD", 0 },
		{ "a new game while playing", false, true, "START,START", "START", 0 },
		{ "a new game inside a close-up", true, true, "START,CLOSET,START", "START", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TownScriptBuilder town = RoomLoopGame::town();
		for (const char *room : { "YARD", "START" })
			town.line(Common::String::format("0 0 40 40 0 0 OBJECT %s %s_BACK_HS \"\" \"\" e2 \"\" e1 \"\" T T BACK Back", room, room));
		GameBuilder game = RoomFlowGame::build(town);
		for (const char *music : { "CD1/MUSIC/START.WAV", "CD1/MUSIC/CLOSET.WAV" }) {
			game.remove(music);
			game.addFile(music, writeWav16(Common::Array<int16>(22050, 700), 22050));
		}
		Testing::TestHost host;
		TimedCall timed;
		Common::String history, room;
		uint loopDepth = 0;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			engine.captureCurrentSaveRoomState("YARD_DOOR", "YARD", 100, 350, 25, 0, 1, "");
			ASSERT_EQ(engine.saveGameState(1, "yard").getCode(), Common::kNoError);
			engine.clearCurrentSaveRoomState();
			const uint32 start = roomFadeEndMillis(host.millis());
			if (c.inCloseup)
				host.events().addClick(start + 300, 520, 40); // PEEK: the close-up
			timed.at = start + 2500;
			timed.call = [&]() {
				if (c.newGame)
					flow.requestNewGameRestart();
				else
					engine.loadGameState(1);
			};
			g_system->getTimerManager()->installTimerProc(&TimedCall::tick, 1000, &timed, "request");
			// The EXIT_CLOSEUP hotspot of the room the game then stands in.
			host.events().addClick(start + 6000, 20, 20);
			TimedCall probe;
			probe.at = start + 8000;
			probe.call = [&]() {
				loopDepth = flow.getRoomLoopDepth();
				room = engine.getCurrentSaveRoomState().roomName;
			};
			g_system->getTimerManager()->installTimerProc(&TimedCall::tick, 1000, &probe, "probe");
			host.events().addQuit(start + 9000);
			flow.runRoomLoop("START_DOOR");
			g_system->getTimerManager()->removeTimerProc(&TimedCall::tick);
			history = joined(flow.getRoomRunner().getRoomHistory());
		}));
		uint musicStarted = 0;
		for (const Testing::PlayedSound &s : host.playedSounds())
			if (s.type == Audio::Mixer::kMusicSoundType && s.atMillis >= timed.at)
				musicStarted++;
		EXPECT_TRUE(timed.done);
		EXPECT_STREQ(history.c_str(), c.history);
		EXPECT_STREQ(room.c_str(), c.room);
		EXPECT_EQ(musicStarted, c.musicStarted);
		EXPECT_EQ(loopDepth, 1u);
	}
}

// The hall, whose PIT_HS leads to the pit, plays FILM.FST as it is left and then runs `then`.
void addHallLeftByAMovie(TownScriptBuilder &town, const char *then) {
	town.line("0 100 200 400 0 100 ROOM HALL \"\" x y z GRAPHIC/PAL/CLOSET.PAL F \"\" HALL_EXIT");
	town.line("100 350 25 ENTRANCE RIGHT HALL HALL_DOOR");
	town.line(Common::String::format("0 0 639 479 0 0 OBJECT HALL HALL_BG %s \"\" e2 \"\" e1 \"\" F T \"\" \"\"",
	                                 SampleTown::kClosetSprite));
	town.line("400 20 440 60 0 0 OBJECT HALL PIT_HS \"\" \"\" e2 \"\" e1 \"\" T T TO_PIT Pit");
	town.line("COMMAND TO_PIT CHANGE_ROOM PIT_DOOR \"\" \"\"");
	town.line(Common::String::format("COMMAND HALL_EXIT GOFLIC GRAPHIC/FST/FILM.FST \"\" \"\" %s", then));
}

// A movie of `frames` frames of one grey, at 10 frames a second.
Common::Array<byte> greyFilm(uint32 frames) {
	FstMovieData movie;
	movie.width = 64;
	movie.height = 32;
	FstFrameEncoder encoder(movie.width, movie.height);
	byte palette6[768];
	memset(palette6, 32, sizeof(palette6));
	const Common::Array<byte> pixels(movie.width * movie.height, 5);
	for (uint32 i = 0; i < frames; i++) {
		FstFrameData frame;
		frame.video = encoder.encode(pixels, i == 0 ? palette6 : nullptr);
		movie.frames.push_back(frame);
	}
	return writeFst(movie);
}

// A game loaded through the host's menu while a click's movie, text, disc prompt (before a room
// change or a close-up) or town map is up, while the movie of the commands a room runs as it is
// left or of the player's death plays, or while the room fades out for the next, takes over: what the click or the room still had to
// do after them belongs to the game that was left, and never runs over the loaded one; nor does
// a click that comes in the same pass of events as the load, on the room that is being left. A
// text or prompt left up, a room's exit prompt among them, goes with the load.
TEST(QuorvaineFlowRooms, AGameLoadedWhileAClickOrARoomExitIsUnderWayTakesOver) {
	const Common::Point film(420, 40), note(320, 40), mark(220, 40), pit(420, 40), disc(120, 40), map(590, 50), lodge(520, 460), death(40, 40);
	const Common::Point peek(40, 120), away(320, 300), pitOnMap(150, 150), none(-1, -1);
	struct Case {
		const char *what;
		const char *entrance; // where the room loop starts
		Common::Point spot;   // the hotspot clicked
		uint32 clickAt;       // after the room faded in
		Common::Point then;   // clicked 4.5 s after the room faded in (none: no click)
		uint32 loadAt;        // 0: no load
		const char *history;
		// What the click or the room it left still had to do was done: the click's follow-up,
		// the exit commands of the room left, or the game-over menu after a death movie.
		bool finished;
	};
	const Case cases[] = {
		{ "a movie played out", "START_DOOR", film, 300, away, 0, "START", true },
		{ "a text put away", "START_DOOR", note, 300, away, 0, "START", true },
		{ "a room's exit movie played out", "HALL_DOOR", pit, 300, away, 0, "HALL,PIT", true },
		{ "a mark made", "START_DOOR", mark, 300, away, 0, "START", true },
		{ "a disc prompt answered", "START_DOOR", disc, 300, away, 0, "START,CLOSET", true },
		{ "a game loaded during the movie", "START_DOOR", film, 300, away, 1500, "START,CELLAR", false },
		{ "a game loaded during the text", "START_DOOR", note, 300, away, 1500, "START,CELLAR", false },
		{ "a game loaded during the text, left up", "START_DOOR", note, 300, none, 1500, "START,CELLAR", false },
		{ "a game loaded during a room's exit movie", "HALL_DOOR", pit, 300, away, 1500, "HALL,CELLAR", false },
		{ "a room's exit disc prompt answered", "VAULT_DOOR", pit, 300, away, 0, "VAULT,PIT", true },
		{ "a game loaded during a room's exit disc prompt", "VAULT_DOOR", pit, 300, none, 1500, "VAULT,CELLAR", false },
		{ "a click with the load", "START_DOOR", mark, 1500, away, 1500, "START,CELLAR", false },
		{ "a game loaded during a disc prompt", "START_DOOR", disc, 300, away, 1500, "START,CELLAR", false },
		{ "a game loaded during a disc prompt, left up", "START_DOOR", disc, 300, none, 1500, "START,CELLAR", false },
		{ "a close-up's disc prompt answered", "START_DOOR", peek, 300, away, 0, "START,CLOSET", true },
		{ "a game loaded during a close-up's disc prompt", "START_DOOR", peek, 300, away, 1500, "START,CELLAR", false },
		{ "a town map answered", "GARDEN_DOOR", map, 300, pitOnMap, 0, "GARDEN,PIT", true },
		{ "a room entered", "START_DOOR", lodge, 300, away, 0, "START,LODGE", true },
		{ "a death movie played out", "START_DOOR", death, 300, away, 0, "START", true },
		{ "a game loaded during the town map", "GARDEN_DOOR", map, 300, pitOnMap, 1500, "GARDEN,CELLAR", false },
		{ "a game loaded while the room fades out", "START_DOOR", lodge, 300, away, 500, "START,CELLAR", false },
		{ "a game loaded during a death movie", "START_DOOR", death, 300, away, 1500, "START,CELLAR", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TownScriptBuilder town = RoomLoopGame::town();
		town.line("400 20 440 60 0 0 OBJECT START FILM_HS \"\" \"\" e2 \"\" e1 \"\" T T FILM Film");
		town.line("COMMAND FILM GOFLIC GRAPHIC/FST/FILM.FST \"\" \"\" FINISH");
		town.line("300 20 340 60 0 0 OBJECT START NOTE_HS \"\" \"\" e2 \"\" e1 \"\" T T NOTE Note");
		town.line("COMMAND NOTE SHOW_TEXT KEY_IDENT \"\" \"\" FINISH");
		// A hotspot that asks for the first disc, then leads to the closet (START's exit commands
		// set LEFT_START).
		town.line("100 20 140 60 0 0 OBJECT START DISC_HS \"\" \"\" e2 \"\" e1 \"\" T T DISC Disc");
		town.line("COMMAND DISC CHANGE_CD 1 \"\" \"\" EXIT");
		// One that asks for the first disc, then opens the close-up over START.
		town.line("20 100 60 140 0 0 OBJECT START CDPEEK_HS \"\" \"\" e2 \"\" e1 \"\" T T CDPEEK Peek");
		town.line("COMMAND CDPEEK CHANGE_CD 1 \"\" \"\" PEEK");
		town.line("200 20 240 60 0 0 OBJECT START MARK_HS \"\" \"\" e2 \"\" e1 \"\" T T FINISH Mark");
		// The hall plays a movie as it is left for the pit.
		addHallLeftByAMovie(town, "FINISH");
		// The vault asks for the first disc as it is left for the pit (its commands then run
		// before the prompt shows).
		town.line("0 100 200 400 0 100 ROOM VAULT \"\" x y z GRAPHIC/PAL/CLOSET.PAL F \"\" VAULT_EXIT");
		town.line("100 350 25 ENTRANCE RIGHT VAULT VAULT_DOOR");
		town.line(Common::String::format("0 0 639 479 0 0 OBJECT VAULT VAULT_BG %s \"\" e2 \"\" e1 \"\" F T \"\" \"\"",
		                                 SampleTown::kClosetSprite));
		town.line("400 20 440 60 0 0 OBJECT VAULT VAULT_PIT_HS \"\" \"\" e2 \"\" e1 \"\" T T TO_PIT Pit");
		town.line("COMMAND VAULT_EXIT CHANGE_CD 1 \"\" \"\" FINISH");
		// The garden's map hotspot opens the town map; leaving the garden finishes.
		town.line("0 100 200 400 0 100 ROOM GARDEN \"\" x y z GRAPHIC/PAL/CLOSET.PAL F \"\" FINISH");
		town.line("100 350 25 ENTRANCE RIGHT GARDEN GARDEN_DOOR");
		town.line(Common::String::format("0 0 639 479 0 0 OBJECT GARDEN GARDEN_BG %s \"\" e2 \"\" e1 \"\" F T \"\" \"\"",
		                                 SampleTown::kClosetSprite));
		town.line("560 20 620 80 0 0 OBJECT GARDEN MAP2_HS \"\" \"\" e2 \"\" e1 \"\" T T TO_MAP Map");
		// Entering the lodge finishes.
		town.line("0 100 200 400 0 100 ROOM LODGE \"\" x y z GRAPHIC/PAL/CLOSET.PAL F FINISH \"\"");
		town.line("100 350 25 ENTRANCE RIGHT LODGE LODGE_DOOR");
		town.line(Common::String::format("0 0 639 479 0 0 OBJECT LODGE LODGE_BG %s \"\" e2 \"\" e1 \"\" F T \"\" \"\"",
		                                 SampleTown::kClosetSprite));
		town.line("500 440 540 479 0 0 OBJECT START LODGE_HS \"\" \"\" e2 \"\" e1 \"\" T T TO_LODGE Lodge");
		town.line("COMMAND TO_LODGE CHANGE_ROOM LODGE_DOOR \"\" \"\"");
		town.line("20 20 60 60 0 0 OBJECT START DEATH_HS \"\" \"\" e2 \"\" e1 \"\" T T DEATH Death");
		town.line("COMMAND DEATH GODEATHFLIC GRAPHIC/FST/FILM.FST \"\" \"\"");
		town.line("COMMAND FINISH SET_FLAG CLICK_FINISHED T \"\" \"\"");
		GameBuilder game = RoomFlowGame::build(town);
		// On both discs: the movie can be played after the load to the cellar's disc.
		for (const char *disc : { "CD1", "CD3" })
			game.addFile(Common::String(disc) + "/GRAPHIC/FST/FILM.FST", greyFilm(30));
		for (const char *name : { "GRAPHIC/OTHER/CD1.BM", "GRAPHIC/PAL/CD1.PAL" }) {
			ArchiveMember m;
			m.name = name;
			m.data = Common::String(name).hasSuffix(".BM") ? writeSolidBm(640, 480, 3) : rampPalette();
			game.addArchiveMember(1, '1', m);
		}
		Testing::TestHost host;
		int code = -1;
		Common::String history;
		bool finished = false;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			saveInTheCellar(engine, flow);
			ConfMan.setBool("show_cd_change_prompts", true);
			const uint32 start = roomFadeEndMillis(host.millis());
			// The host's menu (Ctrl+F5) loads the last slot; a click due at the same moment
			// comes after it.
			if (c.loadAt) {
				const uint32 at = start + c.loadAt;
				ASSERT_TRUE(host.events().parse(Common::String::format(
					"%u key ctrl+286\n%u dialog press GlobalMenu.Load\n%u dialog key 279\n%u dialog key 13\n", at, at, at, at)));
			}
			host.events().addClick(start + c.clickAt, c.spot.x, c.spot.y);
			// The movie runs 3 s; a click a while after the load puts the text or the prompt away,
			// or picks the pit on the town map.
			if (c.then.x >= 0)
				host.events().addClick(start + 4500, c.then.x, c.then.y);
			host.events().addQuit(start + 9000);
			code = flow.runRoomLoop(c.entrance).getCode();
			history = joined(flow.getRoomRunner().getRoomHistory());
			finished = engine.getScript()->getFlagValue("CLICK_FINISHED") || engine.getScript()->getFlagValue("LEFT_START") ||
			           flow.hasPendingGameOverReturn();
			ConfMan.setBool("show_cd_change_prompts", false);
		}));
		EXPECT_EQ(code, 0);
		EXPECT_EQ(history, c.history);
		EXPECT_EQ(finished, c.finished);
	}
}

// A room change made in a close-up runs the close-up's exit commands first; a game loaded through
// the host's menu while they play (the close-up's exit movie) takes over, and the room change
// goes with the game that was left: none is kept for the loaded game, whose next close-up would
// otherwise end as it opened and lead to the room the old game was leaving for.
TEST(QuorvaineFlowRooms, AGameLoadedDuringACloseupsExitMovieKeepsNoRoomChange) {
	TownScriptBuilder town = RoomLoopGame::town();
	// The hall, a close-up over START, plays a movie as it is left for the pit.
	town.line("400 20 440 60 0 0 OBJECT START HALLPEEK_HS \"\" \"\" e2 \"\" e1 \"\" T T HALLPEEK Hall");
	town.line("COMMAND HALLPEEK CLOSEUP HALL_DOOR \"\" \"\"");
	addHallLeftByAMovie(town, "\"\"");
	GameBuilder game = RoomFlowGame::build(town);
	for (const char *disc : { "CD1", "CD3" })
		game.addFile(Common::String(disc) + "/GRAPHIC/FST/FILM.FST", greyFilm(30));
	Testing::TestHost host;
	Common::String history;
	bool pendingInTheLoadedGame = true;
	uint32 depthInTheLoadedGame = 0;
	TimedCall probe;
	EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
		saveInTheCellar(engine, flow);
		const uint32 start = roomFadeEndMillis(host.millis());
		host.events().addClick(start + 300, 420, 40);  // into the hall's close-up
		host.events().addClick(start + 3000, 420, 40); // to the pit: the hall's exit movie plays
		const uint32 at = start + 4000;                // the host's menu loads the cellar
		ASSERT_TRUE(host.events().parse(Common::String::format(
			"%u key ctrl+286\n%u dialog press GlobalMenu.Load\n%u dialog key 279\n%u dialog key 13\n", at, at, at, at)));
		probe.at = start + 9000;
		probe.call = [&]() {
			pendingInTheLoadedGame = flow.hasPendingCloseupRoomChange();
			depthInTheLoadedGame = flow.getRoomLoopDepth();
		};
		g_system->getTimerManager()->installTimerProc(&TimedCall::tick, 1000, &probe, "probe");
		host.events().addQuit(start + 10000);
		flow.runRoomLoop("START_DOOR");
		g_system->getTimerManager()->removeTimerProc(&TimedCall::tick);
		history = joined(flow.getRoomRunner().getRoomHistory());
	}));
	EXPECT_TRUE(probe.done);
	EXPECT_EQ(history, "START,HALL,CELLAR");
	EXPECT_EQ(depthInTheLoadedGame, 1u);
	EXPECT_FALSE(pendingInTheLoadedGame);
}

TEST(QuorvaineFlowRooms, RunStartsANewGameAtStartOrTheSavedRoomOnItsDisc) {
	struct Case {
		const char *what;
		bool loadSave; // the launcher names a slot saved in the disc-3 cellar
		const char *history;
		int disc;
	};
	const Case cases[] = {
		{ "new game", false, "START", 1 },
		{ "saved game of a room only disc 3 has", true, "CELLAR", 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const GameBuilder game = RoomFlowGame::build();
		if (c.loadSave) {
			// A first run writes the save in slot 1 while standing in the cellar.
			EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
				saveInTheCellar(engine, flow);
			}));
			ConfMan.setInt("save_slot", 1);
		}
		Common::String history;
		int disc = 0;
		bool runtimeReset = false;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			// The real run of the flow from here on.
			Flow::setRunHandler(nullptr, nullptr);
			FlagRecord *day = engine.getScript()->findRuntimeFlag("DAY_FLAG");
			if (day)
				day->value = false;
			host.events().addQuit(host.millis() + 4000);
			EXPECT_EQ(flow.run().getCode(), Common::kNoError);
			history = joined(flow.getRoomRunner().getRoomHistory());
			disc = engine.getResources()->getCurrentDisc();
			day = engine.getScript()->findRuntimeFlag("DAY_FLAG");
			runtimeReset = day && day->value;
			EXPECT_EQ(flow.getRoomLoopDepth(), 0u);
		}));
		EXPECT_EQ(history, c.history);
		EXPECT_EQ(disc, c.disc);
		// A new game starts from the town's own state; a loaded one keeps the saved state.
		EXPECT_EQ(runtimeReset, !c.loadSave);
	}
}

// A game loaded through the host's menu while the start of a new game shows its quick tips is
// the game played, at once: the saved room with the saved state, not a new game, and the tips
// go, whether or not the player puts them away.
TEST(QuorvaineFlowRooms, AGameLoadedWhileTheQuickTipsAreUpIsPlayedAsSaved) {
	struct Case {
		const char *what;
		bool load;
		bool escape; // half a second after the load, Escape (which puts the tips away)
	};
	const Case cases[] = {
		{ "new game", false, true },
		{ "loaded", true, true },
		{ "loaded, the tips left alone", true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const bool load = c.load;
		Testing::TestHost host;
		GameBuilder game = RoomFlowGame::build();
		ScreensGame::addCursor(game);
		ScreensGame::addQuickTips(game, "Walk around.\n");
		// A first run saves in the cellar with the day over (the town starts with it set).
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			engine.getScript()->findRuntimeFlag("DAY_FLAG")->value = false;
			saveInTheCellar(engine, flow);
		}));
		Common::String history;
		bool day = false;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			Flow::setRunHandler(nullptr, nullptr);
			engine.getScript()->setQuickTipsEnabled(true);
			const uint32 at = host.millis() + 1500;
			if (load) {
				ASSERT_TRUE(host.events().parse(Common::String::format(
					"%u key ctrl+286\n%u dialog press GlobalMenu.Load\n%u dialog key 279\n%u dialog key 13\n", at, at, at, at)));
			}
			if (c.escape)
				host.events().addKey(at + 500, Common::KEYCODE_ESCAPE);
			host.events().addQuit(at + 4000);
			EXPECT_EQ(flow.run().getCode(), Common::kNoError);
			history = joined(flow.getRoomRunner().getRoomHistory());
			day = engine.getScript()->getFlagValue("DAY_FLAG");
		}));
		EXPECT_EQ(history, load ? "CELLAR" : "START");
		EXPECT_EQ(day, !load);
	}
}

// A game loaded through the host's menu while a screen of the game's own menu is open over the
// room closes it: the loaded game is set up at once, not once the player has put the screen
// away, and what is typed after the load never reaches the screen of the game that was left.
TEST(QuorvaineFlowRooms, AGameLoadedWhileTheGamesMenuIsUpClosesIt) {
	struct Case {
		const char *what;
		int downs; // from the room menu's first item, then Return; -1: the room menu itself
		bool load;
		const char *history;
	};
	const Case cases[] = {
		{ "the room menu left up", -1, false, "START" },
		{ "the save screen left up", 1, false, "START" },
		{ "a game loaded while the room menu is up", -1, true, "START,CELLAR" },
		{ "a game loaded while the save screen is up", 1, true, "START,CELLAR" },
		{ "a game loaded while the load screen is up", 2, true, "START,CELLAR" },
		{ "a game loaded while the options are up", 3, true, "START,CELLAR" },
		{ "a game loaded while the help is up", 4, true, "START,CELLAR" },
		{ "a game loaded while the quit prompt is up", 5, true, "START,CELLAR" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		Common::String history;
		// The screens the menu opens, so that each row's screen is up when the game is loaded.
		GameBuilder game = RoomFlowGame::build();
		addMenuScreens(game);
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			saveInTheCellar(engine, flow);
			const uint32 start = roomFadeEndMillis(host.millis());
			host.events().addKey(start + 300, Common::KEYCODE_ESCAPE);
			for (int i = 0; i < c.downs; i++)
				host.events().addKey(start + 600 + 100 * i, Common::KEYCODE_DOWN);
			if (c.downs >= 0)
				host.events().addKey(start + 1300, Common::KEYCODE_RETURN);
			const uint32 at = start + 2000;
			if (c.load) {
				ASSERT_TRUE(host.events().parse(Common::String::format(
					"%u key ctrl+286\n%u dialog press GlobalMenu.Load\n%u dialog key 279\n%u dialog key 13\n", at, at, at, at)));
			}
			host.events().addQuit(start + 7000);
			EXPECT_EQ(flow.runRoomLoop("START_DOOR").getCode(), Common::kNoError);
			history = joined(flow.getRoomRunner().getRoomHistory());
		}));
		EXPECT_STREQ(history.c_str(), c.history);
	}
}

// The demo edition's pages give way to a game loaded through the host's menu while they show:
// the introduction goes before its time (its movie unplayed), and the closing slides end the
// demo for the game that was playing, not for the loaded one, which is played on.
TEST(QuorvaineFlowRooms, TheDemoPagesGiveWayToAGameLoadedWhileTheyShow) {
	struct Case {
		const char *what;
		bool ending;
		bool load;
		bool quits;
		bool beforeItsTime; // the introduction returned before its page's time
	};
	const Case cases[] = {
		{ "the introduction", false, false, false, false },
		{ "a game loaded during the introduction", false, true, false, true },
		{ "the closing slides", true, false, true, false },
		{ "a game loaded during the closing slides", true, true, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		GameBuilder game = RoomFlowGame::build();
		ScreensGame::addCursor(game);
		ScreensGame::addDemoScreens(game);
		bool quits = false, pending = false;
		uint32 took = 0;
		EXPECT_EQ(0, runInsideEngine(host, game, [&](QuorvaineEngine &engine, Flow &flow) {
			saveInTheCellar(engine, flow);
			const uint32 start = host.millis();
			const uint32 at = start + 1500;
			if (c.load) {
				ASSERT_TRUE(host.events().parse(Common::String::format(
					"%u key ctrl+286\n%u dialog press GlobalMenu.Load\n%u dialog key 279\n%u dialog key 13\n", at, at, at, at)));
			}
			host.events().addQuit(start + 60000);
			EXPECT_EQ((c.ending ? flow.runDemoEnding() : flow.runDemoIntroduction()).getCode(), Common::kNoError);
			took = host.millis() - start;
			quits = Engine::shouldQuit();
			pending = engine.hasPendingLoadedSaveRoomState();
		}));
		EXPECT_EQ(quits, c.quits);
		EXPECT_EQ(pending, c.load);
		if (!c.ending) {
			EXPECT_EQ(took < kDemoIntroMillis, c.beforeItsTime) << took;
		}
	}
}

TEST(QuorvaineFlowRooms, RunShowsTheMainMenuWhenTheRoomsReturnToIt) {
	struct Case {
		const char *what;
		bool menuReturn; // asked for while START runs
		bool roomShownLast;
	};
	const Case cases[] = {
		{ "the rooms end with the quit", false, true },
		{ "a main-menu return", true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		TimedCall timed;
		bool pendingAfter = true;
		Common::String history;
		EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &, Flow &flow) {
			Flow::setRunHandler(nullptr, nullptr);
			const uint32 start = roomFadeEndMillis(host.millis());
			if (c.menuReturn) {
				timed.at = start + 300;
				timed.call = [&]() { flow.requestMainMenuReturn(); };
				g_system->getTimerManager()->installTimerProc(&TimedCall::tick, 1000, &timed, "menu return");
			}
			host.events().addQuit(start + 2500);
			EXPECT_EQ(flow.run().getCode(), Common::kNoError);
			g_system->getTimerManager()->removeTimerProc(&TimedCall::tick);
			pendingAfter = flow.hasPendingMainMenuReturn();
			history = joined(flow.getRoomRunner().getRoomHistory());
		}));
		EXPECT_EQ(history, "START");
		EXPECT_FALSE(pendingAfter);
		// The room's small background picture (colour 2) fills the top left while it shows.
		const Backends::RGBFrame &last = host.lastFrame();
		const uint32 roomColour = (uint32)last.palette[2 * 3] << 16 | (uint32)last.palette[2 * 3 + 1] << 8 |
		                          last.palette[2 * 3 + 2];
		EXPECT_EQ(last.pixel(10, 10) == roomColour, c.roomShownLast);
	}
}

// A room with a great many objects, as a damaged save can give it: each is checked against
// those queued before it for a second copy.
TEST(QuorvaineFlowRooms, ARoomWithVeryManyObjectsQueuesEachOnce) {
	Testing::TestHost host;
	EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ResourceManager &resources = *engine.getResources();
		RoomSetupState setup;
		ASSERT_TRUE(script.resolveRoomSetupStateByRoomName("START", setup, resources));
		const uint32 before = setup.roomObjects.size();
		const uint32 added = 120000;
		ObjectRecord o;
		o.owner = "START";
		o.visible = true;
		for (uint32 i = 0; i < added; i++) {
			o.id = Common::String::format("EXTRA_%u", i);
			setup.roomObjects.push_back(o);
		}
		o.id = "extra_7"; // a second copy, in other letters
		o.owner = "start";
		setup.roomObjects.push_back(o);
		SceneState scene;
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, resources, scene));
		uint32 extras = 0;
		for (const ObjectRecord &q : scene.objects)
			extras += q.id.hasPrefixIgnoreCase("EXTRA_") ? 1 : 0;
		EXPECT_EQ(added, extras);
		EXPECT_LE(scene.objects.size(), before + added);
	}));
}

TEST(QuorvaineFlowRooms, PopulationKeepsThePlayerActorFromRoomToRoom) {
	Testing::TestHost host;
	EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		ResourceManager &resources = *engine.getResources();
		EntityManager &manager = *engine.getRuntimeEntities();
		auto enter = [&](const char *target, bool byName, SceneState &scene) {
			RoomSetupState setup;
			ASSERT_TRUE(byName ? script.resolveRoomSetupStateByRoomName(target, setup, resources)
			                   : script.resolveRoomSetupState(target, setup, resources));
			ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, resources, scene));
			ASSERT_TRUE(flow.populateRoomSceneEntities(scene.setup, scene.objects, scene.anims));
		};
		struct Step {
			const char *what;
			const char *target;
			bool byName;
			bool player;     // the room has a player actor
			bool samePlayer; // and it is the one of the room before
		};
		const Step steps[] = {
			{ "first room", "YARD_DOOR", false, true, false },
			{ "next room with an entrance", "PIT_DOOR", false, true, true },
			{ "close-up by name", "CLOSET", true, false, false },
			{ "a room after the close-up", "YARD_DOOR", false, true, false },
		};
		Entity *previous = nullptr;
		for (const Step &s : steps) {
			SCOPED_TRACE(s.what);
			SceneState scene;
			enter(s.target, s.byName, scene);
			Entity *player = manager.findSceneEntityByName("PLAYER");
			EXPECT_EQ(player != nullptr, s.player);
			if (player && previous) {
				EXPECT_EQ(player == previous, s.samePlayer);
			}
			if (player) {
				EXPECT_EQ(player->getClassId(), kEntityClassPlayer);
				EXPECT_EQ(player->getCurrentFrame(), Player::resolveFacingFrame(scene.setup.spawnFacing));
				const Common::Rect r = player->getScreenRect();
				EXPECT_EQ(r.bottom, scene.setup.spawnY);
				EXPECT_EQ((r.left + r.right) / 2, scene.setup.spawnX);
			}
			previous = player;
		}

		// A global timer of the last room keeps its running value; the rest come from records.
		SceneState start;
		RoomSetupState setup;
		ASSERT_TRUE(script.resolveRoomSetupState("START_DOOR", setup, resources));
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, resources, start));
		ASSERT_GE(start.setup.roomTimers.size(), 2u);
		const TimerRecord &kept = start.setup.roomTimers[0];
		const TimerRecord &fresh = start.setup.roomTimers[1];
		manager.spawnSceneTimerEntity(kept.name, kept.initial, 7, true, false, true);
		manager.spawnSceneTimerEntity(fresh.name, fresh.initial, 7, true, false, false);
		ASSERT_TRUE(flow.populateRoomSceneEntities(start.setup, start.objects, start.anims));
		EXPECT_EQ(manager.findSceneEntityByName(kept.name)->getTimerCurrentValue(), 7);
		EXPECT_EQ(manager.findSceneEntityByName(fresh.name)->getTimerCurrentValue(), fresh.current);

		// An entrance spot inside the crate moves the spawn point before the room is drawn.
		SceneState yard;
		ASSERT_TRUE(script.resolveRoomSetupState("YARD_DOOR", setup, resources));
		setup.spawnX = RoomFlowGame::kCrateLeft + RoomFlowGame::kCrateWidth / 2;
		ASSERT_TRUE(SceneEntities::loadRoomSceneResources(setup, resources, yard));
		ASSERT_TRUE(flow.populateRoomSceneEntities(yard.setup, yard.objects, yard.anims));
		EXPECT_NE(yard.setup.spawnX, RoomFlowGame::kCrateLeft + RoomFlowGame::kCrateWidth / 2);
		const Common::Rect placed = manager.findSceneEntityByName("PLAYER")->getScreenRect();
		EXPECT_EQ((placed.left + placed.right) / 2, yard.setup.spawnX);
	}));
}

TEST(QuorvaineFlowRooms, ActorPlacementStandsTheFrameOnItsBottomCentre) {
	struct Case {
		const char *what;
		float extent;
		float depth;
		float anchor; // the depth the actor ends at
	};
	const Case cases[] = {
		{ "no extent", 0.0f, 40.0f, 40.0f },
		{ "negative extent counts as none", -6.0f, 40.0f, 40.0f },
		{ "the anchor lies half the extent nearer, rounded down", 5.0f, 40.0f, 38.0f },
	};
	Testing::TestHost host;
	EXPECT_EQ(0, runInsideEngine(host, RoomFlowGame::build(), [&](QuorvaineEngine &engine, Flow &) {
		RoomSetupState setup;
		// The pointer strip's frames are 8 x 8: the left edge lies 4 left of x.
		Entity *actor = engine.getRuntimeEntities()->spawnSceneActorEntity("A", "1:/GRAPHIC/POINTERS/POINTERS.ABM",
		                                                                   Common::Point(0, 0), 0.0f, 0);
		ASSERT_TRUE(actor);
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			actor->setZExtent(c.extent);
			ASSERT_TRUE(applyRoomActorPlacement(setup, *actor, 100, 300, c.depth, nullptr));
			const Common::Rect r = actor->getScreenRect();
			EXPECT_EQ(r.left, 96);
			EXPECT_EQ(r.bottom, 300);
			EXPECT_FLOAT_EQ(actor->getZ(), c.anchor);
		}
	}));
}

} // End of anonymous namespace
