#include "testing/byte_writer.h"
#include "testing/failing_saves.h"
#include "testing/testing.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"

#include "fixtures/archive_writer.h"
#include "fixtures/fcmp_writer.h"
#include "fixtures/game_builder.h"
#include "fixtures/town_script_builder.h"
#include "quorvaine/detection.h"
#include "quorvaine/flow.h"
#include "quorvaine/metaengine.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/save_game.h"
#include "quorvaine/script/script.h"

#include <functional>
#include <string.h>
#include <gtest/gtest.h>

using namespace QuorvaineFixtures;
using namespace Quorvaine;

namespace {

typedef Common::Array<byte> Bytes;

// Runs the engine on the standard game, with an extra disc 3 whose town has the room ATTIC
// that disc 1 lacks, and runs `body` where the flow would run.
struct SaveRun {
	std::function<void(QuorvaineEngine &, Flow &)> body;
	bool reached = false;
};

Common::Error runBody(Flow &flow, void *refCon) {
	SaveRun &run = *static_cast<SaveRun *>(refCon);
	run.reached = true;
	run.body(flow.getEngine(), flow);
	return Common::kNoError;
}

class SaveGameTest : public Testing::HostFixture {
protected:
	// `disc3Lines` are further records of disc 3's town, `disc1Lines` of disc 1's.
	void runGame(const std::function<void(QuorvaineEngine &, Flow &)> &body,
	             const Common::StringArray &disc3Lines = Common::StringArray(),
	             const Common::StringArray &disc1Lines = Common::StringArray()) {
		GameBuilder game = GameBuilder::standardGame();
		if (!disc1Lines.empty()) {
			TownScriptBuilder disc1 = SampleTown::builder();
			for (const Common::String &line : disc1Lines)
				disc1.line(line.c_str());
			game.addFile("CD1/QUORVAN.SCR", disc1.build());
		}
		TownScriptBuilder disc3;
		for (const Common::String &line : disc3Lines)
			disc3.line(line.c_str());
		disc3.line("0 100 200 400 0 50 ROOM ATTIC MUSIC\\ATTIC.WAV x y z GRAPHIC\\PAL\\ATTIC.PAL F \"\" \"\"");
		disc3.line("0 0 639 479 0 0 OBJECT ATTIC ATTIC_BG GRAPHIC/ROOMS/ATTIC.BM \"\" e2 \"\" e1 \"\" F T \"\" \"\"");
		// The records of disc 3's town that the tests' saves made on disc 1 carry, as a game
		// that played on disc 3 before it changed discs holds them.
		disc3.line("0 0 10 10 0 0 OBJECT ATTIC CHAINSAW GRAPHIC/OBJ/SAW.BM \"\" e2 \"\" e1 \"\" F T \"\" \"\"");
		disc3.line("0 0 10 10 0 0 OBJECT ATTIC ADDED_OBJECT GRAPHIC/OBJ/BOX.BM \"\" e2 \"\" e1 \"\" F T \"\" \"\"");
		disc3.line("10 20 30 12 ANIM ATTIC GRAPHIC/ANIM/FIRE.ABM ADDED_ANIM T T T F F F");
		disc3.line("100 300 40 10 NPC ATTIC GRAPHIC/NPC/BOB.ABM ADDED_NPC \"\" T F \"\" \"\" Added_Npc");
		disc3.line("50 300 20 80 12 3 4 2 9 9 MONSTER START ADDED_MONSTER GRAPHIC/MON/BEAST.ABM e3 e4 e1 e2 LEFT slash "
		           "\"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" F T \"\" \"\" 600");
		disc3.line("500 TIMER ADDED_TIMER ATTIC \"\" T F F");
		disc3.line("0 400 100 480 0 50 REGION ADDED_REGION BACK ATTIC \"\" T T");
		// Disc 3 has its own texts and town.
		for (const GameFile &f : GameBuilder::standardGame().files())
			if (f.path.hasPrefixIgnoreCase("CD1/") && !f.path.contains("INDEX") && !f.path.contains(".DAT") &&
			    !f.path.contains(".SCR"))
				game.addFile("CD3/" + Common::String(f.path.c_str() + 4), f.bytes);
		game.addFile("CD3/QUORVAN.SCR", disc3.build());
		ArchiveMember marker;
		marker.name = "DISC3.TXT";
		marker.data = Bytes((const byte *)"3", 1);
		game.addArchiveMember(3, '1', marker);
		// Music of the attic, on disc 3 only.
		ArchiveMember attic;
		attic.name = "SOUND/MUSIC/ATTIC.CMP";
		attic.data = writeFcmp(Bytes(300, 0x17), 11025, 16);
		game.addArchiveMember(3, '1', attic);
		ASSERT_TRUE(game.writeTo(host()));
		_saves = new Testing::FailingSaves(host().saveDir());
		host().system().setSaveFileManager(_saves);

		SaveRun run;
		run.body = [&](QuorvaineEngine &engine, Flow &flow) {
			DialogueSharedState &shared = flow.getDialogueSystem().getSharedState();
			shared.flags[2] = true;
			shared.values[5] = 0x7F;
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
			body(engine, flow);
		};
		Flow::setRunHandler(runBody, &run);
		QuorvaineMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host().createEngine(meta, quorvaineGameDescription()));
		ASSERT_TRUE(engine);
		host().runEngine(engine.get(), 50);
		Flow::setRunHandler(nullptr, nullptr);
		EXPECT_TRUE(run.reached);
	}

	Testing::FailingSaves *_saves = nullptr;
};

// The payload the engine writes now.
Bytes payloadOf(QuorvaineEngine &engine, int *code = nullptr) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	const int c = engine.saveGameStream(&out).getCode();
	if (code)
		*code = c;
	return Bytes(out.getData(), (uint32)out.size());
}

int loadPayload(QuorvaineEngine &engine, const Bytes &payload) {
	Common::MemoryReadStream in(payload.data(), payload.size());
	return engine.loadGameStream(&in).getCode();
}

// A payload loaded over a game gone on to another room (the closet): the load's code and, when
// it is refused, whether that game stayed as it was with no loaded room state pending, and the
// warnings told.
struct LoadOverTheCloset {
	int code = 0;
	bool unchanged = false;
	bool pending = false;
	Common::StringArray warnings;
};

