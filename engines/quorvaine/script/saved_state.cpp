// The run-time section of a saved game, the town reload that keeps the run-time state across a
// disc change, and the diagnostic dump of the run-time state.

#include "common/debug.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/textconsole.h"

#include "quorvaine/resource_manager.h"
#include "quorvaine/save_game.h"
#include "quorvaine/script/record_ranges.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const int32 kMaxPlayerHitPoints = 30;
const int32 kMaxPlayerCombatLoadout = 20;

// The least bytes one saved record takes (all strings empty): a count above what the rest of
// the stream can hold is damage, not data.
const uint32 kMinFlagBytes = 1 + 1;
// Each minimum adds up what the matching syncRecord stores: 4 bytes for an integer, 1 for a flag
// and 1 for the terminator of an empty string. An object has 9 integers, 11 strings and 4 flags,
// so 36 + 11 + 4 = 51. A field added to a syncRecord must be counted here too; a minimum set too
// high would refuse good saves.
const uint32 kMinObjectBytes = 9 * 4 + 11 + 4;
const uint32 kMinAnimBytes = 4 * 4 + 3 + 8 + 4;
const uint32 kMinRegionBytes = 7 * 4 + 4 + 2;
const uint32 kMinNpcBytes = 4 * 4 + 5 + 2 + 4 + 3 + 4 + 2;
const uint32 kMinMonsterBytes = 4 * 4 + 4 + 2 + 5 * 4 + 13 + 2 + 6 * 4 + 4;
const uint32 kMinTimerBytes = 2 * 4 + 3 + 3;

