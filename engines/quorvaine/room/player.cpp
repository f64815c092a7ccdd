// The player's life cycle, standing, animation rate, turns, evasive moves and the lounge
// animation.

#include <math.h>

#include "common/debug.h"
#include "common/util.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/room/actor_placement.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/player.h"
#include "quorvaine/room/player_movement.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

// Drives the player's entity through standing, turning, evading and lounging, and keeps the shared
// state in step with it. Start methods check the competing states, choose a frame range and record
// the frame that ends it; the matching update methods watch for that frame and put the player back
// to rest. Lounging uses a second entity, shown while the player's own is hidden. A scene refresh
// must rebind the player entity before these methods use it again, and -1 marks an unset facing,
// frame or evasive state.
const char *const Player::kIdleEntityName = "IDLE_ANIM";
const char *const Player::kIdleEntityResource = "1:/GRAPHIC/ROOMANIM/PCLOUN02.ABM";

namespace {

// Rooms in which the player never lounges.
const char *const kIdleExcludedRooms[] = {
	"JAWS", "SUPPLY1", "SUPPLY2", "SUPPLY3", "LAVAPIT", "RMNBATH", "SERGENTRM", "CHAP2"
};

// Left and right limits of an evasive shift.
const int kEvasiveMinLeft = 20;
const int kEvasiveMaxRight = 619;

// The shift that keeps a rectangle inside the evasive band.
int clampEvasiveShift(int shift, const Common::Rect &r) {
	// With left at 25 and a shift of -40, the result is -5, which stops the rectangle at 20. A
	// rectangle already outside the band is pushed back in even by a shift of 0.
	shift = MAX(shift, kEvasiveMinLeft - (int)r.left);
	// Applied last, so the right limit wins when the rectangle is too wide for the band.
	shift = MIN(shift, kEvasiveMaxRight - (int)r.right);
	return shift;
}

} // End of anonymous namespace

Player::Player() {
}

Player::~Player() {
}

uint32 Player::getRuntimeClockTicks() {
	// The namespace qualifier is needed: without it the name would resolve to this member and the
	// call would recurse.
	return Quorvaine::getRuntimeClockTicks();
}

// ---- life cycle ----

void Player::initialize(const RoomSetupState &setup, Entity *entity, int loadout) {
	// Only records values. The entity is neither moved nor given a frame here, and attack, hit and
	// lounge state are left alone.
	_state.entity = entity;
	_state.x = setup.spawnX;
	_state.y = setup.spawnY;
	_state.z = (float)setup.spawnZ;
	_state.facing = setup.spawnFacing;
	_state.combatLoadout = loadout;
	_state.evasiveState = -1;
	_state.evasiveStepX = 0;
	_state.turning = false;
	_state.turnTargetFacing = -1;
}

// Resets state only; the entity keeps its present frame and rate. Attack and hit state are not
// covered, so a full reset must clear them separately, as the scene refresh does.
void Player::clearMotionStates() {
	_state.moveTargetActive = false;
	_state.evasiveState = -1;
	_state.evasiveFirstFrame = _state.evasiveLastFrame = -1;
	_state.evasiveStepX = 0;
	_state.turning = false;
	_state.turnTargetFacing = -1;
	_state.turnFirstFrame = _state.turnLastFrame = _state.turnCompleteFrame = -1;
	_state.turnBackwards = false;
}

