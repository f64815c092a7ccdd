/*
 * Moves a character across the scene, plays its pickup and hands out its current animation and
 * portrait frames. setWalkTarget plans a walk, straight or along path nodes, leaving the end of
 * the current leg in walkTarget and that of the whole walk in finalDest. Each update then plays a
 * pickup, ends a leg or the walk, chooses a direction or steps along the leg. dirSet is cleared
 * when a leg is set up, so that a direction is chosen before stepping. Orientations 1 to 8 are
 * walking directions, 9 to 16 the same ones standing, and 17 is the pickup.
 */
#include "tovan/characters.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "tovan/animation.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/pathfinding.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"

namespace Tovan {

// The debug channel of walking diagnostics.
static const uint32 kPathChannel = 2;

static int absInt(int v) {
	return v < 0 ? -v : v;
}

static int16 stepTowards(int16 v, int16 target) {
	if (v < target)
		return (int16)(v + 1);
	if (v > target)
		return (int16)(v - 1);
	return v;
}

// With threshold 100, scale 40 and base 60, y 150 gives 60 + 50 * 40 / 100 = 80 and y 50 gives 40.
// The result can be negative.
int perspectivePercentAt(int y, uint16 thresholdY, uint16 scaleFactor, uint16 basePct) {
	// The scene's words may be any: worked out wide, and kept to what a percentage of a walk
	// speed or a picture's size can mean, so the speeds and sizes made from it stay in range.
	const int64 depth = ((int64)y - (int64)thresholdY) * (int64)scaleFactor / 100;
	return (int)CLIP<int64>((int64)basePct + depth, -32768, 32767);
}

static Pathfinding &pathfinding() {
	return g_engine->_pathfinding;
}

const Common::Point &Character::getPosition() const {
	return object->position;
}

void Character::setPosition(const Common::Point &p) {
	object->position = p;
}

uint16 Character::lookupWalkability(const Common::Point &p) const {
	return pathfinding().walkabilityAt(p);
}

bool Character::isWalkable(const Common::Point &p) const {
	return Pathfinding::isWalkabilityWalkable(lookupWalkability(p));
}

// Without a scale, the walkability value under the character is itself the offset, blocking values
// counting as 0. With one, that value is not used: scale 50 at 80 percent gives 40.
uint16 Character::getVerticalOffset() const {
	uint16 v = lookupWalkability(object->position);
	if (Pathfinding::isWalkabilityBlocking(v))
		v = 0;
	if (object->verticalOffsetScale == 0)
		return v;
	uint16 p = (uint16)perspectivePercentAt(object->position.y, g_engine->_walkDepthThresholdY,
	                                        g_engine->_walkDepthScaleFactor, g_engine->_walkBaseSpeedPct);
	return (uint16)((uint32)p * object->verticalOffsetScale / 100);
}

bool Character::hasPendingVerticalMotion() const {
	return object && targetVerticalOffset != object->verticalOffsetScale;
}

// Slots count from 1, so 0 is refused before it could be used as an index.
bool Character::hasSlot(uint k) const {
	return k >= 1 && k <= object->blobs.size() && !object->blobs[k - 1].empty();
}

// The orientation picks the entry; 2 units stand in where there is none or it is 0. 5 units at 80
// percent give 4 pixels; 2 at 30 percent would give 0, so the floor of 1 keeps the character
// moving.
int Character::walkSpeed() const {
	int units = 2;
	uint16 o = object->orientation;
	if (o != 0 && o <= g_engine->maxAnimSlots() && o <= object->walkSpeeds.size()) {
		units = object->walkSpeeds[o - 1];
		if (units == 0)
			units = 2;
	}
	int pct = perspectivePercentAt(object->position.y, g_engine->_walkDepthThresholdY, g_engine->_walkDepthScaleFactor,
	                               g_engine->_walkBaseSpeedPct);
	int speed = units * pct / 100;
	return speed < 1 ? 1 : speed;
}

// Needs an object. A route is sought only when the straight line is blocked and the target itself
// is walkable. Otherwise, or if none is found, the character heads straight for the target and
// stepLeg stops it at the first unwalkable pixel.
void Character::setWalkTarget(const Common::Point &target, bool snap) {
	Common::Point t = target;
	const Common::Point pos = getPosition();
	Pathfinding &pf = pathfinding();
	if (snap)
		pf.snapToWalkable(t.y, t.x, pos.y, pos.x);
	finalDest = t;
	pathIndex = 0;
	// The old nodes must go first: the branch without snap takes an empty path to mean that
	// calculatePath set no route.
	path.clear();
	// Line from pos to t.
	bool direct = pf.isLineWalkable(t.y, t.x, pos.y, pos.x);
	if (!snap) {
		if (!direct && isWalkable(t))
			calculatePath(t);
		if (path.empty())
			walkTarget = t;
	} else {
		if (direct || !isWalkable(t))
			walkTarget = t;
		else if (!calculatePath(t))
			walkTarget = t;
	}
	deltaX = (uint16)absInt(walkTarget.x - pos.x);
	deltaY = (uint16)absInt(walkTarget.y - pos.y);
	stepError = 0;
	dirSet = false;
}

// Replaces path, pathIndex and walkTarget even on failure, where the leg then leads straight to
// the target.
bool Character::calculatePath(const Common::Point &target) {
	PathRoute route = pathfinding().calculateRoute(getPosition(), target);
	path = route.nodes;
	pathIndex = route.startIndex;
	walkTarget = route.success ? route.waypoint : target;
	return route.success;
}

// Node numbers count from 1. p is left as it was when the number is out of range.
static bool nodePoint(uint16 node, Common::Point &p) {
	const Pathfinding &pf = g_engine->_pathfinding;
	if (node < 1 || node > pf.nodeCount() || node > pf.nodes.size())
		return false;
	p = pf.nodes[node - 1].position;
	return true;
}

// Puts the character exactly on the node it has come close to and aims at the next. With path {4,
// 7, 2} and pathIndex 0 it stands on node 4 and heads for 7. After the last node it heads for
// finalDest and returns false; the path stays filled, but update no longer follows it because
// walkTarget equals finalDest.
bool Character::walkAlongPath() {
	Common::Point p;
	if (pathIndex >= 0 && pathIndex < (int)path.size() && nodePoint(path[pathIndex], p))
		setPosition(p);
	++pathIndex;
	bool more = false;
	if (pathIndex < (int)path.size() && nodePoint(path[pathIndex], p)) {
		walkTarget = p;
		more = true;
	} else {
		walkTarget = finalDest;
	}
	const Common::Point pos = getPosition();
	deltaX = (uint16)absInt(walkTarget.x - pos.x);
	deltaY = (uint16)absInt(walkTarget.y - pos.y);
	stepError = 0;
	dirSet = false;
	return more;
}

void Character::getPathPolyline(Common::Array<Common::Point> &points) const {
	points.clear();
	if (!object)
		return;
	points.push_back(getPosition());
	// Starting at pathIndex leaves out the nodes already passed.
	for (int i = pathIndex < 0 ? 0 : pathIndex; i < (int)path.size(); ++i) {
		Common::Point p;
		if (nodePoint(path[i], p))
			points.push_back(p);
	}
	if (points.back() != finalDest)
		points.push_back(finalDest);
	// A lone point makes no line, so a character already at its goal gives an empty list.
	if (points.size() < 2)
		points.clear();
}

void Character::handleWalkability() {
	if (!object)
		return;
	Common::Point p = getPosition();
	pathfinding().nudgeFromEdges(p.x, p.y);
	setPosition(p);
}

// 6, 7 and 8 are the headings with a rightward part; 14 to 16 are the same ones standing.
bool Character::isAnimationMirrored() const {
	uint16 o = object ? object->orientation : 0;
	return (o >= 6 && o <= 8) || (o >= 14 && o <= 16);
}

// Only records the move; the position is not changed here. Without an object the start is (0, 0).
void Character::startLerpTo(const Common::Point &target, uint32 duration, bool flag) {
	_lerpStart = object ? getPosition() : Common::Point();
	_lerpTarget = target;
	_lerpStartTime = g_system->getMillis();
	_lerpDuration = duration;
	_lerpDx = absInt(target.x - _lerpStart.x);
	_lerpDy = absInt(target.y - _lerpStart.y);
	_lerpFlag = flag;
}

// Later tests override earlier ones: first the axis with the greater distance, then a diagonal if
// neither distance dominates. With adx 40 and ady 30 a diagonal is tried (30 > 10 and 40 > 15);
// with ady 10 it is not, as 10 > 10 fails. A direction counts only if its slot holds an animation.
// If none does, the old heading stays, turned from standing to walking.
void Character::chooseDirection() {
	dirSet = true;
	const Common::Point pos = getPosition();
	int adx = absInt(pos.x - walkTarget.x);
	int ady = absInt(pos.y - walkTarget.y);
	uint16 o = object->orientation;
	if (o >= 9 && o <= 16)
		o -= 8;
	else if (o > 16)
		o = 1;
	const bool below = walkTarget.y > pos.y, above = walkTarget.y < pos.y;
	const bool left = walkTarget.x < pos.x, right = walkTarget.x > pos.x;
	if (below && adx <= ady && hasSlot(1))
		o = 1;
	if (left && ady <= adx && hasSlot(3))
		o = 3;
	if (above && adx <= ady && hasSlot(5))
		o = 5;
	if (right && ady <= adx && hasSlot(7))
		o = 7;
	if (ady > (adx >> 2) && adx > (ady >> 1)) {
		if (below && left && hasSlot(2))
			o = 2;
		if (left && above && hasSlot(4))
			o = 4;
		if (above && right && hasSlot(6))
			o = 6;
		if (right && below && hasSlot(8))
			o = 8;
	}
	object->orientation = o;
	deltaX = (uint16)adx;
	deltaY = (uint16)ady;
	stepError = 0;
}

// Each pass moves at most one pixel on one axis, and stepError shares the passes out in the ratio
// of deltaX to deltaY. With deltas 4 and 2 the error runs 0, 2, 4, 0, which gives x, x, y and then
// the same again.
void Character::stepLeg(int speed) {
	Common::Point pos = getPosition();
	Common::Point last = pos;
	int moved = 0;
	bool blocked = false;
	for (int i = 0; i < speed && !blocked; ++i) {
		last = pos;
		if (stepError < (int16)deltaX) {
			if (pos.x != walkTarget.x) {
				++moved;
				pos.x = stepTowards(pos.x, walkTarget.x);
			}
			stepError = (int16)(stepError + deltaY);
		} else {
			if (pos.y != walkTarget.y) {
				++moved;
				pos.y = stepTowards(pos.y, walkTarget.y);
			}
			stepError = (int16)(stepError - deltaX);
		}
		if (hasPendingVerticalMotion()) {
			// Each pass adds verticalOffsetDelta, and each full motionDistance moves the scale by
			// one. With delta 3 and distance 5 the progress runs 3, 1, 4, 2, 0, so the scale
			// changes three times in five passes. A distance of 0 would make the loop endless,
			// hence the test.
			motionProgress = (uint16)(motionProgress + verticalOffsetDelta);
			while (motionDistance != 0 && motionProgress >= motionDistance) {
				motionProgress = (uint16)(motionProgress - motionDistance);
				if (object->verticalOffsetScale < targetVerticalOffset)
					++object->verticalOffsetScale;
				else if (object->verticalOffsetScale > targetVerticalOffset)
					--object->verticalOffsetScale;
			}
		}
		// Tested at each pixel rather than once a tick, so a fast walker cannot jump over a narrow
		// barrier.
		if (!isWalkable(pos)) {
			uint16 area = g_engine->_scriptExecutor->getAreaAtPoint((uint16)pos.x, (uint16)pos.y);
			uint16 walk = lookupWalkability(pos);
			if (area >= 210 && area <= 215)
				debugC(kPathChannel, "walk blocked on plate area %u at (%d,%d) walk=%u int16=%d target=(%d,%d)", area,
				       pos.x, pos.y, walk, (int16)walk, walkTarget.x, walkTarget.y);
			pos = last;
			pathfinding().nudgeFromEdges(pos.x, pos.y);
			// With both targets on the character and no path left, the next update counts it as
			// arrived, unless vertical motion is pending.
			walkTarget = finalDest = pos;
			path.clear();
			blocked = true;
		}
	}
	// A pass on an axis already at its target moves nothing, so moved falls short of speed. The
	// walk then ends at the position held before the last pass.
	if (!blocked && moved != speed) {
		uint16 area = g_engine->_scriptExecutor->getAreaAtPoint((uint16)pos.x, (uint16)pos.y);
		uint16 walk = lookupWalkability(pos);
		if (area >= 210 && area <= 215)
			debugC(kPathChannel, "walk cancelled pixelsMoved=%d walkSpeed=%d at (%d,%d) area=%u walk=%u finalDest=(%d,%d)",
			       moved, speed, pos.x, pos.y, area, walk, finalDest.x, finalDest.y);
		else if (Pathfinding::isWalkabilityBlocking(walk))
			debugC(kPathChannel, "walk cancelled (non-walkable) pixelsMoved=%d walkSpeed=%d at (%d,%d) walk=%u", moved,
			       speed, pos.x, pos.y, walk);
		pos = last;
		walkTarget = finalDest = last;
		path.clear();
	}
	setPosition(pos);
}

void Character::update() {
	if (!object)
		return;
	if (object->orientation == 17) {
		if (!pickupTarget)
			return;
		// Tested before the counter moves, so a start of 0 acts on the first tick, and a start
		// equal to the end still transfers before the pickup closes. A start beyond the end would
		// not be reached.
		if (!itemTransferred && pickupFrameCounter == object->pickupFrameStart) {
			itemTransferred = true;
			GameViewAccess::transferPickupTarget(g_engine, pickupTarget);
		}
		if (pickupFrameCounter != object->pickupFrameEnd) {
			++pickupFrameCounter;
			return;
		}
		object->orientation = previousOrientation;
		Script::ScriptExecutor *se = g_engine->_scriptExecutor.get();
		if (se->_pickupInProgress) {
			se->_pickupInProgress = false;
			se->_pickupActorId = se->_pickupItemId = 0;
			setCursorMode(*g_engine, se->_savedMouseMode);
			GameViewAccess::updateCursor(g_engine);
		}
		se->_walkTarget = 0;
		se->_interactedObject = se->_interactedOther = 0;
		pickupTarget = nullptr;
		g_engine->_characterAnimSwitched = true;
		return;
	}

	const Common::Point pos = getPosition();
	const int speed = walkSpeed();
	// Being within speed on both axes counts as arrival; closer in, stepLeg could run out of
	// pixels to move and cancel the walk.
	bool near = absInt(pos.x - walkTarget.x) <= speed && absInt(pos.y - walkTarget.y) <= speed;
	// The vertical offset changes only through stepLeg's passes, so arrival has to wait until it
	// is done.
	if (hasPendingVerticalMotion())
		near = false;
	if (near) {
		if (walkTarget != finalDest && !path.empty()) {
			walkAlongPath();
			return;
		}
		// With snapToTarget the character lands on the exact goal; otherwise it stops where it is,
		// up to speed pixels away on each axis.
		if (object->snapToTarget) {
			setPosition(walkTarget);
			finalDest = walkTarget;
		} else {
			walkTarget = finalDest = pos;
			if ((int16)targetVerticalOffset >= 0)
				targetVerticalOffset = object->verticalOffsetScale;
		}
		path.clear();
		if (hasPendingVerticalMotion()) {
			object->verticalOffsetScale = targetVerticalOffset;
			motionProgress = motionDistance;
		}
		// Heading 3 becomes 11, for example. Orientations above 8 are left alone, so an idle
		// character does not raise the flag on every tick.
		if (object->orientation <= 8) {
			object->orientation = object->orientation == 0 ? 8 : (uint16)(object->orientation + 8);
			g_engine->_characterAnimSwitched = true;
		}
		return;
	}
	// Comes true only while vertical motion is pending. There is no direction to choose, so the
	// orientation stays and stepLeg carries the motion on.
	if (!dirSet && walkTarget == pos)
		dirSet = true;
	// Choosing a direction takes a tick of its own; the first pixels follow on the next update.
	if (dirSet)
		stepLeg(speed);
	else
		chooseDirection();
}

namespace {

// The sprite's width x height pixels from the avail bytes at src; those past its end are 0.
void fillFramePixels(Sprite &sprite, const byte *src, uint32 avail) {
	const uint32 n = (uint32)sprite.width * sprite.height;
	sprite.pixels.resize(n);
	const uint32 have = MIN(n, avail);
	if (have)
		memcpy(sprite.pixels.data(), src, have);
	if (n > have)
		memset(sprite.pixels.data() + have, 0, n - have);
}

} // End of anonymous namespace

// The returned pointer shows which way currentAnimationFrame went: if it is the sprite's own, the
// sprite is already filled.
bool Character::fillCurrentAnimationFrame(uint16 request, AnimFrame &frame) const {
	uint16 w, h;
	const byte *pixels;
	if (!currentAnimationFrame(request, frame, w, h, pixels))
		return false;
	// Pixels read where they lie in the blob are copied into the sprite.
	if (pixels != frame.sprite.pixels.data()) {
		frame.sprite.width = w;
		frame.sprite.height = h;
		fillFramePixels(frame.sprite, pixels, (uint32)w * h);
	}
	return true;
}

bool Character::currentAnimationFrame(uint16 request, AnimFrame &frame, uint16 &width, uint16 &height,
                                      const byte *&pixels) const {
	if (!object)
		return false;
	uint16 slot = g_engine->resolveAnimSlotIndex(object);
	ByteArray *blob = object->getAnimSlotBlob(slot);
	if (!blob || blob->empty())
		return false;
	uint16 r = BackgroundAnimationBlob::advanceAnimFrame(*blob, true, request);
	if ((uint32)r + 10 > blob->size())
		return false;
	const byte *d = blob->data() + r;
	frame.offsetX = (int16)READ_LE_UINT16(d);
	frame.offsetY = (int16)READ_LE_UINT16(d + 2);
	width = READ_LE_UINT16(d + 6);
	height = READ_LE_UINT16(d + 8);
	const uint32 n = (uint32)width * height;
	if (n && n <= blob->size() - (r + 10)) {
		pixels = d + 10;
		return true;
	}
	// Taken for a picture of zero size or one cut short by the blob's end, whose lacking pixels
	// become 0.
	frame.sprite.width = width;
	frame.sprite.height = height;
	fillFramePixels(frame.sprite, d + 10, blob->size() - (r + 10));
	pixels = frame.sprite.pixels.data();
	return true;
}

namespace {

// The current frame record of a character's portrait (slot 18, or 19 for the second portrait or
// when 18 is empty), the sequencer moved on as the request asks; null without one.
const byte *portraitRecord(GameObject *object, bool second, uint16 request, uint32 &avail) {
	if (!object || object->blobs.size() < 18)
		return nullptr;
	ByteArray *blob = &object->blobs[17];
	if (object->blobs.size() >= 19 && !object->blobs[18].empty() && (second || blob->empty()))
		blob = &object->blobs[18];
	if (blob->empty())
		return nullptr;
	uint16 r = BackgroundAnimationBlob::advanceAnimFrame(*blob, true, request);
	if ((uint32)r + 10 > blob->size())
		return nullptr;
	// The check above keeps this subtraction from wrapping.
	avail = blob->size() - (r + 10);
	return blob->data() + r;
}

} // End of anonymous namespace

// The caller owns the frame and its copied pixels, so later changes to the blob do not reach it.
// The record's offsets are not passed on and stay 0.
Common::ScopedPtr<AnimFrame> Character::getCurrentPortrait(bool second, uint16 request) const {
	uint32 avail = 0;
	const byte *d = portraitRecord(object, second, request, avail);
	if (!d)
		return nullptr;
	Common::ScopedPtr<AnimFrame> f(new AnimFrame());
	uint16 w = READ_LE_UINT16(d + 6), h = READ_LE_UINT16(d + 8);
	f->sprite.width = w;
	f->sprite.height = h;
	fillFramePixels(f->sprite, d + 10, avail);
	return f;
}

// frame is only a buffer for a record that is cut short or of zero size; otherwise it is left
// untouched.
bool Character::currentPortrait(bool second, uint16 request, AnimFrame &frame, uint16 &width, uint16 &height,
                                const byte *&pixels) const {
	uint32 avail = 0;
	const byte *d = portraitRecord(object, second, request, avail);
	if (!d)
		return false;
	width = READ_LE_UINT16(d + 6);
	height = READ_LE_UINT16(d + 8);
	const uint32 n = (uint32)width * height;
	if (n && n <= avail) {
		pixels = d + 10;
		return true;
	}
	frame.sprite.width = width;
	frame.sprite.height = height;
	fillFramePixels(frame.sprite, d + 10, avail);
	pixels = frame.sprite.pixels.data();
	return true;
}

// Starts only the walk to the item; update plays the pickup itself once the orientation is 17.
// Without an item the walk leads to (0, 0).
void Character::startPickup(GameObject *item) {
	pickupTarget = item;
	pickupFrameCounter = 0;
	itemTransferred = false;
	Common::Point p(0, 0);
	if (item) {
		// An attached item is sought at the object it follows plus its offsets, and this takes
		// precedence over a carrier. A sceneIndex above 1024 names the carrier: 1030 is object 6.
		GameObject *followed = item->hasBoundsAttachment ? GameObjects::getObjectByIndex(item->boundsAttachmentObjectID) : nullptr;
		GameObject *carrier = item->sceneIndex > 1024 ? GameObjects::getObjectByIndex((uint16)(item->sceneIndex - 1024)) : nullptr;
		if (followed)
			p = Common::Point((int16)(followed->position.x + item->boundsOffsetX), (int16)(followed->position.y + item->boundsOffsetY));
		else if (carrier)
			p = carrier->position;
		else
			p = item->position;
	}
	setWalkTarget(p, false);
}

// Makes the character's own position its target, so the next update ends the walk unless vertical
// motion is pending.
void resetCharacterWalkPath(Character *character) {
	if (!character || !character->object)
		return;
	character->path.clear();
	character->pathIndex = 0;
	character->walkTarget = character->finalDest = character->getPosition();
	character->deltaX = character->deltaY = 0;
	character->stepError = 0;
	character->dirSet = false;
}

} // namespace Tovan
