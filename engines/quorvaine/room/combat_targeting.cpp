// The player's side of a fight: target capture at the start of an attack, contact at the
// attack's contact frame (reach, overlap and the projectile lanes), the debug kill, and the
// ammunition display and arming messages of the weapon loadouts.

#include "common/debug.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/combat.h"
#include "quorvaine/room/combat_effects.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// These values are kept in the player's attackTargetClass, where a negative number means that no
// target is captured.
const int kTargetClassNpc = 4;
const int kTargetClassPlayer = 5;
const int kTargetClassMonster = 6;

// Hit points are tested besides the flags because defeatMonster itself clears active and visible
// only when there is no death animation to start.
bool isLiveMonster(const MonsterRecord &m) {
	return m.active && m.visible && m.hp > 0;
}

// NPCs have no hit points here. A damageType other than 0 is set once a player's hit takes effect,
// so such an NPC is no longer offered as a target.
bool isLiveNpc(const NpcRecord &n) {
	return n.visible && !n.deathOrMonsterfy && n.damageType == 0;
}

int rectCenterX(const Common::Rect &r) {
	return r.left + r.width() / 2;
}

// Side (1 left, 2 right) and lane (0 straight, 1 up, 2 down) of a player attack bank.
bool attackBankDirection(int bank, int &side, int &lane) {
	// The two tables are read by the same index, and the first three banks are the left ones. Bank
	// 90 gives left and straight, bank 110 right and up. For a bank not listed side and lane stay
	// unset, so the result must be checked first.
	static const int kBanks[6] = { 80, 90, 100, 110, 120, 130 };
	static const int kLanes[6] = { 1, 0, 2, 1, 0, 2 };
	for (int i = 0; i < 6; i++) {
		if (kBanks[i] == bank) {
			side = i < 3 ? 1 : 2;
			lane = kLanes[i];
			return true;
		}
	}
	return false;
}

// Side and lane of a keyboard attack; the right key wins over the left, both over up and down.
bool keyboardDirection(bool left, bool right, bool up, bool down, int facing, int &side, int &lane) {
	if (right || left) {
		side = right ? 2 : 1;
		lane = 0;
		return true;
	}
	// Up and down name no side, so the facing supplies it. Facing neither left nor right gives no
	// direction at all.
	if ((up || down) && (facing == kFacingLeft || facing == kFacingRight)) {
		side = facing == kFacingRight ? 2 : 1;
		lane = up ? 1 : 2;
		return true;
	}
	return false;
}

// The starting value loses to nearly any real edge: to the left the search looks for the largest
// left edge, to the right for the smallest.
int initialBestEdge(int side) {
	return side == 1 ? -2147483647 : 2147483647;
}

// Whether a target rectangle lies in the shot's lane and nearer than the best so far.
bool passesLaneTest(int side, int lane, const Common::Rect &p, int centre, const Common::Rect &t, int bestEdge) {
	// The left edge of the target is what counts on both sides. A straight shot accepts any
	// distance, while up and down shots need the target's centre within kNativeAttackSideWindow of
	// the player's rectangle. Shooting left from centre 160 at targets with left edges 40 and 90,
	// both pass and 90 ends up as the best. An equal edge does not pass, so the target considered
	// first keeps its place.
	const int tc = rectCenterX(t);
	if (side == 1)
		return t.left < centre && (lane == 0 || tc > p.left - kNativeAttackSideWindow) && t.left > bestEdge;
	return t.left > centre && (lane == 0 || tc < p.right + kNativeAttackSideWindow) && t.left < bestEdge;
}

} // End of anonymous namespace

const char *describeCombatTargetClass(int targetClass) {
	switch (targetClass) {
	case kTargetClassNpc:
		return "npc";
	case kTargetClassPlayer:
		return "player";
	case kTargetClassMonster:
		return "monster";
	default:
		return "none";
	}
}

