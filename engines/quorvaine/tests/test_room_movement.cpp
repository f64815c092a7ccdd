#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

const char *const kTableSprite = "1:/GRAPHIC/ROOMOBJ/TABLE.ABM";

// A room of the running engine: band rows 200..400 for depths 0..100, the player on the
// 40 x 80 actor strip, and solid 40 x 80 props that the test places.
struct Room {
	Testing::TestHost &host;
	QuorvaineEngine &engine;
	EntityManager &entities;
	RoomSetupState setup;
	Common::Array<ObjectRecord> objects;
	Common::Array<AnimRecord> anims;
	Player player;
	Entity *entity = nullptr;

	Room(Testing::TestHost &h, QuorvaineEngine &e, float slope, int x, int y, float z, int facing)
		: host(h), engine(e), entities(*e.getRuntimeEntities()) {
		setup.roomName = "HALL";
		setup.walkBandTopY = 200;
		setup.walkBandBottomY = 400;
		setup.nearDepth = 0;
		setup.farDepth = 100;
		setup.depthScaleSlope = slope;
		setup.depthStep = 2.0f;
		setup.spawnX = x;
		setup.spawnY = y;
		setup.spawnZ = (int)z;
		setup.spawnFacing = facing;
		entities.clearSceneEntities(false);
		entity = entities.spawnSceneActorEntity("PLAYER", Player::resolveCombatLoadoutResourcePath(0),
		                                        Common::Point(0, 0), z, 0);
		if (!entity)
			return;
		entity->setClassId(kEntityClassPlayer);
		player.initialize(setup, entity, 0);
		player.getState().z = z;
		player.setIdleAnimation(facing);
		applyRoomActorPlacement(setup, *entity, x, y, z, nullptr);
		player.syncAnimationPlacement();
	}
	RoomPlayerState &state() { return player.getState(); }
	// A prop whose frame's top-left corner is at (left, top), covering every depth.
	Entity *addProp(const char *name, int left, int top) {
		Entity *prop = entities.spawnSceneActorEntity(name, kTableSprite, Common::Point((int16)left, (int16)top), 0.0f, 0);
		if (prop) {
			prop->setZExtent(500.0f);
			ObjectRecord object;
			object.id = name;
			objects.push_back(object);
		}
		return prop;
	}
	// One room frame: time passes, the entities animate, a finished turn is taken.
	void tick() {
		host.advanceTime(55);
		entities.tickSceneEntities();
		player.updateTurnAnimationState();
	}
	bool keys(bool left, bool right, bool up, bool down) {
		tick();
		return player.stepKeyboardMovement(&engine, setup, objects, anims, left, right, up, down);
	}
	bool target(int requiredFacing) {
		tick();
		return player.stepMoveTarget(&engine, setup, objects, anims, requiredFacing);
	}
};

typedef void (*RoomBody)(Testing::TestHost &host, QuorvaineEngine &engine);

struct Session {
	Testing::TestHost *host;
	RoomBody body;
	bool ran;
};

void runBody(QuorvaineEngine &engine, void *refCon) {
	Session &session = *(Session *)refCon;
	session.ran = true;
	ASSERT_TRUE(engine.getRuntimeEntities());
	session.body(*session.host, engine);
}

void runRoom(RoomBody body) {
	Testing::TestHost host;
	Common::Array<int> loadouts;
	loadouts.push_back(0);
	Common::Array<Common::String> sounds;
	sounds.push_back(PlayerMovement::kBlockedWalkSounds[0]);
	sounds.push_back(PlayerMovement::kBlockedWalkSounds[1]);
	GameBuilder game = roomActorGame(loadouts, sounds);
	ArchiveMember table;
	table.name = kTableSprite + 3;
	table.data = writeSolidAbm(1, 40, 80, 9);
	game.addArchiveMember(1, '1', table);
	Session session = { &host, body, false };
	EXPECT_TRUE(runInRoomEngine(host, game, runBody, &session));
	EXPECT_TRUE(session.ran);
}

