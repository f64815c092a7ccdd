// Walk state kept in game objects across characters, and the script context kept while a
// script-opened inventory panel is showing.

#include "common/memstream.h"
#include "tovan/characters.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {
namespace Script {

// Subtracting as int keeps the far ends from overflowing: 32767 and -32768 differ by 65535, which
// still fits the uint16 result.
static uint16 absDiff(int16 a, int16 b) {
	int d = (int)a - (int)b;
	return (uint16)(d < 0 ? -d : d);
}

// Gives null unless the object exists, has data, belongs to the current scene and a game view is
// there to hold the character. A character the view already has is returned as it is; only a new
// one takes over the walk state stored in the object.
Character *ScriptExecutor::getOrCreateCharacter(uint16 objectId) {
	GameObject *obj = GameObjects::getObjectByIndex(objectId);
	if (!obj || obj->dataOffset == 0)
		return nullptr;
	if ((uint16)obj->sceneIndex != currentSceneNumber())
		return nullptr;
	if (!GameViewAccess::find(_engine))
		return nullptr;
	Character *c = GameViewAccess::characterFor(_engine, objectId);
	if (c)
		return c;
	c = new Character();
	c->object = obj;
	c->targetVerticalOffset = obj->verticalOffsetScale;
	GameViewAccess::addCharacter(_engine, c);
	// Must follow the default set above: a valid stored state replaces targetVerticalOffset, and
	// without one the object's own scale stays the target.
	restoreWalkRuntime(c, obj);
	return c;
}

// Copies the same twelve fields that restoreWalkRuntime reads back, so a field added to one
// belongs in the other too. The valid mark is what lets a later restore use the record.
void ScriptExecutor::saveWalkRuntime(const Character *character, GameObject *object) const {
	if (!character || !object)
		return;
	GameObject::StoredWalkRuntime &r = object->runtime;
	r.valid = true;
	r.dirSet = character->dirSet;
	r.walkTarget = character->walkTarget;
	r.finalDest = character->finalDest;
	r.deltaX = character->deltaX;
	r.deltaY = character->deltaY;
	r.stepError = character->stepError;
	r.pathIndex = character->pathIndex;
	r.path = character->path;
	r.targetVerticalOffset = character->targetVerticalOffset;
	r.verticalOffsetDelta = character->verticalOffsetDelta;
	r.motionDistance = character->motionDistance;
	r.motionProgress = character->motionProgress;
}

// Without a valid record the character keeps whatever it held before.
void ScriptExecutor::restoreWalkRuntime(Character *character, const GameObject *object) {
	if (!character || !object || !object->runtime.valid)
		return;
	const GameObject::StoredWalkRuntime &r = object->runtime;
	character->dirSet = r.dirSet;
	character->walkTarget = r.walkTarget;
	character->finalDest = r.finalDest;
	character->deltaX = r.deltaX;
	character->deltaY = r.deltaY;
	character->stepError = r.stepError;
	character->pathIndex = r.pathIndex;
	character->path = r.path;
	character->targetVerticalOffset = r.targetVerticalOffset;
	character->verticalOffsetDelta = r.verticalOffsetDelta;
	character->motionDistance = r.motionDistance;
	character->motionProgress = r.motionProgress;
}

// Only the object's record is reset. A live character keeps its own copy of the walk state.
void ScriptExecutor::clearStoredWalkRuntime(GameObject *object) {
	if (!object)
		return;
	object->runtime = GameObject::StoredWalkRuntime();
}

// Starts a straight walk without a path. From (10, 50) to (40, 30) deltaX is 30, deltaY is 20 and
// motionDistance is their sum, 50.
void ScriptExecutor::seedMoveToPositionState(GameObject *object, Character *character, const Common::Point &target,
                                             uint16 targetVerticalOffset) {
	if (!object)
		return;
	// A live character's position takes precedence over the one in the object.
	Common::Point from = character ? character->getPosition() : object->position;
	GameObject::StoredWalkRuntime &r = object->runtime;
	r.valid = true;
	r.pathIndex = 0;
	r.path.clear();
	r.walkTarget = target;
	r.finalDest = target;
	r.deltaX = absDiff(target.x, from.x);
	r.deltaY = absDiff(target.y, from.y);
	r.stepError = 0;
	r.dirSet = false;
	r.motionProgress = 0;
	r.targetVerticalOffset = targetVerticalOffset;
	r.verticalOffsetDelta = absDiff((int16)object->verticalOffsetScale, (int16)targetVerticalOffset);
	r.motionDistance = (uint16)(r.deltaX + r.deltaY);
	// Going through the restore gives the character exactly what was just stored, the cleared path
	// and zeroed counters included.
	if (character)
		restoreWalkRuntime(character, object);
}

// Sets only the four motion values, so a path, walk target or deltas stored earlier stay in the
// record.
void ScriptExecutor::seedMotionState(GameObject *object, Character *character, uint16 targetVerticalOffset,
                                     uint16 verticalOffsetDelta, uint16 motionDistance) {
	if (!object)
		return;
	GameObject::StoredWalkRuntime &r = object->runtime;
	r.valid = true;
	r.targetVerticalOffset = targetVerticalOffset;
	r.verticalOffsetDelta = verticalOffsetDelta;
	r.motionDistance = motionDistance;
	r.motionProgress = 0;
	// The four values are set directly, as a full restore would overwrite the character's live
	// walk with the object's stored one.
	if (character) {
		character->targetVerticalOffset = targetVerticalOffset;
		character->verticalOffsetDelta = verticalOffsetDelta;
		character->motionDistance = motionDistance;
		character->motionProgress = 0;
	}
}

void ScriptExecutor::saveOpenInventoryScriptContext() {
	_savedScriptPos = _script ? (uint32)_script->pos() : 0;
	// An end of 0 means that no end is set, so the whole stream's size is kept instead; without a
	// script it stays 0.
	_savedScriptEnd = _scriptEnd != 0 ? _scriptEnd : (_script ? (uint32)_script->size() : 0);
	_savedObjectId = _executingObjectId;
}

void ScriptExecutor::restoreOpenInventoryScriptContext() {
	// Ids 1 to 512 resume that object's script; any other id, 0 among them, resumes the scene
	// script from its own stream.
	if (_savedObjectId >= 1 && _savedObjectId <= 512) {
		GameObject *obj = GameObjects::getObjectByIndex(_savedObjectId);
		// Leaves before anything is changed, so the position, click record and state stay as they
		// were.
		if (!obj || obj->script.empty())
			return;
		runObjectStream(obj->getScriptStream());
		_executingObjectId = _savedObjectId;
		_objectCursor = _savedObjectId;
		_objectIterationStarted = 1;
	} else {
		releaseObjectStream();
		_script = sceneScript();
		_executingObjectId = 0;
		_objectCursor = currentSceneNumber();
		_objectIterationStarted = 0;
	}
	if (_script) {
		_scriptEnd = _savedScriptEnd != 0 ? _savedScriptEnd : (uint32)_script->size();
		clampScriptEndToStream();
		uint32 e = effectiveScriptEnd();
		// The position is held to the effective end: a saved 120 with an end of 100 seeks to 100.
		_script->seek(_savedScriptPos < e ? _savedScriptPos : e);
	}
	_expectedPos = _savedScriptPos;
	for (uint i = 0; i < 4; ++i)
		_clickRecord[i] = _savedClickRecord[i];
	_midExecution = true;
	syncScriptIsExecutingFlag();
	_state = kStateWaiting;
}

} // namespace Script
} // namespace Tovan