// A loadout outside the table returns false and leaves info as it was, so info may be read only
// after a true result. Loadouts 4 and 5 share icon and unit and differ only in the limit, 8
// against 6.
bool resolveCombatLoadoutHudInfo(int loadout, CombatLoadoutHudInfo &info) {
	struct Row {
		int loadout, icon, maxIcons;
		const char *unit;
	};
	static const Row kRows[] = {
		{ 2, 2, 16, "nails" }, { 3, 1, 16, "shells" }, { 4, 0, 8, "bullets" }, { 5, 0, 6, "bullets" }, { 14, 3, 16, "gas" }
	};
	for (const Row &r : kRows) {
		if (r.loadout == loadout) {
			info.ammoIconIndex = r.icon;
			info.maxIcons = r.maxIcons;
			info.unitName = r.unit;
			return true;
		}
	}
	return false;
}

// Takes the first of three sources that yields text: the start of the tooltip, the object's label,
// then its id. The result is empty only when all three are.
Common::String resolveCombatLoadoutItemName(const Script &script, const ObjectRecord &object) {
	Common::String name;
	const Common::String tooltip = script.resolveInventoryTooltipText(object);
	// The tooltip counts up to the first comma or semicolon, with underscores turned into spaces.
	// "big_gun ; more" gives "big gun " here, and the loop below cuts the trailing space.
	for (uint32 i = 0; i < tooltip.size() && tooltip[i] != ',' && tooltip[i] != ';'; i++)
		name += tooltip[i] == '_' ? ' ' : tooltip[i];
	while (!name.empty() && name.lastChar() == ' ')
		name.deleteLastChar();
	if (!name.empty())
		return name;
	name = script.resolveObjectLabel(object);
	if (!name.empty())
		return name;
	for (uint32 i = 0; i < object.id.size(); i++)
		name += object.id[i] == '_' ? ' ' : object.id[i];
	return name;
}

Common::String buildCombatLoadoutStatusMessage(const Script &script, const ObjectRecord &object, int previousLoadout,
                                               int newLoadout) {
	const Common::String name = resolveCombatLoadoutItemName(script, object);
	if (name.empty())
		return Common::String();
	// Loadout 0 stands for no weapon in hand, so changing to it from another loadout is reported
	// as disarming.
	if (newLoadout == 0 && previousLoadout != 0)
		return Common::String::format("Disarming %s...", name.c_str());
	CombatLoadoutHudInfo info;
	// Loadouts with a table row also report their count: loadout 3 with 12 left ends in "12
	// shells...".
	if (resolveCombatLoadoutHudInfo(newLoadout, info))
		return Common::String::format("Arming %s, %d %s...", name.c_str(), script.getPlayerCombatResourceCount(newLoadout),
		                              info.unitName);
	return Common::String::format("Arming %s...", name.c_str());
}

// A hidden entity is treated like a missing one, so a result that is not null can be seen in the
// room.
Entity *Combat::selectMonsterEntity(EntityManager *entityManager, const MonsterRecord &monster) {
	Entity *e = findSceneRuntimeEntity(entityManager, monster.name);
	return (e && e->isVisible()) ? e : nullptr;
}

// The comparison ignores case and the first match wins. The index also serves for _monsterStates,
// which may be shorter than the room's list, so callers check it against that size as well as
// against -1.
int Combat::findMonsterIndex(const Common::String &name) const {
	const Common::Array<MonsterRecord> &monsters = _sceneState.setup.roomMonsters;
	for (uint32 i = 0; i < monsters.size(); i++) {
		if (monsters[i].name.equalsIgnoreCase(name))
			return (int)i;
	}
	return -1;
}

// The NPC counterpart of findMonsterIndex; its index is likewise checked against the size of
// _npcStates before use.
int Combat::findNpcIndex(const Common::String &name) const {
	const Common::Array<NpcRecord> &npcs = _sceneState.setup.roomNpcs;
	for (uint32 i = 0; i < npcs.size(); i++) {
		if (npcs[i].name.equalsIgnoreCase(name))
			return (int)i;
	}
	return -1;
}

// ---- contact ----