int32 clampValue(int32 v, int32 lo, int32 hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

// One byte: written as 1 or 0, any non-zero byte reads as true.
void syncBool(Common::Serializer &s, bool &b) {
	byte v = b ? 1 : 0;
	s.syncAsByte(v);
	if (s.isLoading())
		b = v != 0;
}

void syncInt(Common::Serializer &s, int32 &v) {
	s.syncAsSint32LE(v);
}

// SectionSync::syncTable picks the syncRecord overload by record type. The same body serves saving
// and loading, so the order of its calls is the stored layout: moving or adding a field shifts
// everything read after it in existing saves.
void syncRecord(Common::Serializer &s, FlagRecord &r) {
	s.syncString(r.name);
	syncBool(s, r.value);
}

void syncRecord(Common::Serializer &s, ObjectRecord &r) {
	// The lists hold pointers so that one loop can write the fields out and, on loading, fill them
	// in. The order of the list is the stored order.
	int32 *ints[] = { &r.baseX, &r.baseY, &r.baseZ, &r.x, &r.y, &r.z, &r.right, &r.bottom, &r.depthExtent };
	for (int32 *v : ints)
		syncInt(s, *v);
	Common::String *strs[] = { &r.action, &r.sprite, &r.alt, &r.id, &r.extra1, &r.ident, &r.owner, &r.extra2,
	                           &r.tooltip, &r.baseOwner, &r.label };
	for (Common::String *v : strs)
		s.syncString(*v);
	bool *bools[] = { &r.operatable, &r.visible, &r.runtimeVisible, &r.identShown };
	for (bool *v : bools)
		syncBool(s, *v);
}

void syncRecord(Common::Serializer &s, AnimRecord &r) {
	int32 *ints[] = { &r.x, &r.y, &r.z, &r.rate };
	for (int32 *v : ints)
		syncInt(s, *v);
	s.syncString(r.room);
	s.syncString(r.path);
	s.syncString(r.name);
	bool *bools[] = { &r.animating, &r.shown, &r.looping, &r.backwards, &r.pingPong, &r.extraFlag,
	                  &r.runtimeAnimating, &r.runtimeShown };
	for (bool *v : bools)
		syncBool(s, *v);
	syncInt(s, r.resumeFrame);
}

void syncRecord(Common::Serializer &s, RegionRecord &r) {
	int32 *ints[] = { &r.left, &r.top, &r.right, &r.bottom, &r.zMin, &r.zMax, &r.facing };
	for (int32 *v : ints)
		syncInt(s, *v);
	s.syncString(r.name);
	s.syncString(r.facingName);
	s.syncString(r.room);
	s.syncString(r.action);
	syncBool(s, r.enabled);
	syncBool(s, r.clickable);
}

void syncRecord(Common::Serializer &s, NpcRecord &r) {
	int32 *ints[] = { &r.x, &r.y, &r.z, &r.frameDelay };
	for (int32 *v : ints)
		syncInt(s, *v);
	Common::String *strs[] = { &r.onDeath, &r.model, &r.name, &r.monsterfyTarget, &r.room };
	for (Common::String *v : strs)
		s.syncString(*v);
	syncBool(s, r.deathOrMonsterfy);
	syncBool(s, r.spawned);
	syncInt(s, r.runtimeState);
	syncBool(s, r.active);
	syncBool(s, r.visible);
	syncBool(s, r.savedVisible);
	syncInt(s, r.damageType);
	s.syncString(r.deathSound);
	s.syncString(r.label);
}

// The monster's saved order is its own, not the declaration order.
void syncRecord(Common::Serializer &s, MonsterRecord &r) {
	// baseIndex is not stored. syncRuntimeSaveState works it out again from the town's monsters
	// once this table has been read.
	int32 *pos[] = { &r.x, &r.y, &r.z, &r.facing };
	for (int32 *v : pos)
		syncInt(s, *v);
	Common::String *names[] = { &r.room, &r.name, &r.model, &r.onDeath };
	for (Common::String *v : names)
		s.syncString(*v);
	syncBool(s, r.active);
	syncBool(s, r.visible);
	int32 *stats[] = { &r.maxHp, &r.hp, &r.damage, &r.engage, &r.damageType };
	for (int32 *v : stats)
		syncInt(s, *v);
	Common::String *extras[] = { &r.extra1, &r.extra2, &r.extra3, &r.extra4, &r.attackSound1, &r.attackSound2,
	                             &r.attackSound3, &r.hitSound1, &r.hitSound2, &r.hitSound3, &r.extraSound1,
	                             &r.extraSound2, &r.deathSound };
	for (Common::String *v : extras)
		s.syncString(*v);
	syncBool(s, r.savedVisible);
	syncBool(s, r.spawned);
	int32 *tail[] = { &r.screenBoundsMin, &r.screenBoundsMax, &r.attackSoundFrame, &r.hitSoundFrame,
	                  &r.extraNumber1, &r.extraNumber2, &r.runtimeState };
	for (int32 *v : tail)
		syncInt(s, *v);
}

void syncRecord(Common::Serializer &s, TimerRecord &r) {
	syncInt(s, r.initial);
	syncInt(s, r.current);
	s.syncString(r.name);
	s.syncString(r.room);
	s.syncString(r.action);
	syncBool(s, r.enabled);
	syncBool(s, r.loop);
	syncBool(s, r.global);
}

// Walks the section and keeps track of how much of the stream is left while loading.
class SectionSync {
public:
	// The starting offset is kept because bytesSynced() counts everything the serializer has
	// handled, not just this section. A negative bytesAvailable turns the size check off, which is
	// how saving uses it.
	SectionSync(Common::Serializer &s, int64 bytesAvailable)
		: _s(s), _start(s.bytesSynced()), _available(bytesAvailable), _ok(true) {}

	// Stores a count followed by that many records. Once a table has been refused, later calls
	// return at once, so a caller can sync several tables in a row and ask ok() afterwards.
	template<class T>
	void syncTable(Common::Array<T> &table, uint32 minRecordBytes) {
		if (!_ok)
			return;
		uint32 count = table.size();
		_s.syncAsUint32LE(count);
		if (_s.isLoading()) {
			// Checked before resize() so that a damaged count cannot ask for a huge allocation.
			// With 100 bytes left, a count of 2 objects needs at least 2 * 51 = 102 bytes and is
			// refused. The product is taken in 64 bits because it could wrap in 32.
			if (_s.err() || (_available >= 0 && (int64)count * minRecordBytes > bytesLeft())) {
				_ok = false;
				return;
			}
			// Clearing first makes resize() construct every record anew, so fields that are not
			// stored do not keep values from the table that was there before.
			table.clear();
			table.resize(count);
		}
		// A stream error ends the loop early and leaves the remaining records with their default
		// fields. ok() reports that, so the table must not be used before asking it.
		for (uint32 i = 0; i < count && !_s.err(); ++i)
			syncRecord(_s, table[i]);
	}

	bool ok() const { return _ok && !_s.err(); }

private:
	// Signed on purpose: if more has been read than was available the result is negative, and then
	// even a count of 0 is refused.
	int64 bytesLeft() const { return _available - (int64)(_s.bytesSynced() - _start); }

	Common::Serializer &_s;
	uint32 _start;
	int64 _available;
	bool _ok;
};

template<class T>
T *findNamed(Common::Array<T> &table, const Common::String &name) {
	for (T &r : table)
		if (r.name.equalsIgnoreCase(name))
			return &r;
	return nullptr;
}

// Returns the first record with the name in any letter case, or null. The diagnostic dump uses it
// to find the town's own version of a run-time record.
template<class T>
const T *findNamed(const Common::Array<T> &table, const Common::String &name) {
	for (const T &r : table)
		if (r.name.equalsIgnoreCase(name))
			return &r;
	return nullptr;
}

// Looks at the id alone and not at the owner, so where several objects share an id the dump
// compares against the first of them.
const ObjectRecord *findBaseObject(const Script &script, const Common::String &id) {
	for (const ObjectRecord &o : script.objects)
		if (o.id.equalsIgnoreCase(id))
			return &o;
	return nullptr;
}

// Stats clamped the way loading and reloading both do; the loadout falls back to 0 when its
// weapon object is not held in `objects`.
void clampStats(const Script &script, RuntimeSaveState &st, const char *reason) {
	// Changes only st; callers copy the results back into the script themselves. Hit points of 45
	// become 30 and -5 become 0. st.objects must already hold the inventory that the loadout is to
	// be checked against.
	st.playerHitPoints = clampValue(st.playerHitPoints, 0, kMaxPlayerHitPoints);
	st.playerCombatLoadout = clampValue(st.playerCombatLoadout, 0, kMaxPlayerCombatLoadout);
	st.nails = Script::clampCombatResourceCount(2, st.nails);
	st.shells = Script::clampCombatResourceCount(3, st.shells);
	st.bullets9 = Script::clampCombatResourceCount(4, st.bullets9);
	st.bullets38 = Script::clampCombatResourceCount(5, st.bullets38);
	st.gas = Script::clampCombatResourceCount(14, st.gas);
	st.playerCombatLoadout = script.validatePlayerCombatLoadoutAgainstInventory(st.objects, st.playerCombatLoadout, reason);
}

// Whether every record of a loaded table keeps its numbers in the game's ranges, the ones the
// town's own records are read into: a saved position, depth or stat beyond them is damage.
template<class T>
bool savedRecordsInRange(const Common::Array<T> &table, const char *kind) {
	for (const T &r : table) {
		// The check runs on a copy and only its verdict is used, so the loaded table stays exactly
		// as it was read.
		T kept = r;
		if (!keepRecordInRange(kept)) {
			warning("Quorvaine: saved %s '%s' has a position, depth, stat, facing or damage type beyond the game's range", kind,
			        recordName(r).c_str());
			return false;
		}
	}
	return true;
}

// A load refused for a table counting more records than the rest of the save could hold, or for
// a save ending inside its records.
bool refusedAsCut(const Common::Serializer &s) {
	// Returns false in both directions so that callers can return its result directly. The warning
	// is limited to loading because its wording blames the contents of the save.
	if (s.isLoading())
		warning("Quorvaine: the save's records are cut short or count more than the save holds");
	return false;
}

} // namespace

