/*
 * Runs the fights in a room tick by tick: monsters close in on the player, strike, reel from blows
 * and die. The free functions answer questions of distance and choose animation frames; Combat
 * keeps one state per monster at the same index as its record in the room setup.
 * updateRoomMonsterCombat drives it all, letting the NPCs go first and then giving each monster
 * one activity, with dying ahead of hit reaction, attack and pursuit. Hit reactions and deaths are
 * begun by separate calls that fill the state, and later ticks play them out. Moved positions are
 * passed on to the script, and sceneChanged tells the caller that something visible changed.
 */
#include "quorvaine/room/combat.h"

#include <math.h>

#include "common/clock.h"
#include "common/debug.h"

#include "quorvaine/cheats.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/combat_effects.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/interaction.h"
#include "quorvaine/room/interaction_callbacks.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Both ends are included: { 0, 9 } is ten frames.
struct FrameRange {
	int first;
	int last;
};

// Walk ranges and stand frames by facing 0..3.
const FrameRange kWalkRanges[4] = { { 0, 9 }, { 15, 24 }, { 45, 54 }, { 30, 39 } };
const int kStandFrames[4] = { 59, 14, 44, 40 };

// Attack banks towards a target on the left (resume facing 1) and on the right (facing 2),
// in the order they are offered.
const FrameRange kLeftAttackBanks[3] = { { 100, 109 }, { 90, 99 }, { 80, 89 } };
const FrameRange kRightAttackBanks[3] = { { 130, 139 }, { 120, 129 }, { 110, 119 } };

// Death ranges by kind: [0] for facings other than 1, [1] for facing 1.
const FrameRange kBludgeonDeath[2] = { { 176, 185 }, { 186, 195 } };
const FrameRange kSlashDeath[2] = { { 256, 265 }, { 266, 275 } };
const FrameRange kProjectileDeath[2] = { { 276, 285 }, { 286, 295 } };

// An unknown facing falls back to 0, so the frame tables are not read out of bounds.
int facingIndex(int facing) {
	return (facing >= 0 && facing <= 3) ? facing : 0;
}

int rectCenterX(const Common::Rect &r) {
	return r.left + r.width() / 2;
}

const char *damageTypeText(int type) {
	switch (type) {
	case kDamageBludgeon:
		return "BLUDGE";
	case kDamageSlash:
		return "SLASH";
	case kDamageProjectile:
		return "PROJ";
	default:
		return "NONE";
	}
}

} // End of anonymous namespace

// ---- geometry ----

int roundRoomCombatFloat(float value) {
	// The cast cuts towards zero, so adding or subtracting a half rounds away from zero on both
	// sides: 2.5 becomes 3 and -2.5 becomes -3. Steps to the left and to the right therefore round
	// alike.
	return value >= 0.0f ? (int)(value + 0.5f) : (int)(value - 0.5f);
}

// The empty space between the two screen rectangles, in pixels. A rectangle ending at 50 and one
// starting at 70 are 20 apart; touching or overlapping ones give 0. Vertical position plays no
// part.
int computeRuntimeEntityHorizontalGap(const Entity &a, const Entity &b) {
	const Common::Rect ra = a.getScreenRect(), rb = b.getScreenRect();
	if (ra.right <= rb.left)
		return rb.left - ra.right;
	if (rb.right <= ra.left)
		return ra.left - rb.right;
	return 0;
}

// Extents that merely touch count as overlapping: 10 to 20 and 20 to 30 do.
bool doRuntimeEntityDepthExtentsOverlap(const Entity &a, const Entity &b) {
	const float aEnd = a.getZ() + a.getZExtent(), bEnd = b.getZ() + b.getZExtent();
	return !(aEnd < b.getZ() || bEnd < a.getZ());
}

// An overlap settles the matter before the given depths are compared. Otherwise the two must stand
// nearly level, and the gap between their edges may be as large as the reach or the scaled
// waypoint tolerance, whichever is greater, so a reach of zero or less still leaves that
// tolerance.
bool areCombatantsWithinRoomCombatReach(const RoomSetupState &room, const Entity &a, float za, const Entity &b, float zb,
                                        int reach) {
	if (a.overlapsEntity(b))
		return true;
	if (fabsf(za - zb) > kNativeMonsterPursuitZTolerance)
		return false;
	const int tolerance = roundRoomCombatFloat(Player::computeDepthScale(room, MIN(za, zb)) *
	                                           kNativeMonsterHorizontalWaypointTolerance);
	return computeRuntimeEntityHorizontalGap(a, b) <= MAX(MAX(0, reach), tolerance);
}

// Measures from centre to centre, unlike the reach test above, which measures between edges. A
// negative range counts as 0 and then asks for equal centres.
bool isWithinNativeMonsterAttackEntryRange(const Entity &a, float za, const Entity &b, float zb, int range) {
	if (fabsf(za - zb) > kNativeMonsterPursuitZTolerance)
		return false;
	const int d = rectCenterX(b.getScreenRect()) - rectCenterX(a.getScreenRect());
	return ABS(d) <= MAX(0, range);
}

// Near and far may come in either numerical order; CLIP needs the lower one first.
float clampRoomDepthForEvent(const RoomSetupState &room, float z) {
	const float lo = (float)MIN(room.nearDepth, room.farDepth), hi = (float)MAX(room.nearDepth, room.farDepth);
	return CLIP(z, lo, hi);
}

