// Room set-up: choosing the room, entrance and background, and copying the room's records.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using QuorvaineFixtures::SampleTown;

namespace {

class RoomSetupTest : public Testing::HostFixture {
protected:
	void SetUp() override {
		HostFixture::SetUp();
		const Common::Array<byte> town = SampleTown::builder().build(true);
		ASSERT_TRUE(host().writeGameFile("QUORVAN.SCR", town.data(), town.size()));
		writeBitmap(SampleTown::kSmallSprite, 320, 200);
		writeBitmap(SampleTown::kFullScreenSprite, 640, 480);
		_resources.reset(new ResourceManager());
		ASSERT_TRUE(_script.load(*_resources));
	}
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}

	void writeBitmap(const char *path, uint32 w, uint32 h) {
		const Common::Array<byte> bytes = SampleTown::bitmapHeader(w, h);
		ASSERT_TRUE(host().writeGameFile(path, bytes.data(), bytes.size()));
	}

	static Common::String ids(const Common::Array<ObjectRecord> &objects) {
		Common::String s;
		for (const ObjectRecord &o : objects)
			s += (s.empty() ? "" : ",") + o.id;
		return s;
	}

	Common::ScopedPtr<ResourceManager> _resources;
	Script _script;
};

TEST_F(RoomSetupTest, ResolutionCases) {
	struct Case {
		const char *how; // "target", "room" or "pair"
		const char *entrance;
		const char *room;
		bool dayFlag;
		bool ok;
		const char *roomName;
		const char *entranceName;
		int spawnX, spawnFacing;
		const char *background;
		float brightness;
		const char *objects;
	};
	const char *const startObjects = "START_TOP,KEY,__ANON_OBJECT_0,SIGN";
	const char *const closetObjects = "CLOSET_BG,EXIT_BM,EXIT_HS";
	const Case cases[] = {
		// An entrance name: spawn point and facing; the 640 x 480 picture beats the earlier candidate.
		{ "target", "start_door", "", true, true, "START", "START_DOOR", 10, 0, "START_BG", 1.0f, startObjects },
		// A room name that is no entrance: no spawn point, the exit control is added.
		{ "target", "START", "", true, true, "START", "", 0, -1, "START_BG", 1.0f,
		  "START_TOP,KEY,__ANON_OBJECT_0,SIGN,EXIT_BM,EXIT_HS" },
		// By room name the first entrance into the room is applied.
		{ "room", "", "START", true, true, "START", "START_DOOR", 10, 0, "START_BG", 1.0f, startObjects },
		// A day-lit room: bright by day, 0.6 at night; no entrance, so EXIT_BM and EXIT_HS.
		{ "room", "", "CLOSET", true, true, "CLOSET", "", 0, -1, "CLOSET_BG", 1.0f, closetObjects },
		{ "room", "", "CLOSET", false, true, "CLOSET", "", 0, -1, "CLOSET_BG", 0.6f, closetObjects },
		// A pair whose entrance leads elsewhere: the room argument wins and the spawn is ignored.
		{ "pair", "SIDE_DOOR", "CLOSET", true, true, "CLOSET", "", 0, -1, "CLOSET_BG", 1.0f, closetObjects },
		{ "pair", "SIDE_DOOR", "", true, true, "START", "SIDE_DOOR", 0, 1, "START_BG", 1.0f, startObjects },
		{ "pair", "", "", true, false, "", "", 0, -1, "", 1.0f, "" },
		{ "target", "NOWHERE", "", true, false, "", "", 0, -1, "", 1.0f, "" },
		{ "room", "", "NOWHERE", true, false, "", "", 0, -1, "", 1.0f, "" },
		{ "pair", "NOWHERE", "NOWHERE", true, false, "", "", 0, -1, "", 1.0f, "" },
	};
	for (const Case &c : cases) {
		if (!strcmp(c.how, "pair")) {
			EXPECT_EQ(c.ok, _script.hasRoomSetupTarget(c.entrance, c.room)) << c.entrance << " " << c.room;
		}
		_script.setRuntimeFlagValue("DAY_FLAG", c.dayFlag);
		RoomSetupState state;
		state.roomName = "stale";
		Testing::WarningLog warnings;
		bool ok;
		if (!strcmp(c.how, "target"))
			ok = _script.resolveRoomSetupState(c.entrance, state, *_resources);
		else if (!strcmp(c.how, "room"))
			ok = _script.resolveRoomSetupStateByRoomName(c.room, state, *_resources);
		else
			ok = _script.materializeRoomState(c.entrance, c.room, state, *_resources);
		const Common::String label = Common::String::format("%s '%s' '%s' day=%d", c.how, c.entrance, c.room, c.dayFlag);
		EXPECT_EQ(c.ok, ok) << label.c_str();
		EXPECT_EQ(c.roomName, state.roomName) << label.c_str();
		EXPECT_EQ(c.entranceName, state.entranceName) << label.c_str();
		EXPECT_EQ(c.entranceName[0] != 0, state.hasEntrance) << label.c_str();
		EXPECT_EQ(c.spawnX, state.spawnX) << label.c_str();
		EXPECT_EQ(c.spawnFacing, state.spawnFacing) << label.c_str();
		EXPECT_EQ(c.background, state.backgroundObjectId) << label.c_str();
		EXPECT_FLOAT_EQ(c.brightness, state.brightness) << label.c_str();
		EXPECT_EQ(c.objects, ids(state.roomObjects)) << label.c_str();
		// A room the town does not declare is told naming the town script, which lacks it.
		if (!c.ok && (c.entrance[0] || c.room[0])) {
			ASSERT_EQ(warnings.messages.size(), 1u) << label.c_str();
			EXPECT_TRUE(warnings.messages[0].contains("QUORVAN.SCR")) << warnings.messages[0].c_str();
		}
	}
}

