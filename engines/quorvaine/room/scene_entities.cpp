/*
 * Turns a room's records into entities of the entity manager and keeps the two in step while the
 * room is up. The populate methods build entities from _setup, while reconcileSceneEntitiesInPlace
 * compares _setup and an old scene with their successors and replaces what changed. In the other
 * direction, syncCurrentRoomRuntimeState writes live values back into the script's run-time
 * tables. Record and entity are tied by name alone, ignoring case. The manager owns the entities,
 * so the pointers handled here are borrowed and end with a removal by name. Without a manager the
 * methods that would spawn or remove do nothing or return null.
 */
#include "quorvaine/room/scene_entities.h"

#include <math.h>

#include "common/debug.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/textconsole.h"

#include "quorvaine/graphics/art.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/monster.h"
#include "quorvaine/script/record_index.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Linear search that ignores case; the first record wins when a name occurs twice, and null means
// no match. The result points into the array, so it must not be kept past a change to that array.
template<class T>
const T *findByName(const Common::Array<T> &records, const Common::String &name) {
	for (uint32 i = 0; i < records.size(); i++)
		if (records[i].name.equalsIgnoreCase(name))
			return &records[i];
	return nullptr;
}

// Text for the monster log line. The values are matched whole, not as combined bits: 3 gives
// UNKNOWN, not a mix of 1 and 2.
const char *describeDamageType(int type) {
	switch (type) {
	case 1:
		return "BLUDGE";
	case 2:
		return "SLASH";
	case 4:
		return "PROJ";
	default:
		return "UNKNOWN";
	}
}

// The length test comes first because n is unsigned and the suffix starts at n - 3; a shorter path
// would put the start before the string. With "door.bm", n is 7 and the text from offset 4 is
// ".bm", which matches as case is ignored.
bool endsWithBm(const Common::String &path) {
	const uint32 n = path.size();
	if (n < 3)
		return false;
	return Common::String(path.c_str() + n - 3).equalsIgnoreCase(".BM");
}

// The near depth of an actor whose record depth lies floor(extent / 2) behind it.
float anchoredDepth(float depth, float extent) {
	// A negative extent counts as 0. Depth 100 with extent 15 gives 100 - floor(7.5) = 93.
	return depth - floorf(MAX(extent, 0.0f) * 0.5f);
}

} // End of anonymous namespace

// Tells reconcileNpcs to leave a body's entity standing even though the new set-up no longer lists
// the character. A record with a monsterfyTarget is excluded, and runtimeState must be a usable
// frame, so 0 or more.
bool isRetainedCurrentRoomNpcDeathRecord(const NpcRecord &npc) {
	// Taken out of play is !active: the script keeps a body as a visible, inactive record with
	// its death frame in runtimeState (deathOrMonsterfy is set only when nothing stays).
	return !npc.active && npc.monsterfyTarget.empty() && npc.damageType != 0 && npc.runtimeState >= 0;
}

SceneEntities::SceneEntities(RoomSetupState &setup, Script *script, ResourceManager *resources, EntityManager *entities)
	: _setup(setup), _script(script), _resources(resources), _entities(entities) {
	debugC(1, kRoomDebugRoom, "Quorvaine: created room scene runtime room='%s' entities=%d", setup.roomName.c_str(),
	       entities ? 1 : 0);
}

// ---- finders ----

const ObjectRecord *SceneEntities::findSceneObjectByName(const Common::Array<ObjectRecord> &objects,
                                                         const Common::String &name) {
	for (uint32 i = 0; i < objects.size(); i++)
		if (objects[i].id.equalsIgnoreCase(name))
			return &objects[i];
	return nullptr;
}

// Writable twin of the search above. Objects are matched by id, which is why findByName, which
// reads a name field, does not serve here. The owner is not compared, so the first object with the
// id is returned.
ObjectRecord *SceneEntities::findSceneObjectByName(Common::Array<ObjectRecord> &objects, const Common::String &name) {
	for (uint32 i = 0; i < objects.size(); i++)
		if (objects[i].id.equalsIgnoreCase(name))
			return &objects[i];
	return nullptr;
}

const RegionRecord *SceneEntities::findSceneRegionByName(const Common::Array<RegionRecord> &regions,
                                                         const Common::String &name) {
	return findByName(regions, name);
}

const NpcRecord *SceneEntities::findSceneNpcByName(const Common::Array<NpcRecord> &npcs, const Common::String &name) {
	return findByName(npcs, name);
}

const AnimRecord *SceneEntities::findSceneAnimByName(const Common::Array<AnimRecord> &anims, const Common::String &name) {
	return findByName(anims, name);
}

const MonsterRecord *SceneEntities::findSceneMonsterByName(const Common::Array<MonsterRecord> &monsters,
                                                           const Common::String &name) {
	return findByName(monsters, name);
}

// ---- scene state ----

bool SceneEntities::shouldDisplaySceneAnimation(const AnimRecord &anim) {
	// A stopped animation still counts as displayed while shown is set; reconcileAnims then keeps
	// its entity but leaves it disabled.
	return anim.animating || anim.shown;
}

