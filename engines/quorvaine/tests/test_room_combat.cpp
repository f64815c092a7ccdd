// Monster combat in a room: pursuit in depth and across the screen, the attack with its contact
// frame and cooldown, the player's loss of hit points and knock-back, the monster's hit reaction
// and death, the frame layout choices and the geometry helpers.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/room_arena.h"
#include "fixtures/room_harness.h"
#include "quorvaine/cheats.h"
#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/combat.h"
#include "quorvaine/room/combat_effects.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/interaction.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Registers a command under the tag GHOUL_DIES that sets GHOUL_DEAD, so that a test can read the
// flag to learn whether the death commands ran. The flag goes into both flag lists with the
// record's default value.
void addDeathCommand(Script &script) {
	CommandRecord c;
	c.tag = "GHOUL_DIES";
	c.opcode = "SET_FLAG";
	c.argument1 = "GHOUL_DEAD";
	c.argument2 = "T";
	script.commands.push_back(c);
	FlagRecord f;
	f.name = "GHOUL_DEAD";
	script.runtimeFlags.push_back(f);
	script.flags.push_back(f);
}

// Follows one monster through a whole fight against a player who starts at centre 300 and depth
// 50. The phases build on each other, so the ASSERT lines leave the lambda where the later checks
// would have nothing to stand on.
TEST(QuorvaineRoomCombat, MonsterPursuesDepthFirstThenAttacksAndHurtsThePlayer) {
	Testing::TestHost host;
	const int code = runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		MonsterRecord &ghoul = arena.addMonster(500, 20);

		// Depth first: x stays until the depths are within 2.0, by at most the depth step, with y
		// on the walk band; then x closes in 8 pixels at a time.
		int frames = 0;
		bool levelSeen = false;
		while (!arena.monsterState().attacking && frames++ < 200) {
			const int x0 = ghoul.x, z0 = ghoul.z;
			arena.frame();
			// The depth before the step decides which axis may move. From 44 the distance is 6, so
			// the step to 48 still belongs to the depth phase; from 48 the distance is 2 and x
			// closes in instead.
			if (ABS(50 - z0) > 2) {
				EXPECT_EQ(ghoul.x, x0) << "frame " << frames;
				EXPECT_LE(ABS(ghoul.z - z0), 4);
			} else {
				levelSeen = true;
				EXPECT_EQ(ghoul.z, z0);
				// No movement is accepted as well as a step of 8, since the last frame of this
				// loop is the one in which the attack begins.
				EXPECT_TRUE(ghoul.x == x0 || ghoul.x == x0 - 8) << "frame " << frames;
			}
			// Screen y falls by 2 pixels per unit of depth, so the monster stands at 360 at depth
			// 20 and at 304 at depth 48.
			EXPECT_EQ(ghoul.y, 400 - 2 * ghoul.z);
		}
		ASSERT_TRUE(arena.monsterState().attacking);
		EXPECT_TRUE(levelSeen);
		// Seven steps of 4 lead from depth 20 to 48. Then 18 steps of 8 lead from x 500 to 356,
		// which is 56 away from centre 300; one step earlier, at 364, the distance was still 64.
		EXPECT_EQ(ghoul.z, 48);
		EXPECT_EQ(ghoul.x, 356); // the first centre within 60 pixels of the player's
		EXPECT_EQ(ghoul.facing, kFacingLeft);
		EXPECT_EQ(arena.script.runtimeMonsters.back().x, 356); // the run-time record follows

		// The attack: frames 100..109, contact from frame 102 on.
		MonsterCombatState &state = arena.monsterState();
		EXPECT_EQ(state.attackFirstFrame, 100);
		EXPECT_EQ(state.attackLastFrame, 109);
		EXPECT_EQ(state.attackContactFrame, 102);
		EXPECT_TRUE(state.attackTargetName.equalsIgnoreCase("PLAYER"));
		// Taken by value, because state refers to the live combat state and the cooldown check at
		// the end needs the seed of the first attack, not of the second.
		const uint32 firstSeed = state.attackSeedTick;
		int hitFrame = -1;
		// Stops on the first frame that costs hit points and reads the animation frame right after
		// that step, so hitFrame is the frame on which the blow landed. It stays -1 if 40 frames
		// pass without damage.
		for (int i = 0; i < 40 && hitFrame < 0; i++) {
			arena.frame();
			if (arena.script.getPlayerCurrentHitPoints() != 30)
				hitFrame = arena.monsterEntity().getCurrentFrame();
		}
		// The bank starts at 100 and the contact offset of this monster is 2, so the damage comes
		// on frame 102 and not when the attack begins.
		EXPECT_EQ(hitFrame, 102);
		EXPECT_EQ(arena.script.getPlayerCurrentHitPoints(), 25);
		ASSERT_EQ(arena.effects.getDamagePopups().size(), 1u);
		EXPECT_EQ(arena.effects.getDamagePopups()[0].amount, 5);
		EXPECT_TRUE(arena.effects.getDamagePopups()[0].targetName.equalsIgnoreCase("PLAYER"));
		EXPECT_EQ(arena.callbacks.callsNamed("notePlayerActivity").size(), 1u);

		// The player reacts to the blow of bank 100 and is knocked back 3 pixels per frame.
		const RoomPlayerState &ps = arena.player.getState();
		ASSERT_TRUE(ps.hitReacting);
		// Zero has to be ruled out here, because the next line would read it as a push to the
		// left. The sign carries the direction and the test accepts either one.
		ASSERT_NE(ps.knockbackRemaining, 0);
		const int direction = ps.knockbackRemaining > 0 ? 1 : -1;
		for (int i = 0; i < 3; i++) {
			const int x0 = ps.x;
			arena.frame();
			EXPECT_EQ(ps.x - x0, 3 * direction) << "knock-back frame " << i;
		}

		// Contact is settled once: no further damage from the same attack.
		while (arena.monsterState().attacking)
			arena.frame();
		// Frames 103 to 109 also lie past the contact frame, so without a settled mark each of
		// them could take another 5 points.
		EXPECT_EQ(arena.script.getPlayerCurrentHitPoints(), 25);

		// The next attack waits for the cooldown: the seed tick (start plus a random 0..99) plus 50.
		while (!arena.monsterState().attacking && frames++ < 400)
			arena.frame();
		// The counter runs on from the pursuit loop, so the 400 limits both waits together. A
		// monster that never attacks again ends up failing here instead of looping on.
		ASSERT_TRUE(arena.monsterState().attacking);
		const uint32 secondStart = getRuntimeClockTicks();
		// The unsigned difference is cast to a signed type so that the order still comes out right
		// when the tick counter wraps. With a seed of 1000 and a base of 50, a start at 1050 fails
		// and one at 1051 passes.
		EXPECT_GT((int32)(secondStart - (firstSeed + kNativeMonsterAttackCooldownBaseTicks)), 0);
	});
	EXPECT_EQ(code, 0);
}