TEST(PlayerMovement, KeyboardWalkAlongTheBand) {
	runRoom([](Testing::TestHost &host, QuorvaineEngine &engine) {
		// Scale 1 - 0.005 z; the entity's depth extent of 3 puts its render depth 1 in front.
		Room room(host, engine, 0.005f, 320, 300, 50.0f, 2);
		ASSERT_TRUE(room.entity);
		RoomPlayerState &s = room.state();
		EXPECT_FLOAT_EQ(PlayerMovement::computePlayerRenderZ(s), 49.0f);

		// Right: 6-pixel steps (8 x 0.755), one per walk frame.
		for (int i = 1; i <= 4; i++) {
			ASSERT_TRUE(room.keys(false, true, false, false)) << i;
			EXPECT_EQ(s.x, 320 + 6 * i) << i;
			EXPECT_EQ(s.facing, 2);
			EXPECT_EQ(s.lastStepX, 1);
		}
		EXPECT_NEAR(room.entity->getDepthScale(), 0.755f, 1e-4);
		EXPECT_EQ(room.entity->getCurrentFrame(), 48);

		// Released keys let the cycle run to its last frame, then the player stands.
		int moves = 0;
		while (room.entity->getAnimationRate() != 0 && moves < 20) {
			room.keys(false, false, false, false);
			moves++;
		}
		EXPECT_EQ(room.entity->getCurrentFrame(), 44);
		EXPECT_EQ(s.x, 320 + 6 * 9); // one step onto each of the frames 45..53
		EXPECT_EQ(moves, 6);
		EXPECT_EQ(s.y, room.entity->getScreenRect().bottom);

		// Up turns first (right to back), then walks away from the viewer by the room's depth
		// step; the player gets smaller and stops at the far edge of the band.
		ASSERT_TRUE(room.keys(false, false, true, false));
		EXPECT_TRUE(s.turning);
		int guard = 0;
		while (s.turning && guard++ < 20)
			room.keys(false, false, true, false);
		EXPECT_EQ(s.facing, 3);
		float lastZ = s.z;
		guard = 0;
		while (guard++ < 60 && room.keys(false, false, true, false)) {
			EXPECT_GE(s.z, lastZ);
			EXPECT_LE(s.z - lastZ, 2.0f); // the room's depth step, cut at the band's edge
			lastZ = s.z;
		}
		EXPECT_FLOAT_EQ(PlayerMovement::computePlayerRenderZ(s), 100.0f);
		EXPECT_FLOAT_EQ(s.z, 101.0f);
		EXPECT_NEAR(room.entity->getDepthScale(), 0.5f, 1e-4);
		EXPECT_EQ(room.entity->getCurrentFrame(), 40);

		// A room without band does nothing at all.
		RoomSetupState noBand = room.setup;
		noBand.walkBandTopY = -1;
		EXPECT_FALSE(room.player.stepKeyboardMovement(&engine, noBand, room.objects, room.anims, true, false, false, false));
	});
}

TEST(PlayerMovement, BlockersAndTheirHistory) {
	runRoom([](Testing::TestHost &host, QuorvaineEngine &engine) {
		Room room(host, engine, 0.0f, 320, 300, 50.0f, 1);
		ASSERT_TRUE(room.entity);
		ASSERT_TRUE(room.addProp("TABLE", 250, 220)); // columns 250..289, the player's 300..339
		RoomPlayerState &s = room.state();

		// Walking tests what the player overlaps now: two steps reach into the table.
		ASSERT_TRUE(room.keys(true, false, false, false));
		EXPECT_EQ(s.x, 312);
		ASSERT_TRUE(room.keys(true, false, false, false));
		EXPECT_EQ(s.x, 304);
		EXPECT_TRUE(s.blockerHistoryLeft.empty());
		const uint32 soundsBefore = host.playedSounds().size();
		room.keys(true, false, false, false);
		EXPECT_EQ(s.x, 304);
		EXPECT_STREQ(s.blockerHistoryLeft.c_str(), "TABLE");
		EXPECT_STREQ(s.currentBlockerName.c_str(), "TABLE");
		EXPECT_TRUE(s.horizontalSettled);
		// The footsteps of a blocked walk.
		EXPECT_EQ(host.playedSounds().size(), soundsBefore + 2);
		// Still blocked on the same side.
		room.keys(true, false, false, false);
		EXPECT_EQ(s.x, 304);

		// Away from it is free (after the turn through the front).
		int guard = 0;
		while (s.x == 304 && guard++ < 30)
			room.keys(false, true, false, false);
		EXPECT_EQ(s.x, 312);
		EXPECT_EQ(s.facing, 2);
		// Out of the table the histories are forgotten.
		room.keys(false, true, false, false);
		EXPECT_TRUE(s.blockerHistoryLeft.empty());
		EXPECT_TRUE(s.currentBlockerName.empty());

		// Knockback stops at the first step that would overlap.
		room.player.setIdleAnimation(2);
		ASSERT_TRUE(room.player.startHitAnimation(&engine, 80)); // knockback 18 to the left
		ASSERT_EQ(s.x, 320);
		for (int i = 0; i < 8; i++)
			room.player.updateHitAnimationState(&engine, room.setup, room.objects, room.anims);
		EXPECT_EQ(s.knockbackRemaining, 0);
		EXPECT_EQ(s.x, 311); // 317, 314, 311; at 308 the frame would reach into the table
		EXPECT_EQ(room.entity->getScreenRect().left, 291);
	});
}