Common::Error Combat::resolvePlayerAttackContact(bool &sceneChanged) {
	// Meant to be called repeatedly while an attack runs. Nothing happens until the animation
	// reaches the contact frame. From then on a melee attack is tried on each call until one hits,
	// because only a hit marks it resolved: with contact frame 95, a miss on 95 can still become a
	// hit on 96.
	RoomPlayerState &ps = _player.getState();
	if (!ps.attacking || ps.attackContactResolved || !ps.entity || ps.attackContactFrame < 0 ||
	    ps.entity->getCurrentFrame() < ps.attackContactFrame)
		return Common::kNoError;
	// A shot gets exactly one try.
	if (Player::isProjectileCombatLoadout(ps.combatLoadout))
		_player.markAttackContactResolved();
	const int damageType = Player::resolveCombatLoadoutDamageType(ps.combatLoadout);
	const int damage = Player::resolveCombatLoadoutDamageAmount(ps.combatLoadout);
	Script *script = _engine.getScript();
	if (!script)
		return Common::kNoError;
	// This has to come before the class test, since it can turn a melee attack without a target
	// into an attack on an NPC.
	captureOverlappingNpcAttackTarget();
	if (ps.attackTargetClass == kTargetClassNpc)
		return resolvePlayerNpcAttackContact(*script, damageType, sceneChanged);
	return resolvePlayerMonsterAttackContact(*script, damageType, damage, sceneChanged);
}

// The script decides whether the hit takes effect. Blood, death transition and death commands
// follow only when queueRuntimeNpcDeathOrMonsterfy reports a change.
Common::Error Combat::resolvePlayerNpcAttackContact(Script &script, int damageType, bool &sceneChanged) {
	RoomPlayerState &ps = _player.getState();
	Entity *entity = nullptr;
	NpcRecord *npc = selectNpcAttackContactTarget(entity);
	if (!npc) {
		// Misses are logged only when the animation has advanced, so a frame held over several
		// ticks does not repeat the message.
		if (ps.entity && ps.entity->didAnimationAdvanceLastTick())
			debugC(3, kRoomDebugCombat, "Quorvaine: combat player attack missed class='npc' target='%s' frame=%d reason='no reachable npc'",
			       ps.attackTargetName.c_str(), ps.entity->getCurrentFrame());
		return Common::kNoError;
	}
	// Marked before the script is asked, so the attack is used up even when the script changes
	// nothing.
	_player.markAttackContactResolved();
	const Common::String name = npc->name;
	const bool changed = script.queueRuntimeNpcDeathOrMonsterfy(name, damageType);
	bool flagged = false;
	// The flag is set for a hit on this NPC whether or not the script accepted the death.
	if (name.equalsIgnoreCase("TOBBLE"))
		flagged = script.setRuntimeFlagValue("TOBBLE_ATTACKED", true);
	const int index = findNpcIndex(name);
	NpcCombatState *state = (index >= 0 && (uint32)index < _npcStates.size()) ? &_npcStates[index] : nullptr;
	if (changed) {
		// From here on isLiveNpc rejects this NPC, so a later search for overlapping targets
		// passes over it.
		npc->damageType = damageType;
		if (state)
			clearRoomNpcCombatState(*state);
	}
	debugC(1, kRoomDebugCombat, "Quorvaine: combat player npc hit target='%s' damage_type=%d runtime_changed=%d tobble_flag=%d",
	       name.c_str(), damageType, changed ? 1 : 0, flagged ? 1 : 0);
	if (!changed)
		return Common::kNoError;
	// The blood starts at the NPC's entity but is told to follow monsterfyTarget. If that name is
	// empty, or no visible entity has it, the blood stays where it was spawned.
	if (entity && _effects.spawnCombatHitEffect(*entity, npc->monsterfyTarget))
		sceneChanged = true;
	// Once a death transition has begun, the death is not finalized here. Only when none can begin
	// does the code go on and finalize it at once.
	if (state && entity && beginNpcDeathTransition(*npc, *entity, *state, damageType, sceneChanged))
		return Common::kNoError;
	debugC(1, kRoomDebugCombat, "Quorvaine: combat npc defeated target='%s' damage_type=%d on_death='%s' fallback='no death bank'",
	       name.c_str(), damageType, npc->onDeath.c_str());
	// Finalizing needs a state to read, so an NPC without an entry in _npcStates gets a
	// stand-alone one that carries the damage type.
	NpcCombatState temporary;
	temporary.deathDamageType = damageType;
	return finalizeNpcDeathTransition(*npc, state ? *state : temporary, sceneChanged);
}