LoadOverTheCloset loadOverTheCloset(QuorvaineEngine &engine, const Bytes &payload) {
	engine.captureCurrentSaveRoomState("", "CLOSET", 7, 8, 9, 2, 1, "");
	const Bytes running = payloadOf(engine);
	Testing::WarningLog warnings("Quorvaine:");
	LoadOverTheCloset r;
	r.code = loadPayload(engine, payload);
	if (r.code != Common::kNoError) {
		r.unchanged = payloadOf(engine) == running;
		r.pending = engine.hasPendingLoadedSaveRoomState();
	}
	r.warnings = warnings.messages;
	return r;
}

// A load refused, told once, with the running game left as it was.
void expectRefusedAsItWas(const LoadOverTheCloset &r) {
	EXPECT_TRUE(r.unchanged);
	EXPECT_FALSE(r.pending);
	EXPECT_EQ(r.warnings.size(), 1u);
}

void changeRunningGame(Script &script) {
	script.playerHitPoints = 17;
	script.nails = 5;
	script.playerControlPaused = true;
	ASSERT_FALSE(script.runtimeFlags.empty());
	script.runtimeFlags[0].value = !script.runtimeFlags[0].value;
	FlagRecord added;
	added.name = "ADDED_AT_RUN_TIME";
	added.value = true;
	script.runtimeFlags.push_back(added);
	ASSERT_FALSE(script.runtimeTimers.empty());
	script.runtimeTimers[0].enabled = false;
	script.runtimeTimers[0].current = 3;
	ASSERT_FALSE(script.runtimeObjects.empty());
	script.runtimeObjects[0].owner = Script::kInventoryOwnerName;
}

Common::Array<int32> baseIndices(const Script &script) {
	Common::Array<int32> v;
	for (const MonsterRecord &m : script.runtimeMonsters)
		v.push_back(m.baseIndex);
	return v;
}

TEST_F(SaveGameTest, SaveThenLoadThroughTheHostContainerRoundTrips) {
	runGame([&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		changeRunningGame(script);
		const Bytes before = payloadOf(engine);
		const Common::Array<int32> indices = baseIndices(script);
		ASSERT_EQ(engine.saveGameState(4, "slot four").getCode(), Common::kNoError);

		script.resetRuntimeState();
		engine.captureCurrentSaveRoomState("", "CLOSET", 1, 1, 1, 0, 1, "");
		flow.resetRoomNpcDialogueState();
		ASSERT_EQ(engine.loadGameState(4).getCode(), Common::kNoError);

		// The room runner hands the pending dialogue blob to the flow when it enters the room.
		ASSERT_TRUE(flow.loadDialogueSaveStateBlob(engine.getPendingLoadedDialogueStateBlob(),
		                                           engine.getPendingLoadedDialogueStateBlobVersion()));
		EXPECT_EQ(payloadOf(engine), before); // rows 3 to 11 carry the loaded state at once
		EXPECT_EQ(baseIndices(script), indices);
		EXPECT_EQ(script.playerHitPoints, 17);
		EXPECT_TRUE(script.playerControlPaused);
		ASSERT_TRUE(engine.hasPendingLoadedSaveRoomState());
		EXPECT_EQ(engine.getPendingLoadedSaveRoomState().roomName, "START");
		EXPECT_EQ(engine.getPendingLoadedSaveRoomState().entranceName, "START_DOOR");
		EXPECT_EQ(engine.getPendingLoadedDisc(), 1u);
		const Bytes blob = engine.getPendingLoadedDialogueStateBlob();
		ASSERT_GE(blob.size(), 26u + 56u);
		EXPECT_EQ(blob[2], 1);
		EXPECT_EQ(blob[26 + 5 * 4], 0x7F);
		EXPECT_EQ(engine.getPendingLoadedDialogueStateBlobVersion(), 1u);
		EXPECT_TRUE(flow.getDialogueSystem().getSharedState().flags[2]);
		EXPECT_EQ(flow.getDialogueSystem().getSharedState().values[5], 0x7F);
	});
}

TEST_F(SaveGameTest, PayloadLayoutIsByteExact) {
	runGame([&](QuorvaineEngine &engine, Flow &flow) {
		const Script &script = *engine.getScript();
		const Bytes p = payloadOf(engine);
		const byte head[] = { 'Q', 'S', 'A', 'V', 1, 0, 0, 0, 1, 0, 0, 0, 1, 'S', 'T', 'A', 'R', 'T', '_', 'D', 'O', 'O', 'R', 0,
		                      'S', 'T', 'A', 'R', 'T', 0, 0, // empty music
		                      120, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 40, 0, 0, 0, 3, 0, 0, 0 };
		ASSERT_GT(p.size(), sizeof(head) + 4);
		EXPECT_EQ(Bytes(p.data(), sizeof(head)), Bytes(head, sizeof(head)));
		// The flag table is written whole, as the town declares it.
		const uint32 flagCount = p[sizeof(head)] | p[sizeof(head) + 1] << 8 | p[sizeof(head) + 2] << 16 |
		                         (uint32)p[sizeof(head) + 3] << 24;
		EXPECT_EQ(flagCount, script.runtimeFlags.size());
		EXPECT_GT(flagCount, 0u);
		// The dialogue blob closes the payload, after its length.
		Bytes tail;
		ASSERT_TRUE(flow.buildDialogueSaveStateBlob(tail, 1));
		const uint32 n = tail.size();
		const byte length[] = { (byte)n, (byte)(n >> 8), (byte)(n >> 16), (byte)(n >> 24) };
		tail.insert_at(0, Bytes(length, 4));
		ASSERT_GT(p.size(), tail.size());
		EXPECT_EQ(Bytes(p.data() + p.size() - tail.size(), tail.size()), tail);
	});
}

TEST_F(SaveGameTest, RoomOnlyOnDiscThreeIsFoundByFallback) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		engine.captureCurrentSaveRoomState("", "ATTIC", 10, 20, 30, 1, 1, "");
		const Bytes p = payloadOf(engine);
		gDebugLevel = 1;
		DebugMan.enableDebugChannel(kSaveDebugDiscResolution);
		::testing::internal::CaptureStdout();
		const int code = loadPayload(engine, p);
		const std::string out = ::testing::internal::GetCapturedStdout();
		gDebugLevel = 0;
		ASSERT_EQ(code, Common::kNoError);
		EXPECT_EQ(engine.getPendingLoadedDisc(), 3u);
		EXPECT_EQ(engine.getPendingLoadedSaveRoomState().disc, 3);
		EXPECT_EQ(engine.getResources()->getCurrentDisc(), 3);
		EXPECT_NE(out.find("resolved loaded room target entrance='' room='ATTIC' on fallback disc 3"), std::string::npos)
			<< out;
	});
}

