#ifndef QUORVAINE_ROOM_SCENE_ENTITIES_H
#define QUORVAINE_ROOM_SCENE_ENTITIES_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/records.h"
#include "quorvaine/script/room_setup.h"

namespace Quorvaine {

class Entity;
class EntityManager;
class ResourceManager;
class Script;

// Depth extent of characters and monsters, and the last frame of a character's idle loop.
const float kNativeNpcMonsterZExtent = 5.0f;
const int kRoomNpcAmbientLastFrame = 59;

// A character that was taken out of play (not active), turns into no monster and left its body
// with a death damage type and a death frame: the body stays in the room after the record has
// left the room's list.
bool isRetainedCurrentRoomNpcDeathRecord(const NpcRecord &npc);

// Turns the records of one room into entities in the entity manager and loads the room's
// SceneState; reconciles live entities with changed records and writes the live state back into
// the script. It keeps no state of its own: the results live in the manager and the SceneState.
// Without a manager, operations that create or remove entities do nothing.
//
// Field meanings of the records as this code reads them: an object's name is `id`, its home
// position and owner are baseX/baseY/baseOwner and `right`/`bottom` are inclusive edges; a
// character's removed flag is deathOrMonsterfy, its corpse flag `spawned`, its death frame
// runtimeState and its death damage type damageType; a monster's corpse flag is `spawned`.
class SceneEntities {
public:
	SceneEntities(RoomSetupState &setup, Script *script, ResourceManager *resources, EntityManager *entities);

	// ---- finders: the first record of that name (ignoring case) or null ----
	static const ObjectRecord *findSceneObjectByName(const Common::Array<ObjectRecord> &objects, const Common::String &name);
	static ObjectRecord *findSceneObjectByName(Common::Array<ObjectRecord> &objects, const Common::String &name);
	static const RegionRecord *findSceneRegionByName(const Common::Array<RegionRecord> &regions, const Common::String &name);
	static const NpcRecord *findSceneNpcByName(const Common::Array<NpcRecord> &npcs, const Common::String &name);
	static const AnimRecord *findSceneAnimByName(const Common::Array<AnimRecord> &anims, const Common::String &name);
	static const MonsterRecord *findSceneMonsterByName(const Common::Array<MonsterRecord> &monsters, const Common::String &name);

	// ---- scene state ----
	// False when the palette cannot be loaded (the state is then half filled).
	static bool loadRoomSceneResources(const RoomSetupState &setup, ResourceManager &resources, SceneState &state);
	bool loadSceneResources(const RoomSetupState &setup, SceneState &state) const;
	static bool shouldDisplaySceneAnimation(const AnimRecord &anim);

	// ---- objects ----
	// From (x, y) to the inclusive edges, or empty when an edge is not beyond the position.
	static Common::Rect getSceneObjectBounds(const ObjectRecord &object);
	// The alternative sprite when there is one and the object left home or is carried.
	static Common::String resolveSceneObjectSpritePathLocal(const ObjectRecord &object);
	bool isInteractiveSceneHotspot(const ObjectRecord &object) const;
	int resolveSceneObjectClassLocal(const ObjectRecord &object, const Entity *entity) const;
	Entity *createSceneObjectEntity(const ObjectRecord &object, const Common::String &sprite, const Common::Rect &bounds);
	Entity *spawnSceneObjectEntityFromRecord(const ObjectRecord &object);
	void populateRoomObjects(const Common::Array<ObjectRecord> &objects);

	// ---- regions ----
	static Common::Rect getSceneRegionBounds(const RegionRecord &region);
	Entity *createSceneRegionEntity(const RegionRecord &region, const Common::Rect &rect, const Common::String &room);
	Entity *spawnSceneRegionEntityFromRecord(const RegionRecord &region);
	void populateRoomRegions();

	// ---- characters ----
	static bool shouldSpawnRoomNpcEntity(const NpcRecord &npc);
	static bool isRoomNpcCorpse(const NpcRecord &npc);
	static bool applyRoomNpcPlacement(Entity &entity, const NpcRecord &npc);
	static void configureRoomNpcAnimation(Entity &entity, const NpcRecord &npc, bool corpse);
	Entity *spawnSceneNpcEntityFromRecord(const NpcRecord &npc);
	void populateRoomNpcs();

	// ---- monsters ----
	static bool shouldSpawnRoomMonsterEntity(const MonsterRecord &monster);
	Entity *createSceneMonsterEntity(const MonsterRecord &monster);
	Entity *spawnSceneMonsterEntityFromRecord(const RoomSetupState &setup, const MonsterRecord &monster);
	void populateRoomMonsters();
	void restoreRoomMonsterAnimations();

	void removeSceneEntityByName(const Common::String &name);

	// ---- reconciliation and run-time sync ----
	// Brings the live entities in line with a fresh set-up and scene state: unchanged records
	// keep their entities, changed ones are rebuilt, vanished ones removed. Writes newSetup (an
	// animation that becomes shown restarts from frame 0). False when a character or monster
	// that must be rebuilt cannot be spawned; changes made so far stay.
	bool reconcileSceneEntitiesInPlace(const SceneState &old, RoomSetupState &newSetup, const SceneState &newScene);
	// Writes enabled regions, animation frames, monsters and timers back into the script.
	void syncCurrentRoomRuntimeState(const Common::Array<RegionRecord> &regions);
	bool isTimerMaterializedInCurrentRoom(const Common::String &name) const;
	// Applies changes of global timers to their live entities; without force, timers of this
	// room are left to reconciliation.
	void syncGlobalTimerEntities(const Common::Array<TimerRecord> &timers, bool force);

	// The comparisons of reconciliation.
	static bool sameRect(const Common::Rect &a, const Common::Rect &b);
	static bool sameObjectEntityState(const ObjectRecord &a, const ObjectRecord &b);
	static bool sameRegionEntityState(const RegionRecord &a, const RegionRecord &b);
	static bool sameNpcEntityState(const NpcRecord &a, const NpcRecord &b);
	static bool isNpcDeathQueuedOnly(const NpcRecord &old, const NpcRecord &fresh);
	static bool sameMonsterEntityState(const MonsterRecord &a, const MonsterRecord &b);
	static bool sameTimerEntityState(const TimerRecord &a, const TimerRecord &b);
	static bool sameAnimEntityState(const AnimRecord &a, const AnimRecord &b);

	RoomSetupState &getSetup() const { return _setup; }

private:
	void removeAbsentObjects(const Common::Array<ObjectRecord> &old, const Common::Array<ObjectRecord> &fresh);
	bool reconcileNpcs(const RoomSetupState &newSetup);
	bool reconcileMonsters(const RoomSetupState &newSetup);
	void reconcileAnims(RoomSetupState &newSetup);

	RoomSetupState &_setup;
	Script *_script;
	ResourceManager *_resources;
	EntityManager *_entities;
};

} // End of namespace Quorvaine

#endif
