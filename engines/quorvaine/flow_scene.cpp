// Filling a room's scene with its entities and the player actor, and the start-up room probe.

#include "common/config-manager.h"
#include "common/debug.h"

#include "quorvaine/flow.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/hover.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/room_input.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/room/scene_state.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Rebuilds the scene for a room that has just been set up, and can then try the result out for the
// debug log. Populating empties the entity manager, fills it from the room's records and puts the
// player actor in last, carrying it over from the room before when there is one. The spawn point
// in the set-up state is shared by both halves: populating may correct it, and the probe puts the
// player back on it after a trial walk. The probe therefore has to run on a populated room.
const char *const kPlayerEntityName = "PLAYER";

// Has to run after the old scene is cleared, so that only timers which survived the clearing are
// found. A survivor showing 12 stays at 12 even if the record says 30. An entity of the same name
// but another class does not count as the timer, and a failed spawn is logged and passed over.
void spawnRoomTimers(EntityManager &manager, const RoomSetupState &state) {
	for (const TimerRecord &t : state.roomTimers) {
		Entity *existing = manager.findSceneEntityByName(t.name);
		if (existing && existing->getClassId() == kEntityClassTimer) {
			// A global timer that outlived the last room keeps running with its own value.
			debugC(1, kRoomDebugRoom,
			       "Quorvaine: scene timer reused room='%s' timer='%s' current=%d initial=%d enabled=%d loop=%d global=%d",
			       state.roomName.c_str(), t.name.c_str(), existing->getTimerCurrentValue(), existing->getTimerInitialValue(),
			       existing->isTimerEnabled() ? 1 : 0, existing->isTimerLooping() ? 1 : 0,
			       existing->isTimerGlobal() ? 1 : 0);
			continue;
		}
		if (!manager.spawnSceneTimerEntity(t.name, t.initial, t.current, t.enabled, t.loop, t.global)) {
			debug(1, "Quorvaine: unable to spawn room timer entity '%s'", t.name.c_str());
			continue;
		}
		debugC(1, kRoomDebugRoom,
		       "Quorvaine: scene timer spawned room='%s' timer='%s' current=%d initial=%d enabled=%d loop=%d global=%d",
		       state.roomName.c_str(), t.name.c_str(), t.current, t.initial, t.enabled ? 1 : 0, t.loop ? 1 : 0,
		       t.global ? 1 : 0);
	}
}

} // End of anonymous namespace