TEST_F(SaveGameTest, StoredDiscsOutsideOneToThreeReadAsDiscOne) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		const Bytes good = payloadOf(engine);
		const int32 discs[] = { 0, 4, -1 };
		for (int32 disc : discs) {
			Bytes p = good;
			Testing::writeLE32(p, 8, (uint32)disc);
			ASSERT_EQ(loadPayload(engine, p), Common::kNoError) << disc;
			EXPECT_EQ(engine.getPendingLoadedDisc(), 1u) << disc;
			EXPECT_EQ(engine.getCurrentSaveRoomState().disc, 1) << disc;
		}
	});
}

TEST_F(SaveGameTest, DamagedPayloadsFailAndLeaveTheRunningGameAlone) {
	runGame([&](QuorvaineEngine &engine, Flow &flow) {
		Script &script = *engine.getScript();
		changeRunningGame(script);
		const Bytes good = payloadOf(engine);
		const uint32 validAt = 12;
		const uint32 flagCountAt = 13 + 11 + 6 + 1 + 16;
		Bytes blob;
		ASSERT_TRUE(flow.buildDialogueSaveStateBlob(blob, 1));
		const uint32 blobLengthAt = good.size() - blob.size() - 4;

		// Each refusal is told with its reason (the host shows it with the slot's file).
		struct Case {
			const char *what;
			std::function<void(Bytes &)> damage;
			const char *reason;
		};
		const Case cases[] = {
			{ "bad magic", [](Bytes &b) { b[0] = 'X'; }, "holds no game of this one" },
			{ "version 2", [](Bytes &b) { Testing::writeLE32(b, 4, 2); }, "unsupported save version 2" },
			{ "version 0", [](Bytes &b) { Testing::writeLE32(b, 4, 0); }, "unsupported save version 0" },
			{ "valid 0", [&](Bytes &b) { b[validAt] = 0; }, "names no room" },
			{ "blob length 0", [&](Bytes &b) { Testing::writeLE32(b, blobLengthAt, 0); b.resize(blobLengthAt + 4); },
			  "conversation state of 0 bytes" },
			{ "blob longer than the stream", [&](Bytes &b) { Testing::writeLE32(b, blobLengthAt, blob.size() + 1); },
			  "conversation state of" },
			{ "absurd flag count", [&](Bytes &b) { Testing::writeLE32(b, flagCountAt, 0xFFFFFFF0u); },
			  "count more than the save holds" },
			{ "flag count past the end", [&](Bytes &b) { Testing::writeLE32(b, flagCountAt, good.size() / 2); },
			  "count more than the save holds" },
			{ "cut inside the run-time state", [&](Bytes &b) { b.resize(flagCountAt + 10); }, "cut short" },
			{ "unknown room", [&](Bytes &b) { b[13 + 11] = 'Z'; }, "unable to resolve loaded room target" },
			{ "dialogue state overwritten with 0xFF",
			  [&](Bytes &b) { memset(&b[blobLengthAt + 4], 0xFF, blob.size()); },
			  "conversation state cannot be read" },
			{ "dialogue state cut short", [&](Bytes &b) {
				 Testing::writeLE32(b, blobLengthAt, blob.size() / 2);
				 b.resize(blobLengthAt + 4 + blob.size() / 2);
			 }, "conversation state cannot be read" },
		};
		// Change the running game after the good save, so a load that leaked would show.
		script.playerHitPoints = 11;
		engine.captureCurrentSaveRoomState("", "CLOSET", 7, 8, 9, 2, 1, "");
		const Bytes running = payloadOf(engine);
		const int disc = engine.getResources()->getCurrentDisc();
		Testing::WarningLog warnings("Quorvaine:");
		for (const Case &c : cases) {
			Bytes bad = good;
			c.damage(bad);
			Common::MemoryReadStream in(bad.data(), bad.size());
			const Common::Error refusal = engine.loadGameStream(&in);
			EXPECT_EQ(refusal.getCode(), Common::kReadingFailed) << c.what;
			EXPECT_TRUE(refusal.getExtra().contains(c.reason)) << c.what << ": " << refusal.getExtra().c_str();
			EXPECT_EQ(payloadOf(engine), running) << c.what;
			EXPECT_FALSE(engine.hasPendingLoadedSaveRoomState()) << c.what;
			EXPECT_FALSE(engine.hasPendingLoadedDialogueStateBlob()) << c.what;
			EXPECT_EQ(engine.getResources()->getCurrentDisc(), disc) << c.what;
		}
		// The good payload still loads after all that.
		EXPECT_EQ(loadPayload(engine, good), Common::kNoError);
		EXPECT_EQ(script.playerHitPoints, 17);
	});
}

// The room START spans depths 0 to 100 (its entrance at 50) on a 640 x 480 screen.
TEST_F(SaveGameTest, PlacementsTheRoomCannotHoldAreRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		struct Case {
			int32 x, y, z;
			bool loads;
		};
		const Case cases[] = {
			{ 320, 300, 50, true },        { -640, -480, -100, true },     { 1279, 959, 200, true },
			{ 320, 300, -1000000, false }, { 320, 300, -100000, false },   { 320, 300, 201, false },
			{ 320, 300, INT32_MIN, false }, { 1280, 300, 50, false },      { 320, INT32_MIN, 50, false },
			{ INT32_MAX, 300, 50, false },
		};
		for (const Case &c : cases) {
			engine.captureCurrentSaveRoomState("START_DOOR", "START", c.x, c.y, c.z, 3, 1, "");
			const Bytes p = payloadOf(engine);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed)
				<< c.x << "," << c.y << "," << c.z;
			if (c.loads) {
				EXPECT_EQ(engine.getPendingLoadedSaveRoomState().z, c.z);
			} else {
				EXPECT_TRUE(r.unchanged) << c.z;
				EXPECT_FALSE(r.pending) << c.z;
			}
		}
	});
}