// Maps depth linearly onto the walk band, the far depth to its top and the near depth to its
// bottom. With near 0, far 100 and a band from 200 to 400, depth 25 gives 200 + 75 * 200 / 100 =
// 350.
int mapRoomDepthToScreenYForCombat(const RoomSetupState &room, float z, int fallbackY) {
	const int top = room.walkBandTopY, bottom = room.walkBandBottomY;
	// Without a usable band the fallback is returned as it came, not clamped.
	if (top < 0 || bottom < top)
		return fallbackY;
	const float d1 = (float)room.nearDepth, d2 = (float)room.farDepth;
	// Equal depths would divide by zero below, so the fallback is only held within the band.
	if (d1 == d2)
		return CLIP(fallbackY, top, bottom);
	const float zc = clampRoomDepthForEvent(room, z);
	const int y = top + roundRoomCombatFloat((d2 - zc) * (float)(bottom - top) / (d2 - d1));
	return CLIP(y, top, bottom);
}

// Stops on the target instead of passing it: from 10 towards 12 with a step of 5 gives 12. A step
// of zero or less leaves the value alone.
int stepTowardsRoomCombatInt(int value, int target, int step) {
	if (step <= 0 || value == target)
		return value;
	if (value < target)
		return MIN(value + step, target);
	return MAX(value - step, target);
}

// ---- animation choice ----

bool runtimeEntityHasFrameRange(const Entity &entity, int first, int last) {
	// The whole range must lie within the entity's frames; one that runs past the end is refused,
	// not shortened.
	return entity.hasFrames() && first >= 0 && last >= first && last < entity.getFrameCount();
}

// Frame sets may have the slots of a range without any picture in them, so the choices of attack,
// hit and death animation test for opaque frames as well as for the count.
bool runtimeEntityHasDrawableFrameRange(const Entity &entity, int first, int last) {
	return runtimeEntityHasFrameRange(entity, first, last) && entity.hasOpaqueFramesInRange(first, last);
}

void resolveRoomMonsterWalkRange(int facing, int &first, int &last) {
	const FrameRange &r = kWalkRanges[facingIndex(facing)];
	first = r.first;
	last = r.last;
}

int resolveRoomMonsterStandFrame(int facing) {
	return kStandFrames[facingIndex(facing)];
}

// Returns whether the entity's animation really changed, which is why both branches compare with
// the old rate and frame before they set anything. Callers use the result to raise sceneChanged
// only when needed.
bool setRoomMonsterAnimation(Entity &entity, int facing, bool walking) {
	int first, last;
	resolveRoomMonsterWalkRange(facing, first, last);
	const int current = entity.getCurrentFrame();
	if (walking) {
		const bool changed = entity.getAnimationRate() != kRoomMonsterAnimationRate || current < first || current > last;
		entity.setAnimationRate(kRoomMonsterAnimationRate);
		// The current frame is not set here, so a walk cycle already under way is not restarted by
		// each step.
		entity.setAnimationFrameRange(first, last, true);
		entity.setAnimationEnabled(true);
		return changed;
	}
	const int stand = resolveRoomMonsterStandFrame(facing);
	// A monster without a drawable stand frame holds the first frame of its walk: for facing 0
	// that is frame 0 in place of 59.
	const int frame = runtimeEntityHasDrawableFrameRange(entity, stand, stand) ? stand : first;
	const bool changed = entity.getAnimationRate() != 0 || current != frame;
	entity.setAnimationRate(0);
	entity.setAnimationFrameRange(frame, frame, false);
	entity.setCurrentFrame(frame, false);
	entity.setAnimationEnabled(false);
	return changed;
}

// Picks at random among the banks on the player's side that the entity can really show; equal
// centres count as right. False, with the range untouched, when there is none, and the caller then
// starts no attack.
bool resolveMonsterAttackAnimationRange(QuorvaineEngine &engine, const Entity &entity, int monsterCenterX, int playerCenterX,
                                        AttackAnimationRange &range) {
	const bool left = playerCenterX < monsterCenterX;
	const FrameRange *banks = left ? kLeftAttackBanks : kRightAttackBanks;
	Common::Array<FrameRange> usable;
	for (int i = 0; i < 3; i++) {
		if (runtimeEntityHasDrawableFrameRange(entity, banks[i].first, banks[i].last))
			usable.push_back(banks[i]);
	}
	if (usable.empty())
		return false;
	// The bound passed is the highest index wanted, so three usable banks draw from 0 to 2. A
	// single bank takes no random number.
	const uint32 index = usable.size() == 1 ? 0 : engine.getRandomNumber(usable.size() - 1);
	range.firstFrame = usable[index].first;
	range.lastFrame = usable[index].last;
	range.resumeFacing = left ? kFacingLeft : kFacingRight;
	return true;
}

// Counted from the first frame of the bank: an attack on frames 100 to 109 reaches contact at 107
// for the named monster and at 102 for the others.
int resolveMonsterAttackContactFrameOffset(const MonsterRecord &monster) {
	return monster.name.equalsIgnoreCase(kMuckeyMonsterName) ? 7 : 2;
}

// Gathers the sounds that have a name first, so that an empty slot cannot be drawn and leave the
// blow silent. False when all three are empty; otherwise the result is that of playSound.
bool playRandomRoomAttackSound(QuorvaineEngine &engine, const Common::String &sound1, const Common::String &sound2,
                               const Common::String &sound3) {
	const Common::String *present[3];
	uint32 count = 0;
	for (const Common::String *s : { &sound1, &sound2, &sound3 }) {
		if (!s->empty())
			present[count++] = s;
	}
	if (count == 0)
		return false;
	const uint32 index = count == 1 ? 0 : engine.getRandomNumber(count - 1);
	return engine.playSound(*present[index]);
}

