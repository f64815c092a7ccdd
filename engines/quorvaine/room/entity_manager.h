#ifndef QUORVAINE_ROOM_ENTITY_MANAGER_H
#define QUORVAINE_ROOM_ENTITY_MANAGER_H

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/room/entity.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class ResourceManager;

// Name, resource and depth of the mouse cursor entity.
extern const char *const kCursorEntityName;     // "MOUSE"
extern const char *const kCursorEntityResource; // "1:/GRAPHIC/POINTERS/POINTERS.ABM"
const float kCursorEntityDepth = -100.0f;

// The run-time entities of the current room in draw order, plus the mouse cursor that lives
// outside the room. One instance exists for the whole game, owned by the media manager.
//
// The scene list is kept in descending z; among equal depths the entity inserted last comes
// last (drawn on top, hit first). The order is kept only by insertion, so an entity whose depth
// changes must be reinserted. The manager owns every listed entity and the cursor.
class EntityManager {
public:
	explicit EntityManager(ResourceManager &resources);

	// ---- removing ----
	// Destroys the scene entities and the cursor.
	void clear();
	// Destroys the scene entities except, with keepGlobalTimers, global timers (which keep
	// their order and their own paused state); empties the expired names, forgets the decoded
	// animations and resets the pause depth to 0. The cursor is not touched.
	void clearSceneEntities(bool keepGlobalTimers);
	// Takes the first entity of that name (ignoring case) out of the list and hands it over.
	Common::ScopedPtr<Entity> detachSceneEntityByName(const Common::String &name);
	// Takes the first entity of that name (ignoring case) out of the list and destroys it.
	void destroySceneEntityByName(const Common::String &name);

	// ---- spawning; each returns null when its resource failed to load ----
	// These two make an entity that is not listed.
	Common::ScopedPtr<Entity> spawnAbmEntityFromResource(const Common::String &name, const Common::String &path,
	                                                     int classId, const Common::Point &position, float z, int rate,
	                                                     bool looping, bool pingPong);
	Common::ScopedPtr<Entity> spawnBitmapEntityFromResource(const Common::String &name, const Common::String &path,
	                                                        int classId, const Common::Point &position, float z);
	// The spawnScene ones list the entity and return it, still owned by the manager.
	Entity *spawnSceneBitmapEntity(const Common::String &name, const Common::String &path, const Common::Point &position, float z);
	Entity *spawnSceneHotspotEntity(const Common::String &name, const Common::Rect &rect, float z);
	// The position is the centre of the frame and z lies 1.0 behind the entity's near depth.
	Entity *spawnSceneAnimationEntity(const Common::String &name, const Common::String &path, const Common::Point &position,
	                                  float z, int rate, bool animating, bool visible, bool looping, bool backwards,
	                                  bool pingPong, int initialFrame);
	Entity *spawnSceneActorEntity(const Common::String &name, const Common::String &path, const Common::Point &position,
	                              float z, int initialFrame);
	Entity *spawnSceneTimerEntity(const Common::String &name, int initial, int current, bool enabled, bool looping, bool global);
	// A timer configured while the manager is paused is paused at once.
	void configureSceneTimerEntity(Entity &entity, int initial, int current, bool enabled, bool looping, bool global);
	// The existing cursor, or a new one; null when the pointer animation cannot be loaded.
	Entity *spawnCursorEntity(const Common::Point &position);

	// ---- list order ----
	// Lists the entity at the place of its depth; returns it.
	Entity *insertSceneEntity(Common::ScopedPtr<Entity> entity);
	// The same for an entity that may be null (then nothing is listed).
	void adoptSceneEntity(Common::ScopedPtr<Entity> entity);
	// Moves a listed entity to the place of its present depth. An entity that is not listed
	// (or null) is left alone.
	void reinsertSceneEntity(Entity *entity);

	// ---- per frame ----
	// Ticks every animation (hidden ones too) and, unless paused, every timer; true when some
	// entity stepped a frame. The cursor is not ticked here.
	bool tickSceneEntities();
	void drawSceneEntities(Graphics::Screen &screen) const;
	// Moves the cursor and ticks its animation; true when it must be redrawn.
	bool syncCursorEntityPosition(const Common::Point &position);
	void drawCursor(Graphics::Screen &screen) const;
	void hideCursor();
	void showCursor();
	Entity *getCursorEntity() const { return _cursorEntity.get(); }

	// ---- timers ----
	// Pauses nest; the countdowns run again after the last resume.
	void pauseTimerCountdowns();
	void resumeTimerCountdowns();
	int getTimerPauseDepth() const { return _timerPauseDepth; }
	// Moves the names of the timers that expired (one entry per expiry, in order) into out.
	bool takeExpiredTimerNames(Common::Array<Common::String> &out);

	// ---- queries ----
	// The nearest entity hit at p whose class is classFilter (any class when negative).
	Entity *findTopSceneEntityAt(const Common::Point &p, int classFilter) const;
	Entity *findTopSceneEntityOverlappingBitmap(const IndexedBitmap &bitmap, const Common::Point &topLeft,
	                                            const Common::String &skipName, bool precise) const;
	// The first listed entity of a name (ignoring case). Names are looked up for every record
	// of a room on every frame (hover, blocking, combat), so they go through an index of the
	// list, made again after the list changed.
	int findSceneEntityDrawIndexByName(const Common::String &name) const;
	// The entities the lookups by name and the placing in the draw order have looked at so far
	// (for the console and the tests).
	uint64 listSteps() const { return _listSteps; }
	Entity *findSceneEntityByName(const Common::String &name);
	const Entity *findSceneEntityByName(const Common::String &name) const;
	const Common::Array<Common::ScopedPtr<Entity>> &getSceneEntities() const { return _sceneEntities; }

private:
	ResourceManager &_resources;
	Common::Array<Common::ScopedPtr<Entity>> _sceneEntities;
	// Each name's first place in the list; valid until the list changes.
	mutable Common::HashMap<Common::String, uint32, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _drawIndexByName;
	mutable bool _drawIndexValid = false;
	mutable uint64 _listSteps = 0;
	// Whether the list was in the order of its depths (farthest first, none NaN) when it was
	// last looked at, and the depth changes of listed entities since: while it is, an entity
	// is placed by halving instead of a walk of the list (a room may hold very many).
	bool _depthOrdered = true;
	mutable ListWatch _listWatch;
	bool isInDepthOrder();
	void unlist(Entity &entity);
	// The entity placed last and its place, until the list changes otherwise: an entity placed
	// again straight after (a character set on its spot when spawned) is found without a walk.
	const Entity *_lastPlaced = nullptr;
	uint32 _lastPlacedAt = 0;
	Common::Array<Common::String> _expiredTimerNames;
	Common::ScopedPtr<Entity> _cursorEntity;
	int32 _timerPauseDepth;
	// The animations and pictures of the scene's entities by resource path, decoded once however
	// many entities show them (null for one that could not be read); emptied with the scene.
	typedef Common::HashMap<Common::String, SharedAbmFrames, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> FrameCache;
	FrameCache _sceneAnimations;
	FrameCache _scenePictures;
	SharedAbmFrames sharedSceneFrames(FrameCache &cache, const Common::String &path,
	                                  SharedAbmFrames (*decode)(ResourceManager &, const Common::String &));
};

} // End of namespace Quorvaine

#endif
