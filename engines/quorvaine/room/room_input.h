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
	// presses and releases go to the key input. A left press acts on what lies under the mouse
	// (or on what the item in hand touches), a right press stows or drops the item in hand or
	// attacks; while the overlay is open both go to it. An inspect text swallows the presses:
	// a press after a release (or Escape) arms it and the next release ends it.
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
	// A release stores its tick (for double clicks) and, under an inspect text, lets the next
	// press arm the text's dismissal.
	void handleLeftButtonUp();
	InputResult handleLeftButtonDown(bool &needRedraw);
	// Outside the inventory overlay: drops the selection or the carried item, else attacks
	// towards the mouse.
	InputResult handleRightButtonDown(bool &needRedraw);
	InputResult handleSceneClick(bool doubleClick, bool &needRedraw);
	InputResult handleSelectedItemClick(const RoomHoverState &target, const Entity *itemTarget, bool &needRedraw);
	InputResult handleSceneTargetClick(const RoomHoverState &hover, bool doubleClick, bool &needRedraw);
	InputResult handleWalkClick(const RoomHoverState &hover, bool &needRedraw);
	InputResult handleObjectClick(ObjectRecord &object, bool &needRedraw);
	InputResult applyObjectInteraction(InteractionResult &result, bool &needRedraw);
	// Shows the text when its box is known; logs a box that is not.
	void showInspectText(const ObjectRecord &object, const ResolvedText &text, bool hasText, bool boxKnown);
	void beginInspectText(const ObjectRecord &object, const ResolvedText &text);
	InputResult finishInspectText(bool &needRedraw);
	void capturePlayerAttackTarget();
	// A talk or an item given: the result of the conversation decides whether the room goes on.
	InputResult runDialogue(const Common::String &character, const Common::String &item, bool &needRedraw);
	bool isPlayerIdleAnimating();

	QuorvaineEngine &_engine;
	Scene &_scene;
	SceneState &_sceneState;
	Common::Point _mouse;
	SceneKeyServices _services;
	InventoryOverlayInput _overlay;
	RoomKeyInput _keys;
	// The object whose interaction runs once the inspect text showing now is dismissed.
	Common::String _pendingInspectObject;
	// The inspect text ends at the next left release, Escape release or end of the menu action.
	bool _inspectDismissArmed = false;
};

} // End of namespace Quorvaine

#endif
