#ifndef QUORVAINE_ROOM_ROOM_INPUT_H
#define QUORVAINE_ROOM_ROOM_INPUT_H

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"

#include "quorvaine/room/game_actions.h"
#include "quorvaine/room/hover.h"
#include "quorvaine/room/interaction_callbacks.h"

namespace Quorvaine {

class Flow;
class QuorvaineEngine;
class Scene;
struct MenuTextConfig;
struct RoomSetupState;
struct SceneState;

// Turns the host's events into room interactions for one running room, and answers what lies
// under the mouse. It lives for one run of the room's frame loop.
class Input {
public:
	Input(QuorvaineEngine &engine, Scene &scene, SceneState &sceneState);

	// Quit and return-to-launcher leave the room; mouse motion moves the cursor and goes to
	// the key input as well (it drags items out of the inventory overlay); game actions, key
	// presses and releases go to the key input; while the inventory overlay is open both
	// buttons go to it, otherwise a left click acts on what lies under the mouse.
	InputResult handleEvent(const Common::Event &event, bool &needRedraw);

	// The keyboard and inventory-overlay half of the room input.
	RoomKeyInput &getKeyInput() { return _keys; }

	const Common::Point &getMousePos() const { return _mouse; }

	// What lies under the mouse, decided from the topmost entity and the room's records. With
	// no script only the player can be found. dialogues may be null: then no character can be
	// talked to.
	static RoomHoverState resolveRoomHoverState(QuorvaineEngine &engine, const RoomSetupState &setup,
	                                            const Common::Array<ObjectRecord> &objects,
	                                            const Common::Array<NpcRecord> &npcs,
	                                            const Common::Array<RegionRecord> &regions, const Common::Point &mouse,
	                                            const MenuTextConfig &texts, const RoomNpcHandlerLookup *dialogues);
	// The room object under the point: fully visible objects beat partly visible ones, then the
	// one drawn later wins; ties keep the earlier object.
	static const ObjectRecord *findRoomObjectAtPoint(QuorvaineEngine &engine, const Common::Array<ObjectRecord> &objects,
	                                                 const Common::Point &point);

private:
	InputResult handleLeftClick(const Common::Point &point, bool &needRedraw);

	QuorvaineEngine &_engine;
	Scene &_scene;
	SceneState &_sceneState;
	Common::Point _mouse;
	SceneKeyServices _services;
	InventoryOverlayInput _overlay;
	RoomKeyInput _keys;
};

} // End of namespace Quorvaine

#endif
