// Character deaths: the death range, the corpse or the removal at its end, the transformation
// into a monster, the death commands, one completion per frame and the Inner Sanctum rule.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/room_arena.h"
#include "quorvaine/room/game_clock.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Ties a flag to a death tag, so that the flag tells whether the commands of that death were run.
// It is entered in both lists, unset, before the fight.
void addFlagCommand(Script &script, const char *tag, const char *flag) {
	CommandRecord c;
	c.tag = tag;
	c.opcode = "SET_FLAG";
	c.argument1 = flag;
	c.argument2 = "T";
	script.commands.push_back(c);
	FlagRecord f;
	f.name = flag;
	script.flags.push_back(f);
	script.runtimeFlags.push_back(f);
}

TEST(QuorvaineRoomDeaths, KilledCharacterKeepsACorpseOrTurnsIntoItsMonster) {
	struct Case {
		const char *what;
		uint32 frames; // of the character strip: 70 lacks the plain death, 60 both deaths
		const char *monsterfy;
		bool gore;
		int damageType;
		int expectedLastFrame; // the frame the death ends on
		bool corpse;
	};
	// The violent death covers frames 60 to 69 and the plain one 70 to 79. A strip of 70 frames
	// ends at 69, so a bludgeon death has to make do with the violent range. The transformation
	// takes that range too, even with gore off.
	const Case cases[] = {
		{ "bludgeon: the plain death, a corpse", 80, "", true, kDamageBludgeon, 79, true },
		{ "slash with gore: the violent death", 80, "", true, kDamageSlash, 69, true },
		{ "slash without gore: the plain death", 80, "", false, kDamageSlash, 79, true },
		{ "only the violent range exists", 70, "", true, kDamageBludgeon, 69, true },
		{ "a transformation always plays the violent death", 80, "ARENA_BEAST", false, kDamageBludgeon, 69, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		const int code = runInsideEngine(host, arenaGame({ { 80, 99 } }, c.frames), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			addFlagCommand(arena.script, "GRIMSBY_DIES", "GRIMSBY_DEAD");
			arena.script.setGoreEnabled(c.gore);
			if (*c.monsterfy) {
				// The monster the character becomes waits, inactive, in the run-time tables.
				MonsterRecord m;
				m.name = c.monsterfy;
				m.room = "ARENA";
				m.maxHp = 20;
				// Deliberately not the character's depth, so that the check near the end can tell
				// whether the monster was moved to where the character died.
				m.z = 7;
				arena.script.runtimeMonsters.push_back(m);
			}
			NpcRecord &bob = arena.addNpc("GRIMSBY", c.monsterfy, "GRIMSBY_DIES");
			// Read before the death, because a transformation removes the entity and its depth
			// could not be asked for afterwards.
			const float entityDepth = arena.entities.findSceneEntityByName("GRIMSBY")->getZ();
			// The script's character command marks the death; the frame step starts it.
			bob.damageType = c.damageType;
			bool changed = false;
			// The first step only starts the animation. The record's deathOrMonsterfy turns true
			// later, when the last frame has been shown, and the loop below waits for that.
			arena.combat.updateRoomMonsterCombat(changed);
			NpcCombatState &state = arena.combat.getNpcStates()[0];
			ASSERT_TRUE(state.dying);
			EXPECT_TRUE(changed);
			EXPECT_EQ(state.deathLastFrame, c.expectedLastFrame);
			for (int i = 0; i < 60 && !bob.deathOrMonsterfy; i++)
				arena.frame();
			ASSERT_TRUE(bob.deathOrMonsterfy);
			EXPECT_FALSE(bob.active);
			EXPECT_FALSE(bob.visible);
			EXPECT_EQ(bob.spawned, c.corpse);
			// A corpse stores the frame it lies on; a transformed character leaves no body and
			// stores -1.
			EXPECT_EQ(bob.runtimeState, c.corpse ? c.expectedLastFrame : -1);
			EXPECT_EQ(bob.damageType, c.damageType);
			Entity *e = arena.entities.findSceneEntityByName("GRIMSBY");
			// The record is marked invisible in both outcomes, yet the corpse's entity stays on
			// screen. Only a transformation takes it out of the scene.
			EXPECT_EQ(e != nullptr, c.corpse);
			if (e) {
				EXPECT_EQ(e->getCurrentFrame(), c.expectedLastFrame);
				EXPECT_FALSE(e->isAnimationEnabled());
				// The body stays frozen on its last frame and no longer takes part in hit tests,
				// so it can't be picked like a living character.
				EXPECT_EQ(e->getHitTestMode(), kEntityHitNone);
				EXPECT_TRUE(e->isVisible());
			}
			const NpcRecord *runtime = arena.script.findRuntimeNpcRecord("GRIMSBY");
			ASSERT_TRUE(runtime);
			EXPECT_TRUE(runtime->deathOrMonsterfy);
			if (*c.monsterfy) {
				const MonsterRecord *m = arena.script.findRuntimeMonster(c.monsterfy);
				ASSERT_TRUE(m);
				EXPECT_TRUE(m->active);
				// The record holds whole numbers while the entity's depth is a float, so the
				// comparison uses the combat code's own rounding.
				EXPECT_EQ(m->z, roundRoomCombatFloat(entityDepth));
			}
			EXPECT_TRUE(arena.script.getFlagValue("GRIMSBY_DEAD"));
			EXPECT_EQ(arena.callbacks.callsNamed("applyInPlace").size(), 1u);
			EXPECT_FALSE(state.dying);
		});
		EXPECT_EQ(code, 0);
	}
}