// Only a missing entity manager gives false. An animation, timer or player that cannot be made is
// logged and left out, and the room still counts as populated.
bool Flow::populateRoomSceneEntities(RoomSetupState &state, const Common::Array<ObjectRecord> &objects,
                                     const Common::Array<AnimRecord> &animations) {
	EntityManager *manager = _engine.getRuntimeEntities();
	if (!manager)
		return false;
	Script *script = _engine.getScript();
	SceneEntities entities(state, script, _engine.getResources(), manager);
	// The player actor outlives the room it stood in: the next room with an entrance takes it.
	Common::ScopedPtr<Entity> kept = manager->detachSceneEntityByName(kPlayerEntityName);
	// The player has been detached by now and belongs to `kept`, so clearing cannot destroy it.
	manager->clearSceneEntities(true);
	entities.populateRoomRegions();
	spawnRoomTimers(*manager, state);
	entities.populateRoomObjects(objects);
	for (const AnimRecord &a : animations)
		if (!manager->spawnSceneAnimationEntity(a.name, a.path, Common::Point(a.x, a.y), (float)a.z, a.rate, a.animating,
		                                        SceneEntities::shouldDisplaySceneAnimation(a), a.looping, a.backwards,
		                                        a.pingPong, a.resumeFrame))
			debug(1, "Quorvaine: unable to spawn room anim entity '%s' from '%s'", a.name.c_str(), a.path.c_str());
	entities.populateRoomNpcs();
	entities.populateRoomMonsters();

	// A room entered by name (a close-up) has no player actor: the kept one goes.
	if (!state.hasEntrance)
		return true;
	// From here the room has an entrance. On the return above, `kept` goes out of scope and
	// destroys the old actor.
	const int frame = Player::resolveFacingFrame(state.spawnFacing);
	const int loadout = script ? script->getPlayerCombatLoadout() : 0;
	const Common::String file = Player::resolveCombatLoadoutResourcePath(loadout);
	// Noted now because handing the actor to the manager empties `kept`, and the choices below and
	// the log line still need the answer.
	const bool reused = kept != nullptr;
	// A borrowed pointer: `kept` owns a reused actor until it is adopted, while a spawned one
	// belongs to the manager from the start.
	Entity *actor = kept.get();
	if (!actor)
		actor = manager->spawnSceneActorEntity(kPlayerEntityName, file, Common::Point(state.spawnX, state.spawnY),
		                                       (float)state.spawnZ, frame);
	if (!actor) {
		debug(1, "Quorvaine: unable to spawn startup player actor from '%s'", file.c_str());
		return true;
	}
	// A reused actor may arrive in the middle of a walk. These settings bring it to the same state
	// as a new one: visible, rate 0 and a range of one frame, so it stands still facing the way
	// the entrance asks.
	actor->setClassId(kEntityClassPlayer);
	actor->setAnchorMode(kEntityAnchorTopLeft);
	actor->setHitTestMode(kEntityHitOpaquePixel);
	actor->setVisible(true);
	actor->setAnimationRate(0);
	actor->setAnimationFrameRange(frame, frame, false);
	actor->setCurrentFrame(frame, false);
	if (!applyRoomActorPlacement(state, *actor, state.spawnX, state.spawnY, (float)state.spawnZ, &state.entranceName))
		debug(1, "Quorvaine: unable to apply startup player placement for entrance '%s'", state.entranceName.c_str());
	// A newly spawned actor was made from the current loadout's file and needs no such refresh.
	if (reused) {
		// The carried weapon may have changed since the entity was last drawn.
		Player look;
		look.initialize(state, actor, -1);
		look.syncCombatLoadoutVisual(&_engine, state, loadout);
	}
	// A temporary Player drives the actor just to test the spot. If it had to move, the new
	// position is written back so that the state agrees with where the actor stands. The cast
	// drops the fraction of the depth: 37.8 is stored as 37.
	Player probe;
	probe.initialize(state, actor, 0);
	if (probe.resolveBlockedStartupSpawn(&_engine, state, objects, animations)) {
		state.spawnX = probe.getState().x;
		state.spawnY = probe.getState().y;
		state.spawnZ = (int32)probe.getState().z;
	}
	// Ownership of a reused actor passes back to the manager here; without this it would be
	// destroyed on return.
	if (reused)
		manager->adoptSceneEntity(std::move(kept));
	else
		manager->reinsertSceneEntity(actor);
	debugC(1, kPlayerDebugActors, "Quorvaine: %s startup player actor '%s' entrance='%s' pos=(%d,%d,%d) facing=%d frame=%d",
	       reused ? "reused" : "spawned", file.c_str(), state.entranceName.c_str(), state.spawnX, state.spawnY,
	       state.spawnZ, state.spawnFacing, frame);
	return true;
}

bool shouldRunStartupRoomProbe() {
	// The key is looked up first, so an unset option gives false without being read as a boolean.
	return ConfMan.hasKey("quorvaine_debug_probe_startup_room") && ConfMan.getBool("quorvaine_debug_probe_startup_room");
}

void logScenePaletteSummary(const char *label, const SceneState &scene, float brightness) {
	debugC(2, kRoomDebugRoom, "Quorvaine: %s room='%s' palette='%s' brightness=%.2f", label,
	       scene.setup.roomName.c_str(), scene.setup.palettePath.c_str(), brightness);
}