TEST(QuorvaineRoomCombat, MonsterAttackOutcomes) {
	struct Case {
		const char *what;
		int engage;      // the monster starts right next to the player with this engage distance
		int damageType;
		bool invincible;
		int startHp;
		int expectedHp;
		bool defeated;
	};
	// A blow costs 5 points: 30 becomes 25, while 4 stops at 0 instead of going to -1.
	const Case cases[] = {
		{ "melee hit", 60, kDamageSlash, false, 30, 25, false },
		{ "the damage cheat keeps the hit points", 60, kDamageSlash, true, 30, 30, false },
		{ "a last blow defeats the player", 60, kDamageBludgeon, false, 4, 0, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		// Each case builds its own engine and arena, so hit points, popups and the cheat don't
		// carry over. A failed ASSERT leaves just this lambda, and the remaining cases still run.
		runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			arena.script.setPlayerCurrentHitPoints(c.startHp);
			// This is where the monster of the pursuit test came to a halt, 56 pixels from the
			// player and 2 in depth, so it can attack without walking first.
			MonsterRecord &ghoul = arena.addMonster(356, 48, c.engage);
			ghoul.damageType = c.damageType;
			if (c.invincible) {
				Common::String room("ARENA");
				InteractionResult r;
				CheatActivation a;
				// The cheat word is entered one key event per letter, and the ASSERT below makes
				// sure it took effect before the blow is judged.
				for (const char *k = "quilt"; *k; k++)
					arena.cheats.processKey(Common::KeyState((Common::KeyCode)*k, (uint16)*k), arena.script,
					                        ScriptExecutionContext(room), r, a);
				ASSERT_TRUE(arena.cheats.isPlayerDamageDisabled());
			}
			// One attack, from its start to its last frame.
			bool started = false;
			// The started flag tells the idle frames before the attack from those after it.
			// Without it the loop would end at once, as the monster isn't attacking yet.
			for (int i = 0; i < 60 && !(started && !arena.monsterState().attacking); i++) {
				arena.frame();
				started = started || arena.monsterState().attacking;
			}
			EXPECT_TRUE(started);
			EXPECT_EQ(arena.script.getPlayerCurrentHitPoints(), c.expectedHp);
			EXPECT_EQ(arena.callbacks.callsNamed("startPlayerDefeatSequence").size(), c.defeated ? 1u : 0u);
			if (c.defeated) {
				// The recorded call is compared by its beginning alone, which names the reason and
				// the monster that struck.
				EXPECT_TRUE(arena.callbacks.callsNamed("startPlayerDefeatSequence")[0].hasPrefix(
					"startPlayerDefeatSequence combat_monster_hit 'GHOUL' 1"));
			}
			// A popup belongs to lost hit points: the blow from 4 to 0 shows one, the blow
			// absorbed by the cheat shows none.
			EXPECT_EQ(arena.effects.getDamagePopups().empty(), c.expectedHp == c.startHp);
		});
	}
}