TEST(PlayerMovement, BlockedStartPositionMovesToTheNearestFreeColumn) {
	runRoom([](Testing::TestHost &host, QuorvaineEngine &engine) {
		struct Case {
			int facing;
			int propLeft;
			int x; // where the player ends up
		};
		// The player's frame covers columns 280..319 at x 300.
		const Case cases[] = {
			{ 1, 280, 260 }, // both sides free at distance 40: the facing side first
			{ 2, 280, 340 },
			{ 2, 281, 261 }, // the far side is free sooner: distance 39 to the left
			{ 1, 279, 339 },
		};
		for (const Case &c : cases) {
			Room room(host, engine, 0.0f, 300, 300, 50.0f, c.facing);
			ASSERT_TRUE(room.entity);
			ASSERT_TRUE(room.addProp("CRATE", c.propLeft, 220));
			EXPECT_TRUE(room.player.resolveBlockedStartupSpawn(&engine, room.setup, room.objects, room.anims)) << c.facing;
			EXPECT_EQ(room.state().x, c.x) << c.facing << " " << c.propLeft;
			EXPECT_EQ(room.state().y, 300);
			// Nothing to do at a free place.
			EXPECT_FALSE(room.player.resolveBlockedStartupSpawn(&engine, room.setup, room.objects, room.anims));
		}
	});
}

TEST(PlayerMovement, MoveTargets) {
	runRoom([](Testing::TestHost &host, QuorvaineEngine &engine) {
		Room room(host, engine, 0.0f, 320, 300, 50.0f, 2);
		ASSERT_TRUE(room.entity);
		RoomPlayerState &s = room.state();

		// Floor clicks: a row below the band targets its bottom row and the near depth.
		struct Click {
			int x, y;
			int targetX, targetY;
			float targetZ;
		};
		const Click clicks[] = {
			{ 100, 470, 100, 400, 0.0f }, { 700, 100, 639, 200, 100.0f }, { -5, 300, 0, 300, 50.0f },
		};
		for (const Click &c : clicks) {
			room.player.setMoveTargetFromScreenPoint(room.setup, c.x, c.y);
			EXPECT_TRUE(s.moveTargetActive);
			EXPECT_EQ(s.moveTargetX, c.targetX) << c.x << "," << c.y;
			EXPECT_EQ(s.moveTargetY, c.targetY) << c.x << "," << c.y;
			EXPECT_FLOAT_EQ(s.moveTargetZ, c.targetZ) << c.x << "," << c.y;
		}

		// Regions: the depth follows the region's facing, x its centre (10 to the left when
		// the player stands more than 10 pixels right of it).
		struct RegionCase {
			int facing, left, right;
			float z;
			int x;
		};
		const RegionCase regions[] = {
			{ 3, 100, 200, 10.0f, 140 }, { 0, 100, 200, 30.0f, 140 }, { 1, 100, 200, 20.0f, 140 },
			{ -1, 100, 201, 20.0f, 140 }, { 2, 400, 500, 20.0f, 450 },
		};
		for (const RegionCase &c : regions) {
			RegionRecord region;
			region.left = c.left;
			region.right = c.right;
			region.top = 250;
			region.bottom = 350;
			region.zMin = 10;
			region.zMax = 30;
			region.facing = c.facing;
			EXPECT_FLOAT_EQ(Player::resolveRegionTargetZ(region), c.z) << c.facing;
			EXPECT_EQ(Player::resolveRegionTargetX(room.setup, region, s), c.x) << c.left;
		}

		// A target 3 pixels right of the frame's left edge at the same depth: both axes settle
		// at once and the walk ends without a step.
		room.player.setMoveTarget(room.setup, 303, 50.0f);
		room.target(-1);
		EXPECT_FALSE(s.moveTargetActive);
		EXPECT_EQ(s.x, 320);

		// A plain target to the right walks there without a turn and stops within tolerance.
		room.player.setIdleAnimation(1);
		room.player.setMoveTarget(room.setup, 420, 50.0f);
		int guard = 0;
		while (s.moveTargetActive && guard++ < 100)
			room.target(-1);
		EXPECT_FALSE(s.moveTargetActive);
		EXPECT_GE(s.x - 20, 420 - 50);
		EXPECT_LE(s.x - 20, 420 + 50);
		EXPECT_EQ(s.facing, 2);

		// Into a table from the left: the right history settles the horizontal axis and the
		// rest of the walk is vertical only, until that axis settles too.
		room.entities.clearSceneEntities(false);
		Room blocked(host, engine, 0.0f, 320, 300, 50.0f, 2);
		ASSERT_TRUE(blocked.addProp("TABLE", 345, 220));
		RoomPlayerState &b = blocked.state();
		// Nine depth units per walk cycle stay inside the vertical tolerance window.
		blocked.setup.depthStep = 1.0f;
		blocked.player.setMoveTarget(blocked.setup, 500, 80.0f);
		guard = 0;
		while (b.blockerHistoryRight.empty() && guard++ < 50)
			blocked.target(-1);
		EXPECT_STREQ(b.blockerHistoryRight.c_str(), "TABLE");
		EXPECT_TRUE(b.horizontalSettled);
		EXPECT_TRUE(b.moveTargetActive);
		const int xAtTable = b.x;
		guard = 0;
		while (b.moveTargetActive && guard++ < 200)
			blocked.target(-1);
		EXPECT_FALSE(b.moveTargetActive);
		EXPECT_EQ(b.x, xAtTable);
		EXPECT_NEAR(PlayerMovement::computePlayerRenderZ(b), 80.0f, 8.0f);

		// Required facing 2 keeps stepping right past the target until the screen edge ends
		// the walk with nothing overlapping.
		blocked.entities.clearSceneEntities(false);
		Room edge(host, engine, 0.0f, 560, 300, 50.0f, 2);
		RoomPlayerState &e = edge.state();
		edge.player.setRegionMoveTarget(edge.setup, 500, 50.0f);
		guard = 0;
		while (e.moveTargetActive && guard++ < 100)
			edge.target(2);
		EXPECT_FALSE(e.moveTargetActive);
		EXPECT_EQ(e.x, 616);
		EXPECT_EQ(edge.entity->getCurrentFrame(), 44);
	});
}

