#ifndef QUORVAINE_ROOM_ROOM_RUNNER_H
#define QUORVAINE_ROOM_ROOM_RUNNER_H

#include "common/array.h"
#include "common/error.h"
#include "common/str.h"

namespace Quorvaine {

class CheatSystem;
class Flow;
class InventorySystem;
class QuorvaineEngine;
struct RoomSetupState;
struct SceneState;

// Turns a room target (an entrance or a room name) into a running room, and keeps going from
// one room to the next until the game leaves the room level.
class SceneRunner {
public:
	SceneRunner(QuorvaineEngine &engine, InventorySystem &inventory, CheatSystem &cheats);

	// Runs rooms until the loop ends: code 0 for a normal end (quit, menu return, close-up
	// exit, debug room change, no further target), code 11 for missing or unreadable room data
	// and for a missing screen, art or font (a room that cannot be drawn is no success), or
	// the error of a failed step.
	Common::Error runRoomLoop(Flow &flow, const Common::String &target, bool targetIsRoomName);

	// Runs a close-up's rooms inside the current room's frame loop, as a room loop of the game
	// flow nested in the running one.
	Common::Error runNestedRoomLoop(Flow &flow, const Common::String &target);

	// The number of rooms entered since construction (for the debug console and tests).
	uint getRoomsEntered() const { return _roomsEntered; }
	// The frame-loop passes of every room run so far.
	uint32 getFramesRun() const { return _framesRun; }
	// The last rooms entered (at most kRoomHistoryLength), oldest first, by room name: a player
	// enters rooms for as long as they play, so the list keeps no more than the recent ones.
	static constexpr uint kRoomHistoryLength = 64;
	const Common::Array<Common::String> &getRoomHistory() const { return _roomHistory; }

	// The game flow's population of the scene state's room (regions, timers, objects,
	// animations, characters, monsters, the player). False without a flow or entity manager.
	static bool populateRoomSceneEntities(QuorvaineEngine &engine, SceneState &sceneState);

private:
	QuorvaineEngine &_engine;
	InventorySystem &_inventory;
	CheatSystem &_cheats;
	uint _roomsEntered;
	uint32 _framesRun;
	Common::Array<Common::String> _roomHistory;
};

} // End of namespace Quorvaine

#endif