// The tables are copied, so the result outlives a reset of the script's own tables, which
// reloadTownWorld depends on. A new run-time field has to be added here and in applyTo, and in
// syncRuntimeSaveState if saves are to carry it.
RuntimeSaveState RuntimeSaveState::capture(const Script &script) {
	RuntimeSaveState st;
	st.flags = script.runtimeFlags;
	st.objects = script.runtimeObjects;
	st.anims = script.runtimeAnims;
	st.regions = script.runtimeRegions;
	st.npcs = script.runtimeNpcs;
	st.monsters = script.runtimeMonsters;
	st.timers = script.runtimeTimers;
	st.playerHitPoints = script.playerHitPoints;
	st.playerCombatLoadout = script.playerCombatLoadout;
	st.playerControlPaused = script.playerControlPaused;
	st.nails = script.nails;
	st.shells = script.shells;
	st.bullets9 = script.bullets9;
	st.bullets38 = script.bullets38;
	st.gas = script.gas;
	return st;
}

// Replaces whole tables, where the restoreRuntime functions merge record by record. Nothing is
// clamped or checked here, so the values go in as they are held.
void RuntimeSaveState::applyTo(Script &script) const {
	script.runtimeFlags = flags;
	script.runtimeObjects = objects;
	script.runtimeAnims = anims;
	script.runtimeRegions = regions;
	script.runtimeNpcs = npcs;
	script.runtimeMonsters = monsters;
	script.runtimeTimers = timers;
	// What the script remembers about places in the timer table no longer holds once the table is
	// replaced.
	script.forgetRuntimeTimerIndex();
	script.playerHitPoints = playerHitPoints;
	script.playerCombatLoadout = playerCombatLoadout;
	script.playerControlPaused = playerControlPaused;
	script.nails = nails;
	script.shells = shells;
	script.bullets9 = bullets9;
	script.bullets38 = bullets38;
	script.gas = gas;
}

