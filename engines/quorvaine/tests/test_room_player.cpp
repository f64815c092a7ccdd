#include <gtest/gtest.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/room_actor_writer.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// A player on the generated actor strip, standing at (320, 300) at depth 50 of a full-scale
// room, without an engine (so nothing blocks and no sound plays).
class PlayerFixture : public Testing::HostFixture {
protected:
	void load(int facing, const RoomActorStrip &strip = RoomActorStrip()) {
		const Bytes abm = writeRoomActorAbm(strip);
		ASSERT_TRUE(host().writeGameFile("ACTOR.ABM", abm.data(), abm.size()));
		resources.reset(new ResourceManager());
		entity.reset(new Entity());
		ASSERT_TRUE(entity->loadAbmResource(*resources, "ACTOR.ABM"));
		entity->setName("PLAYER");
		entity->setClassId(kEntityClassPlayer);
		setup.roomName = "HALL";
		setup.walkBandTopY = 200;
		setup.walkBandBottomY = 400;
		setup.nearDepth = 0;
		setup.farDepth = 100;
		setup.spawnX = 320;
		setup.spawnY = 300;
		setup.spawnZ = 50;
		setup.spawnFacing = facing;
		player.reset(new Player());
		player->initialize(setup, entity.get(), 0);
		player->setIdleAnimation(facing);
		placeAt(320, 300);
	}
	void placeAt(int x, int y) {
		ASSERT_TRUE(applyRoomActorPlacement(setup, *entity, x, y, state().z, nullptr));
		player->syncAnimationPlacement();
	}
	RoomPlayerState &state() { return player->getState(); }
	int frame() const { return entity->getCurrentFrame(); }
	// Lets the animation reach a frame, as the clock would.
	void showFrame(int f) { entity->setCurrentFrame(f, false); }

	Common::ScopedPtr<ResourceManager> resources;
	Common::ScopedPtr<Entity> entity;
	Common::ScopedPtr<Player> player;
	RoomSetupState setup;
};

TEST_F(PlayerFixture, TurnsGoThroughTheFrontOrTheRight) {
	struct Case {
		int from, requested;
		int first, last;
		bool backwards;
		int facingAfter;
	};
	const Case cases[] = {
		{ 0, 1, 10, 14, false, 1 }, { 1, 0, 10, 14, true, 0 },
		{ 1, 3, 25, 29, false, 3 }, { 3, 1, 25, 29, true, 1 },
		{ 3, 2, 40, 44, false, 2 }, { 2, 3, 40, 44, true, 3 },
		{ 2, 0, 55, 59, false, 0 }, { 0, 2, 55, 59, true, 2 },
		// Half turns stop half way: left/right through the front, front/back through the right.
		{ 1, 2, 10, 14, true, 0 }, { 2, 1, 55, 59, false, 0 },
		{ 0, 3, 55, 59, true, 2 },
		{ 3, 0, 40, 40, false, 2 }, // a single frame that completes at the next update
	};
	load(0);
	for (const Case &c : cases) {
		player->setIdleAnimation(c.from);
		ASSERT_TRUE(player->startTurnAnimation(c.requested)) << c.from << "->" << c.requested;
		EXPECT_EQ(state().turnFirstFrame, c.first) << c.from << "->" << c.requested;
		EXPECT_EQ(state().turnLastFrame, c.last) << c.from << "->" << c.requested;
		EXPECT_EQ(state().turnBackwards, c.backwards) << c.from << "->" << c.requested;
		EXPECT_EQ(entity->isPlayingBackwards(), c.backwards);
		EXPECT_EQ(frame(), c.backwards ? c.last : c.first);
		EXPECT_EQ(entity->getAnimationRate(), state().actorRate);
		// Not yet done while the segment runs.
		if (c.first != c.last) {
			EXPECT_FALSE(player->updateTurnAnimationState());
			showFrame(c.backwards ? c.first : c.last);
		}
		EXPECT_TRUE(player->updateTurnAnimationState()) << c.from << "->" << c.requested;
		EXPECT_EQ(state().facing, c.facingAfter) << c.from << "->" << c.requested;
		EXPECT_FALSE(state().turning);
		EXPECT_EQ(state().turnCompleteFrame, -1);
	}

	// The caller asks again for the second quarter: 1 -> 2 reaches 0 first, then 2.
	player->setIdleAnimation(1);
	ASSERT_TRUE(player->startTurnAnimation(2));
	showFrame(10);
	ASSERT_TRUE(player->updateTurnAnimationState());
	ASSERT_TRUE(player->startTurnAnimation(2));
	EXPECT_EQ(state().turnFirstFrame, 55);
	EXPECT_TRUE(state().turnBackwards);

	// Refusals: the facing already held, no facing, a running evasive move or hit reaction.
	player->setIdleAnimation(2);
	EXPECT_FALSE(player->startTurnAnimation(2));
	state().hitReacting = true;
	EXPECT_FALSE(player->startTurnAnimation(0));
	state().hitReacting = false;
	state().evasiveState = 18;
	EXPECT_FALSE(player->startTurnAnimation(0));
	state().evasiveState = -1;
	state().facing = -1;
	EXPECT_FALSE(player->startTurnAnimation(0));
}

