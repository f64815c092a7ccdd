// Player placement, movement ticks, blockers with their direction memory, keyboard walking and
// the repair of a blocked start position.

#include <math.h>

#include "common/clock.h"
#include "common/debug.h"
#include "common/util.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"

namespace Quorvaine {

// Moves the player's scene entity through a room and keeps the position in RoomPlayerState in step
// with it. Keys enter at stepKeyboardMovement, which picks a direction, limits a candidate
// position, starts a turn where needed and hands the candidate to tryApplyPlayerWalkMovement. That
// call judges the overlap at the present place with a memory of directions, while
// tryApplyPlayerMovement and resolveBlockedStartupSpawn judge the candidate itself. An applied
// move places the entity from the old state, then stores z, then reads x and y back from the
// frame; this order matters because placement works with differences to the old x and y.
const char *const PlayerMovement::kBlockedWalkSounds[2] = {
	"2:/SOUND/EFFECTS/FOOTLFT1.WAV",
	"2:/SOUND/EFFECTS/FOOTRHT1.WAV"
};

namespace {

// Also bounds the sideways search for a free start: 639 pixels reach from any column to any other.
const int kScreenWidth = 640;

// A negative extent counts as zero, and the half is rounded down: an extent of 5 gives 2.
float halfDepthExtent(const Entity *entity) {
	return floorf(MAX(entity->getZExtent(), 0.0f) * 0.5f);
}

// Depths are sums of float steps, so an exact comparison could take a rounding remainder for a
// move.
bool sameDepth(float a, float b) {
	return fabsf(a - b) <= PlayerMovement::kRoomDepthCompareEpsilon;
}

// An empty history means that nothing is remembered, so it matches no name, not even an empty one.
bool namedIn(const Common::String &history, const Common::String &name) {
	return !history.empty() && history.equalsIgnoreCase(name);
}

// Undoes resolveFacingFromMoveDirection for the four real facings. Any other value, such as a
// queued facing of -1, gives (0,0), which stepKeyboardMovement takes as a wish to stand.
void directionOfFacing(int facing, int &stepX, int &stepY) {
	stepX = stepY = 0;
	switch (facing) {
	case kFacingLeft:
		stepX = -1;
		break;
	case kFacingRight:
		stepX = 1;
		break;
	case kFacingBack:
		stepY = -1;
		break;
	case kFacingFront:
		stepY = 1;
		break;
	default:
		break;
	}
}

} // End of anonymous namespace

// Each standing frame lies outside the walk range of its own facing. isWalkingInCycle relies on
// this to tell a standing player from a walking one.
PlayerMovement::PlayerAnimationRange PlayerMovement::resolvePlayerAnimationRange(int facing) {
	switch (facing) {
	case kFacingLeft:
		return { 15, 24, 14 };
	case kFacingRight:
		return { 45, 54, 44 };
	case kFacingBack:
		return { 30, 39, 40 };
	default:
		return { 0, 9, 59 };
	}
}

// ---- geometry ----

int PlayerMovement::computePlayerFrameLeftX(const RoomPlayerState &state) {
	// Without an entity there is no frame to measure, so the centre stands in for the left edge.
	return state.entity ? state.entity->getScreenRect().left : state.x;
}

// With a frame 51 pixels wide, h is 25 and the centre may lie in 29..610: the left edge is then at
// least 4 and the right edge at most 636. Without an entity or a valid frame number the limits are
// simply 0..639.
int PlayerMovement::clampPlayerCenterXToNativeBounds(const RoomPlayerState &state, int x) {
	const Entity *entity = state.entity;
	const int frame = entity ? entity->getCurrentFrame() : -1;
	if (!entity || frame < 0 || frame >= entity->getFrameCount())
		return CLIP(x, 0, kScreenWidth - 1);
	// The unscaled width: the limits do not move while the player changes depth.
	const Common::Array<AbmFrame> &source = entity->getSourceFrames();
	const int w = frame < (int)source.size() ? (int)source[frame].bitmap.width : 0;
	const int h = w / 2;
	const int lo = h + 4;
	// A frame wider than 632 pixels would put the upper limit below the lower one. MAX makes them
	// equal, which pins such a frame to the lower limit.
	const int hi = MAX(h + 4, 636 - (w - h));
	return CLIP(x, lo, hi);
}

// Moves the entity by the difference between candidate and state, so the state must still hold the
// old x and y. With state.x 300, entity x 200 and p.x 306, the entity goes to 206. The state is
// left alone, which lets isPlayerMovementBlocked use this for a mere test.
void PlayerMovement::placeEntityForCandidate(const RoomSetupState &setup, RoomPlayerState &state, const MovementPosition &p) {
	Entity *entity = state.entity;
	const float depth = p.z - halfDepthExtent(entity);
	entity->setPosition(entity->getX() + p.x - state.x, entity->getY() + p.y - state.y, depth);
	entity->setDepthScale(Player::computeDepthScale(setup, depth));
}

// Frames can differ in size, so x and y are taken from the rectangle on screen after a move or a
// frame change. A rectangle from 100 to 151 gives x = 125. The logical depth z can't be read from
// it and stays the caller's duty.
void PlayerMovement::syncPlayerAnimationPlacement(RoomPlayerState &state) {
	if (!state.entity)
		return;
	const Common::Rect r = state.entity->getScreenRect();
	const int x = r.left + r.width() / 2;
	const int y = r.bottom;
	if (x == state.x && y == state.y)
		return;
	state.x = x;
	state.y = y;
	debugC(3, kPlayerDebugActors, "Quorvaine: player frame bounds frame=%d base=(%d,%d) rect=(%d,%d)-(%d,%d) z=%.2f",
	       state.entity->getCurrentFrame(), state.entity->getX(), state.entity->getY(), r.left, r.top, r.right, r.bottom,
	       state.z);
}

void PlayerMovement::reinsertPlayerSceneEntity(QuorvaineEngine *engine, RoomPlayerState &state) {
	if (!state.entity || !engine)
		return;
	EntityManager *entities = engine->getRuntimeEntities();
	// An entity that the manager does not hold under this name, or holds as another object, is
	// left out.
	if (entities && entities->findSceneEntityByName(state.entity->getName()) == state.entity)
		entities->reinsertSceneEntity(state.entity);
}

// Both ends are inclusive: a strip of 60 frames accepts 50..59 and refuses 50..60. A range of one
// frame is valid.
bool PlayerMovement::entityHasFrameRange(const Entity *entity, int first, int last) {
	return entity && first >= 0 && first <= last && last < entity->getFrameCount();
}

// ---- timing, facing, walk animation ----

bool PlayerMovement::consumePlayerMovementTick(RoomPlayerState &state) {
	// A result of true uses up the step, since the timer is then set for the next one. Call it
	// once per step, after every check that may still give the step up.
	const Entity *entity = state.entity;
	if (entity && entity->isAnimationEnabled() && entity->getAnimationRate() != 0) {
		// One step per animation frame.
		state.nextMoveTick = 0;
		return entity->didAnimationAdvanceLastTick();
	}
	// Without a positive rate there is nothing to wait for, and the division below would not be
	// possible for zero.
	if (state.actorRate <= 0) {
		state.nextMoveTick = 0;
		return true;
	}
	// The wait in clock ticks, by whole division: rate 17 gives 5 ticks and rate 30 gives 3. Rates
	// above 100 would give 0 and are held at 1.
	const uint32 interval = MAX<uint32>(100u / (uint32)state.actorRate, 1u);
	const uint32 now = getRuntimeClockTicks();
	// Zero means that no wait is running, so the first step after a reset is taken at once.
	if (state.nextMoveTick != 0 && !Common::timeReached(now, state.nextMoveTick))
		return false;
	state.nextMoveTick = now + interval;
	return true;
}

// Horizontal movement wins over vertical: (-1,1) faces left. With no step the current facing
// stays, and an unset one becomes the front, so the result is never negative.
int PlayerMovement::resolveFacingFromMoveDirection(int stepX, int stepY, int currentFacing) {
	if (stepX < 0)
		return kFacingLeft;
	if (stepX > 0)
		return kFacingRight;
	if (stepY < 0)
		return kFacingBack;
	if (stepY > 0)
		return kFacingFront;
	return currentFacing < 0 ? kFacingFront : currentFacing;
}

// The frame alone is not enough: the rate must match as well, so an entity stopped on a walk frame
// does not count as walking.
bool PlayerMovement::isWalkingInCycle(const RoomPlayerState &state) {
	if (!state.entity)
		return false;
	const PlayerAnimationRange range = resolvePlayerAnimationRange(state.facing);
	const int frame = state.entity->getCurrentFrame();
	return state.entity->getAnimationRate() == state.actorRate && frame >= range.firstFrame && frame <= range.lastFrame;
}

bool PlayerMovement::setPlayerWalkAnimation(RoomPlayerState &state, int facing) {
	Entity *entity = state.entity;
	if (!entity)
		return false;
	const PlayerAnimationRange range = resolvePlayerAnimationRange(facing);
	const int frame = entity->getCurrentFrame();
	// A walk that already runs is left alone. Setting the range again at each step would disturb
	// the cycle. False therefore means "nothing changed" as well as "no entity".
	if (facing == state.facing && entity->getAnimationRate() == state.actorRate && frame >= range.firstFrame &&
	    frame <= range.lastFrame)
		return false;
	state.facing = facing;
	entity->setAnimationFrameRange(range.firstFrame, range.lastFrame, true);
	entity->setAnimationRate(state.actorRate);
	debugC(1, kPlayerDebugActors, "Quorvaine: player walk animation facing=%d frames=%d..%d rate=%d", facing,
	       range.firstFrame, range.lastFrame, state.actorRate);
	return true;
}

// ---- blockers ----

bool PlayerMovement::isPathfindingDebugEnabled(QuorvaineEngine *engine) {
	return engine && engine->isPathfindingDebugEnabled();
}

// Tests the entity where it is now; to test another place the caller must move it first. Objects
// come before animations, and the first overlap in list order is returned, not the nearest.
// Without an engine or entity manager nothing blocks.
Entity *PlayerMovement::findPlayerBlocker(const MovementContext &context, const Common::String &ignoreName) {
	const Entity *player = context.state.entity;
	EntityManager *entities = context.engine ? context.engine->getRuntimeEntities() : nullptr;
	if (!player || !entities)
		return nullptr;
	auto candidate = [&](const Common::String &name) -> Entity * {
		if (name.empty() || (!ignoreName.empty() && name.equalsIgnoreCase(ignoreName)))
			return nullptr;
		// A record may have no entity in the scene, in which case it can't block.
		Entity *entity = entities->findSceneEntityByName(name);
		return entity && player->overlapsEntity(*entity) ? entity : nullptr;
	};
	for (const ObjectRecord &object : context.objects)
		if (Entity *e = candidate(object.id))
			return e;
	for (const AnimRecord &anim : context.anims)
		if (Entity *e = candidate(anim.name))
			return e;
	return nullptr;
}

// The direction memory lives as long as the overlap. It is wiped when the player touches nothing,
// but passing straight from one blocker to another keeps it.
void PlayerMovement::setPlayerCurrentBlocker(RoomPlayerState &state, const Entity *blocker) {
	if (blocker) {
		state.currentBlockerName = blocker->getName();
		return;
	}
	state.currentBlockerName.clear();
	state.blockerHistoryUp.clear();
	state.blockerHistoryDown.clear();
	state.blockerHistoryLeft.clear();
	state.blockerHistoryRight.clear();
}

void PlayerMovement::refreshPlayerCurrentBlocker(const MovementContext &context) {
	// Without an entity the null blocker clears the memory too.
	setPlayerCurrentBlocker(context.state, context.state.entity ? findPlayerBlocker(context, Common::String()) : nullptr);
}

bool PlayerMovement::isPlayerMovementBlocked(const MovementContext &context, const MovementPosition &position,
                                             const Common::String &ignoreName, Entity **outBlocker) {
	if (outBlocker)
		*outBlocker = nullptr;
	Entity *entity = context.state.entity;
	// No entity counts as blocked, yet outBlocker stays null, so the return value and not the
	// pointer gives the answer.
	if (!entity)
		return true;
	// The real entity is moved for the test and put back.
	const int savedX = entity->getX(), savedY = entity->getY();
	const float savedZ = entity->getZ(), savedScale = entity->getDepthScale();
	placeEntityForCandidate(context.setup, context.state, position);
	Entity *blocker = findPlayerBlocker(context, ignoreName);
	entity->setPosition(savedX, savedY, savedZ);
	entity->setDepthScale(savedScale);
	if (outBlocker)
		*outBlocker = blocker;
	return blocker != nullptr;
}

bool PlayerMovement::tryApplyPlayerMovement(const MovementContext &context, MovementPosition position,
                                            const Common::String &ignoreName, Entity **outBlocker) {
	if (outBlocker)
		*outBlocker = nullptr;
	RoomPlayerState &state = context.state;
	if (!state.entity)
		return false;
	// Limits come before the comparison: a wish to go past the edge becomes the present place and
	// ends as "no move", without an overlap test.
	position.x = clampPlayerCenterXToNativeBounds(state, position.x);
	position.z = clampRoomDepth(context.setup, position.z);
	if (position.x == state.x && position.y == state.y && sameDepth(position.z, state.z))
		return false;
	// False has three causes here: no entity, no change, or a blocker. A non-null outBlocker marks
	// the last one.
	if (isPlayerMovementBlocked(context, position, ignoreName, outBlocker))
		return false;
	placeEntityForCandidate(context.setup, state, position);
	state.z = position.z;
	syncPlayerAnimationPlacement(state);
	reinsertPlayerSceneEntity(context.engine, state);
	return true;
}

namespace {

// The footsteps that tell the player a walk is stopped, except at the room's edge in the
// walking direction.
void playBlockedWalkSound(const PlayerMovement::MovementContext &context, const Entity *blocker) {
	const RoomPlayerState &state = context.state;
	// A standing player makes no sound. Once a stopped walk has ended in the standing frame, a key
	// held against the same blocker stays silent.
	if (!context.engine || !PlayerMovement::isWalkingInCycle(state))
		return;
	const int left = PlayerMovement::computePlayerFrameLeftX(state);
	const float renderZ = PlayerMovement::computePlayerRenderZ(state);
	if ((state.facing == kFacingLeft && left <= 29) || (state.facing == kFacingRight && left > 610) ||
	    (state.facing == kFacingFront && renderZ <= (float)context.setup.nearDepth) ||
	    (state.facing == kFacingBack && renderZ >= (float)context.setup.farDepth))
		return;
	context.engine->playSound(PlayerMovement::kBlockedWalkSounds[0]);
	context.engine->playSound(PlayerMovement::kBlockedWalkSounds[1]);
	debugC(2, kPlayerDebugActors, "Quorvaine: player blocked walk sound blocker='%s' facing=%d",
	       blocker ? blocker->getName().c_str() : "", state.facing);
}

} // End of anonymous namespace

bool PlayerMovement::tryApplyPlayerWalkMovement(const MovementContext &context, const MovementPosition &position,
                                                int stepX, int stepY, Entity **outBlocker) {
	RoomPlayerState &state = context.state;
	// Walking tests what the player overlaps now, not the candidate.
	Entity *blocker = state.entity ? findPlayerBlocker(context, Common::String()) : nullptr;
	// Must come before the direction checks: with no overlap it wipes the histories, so old names
	// can't influence the next contact.
	setPlayerCurrentBlocker(state, blocker);
	if (outBlocker)
		*outBlocker = nullptr;
	if (!state.entity)
		return false;

	// The first direction stopped by a blocker is remembered under its name, and the other
	// directions are then let through, so the player can walk out. Example: walking right with
	// playerLeft 200 and blockerLeft 230 stores the name in blockerHistoryRight. Another step
	// right is refused again, while left, up and down pass because that history holds the name.
	if (blocker) {
		const Common::String &name = blocker->getName();
		const int playerLeft = computePlayerFrameLeftX(state);
		const int blockerLeft = blocker->getScreenRect().left;
		const char *direction = nullptr;
		if (stepX < 0) {
			// Sideways, the blocker must also lie on the walking side, judged by left edges. With
			// equal edges neither left nor right is stopped.
			if (!namedIn(state.blockerHistoryRight, name) && !namedIn(state.blockerHistoryUp, name) &&
			    !namedIn(state.blockerHistoryDown, name) && blockerLeft < playerLeft) {
				state.blockerHistoryLeft = name;
				state.horizontalSettled = true;
				direction = "left";
			}
		} else if (stepX > 0) {
			if (!namedIn(state.blockerHistoryLeft, name) && !namedIn(state.blockerHistoryUp, name) &&
			    !namedIn(state.blockerHistoryDown, name) && playerLeft < blockerLeft) {
				state.blockerHistoryRight = name;
				state.horizontalSettled = true;
				direction = "right";
			}
		} else if (stepY > 0) {
			// Vertical steps compare no positions, so the first one tried during an overlap is
			// stopped wherever the blocker lies. A step towards the viewer is filed in
			// blockerHistoryUp, a step away in blockerHistoryDown.
			if (!namedIn(state.blockerHistoryRight, name) && !namedIn(state.blockerHistoryLeft, name) &&
			    !namedIn(state.blockerHistoryDown, name)) {
				state.blockerHistoryUp = name;
				state.verticalSettled = true;
				direction = "upward";
			}
		} else if (stepY < 0) {
			if (!namedIn(state.blockerHistoryRight, name) && !namedIn(state.blockerHistoryUp, name) &&
			    !namedIn(state.blockerHistoryLeft, name)) {
				state.blockerHistoryDown = name;
				state.verticalSettled = true;
				direction = "downward";
			}
		}
		// No direction was set, so the overlap does not stop this step and the move goes on below.
		if (direction) {
			if (isPathfindingDebugEnabled(context.engine))
				debugC(1, kPlayerDebugPathfinding,
				       "Quorvaine: pathfinding blocker history room='%s' blocker='%s' direction='%s' histories=(up='%s',down='%s',left='%s',right='%s')",
				       context.setup.roomName.c_str(), name.c_str(), direction, state.blockerHistoryUp.c_str(),
				       state.blockerHistoryDown.c_str(), state.blockerHistoryLeft.c_str(),
				       state.blockerHistoryRight.c_str());
			playBlockedWalkSound(context, blocker);
			if (outBlocker)
				*outBlocker = blocker;
			return false;
		}
	}

	if (position.x == state.x && position.y == state.y && sameDepth(position.z, state.z))
		return false;
	// The candidate is applied as it stands, without limits or a test of the new place. The caller
	// must have clamped it, and the player can enter a blocker by one step before the next call
	// stops him.
	placeEntityForCandidate(context.setup, state, position);
	state.z = position.z;
	syncPlayerAnimationPlacement(state);
	reinsertPlayerSceneEntity(context.engine, state);
	return true;
}

// ---- keyboard walking ----

bool Player::stepKeyboardMovement(QuorvaineEngine *engine, const RoomSetupState &setup,
                                  const Common::Array<ObjectRecord> &objects, const Common::Array<AnimRecord> &anims,
                                  bool left, bool right, bool up, bool down) {
	// The result tells whether something changed, not whether the player moved: going to the
	// standing frame or starting a turn can also give true.
	RoomPlayerState &s = _state;
	if (!s.entity || !supportsMovementBand(setup) || s.turning || s.hitReacting || s.evasiveState >= 0)
		return false;

	// Opposite keys cancel each other: left and right together give 0.
	const int inputX = (right ? 1 : 0) - (left ? 1 : 0);
	const int inputY = (down ? 1 : 0) - (up ? 1 : 0);
	int stepX = inputX, stepY = inputY;

	const PlayerMovement::PlayerAnimationRange range = PlayerMovement::resolvePlayerAnimationRange(s.facing);
	// A walk towards a move target uses the same frames but is not steered by the cycle rules.
	const bool inCycle = !s.moveTargetActive && PlayerMovement::isWalkingInCycle(s);
	const bool onCycleEnd = inCycle && s.entity->getCurrentFrame() == range.lastFrame;
	// Facing right, the cycle is 45..54. Pressing left at frame 48 keeps the steps going right; if
	// left is still held when frame 54 is seen, the direction becomes left and a turn can start.
	// The queued facing is rewritten on each such call, so a key tapped and released in mid-cycle
	// has no effect.
	if (inCycle) {
		// The facing the keys ask for now: released keys ask for none, so that the cycle
		// that runs ends with the player standing.
		s.queuedWalkFacing = inputX != 0 || inputY != 0
		                         ? PlayerMovement::resolveFacingFromMoveDirection(inputX, inputY, s.facing)
		                         : -1;
		// The same frame may be seen by several calls. Waiting for an advance gives one step per
		// frame.
		if (!s.entity->didAnimationAdvanceLastTick())
			return false;
		// Within a cycle the animation, not the keys, gives the direction.
		directionOfFacing(onCycleEnd ? s.queuedWalkFacing : s.facing, stepX, stepY);
	} else {
		s.queuedWalkFacing = -1;
	}

	if (stepX == 0 && stepY == 0) {
		// Without keys a walk to a move target goes on; otherwise the player stands.
		if (!s.moveTargetActive && s.facing >= 0)
			return setIdleAnimation(s.facing);
		return false;
	}

	const float renderZ = PlayerMovement::computePlayerRenderZ(s);
	const int h = PlayerMovement::computeRoomPlayerHorizontalStep(setup, renderZ);
	const float d = PlayerMovement::computeRoomPlayerDepthStep(setup);
	PlayerMovement::MovementPosition candidate;
	// The clamp here lets the comparison below notice a step that the screen edge swallows.
	candidate.x = PlayerMovement::clampPlayerCenterXToNativeBounds(s, s.x + stepX * h);
	// A depth step changes z alone. The new y comes from the frame once the entity is placed.
	candidate.y = s.y;
	candidate.z = s.z;
	bool atEdge = false;
	if (stepY != 0) {
		// Up the screen means farther away: stepY -1 adds d to z, +1 takes it off. At the edge z
		// stays as it is, but a sideways part of the step still counts.
		atEdge = (stepY < 0 && renderZ >= (float)setup.farDepth) || (stepY > 0 && renderZ <= (float)setup.nearDepth);
		if (!atEdge)
			candidate.z = PlayerMovement::clampPlayerMovementDepth(setup, s, s.z - (float)stepY * d);
	}

	// Limits have eaten the whole step, so the player stands instead of walking on the spot. The
	// message depends on a real change, which keeps a held key from repeating it.
	if (candidate.x == s.x && candidate.y == s.y && sameDepth(candidate.z, s.z)) {
		s.moveTargetActive = false;
		const bool changed = setIdleAnimation(s.facing < 0 ? kFacingFront : s.facing);
		if (atEdge && changed)
			debugC(3, kPlayerDebugPathfinding,
			       "Quorvaine: player keyboard depth boundary room='%s' input_y=%d pos=(%d,%d,z=%.2f) bounds=(%d,%d)",
			       setup.roomName.c_str(), inputY, s.x, s.y, s.z, setup.nearDepth, setup.farDepth);
		return changed;
	}

	const int facing = PlayerMovement::resolveFacingFromMoveDirection(stepX, stepY, s.facing);
	// The turn comes first and no step is taken in this call; later calls end at the top while
	// turning is set. If no turn can start, the walk goes on in the new direction.
	if (facing != s.facing && startTurnAnimation(facing)) {
		s.queuedWalkFacing = -1;
		return true;
	}

	// Comes after the turn check, so a turn neither waits for the movement timer nor uses up a
	// step.
	if (!PlayerMovement::consumePlayerMovementTick(s))
		return false;
	s.moveTargetActive = false;
	const PlayerMovement::MovementContext context = { engine, setup, objects, anims, s };
	// The candidate is known to differ from the present place, so a refusal here means a blocker,
	// and the player stands.
	if (!PlayerMovement::tryApplyPlayerWalkMovement(context, candidate, stepX, stepY, nullptr))
		return setIdleAnimation(s.facing < 0 ? kFacingFront : s.facing);

	// Taken from the facing, not from the step: a diagonal step (1,1) is stored as (1,0).
	s.lastStepX = facing == kFacingLeft ? -1 : (facing == kFacingRight ? 1 : 0);
	s.lastStepY = facing == kFacingBack ? -1 : (facing == kFacingFront ? 1 : 0);
	PlayerMovement::setPlayerWalkAnimation(s, facing);
	// setPlayerWalkAnimation leaves a running cycle alone, and its last frame still belongs to the
	// range. The jump to the first frame, 54 to 45 for facing right, is therefore made here.
	if (onCycleEnd) {
		s.queuedWalkFacing = -1;
		const int first = PlayerMovement::resolvePlayerAnimationRange(facing).firstFrame;
		s.entity->setCurrentFrame(first, false);
		debugC(2, kPlayerDebugActors, "Quorvaine: player keyboard walk bank restart facing=%d frame=%d", facing, first);
	}
	// The walk frame may have changed since the move, and x and y follow the bounds of the current
	// frame.
	syncAnimationPlacement();
	debugC(2, kPlayerDebugActors,
	       "Quorvaine: player keyboard move room='%s' input=(%d,%d) step=(%d,%d) pos=(%d,%d,z=%.2f) facing=%d frame=%d moved=%d",
	       setup.roomName.c_str(), inputX, inputY, stepX, stepY, s.x, s.y, s.z, s.facing, s.entity->getCurrentFrame(), 1);
	return true;
}

bool Player::resolveBlockedStartupSpawn(QuorvaineEngine *engine, const RoomSetupState &setup,
                                        const Common::Array<ObjectRecord> &objects,
                                        const Common::Array<AnimRecord> &anims) {
	RoomPlayerState &s = _state;
	if (!s.entity)
		return false;
	const PlayerMovement::MovementContext context = { engine, setup, objects, anims, s };
	const PlayerMovement::MovementPosition here = { s.x, s.y, s.z };
	// False also means that the start was free and nothing had to be done.
	if (!PlayerMovement::isPlayerMovementBlocked(context, here, Common::String(), nullptr))
		return false;
	const int x0 = s.x;
	const int firstSide = s.facing == kFacingLeft ? -1 : 1;
	// Searches outwards in turn, on the facing side first: from 300 facing right it tries 301,
	// 299, 302, 298 and so on. The first free place is thus the nearest one, and y and z stay the
	// same.
	for (int i = 1; i < kScreenWidth; i++) {
		int previous = x0;
		for (int side = 0; side < 2; side++) {
			const int sign = side == 0 ? firstSide : -firstSide;
			const int x = PlayerMovement::clampPlayerCenterXToNativeBounds(s, x0 + sign * i);
			// The clamp can send both sides to one column. With x0 = 5 and a lower limit of 29,
			// both +1 and -1 give 29, and the second test is skipped. A column clamped back to x0
			// is known to be blocked.
			if (x == x0 || (side == 1 && x == previous)) {
				previous = x;
				continue;
			}
			previous = x;
			const PlayerMovement::MovementPosition candidate = { x, s.y, s.z };
			if (PlayerMovement::isPlayerMovementBlocked(context, candidate, Common::String(), nullptr))
				continue;
			s.x = x;
			if (!applyRoomActorPlacement(setup, *s.entity, s.x, s.y, s.z, nullptr))
				return false;
			PlayerMovement::reinsertPlayerSceneEntity(engine, s);
			debugC(1, kPlayerDebugActors,
			       "Quorvaine: adjusted blocked startup spawn room='%s' facing=%d from=(%d,%d,z=%.2f) to=(%d,%d,z=%.2f)",
			       setup.roomName.c_str(), s.facing, x0, s.y, s.z, s.x, s.y, s.z);
			return true;
		}
	}
	// No column at this depth is free, so the player keeps the blocked place.
	debugC(1, kPlayerDebugActors, "Quorvaine: startup spawn remains blocked room='%s' pos=(%d,%d,z=%.2f)",
	       setup.roomName.c_str(), s.x, s.y, s.z);
	return false;
}

} // End of namespace Quorvaine
