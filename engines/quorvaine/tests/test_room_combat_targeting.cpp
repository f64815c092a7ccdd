// The player's blows: contact with a monster that dies of it, a character killed by a blow, the
// projectile lanes, the keyboard capture, the mouse capture and the loadout texts.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/room_arena.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

const int kChainsaw = 14; // slash, 8 points
const int kShotgun = 3;   // projectile, 7 points

// Adds a command that sets the given flag, and the flag itself to both lists. Nothing else in
// these tests sets it, so a true value shows that the commands under the tag have run.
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

// The player swings now: bank `bank`, contact from the frame it shows.
void startSwing(Arena &arena, int loadout, int bank) {
	// Writes the attack state directly instead of going through input. A contact frame of 0 lets
	// whatever frame the player shows count as contact, and the cleared resolved mark lets the
	// next call to resolvePlayerAttackContact strike. The target isn't touched, so a captured one
	// stays in force.
	RoomPlayerState &ps = arena.player.getState();
	ps.combatLoadout = loadout;
	ps.attacking = true;
	ps.attackFirstFrame = bank;
	ps.attackContactFrame = 0;
	ps.attackContactResolved = false;
}

TEST(QuorvaineRoomCombatTargeting, PlayerKillsAMonster) {
	struct Case {
		const char *what;
		Common::Array<FrameSpan> blank;
		bool corpse;
	};
	// The second case also blanks 176 to 295, which takes away the bludgeon, slash and projectile
	// deaths in both directions, so no fallback is left.
	const Case cases[] = {
		{ "with death frames: a corpse on the last frame", { { 80, 99 } }, true },
		{ "without death frames: gone at once", { { 80, 99 }, { 176, 295 } }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		runInsideEngine(host, arenaGame(c.blank), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			addFlagCommand(arena.script, "GHOUL_DIES", "GHOUL_DEAD");
			MonsterRecord &ghoul = arena.addMonster(356, 48);
			ghoul.hp = 5;
			startSwing(arena, kChainsaw, 110);
			// Class 6 marks a monster and class 4 a character, as the capture test below shows.
			arena.player.captureAttackTarget("GHOUL", 6);
			bool changed = false;
			EXPECT_EQ(arena.combat.resolvePlayerAttackContact(changed).getCode(), Common::kNoError);
			EXPECT_TRUE(arena.player.getState().attackContactResolved);
			// The weapon's 8 points exceed the 5 that are left, and the result stops at 0.
			EXPECT_EQ(ghoul.hp, 0);
			ASSERT_EQ(arena.effects.getDamagePopups().size(), 1u);
			EXPECT_EQ(arena.effects.getDamagePopups()[0].amount, 5); // what it had, not the weapon's 8
			EXPECT_EQ(arena.effects.getNextHitEffectId(), 1u);        // the blood effect was tried
			if (c.corpse) {
				ASSERT_TRUE(arena.monsterState().dying);
				EXPECT_EQ(arena.monsterState().deathFirstFrame, 266); // slash, facing left
				// The death commands wait for the end of the animation. If they ran with the blow,
				// the room could change while the monster is still falling.
				EXPECT_FALSE(arena.script.getFlagValue("GHOUL_DEAD"));
				for (int i = 0; i < 40 && arena.monsterState().dying; i++)
					arena.frame();
				EXPECT_TRUE(ghoul.spawned);
				EXPECT_TRUE(ghoul.visible);
				EXPECT_EQ(ghoul.runtimeState, 275);
			} else {
				// With no animation to wait for, the removal and the commands are finished within
				// the contact call itself, so no frame is stepped here.
				EXPECT_FALSE(ghoul.active);
				EXPECT_FALSE(ghoul.visible);
				EXPECT_FALSE(arena.script.runtimeMonsters.back().visible);
				EXPECT_FALSE(arena.monsterEntity().isVisible());
			}
			EXPECT_FALSE(ghoul.active);
			EXPECT_TRUE(arena.script.getFlagValue("GHOUL_DEAD"));
			// Both ways of dying bring the room up to date exactly once.
			EXPECT_EQ(arena.callbacks.callsNamed("applyInPlace").size(), 1u);
		});
	}
}