TEST_F(PlayerFixture, GotoCommandPlacesOnTheBand) {
	struct Case {
		int x, z;
		int y; // the row of the depth
	};
	const Case cases[] = { { 200, 25, 350 }, { 500, 100, 200 }, { 100, -20, 400 } };
	load(2);
	for (const Case &c : cases) {
		state().moveTargetActive = true;
		state().turning = true;
		player->applyGotoXZ(setup, nullptr, c.x, c.z);
		EXPECT_FALSE(state().moveTargetActive);
		EXPECT_FALSE(state().turning);
		EXPECT_EQ(state().x, c.x);
		EXPECT_FLOAT_EQ(state().z, (float)c.z); // the logical depth is not clamped
		EXPECT_EQ(state().y, c.y) << c.z;
		const Common::Rect r = entity->getScreenRect();
		EXPECT_EQ(r.left + r.width() / 2, c.x);
		EXPECT_EQ(r.bottom, c.y);
	}
}

// A target beyond the room is brought to its nearest edge: x a screen beyond the room's, the
// depth the room's span of depths beyond them (here 0 to 100, so -100 to 200).
TEST_F(PlayerFixture, GotoCommandKeepsToWhereTheRoomAllows) {
	struct Case {
		int x, z;
		int placedX, placedZ;
	};
	const Case cases[] = { { 5000, 100000, 1279, 200 },       { -641, 201, -640, 200 },
		                   { INT32_MIN, INT32_MIN, -640, -100 }, { INT32_MAX, -101, 1279, -100 },
		                   { 1279, -100, 1279, -100 } };
	load(2);
	for (const Case &c : cases) {
		player->applyGotoXZ(setup, nullptr, c.x, c.z);
		EXPECT_EQ(state().x, c.placedX) << c.x;
		EXPECT_FLOAT_EQ(state().z, (float)c.placedZ) << c.z;
		EXPECT_TRUE(roomAllowsPlacement(setup, state().x, state().y, (int32)state().z)) << c.x << " " << c.z;
	}
}

TEST_F(PlayerFixture, StandingAndActorRate) {
	load(2);
	// Already frozen on the standing frame of the facing: nothing changes.
	EXPECT_FALSE(player->setIdleAnimation(2));
	EXPECT_EQ(frame(), 44);
	EXPECT_TRUE(player->setIdleAnimation(3));
	EXPECT_EQ(frame(), 40);
	EXPECT_FALSE(entity->isAnimationEnabled());
	// The standing frame of "no facing" is the front one here.
	EXPECT_TRUE(player->setIdleAnimation(-1));
	EXPECT_EQ(frame(), 59);

	// The fast rate reaches a running entity at once, a standing one keeps rate 0.
	EXPECT_TRUE(player->updateAnimationRate(true));
	EXPECT_EQ(state().actorRate, 30);
	EXPECT_EQ(entity->getAnimationRate(), 0);
	EXPECT_FALSE(player->updateAnimationRate(true));
	PlayerMovement::setPlayerWalkAnimation(state(), 2);
	EXPECT_TRUE(player->updateAnimationRate(false));
	EXPECT_EQ(entity->getAnimationRate(), 17);
}

TEST_F(PlayerFixture, CentreStaysFourPixelsFromTheScreenEdges) {
	RoomActorStrip wide;
	wide.width = 100;
	load(0, wide);
	struct Case {
		int x, clamped;
	};
	const Case cases[] = { { 0, 54 }, { 54, 54 }, { 300, 300 }, { 586, 586 }, { 639, 586 } };
	for (const Case &c : cases)
		EXPECT_EQ(PlayerMovement::clampPlayerCenterXToNativeBounds(state(), c.x), c.clamped) << c.x;
	// A smaller depth scale does not move the limits.
	entity->setDepthScale(0.5f);
	EXPECT_EQ(PlayerMovement::clampPlayerCenterXToNativeBounds(state(), 0), 54);
	RoomPlayerState bare;
	EXPECT_EQ(PlayerMovement::clampPlayerCenterXToNativeBounds(bare, -5), 0);
	EXPECT_EQ(PlayerMovement::clampPlayerCenterXToNativeBounds(bare, 700), 639);
}