// Builds a list of ranges from most to least fitting and takes the first one drawable. A slash
// with gore on and facing left tries 266 to 275, then 256 to 265, and after these the three kinds
// for its own facing, then the three for the other. False means that none of them can be shown.
bool resolveMonsterDeathAnimationRange(const Entity &entity, int facing, int damageType, bool goreEnabled,
                                       DeathAnimationRange &range) {
	const int primary = facing == kFacingLeft ? 1 : 0, secondary = 1 - primary;
	Common::Array<FrameRange> order;
	// With gore off the bludgeon pair is put in front whatever the damage was. It is a preference:
	// a monster without those frames still goes on to the other kinds.
	if (!goreEnabled || damageType == kDamageBludgeon) {
		order.push_back(kBludgeonDeath[primary]);
		order.push_back(kBludgeonDeath[secondary]);
	}
	if (damageType == kDamageSlash) {
		order.push_back(kSlashDeath[primary]);
		order.push_back(kSlashDeath[secondary]);
	}
	if (damageType == kDamageProjectile) {
		order.push_back(kProjectileDeath[primary]);
		order.push_back(kProjectileDeath[secondary]);
	}
	// Some ranges are listed for the second time here. That does no harm, as a range refused once
	// is merely refused again.
	for (const FrameRange *kind : { kBludgeonDeath, kSlashDeath, kProjectileDeath })
		order.push_back(kind[primary]);
	for (const FrameRange *kind : { kBludgeonDeath, kSlashDeath, kProjectileDeath })
		order.push_back(kind[secondary]);
	for (const FrameRange &r : order) {
		if (runtimeEntityHasDrawableFrameRange(entity, r.first, r.last)) {
			range.firstFrame = r.first;
			range.lastFrame = r.last;
			return true;
		}
	}
	return false;
}

// playerAttackBank must be the first frame of one of the player's attack banks; any other number
// gives false. The position in the table selects three hit frames: bank 100 is at index 2 and
// gives 146 to 148.
bool resolveRoomMonsterHitAnimationRange(const Entity &entity, int playerAttackBank, HitAnimationRange &range) {
	static const int kBanks[6] = { 80, 90, 100, 110, 120, 130 };
	for (int i = 0; i < 6; i++) {
		if (kBanks[i] != playerAttackBank)
			continue;
		const int first = 140 + i * 3, last = first + 2;
		if (!runtimeEntityHasDrawableFrameRange(entity, first, last))
			return false;
		// Blows from the left-hand banks push the monster left and leave it facing right.
		const bool leftBank = i < 3;
		range.firstFrame = first;
		range.lastFrame = last;
		range.knockback = leftBank ? -kMonsterHitKnockbackPixels : kMonsterHitKnockbackPixels;
		range.resumeFacing = leftBank ? kFacingRight : kFacingLeft;
		return true;
	}
	return false;
}

void clearRoomMonsterCombatState(MonsterCombatState &state) {
	state = MonsterCombatState();
}

// Leaves attackSeedTick alone, so the cooldown goes on after an attack ends or is broken off.
// clearRoomMonsterCombatState, by contrast, resets the whole state.
void clearRoomMonsterAttackState(MonsterCombatState &state) {
	state.attacking = false;
	state.attackFirstFrame = state.attackLastFrame = state.attackContactFrame = state.attackResumeFacing = -1;
	state.attackSoundDone = false;
	state.attackContactResolved = false;
	state.attackTargetName.clear();
}

// Also drops what is left of a knockback, while the attack, death and pursuit fields keep their
// values.
void clearRoomMonsterHitState(MonsterCombatState &state) {
	state.hitReacting = false;
	state.hitFirstFrame = state.hitLastFrame = state.hitResumeFacing = -1;
	state.knockbackRemaining = state.knockbackStep = 0;
	state.hitSoundDone = false;
}

void clearRoomNpcCombatState(NpcCombatState &state) {
	state = NpcCombatState();
}

// ---- Combat ----

Combat::Combat(QuorvaineEngine &engine, SceneState &sceneState, Player &player, EntityManager *entityManager,
               CombatEffects &effects, CheatSystem *cheats, InteractionCallbacks &callbacks, Interaction &interaction)
	: _engine(engine), _sceneState(sceneState), _player(player), _entityManager(entityManager), _effects(effects),
	  _cheats(cheats), _callbacks(callbacks), _interaction(interaction) {
}

Entity *Combat::findSceneRuntimeEntity(EntityManager *entityManager, const Common::String &name) {
	if (!entityManager || name.empty())
		return nullptr;
	return entityManager->findSceneEntityByName(name);
}

void Combat::initializeCombatStates() {
	const RoomSetupState &room = _sceneState.setup;
	// Cleared before resizing, since resizing alone would keep the old entries and hand one
	// monster's state to another.
	_monsterStates.clear();
	_monsterStates.resize(room.roomMonsters.size());
	_npcStates.clear();
	_npcStates.resize(room.roomNpcs.size());
	debugC(1, kRoomDebugCombat, "Quorvaine: initialized room combat states monsters=%u npcs=%u", _monsterStates.size(),
	       _npcStates.size());
}