// Links each run-time monster back to the town's record with the same name and room, ignoring
// case. script.monsters must already be filled; a monster without a counterpart gets -1.
void rederiveMonsterBaseIndices(const Script &script, Common::Array<MonsterRecord> &monsters) {
	const Common::Array<MonsterRecord> &base = script.monsters;
	for (uint i = 0; i < monsters.size(); ++i) {
		MonsterRecord &m = monsters[i];
		// The same position is tried first, which also keeps twins apart. If town records 3 and 4
		// share a name and room, the monster at position 4 takes record 4's index here, while the
		// search below would stop at record 3.
		if (i < base.size() && base[i].name.equalsIgnoreCase(m.name) && base[i].room.equalsIgnoreCase(m.room)) {
			m.baseIndex = base[i].baseIndex;
			continue;
		}
		m.baseIndex = -1;
		for (const MonsterRecord &b : base) {
			if (b.name.equalsIgnoreCase(m.name) && b.room.equalsIgnoreCase(m.room)) {
				m.baseIndex = b.baseIndex;
				break;
			}
		}
	}
}

// Saves or loads the whole section in one fixed order. Loading writes straight into the script, so
// after a false return its run-time state may be partly replaced. The town's own records must be
// in place before a load, because monsters and the loadout are checked against them.
bool syncRuntimeSaveState(Script &script, Common::Serializer &s, int64 bytesAvailable) {
	if (s.isSaving())
		logRuntimeSaveState(script, "saving");
	SectionSync section(s, s.isSaving() ? -1 : bytesAvailable);
	section.syncTable(script.runtimeFlags, kMinFlagBytes);
	section.syncTable(script.runtimeObjects, kMinObjectBytes);
	section.syncTable(script.runtimeAnims, kMinAnimBytes);
	section.syncTable(script.runtimeRegions, kMinRegionBytes);
	section.syncTable(script.runtimeNpcs, kMinNpcBytes);
	section.syncTable(script.runtimeMonsters, kMinMonsterBytes);
	// One question covers all six tables. It has to come before the range checks, which would
	// otherwise run over tables that were refused or only partly read.
	if (!section.ok())
		return refusedAsCut(s);
	// Flags are not listed because they carry no numbers. The first table that fails has already
	// given its own warning, so false is returned without the message about a cut save.
	if (s.isLoading() && (!savedRecordsInRange(script.runtimeObjects, "object") ||
	                      !savedRecordsInRange(script.runtimeAnims, "animation") ||
	                      !savedRecordsInRange(script.runtimeRegions, "region") ||
	                      !savedRecordsInRange(script.runtimeNpcs, "character") ||
	                      !savedRecordsInRange(script.runtimeMonsters, "monster")))
		return false;
	if (s.isLoading())
		rederiveMonsterBaseIndices(script, script.runtimeMonsters);
	// Hit points are stored between the monsters and the timers, away from the other player
	// values. Grouping them together would change the layout.
	syncInt(s, script.playerHitPoints);
	section.syncTable(script.runtimeTimers, kMinTimerBytes);
	// Comes before the ok() test so that the old index is dropped even when the timer table turns
	// out to be cut short.
	if (s.isLoading())
		script.forgetRuntimeTimerIndex();
	if (!section.ok())
		return refusedAsCut(s);
	if (s.isLoading() && !savedRecordsInRange(script.runtimeTimers, "timer"))
		return false;
	syncInt(s, script.playerCombatLoadout);
	syncBool(s, script.playerControlPaused);
	syncInt(s, script.nails);
	syncInt(s, script.shells);
	syncInt(s, script.bullets9);
	syncInt(s, script.bullets38);
	syncInt(s, script.gas);
	// The values after the timers bypass the section object, so the serializer's own error state
	// is what shows a save that ends among them.
	if (s.err())
		return refusedAsCut(s);
	if (s.isLoading()) {
		// clampStats works on a RuntimeSaveState, so the values make a round trip through one.
		// This waits until the objects are loaded, because the loadout check looks at them.
		// playerControlPaused is not copied back since clamping leaves it alone.
		RuntimeSaveState st = RuntimeSaveState::capture(script);
		clampStats(script, st, "save load");
		script.playerHitPoints = st.playerHitPoints;
		script.playerCombatLoadout = st.playerCombatLoadout;
		script.nails = st.nails;
		script.shells = st.shells;
		script.bullets9 = st.bullets9;
		script.bullets38 = st.bullets38;
		script.gas = st.gas;
		logRuntimeSaveState(script, "loaded");
	}
	return true;
}