bool Player::rebindAfterSceneRefresh(QuorvaineEngine *engine, const RoomSetupState &setup, EntityManager *entities,
                                     bool preservePlacement) {
	// The old pointer is replaced even when nothing is found. The motion, attack and hit resets
	// below still run in that case, and the method returns false.
	_state.entity = entities ? entities->findSceneEntityByName("PLAYER") : nullptr;
	if (_state.entity) {
		// A negative facing means there is no usable placement to preserve, so the spawn values
		// are taken regardless of the flag.
		if (!preservePlacement || _state.facing < 0) {
			_state.x = setup.spawnX;
			_state.y = setup.spawnY;
			_state.z = (float)setup.spawnZ;
			_state.facing = setup.spawnFacing;
		}
		setIdleAnimation(_state.facing >= 0 ? _state.facing : setup.spawnFacing);
		applyRoomActorPlacement(setup, *_state.entity, _state.x, _state.y, _state.z, nullptr);
	}
	clearMotionStates();
	resetAttackMembers();
	resetHitMembers();
	debugC(2, kPlayerDebugActors, "Quorvaine: rebound player after scene refresh room='%s' entity=%d preserve_placement=%d",
	       setup.roomName.c_str(), _state.entity ? 1 : 0, preservePlacement ? 1 : 0);
	const Script *script = engine ? engine->getScript() : nullptr;
	_state.combatLoadout = script ? script->getPlayerCombatLoadout() : 0;
	return _state.entity != nullptr;
}

void Player::applyGotoXZ(const RoomSetupState &setup, EntityManager *entities, int x, int z) {
	// Done first so that an earlier walk target, turn or evasion cannot carry on from the new
	// place.
	clearMotionStates();
	// A script's target beyond the room would leave the player out of sight and out of reach,
	// and every save made there would be refused.
	keepPlacementInRoom(setup, x, z);
	_state.x = x;
	_state.z = (float)z;
	// The combat depth mapping: like the band mapping, but the present row stands in for a
	// room without band or without depth range.
	if (supportsMovementBand(setup)) {
		if (setup.farDepth == setup.nearDepth)
			_state.y = PlayerMovement::clampRoomMovementY(setup, _state.y);
		else
			_state.y = PlayerMovement::mapRoomDepthToScreenY(setup, _state.z);
	}
	Common::Rect r;
	// Without an entity this computed scale, with an empty rectangle, is all the log line has;
	// otherwise both are read back from the entity after placement.
	float scale = computeDepthScale(setup, _state.z);
	if (_state.entity) {
		applyRoomActorPlacement(setup, *_state.entity, _state.x, _state.y, _state.z, nullptr);
		if (entities)
			entities->reinsertSceneEntity(_state.entity);
		r = _state.entity->getScreenRect();
		scale = _state.entity->getDepthScale();
	}
	debugC(1, kPlayerDebugActors,
	       "Quorvaine: PC_GOTO_XZ applied x=%d z=%d pos=(%d,%d,z=%.2f) screen_rect=(%d,%d)-(%d,%d) depth_scale=%.3f", x, z,
	       _state.x, _state.y, _state.z, r.left, r.top, r.right, r.bottom, scale);
}

// Stops walk, evasion and turn but leaves their recorded frame bounds in place. The entity goes on
// with whatever range and rate it has, so the caller has to set the next animation.
void Player::cancelMovement() {
	_state.moveTargetActive = false;
	_state.evasiveState = -1;
	_state.evasiveStepX = 0;
	_state.turning = false;
	_state.turnTargetFacing = -1;
}

void Player::cancelMovementForAttack() {
	cancelMovement();
	_state.turnFirstFrame = _state.turnLastFrame = _state.turnCompleteFrame = -1;
	_state.turnBackwards = false;
}

// Walking and turning do not lock. An evasion does for its whole length, until setIdleAnimation
// puts its state back to -1.
bool Player::isCombatLocked() const {
	return _state.attacking || _state.hitReacting || _state.dying || _state.evasiveState >= 0;
}

void Player::syncAnimationPlacement() {
	PlayerMovement::syncPlayerAnimationPlacement(_state);
}

// ---- standing and rate ----

int Player::resolveFacingFrame(int facing) {
	// These are end frames of the turn strips in startTurnAnimation: 59 closes 55..59, 44 and 40
	// bound 40..44, and 14 closes 10..14. Any facing not listed also gets 14.
	switch (facing) {
	case kFacingFront:
		return 59;
	case kFacingRight:
		return 44;
	case kFacingBack:
		return 40;
	default:
		return 14;
	}
}

