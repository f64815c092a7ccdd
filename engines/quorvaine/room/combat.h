#ifndef QUORVAINE_ROOM_COMBAT_H
#define QUORVAINE_ROOM_COMBAT_H

#include "common/array.h"
#include "common/error.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

class CheatSystem;
class CombatEffects;
class Entity;
class EntityManager;
class Interaction;
class InteractionCallbacks;
class Player;
class QuorvaineEngine;
class Script;
struct SceneState;

// Rates, the attack cooldown and the tolerances of monster combat.
const int kRoomMonsterAnimationRate = 17;        // walking and dying
const int kNativeMonsterAttackAnimationRate = 30;
const uint32 kNativeMonsterAttackCooldownBaseTicks = 50;
const float kNativeMonsterPursuitZTolerance = 2.0f; // depth difference that counts as level
const float kNativeMonsterHorizontalWaypointTolerance = 50.0f; // pixels at depth scale 1
const int kNativeMonsterHitAnimationRate = 5;
const int kNativeCombatHitKnockbackDecayStep = 3;  // most pixels of knock-back per update
const float kNativeMonsterPursuitStepPixels = 8.0f; // horizontal step at depth scale 1
const uint32 kNativeMonsterStandingPursuitTicks = 5;

// Frame layout shared by every monster and character strip.
const int kMonsterHitKnockbackPixels = 18;
const int kNpcViolentDeathFirstFrame = 60; // death that transforms, or a gory one
const int kNpcPlainDeathFirstFrame = 70;

// One monster's fight, by index of the room's monster records. The default is the clear state.
struct MonsterCombatState {
	bool attacking = false;
	int attackFirstFrame = -1;
	int attackLastFrame = -1;
	int attackContactFrame = -1; // -1 once contact is settled
	int attackResumeFacing = -1;
	bool attackSoundDone = false;
	bool attackContactResolved = false;
	Common::String attackTargetName;
	bool hitReacting = false;
	int hitFirstFrame = -1;
	int hitLastFrame = -1;
	int hitResumeFacing = -1;
	int knockbackRemaining = 0; // signed pixels still to move the monster's x
	int knockbackStep = 0;
	bool hitSoundDone = false;
	bool dying = false;
	int deathFirstFrame = -1;
	int deathLastFrame = -1;
	int deathDamageType = 0;
	int lastPursuitStall = 0; // 0 moved, 1 horizontal, 2 depth, 3 both attempted without moving
	bool pursuitUnstarted = true;
	uint32 nextPursuitTick = 0;  // 0: none
	uint32 attackSeedTick = 0;   // start tick of the last attack plus a random 0..99; 0: none yet
};

// One character's death, by index of the room's character records.
struct NpcCombatState {
	bool dying = false;
	int deathFirstFrame = -1;
	int deathLastFrame = -1;
	int deathDamageType = 0;
};

struct AttackAnimationRange {
	int firstFrame = 0;
	int lastFrame = 0;
	int resumeFacing = 0;
};

struct HitAnimationRange {
	int firstFrame = -1;
	int lastFrame = -1;
	int resumeFacing = -1;
	int knockback = 0;
};

struct DeathAnimationRange {
	int firstFrame = -1;
	int lastFrame = -1;
};

struct NpcCombatUpdateResult {
	Common::Error error;
	bool transitionCompleted = false;

	NpcCombatUpdateResult() : error(Common::kNoError) {}
};

// ---- geometry shared by all combat code ----
// Half away from zero.
int roundRoomCombatFloat(float value);
int computeRuntimeEntityHorizontalGap(const Entity &a, const Entity &b);
// Each entity covers [z, z + extent].
bool doRuntimeEntityDepthExtentsOverlap(const Entity &a, const Entity &b);
bool areCombatantsWithinRoomCombatReach(const RoomSetupState &room, const Entity &a, float za, const Entity &b, float zb,
                                        int reach);
bool isWithinNativeMonsterAttackEntryRange(const Entity &a, float za, const Entity &b, float zb, int range);
float clampRoomDepthForEvent(const RoomSetupState &room, float z);
// The walk band's top for the second depth bound, its bottom for the first.
int mapRoomDepthToScreenYForCombat(const RoomSetupState &room, float z, int fallbackY);
int stepTowardsRoomCombatInt(int value, int target, int step);