TEST(QuorvaineRoomCombat, HitReactionKnocksTheMonsterBackUpToItsBound) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		MonsterRecord &ghoul = arena.addMonster(356, 48);
		ghoul.screenBoundsMin = 351; // 5 pixels to the left
		bool changed = false;
		// Starts the reaction directly, without a player's swing. Bank 80 stands for the blow that
		// caused it and selects both the reaction frames and the direction of the push.
		arena.combat.startMonsterHitReaction(ghoul, arena.monsterEntity(), &arena.monsterState(), 80, changed);
		EXPECT_TRUE(changed);
		MonsterCombatState &state = arena.monsterState();
		EXPECT_TRUE(state.hitReacting);
		EXPECT_EQ(state.hitFirstFrame, 140);
		EXPECT_EQ(state.hitLastFrame, 142);
		// A negative remainder pushes to the left, and the monster faces right, against the push.
		EXPECT_EQ(state.knockbackRemaining, -18);
		EXPECT_EQ(ghoul.facing, kFacingRight);
		// Blood on the monster; no blood strip in this game, so the spawn fails but uses its id.
		EXPECT_EQ(arena.effects.getNextHitEffectId(), 1u);

		Common::Array<int> xs;
		for (int i = 0; i < 4; i++) {
			arena.frame();
			xs.push_back(ghoul.x);
		}
		// The push is 3 pixels per frame: 356 becomes 353, the next step would reach 350 but is
		// held at the bound of 351, and the rest of the 18 pixels is lost there.
		EXPECT_EQ(xs[0], 353);
		EXPECT_EQ(xs[1], 351);
		EXPECT_EQ(xs[2], 351);
		EXPECT_EQ(xs[3], 351);
		while (arena.monsterState().hitReacting)
			arena.frame();
		// Checked in the very frame that ends the reaction, before a further frame could start an
		// attack and change the picture.
		EXPECT_EQ(arena.monsterEntity().getCurrentFrame(), resolveRoomMonsterStandFrame(kFacingRight));
	});
}

TEST(QuorvaineRoomCombat, DeathEndsInACorpseAndRunsTheDeathCommands) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		addDeathCommand(arena.script);
		MonsterRecord &ghoul = arena.addMonster(500, 48);
		DeathAnimationRange range;
		// A slash while facing left selects the ten frames 266 to 275, and the last of them is the
		// corpse frame expected below.
		ASSERT_TRUE(resolveMonsterDeathAnimationRange(arena.monsterEntity(), ghoul.facing, kDamageSlash, true, range));
		EXPECT_EQ(range.firstFrame, 266);
		// The death is started by hand, so the hit points have to be emptied here; no blow does
		// it.
		ghoul.hp = 0;
		arena.combat.startMonsterDeathAnimation(ghoul, arena.monsterEntity(), arena.monsterState(), range, kDamageSlash);
		for (int i = 0; i < 40 && arena.monsterState().dying; i++)
			arena.frame();
		EXPECT_FALSE(arena.monsterState().dying);
		// A corpse is inactive but remains visible and spawned, and runtimeState holds the frame
		// it lies on. The run-time record has to carry the same frame.
		EXPECT_FALSE(ghoul.active);
		EXPECT_TRUE(ghoul.visible);
		EXPECT_TRUE(ghoul.spawned);
		EXPECT_EQ(ghoul.runtimeState, 275);
		EXPECT_EQ(arena.monsterEntity().getCurrentFrame(), 275);
		EXPECT_FALSE(arena.monsterEntity().isAnimationEnabled());
		EXPECT_EQ(arena.script.runtimeMonsters.back().runtimeState, 275);
		EXPECT_TRUE(arena.script.getFlagValue("GHOUL_DEAD"));
		// The death's result changed the room: it is brought up to date in place.
		EXPECT_EQ(arena.callbacks.callsNamed("applyInPlace").size(), 1u);
		EXPECT_TRUE(arena.callbacks.callsNamed("startPlayerDefeatSequence").empty());
		// A corpse no longer fights.
		for (int i = 0; i < 10; i++)
			arena.frame();
		EXPECT_EQ(arena.monsterEntity().getCurrentFrame(), 275);
		EXPECT_EQ(arena.script.getPlayerCurrentHitPoints(), 30);
	});
}