// Returns whether facing, frame or rate differed, but resets the walk and evasive state either
// way. Turn fields are not touched.
bool Player::setIdleAnimation(int facing) {
	Entity *entity = _state.entity;
	if (!entity)
		return false;
	const int frame = PlayerMovement::resolvePlayerAnimationRange(facing).standingFrame;
	// Must be worked out before the writes below, which would make every comparison come out
	// equal.
	const bool changed = facing != _state.facing || entity->getCurrentFrame() != frame || entity->getAnimationRate() != 0;
	_state.facing = facing;
	_state.evasiveState = -1;
	_state.evasiveStepX = 0;
	_state.nextMoveTick = 0;
	_state.queuedWalkFacing = -1;
	_state.lastStepX = 0;
	_state.lastStepY = 0;
	entity->setAnimationRate(0);
	entity->setAnimationFrameRange(frame, frame, false);
	entity->setCurrentFrame(frame, false);
	if (changed)
		debugC(1, kPlayerDebugActors, "Quorvaine: player idle animation facing=%d frame=%d", facing, frame);
	return changed;
}

// Returns false when the rate is already the wanted one. A new rate is stored even if the entity
// cannot take it now, and the next turn or evasion starts with it.
bool Player::updateAnimationRate(bool fast) {
	const int rate = fast ? 30 : 17;
	if (rate == _state.actorRate)
		return false;
	_state.actorRate = rate;
	Entity *entity = _state.entity;
	// Rate 0 means standing still, so a resting player must not be given a rate here. Hit and
	// death animations keep their own.
	if (entity && !_state.hitReacting && !_state.dying && entity->getAnimationRate() != 0)
		entity->setAnimationRate(rate);
	debugC(2, kPlayerDebugActors, "Quorvaine: player actor rate=%d", rate);
	return true;
}

// ---- turns ----

bool Player::startTurnAnimation(int requested) {
	// Plays one leg of a turn. For a half turn the player ends up at the facing in between, and
	// the caller has to ask again for the rest: left to right first ends at front.
	Entity *entity = _state.entity;
	const int from = _state.facing;
	if (!entity || _state.hitReacting || _state.evasiveState >= 0 || from < 0 || requested == from)
		return false;
	// Half turns go through the front (left / right) or through the right (front / back).
	int target = requested;
	if ((from == kFacingLeft && requested == kFacingRight) || (from == kFacingRight && requested == kFacingLeft))
		target = kFacingFront;
	else if ((from == kFacingFront && requested == kFacingBack) || (from == kFacingBack && requested == kFacingFront))
		target = kFacingRight;

	struct TurnSegment {
		int from, to, first, last;
		bool backwards;
	};
	// Four five-frame strips serve eight turns, each strip running forwards one way and backwards
	// the other.
	static const TurnSegment kTurns[] = {
		{ 0, 1, 10, 14, false }, { 1, 0, 10, 14, true },
		{ 1, 3, 25, 29, false }, { 3, 1, 25, 29, true },
		{ 3, 2, 40, 44, false }, { 2, 3, 40, 44, true },
		{ 2, 0, 55, 59, false }, { 0, 2, 55, 59, true }
	};
	int first = -1, last = -1;
	bool backwards = false;
	// This leg is a single frame. Start and completion frame are both 40, so the next
	// updateTurnAnimationState call that still finds it there completes the leg and sets the
	// facing to right, from which front can be requested.
	if (from == kFacingBack && requested == kFacingFront) {
		first = last = 40;
	} else {
		for (const TurnSegment &t : kTurns)
			if (t.from == from && t.to == target) {
				first = t.first;
				last = t.last;
				backwards = t.backwards;
				break;
			}
		// Nothing has been written yet, so an unknown pair of facings leaves the player as he was.
		if (first < 0)
			return false;
	}
	_state.turning = true;
	_state.turnTargetFacing = target;
	_state.turnFirstFrame = first;
	_state.turnLastFrame = last;
	// Backwards play starts at the high end: strip 10..14 then begins on 14 and completes on 10.
	_state.turnCompleteFrame = backwards ? first : last;
	_state.turnBackwards = backwards;
	_state.nextMoveTick = 0;
	entity->setAnimationFrameRange(first, last, false);
	entity->setPlayBackwards(backwards);
	entity->setAnimationRate(_state.actorRate);
	entity->setCurrentFrame(backwards ? last : first, false);
	debugC(1, kPlayerDebugActors,
	       "Quorvaine: player turn animation from=%d to=%d frames=%d..%d backwards=%d rate=%d requested_facing=%d", from,
	       target, first, last, backwards ? 1 : 0, _state.actorRate, requested);
	return true;
}