// The player faces front, left, right or back (0 to 3), or none yet (-1: the entrance's way);
// any other saved facing refuses the save, the running game as it was.
TEST_F(SaveGameTest, APlayerFacingNoneOfTheFourWaysIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		struct Case {
			int32 facing;
			bool loads;
		};
		const Case cases[] = { { -1, true }, { 0, true }, { 3, true }, { -2, false }, { 4, false },
		                       { INT32_MAX, false }, { INT32_MIN, false } };
		for (const Case &c : cases) {
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 320, 300, 50, c.facing, 1, "");
			const Bytes p = payloadOf(engine);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed) << c.facing;
			if (c.loads) {
				EXPECT_EQ(engine.getPendingLoadedSaveRoomState().facing, c.facing);
			} else {
				EXPECT_TRUE(r.unchanged) << c.facing;
				EXPECT_FALSE(r.pending) << c.facing;
				EXPECT_EQ(r.warnings.size(), 1u) << c.facing;
			}
		}
	});
}

// The entrance a save names is the one its room was entered by (a restart of the room goes
// back through it), or none: an entrance of another room, or one the town does not have,
// refuses the save, the running game as it was.
TEST_F(SaveGameTest, ASavedEntranceThatIsNotOneOfItsRoomIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		struct Case {
			const char *entrance, *room;
			bool loads;
		};
		const Case cases[] = { { "", "START", true },          { "START_DOOR", "START", true }, { "side_door", "START", true },
		                       { "START_DOOR", "CLOSET", false }, { "NOWHERE", "START", false },  { "START", "START", false } };
		for (const Case &c : cases) {
			engine.captureCurrentSaveRoomState(c.entrance, c.room, 320, 300, 50, 3, 1, "");
			const Bytes p = payloadOf(engine);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed) << c.entrance << " " << c.room;
			if (c.loads) {
				EXPECT_EQ(engine.getPendingLoadedSaveRoomState().entranceName, c.entrance);
			} else {
				EXPECT_TRUE(r.unchanged) << c.entrance << " " << c.room;
				EXPECT_FALSE(r.pending) << c.entrance << " " << c.room;
			}
		}
	});
}

// The music a save names is played when its room is entered: a sound of the game loads (none
// too, and music playing on from a room of another disc); a file that is not there, or is a
// picture, refuses the save, the running game as it was.
TEST_F(SaveGameTest, SavedMusicThatIsNoSoundOfTheGameIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		struct Case {
			const char *music;
			bool loads;
		};
		const Case cases[] = { { "", true }, { "SOUND/EFFECTS/CHIME.WAV", true }, { "SOUND/MUSIC/ATTIC.CMP", true },
		                       { "SOUND/EFFECTS/NONE.WAV", false }, { "GRAPHIC/OTHER/TIPS.BM", false } };
		for (const Case &c : cases) {
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 320, 300, 50, 3, 1, c.music);
			const Bytes p = payloadOf(engine);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed) << c.music;
			if (c.loads) {
				EXPECT_TRUE(engine.getPendingLoadedSaveRoomState().musicPath.equalsIgnoreCase(
					engine.getResources()->normalizeResourcePath(c.music))) << c.music;
			} else {
				EXPECT_TRUE(r.unchanged) << c.music;
				EXPECT_FALSE(r.pending) << c.music;
			}
		}
	});
}

// Records a save adds to a room (or lays over the town's) keep the ranges the town's records are
// read into: positions a screen beyond the 640 x 480 screen, depths and stats a million either
// way. One number beyond them refuses the save, the running game left as it was; at the edges
// the save loads.
TEST_F(SaveGameTest, SavedRecordNumbersBeyondTheGameRangesAreRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		struct Case {
			const char *what;
			std::function<void(Script &, int32)> add;
			int32 edge, beyond;
		};
		auto npc = [](Script &s, std::function<void(NpcRecord &)> f) {
			NpcRecord n;
			n.name = "ADDED_NPC";
			n.room = "START";
			n.model = "ACTORS/BOB.ACT";
			n.visible = true;
			f(n);
			s.runtimeNpcs.push_back(n);
		};
		auto monster = [](Script &s, std::function<void(MonsterRecord &)> f) {
			MonsterRecord m;
			m.name = "ADDED_MONSTER";
			m.room = "START";
			m.model = "ACTORS/RAT.ACT";
			m.visible = true;
			f(m);
			s.runtimeMonsters.push_back(m);
		};
		auto object = [](Script &s, std::function<void(ObjectRecord &)> f) {
			ObjectRecord o;
			o.id = "ADDED_OBJECT";
			o.owner = o.baseOwner = "START";
			o.visible = o.runtimeVisible = true;
			f(o);
			s.runtimeObjects.push_back(o);
		};
		const Case cases[] = {
			{ "npc x", [&](Script &s, int32 v) { npc(s, [v](NpcRecord &n) { n.x = v; }); }, -640, INT32_MIN },
			{ "npc y", [&](Script &s, int32 v) { npc(s, [v](NpcRecord &n) { n.y = v; }); }, 959, INT32_MAX },
			{ "npc depth", [&](Script &s, int32 v) { npc(s, [v](NpcRecord &n) { n.z = v; }); }, 1000000, INT32_MAX },
			{ "monster x", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.x = v; }); }, 1279, INT32_MAX },
			{ "monster depth", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.z = v; }); }, -1000000, INT32_MIN },
			{ "monster hit points", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.hp = m.maxHp = v; }); }, 1000000, INT32_MAX },
			{ "monster damage", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.damage = v; }); }, -1000000, INT32_MIN },
			{ "monster reach", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.engage = v; }); }, 1000000, INT32_MAX },
			{ "monster left bound", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.screenBoundsMin = v; }); }, -640, INT32_MIN },
			{ "monster right bound", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.screenBoundsMax = v; }); }, 1279, 1280 },
			{ "monster sound frame", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.attackSoundFrame = v; }); }, 1000000, INT32_MAX },
			{ "monster facing back", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.facing = v; }); }, 3, 4 },
			{ "monster facing none", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.facing = v; }); }, -1, INT32_MIN },
			{ "monster damage type", [&](Script &s, int32 v) { monster(s, [v](MonsterRecord &m) { m.damageType = v; }); }, 4, 3 },
			{ "npc damage type", [&](Script &s, int32 v) { npc(s, [v](NpcRecord &n) { n.damageType = v; }); }, 2, -1 },
			{ "npc damage type beyond projectile", [&](Script &s, int32 v) { npc(s, [v](NpcRecord &n) { n.damageType = v; }); }, 1, 5 },
			{ "object x", [&](Script &s, int32 v) { object(s, [v](ObjectRecord &o) { o.x = o.baseX = v; }); }, -640, -641 },
			{ "object base y", [&](Script &s, int32 v) { object(s, [v](ObjectRecord &o) { o.baseY = o.y = v; }); }, 959, INT32_MAX },
			{ "object depth extent", [&](Script &s, int32 v) { object(s, [v](ObjectRecord &o) { o.depthExtent = v; }); }, 1000000, INT32_MAX },
			// The town's first object stands at column 0: at column 1 it was carried away.
			{ "object of the town moved", [](Script &s, int32 v) { s.runtimeObjects[0].x = v; }, 1, INT32_MAX },
			{ "animation x", [](Script &s, int32 v) {
				 AnimRecord a;
				 a.name = "ADDED_ANIM";
				 a.room = "START";
				 a.path = "ANIMS/A.FLC";
				 a.x = v;
				 s.runtimeAnims.push_back(a);
			 }, 1279, INT32_MAX },
			{ "region depth", [](Script &s, int32 v) {
				 RegionRecord r;
				 r.name = "ADDED_REGION";
				 r.room = "START";
				 r.zMax = v;
				 s.runtimeRegions.push_back(r);
			 }, 1000000, INT32_MAX },
			{ "region facing", [](Script &s, int32 v) {
				 RegionRecord r;
				 r.name = "ADDED_REGION";
				 r.room = "START";
				 r.facing = v;
				 s.runtimeRegions.push_back(r);
			 }, 3, INT32_MAX },
			{ "timer", [](Script &s, int32 v) {
				 TimerRecord t;
				 t.name = "ADDED_TIMER";
				 t.room = "START";
				 t.initial = t.current = v;
				 s.runtimeTimers.push_back(t);
			 }, 1000000, INT32_MAX },
		};
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		for (const Case &c : cases) {
			for (const bool atEdge : { true, false }) {
				SCOPED_TRACE(Common::String::format("%s %s", c.what, atEdge ? "at the edge" : "beyond").c_str());
				before.applyTo(script);
				c.add(script, atEdge ? c.edge : c.beyond);
				const Bytes p = payloadOf(engine);
				before.applyTo(script);
				const LoadOverTheCloset r = loadOverTheCloset(engine, p);
				EXPECT_EQ(r.code, atEdge ? Common::kNoError : Common::kReadingFailed);
				if (!atEdge) {
					expectRefusedAsItWas(r);
				}
				engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
			}
		}
	});
}

