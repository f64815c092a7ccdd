// Handlers that move objects between scenes and inventories, send characters walking, wait for
// walks, start pickups, set walk-map overrides and set per-object drawing and walking flags.

#include "common/memstream.h"
#include "tovan/characters.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/pathfinding.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

// Turns a script operand into an object, or sets an error and returns null. Operands 1025 to 1536
// stand for objects 1 to 512; a smaller one such as 1000 wraps to a huge number and fails the same
// range check. With needData, an object whose dataOffset is 0 is refused with error 2 as well.
GameObject *ScriptExecutor::checkedObject(uint32 operand, bool needData) {
	uint32 id = operand - 1024;
	if (id < 1 || id > 512) {
		setScriptError(2);
		return nullptr;
	}
	GameObject *obj = GameObjects::getObjectByIndex((uint16)id);
	if (!obj) {
		setScriptError(25);
		return nullptr;
	}
	if (needData && obj->dataOffset == 0) {
		setScriptError(2);
		return nullptr;
	}
	return obj;
}

// Whether an object at location loc is shown in the current scene: in the scene, in the
// protagonist's inventory, or carried by an object that is in the scene.
static bool shownInScene(uint32 loc, uint16 scene, uint16 actorId) {
	if (loc == scene)
		return true;
	// Locations up to 1024 are scenes, higher ones are 1024 plus the carrying object's number:
	// with actor 5, location 1029 is the protagonist's inventory.
	if (loc <= 1024)
		return false;
	if (loc == 1024u + actorId)
		return true;
	// Looks one level deep: an object inside something that is itself carried does not count as
	// shown.
	GameObject *carrier = GameObjects::getObjectByIndex((uint16)(loc - 1024));
	return carrier && carrier->sceneIndex == scene;
}

// The game view is absent during loading and in headless runs; every step that needs it is
// passed over then, the object itself still moves.
int ScriptExecutor::scriptMoveObject() {
	uint32 operand = scriptReadValue32();
	uint16 dest = scriptReadValue16();
	int16 x = scriptReadCoord16();
	int16 y = scriptReadCoord16();
	uint32 id = operand - 1024;
	if (id < 1 || id > 512) {
		setScriptError(2);
		return 1;
	}
	GameObject *obj = GameObjects::getObjectByIndex((uint16)id);
	if (!obj) {
		setScriptError(25);
		return 1;
	}
	clearScriptError();
	if (obj->sceneIndex > 1024 && !GameObjects::getObjectByIndex((uint16)(obj->sceneIndex - 1024))) {
		setScriptError(2);
		return 1;
	}
	if (dest > 1024 && !GameObjects::getObjectByIndex((uint16)(dest - 1024))) {
		setScriptError(25);
		return 1;
	}
	Scenes &scenes = Scenes::instance();
	const uint16 scene = currentSceneNumber();
	const uint16 actorId = (uint16)scenes.activeActorId;
	const bool isActor = id == actorId;

	// Must run while sceneIndex still holds the old place. The walk state is saved to the object
	// before its character is deleted, as it would be lost with it. The active actor is left out
	// here and dealt with below, so its character survives a move within the scene.
	if (!isActor && shownInScene(obj->sceneIndex, scene, actorId)) {
		Character *c = GameViewAccess::characterFor(_engine, (uint16)id);
		if (c) {
			saveWalkRuntime(c, obj);
			GameViewAccess::deleteCharacter(_engine, c);
		}
	}
	obj->sceneIndex = dest;
	obj->position = Common::Point(x, y);
	// Data is loaded only for an object that will be shown, and only after sceneIndex and position
	// have their new values.
	if (shownInScene(dest, scene, actorId))
		_engine->loadObjectData(obj);
	GameViewAccess::rebuildLookup(_engine);

	if (dest == scene) {
		if (GameViewAccess::find(_engine)) {
			Character *c = GameViewAccess::characterFor(_engine, (uint16)id);
			// A character still on the view, such as the active actor's, is used again; a second
			// one for the same object is not made.
			if (!c) {
				c = new Character();
				c->object = obj;
				GameViewAccess::addCharacter(_engine, c);
			}
			c->setPosition(Common::Point(x, y));
			resetCharacterWalkPath(c);
		}
		clearStoredWalkRuntime(obj);
		obj->resetDrawBounds();
	} else if (isActor) {
		Character *c = GameViewAccess::characterFor(_engine, (uint16)id);
		if (c) {
			saveWalkRuntime(c, obj);
			GameViewAccess::deleteCharacter(_engine, c);
		}
	}

	// Run for every destination, so an object that goes anywhere but into the active actor's
	// keeping also leaves the inventory shown.
	if (dest == 1024u + actorId)
		GameViewAccess::addInventoryItem(_engine, obj);
	else
		GameViewAccess::removeInventoryItem(_engine, (uint16)id);
	if (GameViewAccess::hasInventorySource(_engine))
		GameViewAccess::refreshInventoryFromSource(_engine);

	// An item in the player's hand has just been moved, so it can no longer be used from there.
	// The remembered, saved and current modes all drop back from UseInventory to Use; one left
	// behind would bring back a mode with no item.
	if (GameViewAccess::heldItem(_engine) == obj) {
		GameViewAccess::dropHeldItem(_engine);
		GameViewAccess::rememberedInventoryModeToUse(_engine);
		if (_savedMouseMode == UseInventory)
			_savedMouseMode = Use;
		if (_mouseMode == UseInventory) {
			setCursorMode(*_engine, Use);
			GameViewAccess::updateCursor(_engine);
		}
	}
	// The interacted object is kept in operand form, with the 1024 included, so it is compared
	// with operand and not with id.
	if (obj->dataOffset == 0 && _interactedObject == (uint16)operand) {
		if (_mouseMode == UseInventory) {
			setCursorMode(*_engine, Use);
			GameViewAccess::dropHeldItem(_engine);
			GameViewAccess::updateCursor(_engine);
		}
		if (_savedMouseMode == UseInventory)
			_savedMouseMode = Use;
	}
	bool endsOwnScript = false;
	// An object that moves itself ends its own script: stream and _scriptEnd both go to the end,
	// and the return of 1 reports it.
	if (_executingObjectId == id && _script) {
		_script->seek(0, SEEK_END);
		_scriptEnd = (uint32)_script->pos();
		_midExecution = false;
		endsOwnScript = true;
	}
	// The walk target becomes the new position and the path is emptied. Otherwise the state saved
	// above could send the object off towards a target from its old place.
	if (obj->dataOffset != 0) {
		GameObject::StoredWalkRuntime &r = obj->runtime;
		r.valid = true;
		r.walkTarget = r.finalDest = Common::Point(x, y);
		r.path.clear();
		r.pathIndex = 0;
		r.deltaX = r.deltaY = 0;
		r.stepError = 0;
		r.dirSet = false;
	}
	GameViewAccess::rebuildLookup(_engine);
	return (hasScriptError() || endsOwnScript) ? 1 : 0;
}