// Returns true only on the call that completes the turn. The facing changes here and not at the
// start, so until then it still names the old direction.
bool Player::updateTurnAnimationState() {
	Entity *entity = _state.entity;
	if (!_state.turning || !entity || entity->getCurrentFrame() != _state.turnCompleteFrame)
		return false;
	_state.turning = false;
	// Must be copied before the target is reset on the next line.
	_state.facing = _state.turnTargetFacing;
	_state.turnTargetFacing = -1;
	_state.turnFirstFrame = _state.turnLastFrame = _state.turnCompleteFrame = -1;
	_state.turnBackwards = false;
	entity->setAnimationRate(0);
	debugC(1, kPlayerDebugActors, "Quorvaine: player turn complete facing=%d frame=%d", _state.facing,
	       entity->getCurrentFrame());
	return true;
}

// ---- evasive moves ----

bool Player::startEvasiveAnimation(bool left, bool right, bool up, bool down) {
	// Tries to begin an evasion from the held directions. A refusal is not always without effect:
	// the walk target and queued facing are dropped before the later checks.
	Entity *entity = _state.entity;
	if (!entity || _state.attacking || _state.hitReacting || _state.dying || _state.evasiveState >= 0)
		return false;
	_state.moveTargetActive = false;
	_state.queuedWalkFacing = -1;
	if (_state.turning)
		return false;
	const PlayerMovement::PlayerAnimationRange walk = PlayerMovement::resolvePlayerAnimationRange(_state.facing);
	const int current = entity->getCurrentFrame();
	// A running walk cycle has to reach its last frame before an evasion may cut in.
	if (entity->getAnimationRate() != 0 && current >= walk.firstFrame && current < walk.lastFrame)
		return false;

	const int facing = _state.facing;
	// The evasive strips are chosen for the two side facings only; front and back are refused.
	if (facing != kFacingLeft && facing != kFacingRight)
		return false;
	int code = -1;
	if (up)
		code = facing == kFacingRight ? 18 : 19;
	else if (down)
		code = facing == kFacingRight ? 20 : 21;
	// Backing away overrides the vertical choice: facing right with left and up held gives 18
	// above and then 8 here. Holding only the direction already faced leaves -1 and is refused.
	if (left && facing == kFacingRight)
		code = 8;
	else if (right && facing == kFacingLeft)
		code = 15;
	if (code < 0)
		return false;

	int first, last;
	const bool backwards = code == 8 || code == 15;
	if (code == 8) {
		first = 45;
		last = 54;
	} else if (code == 15) {
		first = 15;
		last = 24;
	} else {
		// Codes 18 to 21 map to consecutive five-frame strips: 18 gives 60..64, 19 gives 65..69
		// and 21 gives 75..79.
		first = (code - 18) * 5 + 60;
		last = first + 4;
	}
	if (!PlayerMovement::entityHasFrameRange(entity, first, last))
		return false;

	_state.evasiveState = code;
	_state.evasiveFirstFrame = first;
	_state.evasiveLastFrame = last;
	// Reads the last walking step before the next line clears it. A last step of -1 at depth scale
	// 0.75 gives a first shift of -6; the vertical evasions begin with no sideways shift.
	_state.evasiveStepX = backwards ? (int)((float)_state.lastStepX * entity->getDepthScale() * 8.0f) : 0;
	_state.lastStepX = _state.lastStepY = 0;
	_state.nextMoveTick = 0;

	// Taken before the frame changes, so the first shift is clamped against the rectangle the
	// player had until now.
	const Common::Rect r = entity->getScreenRect();
	entity->setAnimationFrameRange(first, last, false);
	entity->setPlayBackwards(backwards);
	entity->setAnimationRate(_state.actorRate);
	entity->setCurrentFrame(backwards ? last : first, true);
	const int shift = clampEvasiveShift(_state.evasiveStepX, r);
	entity->setPosition(entity->getX() + shift, entity->getY(), entity->getZ());
	// Saved after the move, as the rectangle the next update clamps against.
	_state.evasiveReferenceRect = entity->getScreenRect();
	syncAnimationPlacement();
	debugC(2, kPlayerDebugActors, "Quorvaine: player evasive state=0x%x facing=%d frames=%d..%d backwards=%d", code,
	       facing, first, last, backwards ? 1 : 0);
	return true;
}