// ---- restores: saved records laid over the freshly reset run-time tables ----

namespace {

// The records of a run-time table by a key, ignoring case; the first of equal keys is the one
// found, and records appended are found from then on. One search per saved record through
// the whole table made a load with many records quadratic.
class KeyIndex {
public:
	int find(const Common::String &key) const {
		const KeyMap::const_iterator it = _map.find(key);
		return it == _map.end() ? -1 : (int)it->second;
	}
	void add(const Common::String &key, uint index) {
		if (!_map.contains(key))
			_map[key] = index;
	}

private:
	typedef Common::HashMap<Common::String, uint, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> KeyMap;
	KeyMap _map;
};

// Lays each saved record over the table's record of the same name, or appends it.
template<class T, class Apply>
void restoreNamed(Common::Array<T> &table, const Common::Array<T> &saved, Apply apply) {
	// Expects a table that has just been reset. Its records supply every field that apply does not
	// copy, while a saved record without a counterpart is appended whole.
	KeyIndex index;
	for (uint i = 0; i < table.size(); ++i)
		index.add(table[i].name, i);
	// If a name occurs twice in the saved list, both records go to the same table entry and the
	// later one wins.
	for (const T &r : saved) {
		const int at = index.find(r.name);
		if (at >= 0) {
			apply(table[at], r);
			continue;
		}
		// The size before push_back() is the index the new record is about to get: in a table of
		// 10 records it is 10. Swapping the two lines would register 11.
		index.add(r.name, table.size());
		table.push_back(r);
	}
}

// The indices of a table's records under each key, in table order.
class KeyLists {
public:
	// The pointer leads to a list inside the map, so it should be used up before the next add(),
	// which may grow that list.
	const Common::Array<uint> *find(const Common::String &key) const {
		const ListMap::const_iterator it = _map.find(key);
		return it == _map.end() ? nullptr : &it->second;
	}
	// operator[] creates an empty list for a new key. Appending keeps table order as long as
	// callers add indices in rising order, and the first-match rules of the restores rest on that.
	void add(const Common::String &key, uint index) { _map[key].push_back(index); }

private:
	typedef Common::HashMap<Common::String, Common::Array<uint>, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> ListMap;
	ListMap _map;
};

} // namespace

void restoreRuntimeFlags(Script &script, const Common::Array<FlagRecord> &saved) {
	restoreNamed(script.runtimeFlags, saved, [](FlagRecord &p, const FlagRecord &r) { p.value = r.value; });
}

// An object is the first of its id owned by, or first owned by, the saved record's first
// owner; else the first of its id.
void restoreRuntimeObjects(Script &script, const Common::Array<ObjectRecord> &saved) {
	Common::Array<ObjectRecord> &table = script.runtimeObjects;
	KeyLists byId;
	// Objects without an id are kept out of the lookup. A saved object without an id is therefore
	// appended and not laid over some unrelated one.
	for (uint i = 0; i < table.size(); ++i)
		if (!table[i].id.empty())
			byId.add(table[i].id, i);
	for (const ObjectRecord &r : saved) {
		const Common::Array<uint> *list = r.id.empty() ? nullptr : byId.find(r.id);
		if (!list) {
			if (!r.id.empty())
				byId.add(r.id, table.size());
			table.push_back(r);
			continue;
		}
		// push_back() may move the table's storage, so this pointer is taken afresh for each saved
		// record and is not used on the path that appends.
		ObjectRecord *p = &table[(*list)[0]];
		// Tells apart objects that share an id. If the first belongs to A and the second to B, a
		// saved baseOwner of B picks the second; if no owner fits, the first stays chosen. Testing
		// baseOwner as well still finds an object whose owner an earlier saved record has changed.
		if (!r.baseOwner.empty()) {
			for (uint i : *list) {
				if (table[i].owner.equalsIgnoreCase(r.baseOwner) || table[i].baseOwner.equalsIgnoreCase(r.baseOwner)) {
					p = &table[i];
					break;
				}
			}
		}
		// Only the place, owner and display state come from the save. Sprite, action, label and
		// the other script fields stay as the reset left them.
		p->x = r.x;
		p->y = r.y;
		p->z = r.z;
		p->owner = r.owner;
		p->visible = r.visible;
		p->runtimeVisible = r.runtimeVisible;
		p->identShown = r.identShown;
	}
}