TEST_F(PlayerFixture, AttackSegmentsFromCursorAndKeys) {
	load(2);
	// At full scale and feet at row 300 the lines are rows 155.56 and 224.64.
	struct MouseCase {
		int x, y;
		int first, resume;
	};
	const MouseCase mouse[] = {
		{ 100, 100, 80, 1 }, { 100, 200, 90, 1 }, { 100, 300, 100, 1 }, { 100, 155, 80, 1 }, { 100, 156, 90, 1 },
		{ 320, 100, 110, 2 }, // exactly at the player's x: right
		{ 500, 224, 120, 2 }, { 500, 225, 130, 2 },
	};
	for (const MouseCase &c : mouse) {
		player->setIdleAnimation(2);
		ASSERT_TRUE(player->startAttackAnimation(setup, Common::Point((int16)c.x, (int16)c.y))) << c.x << "," << c.y;
		EXPECT_EQ(state().attackFirstFrame, c.first) << c.x << "," << c.y;
		EXPECT_EQ(state().attackLastFrame, c.first + 9);
		EXPECT_EQ(state().attackResumeFacing, c.resume);
		EXPECT_EQ(state().attackContactFrame, c.first + 5); // fists
		EXPECT_EQ(state().attackSoundFrame, c.first + 1);
		EXPECT_EQ(frame(), c.first);
		EXPECT_TRUE(player->cancelAttackAnimation());
	}

	struct KeyCase {
		bool left, right, up, down;
		int facing;
		int first; // -1: refused
	};
	const KeyCase keys[] = {
		{ true, true, false, false, 1, 120 }, { true, false, false, false, 2, 90 },
		{ false, false, true, false, 2, 110 }, { false, false, true, false, 1, 80 },
		{ false, false, false, true, 2, 130 }, { false, false, false, true, 1, 100 },
		{ false, false, true, true, 0, -1 }, // up while facing the viewer: down is not looked at
		{ false, false, false, true, 3, -1 }, { false, false, false, false, 2, -1 },
	};
	for (const KeyCase &c : keys) {
		player->setIdleAnimation(c.facing);
		const bool started = player->startKeyboardAttackAnimation(setup, c.left, c.right, c.up, c.down);
		EXPECT_EQ(started, c.first >= 0) << c.left << c.right << c.up << c.down << " facing " << c.facing;
		if (started) {
			EXPECT_EQ(state().attackFirstFrame, c.first);
			EXPECT_EQ(state().attackLastFrame, c.first + 9);
			player->cancelAttackAnimation();
		}
	}

	// An attack runs to its last frame and then stands in its resume facing; a second attack
	// cannot start meanwhile, and the attack clears a walk target.
	player->setIdleAnimation(2);
	state().moveTargetActive = true;
	ASSERT_TRUE(player->startAttackAnimation(setup, Common::Point(10, 300)));
	EXPECT_FALSE(state().moveTargetActive);
	EXPECT_FALSE(player->startAttackAnimation(setup, Common::Point(10, 300)));
	EXPECT_TRUE(player->isCombatLocked());
	showFrame(105);
	player->updateAttackAnimationState(nullptr);
	EXPECT_TRUE(state().attacking);
	showFrame(109);
	EXPECT_TRUE(player->updateAttackAnimationState(nullptr));
	EXPECT_FALSE(state().attacking);
	EXPECT_EQ(state().facing, 1);
	EXPECT_EQ(frame(), 14);
}

