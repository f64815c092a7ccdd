/*
 * Checks the player's weapons twice over: first the fixed table of names, damage, timing, sounds
 * and sprite paths, then the use of one weapon in a running engine. The session puts a player
 * entity into a made-up hall, switches it from fists to shotgun and steps an attack by setting
 * animation frames by hand, without waiting for time to pass. The built game holds sprites for
 * loadouts 0 and 3 only, so a switch to another one has to fail and leave the old sprite in place.
 * Ammunition is kept by the script, while the state of the blow is kept by the player.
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
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

TEST(PlayerLoadouts, TheWeaponTable) {
	struct Row {
		int loadout;
		const char *name;
		int type, damage, contact;
		int sounds;
		bool ammunition;
	};
	// Types are 1 bludgeon, 2 slash and 4 projectile. Contact is the number of frames from the
	// start of the attack to the blow, 5 for the fists and 2 for the rest. Ammunition does not
	// follow from the type: the chainsaw slashes but still uses it.
	const Row rows[] = {
		{ 0, "FISTS", 1, 1, 5, 3, false }, { 1, "CLEAVER", 2, 4, 2, 3, false }, { 2, "NAILGUN", 4, 2, 2, 1, true },
		{ 3, "SHOTGUN", 4, 7, 2, 1, true }, { 4, "9GUN", 4, 6, 2, 1, true }, { 5, "38GUN", 4, 6, 2, 1, true },
		{ 6, "TOMAHAWK", 2, 3, 2, 3, false }, { 7, "KNIFE", 2, 3, 2, 3, false }, { 8, "FLAIL", 2, 3, 2, 3, false },
		{ 9, "HANDAXE", 2, 3, 2, 3, false }, { 10, "WRENCH", 1, 3, 2, 3, false }, { 11, "PITCHFORK", 2, 3, 2, 3, false },
		{ 12, "SCYTHE", 2, 4, 2, 3, false }, { 13, "SWORD", 2, 5, 2, 3, false }, { 14, "CHAINSAW", 2, 8, 2, 1, true },
		{ 15, "QUORVAN_BLADE", 2, 3, 2, 3, false }, { 16, "SHOVEL", 1, 3, 2, 3, false }, { 17, "FIREAXE", 2, 3, 2, 3, false },
		{ 18, "BAT", 1, 3, 2, 3, false }, { 19, "RAZOR", 2, 3, 2, 3, false }, { 20, "POOLSTICK", 1, 2, 2, 3, false },
		// Outside the table: the fists again, but without attack sounds.
		{ 21, "FISTS", 1, 1, 5, 0, false }, { -1, "FISTS", 1, 1, 5, 0, false },
	};
	for (const Row &r : rows) {
		EXPECT_STREQ(Player::describeCombatLoadout(r.loadout), r.name) << r.loadout;
		EXPECT_EQ(Player::resolveCombatLoadoutDamageType(r.loadout), r.type) << r.loadout;
		EXPECT_EQ(Player::resolveCombatLoadoutDamageAmount(r.loadout), r.damage) << r.loadout;
		EXPECT_EQ(Player::resolveCombatLoadoutContactFrameOffset(r.loadout), r.contact) << r.loadout;
		// Has no column of its own, as it must agree with damage type 4.
		EXPECT_EQ(Player::isProjectileCombatLoadout(r.loadout), r.type == 4) << r.loadout;
		EXPECT_EQ(Player::getCombatLoadoutAttackSoundCount(r.loadout), r.sounds) << r.loadout;
		EXPECT_EQ(Player::combatLoadoutUsesAmmunition(r.loadout), r.ammunition) << r.loadout;
	}

	struct Sound {
		int loadout, index;
		const char *path;
	};
	// Compared letter for letter, including the mixed case of the paths. The blade, 15, runs
	// through its swooshes backwards: index 0 gives swoosh3 and index 1 swoosh2. An index beyond
	// the weapon's count, as 1 for the shotgun, and a loadout outside the table give null.
	const Sound sounds[] = {
		{ 0, 2, "2:/sound/effects/swoosh3.wav" }, { 13, 0, "2:/sound/effects/swoosh1.wav" },
		{ 1, 1, "2:/SOUND/EFFECTS/swoosh2.wav" }, { 19, 2, "2:/SOUND/EFFECTS/swoosh3.wav" },
		{ 2, 0, "2:/SOUND/EFFECTS/NAILGUN1.wav" }, { 3, 0, "1:/sound/effects/shotgun2.wav" },
		{ 5, 0, "2:/SOUND/EFFECTS/gunshot.wav" }, { 14, 0, "1:/sound/effects/CLN_atk0.wav" },
		{ 15, 0, "2:/SOUND/EFFECTS/swoosh3.wav" }, { 15, 1, "2:/SOUND/EFFECTS/swoosh2.wav" },
		{ 20, 1, "2:/SOUND/EFFECTS/swoosh2.wav" }, { 20, 2, "2:/SOUND/EFFECTS/swoosh3.wav" },
		{ 3, 1, nullptr }, { 21, 0, nullptr },
	};
	for (const Sound &s : sounds) {
		const char *path = Player::getCombatLoadoutAttackSound(s.loadout, s.index);
		if (s.path)
			EXPECT_STREQ(path, s.path) << s.loadout << "/" << s.index;
		else
			EXPECT_EQ(path, nullptr) << s.loadout << "/" << s.index;
	}

	struct Text {
		int value;
		const char *text;
	};
	// Types are plain values and not combined as bits: 3 is unknown, not bludgeon with slash.
	const Text types[] = { { 1, "BLUDGE" }, { 2, "SLASH" }, { 4, "PROJ" }, { 3, "UNKNOWN" }, { 0, "UNKNOWN" } };
	for (const Text &t : types)
		EXPECT_STREQ(Player::describeCombatDamageType(t.value), t.text) << t.value;

	// Loadout 0 has a single digit in its file name and the others two, as 7 gives PC07. Negative
	// values fall back to the file of 0.
	const Text paths[] = {
		{ 0, "1:/GRAPHIC/MONSTERS/PC/PC0.ABM" }, { -3, "1:/GRAPHIC/MONSTERS/PC/PC0.ABM" },
		{ 7, "1:/GRAPHIC/MONSTERS/PC/PC07.ABM" }, { 14, "1:/GRAPHIC/MONSTERS/PC/PC14.ABM" },
	};
	for (const Text &t : paths)
		EXPECT_STREQ(Player::resolveCombatLoadoutResourcePath(t.value).c_str(), t.text) << t.value;
}

// Carries the host as well as the flag, because the session counts the sounds played through it.
struct Session {
	Testing::TestHost *host;
	bool ran;
};

// The spawn point lies in the middle of both ranges: y 300 between 200 and 400, depth 50 between 0
// and 100.
RoomSetupState hall() {
	RoomSetupState setup;
	setup.roomName = "HALL";
	setup.walkBandTopY = 200;
	setup.walkBandBottomY = 400;
	setup.nearDepth = 0;
	setup.farDepth = 100;
	setup.spawnX = 320;
	setup.spawnY = 300;
	setup.spawnZ = 50;
	setup.spawnFacing = 2;
	return setup;
}

// Loadout changes, ammunition and dry fire inside a running engine.
void shotgunSession(QuorvaineEngine &engine, void *refCon) {
	Session &session = *(Session *)refCon;
	session.ran = true;
	EntityManager *entities = engine.getRuntimeEntities();
	Script *script = engine.getScript();
	ASSERT_TRUE(entities && script);
	// Spawned away from the hall's spawn point; initialize() below takes the player's position
	// from the setup, which is why 320,300 is expected later.
	Entity *entity = entities->spawnSceneActorEntity("PLAYER", Player::resolveCombatLoadoutResourcePath(0),
	                                                 Common::Point(300, 220), 50.0f, 44);
	ASSERT_TRUE(entity);
	entity->setClassId(kEntityClassPlayer);
	const RoomSetupState setup = hall();
	Player player;
	RoomPlayerState &s = player.getState();
	player.initialize(setup, entity, 0);
	player.setIdleAnimation(2);
	// Uses the position that initialize() stored in the player's state, so it has to come after
	// it.
	applyRoomActorPlacement(setup, *entity, s.x, s.y, s.z, nullptr);
	player.syncAnimationPlacement();

	// The same loadout again changes nothing; a missing sprite keeps the old one.
	EXPECT_FALSE(player.syncCombatLoadoutVisual(&engine, setup, 0));
	{
		// Each log has a block of its own, so the count covers just the one call inside it.
		Testing::WarningLog log("Quorvaine: ");
		EXPECT_FALSE(player.syncCombatLoadoutVisual(&engine, setup, 7));
		EXPECT_EQ(log.messages.size(), 1u);
	}
	EXPECT_EQ(s.combatLoadout, 0);
	EXPECT_TRUE(entity->hasFrames());
	// Values beyond the table are clamped to its last row (no sprite for it here).
	{
		Testing::WarningLog log("Quorvaine: ");
		EXPECT_FALSE(player.syncCombatLoadoutVisual(&engine, setup, 99));
		ASSERT_EQ(log.messages.size(), 1u);
		// 99 becomes 20, the last row. This differs from the table lookups, which answer with the
		// fists for a loadout out of range.
		EXPECT_TRUE(log.messages[0].contains("PC20.ABM")) << log.messages[0].c_str();
	}
	// The script's loadout is the one shown.
	ASSERT_TRUE(script->setPlayerCombatLoadout(3) || script->getPlayerCombatLoadout() == 3);
	ASSERT_TRUE(player.syncCombatLoadout(&engine, setup));
	EXPECT_EQ(s.combatLoadout, 3);
	// The new sprite shows the frame the entity was spawned with, and the player still stands at
	// the spawn point.
	EXPECT_EQ(entity->getCurrentFrame(), 44);
	EXPECT_EQ(s.x, 320);
	EXPECT_EQ(s.y, 300);

	// No shells: a dry fire. The blow is settled, the target dropped, no sound played, and the
	// attack still runs to its end.
	script->setPlayerCombatResourceCount(3, 0);
	// Sounds are compared with this count, not with zero, so earlier ones do not matter.
	const uint32 soundsBefore = session.host->playedSounds().size();
	ASSERT_TRUE(player.startAttackAnimation(setup, Common::Point(500, 300)));
	// Gives the attack a target, so that the dry fire can be seen to drop it.
	player.captureAttackTarget("RAT", 6);
	EXPECT_FALSE(player.updateAttackAnimationState(&engine)); // frame 130: before the sound frame
	EXPECT_FALSE(s.attackSoundDone);
	// One frame after the start at 130, the shot is due. The ammunition is looked at here and not
	// when the attack starts.
	entity->setCurrentFrame(131, false);
	EXPECT_FALSE(player.updateAttackAnimationState(&engine));
	EXPECT_TRUE(s.attackSoundDone);
	EXPECT_TRUE(s.attackContactResolved);
	// With the contact marked as resolved and its frame at -1, no later frame of this attack can
	// still land a blow.
	EXPECT_EQ(s.attackContactFrame, -1);
	EXPECT_TRUE(s.attackTargetName.empty());
	EXPECT_EQ(s.attackTargetClass, -1);
	EXPECT_EQ(session.host->playedSounds().size(), soundsBefore);
	EXPECT_TRUE(s.attacking);
	entity->setCurrentFrame(139, false);
	// The attack ends at frame 139, and the update returns true for it. In this session it also
	// returns true for the shot that sounds, and false for the dry fire and the frames between.
	EXPECT_TRUE(player.updateAttackAnimationState(&engine));
	EXPECT_FALSE(s.attacking);

	// With shells: one is used, the shot sounds and the blow can still land.
	script->setPlayerCombatResourceCount(3, 2);
	ASSERT_TRUE(player.startAttackAnimation(setup, Common::Point(500, 300)));
	// The start frame 130 plus the shotgun's contact offset of 2. It also shows that a new attack
	// clears the -1 left by the dry fire.
	EXPECT_EQ(s.attackContactFrame, 132);
	entity->setCurrentFrame(131, false);
	EXPECT_TRUE(player.updateAttackAnimationState(&engine));
	EXPECT_EQ(script->getPlayerCombatResourceCount(3), 1);
	EXPECT_EQ(session.host->playedSounds().size(), soundsBefore + 1);
	// The shot is fired at 131 but contact is due at 132, so the blow must still be open here.
	EXPECT_FALSE(s.attackContactResolved);
	EXPECT_EQ(s.attackContactFrame, 132);
	// The sound is handled once.
	entity->setCurrentFrame(133, false);
	EXPECT_FALSE(player.updateAttackAnimationState(&engine));
	EXPECT_EQ(script->getPlayerCombatResourceCount(3), 1);
}

TEST(PlayerLoadouts, ShotgunWithAndWithoutShells) {
	Testing::TestHost host;
	// Only these two sprites go into the game. The session relies on 7 and 20 being absent, so
	// adding them here would break its warning checks.
	Common::Array<int> loadouts;
	loadouts.push_back(0);
	loadouts.push_back(3);
	Common::Array<Common::String> sounds;
	// The shotgun's single sound, asked from the table itself, so that the data holds the very
	// path the attack plays.
	sounds.push_back(Player::getCombatLoadoutAttackSound(3, 0));
	Session session = { &host, false };
	EXPECT_TRUE(runInRoomEngine(host, roomActorGame(loadouts, sounds), shotgunSession, &session));
	EXPECT_TRUE(session.ran);
}

} // End of anonymous namespace