void restoreRuntimeAnimations(Script &script, const Common::Array<AnimRecord> &saved) {
	// Room, path, position, rate and the looping flags are not copied, so a reloaded script can
	// supply new ones.
	restoreNamed(script.runtimeAnims, saved, [](AnimRecord &p, const AnimRecord &r) {
		p.animating = r.animating;
		p.shown = r.shown;
		p.runtimeAnimating = r.runtimeAnimating;
		p.runtimeShown = r.runtimeShown;
		p.resumeFrame = r.resumeFrame;
	});
}

void restoreRuntimeRegions(Script &script, const Common::Array<RegionRecord> &saved) {
	// clickable and the bounds stay with the reset table; only enabled is carried over.
	restoreNamed(script.runtimeRegions, saved, [](RegionRecord &p, const RegionRecord &r) { p.enabled = r.enabled; });
}

void restoreRuntimeNpcs(Script &script, const Common::Array<NpcRecord> &saved) {
	// Unlike a monster or an object, a character that has a counterpart keeps the position from
	// the reset table.
	restoreNamed(script.runtimeNpcs, saved, [](NpcRecord &p, const NpcRecord &r) {
		p.active = r.active;
		p.visible = r.visible;
		p.savedVisible = r.savedVisible;
		p.spawned = r.spawned;
		p.runtimeState = r.runtimeState;
		p.deathOrMonsterfy = r.deathOrMonsterfy;
		p.damageType = r.damageType;
	});
}

// A monster is the first of its name whose identity matches (Script::matchesMonsterIdentity).
void restoreRuntimeMonsters(Script &script, const Common::Array<MonsterRecord> &saved) {
	Common::Array<MonsterRecord> &table = script.runtimeMonsters;
	KeyLists byName;
	for (uint i = 0; i < table.size(); ++i)
		byName.add(table[i].name, i);
	for (const MonsterRecord &r : saved) {
		MonsterRecord *p = nullptr;
		if (!r.name.empty()) {
			if (const Common::Array<uint> *list = byName.find(r.name)) {
				for (uint i : *list) {
					if (Script::matchesMonsterIdentity(table[i], r)) {
						p = &table[i];
						break;
					}
				}
			}
		}
		// Reached both for a record without a name and for one whose identity matches nothing;
		// either is appended whole. Only a named one is registered, so that later saved records
		// can find it.
		if (!p) {
			if (!r.name.empty())
				byName.add(r.name, table.size());
			table.push_back(r);
			continue;
		}
		// hp is copied but maxHp is not, so the maximum, the damage and the sounds follow the
		// reset table.
		p->x = r.x;
		p->y = r.y;
		p->z = r.z;
		p->facing = r.facing;
		p->active = r.active;
		p->visible = r.visible;
		p->savedVisible = r.savedVisible;
		p->spawned = r.spawned;
		p->runtimeState = r.runtimeState;
		p->hp = r.hp;
		p->screenBoundsMin = r.screenBoundsMin;
		p->screenBoundsMax = r.screenBoundsMax;
	}
}

void restoreRuntimeTimers(Script &script, const Common::Array<TimerRecord> &saved) {
	// restoreNamed may append timers, so an index made for the table as it was must not outlive
	// this call.
	script.forgetRuntimeTimerIndex();
	restoreNamed(script.runtimeTimers, saved, [](TimerRecord &p, const TimerRecord &r) {
		p.initial = r.initial;
		p.current = r.current;
		p.enabled = r.enabled;
		p.loop = r.loop;
		p.global = r.global;
	});
}