// Builds the scene lists that reconcileSceneEntitiesInPlace later compares. A missing palette is
// the one failure: state then holds the set-up and brightness but no objects, animations or
// regions, so a caller must not show it.
bool SceneEntities::loadRoomSceneResources(const RoomSetupState &setup, ResourceManager &resources, SceneState &state) {
	state = SceneState();
	state.setup = setup;
	state.brightness = setup.brightness;
	Common::String problem;
	if (!Art::loadPaletteResource(resources, setup.palettePath, state.palette, &problem)) {
		// Said here, as this ends the room (and, for the first room, the game).
		warning("Quorvaine: unable to load the palette '%s' of room '%s': %s", setup.palettePath.c_str(),
		        setup.roomName.c_str(), problem.c_str());
		return false;
	}

	Common::Array<ObjectRecord> objects;
	// The owner and object pairs queued, ignoring case: one search per object through those
	// before it made a room with many objects quadratic.
	typedef Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> NameSet;
	Common::HashMap<Common::String, NameSet, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> queuedIds;
	// Room objects go first, so when both lists hold the same owner and id, the room's record is
	// kept and the active one is skipped.
	const Common::Array<ObjectRecord> *sources[2] = { &setup.roomObjects, &setup.activeObjects };
	const char *const sourceNames[2] = { "room", "active" };
	for (uint s = 0; s < 2; s++) {
		for (uint32 i = 0; i < sources[s]->size(); i++) {
			const ObjectRecord &o = (*sources[s])[i];
			const char *detail = "";
			// A hidden record is rejected before the duplicate test and is not entered in
			// queuedIds, so a visible record of the same owner and id further on can still be
			// queued.
			if (!o.visible) {
				detail = "visible=0";
			} else if (queuedIds[o.owner].contains(o.id)) {
				detail = "duplicate owner/object";
			}
			// An empty detail doubles as the verdict: a reason to skip is the same thing as not
			// being queued.
			const bool queued = !*detail;
			if (queued) {
				objects.push_back(o);
				queuedIds[o.owner][o.id] = true;
			}
			const Common::String resolved = resolveSceneObjectSpritePathLocal(o);
			const Common::Rect bounds = getSceneObjectBounds(o);
			debugC(3, kRoomDebugScene,
			       "Quorvaine: scene object %s source='%s' object='%s' owner='%s' visible=%d runtimeVisible=%d sprite='%s' alt='%s' resolved='%s' pos=(%d,%d,%d) bounds=(%d,%d)-(%d,%d) action='%s' detail='%s'",
			       queued ? "queued" : "skipped", sourceNames[s], o.id.c_str(), o.owner.c_str(), o.visible,
			       o.runtimeVisible, o.sprite.c_str(), o.alt.c_str(), resolved.c_str(), o.x, o.y, o.z, bounds.left,
			       bounds.top, bounds.right, bounds.bottom, o.action.c_str(), detail);
		}
	}
	state.objects = objects;
	// Animations are filtered here, but regions are copied whole, with disabled ones included.
	// Characters, monsters and timers stay in the set-up, which is where the reconciliation reads
	// them.
	for (uint32 i = 0; i < setup.roomAnims.size(); i++)
		if (shouldDisplaySceneAnimation(setup.roomAnims[i]))
			state.anims.push_back(setup.roomAnims[i]);
	state.regions = setup.roomRegions;
	debugC(2, kRoomDebugRoom,
	       "Quorvaine: room scene loaded room='%s' objects=%u anims=%u npcs=%u monsters=%u timers=%u regions=%u",
	       setup.roomName.c_str(), state.objects.size(), state.anims.size(), setup.roomNpcs.size(),
	       setup.roomMonsters.size(), setup.roomTimers.size(), state.regions.size());
	return true;
}

// Without a resource manager this fails before state is touched, unlike a palette failure, which
// leaves state partly filled.
bool SceneEntities::loadSceneResources(const RoomSetupState &setup, SceneState &state) const {
	if (!_resources)
		return false;
	return loadRoomSceneResources(setup, *_resources, state);
}

// ---- objects ----

Common::Rect SceneEntities::getSceneObjectBounds(const ObjectRecord &o) {
	if (o.x < o.right && o.y < o.bottom)
		return Common::Rect((int16)o.x, (int16)o.y, (int16)(o.right + 1), (int16)(o.bottom + 1));
	return Common::Rect();
}

// Picks alt once the object has left its home position or home owner, or while the inventory owns
// it; otherwise sprite is used. With baseX = 100 and x = 120 the object is away from home and
// shows alt. The separate inventory test covers an object whose base owner is already the
// inventory, which would otherwise count as at home.
Common::String SceneEntities::resolveSceneObjectSpritePathLocal(const ObjectRecord &o) {
	const bool atHome = o.x == o.baseX && o.y == o.baseY && o.owner.equalsIgnoreCase(o.baseOwner);
	if (!o.alt.empty() && (!atHome || o.owner.equalsIgnoreCase(Script::kInventoryOwnerName)))
		return o.alt;
	return o.sprite;
}

// The record's own flags are tried first, and the script is asked last. Without a script, an
// object with neither flag nor action counts as passive. Inspect text makes an object interactive
// when it resolves to something not empty.
bool SceneEntities::isInteractiveSceneHotspot(const ObjectRecord &o) const {
	if (o.operatable || !o.action.empty())
		return true;
	if (!_script)
		return false;
	if (_script->isPickupObject(o))
		return true;
	ResolvedText text;
	return _script->resolveObjectInspectText(o, text) && !text.displayText.empty();
}

// A null e stands for an entity without frames, which is then classed as a hotspot; the caller
// passes null on purpose in that case.
int SceneEntities::resolveSceneObjectClassLocal(const ObjectRecord &o, const Entity *e) const {
	if (!e)
		return isInteractiveSceneHotspot(o) ? kEntityClassInteractiveHotspot : kEntityClassPassiveHotspot;
	if (!_setup.backgroundObjectId.empty() && o.id.equalsIgnoreCase(_setup.backgroundObjectId))
		return kEntityClassBackdrop;
	// A picture of full screen size whose home position is the origin is a backdrop even if the
	// set-up names no background object. The home position is tested, not the current one.
	if (o.baseX == 0 && o.baseY == 0 && e->getBoundsWidth() == 640 && e->getBoundsHeight() == 480)
		return kEntityClassBackdrop;
	return kEntityClassObject;
}