// Sends an object walking whether or not it has a character on view. The script does not wait;
// scriptWaitForWalk does that.
int ScriptExecutor::scriptWalkToPosition() {
	uint32 operand = scriptReadValue32();
	int16 x = scriptReadCoord16();
	int16 y = scriptReadCoord16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	Character *c = GameViewAccess::find(_engine) ? getOrCreateCharacter(obj->index) : nullptr;
	Character temporary;
	// Without a character, a temporary one takes over the stored state and works out the walk. It
	// is gone on return, so the walk lives on only through saveWalkRuntime below, which is called
	// in both cases.
	if (!c) {
		temporary.object = obj;
		restoreWalkRuntime(&temporary, obj);
		c = &temporary;
	}
	c->setWalkTarget(Common::Point(x, y), false);
	c->targetVerticalOffset = obj->verticalOffsetScale;
	saveWalkRuntime(c, obj);
	return 0;
}

int ScriptExecutor::scriptWaitForWalk() {
	uint32 operand = scriptReadValue32();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 3;
	// An object attached to another one is refused with error 31 and no wait is set up.
	if (obj->hasBoundsAttachment) {
		setScriptError(31);
		return 3;
	}
	_walkTarget = obj->index;
	enterBlockingWaitCursor();
	return 2;
}

// Sets or lifts the walk override of one area. Area numbers run from 200 to 239; others are
// refused with error 13. The value is read even when the override is being removed, to keep the
// stream in step.
int ScriptExecutor::scriptSetPathfinding() {
	uint16 area = scriptReadValue16();
	uint16 active = scriptReadValue16();
	uint16 value = scriptReadValue16();
	if (area < 200 || area > 239) {
		setScriptError(13);
		return 0;
	}
	if (active)
		_engine->_pathfinding.setWalkOverride(area, value);
	else
		_engine->_pathfinding.removeWalkOverride(area);
	return 0;
}