bool reloadTownWorld(Script &script, ResourceManager &resources) {
	Common::Array<byte> bytes;
	// The script is read into a local buffer first, so a failed read returns with the running
	// state untouched.
	if (!resources.loadFile(script.townScriptPath, bytes)) {
		warning("Quorvaine: unable to reload town script '%s'", script.townScriptPath.c_str());
		return false;
	}
	// Has to happen before the parse and the reset, since the restores below need the tables as
	// they were during play.
	RuntimeSaveState kept = RuntimeSaveState::capture(script);
	script.townScriptData = bytes;
	script.decode();
	script.parseTownRecords(resources);
	script.resetRuntimeState();
	// The restores lay the kept records over the reset tables, so they must follow
	// resetRuntimeState(). Run earlier, their work would be lost in the reset.
	restoreRuntimeFlags(script, kept.flags);
	restoreRuntimeObjects(script, kept.objects);
	restoreRuntimeAnimations(script, kept.anims);
	restoreRuntimeRegions(script, kept.regions);
	restoreRuntimeNpcs(script, kept.npcs);
	restoreRuntimeMonsters(script, kept.monsters);
	restoreRuntimeTimers(script, kept.timers);
	kept.objects = script.runtimeObjects; // the loadout is checked against the restored objects
	clampStats(script, kept, "town reload");
	// The player values are copied one at a time because applyTo would also put the captured
	// tables back over the freshly merged ones.
	script.playerHitPoints = kept.playerHitPoints;
	script.nails = kept.nails;
	script.shells = kept.shells;
	script.bullets9 = kept.bullets9;
	script.bullets38 = kept.bullets38;
	script.gas = kept.gas;
	script.playerCombatLoadout = kept.playerCombatLoadout;
	script.playerControlPaused = kept.playerControlPaused;
	debugC(1, kScriptDebugState, "Quorvaine: reloaded town script '%s' for disc %d while preserving runtime state",
	       script.townScriptPath.c_str(), resources.getCurrentDisc());
	return true;
}

// ---- diagnostic dump ----

void logRuntimeSaveState(const Script &script, const char *label) {
	debugC(1, kScriptDebugState,
	       "Quorvaine: %s runtime save state flags=%u objects=%u anims=%u regions=%u npcs=%u monsters=%u timers=%u hp=%d loadout=%d paused=%d ammo=[nails:%d shells:%d bullets9:%d bullets38:%d gas:%d]",
	       label, script.runtimeFlags.size(), script.runtimeObjects.size(), script.runtimeAnims.size(),
	       script.runtimeRegions.size(), script.runtimeNpcs.size(), script.runtimeMonsters.size(),
	       script.runtimeTimers.size(), script.playerHitPoints, script.playerCombatLoadout,
	       script.playerControlPaused ? 1 : 0, script.nails, script.shells, script.bullets9, script.bullets38, script.gas);
	// The record dumps look each record up in the town's tables: only when they are shown.
	if (!debugChannelSet(3, kScriptDebugState))
		return;
	// Each dump skips records that still equal their starting state, so what it lists is what has
	// changed since the town was set up.
	logRuntimeSaveFlags(script, label);
	logRuntimeSaveObjects(script, label);
	logRuntimeSaveNpcs(script, label);
	logRuntimeSaveMonsters(script, label);
	logRuntimeSaveTimers(script, label);
}

void logRuntimeSaveFlags(const Script &script, const char *label) {
	for (const FlagRecord &r : script.runtimeFlags) {
		// A flag the script does not define has no base record and is listed whatever its value,
		// with base=0 and defined_in_script=0.
		const FlagRecord *b = findNamed(script.flags, r.name);
		if (b && b->value == r.value)
			continue;
		debugC(3, kScriptDebugState, "Quorvaine: %s runtime flag '%s' value=%d base=%d defined_in_script=%d", label,
		       r.name.c_str(), r.value ? 1 : 0, b && b->value ? 1 : 0, b ? 1 : 0);
	}
}

void logRuntimeSaveObjects(const Script &script, const char *label) {
	for (const ObjectRecord &r : script.runtimeObjects) {
		const ObjectRecord *b = findBaseObject(script, r.id);
		// An untouched object has its first owner and position, a run-time visibility equal to the
		// script's, and identShown set exactly when the script gives it no ident.
		if (b && r.owner == b->baseOwner && r.x == b->baseX && r.y == b->baseY && r.z == b->baseZ &&
		    r.visible == b->visible && r.runtimeVisible == b->visible && r.identShown == b->ident.empty())
			continue;
		// Without a town record the run-time record stands in for it, so the base_ columns then
		// show its own values.
		const ObjectRecord &base = b ? *b : r;
		const bool baseIdentShown = b ? b->ident.empty() : r.identShown;
		debugC(3, kScriptDebugState,
		       "Quorvaine: %s runtime object '%s' owner='%s' pos=(%d,%d,%d) visible=%d runtimeVisible=%d identShown=%d base_owner='%s' base_pos=(%d,%d,%d) base_visible=%d base_runtimeVisible=%d base_identShown=%d",
		       label, r.id.c_str(), r.owner.c_str(), r.x, r.y, r.z, r.visible ? 1 : 0, r.runtimeVisible ? 1 : 0,
		       r.identShown ? 1 : 0, base.baseOwner.c_str(), base.baseX, base.baseY, base.baseZ, base.visible ? 1 : 0,
		       (b ? b->visible : r.runtimeVisible) ? 1 : 0, baseIdentShown ? 1 : 0);
	}
}