TEST_F(PlayerFixture, HitReactionsAndKnockback) {
	struct Case {
		int attackFirst;
		int first, last, resume, knockback;
	};
	const Case cases[] = {
		{ 80, 140, 142, 2, -18 }, { 90, 143, 145, 2, -18 }, { 100, 146, 148, 2, -18 },
		{ 110, 149, 151, 1, 18 }, { 120, 152, 154, 1, 18 }, { 130, 155, 157, 1, 18 },
	};
	load(2);
	for (const Case &c : cases) {
		placeAt(320, 300);
		ASSERT_TRUE(player->startHitAnimation(nullptr, c.attackFirst)) << c.attackFirst;
		EXPECT_EQ(frame(), c.first);
		EXPECT_EQ(entity->getAnimationRate(), 4);
		EXPECT_EQ(state().knockbackRemaining, c.knockback);
		// 18 pixels of knockback move the player six times by 3.
		for (int i = 1; i <= 6; i++) {
			EXPECT_TRUE(player->updateHitAnimationState(nullptr, setup, Common::Array<ObjectRecord>(),
			                                            Common::Array<AnimRecord>()));
			EXPECT_EQ(state().x, 320 + i * (c.knockback / 6)) << c.attackFirst << " step " << i;
		}
		EXPECT_EQ(state().knockbackRemaining, 0);
		EXPECT_FALSE(player->updateHitAnimationState(nullptr, setup, Common::Array<ObjectRecord>(), Common::Array<AnimRecord>()));
		showFrame(c.last);
		EXPECT_TRUE(player->updateHitAnimationState(nullptr, setup, Common::Array<ObjectRecord>(), Common::Array<AnimRecord>()));
		EXPECT_FALSE(state().hitReacting);
		EXPECT_EQ(state().facing, c.resume);
	}
	// Not an attack segment, or a strip without the reaction: refused.
	EXPECT_FALSE(player->startHitAnimation(nullptr, 85));

	// The screen edge ends the knockback: the centre of a 40-pixel frame stops at 616.
	placeAt(610, 300);
	ASSERT_TRUE(player->startHitAnimation(nullptr, 120));
	for (int i = 0; i < 4; i++)
		player->updateHitAnimationState(nullptr, setup, Common::Array<ObjectRecord>(), Common::Array<AnimRecord>());
	EXPECT_EQ(state().x, 616);
	EXPECT_EQ(state().knockbackRemaining, 0);
}

TEST_F(PlayerFixture, HitReactionNeedsItsFrames) {
	RoomActorStrip shortStrip;
	shortStrip.frameCount = 150; // 140..142 is there, 149..151 is cut
	load(2, shortStrip);
	EXPECT_FALSE(player->startHitAnimation(nullptr, 110));
	EXPECT_FALSE(state().hitReacting);
	EXPECT_EQ(frame(), 44);
	EXPECT_TRUE(player->startHitAnimation(nullptr, 80));
	EXPECT_EQ(state().hitLastFrame, 142);
}

TEST_F(PlayerFixture, DeathSegmentChoice) {
	struct Case {
		const char *what;
		uint32 frameCount;
		int facing;
		int attackFirst; // -1: not attacking
		int turnFirst;   // -1: not turning
		int damageType;
		bool gore;
		int first;       // -1: refused
	};
	const Case cases[] = {
		{ "right, slash", 296, 2, -1, -1, 2, true, 256 },
		{ "right, projectile", 296, 2, -1, -1, 4, true, 276 },
		{ "right, bludgeon", 296, 2, -1, -1, 1, true, 176 },
		{ "gore off is always plain", 296, 2, -1, -1, 4, false, 176 },
		{ "front, slash", 296, 0, -1, -1, 2, true, 216 },
		{ "front, projectile", 296, 0, -1, -1, 4, true, 236 },
		{ "back, plain", 296, 3, -1, -1, 1, true, 206 },
		{ "no facing falls left", 296, -1, -1, -1, 1, true, 186 },
		{ "attacking right", 296, 1, 120, -1, 1, true, 176 },
		{ "attacking left", 296, 2, 90, -1, 1, true, 186 },
		{ "turning from the left", 296, 2, -1, 25, 1, true, 186 },
		{ "turning on the right", 296, 1, -1, 55, 1, true, 176 },
		{ "missing projectile falls to plain", 276, 2, -1, -1, 4, true, 176 },
		{ "missing plain falls to slash", 296, 1, -1, -1, 1, true, 186 },
		{ "strip without deaths", 180, 2, -1, -1, 2, true, -1 },
	};
	for (const Case &c : cases) {
		RoomActorStrip strip;
		strip.frameCount = c.frameCount;
		load(c.facing < 0 ? 0 : c.facing, strip);
		state().facing = c.facing;
		if (c.attackFirst >= 0) {
			state().attacking = true;
			state().attackFirstFrame = c.attackFirst;
		}
		if (c.turnFirst >= 0) {
			state().turning = true;
			state().turnFirstFrame = c.turnFirst;
		}
		EXPECT_EQ(player->startDeathAnimation(c.damageType, c.gore), c.first >= 0) << c.what;
		if (c.first < 0)
			continue;
		EXPECT_EQ(state().deathFirstFrame, c.first) << c.what;
		EXPECT_EQ(frame(), c.first) << c.what;
		EXPECT_FALSE(state().attacking);
		EXPECT_FALSE(state().turning);
	}

	// The first frame shows at 14 frames a second, the rest at the actor rate; the last frame
	// ends the animation and stays.
	load(2);
	ASSERT_TRUE(player->startDeathAnimation(2, true));
	EXPECT_EQ(entity->getAnimationRate(), 14);
	EXPECT_FALSE(player->startDeathAnimation(2, true));
	EXPECT_FALSE(player->startHitAnimation(nullptr, 80)); // no hit reaction while dying
	EXPECT_FALSE(player->updateDeathAnimationState());
	EXPECT_EQ(entity->getAnimationRate(), 14);
	showFrame(257);
	EXPECT_FALSE(player->updateDeathAnimationState());
	EXPECT_EQ(entity->getAnimationRate(), 17);
	showFrame(265);
	EXPECT_TRUE(player->updateDeathAnimationState());
	EXPECT_FALSE(state().dying);
	EXPECT_EQ(frame(), 265);
}