// A hit lowers the monster's hit points and then goes one of two ways: a survivor is written back
// to the script's record, a monster at 0 is passed to defeatMonster.
Common::Error Combat::resolvePlayerMonsterAttackContact(Script &script, int damageType, int damage, bool &sceneChanged) {
	RoomPlayerState &ps = _player.getState();
	Entity *entity = nullptr;
	MonsterRecord *monster = selectMonsterAttackContactTarget(entity);
	if (!monster || !entity) {
		if (ps.entity && ps.entity->didAnimationAdvanceLastTick())
			debugC(3, kRoomDebugCombat,
			       "Quorvaine: combat player attack missed class='monster' target='%s' frame=%d reason='no reachable monster'",
			       ps.attackTargetName.c_str(), ps.entity->getCurrentFrame());
		return Common::kNoError;
	}
	_player.markAttackContactResolved();
	const int hpBefore = monster->hp;
	// Hit points stop at 0 and only what was really lost is shown: 5 points struck for 8 leave 0,
	// and the pop-up says 5.
	monster->hp = MAX(0, hpBefore - damage);
	const int dealt = hpBefore - monster->hp;
	const int index = findMonsterIndex(monster->name);
	// This can be null when the room has more monsters than combat states; the hit reaction is
	// passed the null as it is.
	MonsterCombatState *state = (index >= 0 && (uint32)index < _monsterStates.size()) ? &_monsterStates[index] : nullptr;
	debugC(1, kRoomDebugCombat,
	       "Quorvaine: combat player monster hit target='%s' loadout=%d weapon='%s' damage=%d damage_type='%s' hp=%d->%d reachable=1",
	       monster->name.c_str(), ps.combatLoadout, Player::describeCombatLoadout(ps.combatLoadout), damage,
	       Player::describeCombatDamageType(damageType), hpBefore, monster->hp);
	// An attack that took nothing away causes neither a number nor a hit reaction, though the
	// attack is still used up.
	if (dealt > 0) {
		_effects.spawnCombatDamagePopup(*entity, monster->name, dealt);
		startMonsterHitReaction(*monster, *entity, state, ps.attackFirstFrame, sceneChanged);
	}
	if (monster->hp > 0) {
		script.syncRuntimeMonsterRecord(*monster);
		sceneChanged = true;
		return Common::kNoError;
	}
	return defeatMonster(script, *monster, *entity, damageType, true, sceneChanged);
}

// The common end for a monster beaten in a fight or by the debug kill; both callers have set hp to
// 0 before. If a death animation can be started, the method returns without running the onDeath
// commands itself. Otherwise the monster is hidden and the commands run at once. applyStoryRule is
// consulted only on that second path.
Common::Error Combat::defeatMonster(Script &script, MonsterRecord &monster, Entity &entity, int damageType,
                                    bool applyStoryRule, bool &sceneChanged) {
	const int index = findMonsterIndex(monster.name);
	MonsterCombatState *state = (index >= 0 && (uint32)index < _monsterStates.size()) ? &_monsterStates[index] : nullptr;
	// The old combat state is cleared before the death animation starts, because the animation is
	// handed the same entry and a later clear would wipe what it stored.
	if (state)
		clearRoomMonsterCombatState(*state);
	script.syncRuntimeMonsterRecord(monster);
	DeathAnimationRange range;
	// Damage type, facing and the gore setting all go into the choice of frames. A monster without
	// a state entry takes the immediate path even if it has death frames.
	if (state && resolveMonsterDeathAnimationRange(entity, monster.facing, damageType, _engine.isGoreEnabled(), range)) {
		startMonsterDeathAnimation(monster, entity, *state, range, damageType);
		debugC(1, kRoomDebugCombat, "Quorvaine: combat monster death start target='%s' damage_type=%d frames=%d..%d gore=%d on_death='%s'",
		       monster.name.c_str(), damageType, range.firstFrame, range.lastFrame, _engine.isGoreEnabled() ? 1 : 0,
		       monster.onDeath.c_str());
		sceneChanged = true;
		return Common::kNoError;
	}
	// Without death frames the monster is gone at once. The run-time record is updated too, so
	// that the room brought up to date after the death commands does not bring it back.
	monster.active = monster.visible = false;
	entity.setVisible(false);
	script.syncRuntimeMonsterRecord(monster);
	if (applyStoryRule)
		queueInnerSanctumPemmardDeathAfterMuck(monster);
	debugC(1, kRoomDebugCombat, "Quorvaine: combat monster defeated target='%s' on_death='%s' fallback='no death bank'",
	       monster.name.c_str(), monster.onDeath.c_str());
	return runDeathInteraction(&script, monster.onDeath, ScriptExecutionContext::forMonsterDeath(monster), sceneChanged);
}