// Shared by the room population and the reconciliation, so both give an object the same class,
// anchor and depth.
Entity *SceneEntities::createSceneObjectEntity(const ObjectRecord &o, const Common::String &sprite,
                                               const Common::Rect &bounds) {
	if (!_entities)
		return nullptr;
	Entity *e = nullptr;
	// A .BM path decides for the bitmap route. If that spawn fails there is no fall back to a
	// hotspot, even when bounds is usable; the hotspot is for objects whose resolved path is empty
	// or of another kind.
	if (!sprite.empty() && endsWithBm(sprite))
		e = _entities->spawnSceneBitmapEntity(o.id, sprite, Common::Point((int16)o.x, (int16)o.y), (float)o.z);
	else if (!bounds.isEmpty())
		e = _entities->spawnSceneHotspotEntity(o.id, bounds, (float)o.z);
	if (!e)
		return nullptr;
	// The class has to be set after the spawn, as it depends on whether the entity got frames and
	// on their size.
	e->setClassId(resolveSceneObjectClassLocal(o, e->hasFrames() ? e : nullptr));
	e->setAnchorMode(kEntityAnchorTopLeft);
	e->setZExtent((float)o.depthExtent);
	return e;
}

// Makes one object for the reconciliation, whose caller has already removed the old entity of that
// id. Null is an ordinary result for an object with neither picture nor area.
Entity *SceneEntities::spawnSceneObjectEntityFromRecord(const ObjectRecord &o) {
	if (!_entities)
		return nullptr;
	const Common::String sprite = resolveSceneObjectSpritePathLocal(o);
	Entity *e = createSceneObjectEntity(o, sprite, getSceneObjectBounds(o));
	if (e)
		debugC(3, kRoomDebugRoom, "Quorvaine: scene object spawned object='%s' sprite='%s' class=0x%x", o.id.c_str(),
		       sprite.c_str(), (uint)e->getClassId());
	return e;
}

// A record that yields no entity is logged and passed over, so one bad object does not hold up the
// rest of the room.
void SceneEntities::populateRoomObjects(const Common::Array<ObjectRecord> &objects) {
	if (!_entities)
		return;
	for (uint32 i = 0; i < objects.size(); i++) {
		const ObjectRecord &o = objects[i];
		const Common::String sprite = resolveSceneObjectSpritePathLocal(o);
		const Common::Rect bounds = getSceneObjectBounds(o);
		Entity *e = createSceneObjectEntity(o, sprite, bounds);
		if (e) {
			const Common::Rect r = e->getFrameRect();
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: scene entity spawned room='%s' object='%s' type='%s' class=0x%x pos=(%d,%d,z=%.2f) rect=(%d,%d)-(%d,%d) sprite='%s' action='%s' operatable=%d ident='%s'",
			       _setup.roomName.c_str(), o.id.c_str(), e->hasFrames() ? "bitmap" : "hotspot", (uint)e->getClassId(),
			       e->getX(), e->getY(), e->getZ(), r.left, r.top, r.right, r.bottom, sprite.c_str(), o.action.c_str(),
			       o.operatable, o.ident.c_str());
		} else {
			// Repeats the test that createSceneObjectEntity uses to choose the bitmap route, so
			// the two must change together for the logged reason to stay true.
			const char *reason = sprite.empty() || !endsWithBm(sprite) ? "no_bitmap_and_no_hotspot_bounds" : "spawn_failed";
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: scene entity skipped room='%s' object='%s' resolved='%s' bounds=(%d,%d)-(%d,%d) reason='%s'",
			       _setup.roomName.c_str(), o.id.c_str(), sprite.c_str(), bounds.left, bounds.top, bounds.right,
			       bounds.bottom, reason);
			debug(1, "Quorvaine: unable to spawn room object entity '%s' from '%s'", o.id.c_str(), sprite.c_str());
		}
	}
}

// ---- regions ----

Common::Rect SceneEntities::getSceneRegionBounds(const RegionRecord &r) {
	if (r.left < r.right && r.top < r.bottom)
		return Common::Rect((int16)r.left, (int16)r.top, (int16)r.right, (int16)r.bottom);
	return Common::Rect();
}

Entity *SceneEntities::createSceneRegionEntity(const RegionRecord &r, const Common::Rect &rect,
                                               const Common::String &room) {
	if (!_entities)
		return nullptr;
	// The region's near depth is zMin and its thickness is zMax - zMin, held at 0 or more: 20 to
	// 50 gives depth 20 and extent 30, while 50 to 20 gives extent 0.
	Entity *e = _entities->spawnSceneHotspotEntity(r.name, rect, (float)r.zMin);
	if (!e)
		return nullptr;
	e->setClassId(kEntityClassRegion);
	e->setAnchorMode(kEntityAnchorTopLeft);
	e->setZExtent((float)MAX<int32>(0, r.zMax - r.zMin));
	// A region that is not clickable still gets its entity, but hit tests pass it by.
	if (!r.clickable)
		e->setHitTestMode(kEntityHitNone);
	debugC(1, kRoomDebugRoom,
	       "Quorvaine: scene region spawned room='%s' region='%s' class=0x%x bounds=(%d,%d)-(%d,%d) z=[%d,%d] facing=%d cursor=%d action='%s'",
	       room.c_str(), r.name.c_str(), (uint)e->getClassId(), rect.left, rect.top, rect.right, rect.bottom, r.zMin,
	       r.zMax, r.facing, r.clickable, r.action.c_str());
	return e;
}

// Unlike populateRoomRegions, this logs the region's own room instead of the set-up's.
Entity *SceneEntities::spawnSceneRegionEntityFromRecord(const RegionRecord &r) {
	const Common::Rect rect = getSceneRegionBounds(r);
	if (!_entities || rect.isEmpty())
		return nullptr;
	return createSceneRegionEntity(r, rect, r.room);
}

