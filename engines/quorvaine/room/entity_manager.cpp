/*
 * Keeps the entities of a room scene in one list meant to run from the farthest depth to the
 * nearest, and the mouse cursor beside it. The spawn methods build an entity from decoded frames
 * shared by path, set it up, and hand it to insertSceneEntity, which finds its place and takes
 * ownership. Drawing walks the list forwards, so nearer entities cover farther ones, while the hit
 * queries walk it backwards to meet the topmost first. Listed entities report depth changes and
 * renames through _listWatch, which decides when the order must be checked and the name index
 * rebuilt. A changed depth does not move an entity by itself: reinsertSceneEntity does that.
 */
#include "quorvaine/room/entity_manager.h"

#include <math.h>

#include "common/debug.h"

#include "quorvaine/resource_manager.h"
#include "quorvaine/room/game_clock.h"

namespace Quorvaine {

const char *const kCursorEntityName = "MOUSE";
const char *const kCursorEntityResource = "1:/GRAPHIC/POINTERS/POINTERS.ABM";

EntityManager::EntityManager(ResourceManager &resources)
	: _resources(resources), _timerPauseDepth(0) {
}

// ---- removing ----

void EntityManager::clear() {
	// Passing false drops the global timers too, so nothing of the scene outlives this call.
	clearSceneEntities(false);
	_cursorEntity.reset();
}

// Ends a scene. The cursor is not in the list and stays; with keepGlobalTimers the global timers
// move to the new list in their old relative order.
void EntityManager::clearSceneEntities(bool keepGlobalTimers) {
	Common::Array<Common::ScopedPtr<Entity>> kept;
	for (Common::ScopedPtr<Entity> &e : _sceneEntities) {
		if (keepGlobalTimers && e->getClassId() == kEntityClassTimer && e->isTimerGlobal())
			kept.push_back(std::move(e));
	}
	// The others go with the old list.
	_sceneEntities = std::move(kept);
	// Both the name index and the remembered place refer to positions in the old list.
	_drawIndexValid = false;
	_lastPlaced = nullptr;
	// The kept timers are looked at again before the next entity is placed.
	_listWatch.noteSeveral();
	// Expiries not yet fetched with takeExpiredTimerNames end with the scene, those of kept timers
	// included.
	_expiredTimerNames.clear();
	// Only the caches' shares are released: entities that remain, such as the cursor, hold their
	// own. Paths whose decoding failed can be tried again from here on.
	_sceneAnimations.clear();
	_scenePictures.clear();
	_timerPauseDepth = 0;
}

// Hands ownership to the caller, or an empty pointer when no entity has the name. With duplicate
// names the one earliest in the list is taken.
Common::ScopedPtr<Entity> EntityManager::detachSceneEntityByName(const Common::String &name) {
	const int index = findSceneEntityDrawIndexByName(name);
	if (index < 0)
		return Common::ScopedPtr<Entity>();
	// Removal shifts every later position by one, so the index and the remembered place no longer
	// hold.
	_drawIndexValid = false;
	_lastPlaced = nullptr;
	Common::ScopedPtr<Entity> detached = _sceneEntities.remove_at(index);
	// The entity may now outlive the list, so it must stop reporting to the list's watch.
	unlist(*detached);
	return detached;
}

void EntityManager::destroySceneEntityByName(const Common::String &name) {
	detachSceneEntityByName(name).reset();
}

// ---- spawning ----

SharedAbmFrames EntityManager::sharedSceneFrames(FrameCache &cache, const Common::String &path,
                                                 SharedAbmFrames (*decode)(ResourceManager &, const Common::String &)) {
	// A failed decode is stored as a null entry, so further spawns from the same path fail at once
	// without reading the resource again, until the scene is cleared.
	SharedAbmFrames frames;
	if (!cache.tryGetVal(path, frames)) {
		frames = decode(_resources, path);
		cache.setVal(path, frames);
	}
	return frames;
}

// Returns an unlisted entity owned by the caller, null when the frames cannot be decoded. Since it
// has no watch yet, its setup marks no change in the scene list.
Common::ScopedPtr<Entity> EntityManager::spawnAbmEntityFromResource(const Common::String &name,
                                                                    const Common::String &path, int classId,
                                                                    const Common::Point &position, float z, int rate,
                                                                    bool looping, bool pingPong) {
	const SharedAbmFrames frames = sharedSceneFrames(_sceneAnimations, path, &Entity::decodeAbmResource);
	if (!frames)
		return nullptr;
	Common::ScopedPtr<Entity> e(new Entity());
	e->setAbmFrames(frames, path);
	e->setName(name);
	e->setClassId(classId);
	e->setPosition(position.x, position.y, z);
	e->setLooping(looping);
	e->setPingPong(pingPong);
	e->setAnimationRate(rate);
	return e;
}

Common::ScopedPtr<Entity> EntityManager::spawnBitmapEntityFromResource(const Common::String &name,
                                                                       const Common::String &path, int classId,
                                                                       const Common::Point &position, float z) {
	const SharedAbmFrames frames = sharedSceneFrames(_scenePictures, path, &Entity::decodeBitmapResource);
	if (!frames)
		return nullptr;
	Common::ScopedPtr<Entity> e(new Entity());
	e->setBitmapFrames(frames, path);
	e->setName(name);
	e->setClassId(classId);
	e->setPosition(position.x, position.y, z);
	return e;
}

Entity *EntityManager::spawnSceneBitmapEntity(const Common::String &name, const Common::String &path,
                                              const Common::Point &position, float z) {
	Common::ScopedPtr<Entity> e = spawnBitmapEntityFromResource(name, path, kEntityClassObject, position, z);
	return e ? insertSceneEntity(std::move(e)) : nullptr;
}

// Uses the rectangle's top-left corner as position; configureHotspotBounds raises an empty width
// or height to 1. The class starts as a plain object, not as one of the hotspot classes.
Entity *EntityManager::spawnSceneHotspotEntity(const Common::String &name, const Common::Rect &rect, float z) {
	Common::ScopedPtr<Entity> e(new Entity());
	e->setName(name);
	e->setClassId(kEntityClassObject);
	e->setPosition(rect.left, rect.top, z);
	e->configureHotspotBounds(rect.width(), rect.height());
	return insertSceneEntity(std::move(e));
}

Entity *EntityManager::spawnSceneAnimationEntity(const Common::String &name, const Common::String &path,
                                                 const Common::Point &position, float z, int rate, bool animating,
                                                 bool visible, bool looping, bool backwards, bool pingPong,
                                                 int initialFrame) {
	Common::ScopedPtr<Entity> e =
		spawnAbmEntityFromResource(name, path, kEntityClassSceneAnimation, position, z, rate, looping, pingPong);
	if (!e)
		return nullptr;
	e->setAnchorMode(kEntityAnchorCenter);
	e->setZExtent(3.0f);
	// Half the extent, rounded down, brings the animation nearer: 3.0 * 0.5 = 1.5 gives 1, so a z
	// of 10 becomes 9. This must happen before insertion, which sorts by the final depth.
	e->setPosition(position.x, position.y, z - floorf(MAX(e->getZExtent(), 0.0f) * 0.5f));
	e->setVisible(visible);
	e->setPlayBackwards(backwards);
	e->setHitTestMode(kEntityHitNone);
	// Backwards play starts on the last frame and ignores initialFrame. Otherwise a negative
	// initialFrame means frame 0 and a larger one is clamped: with frames 0..7, 12 becomes 7.
	int start = 0;
	if (backwards)
		start = e->getLastFrame();
	else if (initialFrame >= 0)
		start = CLIP(initialFrame, 0, MAX(e->getLastFrame(), 0));
	e->setCurrentFrame(start, true);
	// A non-looping animation with a negative initialFrame stays still even when animating is set.
	// Enabling comes after the frame is chosen because it needs a current frame.
	e->setAnimationEnabled(animating && (looping || initialFrame >= 0));
	if (!animating && !visible)
		e->setVisible(false);
	return insertSceneEntity(std::move(e));
}

Entity *EntityManager::spawnSceneActorEntity(const Common::String &name, const Common::String &path,
                                             const Common::Point &position, float z, int initialFrame) {
	Common::ScopedPtr<Entity> e = spawnAbmEntityFromResource(name, path, kEntityClassObject, position, z, 0, false, false);
	if (!e)
		return nullptr;
	e->setAnchorMode(kEntityAnchorTopLeft);
	e->setZExtent(3.0f);
	e->setHitTestMode(kEntityHitOpaquePixel);
	// The values -1 and -2 are step commands to setCurrentFrame, not frame numbers. Passing false
	// lets the screen base follow the bounds of the chosen frame.
	e->setCurrentFrame(initialFrame, false);
	debugC(1, kRoomDebugScene,
	       "Quorvaine: spawned scene actor '%s' resource='%s' frames=0..%d initial_frame=%d animation_rate=%d sequence=%d pos=(%d,%d,z=%.2f)",
	       name.c_str(), path.c_str(), e->getFrameCount() - 1, initialFrame, e->getAnimationRate(),
	       e->getAnimationSequence(), e->getX(), e->getY(), e->getZ());
	return insertSceneEntity(std::move(e));
}

Entity *EntityManager::spawnSceneTimerEntity(const Common::String &name, int initial, int current, bool enabled,
                                             bool looping, bool global) {
	Common::ScopedPtr<Entity> e(new Entity());
	e->setName(name);
	// The class must be set before the countdown is configured, because the timer operations are
	// ignored by other classes.
	e->setClassId(kEntityClassTimer);
	configureSceneTimerEntity(*e, initial, current, enabled, looping, global);
	return insertSceneEntity(std::move(e));
}

void EntityManager::configureSceneTimerEntity(Entity &entity, int initial, int current, bool enabled, bool looping,
                                              bool global) {
	entity.configureTimerCountdown(initial, current, enabled, looping, global);
	// A timer configured during a pause has missed the pause sent to the list, so it is paused
	// here and resumes together with the others.
	if (_timerPauseDepth > 0)
		entity.pauseTimerCountdown(getRuntimeClockTicks());
}

// There is at most one cursor: when it exists already it is returned as it is, and position is
// ignored. After a failed load the result is null.
Entity *EntityManager::spawnCursorEntity(const Common::Point &position) {
	if (_cursorEntity)
		return _cursorEntity.get();
	const int rate = 10;
	_cursorEntity = spawnAbmEntityFromResource(kCursorEntityName, kCursorEntityResource, kEntityClassCursor, position,
	                                           kCursorEntityDepth, rate, true, false);
	if (_cursorEntity) {
		// Sequence 0 loops the first block of ten frames, 0..9, cut to the length of the
		// animation.
		_cursorEntity->setAnimationSequence(0);
		_cursorEntity->setHitTestMode(kEntityHitNone);
		debugC(1, kRoomDebugCursor,
		       "Quorvaine: spawned cursor entity rate=%d intervalTicks=%u clock_source=dos_centiseconds frame=%d..%d pos=(%d,%d)",
		       rate, (uint32)(100 / rate), _cursorEntity->getCurrentFrame(), _cursorEntity->getLastFrame(), position.x,
		       position.y);
	}
	return _cursorEntity.get();
}

// ---- list order ----

bool EntityManager::isInDepthOrder() {
	if (!_listWatch.changed)
		return _depthOrdered;
	// A listed entity changed its depth: the list is looked at again.
	_depthOrdered = true;
	// Equal depths count as ordered, a NaN anywhere does not: 9, 5, 5, 2 passes, while 9, 5, 7
	// fails at the 7 and ends the walk.
	for (uint32 i = 0; i < _sceneEntities.size() && _depthOrdered; i++) {
		_listSteps++;
		const float z = _sceneEntities[i]->getZ();
		_depthOrdered = !isnan(z) && (i == 0 || _sceneEntities[i - 1]->getZ() >= z);
	}
	// The answer is kept in _depthOrdered, so later calls cost nothing until another depth change
	// is noted.
	_listWatch.forget();
	return _depthOrdered;
}

// Called after the entity has left the list. If other entities changed depth as well, the note
// stays and the next insertion checks the whole list.
void EntityManager::unlist(Entity &entity) {
	entity.setListWatch(nullptr);
	if (!_depthOrdered) {
		// Taking an entity out may put a list out of order back in it.
		_listWatch.noteSeveral();
	} else if (_listWatch.changed && !_listWatch.several && _listWatch.only == &entity) {
		// The one depth changed since the list was last in order leaves with it (a moved
		// entity being placed again).
		_listWatch.forget();
	}
}

// The entity must not be null. Its address stays the same while listed, so the returned pointer is
// valid until the entity is removed and destroyed.
Entity *EntityManager::insertSceneEntity(Common::ScopedPtr<Entity> entity) {
	const float z = entity->getZ();
	// The entity goes before the first one that is not at least as far: after the equals.
	// A NaN depth compares false and stops the walk, so it goes in front of the rest.
	uint32 i = 0;
	const bool ordered = isInDepthOrder();
	if (ordered) {
		// In depth order the ones at least as far come first, so halving finds the same place.
		uint32 end = _sceneEntities.size();
		// Everything before i is at least as far as z, everything from end on is nearer. Placing 5
		// into 9, 5, 5, 2 tests position 2 (5, so i = 3), then position 3 (2, so end = 3), and
		// inserts at 3, in front of the 2.
		while (i < end) {
			_listSteps++;
			const uint32 middle = i + (end - i) / 2;
			if (_sceneEntities[middle]->getZ() >= z)
				i = middle + 1;
			else
				end = middle;
		}
	} else {
		// Halving would be meaningless in a list out of order, so this stops at the first nearer
		// entity: 7 into 5, 9, 2 goes to the front.
		while (i < _sceneEntities.size() && _sceneEntities[i]->getZ() >= z) {
			_listSteps++;
			i++;
		}
	}
	Entity *listed = entity.get();
	listed->setListWatch(&_listWatch);
	_sceneEntities.insert(_sceneEntities.begin() + i, std::move(entity));
	_drawIndexValid = false;
	// Remembered so that an entity moved repeatedly is found again without a search.
	_lastPlaced = listed;
	_lastPlacedAt = i;
	// Placed so, it keeps the order, unless its depth is NaN.
	if (ordered && isnan(z))
		_depthOrdered = false;
	return listed;
}

void EntityManager::adoptSceneEntity(Common::ScopedPtr<Entity> entity) {
	if (entity)
		insertSceneEntity(std::move(entity));
}

// Moves a listed entity to the place its present depth asks for. Even with an unchanged depth it
// ends up behind its equals in the list and so is drawn over them. Null or an unlisted entity
// changes nothing.
void EntityManager::reinsertSceneEntity(Entity *entity) {
	uint32 i = 0;
	// The remembered place is only a hint, as other insertions and removals may have shifted it.
	// It is used when the slot still holds this very entity; otherwise the search starts at 0.
	if (entity && entity == _lastPlaced && _lastPlacedAt < _sceneEntities.size() &&
	    _sceneEntities[_lastPlacedAt].get() == entity)
		i = _lastPlacedAt;
	for (; entity && i < _sceneEntities.size(); i++) {
		_listSteps++;
		if (_sceneEntities[i].get() == entity) {
			_drawIndexValid = false;
			Common::ScopedPtr<Entity> moved = _sceneEntities.remove_at(i);
			unlist(*moved);
			insertSceneEntity(std::move(moved));
			return;
		}
	}
}

// ---- per frame ----

bool EntityManager::tickSceneEntities() {
	// One clock reading serves the whole pass, so all entities are measured at the same tick.
	const uint32 now = getRuntimeClockTicks();
	bool stepped = false;
	for (uint32 i = 0; i < _sceneEntities.size(); i++) {
		Entity *e = _sceneEntities[i].get();
		if (e->getClassId() != kEntityClassTimer) {
			// Only visual steps make the result true; an expired timer shows up in
			// _expiredTimerNames instead.
			if (e->tickVisualState(now))
				stepped = true;
		} else if (_timerPauseDepth == 0) {
			e->tickTimerState(now, _expiredTimerNames);
		}
	}
	return stepped;
}

void EntityManager::drawSceneEntities(Graphics::Screen &screen) const {
	for (uint32 i = 0; i < _sceneEntities.size(); i++)
		_sceneEntities[i]->draw(screen);
}

bool EntityManager::syncCursorEntityPosition(const Common::Point &position) {
	if (!_cursorEntity)
		return false;
	// Compared before setPosition overwrites the old coordinates.
	const bool moved = position.x != _cursorEntity->getX() || position.y != _cursorEntity->getY();
	_cursorEntity->setPosition(position.x, position.y, kCursorEntityDepth);
	// Ticked into a variable first, so that a moved cursor still advances its animation.
	const bool stepped = _cursorEntity->tickVisualState(getRuntimeClockTicks());
	return stepped || moved;
}

void EntityManager::drawCursor(Graphics::Screen &screen) const {
	if (_cursorEntity)
		_cursorEntity->draw(screen);
}

void EntityManager::hideCursor() {
	if (_cursorEntity)
		_cursorEntity->setVisible(false);
}

void EntityManager::showCursor() {
	if (_cursorEntity)
		_cursorEntity->setVisible(true);
}

// ---- timers ----

void EntityManager::pauseTimerCountdowns() {
	// Pauses nest, and only the outermost one reaches the timers: after two pauses and one resume
	// the depth is 1 and the countdowns still stand.
	if (_timerPauseDepth++ != 0)
		return;
	const uint32 now = getRuntimeClockTicks();
	for (uint32 i = 0; i < _sceneEntities.size(); i++)
		_sceneEntities[i]->pauseTimerCountdown(now);
}

void EntityManager::resumeTimerCountdowns() {
	// A resume without a matching pause is ignored, which keeps the depth from falling below 0.
	if (_timerPauseDepth == 0)
		return;
	if (--_timerPauseDepth != 0)
		return;
	const uint32 now = getRuntimeClockTicks();
	for (uint32 i = 0; i < _sceneEntities.size(); i++)
		_sceneEntities[i]->resumeTimerCountdown(now);
}

bool EntityManager::takeExpiredTimerNames(Common::Array<Common::String> &out) {
	if (_expiredTimerNames.empty())
		return false;
	// Replaces the contents of out, and each expiry is delivered once. When there is nothing to
	// report, out is left untouched.
	out = _expiredTimerNames;
	_expiredTimerNames.clear();
	return true;
}

// ---- queries ----

Entity *EntityManager::findTopSceneEntityAt(const Common::Point &p, int classFilter) const {
	// Testing before decrementing lets the unsigned index reach 0 and handles an empty list. A
	// negative classFilter accepts every class.
	for (uint32 i = _sceneEntities.size(); i-- > 0;) {
		Entity *e = _sceneEntities[i].get();
		if ((classFilter < 0 || e->getClassId() == classFilter) && e->hitTest(p))
			return e;
	}
	return nullptr;
}

Entity *EntityManager::findTopSceneEntityOverlappingBitmap(const IndexedBitmap &bitmap, const Common::Point &topLeft,
                                                           const Common::String &skipName, bool precise) const {
	for (uint32 i = _sceneEntities.size(); i-- > 0;) {
		Entity *e = _sceneEntities[i].get();
		const Common::String &name = e->getName();
		const int classId = e->getClassId();
		if (name.empty() || name.equalsIgnoreCase(skipName) || name.equalsIgnoreCase("STAT"))
			continue;
		// Passive hotspots, timers, rectangle hits and regions have class numbers above 21 and
		// drop out here.
		if (classId == kEntityClassCursor || classId > kEntityClassInteractiveHotspot)
			continue;
		// A rough test considers just objects, NPCs, the player and interactive hotspots; scene
		// animations, backdrops and monsters can be found only by a precise one.
		if (!precise && classId != kEntityClassObject && classId != kEntityClassNpc && classId != kEntityClassPlayer &&
		    classId != kEntityClassInteractiveHotspot)
			continue;
		if (e->overlapsBitmap(bitmap, topLeft, precise))
			return e;
	}
	return nullptr;
}

// Returns the list position, or -1 for an unknown name. The index is rebuilt on demand, so a run
// of lookups with no change between them walks the list at most once.
int EntityManager::findSceneEntityDrawIndexByName(const Common::String &name) const {
	if (_listWatch.renamed) {
		_drawIndexValid = false;
		_listWatch.renamed = false;
	}
	if (!_drawIndexValid) {
		// Walked from the end, so that each name keeps its first place.
		_drawIndexByName.clear();
		for (uint32 i = _sceneEntities.size(); i-- > 0;) {
			_listSteps++;
			_drawIndexByName.setVal(_sceneEntities[i]->getName(), i);
		}
		_drawIndexValid = true;
	}
	uint32 at = 0;
	if (!_drawIndexByName.tryGetVal(name, at))
		return -1;
	return (int)at;
}

Entity *EntityManager::findSceneEntityByName(const Common::String &name) {
	const int index = findSceneEntityDrawIndexByName(name);
	return index < 0 ? nullptr : _sceneEntities[index].get();
}

const Entity *EntityManager::findSceneEntityByName(const Common::String &name) const {
	const int index = findSceneEntityDrawIndexByName(name);
	return index < 0 ? nullptr : _sceneEntities[index].get();
}

} // End of namespace Quorvaine
