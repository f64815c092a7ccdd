#ifndef QUORVAINE_ROOM_INTERACTION_H
#define QUORVAINE_ROOM_INTERACTION_H

#include "common/error.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/script/interaction_result.h"
#include "quorvaine/script/records.h"

namespace Quorvaine {

class Flow;
class InteractionCallbacks;
class Player;
class QuorvaineEngine;
struct RoomPlayerState;
struct SaveRoomState;
struct SceneState;

// What a region interaction needs of the inventory: its refresh after the commands ran. The
// scene hands in its inventory system through this.
class InteractionInventory {
public:
	virtual ~InteractionInventory() {}
	virtual bool refresh() = 0;
};

// True when a room's entry commands produced anything that needs applying. Transition kind,
// timer changes, restart entrance, death damage type, goto coordinates and the nested flag do
// not count on their own.
bool hasRoomEntryInteraction(const InteractionResult &result);

// The one place where script results reach the room, and the driver of the room's regions.
// Everything it refers to belongs to the scene and outlives it.
class Interaction {
public:
	// A result's continuation tag is run and applied again through handleInteractionResult; a
	// town script whose continuation tags loop would recurse without end, so chains of
	// continuations stop after this many passes (the same bound as room exit commands).
	static const uint32 kMaxContinuationPasses = 128;

	Interaction(QuorvaineEngine &engine, Flow &flow, SceneState &sceneState, Player &player,
	            Common::String &pendingRegionName, Common::String &pendingTransitionTarget, bool &pendingTransitionFlagA,
	            bool &pendingTransitionFlagB, SaveRoomState &pendingSaveRoomState, bool closeupLoop,
	            InteractionCallbacks &callbacks);

	// ---- regions ----
	void queueRegionInteraction(const RegionRecord &region, const Common::Point &point);
	Common::Error runRegionInteraction(const RegionRecord &region, InteractionInventory &inventory, bool &needsRedraw);
	Common::Error tryActivatePendingRegion(InteractionInventory &inventory, bool &needsRedraw);
	Common::Error tryActivatePassiveRegion(InteractionInventory &inventory, bool &needsRedraw);
	int getPendingRegionFacing() const;

	// ---- results ----
	// Applies a result in its fixed order: demo end, menu return, disc prompt, music, sounds,
	// timers, restart, close-up exit, room change, close-up, then the same-room effects.
	Common::Error handleInteractionResult(const InteractionResult &result, bool &sceneChanged,
	                                      const Common::String &presentedObject, bool stopPlayer);
	// A result of combat (a death's commands); afterwards a player without hit points is
	// defeated.
	Common::Error handleCombatInteraction(const InteractionResult &result, bool &sceneChanged);

	// ---- the steps that leave the room or stay in it ----
	void preparePlayerForInteraction(RoomPlayerState &playerState, bool stopPlayer);
	Common::Error handleDemoEnding(bool &sceneChanged);
	// A conversation with a room character (an item offered when presentedObject is not
	// empty) over the frozen room; then the result the dialogue queued and the follow-up tag.
	Common::Error runScriptedDialogue(const Common::String &character, const Common::String &presentedObject,
	                                  const Common::String &followUpTag, bool &roomChanged);
	Common::Error handleMainMenuReturn(const Common::String &movie);
	bool hasPendingMainMenuReturn() const;
	// Whether the pending menu return asked for the game-over menu (a death movie was named).
	bool isGameOverReturn() const;
	Common::Error queueImplicitRoomRestart(const InteractionResult &result, bool discChanged, bool &sceneChanged);
	Common::Error queueRoomChange(const Common::String &name, bool &sceneChanged);
	Common::Error runCloseupInteraction(const InteractionResult &result, bool discChanged,
	                                    const Common::String &musicToRestore, bool &sceneChanged);
	Common::Error queueCloseupExit(bool &sceneChanged);
	Common::Error applySameSceneEffects(const InteractionResult &result, RoomPlayerState &playerState, bool &sceneChanged,
	                                    const Common::String &presentedObject, bool stopPlayer);

	// Whether a game was loaded (through the host's menu) while a movie, a text or a prompt of
	// the result was up: the rest of the result belongs to the game that was left, so it is
	// dropped and the room is left for the loaded one.
	bool gameLoadedMeanwhile(bool &sceneChanged) const;

private:
	Common::Error activateRegion(const RegionRecord &region, InteractionInventory &inventory, bool &needsRedraw);

	QuorvaineEngine &_engine;
	Flow &_flow;
	SceneState &_sceneState;
	Player &_player;
	Common::String &_pendingRegionName;
	Common::String &_pendingTransitionTarget;
	bool &_pendingTransitionFlagA;
	bool &_pendingTransitionFlagB;
	SaveRoomState &_pendingSaveRoomState;
	bool _closeupLoop;
	InteractionCallbacks &_callbacks;
	// The game flow has no menu-return request of its own yet; the interaction keeps it.
	uint32 _continuationDepth;
};

} // End of namespace Quorvaine

#endif