void SceneEntities::populateRoomRegions() {
	if (!_entities)
		return;
	for (uint32 i = 0; i < _setup.roomRegions.size(); i++) {
		const RegionRecord &r = _setup.roomRegions[i];
		const Common::Rect rect = getSceneRegionBounds(r);
		if (rect.isEmpty())
			continue;
		if (!createSceneRegionEntity(r, rect, _setup.roomName))
			debugC(1, kRoomDebugRoom, "Quorvaine: scene region skipped room='%s' region='%s' bounds=(%d,%d)-(%d,%d) z=[%d,%d]",
			       _setup.roomName.c_str(), r.name.c_str(), rect.left, rect.top, rect.right, rect.bottom, r.zMin, r.zMax);
	}
}

// ---- characters ----

bool SceneEntities::shouldSpawnRoomNpcEntity(const NpcRecord &n) {
	// A body kept on screen passes this test, since it is visible and has deathOrMonsterfy clear;
	// isRoomNpcCorpse then tells it from a living character.
	return n.visible && !n.deathOrMonsterfy;
}

// Requires runtimeState to be 0 or more, and configureRoomNpcAnimation depends on that when it
// uses the value as a frame number.
bool SceneEntities::isRoomNpcCorpse(const NpcRecord &n) {
	return !n.active && n.spawned && n.damageType != 0 && n.runtimeState >= 0;
}

// Turns the record's foot point (bottom centre of the frame) into the top left corner the anchor
// mode expects. With x = 320, y = 400, a 60 by 120 frame and offsets 5 and 0, the corner is 320 -
// 5 - 30 = 285 and 400 - 120 = 280. The Z extent must be set beforehand, as the depth is derived
// from it. Without frame metrics the entity is left unmoved and false is returned.
bool SceneEntities::applyRoomNpcPlacement(Entity &e, const NpcRecord &n) {
	int w = 0, h = 0, ox = 0, oy = 0;
	if (!e.getCurrentFrameMetrics(w, h, ox, oy))
		return false;
	e.setAnchorMode(kEntityAnchorTopLeft);
	// The sums are done in 64 bits, so an extreme coordinate cannot overflow before
	// placedCoordinate receives it.
	e.setPosition(placedCoordinate((int64)n.x - ox - w / 2), placedCoordinate((int64)n.y - h - oy),
	              anchoredDepth((float)n.z, e.getZExtent()));
	return true;
}

void SceneEntities::configureRoomNpcAnimation(Entity &e, const NpcRecord &n, bool corpse) {
	// A body is frozen on its death frame: the range is that single frame, the rate is 0 and
	// playback is off. The frame is capped at the last one the model has, so a runtimeState of 30
	// in a model ending at frame 24 shows frame 24.
	if (corpse) {
		const int f = MIN<int>(e.getLastFrame(), n.runtimeState);
		e.setAnimationFrameRange(f, f, false);
		e.setAnimationRate(0);
		e.setCurrentFrame(f, false);
		e.setAnimationEnabled(false);
	} else {
		// The living loop from frame 0 and stop at kRoomNpcAmbientLastFrame, or earlier if the
		// model has fewer frames.
		e.setAnimationFrameRange(0, MIN(e.getLastFrame(), kRoomNpcAmbientLastFrame), true);
	}
}

// Spawns one character for reconcileNpcs, which takes null as a reason to stop. Any earlier entity
// of the name must be gone by then, because the failure path below removes by name.
Entity *SceneEntities::spawnSceneNpcEntityFromRecord(const NpcRecord &n) {
	if (!_entities || !shouldSpawnRoomNpcEntity(n))
		return nullptr;
	Entity *e = _entities->spawnSceneActorEntity(n.name, n.model, Common::Point((int16)n.x, (int16)n.y), (float)n.z, 0);
	if (!e)
		return nullptr;
	const bool corpse = isRoomNpcCorpse(n);
	e->setClassId(kEntityClassNpc);
	e->setZExtent(kNativeNpcMonsterZExtent);
	e->setHitTestMode(corpse ? kEntityHitNone : kEntityHitOpaquePixel);
	e->setVisible(true);
	// Placement is measured on the frame the actor was spawned with, so it comes before
	// configureRoomNpcAnimation moves a body to its death frame. If it fails, the half-made entity
	// is removed, so null also means nothing was left behind in the scene.
	if (!applyRoomNpcPlacement(*e, n)) {
		removeSceneEntityByName(n.name);
		return nullptr;
	}
	configureRoomNpcAnimation(*e, n, corpse);
	// Skipped for a body, because setting the rate from frameDelay would undo the 0 that
	// configureRoomNpcAnimation gave it.
	if (!corpse)
		e->setAnimationRate(MAX<int32>(n.frameDelay, 0));
	// Placement changed the depth after the spawn had put the entity in the scene list, so it is
	// inserted again to take its proper place.
	_entities->reinsertSceneEntity(e);
	return e;
}

// More lenient than spawnSceneNpcEntityFromRecord: a character that cannot be placed is logged and
// stays where the spawn put it, and a failed spawn moves on to the next record.
void SceneEntities::populateRoomNpcs() {
	if (!_entities)
		return;
	for (uint32 i = 0; i < _setup.roomNpcs.size(); i++) {
		const NpcRecord &n = _setup.roomNpcs[i];
		Entity *e = _entities->spawnSceneActorEntity(n.name, n.model, Common::Point((int16)n.x, (int16)n.y), (float)n.z, 0);
		if (!e) {
			debug(1, "Quorvaine: unable to spawn room npc entity '%s' from '%s'", n.name.c_str(), n.model.c_str());
			continue;
		}
		const bool corpse = isRoomNpcCorpse(n);
		e->setClassId(kEntityClassNpc);
		e->setZExtent(kNativeNpcMonsterZExtent);
		e->setHitTestMode(corpse ? kEntityHitNone : kEntityHitOpaquePixel);
		if (!applyRoomNpcPlacement(*e, n))
			debug(1, "Quorvaine: unable to apply room npc placement for '%s'", n.name.c_str());
		configureRoomNpcAnimation(*e, n, corpse);
		// A frameDelay of 0 or less leaves the rate from the spawn alone here.
		if (!corpse && n.frameDelay > 0)
			e->setAnimationRate(n.frameDelay);
		_entities->reinsertSceneEntity(e);
		debugC(1, kRoomDebugRoom,
		       "Quorvaine: scene npc spawned room='%s' npc='%s' class=0x%x pos=(%d,%d,z=%.2f) frame_delay=%d model='%s' active=%d visible=%d",
		       _setup.roomName.c_str(), n.name.c_str(), (uint)e->getClassId(), e->getX(), e->getY(), e->getZ(),
		       n.frameDelay, n.model.c_str(), n.active, n.visible);
	}
}