TEST(PlayerMovement, RebindAfterSceneRefresh) {
	runRoom([](Testing::TestHost &host, QuorvaineEngine &engine) {
		struct Case {
			bool preserve;
			int facingBefore;
			int x, y, facing; // afterwards
		};
		const Case cases[] = {
			{ true, 1, 400, 320, 1 },  // kept where it walked to
			{ false, 1, 320, 300, 2 }, // back to the spawn point
			{ true, -1, 320, 300, 2 }, // without a facing there is no placement to keep
		};
		for (const Case &c : cases) {
			Room room(host, engine, 0.0f, 320, 300, 50.0f, 2);
			ASSERT_TRUE(room.entity);
			RoomPlayerState &s = room.state();
			s.x = 400;
			s.y = 320;
			s.facing = c.facingBefore;
			s.moveTargetActive = true;
			s.attacking = true;
			s.attackTargetName = "RAT";
			s.hitReacting = true;
			s.knockbackRemaining = 9;
			s.dying = true;
			s.entity = nullptr;
			engine.getScript()->setPlayerCombatLoadout(0);
			EXPECT_TRUE(room.player.rebindAfterSceneRefresh(&engine, room.setup, &room.entities, c.preserve));
			EXPECT_EQ(s.entity, room.entity);
			EXPECT_EQ(s.x, c.x) << c.preserve << c.facingBefore;
			EXPECT_EQ(s.y, c.y) << c.preserve << c.facingBefore;
			EXPECT_EQ(s.facing, c.facing);
			EXPECT_EQ(room.entity->getScreenRect().bottom, c.y);
			EXPECT_FALSE(s.moveTargetActive);
			EXPECT_FALSE(s.attacking);
			EXPECT_TRUE(s.attackTargetName.empty());
			EXPECT_FALSE(s.hitReacting);
			EXPECT_EQ(s.knockbackRemaining, 0);
			EXPECT_TRUE(s.dying); // a death runs on
			EXPECT_EQ(s.combatLoadout, 0);
		}
		// Without the "PLAYER" entity the player is unbound.
		Room room(host, engine, 0.0f, 320, 300, 50.0f, 2);
		room.entities.clearSceneEntities(false);
		EXPECT_FALSE(room.player.rebindAfterSceneRefresh(&engine, room.setup, &room.entities, true));
		EXPECT_FALSE(room.state().entity);
	});
}

} // End of anonymous namespace