// ---- animation choice ----
bool runtimeEntityHasFrameRange(const Entity &entity, int first, int last);
bool runtimeEntityHasDrawableFrameRange(const Entity &entity, int first, int last);
// Walk range and stand frame of a facing (any facing but 1, 2, 3 counts as 0).
void resolveRoomMonsterWalkRange(int facing, int &first, int &last);
int resolveRoomMonsterStandFrame(int facing);
bool setRoomMonsterAnimation(Entity &entity, int facing, bool walking);
bool resolveMonsterAttackAnimationRange(QuorvaineEngine &engine, const Entity &entity, int monsterCenterX, int playerCenterX,
                                        AttackAnimationRange &range);
// 7 for "MUCKEY", 2 for every other monster.
int resolveMonsterAttackContactFrameOffset(const MonsterRecord &monster);
bool playRandomRoomAttackSound(QuorvaineEngine &engine, const Common::String &sound1, const Common::String &sound2,
                               const Common::String &sound3);
bool resolveMonsterDeathAnimationRange(const Entity &entity, int facing, int damageType, bool goreEnabled,
                                       DeathAnimationRange &range);
bool resolveRoomMonsterHitAnimationRange(const Entity &entity, int playerAttackBank, HitAnimationRange &range);
bool resolveNpcDeathAnimationRange(const Entity &entity, bool hasMonsterfyTarget, int damageType, bool goreEnabled,
                                   DeathAnimationRange &range);
bool shouldRetainNpcDeathEntityInCurrentRoom(const NpcRecord &npc);

// ---- player targeting ----
// How far outside the player's rectangle an up or down shot still reaches.
const int kNativeAttackSideWindow = 30;

// "npc", "player", "monster" or "none".
const char *describeCombatTargetClass(int targetClass);

// What the heads-up display shows of a loadout's ammunition.
struct CombatLoadoutHudInfo {
	int ammoIconIndex = 0;
	int maxIcons = 0;
	const char *unitName = "";
};
// False (the record untouched) for loadouts without ammunition.
bool resolveCombatLoadoutHudInfo(int loadout, CombatLoadoutHudInfo &info);
// The item's name: its tooltip (underscores as blanks, cut before "," or ";"), else its label,
// else its id with underscores as blanks.
Common::String resolveCombatLoadoutItemName(const Script &script, const ObjectRecord &object);
// "Disarming %s...", "Arming %s, %d %s..." or "Arming %s..."; empty for an empty item name.
Common::String buildCombatLoadoutStatusMessage(const Script &script, const ObjectRecord &object, int previousLoadout,
                                               int newLoadout);

void clearRoomMonsterCombatState(MonsterCombatState &state);
void clearRoomMonsterAttackState(MonsterCombatState &state);
void clearRoomMonsterHitState(MonsterCombatState &state);
void clearRoomNpcCombatState(NpcCombatState &state);

// Story rule names.
extern const char *const kInnerSanctumRoomName;              // "INNERSANCTUM"
extern const char *const kPemmardLogNpcName;                 // "PEMMARD_LOG"
extern const char *const kMuckeyMonsterName;                 // "MUCKEY"
extern const char *const kActivateInnerSanctumDoorActionTag; // "ACTV_INNERSAN_DOOR"

// The real-time fighting of one room visit: one combat state per monster record and per
// character record of the room (same index), driven once per frame by the scene. Everything
// it refers to is borrowed and outlives it.
class Combat {
public:
	struct MonsterPursuitResult {
		bool moved = false;
		int playerCenterX = 0;
		int monsterCenterX = 0;
		int centerDx = 0; // player centre minus monster centre
		int absCenterDx = 0;
		float zDelta = 0.0f; // player depth minus monster depth
		int engageDistance = 0;
	};

	Combat(QuorvaineEngine &engine, SceneState &sceneState, Player &player, EntityManager *entityManager,
	       CombatEffects &effects, CheatSystem *cheats, InteractionCallbacks &callbacks, Interaction &interaction);

	void initializeCombatStates();
	void resizeCombatStates();
	Common::Array<MonsterCombatState> prepareMonsterCombatStatesForSceneChange(const Common::Array<MonsterRecord> &oldMonsters,
	                                                                           const Common::Array<MonsterRecord> &newMonsters) const;
	void commitMonsterCombatStatesForSceneChange(Common::Array<MonsterCombatState> &states);
	void resetForSceneRefresh();