// Keeps the entries that still have an index, adds fresh ones and drops the surplus. States and
// records are paired by index alone, so this suits a change in number but not in order.
void Combat::resizeCombatStates() {
	const RoomSetupState &room = _sceneState.setup;
	if (_monsterStates.size() != room.roomMonsters.size())
		_monsterStates.resize(room.roomMonsters.size());
	if (_npcStates.size() != room.roomNpcs.size())
		_npcStates.resize(room.roomNpcs.size());
}

// Builds the states for a new monster list, matched by name without regard to case, so that a
// fight goes on for a monster that remains. Nothing in the object changes yet: the result is
// ordered like newMonsters and becomes valid for use with that list, through
// commitMonsterCombatStatesForSceneChange.
Common::Array<MonsterCombatState> Combat::prepareMonsterCombatStatesForSceneChange(
	const Common::Array<MonsterRecord> &oldMonsters, const Common::Array<MonsterRecord> &newMonsters) const {
	Common::Array<MonsterCombatState> states;
	states.resize(newMonsters.size());
	for (uint32 n = 0; n < newMonsters.size(); n++) {
		for (uint32 o = 0; o < oldMonsters.size() && o < _monsterStates.size(); o++) {
			if (!oldMonsters[o].name.equalsIgnoreCase(newMonsters[n].name))
				continue;
			if (SceneEntities::sameMonsterEntityState(oldMonsters[o], newMonsters[n]))
				states[n] = _monsterStates[o];
			// The first old monster of that name decides. If its entity state differs, the new
			// monster starts fresh and later ones of the same name are not tried.
			break;
		}
	}
	return states;
}

// Takes over the prepared states and empties the caller's array.
void Combat::commitMonsterCombatStatesForSceneChange(Common::Array<MonsterCombatState> &states) {
	_monsterStates = states;
	states.clear();
	debugC(2, kRoomDebugCombat, "Quorvaine: committed room monster combat states count=%u", _monsterStates.size());
}

// Resets the monsters alone; the states of the NPCs are kept.
void Combat::resetForSceneRefresh() {
	_monsterStates.clear();
	_monsterStates.resize(_sceneState.setup.roomMonsters.size());
	debugC(2, kRoomDebugCombat, "Quorvaine: reset room monster combat states count=%u retained_npcs=%u",
	       _monsterStates.size(), _npcStates.size());
}

Common::Error Combat::updateRoomMonsterCombat(bool &sceneChanged) {
	if (!_entityManager)
		return Common::kNoError;
	Script *script = _engine.getScript();
	const uint32 now = getRuntimeClockTicks();
	RoomSetupState &room = _sceneState.setup;
	// At least one unit, as a step rounded to 0 would leave a monster stuck at its depth: a
	// depthStep of 0.3 becomes 1. Zero or less is taken as 1.
	const int depthStep = MAX(1, roundRoomCombatFloat(room.depthStep > 0.0f ? room.depthStep : 1.0f));
	bool playerAlive = script && script->getPlayerCurrentHitPoints() > 0;

	// Must come before the updates, which pair states and records by index.
	resizeCombatStates();

	const NpcCombatUpdateResult npcResult = updateRoomNpcCombat(sceneChanged);
	// A completed transition ends the tick with its own result, before any monster is touched.
	if (npcResult.transitionCompleted)
		return npcResult.error;
	if (!script)
		return Common::kNoError;

	Entity *playerEntity = _player.getState().entity;
	for (uint32 i = 0; i < room.roomMonsters.size() && i < _monsterStates.size(); i++) {
		MonsterRecord &monster = room.roomMonsters[i];
		MonsterCombatState &state = _monsterStates[i];
		Entity *entity = findSceneRuntimeEntity(_entityManager, monster.name);
		if (!entity || !monster.visible) {
			clearRoomMonsterCombatState(state);
			continue;
		}
		// Tested before the hit points: a dying monster may have none left, and the branch for
		// that case would clear its state before the death is finalized.
		if (state.dying) {
			// The death range does not loop, so its last frame marks the end. The on-death
			// interaction may change the scene, hence the return; monsters further down the list
			// wait for the next tick.
			if (entity->getCurrentFrame() == state.deathLastFrame)
				return finalizeMonsterDeathTransition(script, monster, *entity, state, sceneChanged);
			continue;
		}
		if (monster.hp <= 0) {
			clearRoomMonsterCombatState(state);
			continue;
		}
		// Without a living player to fight, or while inactive, a monster drops its attack, hit
		// reaction and cooldown and stands still.
		if (!monster.active || !playerEntity || !playerAlive) {
			clearRoomMonsterCombatState(state);
			if (setRoomMonsterAnimation(*entity, monster.facing, false))
				sceneChanged = true;
			continue;
		}
		if (state.hitReacting) {
			updateMonsterHitReaction(*script, monster, *entity, state, sceneChanged);
			continue;
		}
		if (state.attacking) {
			// True means that the player's defeat has begun, so the remaining monsters get no
			// turn.
			if (updateMonsterAttack(*script, monster, *entity, state, playerAlive, sceneChanged))
				return Common::kNoError;
			continue;
		}

		// Walking monsters step with their walk cycle, standing ones every few ticks.
		bool step;
		if (entity->isAnimationEnabled() && entity->getAnimationRate() != 0) {
			// With the timer at zero, a monster that comes to a stand may take its next step at
			// once.
			state.nextPursuitTick = 0;
			// Tying steps to frames keeps the feet in time with the ground covered.
			// pursuitUnstarted lets the very first step through before any frame has advanced.
			step = state.pursuitUnstarted || entity->didAnimationAdvanceLastTick();
		} else if (state.nextPursuitTick != 0 && !Common::timeReached(now, state.nextPursuitTick)) {
			step = false;
		} else {
			state.nextPursuitTick = now + kNativeMonsterStandingPursuitTicks;
			step = true;
		}
		if (!step)
			continue;
		state.pursuitUnstarted = false;
		const MonsterPursuitResult pursuit = updateMonsterPursuit(*script, monster, *entity, state, depthStep, sceneChanged);
		// A monster that moved does not attack in the same tick. Standing still can mean being
		// close enough or being stuck; beginMonsterAttack tells them apart by testing the range
		// itself.
		if (!pursuit.moved)
			beginMonsterAttack(monster, *entity, state, pursuit, now, sceneChanged);
	}
	return Common::kNoError;
}