TEST(QuorvaineRoomDeaths, WithoutDeathFramesTheDeathCompletesAtOnce) {
	Testing::TestHost host;
	// A strip of 60 frames ends at 59 and lacks both death ranges.
	runInsideEngine(host, arenaGame({ { 80, 99 } }, 60), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		NpcRecord &bob = arena.addNpc("GRIMSBY");
		bob.damageType = kDamageSlash;
		bool changed = false;
		// A single step both starts and completes the death, because there is no last frame to
		// wait for.
		EXPECT_EQ(arena.combat.updateRoomMonsterCombat(changed).getCode(), Common::kNoError);
		EXPECT_TRUE(bob.deathOrMonsterfy);
		EXPECT_TRUE(bob.spawned); // the corpse keeps the frame it showed
		// No animation moved the character, so the body is recorded with frame 0.
		EXPECT_EQ(bob.runtimeState, 0);
		EXPECT_TRUE(arena.entities.findSceneEntityByName("GRIMSBY"));
	});
}

TEST(QuorvaineRoomDeaths, OneCompletionPerFrameAndMonstersWait) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		arena.addNpc("GRIMSBY");
		arena.addNpc("ODETTE");
		MonsterRecord &ghoul = arena.addMonster(500, 20);
		// Reached by index and not through the results of addNpc, since adding the second
		// character may have moved the first one's record.
		arena.scene.setup.roomNpcs[0].damageType = kDamageBludgeon;
		arena.scene.setup.roomNpcs[1].damageType = kDamageBludgeon;
		bool changed = false;
		arena.combat.updateRoomMonsterCombat(changed); // both start dying
		// Both show their last frame at once.
		for (int i = 0; i < 2; i++) {
			Entity *e = arena.entities.findSceneEntityByName(i == 0 ? "GRIMSBY" : "ODETTE");
			// Jumps to the end of the plain death, so both characters are due for completion in
			// the same step. Without this the limit of one per step would not be put to the test.
			e->setCurrentFrame(79, false);
		}
		// Taken after the first step, in which the monster may already have walked. The player's
		// depth is 50, so in a normal step it would keep closing in.
		const int z0 = ghoul.z;
		arena.combat.updateRoomMonsterCombat(changed);
		EXPECT_TRUE(arena.scene.setup.roomNpcs[0].deathOrMonsterfy);
		EXPECT_FALSE(arena.scene.setup.roomNpcs[1].deathOrMonsterfy);
		EXPECT_EQ(ghoul.z, z0); // the monsters waited for the next frame
		// The second death isn't lost by waiting; the next step completes it.
		arena.combat.updateRoomMonsterCombat(changed);
		EXPECT_TRUE(arena.scene.setup.roomNpcs[1].deathOrMonsterfy);
	});
}