namespace {

// The first point of the object at which the room's hit test finds this very object: its
// centre, its corners, then a grid of about six by six points.
bool findClickablePoint(QuorvaineEngine &engine, const Common::Array<ObjectRecord> &objects, const ObjectRecord &object,
                        const Common::Rect &b, Common::Point &out) {
	// Right and bottom lie outside the rectangle, hence the - 1. For left 100 and right 161 the
	// centre is x 130, and the grid step is 61 / 6 = 10, giving columns 100, 110 and so on up to
	// 160.
	Common::Array<Common::Point> candidates;
	candidates.push_back(Common::Point((b.left + b.right - 1) / 2, (b.top + b.bottom - 1) / 2));
	candidates.push_back(Common::Point(b.left, b.top));
	candidates.push_back(Common::Point(b.right - 1, b.top));
	candidates.push_back(Common::Point(b.left, b.bottom - 1));
	candidates.push_back(Common::Point(b.right - 1, b.bottom - 1));
	// An object under six pixels wide or high would get a step of 0 and the loop would not end, so
	// the step is at least 1.
	const int stepX = MAX(1, b.width() / 6), stepY = MAX(1, b.height() / 6);
	for (int y = b.top; y < b.bottom; y += stepY)
		for (int x = b.left; x < b.right; x += stepX)
			candidates.push_back(Common::Point(x, y));
	for (const Common::Point &p : candidates) {
		// The hit may be another object lying over this one, so the ids are compared. `out` is
		// written only on success, and false means that no sampled point hit, not that the object
		// is covered everywhere.
		const ObjectRecord *hit = Input::findRoomObjectAtPoint(engine, objects, p);
		if (hit && hit->id.equalsIgnoreCase(object.id)) {
			out = p;
			return true;
		}
	}
	return false;
}

} // End of anonymous namespace

