#ifndef QUORVAINE_ROOM_PLAYER_MOVEMENT_H
#define QUORVAINE_ROOM_PLAYER_MOVEMENT_H

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/room/player.h"

namespace Quorvaine {

// The rules of walking in a room with depth. A room is a flat picture in which a band of
// screen rows (the walk band) stands for the walkable depths: the band's top row is farDepth,
// its bottom row nearDepth, and depth grows away from the viewer. Steps are (stepX, stepY)
// with stepX -1 left / +1 right and stepY a screen direction: +1 down the screen (towards the
// viewer, lower depth), -1 up the screen. The screen is 640 pixels wide.
//
// All members are static and work on the player's RoomPlayerState; the room's geometry comes
// from its RoomSetupState.
class PlayerMovement {
public:
	// Two depths that differ by at most this are the same.
	static constexpr float kRoomDepthCompareEpsilon = 0.01f;

	// Everything one movement call needs, borrowed.
	struct MovementContext {
		QuorvaineEngine *engine;
		const RoomSetupState &setup;
		const Common::Array<ObjectRecord> &objects;
		const Common::Array<AnimRecord> &anims;
		RoomPlayerState &state;
	};

	// A candidate position in the units of RoomPlayerState.
	struct MovementPosition {
		int x;
		int y;
		float z;
	};

	struct PlayerAnimationRange {
		int firstFrame;
		int lastFrame;
		int standingFrame;
	};

	// Walk range and standing frame of a facing; anything but 1, 2, 3 gives the facing-0 row.
	static PlayerAnimationRange resolvePlayerAnimationRange(int facing);

	// ---- depth and band ----
	static int clampRoomMovementY(const RoomSetupState &setup, int y);
	static float clampRoomDepth(const RoomSetupState &setup, float z);
	static float mapRoomScreenYToDepth(const RoomSetupState &setup, int y);
	static int mapRoomDepthToScreenY(const RoomSetupState &setup, float z);
	static int computeRoomPlayerHorizontalStep(const RoomSetupState &setup, float renderZ);
	static float computeRoomPlayerDepthStep(const RoomSetupState &setup);

	// ---- player geometry ----
	static int computePlayerFrameLeftX(const RoomPlayerState &state);
	// The depth given to the entity: z less half the entity's depth extent (its near edge).
	static float computePlayerRenderZ(const RoomPlayerState &state);
	// The walk band limits the render depth, not the logical one.
	static float clampPlayerMovementDepth(const RoomSetupState &setup, const RoomPlayerState &state, float z);
	// Keeps the current frame four pixels from either screen edge.
	static int clampPlayerCenterXToNativeBounds(const RoomPlayerState &state, int x);
	static void syncPlayerAnimationPlacement(RoomPlayerState &state);
	static void reinsertPlayerSceneEntity(QuorvaineEngine *engine, RoomPlayerState &state);
	// Puts the entity where a candidate wants the player, keeping the entity's offset from
	// the state's x and y, with the depth scale of the candidate's render depth.
	static void placeEntityForCandidate(const RoomSetupState &setup, RoomPlayerState &state, const MovementPosition &p);

	// Whether first..last lies inside the entity's strip.
	static bool entityHasFrameRange(const Entity *entity, int first, int last);

	// ---- timing, facing, walk animation ----
	static bool consumePlayerMovementTick(RoomPlayerState &state);
	static int resolveFacingFromMoveDirection(int stepX, int stepY, int currentFacing);
	static bool setPlayerWalkAnimation(RoomPlayerState &state, int facing);
	// Walking in cycle: the entity runs the facing's walk range at the actor rate.
	static bool isWalkingInCycle(const RoomPlayerState &state);

	// ---- blockers and movement ----
	static Entity *findPlayerBlocker(const MovementContext &context, const Common::String &ignoreName);
	static void setPlayerCurrentBlocker(RoomPlayerState &state, const Entity *blocker);
	static void refreshPlayerCurrentBlocker(const MovementContext &context);
	static bool isPlayerMovementBlocked(const MovementContext &context, const MovementPosition &position,
	                                    const Common::String &ignoreName, Entity **outBlocker);
	static bool tryApplyPlayerMovement(const MovementContext &context, MovementPosition position,
	                                   const Common::String &ignoreName, Entity **outBlocker);
	static bool tryApplyPlayerWalkMovement(const MovementContext &context, const MovementPosition &position, int stepX,
	                                       int stepY, Entity **outBlocker);
	static bool isPathfindingDebugEnabled(QuorvaineEngine *engine);

	static const char *const kBlockedWalkSounds[2];
};

} // End of namespace Quorvaine

#endif
