/*
 * Takes the player's lounge animation once through its whole course in an engine, for a long and a
 * short strip. The test writes each strip into a generated game and hands the expected frames to
 * the session through a Session pointer. The session then starts the lounge, sets the frame that
 * ends each segment by hand and calls the update, so intro, loop, exit and the player's return
 * must be checked in that order.
 */
#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/player.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

struct LoungeCase {
	uint32 stripFrames;
	int introEnd, loopStart;
	bool exitPlays; // false: the exit request finishes at once
};

struct Session {
	const LoungeCase *c;
	bool ran;
};

void loungeSession(QuorvaineEngine &engine, void *refCon) {
	Session &session = *(Session *)refCon;
	session.ran = true;
	const LoungeCase &c = *session.c;
	EntityManager *entities = engine.getRuntimeEntities();
	ASSERT_TRUE(entities);
	// Needs the actor strip of loadout 0, which is why the test adds 0 to the game's loadouts.
	Entity *entity = entities->spawnSceneActorEntity("PLAYER", Player::resolveCombatLoadoutResourcePath(0),
	                                                 Common::Point(0, 0), 50.0f, 0);
	ASSERT_TRUE(entity);
	RoomSetupState setup;
	setup.roomName = "HALL";
	setup.walkBandTopY = 200;
	setup.walkBandBottomY = 400;
	setup.farDepth = 100;
	setup.spawnX = 320;
	setup.spawnY = 300;
	setup.spawnZ = 50;
	setup.spawnFacing = 1;
	Player player;
	player.initialize(setup, entity, 0);
	player.setIdleAnimation(1);
	applyRoomActorPlacement(setup, *entity, 320, 300, 50.0f, nullptr);
	player.syncAnimationPlacement();
	player.resetIdleState();

	// Tried before the successful start, so the refusal can only be due to the room and not to a
	// lounge already running. The lower-case name must match too.
	RoomSetupState excluded = setup;
	excluded.roomName = "supply2";
	EXPECT_FALSE(player.startIdleAnimation(&engine, excluded));
	EXPECT_FALSE(entities->findSceneEntityByName(Player::kIdleEntityName));

	// Set so that the start has a walk target to clear.
	player.getState().moveTargetActive = true;
	ASSERT_TRUE(player.startIdleAnimation(&engine, setup));
	EXPECT_FALSE(player.startIdleAnimation(&engine, setup));
	Entity *idle = player.getIdleState().idleEntity;
	ASSERT_TRUE(idle);
	EXPECT_EQ(idle, entities->findSceneEntityByName(Player::kIdleEntityName));
	EXPECT_TRUE(idle->isVisible());
	EXPECT_FALSE(entity->isVisible());
	EXPECT_FALSE(player.getState().moveTargetActive);
	EXPECT_EQ(idle->getFirstFrame(), 0);
	EXPECT_EQ(idle->getLastFrame(), c.introEnd);
	EXPECT_EQ(idle->getAnimationRate(), 14);
	EXPECT_EQ(idle->getX(), entity->getX());
	EXPECT_EQ(idle->getY(), entity->getY() + 4);

	// The intro ends in a loop.
	EXPECT_FALSE(player.updateIdleAnimation(setup));
	// Stands in for the clock; the update before it returned false because the intro was still
	// running.
	idle->setCurrentFrame(c.introEnd, false);
	EXPECT_TRUE(player.updateIdleAnimation(setup));
	EXPECT_TRUE(player.getIdleState().looping);
	EXPECT_EQ(idle->getFirstFrame(), c.loopStart);
	EXPECT_EQ(idle->getLastFrame(), c.introEnd);
	EXPECT_TRUE(idle->isLooping());
	EXPECT_EQ(idle->getCurrentFrame(), c.loopStart);

	// Leaving it: the exit segment when the strip has one, then the player is back.
	ASSERT_TRUE(player.requestIdleAnimationExit(setup));
	// With 192 frames the exit runs from 178 to the last frame, 191, and the player stays hidden
	// until then. With 150 frames there is no such segment, and the request itself brings the
	// player back.
	if (c.exitPlays) {
		EXPECT_TRUE(player.getIdleState().exiting);
		EXPECT_EQ(idle->getFirstFrame(), 178);
		EXPECT_EQ(idle->getLastFrame(), 191);
		EXPECT_FALSE(entity->isVisible());
		idle->setCurrentFrame(191, false);
		EXPECT_TRUE(player.updateIdleAnimation(setup));
	}
	EXPECT_FALSE(player.getIdleState().active);
	EXPECT_TRUE(entity->isVisible());
	EXPECT_FALSE(idle->isVisible());
	// Frame 14 is the standing frame of facing 1, which the player held before the lounge.
	EXPECT_EQ(entity->getCurrentFrame(), 14);
	EXPECT_EQ(player.getIdleState().triggerTick, player.getIdleState().lastIdleEndTick + 3000);
}

TEST(PlayerLounge, IntroLoopAndExitFollowTheStrip) {
	// The intro normally ends at frame 178; a strip of 150 frames ends it at its own last frame,
	// 149. Both loop from 15.
	const LoungeCase cases[] = {
		{ 192, 178, 15, true },
		{ 150, 149, 15, false },
	};
	for (const LoungeCase &c : cases) {
		Testing::TestHost host;
		Common::Array<int> loadouts;
		loadouts.push_back(0);
		GameBuilder game = roomActorGame(loadouts, Common::Array<Common::String>());
		ArchiveMember strip;
		strip.name = Player::kIdleEntityResource + 3;
		strip.data = writeSolidAbm(c.stripFrames, 30, 60, 4);
		game.addArchiveMember(1, '1', strip);
		Session session = { &c, false };
		EXPECT_TRUE(runInRoomEngine(host, game, loungeSession, &session)) << c.stripFrames;
		EXPECT_TRUE(session.ran) << c.stripFrames;
	}
}

} // End of anonymous namespace