// Objects are carried away and move between owners, never nearer or farther: a saved depth
// other than the object's own (the room's background brought in front of everyone) refuses the
// save, the running game as it was; the depth the town gives loads.
TEST_F(SaveGameTest, ASavedObjectDepthOtherThanItsOwnIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ASSERT_FALSE(script.runtimeObjects.empty());
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		const int32 own = script.runtimeObjects[0].baseZ;
		for (const int32 z : { own, own + 1, own - 1, own - 1000 }) {
			before.applyTo(script);
			script.runtimeObjects[0].z = z;
			script.runtimeObjects[0].x = script.runtimeObjects[0].baseX + 1; // carried away: still loads
			const Bytes p = payloadOf(engine);
			before.applyTo(script);
			engine.captureCurrentSaveRoomState("", "CLOSET", 7, 8, 9, 2, 1, "");
			const Bytes running = payloadOf(engine);
			Testing::WarningLog warnings("Quorvaine:");
			const bool loads = z == own;
			EXPECT_EQ(loadPayload(engine, p), loads ? Common::kNoError : Common::kReadingFailed) << z;
			if (!loads) {
				EXPECT_EQ(payloadOf(engine), running) << z;
				EXPECT_FALSE(engine.hasPendingLoadedSaveRoomState()) << z;
			}
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		}
	});
}

// Play leaves an object where its town puts it, or one column off when it was carried away
// (one column to the left at the right edge): a saved position elsewhere (a background shown
// lower down the screen) refuses the save, told, the running game as it was.
TEST_F(SaveGameTest, ASavedObjectPositionOtherThanItsOwnIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ASSERT_FALSE(script.runtimeObjects.empty());
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		const int32 x = script.runtimeObjects[0].baseX, y = script.runtimeObjects[0].baseY;
		struct Case {
			int32 dx, dy;
			bool loads;
		};
		const Case cases[] = { { 0, 0, true },   { 1, 0, true },  { -1, 0, true },    { 0, 255, false },
		                       { 0, -1, false }, { 2, 0, false }, { -300, 0, false }, { 1, 1, false } };
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
			before.applyTo(script);
			script.runtimeObjects[0].x = x + c.dx;
			script.runtimeObjects[0].y = y + c.dy;
			const Bytes p = payloadOf(engine);
			before.applyTo(script);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed);
			if (c.loads) {
				EXPECT_EQ(script.runtimeObjects[0].x, x + c.dx);
			} else {
				expectRefusedAsItWas(r);
			}
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		}
	});
}

// Play never moves a monster's bounds across the screen, nor changes the time a timer is set to,
// and only counts a timer down from that time: a saved bound or time other than the town's, or
// more left of a timer than its time, refuses the save, told, the running game as it was.
TEST_F(SaveGameTest, SavedMonsterBoundsAndTimerTimesOtherThanTheTownsAreRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ASSERT_FALSE(script.runtimeMonsters.empty() || script.runtimeTimers.empty());
		struct Case {
			const char *what;
			std::function<void(Script &)> change;
			bool loads;
		};
		// Disc 3's timer of the first one's name, 900, saved after it; `left` kept in the first.
		const auto longerTimerLeaving = [](int32 left) {
			return [left](Script &s) {
				TimerRecord longer = s.runtimeTimers[0];
				longer.room = "ATTIC";
				longer.initial = longer.current = 900;
				s.runtimeTimers.push_back(longer);
				s.runtimeTimers[0].current = left;
			};
		};
		const Case cases[] = {
			{ "as the town has them", [](Script &) {}, true },
			{ "the left bound", [](Script &s) { s.runtimeMonsters[0].screenBoundsMin += 1; }, false },
			{ "the right bound", [](Script &s) { s.runtimeMonsters[0].screenBoundsMax = -1; }, false },
			{ "the timer's time", [](Script &s) { s.runtimeTimers[0].initial = 1000000; }, false },
			{ "the time left", [](Script &s) { s.runtimeTimers[0].current = 3; }, true },
			{ "none of it left", [](Script &s) { s.runtimeTimers[0].current = 0; }, true },
			{ "all of it left", [](Script &s) { s.runtimeTimers[0].current = s.runtimeTimers[0].initial; }, true },
			{ "more left than its time",
			  [](Script &s) { s.runtimeTimers[0].current = s.runtimeTimers[0].initial + 1; }, false },
			{ "far more left than its time", [](Script &s) { s.runtimeTimers[0].current = 1000000; }, false },
			// Disc 3's town has a longer timer of the same name; what its room counted down from
			// that time is kept in the first record of the name, more than the first's own time.
			{ "what a longer timer of its name left", longerTimerLeaving(700), true },
		};
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		for (const Case &c : cases) {
			SCOPED_TRACE(c.what);
			before.applyTo(script);
			c.change(script);
			const Bytes p = payloadOf(engine);
			before.applyTo(script);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed);
			if (!c.loads) {
				expectRefusedAsItWas(r);
			}
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		}
	}, { "900 TIMER CLOCK ATTIC \"\" T F F" });
}

