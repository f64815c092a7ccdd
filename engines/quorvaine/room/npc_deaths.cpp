// Character deaths: the per-frame step that plays a killed character's death, the corpse or
// removal at its end, the run-time record's update and the fixed story rule of the Inner
// Sanctum.

#include "common/debug.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/combat.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/interaction.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

// Takes a room character from a pending damage type to a settled corpse or removal. The per-frame
// update walks the room records and their combat states in parallel, starts a ten-frame death
// animation where the entity has one, and finalizes once the last frame shows. Finalizing settles
// entity and record before it calls the script, then passes the outcome to the interaction code. A
// nonzero damage type on a live record is the pending mark, and the Inner Sanctum rule uses it to
// send its character down the same path.
const char *const kInnerSanctumRoomName = "INNERSANCTUM";
const char *const kPemmardLogNpcName = "PEMMARD_LOG";
const char *const kMuckeyMonsterName = "MUCKEY";
const char *const kActivateInnerSanctumDoorActionTag = "ACTV_INNERSAN_DOOR";

// Returns false and leaves the range untouched when the entity has neither bank. The preference
// only orders the choice: with gore on and damage type 1 the plain bank comes first, but an entity
// that has only the violent one still plays that.
bool resolveNpcDeathAnimationRange(const Entity &entity, bool hasMonsterfyTarget, int damageType, bool goreEnabled,
                                   DeathAnimationRange &range) {
	const bool violentPreferred = hasMonsterfyTarget || (goreEnabled && damageType != 1);
	const bool violent = runtimeEntityHasFrameRange(entity, kNpcViolentDeathFirstFrame, kNpcViolentDeathFirstFrame + 9);
	const bool plain = runtimeEntityHasFrameRange(entity, kNpcPlainDeathFirstFrame, kNpcPlainDeathFirstFrame + 9);
	int first;
	if (violentPreferred && violent)
		first = kNpcViolentDeathFirstFrame;
	else if (plain)
		first = kNpcPlainDeathFirstFrame;
	else if (violent)
		first = kNpcViolentDeathFirstFrame;
	else
		return false;
	range.firstFrame = first;
	range.lastFrame = first + 9;
	return true;
}

bool shouldRetainNpcDeathEntityInCurrentRoom(const NpcRecord &npc) {
	return npc.monsterfyTarget.empty();
}

// The first match wins, ignoring case. The pointer refers into the room's own array, so it must
// not be held across a change to that array.
NpcRecord *Combat::findRoomNpcRecordByName(RoomSetupState &room, const Common::String &name) {
	if (name.empty())
		return nullptr;
	for (NpcRecord &npc : room.roomNpcs) {
		if (npc.name.equalsIgnoreCase(name))
			return &npc;
	}
	return nullptr;
}

// Finalizes at most one death per call and returns at once, so the loop's references are not used
// after the script has run. Other characters wait for the next call.
NpcCombatUpdateResult Combat::updateRoomNpcCombat(bool &sceneChanged) {
	NpcCombatUpdateResult result;
	RoomSetupState &room = _sceneState.setup;
	for (uint32 i = 0; i < room.roomNpcs.size() && i < _npcStates.size(); i++) {
		NpcRecord &npc = room.roomNpcs[i];
		NpcCombatState &state = _npcStates[i];
		Entity *entity = findSceneRuntimeEntity(_entityManager, npc.name);
		// The death flag keeps a settled character from dying again, since its record still
		// carries a nonzero damage type.
		if (!entity || !npc.visible || npc.deathOrMonsterfy) {
			clearRoomNpcCombatState(state);
			continue;
		}
		if (!state.dying) {
			if (!npc.active || npc.damageType == 0)
				continue;
			if (beginNpcDeathTransition(npc, *entity, state, npc.damageType, sceneChanged))
				continue;
			debugC(1, kRoomDebugCombat, "Quorvaine: room npc death fallback target='%s' damage_type=%d on_death='%s' reason='no death bank'",
			       npc.name.c_str(), npc.damageType, npc.onDeath.c_str());
			// Without a death bank the present frame serves as the last one: an entity standing on
			// frame 33 is frozen on 33. It must be set before finalizing, which reads it to decide
			// on a corpse.
			state.deathDamageType = npc.damageType;
			state.deathLastFrame = entity->getCurrentFrame();
			result.transitionCompleted = true;
			result.error = finalizeNpcDeathTransition(npc, state, sceneChanged);
			return result;
		}
		if (entity->getCurrentFrame() == state.deathLastFrame) {
			freezeOnFrame(*entity, state.deathLastFrame);
			result.transitionCompleted = true;
			result.error = finalizeNpcDeathTransition(npc, state, sceneChanged);
			return result;
		}
	}
	return result;
}