// ---- choosing targets ----

bool Combat::playerAttackCanReachTarget(const Entity *target, int reach) const {
	// Only melee is measured. A shot counts as reaching whatever target entity exists, so for
	// shots the choice of target is what limits them. The reach passed in is 0 for NPCs and the
	// monster's own engage value for monsters.
	const RoomPlayerState &ps = _player.getState();
	if (!ps.entity || !target)
		return false;
	if (Player::isProjectileCombatLoadout(ps.combatLoadout))
		return true;
	return areCombatantsWithinRoomCombatReach(_sceneState.setup, *ps.entity, ps.z, *target, target->getZ(), reach);
}

// The captured NPC is tried first. If it is gone or out of reach, a melee attack may strike
// another NPC that overlaps the player. The record and its entity are returned together, and
// entity is null when there is no record.
NpcRecord *Combat::selectNpcAttackContactTarget(Entity *&entity) const {
	entity = nullptr;
	const RoomPlayerState &ps = _player.getState();
	NpcRecord *npc = findRoomNpcRecordByName(_sceneState.setup, ps.attackTargetName);
	if (npc) {
		Entity *e = findSceneRuntimeEntity(_entityManager, npc->name);
		if (e && playerAttackCanReachTarget(e, 0)) {
			entity = e;
			return npc;
		}
	}
	// A shot does not pass on to another NPC when the captured one has no entity.
	if (Player::isProjectileCombatLoadout(ps.combatLoadout))
		return nullptr;
	npc = findOverlappingNpcTarget();
	entity = npc ? findSceneRuntimeEntity(_entityManager, npc->name) : nullptr;
	return npc;
}

// Tries the captured monster first, then falls back according to the weapon: melee takes a monster
// within reach, a shot searches its lane.
MonsterRecord *Combat::selectMonsterAttackContactTarget(Entity *&entity) const {
	entity = nullptr;
	const RoomPlayerState &ps = _player.getState();
	if (ps.attackTargetClass == kTargetClassMonster) {
		const int index = findMonsterIndex(ps.attackTargetName);
		if (index >= 0) {
			MonsterRecord &m = _sceneState.setup.roomMonsters[index];
			Entity *e = findSceneRuntimeEntity(_entityManager, m.name);
			if (e && playerAttackCanReachTarget(e, m.engage)) {
				entity = e;
				return &m;
			}
		}
	}
	MonsterRecord *m = nullptr;
	if (!Player::isProjectileCombatLoadout(ps.combatLoadout)) {
		m = findOverlappingMonsterTarget();
	} else if (ps.attackTargetClass < 0) {
		// Only a shot with no captured target searches the lane. One aimed at a particular target
		// does not switch to another. What is found is captured, so the player's state names the
		// monster that was hit.
		m = findProjectileContactMonsterTarget();
		if (m)
			_player.captureAttackTarget(m->name, kTargetClassMonster);
	}
	entity = m ? findSceneRuntimeEntity(_entityManager, m->name) : nullptr;
	return m;
}

// Returns the first live monster within its own engage reach, in the order of the room's list,
// which need not be the nearest.
MonsterRecord *Combat::findOverlappingMonsterTarget() const {
	const RoomPlayerState &ps = _player.getState();
	if (!ps.entity)
		return nullptr;
	for (MonsterRecord &m : _sceneState.setup.roomMonsters) {
		if (!isLiveMonster(m))
			continue;
		const Entity *e = findSceneRuntimeEntity(_entityManager, m.name);
		if (e && areCombatantsWithinRoomCombatReach(_sceneState.setup, *ps.entity, ps.z, *e, (float)m.z, m.engage))
			return &m;
	}
	return nullptr;
}