// Makes at most one step towards the player, either in depth or sideways, and returns the
// distances measured before it, which beginMonsterAttack then uses. Position, facing and record
// change only when the step really moves the monster.
Combat::MonsterPursuitResult Combat::updateMonsterPursuit(Script &script, MonsterRecord &monster, Entity &entity,
                                                          MonsterCombatState &state, int depthStep,
                                                          bool &sceneChanged) const {
	MonsterPursuitResult result;
	const RoomPlayerState &player = _player.getState();
	if (!player.entity)
		return result;
	const RoomSetupState &room = _sceneState.setup;
	const int startX = monster.x, startY = monster.y, startZ = monster.z;
	int x = startX, y = startY, z = startZ;

	const Common::Rect p = player.entity->getScreenRect(), m = entity.getScreenRect();
	result.playerCenterX = rectCenterX(p);
	result.monsterCenterX = rectCenterX(m);
	result.centerDx = result.playerCenterX - result.monsterCenterX;
	result.absCenterDx = ABS(result.centerDx);
	result.zDelta = player.z - (float)monster.z;
	result.engageDistance = MAX(0, monster.engage);
	const int waypointTolerance = roundRoomCombatFloat(Player::computeDepthScale(room, MIN(player.z, (float)monster.z)) *
	                                                   kNativeMonsterHorizontalWaypointTolerance);

	bool triedHorizontal = false, triedDepth = false;
	if (fabsf(result.zDelta) > kNativeMonsterPursuitZTolerance) {
		// Depth first: no horizontal move until the two stand level.
		triedDepth = true;
		z = stepTowardsRoomCombatInt(z, roundRoomCombatFloat(player.z), depthStep);
		z = (int)clampRoomDepthForEvent(room, (float)z);
		// The screen height follows the depth. Without a usable walk band the old y stays.
		y = mapRoomDepthToScreenYForCombat(room, (float)z, y);
	} else if (result.absCenterDx > result.engageDistance) {
		triedHorizontal = true;
		const int aimedLeft = result.monsterCenterX < result.playerCenterX
		                          ? p.right + result.engageDistance - m.width() / 2
		                          : p.left - result.engageDistance + m.width() / 2;
		// Within the tolerance no step is made, which spares the monster from shuffling back and
		// forth around its aim. It still counts as a horizontal try, and so as a stall.
		if (ABS(m.left - aimedLeft) > waypointTolerance) {
			const int stepPixels = MAX(1, roundRoomCombatFloat(Player::computeDepthScale(room, (float)z) *
			                                                   kNativeMonsterPursuitStepPixels));
			// The aim is a left edge on screen, while x is the monster's anchor, so the distance
			// between the two is taken out: with the edge at 80, x at 100 and an aim of 200, the
			// target is 220.
			x = stepTowardsRoomCombatInt(x, aimedLeft - (m.left - x), stepPixels);
			x = CLIP(x, monster.screenBoundsMin, monster.screenBoundsMax);
		}
	}

	result.moved = x != startX || y != startY || z != startZ;
	const int previousStall = state.lastPursuitStall;
	// 1 stands for a sideways try that got nowhere, 2 for one in depth and 0 for none. The
	// previous value is kept for comparison so that a lasting stall is logged once, not at each
	// step.
	state.lastPursuitStall = result.moved ? 0 : (triedHorizontal ? 1 : 0) + (triedDepth ? 2 : 0);

	if (result.moved) {
		const int dx = x - startX, dy = y - startY;
		// The greater share of the movement sets the facing. A step in depth leaves x alone, so it
		// turns the monster to the back when y falls and to the front when y grows; if y stays the
		// same, so does the facing.
		if (ABS(dx) > ABS(dy))
			monster.facing = dx < 0 ? kFacingLeft : kFacingRight;
		else if (dy != 0)
			monster.facing = dy < 0 ? kFacingBack : kFacingFront;
		monster.x = x;
		monster.y = y;
		monster.z = z;
		applyRoomActorPlacement(room, entity, x, y, (float)z, nullptr);
		// Only a changed depth calls for this; a sideways step leaves the entity where it is in
		// the manager.
		if (z != startZ && _entityManager)
			_entityManager->reinsertSceneEntity(&entity);
		script.syncRuntimeMonsterRecord(monster);
		debugC(3, kRoomDebugCombat,
		       "Quorvaine: combat monster chase move monster='%s' live_center_dx=%d z_delta=%.2f engage=%d waypoint_tol=%d from=(%d,%d,z=%d) to=(%d,%d,z=%d) facing=%d",
		       monster.name.c_str(), result.centerDx, result.zDelta, result.engageDistance, waypointTolerance, startX, startY,
		       startZ, x, y, z, monster.facing);
		sceneChanged = true;
		setRoomMonsterAnimation(entity, monster.facing, true);
	} else if (state.lastPursuitStall != 0 && state.lastPursuitStall != previousStall) {
		debugC(2, kRoomDebugCombat,
		       "Quorvaine: combat monster chase stalled monster='%s' live_center_dx=%d z_delta=%.2f engage=%d waypoint_tol=%d pos=(%d,%d,z=%d) attempted_x=%d attempted_z=%d",
		       monster.name.c_str(), result.centerDx, result.zDelta, result.engageDistance, waypointTolerance, startX, startY,
		       startZ, triedHorizontal ? 1 : 0, triedDepth ? 1 : 0);
	}
	return result;
}