void logRuntimeSaveNpcs(const Script &script, const char *label) {
	for (const NpcRecord &r : script.runtimeNpcs) {
		const NpcRecord *b = findNamed(script.npcs, r.name);
		// The starting state of a character also means not spawned and a runtimeState of -1. Those
		// two are not read from the town's record, which is why the base_ columns print them as
		// constants.
		if (b && r.active == b->active && r.visible == b->visible && r.savedVisible == b->visible &&
		    r.deathOrMonsterfy == b->deathOrMonsterfy && r.damageType == b->damageType && !r.spawned && r.runtimeState == -1)
			continue;
		const NpcRecord &base = b ? *b : r;
		debugC(3, kScriptDebugState,
		       "Quorvaine: %s runtime npc '%s' active=%d visible=%d savedVisible=%d spawned=%d runtimeState=%d deathOrMonsterfy=%d damageType=%d base_active=%d base_visible=%d base_savedVisible=%d base_spawned=%d base_runtimeState=%d base_deathOrMonsterfy=%d base_damageType=%d",
		       label, r.name.c_str(), r.active ? 1 : 0, r.visible ? 1 : 0, r.savedVisible ? 1 : 0, r.spawned ? 1 : 0,
		       r.runtimeState, r.deathOrMonsterfy ? 1 : 0, r.damageType, base.active ? 1 : 0, base.visible ? 1 : 0,
		       (b ? b->visible : r.savedVisible) ? 1 : 0, 0, -1, base.deathOrMonsterfy ? 1 : 0, base.damageType);
	}
}

void logRuntimeSaveMonsters(const Script &script, const char *label) {
	for (const MonsterRecord &r : script.runtimeMonsters) {
		const MonsterRecord *b = script.findBaseMonster(r);
		// A monster is expected to start visible if the script marks it active or visible. One
		// with active=1 and visible=0 should therefore show visible=1, and is not listed for that
		// difference.
		const bool effective = b ? (b->active || b->visible) : false;
		if (b && r.active == b->active && r.visible == effective && r.savedVisible == effective && r.hp == b->maxHp &&
		    !r.spawned && r.runtimeState == -1 && r.screenBoundsMin == b->screenBoundsMin &&
		    r.screenBoundsMax == b->screenBoundsMax)
			continue;
		const MonsterRecord &base = b ? *b : r;
		const bool baseVisible = b ? effective : r.visible;
		const bool baseSavedVisible = b ? effective : r.savedVisible;
		debugC(3, kScriptDebugState,
		       "Quorvaine: %s runtime monster '%s' active=%d visible=%d savedVisible=%d spawned=%d runtimeState=%d hp=%d/%d screen_bounds=[%d,%d] base_active=%d base_visible=%d base_savedVisible=%d base_runtimeState=%d base_hp=%d/%d base_screen_bounds=[%d,%d]",
		       label, r.name.c_str(), r.active ? 1 : 0, r.visible ? 1 : 0, r.savedVisible ? 1 : 0, r.spawned ? 1 : 0,
		       r.runtimeState, r.hp, r.maxHp, r.screenBoundsMin, r.screenBoundsMax, base.active ? 1 : 0,
		       baseVisible ? 1 : 0, baseSavedVisible ? 1 : 0, -1, base.maxHp, base.maxHp, base.screenBoundsMin,
		       base.screenBoundsMax);
	}
}

void logRuntimeSaveTimers(const Script &script, const char *label) {
	for (const TimerRecord &r : script.runtimeTimers) {
		const TimerRecord *b = findNamed(script.timers, r.name);
		// A timer starts with current equal to initial, so one that began at 60 and now stands at
		// 45 is listed.
		if (b && r.initial == b->initial && r.current == b->initial && r.enabled == b->enabled && r.loop == b->loop &&
		    r.global == b->global)
			continue;
		const TimerRecord &base = b ? *b : r;
		debugC(3, kScriptDebugState,
		       "Quorvaine: %s runtime timer '%s' current=%d initial=%d enabled=%d loop=%d global=%d base_current=%d base_initial=%d base_enabled=%d base_loop=%d base_global=%d",
		       label, r.name.c_str(), r.current, r.initial, r.enabled ? 1 : 0, r.loop ? 1 : 0, r.global ? 1 : 0,
		       base.initial, base.initial, base.enabled ? 1 : 0, base.loop ? 1 : 0, base.global ? 1 : 0);
	}
}

} // End of namespace Quorvaine