// An object lies in its own room or is carried in the inventory: a saved owner naming another
// room, an unknown one or none loses it, and refuses the save, the running game as it was.
TEST_F(SaveGameTest, ASavedObjectHeldByNeitherItsRoomNorTheInventoryIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ASSERT_FALSE(script.runtimeObjects.empty());
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		const Common::String own = script.runtimeObjects[0].baseOwner;
		ASSERT_FALSE(own.equalsIgnoreCase("CLOSET"));
		Common::String lower = own;
		lower.toLowercase();
		struct Case {
			Common::String owner;
			bool loads;
		};
		const Case cases[] = { { own, true }, { lower, true }, { Script::kInventoryOwnerName, true }, { "inventory", true },
		                       { "CLOSET", false }, { "NOWHERE", false }, { "", false } };
		for (const Case &c : cases) {
			before.applyTo(script);
			script.runtimeObjects[0].owner = c.owner;
			const Bytes p = payloadOf(engine);
			before.applyTo(script);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed) << c.owner.c_str();
			if (c.loads) {
				EXPECT_TRUE(script.runtimeObjects[0].owner.equalsIgnoreCase(c.owner)) << c.owner.c_str();
			} else {
				EXPECT_TRUE(r.unchanged) << c.owner.c_str();
				EXPECT_FALSE(r.pending) << c.owner.c_str();
				EXPECT_EQ(r.warnings.size(), 1u) << c.owner.c_str();
			}
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		}
	});
}

// A monster's hit points go from its most down to 0: a saved count beyond its most, or below 0,
// refuses the save, the running game as it was; the counts between load.
TEST_F(SaveGameTest, SavedMonsterHitPointsOutsideZeroToTheMostAreRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ASSERT_FALSE(script.runtimeMonsters.empty());
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		const int32 most = script.runtimeMonsters[0].maxHp;
		ASSERT_GT(most, 0);
		struct Case {
			bool added; // a monster the save adds (its most 10), else the town's first
			int32 hp;
			bool loads;
		};
		const Case cases[] = { { false, most, true }, { false, 0, true }, { false, most + 1, false }, { false, -1, false },
		                       { true, 10, true },    { true, 1, true },  { true, 11, false },       { true, -5, false } };
		for (const Case &c : cases) {
			SCOPED_TRACE(testing::Message() << (c.added ? "added " : "town's ") << c.hp);
			before.applyTo(script);
			if (c.added) {
				MonsterRecord m;
				m.name = "ADDED_MONSTER";
				m.room = "START";
				m.model = "ACTORS/RAT.ACT";
				m.maxHp = 10;
				m.hp = c.hp;
				script.runtimeMonsters.push_back(m);
			} else {
				script.runtimeMonsters[0].hp = c.hp;
			}
			const Bytes p = payloadOf(engine);
			before.applyTo(script);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed);
			if (!c.loads) {
				expectRefusedAsItWas(r);
			}
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		}
	});
}

// A town may declare a monster's most hit points as 0 or below: the monster starts with them.
// The game's own save of it loads; counts on the far side of 0, or beyond that most, do not.
TEST_F(SaveGameTest, ASaveOfMonstersWithNoHitPointsOrFewerLoads) {
	const Common::StringArray town = {
		"50 300 20 80 -4 3 4 2 9 9 MONSTER START SHADE GRAPHIC/MON/BEAST.ABM e3 e4 e1 e2 LEFT slash "
		"\"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" F T \"\" \"\" 600",
		"60 300 20 80 0 3 4 2 9 9 MONSTER START WISP GRAPHIC/MON/BEAST.ABM e3 e4 e1 e2 LEFT slash "
		"\"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" F T \"\" \"\" 600",
	};
	runGame(
	    [&](QuorvaineEngine &engine, Flow &) {
		    Script &script = *engine.getScript();
		    const RuntimeSaveState before = RuntimeSaveState::capture(script);
		    struct Case {
			    const char *monster;
			    int32 hp; // 1 << 30: as the game has it
			    bool loads;
		    };
		    const int32 asPlayed = 1 << 30;
		    const Case cases[] = { { "SHADE", asPlayed, true }, { "SHADE", -4, true }, { "SHADE", 0, true },
			                       { "SHADE", -5, false },      { "SHADE", 1, false }, { "WISP", asPlayed, true },
			                       { "WISP", -1, false },       { "WISP", 1, false } };
		    for (const Case &c : cases) {
			    SCOPED_TRACE(testing::Message() << c.monster << " " << c.hp);
			    before.applyTo(script);
			    MonsterRecord *m = nullptr;
			    for (MonsterRecord &r : script.runtimeMonsters)
				    if (r.name.equalsIgnoreCase(c.monster))
					    m = &r;
			    ASSERT_TRUE(m);
			    if (c.hp != asPlayed)
				    m->hp = c.hp;
			    const Bytes p = payloadOf(engine);
			    before.applyTo(script);
			    const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			    EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed);
			    if (!c.loads)
				    expectRefusedAsItWas(r);
			    engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		    }
	    },
	    Common::StringArray(), town);
}