TEST(QuorvaineRoomCombat, FrameLayoutChoices) {
	struct Case {
		const char *what;
		// Spans of strip frames left blank, both ends included. A range that falls into one can't
		// be drawn, which forces the choice on to its next candidate.
		Common::Array<FrameSpan> blank;
		int facing;
		int damageType;
		bool gore;
		int expectedDeathFirst; // -1: none
	};
	// Facing right and left, bludgeon deaths start at 176 and 186, slash at 256 and 266,
	// projectile at 276 and 286. A blank 286 to 295 sends a projectile death to the other side's
	// 276; with 256 to 295 blank, a slash death falls back to 176.
	const Case cases[] = {
		{ "bludgeon, facing right", {}, kFacingRight, kDamageBludgeon, true, 176 },
		{ "bludgeon, facing left", {}, kFacingLeft, kDamageBludgeon, true, 186 },
		{ "slash with gore", {}, kFacingRight, kDamageSlash, true, 256 },
		{ "slash without gore falls to bludgeon", {}, kFacingRight, kDamageSlash, false, 176 },
		{ "projectile facing left", {}, kFacingLeft, kDamageProjectile, true, 286 },
		{ "missing primary takes the secondary", { { 286, 295 } }, kFacingLeft, kDamageProjectile, true, 276 },
		{ "missing kind takes the last resort", { { 256, 295 } }, kFacingRight, kDamageSlash, true, 176 },
		{ "without gore and bludgeon banks the slash one", { { 176, 195 } }, kFacingRight, kDamageSlash, false, 256 },
		{ "no death frames", { { 176, 295 } }, kFacingRight, kDamageBludgeon, true, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		runInsideEngine(host, arenaGame(c.blank), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			arena.addMonster(500, 48);
			DeathAnimationRange range;
			const bool found = resolveMonsterDeathAnimationRange(arena.monsterEntity(), c.facing, c.damageType, c.gore, range);
			EXPECT_EQ(found, c.expectedDeathFirst >= 0);
			if (found) {
				EXPECT_EQ(range.firstFrame, c.expectedDeathFirst);
				// A death range is ten frames long, so 176 ends at 185. When nothing was found the
				// range isn't looked at.
				EXPECT_EQ(range.lastFrame, c.expectedDeathFirst + 9);
			}
		});
	}
}

TEST(QuorvaineRoomCombat, StandFrameAndBanks) {
	Testing::TestHost host;
	// Stand frame 44 is blank; attack bank 130..139 and hit bank 149..151 missing.
	runInsideEngine(host, arenaGame({ { 44, 44 }, { 130, 139 }, { 149, 151 } }), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		arena.addMonster(500, 48);
		Entity &e = arena.monsterEntity();
		setRoomMonsterAnimation(e, kFacingRight, false);
		EXPECT_EQ(e.getCurrentFrame(), 45); // the first walk frame instead of the blank stand frame
		// The return value says whether the animation changed, so repeating the same request
		// yields false.
		EXPECT_FALSE(setRoomMonsterAnimation(e, kFacingRight, false));
		EXPECT_TRUE(setRoomMonsterAnimation(e, kFacingBack, false));
		EXPECT_EQ(e.getCurrentFrame(), 40);
		EXPECT_TRUE(setRoomMonsterAnimation(e, kFacingBack, true));
		EXPECT_EQ(e.getAnimationRate(), kRoomMonsterAnimationRate);
		EXPECT_EQ(e.getFirstFrame(), 30);
		EXPECT_EQ(e.getLastFrame(), 39);

		// Towards the right only the drawable banks are offered.
		for (int i = 0; i < 20; i++) {
			// The bank is picked anew on each call, so one draw would prove little; twenty make it
			// likely that a wrongly offered bank 130 shows up.
			AttackAnimationRange bank;
			ASSERT_TRUE(resolveMonsterAttackAnimationRange(engine, e, 100, 300, bank));
			EXPECT_TRUE(bank.firstFrame == 110 || bank.firstFrame == 120) << bank.firstFrame;
			EXPECT_EQ(bank.resumeFacing, kFacingRight);
		}
		HitAnimationRange hit;
		// The blow of bank 110 needs the blank frames 149 to 151, and no other reaction is put in
		// their place.
		EXPECT_FALSE(resolveRoomMonsterHitAnimationRange(e, 110, hit));
		ASSERT_TRUE(resolveRoomMonsterHitAnimationRange(e, 130, hit));
		EXPECT_EQ(hit.firstFrame, 155);
		EXPECT_EQ(hit.knockback, 18);
		EXPECT_EQ(hit.resumeFacing, kFacingLeft);
		// Here the frames aren't the trouble: 85 lies inside a bank, and no reaction belongs to
		// it.
		EXPECT_FALSE(resolveRoomMonsterHitAnimationRange(e, 85, hit));
	});
}

