#ifndef QUORVAINE_ROOM_PLAYER_H
#define QUORVAINE_ROOM_PLAYER_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/records.h"
#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

class Entity;
class EntityManager;
class QuorvaineEngine;

// Debug channels of the player code.
enum PlayerDebugChannel {
	kPlayerDebugCombat = 0x2,
	kPlayerDebugActors = 0x100,
	kPlayerDebugPathfinding = 0x200
};

// Facings shared by the whole room side.
enum PlayerFacing {
	kFacingNone = -1,
	kFacingFront = 0, // towards the viewer
	kFacingLeft = 1,
	kFacingRight = 2,
	kFacingBack = 3   // away from the viewer
};

// Damage types of weapons and attacks.
enum CombatDamageType {
	kDamageBludgeon = 1,
	kDamageSlash = 2,
	kDamageProjectile = 4
};

// Everything the room needs to know about the player that is showing: position, facing, weapon
// and the state of each animation it may be playing. Combat, interaction and the scene read
// and write it directly.
struct RoomPlayerState {
	Entity *entity = nullptr; // the "PLAYER" scene entity, owned by the entity manager
	int32 x = 0;              // horizontal centre of the current frame
	int32 y = 0;              // bottom row of the current frame (the feet)
	float z = 0.0f;           // logical depth: the middle of the entity's depth extent
	int32 facing = kFacingNone;
	int32 combatLoadout = 0;
	int32 actorRate = 17;     // 30 while the scene asks for the fast rate
	int32 evasiveState = -1;  // 8, 15, 18, 19, 20, 21 or -1
	int32 evasiveFirstFrame = -1;
	int32 evasiveLastFrame = -1;
	int32 evasiveStepX = 0;
	Common::Rect evasiveReferenceRect;
	uint32 nextMoveTick = 0;
	int32 queuedWalkFacing = -1; // facing asked for by the keys during a walk cycle
	int32 lastStepX = 0;
	int32 lastStepY = 0;
	bool moveTargetActive = false;
	int32 moveTargetX = 0; // target of the frame's left edge, 0..639
	int32 moveTargetY = 0;
	float moveTargetZ = 0.0f;
	bool horizontalSettled = false;
	bool verticalSettled = false;
	Common::String currentBlockerName;
	Common::String blockerHistoryUp;
	Common::String blockerHistoryDown;
	Common::String blockerHistoryLeft;
	Common::String blockerHistoryRight;
	bool turning = false;
	int32 turnTargetFacing = -1;
	int32 turnFirstFrame = -1;
	int32 turnLastFrame = -1;
	int32 turnCompleteFrame = -1;
	bool turnBackwards = false;
	bool attacking = false;
	int32 attackFirstFrame = -1;
	int32 attackLastFrame = -1;
	int32 attackContactFrame = -1;
	int32 attackResumeFacing = -1;
	bool attackSoundDone = false;
	int32 attackSoundFrame = -1;
	bool attackContactResolved = false;
	Common::String attackTargetName;
	int32 attackTargetClass = -1;
	bool hitReacting = false;
	int32 hitFirstFrame = -1;
	int32 hitLastFrame = -1;
	int32 hitResumeFacing = -1;
	int32 knockbackRemaining = 0;
	int32 knockbackStep = 0;
	bool dying = false;
	int32 deathFirstFrame = -1;
	int32 deathLastFrame = -1;
	int32 deathDamageType = 0;
};

// The lounge animation shown after thirty seconds without activity. Every writer of the two
// tick members keeps triggerTick = max(lastActivityTick, lastIdleEndTick) + 3000.
struct RoomIdleAnimationState {
	Entity *idleEntity = nullptr; // "IDLE_ANIM", owned by the entity manager
	int32 resumeFacing = -1;
	uint32 lastActivityTick = 0;
	uint32 lastIdleEndTick = 0;
	uint32 triggerTick = 0;
	bool active = false;
	bool looping = false;
	bool exiting = false;
};

// What lies under the mouse in a room, filled by the scene's input code. The pointers are
// borrowed from the scene.
struct RoomHoverState {
	ObjectRecord *object = nullptr;
	NpcRecord *character = nullptr;
	RegionRecord *region = nullptr;
	Entity *entity = nullptr;
	Common::String label;
	int32 cursor = 7;
};

// The player character of the room that is showing: a value object owned by the scene. Every
// animation is a frame range of the one "PLAYER" entity's strip:
//   walk 0..9 / 15..24 / 45..54 / 30..39 and stand 59 / 14 / 44 / 40 for facings 0..3,
//   turns 10..14, 25..29, 40..44, 55..59, evasive moves 45..54 and 15..24 backwards, 60..79,
//   attacks 80..139, hit reactions 140..157, deaths 176..295.
class Player {
public:
	static const char *const kIdleEntityName;     // "IDLE_ANIM"
	static const char *const kIdleEntityResource; // "1:/GRAPHIC/ROOMANIM/PCLOUN02.ABM"
	static const uint32 kIdleDelayTicks = 3000;
	static const int kLoadoutCount = 21;

	Player();
	~Player();

	RoomPlayerState &getState() { return _state; }
	const RoomPlayerState &getState() const { return _state; }
	RoomIdleAnimationState &getIdleState() { return _idle; }