bool Player::updateEvasiveAnimation(QuorvaineEngine *engine) {
	Entity *entity = _state.entity;
	// Moves only when the animation has advanced, which ties the distance covered to frames and
	// not to the number of calls.
	if (!entity || _state.evasiveState < 0 || !entity->didAnimationAdvanceLastTick())
		return false;
	const int code = _state.evasiveState;
	// Applies the step chosen on the previous advance; the step for the next one is chosen further
	// down.
	const int shift = clampEvasiveShift(_state.evasiveStepX, _state.evasiveReferenceRect);
	entity->setPosition(entity->getX() + shift, entity->getY(), entity->getZ());
	_state.evasiveReferenceRect = entity->getScreenRect();
	syncAnimationPlacement();
	PlayerMovement::reinsertPlayerSceneEntity(engine, _state);
	if (shift != 0)
		debugC(3, kPlayerDebugActors, "Quorvaine: player evasive step state=0x%x frame=%d dx=%d", code,
		       entity->getCurrentFrame(), shift);

	const bool backwards = code == 8 || code == 15;
	// A backwards strip finishes on its first frame.
	const int endFrame = backwards ? _state.evasiveFirstFrame : _state.evasiveLastFrame;
	const int frame = entity->getCurrentFrame();
	if (frame == endFrame) {
		debugC(2, kPlayerDebugActors, "Quorvaine: player evasive complete state=0x%x facing=%d", code, _state.facing);
		return setIdleAnimation(_state.facing);
	}
	const int left = PlayerMovement::computePlayerFrameLeftX(_state);
	const float scale = entity->getDepthScale();
	// When no branch applies, the earlier step stays in force and the clamp alone limits it. At
	// depth scale 0.5 code 8 moves 4 pixels left for each advance.
	if (code == 8 && left > 20)
		_state.evasiveStepX = (int)(-8.0f * scale);
	else if (code == 15 && left < 500)
		_state.evasiveStepX = (int)(8.0f * scale);
	else if (frame > _state.evasiveFirstFrame + 2) {
		if (code == 18 && left > 36)
			_state.evasiveStepX = (int)(-16.0f * scale);
		else if (code == 19 && left <= 615)
			_state.evasiveStepX = (int)(16.0f * scale);
	}
	return true;
}

// ---- lounge animation ----

bool Player::isIdleAnimationExcludedRoom(const Common::String &roomName) {
	for (const char *room : kIdleExcludedRooms)
		if (roomName.equalsIgnoreCase(room))
			return true;
	return false;
}