// A change of disc keeps what play made of the records, as the town the game left had them: an
// object of disc 1 still in its room there, at its depth there, or a monster with the hit points
// it had there, is one disc 3's town declares elsewhere, nearer or with fewer. A save made on
// disc 3 then loads as it was made; a depth, owner or hit points no disc's town gives refuses it.
TEST_F(SaveGameTest, ASaveMadeAfterAChangeOfDiscLoads) {
	const Common::StringArray disc3 = {
		"100 200 120 220 50 5 OBJECT ATTIC KEY GRAPHIC/OBJ/KEY.BM \"\" e2 \"\" e1 \"\" F T \"\" \"\"",
		"210 90 260 160 30 0 OBJECT START SIGN GRAPHIC/OBJ/SIGN.BM \"\" e2 \"\" e1 \"\" T T \"\" \"\"",
		"50 300 20 80 6 3 4 2 9 9 MONSTER START BOB_MONSTER GRAPHIC/MON/BEAST.ABM e3 e4 e1 e2 LEFT slash "
		"\"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" F T \"\" \"\" 500",
		"400 TIMER CLOCK START CLOCK_TICK T F F",
	};
	runGame(
		[&](QuorvaineEngine &engine, Flow &flow) {
			ASSERT_EQ(flow.showCdChangePrompt(3).getCode(), Common::kNoError);
			Script &script = *engine.getScript();
			ObjectRecord *key = script.findRuntimeObject(Common::String(), "KEY");
			ObjectRecord *sign = script.findRuntimeObject(Common::String(), "SIGN");
			MonsterRecord *bob = nullptr;
			for (MonsterRecord &m : script.runtimeMonsters)
				if (m.name == "BOB_MONSTER")
					bob = &m;
			ASSERT_TRUE(key && sign && bob);
			// As the town of disc 1 has them.
			ASSERT_TRUE(key->owner.equalsIgnoreCase("START"));
			ASSERT_EQ(sign->z, 10);
			ASSERT_EQ(sign->x, 200);
			ASSERT_EQ(sign->y, 100);
			ASSERT_EQ(bob->hp, 12);
			ASSERT_EQ(bob->screenBoundsMax, 600);
			ASSERT_EQ(script.findRuntimeTimerRecord("CLOCK")->initial, 500);
			struct Case {
				const char *what;
				std::function<void()> damage;
				bool loads;
			};
			const Case cases[] = {
				{ "as played", [] {}, true },
				{ "a depth of neither town", [&] { sign->z = 11; }, false },
				{ "a position of neither town", [&] { sign->y = 101; }, false },
				{ "one town's column and the other's row", [&] { sign->y = 90; }, false },
				{ "a room of neither town", [&] { key->owner = "CLOSET"; }, false },
				{ "more hit points than either town's most", [&] { bob->hp = 13; }, false },
				{ "a bound of neither town", [&] { bob->screenBoundsMax = 550; }, false },
				{ "a timer's time of neither town", [&] { script.findRuntimeTimer("CLOCK")->initial = 450; }, false },
			};
			const RuntimeSaveState played = RuntimeSaveState::capture(script);
			for (const Case &c : cases) {
				SCOPED_TRACE(c.what);
				played.applyTo(script);
				key = script.findRuntimeObject(Common::String(), "KEY");
				sign = script.findRuntimeObject(Common::String(), "SIGN");
				for (MonsterRecord &m : script.runtimeMonsters)
					if (m.name == "BOB_MONSTER")
						bob = &m;
				c.damage();
				engine.captureCurrentSaveRoomState("", "ATTIC", 10, 20, 30, 1, 3, "");
				const Bytes p = payloadOf(engine);
				played.applyTo(script);
				const LoadOverTheCloset r = loadOverTheCloset(engine, p);
				EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed);
				if (c.loads) {
					EXPECT_TRUE(r.warnings.empty()) << (r.warnings.empty() ? "" : r.warnings[0].c_str());
					const ObjectRecord *k = script.findRuntimeObject(Common::String(), "KEY");
					const ObjectRecord *g = script.findRuntimeObject(Common::String(), "SIGN");
					ASSERT_TRUE(k && g);
					EXPECT_TRUE(k->owner.equalsIgnoreCase("START")) << k->owner.c_str();
					EXPECT_EQ(g->z, 10);
					EXPECT_EQ(g->x, 200);
					EXPECT_EQ(g->y, 100);
					for (const MonsterRecord &m : script.runtimeMonsters) {
						if (m.name == "BOB_MONSTER") {
							EXPECT_EQ(m.hp, 12);
							EXPECT_EQ(m.screenBoundsMax, 600);
						}
					}
					EXPECT_EQ(script.findRuntimeTimerRecord("CLOCK")->initial, 500);
				} else {
					expectRefusedAsItWas(r);
				}
			}
		},
		disc3);
}

// Play changes the town's records but adds none: a saved object, animation, region, character,
// monster or timer whose name no disc's town declares (a damaged name) refuses the save, told
// once, the running game as it was; one of another disc's town loads.
TEST_F(SaveGameTest, ASavedRecordThatNoTownDeclaresIsRefused) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		ASSERT_FALSE(script.runtimeObjects.empty() || script.runtimeAnims.empty() || script.runtimeRegions.empty() ||
		             script.runtimeNpcs.empty() || script.runtimeMonsters.empty() || script.runtimeTimers.empty());
		struct Case {
			const char *kind;
			const char *name;
			std::function<void(Script &, const char *)> rename;
			bool loads;
		};
		const Case cases[] = {
			{ "object", "\x7F" "AMAGED", [](Script &s, const char *n) { s.runtimeObjects[0].id = n; }, false },
			{ "animation", "\x7F" "AMAGED", [](Script &s, const char *n) { s.runtimeAnims[0].name = n; }, false },
			{ "region", "\x7F" "AMAGED", [](Script &s, const char *n) { s.runtimeRegions[0].name = n; }, false },
			{ "character", "\x7F" "AMAGED", [](Script &s, const char *n) { s.runtimeNpcs[0].name = n; }, false },
			{ "monster", "\x7F" "AMAGED", [](Script &s, const char *n) { s.runtimeMonsters[0].name = n; }, false },
			{ "monster", "CLOSET\x7F", [](Script &s, const char *n) { s.runtimeMonsters[0].room = n; }, false },
			{ "timer", "", [](Script &s, const char *n) { s.runtimeTimers[0].name = n; }, false },
			// Disc 3's own.
			{ "object", "ADDED_OBJECT", [](Script &s, const char *n) { s.runtimeObjects[0].id = n; }, true },
			{ "character", "ADDED_NPC", [](Script &s, const char *n) { s.runtimeNpcs[0].name = n; }, true },
		};
		const RuntimeSaveState before = RuntimeSaveState::capture(script);
		for (const Case &c : cases) {
			SCOPED_TRACE(Common::String::format("%s '%s'", c.kind, c.name).c_str());
			before.applyTo(script);
			c.rename(script, c.name);
			const Bytes p = payloadOf(engine);
			before.applyTo(script);
			const LoadOverTheCloset r = loadOverTheCloset(engine, p);
			EXPECT_EQ(r.code, c.loads ? Common::kNoError : Common::kReadingFailed);
			if (!c.loads) {
				expectRefusedAsItWas(r);
				if (!r.warnings.empty()) {
					EXPECT_TRUE(r.warnings[0].contains(c.kind)) << r.warnings[0].c_str();
				}
			}
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 120, -2, 40, 3, 1, "");
		}
	});
}