// Stands the monster still in any case, then starts an attack if the player is in range, the
// cooldown is over and a drawable bank exists. Failing any of these it returns with the attack
// state unchanged, so the next step can try again.
void Combat::beginMonsterAttack(MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
                                const MonsterPursuitResult &pursuit, uint32 now, bool &sceneChanged) const {
	if (setRoomMonsterAnimation(entity, monster.facing, false))
		sceneChanged = true;
	const RoomPlayerState &player = _player.getState();
	if (!player.entity)
		return;
	if (!isWithinNativeMonsterAttackEntryRange(entity, (float)monster.z, *player.entity, player.z, pursuit.engageDistance))
		return;
	const bool cooled = state.attackSeedTick == 0 ||
	                    Common::timeAfter(now, state.attackSeedTick + kNativeMonsterAttackCooldownBaseTicks);
	// A player this close is attacked despite the cooldown: with an engage distance of 30, at 10
	// pixels or less between the centres.
	const bool closeBypass = pursuit.absCenterDx <= MAX(1, pursuit.engageDistance / 3);
	if (!cooled && !closeBypass)
		return;

	AttackAnimationRange bank;
	if (!resolveMonsterAttackAnimationRange(_engine, entity, pursuit.monsterCenterX, pursuit.playerCenterX, bank)) {
		debugC(1, kRoomDebugCombat, "Quorvaine: combat monster attack skipped monster='%s' reason='no native attack bank' target_side=%s",
		       monster.name.c_str(), pursuit.playerCenterX < pursuit.monsterCenterX ? "left" : "right");
		return;
	}
	state.attacking = true;
	state.attackFirstFrame = bank.firstFrame;
	state.attackLastFrame = bank.lastFrame;
	state.attackContactFrame = bank.firstFrame + resolveMonsterAttackContactFrameOffset(monster);
	state.attackResumeFacing = bank.resumeFacing;
	// Counting a monster without attack sounds as done spares the later frames the search for one.
	state.attackSoundDone = monster.attackSound1.empty() && monster.attackSound2.empty() && monster.attackSound3.empty();
	state.attackContactResolved = false;
	// Kept so that the contact test can tell whether the player still has the entity the blow was
	// aimed at.
	state.attackTargetName = player.entity->getName();
	// The random part delays the start of the cooldown: a draw of 40 at tick 1000 lets it run from
	// 1040, so monsters that strike together do not stay in step.
	state.attackSeedTick = _engine.getRandomNumber(99) + now;
	state.lastPursuitStall = 0;
	monster.facing = bank.resumeFacing;

	entity.setAnimationRate(kNativeMonsterAttackAnimationRate);
	entity.setAnimationFrameRange(bank.firstFrame, bank.lastFrame, false);
	entity.setCurrentFrame(bank.firstFrame, false);
	entity.setAnimationEnabled(true);
	debugC(2, kRoomDebugCombat, "Quorvaine: combat monster attack start monster='%s' target='%s'", monster.name.c_str(),
	       state.attackTargetName.c_str());
	debugC(3, kRoomDebugCombat,
	       "Quorvaine: combat monster attack timing monster='%s' target='%s' frames=%d..%d contact=%d resume_facing=%d live_center_dx=%d z_delta=%.2f engage=%d rate=%d attack_seed_tick=%u close_bypass=%d",
	       monster.name.c_str(), state.attackTargetName.c_str(), bank.firstFrame, bank.lastFrame, state.attackContactFrame,
	       bank.resumeFacing, pursuit.centerDx, pursuit.zDelta, pursuit.engageDistance, kNativeMonsterAttackAnimationRate,
	       state.attackSeedTick, (!cooled && closeBypass) ? 1 : 0);
	sceneChanged = true;
}

