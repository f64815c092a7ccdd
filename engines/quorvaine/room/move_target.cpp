// Walking to a target: the horizontal and the vertical axis are settled separately, each within
// its tolerance; a walk cycle keeps its direction, and an axis on which a blocker was recorded
// is given up for the rest of the walk.

#include "common/debug.h"
#include "common/util.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"

namespace Quorvaine {

namespace {

// Multiplied by the depth scale at the player's position: at scale 0.5 the walk is content within
// 25 pixels. The depth tolerance below is not scaled.
const float kHorizontalTolerance = 50.0f; // pixels at full scale
const float kVerticalTolerance = 8.0f;    // depth units

// Used for debug output only. A positive stepY lowers z, towards nearDepth; a negative one raises
// it, towards farDepth.
const char *directionName(int stepX, int stepY) {
	if (stepX < 0)
		return "left";
	if (stepX > 0)
		return "right";
	if (stepY > 0)
		return "upward";
	if (stepY < 0)
		return "downward";
	return "";
}

// Replaces any earlier target and reopens both axes. The column is limited to 0..639, but z is
// stored as given, so limiting it is up to the caller. stepMoveTarget steers by the column and the
// depth; the row serves its debug output.
void setTarget(RoomPlayerState &s, QuorvaineEngine *engine, const RoomSetupState &setup, int x, int y, float z) {
	s.moveTargetActive = true;
	s.nextMoveTick = 0;
	s.moveTargetX = CLIP(x, 0, 639);
	s.moveTargetY = PlayerMovement::clampRoomMovementY(setup, y);
	s.moveTargetZ = z;
	s.horizontalSettled = s.verticalSettled = false;
	debugC(1, kPlayerDebugActors, "Quorvaine: player move target room='%s' current=(%d,%d,z=%.2f) target=(%d,%d,z=%.2f)",
	       setup.roomName.c_str(), s.x, s.y, s.z, s.moveTargetX, s.moveTargetY, s.moveTargetZ);
	if (PlayerMovement::isPathfindingDebugEnabled(engine))
		debugC(1, kPlayerDebugPathfinding,
		       "Quorvaine: pathfinding target set room='%s' movement_band=(y=%d..%d,z=%d..%d) current=(%d,%d,z=%.2f) target=(%d,%d,z=%.2f)",
		       setup.roomName.c_str(), setup.walkBandTopY, setup.walkBandBottomY, setup.nearDepth, setup.farDepth, s.x,
		       s.y, s.z, s.moveTargetX, s.moveTargetY, s.moveTargetZ);
}

} // End of anonymous namespace

void Player::setMoveTargetFromScreenPoint(const RoomSetupState &setup, int x, int y) {
	// The row is limited first and the depth derived from it, so a click outside the walk band
	// gives a row and a depth that belong together.
	const int row = PlayerMovement::clampRoomMovementY(setup, y);
	setTarget(_state, g_engine, setup, x, row, PlayerMovement::mapRoomScreenYToDepth(setup, row));
}

void Player::setMoveTarget(const RoomSetupState &setup, int x, float z) {
	setTarget(_state, g_engine, setup, x, PlayerMovement::mapRoomDepthToScreenY(setup, z),
	          PlayerMovement::clampRoomDepth(setup, z));
}

// Unlike setMoveTarget, this keeps the region's depth even outside the room's range. The steps
// themselves are still clamped.
void Player::setRegionMoveTarget(const RoomSetupState &setup, int x, float z) {
	setTarget(_state, g_engine, setup, x, PlayerMovement::mapRoomDepthToScreenY(setup, z), z);
}

int Player::resolveRegionTargetX(const RoomSetupState &setup, const RegionRecord &region, const RoomPlayerState &state) {
	(void)setup;
	const Common::Rect r((int16)region.left, (int16)region.top, (int16)region.right, (int16)region.bottom);
	// The middle of a region from 100 to 160 is 130. When the player's left edge is beyond 140 the
	// target becomes 120, so that a player coming from the right walks a little further. Without
	// an entity there is no edge to compare.
	int c = region.left + r.width() / 2;
	if (state.entity && c + 10 < PlayerMovement::computePlayerFrameLeftX(state))
		c -= 10;
	return CLIP(c, 0, 639);
}

// A region faced to the front is approached at its largest depth, one faced to the back at its
// smallest. Otherwise the middle is used, rounded down by the integer division: 10..25 gives 17.
float Player::resolveRegionTargetZ(const RegionRecord &region) {
	if (region.facing == kFacingFront)
		return (float)region.zMax;
	if (region.facing == kFacingBack)
		return (float)region.zMin;
	return (float)(region.zMin + (region.zMax - region.zMin) / 2);
}

namespace {

// Ends or pauses a target step that did not move.
bool stopStep(Player &player, const PlayerMovement::MovementContext &context, const PlayerMovement::MovementPosition &candidate,
              int stepX, int stepY, const Entity *blocker) {
	RoomPlayerState &s = context.state;
	if (PlayerMovement::isPathfindingDebugEnabled(context.engine)) {
		const Common::Rect r = blocker ? blocker->getScreenRect() : Common::Rect();
		debugC(1, kPlayerDebugPathfinding,
		       "Quorvaine: pathfinding blocked room='%s' candidate=(%d,%d,z=%.2f) blocker='%s' class=0x%x rect=(%d,%d)-(%d,%d) z=%.2f z_extent=%.2f",
		       context.setup.roomName.c_str(), candidate.x, candidate.y, candidate.z,
		       blocker ? blocker->getName().c_str() : "", blocker ? (uint)blocker->getClassId() : (uint)-1, r.left, r.top,
		       r.right, r.bottom, blocker ? blocker->getZ() : 0.0f, blocker ? blocker->getZExtent() : 0.0f);
	}
	PlayerMovement::setPlayerCurrentBlocker(s, blocker);
	if (blocker) {
		// The blocked axis is settled and its direction has a history: the walk goes on
		// along the other axis.
		return player.setIdleAnimation(PlayerMovement::resolveFacingFromMoveDirection(stepX, stepY, s.facing));
	}
	// Without a blocker there is nothing to hold the axis back, and the next call could try the
	// same step again. The walk therefore ends here.
	s.moveTargetActive = false;
	int facing = s.facing;
	// A negative facing means that none is set yet, so it is taken from the step, horizontal
	// first: stepX 0 with stepY 1 gives the front.
	if (facing < 0)
		facing = stepX != 0 ? (stepX < 0 ? kFacingLeft : kFacingRight) : (stepY < 0 ? kFacingBack : kFacingFront);
	return player.setIdleAnimation(facing);
}

} // End of anonymous namespace

// Makes at most one step per call. A negative requiredFacing means that no particular facing is
// asked for.
bool Player::stepMoveTarget(QuorvaineEngine *engine, const RoomSetupState &setup, const Common::Array<ObjectRecord> &objects,
                            const Common::Array<AnimRecord> &anims, int requiredFacing) {
	RoomPlayerState &s = _state;
	// Turning, a hit reaction or an evasive move only suspends the walk: the target stays active
	// and later calls resume it.
	if (!s.entity || !s.moveTargetActive || s.turning || s.hitReacting || s.evasiveState >= 0)
		return false;
	const PlayerMovement::MovementContext context = { engine, setup, objects, anims, s };
	PlayerMovement::refreshPlayerCurrentBlocker(context);

	const PlayerMovement::PlayerAnimationRange range = PlayerMovement::resolvePlayerAnimationRange(s.facing);
	const bool inCycle = PlayerMovement::isWalkingInCycle(s);
	// A new direction is chosen only when the player is standing or on the last frame of the walk
	// cycle. In between, the last step is repeated.
	const bool atBoundary = !inCycle || s.entity->getCurrentFrame() == range.lastFrame;

	// Directions towards the target.
	const float renderZ = PlayerMovement::computePlayerRenderZ(s);
	const float tolerance = kHorizontalTolerance * computeDepthScale(setup, renderZ);
	// The left edge of the frame is measured, not the centre. With target 300 and tolerance 25, an
	// edge at 270 walks right, 275 to 325 counts as reached and 330 walks left. A required left or
	// right facing gives a direction even within the tolerance, so distance alone does not settle
	// that axis.
	const int left = PlayerMovement::computePlayerFrameLeftX(s);
	int towardsX = 0;
	if ((float)left < (float)s.moveTargetX - tolerance || requiredFacing == kFacingRight)
		towardsX = 1;
	else if ((float)left > (float)s.moveTargetX + tolerance || requiredFacing == kFacingLeft)
		towardsX = -1;
	int towardsY = 0;
	// With the player at depth 100, targets from 92 to 108 count as reached; 91 gives 1 and 109
	// gives -1.
	if (s.moveTargetZ < renderZ - kVerticalTolerance || requiredFacing == kFacingFront)
		towardsY = 1;
	else if (renderZ + kVerticalTolerance < s.moveTargetZ || requiredFacing == kFacingBack)
		towardsY = -1;

	if (atBoundary) {
		// A settled axis is not reopened during the walk, so drifting past the tolerance while the
		// other axis is still moving does not make the player turn back.
		if (!s.horizontalSettled && towardsX == 0)
			s.horizontalSettled = true;
		if (!s.verticalSettled && towardsY == 0)
			s.verticalSettled = true;
	}
	if (s.horizontalSettled && s.verticalSettled) {
		s.moveTargetActive = false;
		return setIdleAnimation(s.facing < 0 ? kFacingFront : s.facing);
	}

	int stepX = atBoundary ? (s.horizontalSettled ? 0 : towardsX) : s.lastStepX;
	int stepY = atBoundary ? (s.verticalSettled ? 0 : towardsY) : s.lastStepY;
	const bool debugPaths = PlayerMovement::isPathfindingDebugEnabled(engine);
	auto holdByHistory = [&](int &step, const Common::String &history, int sx, int sy) {
		// A step of 0 has no direction, and the history passed along with it means nothing.
		if (step == 0 || history.empty())
			return;
		if (debugPaths)
			debugC(1, kPlayerDebugPathfinding,
			       "Quorvaine: pathfinding direction held by blocker history room='%s' direction='%s' history='%s'",
			       setup.roomName.c_str(), directionName(sx, sy), history.c_str());
		step = 0;
	};
	holdByHistory(stepX, stepX < 0 ? s.blockerHistoryLeft : s.blockerHistoryRight, stepX, 0);
	holdByHistory(stepY, stepY > 0 ? s.blockerHistoryUp : s.blockerHistoryDown, 0, stepY);
	// Also ends a walk short of its target, for example when the depth is settled and the way to
	// the right is held by its history.
	if (stepX == 0 && stepY == 0) {
		s.moveTargetActive = false;
		return setIdleAnimation(s.facing < 0 ? kFacingFront : s.facing);
	}

	const int facing = PlayerMovement::resolveFacingFromMoveDirection(stepX, stepY, s.facing);
	// Only walks with a required facing play a turn; others change facing along with the walk
	// animation. This comes before the movement tick is consumed, so starting a turn uses none up.
	if (requiredFacing >= 0 && facing != s.facing && startTurnAnimation(facing)) {
		debugC(2, kPlayerDebugActors,
		       "Quorvaine: player region target turn room='%s' required_facing=%d movement_facing=%d target=(%d,z=%.2f)",
		       setup.roomName.c_str(), requiredFacing, facing, s.moveTargetX, s.moveTargetZ);
		return true;
	}
	// Checked after the tests for arrival and held directions, so ending a walk does not have to
	// wait for a tick.
	if (!PlayerMovement::consumePlayerMovementTick(s))
		return false;

	PlayerMovement::MovementPosition candidate = { s.x, s.y, s.z };
	if (stepX != 0) {
		// A diagonal step changes the depth by one unit, without the room's depth step.
		candidate.x = PlayerMovement::clampPlayerCenterXToNativeBounds(
			s, s.x + stepX * PlayerMovement::computeRoomPlayerHorizontalStep(setup, renderZ));
		// At z 100 a diagonal step with stepY 1 leads to 99; with stepY 0 the depth only passes
		// through the clamp.
		candidate.z = PlayerMovement::clampPlayerMovementDepth(setup, s, s.z - (float)stepY);
	} else if (stepY != 0) {
		// At the near or far edge the candidate stays equal to the current position, and the
		// movement attempt below decides what comes of it.
		const bool atEdge = (stepY < 0 && renderZ >= (float)setup.farDepth) || (stepY > 0 && renderZ <= (float)setup.nearDepth);
		if (!atEdge)
			candidate.z = PlayerMovement::clampPlayerMovementDepth(
				setup, s, s.z - (float)stepY * PlayerMovement::computeRoomPlayerDepthStep(setup));
	}
	if (debugPaths)
		debugC(1, kPlayerDebugPathfinding,
		       "Quorvaine: pathfinding step room='%s' current=(%d,%d,z=%.2f) target=(x=%d,y=%d,z=%.2f) progress=(x=%d,z=%d) direction=(x=%d,z=%d) candidate=(%d,%d,z=%.2f)",
		       setup.roomName.c_str(), s.x, s.y, s.z, s.moveTargetX, s.moveTargetY, s.moveTargetZ,
		       s.horizontalSettled ? 1 : 0, s.verticalSettled ? 1 : 0, stepX, stepY, candidate.x, candidate.y,
		       candidate.z);

	const int previousX = s.x, previousY = s.y;
	Entity *blocker = nullptr;
	// A refused step returns before lastStepX, lastStepY and the walk animation are updated.
	if (!PlayerMovement::tryApplyPlayerWalkMovement(context, candidate, stepX, stepY, &blocker))
		return stopStep(*this, context, candidate, stepX, stepY, blocker);

	s.lastStepX = stepX;
	s.lastStepY = stepY;
	PlayerMovement::setPlayerWalkAnimation(s, facing);
	// The range is that of the facing before this step. A finished cycle continues on the first
	// frame of the new facing, which may lie in another part of the animation.
	if (inCycle && s.entity->getCurrentFrame() == range.lastFrame) {
		const int first = PlayerMovement::resolvePlayerAnimationRange(facing).firstFrame;
		s.entity->setCurrentFrame(first, false);
		debugC(2, kPlayerDebugActors,
		       "Quorvaine: player target walk bank restart facing=%d frame=%d render_z=%.2f direction=(%d,%d)", facing, first,
		       PlayerMovement::computePlayerRenderZ(s), stepX, stepY);
	}
	// The entity is placed at the new position before the blocker is looked up again.
	syncAnimationPlacement();
	PlayerMovement::refreshPlayerCurrentBlocker(context);
	if (debugPaths)
		debugC(1, kPlayerDebugPathfinding,
		       "Quorvaine: pathfinding applied room='%s' previous=(%d,%d) current=(%d,%d,z=%.2f) facing=%d",
		       setup.roomName.c_str(), previousX, previousY, s.x, s.y, s.z, s.facing);
	debugC(s.moveTargetActive ? 2 : 1, kPlayerDebugActors,
	       "Quorvaine: player move step room='%s' pos=(%d,%d,z=%.2f) target=(%d,%d,z=%.2f) facing=%d frame=%d active=%d moved=%d",
	       setup.roomName.c_str(), s.x, s.y, s.z, s.moveTargetX, s.moveTargetY, s.moveTargetZ, s.facing,
	       s.entity->getCurrentFrame(), s.moveTargetActive ? 1 : 0, 1);
	return true;
}

} // End of namespace Quorvaine