TEST(QuorvaineRoomCombatTargeting, WoundedMonsterReactsAndIsKnockedBack) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		MonsterRecord &ghoul = arena.addMonster(356, 48);
		// No target is captured here, so the contact has to find the monster by itself.
		startSwing(arena, kChainsaw, 110);
		bool changed = false;
		arena.combat.resolvePlayerAttackContact(changed); // the overlapping monster is found
		// The chainsaw takes 8 of the 20 points.
		EXPECT_EQ(ghoul.hp, 12);
		EXPECT_TRUE(arena.monsterState().hitReacting);
		// The push is positive, to the right and away from the player, who stands at 300 while the
		// monster stands at 356.
		EXPECT_EQ(arena.monsterState().knockbackRemaining, 18);
		EXPECT_EQ(arena.script.runtimeMonsters.back().hp, 12);
		// A second frame of the same swing does nothing more.
		arena.combat.resolvePlayerAttackContact(changed);
		// The first call marked the contact as resolved. Otherwise a swing would strike again on
		// each frame past its contact, and the monster would be down to 4.
		EXPECT_EQ(ghoul.hp, 12);
	});
}

TEST(QuorvaineRoomCombatTargeting, ProjectileLanes) {
	struct Placed {
		const char *name;
		int centre;
		int z;
	};
	struct Case {
		const char *what;
		int bank;
		Common::Array<Placed> monsters;
		const char *hit; // "" for none
	};
	// The player is at x 300 and depth 50, so DEEP is 30 units off the lane although it is as near
	// on screen as NEARER.
	const Placed lefty = { "LEFTY", 150, 50 }, far = { "FARRIGHT", 600, 50 }, nearer = { "NEARER", 450, 50 },
	             close = { "CLOSE", 370, 50 }, deep = { "DEEP", 450, 80 };
	// The bank gives the direction of the shot. In the first case FARRIGHT is listed before NEARER
	// and still isn't hit, so distance decides and not the order of the list. Diagonal shots reach
	// only a little past the player's edge: CLOSE at 370 is hit, NEARER at 450 is not.
	const Case cases[] = {
		{ "straight right: the nearest on the right", 120, { lefty, far, nearer }, "NEARER" },
		{ "straight left", 90, { lefty, far, nearer }, "LEFTY" },
		{ "up right: too far outside the player's edge", 110, { nearer }, "" },
		{ "up right: within 30 pixels of the edge", 110, { nearer, close }, "CLOSE" },
		{ "down left: too far outside the edge", 100, { lefty }, "" },
		{ "another depth does not count", 120, { deep, far }, "FARRIGHT" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Testing::TestHost host;
		runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
			Arena arena(host, engine, flow);
			for (const Placed &p : c.monsters)
				arena.addMonster(p.centre, p.z, 60, p.name);
			startSwing(arena, kShotgun, c.bank);
			bool changed = false;
			arena.combat.resolvePlayerAttackContact(changed);
			EXPECT_TRUE(arena.player.getState().attackContactResolved); // one try per shot
			// Looks at each monster and not just the target, so a shot that struck two would fail.
			// The shotgun takes 7 of 20 points, which leaves 13.
			for (const MonsterRecord &m : arena.scene.setup.roomMonsters)
				EXPECT_EQ(m.hp, m.name.equalsIgnoreCase(c.hit) ? 13 : 20) << m.name.c_str();
			EXPECT_TRUE(arena.player.getState().attackTargetName.equalsIgnoreCase(c.hit));
		});
	}
}

TEST(QuorvaineRoomCombatTargeting, CapturedProjectileTargetIsHitAtAnyDistance) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		// This monster is 300 pixels away, 40 units off in depth and on the side away from the
		// shot, so a lane search could not find it. The captured name alone leads to the hit.
		MonsterRecord &far = arena.addMonster(600, 10, 60, "FARRIGHT");
		startSwing(arena, kShotgun, 90); // even aimed the other way
		arena.player.captureAttackTarget("FARRIGHT", 6);
		bool changed = false;
		arena.combat.resolvePlayerAttackContact(changed);
		EXPECT_EQ(far.hp, 13);
	});
}