// Sends an actor to an item to pick it up. The three pickup fields are set together, and only when
// both are in the same place and the actor has a character; otherwise no pickup begins.
int ScriptExecutor::scriptWalkToAndPickup() {
	// A pickup under way ignores the request; its operands are stepped over unread.
	if (_pickupInProgress) {
		scriptSkipOpcodeRemainder(0x19);
		return 1;
	}
	uint32 actorId = scriptReadValue32() - 1024;
	uint32 itemId = scriptReadValue32() - 1024;
	clearScriptError();
	enterBlockingWaitCursor();
	if (actorId < 1 || actorId > 512 || itemId < 1 || itemId > 512) {
		setScriptError(2);
		return 1;
	}
	GameObject *actor = GameObjects::getObjectByIndex((uint16)actorId);
	GameObject *item = GameObjects::getObjectByIndex((uint16)itemId);
	if (!actor || !item) {
		setScriptError(25);
		return 1;
	}
	// The item's data is loaded before the pickup starts, and an error raised by that ends the
	// request. An item with no data of its own is accepted, whereas the actor must have data.
	if (item->dataOffset != 0) {
		_engine->loadObjectData(item);
		if (hasScriptError())
			return 1;
	}
	if (actor->dataOffset == 0) {
		setScriptError(25);
		return 1;
	}
	if (actorId == itemId || item->sceneIndex == actorId) {
		setScriptError(2);
		return 1;
	}
	if (actor->hasBoundsAttachment) {
		setScriptError(31);
		return 1;
	}
	if (actor->sceneIndex == item->sceneIndex) {
		Character *c = getOrCreateCharacter((uint16)actorId);
		if (c) {
			GameViewAccess::dropHeldItem(_engine);
			GameViewAccess::updateCursor(_engine);
			_pickupInProgress = true;
			_pickupActorId = (uint16)actorId;
			_pickupItemId = (uint16)itemId;
			c->startPickup(item);
			saveWalkRuntime(c, actor);
		}
	}
	// Set even when no pickup began, for instance because actor and item are in different places.
	if (!hasScriptError())
		_walkTarget = (uint16)actorId;
	return 1;
}

int ScriptExecutor::scriptSetPickupFrames() {
	uint32 operand = scriptReadValue32();
	uint16 start = scriptReadValue16();
	uint16 end = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (obj) {
		obj->pickupFrameStart = start;
		obj->pickupFrameEnd = end;
	}
	return 0;
}

int ScriptExecutor::scriptTestPathfinding() {
	uint32 operand = scriptReadValue32();
	uint32 x = scriptReadValue32();
	uint32 y = scriptReadValue32();
	clearScriptError();
	// Cleared first, so after an error the script reads the answer as not walkable and does not
	// see that of an earlier test.
	_pathWalkable = false;
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	// Line from the object's position to (x, y).
	_pathWalkable = _engine->_pathfinding.isLineWalkable((int16)(uint16)y, (int16)(uint16)x, obj->position.y,
	                                                     obj->position.x);
	return 0;
}

// The offset is kept in three places: the object, its character and the stored walk state. All are
// set together, so that a character restored from the stored state does not return to an older
// offset.
int ScriptExecutor::scriptSetYOffset() {
	uint32 operand = scriptReadValue32();
	uint16 offset = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	obj->verticalOffsetScale = offset;
	Character *c = getOrCreateCharacter(obj->index);
	if (c)
		c->targetVerticalOffset = offset;
	obj->runtime.valid = true;
	obj->runtime.targetVerticalOffset = offset;
	return 0;
}

int ScriptExecutor::scriptSetMotion() {
	uint32 operand = scriptReadValue32();
	uint16 target = scriptReadValue16();
	uint16 stepValue = scriptReadValue16();
	uint16 distance = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	seedMotionState(obj, getOrCreateCharacter(obj->index), target, stepValue, distance);
	return 0;
}

int ScriptExecutor::scriptSetOrientation() {
	uint32 operand = scriptReadValue32();
	uint16 orientation = scriptReadValue16();
	clearScriptError();
	// Needs no data, so an object with a dataOffset of 0 can be turned too. Only the eight values
	// 9 to 16 are accepted.
	GameObject *obj = checkedObject(operand, false);
	if (!obj)
		return 0;
	if (orientation < 9 || orientation > 16) {
		setScriptError(20);
		return 0;
	}
	obj->orientation = orientation;
	return 0;
}

int ScriptExecutor::scriptMoveToPosition() {
	uint32 operand = scriptReadValue32();
	int16 x = scriptReadCoord16();
	int16 y = scriptReadCoord16();
	uint16 offset = (uint16)scriptReadCoord16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	Pathfinding &pf = _engine->_pathfinding;
	if (!pf.isLineWalkable(y, x, obj->position.y, obj->position.x) &&
	    Pathfinding::isWalkabilityWalkable(pf.walkabilityAt(y, x))) {
		setScriptError(21);
		return 0;
	}
	// Without a game view the character is null, and seedMoveToPositionState gets just the object
	// to work on.
	Character *c = GameViewAccess::find(_engine) ? getOrCreateCharacter(obj->index) : nullptr;
	seedMoveToPositionState(obj, c, Common::Point(x, y), offset);
	return 0;
}