TEST_F(PlayerFixture, EvasiveMoves) {
	struct Case {
		int facing;
		bool left, right, up, down;
		int code; // -1: refused
		int first, last;
	};
	const Case cases[] = {
		{ 2, false, false, true, false, 18, 60, 64 }, { 1, false, false, true, false, 19, 65, 69 },
		{ 2, false, false, false, true, 20, 70, 74 }, { 1, false, false, false, true, 21, 75, 79 },
		{ 2, true, false, true, false, 8, 45, 54 },  // the step back wins over up
		{ 1, false, true, false, true, 15, 15, 24 },
		{ 2, false, true, false, false, -1, 0, 0 },  // forward is no evasive move
		{ 0, false, false, true, false, -1, 0, 0 },
		{ 3, true, false, false, false, -1, 0, 0 },
	};
	load(2);
	for (const Case &c : cases) {
		player->setIdleAnimation(c.facing);
		const bool started = player->startEvasiveAnimation(c.left, c.right, c.up, c.down);
		EXPECT_EQ(started, c.code >= 0) << "facing " << c.facing << " code " << c.code;
		if (!started)
			continue;
		EXPECT_EQ(state().evasiveState, c.code);
		EXPECT_EQ(state().evasiveFirstFrame, c.first);
		EXPECT_EQ(state().evasiveLastFrame, c.last);
		const bool backwards = c.code == 8 || c.code == 15;
		EXPECT_EQ(frame(), backwards ? c.last : c.first);
		EXPECT_TRUE(player->isCombatLocked());
		EXPECT_FALSE(player->startEvasiveAnimation(c.left, c.right, c.up, c.down));
		player->setIdleAnimation(c.facing);
	}

	// A running walk cycle refuses it.
	player->setIdleAnimation(2);
	PlayerMovement::setPlayerWalkAnimation(state(), 2);
	showFrame(47);
	EXPECT_FALSE(player->startEvasiveAnimation(false, false, true, false));

	// A step back that would take the frame's left edge below 20 stops it at 20.
	player->setIdleAnimation(2);
	placeAt(44, 300); // left edge 24
	state().lastStepX = -1;
	ASSERT_TRUE(player->startEvasiveAnimation(true, false, false, false));
	EXPECT_EQ(state().evasiveStepX, -8);
	EXPECT_EQ(entity->getScreenRect().left, 20);
	EXPECT_EQ(state().x, 40);
}

TEST_F(PlayerFixture, LoungeTimerAndExcludedRooms) {
	load(0);
	struct RoomCase {
		const char *name;
		bool excluded;
	};
	const RoomCase rooms[] = {
		{ "SUPPLY2", true }, { "supply2", true }, { "SuPpLy2", true }, { "Jaws", true }, { "chap2", true },
		{ "SUPPLY4", false }, { "", false }, { "HALL", false },
	};
	for (const RoomCase &c : rooms)
		EXPECT_EQ(Player::isIdleAnimationExcludedRoom(c.name), c.excluded) << c.name;

	host().advanceTime(10000);
	player->resetIdleState();
	const uint32 start = Player::getRuntimeClockTicks();
	EXPECT_EQ(player->getIdleState().triggerTick, start + 3000);
	host().advanceTime(2000);
	player->noteActivity();
	const uint32 later = Player::getRuntimeClockTicks();
	EXPECT_EQ(player->getIdleState().triggerTick, later + 3000);
	// An earlier lounge end does not pull it back; cancelling does not move it.
	player->getIdleState().lastIdleEndTick = start;
	player->cancelIdleAnimation();
	EXPECT_EQ(player->getIdleState().triggerTick, later + 3000);
	// Without an entity manager no lounge strip can be spawned.
	EXPECT_FALSE(player->startIdleAnimation(nullptr, setup));
}

} // End of anonymous namespace