// Plays one tick of a running attack: sound, contact, damage and ending, in that order, so a blow
// can still land on the last frame. Returns true only when the player has been defeated;
// playerAlive is then cleared for the caller as well.
bool Combat::updateMonsterAttack(Script &script, MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
                                 bool &playerAlive, bool &sceneChanged) {
	const int frame = entity.getCurrentFrame();
	// Compares with "at or after", as the animation may pass the exact frame between two ticks;
	// the flag keeps the sound to one playing. A negative sound frame means no sound.
	if (!state.attackSoundDone && monster.attackSoundFrame >= 0 && frame >= state.attackFirstFrame + monster.attackSoundFrame) {
		playRandomRoomAttackSound(_engine, monster.attackSound1, monster.attackSound2, monster.attackSound3);
		state.attackSoundDone = true;
	}

	RoomPlayerState &player = _player.getState();
	bool contact = false;
	if (!state.attackContactResolved && state.attackContactFrame >= 0 && frame >= state.attackContactFrame) {
		const bool projectile = (monster.damageType & kDamageProjectile) != 0;
		// A projectile needs no overlap to hit, while other attacks must touch the player's
		// entity. A player who is already dying is not hit again.
		contact = playerAlive && !player.dying && player.entity && player.entity->getName().equalsIgnoreCase(state.attackTargetName) &&
		          (projectile || entity.overlapsEntity(*player.entity));
		// A melee monster keeps trying through its attack; a projectile has a single try.
		if (contact || projectile) {
			state.attackContactResolved = true;
			state.attackContactFrame = -1;
		}
	}

	if (contact) {
		const int hpBefore = script.getPlayerCurrentHitPoints();
		const bool damageDisabled = _cheats && _cheats->isPlayerDamageDisabled();
		bool changed = false;
		// With damage disabled the hit points stay equal, so no popup, hit animation or defeat
		// follows, though the contact is used up.
		if (!damageDisabled)
			changed = script.adjustPlayerCurrentHitPoints(-monster.damage);
		const int hpAfter = script.getPlayerCurrentHitPoints();
		debugC(1, kRoomDebugCombat,
		       "Quorvaine: combat monster attack hit monster='%s' frame=%d damage=%d damage_type='%s' player_hp=%d->%d changed=%d damage_disabled=%d",
		       monster.name.c_str(), frame, monster.damage, damageTypeText(monster.damageType), hpBefore, hpAfter,
		       changed ? 1 : 0, damageDisabled ? 1 : 0);
		// The popup shows the points really lost, which may differ from monster.damage.
		if (hpBefore - hpAfter > 0 && player.entity) {
			_effects.spawnCombatDamagePopup(*player.entity, player.entity->getName(), hpBefore - hpAfter);
			_player.cancelIdleAnimation();
			// The first frame of the monster's bank tells the player which attack landed. A blow
			// that takes the last points skips this and leads to the defeat below.
			if (hpAfter > 0 && _player.startHitAnimation(&_engine, state.attackFirstFrame))
				_callbacks.notePlayerActivity();
		}
		if (changed && hpAfter <= 0) {
			playerAlive = false;
			_callbacks.stopPlayerRegionInteraction();
			_callbacks.startPlayerDefeatSequence("combat_monster_hit", monster.name, monster.damageType);
			// The attack fields are left as they are; the next update finds the player dead and
			// clears them.
			return true;
		}
		sceneChanged = true;
	} else if (entity.didAnimationAdvanceLastTick()) {
		debugC(3, kRoomDebugCombat, "Quorvaine: combat monster attack miss monster='%s' frame=%d player_hp=%d reason='no live contact'",
		       monster.name.c_str(), frame, script.getPlayerCurrentHitPoints());
	}

	if (frame == state.attackLastFrame) {
		clearRoomMonsterAttackState(state);
		if (setRoomMonsterAnimation(entity, monster.facing, false))
			sceneChanged = true;
	}
	return false;
}

// Called when a blow of the player has landed and the monster is to react. The hit effect appears
// in any case; without a state or drawable hit frames just a sound follows, and a running attack
// is not interrupted.
void Combat::startMonsterHitReaction(MonsterRecord &monster, Entity &entity, MonsterCombatState *state, int playerAttackBank,
                                     bool &sceneChanged) const {
	if (_effects.spawnCombatHitEffect(entity, monster.name))
		sceneChanged = true;
	HitAnimationRange bank;
	if (!state || !resolveRoomMonsterHitAnimationRange(entity, playerAttackBank, bank)) {
		debugC(1, kRoomDebugCombat, "Quorvaine: combat monster hit reaction skipped target='%s' attack_frame=%d reason='no native hit bank'",
		       monster.name.c_str(), playerAttackBank);
		playRandomRoomAttackSound(_engine, monster.hitSound1, monster.hitSound2, monster.hitSound3);
		return;
	}
	// A running attack is abandoned.
	clearRoomMonsterAttackState(*state);
	clearRoomMonsterHitState(*state);
	state->hitReacting = true;
	state->hitFirstFrame = bank.firstFrame;
	state->hitLastFrame = bank.lastFrame;
	state->hitResumeFacing = bank.resumeFacing;
	state->knockbackRemaining = bank.knockback;
	// The most pixels the knockback may cover in one tick.
	state->knockbackStep = kNativeCombatHitKnockbackDecayStep;
	state->hitSoundDone = monster.hitSound1.empty() && monster.hitSound2.empty() && monster.hitSound3.empty();
	state->nextPursuitTick = 0;
	monster.facing = bank.resumeFacing;
	entity.setAnimationRate(kNativeMonsterHitAnimationRate);
	entity.setAnimationFrameRange(bank.firstFrame, bank.lastFrame, false);
	entity.setCurrentFrame(bank.firstFrame, false);
	entity.setAnimationEnabled(true);
	// A sound due at frame 0, or with a negative frame, is played now, as updateMonsterHitReaction
	// ignores negative ones. Later frames are left to that method.
	if (!state->hitSoundDone && monster.hitSoundFrame <= 0) {
		playRandomRoomAttackSound(_engine, monster.hitSound1, monster.hitSound2, monster.hitSound3);
		state->hitSoundDone = true;
	}
	debugC(1, kRoomDebugCombat,
	       "Quorvaine: combat monster hit reaction target='%s' attack_frame=%d frames=%d..%d resume_facing=%d knockback=%d rate=%d",
	       monster.name.c_str(), playerAttackBank, bank.firstFrame, bank.lastFrame, bank.resumeFacing, bank.knockback,
	       kNativeMonsterHitAnimationRate);
	sceneChanged = true;
}

