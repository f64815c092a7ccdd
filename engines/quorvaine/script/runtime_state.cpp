// The run-time half of the script database: tables copied from the town script that the game
// changes, the player's stats, lookups and texts.

#include "quorvaine/script/script.h"

#include "common/debug.h"

namespace Quorvaine {

namespace {

// Each record looked at is counted in steps.
template<class T>
T *findByName(Common::Array<T> &table, const Common::String &name, uint64 &steps) {
	// An empty name finds nothing, even if some record has an empty name itself.
	if (name.empty())
		return nullptr;
	// Names compare without regard to case, and the first of several records with the same name
	// wins.
	for (T &r : table) {
		steps++;
		if (r.name.equalsIgnoreCase(name))
			return &r;
	}
	return nullptr;
}

// The const twin, for lookups made from const methods; it follows the same matching rules.
template<class T>
const T *findByName(const Common::Array<T> &table, const Common::String &name, uint64 &steps) {
	if (name.empty())
		return nullptr;
	for (const T &r : table) {
		steps++;
		if (r.name.equalsIgnoreCase(name))
			return &r;
	}
	return nullptr;
}

bool isInventoryOwner(const Common::String &owner) {
	return owner.equalsIgnoreCase(Script::kInventoryOwnerName);
}

Common::String underscoresToSpaces(const Common::String &text) {
	Common::String out(text);
	out.replace('_', ' ');
	return out;
}

// The ammunition limits of one loadout: capacity bounds a count that is set directly, while
// pickupCeiling is the lower bound used when a unit is spent.
struct AmmoRow {
	int loadout;
	int capacity;
	int pickupCeiling;
};

// The loadouts listed here must be the same ones that getPlayerCombatResourceCountPtr knows, since
// setting a count needs both a counter and a capacity. Loadout 4, for example, can be set to 8,
// but its pickup ceiling is 7.
const AmmoRow kAmmoRows[] = {
	{ 2, 16, 15 },
	{ 3, 16, 15 },
	{ 4, 8, 7 },
	{ 5, 6, 5 },
	{ 14, 16, 15 }
};

// Null means the loadout uses no ammunition, which the callers turn into a capacity or ceiling of
// 0.
const AmmoRow *findAmmoRow(int loadout) {
	for (const AmmoRow &r : kAmmoRows)
		if (r.loadout == loadout)
			return &r;
	return nullptr;
}

// Indexed by loadout number, so the order matters: 2 is NAILGUN and 14 is CHAINSAW. Entry 0 is
// bare hands and has no object. The bounds 0 to 20 in clampPlayerCombatLoadout and
// combatLoadoutInventoryObject must change along with the length.
const char *const kLoadoutObjects[21] = {
	nullptr, "CLEAVER", "NAILGUN", "SHOTGUN", "9GUN", "38GUN", "TOMAHAWK", "KNIFE", "FLAIL", "HANDAXE",
	"WRENCH", "PITCHFORK", "SCYTHE", "SWORD", "CHAINSAW", "QUORVAN_BLADE", "SHOVEL", "FIREAXE", "BAT",
	"RAZOR", "POOLSTICK"
};

// A name for a loadout in trace lines; the player's own loadout table is not part of the
// script database, so the weapon object id serves.
const char *loadoutLogName(int loadout) {
	// Loadout 0 and numbers outside the table both give null and so print as BARE_HANDS.
	const char *name = Script::combatLoadoutInventoryObject(loadout);
	return name ? name : "BARE_HANDS";
}

} // namespace

// Starts a fresh game state by copying the loaded tables over the run-time ones, then setting the
// fields that only have meaning during play. The loaded tables stay untouched, so this can be
// repeated. Pointers into the old run-time tables must not be kept across the call.
void Script::resetRuntimeState() {
	runtimeFlags = flags;
	runtimeObjects = objects;
	runtimeAnims = anims;
	runtimeRegions = regions;
	runtimeNpcs = npcs;
	runtimeMonsters = monsters;
	runtimeTimers = timers;
	nails = shells = bullets9 = bullets38 = gas = 0;
	playerHitPoints = 30;
	playerCombatLoadout = kDefaultPlayerCombatLoadout;
	playerControlPaused = false;

	for (ObjectRecord &o : runtimeObjects) {
		o.x = o.baseX;
		o.y = o.baseY;
		o.z = o.baseZ;
		o.owner = o.baseOwner;
		o.runtimeVisible = o.visible;
		// An object with no ident text has nothing to reveal, so it counts as shown from the
		// start.
		o.identShown = o.ident.empty();
	}
	for (AnimRecord &a : runtimeAnims) {
		a.runtimeAnimating = a.animating;
		a.runtimeShown = a.shown;
		// A resume frame of -1 means that no frame has been recorded yet.
		a.resumeFrame = -1;
	}
	for (NpcRecord &n : runtimeNpcs) {
		n.spawned = false;
		n.runtimeState = -1;
		n.savedVisible = n.visible;
	}
	for (MonsterRecord &m : runtimeMonsters) {
		m.hp = m.maxHp;
		m.spawned = false;
		m.runtimeState = -1;
		// Saved before the next step can force visible on. An active monster that the script
		// declares hidden ends up with savedVisible false and visible true.
		m.savedVisible = m.visible;
		if (m.active)
			m.visible = true;
	}
	for (TimerRecord &t : runtimeTimers)
		t.current = t.initial;
	// The new table can have the same length as the old one, which the size test in
	// runtimeTimerIndexOf would not notice, so the index is dropped explicitly.
	forgetRuntimeTimerIndex();
}

// ---- flags ----

FlagRecord *Script::findRuntimeFlag(const Common::String &name) {
	return findByName(runtimeFlags, name, _nameSearchSteps);
}

const FlagRecord *Script::findRuntimeFlag(const Common::String &name) const {
	return findByName(runtimeFlags, name, _nameSearchSteps);
}

// An unknown flag reads as false, the same as a flag that is off.
bool Script::getFlagValue(const Common::String &name) const {
	const FlagRecord *f = findRuntimeFlag(name);
	return f && f->value;
}

// Returns whether something changed, not whether the flag is on. A flag that does not exist yet is
// created and counts as changed, even when it is created as false.
bool Script::setRuntimeFlagValue(const Common::String &name, bool value) {
	if (name.empty())
		return false;
	FlagRecord *f = findRuntimeFlag(name);
	if (f) {
		const bool old = f->value;
		f->value = value;
		const bool changed = old != value;
		debugC(1, kScriptDebugState, "Quorvaine: direct runtime flag '%s' %d -> %d existed=1 changed=%d", name.c_str(), old, value, changed);
		return changed;
	}
	FlagRecord r;
	r.name = name;
	r.value = value;
	// Growing the table may move its records, so a FlagRecord pointer obtained earlier must not be
	// used after this.
	runtimeFlags.push_back(r);
	debugC(1, kScriptDebugState, "Quorvaine: direct runtime flag '%s' %d -> %d existed=0 changed=1", name.c_str(), 0, value);
	return true;
}

// ---- objects ----

ObjectRecord *Script::findRuntimeObject(const Common::String &owner, const Common::String &objectId) {
	// Shares the const search; dropping const is sound because this object is not const here.
	return const_cast<ObjectRecord *>(static_cast<const Script *>(this)->findRuntimeObject(owner, objectId));
}

// The owner is a preference, not a filter. With no owner, the first record with the id is
// returned; with one, a record that has that owner now or had it at the start is preferred.
const ObjectRecord *Script::findRuntimeObject(const Common::String &owner, const Common::String &objectId) const {
	if (objectId.empty())
		return nullptr;
	const ObjectRecord *first = nullptr;
	for (const ObjectRecord &o : runtimeObjects) {
		if (!o.id.equalsIgnoreCase(objectId))
			continue;
		if (owner.empty())
			return &o;
		if (!first)
			first = &o;
		if (o.owner.equalsIgnoreCase(owner) || o.baseOwner.equalsIgnoreCase(owner))
			return &o;
	}
	// No record matched the owner, so the first one with the id stands in. A caller that needs the
	// owner to be right must check it on the result.
	return first;
}

// Hidden objects count too; only the id and the current owner are tested.
bool Script::isObjectInInventory(const Common::String &objectId) const {
	if (objectId.empty())
		return false;
	for (const ObjectRecord &o : runtimeObjects)
		if (o.id.equalsIgnoreCase(objectId) && isInventoryOwner(o.owner))
			return true;
	return false;
}

// Each bound belongs to the worse status: 7 points give INV_STAT4, 8 give INV_STAT3, 15 give
// INV_STAT2 and 23 or more give INV_STAT1.
const char *Script::healthStatusObjectId(int hitPoints) {
	if (hitPoints <= 7)
		return "INV_STAT4";
	if (hitPoints <= 14)
		return "INV_STAT3";
	if (hitPoints <= 22)
		return "INV_STAT2";
	return "INV_STAT1";
}

// Lists the visible inventory in table order, followed by the one health status object that fits
// the player's current hit points.
void Script::getVisibleInventoryObjects(Common::Array<ObjectRecord> &out) const {
	out.clear();
	const Common::String statusId(healthStatusObjectId(playerHitPoints));
	const ObjectRecord *status = nullptr;
	for (const ObjectRecord &o : runtimeObjects) {
		// Status objects are held back whatever their owner, so that at most one of them reaches
		// the list, and always as its last entry.
		if (o.id.hasPrefixIgnoreCase("INV_STAT")) {
			if (o.id.equalsIgnoreCase(statusId))
				status = &o;
			continue;
		}
		if (isInventoryOwner(o.owner) && o.visible)
			out.push_back(o);
	}
	if (status) {
		// The owner and visibility are changed on a copy, because the run-time table must not
		// record the status object as carried.
		ObjectRecord copy = *status;
		copy.owner = kInventoryOwnerName;
		copy.visible = copy.runtimeVisible = copy.identShown = true;
		out.push_back(copy);
	}
}

// Returns false both for an unknown id and for an object that is already carried, visible and
// identified, so false alone does not mean failure.
bool Script::addRuntimeObjectToInventory(const Common::String &objectId) {
	ObjectRecord *o = findRuntimeObject(Common::String(), objectId);
	if (!o)
		return false;
	// Compared before the writes below, which would otherwise hide the difference.
	const bool changed = !(isInventoryOwner(o->owner) && o->visible && o->runtimeVisible && o->identShown);
	o->owner = kInventoryOwnerName;
	o->visible = o->runtimeVisible = o->identShown = true;
	return changed;
}

bool Script::setRuntimeObjectVisible(const Common::String &owner, const Common::String &objectId, bool visible) {
	ObjectRecord *o = findRuntimeObject(owner, objectId);
	if (!o)
		return false;
	const bool changed = o->visible != visible || o->runtimeVisible != visible;
	o->visible = o->runtimeVisible = visible;
	// Showing a carried object also reveals its identity. Hiding it later does not take that back,
	// and this step does not affect the return value.
	if (visible && isInventoryOwner(o->owner))
		o->identShown = true;
	return changed;
}

void Script::markObjectIdentShown(const ObjectRecord &object) {
	// Passing the owner along picks the right record when several share an id.
	ObjectRecord *o = findRuntimeObject(object.owner, object.id);
	if (o)
		o->identShown = true;
}

// Replaces the whole run-time record of the first object with this id, so the caller must pass a
// complete record and not just the changed fields.
bool Script::syncRuntimeObjectRecord(const ObjectRecord &object) {
	if (object.id.empty())
		return false;
	ObjectRecord *o = findRuntimeObject(Common::String(), object.id);
	if (!o)
		return false;
	// The result covers only position, owner, visibility and identShown. A difference in another
	// field, such as the sprite, is stored but not reported.
	const bool changed = o->x != object.x || o->y != object.y || o->z != object.z || o->owner != object.owner ||
	                     o->visible != object.visible || o->runtimeVisible != object.runtimeVisible ||
	                     o->identShown != object.identShown;
	*o = object;
	return changed;
}

bool Script::resetRuntimeObjectToInitialState(const Common::String &objectId) {
	ObjectRecord *o = findRuntimeObject(Common::String(), objectId);
	const ObjectRecord *base = nullptr;
	for (const ObjectRecord &b : objects) {
		if (b.id.equalsIgnoreCase(objectId)) {
			base = &b;
			break;
		}
	}
	// Both records are needed: the run-time one holds the starting position and owner, while the
	// starting visibility has to come from the loaded table.
	if (!o || !base)
		return false;
	const bool changed = o->x != o->baseX || o->y != o->baseY || o->z != o->baseZ || o->owner != o->baseOwner ||
	                     o->visible != base->visible || o->runtimeVisible != base->visible || o->identShown != base->identShown;
	o->x = o->baseX;
	o->y = o->baseY;
	o->z = o->baseZ;
	o->owner = o->baseOwner;
	o->visible = o->runtimeVisible = base->visible;
	o->identShown = base->identShown;
	return changed;
}

// ---- animations and regions ----

AnimRecord *Script::findRuntimeAnim(const Common::String &name) {
	return findByName(runtimeAnims, name, _nameSearchSteps);
}

// False means either that the animation is unknown or that it already had these values.
bool Script::syncRuntimeAnimState(const Common::String &name, bool animating, bool shown, int frame) {
	AnimRecord *a = findRuntimeAnim(name);
	return a && syncRuntimeAnimState(*a, animating, shown, frame);
}

// Writes the script's values and their run-time twins together, so the two pairs agree afterwards.
// A difference in one of the five fields is enough to report a change.
bool Script::syncRuntimeAnimState(AnimRecord &anim, bool animating, bool shown, int frame) {
	AnimRecord *a = &anim;
	const bool changed = a->animating != animating || a->runtimeAnimating != animating || a->shown != shown ||
	                     a->runtimeShown != shown || a->resumeFrame != frame;
	a->animating = a->runtimeAnimating = animating;
	a->shown = a->runtimeShown = shown;
	a->resumeFrame = frame;
	return changed;
}

RegionRecord *Script::findRuntimeRegion(const Common::String &name) {
	return findByName(runtimeRegions, name, _nameSearchSteps);
}

bool Script::setRuntimeRegionEnabled(const Common::String &name, bool enabled) {
	RegionRecord *r = findRuntimeRegion(name);
	// An unknown region and one already in the wanted state both return false.
	if (!r || r->enabled == enabled)
		return false;
	r->enabled = enabled;
	return true;
}

// ---- characters ----

NpcRecord *Script::findRuntimeNpc(const Common::String &name) {
	return findByName(runtimeNpcs, name, _nameSearchSteps);
}

const NpcRecord *Script::findRuntimeNpcRecord(const Common::String &name) const {
	return findByName(runtimeNpcs, name, _nameSearchSteps);
}

bool Script::setRuntimeNpcState(const Common::String &name, bool active, bool visible) {
	NpcRecord *n = findRuntimeNpc(name);
	if (!n)
		return false;
	const bool changed = n->active != active || n->visible != visible;
	n->active = active;
	n->visible = visible;
	return changed;
}

// Marks a character for a later death or change without altering its visibility;
// finalizeRuntimeNpcDeathOrMonsterfy completes it.
bool Script::queueRuntimeNpcDeathOrMonsterfy(const Common::String &name, int damageType) {
	// Zero stands for no death type, as isNamedNpcDeathTypeClear shows, so an unspecified type is
	// stored as 1 to keep the mark visible.
	const int type = damageType == 0 ? 1 : damageType;
	NpcRecord *n = findRuntimeNpc(name);
	// Refuses a character already finished or already marked with this type. A different type
	// replaces the earlier one: after 1, a call with 2 stores 2 and returns true.
	if (!n || n->deathOrMonsterfy || n->damageType == type)
		return false;
	n->damageType = type;
	return true;
}

// Completes a death or change: it wakes the target monster if one is named, then either removes
// the character or leaves it lying in its held frame.
bool Script::finalizeRuntimeNpcDeathOrMonsterfy(const Common::String &name, int damageType, bool keepHeldFrame, int heldFrame, int monsterDepth) {
	NpcRecord *n = findRuntimeNpc(name);
	if (!n)
		return false;

	bool monsterChanged = false;
	if (!n->monsterfyTarget.empty()) {
		MonsterRecord query;
		query.room = n->room;
		query.name = n->monsterfyTarget;
		MonsterRecord *m = findRuntimeMonster(query);
		if (m) {
			// INT32_MAX is the marker for leaving the monster at its own depth.
			const bool moveDepth = monsterDepth != INT32_MAX;
			monsterChanged = !m->active || !m->visible || (moveDepth && m->z != monsterDepth);
			if (moveDepth)
				m->z = monsterDepth;
			m->active = m->visible = true;
			// Clearing spawned and setting the state to -1 gives the monster the same values as
			// after resetRuntimeState.
			m->spawned = false;
			m->runtimeState = -1;
			// Only a monster with no hit points left is restored to full; a wounded one keeps what
			// it has.
			if (m->hp <= 0)
				m->hp = m->maxHp;
		} else {
			debug(1, "Quorvaine: unresolved monsterfy target for dialogue npc='%s' target='%s'", n->name.c_str(), n->monsterfyTarget.c_str());
		}
	}

	// Frame 0 is a valid held frame; a negative one cancels the request.
	const bool holdFrame = keepHeldFrame && heldFrame >= 0;
	const int expectedState = holdFrame ? heldFrame : -1;
	const bool unchanged = n->deathOrMonsterfy && !n->active && !n->visible && !n->spawned &&
	                       n->runtimeState == expectedState && (damageType == 0 || n->damageType == damageType);

	n->active = false;
	// A character that turns into a monster is hidden even when a frame is held, since the monster
	// takes its place. With held frame 12 and no target, it stays visible and spawned with state
	// 12; with a target, it is hidden with state -1.
	n->visible = holdFrame && n->monsterfyTarget.empty();
	n->savedVisible = n->visible;
	// This mark makes collectRuntimeRoomRecords leave the character out, so it must stay off for a
	// body that remains on view.
	n->deathOrMonsterfy = !n->visible;
	n->spawned = n->visible;
	n->runtimeState = n->visible ? heldFrame : -1;
	// Zero keeps the type stored earlier, for instance by queueRuntimeNpcDeathOrMonsterfy.
	if (damageType != 0)
		n->damageType = damageType;
	return !unchanged || monsterChanged;
}

bool Script::isNamedNpcDeathTypeClear(const Common::String &name) const {
	const NpcRecord *n = findRuntimeNpcRecord(name);
	// An unknown character gives false, so false does not prove that a death type is set.
	return n && n->damageType == 0;
}

// ---- monsters ----

bool Script::matchesMonsterIdentity(const MonsterRecord &candidate, const MonsterRecord &query) {
	if (!candidate.name.equalsIgnoreCase(query.name))
		return false;
	// When both records carry a base index, it alone decides, which tells apart monsters that
	// share a name and even a room.
	if (candidate.baseIndex >= 0 && query.baseIndex >= 0)
		return candidate.baseIndex == query.baseIndex;
	// Without an index on both sides the room decides, and a query with no room accepts a monster
	// from anywhere.
	return query.room.empty() || candidate.room.equalsIgnoreCase(query.room);
}

// Goes by name alone and returns the first match in whatever room it is. Use the record overload
// when names repeat.
MonsterRecord *Script::findRuntimeMonster(const Common::String &name) {
	return findByName(runtimeMonsters, name, _nameSearchSteps);
}

MonsterRecord *Script::findRuntimeMonster(const MonsterRecord &query) {
	if (query.name.empty())
		return nullptr;
	for (MonsterRecord &m : runtimeMonsters) {
		_nameSearchSteps++;
		if (matchesMonsterIdentity(m, query))
			return &m;
	}
	return nullptr;
}

const MonsterRecord *Script::findBaseMonster(const MonsterRecord &query) const {
	if (query.name.empty())
		return nullptr;
	for (const MonsterRecord &m : monsters)
		if (matchesMonsterIdentity(m, query))
			return &m;
	return nullptr;
}

// Overwrites the whole record and returns true whenever the monster is found, even if nothing
// differed.
bool Script::syncRuntimeMonsterRecord(const MonsterRecord &monster) {
	MonsterRecord *m = findRuntimeMonster(monster);
	if (!m)
		return false;
	*m = monster;
	return true;
}

// ---- timers ----

int32 Script::runtimeTimerIndexOf(const Common::String &name) const {
	if (name.empty())
		return -1;
	// The first pass trusts the index if the table length is unchanged; the second rebuilds it and
	// tries once more. Two passes are the limit, so a name that still does not fit cannot loop
	// forever.
	for (int pass = 0; pass < 2; pass++) {
		if (pass == 1 || _runtimeTimerIndexSize != runtimeTimers.size()) {
			// Each name's first record: the table is walked from its end.
			_runtimeTimerIndex.clear();
			for (uint32 i = runtimeTimers.size(); i-- > 0;)
				_runtimeTimerIndex.setVal(runtimeTimers[i].name, i);
			_runtimeTimerIndexSize = runtimeTimers.size();
		}
		uint32 at = 0;
		if (!_runtimeTimerIndex.tryGetVal(name, at))
			return -1;
		// A record renamed since the index was made has it made again.
		if (at < runtimeTimers.size() && runtimeTimers[at].name.equalsIgnoreCase(name))
			return (int32)at;
	}
	return -1;
}

// The pointer leads into runtimeTimers and is good only until that table grows or is replaced.
TimerRecord *Script::findRuntimeTimer(const Common::String &name) {
	const int32 at = runtimeTimerIndexOf(name);
	return at < 0 ? nullptr : &runtimeTimers[at];
}

const TimerRecord *Script::findRuntimeTimerRecord(const Common::String &name) const {
	const int32 at = runtimeTimerIndexOf(name);
	return at < 0 ? nullptr : &runtimeTimers[at];
}

bool Script::syncRuntimeTimerRecord(const TimerRecord &timer) {
	TimerRecord *t = findRuntimeTimer(timer.name);
	if (!t)
		return false;
	*t = timer;
	return true;
}

bool Script::setRuntimeTimerEnabled(const Common::String &name, bool enabled) {
	TimerRecord *t = findRuntimeTimer(name);
	// A timer already enabled is left alone, so enabling it again does not restart its countdown.
	if (!t || t->enabled == enabled)
		return false;
	// Switching on starts from the full time: a timer with initial 100 that was stopped at 40 runs
	// from 100 again. Switching off keeps the current value.
	if (enabled)
		t->current = t->initial;
	t->enabled = enabled;
	return true;
}

// ---- player ----

int Script::clampPlayerHitPoints(int hitPoints) {
	// Player hit points stay within 0 to 30, and 30 is also the value set by resetRuntimeState.
	return CLIP(hitPoints, 0, 30);
}

bool Script::setPlayerCurrentHitPoints(int hitPoints) {
	const int v = clampPlayerHitPoints(hitPoints);
	if (v == playerHitPoints)
		return false;
	playerHitPoints = v;
	return true;
}

bool Script::adjustPlayerCurrentHitPoints(int delta) {
	// Widened so that extreme deltas cannot overflow before clamping.
	const int64 sum = (int64)playerHitPoints + delta;
	// The sum is cut to one step beyond either end, so it fits an int, and the setter then brings
	// it into range. With 28 points and a delta of 5, 33 becomes 31 and then 30.
	return setPlayerCurrentHitPoints((int)CLIP<int64>(sum, -1, 31));
}

int Script::clampPlayerCombatLoadout(int loadout) {
	return CLIP(loadout, 0, 20);
}

bool Script::setPlayerCombatLoadout(int loadout) {
	const int v = clampPlayerCombatLoadout(loadout);
	if (v == playerCombatLoadout)
		return false;
	playerCombatLoadout = v;
	return true;
}

const char *Script::combatLoadoutInventoryObject(int loadout) {
	// Guards the table access below; 0 is bare hands and has no object.
	if (loadout < 1 || loadout > 20)
		return nullptr;
	return kLoadoutObjects[loadout];
}

// Returns the loadout the player may keep, or 0 if its weapon is not in the given list. It changes
// no state, so the caller has to store the result.
int Script::validatePlayerCombatLoadoutAgainstInventory(const Common::Array<ObjectRecord> &objectList, int loadout, const char *reason) const {
	const int clamped = clampPlayerCombatLoadout(loadout);
	if (clamped == 0)
		return 0;
	const char *weapon = combatLoadoutInventoryObject(clamped);
	if (!weapon)
		return clamped;
	// Ownership is enough here; a carried weapon counts even while it is hidden.
	for (const ObjectRecord &o : objectList)
		if (isInventoryOwner(o.owner) && o.id.equalsIgnoreCase(weapon))
			return clamped;
	debugC(1, kScriptDebugState, "Quorvaine: cleared player combat loadout %d('%s') after %s because inventory object '%s' is absent",
	       clamped, loadoutLogName(clamped), reason ? reason : "runtime restore", weapon);
	return 0;
}

// Links a loadout to its ammunition counter. Null means that the loadout has none, which callers
// must check before use.
int32 *Script::getPlayerCombatResourceCountPtr(int loadout) {
	switch (loadout) {
	case 2: return &nails;
	case 3: return &shells;
	case 4: return &bullets9;
	case 5: return &bullets38;
	case 14: return &gas;
	default: return nullptr;
	}
}

int Script::getPlayerCombatResourceCount(int loadout) const {
	// The const is dropped only to share the switch above; the counter is read, not written.
	const int32 *p = const_cast<Script *>(this)->getPlayerCombatResourceCountPtr(loadout);
	return p ? *p : 0;
}

int Script::combatResourceCapacity(int loadout) {
	const AmmoRow *r = findAmmoRow(loadout);
	return r ? r->capacity : 0;
}

int Script::clampCombatResourceCount(int loadout, int count) {
	const int capacity = combatResourceCapacity(loadout);
	// With no capacity there is nothing to count, so the result is 0 whatever was asked for.
	if (capacity == 0)
		return 0;
	return CLIP(count, 0, capacity);
}

int Script::resolveCombatResourcePickupMax(int loadout) {
	const AmmoRow *r = findAmmoRow(loadout);
	return r ? r->pickupCeiling : 0;
}

// Limits the count to the full capacity, not the pickup ceiling, so 16 nails are accepted here
// although the ceiling is 15.
bool Script::setPlayerCombatResourceCount(int loadout, int count) {
	int32 *p = getPlayerCombatResourceCountPtr(loadout);
	if (!p || combatResourceCapacity(loadout) <= 0)
		return false;
	const int v = clampCombatResourceCount(loadout, count);
	if (v == *p)
		return false;
	*p = v;
	return true;
}

// The caller chooses the upper limit. A count already above it is pulled down, even when the delta
// is positive.
bool Script::adjustPlayerCombatResourceCount(int loadout, int delta, int ceiling, const Common::String &reason) {
	int32 *p = getPlayerCombatResourceCountPtr(loadout);
	if (!p || ceiling <= 0)
		return false;
	const int old = *p;
	// Widening to 64 bits keeps an extreme delta from overflowing before the limits apply. With 14
	// held, a delta of 5 and a ceiling of 15, the result is 15.
	const int v = (int)CLIP<int64>((int64)old + delta, 0, ceiling);
	*p = v;
	const bool changed = v != old;
	debugC(1, kScriptDebugState, "Quorvaine: %s player combat resource loadout=%d('%s') delta=%d count=%d->%d max=%d changed=%d",
	       reason.c_str(), loadout, loadoutLogName(loadout), delta, old, v, ceiling, changed);
	return changed;
}

// Answers whether the attack may go ahead, spending one unit if the weapon needs ammunition.
bool Script::consumePlayerCombatResourceUnit(int loadout) {
	const int ceiling = resolveCombatResourcePickupMax(loadout);
	// A loadout without ammunition, such as bare hands or a blade, can attack at no cost.
	if (ceiling == 0)
		return true;
	if (getPlayerCombatResourceCount(loadout) <= 0)
		return false;
	// The count is above zero here, so it always drops and the result is true. A full 16 goes to
	// 15, which is also the ceiling.
	return adjustPlayerCombatResourceCount(loadout, -1, ceiling, "PLAYER_ATTACK");
}

bool Script::setPlayerControlPaused(bool paused) {
	if (playerControlPaused == paused)
		return false;
	playerControlPaused = paused;
	return true;
}

// ---- base-table lookups ----

const EntranceRecord *Script::findEntranceRecord(const Common::String &name) const {
	return findByName(entrances, name, _nameSearchSteps);
}

const MapEntranceRecord *Script::findMapEntranceRecord(const Common::String &name) const {
	return findByName(mapEntrances, name, _nameSearchSteps);
}

const RoomRecord *Script::findRoomRecord(const Common::String &name) const {
	return findByName(rooms, name, _nameSearchSteps);
}

const CommandRecord *Script::findCommandRecord(const Common::String &tag) const {
	if (tag.empty())
		return nullptr;
	// Commands are found by tag, not by name, so this walks the table itself and does not add to
	// the search step count.
	for (const CommandRecord &c : commands)
		if (c.tag.equalsIgnoreCase(tag))
			return &c;
	return nullptr;
}

const ExecListRecord *Script::findExecListRecord(const Common::String &name) const {
	return findByName(execLists, name, _nameSearchSteps);
}

const TextRecord *Script::findTextRecord(const Common::String &name) const {
	return findByName(texts, name, _nameSearchSteps);
}

const HeadRecord *Script::findHeadRecord(const Common::String &name) const {
	return findByName(heads, name, _nameSearchSteps);
}

const UseItemRecord *Script::findUseItemRecord(const Common::String &useName, const ObjectRecord &object) const {
	if (useName.empty() || object.id.empty())
		return nullptr;
	// Both the use name and the target's id have to match, and the first such record wins.
	for (const UseItemRecord &u : useItems)
		if (u.useName.equalsIgnoreCase(useName) && u.targetId.equalsIgnoreCase(object.id))
			return &u;
	return nullptr;
}

// ---- texts ----

bool Script::resolveTextRecord(const Common::String &name, ResolvedText &out) const {
	// Clears the result first, so a failed lookup cannot leave text from an earlier call.
	out = ResolvedText();
	const TextRecord *t = findTextRecord(name);
	if (t) {
		out.textbox = t->textbox;
		out.displayText = t->text;
	}
	// A record whose text is empty counts as not found.
	return !out.displayText.empty();
}

bool Script::resolveObjectInspectText(const ObjectRecord &object, ResolvedText &out) const {
	return resolveTextRecord(object.ident, out);
}

Common::String Script::resolveInventoryTooltipText(const ObjectRecord &object) const {
	const TextRecord *t = findTextRecord(object.tooltip);
	return t ? t->text : Common::String();
}

// Tries the sources in order: the object's own label, the tooltip if it is carried, its ident
// text, and last its id.
Common::String Script::resolveObjectLabel(const ObjectRecord &object) const {
	if (!object.label.empty() && object.label != "NULL_ID")
		return underscoresToSpaces(object.label);
	// This label marks an object that is to have no name at all, so the later sources are not
	// tried. The comparison is case-sensitive.
	if (object.label == "NULL_ID")
		return Common::String();
	if (isInventoryOwner(object.owner)) {
		const Common::String tip = resolveInventoryTooltipText(object);
		if (!tip.empty())
			return tip;
	}
	const TextRecord *t = findTextRecord(object.ident);
	if (t && !t->text.empty())
		return t->text;
	// The id has its underscores replaced before the test, which is why the marker is compared
	// with a space. An id such as FIRE_AXE would be shown as FIRE AXE.
	const Common::String id = underscoresToSpaces(object.id);
	if (id.empty() || id == "NULL ID")
		return Common::String();
	return id;
}

Common::String Script::resolveTextValue(const Common::String &name) const {
	const TextRecord *t = findTextRecord(name);
	if (t && !t->text.empty())
		return t->text;
	// With no text to show, the name itself is displayed, its underscores turned into spaces.
	return underscoresToSpaces(name);
}

// Checks the days in rising order, so the earliest one set wins: with DAY_2 and NIGHT_3 both on,
// the result is 2. Days 1 and 6 have no night flag here, and 0 means that none of the flags is
// set.
int Script::getCurrentStoryDayIndex() const {
	if (getFlagValue("DAY_1"))
		return 1;
	if (getFlagValue("DAY_2") || getFlagValue("NIGHT_2"))
		return 2;
	if (getFlagValue("DAY_3") || getFlagValue("NIGHT_3"))
		return 3;
	if (getFlagValue("DAY_4") || getFlagValue("NIGHT_4"))
		return 4;
	if (getFlagValue("DAY_5") || getFlagValue("NIGHT_5"))
		return 5;
	if (getFlagValue("DAY_6"))
		return 6;
	return 0;
}

} // namespace Quorvaine