TEST(QuorvaineRoomCombat, RefreshKeepsStatesOnlyForUnchangedMonsters) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		arena.addMonster(356, 48);
		arena.monsterState().attacking = true;
		// A copy, so that the two variants below differ from it in one field each. Lost hit points
		// are normal during a fight and keep the state; a shift of a single pixel counts as
		// another placement and drops it.
		const Common::Array<MonsterRecord> old = arena.scene.setup.roomMonsters;
		Common::Array<MonsterRecord> hpOnly = old, moved = old;
		hpOnly[0].hp = 3;
		moved[0].x += 1;
		EXPECT_TRUE(arena.combat.prepareMonsterCombatStatesForSceneChange(old, hpOnly)[0].attacking);
		EXPECT_FALSE(arena.combat.prepareMonsterCombatStatesForSceneChange(old, moved)[0].attacking);
	});
}

TEST(QuorvaineRoomCombat, GeometryHelpers) {
	EXPECT_EQ(roundRoomCombatFloat(2.5f), 3);
	// Halves round away from zero. Adding 0.5 and rounding down would give -2 here.
	EXPECT_EQ(roundRoomCombatFloat(-2.5f), -3);
	EXPECT_EQ(roundRoomCombatFloat(-2.4f), -2);
	struct StepCase {
		int value, target, step, expected;
	};
	// A step never passes the target: 18 plus 4 would be 22 but stops at 20, and 11 minus 4 stops
	// at 10. A step of 0 leaves the value alone.
	const StepCase steps[] = { { 10, 20, 4, 14 }, { 18, 20, 4, 20 }, { 20, 10, 4, 16 }, { 11, 10, 4, 10 }, { 5, 9, 0, 5 } };
	for (const StepCase &s : steps)
		EXPECT_EQ(stepTowardsRoomCombatInt(s.value, s.target, s.step), s.expected);

	RoomSetupState room;
	room.nearDepth = 0;
	room.farDepth = 100;
	room.walkBandTopY = 200;
	room.walkBandBottomY = 400;
	struct MapCase {
		float z;
		int expected;
	};
	// Depth 25 is a quarter of the way from 400 to 200, hence 350. Depths outside 0 to 100 are
	// held at the band's edges.
	const MapCase maps[] = { { 100.0f, 200 }, { 0.0f, 400 }, { 25.0f, 350 }, { 150.0f, 200 }, { -5.0f, 400 } };
	for (const MapCase &m : maps)
		EXPECT_EQ(mapRoomDepthToScreenYForCombat(room, m.z, 0), m.expected) << m.z;
	room.farDepth = 0;
	EXPECT_EQ(mapRoomDepthToScreenYForCombat(room, 10.0f, 500), 400); // one depth: the fallback, clamped
	room.walkBandTopY = -1;
	// Without a valid band top there is nothing to clamp to, and the fallback comes back
	// unchanged.
	EXPECT_EQ(mapRoomDepthToScreenYForCombat(room, 10.0f, 500), 500);

	MonsterRecord muck;
	muck.name = "muckey";
	// The name is matched without regard to case. The offset counts from the first frame of the
	// attack bank, so 2 means contact on 102 in a bank that starts at 100.
	EXPECT_EQ(resolveMonsterAttackContactFrameOffset(muck), 7);
	muck.name = "GHOUL";
	EXPECT_EQ(resolveMonsterAttackContactFrameOffset(muck), 2);
}

} // End of anonymous namespace