// Rebuilds an object's character from freshly loaded data. The old one is deleted before loading,
// and a new one is made only if the object is in the current scene, with an emptied walk path and
// the object's own vertical offset.
int ScriptExecutor::scriptCheckObjectData() {
	uint16 operand = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj || !GameViewAccess::find(_engine))
		return 0;
	Character *c = GameViewAccess::characterFor(_engine, obj->index);
	if (c)
		GameViewAccess::deleteCharacter(_engine, c);
	_engine->sortObjectsByDepth(obj->index);
	if (!_engine->loadObjectData(obj))
		return 0;
	if (obj->sceneIndex == currentSceneNumber()) {
		Character *n = new Character();
		n->object = obj;
		resetCharacterWalkPath(n);
		n->targetVerticalOffset = obj->verticalOffsetScale;
		clearStoredWalkRuntime(obj);
		GameViewAccess::addCharacter(_engine, n);
	}
	GameViewAccess::rebuildLookup(_engine);
	return 0;
}

int ScriptExecutor::scriptSetSnapToTarget() {
	uint16 operand = scriptReadValue16();
	uint16 flag = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (obj)
		obj->snapToTarget = flag != 0;
	return 0;
}

int ScriptExecutor::scriptSetObjectShading() {
	uint16 operand = scriptReadValue16();
	uint16 flag = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (obj)
		obj->hasShading = flag != 0;
	return 0;
}

int ScriptExecutor::scriptSetObjectScaling() {
	uint16 operand = scriptReadValue16();
	uint16 flag = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (obj)
		obj->hasScaling = flag != 0;
	return 0;
}

// Attaches one object to another at a given offset. Naming the same object twice detaches it, and
// the offsets read from the script are then ignored.
int ScriptExecutor::scriptSetObjectBounds() {
	uint16 a = scriptReadValue16();
	uint16 b = scriptReadValue16();
	int16 dx = (int16)scriptReadValue16();
	int16 dy = (int16)scriptReadValue16();
	uint16 dv = scriptReadValue16();
	clearScriptError();
	// Taken as 16 bits, an operand below 1025 gives 0 or wraps high, as 1000 gives 65512, and the
	// range check refuses it.
	uint16 ida = (uint16)(a - 1024), idb = (uint16)(b - 1024);
	if (ida < 1 || ida > 512 || idb < 1 || idb > 512) {
		setScriptError(2);
		return 0;
	}
	GameObject *obj = GameObjects::getObjectByIndex(ida);
	GameObject *other = GameObjects::getObjectByIndex(idb);
	if (!obj || !other) {
		setScriptError(25);
		return 0;
	}
	if (obj->dataOffset == 0 || other->dataOffset == 0) {
		setScriptError(2);
		return 0;
	}
	if (ida == idb) {
		obj->hasBoundsAttachment = false;
		obj->boundsAttachmentObjectID = 0;
		obj->boundsOffsetX = obj->boundsOffsetY = 0;
		obj->boundsVerticalOffsetDelta = 0;
	} else {
		obj->hasBoundsAttachment = true;
		obj->boundsAttachmentObjectID = idb;
		obj->boundsOffsetX = dx;
		obj->boundsOffsetY = dy;
		obj->boundsVerticalOffsetDelta = dv;
	}
	return 0;
}

int ScriptExecutor::scriptSetPathfindingRemap() {
	uint16 area = scriptReadValue16();
	uint16 target = scriptReadValue16();
	clearScriptError();
	if (area < 200 || area > 239 || target < 200 || target > 239) {
		setScriptError(13);
		return 0;
	}
	// The table starts at area 200, so 200 is entry 0 and 239 is entry 39. The range check above
	// keeps the index inside; the stored target is the full area number.
	_engine->_pathfinding.areaRemap[area - 200] = target;
	return 0;
}

// Changes which object counts as the protagonist. The handlers read activeActorId afresh at each
// call, so talk, moves and inventory follow the new actor from here on. With a game view, the
// inventory shown is renewed as well.
int ScriptExecutor::scriptSetMainActor() {
	uint32 operand = scriptReadValue32();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (!obj)
		return 0;
	Scenes::instance().activeActorId = obj->index;
	if (GameViewAccess::find(_engine)) {
		GameViewAccess::refreshProtagonistInventory(_engine, obj->index);
		if (GameViewAccess::hasInventorySource(_engine))
			GameViewAccess::refreshInventoryFromSource(_engine);
	}
	return 0;
}

int ScriptExecutor::scriptSetObjectAdjust() {
	uint32 operand = scriptReadValue32();
	uint16 v1 = scriptReadValue16();
	uint16 v2 = scriptReadValue16();
	clearScriptError();
	GameObject *obj = checkedObject(operand, true);
	if (obj) {
		obj->adjust1 = v1;
		obj->adjust2 = v2;
	}
	return 0;
}

} // namespace Script
} // namespace Tovan