	Common::Error updateRoomMonsterCombat(bool &sceneChanged);
	MonsterPursuitResult updateMonsterPursuit(Script &script, MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
	                                          int depthStep, bool &sceneChanged) const;
	void beginMonsterAttack(MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
	                        const MonsterPursuitResult &pursuit, uint32 now, bool &sceneChanged) const;
	bool updateMonsterAttack(Script &script, MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
	                         bool &playerAlive, bool &sceneChanged);
	void startMonsterHitReaction(MonsterRecord &monster, Entity &entity, MonsterCombatState *state, int playerAttackBank,
	                             bool &sceneChanged) const;
	void updateMonsterHitReaction(Script &script, MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
	                              bool &sceneChanged) const;
	void startMonsterDeathAnimation(MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
	                                const DeathAnimationRange &range, int damageType) const;
	Common::Error finalizeMonsterDeathTransition(Script *script, MonsterRecord &monster, Entity &entity,
	                                             MonsterCombatState &state, bool &sceneChanged) const;

	// ---- characters ----
	NpcCombatUpdateResult updateRoomNpcCombat(bool &sceneChanged);
	bool beginNpcDeathTransition(NpcRecord &npc, Entity &entity, NpcCombatState &state, int damageType,
	                             bool &sceneChanged) const;
	Common::Error finalizeNpcDeathTransition(NpcRecord &npc, NpcCombatState &state, bool &sceneChanged) const;
	bool queueInnerSanctumPemmardDeathAfterMuck(const MonsterRecord &monster) const;

	// ---- the player's blows ----
	Common::Error resolvePlayerAttackContact(bool &sceneChanged);
	Common::Error resolvePlayerNpcAttackContact(Script &script, int damageType, bool &sceneChanged);
	Common::Error resolvePlayerMonsterAttackContact(Script &script, int damageType, int damage, bool &sceneChanged);
	void capturePlayerAttackTarget(const Common::Point &point, const NpcRecord *npc) const;
	void captureOverlappingNpcAttackTarget() const;
	void capturePlayerAttackTargetForKeyboard(bool left, bool right, bool up, bool down) const;
	NpcRecord *selectNpcAttackContactTarget(Entity *&entity) const;
	MonsterRecord *selectMonsterAttackContactTarget(Entity *&entity) const;
	MonsterRecord *findMonsterTargetAtPoint(const Common::Point &point) const;
	MonsterRecord *findOverlappingMonsterTarget() const;
	NpcRecord *findOverlappingNpcTarget() const;
	MonsterRecord *findProjectileContactMonsterTarget() const;
	bool playerAttackCanReachTarget(const Entity *target, int reach) const;
	MonsterRecord *resolveKillTarget(const Common::Point &point) const;
	Common::Error killDebugActiveMonster(const Common::Point &point, bool &sceneChanged);
	static Entity *selectMonsterEntity(EntityManager *entityManager, const MonsterRecord &monster);

	static Entity *findSceneRuntimeEntity(EntityManager *entityManager, const Common::String &name);
	static NpcRecord *findRoomNpcRecordByName(RoomSetupState &room, const Common::String &name);

	Common::Array<MonsterCombatState> &getMonsterStates() { return _monsterStates; }
	Common::Array<NpcCombatState> &getNpcStates() { return _npcStates; }

private:
	// The monster's death commands (after the tag ran into the result) go to the interaction.
	Common::Error runDeathInteraction(Script *script, const Common::String &tag, const ScriptExecutionContext &context,
	                                  bool &sceneChanged) const;
	void freezeOnFrame(Entity &entity, int frame) const;
	// A monster whose hit points reached 0: the death animation, or at once its removal and
	// death commands. The Pemmard rule applies to the removal unless it is a debug kill.
	Common::Error defeatMonster(Script &script, MonsterRecord &monster, Entity &entity, int damageType,
	                            bool applyStoryRule, bool &sceneChanged);
	int findMonsterIndex(const Common::String &name) const;
	int findNpcIndex(const Common::String &name) const;

	QuorvaineEngine &_engine;
	SceneState &_sceneState;
	Player &_player;
	EntityManager *_entityManager;
	CombatEffects &_effects;
	CheatSystem *_cheats;
	InteractionCallbacks &_callbacks;
	Interaction &_interaction;
	Common::Array<MonsterCombatState> _monsterStates;
	Common::Array<NpcCombatState> _npcStates;
};

} // End of namespace Quorvaine

#endif