// ---- monsters ----

bool SceneEntities::shouldSpawnRoomMonsterEntity(const MonsterRecord &m) {
	return m.visible;
}

// Common part of both monster paths; the caller still has to place the entity and insert it again.
// The facing picks the frame to spawn with, and applyAnimation then sets the playback from the
// record. Hit tests are off for monsters, and visibility follows the record.
Entity *SceneEntities::createSceneMonsterEntity(const MonsterRecord &m) {
	if (!_entities)
		return nullptr;
	Entity *e = _entities->spawnSceneActorEntity(m.name, m.model, Common::Point((int16)m.x, (int16)m.y), (float)m.z,
	                                             Monster::resolveFacingFrame(m.facing));
	if (!e)
		return nullptr;
	e->setClassId(kEntityClassMonster);
	e->setZExtent(kNativeNpcMonsterZExtent);
	e->setHitTestMode(kEntityHitNone);
	e->setVisible(m.visible);
	Monster::applyAnimation(*e, m);
	return e;
}

// The set-up is a parameter because reconcileMonsters places monsters by the new one while _setup
// still holds the old. As with characters, a failed placement removes the entity again.
Entity *SceneEntities::spawnSceneMonsterEntityFromRecord(const RoomSetupState &setup, const MonsterRecord &m) {
	if (!_entities || !shouldSpawnRoomMonsterEntity(m))
		return nullptr;
	Entity *e = createSceneMonsterEntity(m);
	if (!e)
		return nullptr;
	if (!applyRoomActorPlacement(setup, *e, m.x, m.y, (float)m.z, nullptr)) {
		removeSceneEntityByName(m.name);
		return nullptr;
	}
	_entities->reinsertSceneEntity(e);
	return e;
}

// Hidden monsters get an entity here too, set invisible by createSceneMonsterEntity, whereas the
// reconciliation gives an entity just to visible ones.
void SceneEntities::populateRoomMonsters() {
	if (!_entities)
		return;
	for (uint32 i = 0; i < _setup.roomMonsters.size(); i++) {
		const MonsterRecord &m = _setup.roomMonsters[i];
		Entity *e = createSceneMonsterEntity(m);
		if (!e) {
			debug(1, "Quorvaine: unable to spawn room monster entity '%s' from '%s'", m.name.c_str(), m.model.c_str());
			continue;
		}
		if (!applyRoomActorPlacement(_setup, *e, m.x, m.y, (float)m.z, nullptr))
			debug(1, "Quorvaine: unable to apply room monster placement for '%s'", m.name.c_str());
		_entities->reinsertSceneEntity(e);
		debugC(1, kRoomDebugRoom,
		       "Quorvaine: scene monster spawned room='%s' monster='%s' class=0x%x pos=(%d,%d,z=%.2f) facing=%d hp=%d/%d damage=%d engage=%d damage_type='%s' model='%s' active=%d visible=%d",
		       _setup.roomName.c_str(), m.name.c_str(), (uint)e->getClassId(), e->getX(), e->getY(), e->getZ(), m.facing,
		       m.hp, m.maxHp, m.damage, m.engage, describeDamageType(m.damageType), m.model.c_str(), m.active, m.visible);
	}
}

// Applies the records in _setup to the live monsters once more without respawning them; a monster
// whose entity is gone is skipped.
void SceneEntities::restoreRoomMonsterAnimations() {
	if (!_entities)
		return;
	for (uint32 i = 0; i < _setup.roomMonsters.size(); i++) {
		Entity *e = _entities->findSceneEntityByName(_setup.roomMonsters[i].name);
		if (e)
			Monster::applyAnimation(*e, _setup.roomMonsters[i]);
	}
}

void SceneEntities::removeSceneEntityByName(const Common::String &name) {
	if (!_entities)
		return;
	_entities->destroySceneEntityByName(name);
}

// ---- comparisons ----