// Works like findOverlappingMonsterTarget, but with a reach of 0 and the depth taken from the
// entity.
NpcRecord *Combat::findOverlappingNpcTarget() const {
	const RoomPlayerState &ps = _player.getState();
	if (!ps.entity)
		return nullptr;
	for (NpcRecord &n : _sceneState.setup.roomNpcs) {
		if (!isLiveNpc(n))
			continue;
		const Entity *e = findSceneRuntimeEntity(_entityManager, n.name);
		if (e && areCombatantsWithinRoomCombatReach(_sceneState.setup, *ps.entity, ps.z, *e, e->getZ(), 0))
			return &n;
	}
	return nullptr;
}

MonsterRecord *Combat::findProjectileContactMonsterTarget() const {
	const RoomPlayerState &ps = _player.getState();
	int side, lane;
	// The attack's first frame doubles as its bank number and so gives the direction. A first
	// frame that is not a listed bank finds nobody.
	if (!ps.entity || !attackBankDirection(ps.attackFirstFrame, side, lane))
		return nullptr;
	const Common::Rect p = ps.entity->getScreenRect();
	const int centre = rectCenterX(p);
	int bestEdge = initialBestEdge(side);
	MonsterRecord *best = nullptr;
	Common::Rect bestRect;
	for (MonsterRecord &m : _sceneState.setup.roomMonsters) {
		if (!isLiveMonster(m))
			continue;
		const Entity *e = findSceneRuntimeEntity(_entityManager, m.name);
		// A monster in the lane is still passed over if its depth extent does not overlap the
		// player's.
		if (!e || !e->isVisible() || !doRuntimeEntityDepthExtentsOverlap(*ps.entity, *e))
			continue;
		const Common::Rect t = e->getScreenRect();
		if (passesLaneTest(side, lane, p, centre, t, bestEdge)) {
			best = &m;
			// Each accepted monster tightens the limit, so the next one has to be nearer to pass.
			bestEdge = t.left;
			bestRect = t;
		}
	}
	if (best)
		debugC(1, kRoomDebugCombat,
		       "Quorvaine: combat player projectile contact fallback target='%s' attack_frame=%d player_rect=(%d,%d)-(%d,%d) target_rect=(%d,%d)-(%d,%d)",
		       best->name.c_str(), ps.attackFirstFrame, p.left, p.top, p.right, p.bottom, bestRect.left, bestRect.top,
		       bestRect.right, bestRect.bottom);
	return best;
}

MonsterRecord *Combat::findMonsterTargetAtPoint(const Common::Point &point) const {
	MonsterRecord *best = nullptr;
	// Settles ties in depth: of two monsters at the same z with tops 100 and 120, the second is
	// taken, since y grows downwards.
	int bestTop = 0;
	for (MonsterRecord &m : _sceneState.setup.roomMonsters) {
		if (!isLiveMonster(m))
			continue;
		const Entity *e = findSceneRuntimeEntity(_entityManager, m.name);
		if (!e || !e->isVisible())
			continue;
		const Common::Rect r = e->getScreenRect();
		if (!r.contains(point))
			continue;
		// The farthest back wins, then the one lower on the screen, then the earlier.
		if (!best || m.z > best->z || (m.z == best->z && r.top > bestTop)) {
			best = &m;
			bestTop = r.top;
		}
	}
	return best;
}

// ---- capture ----

void Combat::capturePlayerAttackTarget(const Common::Point &point, const NpcRecord *npc) const {
	// An NPC handed in by the caller wins over any monster under the cursor. With neither, an
	// earlier target is not cleared here, unlike in the keyboard variant.
	if (npc) {
		_player.captureAttackTarget(npc->name, kTargetClassNpc);
		debugC(1, kRoomDebugCombat, "Quorvaine: combat player target capture class='npc' name='%s' cursor=(%d,%d)",
		       npc->name.c_str(), point.x, point.y);
		return;
	}
	const MonsterRecord *m = findMonsterTargetAtPoint(point);
	if (m) {
		_player.captureAttackTarget(m->name, kTargetClassMonster);
		debugC(1, kRoomDebugCombat, "Quorvaine: combat player target capture class='monster' name='%s' cursor=(%d,%d)",
		       m->name.c_str(), point.x, point.y);
		return;
	}
	debugC(1, kRoomDebugCombat, "Quorvaine: combat player target capture class='none' cursor=(%d,%d)", point.x, point.y);
}