TEST_F(RoomSetupTest, RoomParametersAndRecordsAreCopied) {
	RoomSetupState state;
	ASSERT_TRUE(_script.resolveRoomSetupState("START_DOOR", state, *_resources));
	EXPECT_EQ(SampleTown::kFullScreenSprite, state.backgroundSpritePath);
	EXPECT_EQ("GRAPHIC/PAL/START.PAL", state.palettePath);
	EXPECT_EQ("MUSIC/START.WAV", state.musicPath);
	EXPECT_EQ((uint32)_resources->getCurrentDisc(), state.discNumber);
	EXPECT_EQ(100, state.farDepth);
	EXPECT_EQ(200, state.walkBandTopY);
	EXPECT_EQ(50, state.farScalePercent);
	EXPECT_FLOAT_EQ(0.005f, state.depthScaleSlope);
	EXPECT_EQ(20, state.spawnY);
	EXPECT_EQ(30, state.spawnZ);
	ASSERT_EQ(1u, state.roomAnims.size());
	EXPECT_EQ("FIRE", state.roomAnims[0].name);
	ASSERT_EQ(1u, state.roomNpcs.size());
	EXPECT_EQ(1u, state.roomMonsters.size()); // inactive but visible
	EXPECT_EQ(1u, state.roomTimers.size());
	ASSERT_EQ(1u, state.roomRegions.size());
	EXPECT_EQ("DOOR_REGION", state.roomRegions[0].name);
	EXPECT_TRUE(state.activeObjects.empty());

	// Run-time changes show in the next resolution: a dead character, a hidden monster, a
	// disabled region and a disabled timer.
	ASSERT_TRUE(_script.finalizeRuntimeNpcDeathOrMonsterfy("BOB", 2, false, -1, INT32_MAX));
	MonsterRecord *beast = _script.findRuntimeMonster("BOB_MONSTER");
	ASSERT_TRUE(beast);
	EXPECT_TRUE(beast->active); // the character turned into it
	beast->active = beast->visible = false;
	ASSERT_TRUE(_script.setRuntimeRegionEnabled("DOOR_REGION", false));
	ASSERT_TRUE(_script.setRuntimeTimerEnabled("CLOCK", false));
	ASSERT_TRUE(_script.materializeRoomState("START_DOOR", "", state, *_resources));
	EXPECT_TRUE(state.roomNpcs.empty());
	EXPECT_TRUE(state.roomMonsters.empty());
	EXPECT_TRUE(state.roomRegions.empty());
	EXPECT_EQ(1u, state.roomTimers.size());

	// A character without a monster to turn into, kept as a held frame, stays in the room.
	_script.resetRuntimeState();
	_script.findRuntimeNpc("BOB")->monsterfyTarget.clear();
	ASSERT_TRUE(_script.finalizeRuntimeNpcDeathOrMonsterfy("BOB", 2, true, 3, INT32_MAX));
	ASSERT_TRUE(_script.materializeRoomState("", "START", state, *_resources));
	ASSERT_EQ(1u, state.roomNpcs.size());
	EXPECT_EQ(3, state.roomNpcs[0].runtimeState);
	EXPECT_TRUE(state.roomNpcs[0].spawned);
}

TEST_F(RoomSetupTest, BackgroundFallsBackToTheFirstCandidate) {
	// START's full-screen picture is cut short: no candidate is 640 x 480, so the first one
	// (its sprite is a 320 x 200 picture) serves.
	Script script;
	ASSERT_TRUE(host().writeGameFile(SampleTown::kFullScreenSprite, "tiny"));
	ASSERT_TRUE(script.load(*_resources));
	RoomSetupState state;
	ASSERT_TRUE(script.resolveRoomSetupState("START_DOOR", state, *_resources));
	EXPECT_EQ("START_TOP", state.backgroundObjectId);
	EXPECT_EQ(SampleTown::kSmallSprite, state.backgroundSpritePath);

	// A room without any candidate cannot be set up and leaves the default state.
	script.runtimeObjects.clear();
	state.roomName = "stale";
	EXPECT_FALSE(script.resolveRoomSetupState("START_DOOR", state, *_resources));
	EXPECT_TRUE(state.roomName.empty());
}

} // namespace