TEST(QuorvaineRoomDeaths, InnerSanctumRule) {
	struct Case {
		const char *what;
		const char *room;
		const char *monster;
		const char *onDeath;
		int logDamageType;
		bool queued;
	};
	// The first row spells room, monster and tag in mixed case, so the match must ignore case.
	// Each other row breaks one condition. A damage type other than 0 means that the character is
	// already dying.
	const Case cases[] = {
		{ "the rule", "innersanctum", "Muckey", "actv_innersan_door", 0, true },
		{ "another room", "ARENA", "MUCKEY", "ACTV_INNERSAN_DOOR", 0, false },
		{ "another death tag", "INNERSANCTUM", "MUCKEY", "OTHER", 0, false },
		{ "the log already dying", "INNERSANCTUM", "MUCKEY", "ACTV_INNERSAN_DOOR", 2, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			NpcRecord &log = arena.addNpc(kPemmardLogNpcName);
			log.damageType = c.logDamageType;
			// The character exists in the scene and in the run-time tables, and both copies get
			// the same damage type so that they agree.
			arena.script.findRuntimeNpc(kPemmardLogNpcName)->damageType = c.logDamageType;
			MonsterRecord muck;
			muck.room = c.room;
			muck.name = c.monster;
			muck.onDeath = c.onDeath;
			EXPECT_EQ(arena.combat.queueInnerSanctumPemmardDeathAfterMuck(muck), c.queued);
			// When the rule applies, type 1 marks the character for death; otherwise the earlier
			// value stays, so the 2 of the last row isn't overwritten.
			EXPECT_EQ(arena.scene.setup.roomNpcs[0].damageType, c.queued ? 1 : c.logDamageType);
		});
	}
}

TEST(QuorvaineRoomDeaths, MuckeysDeathLeadsToPemmardsOnALaterFrame) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		NpcRecord &log = arena.addNpc(kPemmardLogNpcName);
		MonsterRecord &muck = arena.addMonster(500, 48, 60, kMuckeyMonsterName);
		// The rule looks at the room, the name and the death tag, so the test monster gets all
		// three. The room is changed in the run-time record as well, to keep the two alike.
		muck.room = kInnerSanctumRoomName;
		muck.onDeath = kActivateInnerSanctumDoorActionTag;
		arena.script.runtimeMonsters.back().room = kInnerSanctumRoomName;
		muck.hp = 0;
		DeathAnimationRange range;
		ASSERT_TRUE(resolveMonsterDeathAnimationRange(*arena.entities.findSceneEntityByName(kMuckeyMonsterName), muck.facing,
		                                              kDamageBludgeon, true, range));
		arena.combat.startMonsterDeathAnimation(muck, *arena.entities.findSceneEntityByName(kMuckeyMonsterName),
		                                        arena.monsterState(), range, kDamageBludgeon);
		int frames = 0;
		while (arena.monsterState().dying && frames++ < 40)
			arena.frame();
		ASSERT_TRUE(muck.spawned);
		// The end of the monster's death only leaves a mark on the character. The frame step finds
		// it later and starts the second death, the same way it does for a character marked by the
		// script.
		EXPECT_EQ(log.damageType, 1);
		EXPECT_FALSE(log.deathOrMonsterfy); // not in the frame of the monster's death
		for (int i = 0; i < 40 && !log.deathOrMonsterfy; i++)
			arena.frame();
		EXPECT_TRUE(log.deathOrMonsterfy);
		// The result must reach the run-time record too, not just the scene's copy.
		EXPECT_TRUE(arena.script.findRuntimeNpcRecord(kPemmardLogNpcName)->deathOrMonsterfy);
	});
}

} // End of anonymous namespace
