/*
 * Resets the room loop's input and transition records, and brackets the time in which the script
 * defers live character deaths.
 */
#include "quorvaine/room/interaction_callbacks.h"

#include "quorvaine/script/script.h"

namespace Quorvaine {

const char *const kExitCloseupPendingRoomChange = "__EXIT_CLOSEUP__";

void InputState::clearHeldActions() {
	moveLeftHeld = moveRightHeld = moveUpHeld = moveDownHeld = false;
	attackModifierHeld = evadeModifierHeld = speedUpHeld = false;
	highAttackHeld = mediumAttackHeld = lowAttackHeld = false;
	duckHeld = jumpHeld = false;
}

// Goes through the same helper as clear, so a new record and a cleared one hold the same saved
// state.
RoomPendingTransition::RoomPendingTransition() : targetIsRoomName(false), restoreSavedRoomState(false) {
	clearSaveRoomState(savedRoomState);
}

void RoomPendingTransition::clear() {
	target.clear();
	targetIsRoomName = false;
	restoreSavedRoomState = false;
	clearSaveRoomState(savedRoomState);
}

void RoomPendingTransition::clearSaveRoomState(SaveRoomState &state) {
	state.valid = false;
	state.entranceName.clear();
	state.roomName.clear();
	state.musicPath.clear();
	state.x = state.y = state.z = 0;
	state.facing = -1;
	state.disc = 0;
}

// The constructor and destructor test the same unchanging pointer, so each push gets exactly one
// pop, also on an early return from the scope.
ScopedDeferredLiveNpcDeathTransitions::ScopedDeferredLiveNpcDeathTransitions(Script *script) : _script(script) {
	if (_script)
		_script->pushDeferredLiveNpcDeathTransitions();
}

ScopedDeferredLiveNpcDeathTransitions::~ScopedDeferredLiveNpcDeathTransitions() {
	if (_script)
		_script->popDeferredLiveNpcDeathTransitions();
}

} // End of namespace Quorvaine