// Far more run-time flags than the town declares: each is looked up among those before it.
TEST_F(SaveGameTest, ASaveWithVeryManyFlagRecordsLoadsWhole) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		const uint32 declared = script.runtimeFlags.size();
		const uint32 added = 150000;
		for (uint32 i = 0; i < added; i++) {
			FlagRecord f;
			f.name = Common::String::format("EXTRA_%u", i);
			f.value = (i % 3) == 0;
			script.runtimeFlags.push_back(f);
		}
		// A second record of a name already given updates the first.
		FlagRecord again;
		again.name = "extra_1";
		again.value = true;
		script.runtimeFlags.push_back(again);
		const Bytes p = payloadOf(engine);
		script.resetRuntimeState();
		ASSERT_EQ(loadPayload(engine, p), Common::kNoError);
		ASSERT_EQ(script.runtimeFlags.size(), declared + added);
		EXPECT_EQ(script.runtimeFlags[declared].name, "EXTRA_0");
		EXPECT_TRUE(script.runtimeFlags[declared].value);
		EXPECT_TRUE(script.runtimeFlags[declared + 1].value);
		EXPECT_FALSE(script.runtimeFlags[declared + 2].value);
		EXPECT_EQ(script.runtimeFlags.back().name, Common::String::format("EXTRA_%u", added - 1));
	});
}

TEST_F(SaveGameTest, SavesThatCannotBeMade) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		struct Case {
			const char *what;
			std::function<void()> arrange;
		};
		const Case cases[] = {
			{ "no room captured", [&] { engine.clearCurrentSaveRoomState(); } },
			{ "a capture without a room name", [&] { engine.captureCurrentSaveRoomState("FRONT", "", 0, 0, 0, 0, 1, ""); } },
		};
		for (const Case &c : cases) {
			engine.captureCurrentSaveRoomState("START_DOOR", "START", 1, 2, 3, 0, 1, "");
			c.arrange();
			int code = 0;
			payloadOf(engine, &code);
			EXPECT_EQ(code, Common::kWritingFailed) << c.what;
			EXPECT_EQ(engine.saveGameState(2, "x").getCode(), Common::kWritingFailed) << c.what;
			EXPECT_FALSE(_saves->exists(engine.getSaveStateName(2))) << c.what;
		}
	});
}

// A player whose hit points are gone is falling, and the game is over: neither the host's menu
// nor the game's own save screen saves it, and the host is told why.
TEST_F(SaveGameTest, AFallenPlayerIsNotSaved) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		const struct {
			int32 hitPoints;
			bool saves;
		} cases[] = { { 30, true }, { 1, true }, { 0, false } };
		for (const auto &c : cases) {
			SCOPED_TRACE(c.hitPoints);
			script.playerHitPoints = c.hitPoints;
			Common::U32String why;
			EXPECT_EQ(engine.canSaveGameStateCurrently(&why), c.saves);
			EXPECT_EQ(engine.canSaveFromGameScreens(), c.saves);
			EXPECT_EQ(why.empty(), c.saves);
		}
	});
}

TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSlot) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		script.playerHitPoints = 21;
		const Bytes first = payloadOf(engine);
		ASSERT_EQ(engine.saveGameState(1, "first").getCode(), Common::kNoError);
		script.playerHitPoints = 5;
		_saves->fault = Testing::FailingSaves::kCannotOpen;
		EXPECT_EQ(engine.saveGameState(1, "second").getCode(), Common::kWritingFailed);
		_saves->fault = Testing::FailingSaves::kNoFault;
		ASSERT_EQ(engine.loadGameState(1).getCode(), Common::kNoError);
		EXPECT_EQ(script.playerHitPoints, 21);
		EXPECT_EQ(payloadOf(engine), first);
	});
}

TEST_F(SaveGameTest, OutOfRangeStatsAreClampedOnLoading) {
	runGame([&](QuorvaineEngine &engine, Flow &) {
		Script &script = *engine.getScript();
		struct Case {
			const char *what;
			int32 hp, bullets38, gas, loadout;
			bool holdChainsaw;
			int32 wantHp, wantBullets38, wantGas, wantLoadout;
		};
		const Case cases[] = {
			{ "hit points above 30", 99, 0, 0, 0, false, 30, 0, 0, 0 },
			{ "negative hit points", -4, 0, 0, 0, false, 0, 0, 0, 0 },
			{ "too many .38 bullets", 30, 9, 0, 0, false, 30, 6, 0, 0 },
			{ "chainsaw loadout without the chainsaw", 30, 0, 99, 14, false, 30, 0, 16, 0 },
			{ "chainsaw loadout with the chainsaw held", 30, 0, 3, 14, true, 30, 0, 3, 14 },
		};
		for (const Case &c : cases) {
			script.resetRuntimeState();
			if (c.holdChainsaw) {
				ObjectRecord saw;
				saw.id = "CHAINSAW";
				saw.owner = Script::kInventoryOwnerName;
				saw.baseOwner = Script::kInventoryOwnerName;
				saw.visible = true;
				script.runtimeObjects.push_back(saw);
			}
			script.playerHitPoints = c.hp;
			script.bullets38 = c.bullets38;
			script.gas = c.gas;
			script.playerCombatLoadout = c.loadout;
			const Bytes p = payloadOf(engine);
			ASSERT_EQ(loadPayload(engine, p), Common::kNoError) << c.what;
			EXPECT_EQ(script.playerHitPoints, c.wantHp) << c.what;
			EXPECT_EQ(script.bullets38, c.wantBullets38) << c.what;
			EXPECT_EQ(script.gas, c.wantGas) << c.what;
			EXPECT_EQ(script.playerCombatLoadout, c.wantLoadout) << c.what;
		}
	});
}

} // namespace