void Combat::updateMonsterHitReaction(Script &script, MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
                                      bool &sceneChanged) const {
	const int frame = entity.getCurrentFrame();
	if (!state.hitSoundDone && monster.hitSoundFrame >= 0 && frame >= state.hitFirstFrame + monster.hitSoundFrame) {
		playRandomRoomAttackSound(_engine, monster.hitSound1, monster.hitSound2, monster.hitSound3);
		state.hitSoundDone = true;
	}
	if (state.knockbackRemaining != 0) {
		// The step limits the size of the move and the sign comes from the remainder: -12 with a
		// step of 5 is covered as -5, -5 and -2. The limit of at least 1 keeps the remainder
		// shrinking.
		const int limit = MAX(1, ABS(state.knockbackStep));
		const int move = state.knockbackRemaining > 0 ? MIN(state.knockbackRemaining, limit) : MAX(state.knockbackRemaining, -limit);
		const int newX = CLIP(monster.x + move, monster.screenBoundsMin, monster.screenBoundsMax);
		// The monster is at the edge of its bounds, so the rest of the push is dropped.
		if (newX == monster.x) {
			state.knockbackRemaining = 0;
		} else {
			const int fromX = monster.x, actual = newX - monster.x;
			monster.x = newX;
			applyRoomActorPlacement(_sceneState.setup, entity, monster.x, monster.y, (float)monster.z, nullptr);
			script.syncRuntimeMonsterRecord(monster);
			debugC(1, kRoomDebugCombat, "Quorvaine: combat monster hit knockback target='%s' from_x=%d to_x=%d remaining=%d",
			       monster.name.c_str(), fromX, newX, state.knockbackRemaining - actual);
			sceneChanged = true;
			// Takes off the distance covered, which is shorter than the move when the bounds cut
			// it.
			state.knockbackRemaining -= actual;
		}
	}
	// Ends the reaction even if part of the knockback is still left.
	if (frame == state.hitLastFrame) {
		clearRoomMonsterHitState(state);
		if (setRoomMonsterAnimation(entity, monster.facing, false))
			sceneChanged = true;
	}
}

// Only sets the death going. The update loop watches for the last frame and calls
// finalizeMonsterDeathTransition, so the range must be one the entity can show to its end.
void Combat::startMonsterDeathAnimation(MonsterRecord &monster, Entity &entity, MonsterCombatState &state,
                                        const DeathAnimationRange &range, int damageType) const {
	state.dying = true;
	state.deathFirstFrame = range.firstFrame;
	state.deathLastFrame = range.lastFrame;
	state.deathDamageType = damageType;
	state.nextPursuitTick = 0;
	entity.setAnimationRate(kRoomMonsterAnimationRate);
	entity.setAnimationFrameRange(range.firstFrame, range.lastFrame, false);
	entity.setCurrentFrame(range.firstFrame, false);
	entity.setAnimationEnabled(true);
	if (!monster.deathSound.empty())
		_engine.playSound(monster.deathSound);
}

void Combat::freezeOnFrame(Entity &entity, int frame) const {
	entity.setAnimationRate(0);
	entity.setAnimationFrameRange(frame, frame, false);
	entity.setCurrentFrame(frame, false);
	entity.setAnimationEnabled(false);
}

Common::Error Combat::runDeathInteraction(Script *script, const Common::String &tag, const ScriptExecutionContext &context,
                                          bool &sceneChanged) const {
	InteractionResult result;
	// A death counts as a change of state and room even without a tag. A tag that runs replaces
	// the result, and both flags are set again because its own result may lack them; one that
	// fails leaves this default in force.
	result.stateChanged = result.currentRoomChanged = true;
	if (script && !tag.empty()) {
		InteractionResult tagResult;
		if (script->executeActionTag(tag, tagResult, true, context)) {
			result = tagResult;
			result.stateChanged = result.currentRoomChanged = true;
		}
	}
	return _interaction.handleCombatInteraction(result, sceneChanged);
}

Common::Error Combat::finalizeMonsterDeathTransition(Script *script, MonsterRecord &monster, Entity &entity,
                                                     MonsterCombatState &state, bool &sceneChanged) const {
	state.dying = false;
	monster.active = false;
	monster.visible = true;
	monster.spawned = true;
	// The frame reached is kept in the record as the look of the corpse, which stays visible but
	// inactive.
	monster.runtimeState = entity.getCurrentFrame();
	freezeOnFrame(entity, monster.runtimeState);
	if (script)
		script->syncRuntimeMonsterRecord(monster);
	debugC(1, kRoomDebugCombat, "Quorvaine: combat monster death complete target='%s' damage_type=%d corpse_frame=%d on_death='%s'",
	       monster.name.c_str(), state.deathDamageType, monster.runtimeState, monster.onDeath.c_str());
	// Cleared after the log has read the damage type, and before the interaction, which may change
	// the scene. The record is synced earlier still, so the on-death script finds the monster
	// already inactive.
	clearRoomMonsterCombatState(state);
	queueInnerSanctumPemmardDeathAfterMuck(monster);
	return runDeathInteraction(script, monster.onDeath, ScriptExecutionContext::forMonsterDeath(monster), sceneChanged);
}

} // End of namespace Quorvaine