void Player::recomputeIdleTrigger() {
	// The later of the two moments counts, so the end of a lounge restarts the full wait just as
	// activity does. With activity at 1000 and a lounge ended at 1500, the delay runs from 1500.
	_idle.triggerTick = MAX(_idle.lastActivityTick, _idle.lastIdleEndTick) + kIdleDelayTicks;
}

void Player::noteActivity() {
	// Only pushes the trigger back. A lounge already running goes on until an exit, finish or
	// cancel call.
	_idle.lastActivityTick = getRuntimeClockTicks();
	recomputeIdleTrigger();
}

void Player::resetIdleState() {
	const uint32 now = getRuntimeClockTicks();
	// Drops the reference to the lounge entity along with the flags, without hiding or destroying
	// the entity itself.
	_idle = RoomIdleAnimationState();
	_idle.lastActivityTick = now;
	_idle.lastIdleEndTick = now;
	recomputeIdleTrigger();
}

int Player::idleStripLastFrame() const {
	// Gives -1 when there is no lounge entity, so callers check for one before using the result as
	// a frame.
	return _idle.idleEntity ? _idle.idleEntity->getFrameCount() - 1 : -1;
}

void Player::placeIdleEntity(const RoomSetupState &setup) {
	// Copies the player's present position, four pixels lower. It is called again at start, exit
	// and finish because the entity is reused and does not follow the player by itself.
	Entity *idle = _idle.idleEntity;
	if (!idle || !_state.entity)
		return;
	idle->setAnchorMode(kEntityAnchorTopLeft);
	idle->setDepthScale(computeDepthScale(setup, _state.z));
	idle->setPosition(_state.entity->getX(), _state.entity->getY() + 4, _state.z);
}

bool Player::startIdleAnimation(QuorvaineEngine *engine, const RoomSetupState &setup) {
	// Does not look at the trigger tick, so the caller decides when the wait is over.
	if (!_state.entity || _idle.active || isIdleAnimationExcludedRoom(setup.roomName))
		return false;
	// Spawned on first use and kept hidden between lounges; later starts skip this block.
	if (!_idle.idleEntity) {
		EntityManager *entities = engine ? engine->getRuntimeEntities() : nullptr;
		if (!entities)
			return false;
		const Common::Point at((int16)_state.entity->getX(), (int16)(_state.entity->getY() + 4));
		Entity *idle = entities->spawnSceneAnimationEntity(kIdleEntityName, kIdleEntityResource, at, _state.z, 0, false,
		                                                   false, false, false, false, -1);
		if (!idle)
			return false;
		_idle.idleEntity = idle;
		placeIdleEntity(setup);
		idle->setVisible(false);
		debugC(1, kPlayerDebugActors, "Quorvaine: spawned player idle animation '%s' room='%s' frames=0..%d",
		       kIdleEntityResource, setup.roomName.c_str(), idleStripLastFrame());
	}
	Entity *idle = _idle.idleEntity;
	// Limits the range to the frames that exist: a strip of 100 frames plays 0..99.
	const int introEnd = MIN(idleStripLastFrame(), 178);
	placeIdleEntity(setup);
	_idle.resumeFacing = _state.facing;
	_idle.active = true;
	_idle.looping = _idle.exiting = false;
	idle->setAnimationFrameRange(0, introEnd, false);
	idle->setCurrentFrame(0, false);
	idle->setAnimationRate(14);
	idle->setAnimationEnabled(true);
	idle->setVisible(true);
	clearMotionStates();
	// The lounge strip stands in for the player, so his own entity must be hidden or both would
	// show. Finish and cancel bring it back.
	_state.entity->setVisible(false);
	debugC(1, kPlayerDebugActors,
	       "Quorvaine: player idle animation start room='%s' facing=%d frames=%d..%d rate=%d trigger_tick=%u",
	       setup.roomName.c_str(), _idle.resumeFacing, 0, introEnd, 14, _idle.triggerTick);
	return true;
}