void Combat::captureOverlappingNpcAttackTarget() const {
	const RoomPlayerState &ps = _player.getState();
	// Leaves a target that is already captured alone, and shots too, which must not pick up an NPC
	// merely for standing close.
	if (ps.attackTargetClass >= 0 || Player::isProjectileCombatLoadout(ps.combatLoadout))
		return;
	const NpcRecord *npc = findOverlappingNpcTarget();
	if (npc)
		_player.captureAttackTarget(npc->name, kTargetClassNpc);
}

void Combat::capturePlayerAttackTargetForKeyboard(bool left, bool right, bool up, bool down) const {
	// Cleared first, so that each early return below leaves the player without a target.
	_player.clearAttackTarget();
	const RoomPlayerState &ps = _player.getState();
	if (!ps.entity)
		return;
	int side, lane;
	if (!keyboardDirection(left, right, up, down, ps.facing, side, lane)) {
		debugC(1, kRoomDebugCombat,
		       "Quorvaine: combat player keyboard target capture class='none' input=(L=%d R=%d U=%d D=%d) facing=%d reason='no native attack family'",
		       left, right, up, down, ps.facing);
		return;
	}
	const Common::Rect p = ps.entity->getScreenRect();
	int bestEdge = initialBestEdge(side);
	Common::String bestName;
	int bestClass = -1;
	Common::Rect bestRect;
	// NPCs and monsters compete for the same best edge through this one function, which updates
	// the variables above by reference.
	auto consider = [&](const Common::String &name, int targetClass) {
		const Entity *e = findSceneRuntimeEntity(_entityManager, name);
		if (!e || !e->isVisible() || !doRuntimeEntityDepthExtentsOverlap(*ps.entity, *e))
			return;
		const Common::Rect t = e->getScreenRect();
		// The dividing line between left and right is the player's x here, not the centre of the
		// rectangle as in findProjectileContactMonsterTarget.
		if (passesLaneTest(side, lane, p, ps.x, t, bestEdge)) {
			bestEdge = t.left;
			bestName = name;
			bestClass = targetClass;
			bestRect = t;
		}
	};
	// NPCs are considered first, so an NPC keeps the place when a monster has exactly the same
	// edge.
	for (const NpcRecord &n : _sceneState.setup.roomNpcs) {
		if (isLiveNpc(n))
			consider(n.name, kTargetClassNpc);
	}
	for (const MonsterRecord &m : _sceneState.setup.roomMonsters) {
		if (isLiveMonster(m))
			consider(m.name, kTargetClassMonster);
	}
	if (bestClass < 0) {
		debugC(1, kRoomDebugCombat,
		       "Quorvaine: combat player keyboard target capture class='none' input=(L=%d R=%d U=%d D=%d) facing=%d reason='no directional target'",
		       left, right, up, down, ps.facing);
		return;
	}
	// For a melee weapon this only names the intended target; whether it can be reached is tested
	// at contact.
	_player.captureAttackTarget(bestName, bestClass);
	debugC(1, kRoomDebugCombat,
	       "Quorvaine: combat player keyboard target capture class='%s' name='%s' input=(L=%d R=%d U=%d D=%d) facing=%d target_rect=(%d,%d)-(%d,%d)",
	       describeCombatTargetClass(bestClass), bestName.c_str(), left, right, up, down, ps.facing, bestRect.left,
	       bestRect.top, bestRect.right, bestRect.bottom);
}

// ---- debug kill ----

