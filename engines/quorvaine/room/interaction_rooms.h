#ifndef QUORVAINE_ROOM_INTERACTION_ROOMS_H
#define QUORVAINE_ROOM_INTERACTION_ROOMS_H

#include "common/error.h"
#include "common/str.h"

#include "quorvaine/script/interaction_result.h"

namespace Quorvaine {

class Flow;
class QuorvaineEngine;
class Scene;
class SceneRunner;
struct SaveRoomState;

// Applies script results to the running room the way the room loop needs them. A close-up (a
// CLOSEUP command) runs its room as a nested room loop inside this room's frame loop and then
// either restarts this room from the snapshot taken before it (left by EXIT_CLOSEUP) or resumes
// it in place; every other result goes to the scene's Interaction unchanged.
class InteractionRooms {
public:
	// runner may be null: close-ups then fall back to the interaction's own handling.
	InteractionRooms(QuorvaineEngine &engine, Flow &flow, Scene &scene, SceneRunner *runner);

	Common::Error handleInteractionResult(const InteractionResult &result, bool &roomChanged,
	                                      const Common::String &presentedObject, bool cancelWalk);

	// True for a result whose next room is a close-up and that nothing earlier in the dispatch
	// order (demo end, menu return, restart, close-up exit, room change) takes over.
	static bool isCloseupResult(const InteractionResult &result);

	// Runs the close-up room nested. musicPath is the music that plays in this room, restored
	// when the room resumes in place.
	Common::Error runCloseupInteraction(const InteractionResult &result, bool discChanged,
	                                    const Common::String &musicPath, bool &roomChanged);
	// Queues the restart of this room at the snapshot's entrance (its room when the entrance is
	// empty) with the snapshot's placement and music; code 11 when that names nothing.
	Common::Error queueSavedRoomRestart(const SaveRoomState &saved, bool &roomChanged);

private:
	QuorvaineEngine &_engine;
	Flow &_flow;
	Scene &_scene;
	SceneRunner *_runner;
};

} // End of namespace Quorvaine

#endif