// Works in stages: cursor, player, first clickable object, first walkable floor point, trial walk.
// A stage that lacks what the next ones need ends the probe early.
void Flow::logStartupRoomProbe(const SceneState &scene, const Common::String &target) {
	EntityManager *manager = _engine.getRuntimeEntities();
	Script *script = _engine.getScript();
	if (!manager || !script)
		return;
	const RoomSetupState &setup = scene.setup;
	const Common::String &room = setup.roomName;
	unsigned long pixels = 0, transparent = 0, preserved = 0;
	if (Entity *cursor = manager->getCursorEntity())
		if (cursor->measureCurrentFrameTransparency(pixels, transparent, preserved))
			debugC(1, kRoomDebugCursor,
			       "Quorvaine: startup probe cursor sequence=%d frame=%d pixels=%u transparent_pixels=%u preserved_pixels=%u",
			       cursor->getAnimationSequence(), cursor->getCurrentFrame(), (uint)pixels, (uint)transparent,
			       (uint)preserved);
	Entity *player = manager->findSceneEntityByName(kPlayerEntityName);
	if (player) {
		// Cleared so that the cursor's figures cannot show up as the player's. The log gives the
		// difference as opaque: 5000 pixels with 3200 transparent are logged as 1800.
		pixels = transparent = preserved = 0;
		player->measureCurrentFrameTransparency(pixels, transparent, preserved);
		const Common::Rect r = player->getScreenRect();
		debugC(1, kPlayerDebugActors,
		       "Quorvaine: startup probe player room='%s' entrance='%s' frame=%d rect=(%d,%d)-(%d,%d) visible=%d intersects_screen=%d opaque_pixels=%u",
		       room.c_str(), target.c_str(), player->getCurrentFrame(), r.left, r.top, r.right, r.bottom,
		       player->isVisible() ? 1 : 0, r.intersects(Common::Rect(0, 0, 640, 480)) ? 1 : 0,
		       (uint)(pixels - transparent));
	}

	const ObjectRecord *hotspot = nullptr;
	Common::Point point;
	for (const ObjectRecord &object : scene.objects) {
		const Common::Rect b = SceneEntities::getSceneObjectBounds(object);
		if (b.isEmpty())
			continue;
		Common::Point p;
		if (findClickablePoint(_engine, scene.objects, object, b, p) && Input::findRoomObjectAtPoint(_engine, scene.objects, p)) {
			// Points into the scene's own array, so it holds only while that array is unchanged.
			hotspot = &object;
			point = p;
			break;
		}
	}
	if (!hotspot) {
		debugC(1, kRoomDebugRoom, "Quorvaine: startup probe found no interactive hotspot in room '%s'", room.c_str());
		return;
	}
	// The flow's mouse position stays on this point after the probe.
	_mousePos = point;
	const RoomHoverState hover = Input::resolveRoomHoverState(_engine, setup, scene.objects, setup.roomNpcs, scene.regions,
	                                                          point, _menuTextConfig, nullptr);
	ResolvedText inspect;
	debugC(1, kRoomDebugRoom,
	       "Quorvaine: startup probe hotspot room='%s' object='%s' point=(%d,%d) label='%s' prompt='%s' cursor_sequence=%d action_tag='%s' interaction=%d next_room='%s' inspect=%d",
	       room.c_str(), hotspot->id.c_str(), point.x, point.y, script->resolveObjectLabel(*hotspot).c_str(),
	       hover.label.c_str(), hover.cursor, hotspot->action.c_str(), script->hasObjectInteraction(*hotspot) ? 1 : 0, "",
	       script->resolveObjectInspectText(*hotspot, inspect) ? 1 : 0);

	if (!Player::supportsMovementBand(setup))
		return;
	bool found = false;
	Common::Point floor;
	// Samples the walk band from the top, every 12 rows and every 16 columns from x 48 to 576, and
	// stops at the first point that shows the walk cursor. A band from 300 to 330 is tried at 300,
	// 312 and 324.
	for (int y = setup.walkBandTopY; y <= setup.walkBandBottomY && !found; y += 12)
		for (int x = 48; x <= 591 && !found; x += 16) {
			const RoomHoverState h = Input::resolveRoomHoverState(_engine, setup, scene.objects, setup.roomNpcs,
			                                                      scene.regions, Common::Point(x, y), _menuTextConfig, nullptr);
			if (h.cursor == kCursorWalk) {
				found = true;
				floor = Common::Point(x, y);
			}
		}
	RoomHoverState floorHover;
	// Resolved again because the loop's result was local to it; with no floor found, the default
	// state is logged.
	if (found)
		floorHover = Input::resolveRoomHoverState(_engine, setup, scene.objects, setup.roomNpcs, scene.regions, floor,
		                                          _menuTextConfig, nullptr);
	debugC(1, kRoomDebugRoom, "Quorvaine: startup probe floor room='%s' point=(%d,%d) found=%d cursor_sequence=%d prompt='%s'",
	       room.c_str(), floor.x, floor.y, found ? 1 : 0, floorHover.cursor, floorHover.label.c_str());
	if (!player)
		return;
	if (found && floorHover.cursor == kCursorWalk) {
		Player walker;
		walker.initialize(setup, player, 0);
		walker.setMoveTargetFromScreenPoint(setup, floor.x, floor.y);
		// The condition does the walking. The limit of 32 steps ends the trial for a distant
		// target, so the logged rectangle may fall short of it.
		for (int i = 0; i < 32 && walker.stepMoveTarget(&_engine, setup, scene.objects, scene.anims, -1); i++) {
		}
		const Common::Rect r = player->getScreenRect();
		debugC(1, kPlayerDebugActors,
		       "Quorvaine: startup probe movement room='%s' target=(%d,%d) final_rect=(%d,%d)-(%d,%d) z=%.2f", room.c_str(),
		       floor.x, floor.y, r.left, r.top, r.right, r.bottom, walker.getState().z);
	}
	// Undoes the trial walk: standing frame for the spawn facing, then the spawn point, including
	// any correction made while populating.
	player->setAnimationFrameRange(Player::resolveFacingFrame(setup.spawnFacing),
	                               Player::resolveFacingFrame(setup.spawnFacing), false);
	player->setCurrentFrame(Player::resolveFacingFrame(setup.spawnFacing), false);
	applyRoomActorPlacement(setup, *player, setup.spawnX, setup.spawnY, (float)setup.spawnZ, nullptr);
}

} // End of namespace Quorvaine