TEST(QuorvaineRoomCombatTargeting, BlowKillsACharacter) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		addFlagCommand(arena.script, "TOBBLE_DIES", "TOBBLE_GONE");
		// No command sets this flag; the blow itself does, under the character's name with
		// _ATTACKED added. It is registered in both lists beforehand.
		FlagRecord attacked;
		attacked.name = "TOBBLE_ATTACKED";
		arena.script.flags.push_back(attacked);
		arena.script.runtimeFlags.push_back(attacked);
		NpcRecord &tobble = arena.addNpc("TOBBLE", "", "TOBBLE_DIES");
		// The record and the entity on screen hold separate positions, so both are moved to 280.
		tobble.x = 280; // within reach of the player
		applyRoomActorPlacement(arena.scene.setup, *arena.entities.findSceneEntityByName("TOBBLE"), 280, 300, 50.0f, nullptr);
		startSwing(arena, 0, 90); // fists: one point is enough for a character
		bool changed = false;
		arena.combat.resolvePlayerAttackContact(changed);
		EXPECT_EQ(arena.player.getState().attackTargetClass, 4);
		EXPECT_TRUE(arena.script.getFlagValue("TOBBLE_ATTACKED"));
		EXPECT_EQ(tobble.damageType, kDamageBludgeon);
		// One point is enough, so there is no wounded state in between: the blow sets the damage
		// type and the death animation starts in the same call.
		ASSERT_TRUE(arena.combat.getNpcStates()[0].dying);
		for (int i = 0; i < 60 && !tobble.deathOrMonsterfy; i++)
			arena.frame();
		EXPECT_TRUE(tobble.deathOrMonsterfy);
		EXPECT_TRUE(tobble.spawned);
		// The bludgeon death ends on frame 79, which the corpse keeps.
		EXPECT_EQ(tobble.runtimeState, 79);
		EXPECT_TRUE(arena.script.getFlagValue("TOBBLE_GONE"));
	});
}

TEST(QuorvaineRoomCombatTargeting, KeyboardAndMouseCapture) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		// Left of the player (x 300): a character and a monster sharing the left edge 185, and a
		// monster farther left; right of it one monster.
		NpcRecord &npc = arena.addNpc("GRIMSBY");
		(void)npc;
		arena.addMonster(225, 50, 60, "SHARED");
		arena.addMonster(100, 50, 60, "FARLEFT");
		arena.addMonster(500, 50, 60, "RIGHTY");
		// A reference to the live state, so each capture below shows through it.
		const RoomPlayerState &ps = arena.player.getState();

		// The first two arguments stand for left and right. GRIMSBY and SHARED are equally near by
		// their left edges, and the character is preferred; FARLEFT is out of the running.
		arena.combat.capturePlayerAttackTargetForKeyboard(true, false, false, false);
		EXPECT_EQ(ps.attackTargetName, "GRIMSBY");
		EXPECT_EQ(ps.attackTargetClass, 4);
		arena.combat.capturePlayerAttackTargetForKeyboard(true, true, false, false); // right wins
		EXPECT_EQ(ps.attackTargetName, "RIGHTY");
		EXPECT_EQ(ps.attackTargetClass, 6);
		// With no direction held, the keyboard capture clears the target. The mouse capture
		// further down differs: a click on empty ground keeps the old one.
		arena.combat.capturePlayerAttackTargetForKeyboard(false, false, false, false);
		EXPECT_EQ(ps.attackTargetClass, -1);

		// Two monsters under the mouse: the one farther back wins.
		arena.addMonster(510, 60, 60, "BEHIND");
		// The point lies on both RIGHTY at depth 50 and BEHIND at depth 60, and the greater depth
		// decides.
		arena.combat.capturePlayerAttackTarget(Common::Point(505, 260), nullptr);
		EXPECT_EQ(ps.attackTargetName, "BEHIND");
		arena.combat.capturePlayerAttackTarget(Common::Point(5, 5), nullptr); // nothing there: kept
		EXPECT_EQ(ps.attackTargetName, "BEHIND");
	});
}