	// ---- life cycle and placement ----
	void initialize(const RoomSetupState &setup, Entity *entity, int loadout);
	bool rebindAfterSceneRefresh(QuorvaineEngine *engine, const RoomSetupState &setup, EntityManager *entities,
	                             bool preservePlacement);
	void applyGotoXZ(const RoomSetupState &setup, EntityManager *entities, int x, int z);
	void cancelMovement();
	void cancelMovementForAttack();
	bool isCombatLocked() const;
	void syncAnimationPlacement();
	static float computeDepthScale(const RoomSetupState &setup, float z);
	static bool supportsMovementBand(const RoomSetupState &setup);
	static uint32 getRuntimeClockTicks();

	// ---- standing, rate, turns, evasive moves ----
	// Standing frame alone: 59, 44, 40 for facings 0, 2, 3 and 14 for anything else.
	static int resolveFacingFrame(int facing);
	bool setIdleAnimation(int facing);
	bool updateAnimationRate(bool fast);
	bool startTurnAnimation(int requested);
	bool updateTurnAnimationState();
	bool startEvasiveAnimation(bool left, bool right, bool up, bool down);
	bool updateEvasiveAnimation(QuorvaineEngine *engine);

	// ---- keyboard walking and the blocked start (the movement rules) ----
	bool stepKeyboardMovement(QuorvaineEngine *engine, const RoomSetupState &setup, const Common::Array<ObjectRecord> &objects,
	                          const Common::Array<AnimRecord> &anims, bool left, bool right, bool up, bool down);
	bool resolveBlockedStartupSpawn(QuorvaineEngine *engine, const RoomSetupState &setup,
	                                const Common::Array<ObjectRecord> &objects, const Common::Array<AnimRecord> &anims);

	// ---- move targets ----
	void setMoveTargetFromScreenPoint(const RoomSetupState &setup, int x, int y);
	void setMoveTarget(const RoomSetupState &setup, int x, float z);
	void setRegionMoveTarget(const RoomSetupState &setup, int x, float z);
	static int resolveRegionTargetX(const RoomSetupState &setup, const RegionRecord &region, const RoomPlayerState &state);
	static float resolveRegionTargetZ(const RegionRecord &region);
	bool stepMoveTarget(QuorvaineEngine *engine, const RoomSetupState &setup, const Common::Array<ObjectRecord> &objects,
	                    const Common::Array<AnimRecord> &anims, int requiredFacing);

	// ---- weapon loadouts ----
	static Common::String resolveCombatLoadoutResourcePath(int loadout);
	static const char *describeCombatLoadout(int loadout);
	static int resolveCombatLoadoutDamageType(int loadout);
	static int resolveCombatLoadoutDamageAmount(int loadout);
	static int resolveCombatLoadoutContactFrameOffset(int loadout);
	static bool isProjectileCombatLoadout(int loadout);
	static const char *describeCombatDamageType(int type);
	// The attack sounds of a loadout (none outside 0..20).
	static int getCombatLoadoutAttackSoundCount(int loadout);
	static const char *getCombatLoadoutAttackSound(int loadout, int index);
	static bool combatLoadoutUsesAmmunition(int loadout);
	static const char *const kPlayerHitSounds[3];
	bool syncCombatLoadout(QuorvaineEngine *engine, const RoomSetupState &setup);
	bool syncCombatLoadoutVisual(QuorvaineEngine *engine, const RoomSetupState &setup, int loadout);

	// ---- attacks ----
	bool startAttackAnimation(const RoomSetupState &setup, const Common::Point &cursor);
	bool startKeyboardAttackAnimation(const RoomSetupState &setup, bool left, bool right, bool up, bool down);
	bool updateAttackAnimationState(QuorvaineEngine *engine);
	bool cancelAttackAnimation();
	void captureAttackTarget(const Common::String &name, int targetClass);
	void clearAttackTarget();
	void markAttackContactResolved() { _state.attackContactResolved = true; }

	// ---- hit and death ----
	bool startHitAnimation(QuorvaineEngine *engine, int attackFirstFrame);
	bool updateHitAnimationState(QuorvaineEngine *engine, const RoomSetupState &setup,
	                             const Common::Array<ObjectRecord> &objects, const Common::Array<AnimRecord> &anims);
	bool startDeathAnimation(int damageType, bool gore);
	bool updateDeathAnimationState();

	// ---- lounge animation ----
	bool startIdleAnimation(QuorvaineEngine *engine, const RoomSetupState &setup);
	bool updateIdleAnimation(const RoomSetupState &setup);
	bool requestIdleAnimationExit(const RoomSetupState &setup);
	bool finishIdleAnimation(const RoomSetupState &setup);
	void cancelIdleAnimation();
	void resetIdleState();
	void noteActivity();
	static bool isIdleAnimationExcludedRoom(const Common::String &roomName);

private:
	// Target walking, the evasive move and the whole turn back to their rest values.
	void clearMotionStates();
	void resetAttackMembers();
	void resetHitMembers();
	bool beginAttack(int first, int last, int resumeFacing);
	bool standInResumeFacing(int resumeFacing);
	void playAttackSound(QuorvaineEngine *engine);
	void placeIdleEntity(const RoomSetupState &setup);
	void recomputeIdleTrigger();
	int idleStripLastFrame() const;

	RoomPlayerState _state;
	RoomIdleAnimationState _idle;
};

} // End of namespace Quorvaine

#endif