bool SceneEntities::sameRect(const Common::Rect &a, const Common::Rect &b) {
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Compares the sprite in use, not sprite and alt apart, so a new alt on an object still showing
// sprite does not force a respawn. A field that affects how the entity is built must be listed
// here, or a change to it would leave the old entity standing.
bool SceneEntities::sameObjectEntityState(const ObjectRecord &a, const ObjectRecord &b) {
	return a.x == b.x && a.y == b.y && a.z == b.z && a.depthExtent == b.depthExtent && a.operatable == b.operatable &&
	       a.visible == b.visible && a.runtimeVisible == b.runtimeVisible && a.action.equalsIgnoreCase(b.action) &&
	       a.ident.equalsIgnoreCase(b.ident) && a.label.equalsIgnoreCase(b.label) && a.owner.equalsIgnoreCase(b.owner) &&
	       resolveSceneObjectSpritePathLocal(a).equalsIgnoreCase(resolveSceneObjectSpritePathLocal(b)) &&
	       sameRect(getSceneObjectBounds(a), getSceneObjectBounds(b));
}

bool SceneEntities::sameRegionEntityState(const RegionRecord &a, const RegionRecord &b) {
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.zMin == b.zMin &&
	       a.zMax == b.zMax && a.enabled == b.enabled && a.clickable == b.clickable && a.facing == b.facing &&
	       a.action.equalsIgnoreCase(b.action);
}

// The damage type counts as a difference, so a fresh fatal hit would fail this test;
// isNpcDeathQueuedOnly makes the exception for it.
bool SceneEntities::sameNpcEntityState(const NpcRecord &a, const NpcRecord &b) {
	return a.x == b.x && a.y == b.y && a.z == b.z && a.frameDelay == b.frameDelay && a.active == b.active &&
	       a.visible == b.visible && a.spawned == b.spawned && a.runtimeState == b.runtimeState &&
	       a.damageType == b.damageType && a.deathOrMonsterfy == b.deathOrMonsterfy && a.model.equalsIgnoreCase(b.model);
}

// True when the sole step between the records is damageType going from 0 to some other value on a
// visible, active character whose death has not begun. The entity is then kept, as a respawn would
// swap the playing actor for a new one. The order matters: o is the old record and n the new.
bool SceneEntities::isNpcDeathQueuedOnly(const NpcRecord &o, const NpcRecord &n) {
	const bool clear = !o.spawned && o.runtimeState < 0 && !o.deathOrMonsterfy && !n.spawned && n.runtimeState < 0 &&
	                   !n.deathOrMonsterfy;
	return o.x == n.x && o.y == n.y && o.z == n.z && o.frameDelay == n.frameDelay && o.active && n.active && o.visible &&
	       n.visible && clear && o.damageType == 0 && n.damageType != 0 && o.model.equalsIgnoreCase(n.model);
}

// Health, damage and engage are left out on purpose of the test: a monster going from 40 to 25 hp
// keeps its entity and its place in the animation.
bool SceneEntities::sameMonsterEntityState(const MonsterRecord &a, const MonsterRecord &b) {
	return a.x == b.x && a.y == b.y && a.z == b.z && a.facing == b.facing && a.active == b.active &&
	       a.visible == b.visible && a.spawned == b.spawned && a.runtimeState == b.runtimeState &&
	       a.model.equalsIgnoreCase(b.model);
}

// The current value is compared too, so a timer whose count was changed in the record is respawned
// with the new count.
bool SceneEntities::sameTimerEntityState(const TimerRecord &a, const TimerRecord &b) {
	return a.initial == b.initial && a.current == b.current && a.enabled == b.enabled && a.loop == b.loop &&
	       a.global == b.global;
}

// Neither animating, shown nor resumeFrame is compared, because reconcileAnims applies those to
// the live entity without a respawn.
bool SceneEntities::sameAnimEntityState(const AnimRecord &a, const AnimRecord &b) {
	return a.path.equalsIgnoreCase(b.path) && a.x == b.x && a.y == b.y && a.z == b.z && a.rate == b.rate &&
	       a.looping == b.looping && a.pingPong == b.pingPong && a.backwards == b.backwards;
}

// ---- reconciliation ----

bool SceneEntities::reconcileSceneEntitiesInPlace(const SceneState &old, RoomSetupState &newSetup,
                                                  const SceneState &newScene) {
	// 1. Objects.
	for (uint32 i = 0; i < old.objects.size(); i++)
		if (!findSceneObjectByName(newScene.objects, old.objects[i].id))
			removeSceneEntityByName(old.objects[i].id);
	// An unchanged object keeps its entity. A changed one is removed before the spawn, so that two
	// entities of one name do not stand side by side. A null spawn is accepted, as an object may
	// have nothing to show.
	for (uint32 i = 0; i < newScene.objects.size(); i++) {
		const ObjectRecord &n = newScene.objects[i];
		const ObjectRecord *o = findSceneObjectByName(old.objects, n.id);
		if (!o || !sameObjectEntityState(*o, n)) {
			removeSceneEntityByName(n.id);
			spawnSceneObjectEntityFromRecord(n);
		}
	}

	// 2. Regions.
	for (uint32 i = 0; i < old.regions.size(); i++)
		if (!findSceneRegionByName(newScene.regions, old.regions[i].name))
			removeSceneEntityByName(old.regions[i].name);
	for (uint32 i = 0; i < newScene.regions.size(); i++) {
		const RegionRecord &n = newScene.regions[i];
		const RegionRecord *o = findSceneRegionByName(old.regions, n.name);
		if (!o || !sameRegionEntityState(*o, n)) {
			removeSceneEntityByName(n.name);
			spawnSceneRegionEntityFromRecord(n);
		}
	}

	// 3. Timers of this room; global timers carried over from other rooms are not listed in
	// the old set-up and stay as they are.
	for (uint32 i = 0; i < _setup.roomTimers.size(); i++)
		if (!findByName(newSetup.roomTimers, _setup.roomTimers[i].name))
			removeSceneEntityByName(_setup.roomTimers[i].name);
	for (uint32 i = 0; i < newSetup.roomTimers.size(); i++) {
		const TimerRecord &n = newSetup.roomTimers[i];
		const TimerRecord *o = findByName(_setup.roomTimers, n.name);
		// An equal timer is left running, so its live count is not set back to the value in the
		// record.
		if (o && sameTimerEntityState(*o, n))
			continue;
		removeSceneEntityByName(n.name);
		if (_entities)
			_entities->spawnSceneTimerEntity(n.name, n.initial, n.current, n.enabled, n.loop, n.global);
	}

	// 4. Animations.
	reconcileAnims(newSetup);

	// 5 and 6. Characters and monsters; a spawn failure stops here.
	if (!reconcileNpcs(newSetup))
		return false;
	return reconcileMonsters(newSetup);
}

// Takes a writable set-up because it resets resumeFrame in the new records.
void SceneEntities::reconcileAnims(RoomSetupState &newSetup) {
	for (uint32 i = 0; i < newSetup.roomAnims.size(); i++) {
		AnimRecord &a = newSetup.roomAnims[i];
		const AnimRecord *o = findByName(_setup.roomAnims, a.name);
		const bool shownBefore = o && shouldDisplaySceneAnimation(*o);
		const bool shown = shouldDisplaySceneAnimation(a);
		// An animation that was hidden or absent before starts from the beginning, whatever frame
		// its record had stored.
		if (shown && !shownBefore)
			a.resumeFrame = 0;
		Entity *e = _entities ? _entities->findSceneEntityByName(a.name) : nullptr;
		if (!shown) {
			removeSceneEntityByName(a.name);
			continue;
		}
		// A new path, position, rate or play mode needs a fresh entity, as does a displayed
		// animation whose entity is missing.
		if (!e || !o || !sameAnimEntityState(a, *o)) {
			removeSceneEntityByName(a.name);
			if (_entities)
				_entities->spawnSceneAnimationEntity(a.name, a.path, Common::Point((int16)a.x, (int16)a.y), (float)a.z,
				                                     a.rate, a.animating, true, a.looping, a.backwards, a.pingPong,
				                                     a.resumeFrame);
			continue;
		}
		// Read before setPosition overwrites it, for the comparison that decides on reinsertion
		// below.
		const float previousDepth = e->getZ();
		const float depth = anchoredDepth((float)a.z, e->getZExtent());
		// The records agree at this point, but the live entity may have drifted from them, so the
		// values are set again.
		e->setPosition(a.x, a.y, depth);
		e->setLooping(a.looping);
		e->setPingPong(a.pingPong);
		e->setPlayBackwards(a.backwards);
		e->setAnimationRate(a.rate);
		e->setVisible(true);
		// The stored frame is applied just when a stopped animation starts again; one already
		// running keeps its frame, and a negative resumeFrame leaves the frame alone. This has to
		// come before setAnimationEnabled, which would change the state being tested.
		if (a.animating && a.resumeFrame >= 0 && !e->isAnimationEnabled())
			e->setCurrentFrame(a.resumeFrame, false);
		e->setAnimationEnabled(a.animating);
		// Insertion again is needed when the depth moved, and skipped otherwise.
		if (depth != previousDepth)
			_entities->reinsertSceneEntity(e);
	}
	for (uint32 i = 0; i < _setup.roomAnims.size(); i++)
		if (!findByName(newSetup.roomAnims, _setup.roomAnims[i].name))
			removeSceneEntityByName(_setup.roomAnims[i].name);
}

// Two passes: the first removes entities whose record is gone, hidden or changed, the second
// spawns what is then missing. Without a manager the spawn yields null, so a character due to be
// shown makes this return false.
bool SceneEntities::reconcileNpcs(const RoomSetupState &newSetup) {
	for (uint32 i = 0; i < _setup.roomNpcs.size(); i++) {
		const NpcRecord &o = _setup.roomNpcs[i];
		const NpcRecord *n = findByName(newSetup.roomNpcs, o.name);
		const Entity *e = _entities ? _entities->findSceneEntityByName(o.name) : nullptr;
		// The body outlives its record: it stays when the new set-up has dropped the character,
		// provided its entity still exists.
		if (!n && isRetainedCurrentRoomNpcDeathRecord(o) && e) {
			debugC(1, kRoomDebugCombat, "Quorvaine: retained current-room npc death entity npc='%s' damage_type=%d frame=%d",
			       o.name.c_str(), o.damageType, o.runtimeState);
			continue;
		}
		if (n && shouldSpawnRoomNpcEntity(*n) && (sameNpcEntityState(o, *n) || isNpcDeathQueuedOnly(o, *n)))
			continue;
		removeSceneEntityByName(o.name);
	}
	for (uint32 i = 0; i < newSetup.roomNpcs.size(); i++) {
		const NpcRecord &n = newSetup.roomNpcs[i];
		if (!shouldSpawnRoomNpcEntity(n))
			continue;
		const Entity *e = _entities ? _entities->findSceneEntityByName(n.name) : nullptr;
		const NpcRecord *o = findByName(_setup.roomNpcs, n.name);
		// The entity is looked up after the first pass, so an unchanged record whose entity has
		// vanished is spawned anew instead of being taken as done.
		if (e && o && (isNpcDeathQueuedOnly(*o, n) || sameNpcEntityState(*o, n)))
			continue;
		removeSceneEntityByName(n.name);
		if (!spawnSceneNpcEntityFromRecord(n)) {
			debugC(1, kRoomDebugRoom, "Quorvaine: scene reconciliation stopped room='%s' npc='%s'",
			       _setup.roomName.c_str(), n.name.c_str());
			return false;
		}
	}
	return true;
}

// Same two passes as for characters, but without an exception for bodies: a monster missing from
// the new set-up loses its entity.
bool SceneEntities::reconcileMonsters(const RoomSetupState &newSetup) {
	for (uint32 i = 0; i < _setup.roomMonsters.size(); i++) {
		const MonsterRecord &o = _setup.roomMonsters[i];
		const MonsterRecord *n = findByName(newSetup.roomMonsters, o.name);
		if (n && shouldSpawnRoomMonsterEntity(*n) && sameMonsterEntityState(o, *n))
			continue;
		removeSceneEntityByName(o.name);
	}
	for (uint32 i = 0; i < newSetup.roomMonsters.size(); i++) {
		const MonsterRecord &n = newSetup.roomMonsters[i];
		if (!shouldSpawnRoomMonsterEntity(n))
			continue;
		const Entity *e = _entities ? _entities->findSceneEntityByName(n.name) : nullptr;
		const MonsterRecord *o = findByName(_setup.roomMonsters, n.name);
		if (e && o && sameMonsterEntityState(*o, n))
			continue;
		removeSceneEntityByName(n.name);
		if (!spawnSceneMonsterEntityFromRecord(newSetup, n)) {
			debugC(1, kRoomDebugRoom, "Quorvaine: scene reconciliation stopped room='%s' monster='%s'",
			       _setup.roomName.c_str(), n.name.c_str());
			return false;
		}
	}
	return true;
}

// ---- run-time sync ----

void SceneEntities::syncCurrentRoomRuntimeState(const Common::Array<RegionRecord> &regions) {
	if (!_script)
		return;
	// Every frame: each table is indexed once, as a room may hold very many records.
	// The script's run-time tables (its getRegions and getTimers give the loaded tables).
	const RecordsByName<const RegionRecord> shownRegions(regions);
	const RecordsByName<RegionRecord> runtimeRegions(_script->runtimeRegions);
	for (uint32 i = 0; i < _script->runtimeRegions.size(); i++) {
		const RegionRecord &r = _script->runtimeRegions[i];
		if (!r.room.equalsIgnoreCase(_setup.roomName))
			continue;
		// The first record of the name takes the state, as a lookup by name finds it.
		if (RegionRecord *first = runtimeRegions.first(r.name))
			first->enabled = shownRegions.first(r.name) != nullptr;
	}
	// The first scene entity of each name, found once.
	Common::HashMap<Common::String, const Entity *, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> firstByName;
	if (_entities) {
		const Common::Array<Common::ScopedPtr<Entity>> &list = _entities->getSceneEntities();
		// Walks from the back so that the entry nearest the front is written last and wins. For a
		// list A, B, A the map ends with the A at index 0, as a search from the front would find
		// it. The pointers are borrowed, so the entity list must stay unchanged until this method
		// ends.
		for (uint32 i = list.size(); i-- > 0;)
			firstByName.setVal(list[i]->getName(), list[i].get());
	}
	if (_entities) {
		const RecordsByName<AnimRecord> runtimeAnims(_script->runtimeAnims);
		for (uint32 i = 0; i < _setup.roomAnims.size(); i++) {
			const AnimRecord &a = _setup.roomAnims[i];
			const Entity *e = firstByName.getValOrDefault(a.name, nullptr);
			// Whether it runs and at which frame come from the entity; shown comes from the
			// set-up. An animation without an entity leaves its run-time record as it was.
			AnimRecord *runtime = e ? runtimeAnims.first(a.name) : nullptr;
			if (runtime)
				Script::syncRuntimeAnimState(*runtime, e->isAnimationEnabled(), a.shown, e->getCurrentFrame());
		}
	}
	const RecordsByName<MonsterRecord> runtimeMonsters(_script->runtimeMonsters);
	for (uint32 i = 0; i < _setup.roomMonsters.size(); i++) {
		const MonsterRecord &m = _setup.roomMonsters[i];
		const Common::Array<MonsterRecord *> *named = runtimeMonsters.all(m.name);
		for (uint32 k = 0; named && k < named->size(); k++) {
			// Several monsters may share a name, so the identity test picks the right record among
			// them. The whole record is then overwritten from the set-up, and the break limits
			// that to one.
			if (Script::matchesMonsterIdentity(*(*named)[k], m)) {
				*(*named)[k] = m;
				break;
			}
		}
	}
	if (_entities) {
		for (uint32 i = 0; i < _script->runtimeTimers.size(); i++) {
			const Entity *e = firstByName.getValOrDefault(_script->runtimeTimers[i].name, nullptr);
			// Entities of different kinds share the name lookup, so the class is checked before
			// timer values are read.
			if (!e || e->getClassId() != kEntityClassTimer)
				continue;
			// A name given twice is the first record of it.
			TimerRecord *r = _script->findRuntimeTimer(_script->runtimeTimers[i].name);
			if (!r)
				continue;
			r->current = e->getTimerCurrentValue();
			r->enabled = e->isTimerEnabled();
			r->loop = e->isTimerLooping();
			r->global = e->isTimerGlobal();
		}
	}
}

bool SceneEntities::isTimerMaterializedInCurrentRoom(const Common::String &name) const {
	return findByName(_setup.roomTimers, name) != nullptr;
}

// Brings live global timers into line with the script's run-time records; the list passed in
// mainly says which names to look at. Timers that are not global are skipped.
void SceneEntities::syncGlobalTimerEntities(const Common::Array<TimerRecord> &timers, bool force) {
	if (!_script || !_entities || timers.empty())
		return;
	for (uint32 i = 0; i < timers.size(); i++) {
		const TimerRecord &t = timers[i];
		const TimerRecord *found = _script->findRuntimeTimerRecord(t.name);
		if (!found || !found->global)
			continue;
		// A copy, so the values logged after syncRuntimeTimerRecord do not hang on the table entry
		// staying where found points.
		const TimerRecord r = *found;
		// Timers listed in the room's own set-up are left to the reconciliation unless force is
		// set.
		if (!force && isTimerMaterializedInCurrentRoom(t.name))
			continue;
		Entity *e = _entities->findSceneEntityByName(t.name);
		if (e && e->getClassId() != kEntityClassTimer)
			continue;
		if (e) {
			// A difference in the current count alone does not trigger an update, so a running
			// timer keeps its own count: live 12 against a recorded 15 stays 12. If enabled
			// differs as well, the timer is configured again and takes the 15.
			if (e->getTimerInitialValue() != r.initial || e->isTimerEnabled() != r.enabled ||
			    e->isTimerLooping() != r.loop || e->isTimerGlobal() != r.global) {
				_entities->configureSceneTimerEntity(*e, r.initial, r.current, r.enabled, r.loop, r.global);
				debugC(1, kRoomDebugRoom,
				       "Quorvaine: global timer synced current_room='%s' timer='%s' owner_room='%s' current=%d initial=%d enabled=%d loop=%d",
				       _setup.roomName.c_str(), t.name.c_str(), r.room.c_str(), r.current, r.initial, r.enabled, r.loop);
			}
		} else {
			// No entity is spawned for a global timer that has none; the caller's record is handed
			// to the script instead.
			_script->syncRuntimeTimerRecord(t);
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: global timer mutation ignored current_room='%s' timer='%s' owner_room='%s' reason='missing live timer entity'",
			       _setup.roomName.c_str(), t.name.c_str(), r.room.c_str());
		}
	}
}

} // End of namespace Quorvaine