MonsterRecord *Combat::resolveKillTarget(const Common::Point &point) const {
	// Goes through four choices and stops at the first that yields a monster: the captured one,
	// the one under the cursor, one that is attacking the player, and the nearest. The last two
	// need the player's entity.
	const RoomPlayerState &ps = _player.getState();
	Common::Array<MonsterRecord> &monsters = _sceneState.setup.roomMonsters;
	if (ps.attackTargetClass == kTargetClassMonster) {
		const int index = findMonsterIndex(ps.attackTargetName);
		if (index >= 0 && isLiveMonster(monsters[index]) && selectMonsterEntity(_entityManager, monsters[index]))
			return &monsters[index];
	}
	MonsterRecord *m = findMonsterTargetAtPoint(point);
	if (m)
		return m;
	if (!ps.entity)
		return nullptr;
	for (uint32 i = 0; i < monsters.size(); i++) {
		// The size test has to stand before the state is read, since _monsterStates may have fewer
		// entries than the monster list.
		if (isLiveMonster(monsters[i]) && selectMonsterEntity(_entityManager, monsters[i]) && i < _monsterStates.size() &&
		    _monsterStates[i].attacking && _monsterStates[i].attackTargetName.equalsIgnoreCase(ps.entity->getName()))
			return &monsters[i];
	}
	const int playerCentre = rectCenterX(ps.entity->getScreenRect());
	// Monster depths are compared as whole numbers, so the player's is rounded first.
	const int playerZ = roundRoomCombatFloat(ps.z);
	MonsterRecord *best = nullptr;
	int bestScore = 0;
	for (MonsterRecord &candidate : monsters) {
		const Entity *e = isLiveMonster(candidate) ? selectMonsterEntity(_entityManager, candidate) : nullptr;
		if (!e)
			continue;
		// One step of depth weighs as much as 8 pixels across. A monster 30 pixels away and 5 deep
		// scores 70 and loses to one 60 pixels away at the player's depth, which scores 60.
		const int score = ABS(rectCenterX(e->getScreenRect()) - playerCentre) + 8 * ABS(candidate.z - playerZ);
		if (!best || score < bestScore) {
			best = &candidate;
			bestScore = score;
		}
	}
	return best;
}

// Does nothing unless combat debugging is on. It needs no running attack and ignores reach; the
// target comes from resolveKillTarget.
Common::Error Combat::killDebugActiveMonster(const Common::Point &point, bool &sceneChanged) {
	if (!_engine.isCombatDebugEnabled())
		return Common::kNoError;
	MonsterRecord *monster = resolveKillTarget(point);
	Entity *entity = monster ? selectMonsterEntity(_entityManager, *monster) : nullptr;
	if (!monster || !entity) {
		debugC(1, kRoomDebugCombat, "Quorvaine: debug combat kill skipped reason='no active monster' cursor=(%d,%d)", point.x, point.y);
		return Common::kNoError;
	}
	Script *script = _engine.getScript();
	if (!script) {
		debugC(1, kRoomDebugCombat, "Quorvaine: debug combat kill skipped target='%s' reason='no startup script'",
		       monster->name.c_str());
		return Common::kNoError;
	}
	// All remaining hit points count as the damage, so the pop-up shows what the monster had left.
	const int dealt = monster->hp;
	monster->hp = 0;
	if (dealt > 0)
		_effects.spawnCombatDamagePopup(*entity, monster->name, dealt);
	RoomPlayerState &ps = _player.getState();
	// The dead monster is dropped as the captured target, so that an attack still running does not
	// go on aiming at it.
	if (ps.attackTargetClass == kTargetClassMonster && ps.attackTargetName.equalsIgnoreCase(monster->name))
		_player.clearAttackTarget();
	// The weapon in hand supplies the damage type, which helps to choose the death frames as in a
	// real hit.
	const int damageType = Player::resolveCombatLoadoutDamageType(ps.combatLoadout);
	debugC(1, kRoomDebugCombat, "Quorvaine: debug combat kill target='%s' damage=%d damage_type=%d cursor=(%d,%d)",
	       monster->name.c_str(), dealt, damageType, point.x, point.y);
	// The false leaves out the story rule, so a debug kill does not queue the further death that a
	// fight could.
	return defeatMonster(*script, *monster, *entity, damageType, false, sceneChanged);
}

} // End of namespace Quorvaine