// Changes nothing when it returns false, so the caller can still take its fallback. On success the
// end is detected by later update calls.
bool Combat::beginNpcDeathTransition(NpcRecord &npc, Entity &entity, NpcCombatState &state, int damageType,
                                     bool &sceneChanged) const {
	DeathAnimationRange range;
	if (!resolveNpcDeathAnimationRange(entity, !npc.monsterfyTarget.empty(), damageType, _engine.isGoreEnabled(), range))
		return false;
	state.dying = true;
	state.deathFirstFrame = range.firstFrame;
	state.deathLastFrame = range.lastFrame;
	state.deathDamageType = damageType;
	npc.damageType = damageType;
	entity.setAnimationRate(MAX(0, npc.frameDelay));
	entity.setAnimationFrameRange(range.firstFrame, range.lastFrame, false);
	entity.setCurrentFrame(range.firstFrame, false);
	entity.setAnimationEnabled(true);
	if (!npc.deathSound.empty())
		_engine.playSound(npc.deathSound);
	debugC(1, kRoomDebugCombat, "Quorvaine: combat npc death start target='%s' damage_type=%d frames=%d..%d monsterfy='%s' on_death='%s'",
	       npc.name.c_str(), damageType, range.firstFrame, range.lastFrame, npc.monsterfyTarget.c_str(), npc.onDeath.c_str());
	sceneChanged = true;
	return true;
}

// The entity may be missing; the record is settled and the script called all the same.
Common::Error Combat::finalizeNpcDeathTransition(NpcRecord &npc, NpcCombatState &state, bool &sceneChanged) const {
	Script *script = _engine.getScript();
	Entity *entity = findSceneRuntimeEntity(_entityManager, npc.name);
	const bool hasMonsterfy = !npc.monsterfyTarget.empty();
	const bool keepCorpse = !hasMonsterfy && state.deathLastFrame >= 0 && entity;
	// Read here because the entity may be destroyed just below. Without a target or an entity the
	// largest 32-bit integer is passed instead.
	const int transformationDepth = (hasMonsterfy && entity) ? roundRoomCombatFloat(entity->getZ()) : 2147483647;

	if (keepCorpse) {
		freezeOnFrame(*entity, state.deathLastFrame);
		entity->setHitTestMode(kEntityHitNone);
		entity->setVisible(true);
	} else if (_entityManager) {
		_entityManager->destroySceneEntityByName(npc.name);
	}

	// The record turns invisible even when a corpse stays on screen; the corpse lives on through
	// its entity, with spawned set and its frame kept in runtimeState.
	npc.active = npc.visible = npc.savedVisible = false;
	npc.spawned = keepCorpse;
	npc.runtimeState = keepCorpse ? state.deathLastFrame : -1;
	npc.deathOrMonsterfy = true;
	if (state.deathDamageType != 0)
		npc.damageType = state.deathDamageType;

	const bool completed = script &&
	                       script->finalizeRuntimeNpcDeathOrMonsterfy(npc.name, npc.damageType, false, -1, transformationDepth);
	debugC(1, kRoomDebugCombat,
	       "Quorvaine: combat npc death complete target='%s' damage_type=%d last_frame=%d preserve_runtime_actor=%d monsterfy='%s' on_death='%s'",
	       npc.name.c_str(), npc.damageType, state.deathLastFrame, keepCorpse ? 1 : 0, npc.monsterfyTarget.c_str(),
	       npc.onDeath.c_str());
	// Cleared only after the last frame and damage type have been read, and before the on-death
	// action can run.
	clearRoomNpcCombatState(state);

	InteractionResult result;
	result.stateChanged = result.currentRoomChanged = completed;
	if (script && !npc.onDeath.empty()) {
		InteractionResult tagResult;
		// A tag that runs replaces the whole earlier result, and both change flags are then forced
		// on. If it does not run, the earlier result stands.
		if (script->executeActionTag(npc.onDeath, tagResult, true, ScriptExecutionContext::forNpcDeath(npc))) {
			result = tagResult;
			result.stateChanged = result.currentRoomChanged = true;
		}
	}
	return _interaction.handleCombatInteraction(result, sceneChanged);
}

bool Combat::queueInnerSanctumPemmardDeathAfterMuck(const MonsterRecord &monster) const {
	if (!monster.room.equalsIgnoreCase(kInnerSanctumRoomName) || !monster.name.equalsIgnoreCase(kMuckeyMonsterName) ||
	    !monster.onDeath.equalsIgnoreCase(kActivateInnerSanctumDoorActionTag))
		return false;
	NpcRecord *log = findRoomNpcRecordByName(_sceneState.setup, kPemmardLogNpcName);
	Script *script = _engine.getScript();
	// A damage type already set means a death is pending, so a second call does not queue another.
	if (!log || !log->visible || log->deathOrMonsterfy || log->damageType != 0 || !script)
		return false;
	if (!script->queueRuntimeNpcDeathOrMonsterfy(kPemmardLogNpcName, 1))
		return false;
	// Set only once the script has accepted the death; updateRoomNpcCombat then starts it if the
	// record is active.
	log->damageType = 1;
	debugC(1, kRoomDebugCombat, "Quorvaine: queued Inner Sanctum Pemmard death after monster='%s'", monster.name.c_str());
	return true;
}

} // End of namespace Quorvaine