// Returns true when it switches to the loop or finishes, and false on the calls in between.
bool Player::updateIdleAnimation(const RoomSetupState &setup) {
	Entity *idle = _idle.idleEntity;
	if (!_idle.active || !idle)
		return false;
	const int stripLast = idleStripLastFrame();
	const int introEnd = MIN(stripLast, 178);
	const int frame = idle->getCurrentFrame();
	if (!_idle.looping && !_idle.exiting && frame >= introEnd) {
		_idle.looping = true;
		// Frames 0 to 14 play only once and the loop repeats 15..178. A strip of 16 frames or
		// fewer leaves nothing to loop, so its range is not changed.
		const int loopStart = MIN(stripLast, 15);
		if (loopStart < introEnd) {
			idle->setAnimationFrameRange(loopStart, introEnd, true);
			idle->setCurrentFrame(loopStart, false);
			idle->setAnimationRate(14);
		}
		debugC(1, kPlayerDebugActors, "Quorvaine: player idle animation loop room='%s' frames=%d..%d rate=%d",
		       setup.roomName.c_str(), loopStart, introEnd, 14);
		return true;
	}
	// Only a requested exit can end the lounge here; the loop has no end of its own.
	if (_idle.exiting && frame >= MIN(stripLast, 191))
		return finishIdleAnimation(setup);
	return false;
}

bool Player::requestIdleAnimationExit(const RoomSetupState &setup) {
	Entity *idle = _idle.idleEntity;
	if (!_idle.active || _idle.exiting || !idle)
		return false;
	const int stripLast = idleStripLastFrame();
	const int a = MIN(stripLast, 178), b = MIN(stripLast, 191);
	// A strip of 179 frames or fewer has no exit part, both limits being equal, so the lounge ends
	// at once.
	if (a >= b)
		return finishIdleAnimation(setup);
	placeIdleEntity(setup);
	// Also keeps the update from switching to the loop when the exit is requested during the
	// intro, as frame 178 would meet that test.
	_idle.exiting = true;
	idle->setAnimationFrameRange(a, b, false);
	idle->setCurrentFrame(a, false);
	idle->setAnimationRate(14);
	debugC(1, kPlayerDebugActors, "Quorvaine: player idle animation exit room='%s' frames=%d..%d rate=%d",
	       setup.roomName.c_str(), a, b, 14);
	return true;
}

// Ends the lounge in the regular way: hides and rewinds the strip, shows the player standing at
// the facing he had before, and restarts the wait.
bool Player::finishIdleAnimation(const RoomSetupState &setup) {
	if (!_idle.active)
		return false;
	if (Entity *idle = _idle.idleEntity) {
		idle->setVisible(false);
		idle->setAnimationRate(0);
		idle->setAnimationEnabled(false);
		idle->setCurrentFrame(0, false);
		placeIdleEntity(setup);
	}
	if (_state.entity) {
		_state.entity->setVisible(true);
		// The saved facing is used here and must not be reset before this point.
		if (_idle.resumeFacing >= 0)
			setIdleAnimation(_idle.resumeFacing);
	}
	debugC(1, kPlayerDebugActors, "Quorvaine: player idle animation finished room='%s' facing=%d",
	       setup.roomName.c_str(), _state.facing);
	_idle.active = _idle.looping = _idle.exiting = false;
	_idle.resumeFacing = -1;
	_idle.lastIdleEndTick = getRuntimeClockTicks();
	recomputeIdleTrigger();
	return true;
}

// Unlike finishIdleAnimation, this restores no standing frame and leaves the trigger tick as it
// was. It also runs when no lounge is active, and then still makes the player visible.
void Player::cancelIdleAnimation() {
	if (Entity *idle = _idle.idleEntity) {
		idle->setVisible(false);
		idle->setAnimationRate(0);
		idle->setAnimationEnabled(false);
	}
	_idle.active = _idle.looping = _idle.exiting = false;
	_idle.resumeFacing = -1;
	if (_state.entity)
		_state.entity->setVisible(true);
}

} // End of namespace Quorvaine