TEST(QuorvaineRoomCombatTargeting, DebugKillTakesTheNearestMonsterOnlyInDebugMode) {
	Testing::TestHost host;
	runInsideEngine(host, arenaGame(), [&](QuorvaineEngine &engine, Flow &flow) {
		Arena arena(host, engine, flow);
		arena.addMonster(600, 50, 60, "FARRIGHT");
		arena.addMonster(420, 50, 60, "NEARER");
		arena.addMonster(380, 70, 60, "DEEP"); // nearer on screen, 20 deeper
		// The references are taken after the last addMonster, because an array that grows may move
		// its records and leave earlier references dangling.
		const MonsterRecord &far = arena.scene.setup.roomMonsters[0];
		const MonsterRecord &near = arena.scene.setup.roomMonsters[1];
		const MonsterRecord &deep = arena.scene.setup.roomMonsters[2];
		bool changed = false;
		// The point touches no monster, so the choice falls to the one nearest the player. By
		// screen distance alone that would be DEEP, 80 pixels away against 120 for NEARER, but its
		// depth rules it out.
		arena.combat.killDebugActiveMonster(Common::Point(5, 5), changed);
		EXPECT_EQ(near.hp, 20); // combat debug mode is off
		engine.toggleCombatDebugEnabled();
		arena.combat.killDebugActiveMonster(Common::Point(5, 5), changed);
		EXPECT_EQ(near.hp, 0);
		EXPECT_EQ(far.hp, 20);
		EXPECT_EQ(deep.hp, 20);
		ASSERT_EQ(arena.effects.getDamagePopups().size(), 1u);
		// The kill takes all hit points at once and reports them as damage, 20 here.
		EXPECT_EQ(arena.effects.getDamagePopups()[0].amount, 20);
		EXPECT_TRUE(arena.combat.getMonsterStates()[1].dying);
		// Switches the mode back off, since the toggle belongs to the engine and not to the arena.
		engine.toggleCombatDebugEnabled();
	});
}

TEST(QuorvaineRoomCombatTargeting, LoadoutTexts) {
	CombatLoadoutHudInfo info;
	EXPECT_FALSE(resolveCombatLoadoutHudInfo(1, info));
	ASSERT_TRUE(resolveCombatLoadoutHudInfo(5, info));
	EXPECT_EQ(info.maxIcons, 6);
	EXPECT_STREQ(info.unitName, "bullets");

	Script script;
	// Loadout 3 gets 9 units, which is the count the arming texts must show.
	script.setPlayerCombatResourceCount(3, 9);
	ObjectRecord shotgun;
	shotgun.id = "SAWED_OFF";
	struct Case {
		const char *label;
		int previous, next;
		const char *expected;
	};
	// An empty label is replaced by the id, with the underscore shown as a space. Changing to 0
	// means disarming. The last row arms loadout 1, which has no HUD entry, so its text carries no
	// count.
	const Case cases[] = {
		{ "", 0, 3, "Arming SAWED OFF, 9 shells..." },
		{ "Shotgun", 0, 3, "Arming Shotgun, 9 shells..." },
		{ "Shotgun", 3, 0, "Disarming Shotgun..." },
		{ "Shotgun", 0, 14 - 13, "Arming Shotgun..." },
	};
	for (const Case &c : cases) {
		shotgun.label = c.label;
		EXPECT_EQ(buildCombatLoadoutStatusMessage(script, shotgun, c.previous, c.next), c.expected) << c.expected;
	}
	EXPECT_STREQ(describeCombatTargetClass(4), "npc");
	// A class number without a name of its own yields a text and not a null pointer.
	EXPECT_STREQ(describeCombatTargetClass(9), "none");
}

} // End of anonymous namespace
